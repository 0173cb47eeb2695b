// Reading the kernel's output, over a kernel library whose passes the test sets.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/CodePage.h"
#include "platform/xqkernel/XQKernel.h"
#include "qor/ApplicationContext.h"
#include "qor/Parameters.h"
#include "qor/XQKernelInterface.h"

namespace {

using KernelUtility::ToolpathSegment;

// An interface over the fake library from its own kernel folder, with an
// operation, and the fake's controls.
class KernelOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplicationContext::create().setKernelFolders({fromUTF8(QOR_FAKE_KERNEL_FOLDER)});
        library_ = ::dlopen(QOR_FAKE_KERNEL_FOLDER "/libXQKernel.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        addPass_ = reinterpret_cast<AddPass>(::dlsym(library_, "fakeAddPass"));
        setTriangles_ = reinterpret_cast<SetTriangles>(::dlsym(library_, "fakeSetTriangles"));
        auto clear = reinterpret_cast<void (*)()>(::dlsym(library_, "fakeClear"));
        ASSERT_TRUE(addPass_ != nullptr && setTriangles_ != nullptr && clear != nullptr);
        clear();
        kernel_ = std::make_unique<XQKernelInterface>();
        Parameters parameters;
        parameters.set(ParameterID::STRATEGY, Strategy::PARALLEL);
        ASSERT_TRUE(kernel_->CreateOperation(parameters, 1));
    }
    void TearDown() override {
        kernel_.reset();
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

XQSegment segment(int type, double x, double y, double z, double xd = 0, double yd = 0, double zd = 0) {
    return XQSegment{type, 0, x, y, z, xd, yd, zd};
}

// type, moveKind, end, centre, plane, direction of a record.
struct Expected {
    int32_t type;
    int32_t moveKind;
    std::array<double, 3> end;
    std::array<double, 3> centre;
    int32_t plane;
    int32_t direction;
};

void expectRecords(const std::vector<ToolpathSegment>& records, const std::vector<Expected>& expected) {
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const ToolpathSegment& r = records[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.type, e.type);
        EXPECT_EQ(r.moveKind, e.moveKind);
        EXPECT_EQ((std::array<double, 3>{r.x, r.y, r.z}), e.end);
        EXPECT_EQ((std::array<double, 3>{r.cx, r.cy, r.cz}), e.centre);
        EXPECT_EQ(r.plane, e.plane);
        EXPECT_EQ(r.direction, e.direction);
    }
}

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
    const double values[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 2, 1, 1, 1, 2, 1};
    setTriangles_(values, 2);
    std::vector<std::array<double, 9>> triangles = kernel_->GetOutputTriangles();
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0], (std::array<double, 9>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(triangles[1], (std::array<double, 9>{1, 1, 1, 2, 1, 1, 1, 2, 1}));
}

}  // namespace
