#pragma once
// The stream-independent core of the toolpath optimisation. Moves come in one by
// one as records and collect in a window; runs of nearly collinear points become
// single lines, runs that lie in a coordinate plane may become arcs (least-squares
// circle fits), consecutive collinear lines merge, and every finished segment
// leaves through emitSegment in path order. The last decided segment is held back
// (pending) so that the next line can still merge into it; finish(true) releases
// it. A false answer of emitSegment stops the operation in progress with false.
//
// Lengths are in the unit of the records, angles in radians. The settings are
// plain members set by the owner after construction; T is `tolerance`.

#include <cstdint>
#include <vector>

#include "geometry/Circle2D.h"
#include "nc/CircleFitModels.h"
#include "nc/OptimizationRecord.h"

class CommonOptimizationFilter {
public:
    double tolerance = 0;
    double toleranceSquared = 0;
    // Largest distance of a point from the plane of an arc run.
    double planeTolerance = 0;
    double reductionTolerance = 0;
    // Largest squared distance of a dropped point from its line; 0 means no limit
    // in the intake and the merge.
    double reductionToleranceSquared = 0;
    // A step longer than this (squared) ends an arc run.
    double maximumStepSquared = 0;
    double minimumRadius = 0.05;
    double maximumRadius = 1e9;
    double minimumSweep = 1.7453292519943296e-05;  // 0.001 degree
    double maximumSweep = 5.969026041820607;       // 1.9 pi: longer arcs are emitted in pieces
    double minimumArcLength = 0;
    // Records kept in the window (at most the slots allocated by the constructor less one).
    uint32_t capacity = 4096;
    bool reducePoints = true;
    bool fitArcs = true;
    bool arcPlanes = true;
    bool arcsXY = true;
    bool arcsXZ = true;
    bool arcsYZ = true;
    // Arriving arcs stay arcs (short ones become lines first).
    bool keepArcs = true;
    // Further search modes that nothing switches on; not provided.
    bool fixedRadius = false;
    bool fitVertical = false;

    CommonOptimizationFilter();
    CommonOptimizationFilter(const CommonOptimizationFilter&) = delete;
    CommonOptimizationFilter& operator=(const CommonOptimizationFilter&) = delete;

    // Receives each final segment; `nextMovementType` is that of the record that
    // follows (0 from the flush). False means refused.
    virtual bool emitSegment(const OptimizationRecord& record, int nextMovementType) = 0;

    // Takes in one record; false only when emitSegment refused.
    bool add(const OptimizationRecord& record);
    // Decides the segment at the head of the window and removes it.
    bool step();
    // Steps until the window is empty, ends the run and, when asked, emits the
    // pending segment.
    bool finish(bool emitPending);

    const Vector3D& getCurrentPosition() const { return currentPosition; }
    const Vector3D& getLastInput() const { return lastInput; }
    uint32_t getCount() const { return count; }
    bool hasPending() const { return pending.kind != 0; }

protected:
    ~CommonOptimizationFilter() = default;

    // Takes `point` as the end of the path seen so far, for a move that went past
    // the core. Call only with nothing held (after finish(true)).
    void restartAt(const Vector3D& point);

    Vector3D currentPosition;
    Vector3D lastDirection;
    Vector3D lastInput;

    // A coordinate plane of the arc fitting: plane coordinates (u, v), constant
    // coordinate w, the normal of its counter-clockwise arcs and its switch.
    struct Plane {
        int u;
        int v;
        int w;
        Vector3D normal;
        bool CommonOptimizationFilter::*enabled;

        Vector2D project(const Vector3D& p) const { return Vector2D(p[u], p[v]); }
    };
    // XY, XZ, YZ in the order they are tried.
    static const Plane PLANES[3];

    // The arc search of one plane (protected so that a check can hold the
    // exclusion against the search itself).
    // The longest arc in the plane from the current position through the
    // head records, its end record's index in `last`; false when none fits.
    bool findArc(const Plane& plane, Circle2D& circle, uint32_t& last);
    // True only when findArc cannot end with an arc that commitArc would make:
    // the run is too short, or no circle of an admissible radius passes near
    // enough to its first five points for the search to accept it.
    bool arcExcluded(const Plane& plane);

private:
    // Squared distance of p from the line through a and b, or from a when they coincide.
    static double squaredDistanceToLine(const Vector3D& p, const Vector3D& a, const Vector3D& b);

    // The record `index` places after the head.
    OptimizationRecord& at(uint32_t index) { return window[(head + index) % window.size()]; }
    void append(const OptimizationRecord& record);
    void dropHead(uint32_t n);
    bool makeRoom();
    bool emitRecord(const OptimizationRecord& record);
    bool emitHead();
    bool drain();
    void resetRun();
    uint32_t reduceHead();

    // Arc fitting: 0 refused by emitSegment, 1 no arc, 2 an arc replaced head records.
    int tryArc();
    Circle2D fitCircle(const Vector2D* points, uint32_t n, bool holdBothEnds);
    // Record indices count from the head.
    double arcDeviation(const Plane& plane, uint32_t last, const Circle2D& circle);
    double chordDeviation(uint32_t last);
    int commitArc(const Plane& plane, const Circle2D& circle, uint32_t last);
    void meetPendingLine(const Plane& plane, const Circle2D& circle, double w);
    Circle2D circleThroughRest(const Plane& plane, uint32_t after);

    std::vector<OptimizationRecord> window;
    uint32_t head = 0;
    uint32_t count = 0;
    OptimizationRecord pending;
    Vector3D pendingStart;
    int runMovementType = -1;
    double runAttribute = -2.0;
    bool firstRecord = true;
    // The pending segment is the first one and starts where nothing is known (no
    // pass-by move came before it): nothing merges into it, or its end would be lost.
    bool pendingFromUnknown = false;
    bool startKnown = false;
    std::vector<Vector2D> points;
    LMFitCircle circleModel;
    LMFitCircleFixedStart circleFixedStartModel;
    LMFitCircleFixedEnd circleFixedEndModel;
    LMFitCircleFixed circleFixedModel;
};
