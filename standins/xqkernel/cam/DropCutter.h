#pragma once
// Drop-cutter: the lowest tip height at which a flat, ball or bull-nose cutter
// standing at (x, y) touches a triangle mesh, by vertex, facet or edge contact.
// Stock to leave turns the cutter into an offset cutter: radial stock grows the
// radius and the corner, axial stock lifts the tip.

#include <limits>
#include <vector>

namespace xqk::cam {

class MeshIndex;
struct Triangle;

// Cutter shape: cornerRadius 0 is a flat end mill, cornerRadius == radius a
// ball end mill, anything between a bull nose.
struct Cutter {
    double radius = 0;
    double cornerRadius = 0;
    double radialStock = 0;
    double axialStock = 0;
};

// The answer when nothing of the mesh lies under the cutter.
constexpr double kNoContact = -std::numeric_limits<double>::infinity();

class DropCutter {
public:
    // The index must outlive the drop-cutter. Throws std::invalid_argument when
    // the radius (with radial stock) is not positive.
    DropCutter(const MeshIndex& mesh, const Cutter& cutter);

    // Tip height at (x, y), or kNoContact. Safe to call from many threads.
    double getTipZ(double x, double y) const;

    const MeshIndex& getMesh() const { return mesh_; }
    // Radius of the offset cutter: how far from the axis the mesh can touch it.
    double getReach() const { return radius_; }

private:
    const MeshIndex& mesh_;
    double radius_;
    double corner_;
    double axialLift_;
    int shape_;
};

// The oracle: every triangle, every contact, edges by the general 1-D solve for
// every shape. Slow; for tests and benchmarks.
double dropCutterBruteForce(const std::vector<Triangle>& triangles, const Cutter& cutter, double x, double y);

}  // namespace xqk::cam
