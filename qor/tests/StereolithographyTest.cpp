/*
 * Checks how Regenerate writes an operation's drive or check surfaces to an STL file, and what it
 * reports and records about them. A test attaches meshes with addSurface, gets a Regenerate whose
 * paths lead into a temporary folder, and calls generateStereolithography. It then compares the
 * corners read back from the file, the message history and the entry in PartFileCache. The last
 * test leaves files aside and checks the tool-plane transform that moves the corners.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/OperatingSystem.h"
#include "geometry/Matrix4x4.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ToolPlaneTransform.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/STLCorners.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;

namespace {

class StereolithographyTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        control::setGeometryFileName(u"/parts/bracket.part");
    }

    // The session begins before the operation is read into its snapshot. `planeOrigin` becomes the
    // tool view's origin, so the corners written are measured from it; the default leaves them
    // where they are.
    std::unique_ptr<Regenerate> regeneration(const Vector3D& planeOrigin = Vector3D()) {
        MasterCam::beginSession();
        auto r = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        r->paths.partPath = toWide((folder / "part1.stl").string());
        r->paths.checkPath = toWide((folder / "check1.stl").string());
        r->parameters.toolView.origin = planeOrigin;
        return r;
    }
    void addSurface(const control::MeshSpec& mesh, bool check) {
        control::addToolpathGeometry(opId, control::addSurface(mesh), check);
    }
    // Tests compare the whole list, so a surplus message or another order fails as well as a
    // missing one.
    static std::vector<MessageKind> kinds(const Regenerate& r) {
        std::vector<MessageKind> out;
        for (const QueuedMessage& m : r.getMessageHistory()) {
            out.push_back(static_cast<MessageKind>(m.kind));
        }
        return out;
    }
    // The first corner has three different coordinates for most z, so swapped axes show up in the
    // file.
    static control::MeshSpec triangle(float z) { return {{1, 2, z, 2, 2, z, 1, 3, z}, {0, 1, 2}}; }

    qortest::TempFolder folder;
};

}  // namespace

TEST_F(StereolithographyTest, PartFileInToolPlaneMillimetresIsRecorded) {
    control::setDocumentUnit(control::DocumentUnit::ENGLISH);
    addSurface(triangle(3), false);
    // This check surface must stay out of the part file. The nine floats expected below are the
    // three corners of a single facet.
    addSurface(triangle(7), true);
    auto r = regeneration();
    // The flags true, false go with the part file, which takes the drive surfaces and is recorded;
    // the check file is written with the opposite pair.
    r->generateStereolithography(r->paths.partPath, 0.01, true, false);

    // Drive surfaces only; (1, 2, 3) inches reaches the file as millimetres.
    const std::vector<float> corners = readSTLCorners(toUTF8(r->paths.partPath));
    ASSERT_EQ(corners.size(), 9u);
    EXPECT_FLOAT_EQ(corners[0], 25.4f);
    EXPECT_FLOAT_EQ(corners[1], 50.8f);
    EXPECT_FLOAT_EQ(corners[2], 76.2f);
    const std::vector<QueuedMessage> history = r->getMessageHistory();
    ASSERT_FALSE(history.empty());
    // One facet makes 80 + 4 + 50 = 134 bytes: header, count and facet.
    EXPECT_EQ(history.back().text, u"Generated stereolithography (134 bytes).");

    const OperationCacheEntry entry = PartFileCache::getInstance()->getEntry(r->operationId);
    EXPECT_EQ(entry.stlTolerance, 0.01);
    EXPECT_TRUE(entry.partStamp.matches(r->paths.partPath));
    // The box is in millimetres too: the largest x is 2 inches, or 50.8, and the flat triangle
    // lies at 3 inches, so its lowest z is 76.2.
    EXPECT_NEAR(entry.stlBox.maximum.x, 50.8, 1e-5);
    EXPECT_NEAR(entry.stlBox.minimum.z, 76.2, 1e-5);
    EXPECT_EQ(entry.flatZLevels, r->preparation.flatZLevels);
    // The running object's own copy of the cache entry is updated together with the shared cache.
    EXPECT_EQ(r->operationCache.partStamp.path, r->paths.partPath);
}

TEST_F(StereolithographyTest, CheckFileRecordsNothingAndIsWrittenOnlyForCheckSurfaces) {
    addSurface(triangle(3), false);
    auto r = regeneration();
    r->generateStereolithography(r->paths.checkPath, 0.01, false, true);
    EXPECT_TRUE(r->getMessageHistory().empty());
    EXPECT_FALSE(std::filesystem::exists(toUTF8(r->paths.checkPath)));

    // Added after the Regenerate was made and still exported, so surfaces are gathered when the
    // file is written, not when the snapshot is taken.
    addSurface(triangle(7), true);
    // A marker value that a check run has to leave alone.
    r->preparation.flatZLevels = {1.5};
    r->generateStereolithography(r->paths.checkPath, 0.01, false, true);
    EXPECT_EQ(kinds(*r), (std::vector<MessageKind>{MESSAGE_INFORMATION}));
    EXPECT_EQ(readSTLCorners(toUTF8(r->paths.checkPath)).size(), 9u);
    EXPECT_EQ(r->preparation.flatZLevels, (std::vector<double>{1.5}));
    // An operation id of 0 means that the cache holds no entry for this operation.
    EXPECT_EQ(PartFileCache::getInstance()->getEntry(r->operationId).operationId, 0u);
}

TEST_F(StereolithographyTest, NoFacetFailsAndEmptySurfacesAreCounted) {
    addSurface({}, false);
    addSurface({}, false);
    auto r = regeneration();
    r->generateStereolithography(r->paths.partPath, 0.01, true, false);
    // The warning about the empty surfaces comes first, then the error, as nothing is left to
    // write.
    EXPECT_EQ(kinds(*r), (std::vector<MessageKind>{MESSAGE_WARNING, MESSAGE_ERROR}));
    EXPECT_EQ(r->getMessageHistory()[0].text, u"2 surface(s) did not generate any triangles.");
    EXPECT_EQ(r->getMessageHistory()[1].text, u"Failed to export stereolithography.");
    EXPECT_TRUE(r->hasFailed());
    // The entry made for the operation stays empty.
    EXPECT_EQ(PartFileCache::getInstance()->getEntry(r->operationId).stlTolerance, 0);

    // With one surface giving facets the file is recorded despite the warning.
    addSurface(triangle(1), false);
    // A new object is needed because the history and the failed state stay with the old one. The
    // two empty surfaces are still attached, which is why the warning comes again.
    auto again = regeneration(Vector3D(10, 0, 0));
    again->generateStereolithography(again->paths.partPath, 0.02, true, false);
    EXPECT_EQ(kinds(*again), (std::vector<MessageKind>{MESSAGE_WARNING, MESSAGE_INFORMATION}));
    EXPECT_EQ(PartFileCache::getInstance()->getEntry(again->operationId).stlTolerance, 0.02);
    // A top view at (10, 0, 0) moves every corner by -10 in x.
    EXPECT_FLOAT_EQ(readSTLCorners(toUTF8(again->paths.partPath))[0], -9.0f);
}

// A full intermediate folder (here a file size limit) is named as the cause,
// not only that the export failed.
TEST_F(StereolithographyTest, AFullFolderIsNamedAsTheCause) {
    addSurface(triangle(3), false);
    auto r = regeneration();
    // The lambda answers with a number instead of asserting. The limit of 100 bytes lets the 84
    // bytes of header and count through but not the full 134.
    const int outcome = qortest::runOnFullDisk(
        [&] {
            r->generateStereolithography(r->paths.partPath, 0.01, true, false);
            const std::u16string prefix = u"Failed to export stereolithography: ";
            for (const QueuedMessage& m : r->getMessageHistory()) {
                if (m.kind == MESSAGE_ERROR) {
                    // More than four characters must follow the prefix, so a blank or a stray sign
                    // does not pass as a cause.
                    return m.text.starts_with(prefix) && m.text.size() > prefix.size() + 4 ? 0 : 2;
                }
            }
            return 1;
        },
        100);  // the header fits, the facet does not
    EXPECT_EQ(outcome, 0) << "1: no error, 2: an error without its cause";
    // The part that did fit must not remain as a file that looks complete.
    EXPECT_FALSE(std::filesystem::exists(toUTF8(r->paths.partPath)));
}

TEST_F(StereolithographyTest, ToolPlaneTransforms) {
    MasterCam::beginSession();
    Parameters set;
    // An origin this close to zero counts as no shift: the result must equal the identity exactly,
    // not just nearly.
    set.toolView.origin = Vector3D(5e-10, 0, 0);
    const Matrix4x4 nearOrigin = getToolPlaneTransform(set);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(nearOrigin.m[i], Matrix4x4::identity().m[i]);
    }
    set.toolView.origin = Vector3D(10, 0, 0);
    EXPECT_EQ(getToolPlaneTransform(set).transform(Vector3D(12, 1, 1)), Vector3D(2, 1, 1));

    // The front view turns world Z into tool-plane Y, after the shift.
    set.toolView.matrix = MasterCam::getSystemViewMatrix(2);
    // The shift comes first: (10, 0, 4) minus the origin (10, 0, 0) is (0, 0, 4), and the view
    // matrix then turns that point.
    const Vector3D front = getToolPlaneTransform(set).transform(Vector3D(10, 0, 4));
    EXPECT_EQ(front, MasterCam::getSystemViewMatrix(2).transform(Vector3D(0, 0, 4)));
    // Makes sure the view matrix really turns the point; with an identity matrix the check above
    // would prove nothing.
    EXPECT_NE(front, Vector3D(0, 0, 4));
}
