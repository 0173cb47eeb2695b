// Hybrid finishing (kernel strategy 22): Z-level loops at the stepdown (25)
// where the part is steeper than the threshold angle (165), and raster lines
// at the machining angle (101) and stepover (18) over the shallower areas,
// each raster run carried on by the overlap (104) into the steep areas. The
// slope is that of the cutter-location surface, which for a ball is the
// slope of the part where the ball touches it. The steep passes come first,
// level by level from the top, then the shallow ones; the shared linking
// joins them.

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/LevelMachining.h"
#include "standins/xqkernel/LinkedStrategy.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/SurfaceFinishing.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/HeightMap.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk {

namespace {

constexpr double kDefaultThreshold = 45;

class Hybrid final : public LinkedStrategy {
public:
    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
        requirePositive(job.parameters.maxStepdown, "The stepdown", problems);
        requirePositive(job.parameters.finishingMaxStepover, "The stepover", problems);
        checkWork(job, job.parameters.finishingMaxStepover, "the stepover", job.parameters.maxStepdown,
                  "the stepdown", problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        LevelMachining machining(job, run);
        const cam::HeightMap& heights = machining.getHeights();
        const double threshold = std::clamp(job.store.real(param::kSlopeAngle, kDefaultThreshold), 0.0, 90.0);
        const double overlap = std::max(job.store.real(param::kFinishingOverlap, 0), 0.0);
        const double step =
            std::max(p.tolerance * 4, std::min(p.finishingMaxStepover, heights.getSpacing()) / 4);
        // The slope in degrees at a point of the cutter-location surface.
        auto slope = [&](const Vector2D& at) {
            const double d = step / 2;
            double gx = (heights.heightAt(at.x + d, at.y) - heights.heightAt(at.x - d, at.y)) / (2 * d);
            double gy = (heights.heightAt(at.x, at.y + d) - heights.heightAt(at.x, at.y - d)) / (2 * d);
            return std::atan(std::hypot(gx, gy)) * 180 / M_PI;
        };
        std::vector<std::vector<Vector3D>> runs;
        groups_.clear();

        // Steep: the level loops, kept where the part is steeper than the threshold.
        std::vector<double> levels = machining.levels();
        for (size_t k = 0; k < levels.size(); ++k) {
            run.throwIfStopped();
            for (const cam::Ring& loop : heights.levelLoops(levels[k])) {
                std::vector<std::vector<Vector3D>> pieces(1);
                for (size_t i = 0; i <= loop.size(); ++i) {
                    const Vector2D& q = loop[i % loop.size()];
                    if (slope(q) >= threshold) {
                        pieces.back().emplace_back(q.x, q.y, levels[k]);
                    } else if (!pieces.back().empty()) {
                        pieces.emplace_back();
                    }
                }
                // A loop steep all round closes on itself.
                for (auto& piece : pieces) {
                    if (piece.size() >= 2) {
                        runs.push_back(std::move(piece));
                        groups_.push_back(static_cast<int>(k));
                    }
                }
            }
            run.progress(0.5 * static_cast<double>(k + 1) / static_cast<double>(levels.size()));
        }

        // Shallow: raster lines over the part's box, kept where the part is
        // below the threshold and carried on by the overlap.
        const Vector3D& lo = requirePartCutter(job).getMesh().getMinimum();
        const Vector3D& hi = requirePartCutter(job).getMesh().getMaximum();
        const double angle = p.machiningAngle * M_PI / 180;
        const Vector2D along(std::cos(angle), std::sin(angle)), across(-along.y, along.x);
        const Vector2D middle((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
        const double half = std::hypot(hi.x - lo.x, hi.y - lo.y) / 2;
        const int shallowGroup = static_cast<int>(levels.size());
        const int lines = static_cast<int>(std::ceil(2 * half / p.finishingMaxStepover));
        for (int n = 0; n <= lines; ++n) {
            run.throwIfStopped();
            Vector2D base = middle + across * (-half + n * p.finishingMaxStepover);
            const size_t lineStart = runs.size();
            const int samples = static_cast<int>(std::ceil(2 * half / step));
            std::vector<Vector2D> points;
            std::vector<bool> shallow;
            for (int i = 0; i <= samples; ++i) {
                Vector2D q = base + along * (-half + i * step);
                if (q.x < lo.x || q.x > hi.x || q.y < lo.y || q.y > hi.y) {
                    continue;
                }
                points.push_back(q);
                shallow.push_back(slope(q) < threshold);
            }
            // Carry each shallow run on by the overlap.
            std::vector<bool> keep = shallow;
            const auto reach = static_cast<long>(std::ceil(overlap / step));
            for (long i = 0; i < static_cast<long>(points.size()); ++i) {
                if (!shallow[static_cast<size_t>(i)]) {
                    continue;
                }
                for (long j = std::max(0L, i - reach);
                     j <= std::min<long>(i + reach, static_cast<long>(points.size()) - 1); ++j) {
                    keep[static_cast<size_t>(j)] = true;
                }
            }
            std::vector<Vector3D> current;
            auto flush = [&] {
                if (current.size() >= 2) {
                    runs.push_back(std::move(current));
                    groups_.push_back(shallowGroup);
                }
                current.clear();
            };
            for (size_t i = 0; i < points.size(); ++i) {
                if (keep[i]) {
                    current.emplace_back(points[i].x, points[i].y, heights.heightAt(points[i]));
                } else {
                    flush();
                }
            }
            flush();
            // Zig-zag: every other line the other way.
            if (n % 2 == 1) {
                for (size_t k = lineStart; k < runs.size(); ++k) {
                    std::reverse(runs[k].begin(), runs[k].end());
                }
            }
        }
        run.progress(1);
        return passesOf(runs);
    }
};

const bool registered =
    registerStrategy(22, [] { return std::unique_ptr<Strategy>(std::make_unique<Hybrid>()); });

}  // namespace

}  // namespace xqk
