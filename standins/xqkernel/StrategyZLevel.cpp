// Z-level contour (kernel strategy 4) and spiral contour (26): the loops where
// the cutter-location height of the part crosses each level, cut level by
// level from the top down with the part on the tool's right for climb milling
// (6 = 0) and on its left for conventional milling (6 = 1). The spiral contour
// descends from one level to the next along the loop itself, so the tool
// never plunges between levels; the last level is cut once more flat. Loops
// are clipped to the machining boundaries; within a level the nearest loop is
// cut next, linked at the level where the way there stays clear of the part
// and is no longer than the stay-down distance (66) or the tool's diameter;
// the other links, leads and the holder check are the shared linking's.

#include <algorithm>
#include <cmath>

#include "standins/xqkernel/LevelMachining.h"
#include "standins/xqkernel/MachiningInputs.h"
#include "standins/xqkernel/ParameterRanges.h"
#include "standins/xqkernel/Strategy.h"
#include "standins/xqkernel/cam/HeightMap.h"
#include "standins/xqkernel/cam/Regions.h"

namespace xqk {

namespace {

struct Piece {
    std::vector<Vector2D> points;
    bool closed = true;
};

double distance(const Vector2D& a, const Vector2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

class ZLevel final : public LinkedStrategy {
public:
    explicit ZLevel(bool spiral) : spiral_(spiral) {}

    void verify(const StrategyJob& job, std::vector<std::string>& problems) const override {
        requirePartSurface(job, problems);
        requirePositive(job.parameters.maxStepdown, "The stepdown", problems);
        // Each level's loops are as long as the part is round, pinned at the tolerance.
        checkWork(job, std::max(job.parameters.cutterRadius, 0.0), "the tolerance",
                  job.parameters.maxStepdown, "the stepdown", problems);
    }

    cam::Toolpath generate(const StrategyJob& job, StrategyRun& run) override {
        const StrategyParameters& p = job.parameters;
        LevelMachining machining(job, run);
        const cam::HeightMap& heights = machining.getHeights();
        std::vector<double> levels = machining.levels();
        levels_ = levels;
        std::vector<std::vector<Piece>> pieces(levels.size());
        cam::Regions regions(p.tolerance);
        bool climb = p.millingType != 1;
        cam::parallelFor(
            levels.size(),
            [&](size_t k) {
                std::vector<cam::Ring> loops = heights.levelLoops(levels[k]);
                if (machining.getBoundary().empty()) {
                    for (auto& loop : loops) {
                        pieces[k].push_back({std::move(loop), true});
                    }
                } else {
                    for (auto& piece : regions.clipLoops(loops, machining.getBoundary())) {
                        pieces[k].push_back({std::move(piece.points), piece.closed});
                    }
                }
                // The loops have the raised part on their left; climb keeps it on the right.
                if (climb) {
                    for (Piece& piece : pieces[k]) {
                        std::reverse(piece.points.begin(), piece.points.end());
                    }
                }
            },
            machining.getStop());
        run.throwIfStopped();
        run.progress(0.9);

        cam::PathBuilder builder(heightsOf(job.parameters), heights.getHighest());
        double zAbove = machining.getTop();
        for (size_t k = 0; k < levels.size(); ++k) {
            run.throwIfStopped();
            double z = levels[k];
            bool last = k + 1 == levels.size();
            for (Piece& piece : nearestFirst(pieces[k], builder)) {
                cut(builder, heights, p, piece, z, spiral_ ? zAbove : z, spiral_ && last);
            }
            zAbove = z;
        }
        run.progress(1);
        return builder.finish();
    }

protected:
    // The runs between rapids, grouped by their level so that the shared
    // ordering keeps the levels from the top down.
    std::vector<cam::Cut> cutsOf(const StrategyJob&, cam::Toolpath& passes) override {
        std::vector<cam::Cut> cuts = cutsBetweenRapids(passes);
        for (cam::Cut& cut : cuts) {
            double z = cut.passes.front().moves.front().end.z;
            for (const cam::Pass& pass : cut.passes) {
                if (pass.kind == cam::kCutting) {
                    z = pass.moves.front().end.z;
                    break;
                }
            }
            auto nearest = std::min_element(levels_.begin(), levels_.end(), [z](double a, double b) {
                return std::fabs(a - z) < std::fabs(b - z);
            });
            cut.group = nearest == levels_.end() ? 0 : static_cast<int>(nearest - levels_.begin());
        }
        return cuts;
    }

private:
    // The pieces in the order nearest next start, closed loops turned to start
    // nearest the end of the one before.
    static std::vector<Piece> nearestFirst(std::vector<Piece>& pieces, const cam::PathBuilder& builder) {
        std::vector<Piece> ordered;
        Vector2D here(builder.getPosition().x, builder.getPosition().y);
        std::vector<bool> done(pieces.size(), false);
        for (size_t left = pieces.size(); left > 0; --left) {
            size_t pick = 0, start = 0;
            double best = HUGE_VAL;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (done[i]) {
                    continue;
                }
                const auto& points = pieces[i].points;
                size_t candidates = pieces[i].closed ? points.size() : 1;
                for (size_t j = 0; j < candidates; ++j) {
                    double d = distance(points[j], here);
                    if (d < best) {
                        best = d, pick = i, start = j;
                    }
                }
            }
            done[pick] = true;
            Piece piece = std::move(pieces[pick]);
            std::rotate(piece.points.begin(), piece.points.begin() + static_cast<std::ptrdiff_t>(start),
                        piece.points.end());
            here = piece.closed ? piece.points.front() : piece.points.back();
            ordered.push_back(std::move(piece));
        }
        return ordered;
    }

    // One loop or open piece at z, started at zStart (above z on the spiral:
    // the loop then descends along its length); `finish` adds a flat lap.
    static void cut(cam::PathBuilder& builder, const cam::HeightMap& heights, const StrategyParameters& p,
                    const Piece& piece, double z, double zStart, bool finish) {
        const auto& points = piece.points;
        if (points.size() < 2) {
            return;
        }
        if (!piece.closed) {
            zStart = z;
        }
        // The top level of a hill: the part inside the loop does not reach the
        // level above, so the descent starts from the hilltop, not out of the
        // air above it.
        const bool raisedInside = (cam::ringArea(points) > 0) == (p.millingType == 1);
        if (zStart > z && raisedInside) {
            zStart = std::max(std::min(zStart, heights.highestInside(points)), z);
        }
        std::vector<cam::Move> descent;
        if (zStart > z) {
            descent =
                descend(heights, points, p.millingType == 1, z, zStart, 2 * p.cutterRadius, p.tolerance);
        }
        Vector3D start =
            descent.empty() ? Vector3D(points.front().x, points.front().y, z) : descent.front().end;
        const Vector3D& at = builder.getPosition();
        Vector2D here(at.x, at.y), to(start.x, start.y);
        bool stayDown = builder.hasStarted() && !builder.isUp() && std::fabs(at.z - start.z) <= p.tolerance &&
                        distance(here, to) <= std::max(p.maxStaydownDistance, 2 * p.cutterRadius) &&
                        heights.highestAlong(here, to) <= start.z + p.tolerance;
        if (stayDown) {
            builder.lineTo(cam::kTransition, start);
        } else {
            builder.retract();
            builder.approach(start);
            builder.lineTo(cam::kLeadIn, start);
        }
        if (!piece.closed) {
            builder.add(cam::kCutting, cam::pathToMoves(points, z, p.tolerance));
            return;
        }
        if (!descent.empty()) {
            descent.erase(descent.begin());
            builder.add(cam::kCutting, descent);
            if (!finish) {
                return;
            }
        }
        builder.add(cam::kCutting, cam::ringToMoves(points, 0, z, p.tolerance));
    }

    // The way down along a loop of level z from zStart: the height falls with
    // the length walked, and each point moves from the loop up the part's
    // side to where the part stands at that height, so that the tool keeps
    // touching it. Where the part within `reach` of the loop does not rise
    // that high (a shoulder or a saddle), the tool rides over its highest
    // point there, and the way goes on no higher: it never leaves the part
    // nor climbs back. Where the straight move between two points would pass
    // over the part by more than the tolerance (the points' ways up cross at
    // a corner of the raised side), a point climbed from between them is put
    // in. The first move is the start; the last ends on the loop's start at z.
    static std::vector<cam::Move> descend(const cam::HeightMap& heights, const std::vector<Vector2D>& points,
                                          bool raisedOnLeft, double z, double zStart, double reach,
                                          double tolerance) {
        struct Station {
            Vector2D q;
            Vector2D up;  // towards the raised side; zero at the end
            double target;
            Vector3D point;
        };
        auto climbed = [&](const Vector2D& q, const Vector2D& up, double target) {
            return up.x == 0 && up.y == 0 ? Vector3D(q.x, q.y, z) : heights.climb(q, up, target, reach);
        };
        std::vector<cam::Move> moves;
        // A move that stays over the part by more than the tolerance, where no
        // point climbed from between its ends mends it: points along it at
        // half the grid's spacing are set on the part, down into a groove or
        // up over a ridge the move would cross, so that the tool keeps
        // touching it.
        auto drape = [&](const Vector3D& a, const Vector3D& b) {
            const double step = std::max(heights.getSpacing() / 2, tolerance);
            const int count = static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step));
            for (int k = 1; k < count; ++k) {
                Vector3D p = a + (b - a) * (static_cast<double>(k) / count);
                const double h = heights.heightAt(p.x, p.y);
                if (h > heights.getFloor()) {
                    p.z = h;
                }
                moves.push_back({cam::kLine, p, {}});
            }
        };
        auto between = [&](auto&& self, const Station& a, const Station& b, int depth) -> void {
            Vector2D up = b.up.x == 0 && b.up.y == 0 ? a.up : a.up + b.up;
            double length = std::hypot(up.x, up.y);
            // Over the part by more than the tolerance somewhere along it and a
            // tolerance towards the raised side (a tool beside a steep wall
            // touches it), looked at every half grid spacing.
            const Vector2D side = length > 0 ? up / length : Vector2D(0, 0);
            const double step = std::max(heights.getSpacing() / 2, tolerance);
            const int count = std::max(
                2,
                static_cast<int>(std::ceil(std::hypot(b.point.x - a.point.x, b.point.y - a.point.y) / step)));
            bool over = false;
            for (int k = 1; k < count && !over; ++k) {
                const Vector3D m = a.point + (b.point - a.point) * (static_cast<double>(k) / count);
                over = heights.heightAt(m.x, m.y) < m.z - tolerance &&
                       heights.heightAt(m.x + side.x * tolerance, m.y + side.y * tolerance) < m.z - tolerance;
            }
            if (!over) {
                return;
            }
            if (depth >= kMostDescentSplits || !(length > 0)) {
                drape(a.point, b.point);
                return;
            }
            up = side;
            Station middle{(a.q + b.q) * 0.5, up, (a.point.z + b.point.z) / 2, {}};
            middle.point = climbed(middle.q, middle.up, middle.target);
            // A point that falls beside the move (the ways up fan out at a
            // corner) would only zig-zag, one below the move's end would make
            // the way climb back: the move is draped on the part instead.
            Vector2D ab(b.point.x - a.point.x, b.point.y - a.point.y);
            Vector2D am(middle.point.x - a.point.x, middle.point.y - a.point.y);
            double span = ab.x * ab.x + ab.y * ab.y;
            double t = span > 0 ? (am.x * ab.x + am.y * ab.y) / span : -1;
            if (middle.point.z < b.point.z || !(t > 0 && t < 1) ||
                std::fabs(am.x * ab.y - am.y * ab.x) > span / 2) {
                drape(a.point, b.point);
                return;
            }
            self(self, a, middle, depth + 1);
            moves.push_back({cam::kLine, middle.point, {}});
            self(self, middle, b, depth + 1);
        };

        const size_t n = points.size();
        double total = 0;
        for (size_t i = 0; i < n; ++i) {
            total += distance(points[i], points[(i + 1) % n]);
        }
        moves.reserve(n + 1);
        double walked = 0;
        double lowest = zStart;
        Station previous{};
        for (size_t i = 0; i <= n; ++i) {
            const Vector2D& q = points[i % n];
            if (i > 0) {
                walked += distance(points[i - 1], q);
            }
            Station station{q, Vector2D(0, 0), z, Vector3D(q.x, q.y, z)};
            if (i < n && total > 0) {
                station.target = std::min(zStart - (zStart - z) * walked / total, lowest);
                // Towards the raised side: the loop's normal at the point.
                Vector2D along = points[(i + 1) % n] - points[(i + n - 1) % n];
                double length = std::hypot(along.x, along.y);
                if (length > 0) {
                    Vector2D side(-along.y / length, along.x / length);
                    station.up = raisedOnLeft ? side : -side;
                    station.point = climbed(q, station.up, station.target);
                    lowest = std::max(std::min(lowest, station.point.z), z);
                }
            }
            if (i > 0) {
                between(between, previous, station, 0);
            }
            moves.push_back({cam::kLine, station.point, {}});
            previous = station;
        }
        return moves;
    }

    // Points put in between two of a descent at most this many halvings deep.
    static constexpr int kMostDescentSplits = 4;

    bool spiral_;
    std::vector<double> levels_;
};

const bool registered =
    registerStrategy(4, [] { return std::unique_ptr<Strategy>(std::make_unique<ZLevel>(false)); }) &&
    registerStrategy(26, [] { return std::unique_ptr<Strategy>(std::make_unique<ZLevel>(true)); });

}  // namespace

}  // namespace xqk
