#pragma once
// Cutter-location heights of a part on a square grid, and the level sets of
// the height: closed loops found by marching squares whose points are pinned
// on the exact drop-cutter to the tolerance.

#include <cmath>
#include <vector>

#include "standins/xqkernel/cam/Offsetting.h"
#include "standins/xqkernel/cam/Parallel.h"

namespace xqk::cam {

class DropCutter;

class HeightMap {
public:
    // The grid covers the mesh's box grown by the cutter's reach and one cell,
    // so its border lies off the part. The spacing keeps the chords of a loop
    // round a convex feature within half the tolerance; a grid that would pass
    // the node limit is made coarser (the pinned points stay exact). Throws
    // std::invalid_argument for a tolerance that is not positive. The cutter
    // must outlive the map.
    HeightMap(const DropCutter& cutter, double tolerance, const StopTest& stop = {},
              size_t nodeLimit = 8u << 20);

    // The exact height at a point; the floor where nothing of the mesh is in reach.
    double heightAt(double x, double y) const;
    double heightAt(const Vector2D& p) const { return heightAt(p.x, p.y); }
    // Lowest and highest height of the part (grid nodes in contact); both the
    // floor for an empty mesh.
    double getLowest() const { return lowest_; }
    double getHighest() const { return highest_; }
    // Below every height of the part: what heightAt answers off it.
    double getFloor() const { return floor_; }
    double getSpacing() const { return spacing_; }
    bool isComplete() const { return complete_; }

    // Closed loops where the height crosses z, the raised side (height above z)
    // on the left: raised areas are counter-clockwise rings, the hollows in them
    // clockwise, as Offsetting normalises a region. Each point lies within the
    // tolerance of the true level set, on its low side.
    std::vector<Ring> levelLoops(double z) const;
    // The highest exact height along the segment, sampled finely enough for the cutter.
    double highestAlong(const Vector2D& a, const Vector2D& b) const;
    // Walks from `from` along the unit `direction` up the part to where its
    // height reaches z: that point on the low side, within the tolerance/8 of
    // the level set, with z as its height. Where the part falls away (below
    // the start's height less the tolerance), the grid ends or `maxDistance`
    // is walked first, answers the highest point passed with its exact height
    // instead.
    Vector3D climb(const Vector2D& from, const Vector2D& direction, double z,
                   double maxDistance = HUGE_VAL) const;
    // The highest grid height inside a ring (either way round); the floor
    // when no node lies inside.
    double highestInside(const Ring& ring) const;
    // The grid's box as a counter-clockwise ring.
    Ring getBox() const;

private:
    double node(int i, int j) const { return heights_[static_cast<size_t>(j) * columns_ + i]; }
    // The grid's heights interpolated bilinearly; the floor off the grid.
    double gridHeight(const Vector2D& p) const;
    Vector2D at(int i, int j) const { return Vector2D(x0_ + i * spacing_, y0_ + j * spacing_); }
    Vector2D crossing(Vector2D high, Vector2D low, double z) const;
    // The nearest point above z within `span` of m, looked for from the
    // direction n round to either side; false when there is none.
    bool nearestRaised(const Vector2D& m, const Vector2D& n, double span, double z, Vector2D& found) const;
    void refine(std::vector<Vector2D>& loop, double z) const;

    const DropCutter& cutter_;
    double tolerance_;
    double spacing_ = 1;
    double x0_ = 0;
    double y0_ = 0;
    size_t columns_ = 0;
    size_t rows_ = 0;
    double floor_ = 0;
    double lowest_ = 0;
    double highest_ = 0;
    double reach_ = 0;
    bool complete_ = true;
    std::vector<double> heights_;
};

}  // namespace xqk::cam
