#pragma once
// Boolean operations on planar regions given as rings (even-odd), on the same
// integer grid as Offsetting, and the clipping of open paths to a region.

#include <vector>

#include "standins/xqkernel/cam/Offsetting.h"

namespace xqk::cam {

// An open run of points; `closed` when it came through whole as a loop.
struct PathPiece {
    std::vector<Vector2D> points;
    bool closed = false;
};

class Regions {
public:
    // Throws std::invalid_argument when the tolerance is not positive.
    explicit Regions(double tolerance);

    // Results are normalised as Offsetting's: outer rings counter-clockwise,
    // holes clockwise.
    std::vector<Ring> intersection(const std::vector<Ring>& a, const std::vector<Ring>& b) const;
    std::vector<Ring> difference(const std::vector<Ring>& a, const std::vector<Ring>& b) const;
    std::vector<Ring> unite(const std::vector<Ring>& a, const std::vector<Ring>& b) const;
    // The parts of the closed loops inside the region, in the loops' direction.
    // A loop wholly inside comes back closed, starting where it started.
    std::vector<PathPiece> clipLoops(const std::vector<Ring>& loops, const std::vector<Ring>& region) const;

    // The region split into its connected parts: each outer ring with its holes.
    static std::vector<std::vector<Ring>> components(const std::vector<Ring>& region);
    static double area(const std::vector<Ring>& region);

private:
    double tolerance_;
    double scale_;
};

}  // namespace xqk::cam
