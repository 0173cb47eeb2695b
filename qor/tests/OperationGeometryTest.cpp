#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/DateTime.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Surfaces.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/OperationTable.h"

using mastercam::DB_LIST_ENT;
using mastercam::Geometry;
namespace control = mastercam::control;

namespace {

// A flat square of two triangles from (x0, y0) to (x1, y1) at height z.
control::MeshSpec square(float x0, float y0, float x1, float y1, float z) {
    return {{x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z}, {0, 1, 2, 0, 2, 3}};
}

DateTime at(int32_t seconds) { return DateTime::fromSecondsSince1970(seconds); }

class OperationGeometryTest : public ::testing::Test {
public:
    void SetUp() override {
        control::setTime(1000);
        opId = addOperation();
        MasterCam::beginSession();
    }
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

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
        ASSERT_TRUE(MasterCam::setCurrentOperation(static_cast<uint32_t>(id)));
    }

    control::HostScope host;
    int32_t opId = 0;
};

TEST_F(OperationGeometryTest, BoundingBoxOfSurfacesAndSolids) {
    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {50, 50, 50});
    control::addChain(opId, control::makeChain({{line}}, false));
    BoundingBox3D none = Geometry::getBoundingBox(op());
    EXPECT_EQ(none.minimum, Vector3D(0, 0, 0));
    EXPECT_EQ(none.maximum, Vector3D(0, 0, 0));

    control::addToolpathGeometry(opId, control::addSurface(square(1, 2, 3, 4, 5)), false);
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
    DB_LIST_ENT* surface = control::addSurface(square(0, 0, 1, 1, 0));
    control::addToolpathGeometry(opId, surface, false);
    // Stored at 2000: changed for 1999, not for 2000.
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), at(1999), true));
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), at(2000), true));
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(2000), true), 0);
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(1999), true), Geometry::CHANGED_SURFACES);

    // A target written after its association counts as changed.
    control::setEntityTime(surface, 2001);
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), at(3000), true));
    control::setEntityTime(surface, 2000);

    DB_LIST_ENT* line = control::addLine({0, 0, 0}, {1, 0, 0});
    control::addChain(opId, control::makeChain({{line}}, false));
    EXPECT_FALSE(Geometry::areChainsChangedSince(op(), at(2000)));
    EXPECT_TRUE(Geometry::areChainsChangedSince(op(), at(1999)));
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(1999), true),
              Geometry::CHANGED_CHAINS | Geometry::CHANGED_SURFACES);
    EXPECT_EQ(Geometry::getChangedGeometry(op(), at(2000), true), 0);

    // A solid counts as changed unless solids are assumed unmodified; an excluded one never.
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 0)});
    control::addToolpathGeometry(opId, solid, false);
    EXPECT_TRUE(Geometry::areSurfacesChangedSince(op(), at(2000), false));
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), at(2000), true));
    control::setSolidState(solid, mastercam::SOLID_EXCLUDED);
    EXPECT_FALSE(Geometry::areSurfacesChangedSince(op(), at(2000), false));
    EXPECT_FALSE(Geometry::hasSolids(op()));
    EXPECT_TRUE(Geometry::hasSurfaceGeometry(op()));
}

TEST_F(OperationGeometryTest, SolidNewerThanTheNewestSeen) {
    EXPECT_FALSE(Geometry::isSolidNewer(op()));  // no solid
    control::setTime(5000);
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 0)});
    control::addToolpathGeometry(opId, solid, false);
    Geometry::isSolidNewer(op());  // fills the process-wide time, or compares with it
    control::setEntityTime(solid, 2000000000);
    EXPECT_TRUE(Geometry::isSolidNewer(op()));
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
    control::addFaceSelection(opId, solid, {{tags[0], 0, 0}, {tags[1], 2, 0}, {tags[2], 0, 0}});
    EXPECT_TRUE(Geometry::hasCheckSurfaces(op()));
    EXPECT_TRUE(Geometry::hasDriveSurfaces(op()));
    EXPECT_TRUE(Geometry::hasSolids(op()));
    EXPECT_TRUE(Geometry::areSurfacesLive(op()));
    MasterCam::SurfaceCounts counts = MasterCam::countOperationSurfaces(op());
    EXPECT_EQ(counts.drive, 3u);  // one surface, two faces
    EXPECT_EQ(counts.check, 2u);

    std::vector<mastercam::ent> driveEntities, checkEntities;
    std::vector<int32_t> driveFaces, checkFaces;
    Geometry::collectOperationGeometry(op(), driveEntities, checkEntities, driveFaces, checkFaces);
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
    EXPECT_EQ(ds[1].srf.face_tag, tags[0]);
    EXPECT_EQ(cs[1].srf.face_tag, tags[1]);
    EXPECT_EQ(cs[1].srf.box[0][2], 2.0);
    EXPECT_TRUE(dsol.empty() && csol.empty());
    EXPECT_EQ(mastercam::sld_count_temp_file(), 0);  // closed again

    Geometry::removeSurfacesByNumbers(op(), {mastercam::control::findEntity(check)->number});
    EXPECT_EQ(MasterCam::countOperationSurfaces(op()).check, 1u);
    Geometry::removeSurfaceAssociations(op());
    EXPECT_FALSE(Geometry::hasSurfaceAssociations(op()));
}

TEST_F(OperationGeometryTest, UsingAllSurfacesAssignsFacesAndVisibleSurfaces) {
    control::addSurface(square(0, 0, 1, 1, 0), 1);
    control::addSurface(square(0, 0, 1, 1, 0), 2);
    control::setLevelVisible(2, false);
    DB_LIST_ENT* solid = control::addSolid({square(0, 0, 1, 1, 0), square(0, 0, 1, 1, 2)});
    DB_LIST_ENT* old = control::addSurface(square(5, 5, 6, 6, 0));
    control::addToolpathGeometry(opId, old, true);
    control::addToolpathGeometry(opId, solid, false);  // a whole solid, replaced by its faces
    makeCurrent(opId);
    EXPECT_EQ(Geometry::selectAllSolidFaces(op()), 2);
    EXPECT_EQ(Geometry::countSolids(op()), 1u);
    EXPECT_EQ(MasterCam::countOperationSurfaces(op()).drive, 2u);
    MasterCam::reloadOperations();
    EXPECT_EQ(mastercam::Operation(op()).getLinkFlag(), 0);  // one stored, one deleted
    EXPECT_TRUE(mastercam::Operation(op()).isDirty());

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
    control::addSolid({});
    EXPECT_EQ(Geometry::selectAllSolidFaces(op()), 0);
    EXPECT_EQ(Geometry::selectAllSolidFaces(0), 0);
    EXPECT_FALSE(Geometry::setToolpathSolidFaces(op(), {}, true));
    EXPECT_FALSE(Geometry::hasSurfaceAssociations(op()));
}

TEST_F(OperationGeometryTest, AddingAndRemovingSurfacesOfAnotherOperation) {
    int32_t other = addOperation();
    DB_LIST_ENT* a = control::addSurface(square(0, 0, 1, 1, 0));
    DB_LIST_ENT* b = control::addSurface(square(0, 0, 1, 1, 1));
    control::addToolpathGeometry(other, a, false);
    control::addToolpathGeometry(other, b, false);
    control::addToolpathGeometry(opId, a, false);
    makeCurrent(opId);
    Geometry::addSurfacesOf(static_cast<uint32_t>(other));
    EXPECT_EQ(Geometry::getSurfaceNumbers(op()).size(), 2u);
    Geometry::removeSurfacesOf(static_cast<uint32_t>(other));
    EXPECT_TRUE(Geometry::getSurfaceNumbers(op()).empty());
    EXPECT_EQ(Geometry::difference({5, 3, 4, 3}, {4}), (std::vector<int32_t>{5, 3, 3}));
}

TEST_F(OperationGeometryTest, EnsureAssociationStoresTheLinkOnce) {
    EXPECT_FALSE(MasterCam::Operation::ensureAssociation(mastercam::Operation(0)));
    mastercam::Operation handle(op());
    ASSERT_FALSE(handle.isEmpty());
    EXPECT_TRUE(MasterCam::Operation::ensureAssociation(handle));
    EXPECT_EQ(handle.getLinkFlag(), 1);
    handle.setLinkFlag(0);
    EXPECT_TRUE(MasterCam::Operation::ensureAssociation(handle));  // finds the stored link
    EXPECT_EQ(Geometry::countAssociations(op()), 1u);

    int32_t other = addOperation();
    MasterCam::reloadOperations();
    control::injectFault("store_ent_assoc");
    EXPECT_FALSE(MasterCam::Operation::ensureAssociation(mastercam::Operation(static_cast<uint32_t>(other))));
    EXPECT_EQ(Geometry::countAssociations(static_cast<uint32_t>(other)), 0u);
}

TEST_F(OperationGeometryTest, FailedStoresAndUnreadableTargets) {
    control::addSurface(square(0, 0, 1, 1, 0));
    control::addSurface(square(0, 0, 1, 1, 0));
    control::injectFault("store_ent_assoc", 2);
    std::vector<int32_t> all = Geometry::getAllSurfaceNumbers();
    EXPECT_FALSE(Geometry::attachSurfaces(op(), all, false, false));
    EXPECT_EQ(Geometry::getSurfaceNumbers(op()).size(), 1u);  // the first store stays
    control::injectFault("get_ent_from_eptr");
    BoundingBox3D box = Geometry::getBoundingBox(op());  // the one target is unreadable
    EXPECT_EQ(box.maximum, Vector3D(0, 0, 0));
    EXPECT_EQ(Geometry::getBoundingBox(op()).maximum, Vector3D(1, 1, 0));
}

}  // namespace
