// The arc fitting of the optimisation core: runs of straight cutting moves at the
// head of the window that lie in a coordinate plane are searched for the longest
// prefix an arc reproduces within the tolerance; that prefix becomes one arc
// record, and the pending line is bent onto the arc so that both meet.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

// Unit roundoff of double arithmetic: the bound of one operation's relative error.
constexpr double ROUNDOFF = std::numeric_limits<double>::epsilon() / 2;

// The proof that no circle passes near five points (circlesExcluded) works on
// the ten triangles of the points and on the ten directions of their pairs.
struct Triangle {
    int corner[3];  // ascending
};
// The three triangles on the points 0 and 4 come first: across a nearly
// straight run the chord from 0 to 4 is the narrowest direction, and the proof
// gives up after these three there.
constexpr std::array<Triangle, 10> TRIANGLES = {{{{0, 1, 4}},
                                                 {{0, 2, 4}},
                                                 {{0, 3, 4}},
                                                 {{0, 1, 2}},
                                                 {{0, 1, 3}},
                                                 {{0, 2, 3}},
                                                 {{1, 2, 3}},
                                                 {{1, 2, 4}},
                                                 {{1, 3, 4}},
                                                 {{2, 3, 4}}}};

constexpr int triangleIndex(int a, int b, int c) {
    for (int t = 0; t < 10; ++t)
        if (TRIANGLES[t].corner[0] == a && TRIANGLES[t].corner[1] == b && TRIANGLES[t].corner[2] == c)
            return t;
    return -1;
}

// A triangle's orientation with a sign.
struct SignedTriangle {
    int triangle;
    double sign;
};

// The pair (i, j) and, for each other point k, the orientation of (i, j, k):
// k's offset across the direction from i to j, times that direction's length.
struct Pair {
    int i;
    int j;
    SignedTriangle side[3];
};

constexpr std::array<Pair, 10> makePairs() {
    constexpr int order[10][2] = {{0, 4}, {0, 1}, {0, 2}, {0, 3}, {1, 2},
                                  {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    std::array<Pair, 10> pairs{};
    for (int n = 0; n < 10; ++n) {
        const int i = order[n][0];
        const int j = order[n][1];
        pairs[n].i = i;
        pairs[n].j = j;
        int s = 0;
        for (int k = 0; k < 5; ++k) {
            // (k, i, j) turns like (i, j, k); (i, k, j) the other way.
            if (k < i)
                pairs[n].side[s++] = {triangleIndex(k, i, j), 1};
            else if (k > i && k < j)
                pairs[n].side[s++] = {triangleIndex(i, k, j), -1};
            else if (k > j)
                pairs[n].side[s++] = {triangleIndex(i, j, k), 1};
        }
    }
    return pairs;
}
constexpr std::array<Pair, 10> PAIRS = makePairs();

// The affine dependency of four of the points a < b < c < d: the weights
// orient(b, c, d), -orient(a, c, d), orient(a, b, d), -orient(a, b, c) sum to
// zero, and so does the weighted sum of the points.
struct Dependency {
    int point[4];
    SignedTriangle weight[4];
};

constexpr std::array<Dependency, 5> makeDependencies() {
    std::array<Dependency, 5> dependencies{};
    for (int missing = 0; missing < 5; ++missing) {
        int four[4];
        int n = 0;
        for (int k = 0; k < 5; ++k)
            if (k != missing)
                four[n++] = k;
        for (int t = 0; t < 4; ++t) {
            int three[3];
            int m = 0;
            for (int k = 0; k < 4; ++k)
                if (k != t)
                    three[m++] = four[k];
            dependencies[missing].point[t] = four[t];
            dependencies[missing].weight[t] = {triangleIndex(three[0], three[1], three[2]),
                                               t % 2 == 0 ? 1.0 : -1.0};
        }
    }
    return dependencies;
}
constexpr std::array<Dependency, 5> DEPENDENCIES = makeDependencies();

// Whether no circle with a radius in [smallest, largest] has all five points q
// within `deviation` of it, proved in floating point with bounds on every
// rounding; false when the proof does not go through, which is no proof of
// the opposite.
//
// In coordinates p relative to q[0]: for a circle (centre c, radius r) with
// |‖p_i - c‖ - r| <= t, f_i = ‖p_i - c‖² - r² = ‖p_i‖² - 2 p_i·c + u
// (u = ‖c‖² - r²) has |f_i| <= 2rt + t². Weights λ of an affine dependency
// cancel c and u, so |Σ λ_i ‖p_i‖²| <= (2rt + t²) Σ|λ_i|: a lower bound on r.
// A circle at least that large bends so little over the points that they lie
// in a strip of width 2t + E around it (E the sagitta over their spread); when
// the points are wider than that in every direction, no circle passes.
bool circlesExcluded(const Vector2D (&q)[5], double deviation, double smallest, double largest) {
    Vector2D p[5];
    double size = 0;
    for (int i = 0; i < 5; ++i) {
        p[i] = q[i] - q[0];
        size += std::fabs(p[i].x) + std::fabs(p[i].y);
    }
    // Far below the range where products of coordinates overflow.
    if (!(size < 1e150))
        return false;
    // The differences' rounding moves each point by at most ROUNDOFF its size.
    const double near = (deviation + 2 * ROUNDOFF * size) * (1 + 8 * ROUNDOFF);

    double value[10];
    double error[10];
    auto orient = [&](int from, int to) {
        for (int t = from; t < to; ++t) {
            const Vector2D& a = p[TRIANGLES[t].corner[0]];
            const Vector2D& b = p[TRIANGLES[t].corner[1]];
            const Vector2D& c = p[TRIANGLES[t].corner[2]];
            const double left = (b.x - a.x) * (c.y - a.y);
            const double right = (b.y - a.y) * (c.x - a.x);
            value[t] = left - right;
            // The rounding of a 2 x 2 determinant of differences is below
            // (3 + 16 ROUNDOFF) ROUNDOFF times the sum of its products' sizes;
            // the smallest normal number covers an underflow.
            error[t] =
                8 * ROUNDOFF * (std::fabs(left) + std::fabs(right)) + std::numeric_limits<double>::min();
        }
    };
    // The points' smallest width, as a lower bound: widths across the
    // directions of all pairs, as the smallest is across an edge of their
    // convex hull.
    double narrowest = HUGE_VAL;
    orient(0, 3);
    for (int n = 0; n < 10; ++n) {
        if (n == 1)
            orient(3, 10);
        const Pair& pair = PAIRS[n];
        const double lengthSquared = (p[pair.j] - p[pair.i]).squaredLength();
        double high = 0;
        double low = 0;
        double slack = 0;
        for (const SignedTriangle& side : pair.side) {
            const double offset = side.sign * value[side.triangle];
            high = std::max(high, offset);
            low = std::min(low, offset);
            slack += error[side.triangle];
        }
        const double spread = (high - low) * (1 - 2 * ROUNDOFF) - slack;
        if (!(spread > 0 && lengthSquared > 0))
            return false;
        const double width = spread / (std::sqrt(lengthSquared) * (1 + 8 * ROUNDOFF));
        if (!(width > 2 * near))
            return false;
        narrowest = std::min(narrowest, width);
    }

    // The smallest radius a circle near all points can have, from each
    // four-point dependency. Rounded weights leave residuals Λ = Σλ_i and
    // Λp = Σλ_i p_i, bounded by the weights' errors; with |c| <= r + t and
    // |u| <= 2rt + t² they add to the bound, which reads r a + b.
    double radius = smallest;
    for (const Dependency& dependency : DEPENDENCIES) {
        double sum = 0;
        double sumSize = 0;
        double weights = 0;
        double weightError = 0;
        double momentError = 0;
        for (int n = 0; n < 4; ++n) {
            const Vector2D& point = p[dependency.point[n]];
            const SignedTriangle& weight = dependency.weight[n];
            const double lambda = weight.sign * value[weight.triangle];
            const double normSquared = point.squaredLength();
            sum += lambda * normSquared;
            sumSize += std::fabs(lambda) * normSquared;
            weights += std::fabs(lambda);
            weightError += error[weight.triangle];
            momentError += error[weight.triangle] * (std::fabs(point.x) + std::fabs(point.y));
        }
        const double total = weights + weightError;
        const double a = 2 * near * total + 2 * momentError;
        const double b = (near * near * total + 2 * near * momentError) * (1 + 8 * ROUNDOFF);
        const double excess = std::fabs(sum) - 16 * ROUNDOFF * sumSize - b;
        if (excess > 0 && a > 0)
            radius = std::max(radius, excess / a * (1 - 16 * ROUNDOFF));
    }
    if (radius > largest)
        return true;

    // The strip: with m the middle of the points' box, D their largest
    // distance from m and c = m + ρn (n a unit vector), a circle of radius
    // r >= R + t near all points has ρ >= R - D, so a_i = ρ - n·(p_i - m) >= R - 2D > 0
    // when R > 2D, and ‖p_i - c‖ - a_i <= D² / (R + sqrt(R² - D²)) = E. Then
    // n·(p_i - m) lies in [ρ - r - t, ρ - r + t + E] for every point.
    double lowX = 0;
    double highX = 0;
    double lowY = 0;
    double highY = 0;
    for (const Vector2D& point : p) {
        lowX = std::min(lowX, point.x);
        highX = std::max(highX, point.x);
        lowY = std::min(lowY, point.y);
        highY = std::max(highY, point.y);
    }
    const Vector2D middle(0.5 * (lowX + highX), 0.5 * (lowY + highY));
    double spanSquared = 0;
    for (const Vector2D& point : p)
        spanSquared = std::max(spanSquared, (point - middle).squaredLength());
    const double span = std::sqrt(spanSquared) * (1 + 8 * ROUNDOFF);
    const double inner = (radius - near) * (1 - 4 * ROUNDOFF);
    if (!(inner > 2 * span))
        return false;
    const double sagitta =
        span * span / (inner + std::sqrt(inner * inner - span * span)) * (1 + 16 * ROUNDOFF);
    return narrowest > (2 * near + sagitta) * (1 + 8 * ROUNDOFF);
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
        if (arcExcluded(plane) || !findArc(plane, circle, last) || !staysIn(plane.w))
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

bool CommonOptimizationFilter::arcExcluded(const Plane& plane) {
    // commitArc makes nothing of fewer than three records before the end
    // record: an arc spans at least five points of the run, gathered by the
    // rules of findArc.
    if (count < 4)
        return true;
    Vector2D q[5];
    q[0] = plane.project(currentPosition);
    const double w = currentPosition[plane.w];
    for (uint32_t i = 0; i < 4; ++i) {
        const OptimizationRecord& r = at(i);
        if (!r.isLinear() || std::fabs(r.position[plane.w] - w) > planeTolerance)
            return true;
        q[i + 1] = plane.project(r.position);
        if ((q[i + 1] - q[i]).squaredLength() > maximumStepSquared)
            return true;
    }
    // The circle of an arc has a radius within the limits, and arcDeviation
    // accepted it: every point within T of it, as far as the rounding of its
    // distances goes, when a deviation past T always squares to more than
    // toleranceSquared (it stops adding points there) and the rejection
    // 2 toleranceSquared is a rejection.
    const double above = std::nextafter(tolerance, HUGE_VAL);
    if (!(toleranceSquared > 0 && toleranceSquared < 1e300 && tolerance > 1e-100 && tolerance < 1e100 &&
          above * above > toleranceSquared && minimumRadius <= maximumRadius && maximumRadius < 1e300))
        return false;
    const double deviation = tolerance + 64 * ROUNDOFF * (std::fabs(maximumRadius) + tolerance);
    return circlesExcluded(q, deviation, minimumRadius, maximumRadius);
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
