// Reading the kernel's output, over a kernel library whose passes the test sets.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "standins/xqkernel/XQKernel.h"
#include "qor/ApplicationContext.h"
#include "qor/parameters/Parameters.h"
#include "qor/kernel/XQKernelInterface.h"

namespace {

using KernelUtility::ToolpathSegment;

// An interface over the fake library from its own kernel folder, with an
// operation, and the fake's controls.
class KernelOutputTest : public ::testing::Test {
protected:
    // The kernel folders have to be set before the interface is built, since it finds its library
    // through them. A failed ASSERT leaves this method at once; the test body is then skipped, but
    // TearDown still runs.
    void SetUp() override {
        ApplicationContext::create().setKernelFolders({fromUTF8(QOR_FAKE_KERNEL_FOLDER)});
        // Loading the same file twice gives one shared instance, so passes added through this
        // handle are the ones the interface reads. RTLD_LOCAL keeps the symbols out of global
        // lookup, which is why the controls are fetched by name with dlsym.
        library_ = ::dlopen(QOR_FAKE_KERNEL_FOLDER "/libXQKernel.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        addPass_ = reinterpret_cast<AddPass>(::dlsym(library_, "fakeAddPass"));
        setTriangles_ = reinterpret_cast<SetTriangles>(::dlsym(library_, "fakeSetTriangles"));
        auto clear = reinterpret_cast<void (*)()>(::dlsym(library_, "fakeClear"));
        ASSERT_TRUE(addPass_ != nullptr && setTriangles_ != nullptr && clear != nullptr);
        // The library's state belongs to the process and can outlive a test, so what an earlier
        // test added is emptied first.
        clear();
        kernel_ = std::make_unique<XQKernelInterface>();
        Parameters parameters;
        parameters.set(ParameterID::STRATEGY, Strategy::PARALLEL);
        ASSERT_TRUE(kernel_->CreateOperation(parameters, 1));
    }
    void TearDown() override {
        // The interface goes first, while the library and the application context it was built on
        // still exist.
        kernel_.reset();
        // Null when dlopen failed in SetUp, because TearDown runs after that failure too.
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
        ApplicationContext::destroy();
    }

    void addPass(int kind, std::vector<XQSegment> segments, bool readable = true) {
        addPass_(kind, segments.data(), static_cast<unsigned>(segments.size()), readable ? 1 : 0);
    }

    using AddPass = void (*)(int, const XQSegment*, unsigned, int);
    using SetTriangles = void (*)(const double*, unsigned);
    void* library_ = nullptr;
    AddPass addPass_ = nullptr;
    SetTriangles setTriangles_ = nullptr;
    std::unique_ptr<XQKernelInterface> kernel_;
};

// The last three numbers depend on the type: the absolute centre for arcs, the tool direction for
// 5-axis moves (bit 128), and 0 for lines. A segment holds no start point; that is the end of the
// segment before it.
XQSegment segment(int type, double x, double y, double z, double xd = 0, double yd = 0, double zd = 0) {
    return XQSegment{type, 0, x, y, z, xd, yd, zd};
}

// type, moveKind, end, centre, plane, direction of a record.
struct Expected {
    // 0 is a rapid, 1 a line, 2 an arc, 3 a 5-axis rapid and 4 a 5-axis cutting move.
    int32_t type;
    int32_t moveKind;
    std::array<double, 3> end;
    // For the 5-axis types 3 and 4 this holds the direction vector instead; straight moves have
    // zeros.
    std::array<double, 3> centre;
    // 0 is XY, 1 is YZ and 2 is XZ. Records that are not arcs carry 0.
    int32_t plane;
    // 3 is counterclockwise and 2 clockwise, seen from the positive end of the axis normal to the
    // plane. Records that are not arcs carry 2.
    int32_t direction;
};

// A failed ASSERT_EQ returns from this helper only: a wrong count keeps the loop from reading past
// either vector, while the calling test goes on.
void expectRecords(const std::vector<ToolpathSegment>& records, const std::vector<Expected>& expected) {
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const ToolpathSegment& r = records[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.type, e.type);
        EXPECT_EQ(r.moveKind, e.moveKind);
        // Compared exactly, because given end points and centres should pass through unchanged.
        // Points that are computed are checked with EXPECT_NEAR in the tests themselves.
        EXPECT_EQ((std::array<double, 3>{r.x, r.y, r.z}), e.end);
        EXPECT_EQ((std::array<double, 3>{r.cx, r.cy, r.cz}), e.centre);
        EXPECT_EQ(r.plane, e.plane);
        EXPECT_EQ(r.direction, e.direction);
    }
}

// The overload that fills one vector per pass compares a segment's type as a whole value. The
// opening rapid goes to the first segment's end point with moveKind 3, whatever the pass kind. For
// the lead-in, 7 segments less 2 dropped plus 1 rapid make 6 records.
TEST_F(KernelOutputTest, ByPassesMatchesTypesByValueAndOpensEachPassWithARapid) {
    // Lead-in: lines and arcs of both turns; 256 and the bit mix 3 are no
    // types of their own and are dropped.
    addPass(XQ_PASS_LEAD_IN, {segment(1, 1, 0, 5), segment(2, 0, 1, 5, 0, 0, 5),
                              segment(32, -1, 0, 6, 0, 0, 5), segment(4, 0, 1, 6, 0, 0, 6),
                              segment(64, 1, 0, 7, 0, 0, 7), segment(256, 9, 9, 9), segment(3, 8, 8, 8)});
    addPass(XQ_PASS_CUTTING, {segment(1, 5, 5, 5)}, false);  // unreadable: no vector
    addPass(XQ_PASS_RAPID, {});                              // empty: an empty vector
    // A rapid pass that starts with a 5-axis move gets no rapid of its own.
    addPass(XQ_PASS_RAPID, {segment(128, 10, 0, 0, 0, 0, 1), segment(1, 10, 0, 20)});
    // A vertical quarter circle down the XZ plane from the rapid's end.
    addPass(XQ_PASS_CUTTING, {segment(1, 10, 0, 10), segment(16, 0, 0, 0, 0, 0, 10)});

    std::vector<std::vector<ToolpathSegment>> passes;
    ASSERT_TRUE(kernel_->GetToolpath(passes));
    // Five passes were added. The unreadable one leaves no entry at all, so the empty rapid pass
    // moves up to index 1.
    ASSERT_EQ(passes.size(), 4u);
    expectRecords(passes[0], {{0, 3, {1, 0, 5}, {0, 0, 0}, 0, 2},
                              {1, 4, {1, 0, 5}, {0, 0, 0}, 0, 2},
                              {2, 4, {0, 1, 5}, {0, 0, 5}, 0, 3},
                              {2, 4, {-1, 0, 6}, {0, 0, 5}, 0, 3},
                              {2, 4, {0, 1, 6}, {0, 0, 6}, 0, 2},
                              {2, 4, {1, 0, 7}, {0, 0, 7}, 0, 2}});
    EXPECT_TRUE(passes[1].empty());
    expectRecords(passes[2], {{3, 3, {10, 0, 0}, {0, 0, 1}, 0, 2}, {0, 3, {10, 0, 20}, {0, 0, 0}, 0, 2}});
    expectRecords(passes[3], {{0, 3, {10, 0, 10}, {0, 0, 0}, 0, 2},
                              {1, 1, {10, 0, 10}, {0, 0, 0}, 0, 2},
                              {2, 1, {0, 0, 0}, {0, 0, 10}, 2, 3}});
}

// The flat overload tests bits instead of whole values, and the line bit gives way to the others:
// 3 = 2 + 1 is read as a counterclockwise arc and 129 = 128 + 1 as a 5-axis move. 256 and 0 hold
// no known bit and are dropped, which leaves 8 of the 10 cutting segments. No opening rapid is
// added here.
TEST_F(KernelOutputTest, ToolpathReadsTheTypeBits) {
    addPass(XQ_PASS_CUTTING, {segment(1, 1, 0, 0), segment(2, 0, 1, 0, 0, 0, 0), segment(4, 1, 0, 0, 0, 0, 0),
                              segment(32, 0, 1, 1, 0, 0, 0), segment(64, 1, 0, 2, 0, 0, 0),
                              segment(128, 2, 0, 0, 0, 0, 1), segment(129, 3, 0, 0, 1, 0, 0),
                              segment(3, 0, 1, 0, 0, 0, 0), segment(256, 9, 9, 9), segment(0, 9, 9, 9)});
    // The pass kind turns the same bits into rapids: 1 gives type 0 instead of 1, and 128 gives
    // type 3 instead of 4.
    addPass(XQ_PASS_RAPID, {segment(1, 0, 0, 50), segment(128, 0, 0, 60, 0, 1, 0)});
    std::vector<ToolpathSegment> records;
    ASSERT_TRUE(kernel_->GetToolpath(records));
    expectRecords(records, {{1, 1, {1, 0, 0}, {0, 0, 0}, 0, 2},
                            {2, 1, {0, 1, 0}, {0, 0, 0}, 0, 3},
                            {2, 1, {1, 0, 0}, {0, 0, 0}, 0, 2},
                            {2, 1, {0, 1, 1}, {0, 0, 0}, 0, 3},
                            {2, 1, {1, 0, 2}, {0, 0, 0}, 0, 2},
                            {4, 1, {2, 0, 0}, {0, 0, 1}, 0, 2},
                            {4, 1, {3, 0, 0}, {1, 0, 0}, 0, 2},
                            {2, 1, {0, 1, 0}, {0, 0, 0}, 0, 3},
                            {0, 3, {0, 0, 50}, {0, 0, 0}, 0, 2},
                            {3, 3, {0, 0, 60}, {0, 1, 0}, 0, 2}});
}

TEST_F(KernelOutputTest, MoveKindByPassKind) {
    // Kinds 0 to 12 map to kind + 1, and 13 shares the result 13 with kind 12. The kinds outside,
    // 14 and -1, get 0 but still keep their record.
    const std::pair<int, int32_t> kinds[] = {{0, 1},   {1, 2},   {2, 3},  {3, 4},  {4, 5},   {5, 6},
                                             {6, 7},   {7, 8},   {8, 9},  {9, 10}, {10, 11}, {11, 12},
                                             {12, 13}, {13, 13}, {14, 0}, {-1, 0}};
    for (auto [kind, moveKind] : kinds) {
        addPass(kind, {segment(1, kind, 0, 0)});
    }
    std::vector<ToolpathSegment> records;
    ASSERT_TRUE(kernel_->GetToolpath(records));
    ASSERT_EQ(records.size(), std::size(kinds));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].moveKind, kinds[i].second) << kinds[i].first;
        EXPECT_EQ(records[i].type, kinds[i].first == XQ_PASS_RAPID ? 0 : 1) << kinds[i].first;
    }
}

TEST_F(KernelOutputTest, VerticalArcsByPlane) {
    // Quarter circles of radius 10 from the end of a line.
    const double tilt = 10 * std::numbers::pi / 180;
    // Each arc starts where the line before it ends, and its plane and turn follow from start,
    // centre and end. From +X to +Z is clockwise about +Y, giving {2, 2}; from +Y to +Z is
    // counterclockwise about +X, giving {1, 3}.
    addPass(XQ_PASS_CUTTING, {
                                 segment(1, 10, 0, 0),
                                 segment(8, 0, 0, 10),  // XZ
                                 segment(1, 0, 10, 0),
                                 segment(16, 0, 0, 10),  // YZ
                                 segment(1, 10, 0, 0),
                                 segment(8, 0, 10, 0),  // XY
                                 segment(1, 10, 0, 0),
                                 segment(8, 0, 1e-12, 10),  // XZ within 1e-9
                                 segment(1, 10, 0, 0),      // tilted 10 degrees about x
                                 segment(16, 0, -10 * std::sin(tilt), 10 * std::cos(tilt)),
                             });
    std::vector<ToolpathSegment> records;
    ASSERT_TRUE(kernel_->GetToolpath(records));
    // Nine of the ten segments give one record each. The tilted arc gives 19: its start, the 17
    // points between and its end, so 18 steps cover the 90 degrees.
    ASSERT_EQ(records.size(), 9u + 19u);
    const std::pair<int32_t, int32_t> planes[] = {{2, 2}, {1, 3}, {0, 3}, {2, 2}};
    for (size_t i = 0; i < std::size(planes); ++i) {
        SCOPED_TRACE(i);
        // Lines and arcs alternate in the first eight records, so the arcs sit at 1, 3, 5 and 7.
        const ToolpathSegment& arc = records[2 * i + 1];
        EXPECT_EQ(arc.type, 2);
        EXPECT_EQ(arc.plane, planes[i].first);
        EXPECT_EQ(arc.direction, planes[i].second);
        EXPECT_EQ((std::array<double, 3>{arc.cx, arc.cy, arc.cz}), (std::array<double, 3>{0, 0, 0}));
    }
    // The tilted arc becomes lines from its start, 17 points between its ends.
    for (size_t i = 9; i < records.size(); ++i) {
        const ToolpathSegment& line = records[i];
        EXPECT_EQ(line.type, 1);
        EXPECT_EQ(line.moveKind, 1);
        // The arc's centre is the origin, so the distance from it must equal the radius 10 at each
        // point.
        EXPECT_NEAR(std::hypot(line.x, line.y, line.z), 10, 1e-9);
    }
    EXPECT_EQ(records[9].x, 10);
    EXPECT_NEAR(records.back().z, 10 * std::cos(tilt), 1e-12);
}

// Start, centre and end of a half circle lie on one line and leave the side open, so the type
// decides: 16 goes over the top and 8 underneath. From (10, 0, 5) to (-10, 0, 5), type 16 passes
// (0, 0, 15); the way back with type 8 passes (0, 0, -5). Both turn clockwise about +Y.
TEST_F(KernelOutputTest, HalfCirclesTakeTheirSideFromTheKernel) {
    addPass(XQ_PASS_CUTTING, {
                                 segment(1, 10, 0, 5), segment(16, -10, 0, 5, 0, 0, 5),  // over the top in XZ
                                 segment(8, 10, 0, 5, 0, 0, 5),                          // back under it
                                 segment(1, 0, 10, 0), segment(16, 0, -10, 0),           // over the top in YZ
                                 segment(1, 7, 7, 0), segment(16, -7, -7, 0),            // a diagonal plane
                                 segment(1, 0, 0, 10), segment(8, 0, 0, -10),  // a vertical diameter
                             });
    std::vector<ToolpathSegment> records;
    ASSERT_TRUE(kernel_->GetToolpath(records));
    expectRecords(std::vector<ToolpathSegment>(records.begin(), records.begin() + 5),
                  {{1, 1, {10, 0, 5}, {0, 0, 0}, 0, 2},
                   {2, 1, {-10, 0, 5}, {0, 0, 5}, 2, 2},
                   {2, 1, {10, 0, 5}, {0, 0, 5}, 2, 2},
                   {1, 1, {0, 10, 0}, {0, 0, 0}, 0, 2},
                   {2, 1, {0, -10, 0}, {0, 0, 0}, 1, 3}});
    // The diagonal half circle: lines over the top point, on the circle.
    ASSERT_GT(records.size(), 9u);
    bool top = false;
    // Index 5 is the line to the arc's start, and the last two records belong to the vertical
    // diameter, so the loop covers the arc alone.
    for (size_t i = 6; i + 2 < records.size(); ++i) {
        const ToolpathSegment& line = records[i];
        EXPECT_EQ(line.type, 1);
        EXPECT_NEAR(std::hypot(line.x, line.y, line.z), std::hypot(7, 7), 1e-9);
        // One point has to lie exactly on the vertical through the centre, not merely near it.
        top = top || (line.x == 0 && line.y == 0);
    }
    EXPECT_TRUE(top);
    EXPECT_EQ(records[records.size() - 3].x, -7);
    // A vertical diameter fixes no plane: one straight move.
    expectRecords(std::vector<ToolpathSegment>(records.end() - 2, records.end()),
                  {{1, 1, {0, 0, 10}, {0, 0, 0}, 0, 2}, {1, 1, {0, 0, -10}, {0, 0, 0}, 0, 2}});
}

// With no pass at all both overloads answer false, unlike a listed pass without segments, which
// still yields its empty vector.
TEST_F(KernelOutputTest, NoPassesNoOutput) {
    std::vector<std::vector<ToolpathSegment>> passes;
    std::vector<ToolpathSegment> segments;
    EXPECT_FALSE(kernel_->GetToolpath(passes));
    EXPECT_FALSE(kernel_->GetToolpath(segments));
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(segments.empty());
}

TEST_F(KernelOutputTest, OutputTriangles) {
    EXPECT_TRUE(kernel_->GetOutputTriangles().empty());
    // Nine values make a triangle, three corners of x, y and z, so the 18 values are the two
    // triangles counted in the call below.
    const double values[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 2, 1, 1, 1, 2, 1};
    setTriangles_(values, 2);
    std::vector<std::array<double, 9>> triangles = kernel_->GetOutputTriangles();
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0], (std::array<double, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(triangles[1], (std::array<double, 9>{1, 1, 1, 2, 1, 1, 1, 2, 1}));
}

}  // namespace
