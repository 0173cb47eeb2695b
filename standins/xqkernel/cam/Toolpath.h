#pragma once
// The toolpath the machining units compute: passes of moves in tool-plane
// millimetres, in the segment types and pass kinds the kernel hands out.

#include <functional>
#include <vector>

#include "geometry/Vector3D.h"

namespace xqk::cam {

// Segment types of a move (bit values, one per move).
enum MoveType : int {
    kLine = 1,
    kArcCcw = 2,  // horizontal arc, counter-clockwise seen from +Z
    kArcCw = 4,
    kVerticalArcBelow = 8,
    kVerticalArcAbove = 16,
    kHelixCcw = 32,
    kHelixCw = 64,
    kLine5DAxis = 128,
    kLine5DRotation = 256,
};

// Kinds of a pass.
enum PassKind : int {
    kCutting = 0,
    kRapid = 2,
    kLeadIn = 3,
    kTransition = 4,
    kProfileRamp = 5,
    kRamp = 7,
    kDirect = 8,
    kHelixRamp = 9,
    kPredrill = 10,
    kLeadOut = 12,
};

// One move from the previous end point to `end`. Arcs and helices turn about
// `centre` (its Z is the start height for a helix); 5-axis lines carry the tool
// axis in `centre`; a line leaves it zero.
struct Move {
    int type = kLine;
    Vector3D end;
    Vector3D centre;
};

// A run of moves of one kind; the first move starts where the previous pass ended.
struct Pass {
    int kind = kCutting;
    std::vector<Move> moves;
};

using Toolpath = std::vector<Pass>;

// Asked between passes and lines: true ends a computation early with no output.
using StopTest = std::function<bool()>;

}  // namespace xqk::cam
