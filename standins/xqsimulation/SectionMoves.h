#pragma once
// A section's segments as the straight moves of the tool's tip that the
// height map is cut along: arcs become chords within a tolerance.

#include <atomic>
#include <functional>
#include <vector>

#include "geometry/Vector3D.h"
#include "standins/xqkernel/XQKernel.h"

namespace xqs {

class CutterProfile;
class HeightMap;

struct LineMove {
    Vector3D from;
    Vector3D to;
    int section;
};

// True for the segment types a section takes; `fiveAxis` is set for the
// 5-axis lines, whose tool axis is not simulated.
bool isKnownSegmentType(int type, bool& fiveAxis);

// Appends the moves through `segments` (the first gives the start; each next
// one moves from the end of the one before), shifted by `offset`. Arcs are
// split so that no chord is further than `tolerance` from its arc. Looks at
// `stop` before each batch of segments and gives up once it is set (false).
bool appendLineMoves(const std::vector<XQSegment>& segments, const Vector3D& offset, double tolerance,
                     int section, std::vector<LineMove>& moves, const std::atomic<bool>& stop);

// Cuts the moves into rows [row0, row1) of the map, each with the tool of its
// section, passing over those that cannot reach the rows. Looks at `stop`
// before each move and gives up once it is set; `progress` hears how many
// moves were gone through after each batch of them. Answers the moves gone
// through.
size_t cutMoves(HeightMap& map, const std::vector<LineMove>& moves,
                const std::vector<CutterProfile>& profiles, int row0, int row1, const std::atomic<bool>& stop,
                const std::function<void(size_t)>& progress);

}  // namespace xqs
