#pragma once
// The remaining stock of a height map as a compact closed mesh: its top as a
// surface through the heights at the grid's corners (each the mean of the
// columns that meet there), thinned to a right-triangle hierarchy wherever
// the dropped corners lie within a tolerance of the coarser triangles; walls
// down to the bottom on the four sides of the stock's box, and a flat bottom.
// The hierarchy splits the two triangles that share an edge together, so no
// corner of one triangle lies inside another's edge and every edge is used as
// often in one direction as in the other. Where no column meets a corner the
// top lies on the bottom.

#include <atomic>
#include <cstdlib>
#include <vector>

#include "standins/xqsimulation/HeightMap.h"

namespace xqs {

class StockSurface {
public:
    // The map's empty cells hold the bottom (as after StockMesh::roundHeights).
    StockSurface(const HeightMap& map, double tolerance);

    // Appends the triangles (nine doubles each, turned outwards). False when
    // `stop` was set first (looked at every few thousand triangles).
    bool append(std::vector<double>& triangles, const std::atomic<bool>& stop);

private:
    struct Corner {
        int x, y;
    };
    enum class Place { kInside, kOutside, kAcross };

    // Corners are kept for the grid only: the hierarchy's square reaches
    // beyond it, but only triangles across the grid's sides get there, and
    // those are always split.
    bool inGrid(Corner c) const { return c.x <= frame_.columns && c.y <= frame_.rows; }
    size_t index(Corner c) const { return static_cast<size_t>(c.y) * (frame_.columns + 1) + c.x; }
    // Whether the triangles whose hypotenuse has its middle at `m` are split.
    bool splits(Corner m) const { return !inGrid(m) || split_[index(m)]; }
    // Where the mark of a corner on the box's sides is kept.
    size_t sideIndex(Corner c) const;
    Place placeOf(Corner a, Corner b, Corner c) const;
    static bool hasChildren(Corner a, Corner c) { return std::abs(a.x - c.x) + std::abs(a.y - c.y) > 1; }
    static Corner middle(Corner a, Corner b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

    // The triangle a b c (right angle at c) adds its error to the one at the
    // middle of its hypotenuse: the larger of its own and its children's.
    // `inside` when it is known to lie inside the grid.
    void measure(Corner a, Corner b, Corner c, bool inside);
    // Measures every triangle `depth` levels below the two halves of the
    // hierarchy's square; the levels below it must be measured already.
    bool measureLevel(int depth, const std::atomic<bool>& stop);
    // Hands `visit` each triangle of the thinned top, marking the corners it
    // uses on the box's sides.
    template <class Visit>
    bool emit(Corner a, Corner b, Corner c, const std::atomic<bool>& stop, Visit& visit);
    void appendSides(std::vector<double>& out) const;
    bool stopped(const std::atomic<bool>& stop);

    GridFrame frame_;
    double tolerance_;
    int side_ = 1;  // a power of two, at least the grid's columns and rows
    std::vector<float> heights_;
    std::vector<float> errors_;  // while measuring
    std::vector<bool> split_;    // after: whether each error is beyond the tolerance
    // Marks of the corners on the box's sides that the top's triangles use:
    // along the rows at y 0 and y rows, then along the columns at x 0 and
    // x columns.
    std::vector<char> onSides_;
    unsigned visits_ = 0;
};

}  // namespace xqs
