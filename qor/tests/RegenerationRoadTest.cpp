// A regeneration over the whole road: the host's geometry prepared into the
// job's files, the kernel library's computation, and the toolpath written into
// the operation's NCI and read back from there.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/CodePage.h"
#include "nc/NCBoundingBox.h"
#include "nc/NCStreamDefaultImpl.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/RegenerationTask.h"
#include "qor/tests/HemisphereJob.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/ScriptedKernel.h"
#include "testsupport/TestEnvironment.h"

namespace {

// The end points of the feed moves the NCI holds.
class FeedPoints final : public NCStreamDefaultImpl {
public:
    bool linear(const Vector3D& to, double, uint32_t) override {
        points.push_back(to);
        return true;
    }
    std::vector<Vector3D> points;
};

class RegenerationRoadTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        qortest::seedHemisphereJob(opId, folder.path(), job);
    }
    void TearDown() override {
        Regenerate::releaseScreenSaverGuard(true);
        HostApplicationTest::TearDown();
    }

    qortest::TempFolder folder;
    qortest::HemisphereJob job;
};

}  // namespace

TEST_F(RegenerationRoadTest, DomeFinishedInParallelPassesLandsInTheOperationsNCIOnTheOffsetSurface) {
    MasterCam::beginSession();
    auto run = std::make_unique<Regenerate>(OperationSnapshot(operation()));
    run->intermediateFolder = fromUTF8(folder.path().string());
    run->kernelPollInterval = 10;
    run->startTime = DateTime::now();
    ASSERT_TRUE(run->createMessageEvent());
    ASSERT_TRUE(run->secondEvent.create(true));
    ASSERT_TRUE(run->prepareGeometry());
    RegenerationTask(run.get()).run();
    const std::vector<std::u16string> errors = messageTexts(*run, MESSAGE_ERROR);
    ASSERT_TRUE(errors.empty()) << toUTF8(errors.front());
    ASSERT_FALSE(run->hasFailed());
    EXPECT_EQ(run->streamState, 10);

    mastercam::BinaryNCIReader reader(opId);
    FeedPoints feeds;
    ASSERT_TRUE(reader.import(feeds));
    NCBoundingBox box;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(box));

    // With toolpath compensation the NCI holds the ball's tip, else its
    // centre. Over the dome the centre keeps the cutter radius from the
    // sphere (whose facets lie up to 0.007 inside it).
    const double r = job.cutterRadius;
    const double tipToCentre = run->parameters.get<bool>(ParameterID::TOOLPATH_COMPENSATION) ? r : 0.0;
    const double overDome = std::sqrt((job.radius + r) * (job.radius + r) - r * r) - 0.1;
    size_t onDome = 0;
    for (const Vector3D& p : feeds.points) {
        if (std::hypot(p.x, p.y) < overDome) {
            const double offset = std::hypot(p.x, p.y, p.z + tipToCentre) - (job.radius + r);
            EXPECT_TRUE(offset > -(job.tolerance + 0.01) && offset < job.tolerance)
                << p.x << ' ' << p.y << ' ' << p.z;
            ++onDome;
        }
    }
    EXPECT_GT(onDome, 100u);
    // Every position, rapids included, lies in the stock grown by the tool's radius.
    const Vector3D grow(r, r, r);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(box.minimum[axis], (job.stock.minimum - grow)[axis] - 1e-9) << axis;
        EXPECT_LE(box.maximum[axis], (job.stock.maximum + grow)[axis] + 1e-9) << axis;
    }
    EXPECT_GT(box.maximum.z, box.minimum.z);
}
