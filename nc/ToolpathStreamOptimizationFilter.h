#pragma once
// The integrated arc filter: a toolpath filter that feeds the cutting moves and
// arcs it receives into the optimisation core, which thins them and fits arcs, and
// turns every segment the core decides back into calls on the next stream.
// Every other call first makes the core deliver what it holds (so the order of
// the toolpath is kept) and then passes on; progress and begin pass on at once.
//
// Moves and arcs that pass by the core (inside a group, or rapids and links when
// only cutting moves are optimised) leave the core's position, last input and the
// start of the next emitted segment at their end, so the next run is measured
// from where the path really is. An arc emitted before any point was sent goes
// out as one piece.

#include "nc/CommonOptimizationFilter.h"
#include "nc/ToolpathStreamFilter.h"

// The values the regeneration takes from an operation's parameters to configure
// the filter. Lengths are in the operation's unit.
struct OptimizationParameters {
    int unit = 1;  // 0 inches, any other value millimetres
    double tolerance = 0.025;
    double minimumRadius = 0.05;
    double maximumRadius = 1000;
    int strategy = 0;
    // No arcs in the XY, XZ, YZ plane.
    bool noArcsXY = false;
    bool noArcsXZ = false;
    bool noArcsYZ = false;
};

enum class ArcFilterChoice { NONE, INTEGRATED, HOST };

// Which arc filter a regeneration uses: the integrated one only for a non-zero arc
// fitting mode, beta mode on and the "arc filter" preference 0, a strategy other
// than 2D contour and at least one plane allowed; the host's filter under the
// same conditions with the preference 1.
ArcFilterChoice chooseArcFilter(int arcFittingMode, bool betaMode, int arcFilterPreference,
                                const OptimizationParameters& parameters);

class ToolpathStreamOptimizationFilter final : public CommonOptimizationFilter, public ToolpathStreamFilter {
public:
    // Only cutting moves (types 2 and 15) go through the core.
    bool cuttingOnly = false;

    explicit ToolpathStreamOptimizationFilter(ToolpathStream* next = nullptr);

    // Settings of the core and the filter from an operation's parameters: every
    // length in millimetres, reduction and arcs on, arcs kept, cutting moves only.
    void configure(const OptimizationParameters& parameters);

    bool emitSegment(const OptimizationRecord& record, int nextMovementType) override;

    bool begin() override;
    bool progress(uint64_t done, uint64_t total) override;
    bool toolChange() override;
    bool beginPass() override;
    bool dwell(double seconds) override;
    bool move(const Vector3D& to, int type) override;
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override;
    bool move5D(const Vector3D& to, const Vector3D& direction, int type) override;
    bool reserved8(uintptr_t first, uintptr_t second) override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setFloatParameter(const char* name, double value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool reserved15(uint32_t code) override;
    bool end() override;

private:
    bool flush() { return finish(true); }
    // Starts the core at the first point; true when the move passes by the core.
    bool passesBy(const Vector3D& to, int type);
    bool emitArc(const OptimizationRecord& record, const Vector3D& start, const Vector3D& normal);

    bool inGroup = false;
    bool firstMove = true;
    Vector3D lastPosition;
};
