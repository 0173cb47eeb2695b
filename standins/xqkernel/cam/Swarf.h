#pragma once
// Swarf (flank) milling of ruled walls. A wall is a strip of triangles whose
// rulings run from its bottom edge to its top edge: the border of an open
// strip is split at mid-height into the bottom and top edges; a closed ring
// (the walls round a pocket or a boss) has a bottom loop and a top loop. Both
// edges are taken the same way round, and the rulings join their points pair
// by pair (at equal shares of their lengths when the two edges have different
// numbers of points). The tool's side lies on the wall along each ruling, its
// axis parallel to it, its tip at the bottom end raised by the axial offset and
// clear of the floor. Where the wall turns towards the tool the tool stops
// where it touches both sides of the turn; where it turns away the tool rolls
// round the ruling.

#include <string>
#include <vector>

#include "geometry/Vector3D.h"

namespace xqk::cam {

class DropCutter;
struct Triangle;

struct SwarfWall {
    // Rulings from bottom[i] to top[i], along the wall; a closed ring ends
    // with its first ruling again.
    std::vector<Vector3D> bottom;
    std::vector<Vector3D> top;
    bool closed = false;
    // The wall's triangles.
    std::vector<Triangle> triangles;
    // +1 when the triangles' corners turn counter-clockwise seen from the side
    // (bottom edge along, top edge up) that along x up points to, else -1.
    int winding = 1;
};

// The walls of a drive mesh, one per connected strip. Throws
// std::invalid_argument with the kernel's text when a part of the mesh is no
// strip with one bottom and one top edge.
std::vector<SwarfWall> swarfWalls(const std::vector<Triangle>& mesh, double tolerance);

// How far the wall's triangles stand off the surface its rulings sweep
// (sampled between each pair of rulings and along them): within the
// tolerance for a ruled wall.
double rulingDeviation(const SwarfWall& wall);

struct SwarfParameters {
    double radius = 0;
    // 1 for a ball end, 0 for a flat end (the tip as the tool's lowest end).
    bool ball = false;
    double tolerance = 0.01;
    // The tool stands on the side the triangles' normals face, or on the
    // other side. With `leftNormals` a triangle's normal faces the side from
    // which its inside lies on the left of its edges, corners taken in order
    // (counter-clockwise, as STL files have them); without, the other side.
    bool normalSide = true;
    bool leftNormals = true;
    // The tip's rise along the axis above the bottom edge.
    double axialOffset = 0;
    // Largest move, and largest turn of the axis per move in degrees (0: no limit).
    double maxSegment = 0;
    double maxAxisChange = 0;
    // Climb milling: the wall on the tool's right (else on its left).
    bool climb = true;
};

struct SwarfPosition {
    Vector3D tip;
    // Unit, from the tip up the shank.
    Vector3D axis;
};

// The tool's positions along the wall, in cutting order. The floor, when
// given, lifts the tool along its axis until its end stands clear of it.
std::vector<SwarfPosition> swarfPath(const SwarfWall& wall, const SwarfParameters& parameters,
                                     const DropCutter* floor);

// The stretches of a wall's path along which the tool keeps off other walls'
// triangles: a position whose flank (the radius round the axis, from the tip
// up to the height `top`) comes nearer to them than the radius less half the
// tolerance is left out, and each stretch ends where the tool comes that
// near. Stretches of a single position are dropped.
std::vector<std::vector<SwarfPosition>> clearStretches(const std::vector<SwarfPosition>& path,
                                                       const std::vector<Triangle>& others, double radius,
                                                       double top, double tolerance);

}  // namespace xqk::cam
