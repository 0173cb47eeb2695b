#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/DateTime.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/OperationTable.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/Surfaces.h"

using mastercam::DB_LIST_ENT;
using mastercam::Geometry;
namespace control = mastercam::control;

namespace {

// A flat square of two triangles from (x0, y0) to (x1, y1) at height z.
control::MeshSpec square(float x0, float y0, float x1, float y1, float z) {
    // Corners run round the square, and the triangles 0-1-2 and 0-2-3 share the diagonal from
    // corner 0 to corner 2.
    return {{x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z}, {0, 1, 2, 0, 2, 3}};
}

// Gives the very start of the second. DateTime counts in microseconds, so adding up to 999999 to
// its value stays within that second.
DateTime at(int32_t seconds) { return DateTime::fromSecondsSince1970(seconds); }

class OperationGeometryTest : public ::testing::Test {
public:
    void SetUp() override {
        // Fixes the clock before anything is stored, so that everything a test does not time
        // itself is stamped 1000, earlier than the times it compares with.
        control::setTime(1000);
        opId = addOperation();
        // The operation must be in the host before the session starts, or the session's table
        // would not list it.
        MasterCam::beginSession();
    }
    // The session and the table are renewed while the host member still exists, so that the next
    // test does not meet this test's operations.
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // Adds to the host alone. A caller that wants to reach the operation through a handle must
    // start the session or reload the operations afterwards.
    static int32_t addOperation() {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        return control::addOperation(record);
    }
    uint32_t op() const { return static_cast<uint32_t>(opId); }
    // Makes the operation the host's current one (a fresh table first).
    void makeCurrent(int32_t id) {
        MasterCam::reloadOperations();
        // A failed ASSERT returns from this helper only; the test that called it runs on.
        ASSERT_TRUE(MasterCam::setCurrentOperation(static_cast<uint32_t>(id)));
    }

    control::HostScope host;
    int32_t opId = 0;
};

TEST_F(OperationGeometryTest, BoundingBoxOfSurfacesAndSolids) {
    // The line reaches to 50 on each axis. Were chains counted, the box would show it, but with no
    // surface or solid attached the box is all zero.
    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {50, 50, 50});
    control::addChain(opId, control::makeChain({{line}}, false));
    BoundingBox3D none = Geometry::getBoundingBox(op());
    EXPECT_EQ(none.minimum, Vector3D(0, 0, 0));
    EXPECT_EQ(none.maximum, Vector3D(0, 0, 0));

    control::addToolpathGeometry(opId, control::addSurface(square(1, 2, 3, 4, 5)), false);
    // The two faces lie at heights -2 and 7 and widen the box beyond the surface, which spans (1,
    // 2, 5) to (3, 4, 5). Together they give (-1, 0, -2) to (3, 4, 7).
    DB_LIST_ENT* solid = control::addSolid({square(-1, 0, 0, 1, -2), square(-1, 0, 0, 1, 7)});
    control::addToolpathGeometry(opId, solid, true);
    BoundingBox3D box = Geometry::getBoundingBox(op());
    EXPECT_EQ(box.minimum, Vector3D(-1, 0, -2));
    EXPECT_EQ(box.maximum, Vector3D(3, 4, 7));
    EXPECT_EQ(Geometry::countSolids(op()), 1u);
    EXPECT_EQ(Geometry::countAssociations(op()), 4u);  // the chain's header and member too
    EXPECT_EQ(Geometry::countAssociations(0), 0u);
}

TEST_F(OperationGeometryTest, ChangeTimesAndChangedGeometry) {
    control::setTime(2000);
    // Created and attached at 2000, so entity and link carry the same stamp and neither is newer
    // than the other.
    DB_LIST_ENT* surface = control::addSurface(square(0, 0, 1, 1, 0));
    control::addToolpathGeometry(opId, surface, false);
    // Stored at 2000: changed for 1999 and for any time within 2000 (the host's
    // stamps are whole seconds), not for 2001.
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), at(1999), true));
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), at(2000), true));
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), DateTime(at(2000).getValue() + 999999), true));
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), at(2001), true));
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(2001), true), 0);
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(1999), true), Geometry::CHANGED_SURFACES);

    // A target written after its association counts as changed.
    control::setEntityTime(surface, 2001);
    // The time asked about, 3000, is later than both stamps. The answer is still yes because the
    // surface, at 2001, is newer than its link, at 2000.
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), at(3000), true));
    // Back to the link's own time, or the surface would count as changed in all the checks that
    // follow.
    control::setEntityTime(surface, 2000);

    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {1, 0, 0});
    control::addChain(opId, control::makeChain({{line}}, false));
    EXPECT_FALSE(Geometry::areChainsChangedSince(op(), at(2001)));
    EXPECT_TRUE(Geometry::areChainsChangedSince(op(), at(2000)));
    // The result is a set of bits, one for chains and one for surfaces, so both kinds can be
    // reported at once.
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(1999), true),
              Geometry::CHANGED_CHAINS | Geometry::CHANGED_SURFACES);
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(2001), true), 0);

    // A solid counts as changed unless solids are assumed unmodified; an excluded one never.
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 0)});
    control::addToolpathGeometry(opId, solid, false);
    // Neither stamp is later than 2001, so it is the solid alone that makes the answer yes, and
    // the flag in the next check takes it away.
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), at(2001), false));
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), at(2001), true));
    control::setSolidState(solid, mastercam::SOLID_EXCLUDED);
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), at(2001), false));
    EXPECT_FALSE(Geometry::hasSolids(op()));
    // The plain surface is still attached, so surface geometry remains although the excluded solid
    // no longer counts.
    EXPECT_TRUE(Geometry::hasSurfaceGeometry(op()));
}

// What a regeneration saw of the associations stamped in its own second
// tells them from those made later in that second.
TEST_F(OperationGeometryTest, AssociationsOfTheSecondSeenAtATime) {
    control::setTime(2000);
    control::addToolpathGeometry(opId, control::addSurface(square(0, 0, 1, 1, 0)), false);
    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {1, 0, 0});
    control::addChain(opId, control::makeChain({{line}}, false));
    // Half way through second 2000. The host's stamps cannot tell whether a link of that second
    // was made before or after this moment, which is what the remembered value is for.
    const DateTime within(at(2000).getValue() + 500000);
    const uint64_t seen = Geometry::getAssociationsOfSecond(op(), within);
    EXPECT_NE(seen, 0u);
    // Nothing is stamped 2001, and a second without associations gives 0.
    EXPECT_EQ(Geometry::getAssociationsOfSecond(op(), at(2001)), 0u);
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), within, true, seen));
    EXPECT_FALSE(Geometry::areChainsChangedSince(op(), within, seen));
    EXPECT_EQ(Geometry::getChangedGeometry(op(), within, true, seen), 0);
    // Not what was seen: every association of the second counts as new.
    EXPECT_EQ(Geometry::getChangedGeometry(op(), within, true, seen + 2),
              Geometry::CHANGED_CHAINS | Geometry::CHANGED_SURFACES);

    // One more in the same second, or one in a later second, is a change.
    control::addToolpathGeometry(opId, control::addSurface(square(2, 2, 3, 3, 0)), false);
    EXPECT_NE(Geometry::getAssociationsOfSecond(op(), within), seen);
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), within, true, seen));
    // Only a surface was added, yet the chains count as changed too: the value covers all
    // associations of the second together and cannot say which kind was added.
    EXPECT_TRUE(Geometry::areChainsChangedSince(op(), within, seen));
    const uint64_t seenAgain = Geometry::getAssociationsOfSecond(op(), within);
    control::setTime(2001);
    control::addToolpathGeometry(opId, control::addSurface(square(4, 4, 5, 5, 0)), false);
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), within, true, seenAgain));
    // The link made at 2001 is newer on its own stamp, so the surfaces changed. The chains did
    // not, since the associations of second 2000 still match what was seen.
    EXPECT_FALSE(Geometry::areChainsChangedSince(op(), within, seenAgain));
}

TEST_F(OperationGeometryTest, SolidNewerThanTheNewestSeen) {
    EXPECT_FALSE(Geometry::isSolidNewer(op()));  // no solid
    control::setTime(5000);
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 0)});
    control::addToolpathGeometry(opId, solid, false);
    // The answer is not checked because it depends on which tests ran earlier in the same process
    // and what time they left behind.
    Geometry::isSolidNewer(op());  // fills the process-wide time, or compares with it
    // Far above the 5000 used before, so the solid is sure to be newer than the remembered time.
    control::setEntityTime(solid, 2000000000);
    EXPECT_TRUE(Geometry::isSolidNewer(op()));
    // Asking has a side effect: the first yes stores the solid's time as the newest seen, so the
    // same question now gets a no.
    EXPECT_FALSE(Geometry::isSolidNewer(op()));
}

TEST_F(OperationGeometryTest, QueriesByCheckMarksAndCounts) {
    DB_LIST_ENT* drive = control::addSurface(square(0, 0, 1, 1, 0));
    DB_LIST_ENT* check = control::addSurface(square(0, 0, 1, 1, 1));
    DB_LIST_ENT* solid =
        control::addSolid({square(0, 0, 1, 1, 0), square(0, 0, 1, 1, 2), square(0, 0, 1, 1, 3)});
    std::vector<int32_t> tags = control::solidFaces(solid);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_FALSE(Geometry::hasSurfaceAssociations(op()));
    control::addToolpathGeometry(opId, drive, false);
    EXPECT_FALSE(Geometry::hasCheckSurfaces(op()));
    control::addToolpathGeometry(opId, check, true);
    // The middle number of each triple decides the side: the face with 2 becomes check geometry,
    // the two with 0 become drive geometry.
    control::addFaceSelection(opId, solid, {{tags[0], 0, 0}, {tags[1], 2, 0}, {tags[2], 0, 0}});
    EXPECT_TRUE(Geometry::hasCheckSurfaces(op()));
    EXPECT_TRUE(Geometry::hasDriveSurfaces(op()));
    EXPECT_TRUE(Geometry::hasSolids(op()));
    EXPECT_TRUE(Geometry::areSurfacesLive(op()));
    MasterCam::SurfaceCounts counts = MasterCam::countOperationSurfaces(op());
    EXPECT_EQ(counts.drive, 3u);  // one surface, two faces
    // The attached check surface and the one face marked as check.
    EXPECT_EQ(counts.check, 2u);

    std::vector<mastercam::ent> driveEntities, checkEntities;
    std::vector<int32_t> driveFaces, checkFaces;
    Geometry::collectOperationGeometry(op(), driveEntities, checkEntities, driveFaces, checkFaces);
    // Whole surfaces come back as entities and selected faces as tags, so the one drive surface
    // and the two drive faces end up in separate lists.
    ASSERT_EQ(driveEntities.size(), 1u);
    EXPECT_EQ(driveEntities[0].eptr, drive);
    ASSERT_EQ(checkEntities.size(), 1u);
    EXPECT_EQ(driveFaces, (std::vector<int32_t>{tags[0], tags[2]}));
    EXPECT_EQ(checkFaces, (std::vector<int32_t>{tags[1]}));

    // The surface road reads the faces as surfaces of the temporary file.
    std::vector<mastercam::ent> ds, cs, dsol, csol;
    EXPECT_TRUE(Geometry::collectOperationSurfaces(op(), ds, cs, dsol, csol, true));
    ASSERT_EQ(ds.size(), 3u);
    ASSERT_EQ(cs.size(), 2u);
    // The surface comes first and the faces follow it, so the drive list holds the surface, then
    // face 0 and face 2.
    EXPECT_EQ(ds[1].srf.face_tag, tags[0]);
    EXPECT_EQ(cs[1].srf.face_tag, tags[1]);
    // The second face was built at height 2, which shows that the check entry carries that face's
    // own geometry.
    EXPECT_EQ(cs[1].srf.box[0][2], 2.0);
    EXPECT_TRUE(dsol.empty() && csol.empty());
    EXPECT_EQ(mastercam::sld_count_temp_file(), 0);  // closed again

    Geometry::removeSurfacesByNumbers(op(), {mastercam::control::findEntity(check)->number});
    // Two check items before, one after: the surface is gone by its number while the face marked
    // as check stays.
    EXPECT_EQ(MasterCam::countOperationSurfaces(op()).check, 1u);
    Geometry::removeSurfaceAssociations(op());
    EXPECT_FALSE(Geometry::hasSurfaceAssociations(op()));
}

TEST_F(OperationGeometryTest, UsingAllSurfacesAssignsFacesAndVisibleSurfaces) {
    control::addSurface(square(0, 0, 1, 1, 0), 1);
    control::addSurface(square(0, 0, 1, 1, 0), 2);
    // Hides the surface on level 2, which must therefore be missing from the counts below.
    control::setLevelVisible(2, false);
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 0), square(0, 0, 1, 1, 2)});
    DB_LIST_ENT* old = control::addSurface(square(5, 5, 6, 6, 0));
    // Attached as check geometry on purpose: after the update it has to turn up among the drive
    // surfaces, with no check surface left.
    control::addToolpathGeometry(opId, old, true);
    control::addToolpathGeometry(opId, solid, false);  // a whole solid, replaced by its faces
    makeCurrent(opId);
    EXPECT_EQ(Geometry::selectAllSolidFaces(op()), 2);
    EXPECT_EQ(Geometry::countSolids(op()), 1u);
    EXPECT_EQ(MasterCam::countOperationSurfaces(op()).drive, 2u);
    // Taken anew so that the link flag and the dirty state are read from the host's current
    // record.
    MasterCam::reloadOperations();
    EXPECT_EQ(mastercam::Operation(op()).getLinkFlag(), 0);  // one stored, one deleted
    EXPECT_TRUE(mastercam::Operation(op()).isDirty());

    // The second round shows that an update replaces the assignment: the counts stay at four and
    // do not grow to eight.
    for (int round = 0; round < 2; ++round) {
        MasterCam::SurfaceCounts counts = MasterCam::Operation::updateSurfaces(op(), false);
        EXPECT_EQ(counts.drive, 4u) << round;  // two visible surfaces (the old one too) and two faces
        EXPECT_EQ(counts.check, 0u) << round;
        EXPECT_EQ(Geometry::countSolids(op()), 1u) << round;
        EXPECT_EQ(Geometry::getSelectedSolids().size(), 0u);
    }
    EXPECT_EQ(Geometry::countVisibleFaces(), 4u);
}

TEST_F(OperationGeometryTest, SolidsWithoutFacesAssignNothing) {
    // A solid with an empty face list, so there is something to visit but nothing to assign.
    control::addSolid({});
    EXPECT_EQ(Geometry::selectAllSolidFaces(op()), 0);
    EXPECT_EQ(Geometry::selectAllSolidFaces(0), 0);
    // An empty list of tags is refused and stores no association.
    EXPECT_FALSE(Geometry::setToolpathSolidFaces(op(), {}, true));
    EXPECT_FALSE(Geometry::hasSurfaceAssociations(op()));
}

TEST_F(OperationGeometryTest, AddingAndRemovingSurfacesOfAnotherOperation) {
    int32_t other = addOperation();
    DB_LIST_ENT* a = control::addSurface(square(0, 0, 1, 1, 0));
    DB_LIST_ENT* b = control::addSurface(square(0, 0, 1, 1, 1));
    control::addToolpathGeometry(other, a, false);
    control::addToolpathGeometry(other, b, false);
    // Surface a belongs to both operations before anything is added or removed.
    control::addToolpathGeometry(opId, a, false);
    makeCurrent(opId);
    Geometry::addSurfacesOf(static_cast<uint32_t>(other));
    // Two and not three, because a was attached already and is not linked a second time.
    EXPECT_EQ(Geometry::getSurfaceNumbers(op()).size(), 2u);
    Geometry::removeSurfacesOf(static_cast<uint32_t>(other));
    // Removal goes by what the other operation uses, so a goes as well although this operation had
    // it first.
    EXPECT_TRUE(Geometry::getSurfaceNumbers(op()).empty());
    // Takes out the 4 and leaves the rest in its order, duplicates included, so both 3s stay.
    EXPECT_EQ(Geometry::difference({5, 3, 4, 3}, {4}), (std::vector<int32_t>{5, 3, 3}));
}

TEST_F(OperationGeometryTest, EnsureAssociationStoresTheLinkOnce) {
    EXPECT_FALSE(MasterCam::Operation::ensureAssociation(mastercam::Operation(0)));
    mastercam::Operation handle(op());
    ASSERT_FALSE(handle.isEmpty());
    EXPECT_TRUE(MasterCam::Operation::ensureAssociation(handle));
    EXPECT_EQ(handle.getLinkFlag(), 1);
    // Makes the flag deny a link that exists. The call must then look among the stored
    // associations, and the count of 1 shows it did not add another.
    handle.setLinkFlag(0);
    EXPECT_TRUE(MasterCam::Operation::ensureAssociation(handle));  // finds the stored link
    EXPECT_EQ(Geometry::countAssociations(op()), 1u);

    int32_t other = addOperation();
    // The new operation came after the session's table was read, so without a reload its handle
    // would be empty and the call would fail before it reached the fault.
    MasterCam::reloadOperations();
    control::injectFault("store_ent_assoc");
    EXPECT_FALSE(MasterCam::Operation::ensureAssociation(mastercam::Operation(static_cast<uint32_t>(other))));
    // A failed store leaves nothing half made behind.
    EXPECT_EQ(Geometry::countAssociations(static_cast<uint32_t>(other)), 0u);
}

TEST_F(OperationGeometryTest, FailedStoresAndUnreadableTargets) {
    control::addSurface(square(0, 0, 1, 1, 0));
    control::addSurface(square(0, 0, 1, 1, 0));
    // The 2 lets the first store through and fails the second.
    control::injectFault("store_ent_assoc", 2);
    std::vector<int32_t> all = Geometry::getAllSurfaceNumbers();
    // The failure is reported, but what was stored before it is not taken back, so a caller that
    // gets false may have part of the list attached.
    EXPECT_FALSE(Geometry::attachSurfaces(op(), all, false, false));
    EXPECT_EQ(Geometry::getSurfaceNumbers(op()).size(), 1u);  // the first store stays
    // Without a number the fault hits the next call only, which is why the second box below is
    // right again.
    control::injectFault("get_ent_from_eptr");
    // An unreadable target is passed over. As it was the only one, the result is the same zero box
    // as for an operation without surfaces.
    BoundingBox3D box = Geometry::getBoundingBox(op());  // the one target is unreadable
    EXPECT_EQ(box.maximum, Vector3D(0, 0, 0));
    EXPECT_EQ(Geometry::getBoundingBox(op()).maximum, Vector3D(1, 1, 0));
}

TEST_F(OperationGeometryTest, SingleEntitiesAndPoints) {
    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {1, 0, 0});
    DB_LIST_ENT* point = control::addPoint({1, 2, 3});
    EXPECT_TRUE(Geometry::attachEntity(op(), line));
    EXPECT_TRUE(Geometry::attachEntity(op(), point));
    // Takes a position and not an entity, so a point has to be created in the host before it can
    // be linked.
    EXPECT_TRUE(Geometry::attachPoint(op(), Vector3D(4, 5, 6)));
    EXPECT_FALSE(Geometry::attachEntity(op(), nullptr));

    const std::vector<DB_LIST_ENT*> pointers = Geometry::getPointPointers(op());
    // The pointers cover each single entity, the line included, while getPoints below leaves the
    // line out and gives two positions.
    ASSERT_EQ(pointers.size(), 3u);
    EXPECT_EQ(pointers[0], line);
    EXPECT_EQ(pointers[1], point);
    EXPECT_EQ(Geometry::getPoints(op()), (std::vector<Vector3D>{Vector3D(1, 2, 3), Vector3D(4, 5, 6)}));
    EXPECT_EQ(Geometry::getPointPosition(point), Vector3D(1, 2, 3));
    // A line and a null pointer both give the origin, so the result cannot be told from that of a
    // real point at (0, 0, 0).
    EXPECT_EQ(Geometry::getPointPosition(line), Vector3D(0, 0, 0));
    EXPECT_EQ(Geometry::getPointPosition(nullptr), Vector3D(0, 0, 0));
    // Single entities are not surfaces.
    EXPECT_FALSE(Geometry::hasSurfaceAssociations(op()));

    // Deleting one association record; an entity that is no association stays.
    DB_LIST_ENT* association = control::addAssociation(opId, mastercam::ASSOC_ENTITY, line);
    EXPECT_EQ(Geometry::countAssociations(op()), 4u);
    EXPECT_FALSE(Geometry::deleteAssociation(line));
    EXPECT_TRUE(Geometry::deleteAssociation(association));
    // Deleting it again is refused, so a stale pointer to a removed association answers false.
    EXPECT_FALSE(Geometry::deleteAssociation(association));
    EXPECT_EQ(Geometry::countAssociations(op()), 3u);
    ASSERT_NE(control::findEntity(line), nullptr);

    // Fails the creation of the point itself, so there is nothing to link and the count must stay
    // at 3.
    control::injectFault("store_ent");
    EXPECT_FALSE(Geometry::attachPoint(op(), Vector3D(7, 8, 9)));
    EXPECT_EQ(Geometry::countAssociations(op()), 3u);
}

TEST_F(OperationGeometryTest, SurfacesByCheckMarkAndByNumber) {
    DB_LIST_ENT* drive = control::addSurface(square(0, 0, 1, 1, 0));
    DB_LIST_ENT* check = control::addSurface(square(0, 0, 1, 1, 1));
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 2)});
    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {1, 0, 0});
    control::addToolpathGeometry(opId, drive, false);
    control::addToolpathGeometry(opId, check, true);
    control::addToolpathGeometry(opId, solid, true);
    // A line is attached the way surfaces are. It is listed with the surface numbers, which sets
    // up the difference between the two ways of removing by number.
    control::addToolpathGeometry(opId, line, false);
    auto number = [](DB_LIST_ENT* e) { return control::findEntity(e)->number; };
    // The mark on the link decides, not the kind of entity: the solid is listed with the check
    // surface.
    EXPECT_EQ(Geometry::getSurfaceNumbers(op(), true), (std::vector<int32_t>{number(check), number(solid)}));
    EXPECT_EQ(Geometry::getSurfaceNumbers(op(), false), (std::vector<int32_t>{number(drive), number(line)}));

    // By number: the first form only takes surfaces and solids.
    Geometry::removeSurfacesByNumbers(op(), {number(line)});
    // All four are still there, since the line's number was passed over as neither a surface nor a
    // solid.
    EXPECT_EQ(Geometry::getSurfaceNumbers(op()).size(), 4u);
    Geometry::removeAssociationsByNumbers(op(), {number(line)});
    EXPECT_EQ(Geometry::getSurfaceNumbers(op(), false), (std::vector<int32_t>{number(drive)}));

    // With the mark given, only check links go; the drive surface must survive.
    Geometry::removeSurfaceAssociations(op(), true);
    EXPECT_FALSE(Geometry::hasCheckSurfaces(op()));
    EXPECT_EQ(Geometry::getSurfaceNumbers(op()), (std::vector<int32_t>{number(drive)}));
}

TEST_F(OperationGeometryTest, AttachingAllSurfacesAndSolids) {
    constexpr int32_t MARK = 0x200;  // a flag bit the host leaves to the caller
    DB_LIST_ENT* plain = control::addSurface(square(0, 0, 1, 1, 0), 1);
    DB_LIST_ENT* marked = control::addSurface(square(0, 0, 1, 1, 1), 2);
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 2)}, {}, 1);
    control::setLevelVisible(2, false);
    // The live bit is passed along with the mark, as the call takes the full set of flags for the
    // surface.
    ASSERT_TRUE(control::setEntityFlags(marked, mastercam::ENT_LIVE | MARK));
    struct Case {
        const char* what;
        int32_t required, excluded;
        bool visibleOnly;
        std::vector<DB_LIST_ENT*> attached;
    };
    // The marked surface sits on the hidden level. It drops out when only visible geometry is
    // wanted, but is attached when the mark is required, because visibility is not asked for
    // there.
    for (const Case& c :
         {Case{"all", 0, 0, false, {plain, marked, solid}}, Case{"visible only", 0, 0, true, {plain, solid}},
          Case{"the mark required", MARK, 0, false, {marked}},
          Case{"the mark excluded", 0, MARK, false, {plain, solid}}}) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Geometry::attachAllSurfacesAndSolids(op(), c.required, c.excluded, c.visibleOnly));
        std::vector<int32_t> expected;
        for (DB_LIST_ENT* e : c.attached) {
            expected.push_back(control::findEntity(e)->number);
        }
        EXPECT_EQ(Geometry::getSurfaceNumbers(op(), false), expected);
        // The next case expects its own entities only, so the links of this one must go first.
        Geometry::removeSurfaceAssociations(op());
    }
    // An excluded solid ends it with false after what was stored before it.
    ASSERT_TRUE(control::setSolidState(solid, mastercam::SOLID_EXCLUDED));
    EXPECT_FALSE(Geometry::attachAllSurfacesAndSolids(op(), 0, 0, false));
    // The two surfaces come before the solid, so they are already linked when it is refused, and
    // they stay linked despite the false.
    EXPECT_EQ(Geometry::getSurfaceNumbers(op()).size(), 2u);
}

TEST_F(OperationGeometryTest, SolidFacesByColour) {
    DB_LIST_ENT* solid =
        control::addSolid({square(0, 0, 1, 1, 0), square(0, 0, 1, 1, 1), square(0, 0, 1, 1, 2)}, {3, 5, 3});
    const std::vector<int32_t> tags = control::solidFaces(solid);
    std::vector<int32_t> faces;
    // The faces have the colours 3, 5 and 3, so colour 3 finds the first and the last.
    EXPECT_EQ(Geometry::getFacesByColor(faces, 3), 2);
    EXPECT_EQ(faces, (std::vector<int32_t>{tags[0], tags[2]}));
    // No face has colour 7, and -1 and 256 lie just outside the range of one byte. Each gives 0
    // and also empties the list, which held two tags from the call before.
    for (int32_t none : {7, -1, 256}) {
        EXPECT_EQ(Geometry::getFacesByColor(faces, none), 0) << none;
        EXPECT_TRUE(faces.empty());
        EXPECT_EQ(Geometry::selectFacesByColor(none, op()), 0) << none;
    }
    EXPECT_FALSE(Geometry::hasSurfaceAssociations(op()));

    EXPECT_EQ(Geometry::selectFacesByColor(5, op()), 1);
    EXPECT_EQ(MasterCam::countOperationSurfaces(op()).drive, 1u);
    // Two and not three, because the face of colour 5 selected before is dropped.
    EXPECT_EQ(Geometry::selectFacesByColor(3, op()), 2);  // replaces the faces
    EXPECT_EQ(MasterCam::countOperationSurfaces(op()).drive, 2u);
    control::injectFault("sld_start_toolP_surf_edit");
    // A host failure is -1, which a caller can tell from 0, the answer when no face has the
    // colour.
    EXPECT_EQ(Geometry::selectFacesByColor(5, op()), -1);
}

TEST_F(OperationGeometryTest, HighlightingAndSelectionBits) {
    DB_LIST_ENT* drive = control::addSurface(square(0, 0, 1, 1, 0));
    DB_LIST_ENT* check = control::addSurface(square(0, 0, 1, 1, 1));
    DB_LIST_ENT* other = control::addSurface(square(0, 0, 1, 1, 2));
    control::addToolpathGeometry(opId, drive, false);
    control::addToolpathGeometry(opId, check, true);
    auto sel = [](DB_LIST_ENT* e) { return control::findEntity(e)->sel; };
    const int32_t SELECTED = mastercam::SEL_BIT_SELECTED;

    // Selected beforehand and not part of the operation, so highlighting has to clear foreign
    // selections as well as set its own.
    control::setSelectionBits(other, SELECTED, 0);
    const int repaints = control::repaintCount();
    // Moves the clock on, so that a write which wrongly stamped the surfaces as modified would
    // show up in the check against 1001 further down.
    control::setTime(2000);
    Geometry::highlightSurfaces(op(), true);
    EXPECT_EQ(sel(check) & SELECTED, SELECTED);
    EXPECT_EQ(sel(drive) & SELECTED, 0);
    EXPECT_EQ(sel(other) & SELECTED, 0);
    // However many surfaces change their look, one call repaints once.
    EXPECT_EQ(control::repaintCount(), repaints + 1);
    Geometry::highlightSurfaces(op(), false);
    // The flag chooses the side: true highlighted the check surface, false highlights the drive
    // surface and takes the check surface back.
    EXPECT_EQ(sel(drive) & SELECTED, SELECTED);
    EXPECT_EQ(sel(check) & SELECTED, 0);

    Geometry::setSurfaceSelectionBits(op(), 0x30);
    EXPECT_EQ(sel(drive) & 0x30, 0x30);
    EXPECT_EQ(sel(check) & 0x30, 0x30);
    EXPECT_EQ(sel(other) & 0x30, 0);
    Geometry::clearSurfaceSelectionBits(op(), 0x10);
    // 0x30 is the two bits 0x10 and 0x20 together; clearing 0x10 must leave 0x20 standing.
    EXPECT_EQ(sel(drive) & 0x30, 0x20);
    EXPECT_EQ(sel(check) & 0x30, 0x20);

    // Display changes no geometry.
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), at(1001), false));

    MasterCam::setPrompt(u"Pick");
    EXPECT_EQ(Geometry::runSurfaceManager(op()), 0);
    EXPECT_EQ(control::promptLines(), std::vector<std::u16string>{u""});
    // The drive surface was still selected from the last highlighting, so the manager has cleared
    // the selection as well as the prompt.
    EXPECT_EQ(sel(drive) & SELECTED, 0);
}

TEST_F(OperationGeometryTest, UsingAllSurfacesClearsThePromptOnlyWhenFacesWereAssigned) {
    for (bool withSolid : {false, true}) {
        SCOPED_TRACE(withSolid);
        // Each pass gets a host of its own, so the solid and the prompt of one pass cannot reach
        // the next. The operation made in SetUp belongs to another host, hence the new one below.
        control::HostScope fresh;
        opId = addOperation();
        MasterCam::beginSession();
        control::addSurface(square(0, 0, 1, 1, 0));
        if (withSolid) {
            control::addSolid({square(0, 0, 1, 1, 2)});
        }
        makeCurrent(opId);
        MasterCam::setPrompt(u"Working");
        MasterCam::Operation::updateSurfaces(op(), false);
        // With a solid, faces are assigned and the prompt is emptied. With a plain surface alone,
        // the text set before must still be there.
        EXPECT_EQ(control::promptLines(), std::vector<std::u16string>{withSolid ? u"" : u"Working"});
    }
}

TEST_F(OperationGeometryTest, NumberListsAndSolidTimes) {
    // Keeps the first occurrence of each number in the order met: 5 and 3 from the first list,
    // then 4 and 6 from the second, with the repeated 5 and 3 dropped.
    EXPECT_EQ(Geometry::unite({5, 3, 5}, {4, 3, 6}), (std::vector<int32_t>{5, 3, 4, 6}));
    // A solid with no time stored answers 0, so 0 stands for "not seen yet".
    EXPECT_EQ(Geometry::getSolidTime(77), 0u);
    Geometry::setSolidTime(77, 1234);
    EXPECT_EQ(Geometry::getSolidTime(77), 1234u);
}

}  // namespace
