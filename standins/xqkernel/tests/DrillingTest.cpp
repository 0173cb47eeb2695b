// Drilling heights: top, bottom and approach of a hole from the parameters.

#include <gtest/gtest.h>

#include "KernelTestSupport.h"

namespace xqk::test {
namespace {

// Each case gets a fresh operation, so no parameter carries over. The hole's point at z 5 is the
// base for relative heights.
TEST(Drilling, HeightsOfAHole) {
    struct Case {
        const char* name;
        // The bottom counts from the point, not from the raised top: with 211 at 1 and 203 at -10
        // it is 5 - 10 = -5.
        std::vector<std::pair<int, double>> reals;
        // 212 picks the bottom's base: unset the point, 1 zero, 2 the top (2 - 4 = -2). 215
        // deepens -5 by the tip's length, 3 / tan 45° = 3, to -8.
        std::vector<std::pair<int, int>> ints;
        // Every z of the output: clearance, start, bottom, clearance.
        std::vector<double> z;
    } cases[] = {
        {"relative top and bottom", {{211, 1}, {203, -10}}, {}, {50, 10, -5, 50}},
        {"relative bottom", {{203, -10}}, {}, {50, 10, -5, 50}},
        {"absolute bottom", {{203, -10}}, {{212, 1}}, {50, 10, -10, 50}},
        {"bottom from an absolute top", {{203, -4}, {211, 2}}, {{212, 2}, {214, 1}}, {50, 10, -2, 50}},
        {"tip added: radius 3, half angle 45", {{203, -10}, {4, 45}}, {{215, 1}}, {50, 10, -8, 50}},
        {"retract below the top starts at the top", {{62, 1}, {211, 2}}, {}, {50, 7, 0, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int op = makeDrilling(0);
        setParameterPoint3D(op, 1, 1, 2, 5);
        for (auto [n, v] : c.reals)
            setParameterDouble(op, n, v);
        for (auto [n, v] : c.ints)
            setParameterInt(op, n, v);
        ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
        EXPECT_EQ(zValues(readPasses(op)), c.z);
        deleteOperation(op);
    }
}

// With no clearance height set, the tool starts and ends at 5 + 2 = 7; the bottom is 5 - 3 = 2.
TEST(Drilling, WithoutHeightsStartsAtTheSafeDistance) {
    int op = createOperation(39, "TEST", 4, 0, 0);
    setParameterDouble(op, 1, 3.0);
    setParameterDouble(op, 5, 0.01);
    setParameterDouble(op, 70, 2);
    setParameterDouble(op, 203, -3);
    setParameterPoint3D(op, 1, 1, 2, 5);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(zValues(readPasses(op)), (std::vector<double>{7, 2, 7}));
    deleteOperation(op);
}

TEST(Drilling, BottomAboveTopStops) {
    int op = makeDrilling(2);
    setParameterInt(op, 212, 1);
    // Absolute through 212, so 30 lies above the hole and the run must fail with a message naming
    // the position.
    setParameterDouble(op, 203, 30);
    EXPECT_EQ(run(op), XQ_KERNEL_STATUS_ERROR);
    EXPECT_EQ(readMessages(op, true),
              std::vector<std::string>{"Drill position 1: the bottom does not lie below the top"});
    deleteOperation(op);
}

}  // namespace
}  // namespace xqk::test
