#pragma once
// An ordered run of points in space. Segment i (i >= 1) runs from point i - 1 to
// point i; a closed polyline stores its first point again at the end.
// Tolerances are distances, compared through their squares.

#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/Matrix4x4.h"
#include "geometry/Vector3D.h"

class Polyline3D {
public:
    Polyline3D() = default;
    explicit Polyline3D(std::vector<Vector3D> points) : points_(std::move(points)) {}

    size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    const Vector3D& operator[](size_t i) const { return points_[i]; }
    Vector3D& operator[](size_t i) { return points_[i]; }
    const std::vector<Vector3D>& getPoints() const { return points_; }
    void add(const Vector3D& p) { points_.push_back(p); }
    void reserve(size_t n) { points_.reserve(n); }

    bool isClosed(double tolerance) const;
    // Appends the first point when the ends are farther apart than the tolerance.
    void close(double tolerance);

    // The point at t (0 to 1) along segment `index`; segment 0 is the closing segment
    // of a closed polyline, else the first point.
    Vector3D getPoint(unsigned index, double t) const;
    // The unit direction of segment `index` (segment 0 as for getPoint).
    Vector3D getDirection(unsigned index) const;
    // The nearest point of the polyline; the earliest of equally near ones.
    Vector3D getClosestPoint(const Vector3D& q) const;
    // The index of the longest sampled step of a closed polyline (every n / 100th
    // point from 100 points on); 0 for an open one.
    unsigned getLongestStepIndex() const;

    // Scaling keeps an exact closure exact.
    void scale(double factor);
    void translate(const Vector3D& offset);
    void transform(const Matrix4x4& m);
    void reverse();

    // `count` points from `start` on, continuing at index 0 past the end; none when
    // start >= size or count > size.
    std::unique_ptr<Polyline3D> extract(unsigned start, unsigned count) const;

private:
    std::vector<Vector3D> points_;
};
