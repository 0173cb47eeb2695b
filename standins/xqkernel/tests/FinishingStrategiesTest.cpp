// Radial, spiral, project and facing, and the auxiliary computations
// (silhouette, offset, tilt, fillets), each run end to end through the C
// functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>

#include "KernelTestSupport.h"
#include "standins/xqkernel/Strategy.h"
#include "testsupport/TestEnvironment.h"

namespace xqk::test {
namespace {

// A closed box as ASCII STL.
void writeBox(const std::filesystem::path& path, Vector3D lo, Vector3D hi) {
    std::ofstream out(path);
    out.imbue(std::locale::classic());  // STL numbers have a "." whatever the locale
    out << "solid box\n";
    auto v = [&](int i) { return Vector3D(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    auto quad = [&](int a, int b, int c, int d) {
        for (auto [p, q, r] : {std::array<int, 3>{a, b, c}, std::array<int, 3>{a, c, d}}) {
            out << " facet normal 0 0 0\n  outer loop\n";
            for (int i : {p, q, r}) {
                out << "   vertex " << v(i).x << ' ' << v(i).y << ' ' << v(i).z << '\n';
            }
            out << "  endloop\n endfacet\n";
        }
    };
    quad(0, 2, 3, 1), quad(4, 5, 7, 6), quad(0, 1, 5, 4), quad(2, 6, 7, 3), quad(0, 4, 6, 2),
        quad(1, 3, 7, 5);
    out << "endsolid box\n";
}

void loadSurface(int op, int type, const std::filesystem::path& stl) {
    std::u16string path = widen(stl);
    loadSTL(op, type, path.data(), static_cast<int>(path.size()));
}

// Distance of a tip point of a ball of radius 2 from the dome of radius 10
// (or the plate under it) offset by the ball.
double offFromDome(const XQSegment& s) {
    double toCentre = std::sqrt(s.x * s.x + s.y * s.y + (s.z + 2) * (s.z + 2)) - 12;
    return std::min(std::fabs(toCentre), std::fabs(s.z));
}

// The tip may not stand lower than the dome offset by the ball (the plate at
// 0); off the plate the ball rolls down over its edge.
bool belowDome(double x, double y, double z) {
    if (std::max(std::fabs(x), std::fabs(y)) > 13) {
        return false;
    }
    double r2 = x * x + y * y;
    double surface = r2 < 144 ? std::sqrt(144 - r2) - 2 : 0;
    return z < std::max(surface, 0.0) - 0.08;
}

// Walks the segments (5 samples per line) and answers true when a rapid
// dips under the dome.
bool rapidThroughDome(const std::vector<PassCopy>& passes) {
    Vector3D at;
    bool first = true;
    for (const PassCopy& p : passes) {
        for (const XQSegment& s : p.segments) {
            Vector3D end(s.x, s.y, s.z);
            if (!first && p.kind == XQ_PASS_RAPID) {
                for (int k = 1; k <= 50; ++k) {
                    Vector3D q = at + (end - at) * (k / 50.0);
                    if (belowDome(q.x, q.y, q.z)) {
                        printf("%g %g %g from %g %g %g\n", q.x, q.y, q.z, at.x, at.y, at.z);
                        return true;
                    }
                }
            }
            first = false;
            at = end;
        }
    }
    return false;
}

TEST(FinishingStrategies, RadialRaysMeetAtTheCentreAndLinksKeepClearOfThePart) {
    qortest::TempFolder dir;
    writeDome(dir / "dome.stl");
    // Both ways: the linking takes every other ray from its outer end.
    int op = makeOperation(30, {{1, 2}, {5, 0.01}, {18, 2}, {63, 40}, {62, 5}, {70, 1}, {66, 3}},
                           {{0, 2}, {6, 2}, {35, 1}, {60, 1}});
    setParameterPoint3D(op, 6, 0, 0, 0);
    loadPart(op, dir / "dome.stl");
    ASSERT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    size_t rays = 0;
    for (const PassCopy& p : passes) {
        if (p.kind != XQ_PASS_CUTTING) {
            continue;
        }
        ++rays;
        for (const XQSegment& s : p.segments) {
            if (std::max(std::fabs(s.x), std::fabs(s.y)) <
                13) {  // off the plate the ball rolls over its edge
                EXPECT_LE(offFromDome(s), 0.08) << s.x << ", " << s.y << ", " << s.z;
            }
        }
        // Every ray runs between the centre and the plate's edge.
        const XQSegment& a = p.segments.front();
        const XQSegment& b = p.segments.back();
        EXPECT_LT(std::min(std::hypot(a.x, a.y), std::hypot(b.x, b.y)), 1e-9);
        EXPECT_GT(std::max(std::hypot(a.x, a.y), std::hypot(b.x, b.y)), 14);
    }
    // Rays 2 apart at the outer radius.
    double outer = 15 * std::sqrt(2.0) + 2;
    EXPECT_EQ(rays, static_cast<size_t>(std::ceil(2 * M_PI * outer / 2)));
    // A retract height under the dome's top is raised over it.
    EXPECT_FALSE(rapidThroughDome(passes));
    // Short links stay down: at the centre and round the outer ends.
    EXPECT_TRUE(kinds(passes).count(XQ_PASS_TRANSITION));
    deleteOperation(op);
}

TEST(FinishingStrategies, SpiralWindsOutFromTheCentreOnTheSurface) {
    qortest::TempFolder dir;
    writeDome(dir / "dome.stl");
    int op = makeOperation(31, {{1, 2}, {5, 0.01}, {18, 1}, {63, 40}, {62, 20}, {70, 1}, {185, 12}},
                           {{0, 2}, {35, 1}});
    loadPart(op, dir / "dome.stl");
    ASSERT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    // Within the plate the spiral is one cut: from the centre out to radius 12.
    ASSERT_EQ(std::count_if(passes.begin(), passes.end(), [](const PassCopy& p) { return p.kind == 0; }), 1);
    const PassCopy& cut =
        *std::find_if(passes.begin(), passes.end(), [](const PassCopy& p) { return p.kind == 0; });
    EXPECT_LT(std::hypot(cut.segments.front().x, cut.segments.front().y), 1e-9);
    EXPECT_NEAR(std::hypot(cut.segments.back().x, cut.segments.back().y), 12, 1e-6);
    double turned = 0;
    for (size_t k = 1; k < cut.segments.size(); ++k) {
        const XQSegment& a = cut.segments[k - 1];
        const XQSegment& b = cut.segments[k];
        EXPECT_LE(offFromDome(b), 0.08);
        if (std::hypot(a.x, a.y) > 1e-9) {
            turned += std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
        }
    }
    // Counter-clockwise, 12 turns a stepover apart (less the first point's angle).
    EXPECT_NEAR(turned, 2 * M_PI * 12, 0.3);
    deleteOperation(op);
}

TEST(FinishingStrategies, ProjectedCurveAtEachStepdown) {
    qortest::TempFolder dir;
    writeDome(dir / "dome.stl");
    int op = makeOperation(32, {{1, 2}, {5, 0.01}, {26, 1.5}, {63, 40}, {62, 20}}, {{0, 2}, {27, 2}});
    loadPart(op, dir / "dome.stl");
    addSquare(op, -6, -6, 6, 6, true, XQ_INPUT_CONTOUR_TYPE_CURVE);
    ASSERT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<std::vector<XQSegment>> cuts;
    for (const PassCopy& p : readPasses(op)) {
        if (p.kind == XQ_PASS_CUTTING) {
            cuts.push_back(p.segments);
        }
    }
    ASSERT_EQ(cuts.size(), 2u);
    for (const XQSegment& s : cuts[0]) {
        EXPECT_NEAR(std::max(std::fabs(s.x), std::fabs(s.y)), 6, 1e-6);
        XQSegment lower = s;
        lower.z -= 1.5;
        EXPECT_LE(offFromDome(lower), 0.08);  // the first level a stepdown up
    }
    for (const XQSegment& s : cuts[1]) {
        EXPECT_LE(offFromDome(s), 0.08);
    }
    op = makeOperation(32, {{1, 2}, {5, 0.01}}, {{27, 3}});
    EXPECT_NE(verifyText(op).find("No machining contour was given"), std::string::npos);
    EXPECT_NE(verifyText(op).find("The stepdown must be greater than 0"), std::string::npos);
    deleteOperation(op);
}

TEST(FinishingStrategies, FacingCoversTheStockTopAtEveryLevel) {
    qortest::TempFolder dir;
    writeBox(dir / "stock.stl", {0, 0, 0}, {40, 30, 10});
    writeBox(dir / "part.stl", {10, 5, 0}, {30, 25, 5});
    const struct {
        int type;
        size_t cutsPerLevel;
    } cases[] = {{2, 1}, {0, 8}, {1, 8}};
    for (auto c : cases) {
        int op =
            makeOperation(18, {{1, 5}, {5, 0.01}, {18, 4}, {25, 2}, {8, 0.5}, {148, 1}, {149, 2}, {63, 40}},
                          {{0, 1}, {150, c.type}});
        loadPart(op, dir / "part.stl");
        loadSurface(op, XQ_INPUT_SURFACE_TYPE_STOCK, dir / "stock.stl");
        ASSERT_EQ(verifyText(op), "");
        ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
        std::map<double, std::vector<std::pair<Vector3D, Vector3D>>> levels;
        Vector3D at;
        for (const PassCopy& p : readPasses(op)) {
            for (const XQSegment& s : p.segments) {
                Vector3D end(s.x, s.y, s.z);
                if (p.kind == XQ_PASS_CUTTING && at.z == end.z) {
                    levels[end.z].emplace_back(at, end);
                }
                at = end;
            }
        }
        // From the stock's top at 10 down to the part's top with its stock, 2 apart.
        std::vector<double> zs;
        for (auto& [z, segments] : levels) {
            zs.push_back(z);
        }
        EXPECT_EQ(zs, (std::vector<double>{5.5, 6, 8})) << c.type;
        for (auto& [z, segments] : levels) {
            for (double x = 0; x <= 40; x += 0.5) {
                for (double y = 0; y <= 30; y += 0.5) {
                    double nearest = HUGE_VAL;
                    for (auto& [a, b] : segments) {
                        Vector3D d = b - a;
                        double t = std::clamp(((x - a.x) * d.x + (y - a.y) * d.y) / (d.x * d.x + d.y * d.y),
                                              0.0, 1.0);
                        nearest = std::min(nearest, std::hypot(a.x + d.x * t - x, a.y + d.y * t - y));
                    }
                    ASSERT_LE(nearest, 5) << c.type << " at " << x << ", " << y << ", " << z;
                }
            }
        }
        deleteOperation(op);
    }
}

TEST(AuxiliaryComputations, SilhouetteOfABoxIsItsRectangle) {
    qortest::TempFolder dir;
    writeBox(dir / "box.stl", {10, 5, 0}, {30, 25, 5});
    // The add-in writes only the tolerance and the radius for gaps.
    int op = makeOperation(36, {{5, 0.01}, {37, 3}}, {});
    loadPart(op, dir / "box.stl");
    ASSERT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> passes = readPasses(op);
    ASSERT_EQ(passes.size(), 1u);
    std::set<std::pair<double, double>> corners;
    for (const XQSegment& s : passes[0].segments) {
        EXPECT_EQ(s.type, XQ_TYPE_LINE);
        EXPECT_NEAR(std::min(std::min(std::fabs(s.x - 10), std::fabs(s.x - 30)),
                             std::min(std::fabs(s.y - 5), std::fabs(s.y - 25))),
                    0, 0.01);
        corners.insert({std::round(s.x), std::round(s.y)});
    }
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{10, 5}, {30, 5}, {30, 25}, {10, 25}}));
    deleteOperation(op);
}

TEST(AuxiliaryComputations, OffsetOfASquareByTheRadiusInTheDirection) {
    for (int direction : {1, 0}) {
        int op = makeOperation(8, {{1, 2}, {5, 0.01}}, {{21, direction}});
        addSquare(op, 0, 0, 20, 20, true, XQ_INPUT_CONTOUR_TYPE_CURVE);
        ASSERT_EQ(verifyText(op), "");
        ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
        std::vector<PassCopy> passes = readPasses(op);
        ASSERT_EQ(passes.size(), 1u);
        for (const XQSegment& s : passes[0].segments) {
            double dx = std::max(std::fabs(s.x - 10) - 10, 0.0), dy = std::max(std::fabs(s.y - 10) - 10, 0.0);
            if (direction == 1) {
                // The inner square, 2 in from every side.
                EXPECT_EQ(s.type, XQ_TYPE_LINE);
                EXPECT_NEAR(std::max(std::fabs(s.x - 10), std::fabs(s.y - 10)), 8, 0.01);
            } else {
                EXPECT_NEAR(std::hypot(dx, dy), 2, 0.01);
            }
        }
        deleteOperation(op);
    }
    // Without a tolerance of its own the offset takes its contour's.
    int op = makeOperation(8, {{1, 2}}, {{21, 1}});
    addSquare(op, 0, 0, 20, 20, true, XQ_INPUT_CONTOUR_TYPE_CURVE);
    ASSERT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(readPasses(op).size(), 1u);
    deleteOperation(op);

    op = makeOperation(8, {{1, 2}, {5, 0.01}}, {});
    XQSegment open[2] = {{XQ_TYPE_LINE, 0, 0, 0, 0, 0, 0, 0}, {XQ_TYPE_LINE, 0, 5, 0, 0, 0, 0, 0}};
    XQContour contour{open, 2, -1, 0, 0};
    addInputContour(op, XQ_INPUT_CONTOUR_TYPE_CURVE, &contour, 0.01);
    EXPECT_EQ(run(op), XQ_KERNEL_STATUS_ERROR);
    EXPECT_EQ(readMessages(op, true), (std::vector<std::string>{"The boundary to offset is not closed"}));
    deleteOperation(op);
}

// Forwards to the tilt strategy and notes the state the operation stands in
// while the tilt step runs.
constexpr int kTiltProbe = 9201;
int probedOperation = -1;
int stateWhileTilting = -1;

class TiltProbe final : public Strategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        tilt_->verify(job, problems);
    }
    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        return tilt_->generate(job, run);
    }
    bool tilts(const StrategyJob& job) const override { return tilt_->tilts(job); }
    void tilt(const StrategyJob& job, StrategyRun& run, cam::Toolpath& passes) override {
        XQState state{};
        getOperationState(probedOperation, &state);
        stateWhileTilting = state.status;
        tilt_->tilt(job, run, passes);
    }

private:
    std::unique_ptr<Strategy> tilt_ = createStrategy(27);
};

const bool tiltProbeRegistered = registerStrategy(kTiltProbe, [] { return std::make_unique<TiltProbe>(); });

TEST(AuxiliaryComputations, TiltGoesThroughTheTiltingStateToFiveAxisLines) {
    ASSERT_TRUE(tiltProbeRegistered);
    for (int strategy : {27, kTiltProbe}) {
        int op = makeOperation(strategy, {{1, 2}, {5, 0.01}}, {});
        probedOperation = op;
        addSquare(op, 0, 0, 10, 10, true, XQ_INPUT_CONTOUR_TYPE_TILT_CURVE);
        ASSERT_EQ(verifyText(op), "");
        ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
        std::vector<PassCopy> passes = readPasses(op);
        ASSERT_EQ(passes.size(), 1u);
        ASSERT_EQ(passes[0].segments.size(), 5u);
        for (const XQSegment& s : passes[0].segments) {
            EXPECT_EQ(s.type, XQ_TYPE_LINE_5D_AXIS);
            EXPECT_EQ(s.zd, 1);
            EXPECT_EQ(s.xd, 0);
        }
        deleteOperation(op);
    }
    EXPECT_EQ(stateWhileTilting, XQ_PROCESSING_STATUS_TILTING);
}

// A ball rolled round the foot of a block on a plate (the plate the part, the
// block a check surface) leaves the quarter-circle fillet of its radius.
TEST(AuxiliaryComputations, FilletsFillTheFootOfABlockWithTheBallsRadius) {
    qortest::TempFolder dir;
    writeBox(dir / "plate.stl", {-20, -20, -1}, {20, 20, 0});
    writeBox(dir / "block.stl", {-5, -5, 0}, {5, 5, 10});
    const double radius = 3;
    int op = makeOperation(28, {{1, radius}, {2, radius}, {5, 0.01}}, {{0, 2}});
    loadPart(op, dir / "plate.stl");
    const std::u16string check = widen(dir / "block.stl");
    loadSTL(op, XQ_INPUT_SURFACE_TYPE_CHECK, check.c_str(), static_cast<int>(check.size()));
    ASSERT_EQ(verifyText(op), "");
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    EXPECT_EQ(getNumberOfOutputPasses(op), 0u);
    XQTriangles triangles{};
    ASSERT_EQ(getOutputTriangles(op, &triangles), XQ_KERNEL_STATUS_OK);
    // A band of nearly width 3 round a 10 x 10 block, in cells of 0.245.
    EXPECT_GT(triangles.count, 2 * 4 * 40u * 10);
    for (uint32_t k = 0; k < 3 * triangles.count; ++k) {
        const double* p = triangles.triangles + 3 * k;
        double gap = std::hypot(std::max(std::fabs(p[0]) - 5, 0.0), std::max(std::fabs(p[1]) - 5, 0.0));
        ASSERT_LT(gap, radius + 0.01);
        // On the quarter circle about (radius, radius) within the tolerance.
        double inside = radius - std::hypot(radius - gap, radius - p[2]);
        ASSERT_LT(std::fabs(inside), 0.01) << p[0] << ' ' << p[1] << ' ' << p[2];
    }
    if (triangles.count > 0) {
        const double* t = triangles.triangles;
        Vector3D normal = (Vector3D(t[3], t[4], t[5]) - Vector3D(t[0], t[1], t[2]))
                              .cross(Vector3D(t[6], t[7], t[8]) - Vector3D(t[0], t[1], t[2]));
        EXPECT_GT(normal.z, 0);
    }
    deleteOperation(op);
}

TEST(AuxiliaryComputations, StrategiesNotComputedFailVerification) {
    for (int strategy : {9, 12}) {
        int op = makeOperation(strategy, {{1, 2}, {5, 0.01}}, {});
        EXPECT_EQ(verifyText(op),
                  "Strategy " + std::to_string(strategy) + " is not supported by this kernel.");
        deleteOperation(op);
    }
}

}  // namespace
}  // namespace xqk::test
