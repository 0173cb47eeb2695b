#pragma once
// A triangle mesh in a uniform XY bucket grid, built once and then only read,
// so that any number of threads may query it at the same time.

#include <cstdint>
#include <vector>

#include "geometry/Vector3D.h"

namespace xqk::cam {

struct Triangle {
    Vector3D a;
    Vector3D b;
    Vector3D c;
};

class MeshIndex {
public:
    // XY box and highest Z of one triangle, rounded outwards to floats.
    struct Box {
        float minX, minY, maxX, maxY, maxZ;
    };

    // cellSize <= 0 picks one from the mean triangle size. Degenerate triangles
    // (no area in space) are kept: their vertices and edges still touch a tool.
    explicit MeshIndex(std::vector<Triangle> triangles, double cellSize = 0);

    const std::vector<Triangle>& getTriangles() const { return triangles_; }
    const std::vector<Box>& getBoxes() const { return boxes_; }
    bool isEmpty() const { return triangles_.empty(); }
    // Corners of the mesh's box; both zero for an empty mesh.
    const Vector3D& getMinimum() const { return minimum_; }
    const Vector3D& getMaximum() const { return maximum_; }
    double getCellSize() const { return cellSize_; }

    // Calls visit(index, box) exactly once for every triangle whose XY box meets
    // the closed box [x0, x1] x [y0, y1]: a triangle spread over several cells is
    // visited only from the cell holding the low corner of the overlap. The boxes
    // are stored with the cells' entries, so that a query reads memory in order.
    template <class Visit>
    void forEachInBox(double x0, double y0, double x1, double y1, Visit&& visit) const {
        if (triangles_.empty() || x1 < minimum_.x || y1 < minimum_.y || x0 > maximum_.x || y0 > maximum_.y) {
            return;
        }
        int i0 = cellX(x0), i1 = cellX(x1), j0 = cellY(y0), j1 = cellY(y1);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                size_t cell = static_cast<size_t>(j) * static_cast<size_t>(columns_) + static_cast<size_t>(i);
                for (uint32_t k = offsets_[cell]; k < offsets_[cell + 1]; ++k) {
                    const Entry& entry = entries_[k];
                    const Box& box = entry.box;
                    if (box.maxX < x0 || box.minX > x1 || box.maxY < y0 || box.minY > y1) {
                        continue;
                    }
                    if (cellX(box.minX > x0 ? box.minX : x0) != i ||
                        cellY(box.minY > y0 ? box.minY : y0) != j) {
                        continue;
                    }
                    visit(entry.index, box);
                }
            }
        }
    }

private:
    int cellX(double x) const { return clampCell((x - minimum_.x) * inverseCell_, columns_); }
    int cellY(double y) const { return clampCell((y - minimum_.y) * inverseCell_, rows_); }
    static int clampCell(double v, int count) {
        if (!(v > 0)) {
            return 0;
        }
        return v >= count - 1 ? count - 1 : static_cast<int>(v);
    }

    std::vector<Triangle> triangles_;
    struct Entry {
        Box box;
        uint32_t index;
    };
    std::vector<Box> boxes_;
    std::vector<uint32_t> offsets_;
    std::vector<Entry> entries_;
    Vector3D minimum_;
    Vector3D maximum_;
    double cellSize_ = 1;
    double inverseCell_ = 1;
    int columns_ = 1;
    int rows_ = 1;
};

}  // namespace xqk::cam
