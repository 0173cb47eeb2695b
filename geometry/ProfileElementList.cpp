/*
 * Builds, transforms and queries planar outlines made of lines and arcs. An element holds its end
 * point and, for an arc, the center and turning sense; its start is the end of the element before
 * it, so reordering or moving points affects the neighbour too. getElementStart wraps to the last
 * element for index 0, while tessellate and getArcRadiusRange treat element 0 as a mere starting
 * point. The bounding box and the extreme point search both rely on isDirectionOnArc to find where
 * arcs bulge past their ends.
 */
#include "geometry/ProfileElementList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Math.h"

namespace {

// Squared cosine above which two directions count as one line when points merge.
const double MERGE_SQUARED_COSINE = 0.9999999980000001;

// Turns about the origin. A rotation keeps the turning sense, so ccw is copied unchanged.
ProfileElement rotated(const ProfileElement& e, double c, double s) {
    ProfileElement r = e;
    r.x = c * e.x - s * e.y;
    r.y = s * e.x + c * e.y;
    r.centerX = c * e.centerX - s * e.centerY;
    r.centerY = s * e.centerX + c * e.centerY;
    return r;
}

}  // namespace

bool isDirectionOnArc(const Vector2D& start, const Vector2D& end, const Vector2D& center, bool ccw,
                      const Vector2D& point) {
    // Coinciding ends mean a full circle, which contains each direction. Otherwise both angles are
    // measured from the start in the arc's own sense, and the epsilon admits a point at the end
    // itself. The distance of point from the center is not tested.
    if (start == end)
        return true;
    Vector2D s = start - center;
    double sweep = getDirectedAngle(s, end - center, ccw);
    return getDirectedAngle(s, point - center, ccw) <= sweep + Math::getEpsilon();
}

Vector2D getElementStart(const ProfileElementList& list, size_t index) {
    if (list.empty())
        return Vector2D();
    return index > 0 ? list[index - 1].getPoint() : list.back().getPoint();
}

void appendPoint(ProfileElementList& list, const Vector2D& point) {
    if (!list.empty()) {
        const ProfileElement& last = list.back();
        if (last.x == point.x && last.y == point.y)
            return;
        size_t n = list.size();
        // Moving the end of an arc would change its shape, so merging needs a line as last
        // element; a line directly after an arc is left alone as well.
        if (n >= 2 && !list[n - 1].isArc && !list[n - 2].isArc) {
            Vector2D p = list[n - 2].getPoint();
            Vector2D u = last.getPoint() - p;
            Vector2D v = point - p;
            double uv = u.dot(v);
            bool sameVertical = u.x == 0 && v.x == 0 && u.y * v.y > 0;
            bool sameHorizontal = u.y == 0 && v.y == 0 && u.x * v.x > 0;
            // Compares squared cosines to avoid roots; uv > 0 is needed because squaring would
            // also accept the opposite direction. The limit corresponds to about 0.00004 radians.
            // Appending (8, 0) to (0, 0), (5, 0) leaves (0, 0), (8, 0).
            bool sameDirection =
                uv > 0 && uv * uv >= u.squaredLength() * v.squaredLength() * MERGE_SQUARED_COSINE;
            if (sameVertical || sameHorizontal || sameDirection) {
                list.back().x = point.x;
                list.back().y = point.y;
                return;
            }
        }
    }
    list.emplace_back(point.x, point.y);
}

BoundingBox2D getProfileBoundingBox(const ProfileElementList& list) {
    if (list.empty())
        return BoundingBox2D();
    BoundingBox2D box(list[0].getPoint(), list[0].getPoint());
    static const Vector2D axes[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (size_t i = 0; i < list.size(); ++i) {
        const ProfileElement& e = list[i];
        box.include(e.getPoint());
        if (!e.isArc)
            continue;
        Vector2D start = getElementStart(list, i);
        Vector2D center = e.getCenter();
        double radius = (start - center).length();
        // An arc can reach beyond its ends where it passes an axis direction of its center. The
        // counter-clockwise half circle from (1, 0) to (-1, 0) about the origin has both ends at y
        // = 0, and the second axis adds (0, 1).
        for (const Vector2D& axis : axes) {
            Vector2D p = center + axis * radius;
            if (isDirectionOnArc(start, e.getPoint(), center, e.ccw, p))
                box.include(p);
        }
    }
    return box;
}

void translateProfile(ProfileElementList& list, double dx, double dy) {
    if (dx == 0 && dy == 0)
        return;
    for (ProfileElement& e : list) {
        e.x += dx;
        e.y += dy;
        if (e.isArc) {
            e.centerX += dx;
            e.centerY += dy;
        }
    }
}

void scaleProfile(ProfileElementList& list, double factor) {
    if (factor == 1.0)
        return;
    // A uniform factor, even a negative one, amounts to a scaling and perhaps a half turn, so ccw
    // needs no change.
    for (ProfileElement& e : list) {
        e.x *= factor;
        e.y *= factor;
        e.centerX *= factor;
        e.centerY *= factor;
    }
}

void rotateProfile(ProfileElementList& list, double angle) {
    if (angle == 0)
        return;
    double c = std::cos(angle);
    double s = std::sin(angle);
    for (ProfileElement& e : list)
        e = rotated(e, c, s);
}

void mirrorRadii(ProfileElementList& list) {
    for (ProfileElement& e : list) {
        e.x = -e.x;
        e.centerX = -e.centerX;
        // Mirroring turns a counter-clockwise arc into a clockwise one.
        if (e.isArc)
            e.ccw = !e.ccw;
    }
}

void mirrorHeights(ProfileElementList& list) {
    for (ProfileElement& e : list) {
        e.y = -e.y;
        e.centerY = -e.centerY;
        if (e.isArc)
            e.ccw = !e.ccw;
    }
}

void reverseProfile(ProfileElementList& list) {
    if (list.empty())
        return;
    // Each element becomes the segment that ends at its predecessor's end point.
    // The first element's own segment comes from the last point when the chain is
    // exactly closed; otherwise it only marks the start point.
    bool closed = list.front().x == list.back().x && list.front().y == list.back().y;
    ProfileElementList reversed;
    reversed.reserve(list.size());
    ProfileElement first = closed ? list.front() : ProfileElement();
    first.x = list.back().x;
    first.y = list.back().y;
    if (first.isArc)
        first.ccw = !first.ccw;
    reversed.push_back(first);
    for (size_t i = list.size() - 1; i >= 1; --i) {
        // The copy keeps its kind and center, as the arc lies on the same circle; just its end
        // point and sense change. Stopping at i = 1 keeps the unsigned index i - 1 valid.
        ProfileElement e = list[i];
        e.x = list[i - 1].x;
        e.y = list[i - 1].y;
        if (e.isArc)
            e.ccw = !e.ccw;
        reversed.push_back(e);
    }
    list.swap(reversed);
}

void appendRotatedCopies(ProfileElementList& list, size_t first, size_t last, double angle, int count) {
    if (first > last || last >= list.size() || count <= 0)
        return;
    size_t n = last - first + 1;
    list.reserve(list.size() + n * static_cast<size_t>(count));
    for (int k = 1; k <= count; ++k) {
        // Each copy is turned from the original by k * angle, so rounding doesn't build up from
        // copy to copy.
        double c = std::cos(k * angle);
        double s = std::sin(k * angle);
        for (size_t i = first; i <= last; ++i)
            list.push_back(rotated(list[i], c, s));
    }
}

void closeByRotation(ProfileElementList& list, int n) {
    if (list.size() < 2)
        return;
    // Element 0 marks the start and is not copied. A list of 3 elements with n = 4 gains 3 copies
    // of 2 elements, 9 in total. The copies join up when the last point is the first one turned by
    // 2 pi / n.
    if (n >= 2)
        appendRotatedCopies(list, 1, list.size() - 1, Math::getTwoPi() / n, n - 1);
    // Setting the end to the start removes the rounding left by the rotations; reverseProfile
    // tests closure by exact equality.
    list.back().x = list.front().x;
    list.back().y = list.front().y;
}

void filletCorners(ProfileElementList& list, double radius) {
    size_t n = list.size();
    if (!(radius > 0) || n < 3)
        return;

    struct Fillet {
        bool done = false;
        Vector2D in;   // tangent point on the incoming line
        Vector2D out;  // tangent point on the outgoing line
        Vector2D center;
        bool ccw = true;
    };
    // The fillet of the corner at p between a line from a and a line to b, with
    // at most `inRoom` and `outRoom` of the two lines available.
    auto makeFillet = [radius](const Vector2D& a, const Vector2D& p, const Vector2D& b, double inRoom,
                               double outRoom) {
        Fillet f;
        Vector2D toA = a - p;
        Vector2D toB = b - p;
        double la = toA.length();
        double lb = toB.length();
        if (la < Math::getEpsilon() || lb < Math::getEpsilon())
            return f;
        Vector2D u1 = toA / la;
        Vector2D u2 = toB / lb;
        double turn = (p - a).cross(b - p);
        double cosine = std::clamp(u1.dot(u2), -1.0, 1.0);
        double opening = std::acos(cosine);  // angle between the two lines at p
        if (Math::isZero(turn) || opening < Math::getEpsilon())
            return f;
        // Distance from the corner to both tangent points. A right angle with radius 2 gives 2 /
        // tan(45 degrees) = 2, and the center lies 2 / sin(45 degrees), about 2.83, along the
        // bisector.
        double tangent = radius / std::tan(opening / 2);
        // The negated form also rejects a NaN tangent, which a plain > would let through.
        if (!(tangent <= inRoom + Math::getEpsilon()) || !(tangent <= outRoom + Math::getEpsilon()))
            return f;
        Vector2D bisector = (u1 + u2).normalize();
        f.done = true;
        f.in = p + u1 * tangent;
        f.out = p + u2 * tangent;
        f.center = p + bisector * (radius / std::sin(opening / 2));
        f.ccw = turn > 0;
        return f;
    };

    Vector2D firstPoint = list.front().getPoint();
    Vector2D lastPoint = list.back().getPoint();
    Fillet closing;
    double reservedAtEnd = 0;  // length of the last line taken by the closing fillet
    // When the ends meet between two lines, the start point is a corner too. Its fillet is worked
    // out first, because it moves the start and uses up part of the last line.
    if ((lastPoint - firstPoint).length() <= Math::getEpsilon() && !list[1].isArc && !list[n - 1].isArc) {
        Vector2D before = list[n - 2].getPoint();
        Vector2D after = list[1].getPoint();
        closing = makeFillet(before, firstPoint, after, (firstPoint - before).length(),
                             (after - firstPoint).length());
        if (closing.done)
            reservedAtEnd = (closing.in - firstPoint).length();
    }

    ProfileElementList result;
    result.reserve(n * 2);
    ProfileElement start = list.front();
    if (closing.done) {
        start.x = closing.out.x;
        start.y = closing.out.y;
    }
    result.push_back(start);
    for (size_t i = 1; i < n; ++i) {
        ProfileElement e = list[i];
        bool lastElement = i + 1 == n;
        if (!e.isArc && !lastElement && !list[i + 1].isArc) {
            // Measured from the output, so a line already shortened by the previous fillet offers
            // just its remainder. On a line of length 5 between right angles, radius 3 takes 3 at
            // the first corner, and the 2 left over keep the second corner sharp.
            Vector2D from = result.back().getPoint();
            Vector2D corner = e.getPoint();
            Vector2D next = list[i + 1].getPoint();
            double outRoom = (next - corner).length();
            if (i + 1 == n - 1)
                outRoom -= reservedAtEnd;
            Fillet f = makeFillet(from, corner, next, (corner - from).length(), outRoom);
            if (f.done) {
                result.emplace_back(f.in.x, f.in.y);
                ProfileElement arc(f.out.x, f.out.y, f.center.x, f.center.y);
                arc.ccw = f.ccw;
                result.push_back(arc);
                continue;
            }
        }
        if (lastElement && closing.done) {
            // The closing arc ends at closing.out, the point the result starts with, so the
            // outline is exactly closed.
            result.emplace_back(closing.in.x, closing.in.y);
            ProfileElement arc(closing.out.x, closing.out.y, closing.center.x, closing.center.y);
            arc.ccw = closing.ccw;
            result.push_back(arc);
            continue;
        }
        result.push_back(e);
    }
    list.swap(result);
}

ProfileElementList tessellate(const ProfileElementList& list, double tolerance) {
    ProfileElementList result;
    for (size_t i = 0; i < list.size(); ++i) {
        const ProfileElement& e = list[i];
        if (e.isArc && i > 0) {
            Vector2D start = list[i - 1].getPoint();
            Vector2D center = e.getCenter();
            Vector2D from = start - center;
            double radius = from.length();
            double sweep = getDirectedAngle(from, e.getPoint() - center, e.ccw);
            unsigned chords = Math::getChordCount(radius, sweep, tolerance);
            double a0 = from.angle();
            double direction = e.ccw ? 1.0 : -1.0;
            // Adds the inner points; the stored end point follows below, free of trigonometric
            // rounding. A counter-clockwise quarter circle from angle 0 in 3 chords gets points at
            // 30 and 60 degrees here.
            for (unsigned k = 1; k < chords; ++k)
                appendPoint(result,
                            center + Vector2D::fromPolar(radius, a0 + direction * sweep * k / chords));
        }
        appendPoint(result, e.getPoint());
    }
    return result;
}

ArcRadiusRange getArcRadiusRange(const ProfileElementList& list) {
    ArcRadiusRange range;
    if (list.size() < 2)
        return range;
    range.minimum = std::numeric_limits<double>::infinity();
    range.maximum = -std::numeric_limits<double>::infinity();
    for (size_t i = 1; i < list.size(); ++i) {
        // A line counts as radius 0, so one line among the elements from index 1 makes the minimum
        // 0.
        double r = list[i].isArc ? (list[i - 1].getPoint() - list[i].getCenter()).length() : 0.0;
        range.minimum = std::min(range.minimum, r);
        range.maximum = std::max(range.maximum, r);
    }
    return range;
}

ProfileCenter getNearestCenter(const ProfileElementList& list, const Vector2D& point) {
    ProfileCenter best;
    double bestDistance = std::numeric_limits<double>::infinity();
    bool arcs = hasArcs(list);
    for (size_t i = 0; i < list.size(); ++i) {
        const ProfileElement& e = list[i];
        // As soon as the list has an arc, line points are no candidates; without arcs the nearest
        // point is returned with radius 0.
        if (arcs && !e.isArc)
            continue;
        Vector2D candidate = arcs ? e.getCenter() : e.getPoint();
        double d = (candidate - point).squaredLength();
        if (d < bestDistance) {
            bestDistance = d;
            best.center = candidate;
            best.radius = arcs ? (getElementStart(list, i) - candidate).length() : 0.0;
        }
    }
    return best;
}

Vector2D getExtremePoint(const ProfileElementList& list, const Vector2D& direction) {
    Vector2D best;
    double bestValue = -std::numeric_limits<double>::infinity();
    Vector2D unit = direction.normalize();
    auto offer = [&](const Vector2D& p) {
        double value = p.dot(direction);
        if (value > bestValue) {
            bestValue = value;
            best = p;
        }
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const ProfileElement& e = list[i];
        offer(e.getPoint());
        if (e.isArc && !unit.isZero()) {
            Vector2D start = getElementStart(list, i);
            Vector2D center = e.getCenter();
            // The farthest point of the full circle in this direction. If the arc doesn't contain
            // it, an end of the arc is farthest, and the start is offered as the previous
            // element's end point.
            Vector2D p = center + unit * (start - center).length();
            if (isDirectionOnArc(start, e.getPoint(), center, e.ccw, p))
                offer(p);
        }
    }
    return best;
}

void flipCustomProfile(ProfileElementList& list) {
    if (list.empty())
        return;
    BoundingBox2D box = getProfileBoundingBox(list);
    // Mirroring about the middle height keeps the box in place: for heights 2 to 10 the sum is 12
    // and 3 becomes 9. The mirror reverses the sense of travel, and reverseProfile at the end
    // restores it.
    double sum = box.minimum.y + box.maximum.y;
    for (ProfileElement& e : list) {
        e.y = sum - e.y;
        if (e.isArc) {
            e.centerY = sum - e.centerY;
            e.ccw = !e.ccw;
        }
    }
    reverseProfile(list);
}

bool hasArcs(const ProfileElementList& list) {
    return std::any_of(list.begin(), list.end(), [](const ProfileElement& e) { return e.isArc; });
}

double lookupRadius(const ProfileElementList& list, double height) {
    if (list.empty())
        return 0;
    for (size_t i = 1; i < list.size(); ++i) {
        // Takes the first point from index 1 on that reaches the height, without interpolating.
        // For (5, 0), (5, 10), (8, 10), (8, 20), height 10 meets a step and gives the larger
        // radius 8. Heights beyond the listed ones get the last radius.
        if (list[i].y >= height) {
            if (i + 1 < list.size() && list[i + 1].y == height)
                return std::max(list[i].x, list[i + 1].x);
            return list[i].x;
        }
    }
    return list.back().x;
}
