// A regeneration over the whole road: the host's geometry prepared into the
// job's files, the kernel library's computation, and the toolpath written into
// the operation's NCI and read back from there.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "base/CodePage.h"
#include "base/OutputStream.h"
#include "nc/NCAnalyze.h"
#include "nc/NCBoundingBox.h"
#include "nc/NCStreamDefaultImpl.h"
#include "nc/XMLNCWriter.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/Parameters.h"
#include "qor/regeneration/background/RegenerationTask.h"
#include "qor/tests/HemisphereJob.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/KernelTestSupport.h"
#include "qor/tests/ScriptedKernel.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "standins/mastercam/ToolControl.h"
#include "testsupport/TestEnvironment.h"

namespace {

// The end points of the feed moves the NCI holds.
class FeedPoints final : public NCStreamDefaultImpl {
public:
    // Answers true so that the import goes on to the next move; moves of other kinds are left to
    // the base class and add no point.
    bool linear(const Vector3D& to, double, uint32_t) override {
        points.push_back(to);
        return true;
    }
    std::vector<Vector3D> points;
};

// The lengths of the moves an NCI holds, measured from the end of the last one.
class MoveLengths final : public NCStreamDefaultImpl {
public:
    // A rapid counts as a move and shifts the position but adds no length, so the feed after it is
    // measured from where the rapid ended.
    bool rapid(const Vector3D& to, uint32_t) override {
        ++moves;
        position = to;
        return true;
    }
    bool linear(const Vector3D& to, double, uint32_t) override {
        ++moves;
        feedLength += (to - position).getLength();
        position = to;
        return true;
    }
    // Arcs are answered with false and not measured by their chord, which would make the feed
    // length too short without notice.
    bool arcCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) override { return false; }
    bool arcCCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) override {
        return false;
    }
    int moves = 0;
    double feedLength = 0;
    Vector3D position;
};

class RegenerationRoadTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        qortest::seedHemisphereJob(opId, folder.path(), job);
    }
    void TearDown() override {
        // The runs of a test may still hold the screen saver guard. The forced release drops them
        // all at once, so that no count is carried into the next test.
        Regenerate::releaseScreenSaverGuard(true);
        HostApplicationTest::TearDown();
    }

    // One regeneration of the operation on the calling thread, `setUp` given
    // the run before it starts.
    template <typename Run = Regenerate>
    std::unique_ptr<Run> regenerate(const std::function<void(Run&)>& setUp = {}) {
        // The session comes first, then the snapshot, so the run is built on the operation as it
        // is at this call. A second call therefore makes a fresh run on the same operation.
        MasterCam::beginSession();
        auto run = std::make_unique<Run>(OperationSnapshot(operation()));
        // Called before the folder and the clock are filled in, so a set-up that changes those
        // values would be overwritten below.
        if (setUp) {
            setUp(*run);
        }
        run->paths.intermediateFolder = fromUTF8(folder.path().string());
        run->clock.kernelPollInterval = 10;
        run->clock.startTime = DateTime::now();
        // These checks cannot be ASSERTs, which need a function returning void; after a failure
        // the steps still go on and the caller gets the run.
        EXPECT_TRUE(run->createMessageEvent());
        EXPECT_TRUE(run->preparation.secondEvent.create(true));
        // The preparation has to precede the task, since the computation works on the files it
        // writes. The task runs to its end on this thread and only borrows the run, which the
        // caller then owns.
        EXPECT_TRUE(run->prepareGeometry());
        RegenerationTask(run.get()).run();
        return run;
    }

    qortest::TempFolder folder;
    qortest::HemisphereJob job;
};

}  // namespace

TEST_F(RegenerationRoadTest, DomeFinishedInParallelPassesLandsInTheOperationsNCIOnTheOffsetSurface) {
    const auto run = regenerate();
    const std::vector<std::u16string> errors = messageTexts(*run, MESSAGE_ERROR);
    // The streamed text is evaluated only when the check fails, so front is never called on an
    // empty list.
    ASSERT_TRUE(errors.empty()) << toUTF8(errors.front());
    ASSERT_FALSE(run->hasFailed());
    EXPECT_EQ(run->flags.streamState, 10);

    // Each listener below gets its own reader and so its own pass over the operation's NCI from
    // the start.
    mastercam::BinaryNCIReader reader(opId);
    FeedPoints feeds;
    ASSERT_TRUE(reader.import(feeds));
    NCBoundingBox box;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(box));

    // With toolpath compensation the NCI holds the ball's tip, else its
    // centre. Over the dome the centre keeps the cutter radius from the
    // sphere (whose facets lie up to 0.007 inside it).
    const double r = job.cutterRadius;
    // The points are compared by the ball's centre. A point that is the tip is lifted by the
    // cutter radius in Z first; one that is already the centre is left where it is.
    const double tipToCentre = run->parameters.get<bool>(ParameterID::TOOLPATH_COMPENSATION) ? r : 0.0;
    // At this distance from the axis the centre is r high while it keeps radius + r from the
    // sphere's centre, so the ball touches the plane Z 0 as well, and farther out the dome no
    // longer sets its height. With a dome of 20 and a cutter of 3 that is the root of 23 * 23 - 9,
    // about 22.80, and the 0.1 keeps clear of the transition: points nearer than 22.70 count.
    const double overDome = std::sqrt((job.radius + r) * (job.radius + r) - r * r) - 0.1;
    size_t onDome = 0;
    for (const Vector3D& p : feeds.points) {
        if (std::hypot(p.x, p.y) < overDome) {
            const double offset = std::hypot(p.x, p.y, p.z + tipToCentre) - (job.radius + r);
            // The band is wider on the inner side by 0.01, which leaves room for facets that lie
            // inside the true sphere.
            EXPECT_TRUE(offset > -(job.tolerance + 0.01) && offset < job.tolerance)
                << p.x << ' ' << p.y << ' ' << p.z;
            ++onDome;
        }
    }
    // Without this count the loop would also pass if no point lay over the dome.
    EXPECT_GT(onDome, 100u);
    // Every position, rapids included, lies in the stock grown by the tool's radius.
    const Vector3D grow(r, r, r);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(box.minimum[axis], (job.stock.minimum - grow)[axis] - 1e-9) << axis;
        EXPECT_LE(box.maximum[axis], (job.stock.maximum + grow)[axis] + 1e-9) << axis;
    }
    EXPECT_GT(box.maximum.z, box.minimum.z);

    // The NCI opens one section with the operation's tool, so the statistics
    // of the document (what the reports show) measure the whole toolpath.
    MoveLengths lengths;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(lengths));
    NCAnalyze analyze;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(analyze));
    EXPECT_EQ(analyze.sectionCount, 1);
    EXPECT_EQ(analyze.tool.type, TOOL_BALL_END_MILL);
    EXPECT_DOUBLE_EQ(analyze.tool.diameter, 2 * r);
    EXPECT_EQ(analyze.tool.number, 1u);
    const NCStatistics& document = analyze.document;
    EXPECT_EQ(document.toolChanges, 1);
    // The statistics' linear moves include the rapids: the count they are compared with goes up
    // for rapids and feeds alike.
    EXPECT_EQ(document.linearMoves, lengths.moves);
    EXPECT_GT(document.cuttingDistance, 100);
    // Lead and cutting distance together make up the whole feed path, with rapids left out. The
    // allowed difference grows with the length: 0.001 for a path of 1000.
    EXPECT_NEAR(document.leadDistance + document.cuttingDistance, lengths.feedLength,
                1e-6 * lengths.feedLength);
}

// A kernel computation that finds nothing to cut (the kernel's warning and no
// toolpath) ends well and leaves the operation an NCI that holds its tool and
// no moves, in place of the earlier toolpath.
TEST_F(RegenerationRoadTest, NothingToCutLeavesTheToolAndNoMoves) {
    // A real toolpath is written first and found to have more than 100 moves. Only then do the 0
    // moves at the end prove that the second run replaced it.
    ASSERT_FALSE(regenerate()->hasFailed());
    MoveLengths before;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(before));
    ASSERT_GT(before.moves, 100);

    const char* nothing = "The part has no concave corner for pencil milling: no pass was made.";
    struct NothingToCut final : public Regenerate {
        using Regenerate::Regenerate;
        // Only the kernel is exchanged; preparation, task and output are those of the ordinary
        // run. The script stays a member of the run, so the test can read from it afterwards
        // whether the toolpath was asked for.
        std::unique_ptr<KernelClass> createKernel() override {
            return std::make_unique<ScriptedKernel>(script);
        }
        KernelScript script;
    };
    const auto run = regenerate<NothingToCut>([nothing](NothingToCut& r) { r.script.warnings = {nothing}; });
    const std::vector<std::u16string> errors = messageTexts(*run, MESSAGE_ERROR);
    EXPECT_TRUE(errors.empty()) << toUTF8(errors.front());
    EXPECT_FALSE(run->hasFailed());
    EXPECT_TRUE(run->script.toolpathRead);
    const std::vector<std::u16string> warnings = messageTexts(*run, MESSAGE_WARNING);
    // The warning is searched for among all the run's warnings, so others may stand beside it.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), fromUTF8(nothing)), warnings.end());

    MoveLengths after;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(after));
    EXPECT_EQ(after.moves, 0);
    NCAnalyze analyze;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(analyze));
    // An NCI without moves is not an empty one: the section and its tool are still there to be
    // read.
    EXPECT_EQ(analyze.sectionCount, 1);
    EXPECT_DOUBLE_EQ(analyze.tool.diameter, 2 * job.cutterRadius);
    EXPECT_EQ(analyze.document.getMoveCount(), 0);
    EXPECT_EQ(mastercam::OperationInProcess(opId, false), 0);
}

namespace {

namespace control = mastercam::control;

// The five-axis moves the NCI holds.
class FiveAxisMoves final : public NCStreamDefaultImpl {
public:
    // The end point and the tool's direction are kept as a pair, so that both can be compared with
    // the same move of the kernel.
    bool linear5D(const Vector3D& to, const Vector3D& direction, double, uint32_t) override {
        feeds.push_back({to, direction});
        return true;
    }
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t) override {
        rapids.push_back({to, direction});
        return true;
    }
    std::vector<std::pair<Vector3D, Vector3D>> feeds;
    std::vector<std::pair<Vector3D, Vector3D>> rapids;
};

class Bytes final : public OutputStream {
public:
    // Takes every block whole and reports its full size, so the writer never meets a short write.
    size_t write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
        return size;
    }
    bool isOpen() override { return true; }
    std::string text;
};

control::MeshSpec meshOf(const std::vector<std::array<Vector3D, 3>>& triangles) {
    control::MeshSpec mesh;
    for (const auto& t : triangles) {
        for (const Vector3D& v : t) {
            // The index is taken before the three coordinates are added: with 6 floats stored the
            // next point is number 2. Each corner gets a point of its own, so corners shared by
            // triangles are stored repeatedly.
            mesh.indices.push_back(static_cast<int32_t>(mesh.points.size() / 3));
            mesh.points.push_back(static_cast<float>(v.x));
            mesh.points.push_back(static_cast<float>(v.y));
            mesh.points.push_back(static_cast<float>(v.z));
        }
    }
    return mesh;
}

// A wall 40 long and 20 high whose rulings lean in y from -4 to 4 degrees
// along it, standing on a floor at Z 0.
std::vector<std::array<Vector3D, 3>> twistedWall() {
    std::vector<std::array<Vector3D, 3>> out;
    const int n = 80;
    auto point = [](int i, double s) {
        // The lean runs evenly along the wall: i = 0 gives -4 degrees, 40 gives 0 and 80 gives 4.
        // The divisor is written out, so it has to change together with n.
        double u = i / 80.0, lean = (-4 + 8 * u) * M_PI / 180;
        // Each ruling keeps the length 20 while it leans, so the top edge lies between 20 * cos(4
        // degrees), about 19.95, and 20. The foot, with s = 0, stays on the line y = 0.
        return Vector3D(40 * u, 20 * s * std::sin(lean), 20 * s * std::cos(lean));
    };
    for (int i = 0; i < n; ++i) {
        // Each step gives two triangles that share the diagonal from the foot at i to the top at i
        // + 1, 160 in all. Both list their corners in the same sense, which keeps their normals on
        // one side.
        out.push_back({point(i, 0), point(i + 1, 0), point(i + 1, 1)});
        out.push_back({point(i, 0), point(i + 1, 1), point(i, 1)});
    }
    return out;
}

class SwarfRoadTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        control::setGeometryFileName(fromUTF8((folder.path() / "wall.part").string()));
        // The stock has the floor's outline of 60 by 30 and ends at Z 25, above the wall's highest
        // point at 20.
        qortest::setBoxStock(BoundingBox3D(Vector3D(-10, -15, 0), Vector3D(50, 15, 25)));
        mastercam::tp_tool tool;
        // The host's record is cleared first, so the fields not set here are handed over as zero.
        std::memset(static_cast<void*>(&tool), 0, sizeof tool);
        tool.slot = 1;
        tool.tool_no = 1;
        tool.type = static_cast<int16_t>(MasterCam::toHostToolType(TOOL_FLAT_END_MILL));
        tool.dia = 6;
        tool.metric = 1;
        ASSERT_TRUE(control::setTool(tool));
        mastercam::DB_LIST_ENT* wall = control::addSurface(meshOf(twistedWall()));
        mastercam::DB_LIST_ENT* floor =
            control::addSurface(meshOf({{Vector3D(-10, -15, 0), Vector3D(50, -15, 0), Vector3D(50, 15, 0)},
                                        {Vector3D(-10, -15, 0), Vector3D(50, 15, 0), Vector3D(-10, 15, 0)}}));
        ASSERT_TRUE(wall && floor);
        ASSERT_TRUE(control::addToolpathGeometry(opId, wall, false));
        ASSERT_TRUE(control::addToolpathGeometry(opId, floor, true));
        Parameters set(Strategy::SWARF, UNIT_MILLIMETERS);
        set.set<double>(ParameterID::TOLERANCE, 0.01);
        set.set(ParameterID::GEOMETRY_TOLERANCE_RATIO, 0.5);
        // An absolute height of 24 lies above the wall's top at 20 and still within the stock.
        set.set<double>(ParameterID::LINKING_CLEARANCE_HEIGHT, 24.0);
        set.set(ParameterID::LINKING_CLEARANCE_HEIGHT_ABSOLUTE, true);
        set.toolSlot = 1;
        // The tool is read back from the slot filled above, so the host must have it by now. The
        // feed rates are set afterwards, because this assignment replaces the whole tool.
        set.tool = Tool::getToolFromSlot(1);
        set.tool.cuttingFeedrate = 1000;
        set.tool.plungeFeedrate = 300;
        mastercam::Operation target(static_cast<uint32_t>(opId));
        // The flush is tried only if the export succeeded. The cache is refreshed after both, when
        // the operation already holds the new parameters.
        ASSERT_TRUE(Parameters::exportToOperation(target, set, true) && MasterCam::flush(target));
        OperationCache::refresh();
    }
    void TearDown() override {
        Regenerate::releaseScreenSaverGuard(true);
        HostApplicationTest::TearDown();
    }

    qortest::TempFolder folder;
};

}  // namespace

TEST_F(SwarfRoadTest, WallsFiveAxisMovesReachTheNCIWithTheKernelsAxesAndReadOnThroughXMLAndStatistics) {
    // The same steps as the other fixture's helper, but in the test body, where a failed step can
    // end the test at once.
    MasterCam::beginSession();
    auto run = std::make_unique<Regenerate>(OperationSnapshot(operation()));
    run->paths.intermediateFolder = fromUTF8(folder.path().string());
    run->clock.kernelPollInterval = 10;
    run->clock.startTime = DateTime::now();
    ASSERT_TRUE(run->createMessageEvent());
    ASSERT_TRUE(run->preparation.secondEvent.create(true));
    ASSERT_TRUE(run->prepareGeometry());
    RegenerationTask(run.get()).run();
    const std::vector<std::u16string> errors = messageTexts(*run, MESSAGE_ERROR);
    ASSERT_TRUE(errors.empty()) << toUTF8(errors.front());
    ASSERT_FALSE(run->hasFailed());

    // The kernel's own answer for the job's files: its five-axis feed moves.
    KernelUtility::Kernel kernel;
    std::string message;
    ASSERT_TRUE(KernelUtility::createOperation(kernel, run->parameters, 77));
    // The files are those the run's own preparation left in the folder, so both computations start
    // from the same geometry and parameters. What differs afterwards comes from the way into the
    // NCI and back.
    ASSERT_TRUE(KernelUtility::loadStl(kernel, 0, run->paths.checkPath));
    ASSERT_TRUE(KernelUtility::loadStl(kernel, 3, run->paths.partPath));
    ASSERT_TRUE(KernelUtility::setParameters(kernel, run->parameters, 0, BoundingBox3D(), 1));
    ASSERT_TRUE(KernelUtility::verifyParameters(kernel, message)) << message;
    ASSERT_TRUE(KernelUtility::generateToolpath(kernel));
    // The segments may be fetched only once the computation has reported that it is done.
    ASSERT_EQ(qortest::waitWhileComputing(kernel), KernelUtility::KernelDone);
    std::vector<KernelUtility::ToolpathSegment> segments;
    ASSERT_TRUE(KernelUtility::getToolpath(kernel, segments));
    std::vector<std::pair<Vector3D, Vector3D>> expected;
    for (const auto& s : segments) {
        if (s.type == 4) {
            expected.push_back({Vector3D(s.x, s.y, s.z), Vector3D(s.cx, s.cy, s.cz)});
        }
    }
    // Both lists must be longer than the wall's 80 steps, so the comparison below cannot pass on a
    // handful of moves.
    ASSERT_GT(expected.size(), 80u);

    // Every five-axis feed move of the NCI is one of the kernel's, axis and all.
    FiveAxisMoves moves;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(moves));
    ASSERT_GT(moves.feeds.size(), 80u);
    // Components of a unit axis lie between -1 and 1, so the first move replaces both starting
    // values.
    double leanLeast = 1, leanMost = -1;
    for (const auto& [to, axis] : moves.feeds) {
        double nearest = 1e300;
        Vector3D itsAxis;
        for (const auto& [p, a] : expected) {
            // Finds the kernel's move by its end point and takes that move's axis along. Where two
            // are equally near, the first one stays.
            if ((p - to).getLength() < nearest) {
                nearest = (p - to).getLength();
                itsAxis = a;
            }
        }
        // The position has more play than the axis. The comparison goes one way: it shows that no
        // move was invented, not that each of the kernel's moves is in the NCI.
        ASSERT_LT(nearest, 1e-3) << to.x << ' ' << to.y << ' ' << to.z;
        ASSERT_LT((axis - itsAxis).getLength(), 1e-6) << to.x;
        // At the steepest ruling the Z component is cos(4 degrees), about 0.9976, so an axis below
        // 0.99 leans more than any ruling does.
        ASSERT_GT(axis.z, 0.99);
        leanLeast = std::min(leanLeast, axis.y);
        leanMost = std::max(leanMost, axis.y);
    }
    // The rulings lean from -4 to 4 degrees, and so does the tool.
    EXPECT_NEAR(leanLeast, -std::sin(4 * M_PI / 180), 0.01);
    // The sine of 4 degrees is about 0.070, so the 0.01 allows roughly half a degree. Checking
    // both ends rules out a tool that keeps upright or leans to one side only.
    EXPECT_NEAR(leanMost, std::sin(4 * M_PI / 180), 0.01);

    // The XML writer gives each five-axis move with its direction, and the
    // statistics count them as cutting moves along the wall.
    Bytes xml;
    {
        // The writer is destroyed at the end of the block, so what it may still write then is in
        // the text before the search starts.
        XMLNCWriter writer(xml);
        ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(writer));
    }
    size_t written = 0;
    // Counts opening tags only, since a closing one has a slash before the name. The search goes
    // on one character past the last find, or it would find the same tag forever.
    for (size_t at = xml.text.find("<linear5d"); at != std::string::npos;
         at = xml.text.find("<linear5d", at + 1)) {
        ++written;
    }
    EXPECT_EQ(written, moves.feeds.size());
    EXPECT_NE(xml.text.find("direction='"), std::string::npos);
    NCAnalyze statistics;
    ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(statistics));
    const NCStatistics& measured = statistics.document;
    EXPECT_EQ(measured.cuttingMoves, static_cast<int>(moves.feeds.size()));
    EXPECT_GT(measured.cuttingDistance, 40);
    // The cutting moves have to cover the 40 long wall to within 1 of each end.
    EXPECT_GE(measured.feedBox.maximum.x, 39);
    EXPECT_LE(measured.feedBox.minimum.x, 1);
}
