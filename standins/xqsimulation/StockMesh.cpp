/*
 * Rounds the cells of a height map to shared levels, then builds the closed surface around the
 * columns that hold material. All rows must be rounded before any are meshed, because each row's
 * faces depend on the exact levels of the rows beside it. Tops, bottoms and walls each prepare two
 * chains of corners, and one routine joins such a pair into triangles facing outwards. The chains
 * gain extra corners wherever a neighbouring face begins or ends, which keeps the surface free of
 * cracks. Levels are compared for exact equality throughout.
 */
#include "standins/xqsimulation/StockMesh.h"

#include <algorithm>
#include <cmath>

#include "standins/xqsimulation/HeightMap.h"

namespace xqs {

int StockMesh::roundHeights(HeightMap& map, double heightStep, int row0, int row1,
                            const std::atomic<bool>& stop) {
    const double top = map.getFrame().top;
    const float empty = static_cast<float>(map.getFrame().bottom);
    for (int j = row0; j < row1; ++j) {
        if (stop.load(std::memory_order_relaxed))
            return j - row0;
        float* cells = map.row(j);
        for (int i = 0; i < map.getColumns(); ++i) {
            float h = cells[i];
            // Written as a negation so that a NaN also becomes empty, along with heights at or
            // below the bottom.
            if (!(h > empty)) {
                cells[i] = empty;
            } else if (heightStep > 0 && h < top) {
                // Up, never down: the mesh keeps at least the material there is.
                double steps = std::floor((top - h) / heightStep + 1e-6);
                cells[i] = static_cast<float>(top - steps * heightStep);
            }
        }
    }
    return row1 - row0;
}

// Keeps a pointer to the map's first row and reads all cells from it as one block, so the map must
// outlive the mesh and its rows must lie one after another.
StockMesh::StockMesh(const HeightMap& map)
    : cells_(map.row(0)),
      columns_(map.getColumns()),
      rows_(map.getRows()),
      bottom_(map.getFrame().bottom),
      empty_(static_cast<float>(map.getFrame().bottom)) {
    // There is one more grid line than there are columns, as the lines bound the cells on both
    // sides.
    for (int i = 0; i <= columns_; ++i)
        lineX_.push_back(map.lineX(i));
    for (int j = 0; j <= rows_; ++j)
        lineY_.push_back(map.lineY(j));
}

// A row brings the walls on its low-y side and leaves those on its high-y side to the next row, so
// no wall comes twice when the rows are split. On a stop, the triangles of the finished rows stay
// in `triangles`.
int StockMesh::appendRows(int row0, int row1, std::vector<double>& triangles,
                          const std::atomic<bool>& stop) const {
    for (int j = row0; j < row1; ++j) {
        if (stop.load(std::memory_order_relaxed))
            return j - row0;
        appendTops(j, triangles);
        appendBottoms(j, triangles);
        appendWalls(j, triangles);
    }
    // No next row exists to bring these walls. The second test keeps an empty range at the end of
    // the grid from adding them again.
    if (row1 == rows_ && row0 < row1) {
        // The walls along the far side of the last row.
        appendWalls(rows_, triangles);
    }
    return row1 - row0;
}

void StockMesh::appendTops(int j, std::vector<double>& out) const {
    std::vector<Point> lower, upper;
    for (int i0 = 0; i0 < columns_;) {
        float h = level(i0, j);
        int i1 = i0;
        while (i1 + 1 < columns_ && level(i1 + 1, j) == h)
            ++i1;
        if (isSolid(h)) {
            // A corner is needed wherever the face beyond the strip's edge
            // changes: beyond lies a strip of the neighbouring row or a wall
            // run, and either ends where that row's level changes.
            lower.assign(1, {lineX_[i0], lineY_[j], h});
            upper.assign(1, {lineX_[i0], lineY_[j + 1], h});
            for (int i = i0 + 1; i <= i1; ++i) {
                // If the row before has levels 5, 5, 7, 7 beside a strip of four cells, the lower
                // chain gets a corner at the third cell's left line. Beyond the grid every level
                // reads as empty.
                if (level(i - 1, j - 1) != level(i, j - 1))
                    lower.push_back({lineX_[i], lineY_[j], h});
                if (level(i - 1, j + 1) != level(i, j + 1))
                    upper.push_back({lineX_[i], lineY_[j + 1], h});
            }
            lower.push_back({lineX_[i1 + 1], lineY_[j], h});
            upper.push_back({lineX_[i1 + 1], lineY_[j + 1], h});
            // Both chains start and end at the same x, so the triangles cover exactly the strip's
            // rectangle.
            zipper(lower, upper, 0, 2, 1, out);
        }
        i0 = i1 + 1;
    }
}

// All material rests on the same bottom, so a strip here runs on across changes of height and ends
// only at an empty cell.
void StockMesh::appendBottoms(int j, std::vector<double>& out) const {
    std::vector<Point> lower, upper;
    auto solid = [&](int i, int row) { return isSolid(level(i, row)); };
    for (int i0 = 0; i0 < columns_;) {
        if (!solid(i0, j)) {
            ++i0;
            continue;
        }
        int i1 = i0;
        while (i1 + 1 < columns_ && solid(i1 + 1, j))
            ++i1;
        lower.assign(1, {lineX_[i0], lineY_[j], bottom_});
        upper.assign(1, {lineX_[i0], lineY_[j + 1], bottom_});
        // Beyond the edge lies the bottom of the neighbouring row, or a wall
        // run up to this row's levels.
        auto sameFace = [&](int i, int beyond) {
            // Two solid cells beyond continue one bottom strip. Two empty ones have walls standing
            // on this edge, which break where this row's level changes: levels 5, 5, 8 need a
            // corner before the 8. One of each always needs a corner.
            bool a = solid(i - 1, beyond), b = solid(i, beyond);
            return a && b ? true : !a && !b && level(i - 1, j) == level(i, j);
        };
        for (int i = i0 + 1; i <= i1; ++i) {
            if (!sameFace(i, j - 1))
                lower.push_back({lineX_[i], lineY_[j], bottom_});
            if (!sameFace(i, j + 1))
                upper.push_back({lineX_[i], lineY_[j + 1], bottom_});
        }
        lower.push_back({lineX_[i1 + 1], lineY_[j], bottom_});
        upper.push_back({lineX_[i1 + 1], lineY_[j + 1], bottom_});
        zipper(lower, upper, 0, 2, -1, out);
        i0 = i1 + 1;
    }
}

void StockMesh::appendWalls(int j, std::vector<double>& out) const {
    std::vector<double> first, second;
    std::vector<Point> a, b;
    auto wall = [&](double hNear, double hFar, int ci, int cj, int di, int dj, double x0, double y0,
                    double x1, double y1, int normal) {
        // Also covers two empty cells, since both then have the bottom as their height.
        if (hNear == hFar)
            return;
        double lo = std::min(hNear, hFar), hi = std::max(hNear, hFar);
        // Both upright sides of the wall take in the heights of the other cells around their
        // corner, so that faces meeting there share the same points.
        cornerHeights(ci, cj, lo, hi, first);
        cornerHeights(ci + di, cj + dj, lo, hi, second);
        a.clear();
        b.clear();
        for (double z : first)
            a.push_back({x0, y0, z});
        for (double z : second)
            b.push_back({x1, y1, z});
        // Outwards is away from the higher column, which lies on the far side
        // when hFar is the higher.
        zipper(a, b, 2, normal, hFar > hNear ? -1 : 1, out);
    };
    // The call for the far side of the last row has j equal to the row count; no cells lie there
    // to have walls between them along x.
    if (j < rows_) {
        // Across the grid line x = lineX_[i], between cells (i - 1, j) and (i, j).
        for (int i = 0; i <= columns_; ++i)
            wall(heightOf(level(i - 1, j)), heightOf(level(i, j)), i, j, 0, 1, lineX_[i], lineY_[j],
                 lineX_[i], lineY_[j + 1], 0);
    }
    // Across the grid line y = lineY_[j], between cells (i, j - 1) and (i, j):
    // one wall for each run of equal pairs of levels.
    for (int i0 = 0; i0 < columns_;) {
        float nearLevel = level(i0, j - 1), farLevel = level(i0, j);
        int i1 = i0;
        while (i1 + 1 < columns_ && level(i1 + 1, j - 1) == nearLevel && level(i1 + 1, j) == farLevel)
            ++i1;
        // The far end of the run is i1 + 1 - i0 grid corners further along x. With heights 2 near
        // and 5 far the wall spans 2 to 5 and faces towards lower y.
        wall(heightOf(nearLevel), heightOf(farLevel), i0, j, i1 + 1 - i0, 0, lineX_[i0], lineY_[j],
             lineX_[i1 + 1], lineY_[j], 1);
        i0 = i1 + 1;
    }
}

// A wall's own two cells touch both of its corners, so the list starts at `lo` and ends at `hi`.
// For cells of 0, 3, 5 and 8 around a corner, a wall from 3 to 8 gets 3, 5 and 8.
void StockMesh::cornerHeights(int i, int j, double lo, double hi, std::vector<double>& heights) const {
    double all[5] = {bottom_, heightOf(level(i - 1, j - 1)), heightOf(level(i, j - 1)),
                     heightOf(level(i - 1, j)), heightOf(level(i, j))};
    // Sorting gives the rising order zipper needs and puts equal heights together, so comparing
    // with the last one kept removes duplicates.
    std::sort(all, all + 5);
    heights.clear();
    for (double h : all)
        if (h >= lo && h <= hi && (heights.empty() || heights.back() != h))
            heights.push_back(h);
}

// Both chains must run in rising order of the `along` coordinate. The result has one triangle for
// each step along either chain, that is a.size() + b.size() - 2.
void StockMesh::zipper(const std::vector<Point>& a, const std::vector<Point>& b, int along, int normal,
                       double sign, std::vector<double>& out) {
    auto emit = [&](const Point& p, const Point& q, const Point& r) {
        double u[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
        double v[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
        // The cross product's component along `normal` tells which way p, q, r faces; swapping the
        // last two corners turns it, so callers need not care about winding.
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const Point& second = n[normal] * sign >= 0 ? q : r;
        const Point& third = n[normal] * sign >= 0 ? r : q;
        out.insert(out.end(), {p.x, p.y, p.z, second.x, second.y, second.z, third.x, third.y, third.z});
    };
    auto coordinate = [along](const Point& p) { return along == 0 ? p.x : along == 1 ? p.y : p.z; };
    size_t i = 0, k = 0;
    while (i + 1 < a.size() || k + 1 < b.size()) {
        // Advances the chain whose next corner comes first, with ties going to `a`, and uses up
        // the other once one has ended. With a at 0, 4 and b at 0, 2, 4 the steps are b, a, b,
        // which makes three triangles.
        bool stepA = i + 1 < a.size() && (k + 1 >= b.size() || coordinate(a[i + 1]) <= coordinate(b[k + 1]));
        if (stepA) {
            emit(a[i], a[i + 1], b[k]);
            ++i;
        } else {
            emit(a[i], b[k + 1], b[k]);
            ++k;
        }
    }
}

}  // namespace xqs
