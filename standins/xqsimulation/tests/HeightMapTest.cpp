// Cutting along sloped moves against dense sampling of the tool's positions.

#include <gtest/gtest.h>

#include <random>

#include "standins/xqsimulation/CutterProfile.h"
#include "standins/xqsimulation/HeightMap.h"

namespace xqs {
namespace {

TEST(HeightMap, SlopedMovesMatchDenseSampling) {
    GridFrame frame{0, 0, 0.25, 0.25, 60, 60, 0, 10};
    const ToolShape shapes[] = {{2, 3}, {1, 2.5}, {3, 3, 1}, {4, 2, 0, 0, 118}, {12, 0.5, 0.25, 8, 15}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> xy(2, 13), z(2, 9);
    for (const ToolShape& shape : shapes) {
        CutterProfile tool(shape);
        for (int move = 0; move < 4; ++move) {
            Vector3D a(xy(random), xy(random), z(random)), b(xy(random), xy(random), z(random));
            if (move == 3)
                b = Vector3D(a.x + 0.2, a.y, a.z - 4);  // steep, nearly a plunge
            HeightMap exact(frame), sampled(frame);
            for (int j = 0; j < frame.rows; ++j) {
                std::fill(exact.row(j), exact.row(j) + frame.columns, 10.0f);
                std::fill(sampled.row(j), sampled.row(j) + frame.columns, 10.0f);
            }
            exact.cut(a, b, tool, 0, frame.rows);
            constexpr int kSamples = 4000;
            for (int k = 0; k <= kSamples; ++k) {
                Vector3D p = a + (b - a) * (static_cast<double>(k) / kSamples);
                sampled.cut(p, p, tool, 0, frame.rows);
            }
            for (int j = 0; j < frame.rows; ++j)
                for (int i = 0; i < frame.columns; ++i) {
                    // Sampling finds no lower point than the exact envelope, and
                    // misses it by little.
                    ASSERT_LE(exact.at(i, j), sampled.at(i, j) + 1e-4)
                        << "type " << shape.type << " move " << move << " cell " << i << ", " << j;
                    ASSERT_GE(exact.at(i, j), sampled.at(i, j) - 0.01)
                        << "type " << shape.type << " move " << move << " cell " << i << ", " << j;
                }
        }
    }
}

}  // namespace
}  // namespace xqs
