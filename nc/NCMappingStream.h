#pragma once
// The filter in front of the NCI writer: maps the kernel's millimetre
// coordinates into the document's unit and tool reference, turns rapids the
// machine may not move at full speed into feed moves, keeps an arc as an arc
// only when its plane, radius, chord and shape allow it (otherwise replaces it by
// feed moves within a chord tolerance), and counts what passes.
//
// A point p maps to (scale p.x, scale p.y, scale p.z + axisOffset); a five-axis
// point with tool axis v to scale p + axisOffset v. Directions, normals and
// feeds pass unchanged. Dwells, circles and explicit-sweep arcs are forwarded
// unmapped. A false answer of the next stream is answered at once; without a
// next stream the first forwarded call throws NullPointerException.

#include <cstdint>

#include "geometry/Vector3D.h"
#include "nc/FilterNCStream.h"

class NCMappingStream final : public FilterNCStream {
public:
    // Counters and extremes over the whole life of the stream. The four arc
    // extremes mean something only when keptArcs is above 0.
    struct Stats {
        int32_t linearMoves = 0;  // linear and five-axis linear moves, own ones included
        int32_t keptArcs = 0;
        int32_t clockwiseArcs = 0;  // kept arcs passed on as arcCW
        int32_t counterClockwiseArcs = 0;
        int32_t toolChanges = 0;
        int32_t rapidMoves = 0;  // rapids passed on as rapids
        int32_t leadMoves = 0;   // moves outside cutting chains
        int32_t xyPlaneArcs = 0;
        int32_t xzPlaneArcs = 0;
        int32_t yzPlaneArcs = 0;
        double minimumArcRadius = 0;  // scaled end radius
        double maximumArcRadius = 0;
        double minimumArcSweep = 0;  // radians
        double maximumArcSweep = 0;
        double minimumArcChord = 0;  // scaled
        // Steepest downward linear move outside cutting chains, degrees below the horizontal.
        double maximumPlungeAngle = 0;
    };

    // Settings, set by the creator before the first call.
    double scale = 1;
    double axisOffset = 0;
    // Chord tolerance of linearised arcs, compared with unscaled radii; 0 or
    // less, or NaN, gives the finest bounded run of moves.
    double linearizeTolerance = 0;
    // Which rapids stay rapids (see isRapidAllowed).
    int32_t rapidFilter = 0;
    // Feed of a rapid that the filter turns into a feed move.
    double highFeedRate = 0;
    // Feed of the last part of a downward rapid.
    double plungeFeed = 0;
    // Height above its target at which a downward rapid becomes a feed move; 0
    // switches this off.
    double rapidPlungeDistance = 0;
    // Limits of the arcs that stay arcs, in scaled units.
    double arcMinimumRadius = 0;
    double arcMaximumRadius = 0;
    double arcMinimumChord = 0;
    bool disableXYArcs = false;
    bool disableXZArcs = false;
    bool disableYZArcs = false;
    // Arcs whose end lies off the plane of their start are linearised.
    bool linearizeHelicalArcs = false;

    Stats stats;

    NCMappingStream() = default;
    explicit NCMappingStream(NCStream* next) : FilterNCStream(next) {}

    // Whether a rapid with displacement d stays a rapid under rapidFilter: 0 all;
    // 1 vertical or horizontal; 2 vertical; 3 horizontal; 4 along one axis; any
    // other mode none. A coordinate within (-1e-9, 1e-9) counts as zero.
    bool isRapidAllowed(const Vector3D& d) const;

    bool toolChange() override;
    // Forgets the position: an arc before the section's first move is refused.
    bool beginSection() override;
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    // Handled as the counter-clockwise arc about the negated normal.
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    // Kept as an arc (passed on counter-clockwise about the positive axis of its
    // plane) or linearised; refused before the section's first move; an arc
    // without sweep sends nothing and answers true.
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;

    bool hasPosition() const { return !noPosition_; }
    bool isInChain() const { return inChain_; }
    // End of the last move received, in input coordinates.
    const Vector3D& getLastPosition() const { return lastPosition_; }

private:
    Vector3D map(const Vector3D& p) const;
    Vector3D map(const Vector3D& p, const Vector3D& direction) const;
    void moveTo(const Vector3D& p);
    bool keepArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                 uint32_t flags, int plane, double radius, double sweep, double chord);

    bool noPosition_ = true;
    bool inChain_ = false;
    Vector3D lastPosition_;
};
