/*
 * Runs pocket2D and contour2D on small rectangles and an open path, then checks the toolpaths by
 * geometry instead of comparing them with stored moves. The tests start from pocketParameters,
 * change what they need, and mostly sample the result with test::walk, which hands over points
 * along the path with the kind of pass they belong to. Distances are measured to the input
 * contours, so the expected gap is the tool radius plus the stock, here 3 + 0.5. Slopes are taken
 * between consecutive samples, which is why some callbacks carry the previous point along.
 */
#include "standins/xqkernel/cam/Machining2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "standins/xqkernel/cam/Offsetting.h"
#include "standins/xqkernel/cam/tests/CamTestSupport.h"

namespace xqk::cam {
namespace {

// The contour is closed by repeating its first point at the end, so a rectangle has five points.
// The order is counter-clockwise unless ccw is false, which the island uses to run against the
// outer boundary.
std::vector<Vector3D> square(double x0, double y0, double x1, double y1, bool ccw = true) {
    std::vector<Vector3D> out{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    if (!ccw) {
        std::reverse(out.begin(), out.end());
    }
    out.push_back(out.front());
    return out;
}

// Drops the last point, because a Ring closes itself while a contour from square() repeats its
// start. An open contour would lose its real end point here.
Ring flat(const std::vector<Vector3D>& contour) {
    Ring ring;
    for (size_t k = 0; k + 1 < contour.size(); ++k) {
        ring.emplace_back(contour[k].x, contour[k].y);
    }
    return ring;
}

Parameters2D pocketParameters() {
    Parameters2D p;
    p.toolRadius = 3;
    p.stock = 0.5;
    p.tolerance = 0.01;
    p.stepover = 2;
    p.topZ = 0;
    p.bottomZ = -5;
    p.stepdown = 2;
    p.entry = Entry::kHelix;
    p.rampAngleDegrees = 5;
    p.helixMaxDiameter = 4;
    p.heights = {20, 10, 1, false};
    return p;
}

TEST(Pocket2D, SquareWithAnIsland) {
    auto outer = square(0, 0, 40, 40);
    auto island = square(15, 15, 25, 25, false);
    Parameters2D p = pocketParameters();
    Toolpath path = pocket2D({outer, island}, p);
    ASSERT_FALSE(path.empty());
    std::vector<Ring> walls{flat(outer)}, islandRing{flat(island)};
    double clearance = p.toolRadius + p.stock;
    std::set<long> levels;
    std::vector<Vector2D> cutPoints;
    bool sawHelix = false;
    test::walk(path, 0.05, [&](const Vector3D& point, int kind) {
        sawHelix = sawHelix || kind == kHelixRamp;
        if (point.z > p.topZ + 1e-9) {
            return;  // above the stock
        }
        Vector2D at(point.x, point.y);
        // No move below the top comes nearer the walls or the island than the radius and stock.
        EXPECT_TRUE(isInside(walls, at));
        EXPECT_FALSE(isInside(islandRing, at));
        EXPECT_GE(distanceToRings(walls, at), clearance - p.tolerance) << at.x << ", " << at.y;
        EXPECT_GE(distanceToRings(islandRing, at), clearance - p.tolerance) << at.x << ", " << at.y;
        if (kind == kCutting) {
            // Heights are rounded to whole thousandths so that tiny floating-point differences do
            // not show up as extra levels.
            levels.insert(std::lround(point.z * 1000));
            // Only the bottom level is kept, so the coverage check below cannot be met by cuts
            // higher up.
            if (std::fabs(point.z + 5) < 1e-9) {
                cutPoints.push_back(at);
            }
        }
    });
    EXPECT_TRUE(sawHelix);
    // Steps of 2 from 0 give -2 and -4; the last step is cut short to 1 so that the floor at -5 is
    // met and not passed.
    EXPECT_EQ(levels, (std::set<long>{-5000, -4000, -2000}));
    // Every place the tool centre may reach lies within a stepover of a ring.
    std::vector<Ring> reach =
        Offsetting(p.tolerance)
            .offset(walls.size() ? std::vector<Ring>{flat(outer), flat(island)} : walls, -clearance);
    // The fixed seed draws the same places on each run, so a failure can be repeated.
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> coordinate(0, 40);
    for (int k = 0; k < 2000; ++k) {
        Vector2D at(coordinate(random), coordinate(random));
        if (!isInside(reach, at)) {
            continue;
        }
        // Starting this high makes the check fail if nothing was cut at the bottom level.
        double nearest = 1e300;
        for (const Vector2D& c : cutPoints) {
            nearest = std::min(nearest, std::hypot(c.x - at.x, c.y - at.y));
        }
        // The 0.05 allows for cutPoints holding samples along the path and not the path itself.
        EXPECT_LE(nearest, p.stepover + 0.05) << at.x << ", " << at.y;
    }
}

TEST(Pocket2D, EntriesByRampType) {
    struct Case {
        Entry entry;
        double angle;
        int kind;
    };
    // The last case asks for a helix with a ramp angle of 0, which could never descend, and
    // expects the same lead-in as a plunge.
    for (const Case& c : {Case{Entry::kPlunge, 5, kLeadIn}, Case{Entry::kProfileRamp, 5, kProfileRamp},
                          Case{Entry::kZigZagRamp, 5, kRamp}, Case{Entry::kHelix, 0, kLeadIn}}) {
        Parameters2D p = pocketParameters();
        p.entry = c.entry;
        p.rampAngleDegrees = c.angle;
        Toolpath path = pocket2D({square(0, 0, 30, 20)}, p);
        bool found = false;
        Vector3D previous;
        double slope = std::tan(c.angle * M_PI / 180);
        test::walk(path, 0.05, [&](const Vector3D& point, int kind) {
            if (kind == c.kind) {
                found = true;
                // Ramps descend no steeper than the angle.
                double run = std::hypot(point.x - previous.x, point.y - previous.y);
                // Lead-ins may go straight down, and samples with almost no sideways travel have
                // no useful slope. At 5 degrees a run of 0.05 may drop about 0.0044.
                if (kind != kLeadIn && run > 1e-6) {
                    EXPECT_LE(previous.z - point.z, run * slope + 1e-9);
                }
            }
            // Updated for every kind of pass, so the first sample of a ramp is compared with the
            // end of the move before it.
            previous = point;
        });
        EXPECT_TRUE(found) << c.kind;
    }
}

TEST(Pocket2D, HelixEntryWhereTheOuterRingStartsAtACorner) {
    // The tool comes from the origin: each level's first ring starts at its
    // corner nearest it, where no circle through the start fits the pocket.
    Parameters2D p = pocketParameters();
    auto outer = square(0, 0, 30, 20);
    Toolpath path = pocket2D({outer}, p);
    int helices = 0;
    for (const Pass& pass : path) {
        // A profile ramp would mean that the helix was given up for another entry.
        EXPECT_NE(pass.kind, kProfileRamp);
        helices += pass.kind == kHelixRamp;
    }
    EXPECT_GE(helices, 3);  // at least one a level
    std::vector<Ring> walls{flat(outer)};
    double clearance = p.toolRadius + p.stock;
    Vector3D previous;
    test::walk(path, 0.05, [&](const Vector3D& point, int kind) {
        if (kind == kHelixRamp) {
            // The whole helix is held to the wall clearance, not just its centre or its end, since
            // the tool is already below the top while it circles.
            EXPECT_GE(distanceToRings(walls, Vector2D(point.x, point.y)), clearance - p.tolerance);
            // Down no steeper than the ramp angle.
            double run = std::hypot(point.x - previous.x, point.y - previous.y);
            EXPECT_LE(previous.z - point.z, run * std::tan(p.rampAngleDegrees * M_PI / 180) + 1e-9);
        }
        previous = point;
    });
}

TEST(Pocket2D, ClimbAndConventionalRunOpposite) {
    Parameters2D p = pocketParameters();
    p.stepdown = 0;
    for (bool climb : {true, false}) {
        p.climb = climb;
        Toolpath path = pocket2D({square(0, 0, 30, 20)}, p);
        std::vector<Vector2D> ring;
        for (const Pass& pass : path) {
            if (pass.kind == kCutting) {
                for (const Move& m : pass.moves) {
                    ring.emplace_back(m.end.x, m.end.y);
                }
                break;
            }
        }
        // Only the sign matters, so joining the moves' end points is enough: a positive area means
        // counter-clockwise. The first cutting pass stands for the whole path.
        EXPECT_EQ(ringArea(ring) > 0, climb);
    }
}

TEST(Contour2D, OffsetBySideWithRoundCorners) {
    Parameters2D p = pocketParameters();
    p.bottomZ = 0;
    p.stepdown = 0;
    p.entry = Entry::kPlunge;
    auto box = square(0, 0, 20, 10);
    double distance = p.toolRadius + p.stock;
    for (Side side : {Side::kRight, Side::kLeft}) {
        p.side = side;
        Toolpath path = contour2D({box}, p);
        std::vector<Ring> rings{flat(box)};
        int arcs = 0;
        for (const Pass& pass : path) {
            for (const Move& m : pass.moves) {
                if (pass.kind == kCutting && m.type == kArcCw) {
                    ++arcs;
                    // Outside corners turn about the box's corners.
                    double fx = std::fmod(m.centre.x + 40, 20), fy = std::fmod(m.centre.y + 40, 10);
                    // Adding 40 keeps the argument of fmod positive, and taking the smaller of the
                    // remainder and its complement accepts either side of a corner. A centre at x
                    // = 19.9995 leaves 19.9995, which folds to 0.0005.
                    EXPECT_NEAR(std::min(fx, 20 - fx), 0, 1e-3);
                    EXPECT_NEAR(std::min(fy, 10 - fy), 0, 1e-3);
                }
            }
        }
        test::walk(path, 0.05, [&](const Vector3D& point, int kind) {
            if (kind == kCutting) {
                Vector2D at(point.x, point.y);
                // This also proves the outside corners round: a sharp corner would stand 3.5 *
                // sqrt(2), about 4.95, from the box's corner.
                EXPECT_NEAR(distanceToRings(rings, at), distance, p.tolerance);
                // A counter-clockwise box: right is outside.
                EXPECT_EQ(isInside(rings, at), side == Side::kLeft);
            }
        });
        if (side == Side::kRight) {
            EXPECT_GE(arcs, 4);  // climb outside runs clockwise
        }
    }
}

TEST(Contour2D, OpenContourToTheSide) {
    Parameters2D p = pocketParameters();
    p.bottomZ = -1;
    p.stepdown = 0;
    p.entry = Entry::kZigZagRamp;
    std::vector<Vector3D> open{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    for (Side side : {Side::kLeft, Side::kRight}) {
        p.side = side;
        Toolpath path = contour2D({open}, p);
        test::walk(path, 0.05, [&](const Vector3D& point, int kind) {
            if (kind == kCutting) {
                // Distance to the open path, and the side by the first leg's normal.
                double d0 = point.x >= 0 && point.x <= 10 ? std::fabs(point.y) : 1e9;
                // A leg counts only where the point lies beside it; elsewhere 1e9 takes it out of
                // the minimum, and the distance to the corner or to the start decides.
                double d1 = point.y >= 0 && point.y <= 10 ? std::fabs(point.x - 10) : 1e9;
                double corner = std::hypot(point.x - 10, point.y);
                double d = std::min({d0, d1, corner, std::hypot(point.x, point.y)});
                EXPECT_NEAR(d, 3.5, p.tolerance) << point.x << ", " << point.y;
                // The path runs along +x and then turns left to +y, so its right side is below the
                // first leg or beyond x = 10. For example, (13.5, 5) is right and (6.5, 5) is
                // left.
                bool right = point.y < 0 || point.x > 10;
                EXPECT_EQ(right, side == Side::kRight) << point.x << ", " << point.y;
            }
        });
    }
}

TEST(Machining2D, BadParametersAndStop) {
    Parameters2D p = pocketParameters();
    p.stepover = 0;
    EXPECT_THROW(pocket2D({square(0, 0, 10, 10)}, p), std::invalid_argument);
    // Parameters are reset before each case so that a throw can come only from the one value
    // changed after it.
    p = pocketParameters();
    p.toolRadius = -1;
    EXPECT_THROW(contour2D({square(0, 0, 10, 10)}, p), std::invalid_argument);
    p = pocketParameters();
    // A depth of 5 in steps of 1e-9 would mean five billion levels, so a stepdown this small has
    // to be refused and not carried out.
    p.stepdown = 1e-9;
    EXPECT_THROW(pocket2D({square(0, 0, 10, 10)}, p), std::invalid_argument);
    // A stop callback that returns true from the start yields an empty path, not an exception.
    EXPECT_TRUE(pocket2D({square(0, 0, 10, 10)}, pocketParameters(), [] { return true; }).empty());
    // A pocket narrower than the tool gives nothing to cut, and no failure.
    EXPECT_TRUE(pocket2D({square(0, 0, 5, 5)}, pocketParameters()).empty());
}

}  // namespace
}  // namespace xqk::cam
