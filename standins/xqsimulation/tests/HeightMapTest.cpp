// Cutting along sloped moves against dense sampling of the tool's positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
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

// The lowest height of the capsule a ball of `radius` sweeps from a to b above
// (cx, cy), worked out for one cell on its own; infinity where it is not above.
double capsuleHeight(const Vector3D& a, const Vector3D& b, double radius, double cx, double cy) {
    double vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
    double length = std::hypot(vx, vy);
    bool point = length < 1e-9;
    if (point || std::abs(vz) < 1e-9) {
        // Level or standing: the nearest point of the move in XY.
        double ux = point ? 0 : vx / length, uy = point ? 0 : vy / length;
        double z = point ? std::min(a.z, b.z) : a.z;
        double wx = cx - a.x, wy = cy - a.y;
        double t = point ? 0 : std::clamp(wx * ux + wy * uy, 0.0, length);
        double d2 = (wx - t * ux) * (wx - t * ux) + (wy - t * uy) * (wy - t * uy);
        if (d2 > radius * radius)
            return std::numeric_limits<double>::infinity();
        return z + (radius - std::sqrt(radius * radius - d2));
    }
    double across2 = vx * vx + vy * vy, length2 = across2 + vz * vz, r2 = radius * radius;
    double wx = cx - a.x, wy = cy - a.y;
    double w2 = wx * wx + wy * wy;
    double best = std::numeric_limits<double>::infinity();
    if (w2 <= r2)
        best = a.z + radius - std::sqrt(r2 - w2);
    double e2 = (cx - b.x) * (cx - b.x) + (cy - b.y) * (cy - b.y);
    if (e2 <= r2)
        best = std::min(best, b.z + radius - std::sqrt(r2 - e2));
    double k = wx * vx + wy * vy;
    double c = length2 * (w2 - r2) - k * k;
    double quarter = k * k * vz * vz - across2 * c;
    if (quarter >= 0) {
        double s = (k * vz - std::sqrt(quarter)) / across2;
        double t = (k + s * vz) / length2;
        if (t >= 0 && t <= 1)
            best = std::min(best, a.z + radius + s);
    }
    return best;
}

// Ball moves of every length and slope, level and standing ones among them,
// a lower end on a cell's centre in half of them, over cells at heights about the capsule's own and
// the lower tip's: each cell ends at exactly the height the capsule gives it
// on its own. No cell starts as high as the capsule's rim, so cells the cut
// leaves out cannot differ.
TEST(HeightMap, BallCutsEachCellExactly) {
    GridFrame frame{-4, -3, 0.125, 0.125, 63, 64, 0, 10};
    HeightMap map(frame);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> cell(8, 55), kind(0, 6);
    for (int move = 0; move < 400; ++move) {
        double radius = 0.2 + 3 * unit(random);
        double length = std::pow(10.0, -3 + 4 * unit(random)), angle = 6.283185307179586 * unit(random);
        double slope = std::pow(10.0, -8 + 8.5 * unit(random)) * (move % 2 ? 1 : -1);
        Vector3D a(-4 + 8 * unit(random), -3 + 8 * unit(random), 1 + 5 * unit(random));
        Vector3D b(a.x + length * std::cos(angle), a.y + length * std::sin(angle), a.z + slope * length);
        if (move % 4 < 2) {
            // The lower tip right above a cell's centre.
            Vector3D& low = a.z < b.z ? a : b;
            Vector3D shift(map.centreX(cell(random)) - low.x, map.centreY(cell(random)) - low.y, 0);
            a = a + shift, b = b + shift;
        }
        if (move % 5 == 3)
            b.z = a.z + slope * 1e-10;  // level
        else if (move % 5 == 4)
            b = Vector3D(a.x + slope * 1e-10, a.y, a.z + slope);  // standing
        double lowest = std::min(a.z, b.z);
        float tip = static_cast<float>(lowest);
        CutterProfile ball(ToolShape{2, radius});
        std::vector<float> expected;
        for (int j = 0; j < frame.rows; ++j) {
            for (int i = 0; i < frame.columns; ++i) {
                double best = capsuleHeight(a, b, radius, map.centreX(i), map.centreY(j));
                float own = best < lowest + 0.8 * radius ? static_cast<float>(best) : tip;
                const float starts[] = {own,
                                        std::nextafter(own, 100.0f),
                                        std::nextafter(own, -100.0f),
                                        tip,
                                        std::nextafter(tip, 100.0f),
                                        static_cast<float>(lowest - unit(random)),
                                        static_cast<float>(lowest + 0.8 * radius * unit(random))};
                float h = starts[kind(random)];
                map.row(j)[i] = h;
                expected.push_back(std::min(h, static_cast<float>(best)));
            }
        }
        map.cut(a, b, ball, 0, frame.rows);
        for (int j = 0; j < frame.rows; ++j)
            for (int i = 0; i < frame.columns; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(map.at(i, j)),
                          std::bit_cast<uint32_t>(expected[static_cast<size_t>(j) * frame.columns + i]))
                    << "move " << move << " cell " << i << ", " << j << ": " << map.at(i, j) << " for "
                    << expected[static_cast<size_t>(j) * frame.columns + i];
    }
}

}  // namespace
}  // namespace xqs
