#pragma once
// The stock as a height map: a grid of cells in XY, each a column of material
// from the stock's bottom up to its height, sampled at the cell's centre. A
// column whose height is not above the bottom holds no material.

#include <cstddef>
#include <memory>

#include "geometry/Vector3D.h"

namespace xqs {

class CutterProfile;

struct GridFrame {
    double x0 = 0;  // lower corner of cell (0, 0)
    double y0 = 0;
    double dx = 1;  // cell size
    double dy = 1;
    int columns = 0;
    int rows = 0;
    double bottom = 0;
    double top = 0;  // highest height of the stock as it was set
};

class HeightMap {
public:
    // The cells are left unset (a stock's fill sets them), so that the grid's
    // memory is first touched by the threads that fill it.
    explicit HeightMap(const GridFrame& frame);

    const GridFrame& getFrame() const { return frame_; }
    int getColumns() const { return frame_.columns; }
    int getRows() const { return frame_.rows; }
    // Grid lines and cell centres.
    double lineX(int i) const { return frame_.x0 + i * frame_.dx; }
    double lineY(int j) const { return frame_.y0 + j * frame_.dy; }
    double centreX(int i) const { return frame_.x0 + (i + 0.5) * frame_.dx; }
    double centreY(int j) const { return frame_.y0 + (j + 0.5) * frame_.dy; }

    float* row(int j) { return heights_.get() + static_cast<size_t>(j) * frame_.columns; }
    const float* row(int j) const { return heights_.get() + static_cast<size_t>(j) * frame_.columns; }
    float at(int i, int j) const { return row(j)[i]; }

    // Lowers the cells of rows [row0, row1) that the tool reaches while its tip
    // moves in a straight line from `a` to `b` to the lowest height of its
    // underside above them during the move.
    void cut(const Vector3D& a, const Vector3D& b, const CutterProfile& tool, int row0, int row1);

private:
    void cutLevelBall(const Vector3D& a, double ux, double uy, double length, double z, int i0, int i1, int j,
                      double radius);
    void cutSlopedBall(const Vector3D& a, const Vector3D& b, int i0, int i1, int j, double radius);

    GridFrame frame_;
    std::unique_ptr<float[]> heights_;
};

}  // namespace xqs
