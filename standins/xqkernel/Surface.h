#pragma once
// The triangles of one surface a job loaded, three corners each, in
// millimetres. Read from STL files it keeps their corners in single
// precision, as the files hold them: the same numbers in half the memory,
// which an index over the part reads where they lie. The corners in doubles
// are made from them only for a computation that asks for them, and live as
// long as the surface: one for each job, over the corners the operation keeps.

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "geometry/Vector3D.h"
#include "geometry/Vector3F.h"

namespace xqk {

// Three corners per triangle, in millimetres.
using Mesh = std::vector<Vector3D>;

class Surface {
public:
    // Corners given in doubles, kept as they are.
    explicit Surface(Mesh corners);
    // Corners as read, in single precision, shared with whoever else keeps
    // them; null is no corner.
    explicit Surface(std::shared_ptr<const std::vector<Vector3F>> corners);
    // The same over corners that are all finite, whose box is known.
    Surface(std::shared_ptr<const std::vector<Vector3F>> corners, const Vector3F& minimum,
            const Vector3F& maximum);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The number of corners, three to a triangle.
    size_t size() const { return inFloats_ ? floats_.size() : mesh_.size(); }
    bool empty() const { return size() == 0; }
    // True when the corners are kept in single precision.
    bool inFloats() const { return inFloats_; }
    // Corner `i` in doubles, without making them all.
    Vector3D corner(size_t i) const { return inFloats_ ? floats_[i].toVector3D() : mesh_[i]; }
    // The corners in single precision; empty when they were given in doubles.
    std::span<const Vector3F> floatCorners() const { return floats_; }
    // Every corner in doubles. Kept in floats, they are made on the first
    // call, from whichever thread, and kept from then on.
    const Mesh& mesh() const;
    // The box of its finite corners, false when it has none; given with the
    // corners or measured on the first call, from whichever thread, and kept: every check of a job's
    // extent would otherwise read millions of corners again.
    bool getFiniteBox(Vector3D& minimum, Vector3D& maximum) const;

private:
    const bool inFloats_;
    const std::shared_ptr<const std::vector<Vector3F>> kept_;
    const std::span<const Vector3F> floats_;  // over kept_
    mutable std::once_flag made_;
    mutable Mesh mesh_;  // written once, under made_, when inFloats_
    mutable std::once_flag measured_;
    bool boxGiven_ = false;        // the box below came with the corners
    mutable bool hasBox_ = false;  // these three written once, under measured_ unless given
    mutable Vector3D minimum_;
    mutable Vector3D maximum_;
};

}  // namespace xqk
