#pragma once
// The remaining stock of a height map as a closed triangle mesh, every
// triangle turned outwards: the tops of the columns, with runs of equal
// height in a row merged into strips, the walls where neighbouring columns
// differ (along a row merged while both sides keep their levels), and the
// bottom, merged into strips as well. Faces meet only at whole edges
// (no corner of one lies inside another's edge), so every edge of the mesh is
// used as often in one direction as in the other.

#include <atomic>
#include <cstddef>
#include <vector>

namespace xqs {

class HeightMap;

class StockMesh {
public:
    // Sets the cells of rows [row0, row1) to the levels the mesh shows: with
    // `heightStep` above zero each height rounded up to a whole number of
    // steps below the top of the stock, and every cell without material to
    // the bottom. Gives up once `stop` is set (looked at before each row);
    // answers the rows done.
    static int roundHeights(HeightMap& map, double heightStep, int row0, int row1,
                            const std::atomic<bool>& stop);

    // A mesh of a map whose every row went through roundHeights.
    explicit StockMesh(const HeightMap& map);

    int getRows() const { return rows_; }
    // Appends the triangles that belong to rows [row0, row1) (nine doubles
    // each); all rows in any split give the whole mesh. Gives up once `stop`
    // is set (looked at before each row); answers the rows done.
    int appendRows(int row0, int row1, std::vector<double>& triangles, const std::atomic<bool>& stop) const;

private:
    struct Point {
        double x, y, z;
    };

    float level(int i, int j) const {
        return i < 0 || j < 0 || i >= columns_ || j >= rows_ ? empty_
                                                             : cells_[static_cast<size_t>(j) * columns_ + i];
    }
    bool isSolid(float level) const { return level > empty_; }
    double heightOf(float level) const { return isSolid(level) ? level : bottom_; }

    void appendTops(int j, std::vector<double>& out) const;
    void appendBottoms(int j, std::vector<double>& out) const;
    void appendWalls(int j, std::vector<double>& out) const;
    // The heights met at grid corner (i, j), from `lo` to `hi`.
    void cornerHeights(int i, int j, double lo, double hi, std::vector<double>& heights) const;
    // Triangulates the strip between two chains that run along the same
    // direction on two parallel lines; `along` is the coordinate they run in,
    // the triangles face along axis `normal` (0 x, 1 y, 2 z) by `sign`.
    static void zipper(const std::vector<Point>& a, const std::vector<Point>& b, int along, int normal,
                       double sign, std::vector<double>& out);

    const float* cells_;  // the map's, row by row
    std::vector<double> lineX_;
    std::vector<double> lineY_;
    int columns_;
    int rows_;
    double bottom_;
    float empty_;
};

}  // namespace xqs
