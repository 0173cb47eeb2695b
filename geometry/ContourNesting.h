#pragma once
// Which contours lie inside which, and the orientation that follows from it.

#include <cstdint>
#include <list>
#include <span>
#include <vector>

#include "geometry/Boundary2D.h"

// A directed graph in which an edge c -> i means that contour c contains contour i.
// For n contours it has n + 1 nodes: the contours in array order and a root (node n)
// whose children are the contours that no other contour contains. It holds every
// containment, not only the nearest one.
class ContainmentGraph {
public:
    explicit ContainmentGraph(int nodeCount);

    // Adds the edge unless it is there already.
    void addEdge(int from, int to);
    // Grows a node's child list to at least `size` entries (new entries 0).
    void reserve(int node, int size);

    int getNodeCount() const { return static_cast<int>(children.size()); }
    int getChildCount(int node) const { return childCounts[node]; }
    int getChild(int node, int k) const { return children[node][k]; }

    // Per node, the largest number of edges on a path from `root` (0 for the root and
    // for nodes it does not reach). Nodes on a cycle (contours that contain each other)
    // count as one and share one depth, so every depth is finite.
    std::vector<int32_t> getDepths(int root) const;

private:
    std::vector<std::vector<int32_t>> children;
    std::vector<int32_t> childCounts;
};

// The graph of all pairwise containments of the contours, with the root as node n
// holding every contour that no contour outside its own cycle contains.
ContainmentGraph buildContainmentGraph(std::span<const Boundary2D> contours);

// Reverses every contour whose orientation does not match its nesting depth: contours
// at odd depth (the outermost, depth 1) are to run counter-clockwise when
// outerCounterClockwise is set, clockwise otherwise, and the wish alternates with each
// level. A contour with arcs takes its orientation from the area it encloses, one of
// lines from its turn at the lowest vertex.
void orientByNesting(std::span<Boundary2D> contours, bool outerCounterClockwise);
// The same for a list of contours.
void orientBoundaries(std::list<Boundary2D>& contours, bool outerCounterClockwise);
