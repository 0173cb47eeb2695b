// The kernel's C functions as the add-in calls them: states, records,
// verification, inputs, messages, stopping and deleting. The test program
// links the kernel's objects, so it can add test strategies to the factory.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "KernelTestSupport.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/XQKernel.h"
#include "testsupport/TestEnvironment.h"

namespace xqk::test {
namespace {

// Drives the C interface as a caller would: create an operation, set parameters and inputs, verify
// or run it, read passes and messages, delete it. Two strategies registered here take the place of
// real ones: a slow one that leaves time to stop or delete a run in progress, and a probe that
// hands its input back as output. An operation is known only by its integer identifier, and once
// deleted it must answer like one that never existed. Tests that need a run under way poll its
// state until progress shows.
constexpr int kSlowStrategy = 9001;
constexpr int kProbeStrategy = 9002;

// Computes for up to 20 s in 1 ms steps, one pass per step.
class SlowStrategy final : public Strategy {
public:
    void verify(const StrategyJob&, std::vector<std::string>&) const override {}
    cam::Toolpath generate(const StrategyJob&, StrategyRun& run) override {
        cam::Toolpath passes;
        for (int i = 0; i < 20000; ++i) {
            // A stop is looked for before each step's sleep, so a request takes effect after about
            // a millisecond; the stop tests rely on that. The first progress report is 0, so
            // waitForProgress leaves its loop only from the second step on.
            run.throwIfStopped();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            passes.push_back({cam::kCutting, {{cam::kLine, Vector3D(i, 0, 0), {}}}});
            run.progress(i / 20000.0);
        }
        return passes;
    }
};

// Reports what it was given: a warning "triangles T contours C" and the
// part's corners as its triangles; fails with "probe failed" when parameter
// 300 is 1.
class ProbeStrategy final : public Strategy {
public:
    // Refusing a job without a boundary here is what lets generate use contours.front(), which
    // would be undefined on an empty list.
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requireContours(job, {XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY}, problems);
    }
    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        if (job.store.flag(300))
            throw KernelError("probe failed");
        const Mesh* mesh = job.surface(XQ_INPUT_SURFACE_TYPE_ORIGINAL);
        // Three corners make a triangle, so the count is the size over 3; a job without a surface
        // has a null mesh and counts 0.
        run.warning("triangles " + std::to_string(mesh ? mesh->size() / 3 : 0) + " contours " +
                    std::to_string(job.contoursOf(XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY).size()));
        // Kept for outputTriangles, which takes no job and can answer only from what generate
        // stored.
        corners_ = mesh ? *mesh : Mesh{};
        return {{cam::kCutting, job.contours.front().moves}};
    }
    Mesh outputTriangles() const override { return corners_; }

private:
    Mesh corners_;
};

// Runs while the program's globals are initialised, before a test can create these operations. The
// flag is true only if both registrations succeeded, and a failed first one skips the second.
const bool slowStrategyRegistered = registerStrategy(kSlowStrategy, [] { return std::make_unique<SlowStrategy>(); }) &&
                        registerStrategy(kProbeStrategy, [] { return std::make_unique<ProbeStrategy>(); });

XQState stateOf(int op) {
    XQState s{};
    getOperationState(op, &s);
    return s;
}

// Verification would refuse the job without a radius and a tolerance, and the run would end before
// it could be stopped.
int makeSlow() {
    int op = createOperation(kSlowStrategy, "TEST", 4, 0, 0);
    setParameterDouble(op, 1, 3.0);
    setParameterDouble(op, 5, 0.01);
    return op;
}

// Waits until the computation has begun generating.
void waitForProgress(int op) {
    // Gives up after 10 s without failing, so a run that never starts shows in the caller's own
    // checks rather than as a hang.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stateOf(op).progress <= 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// x, y, z is the end point of the segment and cx, cy the absolute centre of an arc; a line leaves
// the centre at 0. The first segment of a contour gives its start.
XQSegment segment(int type, double x, double y, double z, double cx = 0, double cy = 0) {
    return XQSegment{type, 0, x, y, z, cx, cy, 0};
}

TEST(KernelInterface, StatesThroughTheCFunctions) {
    ASSERT_TRUE(slowStrategyRegistered);
    // prepare is a plain function pointer, so its lambdas capture nothing and each case builds its
    // own operation. runStatus matters only if runIt is set; the values after it are checked in
    // either case. A failing case expects progress 0 and no passes along with its errors.
    struct Case {
        const char* name;
        int (*prepare)();  // the operation, or an unknown identifier
        bool runIt;
        int runStatus;
        int state;
        double progress;
        unsigned passes;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"unknown identifier",
         [] { return 123456; },
         true,
         XQ_KERNEL_STATUS_INVALID_JOB,
         XQ_PROCESSING_STATUS_INACTIVE,
         0,
         0,
         {}},
        {"created", [] { return makeDrilling(2); }, false, 0, XQ_PROCESSING_STATUS_READY, 0, 0, {}},
        {"done",
         [] { return makeDrilling(2); },
         true,
         XQ_KERNEL_STATUS_OK,
         XQ_PROCESSING_STATUS_DONE,
         1.0,
         6,
         {}},
        {"nothing to drill",
         [] { return makeDrilling(0); },
         true,
         XQ_KERNEL_STATUS_ERROR,
         XQ_PROCESSING_STATUS_STOPPED,
         0,
         0,
         {"No drill positions were given"}},
        {"strategy failed",
         [] {
             // Contour, radius and tolerance are in order, so the failure can come only from
             // parameter 300, inside generate.
             int op = createOperation(kProbeStrategy, "TEST", 4, 0, 0);
             setParameterDouble(op, 1, 1);
             setParameterDouble(op, 5, 0.1);
             setParameterInt(op, 300, 1);
             XQSegment s[2] = {segment(1, 0, 0, 0), segment(1, 5, 0, 0)};
             XQContour c{s, 2, -1, 0, 0};
             addInputContour(op, 1, &c, 0.01);
             return op;
         },
         true,
         XQ_KERNEL_STATUS_ERROR,
         XQ_PROCESSING_STATUS_STOPPED,
         0,
         0,
         {"probe failed"}},
        {"unsupported strategy",
         [] {
             // Creation accepts a strategy the kernel does not have; the refusal comes with the
             // run.
             int op = createOperation(9, "TEST", 4, 0, 0);
             setParameterDouble(op, 1, 1);
             setParameterDouble(op, 5, 0.1);
             return op;
         },
         true,
         XQ_KERNEL_STATUS_ERROR,
         XQ_PROCESSING_STATUS_STOPPED,
         0,
         0,
         {"Strategy 9 is not supported by this kernel."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int op = c.prepare();
        ASSERT_GE(op, 0);
        if (c.runIt) {
            EXPECT_EQ(run(op), c.runStatus);
        }
        XQState s = stateOf(op);
        EXPECT_EQ(s.status, c.state);
        EXPECT_DOUBLE_EQ(s.progress, c.progress);
        EXPECT_EQ(getNumberOfOutputPasses(op), c.passes);
        XQPass pass{};
        // Passes count from 0, so index c.passes is one past the last and must be refused, also
        // when there are none.
        EXPECT_EQ(getOutputPass(op, c.passes, &pass) == XQ_KERNEL_STATUS_OK, false);
        EXPECT_EQ(readMessages(op, true), c.errors);
        deleteOperation(op);
        EXPECT_EQ(stateOf(op).status, XQ_PROCESSING_STATUS_INACTIVE);
    }
}

TEST(KernelInterface, StateRecordFillsStatusAndProgressOnly) {
    int op = makeDrilling(1);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    unsigned char bytes[32];
    // Filled with a non-zero pattern, so that a stray write of zeros shows too. Status is expected
    // in bytes 4 to 7 and progress in 8 to 15; the bytes before and after them must keep the
    // pattern, which is sampled at both edges.
    std::memset(bytes, 0xAB, sizeof bytes);
    getOperationState(op, reinterpret_cast<XQState*>(bytes));
    int32_t status;
    double progress;
    std::memcpy(&status, bytes + 4, 4);
    std::memcpy(&progress, bytes + 8, 8);
    EXPECT_EQ(status, XQ_PROCESSING_STATUS_DONE);
    EXPECT_EQ(progress, 1.0);
    for (int i : {0, 1, 2, 3, 16, 31})
        EXPECT_EQ(bytes[i], 0xAB) << i;
    deleteOperation(op);
}

TEST(KernelInterface, UnknownIdentifierFailsEveryCall) {
    const int id = -7;
    // Starts non-empty, so that verifyParameters has to write its own text over it.
    char buffer[64] = "x";
    XQSegment s = segment(1, 0, 0, 0);
    XQContour c{&s, 1, -1, 0, 0};
    XQPass pass{};
    XQTriangles triangles{};
    EXPECT_EQ(setParameterPoint3D(id, 1, 0, 0, 0), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_EQ(setParameterZLevels(id, nullptr, 0), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_EQ(addInputContour(id, 1, &c, 0.01), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_EQ(verifyParameters(id, buffer, sizeof buffer), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_STREQ(buffer, "Operation -7 does not exist");
    EXPECT_EQ(runAsync(id), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_EQ(getOutputPass(id, 0, &pass), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_EQ(getOutputTriangles(id, &triangles), XQ_KERNEL_STATUS_INVALID_JOB);
    EXPECT_NE(getError(id, buffer, sizeof buffer), XQ_KERNEL_STATUS_OK);
    EXPECT_NE(getWarning(id, buffer, sizeof buffer), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(saveJob(id, u"/tmp/x.json", 11), XQ_KERNEL_STATUS_INVALID_JOB);
    controlAsync(id, 0);
    deleteOperation(id);
    setParameterInt(id, 0, 1);
    loadSTL(id, 0, u"x", 1);
}

TEST(KernelInterface, VerifyJoinsEveryProblemWithinTheBuffer) {
    // An unknown strategy still yields an operation, which is left without radius and tolerance to
    // collect three problems in one text.
    int op = createOperation(24000, "TEST", 4, 0, 0);
    char buffer[1024];
    EXPECT_EQ(verifyParameters(op, buffer, sizeof buffer), XQ_KERNEL_STATUS_INVALID_PARAMETERS);
    EXPECT_STREQ(buffer,
                 "Strategy 24000 is not supported by this kernel., The cutter radius must be greater than 0, "
                 "The tolerance must be greater than 0");
    // A small buffer gets the start of the text, terminated.
    char small[12];
    // Twelve bytes hold 11 characters and the terminator: "Strategy 24" and no more.
    EXPECT_EQ(verifyParameters(op, small, sizeof small), XQ_KERNEL_STATUS_INVALID_PARAMETERS);
    EXPECT_STREQ(small, "Strategy 24");
    // Many unreadable files: the text stops at 1,023 bytes.
    std::u16string longPath = u"/no/such/folder/" + std::u16string(200, u'a') + u".stl";
    for (int i = 0; i < 20; ++i) {
        // Index 20 lies in the run of a's, past the 16 characters of the folder, so each file has
        // a name of its own. Twenty paths of 220 characters are far more than the buffer holds.
        longPath[20] = static_cast<char16_t>(u'a' + i);
        loadSTL(op, 0, longPath.data(), static_cast<int>(longPath.size()));
    }
    EXPECT_EQ(verifyParameters(op, buffer, sizeof buffer), XQ_KERNEL_STATUS_INVALID_PARAMETERS);
    EXPECT_LE(std::strlen(buffer), 1023u);
    EXPECT_NE(std::strstr(buffer, "could not be read"), nullptr);
    deleteOperation(op);

    op = makeDrilling(1);
    // A job without problems must empty the buffer, not leave the old text in it.
    buffer[0] = 'x';
    EXPECT_EQ(verifyParameters(op, buffer, sizeof buffer), XQ_KERNEL_STATUS_OK);
    EXPECT_STREQ(buffer, "");
    deleteOperation(op);
}

// Values a run cannot compute with are refused, each with its own text.
TEST(KernelInterface, VerifyRefusesUnusableToolAndStepover) {
    const double inf = HUGE_VAL;
    // The two rows with a corner radius of 4 on a cutter of 3 differ only in tool type, which
    // decides between refusal for type 3 and acceptance for type 2.
    struct Case {
        std::vector<std::pair<int, double>> reals;
        int toolType;
        const char* problem;  // null: none of the texts below
    } cases[] = {
        {{{1, inf}, {18, 1}}, 2, "The cutter radius must be finite"},
        {{{1, 3}, {18, inf}}, 2, "The stepover must be finite"},
        {{{1, 3}, {2, 4}, {18, 1}}, 3, "The corner radius must not be larger than the cutter radius"},
        {{{1, 3}, {2, -0.5}, {18, 1}}, 3, "The corner radius must not be negative"},
        {{{1, 3}, {2, 1}, {18, 1}}, 3, nullptr},
        {{{1, 3}, {2, 4}, {18, 1}}, 2, nullptr},  // a ball's corner is its radius, whatever was written
    };
    const char* texts[] = {"must be finite", "The corner radius"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem ? c.problem : "none");
        int op = createOperation(24, "TEST", 4, 0, 0);
        setParameterDouble(op, 5, 0.01);
        setParameterInt(op, 0, c.toolType);
        for (auto [number, value] : c.reals) {
            setParameterDouble(op, number, value);
        }
        // The job was given no surface, so other problems may stand in the same text; the checks
        // look for single phrases or rule them out instead of comparing the whole answer.
        std::string text = verifyText(op);
        if (c.problem) {
            EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        } else {
            for (const char* t : texts) {
                EXPECT_EQ(text.find(t), std::string::npos) << text;
            }
        }
        deleteOperation(op);
    }
}

// The 2D strategies and the boundary offset take the contours' tolerance
// when parameter 5 was not written; the others need the parameter.
TEST(KernelInterface, ContourStrategiesMayTakeTheContoursTolerance) {
    XQSegment square[5] = {segment(1, 0, 0, 0), segment(1, 20, 0, 0), segment(1, 20, 20, 0),
                           segment(1, 0, 20, 0), segment(1, 0, 0, 0)};
    XQContour contour{square, 5, -1, 0, 0};
    char buffer[1024];
    for (int strategy : {1, 2, 5, 24}) {
        SCOPED_TRACE(strategy);
        int op = createOperation(strategy, "TEST", 4, 0, 0);
        setParameterDouble(op, 1, 3);
        ASSERT_EQ(addInputContour(op, 0, &contour, 0.02), XQ_KERNEL_STATUS_OK);
        const bool alone = strategy != 24;
        EXPECT_EQ(verifyParameters(op, buffer, sizeof buffer) == XQ_KERNEL_STATUS_OK, alone) << buffer;
        // Strategy 24 must name the tolerance as well as fail: the status alone would also fit a
        // refusal for some other reason.
        EXPECT_EQ(std::strstr(buffer, "The tolerance") == nullptr, alone) << buffer;
        deleteOperation(op);
    }
}

TEST(KernelInterface, ContourStatuses) {
    int op = createOperation(kProbeStrategy, "TEST", 4, 0, 0);
    const double nan = std::nan("");
    // An arc is judged by its two radii: from (10, 0) to (0, 10) about (0, 0) both are 10, while
    // an end at (0, 12) gives 12 and misses by 2, far over the tolerance of 0.01. Segment types
    // are single bits, so 3, which is 1 and 2 together, names no type.
    struct Case {
        const char* name;
        int type;
        std::vector<XQSegment> segments;
        int status;
    } cases[] = {
        {"lines", 1, {segment(1, 0, 0, 0), segment(1, 10, 0, 0), segment(1, 10, 10, 0)}, 0},
        {"empty", 0, {}, 0},
        {"quarter arc", 1, {segment(1, 10, 0, 0), segment(2, 0, 10, 0, 0, 0)}, 0},
        {"arc ends at another radius", 1, {segment(1, 10, 0, 0), segment(4, 0, 12, 0, 0, 0)}, 4},
        {"unknown contour type", 3, {segment(1, 0, 0, 0)}, 4},
        {"two type bits", 1, {segment(1, 0, 0, 0), segment(3, 1, 0, 0)}, 4},
        {"unknown segment type", 1, {segment(1, 0, 0, 0), segment(512, 1, 0, 0)}, 4},
        {"not a number", 1, {segment(1, 0, 0, 0), segment(1, nan, 0, 0)}, 4},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        XQContour contour{c.segments.data(), static_cast<uint32_t>(c.segments.size()), -1, 0, 0};
        EXPECT_EQ(addInputContour(op, c.type, &contour, 0.01), c.status);
    }
    EXPECT_EQ(addInputContour(op, 1, nullptr, 0.01), XQ_KERNEL_STATUS_INVALID_CONTOUR);
    // A count of 3 with no segments behind it is refused, whereas the empty contour above, with
    // count 0, is accepted.
    XQContour dangling{nullptr, 3, -1, 0, 0};
    EXPECT_EQ(addInputContour(op, 1, &dangling, 0.01), XQ_KERNEL_STATUS_INVALID_CONTOUR);
    deleteOperation(op);
}

TEST(KernelInterface, StrategyReceivesSurfacesAndContours) {
    qortest::TempFolder dir;
    auto stl = dir / "part.stl";
    writeTriangleSTL(stl);
    int op = createOperation(kProbeStrategy, "TEST", 4, 0, 0);
    setParameterDouble(op, 1, 1);
    setParameterDouble(op, 5, 0.1);
    char buffer[1024];
    EXPECT_EQ(verifyParameters(op, buffer, sizeof buffer), XQ_KERNEL_STATUS_INVALID_PARAMETERS);
    EXPECT_STREQ(buffer, "No machining contour was given");
    std::u16string path = widen(stl);
    loadSTL(op, 0, path.data(), static_cast<int>(path.size()));
    // Loading the same file again adds its triangle a second time, hence the 2 in the warning
    // below.
    loadSTL(op, 0, path.data(), static_cast<int>(path.size()));
    XQSegment s[2] = {segment(1, 0, 0, 0), segment(1, 5, 0, 0)};
    XQContour c{s, 2, -1, 0, 0};
    ASSERT_EQ(addInputContour(op, 1, &c, 0.01), XQ_KERNEL_STATUS_OK);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(readMessages(op, false), std::vector<std::string>{"triangles 2 contours 1"});
    auto passes = readPasses(op);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].segments[1].x, 5.0);
    deleteOperation(op);
}

// The files of a type are joined in the order loaded, and each corner is the
// number the file holds: a single-precision 0.1, not the double nearest 0.1.
TEST(KernelInterface, SurfaceFilesReachTheStrategyInOrderAsTheirNumbers) {
    qortest::TempFolder dir;
    auto first = dir / "first.stl";
    auto second = dir / "second.stl";
    writeTriangleSTL(first);
    std::ofstream(second)
        << "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0.1 0.2 -0.3\n"
           "   vertex 1.1 0.2 -0.3\n   vertex 0.1 1.7 1e-7\n  endloop\n endfacet\nendsolid t\n";
    int op = createOperation(kProbeStrategy, "TEST", 4, 0, 0);
    setParameterDouble(op, 1, 1);
    setParameterDouble(op, 5, 0.1);
    for (const auto& stl : {first, second}) {
        std::u16string path = widen(stl);
        loadSTL(op, 0, path.data(), static_cast<int>(path.size()));
    }
    XQSegment s[2] = {segment(1, 0, 0, 0), segment(1, 5, 0, 0)};
    XQContour c{s, 2, -1, 0, 0};
    ASSERT_EQ(addInputContour(op, 1, &c, 0.01), XQ_KERNEL_STATUS_OK);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    XQTriangles triangles{};
    ASSERT_EQ(getOutputTriangles(op, &triangles), XQ_KERNEL_STATUS_OK);
    ASSERT_EQ(triangles.count, 2u);
    // The f suffix matters: 0.1f widened to double is about 0.1000000015, which differs from 0.1,
    // and the comparison is exact. Each triangle has nine numbers, 18 for the two, with the first
    // file's in front.
    const std::vector<double> expected{0,    0,    0,     10,   0,    0,     0,    10,   0,
                                       0.1f, 0.2f, -0.3f, 1.1f, 0.2f, -0.3f, 0.1f, 1.7f, 1e-7f};
    EXPECT_EQ(std::vector<double>(triangles.triangles, triangles.triangles + 18), expected);
    deleteOperation(op);
}

TEST(KernelInterface, StopAnswersReadyWithoutOutputOrError) {
    int op = makeSlow();
    ASSERT_EQ(runAsync(op), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(runAsync(op), XQ_KERNEL_STATUS_ERROR);  // one run at a time
    // Without the wait the state could still be an earlier one, with progress at 0, and the checks
    // below would fail by chance.
    waitForProgress(op);
    XQState s = stateOf(op);
    EXPECT_EQ(s.status, XQ_PROCESSING_STATUS_GENERATING);
    EXPECT_GT(s.progress, 0.0);
    EXPECT_LE(s.progress, 0.8);
    auto asked = std::chrono::steady_clock::now();
    controlAsync(op, XQ_CONTROL_STOP);
    int status = waitWhileComputing(op, 1000);
    auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(status, XQ_PROCESSING_STATUS_READY);
    EXPECT_LT(took, std::chrono::milliseconds(100));
    // A stopped run is not a failed one: it goes back to READY with nothing to show, where a
    // failure ends in STOPPED with an error.
    EXPECT_EQ(stateOf(op).progress, 0.0);
    EXPECT_EQ(getNumberOfOutputPasses(op), 0u);
    EXPECT_TRUE(readMessages(op, true).empty());
    // The operation runs again after a stop.
    ASSERT_EQ(runAsync(op), XQ_KERNEL_STATUS_OK);
    // Asked for without waiting, so the stop may come before generate has begun; it must not be
    // lost then.
    controlAsync(op, XQ_CONTROL_STOP);
    EXPECT_EQ(waitWhileComputing(op, 1000), XQ_PROCESSING_STATUS_READY);
    deleteOperation(op);
}

TEST(KernelInterface, StopEndsARunOnTheCallersThread) {
    int op = makeSlow();
    std::thread stopper([op] {
        waitForProgress(op);
        controlAsync(op, XQ_CONTROL_STOP);
    });
    // run blocks this thread, so the stop comes from the other one. The answer is ERROR although
    // the state returns to READY, so a caller has to look further than the status to tell a stop
    // from a failure.
    EXPECT_EQ(run(op), XQ_KERNEL_STATUS_ERROR);
    // Joined before the deletion, as the other thread uses the operation, and a thread destroyed
    // unjoined ends the program.
    stopper.join();
    EXPECT_EQ(stateOf(op).status, XQ_PROCESSING_STATUS_READY);
    EXPECT_EQ(getNumberOfOutputPasses(op), 0u);
    deleteOperation(op);
}

TEST(KernelInterface, DeletingRunningOperationsIsClean) {
    // Several threads create, start and delete operations at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 3; ++i) {
                int op = makeSlow();
                ASSERT_EQ(runAsync(op), XQ_KERNEL_STATUS_OK);
                // Only the middle round waits, so deletions meet runs that are just starting as
                // well as runs already generating.
                if (i == 1)
                    waitForProgress(op);
                XQState s{};
                getOperationState(op, &s);
                deleteOperation(op);
                getOperationState(op, &s);
                // Other threads create operations meanwhile, so this holds only if a freed
                // identifier is not handed out again at once.
                EXPECT_EQ(s.status, XQ_PROCESSING_STATUS_INACTIVE);
                EXPECT_EQ(runAsync(op), XQ_KERNEL_STATUS_INVALID_JOB);
            }
        });
    for (auto& t : threads)
        t.join();
}

TEST(KernelInterface, PositionsAccumulateOtherPointsAreReplaced) {
    int op = makeDrilling(3);
    // Parameter 6 is written twice with different points, yet the run must still give 3 × 3
    // passes: neither call adds a hole.
    setParameterPoint3D(op, 6, 1, 2, 3);
    setParameterPoint3D(op, 6, 4, 5, 6);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    auto passes = readPasses(op);
    ASSERT_EQ(passes.size(), 9u);
    for (int i = 0; i < 3; ++i) {
        // The middle pass of each group of three belongs to hole i, and the holes lie 10 apart: i
        // = 2 reads pass 7 at x = 20.
        EXPECT_EQ(passes[3 * i + 1].kind, XQ_PASS_PREDRILL);
        EXPECT_EQ(passes[3 * i + 1].segments[0].x, 10.0 * i);
    }
    deleteOperation(op);
}

}  // namespace
}  // namespace xqk::test
