#include "standins/xqkernel/cam/MeshIndex.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace xqk::cam {

namespace {
// Cells per triangle at most, so that a tiny cell size cannot exhaust memory.
constexpr double kMaxCellsPerTriangle = 4.0;
constexpr double kMaxCells = 64.0 * 1024 * 1024;

// A float no greater (down) or no less (up) than the double.
float down(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}
float up(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}
}  // namespace

MeshIndex::MeshIndex(std::vector<Triangle> triangles, double cellSize) : triangles_(std::move(triangles)) {
    if (triangles_.size() >= UINT32_MAX) {
        throw std::length_error("Too many triangles for the mesh index.");
    }
    if (triangles_.empty()) {
        offsets_.assign(2, 0);
        return;
    }
    boxes_.reserve(triangles_.size());
    minimum_ = maximum_ = triangles_.front().a;
    double area = 0;
    for (const Triangle& t : triangles_) {
        Vector3D lo = Vector3D::minimum(Vector3D::minimum(t.a, t.b), t.c);
        Vector3D hi = Vector3D::maximum(Vector3D::maximum(t.a, t.b), t.c);
        boxes_.push_back({down(lo.x), down(lo.y), up(hi.x), up(hi.y), up(hi.z)});
        minimum_ = Vector3D::minimum(minimum_, lo);
        maximum_ = Vector3D::maximum(maximum_, hi);
        area += (hi.x - lo.x) * (hi.y - lo.y);
    }
    double width = maximum_.x - minimum_.x, height = maximum_.y - minimum_.y;
    if (!(cellSize > 0)) {
        cellSize = 2 * std::sqrt(area / static_cast<double>(triangles_.size()));
    }
    // Never more cells than the limits allow.
    double cells = std::min(kMaxCells, kMaxCellsPerTriangle * static_cast<double>(triangles_.size()) + 1);
    double smallest = std::sqrt(std::max(width * height, 1e-18) / cells);
    cellSize = std::max({cellSize, smallest, std::max(width, height) / 65535.0, 1e-9});
    cellSize_ = cellSize;
    inverseCell_ = 1.0 / cellSize;
    columns_ = std::max(1, static_cast<int>(std::floor(width * inverseCell_)) + 1);
    rows_ = std::max(1, static_cast<int>(std::floor(height * inverseCell_)) + 1);

    size_t count = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    std::vector<uint32_t> counts(count + 1, 0);
    auto eachCell = [&](const Box& box, auto&& f) {
        int i0 = cellX(box.minX), i1 = cellX(box.maxX), j0 = cellY(box.minY), j1 = cellY(box.maxY);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                f(static_cast<size_t>(j) * static_cast<size_t>(columns_) + static_cast<size_t>(i));
            }
        }
    };
    for (const Box& box : boxes_) {
        eachCell(box, [&](size_t cell) { ++counts[cell + 1]; });
    }
    offsets_.resize(count + 1);
    uint64_t total = 0;
    for (size_t c = 0; c <= count; ++c) {
        total += counts[c];
        if (total >= UINT32_MAX) {
            throw std::length_error("Too many triangles for the mesh index.");
        }
        offsets_[c] = static_cast<uint32_t>(total);
    }
    entries_.resize(total);
    std::vector<uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (uint32_t t = 0; t < boxes_.size(); ++t) {
        eachCell(boxes_[t], [&](size_t cell) { entries_[fill[cell]++] = {boxes_[t], t}; });
    }
}

}  // namespace xqk::cam
