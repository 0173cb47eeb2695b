/*
 * Triangulates two one-triangle surfaces into an STL file and checks the progress shown on the
 * way. The recording run stands between the triangulator and the normal status handling, so the
 * test can look at the statuses afterwards in the order they came. The surfaces are added to the
 * operation before the session begins and the snapshot is taken.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "geometry/BinarySTLWriter.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/MCXTriangulator.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;

namespace {

// A regeneration that keeps every status it is shown.
class StatusRecordingRun final : public Regenerate {
public:
    using Regenerate::Regenerate;
    bool setStatus(const KernelStatus& status) override {
        // Recorded before it is passed on, so a status is kept whatever the base class answers;
        // that answer goes back to the caller unchanged.
        shown.push_back(status);
        return Regenerate::setStatus(status);
    }
    std::vector<KernelStatus> shown;
};

class MCXTriangulatorTest : public HostApplicationTest {
protected:
    qortest::TempFolder folder;
};

}  // namespace

TEST_F(MCXTriangulatorTest, ProgressStaysBelowAHundredPercentUntilCompletion) {
    for (float z : {1.0f, 2.0f}) {
        control::addToolpathGeometry(opId, control::addSurface({{1, 2, z, 2, 2, z, 1, 3, z}, {0, 1, 2}}),
                                     false);
    }
    MasterCam::beginSession();
    StatusRecordingRun run{OperationSnapshot(operation())};
    const std::u16string path = toWide((folder / "part.stl").string());
    MCXTriangulator triangulator(&run, path);
    BinarySTLWriter writer(path);
    ASSERT_EQ(triangulator.triangulate(static_cast<ColorFacetStream*>(&writer)), 0);

    // Four is the least number at which the first, second, last but one and last statuses are
    // different entries; the indexing below relies on it.
    ASSERT_GE(run.shown.size(), 4u);
    EXPECT_EQ(run.shown.front().lines[0], u"Initializing stereolithography generation...");
    const KernelStatus& half = run.shown[1];
    EXPECT_DOUBLE_EQ(half.progress, 0.5);
    EXPECT_EQ(half.lines[0], u"Triangulating surface 1 out of 2.");
    EXPECT_EQ(half.lines[1], u"Triangulating surface 1 out of 2 (50.0%).");
    EXPECT_EQ(half.lines[2], path);
    const KernelStatus& last = run.shown[run.shown.size() - 2];
    // Two surfaces out of two would be 1.0, but the value is held at 0.999 and printed as 99.9%.
    // The full 1.0 comes with the completion status after it.
    EXPECT_DOUBLE_EQ(last.progress, 0.999);
    EXPECT_EQ(last.lines[1], u"Triangulating surface 2 out of 2 (99.9%).");
    const KernelStatus& done = run.shown.back();
    EXPECT_DOUBLE_EQ(done.progress, 1.0);
    EXPECT_EQ(done.lines[0], u"Triangulation of 2 surfaces complete.");
    EXPECT_EQ(done.lines[1], u"Triangulating of 2 surfaces and solids complete.");
    EXPECT_EQ(done.lines[2], path);
}
