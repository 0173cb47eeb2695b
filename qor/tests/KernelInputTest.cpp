// What the kernel interface hands to the library as inputs, read from the
// recording kernel library in its own kernel folder.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "geometry/Boundary2D.h"
#include "geometry/Polyline3D.h"
#include "geometry/Vector3D.h"
#include "qor/ApplicationContext.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/parameters/Parameters.h"

namespace {

using KernelUtility::ToolpathSegment;

class KernelInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplicationContext::create().setKernelFolders({fromUTF8(QOR_RECORDING_KERNEL_FOLDER)});
        library_ = ::dlopen(QOR_RECORDING_KERNEL_FOLDER "/libXQKernel.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        clear_ = reinterpret_cast<void (*)()>(::dlsym(library_, "recordingClear"));
        log_ = reinterpret_cast<const char* (*)()>(::dlsym(library_, "recordingLog"));
        ASSERT_TRUE(clear_ != nullptr && log_ != nullptr);
        clear_();
    }
    void TearDown() override {
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
        ApplicationContext::destroy();
    }

    static Parameters withStrategy(Strategy::Type strategy) {
        Parameters parameters;
        parameters.set(ParameterID::STRATEGY, strategy);
        return parameters;
    }

    // The calls recorded since the last read, with the operation numbers left
    // out of the contour lines.
    std::string calls() {
        std::istringstream lines(log_());
        clear_();
        std::string log;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("contour ")) {
                std::istringstream words(line.substr(8));
                std::string operation;
                std::string rest;
                words >> operation;
                std::getline(words, rest);
                line = "contour" + rest;
            }
            log += line + '\n';
        }
        return log;
    }

    // The contour type of each contour handed over since the last read.
    std::vector<int> contourTypes() {
        std::vector<int> types;
        std::istringstream lines(calls());
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("contour ")) {
                types.push_back(std::stoi(line.substr(8)));
            }
        }
        return types;
    }

private:
    void* library_ = nullptr;
    void (*clear_)() = nullptr;
    const char* (*log_)() = nullptr;
};

Boundary2D square() {
    Boundary2D boundary(-1);
    const Vector2D corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int k = 0; k < 4; ++k) {
        boundary.add(Boundary2D::getLine(corners[k], corners[(k + 1) % 4]));
    }
    return boundary;
}

ToolpathSegment move(int32_t type, int32_t moveKind, double x, double y, double z, int32_t plane = 0,
                     int32_t direction = 2) {
    ToolpathSegment segment;
    segment.type = type;
    segment.moveKind = moveKind;
    segment.x = x;
    segment.y = y;
    segment.z = z;
    segment.cx = x / 2;
    segment.cy = y / 2;
    segment.cz = z / 2;
    segment.plane = plane;
    segment.direction = direction;
    return segment;
}

TEST_F(KernelInputTest, BoundaryFormTakesItsContourTypeFromTheKernelStrategy) {
    struct Case {
        Strategy::Type strategy;
        int32_t kernelStrategy;
        int withoutContact;
        int withContact;
    };
    Parameters spiral = withStrategy(Strategy::CONTOUR);
    spiral.set(ParameterID::SPIRAL, true);
    Parameters cornerPencil = withStrategy(Strategy::PENCIL);
    cornerPencil.set(ParameterID::STEEP_AREAS_SLOPE_CUTTING_MODE, 2);
    const Case cases[] = {
        // Curves for the 2D strategies, facing and morph.
        {Strategy::CONTOUR_2D, 1, 0, 0},
        {Strategy::POCKET_2D, 2, 0, 0},
        {Strategy::ADAPTIVE_CLEARING_2D, 5, 0, 0},
        {Strategy::FACING, 18, 0, 0},
        {Strategy::MORPH, 40, 0, 0},
        // Machining boundaries for the clearing strategies, contact or not.
        {Strategy::POCKET, 3, 1, 1},
        {Strategy::ADAPTIVE_CLEARING, 6, 1, 1},
        {Strategy::HORIZONTAL_CLEARING, 7, 1, 1},
        // Contact boundaries where the finishing strategies ask for them.
        {Strategy::CONTOUR, 4, 1, 4},
        {Strategy::CONTOUR, 26, 1, 4},
        {Strategy::PENCIL, 20, 1, 4},
        {Strategy::PENCIL, 29, 1, 4},
        {Strategy::HYBRID, 22, 1, 4},
        {Strategy::PARALLEL, 24, 1, 4},
        {Strategy::RADIAL, 30, 1, 4},
        {Strategy::SPIRAL, 31, 1, 4},
        {Strategy::PROJECT, 32, 1, 4},
        {Strategy::SCALLOP, 34, 1, 4},
        {Strategy::PARALLEL_ROUGHING, 37, 1, 4},
        // Any other kernel strategy: machining boundaries.
        {Strategy::SWARF, 14, 1, 1},
        {Strategy::DRILLING, 35, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kernelStrategy);
        Parameters parameters = c.kernelStrategy == 26   ? spiral
                                : c.kernelStrategy == 29 ? cornerPencil
                                                         : withStrategy(c.strategy);
        XQKernelInterface kernel;
        ASSERT_TRUE(kernel.CreateOperation(parameters, 1));
        ASSERT_EQ(kernel.getKernelStrategy(), c.kernelStrategy);
        calls();
        int32_t invalid = 0;
        EXPECT_TRUE(kernel.AddMachiningBoundary(std::list<Boundary2D>{square()}, false, 0.01, invalid));
        EXPECT_TRUE(kernel.AddMachiningBoundary(std::list<Boundary2D>{square()}, true, 0.01, invalid));
        EXPECT_EQ(contourTypes(), (std::vector<int>{c.withoutContact, c.withContact}));
        EXPECT_EQ(invalid, 0);
    }
}

TEST_F(KernelInputTest, CurvesAndTiltCurvesGoOverPointByPoint) {
    XQKernelInterface kernel;
    ASSERT_TRUE(kernel.CreateOperation(withStrategy(Strategy::PROJECT), 1));
    calls();
    const std::vector<Polyline3D> curves = {
        Polyline3D({Vector3D(1, 2, 3), Vector3D(4, 5, 6), Vector3D(4, 5, 6)}),  // a repeated point stays
        Polyline3D(),
    };
    auto expected = [](int type) {
        return "contour " + std::to_string(type) +
               " 3 0.25\n  1 1 2 3 0 0 0\n  1 4 5 6 0 0 0\n"
               "  1 4 5 6 0 0 0\ncontour " +
               std::to_string(type) + " 0 0.25\n";
    };
    EXPECT_TRUE(kernel.AddMachiningBoundary(curves, 0.25));
    EXPECT_EQ(calls(), expected(0));
    EXPECT_TRUE(kernel.AddTiltCurves(curves, 0.25));
    EXPECT_EQ(calls(), expected(5));
    EXPECT_TRUE(kernel.AddTiltCurves({}, 0.25));
    EXPECT_EQ(calls(), "");
}

// The cutting moves between other moves go over as curves; those after the
// last other move too, in a final hand-over.
TEST_F(KernelInputTest, ToolpathCuttingRunsBecomeCurvesUpToTheLastMove) {
    XQKernelInterface kernel;
    ASSERT_TRUE(kernel.CreateOperation(withStrategy(Strategy::PARALLEL), 1));
    calls();
    const std::vector<ToolpathSegment> toolpath = {
        move(0, 3, 0, 0, 20),       // rapid: nothing collected yet
        move(1, 1, 2, 0, 0),        // cutting line
        move(2, 1, 4, 2, 0, 0, 2),  // clockwise XY arc
        move(2, 1, 6, 2, 0, 0, 3),  // counter-clockwise XY arc
        move(2, 1, 8, 0, 2, 1, 2),  // clockwise YZ arc: above
        move(2, 1, 8, 0, 4, 2, 3),  // counter-clockwise XZ arc: below
        move(0, 1, 9, 9, 9),        // a rapid record among the cutting moves is left out
        move(1, 13, 10, 0, 10),     // lead-out ends the run
        move(1, 4, 10, 10, 0),      // lead-in: nothing to hand over
        move(1, 1, 12, 10, 0),      // the final run
        move(4, 1, 14, 10, 0),      // 5-axis feed: left out
        move(1, 1, 16, 10, 0),
    };
    EXPECT_TRUE(kernel.AddToolpath(toolpath, 0.05));
    EXPECT_EQ(calls(),
              "contour 0 5 0.05\n"
              "  1 2 0 0 0 0 0\n"
              "  4 4 2 0 2 1 0\n"
              "  2 6 2 0 3 1 0\n"
              "  16 8 0 2 4 0 1\n"
              "  8 8 0 4 4 0 2\n"
              "contour 0 2 0.05\n"
              "  1 12 10 0 0 0 0\n"
              "  1 16 10 0 0 0 0\n");
    // Only other moves: nothing reaches the kernel.
    EXPECT_TRUE(kernel.AddToolpath({move(0, 3, 0, 0, 20), move(1, 4, 1, 1, 1)}, 0.05));
    EXPECT_EQ(calls(), "");
}

TEST_F(KernelInputTest, ASecondCreateOperationDeletesTheFirstOperation) {
    int32_t first = -1;
    {
        XQKernelInterface kernel;
        ASSERT_TRUE(kernel.CreateOperation(withStrategy(Strategy::PARALLEL), 1));
        first = kernel.getOperationId();
        int32_t invalid = 0;
        ASSERT_TRUE(kernel.AddPredrillPositions({Vector3D(1, 2, 3)}, 1, invalid));
        ASSERT_TRUE(kernel.CreateOperation(withStrategy(Strategy::POCKET), 2));
        const int32_t second = kernel.getOperationId();
        // The positions went to the deleted operation.
        EXPECT_FALSE(kernel.areDrillPositionsGiven());
        EXPECT_EQ(calls(), "createOperation 24\npoint " + std::to_string(first) +
                               " 1 1 2 3\ndeleteOperation " + std::to_string(first) +
                               "\ncreateOperation 3\n");

        // A call that creates nothing still ends the operation before it.
        EXPECT_FALSE(kernel.CreateOperation(withStrategy(Strategy::POCKET), 0));
        EXPECT_EQ(kernel.getOperationId(), -1);
        EXPECT_EQ(calls(), "deleteOperation " + std::to_string(second) + "\n");
    }
    // ... so that the destructor has nothing left to delete.
    EXPECT_EQ(calls(), "");
}

}  // namespace
