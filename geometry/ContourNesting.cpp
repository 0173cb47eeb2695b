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
    Vector2D a = (entities[m - 1].start - p).normalizedForContour();
    double sum = 0;
    for (size_t k = 0; k < m; ++k) {
        const Entity& from = entities[k == 0 ? m - 1 : k - 1];
        Vector2D b = (entities[k].start - p).normalizedForContour();
        double angle = std::acos(std::clamp(a.dot(b), -1.0, 1.0));
        if (a.cross(b) < 0)
            angle = -angle;
        if (from.isArc()) {
            // An arc whose circle holds p passes around it the long way when the chord
            // angle turns against the arc's direction.
            double r = (from.start - from.center).length();
            if ((p - from.center).length() < r) {
                if (!from.clockwise && angle < 0)
                    angle += Math::getTwoPi();
                else if (from.clockwise && angle > 0)
                    angle -= Math::getTwoPi();
            }
        }
        sum += angle;
        a = b;
    }
    return sum < -Math::getPi() || sum > Math::getPi();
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

std::vector<int32_t> ContainmentGraph::getDepths(int root) const {
    size_t n = children.size();
    std::vector<int32_t> depths(n, 0);
    if (root < 0 || static_cast<size_t>(root) >= n)
        return depths;

    // Depth-first order from the root. In reverse post-order every edge runs forward
    // except those that close a cycle back to a node on the current path.
    enum : uint8_t { UNSEEN, ON_PATH, DONE };
    std::vector<uint8_t> state(n, UNSEEN);
    std::vector<int32_t> postOrder;
    postOrder.reserve(n);
    std::vector<std::pair<int32_t, int32_t>> stack;  // node, next child
    stack.emplace_back(root, 0);
    state[root] = ON_PATH;
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < childCounts[node]) {
            int32_t child = children[node][next++];
            if (state[child] == UNSEEN) {
                state[child] = ON_PATH;
                stack.emplace_back(child, 0);
            }
            continue;
        }
        state[node] = DONE;
        postOrder.push_back(node);
        stack.pop_back();
    }

    std::vector<int32_t> position(n, -1);
    for (size_t i = 0; i < postOrder.size(); ++i)
        position[postOrder[i]] = static_cast<int32_t>(postOrder.size() - 1 - i);
    // Longest paths over the forward edges, nodes taken in topological order.
    for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it) {
        int32_t node = *it;
        for (int32_t k = 0; k < childCounts[node]; ++k) {
            int32_t child = children[node][k];
            if (position[child] > position[node])
                depths[child] = std::max(depths[child], depths[node] + 1);
        }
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
    std::vector<bool> isTopLevel(n, true);
    std::vector<Reach> reach(contours.begin(), contours.end());
    for (int c = 0; c < n; ++c) {
        for (int i = c + 1; i < n; ++i) {
            if (reach[c].mayContain(contours[i]) && contours[c].contains(contours[i])) {
                graph.addEdge(c, i);
                isTopLevel[i] = false;
            }
            if (reach[i].mayContain(contours[c]) && contours[i].contains(contours[c])) {
                graph.addEdge(i, c);
                isTopLevel[c] = false;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (isTopLevel[i])
            graph.addEdge(n, i);
    }
    return graph;
}

void orientByNesting(std::span<Boundary2D> contours, bool outerCounterClockwise) {
    ContainmentGraph graph = buildContainmentGraph(contours);
    std::vector<int32_t> depths = graph.getDepths(static_cast<int>(contours.size()));
    for (size_t i = 0; i < contours.size(); ++i) {
        bool wanted = depths[i] % 2 == 1 ? outerCounterClockwise : !outerCounterClockwise;
        if (contours[i].isCCWAtLowestVertex() != wanted)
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
