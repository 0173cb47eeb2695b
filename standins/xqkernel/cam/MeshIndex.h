#pragma once
// A triangle mesh prepared for drop-cutter queries, built once and then only
// read, so that any number of threads may query it at the same time.
//
// The mesh is taken apart into the pieces a cutter can touch: facets (with
// their plane), vertices and edges, each shared vertex and edge once, but
// for the edges in a valley between two facets, which a convex cutter never
// rests on alone; facets and edges name their corners among the mesh's
// distinct points. The pieces sit in the cells of a grid pyramid: the finest
// cells follow the triangles' size (no wider than half the cutter's reach
// when it is known), each coarser level has cells twice as wide, and a piece
// lives in the cell of the finest level wide enough for it, the one holding
// its middle. Every cell keeps the box of what it and the cells below it
// hold and their highest point, so that a search can pass over whole cells
// that cannot hold a higher contact than one already found; within a cell
// the pieces of each kind come highest first, so that a search can stop at
// the first one too low.

#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "geometry/Vector2D.h"
#include "geometry/Vector3D.h"
#include "geometry/Vector3F.h"
#include "platform/os/LargeMemory.h"

namespace xqk::cam {

struct Triangle {
    Vector3D a;
    Vector3D b;
    Vector3D c;
};

class MeshIndex {
public:
    // The index's buffers and the large ones its building uses: on huge
    // pages, as they are large and read scattered.
    template <class T>
    using Buffer = std::vector<T, platform::LargeAllocator<T>>;

    // A facet's plane, its unit normal turned upwards (nz above 0, vertical
    // facets are left out), its corners (the indices of the mesh's points:
    // the plane passes through the first) and its highest Z, rounded up.
    struct Facet {
        double nx, ny, nz;
        uint32_t a, b, c;
        float top;
    };
    // An edge that is not vertical: its ends (indices of the mesh's points)
    // and its highest Z.
    struct Edge {
        uint32_t a, b;
        double top;
    };
    struct Vertex {
        double x, y, z;
    };
    // A cell: the XY box of what it and the cells below it hold and their
    // highest Z (rounded outwards to floats; empty: maxZ is -infinity), and
    // its own pieces, side by side in one stretch of memory: first its
    // vertices, then its facets, then its edges, from `offset` on. All it
    // holds also lies below a plane that follows its mean slope: the plane
    // rising `slopeX` and `slopeY` per unit in X and Y and `lift` high over
    // the box's lower corner (minX, minY). On a smooth part the plane lies
    // far closer over the pieces than the highest Z does over a sloping cell.
    struct Cell {
        float minX, minY, maxX, maxY, maxZ;
        float slopeX, slopeY, lift;
        uint32_t offset, vertices, facets, edges;
    };
    // A level's cells lie in blocks of 4 x 4, the blocks row by row and the
    // cells of a block in Z order, so that the cells under one cell of the
    // next level lie side by side, and so do their pieces.
    struct Level {
        int columns;
        int rows;
        double cellSize;
        uint32_t first;  // index of the level's first cell
        uint32_t blockColumns;
        bool hasPieces;  // some cell of the level holds pieces of its own

        uint32_t cellIndex(uint32_t i, uint32_t j) const {
            uint32_t inBlock = (i & 1) | (j & 1) << 1 | (i & 2) << 1 | (j & 2) << 2;
            return first + ((j >> 2) * blockColumns + (i >> 2)) * 16 + inBlock;
        }
    };

    // `reach`, when positive, is the reach of the cutter the mesh will be cut
    // with: the finest cells are kept no wider than half of it. Degenerate
    // triangles (no area in space) give no facet, but their vertices and edges
    // still touch a tool; triangles with a coordinate that is not finite are
    // left out of the pieces.
    explicit MeshIndex(std::vector<Triangle> triangles, double reach = 0);
    // The same over the corners of a mesh and then of a second one, three to
    // a triangle, which the index reads while it is built and does not keep:
    // the mesh a job loaded is not copied once more. Its getTriangles is
    // empty; a caller that needs them builds the index from the triangles.
    MeshIndex(std::span<const Vector3D> corners, std::span<const Vector3D> more, double reach = 0);
    // The same over corners in single precision (as an STL file holds them),
    // each taken exactly as the double it is: the index equals the one over
    // the same corners in doubles, without them ever being made.
    MeshIndex(std::span<const Vector3F> corners, std::span<const Vector3F> more, double reach = 0);

    // The triangles it was built from, when it was built from a list of them.
    const std::vector<Triangle>& getTriangles() const { return triangles_; }
    bool isEmpty() const { return triangleCount_ == 0; }
    // Corners of the mesh's box; both zero for an empty mesh.
    const Vector3D& getMinimum() const { return minimum_; }
    const Vector3D& getMaximum() const { return maximum_; }
    // Width of the finest cells, and the lower corner of the finest cell (0, 0).
    double getCellSize() const { return levels_.empty() ? 0 : levels_.front().cellSize; }
    const Vector2D& getCellOrigin() const { return origin_; }

    // The mesh's distinct corners, which the facets name.
    const Vector3D* getPoints() const { return points_.data(); }
    // The pieces a cell holds.
    const Vertex* getVertices(const Cell& cell) const {
        return std::launder(reinterpret_cast<const Vertex*>(pieces_.data() + cell.offset));
    }
    const Facet* getFacets(const Cell& cell) const {
        return std::launder(reinterpret_cast<const Facet*>(pieces_.data() + cell.offset + 3 * cell.vertices));
    }
    const Edge* getEdges(const Cell& cell) const {
        return std::launder(reinterpret_cast<const Edge*>(pieces_.data() + cell.offset + 3 * cell.vertices +
                                                          5 * cell.facets));
    }
    // Finest level first; the last level's first cell is the root. The cells
    // of the blocks' unused corners stay empty.
    const std::vector<Level>& getLevels() const { return levels_; }
    const Buffer<Cell>& getCells() const { return cells_; }

private:
    // Builds the pieces over `count` triangles, `corner(k, i)` the corner i
    // (0 to 2) of triangle k: a reference to where it is kept, a Vector3D or
    // a Vector3F, read as the Vector3D it is.
    template <class Corners>
    void build(const Corners& corner, size_t count, double reach);
    void placePlanes(const Buffer<Vector3D>& normals);

    std::vector<Triangle> triangles_;
    size_t triangleCount_ = 0;
    // Every cell's pieces, in the cells' order; doubles, as every piece is made of them.
    Buffer<double> pieces_;
    Buffer<Vector3D> points_;
    std::vector<Level> levels_;
    Buffer<Cell> cells_;
    static_assert(sizeof(Vertex) == 3 * sizeof(double) && sizeof(Facet) == 5 * sizeof(double) &&
                  sizeof(Edge) == 2 * sizeof(double));
    Vector3D minimum_;
    Vector3D maximum_;
    Vector2D origin_;
};

}  // namespace xqk::cam
