/*
 * Builds evenly spread tool passes between two guide curves in two parallel stages. A sorted list
 * of shares says where rungs join the curves, and the first stage samples every rung, dropping the
 * samples onto the part when there is a cutter. The longest rung then fixes the number of passes,
 * so all rungs must be finished before the second stage starts. That stage reads them crosswise:
 * each pass takes one point per rung at its own share and turns every unbroken run of points into
 * a piece.
 */
#include "standins/xqkernel/cam/Morph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/Parallel.h"

namespace xqk::cam {

namespace {

// Rungs along the curves at most this part of the stepover apart.
constexpr double kRungsPerStep = 2;
// Samples along a rung per stepover.
constexpr double kSamplesPerStep = 16;

double planLength(const Vector3D& a, const Vector3D& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A polyline by the share of its length in plan (in space when it has none).
class Curve {
public:
    // The kind of length is settled for the whole curve before any is summed, or a vertical curve
    // would have all its shares at 0. Points (0,0,0), (5,0,0), (5,0,7), (10,0,7) get shares 0,
    // 0.5, 0.5, 1 and length 10.
    explicit Curve(std::vector<Vector3D> points) : points_(std::move(points)) {
        share_.push_back(0);
        bool plan = false;
        for (size_t k = 1; k < points_.size(); ++k) {
            plan = plan || planLength(points_[k - 1], points_[k]) > 0;
        }
        for (size_t k = 1; k < points_.size(); ++k) {
            share_.push_back(share_.back() + (plan ? planLength(points_[k - 1], points_[k])
                                                   : (points_[k] - points_[k - 1]).getLength()));
        }
        length_ = share_.back();
        for (double& s : share_) {
            s = length_ > 0 ? s / length_ : 0;
        }
    }
    // Interpolates, height included, in the segment around the share; this needs two points at
    // least. With shares 0, 0.25, 1, a share of 0.5 gives k = 2 and t = 1/3. For a share of 1
    // upper_bound answers the end, which the clamp brings back to the last segment.
    Vector3D at(double share) const {
        auto it = std::upper_bound(share_.begin(), share_.end(), share);
        size_t k = static_cast<size_t>(std::clamp<std::ptrdiff_t>(
            it - share_.begin(), 1, static_cast<std::ptrdiff_t>(share_.size()) - 1));
        double span = share_[k] - share_[k - 1];
        double t = span > 0 ? std::clamp((share - share_[k - 1]) / span, 0.0, 1.0) : 0;
        return points_[k - 1] + (points_[k] - points_[k - 1]) * t;
    }
    const std::vector<double>& shares() const { return share_; }
    double length() const { return length_; }

private:
    std::vector<Vector3D> points_;
    std::vector<double> share_;
    double length_ = 0;
};

// A rung from one curve to the other: its points over the part and their
// distance along it.
struct Rung {
    std::vector<Vector3D> points;
    // One entry per point, starting at 0 and measured in space, so slopes count in full.
    std::vector<double> along;

    // The point at a share of the rung's length (empty rung: none).
    bool at(double share, Vector3D& out) const {
        if (points.empty()) {
            return false;
        }
        double s = share * along.back();
        auto it = std::upper_bound(along.begin(), along.end(), s);
        size_t k = static_cast<size_t>(
            std::clamp<std::ptrdiff_t>(it - along.begin(), 1, static_cast<std::ptrdiff_t>(along.size()) - 1));
        if (points.size() == 1) {
            out = points.front();
            return true;
        }
        double span = along[k] - along[k - 1];
        double t = span > 0 ? std::clamp((s - along[k - 1]) / span, 0.0, 1.0) : 0;
        out = points[k - 1] + (points[k] - points[k - 1]) * t;
        return true;
    }
};

}  // namespace

std::vector<std::vector<std::vector<Vector3D>>> morphPasses(const DropCutter* cutter,
                                                            std::vector<Vector3D> first,
                                                            std::vector<Vector3D> second,
                                                            const MorphParameters& p, const StopTest& stop) {
    if (!(p.stepover > 0) || !std::isfinite(p.stepover)) {
        throw std::invalid_argument("The stepover must be above 0");
    }
    if (!(p.tolerance > 0) || !std::isfinite(p.tolerance)) {
        throw std::invalid_argument("The tolerance must be above 0");
    }
    if (first.size() < 2 || second.size() < 2) {
        throw std::invalid_argument("A guide curve needs two points at least");
    }
    // The second curve runs the way the first does.
    if ((first.front() - second.back()).getLength() + (first.back() - second.front()).getLength() <
        (first.front() - second.front()).getLength() + (first.back() - second.back()).getLength()) {
        // The sums compare matching ends for both directions; equal sums leave the curve as given.
        // Unturned, the rungs would run across each other.
        std::reverse(second.begin(), second.end());
    }
    const Curve a(std::move(first)), b(std::move(second));

    // Rungs at every corner of either curve, and close enough between.
    std::vector<double> shares = a.shares();
    shares.insert(shares.end(), b.shares().begin(), b.shares().end());
    std::sort(shares.begin(), shares.end());
    // The step is a share of the longer curve, so rungs on the shorter one lie closer. Stepover 2
    // with lengths 10 and 20 gives 0.05, and a gap from 0 to 0.12 is then cut into 3 parts at 0.04
    // and 0.08. The stepover in the maximum keeps the divisor above 0 for curves without length.
    const double step = p.stepover / kRungsPerStep / std::max({a.length(), b.length(), p.stepover});
    std::vector<double> rungShares;
    for (double s : shares) {
        if (!rungShares.empty()) {
            double from = rungShares.back();
            // Both curves bring a share of 0, and corners may coincide; a repeated share would
            // only double a rung.
            if (s - from < 1e-12) {
                continue;
            }
            int parts = static_cast<int>(std::ceil((s - from) / step));
            for (int k = 1; k < parts; ++k) {
                rungShares.push_back(from + (s - from) * k / parts);
            }
        }
        rungShares.push_back(s);
    }

    // Each rung sampled over the part; the longest sets the number of passes.
    std::vector<Rung> rungs(rungShares.size());
    const double sample = p.stepover / kSamplesPerStep;
    // Answers false where the tool meets nothing or would stand above the top limit; a tip below
    // the bottom limit is lifted to it instead of being refused.
    auto tipAt = [&](const Vector2D& q, double fallback, Vector3D& out) {
        if (!cutter) {
            out = Vector3D(q.x, q.y, fallback);
            return true;
        }
        double z = cutter->getTipZ(q.x, q.y);
        if (z == kNoContact || z > p.limits.top) {
            return false;
        }
        out = Vector3D(q.x, q.y, std::max(z, p.limits.bottom));
        return true;
    };
    if (!parallelFor(
            rungs.size(),
            [&](size_t i) {
                Vector3D from = a.at(rungShares[i]), to = b.at(rungShares[i]);
                // At least one part, so both ends are sampled even when the rung has no length in
                // plan.
                int count = std::max(1, static_cast<int>(std::ceil(planLength(from, to) / sample)));
                Rung& rung = rungs[i];
                for (int k = 0; k <= count; ++k) {
                    double t = static_cast<double>(k) / count;
                    Vector3D q = from + (to - from) * t;
                    Vector3D tip;
                    if (tipAt(Vector2D(q.x, q.y), q.z, tip)) {
                        // A refused sample leaves no entry, so the distance runs straight across
                        // the gap to the next kept point.
                        rung.along.push_back(
                            rung.points.empty() ? 0
                                                : rung.along.back() + (tip - rung.points.back()).getLength());
                        rung.points.push_back(tip);
                    }
                }
            },
            stop)) {
        return {};
    }
    double longest = 0;
    for (const Rung& rung : rungs) {
        if (!rung.points.empty()) {
            longest = std::max(longest, rung.along.back());
        }
    }
    // The longest rung keeps to the stepover and shorter ones are spaced tighter. A length of 10
    // at stepover 2.5 gives 4 intervals and 5 passes; the small subtraction stops rounding from
    // adding a sixth.
    const int count = std::max(1, static_cast<int>(std::ceil(longest / p.stepover - 1e-9)));

    std::vector<std::vector<std::vector<Vector3D>>> passes(static_cast<size_t>(count) + 1);
    if (!parallelFor(
            passes.size(),
            [&](size_t k) {
                const double share = static_cast<double>(k) / count;
                std::vector<Vector2D> path;
                std::vector<Vector3D> plain;
                // Ends the current run. With a cutter only the plan points are used and dropAlong
                // finds the heights anew, since heights read off the rungs say nothing of the
                // surface between them. Runs of a single point are discarded.
                auto flush = [&] {
                    if (cutter && path.size() >= 2) {
                        for (auto& piece : dropAlong(*cutter, path, p.tolerance, p.limits)) {
                            if (piece.size() >= 2) {
                                passes[k].push_back(std::move(piece));
                            }
                        }
                    } else if (!cutter && plain.size() >= 2) {
                        passes[k].push_back(plain);
                    }
                    path.clear();
                    plain.clear();
                };
                for (const Rung& rung : rungs) {
                    Vector3D q;
                    if (!rung.at(share, q)) {
                        flush();
                        continue;
                    }
                    path.emplace_back(q.x, q.y);
                    plain.push_back(q);
                }
                // No empty rung follows the last run, so it is ended here.
                flush();
            },
            stop)) {
        return {};
    }
    return passes;
}

}  // namespace xqk::cam
