#pragma once
// Tessellated solids and curves drawn into the current OpenGL context with
// normals, each between one glBegin and glEnd (also when an exception leaves
// between the two). Angles in radians; slices count facets around the axis,
// stacks bands along it. Solids of revolution stand on z = 0 around +Z.

#include <cstdint>

#include "geometry/Vector3D.h"

namespace OpenGL {

// A band from radius r0 at z = 0 to r1 at `height`.
void drawTruncatedCone(double r0, double r1, double height, uint32_t slices, uint32_t stacks);
void drawTruncatedConeAt(double r0, double r1, double z0, double height, uint32_t slices, uint32_t stacks);
// The band over the angles 0..sweep only.
void drawTruncatedConeSector(double r0, double r1, double z0, double height, double sweep, uint32_t slices,
                             uint32_t stacks);
// A disc at z = 0 facing up or down; the downward one is mirrored in x, which
// turns its winding.
void drawDisc(double radius, uint32_t slices, bool facingUp);
void drawDiscAt(const Vector3D& centre, double radius, uint32_t slices, bool facingUp);
void drawDiscSector(double radius, double sweep, uint32_t slices, bool facingUp);
// The ring between two radii at z = 0.
void drawAnnulus(double inner, double outer, uint32_t slices, bool facingUp);
// A cone with its apex at `height` over a base at z = 0.
void drawCone(double radius, double height, uint32_t slices);

// The number of chords a circle needs so that none is further than the
// tolerance from it: 1 + trunc(pi / acos(1 - tolerance / radius)); 0 unless
// radius > tolerance.
uint32_t circlePointCount(double radius, double tolerance);
// A circle as a line loop in the plane of the normal; nothing unless radius > tolerance.
void drawCircle(const Vector3D& centre, const Vector3D& normal, double radius, double tolerance);
void drawCircleXY(const Vector3D& centre, double radius, double tolerance);
// Lines from the centre to `count` points on the circle, the first at `startAngle`.
void drawSpokes(const Vector3D& centre, const Vector3D& normal, double radius, uint32_t count,
                double startAngle);
void drawSpokesXY(const Vector3D& centre, double radius, uint32_t count, double startAngle);

// Nothing below a radius of 1e-9; at least 4 slices.
void drawSphere(const Vector3D& centre, double radius, uint32_t slices);
// The part of a sphere between two longitudes and two latitudes (towards +Y).
void drawSpherePatch(const Vector3D& centre, double radius, uint32_t slices, double longitude0,
                     double longitude1, double latitude0, double latitude1);
// Nothing below a tube radius of 1e-9; at least 4 slices.
void drawTorus(const Vector3D& centre, double tubeRadius, double ringRadius, uint32_t slices);

}  // namespace OpenGL
