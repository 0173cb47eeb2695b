#pragma once
// The stock a simulation starts from: a box, a cylinder along X, Y or Z, or a
// triangle mesh, and how each fills the height map.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Vector3D.h"

namespace xqs {

class HeightMap;

class Stock {
public:
    enum class Kind { kNone, kBox, kCylinder, kMesh };

    Stock() = default;
    // Each throws std::invalid_argument, saying what is wrong, for a stock
    // without volume or with values that are not numbers.
    static Stock box(const Vector3D& minimum, const Vector3D& maximum);
    // `axis` 0 X, 1 Y, 2 Z; `start` is the centre of the end face the
    // cylinder starts from, `length` may be negative.
    static Stock cylinder(int axis, const Vector3D& start, double length, double radius);
    // Corners of triangles, three a triangle.
    static Stock mesh(std::vector<Vector3D> corners);

    Kind getKind() const { return kind_; }
    const Vector3D& getMinimum() const { return minimum_; }
    const Vector3D& getMaximum() const { return maximum_; }

    // Sets every cell of rows [row0, row1) to the stock's height there: the
    // top of a box, the upper outline of a cylinder, the highest triangle a
    // vertical ray through the cell's centre meets; the bottom where there is
    // no material. Looks at `stop` before each row (and each batch of a
    // mesh's triangles) and gives up once it is set; answers the rows filled.
    int fill(HeightMap& map, int row0, int row1, const std::atomic<bool>& stop) const;

private:
    bool fillMesh(HeightMap& map, int row0, int row1, const std::atomic<bool>& stop) const;

    Kind kind_ = Kind::kNone;
    Vector3D minimum_;
    Vector3D maximum_;
    int axis_ = 2;
    Vector3D centre_;  // cylinder: a point of the axis
    double radius_ = 0;
    std::shared_ptr<const std::vector<Vector3D>> corners_;
};

// The triangles of an STL file (binary or ASCII). Throws std::runtime_error
// with a text saying why the file cannot serve.
std::vector<Vector3D> readStockMesh(const std::u16string& path);

}  // namespace xqs
