// The arc fitting of the optimisation core: runs of straight cutting moves at the
// head of the window that lie in a coordinate plane are searched for the longest
// prefix an arc reproduces within the tolerance; that prefix becomes one arc
// record, and the pending line is bent onto the arc so that both meet.

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"
#include "nc/CommonOptimizationFilter.h"

const CommonOptimizationFilter::Plane CommonOptimizationFilter::PLANES[3] = {
    {0, 1, 2, Vector3D(0, 0, 1), &CommonOptimizationFilter::arcsXY},
    {2, 0, 1, Vector3D(0, 1, 0), &CommonOptimizationFilter::arcsXZ},
    {1, 2, 0, Vector3D(1, 0, 0), &CommonOptimizationFilter::arcsYZ},
};

namespace {

// Plane detection at the head allows T / 10 of drift.
constexpr double PLANE_DETECTION_FACTOR = 0.1;
// Consecutive failed fits after which the search gives up.
constexpr int MAXIMUM_TRIES = 5;
// The solver converges at this share of the tolerance.
constexpr double CONVERGENCE_FACTOR = 0.05;

double signedAngle(const Vector2D& from, const Vector2D& to) {
    return std::atan2(from.cross(to), from.dot(to));
}

// v scaled to `length`; zero when v is shorter than 1e-9.
Vector2D scaledTo(const Vector2D& v, double length) {
    double l = v.length();
    return l < Math::getEpsilon() ? Vector2D() : v * (length / l);
}

}  // namespace

int CommonOptimizationFilter::tryArc() {
    if (count < 3 || !lastDirection.isNonZero() || !fitArcs)
        return 1;
    // Whether each axis stays within T / 10 of the head over the run of
    // cutting moves at the head; a plane is fitted in only while its constant
    // axis does. The run may fill the window, so it is read only once a plane
    // has an arc to offer, which most decisions on a path without arcs never
    // reach.
    bool same[3] = {true, true, true};
    bool sameKnown = false;
    auto staysIn = [&](int axis) {
        if (!sameKnown) {
            sameKnown = true;
            const OptimizationRecord& first = at(0);
            const double limit = tolerance * PLANE_DETECTION_FACTOR;
            for (uint32_t i = 0; i < count; ++i) {
                const OptimizationRecord& r = at(i);
                if (r.kind != 2 || r.movementType != first.movementType)
                    break;
                bool next[3];
                for (int a = 0; a < 3; ++a)
                    next[a] = same[a] && std::fabs(r.position[a] - first.position[a]) < limit;
                if (!next[0] && !next[1] && !next[2])
                    break;
                std::copy(next, next + 3, same);
            }
        }
        return same[axis];
    };
    for (const Plane& plane : PLANES) {
        if (!(this->*plane.enabled))
            continue;
        Circle2D circle;
        uint32_t last = 0;
        if (!findArc(plane, circle, last) || !staysIn(plane.w))
            continue;
        int found = commitArc(plane, circle, last);
        if (found != 1)
            return found;
    }
    return 1;
}

bool CommonOptimizationFilter::findArc(const Plane& plane, Circle2D& found, uint32_t& last) {
    if (count < 3)
        return false;
    // The points of the run in the plane, the current position first, point
    // k belonging to the record k - 1 places after the head; gathered only as
    // far as the fits ask, so that a decision reads what it tries.
    points.clear();
    points.push_back(plane.project(currentPosition));
    const double w = currentPosition[plane.w];
    bool gathered = false;
    bool endedByLongStep = false;
    auto reach = [&](uint32_t wanted) {
        while (points.size() < wanted && !gathered) {
            const auto i = static_cast<uint32_t>(points.size() - 1);
            if (i >= count) {
                gathered = true;
                break;
            }
            const OptimizationRecord& r = at(i);
            // An arc record left in the window (arcs not kept) is not a point of the run.
            if (!r.isLinear() || std::fabs(r.position[plane.w] - w) > planeTolerance) {
                gathered = true;
                break;
            }
            Vector2D p = plane.project(r.position);
            if ((p - points.back()).squaredLength() > maximumStepSquared) {
                endedByLongStep = true;
                gathered = true;
                break;
            }
            points.push_back(p);
        }
        return points.size() >= wanted;
    };
    // Whether point k - 1 ends the run.
    auto endsRun = [&](uint32_t k) { return !reach(k + 1); };
    if (!reach(3))
        return false;

    auto fits = [&](uint32_t k, const Circle2D& c) {
        double r = c.radius;
        double deviation = r >= minimumRadius && r <= maximumRadius ? arcDeviation(plane, k - 2, c) : 0;
        if (!(r > 0) || deviation > toleranceSquared)
            return 0;  // no fit
        if (r > 0.25 * maximumRadius && deviation > chordDeviation(k - 2))
            return 1;  // no better than the straight line
        return 2;
    };
    uint32_t bestCount = 0;
    Circle2D best;
    uint32_t skip = 0;
    int tries = 0;
    for (uint32_t k = 3; reach(k); ++k) {
        ++tries;
        if (k == skip) {
            if (tries > MAXIMUM_TRIES)
                break;
            skip = 0;
            continue;
        }
        Circle2D c = fitCircle(points.data(), k, endedByLongStep && endsRun(k));
        int verdict = fits(k, c);
        if (verdict == 0) {
            if (tries > MAXIMUM_TRIES)
                break;
            continue;
        }
        if (verdict == 1) {
            tries = 1;
            continue;
        }
        bestCount = k;
        best = c;
        if (k < skip) {
            tries = 0;
            continue;
        }
        // Jump to the longest prefix whose points already lie near the circle.
        for (;;) {
            if (endsRun(k)) {
                tries = 0;
                break;
            }
            uint32_t i = k + 1;
            for (; reach(i + 1); ++i) {
                double off = best.radius - (points[i] - best.getCenter()).length();
                if (off * off > 2 * toleranceSquared)
                    break;
            }
            const uint32_t j = i;
            Circle2D jumped = fitCircle(points.data(), j, endedByLongStep && endsRun(j));
            if (fits(j, jumped) == 2) {
                bestCount = j;
                best = jumped;
                k = j;
                skip = j;
                continue;
            }
            skip = j;
            tries = 0;
            break;
        }
    }
    if (bestCount == 0 || best.radius < minimumRadius || best.radius > maximumRadius)
        return false;
    found = best;
    last = bestCount - 2;
    return true;
}

Circle2D CommonOptimizationFilter::fitCircle(const Vector2D* list, uint32_t n, bool holdBothEnds) {
    if (n < 3)
        return Circle2D();
    if (n == 3)
        return circleThroughThreePoints(list[0], list[1], list[2]);
    Circle2D guess = circleThroughThreePoints(list[0], list[n / 2], list[n - 1]);
    if (guess.radius == 0 || guess.radius > 2 * maximumRadius)
        return Circle2D();
    double parameters[3] = {guess.x, guess.y, guess.radius};
    LMFit& model = holdBothEnds ? static_cast<LMFit&>(circleFixedModel) : circleFixedStartModel;
    model.fit(parameters, n, list, CONVERGENCE_FACTOR * tolerance);
    return Circle2D(parameters[0], parameters[1], parameters[2]);
}

double CommonOptimizationFilter::arcDeviation(const Plane& plane, uint32_t last, const Circle2D& circle) {
    const Vector2D c = circle.getCenter();
    const double r = circle.radius;
    Vector2D q = plane.project(currentPosition);
    // The arc leaves from the current position, which the fit may miss by a
    // little: its radius then runs from that distance to r, so a point's
    // distance from the circle counts with that difference added.
    const double startOff = std::fabs((q - c).length() - r);
    double h = std::fabs((plane.project(at(last).position) - c).length() - r) + startOff;
    if (h > tolerance)
        return 2 * toleranceSquared;
    for (uint32_t i = 0; i <= last; ++i) {
        Vector2D e = plane.project(at(i).position);
        h = std::max(h, std::fabs((e - c).length() - r) + startOff);
        if (h > tolerance)
            break;
        // A chord cuts inside the circle by its nearest approach to the centre.
        Vector2D chord = e - q;
        double t = 0;
        double lengthSquared = chord.squaredLength();
        bool inside = true;
        if (lengthSquared > Math::getSquaredEpsilon()) {
            t = (c - q).dot(chord) / lengthSquared;
            inside = t >= 0 && t <= 1;
        }
        if (inside) {
            double cut = r - (q + chord * t - c).length();
            if (cut > 0)
                h = std::max(h, cut);
            if (h > tolerance)
                break;
        }
        q = e;
    }
    return h * h;
}

double CommonOptimizationFilter::chordDeviation(uint32_t last) {
    const Vector3D end = at(last).position;
    double largest = 0;
    for (uint32_t i = 0; i <= last && largest <= toleranceSquared; ++i)
        largest = std::max(largest, squaredDistanceToLine(at(i).position, currentPosition, end));
    return largest;
}

int CommonOptimizationFilter::commitArc(const Plane& plane, const Circle2D& circle, uint32_t last) {
    const uint32_t before = last;  // records before the end record
    if (before <= 2)
        return 1;
    const Vector2D c = circle.getCenter();
    const double r = circle.radius;
    const Vector2D s = scaledTo(plane.project(currentPosition) - c, r);
    const Vector2D e = scaledTo(plane.project(at(last).position) - c, r);

    double attribute = at(0).attribute;
    for (uint32_t i = 1; i <= last; ++i)
        attribute = std::min(attribute, at(i).attribute);

    // Every step must turn the same way; the swept angle is summed in pieces of at
    // most a quarter turn so that sweeps beyond a half turn are counted.
    double totalTurn = 0;
    double totalAngle = 0;
    double partial = 0;
    Vector2D p = s;
    Vector2D saved = s;
    auto turn = [&](const Vector2D& q) {
        double t = p.cross(q - p);
        if (t * totalTurn < 0)
            return false;
        totalTurn += t;
        return true;
    };
    for (uint32_t i = 0; i < last; ++i) {
        Vector2D q = plane.project(at(i).position) - c;
        if (!turn(q))
            return 1;
        partial += signedAngle(p, q);
        if (std::fabs(partial) > Math::getHalfPi()) {
            totalAngle += signedAngle(saved, q);
            saved = q;
            partial = 0;
        }
        p = q;
    }
    totalAngle += signedAngle(saved, e);
    if (!turn(e))
        return 1;

    const bool counterClockwise = totalTurn >= 0;
    if (!counterClockwise)
        totalAngle = -totalAngle;
    double sweep = counterClockwise ? signedAngle(s, e) : -signedAngle(s, e);
    if (sweep <= -Math::getPi())
        sweep += Math::getTwoPi();
    while (sweep < totalAngle - Math::getPi())
        sweep += Math::getTwoPi();
    if (sweep < minimumSweep || sweep * r < minimumArcLength)
        return 1;

    dropHead(before);
    OptimizationRecord& arc = at(0);
    Vector2D end = c + e;
    double w = arc.position[plane.w];
    arc.position[plane.u] = end.x;
    arc.position[plane.v] = end.y;
    arc.attribute = attribute;
    arc.kind = counterClockwise ? 5 : 6;
    arc.center[plane.u] = c.x;
    arc.center[plane.v] = c.y;
    arc.center[plane.w] = w;
    arc.normal = plane.normal;
    arc.fitted = true;
    arc.sweep = sweep;
    arc.radius = r;

    meetPendingLine(plane, circle, w);
    return emitHead() ? 2 : 0;
}

// Moves the end of the pending line onto the circle so that line and arc meet.
void CommonOptimizationFilter::meetPendingLine(const Plane& plane, const Circle2D& circle, double w) {
    if (!pending.isLinear())
        return;
    const Vector2D start = plane.project(pendingStart);
    const Vector2D oldEnd = plane.project(pending.position);
    if ((oldEnd - start).length() < Math::getEpsilon())
        return;
    const Vector2D c = circle.getCenter();
    const double r = circle.radius;
    const double oldW = pending.position[plane.w];
    auto squaredFromOldEnd = [&](const Vector2D& p) {
        double dw = w - oldW;
        return (p - oldEnd).squaredLength() + dw * dw;
    };
    auto onCircleToward = [&](const Vector2D& p) { return c + scaledTo(p - c, r); };

    Vector2D target;
    bool found = true;
    CircleIntersection hits = intersectCircleLine(circle, Line2D(start, oldEnd - start));
    if (hits.count == 1) {
        target = hits.first;
    } else if (hits.count == 2) {
        target = (hits.second - oldEnd).squaredLength() < (hits.first - oldEnd).squaredLength() ? hits.second
                                                                                                : hits.first;
    } else {
        Vector2D candidate;
        if ((start - c).squaredLength() > r * r) {
            // tangentPoints answers the directions (at the centre's distance); the
            // points of contact lie at the tangent length along them.
            auto directions = tangentPoints(circle, start);
            double f = (c - start).length();
            double reach = std::sqrt(std::max(0.0, f * f - r * r)) / f;
            Vector2D first = start + (directions.first - start) * reach;
            Vector2D second = start + (directions.second - start) * reach;
            candidate = (second - oldEnd).squaredLength() < (first - oldEnd).squaredLength() ? second : first;
        } else {
            candidate = onCircleToward(start);
        }
        if (squaredFromOldEnd(candidate) < 9 * toleranceSquared) {
            target = candidate;
        } else {
            target = onCircleToward(oldEnd);
            found = squaredFromOldEnd(target) < 0.25 * toleranceSquared;
        }
    }
    if (!found)
        return;
    pending.position[plane.u] = target.x;
    pending.position[plane.v] = target.y;
    pending.position[plane.w] = w;
}

Circle2D CommonOptimizationFilter::circleThroughRest(const Plane& plane, uint32_t after) {
    if (after + 2 >= count)
        return Circle2D();
    points.clear();
    points.push_back(plane.project(currentPosition));
    for (uint32_t i = after + 1; i < count; ++i)
        points.push_back(plane.project(at(i).position));
    return fitCircle(points.data(), static_cast<uint32_t>(points.size()), true);
}
