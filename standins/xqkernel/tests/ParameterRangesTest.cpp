// The kernel's ranges: every parameter is refused outside its range with its
// name and value before any work, and a job too large for its memory is
// refused with the figure and the parameter to change.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "standins/xqkernel/Surface.h"
#include "standins/xqkernel/SurfaceFile.h"
#include "standins/xqkernel/XQKernel.h"
#include "testsupport/TestEnvironment.h"

namespace xqk::test {
namespace {

constexpr int kParallelFinishing = 24;
constexpr int kZLevel = 4;

// Parallel finishing of the dome (30 x 30 x 10: ranges of size 30, reach 620)
// with a ball of radius 3, tolerance 0.01 and stepover 1.
class ParameterRangesTest : public ::testing::Test {
protected:
    void SetUp() override { writeDome(folder / "dome.stl"); }

    int operation(int number, double value) {
        int op = makeOperation(kParallelFinishing, {{1, 3}, {5, 0.01}, {18, 1}}, {{0, 2}});
        loadPart(op, folder / "dome.stl");
        setParameterDouble(op, number, value);
        return op;
    }

    qortest::TempFolder folder;
};

// The extent every range is measured against comes from each surface's box
// of its finite corners, in floats as in doubles.
TEST(SurfaceBoxTest, TheBoxHoldsTheFiniteCornersOnly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Surface floats(std::make_shared<const std::vector<Vector3F>>(
        std::vector<Vector3F>{{1, 2, 3}, {nan, 50, 0}, {-4, 0.5f, 9}}));
    const Surface doubles(Mesh{{1, 2, 3}, {std::numeric_limits<double>::infinity(), 0, 0}, {-4, 0.5, 9}});
    for (const Surface* surface : {&floats, &doubles}) {
        Vector3D low, high;
        ASSERT_TRUE(surface->getFiniteBox(low, high));
        EXPECT_EQ(low, Vector3D(-4, 0.5, 3));
        EXPECT_EQ(high, Vector3D(1, 2, 9));
    }
    Vector3D low, high;
    EXPECT_FALSE(Surface(Mesh{{nan, 0, 0}}).getFiniteBox(low, high));
    EXPECT_FALSE(Surface(Mesh{}).getFiniteBox(low, high));
}

// The box a surface takes as its file is read is the one measured over its
// corners, down to the sign of a zero bound (of equal ones the first stays).
TEST(SurfaceBoxTest, TheBoxReadWithAFileEqualsTheOneMeasuredOverItsCorners) {
    qortest::TempFolder folder;
    std::ofstream(folder / "zeros.stl") << "solid s\nfacet normal 0 0 1\nouter loop\nvertex -0 2 0\n"
                                           "vertex 0 -1 5\nvertex 3 -0 -0\nendloop\nendfacet\nendsolid s\n";
    const LoadedSurface loaded = readSurfaceFile((folder / "zeros.stl").u16string());
    ASSERT_TRUE(loaded.corners) << loaded.error;
    Vector3D low, high, measuredLow, measuredHigh;
    ASSERT_TRUE(Surface(loaded.corners, loaded.minimum, loaded.maximum).getFiniteBox(low, high));
    ASSERT_TRUE(Surface(loaded.corners).getFiniteBox(measuredLow, measuredHigh));
    EXPECT_EQ(std::memcmp(&low, &measuredLow, sizeof low), 0);
    EXPECT_EQ(std::memcmp(&high, &measuredHigh, sizeof high), 0);
    EXPECT_TRUE(std::signbit(low.x) && !std::signbit(low.z) && !std::signbit(high.z));
}

// The part's extent spans every file it came in, in either order: the clearance
// height's range is the dome's when its height and its width come apart.
TEST_F(ParameterRangesTest, ThePartsExtentSpansEveryFileOfIt) {
    auto write = [&](const char* name, const char* corners) {
        std::ofstream(folder / name) << "solid s\nfacet normal 0 0 1\nouter loop\n"
                                     << corners << "endloop\nendfacet\nendsolid s\n";
        return folder / name;
    };
    const auto wide = write("wide.stl", "vertex 0 0 0\nvertex 30 0 0\nvertex 0 30 0\n");
    const auto high = write("high.stl", "vertex 0 0 10\nvertex 1 0 10\nvertex 0 1 0\n");
    const auto none = write("none.stl", "");
    const std::vector<std::vector<std::filesystem::path>> orders = {{wide, high}, {high, none, wide}};
    for (const auto& files : orders) {
        const int op = makeOperation(kParallelFinishing, {{1, 3}, {5, 0.01}, {18, 1}}, {{0, 2}});
        for (const auto& file : files) {
            loadPart(op, file);
        }
        setParameterDouble(op, 63, 630.5);
        const std::string text = verifyText(op);
        EXPECT_NE(text.find("The clearance height 630.5 mm is out of range (from -620 mm to 630 mm)"),
                  std::string::npos)
            << text;
        deleteOperation(op);
    }
}

TEST_F(ParameterRangesTest, EachValueIsTakenAtItsLimitsAndRefusedPastThemWithItsName) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int number;
        double value;
        const char* refusal;  // null: taken
    } cases[] = {
        {7, 30, nullptr},
        {7, -2.99, nullptr},
        {7, -3, "The stock to leave -3 mm is out of range (more than -3 mm, at most 30 mm)"},
        {7, 30.01, "The stock to leave 30.01 mm is out of range"},
        {7, -3.01, "The stock to leave -3.01 mm is out of range"},
        {7, 1e154, "The stock to leave 1e+154 mm is out of range"},
        {7, 1e308, "The stock to leave 1e+308 mm is out of range"},
        {7, nan, "The stock to leave nan mm is out of range"},
        {8, 30.01, "The axial stock to leave 30.01 mm is out of range"},
        {5, 1e-4, nullptr},
        {5, 30, nullptr},
        {5, 9e-5, "The tolerance 9e-05 mm is out of range (from 0.0001 mm to 30 mm)"},
        {5, 1e308, "The tolerance 1e+308 mm is out of range"},
        {1, 250, nullptr},
        {1, 250.5, "The cutter radius 250.5 mm is out of range (from 0.0005 mm to 250 mm)"},
        {1, 1e308, "The cutter radius 1e+308 mm is out of range"},
        {1, 0.0005, nullptr},
        {1, 1e-300, "The cutter radius 1e-300 mm is out of range (from 0.0005 mm to 250 mm)"},
        // A clearing's steps across are at most the cutter's width.
        {14, 6, nullptr},
        {14, 6.06, "The maximum roughing stepover 6.06 mm is out of range (from 0 mm to 6 mm)"},
        {13, 60, "The minimum roughing stepover 60 mm is out of range"},
        {34, 6.5, "The optimal load 6.5 mm is out of range (from 0 mm to 6 mm)"},
        {12, 1e308, "The smallest cutting radius 1e+308 mm is out of range"},
        {12, -1, "The smallest cutting radius -1 mm is out of range"},
        {16, 1e308, "The corner deviation 1e+308 mm is out of range"},
        {30, 90, nullptr},
        {30, -1, "The lowest contact slope -1 degrees is out of range (from 0 degrees to 90 degrees)"},
        {31, 1e308, "The steepest contact slope 1e+308 degrees is out of range"},
        {157, 1e308, "The overthickness 1e+308 mm is out of range"},
        {157, -2.9, nullptr},
        {180, 1e308, "The keep-tool-down distance 1e+308 mm is out of range"},
        {182, 360, nullptr},
        {182, 1e308, "The end angle 1e+308 degrees is out of range (from -360 degrees to 360 degrees)"},
        {184, nan, "The inner radius nan mm is out of range"},
        {63, 630, nullptr},
        {63, 630.5, "The clearance height 630.5 mm is out of range (from -620 mm to 630 mm)"},
        {63, -1e308, "The clearance height -1e+308 mm is out of range"},
        {18, 620, nullptr},
        {18, 620.5, "The stepover 620.5 mm is out of range"},
        {101, -360, nullptr},
        {101, 1e308, "The machining angle 1e+308 degrees is out of range (from -360 degrees to 360 degrees)"},
        {51, 90.5, "The ramp angle 90.5 degrees is out of range"},
        {27, 10001, "The number of finishing levels 10001 is out of range (from 0 to 10000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " = " + std::to_string(c.value));
        const int op = operation(c.number, c.value);
        const std::string text = verifyText(op);
        if (c.refusal == nullptr) {
            EXPECT_EQ(text.find("out of range"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
        }
        deleteOperation(op);
    }
}

// The stock that made the height grid overflow fails the run with its name:
// no pass, and the operation stands stopped.
TEST_F(ParameterRangesTest, AHugeStockFailsTheRunBeforeAnyWork) {
    const int op = operation(7, 1e154);
    EXPECT_EQ(run(op), XQ_KERNEL_STATUS_ERROR);
    EXPECT_TRUE(readPasses(op).empty());
    const std::vector<std::string> errors = readMessages(op, true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The stock to leave 1e+154 mm is out of range"), std::string::npos) << errors[0];
    deleteOperation(op);
}

TEST_F(ParameterRangesTest, AJobBeyondTheBudgetNamesTheParameterToChange) {
    struct Case {
        int strategy;
        int number;
        double value;
        const char* change;
    } cases[] = {
        {kParallelFinishing, 18, 1e-4, "raise the stepover"},
        {kZLevel, 25, 1e-4, "raise the stepdown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        int op = makeOperation(c.strategy, {{1, 3}, {5, 0.01}, {18, 1}, {25, 1}}, {{0, 2}});
        loadPart(op, folder / "dome.stl");
        setParameterDouble(op, c.number, c.value);
        const std::string text = verifyText(op);
        EXPECT_NE(text.find("The job would compute about "), std::string::npos) << text;
        EXPECT_NE(text.find(c.change), std::string::npos) << text;
        // Well within the budget the job is taken.
        setParameterDouble(op, c.number, c.value * 100);
        EXPECT_EQ(verifyText(op), "");
        deleteOperation(op);
    }
}

// A binary mesh of the right length with a NaN corner is named for its
// coordinate, not as a file cut short.
TEST_F(ParameterRangesTest, AMeshWithANaNCornerIsRefusedForItsCoordinate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string bytes(80, ' ');
    const uint32_t count = 1;
    bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
    const float record[12] = {0, 0, 1, 0, 0, 0, 10, 0, 0, nan, 10, 0};
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    bytes.append(2, '\0');
    qortest::writeFile(folder / "nan.stl", bytes);
    const int op = makeOperation(kParallelFinishing, {{1, 3}, {5, 0.01}, {18, 1}}, {{0, 2}});
    loadPart(op, folder / "nan.stl");
    const std::string text = verifyText(op);
    EXPECT_NE(text.find("holds a coordinate that is not a finite number"), std::string::npos) << text;
    deleteOperation(op);
}

}  // namespace
}  // namespace xqk::test
