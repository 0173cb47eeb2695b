/*
 * Turns an XY path into runs of tip points by asking the drop cutter for the height at samples
 * along it. Each segment is split into short equal steps, and a step is halved again where the
 * height at its middle strays from the straight cut. The samples are then divided into runs
 * wherever contact is missing or the top limit is exceeded, and each run is thinned. Refining and
 * thinning work with half the tolerance each.
 */
#include "standins/xqkernel/cam/SurfacePath.h"

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Thinning.h"

namespace xqk::cam {

namespace {

struct Sample {
    double s;  // length along the path
    Vector2D xy;
    double z;  // kNoContact where nothing lies under the tool
};

class Dropper {
public:
    Dropper(const DropCutter& cutter, double tolerance)
        : cutter_(cutter), tolerance_(tolerance), minStep_(tolerance / 4) {}

    Sample at(double s, const Vector2D& xy) const { return {s, xy, cutter_.getTipZ(xy.x, xy.y)}; }

    // Samples between a and b (a already in `out`) until the straight cut between
    // neighbours stays within the tolerance of the height between them.
    void refine(const Sample& a, const Sample& b, std::vector<Sample>& out, int depth) const {
        // The least step also ends the halving at the rim of the part, where contact stops
        // abruptly: from a step of 1 with a tolerance of 0.01 it takes 9 halvings to get below
        // 0.0025.
        if (b.s - a.s > minStep_ && depth < 40) {
            Sample m = at((a.s + b.s) / 2, (a.xy + b.xy) * 0.5);
            bool contact = a.z != kNoContact && b.z != kNoContact && m.z != kNoContact;
            // Three samples without contact are equal, so a gap is not refined; a mixture of
            // contact and none is halved until the edge is pinned down.
            if (!contact ? (a.z != m.z || m.z != b.z) : std::fabs(m.z - (a.z + b.z) / 2) > tolerance_ / 2) {
                // Left half, middle, right half keeps `out` in path order; b is left for the
                // caller to push. a may refer to an element of `out`, so it is read only before
                // the first push, which can move the elements.
                refine(a, m, out, depth + 1);
                out.push_back(m);
                refine(m, b, out, depth + 1);
            }
        }
    }

private:
    const DropCutter& cutter_;
    double tolerance_;
    double minStep_;
};

// Distance from p to the nearest point of the segment ab, or to a when both ends coincide.
double deviation(const Vector3D& a, const Vector3D& b, const Vector3D& p) {
    Vector3D d = b - a;
    double l2 = d.x * d.x + d.y * d.y + d.z * d.z;
    double t = l2 > 0 ? std::clamp(((p - a).x * d.x + (p - a).y * d.y + (p - a).z * d.z) / l2, 0.0, 1.0) : 0;
    return (a + d * t - p).getLength();
}

}  // namespace

std::vector<std::vector<Vector3D>> dropAlong(const DropCutter& cutter, const std::vector<Vector2D>& path,
                                             double tolerance, const DropLimits& limits) {
    std::vector<std::vector<Vector3D>> runs;
    if (path.empty() || !(tolerance > 0)) {
        return runs;
    }
    Dropper dropper(cutter, tolerance);
    // A first step short against the cutter, so that no feature narrower than it is stepped over.
    double firstStep = std::max(
        std::min(cutter.getReach() / 4, 2 * std::sqrt(2 * tolerance * cutter.getReach())), tolerance);
    std::vector<Sample> samples{dropper.at(0, path.front())};
    double s = 0;
    for (size_t k = 1; k < path.size(); ++k) {
        Vector2D a = path[k - 1], b = path[k];
        double length = std::hypot(b.x - a.x, b.y - a.y);
        // At least one step, so a segment of no length still adds its end point. The last step
        // takes b itself, which keeps rounding out of the path's corners.
        int count = std::clamp(static_cast<int>(std::ceil(length / firstStep)), 1, 1 << 20);
        for (int i = 1; i <= count; ++i) {
            double t = static_cast<double>(i) / count;
            Sample next = dropper.at(s + length * t, i == count ? b : a + (b - a) * t);
            dropper.refine(samples.back(), next, samples, 0);
            samples.push_back(next);
        }
        s += length;
    }
    std::vector<Vector3D> run;
    auto close = [&] {
        if (!run.empty()) {
            runs.push_back(thinPolyline(run, tolerance / 2, deviation));
            run.clear();
        }
    };
    for (const Sample& p : samples) {
        if (p.z == kNoContact || p.z > limits.top) {
            close();
            continue;
        }
        run.emplace_back(p.xy.x, p.xy.y, std::max(p.z, limits.bottom));
    }
    close();
    return runs;
}

}  // namespace xqk::cam
