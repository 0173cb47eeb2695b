/*
 * Turns a flat path into tool paths lying on a surface. dropAlong samples the tool's tip height
 * along the path through Dropper, which adds samples where the height bends or contact begins or
 * ends, then splits the samples into runs at gaps and at the top limit and thins each run.
 * Sampling and thinning each use half the tolerance, so together they keep to the whole.
 * parallelFor is a separate helper that spreads indexed work over threads.
 */
#include "platform/xqkernel/cam/SurfacePath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/xqkernel/cam/DropCutter.h"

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
        // b is not added here; the caller does so afterwards, which keeps the samples in path
        // order. The smallest step and the depth limit end the splitting at a vertical wall, where
        // the height never becomes straight enough.
        if (b.s - a.s > minStep_ && depth < 40) {
            Sample m = at((a.s + b.s) / 2, (a.xy + b.xy) * 0.5);
            bool contact = a.z != kNoContact && b.z != kNoContact && m.z != kNoContact;
            // Without contact at all three points there is nothing to refine. With contact at only
            // some, splitting goes on to close in on the edge. Otherwise the middle is compared
            // with the chord: for a tolerance of 0.01, heights 0, 0.02, 0 are split because 0.02
            // exceeds 0.005.
            if (!contact ? (a.z != m.z || m.z != b.z) : std::fabs(m.z - (a.z + b.z) / 2) > tolerance_ / 2) {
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

double deviation(const Vector3D& a, const Vector3D& b, const Vector3D& p) {
    Vector3D d = b - a;
    double l2 = d.x * d.x + d.y * d.y + d.z * d.z;
    double t = l2 > 0 ? std::clamp(((p - a).x * d.x + (p - a).y * d.y + (p - a).z * d.z) / l2, 0.0, 1.0) : 0;
    return (a + d * t - p).getLength();
}

// Douglas-Peucker in space.
std::vector<Vector3D> thin(const std::vector<Vector3D>& in, double tolerance) {
    if (in.size() <= 2) {
        return in;
    }
    // Marks the points to keep, working from a stack of index ranges in place of recursion.
    std::vector<char> keep(in.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, in.size() - 1}};
    while (!stack.empty()) {
        auto [i, j] = stack.back();
        stack.pop_back();
        size_t worst = 0;
        double worstDeviation = tolerance;
        for (size_t k = i + 1; k < j; ++k) {
            double d = deviation(in[i], in[j], in[k]);
            if (d > worstDeviation) {
                worstDeviation = d;
                worst = k;
            }
        }
        // 0 means that no point strays beyond the tolerance; it can't be a real find, since k
        // starts above i.
        if (worst) {
            keep[worst] = 1;
            stack.push_back({i, worst});
            stack.push_back({worst, j});
        }
    }
    std::vector<Vector3D> out;
    for (size_t k = 0; k < in.size(); ++k) {
        if (keep[k]) {
            out.push_back(in[k]);
        }
    }
    return out;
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
        // A reach of 3 and a tolerance of 0.01 give a first step of 0.49, the smaller of 0.75 and
        // 0.49, so a side 10 long is taken in 21 steps. At least one step is made, so a side of no
        // length still adds its end.
        int count = std::clamp(static_cast<int>(std::ceil(length / firstStep)), 1, 1 << 20);
        for (int i = 1; i <= count; ++i) {
            double t = static_cast<double>(i) / count;
            // The last step takes b itself, so corners are free of rounding.
            Sample next = dropper.at(s + length * t, i == count ? b : a + (b - a) * t);
            dropper.refine(samples.back(), next, samples, 0);
            samples.push_back(next);
        }
        s += length;
    }
    std::vector<Vector3D> run;
    auto close = [&] {
        if (!run.empty()) {
            runs.push_back(thin(run, tolerance / 2));
            run.clear();
        }
    };
    // Missing contact and heights above the top limit end a run, while heights below the bottom
    // limit are raised to it and the run goes on.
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

// Returns false when a stop was noticed before some piece began. Unlike a final query of stop,
// this gives true when the stop comes after the last index was taken. With threads = 0 the
// machine's own count is used.
bool parallelFor(size_t count, unsigned threads, const StopTest& stop,
                 const std::function<void(size_t)>& work) {
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;) {
            if (stopped || (stop && stop())) {
                stopped = true;
                return;
            }
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                failure = failure ? failure : std::current_exception();
                stopped = true;
                return;
            }
        }
    };
    if (threads == 0) {
        threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 64);
    }
    threads = static_cast<unsigned>(std::min<size_t>(threads, count));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (auto& thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return !stopped;
}

}  // namespace xqk::cam
