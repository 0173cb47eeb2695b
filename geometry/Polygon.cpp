/*
 * Measures, tests and reshapes 2D polygons given as a point array and a count. Many operations
 * pass a small callback to forEachEdge, which visits the edges in order until the callback answers
 * false, and collect the result in captured locals. The walkEdges overloads go through walk
 * instead, which passes over repeated points and leaves its findings in a state object supplied by
 * the caller. Nothing is remembered between calls except in that state object.
 */
#include "geometry/Polygon.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"

namespace {

// The edges of the closed polygon, closing edge last: calls f(a, b) and stops when it
// answers false.
template <class F>
void forEachEdge(const Vector2D* points, unsigned n, F f) {
    // For n = 1 the loop does nothing and the closing edge below joins the point to itself; for n
    // = 2 the single segment is visited in both directions.
    for (unsigned k = 1; k < n; ++k) {
        if (!f(points[k - 1], points[k]))
            return;
    }
    if (n > 0)
        f(points[n - 1], points[0]);
}

// The walk shared by the visitor states: edges between distinct consecutive points,
// then the closing edge unless the last kept point is the first. `step` answers false
// to stop the walk.
template <class Step>
bool walk(const Vector2D* points, unsigned n, Step step) {
    if (n < 2)
        return false;
    Vector2D kept = points[0];
    bool moved = false;
    for (unsigned k = 1; k < n; ++k) {
        // Comparing with the last kept point means a run of equal points yields no zero-length
        // edge, so the callbacks can read a zero cross product as parallel edges.
        if (points[k] == kept)
            continue;
        moved = true;
        if (!step(kept, points[k]))
            return false;
        kept = points[k];
    }
    if (!moved)
        return false;
    if (kept != points[0] && !step(kept, points[0]))
        return false;
    return true;
}

// The signed angle under which p sees the edge, positive when b is counter-clockwise from a. The
// lengths need no normalizing, since cross and dot carry the same factor.
double subtendedAngle(const Vector2D& p, const Vector2D& a, const Vector2D& b) {
    Vector2D u = a - p;
    Vector2D v = b - p;
    return std::atan2(u.cross(v), u.dot(v));
}

// Points following a kept anchor that one segment from the anchor can replace: each
// lies within the tolerance of the segment from the anchor to the last point taken.
// A point farther than the tolerance from the anchor allows only the directions within
// asin(tolerance / distance) of its own, so the segment's direction must stay in the
// wedge those points leave open; and no point may lie farther from the anchor than the
// segment's end, or it would overshoot it. Constant work per point.
class StraightRun {
public:
    StraightRun(const Vector2D& anchor, double tolerance) : anchor(anchor), tolerance(tolerance) {}

    // Takes p as the new end of the run when every point so far stays within the
    // tolerance of the segment to it; otherwise answers false and changes nothing.
    bool extend(const Vector2D& p) {
        Vector2D d = p - anchor;
        double distance = d.length();
        // Points within the tolerance of the anchor restrict nothing, because a segment leaving
        // the anchor already passes close enough. Once farthest exceeds the tolerance a far point
        // has been accepted, so reference is set before angleOf uses it here.
        if (farthest > tolerance && (distance < farthest || !inWedge(angleOf(d))))
            return false;
        farthest = std::max(farthest, distance);
        if (distance > tolerance) {
            // Angles are counted from the first far direction. This puts the wedge around 0 and,
            // with a spread below pi / 2, away from the jump at pi.
            if (!hasReference) {
                reference = d / distance;
                hasReference = true;
            }
            double angle = angleOf(d);
            // distance > tolerance keeps the argument below 1. With tolerance 1, a point at (2, 0)
            // from the anchor allows 30 degrees either way; a next one at (4, 1) lies at about 14
            // degrees with a spread of about 14, narrowing the wedge to roughly 0 to 28 degrees.
            double spread = std::asin(tolerance / distance);
            low = std::max(low, angle - spread);
            high = std::min(high, angle + spread);
        }
        return true;
    }

private:
    // The direction's angle from the first far point's, in (-pi, pi].
    double angleOf(const Vector2D& d) const { return std::atan2(reference.cross(d), reference.dot(d)); }
    bool inWedge(double angle) const { return angle >= low && angle <= high; }

    Vector2D anchor;
    double tolerance;
    double farthest = 0;
    Vector2D reference;
    bool hasReference = false;
    double low = -Math::getPi();
    double high = Math::getPi();
};

}  // namespace

double getSignedArea(const Vector2D* points, unsigned n) {
    if (n < 3)
        return 0;
    double sum = 0;
    // Each cross product is twice the signed area of the triangle from the origin to the edge, and
    // the parts outside the polygon cancel. The square (0, 0), (2, 0), (2, 2), (0, 2) sums 0 + 4 +
    // 4 + 0 = 8, so its area is 4.
    forEachEdge(points, n, [&](const Vector2D& a, const Vector2D& b) {
        sum += a.cross(b);
        return true;
    });
    return sum / 2;
}

double getArea(const Vector2D* points, unsigned n) { return std::fabs(getSignedArea(points, n)); }

void simplifyClosedPolyline(std::vector<Vector2D>& points, double tolerance) {
    if (points.empty())
        return;
    std::vector<Vector2D> kept;
    kept.reserve(points.size() + 1);
    kept.push_back(points[0]);
    StraightRun run(points[0], tolerance);
    Vector2D runEnd = points[0];
    auto take = [&](const Vector2D& p) {
        if (p == runEnd)
            return;
        if (!run.extend(p)) {
            // p turns away by more than the tolerance: the run's end is a corner.
            kept.push_back(runEnd);
            // The new run starts at the corner with farthest = 0, so with a tolerance of 0 or more
            // its first extend accepts p and the answer needs no check.
            run = StraightRun(runEnd, tolerance);
            run.extend(p);
        }
        runEnd = p;
    };
    for (size_t k = 1; k < points.size(); ++k)
        take(points[k]);
    // The closing edge back to the first point is simplified like the others.
    take(points[0]);
    // If no point leaves the tolerance around the first one, the run ends where it began and the
    // result is that single point, without a repeat.
    if (runEnd != kept.back())
        kept.push_back(runEnd);
    size_t n = kept.size();
    if (n >= 3) {
        Vector2D first = (kept[1] - kept[0]).normalize();
        Vector2D lastEdge = (kept[n - 1] - kept[n - 2]).normalize();
        // The list ends with a repeat of its first point, so matching first and last directions
        // put that point inside a straight stretch. {p0, p1, p2, p3, p0} becomes {p3, p1, p2, p3}:
        // replacing the first entry and dropping the last leaves the list closed.
        if ((first - lastEdge).squaredLength() < Math::getSquaredEpsilon()) {
            // The seam lies on a straight run: start the polygon at the run's beginning.
            kept[0] = kept[n - 2];
            kept.pop_back();
        }
    }
    points = std::move(kept);
}

bool isInside(const Vector2D& p, const Vector2D* points, unsigned n) {
    if (n < 3)
        return false;
    bool inside = false;
    for (unsigned i = 0, j = n - 1; i < n; j = i++) {
        const Vector2D& pi = points[i];
        const Vector2D& pj = points[j];
        // An end at exactly p.y counts as below. Horizontal edges are thereby skipped, and a
        // vertex at the height of p between two rising edges is crossed once, not twice.
        if ((pi.y <= p.y) == (pj.y <= p.y))
            continue;
        double dy = pj.y - pi.y;
        // Compares p.x with the edge's x at height p.y without dividing: both sides are multiplied
        // by dy, so a negative dy turns the comparison around. The edge (4, 0) to (4, 4) and p =
        // (1, 2) give f = -12 and g = 0, a crossing to the right of p, which toggles the answer.
        double f = (p.x - pi.x) * dy;
        double g = (pj.x - pi.x) * (p.y - pi.y);
        if (f != g && (dy >= 0 ? f <= g : f >= g))
            inside = !inside;
    }
    return inside;
}

int getWindingNumber(const Vector2D& p, const Vector2D* points, unsigned n) {
    if (n < 2)
        return 0;
    int winding = 0;
    forEachEdge(points, n, [&](const Vector2D& a, const Vector2D& b) {
        // Positive when p lies left of a -> b. The half-open height ranges below assign a vertex
        // shared by two rising edges to one of them and leave horizontal edges out.
        double side = (b - a).cross(p - a);
        if (a.y <= p.y && p.y < b.y && side > 0)
            ++winding;
        else if (b.y <= p.y && p.y < a.y && side < 0)
            --winding;
        return true;
    });
    return winding;
}

double getWindingAngle(const Vector2D& p, const Vector2D* points, unsigned n) {
    WindingAngleState state(p);
    walkEdges(points, n, state);
    return state.angle;
}

double orientation(const Vector2D& a, const Vector2D& b, const Vector2D& c) { return (b - a).cross(c - a); }

unsigned getClosestEdge(const Vector2D& p, const Vector2D* points, unsigned n) {
    if (n <= 2)
        return 0;
    unsigned best = n;
    double bestDistance = Line2D::through(points[n - 1], points[0]).getSquaredSegmentDistance(p);
    for (unsigned k = 1; k < n; ++k) {
        double distance = Line2D::through(points[k - 1], points[k]).getSquaredSegmentDistance(p);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

double getDistance(const Vector2D& p, const Vector2D* points, unsigned n) {
    if (n == 0)
        return 0;
    if (n == 1)
        return (p - points[0]).length();
    double best = Math::getInfinity();
    forEachEdge(points, n, [&](const Vector2D& a, const Vector2D& b) {
        best = std::min(best, Line2D::through(a, b).getSquaredSegmentDistance(p));
        return true;
    });
    return std::sqrt(best);
}

int countLineCrossings(const Vector2D* points, unsigned n, const Line2D& line) {
    if (n < 2)
        return 0;
    int count = 0;
    forEachEdge(points, n, [&](const Vector2D& a, const Vector2D& b) {
        if (line.crossesSegment(Line2D::through(a, b)))
            ++count;
        return true;
    });
    return count;
}

int countLineCrossings(const std::vector<Vector2D>& points, const Line2D& line) {
    return countLineCrossings(points.data(), static_cast<unsigned>(points.size()), line);
}

int countCrossingsInSet(const std::vector<std::vector<Vector2D>>& polygons, const Vector2D& p) {
    Line2D line(p, Vector2D(Math::EULER, Math::getPi()));
    int count = 0;
    for (const auto& polygon : polygons)
        count += countLineCrossings(polygon, line);
    return count;
}

std::pair<double, double> getLineParameterRange(const Vector2D* points, unsigned n, const Line2D& line) {
    std::pair<double, double> range(0, 0);
    if (n <= 1)
        return range;
    bool found = false;
    auto widen = [&](const Vector2D& a, const Vector2D& b) {
        LineIntersection crossing = line.intersect(Line2D::through(a, b));
        if (!crossing.valid)
            return;
        double t = line.getParameter(crossing.point);
        // The first crossing sets both ends. Widening from the initial (0, 0) would turn crossings
        // at 5 and 8 into (0, 8) instead of (5, 8).
        if (!found) {
            range = {t, t};
            found = true;
        } else {
            range.first = std::min(range.first, t);
            range.second = std::max(range.second, t);
        }
    };
    widen(points[n - 1], points[0]);
    for (unsigned k = 1; k < n; ++k)
        widen(points[k - 1], points[k]);
    return range;
}

bool crossesNoEdge(const Vector2D* points, unsigned n, const Line2D& segment) {
    if (n <= 1)
        return false;
    bool clear = true;
    forEachEdge(points, n, [&](const Vector2D& a, const Vector2D& b) {
        // Plain assignment is enough: the walk stops at the first edge that is met, so a false is
        // not overwritten.
        clear = !segment.segmentsIntersect(Line2D::through(a, b));
        return clear;
    });
    return clear;
}

bool polygonsIntersect(const Vector2D* a, unsigned na, const Vector2D* b, unsigned nb) {
    if (na == 0 || nb == 0)
        return false;
    bool found = false;
    forEachEdge(a, na, [&](const Vector2D& a0, const Vector2D& a1) {
        Line2D edge = Line2D::through(a0, a1);
        forEachEdge(b, nb, [&](const Vector2D& b0, const Vector2D& b1) {
            found = edge.segmentsIntersect(Line2D::through(b0, b1));
            return !found;
        });
        return !found;
    });
    return found;
}

double getDistanceBetween(const Vector2D* a, unsigned na, const Vector2D* b, unsigned nb) {
    if (na == 0 || nb == 0)
        return -1;
    // Crossings must be ruled out first. Two segments forming a plus sign have end points well
    // apart, so the vertex measurements below would miss their contact.
    if (polygonsIntersect(a, na, b, nb))
        return 0;
    double best = Math::getInfinity();
    // For two segments that don't meet, the smallest distance is reached at an end point of one of
    // them. That end point can belong to either polygon, hence the two calls.
    auto verticesToEdges = [&](const Vector2D* points, unsigned n, const Vector2D* edges, unsigned m) {
        forEachEdge(edges, m, [&](const Vector2D& e0, const Vector2D& e1) {
            Line2D edge = Line2D::through(e0, e1);
            for (unsigned k = 0; k < n; ++k)
                best = std::min(best, edge.getSquaredSegmentDistance(points[k]));
            return true;
        });
    };
    verticesToEdges(a, na, b, nb);
    verticesToEdges(b, nb, a, na);
    return std::sqrt(best);
}

bool isSelfIntersecting(const Vector2D* points, unsigned n) {
    if (n <= 2)
        return false;
    for (unsigned i = 0; i < n; ++i) {
        const Vector2D& a0 = points[i];
        const Vector2D& a1 = points[(i + 1) % n];
        if (a0 == a1)
            continue;
        Line2D edge = Line2D::through(a0, a1);
        for (unsigned j = i + 1; j < n; ++j) {
            const Vector2D& b0 = points[j];
            const Vector2D& b1 = points[(j + 1) % n];
            // Neighbouring edges share a point by construction and must not count. The test is by
            // coordinates, so edges touching through a revisited vertex are passed over too, as is
            // an edge folded back on its neighbour, which hasReversal looks for.
            if (b0 == b1 || b0 == a0 || b0 == a1 || b1 == a0 || b1 == a1)
                continue;
            if (edge.segmentsIntersect(Line2D::through(b0, b1)))
                return true;
        }
    }
    return false;
}

bool isSimple(const Vector2D* points, unsigned n) { return !isSelfIntersecting(points, n); }

bool isNonConvex(const Vector2D* points, unsigned n) {
    if (n <= 3)
        return false;
    bool positive = false;
    bool negative = false;
    for (unsigned k = 0; k < n; ++k) {
        const Vector2D& previous = points[(k + n - 1) % n];
        const Vector2D& current = points[k];
        const Vector2D& next = points[(k + 1) % n];
        // Just the signs of the turns matter, so an outline that crosses itself but keeps turning
        // one way, such as a five-pointed star drawn in one stroke, gives false.
        double turn = (current - previous).cross(next - current);
        if (turn > 0)
            positive = true;
        else if (turn < 0)
            negative = true;
        if (positive && negative)
            return true;
    }
    return false;
}

bool cornersAreProper(const Vector2D* points, unsigned n, bool explicitlyClosed) {
    if (n <= 1)
        return true;
    if (explicitlyClosed && points[n - 1] != points[0])
        return false;
    for (unsigned k = 1; k < n; ++k) {
        if (points[k] == points[k - 1])
            return false;
    }
    // An explicitly closed polygon repeats p_0 at the end, so the edge into p_0 is
    // the last real one.
    const Vector2D& beforeFirst = explicitlyClosed && n >= 3 ? points[n - 2] : points[n - 1];
    if ((points[0] - beforeFirst).cross(points[1] - points[0]) == 0)
        return false;
    for (unsigned k = 1; k + 1 < n; ++k) {
        if ((points[k] - points[k - 1]).cross(points[k + 1] - points[k]) == 0)
            return false;
    }
    return true;
}

bool hasReversal(const Vector2D* points, unsigned n) {
    if (n <= 2)
        return false;
    ReversalState state;
    // The walk's own answer is not used: it is false both for a detected reversal and for points
    // that are all equal. state.found tells the two apart.
    walkEdges(points, n, state);
    return state.found;
}

bool hasZeroTurn(const Vector2D* points, unsigned n) {
    if (n <= 2)
        return false;
    ZeroTurnState state;
    walkEdges(points, n, state);
    return state.found;
}

double getPerimeter(const Vector2D* points, unsigned n) {
    if (n < 2)
        return 0;
    double sum = 0;
    forEachEdge(points, n, [&](const Vector2D& a, const Vector2D& b) {
        sum += (b - a).length();
        return true;
    });
    return sum;
}

double getPerimeterClosingFirst(const Vector2D* points, unsigned n) {
    if (n < 2)
        return 0;
    // Floating-point sums depend on the order of the terms, so this can differ from getPerimeter
    // in the last digits.
    double sum = (points[0] - points[n - 1]).length();
    for (unsigned k = 1; k < n; ++k)
        sum += (points[k] - points[k - 1]).length();
    return sum;
}

double getDiameter(const Vector2D* points, unsigned n) {
    double best = 0;
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned j = i + 1; j < n; ++j)
            best = std::max(best, (points[j] - points[i]).squaredLength());
    }
    return std::sqrt(best);
}

Vector2D getCentroid(const Vector2D* points, unsigned n) {
    if (n == 0)
        return Vector2D();
    if (n == 1)
        return points[0];
    if (n == 2)
        return (points[0] + points[1]) * 0.5;
    double cx = 0;
    double cy = 0;
    forEachEdge(points, n, [&](const Vector2D& a, const Vector2D& b) {
        double c = a.cross(b);
        cx += (a.x + b.x) * c;
        cy += (a.y + b.y) * c;
        return true;
    });
    // The signed area is needed: for clockwise points the sums are negative as well and the signs
    // cancel. The square (0, 0), (2, 0), (2, 2), (0, 2) gives cx = 16 + 8 = 24 and sixArea = 24,
    // so x = 1.
    double sixArea = 6 * getSignedArea(points, n);
    return Vector2D(cx / sixArea, cy / sixArea);
}

BoundingBox2D getBoundingBox(const Vector2D* points, unsigned n) {
    if (n == 0)
        return BoundingBox2D();
    // Starts at a real point, because growing a box of zeros would always take in the origin.
    BoundingBox2D box(points[0], points[0]);
    for (unsigned k = 1; k < n; ++k)
        box.include(points[k]);
    return box;
}

void removeDuplicates(std::vector<Vector2D>& points) {
    // std::unique compares neighbours, so a last point that repeats the first stays.
    points.erase(std::unique(points.begin(), points.end()), points.end());
}

void removeCloserThan(std::vector<Vector2D>& points, double distance) {
    if (points.empty())
        return;
    size_t kept = 1;
    for (size_t k = 1; k < points.size(); ++k) {
        // Compacts in place: kept never exceeds k, so no unread point is overwritten. With
        // distance 1, points at 0, 0.6 and 1.2 on a line leave 0 and 1.2, since 1.2 is measured
        // from 0.
        if ((points[k] - points[kept - 1]).length() > distance)
            points[kept++] = points[k];
    }
    points.resize(kept);
}

void scale(std::vector<Vector2D>& points, double factor) {
    for (Vector2D& p : points)
        p *= factor;
}

void reverse(std::vector<Vector2D>& points) { std::reverse(points.begin(), points.end()); }

std::vector<Vector2D> transformPoints(const Vector2D* points, unsigned n, double z,
                                      const double matrix[2][4]) {
    std::vector<Vector2D> result(n);
    const double* m0 = matrix[0];
    const double* m1 = matrix[1];
    for (unsigned k = 0; k < n; ++k) {
        const Vector2D& p = points[k];
        // The z terms are the same for each point, so here they act as a shift.
        result[k] = Vector2D(m0[0] * p.x + m0[1] * p.y + m0[2] * z + m0[3],
                             m1[0] * p.x + m1[1] * p.y + m1[2] * z + m1[3]);
    }
    return result;
}

std::vector<Vector2D> transformPoints(const Vector3D* points, unsigned n, const double matrix[2][4]) {
    std::vector<Vector2D> result(n);
    const double* m0 = matrix[0];
    const double* m1 = matrix[1];
    for (unsigned k = 0; k < n; ++k) {
        const Vector3D& p = points[k];
        result[k] = Vector2D(m0[0] * p.x + m0[1] * p.y + m0[2] * p.z + m0[3],
                             m1[0] * p.x + m1[1] * p.y + m1[2] * p.z + m1[3]);
    }
    return result;
}

bool walkEdges(const Vector2D* points, unsigned n, WindingAngleState& state) {
    return walk(points, n, [&](const Vector2D& a, const Vector2D& b) {
        // Adds to the angle already in the state, so one state can gather the sum over several
        // polygons.
        state.angle += subtendedAngle(state.point, a, b);
        return true;
    });
}

bool walkEdges(const Vector2D* points, unsigned n, ReversalState& state) {
    return walk(points, n, [&](const Vector2D& a, const Vector2D& b) {
        Vector2D edge = b - a;
        // hasDirection keeps the starting value of direction out of the test; the negative dot
        // product separates a turn back from a straight continuation.
        if (state.hasDirection && edge.cross(state.direction) == 0 && edge.dot(state.direction) < 0) {
            state.found = true;
            return false;
        }
        state.direction = edge;
        state.hasDirection = true;
        return true;
    });
}

bool walkEdges(const Vector2D* points, unsigned n, ZeroTurnState& state) {
    return walk(points, n, [&](const Vector2D& a, const Vector2D& b) {
        Vector2D edge = b - a;
        if (state.hasDirection && edge.cross(state.direction) == 0) {
            state.found = true;
            return false;
        }
        state.direction = edge;
        state.hasDirection = true;
        return true;
    });
}

bool walkEdges(const Vector2D* points, unsigned n, PerimeterState& state) {
    return walk(points, n, [&](const Vector2D& a, const Vector2D& b) {
        state.length += (b - a).length();
        return true;
    });
}
