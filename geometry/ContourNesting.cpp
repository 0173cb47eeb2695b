#include "geometry/ContourNesting.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"

bool Boundary2D::contains(const Boundary2D& other) const {
    if (entities.empty() || other.entities.empty())
        return false;
    const Vector2D p = other.entities.front().start;
    size_t m = entities.size();
    // Sum of the angles that the edges between consecutive start points subtend at p.
    // An edge whose line runs through p (p on it or on one of its ends) has no sign of
    // its own; it counts apart, with the sign of the rest, so that a point on the outline
    // gets the same answer whichever way the contour runs.
    Vector2D a = (entities[m - 1].start - p).normalizedForContour();
    double turning = 0;
    double throughPoint = 0;
    for (size_t k = 0; k < m; ++k) {
        const Entity& from = entities[k == 0 ? m - 1 : k - 1];
        Vector2D b = (entities[k].start - p).normalizedForContour();
        double angle = std::acos(std::clamp(a.dot(b), -1.0, 1.0));
        bool signedAngle = a.cross(b) != 0;
        if (a.cross(b) < 0)
            angle = -angle;
        if (from.isArc()) {
            // An arc whose circle holds p passes around it the long way when the chord
            // angle turns against the arc's direction; a full circle passes all the way.
            double r = (from.start - from.center).length();
            if ((p - from.center).length() < r) {
                signedAngle = true;
                if (from.start == from.end)
                    angle = from.clockwise ? -Math::getTwoPi() : Math::getTwoPi();
                else if (!from.clockwise && angle < 0)
                    angle += Math::getTwoPi();
                else if (from.clockwise && angle > 0)
                    angle -= Math::getTwoPi();
            }
        }
        if (signedAngle)
            turning += angle;
        else
            throughPoint += angle;
        a = b;
    }
    return std::fabs(turning) + throughPoint > Math::getPi();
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
