#pragma once
// Finds where the tool's shaft or holder would touch the part along a
// toolpath: each piece is taken as a cylinder of its larger radius (grown by
// its clearance) standing on the tool's axis between two heights over the tip.

#include <vector>

#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam {

class MeshIndex;

struct HolderPiece {
    double bottom = 0;  // over the tool tip
    double top = 0;
    double radius = 0;    // with the clearance
    bool holder = false;  // else a piece of the shaft
};

struct HolderClash {
    size_t pass = 0;  // index into the toolpath
    bool holder = false;
};

// Every pass other than a rapid in which a piece comes nearer the part than
// the tolerance allows, once per pass and kind of piece, in pass order.
std::vector<HolderClash> findHolderClashes(const Toolpath& path, const MeshIndex& part,
                                           const std::vector<HolderPiece>& pieces, double tolerance);

}  // namespace xqk::cam
