/*
 * Cuts chain members into chords and gathers the points into one polyline per closed chain. A
 * traversal calls onChain, then onEntity for each member, then onChainEnd, and the order matters:
 * onChain decides whether members count, the add methods append to the shared points_, and
 * onChainEnd stores the result in polylines_. After the first member, each one appends only what
 * follows its start, since the previous member's end stands for it.
 */
#include "qor/mastercam/Boundary3DGenerator.h"

#include <algorithm>
#include <cmath>

#include "geometry/Math.h"
#include "qor/mastercam/Entity.h"

namespace mastercam {

namespace {

// Number of steps for a span: the whole count that keeps each step within the
// step length, between 1 and MAXIMUM_STEPS + 1.
double stepCount(double span, double step) {
    // The limit is applied before rounding so that the callers' cast to int64_t stays in range. A
    // span of 3.14 with a step of 0.2 gives 15.7, hence 16 steps.
    double steps = std::ceil(std::min(Boundary3DGenerator::MAXIMUM_STEPS + 1, span / step));
    return std::isfinite(steps) ? std::max(1.0, steps) : Boundary3DGenerator::MAXIMUM_STEPS + 1;
}

}  // namespace

Boundary3DGenerator::Boundary3DGenerator(double tolerance)
    : tolerance_(tolerance), squaredTolerance_(tolerance * tolerance) {}

bool Boundary3DGenerator::onChain(const ChainManager::Chain& chain) {
    accepting_ = chain.closed;
    return true;
}

bool Boundary3DGenerator::onChainEnd() {
    // The record that brackets a group of host chains ends with no points, since each inner chain
    // has already emptied points_; the test keeps an empty polyline out.
    if (!points_.empty()) {
        polylines_.push_back(points_);
    }
    points_.clear();
    return true;
}

void Boundary3DGenerator::appendStart(const Vector3D& point) {
    if (points_.empty()) {
        points_.push_back(point);
    }
}

bool Boundary3DGenerator::onEntity(bool reversed, Entity& entity) {
    // Members of an open chain are passed over before the switch, so a kind it rejects does not
    // stop the traversal there.
    if (!accepting_) {
        return true;
    }
    switch (entity.getType()) {
        case Entity::POINT:
            return true;
        case Entity::LINE: {
            Vector3D start = entity.getStartPoint();
            Vector3D end = entity.getEndPoint();
            if (reversed) {
                std::swap(start, end);
            }
            appendStart(start);
            points_.push_back(end);
            return true;
        }
        case Entity::ARC:
            addArc(reversed, entity);
            return true;
        case Entity::SPLINE:
        case Entity::NURBS: {
            double a = entity.getStartParameter();
            double b = entity.getEndParameter();
            if (reversed) {
                // With the parameters swapped, the add methods walk from a to b either way and
                // need no reversed flag.
                std::swap(a, b);
            }
            appendStart(entity.getPosition(a));
            if (entity.getType() == Entity::SPLINE) {
                addSpline(a, b, entity);
            } else {
                addNurbs(a, b, entity);
            }
            return true;
        }
        default:
            return false;
    }
}

void Boundary3DGenerator::addArc(bool reversed, Entity& entity) {
    Vector3D start = entity.getStartPoint();
    Vector3D end = entity.getEndPoint();
    if (reversed) {
        std::swap(start, end);
    }
    double sweep = reversed ? -entity.getSweep() : entity.getSweep();
    double r = entity.getRadius();
    appendStart(start);
    if (r > Math::getEpsilon()) {
        // The angle whose chord has a sagitta equal to the tolerance: radius 10 and tolerance 0.01
        // give 0.0895 rad, so a full circle takes 71 chords. At or below the tolerance a quarter
        // turn is used, as acos is undefined once its argument drops below -1.
        double step = r > tolerance_ ? 2 * std::acos(1 - tolerance_ / r) : Math::getHalfPi();
        auto n = static_cast<int64_t>(stepCount(std::fabs(sweep), step));
        for (int64_t i = 1; i < n; ++i) {
            double t = reversed ? static_cast<double>(n - i) / static_cast<double>(n)
                                : static_cast<double>(i) / static_cast<double>(n);
            points_.push_back(entity.getPosition(t));
        }
    }
    points_.push_back(end);
}

void Boundary3DGenerator::addSpline(double a, double b, Entity& entity) {
    double k = entity.getMaximumCurvature();
    if (k != 0) {
        // The chord whose sagitta on a circle of curvature k is the tolerance.
        double h = std::sqrt(8 * tolerance_ / std::fabs(k));
        // Curvature 0.1, tolerance 0.01 and length 10 give h = 0.894 and 11.18 steps, cut to 11
        // and raised to 12 chords.
        double steps = std::min(MAXIMUM_STEPS, entity.getLength() / h);
        auto n = static_cast<int64_t>(std::isfinite(steps) ? steps : MAXIMUM_STEPS) + 1;
        for (int64_t i = 1; i < n; ++i) {
            auto di = static_cast<double>(i);
            auto dn = static_cast<double>(n);
            points_.push_back(entity.getPosition(((dn - di) * a + di * b) / dn));
        }
    }
    points_.push_back(entity.getPosition(b));
}

void Boundary3DGenerator::addNurbs(double a, double b, Entity& entity) {
    if (entity.getDegree() >= 2) {
        // Starting from at least ten steps matters because an S-shaped curve whose midpoint lies
        // on its chord would otherwise pass for flat at once.
        int n = std::max(10, entity.getControlPointCount());
        double s = (b - a) / n;
        double low = std::min(a, b);
        double high = std::max(a, b);
        double p = a;
        Vector3D pointP = entity.getPosition(p);
        for (int i = 0; i < n; ++i) {
            // Repeated addition of s can round past the end of the range, in either direction, so
            // q is held inside it.
            double q = std::clamp(p + s, low, high);
            Vector3D pointQ = entity.getPosition(q);
            subdivide(pointP, p, pointQ, q, entity, 0);
            points_.push_back(pointQ);
            p = q;
            pointP = pointQ;
        }
        return;
    }
    // Degree 1: the knots are the corners, at the whole-number parameters.
    if (a < b) {
        // From 0 to 3 this adds 1 and 2; the start is already in points_ and the end follows the
        // loop.
        for (double t = std::floor(a) + 1; t < b; ++t) {
            points_.push_back(entity.getPosition(t));
        }
    } else {
        for (double t = std::ceil(a) - 1; t > b; --t) {
            points_.push_back(entity.getPosition(t));
        }
    }
    points_.push_back(entity.getPosition(b));
}

// Adds only the points strictly between p and q, in order; the caller adds q. The cross product is
// the chord length times the distance of m from the chord, so comparing squares needs neither root
// nor division. With a chord of 10, a distance of 0.02 and a tolerance of 0.01, 0.01 is not above
// 0.04 and the step is split. A chord of zero length never passes the test and is halved down to
// the depth limit.
void Boundary3DGenerator::subdivide(const Vector3D& p, double pt, const Vector3D& q, double qt,
                                    Entity& entity, int depth) {
    double mt = (pt + qt) / 2;
    Vector3D m = entity.getPosition(mt);
    Vector3D chord = q - p;
    if (chord.getSquaredLength() * squaredTolerance_ > chord.cross(p - m).getSquaredLength() ||
        depth >= MAXIMUM_SUBDIVISION_DEPTH) {
        return;
    }
    subdivide(p, pt, m, mt, entity, depth + 1);
    points_.push_back(m);
    subdivide(m, mt, q, qt, entity, depth + 1);
}

}  // namespace mastercam
