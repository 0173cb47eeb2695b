#include "geometry/ContourNesting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/Math.h"

namespace {

// A start point whose squared distance from the tested point is below this counts as
// the point itself: its direction is (0, 0).
constexpr double COINCIDENT = 1e-9;
// Below this share of its terms a cross product's sign may differ between the raw and
// the normalized vectors; such edges take the sign from the normalized ones.
constexpr double CROSS_ROUNDING = 1e-14;

// Start points closer than this to P's height are classified one by one; above it a
// start point can be neither coincident with P nor on the ray from it.
constexpr double NEAR_HEIGHT = 1e-4;

bool isCoincident(const Vector2D& v) { return v.squaredLength() < COINCIDENT; }

constexpr size_t CLEAR_BLOCK = 8;
// The type's bits in the first word of an entity (the top bit is a marker).
constexpr uint32_t TYPE_BITS = 0x7fffffff;
static_assert(Boundary2D::LINE == 0);

// What a block of CLEAR_BLOCK start points shows at a glance: whether all are finite
// relative to P, and the side of P on which all lie clear of P's height (1 above, -1
// below; 0 when one lies near it or on the other side, or when the block holds an arc).
// Subtracting P keeps the order of coordinates, so the least and greatest decide for all.
struct BlockView {
    bool finite = false;
    int side = 0;
};

BlockView viewBlock(const Boundary2D::Entity* e, const Vector2D& p) {
    BlockView view;
#if defined(__SSE2__)
    __m128d least = _mm_set1_pd(HUGE_VAL);
    __m128d greatest = _mm_set1_pd(-HUGE_VAL);
    __m128d unordered = _mm_setzero_pd();
    // The entities' first words ORed (the type bitfield lies in their low 31 bits): the
    // type bits stay 0 (LINE) only when every entity is a line.
    uint32_t types = 0;
#pragma GCC unroll 8
    for (size_t j = 0; j < CLEAR_BLOCK; ++j) {
        __m128d start = _mm_loadu_pd(&e[j].start.x);
        least = _mm_min_pd(least, start);
        greatest = _mm_max_pd(greatest, start);
        unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(start, start));
        uint32_t word;
        std::memcpy(&word, &e[j], sizeof word);
        types |= word;
    }
    bool arc = (types & TYPE_BITS) != 0;
    if (_mm_movemask_pd(unordered) != 0)
        return view;
    const __m128d at = _mm_loadu_pd(&p.x);
    const __m128d low = _mm_sub_pd(least, at);
    const __m128d high = _mm_sub_pd(greatest, at);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d limit = _mm_set1_pd(std::numeric_limits<double>::max());
    __m128d bounded = _mm_and_pd(_mm_cmple_pd(_mm_andnot_pd(sign, low), limit),
                                 _mm_cmple_pd(_mm_andnot_pd(sign, high), limit));
    view.finite = _mm_movemask_pd(bounded) == 3;
    if (!view.finite || arc)
        return view;
    if (_mm_cvtsd_f64(_mm_unpackhi_pd(low, low)) >= NEAR_HEIGHT)
        view.side = 1;
    else if (_mm_cvtsd_f64(_mm_unpackhi_pd(high, high)) <= -NEAR_HEIGHT)
        view.side = -1;
#else
    view.finite = std::all_of(e, e + CLEAR_BLOCK, [&](const Boundary2D::Entity& entity) {
        Vector2D d = entity.start - p;
        return std::isfinite(d.x) && std::isfinite(d.y);
    });
#endif
    return view;
}

// Whether a direction lies in the upper half turn [0, pi): the ray along +x belongs to
// it, the ray along -x does not. A coincident start point stands for the +x direction.
bool isUpper(const Vector2D& v) { return v.y > 0 || (v.y == 0 && v.x > 0); }

// |P - center| < |start - center|, computed as the sum of angles computes it; the
// square roots are taken only when the squares do not decide it already.
bool holdsInCircle(const Boundary2D::Entity& arc, const Vector2D& p) {
    double d2 = (p - arc.center).squaredLength();
    double r2 = (arc.start - arc.center).squaredLength();
    return d2 < r2 && std::sqrt(d2) < std::sqrt(r2);
}

// The sum of edge angles about the tested point, kept as whole turns (the crossings of
// the ray from the point along +x, upwards minus downwards) and what the edges that do
// not turn by their true angle add besides. The edge angles themselves are summed
// as directions: only an edge that passes through the point or about which an arc
// winds needs its angle.
struct WindingSum {
    int64_t turns = 0;
    double residue = 0;
    double throughPoint = 0;
    bool onChord = false;

    void addCrossing(bool fromUpper, bool toUpper, double turn) {
        if (!fromUpper && toUpper && turn > 0)
            ++turns;
        else if (fromUpper && !toUpper && turn < 0)
            --turns;
    }

    // An edge that may change the sum: it crosses the line y = P.y, touches P, or is
    // an arc whose circle holds P. `a` and `b` run from P to its start points.
    void addEdge(const Vector2D& a, const Vector2D& b, bool aCoincident, bool bCoincident,
                 const Boundary2D::Entity& from, const Vector2D& p) {
        bool aUpper = aCoincident || isUpper(a);
        bool bUpper = bCoincident || isUpper(b);
        bool aroundArc = from.isArc() && holdsInCircle(from, p);
        if (aCoincident || bCoincident) {
            // A coincident end stands for the +x direction: the crossing test counts the
            // edge by that, and the residue makes up for the difference.
            double turn = aCoincident ? (bCoincident ? 0 : b.y) : -a.y;
            addCrossing(aUpper, bUpper, turn);
            double counted =
                aCoincident ? (bCoincident ? 0 : std::atan2(b.y + 0.0, b.x)) : -std::atan2(a.y + 0.0, a.x);
            // A zero vector gives the angle acos(0) = pi/2, without a sign unless an arc
            // winds about P.
            if (!aroundArc) {
                throughPoint += Math::getHalfPi();
                residue -= counted;
                return;
            }
            residue += arcAngle(from, Math::getHalfPi()) - counted;
            return;
        }
        double cross = a.cross(b);
        bool exact =
            aroundArc || std::fabs(cross) <= CROSS_ROUNDING * (std::fabs(a.x * b.y) + std::fabs(a.y * b.x));
        if (!exact) {
            addCrossing(aUpper, bUpper, cross);
            return;
        }
        Vector2D ua = a.normalizedForContour();
        Vector2D ub = b.normalizedForContour();
        double unitCross = ua.cross(ub);
        double dot = std::clamp(ua.dot(ub), -1.0, 1.0);
        if (unitCross == 0 && !aroundArc) {
            // The line of the edge runs through P: the edge adds its angle without a
            // sign, nearly nothing beyond P, half a turn when P lies on it.
            if (dot < 0)
                onChord = true;
            return;
        }
        // A zero cross product keeps the angle positive.
        bool negative = unitCross < 0;
        addCrossing(aUpper, bUpper, negative ? -1.0 : 1.0);
        if (!aroundArc)
            return;
        if (from.start == from.end) {
            // A full circle replaces the edge angle by a whole turn its way.
            double counted = negative ? -std::acos(dot) : std::acos(dot);
            residue += (from.clockwise ? -Math::getTwoPi() : Math::getTwoPi()) - counted;
        } else if (dot < 1) {
            // The arc passes around P the long way when the angle turns against it.
            if (!from.clockwise && negative)
                ++turns;
            else if (from.clockwise && !negative)
                --turns;
        }
    }

    // The angle of an arc's edge whose circle holds P, from its chord angle.
    static double arcAngle(const Boundary2D::Entity& arc, double angle) {
        if (arc.start == arc.end)
            return arc.clockwise ? -Math::getTwoPi() : Math::getTwoPi();
        if (!arc.clockwise && angle < 0)
            return angle + Math::getTwoPi();
        if (arc.clockwise && angle > 0)
            return angle - Math::getTwoPi();
        return angle;
    }
};

}  // namespace

bool Boundary2D::contains(const Boundary2D& other) const {
    if (entities.empty() || other.entities.empty())
        return false;
    const Vector2D p = other.entities.front().start;
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
    size_t m = entities.size();
    // The winding test of the edges between consecutive start points (an arc's edge
    // counting the long way round when its circle holds p), summed as crossings of the
    // ray from p along +x. An edge whose line runs through p has no sign of its own; it
    // counts apart, with the sign of the rest, so that a point on the outline gets the
    // same answer whichever way the contour runs.
    //
    // The scan looks at y alone: an edge of lines that stays clear above or below p
    // changes nothing. Edges near p's height, edges that cross it and arcs are weighed
    // in full.
    WindingSum sum;
    const Entity* e = entities.data();
    double aY = e[m - 1].start.y - p.y;
    bool aArc = e[m - 1].isArc();
    // Anything not finite makes the sum of angles undefined, which contains nothing.
    bool finite = true;
    auto weigh = [&](size_t k) {
        double bY = e[k].start.y - p.y;
        bool clear = (aY >= NEAR_HEIGHT && bY >= NEAR_HEIGHT) || (aY <= -NEAR_HEIGHT && bY <= -NEAR_HEIGHT);
        if (!clear || aArc) {
            const Entity& from = e[k == 0 ? m - 1 : k - 1];
            Vector2D a = from.start - p;
            Vector2D b = e[k].start - p;
            sum.addEdge(a, b, isCoincident(a), isCoincident(b), from, p);
        }
        aY = bY;
        aArc = e[k].isArc();
    };
    size_t k = 0;
    // Most blocks of start points lie clear on the side of the one before them: their
    // edges change nothing and are passed over whole.
    for (; k + CLEAR_BLOCK <= m; k += CLEAR_BLOCK) {
        BlockView view = viewBlock(e + k, p);
        finite &= view.finite;
        if (!aArc && ((view.side > 0 && aY >= NEAR_HEIGHT) || (view.side < 0 && aY <= -NEAR_HEIGHT))) {
            aY = e[k + CLEAR_BLOCK - 1].start.y - p.y;
            continue;
        }
        for (size_t j = k; j < k + CLEAR_BLOCK; ++j)
            weigh(j);
    }
    for (; k < m; ++k) {
        Vector2D d = e[k].start - p;
        finite &= std::isfinite(d.x) && std::isfinite(d.y);
        weigh(k);
    }
    bool inside;
    if (sum.onChord) {
        inside = true;
    } else {
        double turning = Math::getTwoPi() * static_cast<double>(sum.turns) + sum.residue;
        inside = std::fabs(turning) + sum.throughPoint > Math::getPi();
    }
    return inside && finite;
}

bool Boundary2D::isCCWAtLowestVertex() const {
    size_t n = entities.size();
    if (n < 2)
        return false;
    size_t lowest = 0;
    for (size_t i = 1; i < n; ++i) {
        const Vector2D& p = entities[i].start;
        const Vector2D& best = entities[lowest].start;
        if (p.y < best.y || (p.y == best.y && p.x <= best.x))
            lowest = i;
    }
    const Vector2D& p = entities[lowest].start;
    const Vector2D& previous = entities[(lowest + n - 1) % n].start;
    const Vector2D& next = entities[(lowest + 1) % n].start;
    return (p - previous).cross(next - p) > 0;
}

ContainmentGraph::ContainmentGraph(int nodeCount)
    : children(std::max(nodeCount, 0)), childCounts(std::max(nodeCount, 0), 0) {}

void ContainmentGraph::addEdge(int from, int to) {
    std::vector<int32_t>& list = children[from];
    int32_t& count = childCounts[from];
    if (std::find(list.begin(), list.begin() + count, to) != list.begin() + count)
        return;
    if (static_cast<size_t>(count) == list.size())
        list.push_back(to);
    else
        list[count] = to;
    ++count;
}

void ContainmentGraph::reserve(int node, int size) {
    std::vector<int32_t>& list = children[node];
    if (size > 0 && list.size() < static_cast<size_t>(size))
        list.resize(size, 0);
}

namespace {

// The strongly connected components of the nodes reached from the start nodes: a
// component number per node (-1 where none was reached). Every edge between two
// components runs from a higher number to a lower one.
struct Components {
    std::vector<int32_t> of;
    int32_t count = 0;
};

Components findComponents(const ContainmentGraph& graph, const std::vector<int32_t>& starts) {
    size_t n = static_cast<size_t>(graph.getNodeCount());
    Components components;
    components.of.assign(n, -1);
    std::vector<int32_t> index(n, -1);
    std::vector<int32_t> low(n, 0);
    std::vector<bool> onStack(n, false);
    std::vector<int32_t> stack;
    std::vector<std::pair<int32_t, int32_t>> work;  // node, next child
    int32_t visited = 0;
    auto enter = [&](int32_t node) {
        index[node] = low[node] = visited++;
        stack.push_back(node);
        onStack[node] = true;
        work.emplace_back(node, 0);
    };
    for (int32_t start : starts) {
        if (index[start] >= 0)
            continue;
        enter(start);
        while (!work.empty()) {
            auto [node, next] = work.back();
            if (next < graph.getChildCount(node)) {
                ++work.back().second;
                int32_t child = graph.getChild(node, next);
                if (index[child] < 0)
                    enter(child);
                else if (onStack[child])
                    low[node] = std::min(low[node], index[child]);
                continue;
            }
            work.pop_back();
            if (!work.empty()) {
                int32_t parent = work.back().first;
                low[parent] = std::min(low[parent], low[node]);
            }
            if (low[node] == index[node]) {
                int32_t member;
                do {
                    member = stack.back();
                    stack.pop_back();
                    onStack[member] = false;
                    components.of[member] = components.count;
                } while (member != node);
                ++components.count;
            }
        }
    }
    return components;
}

}  // namespace

std::vector<int32_t> ContainmentGraph::getDepths(int root) const {
    size_t n = children.size();
    std::vector<int32_t> depths(n, 0);
    if (root < 0 || static_cast<size_t>(root) >= n)
        return depths;

    // Nodes on a cycle (contours that contain each other) share one depth: longest paths
    // are taken over the components, from the root's down, in topological order.
    Components components = findComponents(*this, {root});
    std::vector<std::vector<int32_t>> members(components.count);
    for (size_t node = 0; node < n; ++node) {
        if (components.of[node] >= 0)
            members[components.of[node]].push_back(static_cast<int32_t>(node));
    }
    std::vector<int32_t> componentDepths(components.count, 0);
    for (int32_t c = components.count - 1; c >= 0; --c) {
        for (int32_t node : members[c]) {
            for (int32_t k = 0; k < childCounts[node]; ++k) {
                int32_t target = components.of[children[node][k]];
                if (target != c)
                    componentDepths[target] = std::max(componentDepths[target], componentDepths[c] + 1);
            }
        }
    }
    for (size_t node = 0; node < n; ++node) {
        if (components.of[node] >= 0)
            depths[node] = componentDepths[components.of[node]];
    }
    return depths;
}

namespace {

// The region outside which a contour contains no point: the box of its start points and
// of its arcs' circles, widened well beyond the distance (about 3.2e-5) at which a start
// point counts as coinciding with the tested point. Outside it no arc passes around the
// point and the edge angles sum to about 0, so the winding test answers false anyway.
class Reach {
public:
    explicit Reach(const Boundary2D& contour) {
        if (contour.entities.empty())
            return;
        box = BoundingBox2D(contour.entities.front().start, contour.entities.front().start);
        for (const Boundary2D::Entity& entity : contour.entities) {
            box.minimum.x = std::min(box.minimum.x, entity.start.x);
            box.minimum.y = std::min(box.minimum.y, entity.start.y);
            box.maximum.x = std::max(box.maximum.x, entity.start.x);
            box.maximum.y = std::max(box.maximum.y, entity.start.y);
            if (entity.isArc()) {
                double r = (entity.start - entity.center).length();
                box.minimum.x = std::min(box.minimum.x, entity.center.x - r);
                box.minimum.y = std::min(box.minimum.y, entity.center.y - r);
                box.maximum.x = std::max(box.maximum.x, entity.center.x + r);
                box.maximum.y = std::max(box.maximum.y, entity.center.y + r);
            }
        }
        box.minimum += Vector2D(-MARGIN, -MARGIN);
        box.maximum += Vector2D(MARGIN, MARGIN);
        valid = true;
    }

    // False only when the contour certainly does not contain the first start of `other`.
    bool mayContain(const Boundary2D& other) const {
        if (!valid || other.entities.empty())
            return false;
        const Vector2D& p = other.entities.front().start;
        return !(p.x < box.minimum.x || p.x > box.maximum.x || p.y < box.minimum.y || p.y > box.maximum.y);
    }

private:
    static constexpr double MARGIN = 1e-3;
    BoundingBox2D box;
    bool valid = false;
};

}  // namespace

ContainmentGraph buildContainmentGraph(std::span<const Boundary2D> contours) {
    int n = static_cast<int>(contours.size());
    ContainmentGraph graph(n + 1);
    std::vector<Reach> reach(contours.begin(), contours.end());
    for (int c = 0; c < n; ++c) {
        for (int i = c + 1; i < n; ++i) {
            if (reach[c].mayContain(contours[i]) && contours[c].contains(contours[i]))
                graph.addEdge(c, i);
            if (reach[i].mayContain(contours[c]) && contours[i].contains(contours[c]))
                graph.addEdge(i, c);
        }
    }
    // The root holds the contours that nothing contains but, at most, contours that they
    // contain in turn (the same outline given twice).
    std::vector<int32_t> all(n);
    for (int i = 0; i < n; ++i)
        all[i] = i;
    Components components = findComponents(graph, all);
    std::vector<bool> contained(components.count, false);
    for (int c = 0; c < n; ++c) {
        for (int k = 0; k < graph.getChildCount(c); ++k) {
            int32_t i = graph.getChild(c, k);
            if (components.of[i] != components.of[c])
                contained[components.of[i]] = true;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!contained[components.of[i]])
            graph.addEdge(n, i);
    }
    return graph;
}

namespace {

// Twice the area the contour encloses, arcs followed along their curves (an arc whose
// start is its end being a full circle): positive counter-clockwise.
double getTwiceAreaAlongArcs(const Boundary2D& contour) {
    const std::vector<Boundary2D::Entity>& entities = contour.entities;
    double sum = 0;
    for (size_t k = 0; k < entities.size(); ++k) {
        const Boundary2D::Entity& entity = entities[k];
        const Vector2D& next = entities[(k + 1) % entities.size()].start;
        sum += entity.start.cross(entity.end) + entity.end.cross(next);
        if (!entity.isArc())
            continue;
        Vector2D s = entity.start - entity.center;
        Vector2D e = entity.end - entity.center;
        double sweep = std::atan2(s.cross(e), s.dot(e));
        if (entity.start == entity.end)
            sweep = entity.clockwise ? -Math::getTwoPi() : Math::getTwoPi();
        else if (!entity.clockwise && sweep < 0)
            sweep += Math::getTwoPi();
        else if (entity.clockwise && sweep > 0)
            sweep -= Math::getTwoPi();
        // The circular segment between the chord and the arc.
        sum += s.squaredLength() * (sweep - std::sin(sweep));
    }
    return sum;
}

// The direction of a contour: arcs decide it from the area they enclose (the start
// points of a circle say nothing); a contour of lines turns at its lowest vertex.
bool isCounterClockwise(const Boundary2D& contour) {
    if (contour.hasArcs())
        return getTwiceAreaAlongArcs(contour) > 0;
    return contour.isCCWAtLowestVertex();
}

}  // namespace

void orientByNesting(std::span<Boundary2D> contours, bool outerCounterClockwise) {
    ContainmentGraph graph = buildContainmentGraph(contours);
    std::vector<int32_t> depths = graph.getDepths(static_cast<int>(contours.size()));
    for (size_t i = 0; i < contours.size(); ++i) {
        bool wanted = depths[i] % 2 == 1 ? outerCounterClockwise : !outerCounterClockwise;
        if (isCounterClockwise(contours[i]) != wanted)
            contours[i].reverse();
    }
}

void orientBoundaries(std::list<Boundary2D>& contours, bool outerCounterClockwise) {
    std::vector<Boundary2D> array(std::make_move_iterator(contours.begin()),
                                  std::make_move_iterator(contours.end()));
    orientByNesting(array, outerCounterClockwise);
    auto it = contours.begin();
    for (Boundary2D& contour : array)
        *it++ = std::move(contour);
}
