#pragma once
// What the machining strategies take from a job: the cutter, the meshes, the
// linking heights and the contours as runs of points.

#include <initializer_list>
#include <memory>
#include <vector>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/PathBuilder.h"
#include "standins/xqkernel/cam/Raster.h"

namespace xqk {

class Surface;
struct StrategyJob;
struct StrategyParameters;

// Flat for tool type 1, ball for 2, the corner radius otherwise; with the stock.
cam::Cutter cutterOf(const StrategyParameters& p);
// The part's triangles and the check surface's: the tool touches neither.
std::vector<cam::Triangle> trianglesOf(const StrategyJob& job);
// The triangles of one surface, read where its corners lie; none for null.
std::vector<cam::Triangle> trianglesOf(const Surface* surface);
// The index over the same triangles, read from the job's surfaces where they
// lie, in floats when read from files (its getTriangles is empty): for a
// computation that only cuts.
cam::MeshIndex partIndex(const StrategyJob& job, double reach);
// Unwritten heights are raised by the linking to clear the part.
cam::Heights heightsOf(const StrategyParameters& p);
// Contours of the types with their arcs turned into lines within the tolerance.
std::vector<std::vector<Vector3D>> contourPoints(const StrategyJob& job, std::initializer_list<int> types,
                                                 double tolerance);

// The stock a job gives through its stock surface (the rest material: a model
// of the stock, or what earlier operations left of it): where the tool's tip
// meets it and how far it reaches. Empty without a stock surface or a cutter.
class StockSurface {
public:
    explicit StockSurface(const StrategyJob& job);
    ~StockSurface();

    bool isEmpty() const { return !cutter_; }
    // The tool as it stands, without the stock to leave; null when empty.
    const cam::DropCutter* getCutter() const { return cutter_.get(); }
    // The stock's box; meaningful only when not empty.
    const Vector3D& getMinimum() const;
    const Vector3D& getMaximum() const;

private:
    std::unique_ptr<cam::MeshIndex> mesh_;
    std::unique_ptr<cam::DropCutter> cutter_;
};

// The raster of parallel finishing and roughing at the stepover: angle 101,
// milling type 6 (2 zig-zag, 1 and 4 one way reversed, else one way), depth
// limits, machining boundaries with their offset 11, heights, leads 39/42/44/47
// and the stay-down distance 66.
cam::RasterParameters rasterParameters(const StrategyJob& job, double stepover);

}  // namespace xqk
