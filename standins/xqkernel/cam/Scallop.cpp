#include "standins/xqkernel/cam/Scallop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Offsetting.h"
#include "standins/xqkernel/cam/Parallel.h"
#include "standins/xqkernel/cam/Thinning.h"

namespace xqk::cam {

namespace {

constexpr double kFar = std::numeric_limits<double>::infinity();
// Nodes of the distance grid at most: about fifty bytes each.
constexpr size_t kNodeLimit = 2u << 20;
// Grid cells per stepover, so that a pass's crossings are found cell by cell.
constexpr double kCellsPerStep = 8;
// The shortest step the bending of the centre surface may ask for, as a
// part of the stepover: only spans from here to the stepover are measured.
constexpr double kShortestStep = 0.8;
// Rounds of the passes that fill what the offsets left between them.
constexpr int kFillRounds = 8;

struct Nearest {
    double distance = kFar;
    Vector3D point;
};

Nearest nearestOnSegment(const Vector3D& p, const Vector3D& a, const Vector3D& b) {
    Vector3D ab = b - a;
    double squared = ab.getSquaredLength();
    double t = squared > 0 ? std::clamp((p - a).dot(ab) / squared, 0.0, 1.0) : 0.0;
    Vector3D q = a + ab * t;
    return {(p - q).getLength(), q};
}

// The cusp two balls of `radius` leave over a plane when their centres are `span` apart.
double flatCusp(double radius, double span) {
    return radius - std::sqrt(std::max(radius * radius - span * span / 4, 0.0));
}

// The span whose cusp over a plane is `cusp`.
double spanOfCusp(double radius, double cusp) {
    double below = radius - std::min(cusp, radius);
    return 2 * std::sqrt(std::max(radius * radius - below * below, 0.0));
}

struct Chain {
    std::vector<Vector3D> centres;
    bool closed = false;
};

// A range of grid cells: first and last column and row.
struct Cells {
    int i0 = 0, j0 = 0, i1 = -1, j1 = -1;
};

class ScallopField {
public:
    ScallopField(const DropCutter& cutter, const ScallopParameters& p, const StopTest& stop)
        : cutter_(cutter), p_(p), stop_(stop), step_(p.stepover), band_(1.5 * p.stepover) {
        const MeshIndex& mesh = cutter.getMesh();
        lo_ = Vector2D(mesh.getMinimum().x, mesh.getMinimum().y);
        hi_ = Vector2D(mesh.getMaximum().x, mesh.getMaximum().y);
        double w = hi_.x - lo_.x, h = hi_.y - lo_.y;
        spacing_ = step_ / kCellsPerStep;
        auto count = [&](double s) { return (std::ceil(w / s) + 1) * (std::ceil(h / s) + 1); };
        if (count(spacing_) > static_cast<double>(kNodeLimit)) {
            spacing_ = std::sqrt(std::max(w * h, 1e-12) / static_cast<double>(kNodeLimit)) * 1.05;
            while (count(spacing_) > static_cast<double>(kNodeLimit)) {
                spacing_ *= 1.05;
            }
        }
        // A node beyond the box on each side, so that every edge of the area
        // lies between a covered node and one that is not.
        columns_ = static_cast<int>(std::ceil(w / spacing_)) + 3;
        rows_ = static_cast<int>(std::ceil(h / spacing_)) + 3;
        origin_ = Vector2D((lo_.x + hi_.x - (columns_ - 1) * spacing_) / 2,
                           (lo_.y + hi_.y - (rows_ - 1) * spacing_) / 2);
        const size_t nodes = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
        centre_.assign(nodes, Vector3D());
        valid_.assign(nodes, 0);
        distance_.assign(nodes, kFar);
        value_.assign(nodes, kFar);
        nearest_.assign(nodes, Vector3D());
        stamp_.assign(nodes, 0);
        bucketSize_ = band_;
        bucketColumns_ = static_cast<int>(std::ceil((columns_ - 1) * spacing_ / bucketSize_)) + 1;
        bucketRows_ = static_cast<int>(std::ceil((rows_ - 1) * spacing_ / bucketSize_)) + 1;
        buckets_.resize(static_cast<size_t>(bucketColumns_) * static_cast<size_t>(bucketRows_));
    }

    // Drops the cutter on every node; false when stopped.
    bool build() {
        return parallelFor(
            static_cast<size_t>(rows_),
            [&](size_t j) {
                for (int i = 0; i < columns_; ++i) {
                    size_t n = index(i, static_cast<int>(j));
                    Vector3D c;
                    if (centreAt(at(i, static_cast<int>(j)), c)) {
                        centre_[n] = c;
                        valid_[n] = 1;
                    }
                }
            },
            stop_);
    }

    bool stopped() const { return stop_ && stop_(); }
    // Whether some point of the chain lies beyond `margin` from every pass
    // made: a chain that does not adds nothing, and its ring would come back
    // unchanged.
    bool advances(const Chain& chain, double margin) const {
        return std::any_of(chain.centres.begin(), chain.centres.end(),
                           [&](const Vector3D& c) { return nearestPass(c).distance > margin; });
    }

    // The edge of the covered area as the start of the offsets: found between
    // each covered node and its uncovered neighbours.
    bool seedEdge() {
        std::vector<std::pair<Vector3D, Vector3D>> seeds;
        const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
        for (int j = 0; j < rows_; ++j) {
            for (int i = 0; i < columns_; ++i) {
                if (!valid(i, j)) {
                    continue;
                }
                for (int k = 0; k < 4; ++k) {
                    if (valid(i + di[k], j + dj[k])) {
                        continue;
                    }
                    Vector3D last = centre_[index(i, j)];
                    double in = 0, out = 1;
                    for (int step = 0; step < 12; ++step) {
                        double t = (in + out) / 2;
                        Vector3D c;
                        if (centreAt(at(i, j) + Vector2D(di[k], dj[k]) * (t * spacing_), c)) {
                            in = t;
                            last = c;
                        } else {
                            out = t;
                        }
                    }
                    seeds.emplace_back(last, last);
                }
            }
        }
        return addSegments(seeds, false);
    }

    // Adds the chains' centres as passes: the distances and cusp spans of the
    // nodes near them follow.
    bool addChains(const std::vector<Chain>& chains) {
        std::vector<std::pair<Vector3D, Vector3D>> segments;
        for (const Chain& chain : chains) {
            const auto& c = chain.centres;
            for (size_t k = 0; k + 1 < c.size(); ++k) {
                segments.emplace_back(c[k], c[k + 1]);
            }
            if (chain.closed && c.size() > 2) {
                segments.emplace_back(c.back(), c.front());
            }
            if (c.size() == 1) {
                segments.emplace_back(c[0], c[0]);
            }
        }
        return addSegments(segments, p_.ballRadius > 0);
    }

    // Level sets of the span field, the far side on the left; cells whose
    // corners are all covered and which `keep` accepts (all when empty).
    std::vector<Chain> contour(double level, bool compensate, const std::function<bool(int, int)>& keep = {},
                               Cells cells = {}) {
        if (cells.i1 < 0) {
            cells = {0, 0, columns_ - 2, rows_ - 2};
        }
        std::unordered_map<uint64_t, uint64_t> next;
        std::unordered_set<uint64_t> ends;
        for (int j = std::max(cells.j0, 0); j <= std::min(cells.j1, rows_ - 2); ++j) {
            if ((j & 63) == 0 && stopped()) {
                return {};
            }
            for (int i = std::max(cells.i0, 0); i <= std::min(cells.i1, columns_ - 2); ++i) {
                size_t n[4] = {index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)};
                if (!valid_[n[0]] || !valid_[n[1]] || !valid_[n[2]] || !valid_[n[3]]) {
                    continue;
                }
                bool high[4];
                int count = 0;
                for (int k = 0; k < 4; ++k) {
                    high[k] = value_[n[k]] > level;
                    count += high[k];
                }
                if (count == 0 || count == 4 || (keep && !keep(i, j))) {
                    continue;
                }
                // The cell's edges counter-clockwise, each from corner k to k + 1.
                uint64_t edge[4] = {horizontalEdge(i, j), verticalEdge(i + 1, j), horizontalEdge(i, j + 1),
                                    verticalEdge(i, j)};
                int starts[2], stops[2], s = 0, e = 0;
                for (int k = 0; k < 4; ++k) {
                    bool a = high[k], b = high[(k + 1) % 4];
                    if (a && !b) {
                        starts[s++] = k;
                    } else if (!a && b) {
                        stops[e++] = k;
                    }
                }
                if (s == 1) {
                    next[edge[starts[0]]] = edge[stops[0]];
                    ends.insert(edge[stops[0]]);
                    continue;
                }
                double middle = 0;
                for (size_t q : n) {
                    middle += std::min(value_[q], 1e300) / 4;
                }
                int turn = middle > level ? 1 : 3;
                for (int k = 0; k < 2; ++k) {
                    int to = (starts[k] + turn) % 4;
                    next[edge[starts[k]]] = edge[to];
                    ends.insert(edge[to]);
                }
            }
        }
        // Every crossing once, on the exact field.
        std::vector<uint64_t> edges;
        edges.reserve(next.size() + ends.size());
        for (const auto& [from, to] : next) {
            edges.push_back(from);
        }
        for (uint64_t e : ends) {
            if (!next.count(e)) {
                edges.push_back(e);
            }
        }
        std::vector<Vector3D> points(edges.size());
        if (!parallelFor(
                edges.size(), [&](size_t k) { points[k] = crossing(edges[k], level, compensate); }, stop_)) {
            return {};
        }
        std::unordered_map<uint64_t, size_t> pointOf;
        for (size_t k = 0; k < edges.size(); ++k) {
            pointOf[edges[k]] = k;
        }
        std::vector<Chain> chains;
        std::unordered_set<uint64_t> used;
        auto walk = [&](uint64_t from) {
            Chain chain;
            uint64_t e = from;
            while (true) {
                chain.centres.push_back(points[pointOf[e]]);
                used.insert(e);
                auto it = next.find(e);
                if (it == next.end()) {
                    break;
                }
                e = it->second;
                if (e == from) {
                    chain.closed = true;
                    break;
                }
            }
            densify(chain);
            chains.push_back(std::move(chain));
        };
        for (uint64_t e : edges) {
            if (next.count(e) && !ends.count(e) && !used.count(e)) {
                walk(e);
            }
        }
        for (uint64_t e : edges) {
            if (next.count(e) && !used.count(e)) {
                walk(e);
            }
        }
        return chains;
    }

    // Connected areas where the passes leave more than the cusp (beyond the
    // slack), each with the node where they leave most. For a ball the
    // material is measured from the point the ball standing at a node would
    // touch to the nearest pass's ball, so that a ball held up by a steeper
    // face next to the node counts for what it leaves; otherwise a node
    // farther than half a stepover from every pass is open.
    struct Gap {
        std::vector<size_t> nodes;
        size_t farthest = 0;
    };
    std::vector<Gap> gaps(double slack, std::vector<int>& label) const {
        const double r = p_.ballRadius;
        const double target = flatCusp(r, step_);
        std::vector<double> open(valid_.size(), -kFar);
        for (int j = 0; j < rows_; ++j) {
            for (int i = 0; i < columns_; ++i) {
                size_t n = index(i, j);
                if (!valid_[n]) {
                    continue;
                }
                open[n] = value_[n] - (step_ / 2 + slack);
                if (r > 0 && distance_[n] != kFar) {
                    Vector3D contact = centre_[n] - normalAt(i, j) * r;
                    open[n] =
                        std::max(open[n], (contact - nearest_[n]).getLength() - r - (target + slack / 4));
                }
            }
        }
        std::vector<Gap> out;
        label.assign(valid_.size(), -1);
        for (size_t start = 0; start < valid_.size(); ++start) {
            if (label[start] >= 0 || !(open[start] > 0)) {
                continue;
            }
            Gap gap;
            gap.farthest = start;
            std::vector<size_t> stack{start};
            label[start] = static_cast<int>(out.size());
            while (!stack.empty()) {
                size_t n = stack.back();
                stack.pop_back();
                gap.nodes.push_back(n);
                if (open[n] > open[gap.farthest]) {
                    gap.farthest = n;
                }
                int i = static_cast<int>(n % static_cast<size_t>(columns_));
                int j = static_cast<int>(n / static_cast<size_t>(columns_));
                const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    if (!valid(i + di[k], j + dj[k])) {
                        continue;
                    }
                    size_t m = index(i + di[k], j + dj[k]);
                    if (label[m] < 0 && open[m] > 0) {
                        label[m] = static_cast<int>(out.size());
                        stack.push_back(m);
                    }
                }
            }
            out.push_back(std::move(gap));
        }
        return out;
    }

    // The centre surface's unit normal at a node, from its neighbours.
    Vector3D normalAt(int i, int j) const {
        auto slope = [&](int di, int dj) {
            bool ahead = valid(i + di, j + dj), behind = valid(i - di, j - dj);
            if (!ahead && !behind) {
                return 0.0;
            }
            const Vector3D& a = centre_[index(ahead ? i + di : i, ahead ? j + dj : j)];
            const Vector3D& b = centre_[index(behind ? i - di : i, behind ? j - dj : j)];
            return (a.z - b.z) / ((ahead && behind ? 2 : 1) * spacing_);
        };
        return Vector3D(-slope(1, 0), -slope(0, 1), 1).normalized();
    }

    // A chain from node a to node b over the surface.
    Chain line(size_t a, size_t b) const {
        Chain chain{{centre_[a], centre_[b]}, false};
        densify(chain);
        return chain;
    }

    void forgetPasses() {
        std::fill(distance_.begin(), distance_.end(), kFar);
        std::fill(value_.begin(), value_.end(), kFar);
        segments_.clear();
        for (auto& bucket : buckets_) {
            bucket.clear();
        }
    }

    double valueAt(size_t n) const { return value_[n]; }
    const Vector3D& centreOf(size_t n) const { return centre_[n]; }
    int getColumns() const { return columns_; }
    size_t index(int i, int j) const {
        return static_cast<size_t>(j) * static_cast<size_t>(columns_) + static_cast<size_t>(i);
    }
    bool valid(int i, int j) const {
        return i >= 0 && j >= 0 && i < columns_ && j < rows_ && valid_[index(i, j)];
    }
    // A covered neighbour of the node, or the node itself.
    size_t neighbourOf(size_t n) const {
        int i = static_cast<int>(n % static_cast<size_t>(columns_));
        int j = static_cast<int>(n / static_cast<size_t>(columns_));
        const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            if (valid(i + di[k], j + dj[k])) {
                return index(i + di[k], j + dj[k]);
            }
        }
        return n;
    }

private:
    Vector2D at(int i, int j) const { return Vector2D(origin_.x + i * spacing_, origin_.y + j * spacing_); }
    uint64_t horizontalEdge(int i, int j) const { return 2 * static_cast<uint64_t>(index(i, j)); }
    uint64_t verticalEdge(int i, int j) const { return 2 * static_cast<uint64_t>(index(i, j)) + 1; }

    // The centre of the cutter standing at p, where it may stand there.
    bool centreAt(const Vector2D& p, Vector3D& centre) const {
        const double slack = 1e-9 * std::max(1.0, spacing_);
        if (p.x < lo_.x - slack || p.x > hi_.x + slack || p.y < lo_.y - slack || p.y > hi_.y + slack) {
            return false;
        }
        if (!p_.boundary.empty() && !isInside(p_.boundary, p)) {
            return false;
        }
        double z = cutter_.getTipZ(p.x, p.y);
        if (z == kNoContact || z > p_.limits.top) {
            return false;
        }
        centre = Vector3D(p.x, p.y, std::max(z, p_.limits.bottom) + p_.centreLift);
        return true;
    }

    // The nearest pass point to a centre, from the segment buckets.
    Nearest nearestPass(const Vector3D& c) const {
        Nearest best;
        int bi = static_cast<int>(std::floor((c.x - origin_.x) / bucketSize_));
        int bj = static_cast<int>(std::floor((c.y - origin_.y) / bucketSize_));
        for (int j = std::max(bj - 1, 0); j <= std::min(bj + 1, bucketRows_ - 1); ++j) {
            for (int i = std::max(bi - 1, 0); i <= std::min(bi + 1, bucketColumns_ - 1); ++i) {
                for (uint32_t s : buckets_[static_cast<size_t>(j) * bucketColumns_ + i]) {
                    Nearest n = nearestOnSegment(c, segments_[s].first, segments_[s].second);
                    if (n.distance < best.distance) {
                        best = n;
                    }
                }
            }
        }
        return best;
    }

    // The span a flat surface would need for the cusp a ball leaves between a
    // centre and its nearest pass point: the plain distance unless the centre
    // surface bends concavely between them.
    double span(const Vector3D& c, const Nearest& n, bool compensate) const {
        const double d = n.distance;
        const double r = p_.ballRadius;
        if (!compensate || r <= 0 || !(d >= kShortestStep * step_ && d <= step_) || d >= 2 * r) {
            return d;
        }
        Vector3D middle;
        if (!centreAt(Vector2D((c.x + n.point.x) / 2, (c.y + n.point.y) / 2), middle)) {
            return d;
        }
        double rise = middle.z - (c.z + n.point.z) / 2;
        double slope = (c.z - n.point.z) / d;
        double bulge = rise * std::sqrt(std::max(0.0, 1 - slope * slope));
        if (bulge >= 0) {
            return d;
        }
        return std::max(d, spanOfCusp(r, flatCusp(r, d) - bulge));
    }

    bool addSegments(const std::vector<std::pair<Vector3D, Vector3D>>& segments, bool compensate) {
        ++round_;
        std::vector<size_t> touched;
        for (size_t k = 0; k < segments.size(); ++k) {
            if ((k & 255) == 0 && stopped()) {
                return false;
            }
            const auto& [a, b] = segments[k];
            const auto s = static_cast<uint32_t>(segments_.size());
            segments_.push_back(segments[k]);
            // Into every bucket its box meets; a query looks one bucket round.
            int bi0 =
                std::max(static_cast<int>(std::floor((std::min(a.x, b.x) - origin_.x) / bucketSize_)), 0);
            int bi1 = std::min(static_cast<int>(std::floor((std::max(a.x, b.x) - origin_.x) / bucketSize_)),
                               bucketColumns_ - 1);
            int bj0 =
                std::max(static_cast<int>(std::floor((std::min(a.y, b.y) - origin_.y) / bucketSize_)), 0);
            int bj1 = std::min(static_cast<int>(std::floor((std::max(a.y, b.y) - origin_.y) / bucketSize_)),
                               bucketRows_ - 1);
            for (int j = bj0; j <= bj1; ++j) {
                for (int i = bi0; i <= bi1; ++i) {
                    buckets_[static_cast<size_t>(j) * bucketColumns_ + i].push_back(s);
                }
            }
            int i0 = std::max(
                static_cast<int>(std::floor((std::min(a.x, b.x) - band_ - origin_.x) / spacing_)), 0);
            int i1 =
                std::min(static_cast<int>(std::ceil((std::max(a.x, b.x) + band_ - origin_.x) / spacing_)),
                         columns_ - 1);
            int j0 = std::max(
                static_cast<int>(std::floor((std::min(a.y, b.y) - band_ - origin_.y) / spacing_)), 0);
            int j1 = std::min(
                static_cast<int>(std::ceil((std::max(a.y, b.y) + band_ - origin_.y) / spacing_)), rows_ - 1);
            for (int j = j0; j <= j1; ++j) {
                for (int i = i0; i <= i1; ++i) {
                    size_t n = index(i, j);
                    if (!valid_[n]) {
                        continue;
                    }
                    Nearest q = nearestOnSegment(centre_[n], a, b);
                    if (q.distance < distance_[n]) {
                        distance_[n] = q.distance;
                        nearest_[n] = q.point;
                        if (stamp_[n] != round_) {
                            stamp_[n] = round_;
                            touched.push_back(n);
                        }
                    }
                }
            }
        }
        return parallelFor(
            touched.size(),
            [&](size_t k) {
                size_t n = touched[k];
                value_[n] = span(centre_[n], {distance_[n], nearest_[n]}, compensate);
            },
            stop_);
    }

    // Steep stretches cross a cell in a long step: points dropped between, so
    // that the thinning sees the surface there.
    void densify(Chain& chain) const {
        std::vector<Vector3D> out;
        const size_t count = chain.centres.size();
        const size_t steps = chain.closed ? count : count - 1;
        for (size_t k = 0; k < count; ++k) {
            out.push_back(chain.centres[k]);
            if (k >= steps) {
                continue;
            }
            const Vector3D& a = chain.centres[k];
            const Vector3D& b = chain.centres[(k + 1) % count];
            int parts = static_cast<int>(std::ceil((b - a).getLength() / spacing_));
            for (int m = 1; m < parts; ++m) {
                double t = static_cast<double>(m) / parts;
                Vector3D c;
                if (centreAt(Vector2D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t), c)) {
                    out.push_back(c);
                }
            }
        }
        chain.centres = std::move(out);
    }

    // The crossing of the level on an edge between two nodes, on the exact
    // field (regula falsi from the nodes' values), as a centre point.
    Vector3D crossing(uint64_t edge, double level, bool compensate) const {
        size_t a = static_cast<size_t>(edge / 2);
        size_t b = edge % 2 == 0 ? a + 1 : a + static_cast<size_t>(columns_);
        Vector2D pa(centre_[a].x, centre_[a].y), pb(centre_[b].x, centre_[b].y);
        double ta = 0, tb = 1, fa = value_[a] - level, fb = std::min(value_[b], 1e300) - level;
        double t = std::clamp(fa / (fa - fb), 0.0, 1.0);
        Vector3D best = centre_[a] + (centre_[b] - centre_[a]) * t;
        int side = 0;
        for (int iteration = 0; iteration < 6; ++iteration) {
            t = ta + (tb - ta) * std::clamp(fa / (fa - fb), 0.0, 1.0);
            Vector3D c;
            if (!centreAt(pa + (pb - pa) * t, c)) {
                break;
            }
            best = c;
            double f = span(c, nearestPass(c), compensate) - level;
            if (std::fabs(f) < p_.tolerance / 16) {
                break;
            }
            // Illinois: halve the end that stays, so the bracket closes from both sides.
            if ((f > 0) == (fa > 0)) {
                ta = t;
                fa = f;
                if (side == -1) {
                    fb /= 2;
                }
                side = -1;
            } else {
                tb = t;
                fb = f;
                if (side == 1) {
                    fa /= 2;
                }
                side = 1;
            }
            if (tb - ta < 1e-9) {
                break;
            }
        }
        return best;
    }

    const DropCutter& cutter_;
    const ScallopParameters& p_;
    const StopTest& stop_;
    double step_;
    double band_;
    Vector2D lo_, hi_, origin_;
    double spacing_ = 1;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Vector3D> centre_;
    std::vector<char> valid_;
    // Distance to the nearest pass, the span that stands for its cusp, and the point.
    std::vector<double> distance_;
    std::vector<double> value_;
    std::vector<Vector3D> nearest_;
    std::vector<uint32_t> stamp_;
    uint32_t round_ = 0;
    std::vector<std::pair<Vector3D, Vector3D>> segments_;
    double bucketSize_ = 1;
    int bucketColumns_ = 0;
    int bucketRows_ = 0;
    std::vector<std::vector<uint32_t>> buckets_;
};

double distanceToChord(const Vector3D& a, const Vector3D& b, const Vector3D& q) {
    return nearestOnSegment(q, a, b).distance;
}

ScallopPass passOf(const Chain& chain, const ScallopParameters& p, int ring) {
    ScallopPass pass;
    pass.closed = chain.closed;
    pass.ring = ring;
    std::vector<Vector3D> tips;
    for (const Vector3D& c : chain.centres) {
        tips.emplace_back(c.x, c.y, c.z - p.centreLift);
    }
    if (chain.closed && !tips.empty()) {
        tips.push_back(tips.front());
    }
    pass.points = thinPolyline(tips, p.tolerance / 2, distanceToChord);
    return pass;
}

}  // namespace

std::vector<ScallopPass> scallopPasses(const DropCutter& cutter, const ScallopParameters& p,
                                       const StopTest& stop) {
    if (!(p.stepover > 0) || !std::isfinite(p.stepover)) {
        throw std::invalid_argument("The stepover must be above 0");
    }
    if (!(p.tolerance > 0) || !std::isfinite(p.tolerance)) {
        throw std::invalid_argument("The tolerance must be above 0");
    }
    std::vector<ScallopPass> out;
    if (cutter.getMesh().isEmpty()) {
        return out;
    }
    ScallopField field(cutter, p, stop);
    if (!field.build() || !field.seedEdge()) {
        return {};
    }
    const bool compensate = p.ballRadius > 0;
    auto limitReached = [&](int ring) { return p.maxPasses > 0 && ring >= p.maxPasses; };
    // The offsets measure from the passes thinned far below the tolerance:
    // as exact as the crossings, with far fewer pieces on smooth runs.
    auto emit = [&](const std::vector<Chain>& chains, int ring) {
        std::vector<Chain> fine;
        for (const Chain& chain : chains) {
            ScallopPass pass = passOf(chain, p, ring);
            if (pass.points.size() >= 2) {
                out.push_back(std::move(pass));
                std::vector<Vector3D> points = chain.centres;
                if (chain.closed) {
                    points.push_back(points.front());
                }
                fine.push_back({thinPolyline(points, p.tolerance / 16, distanceToChord), false});
            }
        }
        return fine;
    };

    // Half a stepover in from the edge, then one stepover from the passes
    // made. The edge itself is no pass: what the first passes leave at the
    // area's corners is filled at the end like any other gap.
    int ring = 0;
    std::vector<Chain> chains = field.contour(p.stepover / 2, false);
    field.forgetPasses();
    while (!chains.empty() && !limitReached(ring)) {
        if (field.stopped()) {
            return {};
        }
        if (!field.addChains(emit(chains, ring))) {
            return {};
        }
        ++ring;
        chains = field.contour(p.stepover, compensate);
        // Where a floor meets a steep wall the crossings can stay on the
        // last passes; such a ring ends the offsets instead of repeating.
        std::erase_if(chains, [&](const Chain& chain) { return !field.advances(chain, p.tolerance); });
    }

    // What the offsets left between them: a pass inside each gap at most
    // half a stepover from its farthest point.
    std::vector<int> label;
    for (int round = 0; round < kFillRounds && !limitReached(ring); ++round) {
        if (field.stopped()) {
            return {};
        }
        std::vector<ScallopField::Gap> gaps = field.gaps(p.tolerance, label);
        if (gaps.empty()) {
            break;
        }
        std::vector<Chain> fill;
        for (size_t g = 0; g < gaps.size(); ++g) {
            const double farthest = field.valueAt(gaps[g].farthest);
            const double level = std::max(p.stepover / 2 + p.tolerance, farthest - p.stepover / 2);
            const int columns = field.getColumns();
            const int id = static_cast<int>(g);
            auto inGap = [&](int i, int j) {
                for (int dj = 0; dj <= 1; ++dj) {
                    for (int di = 0; di <= 1; ++di) {
                        if (label[static_cast<size_t>(j + dj) * static_cast<size_t>(columns) +
                                  static_cast<size_t>(i + di)] == id) {
                            return true;
                        }
                    }
                }
                return false;
            };
            Cells cells{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), -1, -1};
            for (size_t n : gaps[g].nodes) {
                int i = static_cast<int>(n % static_cast<size_t>(columns));
                int j = static_cast<int>(n / static_cast<size_t>(columns));
                cells = {std::min(cells.i0, i - 1), std::min(cells.j0, j - 1), std::max(cells.i1, i),
                         std::max(cells.j1, j)};
            }
            std::vector<Chain> loops =
                level < farthest ? field.contour(level, compensate, inGap, cells) : std::vector<Chain>{};
            if (loops.empty()) {
                // Too small or too thin for a loop: a line from where it is
                // most open to its far end.
                size_t a = gaps[g].farthest, b = field.neighbourOf(a);
                double longest = 0;
                for (size_t n : gaps[g].nodes) {
                    Vector3D d = field.centreOf(n) - field.centreOf(a);
                    if (std::hypot(d.x, d.y) > longest) {
                        longest = std::hypot(d.x, d.y);
                        b = n;
                    }
                }
                loops.push_back(field.line(a, b));
            }
            fill.insert(fill.end(), loops.begin(), loops.end());
        }
        if (!field.addChains(emit(fill, ring))) {
            return {};
        }
        ++ring;
    }
    if (field.stopped()) {
        return {};
    }
    return out;
}

}  // namespace xqk::cam
