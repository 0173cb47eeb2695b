#pragma once
// A circular arc, helix or spiral in space. Clockwise arcs are stored as
// counter-clockwise arcs about the negated normal. Consumers read the fields
// directly; the point at fraction t is
//   center + r(t) (cos(t sweep) startDirection + sin(t sweep) perpendicular) + t advanceVector
// with r(t) = (1 - t) startRadius + t endRadius.

#include "geometry/BoundingBox3D.h"
#include "geometry/Math.h"
#include "geometry/Vector3D.h"

class Arc3D {
public:
    enum Kind {
        CIRCLE_CCW = 0,
        CIRCLE_CW = 1,
        ARC_CCW = 2,
        ARC_CW = 3,
        ARC_OR_CIRCLE_CCW = 4,
        ARC_OR_CIRCLE_CW = 5,
        SHORTEST_ARC = 6,
    };

    Vector3D center;          // moved along the normal into the plane of the start point
    Vector3D startDirection;  // unit vector from center to the start point
    Vector3D perpendicular;   // effective normal x startDirection
    Vector3D advanceVector;   // displacement to the end point along the given normal
    double advance = 0;       // the same as a signed length along the effective normal
    double startRadius = 0;
    double endRadius = 0;
    double sweep = 0;  // radians, not negative; above 2pi only from the signed-sweep constructor

    // The most chords getSegmentCount answers.
    static constexpr int MAXIMUM_SEGMENT_COUNT = static_cast<int>(Math::MAXIMUM_CHORD_COUNT);

    // `normal` must be a unit vector and `kind` one of 0 to 6 (another kind
    // leaves the sweep 0). A start point on the centre gives a zero sweep whose
    // point at t = 1 is still the end point.
    Arc3D(const Vector3D& center, const Vector3D& start, const Vector3D& end, const Vector3D& normal,
          int kind);
    // The arc with an explicit sweep in radians, which may exceed a turn (a full
    // circle is +-2pi): counter-clockwise about `normal`, about the negated normal
    // when the sweep is negative; `sweep` keeps its magnitude. A start point on the
    // centre gives a zero startDirection and perpendicular, so every point then
    // lies on the axis.
    Arc3D(const Vector3D& center, const Vector3D& start, const Vector3D& end, double signedSweep,
          const Vector3D& normal);

    // The helix length for the end radius; 0 for a sweep of at most 1e-9.
    double getLength() const;
    double getSquaredLength() const;
    // The point at fraction t (0 the start, 1 the end).
    Vector3D getPoint(double t) const;
    // The radius at fraction t, linear from startRadius to endRadius.
    double radiusAt(double t) const { return (1 - t) * startRadius + t * endRadius; }
    double getMaximumRadius() const { return startRadius > endRadius ? startRadius : endRadius; }
    Vector3D getStartPoint() const;
    Vector3D getEndPoint() const;
    // The number of equal chords whose sagitta stays within `tolerance`:
    // int(sweep / (2 acos(1 - tolerance / R))) + 1 for the larger radius R when
    // tolerance < R, else 1. A tolerance of at most 0 or NaN, or a count beyond
    // MAXIMUM_SEGMENT_COUNT, gives MAXIMUM_SEGMENT_COUNT; a zero sweep or radius gives 1.
    int getSegmentCount(double tolerance) const;
    // A chord count computed in double brought into [1, MAXIMUM_SEGMENT_COUNT]:
    // NaN and values above the range give the maximum, values below it 1.
    static int boundSegmentCount(double count);
    // The direction of travel at the end, not normalised: the change of the point
    // per radian, endRadius (cos sweep perpendicular - sin sweep startDirection) +
    // (endRadius - startRadius) / sweep (cos sweep startDirection + sin sweep
    // perpendicular) + advanceVector / sweep, so that a spiral's tangent leans
    // outward as its radius grows. For a sweep of at most 1e-9 the arc is a straight
    // rise: advanceVector when it is not zero, else the circular term alone.
    Vector3D endTangent() const;
    // Widens the box to contain the arc: exactly for circular arcs in their plane,
    // conservatively for helices and spirals.
    void extendBoundingBox(BoundingBox3D& box) const;

private:
    void flip();
};
