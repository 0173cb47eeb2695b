// Editing operations of Boundary2D: transforms, cutting and rotating the entity run,
// appending, splitting at the x axis and replacing arcs by chords.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/Boundary2D.h"
#include "geometry/Circle2D.h"
#include "geometry/Math.h"

namespace {

// Applies f to every start, end and arc centre; an exactly closed contour is closed
// exactly again afterwards.
template <class F>
void mapPoints(std::vector<Boundary2D::Entity>& entities, F f) {
    bool exactlyClosed = !entities.empty() && entities.front().start == entities.back().end;
    for (Boundary2D::Entity& entity : entities) {
        f(entity.start);
        f(entity.end);
        if (entity.isArc())
            f(entity.center);
    }
    if (exactlyClosed)
        entities.back().end = entities.front().start;
}

void toggleArcDirections(std::vector<Boundary2D::Entity>& entities) {
    for (Boundary2D::Entity& entity : entities) {
        if (entity.isArc())
            entity.clockwise = !entity.clockwise;
    }
}

}  // namespace

void Boundary2D::translate(const Vector2D& offset) {
    if (offset.x == 0 && offset.y == 0)
        return;
    mapPoints(entities, [&](Vector2D& p) { p += offset; });
}

void Boundary2D::mirrorX() {
    mapPoints(entities, [](Vector2D& p) { p.x = -p.x; });
    toggleArcDirections(entities);
}

void Boundary2D::mirrorY() {
    mapPoints(entities, [](Vector2D& p) { p.y = -p.y; });
    toggleArcDirections(entities);
}

void Boundary2D::swapXY() {
    for (Entity& entity : entities) {
        std::swap(entity.start.x, entity.start.y);
        std::swap(entity.end.x, entity.end.y);
        if (entity.isArc())
            std::swap(entity.center.x, entity.center.y);
    }
    toggleArcDirections(entities);
}

void Boundary2D::setStart(unsigned index) {
    if (index > 0 && index < entities.size())
        std::rotate(entities.begin(), entities.begin() + index, entities.end());
}

void Boundary2D::removeRange(unsigned first, unsigned n) {
    if (n == 0) {
        setStart(first);
        return;
    }
    size_t count = entities.size();
    if (first >= count)
        return;
    if (uint64_t(first) + n >= count) {
        entities.erase(entities.begin() + first, entities.end());
        return;
    }
    // The removed run opens the contour: the entities after it come first.
    std::rotate(entities.begin(), entities.begin() + first + n, entities.end());
    entities.resize(count - n);
}

void Boundary2D::keepRange(unsigned index, unsigned n) {
    size_t count = entities.size();
    if (n == 0 || count == 0) {
        entities.clear();
        return;
    }
    std::vector<Entity> kept;
    kept.reserve(n);
    for (unsigned k = 0; k < n; ++k)
        kept.push_back(entities[(uint64_t(index) + k) % count]);
    entities = std::move(kept);
}

void Boundary2D::append(const Boundary2D& other) {
    if (other.entities.empty())
        return;
    // Appending a contour to itself reads from a copy.
    std::vector<Entity> copy;
    const std::vector<Entity>& source = &other == this ? (copy = other.entities) : other.entities;
    if (entities.empty()) {
        entities = source;
        return;
    }
    entities.reserve(entities.size() + source.size() + 1);
    if (entities.back().end != source.front().start)
        add(getLine(entities.back().end, source.front().start));
    entities.insert(entities.end(), source.begin(), source.end());
}

bool Boundary2D::splitAtXAxis() {
    std::vector<Entity> result;
    result.reserve(entities.size() + 4);
    bool split = false;
    for (const Entity& entity : entities) {
        if (entity.isLine()) {
            // A line that already ends on the axis has nothing to split there.
            if ((entity.start.y > 0) == (entity.end.y > 0) || entity.start.y == 0 || entity.end.y == 0) {
                result.push_back(entity);
                continue;
            }
            double x0 = entity.start.x + (entity.end.x - entity.start.x) / (entity.end.y - entity.start.y) *
                                             (0 - entity.start.y);
            Entity first = entity;
            first.end = Vector2D(x0, 0);
            Entity second = entity;
            second.start = Vector2D(x0, 0);
            result.push_back(first);
            result.push_back(second);
            split = true;
            continue;
        }
        if (!entity.isArc()) {
            result.push_back(entity);
            continue;
        }
        Circle2D circle(entity.center, (entity.end - entity.center).length());
        CircleIntersection crossing = intersectCircleLine(circle, Line2D(Vector2D(0, 0), Vector2D(1, 0)));
        Vector2D points[2];
        int count = 0;
        for (int k = 0; k < crossing.count; ++k)
            points[count++] = k == 0 ? crossing.first : crossing.second;
        // Crossings at the arc's own ends are no splits: drop at most one per end.
        for (const Vector2D& endPoint : {entity.end, entity.start}) {
            for (int k = 0; k < count; ++k) {
                if ((points[k] - endPoint).squaredLength() <= Math::getSquaredEpsilon()) {
                    points[k] = points[count - 1];
                    --count;
                    break;
                }
            }
        }
        // A tangent point comes twice; a second split there would leave an arc whose
        // start equals its end, which reads as a full circle.
        if (count == 2 && points[0] == points[1])
            count = 1;
        if (count == 0) {
            result.push_back(entity);
            continue;
        }
        double startAngle = (entity.start - entity.center).angle();
        auto unwrap = [&](double angle) {
            if (entity.clockwise && angle > startAngle)
                return angle - Math::getTwoPi();
            if (!entity.clockwise && angle < startAngle)
                return angle + Math::getTwoPi();
            return angle;
        };
        double endAngle = unwrap((entity.end - entity.center).angle());
        double angles[2];
        for (int k = 0; k < count; ++k)
            angles[k] = unwrap((points[k] - entity.center).angle());
        // The crossing met first in the arc's direction comes first.
        if (count == 2 && (entity.clockwise ? angles[1] > angles[0] : angles[1] < angles[0])) {
            std::swap(points[0], points[1]);
            std::swap(angles[0], angles[1]);
        }
        auto isBeforeEnd = [&](double angle) {
            return entity.clockwise ? angle > endAngle : angle < endAngle;
        };
        Vector2D current = entity.start;
        for (int k = 0; k < count && isBeforeEnd(angles[k]); ++k) {
            Entity piece = entity;
            piece.start = current;
            piece.end = points[k];
            result.push_back(piece);
            current = points[k];
            split = true;
        }
        Entity rest = entity;
        rest.start = current;
        result.push_back(rest);
    }
    entities = std::move(result);
    return split;
}

void Boundary2D::linearize(double tolerance) {
    if (!hasArcs())
        return;
    std::vector<Entity> result;
    result.reserve(entities.size());
    for (const Entity& entity : entities) {
        if (!entity.isArc()) {
            result.push_back(entity);
            continue;
        }
        Vector2D radial = entity.start - entity.center;
        double r = (entity.end - entity.center).length();
        Vector2D u = radial / r;
        double phi = getDirectedAngle(u, entity.end - entity.center, !entity.clockwise);
        double d = entity.clockwise ? -1 : 1;
        // A tolerance not below the radius, or not a number, keeps the arc one chord.
        unsigned n = tolerance < r ? Math::getChordCount(r, phi, tolerance) : 1;
        // Each chord starts where the entity written before it ends.
        Vector2D from = result.empty() ? entity.start : result.back().end;
        for (unsigned i = 1; i < n; ++i) {
            double angle = i * phi / n;
            Vector2D to =
                entity.center + (u * std::cos(angle) + u.perpendicularLeft() * (d * std::sin(angle))) * r;
            result.push_back(getLine(from, to));
            from = to;
        }
        result.push_back(getLine(from, entity.end));
    }
    entities = std::move(result);
}
