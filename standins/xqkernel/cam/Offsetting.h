#pragma once
// Planar offsets of closed rings with round joins, on Clipper's integer grid
// scaled from the tolerance, and the turn of a ring back into lines and arcs.

#include <vector>

#include "geometry/Vector2D.h"
#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam {

// A closed ring: the last point joins the first (no repeated point).
using Ring = std::vector<Vector2D>;

class Offsetting {
public:
    // Points are kept to a grid of tolerance / 64; round joins deviate from the
    // true arc by at most the tolerance / 4. Throws std::invalid_argument when
    // the tolerance is not positive.
    explicit Offsetting(double tolerance);

    // The region inside an odd number of the rings, grown by distance (a
    // negative distance shrinks it). Outer rings come counter-clockwise, holes
    // clockwise.
    std::vector<Ring> offset(const std::vector<Ring>& rings, double distance) const;
    // The region of the rings by even-odd, normalised the same way.
    std::vector<Ring> region(const std::vector<Ring>& rings) const { return offset(rings, 0); }

    double getTolerance() const { return tolerance_; }

private:
    double tolerance_;
    double scale_;
};

// Signed area, positive for counter-clockwise rings.
double ringArea(const Ring& ring);
// Even-odd inside test over a set of rings (points on an edge count as either).
bool isInside(const std::vector<Ring>& rings, const Vector2D& p);
// Distance from p to the nearest edge of the rings.
double distanceToRings(const std::vector<Ring>& rings, const Vector2D& p);
// True when the segment a-b crosses or touches no edge of the rings.
bool crossesNoEdge(const std::vector<Ring>& rings, const Vector2D& a, const Vector2D& b);

// The ring from its point `start` round to it again at height z, as lines and
// horizontal arcs: runs of points on one circle (within the tolerance) become
// arcs of at most a half turn.
std::vector<Move> ringToMoves(const Ring& ring, size_t start, double z, double tolerance);
// The same for an open run of points, from its first point (not emitted) on.
std::vector<Move> pathToMoves(const std::vector<Vector2D>& points, double z, double tolerance);

}  // namespace xqk::cam
