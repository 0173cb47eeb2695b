/*
 * Builds and measures contours of lines and arcs, and closes, scales or reverses the run. The
 * boxes and ranges share isExtremeOnArc, because the end points alone would miss the bulge of an
 * arc. Measurements are worked out from `entities` on each call, so they follow direct edits of
 * that vector. An arc's radius is taken from its start in getLength, getPoint and getTangent, but
 * from its end in the boxes and ranges; the two agree only when both ends lie on one circle about
 * the centre.
 */
#include "geometry/Boundary2D.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"
#include "geometry/Polygon.h"

namespace {

// Whether the axis extreme of the arc's circle in direction v lies on the arc. An arc
// whose start and end vectors are exactly equal is a full circle here.
bool isExtremeOnArc(const Boundary2D::Entity& arc, const Vector2D& v) {
    Vector2D s = arc.start - arc.center;
    Vector2D e = arc.end - arc.center;
    if (s == e)
        return true;
    bool clockwise = arc.clockwise;
    // Make e lie less than half a turn counter-clockwise from s.
    if (s.cross(e) < 0) {
        // The arc from s to e covers the same points as the arc from e to s run the other way, so
        // swapping the ends must also flip the direction.
        std::swap(s, e);
        clockwise = !clockwise;
    }
    // Both cross products are non-negative when v lies in the sector between s and e. For s = (1,
    // 0), e = (0, 1) and v = (-1, 0) the second is -1, so v is outside: the counter-clockwise
    // quarter misses it, while the clockwise three quarters contain it. For a clockwise arc a v
    // exactly along s or e counts as outside, which is harmless because the callers take the end
    // points themselves.
    bool inSector = s.cross(v) >= 0 && v.cross(e) >= 0;
    return inSector != clockwise;
}

// The range of the projection on a unit direction over the first start, every end and
// the arcs' extremes along that direction.
std::pair<double, double> getProjectedRange(const std::vector<Boundary2D::Entity>& entities,
                                            const Vector2D& direction) {
    if (entities.empty())
        return {0, 0};
    // Only the first start is taken, since later starts normally repeat the end before them; a
    // start after a gap does not count.
    double low = entities.front().start.dot(direction);
    double high = low;
    auto take = [&](double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    for (const Boundary2D::Entity& entity : entities) {
        take(entity.end.dot(direction));
        if (!entity.isArc())
            continue;
        double r = (entity.end - entity.center).length();
        // The circle reaches r to either side of its centre's projection, which holds only for a
        // direction of length 1. A projection of 5 and a radius of 2 give the candidates 7 and 3.
        double c = entity.center.dot(direction);
        if (isExtremeOnArc(entity, direction))
            take(c + r);
        if (isExtremeOnArc(entity, -direction))
            take(c - r);
    }
    return {low, high};
}

}  // namespace

// Swapping the ends alone would select the rest of the circle: a counter-clockwise quarter from
// (1, 0) to (0, 1) must become a clockwise one from (0, 1) to (1, 0).
void Boundary2D::Entity::reverse() {
    std::swap(start, end);
    if (isArc())
        clockwise = !clockwise;
}

double Boundary2D::Entity::getLength() const {
    if (!isArc())
        return (end - start).length();
    Vector2D s = start - center;
    Vector2D e = end - center;
    // atan2 gives the shorter way round, in [-pi, pi]; a sign that disagrees with the arc's
    // direction means the long way. A clockwise arc from (1, 0) to (0, 1) about the origin gives
    // pi/2, becomes -3pi/2 and has length 4.71.
    double sweep = std::atan2(s.cross(e), s.dot(e));
    if (clockwise && sweep > 0)
        sweep -= Math::getTwoPi();
    else if (!clockwise && sweep < 0)
        sweep += Math::getTwoPi();
    return s.length() * std::fabs(sweep);
}

Boundary2D::Entity Boundary2D::getLine(const Vector2D& start, const Vector2D& end) {
    Entity entity;
    entity.type = LINE;
    entity.flag = 1;
    entity.start = start;
    entity.end = end;
    return entity;
}

Boundary2D::Entity Boundary2D::getArc(const Vector2D& start, const Vector2D& end, const Vector2D& center,
                                      bool clockwise) {
    Entity entity;
    entity.type = ARC;
    entity.flag = 1;
    entity.start = start;
    entity.end = end;
    entity.center = center;
    entity.clockwise = clockwise;
    return entity;
}

bool Boundary2D::hasArcs() const {
    return std::any_of(entities.begin(), entities.end(), [](const Entity& e) { return e.isArc(); });
}

bool Boundary2D::isClosed(double tolerance) const {
    if (entities.empty())
        return false;
    // A single arc passes on to the comparison, so a full circle counts as closed.
    if (entities.size() == 1 && entities.front().isLine())
        return false;
    const Vector2D& first = entities.front().start;
    const Vector2D& last = entities.back().end;
    if (tolerance > 0)
        return (last - first).squaredLength() <= tolerance * tolerance;
    return first == last;
}

// Shoelace sum over the end points, positive for a counter-clockwise run. The ends (1, 0), (1, 1),
// (0, 1), (0, 0) give crosses 1, 1, 0, 0 and area 1. The first start is not read: the last end
// stands in for it, as in a closed contour. A circle made of two arcs gives 0, so isCCW reports
// true for it in either direction.
double Boundary2D::getSignedArea() const {
    size_t n = entities.size();
    if (n < 3)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += entities[i].end.cross(entities[(i + 1) % n].end);
    return sum / 2;
}

bool Boundary2D::isCCW() const { return getSignedArea() >= 0; }

Vector2D Boundary2D::getPoint(unsigned index, double t) const {
    if (index >= entities.size())
        return Vector2D();
    const Entity& entity = entities[index];
    if (entity.isLine()) {
        Vector2D start = entity.start;
        // A contour closed only within the tolerance has two slightly different points at its
        // seam; using the last end makes the line begin exactly where the contour finishes. A
        // single line is never closed, so it cannot be given its own end as start.
        if (index == 0 && isClosed(Math::getEpsilon()))
            start = entities.back().end;
        return start * (1 - t) + entity.end * t;
    }
    if (!entity.isArc())
        return Vector2D();
    double r = (entity.start - entity.center).length();
    if (r == 0)
        return entity.end;
    Vector2D u = (entity.start - entity.center) / r;
    double d = entity.clockwise ? -1 : 1;
    // The angle is turned from the start in the arc's own direction, and d mirrors the sine for
    // clockwise arcs. Clockwise from (1, 0) to (0, 1) about the origin, t = 0.5 turns 3pi/4 and
    // gives (-0.707, -0.707).
    double angle = t * getDirectedAngle(u, entity.end - entity.center, !entity.clockwise);
    return entity.center + (u * std::cos(angle) + u.perpendicularLeft() * (d * std::sin(angle))) * r;
}

Vector2D Boundary2D::getTangent(unsigned index, double t) const {
    if (index >= entities.size())
        return Vector2D();
    const Entity& entity = entities[index];
    if (entity.isLine()) {
        // The same start as in getPoint, so that the direction matches the points returned there.
        Vector2D start = entity.start;
        if (index == 0 && isClosed(Math::getEpsilon()))
            start = entities.back().end;
        return (entity.end - start).normalize();
    }
    if (!entity.isArc())
        return Vector2D();
    double r = (entity.start - entity.center).length();
    if (r == 0)
        return Vector2D();
    Vector2D u = (entity.start - entity.center) / r;
    double d = entity.clockwise ? -1 : 1;
    double angle = t * getDirectedAngle(u, entity.end - entity.center, !entity.clockwise);
    // The derivative of the point by the turned angle: unit length.
    return u * -std::sin(angle) + u.perpendicularLeft() * (d * std::cos(angle));
}

BoundingBox2D Boundary2D::getBoundingBox() const {
    if (entities.empty())
        return BoundingBox2D();
    // The box has to hold a real point before include is called; starting from a zero box would
    // pull the origin in.
    BoundingBox2D box(entities.front().start, entities.front().start);
    static const Vector2D axes[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const Entity& entity : entities) {
        box.include(entity.end);
        if (!entity.isArc())
            continue;
        double r = (entity.end - entity.center).length();
        for (const Vector2D& axis : axes) {
            if (isExtremeOnArc(entity, axis))
                box.include(entity.center + axis * r);
        }
    }
    return box;
}

BoundingBox3D Boundary2D::getBoundingBox3D() const {
    BoundingBox2D box = getBoundingBox();
    return BoundingBox3D(Vector3D(box.minimum.x, box.minimum.y, depth),
                         Vector3D(box.maximum.x, box.maximum.y, depth));
}

std::pair<double, double> Boundary2D::getRangeX() const {
    return getProjectedRange(entities, Vector2D(1, 0));
}

std::pair<double, double> Boundary2D::getRangeY() const {
    return getProjectedRange(entities, Vector2D(0, 1));
}

std::pair<double, double> Boundary2D::getRange(const Vector2D& direction) const {
    return getProjectedRange(entities, direction);
}

std::pair<double, double> Boundary2D::getRangeYInWindow(double xMin, double xMax) const {
    bool found = false;
    double low = 0;
    double high = 0;
    auto take = [&](const Vector2D& p) {
        if (!Math::isInRange(xMin, xMax, p.x))
            return;
        // The first accepted point replaces the initial zeros; otherwise heights 5 and 7 would
        // give (0, 7) instead of (5, 7).
        if (!found) {
            low = high = p.y;
            found = true;
        } else {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
        }
    };
    // Entities are not clipped at the window: a line from (0, 0) to (10, 10) adds nothing to the
    // window [4, 6]. Every start is tested too, because the end it meets may belong to an entity
    // across a gap.
    for (const Entity& entity : entities) {
        take(entity.start);
        take(entity.end);
        if (!entity.isArc())
            continue;
        double r = (entity.end - entity.center).length();
        if (isExtremeOnArc(entity, Vector2D(0, 1)))
            take(entity.center + Vector2D(0, r));
        if (isExtremeOnArc(entity, Vector2D(0, -1)))
            take(entity.center - Vector2D(0, r));
    }
    return {low, high};
}

std::vector<Vector2D> Boundary2D::toPolygon(double tolerance) const {
    std::vector<Vector2D> points;
    if (entities.empty())
        return points;
    points.reserve(entities.size() + 2);
    points.push_back(entities.front().start);
    for (const Entity& entity : entities)
        points.push_back(entity.end);
    simplifyClosedPolyline(points, tolerance);
    return points;
}

void Boundary2D::close() {
    // getLine returns a finished copy, so add may reallocate the vector although the arguments
    // refer into it.
    if (entities.size() >= 2 && entities.back().end != entities.front().start)
        add(getLine(entities.back().end, entities.front().start));
}

void Boundary2D::snapClosure() {
    if (entities.size() >= 2 && entities.back().end != entities.front().start)
        entities.back().end = entities.front().start;
}

// The depth is not scaled. A negative factor also turns the contour by half a turn about the
// origin, which keeps arc directions valid.
void Boundary2D::scale(double factor) {
    if (factor == 1)
        return;
    bool exactlyClosed = !entities.empty() && entities.front().start == entities.back().end;
    for (Entity& entity : entities) {
        entity.start *= factor;
        entity.end *= factor;
        if (entity.isArc())
            entity.center *= factor;
    }
    if (exactlyClosed)
        entities.back().end = entities.front().start;
}

void Boundary2D::reverse() {
    // Both steps are needed for neighbours to meet: A to B, B to C becomes C to B, B to A.
    std::reverse(entities.begin(), entities.end());
    for (Entity& entity : entities)
        entity.reverse();
}
