#pragma once
// Chains of lines and circular arcs in a plane, stored as end points. A tool's
// custom profile is one of them, in the (radius, height) plane with the tip at
// the origin; the operations here are plain 2D geometry.
//
// An element runs from the end point of the element before it to its own end
// point; the first element gives the chain's start point. Where the chain is
// read as closed (the bounding box), the first element's predecessor is the
// last element. An arc's radius is the distance from its centre to its start.

#include <vector>

#include "geometry/BoundingBox2D.h"
#include "geometry/Vector2D.h"

struct ProfileElement {
    bool isArc = false;
    double x = 0;  // end point
    double y = 0;
    double centerX = 0;  // arc centre; 0 for lines
    double centerY = 0;
    bool ccw = true;  // the arc runs counter-clockwise

    ProfileElement() = default;
    // A line ending at (x, y).
    ProfileElement(double x, double y) : x(x), y(y) {}
    // A counter-clockwise arc ending at (x, y) about (centerX, centerY).
    ProfileElement(double x, double y, double centerX, double centerY)
        : isArc(true), x(x), y(y), centerX(centerX), centerY(centerY) {}

    Vector2D getPoint() const { return Vector2D(x, y); }
    Vector2D getCenter() const { return Vector2D(centerX, centerY); }
    bool operator==(const ProfileElement& o) const = default;
};

using ProfileElementList = std::vector<ProfileElement>;

// Adds a line to `point`, moving the last end point instead when the last two
// elements are lines that the new point continues in the same direction.
void appendPoint(ProfileElementList& list, const Vector2D& point);

// The box of the closed chain with the outermost points of its arcs; all zero
// for an empty list.
BoundingBox2D getProfileBoundingBox(const ProfileElementList& list);

// Moves every end point and arc centre; nothing for (0, 0).
void translateProfile(ProfileElementList& list, double dx, double dy);
// Multiplies every end point and arc centre; nothing for exactly 1.
void scaleProfile(ProfileElementList& list, double factor);
// Turns every end point and arc centre about the origin (radians); nothing for 0.
void rotateProfile(ProfileElementList& list, double angle);
// Negate every x (mirrorRadii) or y (mirrorHeights), centres included; arcs
// change direction.
void mirrorRadii(ProfileElementList& list);
void mirrorHeights(ProfileElementList& list);
// Makes the chain run the other way; a chain whose first and last points
// coincide stays closed.
void reverseProfile(ProfileElementList& list);
// Appends `count` copies of the elements first..last (inclusive), the k-th
// turned by k * angle about the origin. Indices outside the list add nothing.
void appendRotatedCopies(ProfileElementList& list, size_t first, size_t last, double angle, int count);
// Appends n - 1 copies of all elements but the first, turned in steps of 2pi/n,
// and moves the last end point onto the first point; nothing for fewer than two
// elements.
void closeByRotation(ProfileElementList& list, int n);
// Replaces every corner between two consecutive lines by a tangent arc of the
// radius (the closing corner too when the last point lies within 1e-9 of the
// first). A corner whose tangent points would not fit on its lines keeps its
// sharp point.
void filletCorners(ProfileElementList& list, double radius);
// A copy in which every arc is replaced by chords that stay within the tolerance
// of it (Math::getChordCount of them); points are added with appendPoint.
ProfileElementList tessellate(const ProfileElementList& list, double tolerance);

struct ArcRadiusRange {
    double minimum = 0;
    double maximum = 0;
};
// The smallest and largest arc radius of the elements after the first (lines
// count as 0); (0, 0) for fewer than two elements.
ArcRadiusRange getArcRadiusRange(const ProfileElementList& list);

struct ProfileCenter {
    Vector2D center;
    double radius = 0;
};
// The arc centre nearest to the point with that arc's radius; without arcs the
// nearest end point with radius 0; (0, 0) and 0 for an empty list.
ProfileCenter getNearestCenter(const ProfileElementList& list, const Vector2D& point);
// The end point farthest along the direction; an arc also offers the point of
// its circle in that direction when it lies on the arc. (0, 0) for an empty list.
Vector2D getExtremePoint(const ProfileElementList& list, const Vector2D& direction);
// Turns a tool profile upside down within its own height range and reverses it,
// so that it again runs from bottom to top.
void flipCustomProfile(ProfileElementList& list);
bool hasArcs(const ProfileElementList& list);
// For a list ordered by height: the x of the first element after the first
// whose y is at least the height (the larger x when the next element has exactly
// that height), the last x beyond the end, 0 for an empty list.
double lookupRadius(const ProfileElementList& list, double height);

// Arc helpers shared with the profile walk and outline.
//
// The directed angle is getDirectedAngle of Vector2D.h.
// Whether the point's direction from the centre lies on the arc from `start` to
// `end`; an arc whose start equals its end is a full circle.
bool isDirectionOnArc(const Vector2D& start, const Vector2D& end, const Vector2D& center, bool ccw,
                      const Vector2D& point);
// The start point of element `index`: the end point before it, or for the first
// element the last end point (the chain read as closed).
Vector2D getElementStart(const ProfileElementList& list, size_t index);
