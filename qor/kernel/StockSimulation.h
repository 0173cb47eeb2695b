#pragma once
// One material-removal simulation over the simulation library, loaded for this
// object alone from the kernel folders by absolute path and released with it:
// a starting stock, the toolpaths cut out of it, and the remaining stock as
// triangles. Without a loaded library every call fails cleanly (false,
// nothing). One thread uses a simulation; only abort may come from another.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "geometry/Matrix4x4.h"

class BoundingBox3D;
class FacetStream;
class NCToolpath;
class ProgressListener;

// The simulation library's pass kind of a movement type; -1 for lead-outs
// and for types without a kind.
int32_t getSimulationPassKind(int movementType);

class StockSimulation {
public:
    // Progress is reported as done out of this total.
    static constexpr uint64_t PROGRESS_TOTAL = 1000;

    // Throws NullPointerException when the application context does not exist.
    StockSimulation();
    // Stops a run that is still going and releases the library.
    ~StockSimulation();
    StockSimulation(const StockSimulation&) = delete;
    StockSimulation& operator=(const StockSimulation&) = delete;

    bool isLoaded() const { return library_ != nullptr; }

    // The simulation's pitch, a length in the toolpath's unit; set before simulate.
    void setResolution(double resolution) { resolution_ = resolution; }
    double getResolution() const { return resolution_; }
    // The document unit and the plane the toolpaths were computed in, kept for
    // the caller; the library takes stock, tools and moves as they are given.
    void setUnit(int32_t unit) { unit_ = unit; }
    int32_t getUnit() const { return unit_; }
    void setPlaneMatrix(const Matrix4x4& matrix) { planeMatrix_ = matrix; }
    const Matrix4x4& getPlaneMatrix() const { return planeMatrix_; }

    // The starting stock; each refuses without a library call a box with an
    // extent of 1e-9 or less, a cylinder of such a length or diameter (axis 0
    // X, 1 Y, 2 Z) and a model file that does not exist. True when the library
    // took the stock.
    bool setStockBox(const BoundingBox3D& box);
    bool setStockCylinder(double x, double y, double z, double length, double diameter, int32_t axis);
    bool setStockModel(const std::u16string& path);

    // Cuts the toolpath out of the stock: one library section per rising tool
    // index, one path per fragment. Polls the library every 10 ms and reports
    // its progress as done out of 1,000. False when a path or the start is
    // refused, when the run ends failed, when the listener answers false or
    // abort is called (the run is stopped), and when the library's state does
    // not change for the stall limit (the run is stopped).
    bool simulate(NCToolpath& toolpath, ProgressListener* listener);
    // The remaining stock into the stream as facets without normals, every
    // coordinate multiplied by `scale`: begin, one addFacets, end. False, with
    // nothing sent, when the library has no output; else what the stream answers.
    bool getTriangles(FacetStream& stream, double scale, ProgressListener* listener = nullptr);
    // Asks a running simulate to stop, from any thread; it then answers false
    // within about a second. A simulation once aborted stays aborted.
    void abort();

    // How long simulate waits for the library's state to change.
    void setStallLimit(std::chrono::milliseconds limit) { stallLimit_ = limit; }

private:
    struct Functions;

    bool ready() const { return library_ != nullptr && simulation_ > 0; }
    // Stops the run and waits, a bounded time, for the library to finish it.
    void stopRun();

    void* library_ = nullptr;
    std::unique_ptr<Functions> functions_;
    int simulation_ = 0;
    double resolution_ = 0;
    int32_t unit_ = 1;
    Matrix4x4 planeMatrix_;
    std::chrono::milliseconds stallLimit_{std::chrono::minutes(5)};
    std::atomic<bool> aborted_{false};
};
