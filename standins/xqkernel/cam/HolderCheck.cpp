/*
 * Walks a toolpath and reports the passes whose shaft or holder pieces would dip into the part.
 * Each usable piece gets its own drop-cutter over the mesh, and sampled tool positions are
 * compared with the height at which that cylinder would rest on the part. The tool position
 * carries over from move to move and pass to pass, so passes must be given in machining order.
 */
#include "standins/xqkernel/cam/HolderCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

// Calls visit(point) for points along the move at most `step` apart, its end included.
template <class Visit>
void alongMove(const Vector3D& from, const Move& move, double step, Visit&& visit) {
    bool arc = move.type == kArcCcw || move.type == kArcCw || move.type == kHelixCcw || move.type == kHelixCw;
    if (!arc) {
        double length = (move.end - from).getLength();
        // A move of no length still gets one sample, at its end.
        int count = std::clamp(static_cast<int>(std::ceil(length / step)), 1, 100000);
        for (int k = 1; k <= count; ++k) {
            visit(from + (move.end - from) * (static_cast<double>(k) / count));
        }
        return;
    }
    const Vector3D& c = move.centre;
    double a0 = std::atan2(from.y - c.y, from.x - c.x), a1 = std::atan2(move.end.y - c.y, move.end.x - c.x);
    bool ccw = move.type == kArcCcw || move.type == kHelixCcw;
    double sweep = ccw ? a1 - a0 : a0 - a1;
    // Brings the sweep into one positive turn: counter-clockwise from 170 to -170 degrees gives
    // -340, then 20. Coincident ends give a full circle.
    while (sweep <= 1e-12) {
        sweep += 2 * M_PI;
    }
    double radius = std::hypot(from.x - c.x, from.y - c.y);
    int count = std::clamp(static_cast<int>(std::ceil(sweep * radius / step)), 2, 100000);
    for (int k = 1; k <= count; ++k) {
        double t = static_cast<double>(k) / count;
        double a = a0 + (ccw ? 1 : -1) * sweep * t;
        visit(Vector3D(c.x + radius * std::cos(a), c.y + radius * std::sin(a),
                       from.z + (move.end.z - from.z) * t));
    }
}

}  // namespace

std::vector<HolderClash> findHolderClashes(const Toolpath& path, const MeshIndex& part,
                                           const std::vector<HolderPiece>& pieces, double tolerance) {
    std::vector<HolderClash> clashes;
    if (part.isEmpty()) {
        return clashes;
    }
    struct Check {
        std::unique_ptr<DropCutter> cylinder;
        const HolderPiece* piece;
    };
    // Holds pointers into `pieces`, which must stay unchanged while the checks are in use.
    std::vector<Check> checks;
    double step = HUGE_VAL;
    for (const HolderPiece& piece : pieces) {
        if (piece.radius > 0 && piece.top > piece.bottom) {
            checks.push_back({std::make_unique<DropCutter>(part, Cutter{piece.radius, 0, 0, 0}), &piece});
            // The narrowest piece sets the spacing for all: radii 10 and 4 give a step of 2.
            step = std::min(step, piece.radius / 2);
        }
    }
    if (checks.empty()) {
        return clashes;
    }
    Vector3D at;
    bool first = true;
    for (size_t i = 0; i < path.size(); ++i) {
        bool hit[2] = {false, false};
        for (const Move& move : path[i].moves) {
            // The path's first move has no known start, so only its end is tested.
            Vector3D from = first ? move.end : at;
            first = false;
            // Updated before rapids are skipped, so the next cutting move starts where the rapid
            // ended.
            at = move.end;
            if (path[i].kind == kRapid) {
                continue;
            }
            alongMove(from, move, step, [&](const Vector3D& p) {
                // With the tip at 5, a piece bottom of 30 and a tolerance of 0.1, a resting height
                // above 35.1 is a clash.
                for (const Check& c : checks) {
                    // The lowest the piece's bottom can stand over the part here.
                    if (!hit[c.piece->holder] &&
                        c.cylinder->getTipZ(p.x, p.y) > p.z + c.piece->bottom + tolerance) {
                        hit[c.piece->holder] = true;
                    }
                }
            });
        }
        for (bool holder : {false, true}) {
            if (hit[holder]) {
                clashes.push_back({i, holder});
            }
        }
    }
    return clashes;
}

}  // namespace xqk::cam
