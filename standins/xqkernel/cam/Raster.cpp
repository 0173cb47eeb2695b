/*
 * Computes raster toolpaths over a part, either following the drop-cutter surface or clearing
 * material in flat Z levels. Layout checks the parameters and yields parallel lines with their
 * spans; a Sampler turns a span into a height profile, and runsWhere cuts that profile down to the
 * stretches a height test accepts. Lines are sampled on workers, each call filling its own slot,
 * and the results are then joined in line order, by Linker for finishing and directly through a
 * PathBuilder for roughing. Layout refers to the cutter and the parameters, and its samplers point
 * back to it, so these must outlive their users.
 */
#include "standins/xqkernel/cam/Raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "geometry/Math.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Offsetting.h"
#include "standins/xqkernel/cam/Parallel.h"
#include "standins/xqkernel/cam/Thinning.h"

namespace xqk::cam {

namespace {

// A point of a profile along a line: distance u and tip height z.
struct Sample {
    double u;
    double z;
};

using Profile = std::vector<Sample>;

// The rotated frame of the lines: u along them, v across.
struct Frame {
    // c and s are the cosine and sine of the line angle. world() rotates by that angle and u() and
    // v() rotate back, so the three must change together: with c = 0 and s = 1, world(5, 2) is
    // (-2, 5), and u and v of that point are 5 and 2 again.
    double c;
    double s;
    Vector2D world(double u, double v) const { return Vector2D(u * c - v * s, u * s + v * c); }
    double u(double x, double y) const { return x * c + y * s; }
    double v(double x, double y) const { return -x * s + y * c; }
};

// An empty stop test counts as no request and is not called.
bool stopRequested(const StopTest& stop) { return stop && stop(); }

// Distance of m from the straight line through a and b, as cross product over length: a (0, 0), b
// (4, 3) and m (2, 2) give |4 * 2 - 3 * 2| / 5 = 0.4. When a and b coincide there is no line, so
// the distance from a is taken.
double deviation(const Sample& a, const Sample& b, const Sample& m) {
    double du = b.u - a.u, dz = b.z - a.z;
    double l = std::hypot(du, dz);
    if (l <= 0) {
        return std::hypot(m.u - a.u, m.z - a.z);
    }
    return std::fabs(du * (m.z - a.z) - dz * (m.u - a.u)) / l;
}

// Samples the tip height along [u0, u1] so that the polyline through the
// samples stays within the tolerance of the heights between them (checked at
// the middle and the quarters of every span, spans halved down to a floor).
class Sampler {
public:
    // The floor for halving is a quarter of the tolerance. At a vertical step in the height no
    // amount of halving brings the middle onto the chord, so this floor is what ends the recursion
    // there. firstStep must be positive, as sample() divides by it.
    Sampler(std::function<double(double)> height, double tolerance, double firstStep)
        : height_(std::move(height)), tolerance_(tolerance), firstStep_(firstStep), minStep_(tolerance / 4) {}

    // The profile runs in ascending u and includes both ends. Even an empty range (u0 == u1) gives
    // two samples, because at least one span is made; tryStayDown needs that second sample.
    Profile sample(double u0, double u1) const {
        Profile out;
        int count = std::max(1, static_cast<int>(std::ceil((u1 - u0) / firstStep_)));
        Sample a{u0, height_(u0)};
        out.push_back(a);
        for (int k = 1; k <= count; ++k) {
            // The last sample takes u1 itself, since the interpolated value can be off by rounding
            // and the profile would then miss the exact end of its span.
            double u = k == count ? u1 : u0 + (u1 - u0) * k / count;
            Sample b{u, height_(u)};
            refine(a, b, out, 0);
            out.push_back(b);
            a = b;
        }
        return out;
    }

    double height(double u) const { return height_(u); }

private:
    // Appends only the samples between a and b, first those of the left half, then the middle,
    // then those of the right half, which keeps u ascending. The caller pushes a and b themselves;
    // pushing them here would double them.
    void refine(const Sample& a, const Sample& b, Profile& out, int depth) const {
        if (b.u - a.u <= minStep_ || depth > 60) {
            return;
        }
        double h = b.u - a.u;
        Sample m{a.u + h / 2, height_(a.u + h / 2)};
        bool fine = deviation(a, b, m) <= tolerance_;
        // An S-shaped stretch can meet its chord right at the middle, so a middle that fits proves
        // little and the quarters are tested too. Spans already near the floor are spared the two
        // extra height queries.
        if (fine && h > 2 * minStep_) {
            Sample q1{a.u + h / 4, height_(a.u + h / 4)};
            Sample q3{a.u + 3 * h / 4, height_(a.u + 3 * h / 4)};
            fine = deviation(a, b, q1) <= tolerance_ && deviation(a, b, q3) <= tolerance_;
        }
        if (fine) {
            return;
        }
        refine(a, m, out, depth + 1);
        out.push_back(m);
        refine(m, b, out, depth + 1);
    }

    std::function<double(double)> height_;
    double tolerance_;
    double firstStep_;
    double minStep_;
};

// The point where the height crosses `limit` between an inside and an outside
// sample, found by bisection; the answer lies on the inside.
Sample crossing(const Sampler& sampler, Sample inside, Sample outside,
                const std::function<bool(double)>& isIn, double tolerance) {
    // `inside` is only ever replaced by a sample that passes the test, so the result passes if the
    // given one did. With a tolerance of 0.01 the bracket has to shrink to 0.000625, which takes
    // 10 halvings from a width of 0.5; the cap of 60 ends the loop in any case.
    for (int k = 0; k < 60 && std::fabs(outside.u - inside.u) > tolerance / 16; ++k) {
        double u = (inside.u + outside.u) / 2;
        Sample m{u, sampler.height(u)};
        (isIn(m.z) ? inside : outside) = m;
    }
    return inside;
}

// Runs of the profile whose heights pass the test, with exact ends.
std::vector<Profile> runsWhere(const Sampler& sampler, const Profile& profile,
                               const std::function<bool(double)>& isIn, double tolerance) {
    std::vector<Profile> runs;
    Profile run;
    for (size_t k = 0; k < profile.size(); ++k) {
        const Sample& s = profile[k];
        bool in = isIn(s.z);
        if (in) {
            // No open run at k > 0 means that the sample before lay outside, so the run begins at
            // the crossing between the two. At k = 0 there is nothing before, and the run begins
            // at the end of the span.
            if (run.empty() && k > 0) {
                run.push_back(crossing(sampler, s, profile[k - 1], isIn, tolerance));
            }
            // The crossing can be s itself when no middle passed the test; adding it again would
            // give the run a segment of zero length.
            if (run.empty() || run.back().u != s.u) {
                run.push_back(s);
            }
        } else if (!run.empty()) {
            Sample end = crossing(sampler, run.back(), s, isIn, tolerance);
            if (end.u != run.back().u) {
                run.push_back(end);
            }
            runs.push_back(std::move(run));
            run.clear();
        }
    }
    if (!run.empty()) {
        runs.push_back(std::move(run));
    }
    return runs;
}

// A stretch [first, second] of a line.
using Span = std::pair<double, double>;

// Reads the front and back of each run, so no run may be empty; runsWhere stores only runs with at
// least one sample.
std::vector<Span> spansOf(const std::vector<Profile>& runs) {
    std::vector<Span> out;
    for (const Profile& run : runs) {
        out.emplace_back(run.front().u, run.back().u);
    }
    return out;
}

// Where both lists of ordered, disjoint spans cover the line.
std::vector<Span> intersection(const std::vector<Span>& a, const std::vector<Span>& b) {
    // Walks both lists at once and drops whichever span ends first, as nothing later in the other
    // list can reach it. [0, 5], [8, 10] against [3, 9] gives [3, 5], then [8, 9]. Spans that
    // merely touch give nothing, because hi must exceed lo.
    std::vector<Span> out;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        double lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
        if (hi > lo) {
            out.emplace_back(lo, hi);
        }
        (a[i].second < b[j].second ? i : j)++;
    }
    return out;
}

// One raster line: its fixed v in the rotated frame and the stretches of u to work on, in
// ascending order. A line may have no spans at all.
struct Line {
    double v;
    std::vector<std::pair<double, double>> spans;
};

// Validates the parameters and lays out the lines with their spans inside the
// boundaries (or the part's box).
class Layout {
public:
    // Roughing (`overStock`) lays its lines over the stock's box too.
    Layout(const DropCutter& cutter, const RasterParameters& p, bool overStock) : cutter_(cutter), p_(p) {
        auto finite = [](double v) { return std::isfinite(v); };
        // Written as a negated comparison so that NaN, which fails every comparison, is refused as
        // well.
        if (!(p.tolerance > 0) || !finite(p.tolerance)) {
            throw std::invalid_argument("The tolerance must be positive.");
        }
        if (!(p.stepover > 0) || !finite(p.stepover)) {
            throw std::invalid_argument("The stepover must be positive.");
        }
        if (!finite(p.angleDegrees) || !finite(p.boundaryOffset) || !finite(p.topZ) || !finite(p.bottomZ)) {
            throw std::invalid_argument("The angle, boundary offset and depth limits must be finite.");
        }
        double angle = p.angleDegrees / Math::DEGREES_PER_RADIAN;
        frame_ = {std::cos(angle), std::sin(angle)};
        const MeshIndex& mesh = cutter.getMesh();
        // Height used where the tool touches nothing. A bottomZ below the mesh lowers it: with the
        // mesh bottom at 0 and bottomZ at -5 it is -5, which is within the limits. With bottomZ at
        // 2 it stays 0, so finishing leaves out the places beside the part.
        floor_ = mesh.getMinimum().z;
        if (p.depthLimits) {
            floor_ = std::min(floor_, p.bottomZ);
        }
        std::vector<Vector2D> corners;
        if (!p.boundaries.empty()) {
            Offsetting offsetting(p.tolerance);
            std::vector<Ring> rings;
            for (const auto& boundary : p.boundaries) {
                Ring ring;
                for (const Vector3D& point : boundary) {
                    ring.emplace_back(point.x, point.y);
                }
                rings.push_back(std::move(ring));
            }
            // A negative offset can shrink the boundaries to nothing. The corners then stay empty
            // and no lines are laid out, instead of falling back to the box of the part.
            boundary_ = offsetting.offset(rings, p.boundaryOffset);
            for (const Ring& ring : boundary_) {
                corners.insert(corners.end(), ring.begin(), ring.end());
            }
        } else {
            for (const MeshIndex* box : {&mesh, p.stock && overStock ? &p.stock->getMesh() : nullptr}) {
                if (box && !box->isEmpty()) {
                    const Vector3D& lo = box->getMinimum();
                    const Vector3D& hi = box->getMaximum();
                    corners.insert(corners.end(), {Vector2D(lo.x, lo.y), Vector2D(hi.x, lo.y),
                                                   Vector2D(hi.x, hi.y), Vector2D(lo.x, hi.y)});
                }
            }
        }
        if (corners.empty()) {
            return;
        }
        // The extents are taken in the rotated frame, so at a slanted angle the lines over a box
        // also run past its sides, into the corners of the rotated rectangle round it.
        double u0 = Math::getInfinity(), u1 = -u0, v0 = u0, v1 = -u0;
        for (const Vector2D& c : corners) {
            u0 = std::min(u0, frame_.u(c.x, c.y));
            u1 = std::max(u1, frame_.u(c.x, c.y));
            v0 = std::min(v0, frame_.v(c.x, c.y));
            v1 = std::max(v1, frame_.v(c.x, c.y));
        }
        // The 1e-9 makes up for quotients that fall just short: 0.3 / 0.1 comes out a little under
        // 3 and would lose a line. The limit is tested while the count is still a double, before
        // the cast to int could overflow.
        double count = std::floor((v1 - v0) / p.stepover + 1e-9);
        if (count > 1e6) {
            throw std::invalid_argument("The stepover is too small for the part.");
        }
        std::vector<double> vs;
        for (int k = 0; k <= static_cast<int>(count); ++k) {
            vs.push_back(v0 + k * p.stepover);
        }
        // Adds a line on the far edge when the stepover doesn't end there: a width of 10 with a
        // stepover of 3 gives lines at 0, 3, 6 and 9, and then one at 10. A remainder within the
        // tolerance gets no line of its own.
        if (v1 - vs.back() > p.tolerance) {
            vs.push_back(v1);
        }
        for (double v : vs) {
            Line line{v, {}};
            if (boundary_.empty()) {
                line.spans.push_back({u0, u1});
            } else {
                std::vector<double> cuts;
                for (const Ring& ring : boundary_) {
                    for (size_t i = 0, n = ring.size(); i < n; ++i) {
                        const Vector2D& a = ring[i];
                        const Vector2D& b = ring[(i + 1) % n];
                        double va = frame_.v(a.x, a.y), vb = frame_.v(b.x, b.y);
                        // Counts an edge only when its ends lie on different sides, a point
                        // exactly on the line belonging to the lower side. A vertex on the line is
                        // thus cut once where the ring passes through and twice or not at all
                        // where it turns back, which keeps the number of cuts even. It also rules
                        // out va == vb, so the division below is defined.
                        if ((va > v) != (vb > v)) {
                            double t = (v - va) / (vb - va);
                            cuts.push_back(frame_.u(a.x, a.y) +
                                           t * (frame_.u(b.x, b.y) - frame_.u(a.x, a.y)));
                        }
                    }
                }
                std::sort(cuts.begin(), cuts.end());
                // Sorted cuts alternate between entering and leaving, which is the even-odd rule:
                // cuts at 1, 4, 6 and 9 give the spans [1, 4] and [6, 9], with an island between 4
                // and 6.
                for (size_t k = 0; k + 1 < cuts.size(); k += 2) {
                    line.spans.push_back({cuts[k], cuts[k + 1]});
                }
            }
            lines_.push_back(std::move(line));
        }
    }

    const std::vector<Line>& getLines() const { return lines_; }
    const Frame& getFrame() const { return frame_; }

    // Tip height at a point; the floor where the mesh is out of reach.
    double height(const Vector2D& p) const {
        double z = cutter_.getTipZ(p.x, p.y);
        return z == kNoContact ? floor_ : z;
    }

    Sampler lineSampler(double v) const {
        // Sampling gets half the tolerance, because thinning in parallelFinishing spends the other
        // half.
        return Sampler([this, v](double u) { return height(frame_.world(u, v)); }, p_.tolerance / 2,
                       lineStep());
    }

    // The stock's tip height along line v; `floor` where none lies under the tool.
    Sampler stockSampler(double v, double floor) const {
        // Reads p_.stock without a test, so it may only be used when a stock is given.
        return Sampler(
            [this, v, floor](double u) {
                Vector2D w = frame_.world(u, v);
                double z = p_.stock->getTipZ(w.x, w.y);
                return z == kNoContact ? floor : z;
            },
            p_.tolerance / 2, lineStep());
    }

    // Samples of a straight XY move, u running over its length.
    Profile sampleBetween(const Vector2D& a, const Vector2D& b) const {
        Vector2D d = b - a;
        double length = std::hypot(d.x, d.y);
        Sampler sampler(
            [this, a, d, length](double u) { return height(a + d * (length > 0 ? u / length : 0)); },
            p_.tolerance / 2, std::max(cutter_.getReach() / 4, p_.tolerance));
        return sampler.sample(0, length);
    }

    // Points of a profile of line v in the world.
    std::vector<Vector3D> toWorld(const Profile& profile, double v, bool reversed) const {
        std::vector<Vector3D> out;
        for (const Sample& s : profile) {
            Vector2D w = frame_.world(s.u, v);
            out.emplace_back(w.x, w.y, s.z);
        }
        if (reversed) {
            std::reverse(out.begin(), out.end());
        }
        return out;
    }

    bool reversed(size_t line) const {
        switch (p_.direction) {
            case RasterDirection::kForward:
                return false;
            case RasterDirection::kReverse:
                return true;
            default:
                // Odd lines run backwards. The index counts lines without spans too, so the
                // direction of a line doesn't depend on what was cut before it.
                return line % 2 == 1;
        }
    }

    bool withinLimits(double z) const {
        return !p_.depthLimits || (z <= p_.topZ + 1e-12 && z >= p_.bottomZ - 1e-12);
    }

    double getTop() const { return cutter_.getMesh().getMaximum().z; }

private:
    // A chord of length L over a circle of radius R stands off by about L * L / (8 * R), so this
    // is the chord that keeps within the tolerance on a circle as large as the reach. Tolerance
    // 0.01 and reach 5 give 0.63, between the bounds 0.04 and 2.5. The upper bound is never below
    // the lower one, as std::clamp requires.
    double lineStep() const {
        return std::clamp(std::sqrt(8 * p_.tolerance * cutter_.getReach()), 4 * p_.tolerance,
                          std::max(cutter_.getReach() / 2, 4 * p_.tolerance));
    }

    const DropCutter& cutter_;
    const RasterParameters& p_;
    Frame frame_{1, 0};
    double floor_ = 0;
    std::vector<Ring> boundary_;
    std::vector<Line> lines_;
};

// Runs work(i) for every i < count on the workers; false when stopped.
bool forEachLine(size_t count, const StopTest& stop, const std::function<void(size_t)>& work) {
    return parallelFor(count, work, stop);
}

// Callers pass from = 1 when the tool already stands on the first point, to avoid a move of zero
// length.
std::vector<Move> lines(const std::vector<Vector3D>& points, size_t from = 0) {
    std::vector<Move> moves;
    for (size_t k = from; k < points.size(); ++k) {
        moves.push_back({kLine, points[k], {}});
    }
    return moves;
}

// Links finishing cuts: leads where they stay clear of the part, moves on
// the surface between close cuts, lifts otherwise.
class Linker {
public:
    Linker(const Layout& layout, const RasterParameters& p, double top)
        : layout_(layout), p_(p), builder_(p.heights, top, p.stock) {}

    // Either way in, the tool stands on the first point of the cut before the cutting moves are
    // added, which is why these start from the second. previous_ may change only after leadOut(),
    // which takes its direction from the cut just finished.
    void add(const std::vector<Vector3D>& cut) {
        if (cut.empty()) {
            return;
        }
        if (builder_.hasStarted() && !builder_.isUp() && tryStayDown(cut.front())) {
            builder_.add(kCutting, lines(cut, 1));
            previous_ = cut;
            return;
        }
        if (builder_.hasStarted() && !builder_.isUp()) {
            leadOut();
            builder_.retract();
        }
        std::vector<Vector3D> lead = leadIn(cut);
        builder_.approach(lead.front());
        builder_.add(kLeadIn, lines(lead));
        builder_.add(kCutting, lines(cut, 1));
        previous_ = cut;
    }

    Toolpath finish() {
        if (builder_.hasStarted() && !builder_.isUp()) {
            leadOut();
        }
        return builder_.finish();
    }

private:
    bool tryStayDown(const Vector3D& to) {
        const Vector3D& from = builder_.getPosition();
        Vector2D a(from.x, from.y), b(to.x, to.y);
        Vector2D d = b - a;
        if (p_.maxStaydown <= 0 || std::hypot(d.x, d.y) > p_.maxStaydown) {
            return false;
        }
        Profile path = layout_.sampleBetween(a, b);
        // The moves are collected first and reach the builder only once every height is within the
        // limits, so answering false leaves the path as it was and add() can still lift from
        // there.
        std::vector<Move> moves;
        double length = std::hypot(d.x, d.y);
        for (size_t k = 1; k < path.size(); ++k) {
            if (!layout_.withinLimits(path[k].z)) {
                return false;
            }
            Vector2D w = a + d * (length > 0 ? path[k].u / length : 0);
            moves.push_back({kLine, Vector3D(w.x, w.y, path[k].z), {}});
        }
        // Ends exactly on the first point of the next cut instead of the sampled height, which can
        // differ slightly after thinning. There is at least one move, since a profile has two
        // samples or more.
        moves.back().end = to;
        builder_.add(kTransition, moves);
        return true;
    }

    // Points of a lead ending (start = false) or starting at `at` along `along`.
    std::vector<Vector3D> lead(const Vector3D& at, const Vector2D& along, double radius, double length,
                               bool in) const {
        std::vector<Vector3D> points;
        double sign = in ? -1 : 1;
        if (radius > p_.tolerance) {
            // The step is chosen so that a chord leaves the arc by at most half the tolerance.
            // Radius 2 and tolerance 0.01 give a step of about 0.141, so the quarter circle takes
            // 12 pieces.
            double step = 2 * std::acos(std::max(-1.0, 1 - p_.tolerance / (2 * radius)));
            int count = std::max(2, static_cast<int>(std::ceil(Math::getHalfPi() / step)));
            for (int k = 0; k <= count; ++k) {
                double t = Math::getHalfPi() * k / count;
                points.emplace_back(at.x + sign * radius * std::sin(t) * along.x,
                                    at.y + sign * radius * std::sin(t) * along.y,
                                    at.z + radius * (1 - std::cos(t)));
            }
        } else if (length > p_.tolerance) {
            points.push_back(at);
            points.emplace_back(at.x + sign * length * along.x, at.y + sign * length * along.y, at.z);
        } else {
            return {at};
        }
        for (const Vector3D& point : points) {
            if (point.z < layout_.height(Vector2D(point.x, point.y)) - p_.tolerance) {
                return {at};  // the lead would cut the part
            }
        }
        // A lead-in is travelled toward the cut, so the order is turned round and `at` comes last.
        if (in) {
            std::reverse(points.begin(), points.end());
        }
        return points;
    }

    static Vector2D direction(const Vector3D& a, const Vector3D& b) {
        Vector2D d(b.x - a.x, b.y - a.y);
        double l = std::hypot(d.x, d.y);
        return l > 0 ? d * (1 / l) : Vector2D(1, 0);
    }

    std::vector<Vector3D> leadIn(const std::vector<Vector3D>& cut) const {
        Vector2D along = cut.size() > 1 ? direction(cut.front(), cut.back()) : Vector2D(1, 0);
        return lead(cut.front(), along, p_.leadInRadius, p_.leadInLength, true);
    }

    // Must run before the retract, as it starts from the current position of the builder. A cut of
    // a single point has no direction to leave along and gets no lead.
    void leadOut() {
        if (previous_.size() < 2) {
            return;
        }
        Vector2D along = direction(previous_.front(), previous_.back());
        std::vector<Vector3D> points =
            lead(builder_.getPosition(), along, p_.leadOutRadius, p_.leadOutLength, false);
        builder_.add(kLeadOut, lines(points, 1));
    }

    const Layout& layout_;
    const RasterParameters& p_;
    PathBuilder builder_;
    std::vector<Vector3D> previous_;
};

}  // namespace

Toolpath parallelFinishing(const DropCutter& cutter, const RasterParameters& p, const StopTest& stop) {
    Layout layout(cutter, p, false);
    const auto& rasterLines = layout.getLines();
    std::vector<std::vector<std::vector<Vector3D>>> cuts(rasterLines.size());
    // Each call writes only to cuts[i], so the workers need no lock and the order of the lines
    // doesn't depend on which one finishes first.
    bool finished = forEachLine(rasterLines.size(), stop, [&](size_t i) {
        const Line& line = rasterLines[i];
        Sampler sampler = layout.lineSampler(line.v);
        bool reversed = layout.reversed(i);
        for (const auto& [u0, u1] : line.spans) {
            Profile profile = sampler.sample(u0, u1);
            for (const Profile& run : runsWhere(
                     sampler, profile, [&](double z) { return layout.withinLimits(z); }, p.tolerance)) {
                // toWorld turns the points within a cut for a reversed line; the list of cuts is
                // turned separately below. Both are needed for the cuts to follow one another in
                // the direction of travel.
                cuts[i].push_back(
                    layout.toWorld(thinPolyline(run, p.tolerance / 2, deviation), line.v, reversed));
            }
        }
        if (reversed) {
            std::reverse(cuts[i].begin(), cuts[i].end());
        }
    });
    if (!finished) {
        return {};
    }
    // The linker has to know the highest point before its first move, so all cuts are looked
    // through once before any is linked.
    double top = layout.getTop();
    for (const auto& line : cuts) {
        for (const auto& cut : line) {
            for (const Vector3D& point : cut) {
                top = std::max(top, point.z);
            }
        }
    }
    Linker linker(layout, p, top);
    for (const auto& line : cuts) {
        for (const auto& cut : line) {
            linker.add(cut);
        }
    }
    return linker.finish();
}

Toolpath parallelRoughing(const DropCutter& cutter, const RasterParameters& p, const StopTest& stop) {
    Layout layout(cutter, p, true);
    const auto& rasterLines = layout.getLines();
    // Each line's height profile once, for all levels.
    std::vector<std::vector<Profile>> profiles(rasterLines.size());
    bool finished = forEachLine(rasterLines.size(), stop, [&](size_t i) {
        Sampler sampler = layout.lineSampler(rasterLines[i].v);
        for (const auto& [u0, u1] : rasterLines[i].spans) {
            profiles[i].push_back(sampler.sample(u0, u1));
        }
    });
    if (!finished) {
        return {};
    }
    double highest = std::max(layout.getTop(), stockTop(p.stock)), lowest = Math::getInfinity();
    for (const auto& line : profiles) {
        for (const Profile& profile : line) {
            for (const Sample& s : profile) {
                highest = std::max(highest, s.z);
                lowest = std::min(lowest, s.z);
            }
        }
    }
    // Still infinite means that no line had a span, so there is nothing to cut.
    if (lowest == Math::getInfinity()) {
        return {};
    }
    // Limits only narrow the range of heights found: topZ = 50 over material that ends at 20
    // starts at 20, so no levels are spent on air.
    double top = p.depthLimits ? std::min(p.topZ, highest) : highest;
    double bottom = p.depthLimits ? std::max(p.bottomZ, lowest) : lowest;
    if (!(p.stepdown > 0) || !std::isfinite(p.stepdown)) {
        throw std::invalid_argument("The stepdown must be positive.");
    }
    // The stock's profiles along the same spans: a level is cut only where
    // the stock stands above it by more than the rest offset.
    double rest = std::max(p.restOffset, 0.0);
    std::vector<std::vector<Profile>> stockProfiles(p.stock ? rasterLines.size() : 0);
    finished = forEachLine(stockProfiles.size(), stop, [&](size_t i) {
        // Where no stock lies under the tool, the height is set one unit below the bottom, so it
        // fails the test h > z + rest at any level from the bottom up and nothing is cut there.
        Sampler sampler = layout.stockSampler(rasterLines[i].v, bottom - 1);
        for (const auto& [u0, u1] : rasterLines[i].spans) {
            stockProfiles[i].push_back(sampler.sample(u0, u1));
        }
    });
    if (!finished) {
        return {};
    }
    double angle = p.rampAngleDegrees / Math::DEGREES_PER_RADIAN;
    // A slope of 0 stands for plunging; angles outside 0 to 90 degrees end up there as well, which
    // keeps the division by the slope further down defined.
    double slope =
        p.entry == RasterEntry::kRamp && angle > 0 && angle < Math::getHalfPi() ? std::tan(angle) : 0;
    PathBuilder builder(p.heights, highest, p.stock);
    double zFrom = top;
    bool firstLevel = true;
    for (double z : levelsBetween(top, bottom, p.stepdown)) {
        if (stopRequested(stop)) {
            return {};
        }
        for (size_t i = 0; i < rasterLines.size(); ++i) {
            const Line& line = rasterLines[i];
            // Only used to find exact run ends by bisection; the profiles themselves are reused,
            // so a further level costs few height queries.
            Sampler sampler = layout.lineSampler(line.v);
            bool reversed = layout.reversed(i);
            std::vector<std::vector<Vector3D>> lineCuts;
            for (size_t k = 0; k < profiles[i].size(); ++k) {
                std::vector<Span> spans = spansOf(runsWhere(
                    sampler, profiles[i][k], [&](double h) { return h <= z; }, p.tolerance));
                if (p.stock) {
                    Sampler stockSampler = layout.stockSampler(line.v, bottom - 1);
                    // Both profiles were sampled over the same spans in the same order, so index k
                    // means the same stretch in each. What remains is where the surface lies at or
                    // below the level and the stock stands above it.
                    spans = intersection(spans, spansOf(runsWhere(
                                                    stockSampler, stockProfiles[i][k],
                                                    [&](double h) { return h > z + rest; }, p.tolerance)));
                }
                for (const auto& [u0, u1] : spans) {
                    Profile flat{{u0, z}, {u1, z}};
                    lineCuts.push_back(layout.toWorld(flat, line.v, reversed));
                }
            }
            if (reversed) {
                std::reverse(lineCuts.begin(), lineCuts.end());
            }
            for (const auto& cut : lineCuts) {
                const Vector3D& start = cut.front();
                const Vector3D& end = cut.back();
                if (builder.hasStarted() && !builder.isUp()) {
                    // Stay at the level when the straight way there is clear.
                    const Vector3D& from = builder.getPosition();
                    Vector2D a(from.x, from.y), b(start.x, start.y);
                    // The reach is at least two stepovers even when maxStaydown is 0, so that
                    // neighbouring lines can be joined at the level: a stepover of 3 allows moves
                    // up to 6 long.
                    bool clear = std::hypot(b.x - a.x, b.y - a.y) <= std::max(p.maxStaydown, 2 * p.stepover);
                    if (clear) {
                        for (const Sample& s : layout.sampleBetween(a, b)) {
                            clear = clear && s.z <= z + p.tolerance;
                        }
                    }
                    if (clear) {
                        builder.lineTo(kTransition, start);
                        builder.lineTo(kCutting, end);
                        continue;
                    }
                    builder.retract();
                }
                double drop = zFrom - z;
                double runLength = std::hypot(end.x - start.x, end.y - start.y);
                // Below the first level the one above was cut, but where the
                // stock stood less than the rest offset above it.
                builder.approach(Vector3D(start.x, start.y, zFrom), firstLevel ? HUGE_VAL : zFrom + rest);
                if (slope > 0 && drop > 0 && runLength > p.tolerance) {
                    // Forth and back along the cut, an even number of legs.
                    double needed = drop / slope;
                    double leg = std::min(needed, runLength);
                    int legs = static_cast<int>(std::ceil(needed / leg - 1e-9));
                    legs += legs % 2;
                    Vector3D far = start + (end - start) * (leg / runLength);
                    builder.lineTo(kLeadIn, Vector3D(start.x, start.y, zFrom));
                    std::vector<Move> ramp;
                    for (int k = 1; k <= legs; ++k) {
                        const Vector3D& at = k % 2 == 1 ? far : start;
                        ramp.push_back({kLine, Vector3D(at.x, at.y, zFrom - drop * k / legs), {}});
                    }
                    builder.add(kRamp, ramp);
                } else {
                    builder.lineTo(kLeadIn, start);
                }
                builder.lineTo(kCutting, end);
            }
        }
        // The next level is entered from this one, so its drop is the distance between the two
        // levels and not the distance from the top.
        zFrom = z;
        firstLevel = false;
    }
    return builder.finish();
}

}  // namespace xqk::cam
