#pragma once
// Straight moves between points a strategy computed on the part cut into it
// where the part rises between them. A move is split while the tool, shrunk
// by the tolerance, dropped along it stands above the move: the tool grazing
// a steep wall within the tolerance is no reason to split. The point put in between is the
// strategy's own, so that it lies where the strategy would have put one.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "geometry/Vector3D.h"
#include "standins/xqkernel/cam/Toolpath.h"

namespace xqk::cam {

class DropCutter;
struct Cutter;

// The cutter shrunk by the tolerance along its surface: what a move may
// touch without cutting the part by more than the tolerance.
Cutter shrunkCutter(const Cutter& cutter, double tolerance);

template <class Node>
class ChordRefinement {
public:
    using Position = std::function<Vector3D(const Node&)>;
    using Between = std::function<Node(const Node&, const Node&)>;

    // `shrunk` is the tool shrunk by the tolerance over the part; `reach` its radius.
    ChordRefinement(const DropCutter& shrunk, double reach, double tolerance, Position position,
                    Between between)
        : shrunk_(shrunk),
          reach_(reach),
          tolerance_(tolerance),
          position_(std::move(position)),
          between_(std::move(between)) {}

    std::vector<Node> refine(const std::vector<Node>& nodes) const {
        std::vector<Node> out;
        out.reserve(nodes.size());
        for (size_t k = 0; k < nodes.size(); ++k) {
            if (k > 0) {
                split(nodes[k - 1], nodes[k], 0, out);
            }
            out.push_back(nodes[k]);
        }
        return out;
    }

private:
    bool cuts(const Vector3D& a, const Vector3D& b) const;

    void split(const Node& a, const Node& b, int depth, std::vector<Node>& out) const {
        if (depth >= kMostSplits || !cuts(position_(a), position_(b))) {
            return;
        }
        Node middle = between_(a, b);
        split(a, middle, depth + 1, out);
        out.push_back(middle);
        split(middle, b, depth + 1, out);
    }

    static constexpr int kMostSplits = 12;
    const DropCutter& shrunk_;
    double reach_;
    double tolerance_;
    Position position_;
    Between between_;
};

// True when the shrunk tool stands above the straight move from a to b at
// one of its eighths, or of points no farther apart than an eighth of the
// reach on a longer move; moves shorter than a quarter of the tolerance
// never cut.
bool chordCuts(const DropCutter& shrunk, double reach, double tolerance, const Vector3D& a,
               const Vector3D& b);

template <class Node>
bool ChordRefinement<Node>::cuts(const Vector3D& a, const Vector3D& b) const {
    return chordCuts(shrunk_, reach_, tolerance_, a, b);
}

// Refines the line moves of the cutting and transition passes, putting in
// the tool dropped onto the part (`part`) at each middle.
void refineOnPart(Toolpath& passes, const DropCutter& part, const DropCutter& shrunk, double tolerance);

}  // namespace xqk::cam
