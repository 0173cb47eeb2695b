/*
 * Closes, samples, transforms and cuts a run of 3D points held in one vector. Closure is not
 * stored but derived from the distance between the first and last point, and getPoint,
 * getDirection and getLongestStepIndex choose their behaviour by it, so moving an end point can
 * change their answers.
 */
#include "geometry/Polyline3D.h"

#include <algorithm>

#include "geometry/Math.h"

bool Polyline3D::isClosed(double tolerance) const {
    if (points_.size() < 2)
        return false;
    return tolerance * tolerance >= (points_.front() - points_.back()).getSquaredLength();
}

void Polyline3D::close(double tolerance) {
    if (points_.size() >= 2 &&
        tolerance * tolerance < (points_.front() - points_.back()).getSquaredLength()) {
        Vector3D first = points_.front();
        points_.push_back(first);
    }
}

Vector3D Polyline3D::getPoint(unsigned index, double t) const {
    if (index >= points_.size())
        return Vector3D();
    // t is not clamped, so values outside 0 to 1 extrapolate beyond the segment.
    if (index >= 1)
        return points_[index - 1] * (1 - t) + points_[index] * t;
    // The ends of a closed polyline nearly coincide, so segment 0 spans no more than the epsilon
    // gap between them.
    if (isClosed(Math::getEpsilon()))
        return points_.back() * (1 - t) + points_.front() * t;
    return points_.front();
}

Vector3D Polyline3D::getDirection(unsigned index) const {
    if (index >= points_.size())
        return Vector3D();
    if (index >= 1)
        return (points_[index] - points_[index - 1]).normalized();
    if (isClosed(Math::getEpsilon()))
        return (points_.front() - points_.back()).normalized();
    if (points_.size() < 2)
        return Vector3D();
    // An open polyline has no closing segment, so index 0 takes the direction of the first real
    // one.
    return (points_[1] - points_[0]).normalized();
}

Vector3D Polyline3D::getClosestPoint(const Vector3D& q) const {
    if (points_.empty())
        return q;
    Vector3D best = points_.front();
    double bestDistance = (best - q).getSquaredLength();
    for (size_t i = 1; i < points_.size(); ++i) {
        const Vector3D& a = points_[i - 1];
        const Vector3D& b = points_[i];
        Vector3D d = b - a;
        double length = d.getSquaredLength();
        double s = 0;
        // Repeated points would divide by zero; s stays 0 and the candidate is a. For a = (0, 0,
        // 0), b = (4, 0, 0) and q = (6, 1, 0) the ratio 24 / 16 = 1.5 is clamped to 1, giving b.
        if (length > 0)
            s = std::clamp((q - a).dot(d) / length, 0.0, 1.0);
        Vector3D candidate = a * (1 - s) + b * s;
        double distance = (candidate - q).getSquaredLength();
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

unsigned Polyline3D::getLongestStepIndex() const {
    size_t n = points_.size();
    if (n < 2 || (points_.front() - points_.back()).getSquaredLength() > Math::getSquaredEpsilon())
        return 0;
    // For 250 points the stride is 2: steps end at indices 2, 4, ... 248, and point 249 is not
    // sampled.
    size_t stride = n < 100 ? 1 : n / 100;
    size_t best = 0;
    double bestLength = 0;
    for (size_t i = stride; i < n; i += stride) {
        double length = (points_[i] - points_[i - stride]).getSquaredLength();
        if (length > bestLength) {
            best = i;
            bestLength = length;
        }
    }
    return static_cast<unsigned>(best);
}

void Polyline3D::scale(double factor) {
    if (factor == 1 || points_.empty())
        return;
    bool exactlyClosed = points_.front() == points_.back();
    for (Vector3D& p : points_)
        p *= factor;
    if (exactlyClosed)
        points_.back() = points_.front();
}

void Polyline3D::translate(const Vector3D& offset) {
    if (offset.x == 0 && offset.y == 0 && offset.z == 0)
        return;
    for (Vector3D& p : points_)
        p += offset;
}

void Polyline3D::transform(const Matrix4x4& m) {
    for (Vector3D& p : points_)
        p = m.transform(p);
}

void Polyline3D::reverse() { std::reverse(points_.begin(), points_.end()); }

std::unique_ptr<Polyline3D> Polyline3D::extract(unsigned start, unsigned count) const {
    size_t n = points_.size();
    if (start >= n || count > n)
        return nullptr;
    auto result = std::make_unique<Polyline3D>();
    result->points_.reserve(count);
    size_t index = start;
    for (unsigned k = 0; k < count; ++k) {
        // With 5 points, start 3 and count 4 copy indices 3, 4, 0, 1. On a closed polyline such a
        // wrap puts the last point and its equal first point next to each other.
        result->points_.push_back(points_[index]);
        if (++index == n)
            index = 0;
    }
    return result;
}
