#include "standins/xqkernel/cam/MeshIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace xqk::cam {

namespace {

// Finest cells per piece at most, so that tiny pieces cannot exhaust memory.
constexpr double kMaxCellsPerPiece = 4.0;
constexpr double kMaxCells = 64.0 * 1024 * 1024;
// A facet whose normal leans less than this from the horizontal is vertical:
// its edges and vertices bound the cutter. Edges shorter than the square root
// of kVerticalEdge in XY are vertical: their upper vertex answers for them.
constexpr double kVerticalFacet = 1e-12;
constexpr double kVerticalEdge = 1e-24;

// A float no greater (down) or no less (up) than the double.
float down(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}
float up(double v) {
    float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}

bool isFinite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A corner as the index reads it: a double one where it lies, a float one as
// the doubles it holds exactly.
const Vector3D& pointOf(const Vector3D& corner) { return corner; }
Vector3D pointOf(const Vector3F& corner) { return corner.toVector3D(); }

// The corners of the triangles of one mesh and then of a second one, three to
// a triangle, where they lie.
template <class Corner>
auto cornersOfBoth(std::span<const Corner> corners, std::span<const Corner> more) {
    return [corners, more, first = corners.size() / 3](size_t k, int corner) -> const Corner& {
        return k < first ? corners[3 * k + static_cast<size_t>(corner)]
                         : more[3 * (k - first) + static_cast<size_t>(corner)];
    };
}

}  // namespace

MeshIndex::MeshIndex(std::vector<Triangle> triangles, double reach) : triangles_(std::move(triangles)) {
    build(
        [this](size_t k, int corner) -> const Vector3D& {
            const Triangle& t = triangles_[k];
            return corner == 0 ? t.a : corner == 1 ? t.b : t.c;
        },
        triangles_.size(), reach);
}

MeshIndex::MeshIndex(std::span<const Vector3D> corners, std::span<const Vector3D> more, double reach) {
    build(cornersOfBoth(corners, more), corners.size() / 3 + more.size() / 3, reach);
}

MeshIndex::MeshIndex(std::span<const Vector3F> corners, std::span<const Vector3F> more, double reach) {
    build(cornersOfBoth(corners, more), corners.size() / 3 + more.size() / 3, reach);
}

template <class Corners>
void MeshIndex::build(const Corners& cornerOfTriangle, size_t count, double reach) {
    Buffer<Vector3D>& welded = points_;  // the distinct corners
    if (count >= UINT32_MAX / 3) {
        throw std::length_error("Too many triangles for the mesh index.");
    }
    triangleCount_ = count;
    if (count > 0) {
        minimum_ = maximum_ = pointOf(cornerOfTriangle(0, 0));
    }

    // The mesh's box; the triangles with finite corners, their XY extent and
    // mean width: in one pass over the corners.
    Buffer<uint32_t> finite;
    finite.reserve(count);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL, sum = 0;
    for (size_t k = 0; k < count; ++k) {
        const Vector3D &a = pointOf(cornerOfTriangle(k, 0)), &b = pointOf(cornerOfTriangle(k, 1)),
                       &c = pointOf(cornerOfTriangle(k, 2));
        minimum_ = Vector3D::minimum(minimum_, Vector3D::minimum(Vector3D::minimum(a, b), c));
        maximum_ = Vector3D::maximum(maximum_, Vector3D::maximum(Vector3D::maximum(a, b), c));
        if (!isFinite(a) || !isFinite(b) || !isFinite(c)) {
            continue;
        }
        finite.push_back(static_cast<uint32_t>(k));
        double lx = std::min({a.x, b.x, c.x}), hx = std::max({a.x, b.x, c.x});
        double ly = std::min({a.y, b.y, c.y}), hy = std::max({a.y, b.y, c.y});
        x0 = std::min(x0, lx), y0 = std::min(y0, ly), x1 = std::max(x1, hx), y1 = std::max(y1, hy);
        sum += std::max(hx - lx, hy - ly);
    }
    if (finite.empty()) {
        x0 = y0 = x1 = y1 = 0;
    }

    // The finest cells: twice the mean width of a triangle, no wider than half
    // the cutter's reach, and never more of them than the limits allow.
    const double width = x1 - x0, height = y1 - y0;
    double cellSize = finite.empty() ? 0 : 2 * sum / static_cast<double>(finite.size());
    if (reach > 0 && std::isfinite(reach)) {
        cellSize = cellSize > 0 ? std::min(cellSize, reach / 2) : reach / 2;
    }
    double cells = std::min(kMaxCells, kMaxCellsPerPiece * 3 * static_cast<double>(finite.size()) + 1);
    double smallest = std::sqrt(std::max(width * height, 1e-18) / cells);
    cellSize = std::max({cellSize, smallest, std::max(width, height) / 65535.0, 1e-9});

    // The pyramid: each level half as many cells across, up to one.
    int columns = std::max(1, static_cast<int>(std::floor(width / cellSize)) + 1);
    int rows = std::max(1, static_cast<int>(std::floor(height / cellSize)) + 1);
    uint32_t first = 0;
    double size = cellSize;
    for (;;) {
        uint32_t blockColumns = static_cast<uint32_t>(columns + 3) / 4;
        uint32_t blockRows = static_cast<uint32_t>(rows + 3) / 4;
        levels_.push_back({columns, rows, size, first, blockColumns, false});
        first += blockColumns * blockRows * 16;
        if (columns == 1 && rows == 1) {
            break;
        }
        columns = (columns + 1) / 2;
        rows = (rows + 1) / 2;
        size *= 2;
    }
    const uint32_t cellCount = first;
    const double inverse = 1.0 / cellSize;
    origin_ = Vector2D(x0, y0);
    const Level& finest = levels_.front();
    // Each cell's box and height, gathered in doubles and rounded outwards
    // to floats once at the end.
    struct Bounds {
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL, maxZ = -HUGE_VAL;
    };
    Buffer<Bounds> bounds(cellCount);
    // The finest column or row at a coordinate (relative to the grid, in cells).
    auto clampCell = [](double v, int count) {
        return static_cast<uint32_t>(!(v > 0) ? 0 : v >= count - 1 ? count - 1 : static_cast<int>(v));
    };
    // The cell of a piece, on the finest level wide enough for it, holding its
    // middle.
    auto cellFor = [&](double minX, double minY, double maxX, double maxY) {
        double extent = std::max(maxX - minX, maxY - minY);
        size_t level = 0;
        while (level + 1 < levels_.size() && extent > levels_[level].cellSize) {
            ++level;
        }
        uint32_t i = clampCell((0.5 * (minX + maxX) - x0) * inverse, finest.columns) >> level;
        uint32_t j = clampCell((0.5 * (minY + maxY) - y0) * inverse, finest.rows) >> level;
        return levels_[level].cellIndex(i, j);
    };
    // The same, the cell's box and height taking the piece in.
    auto own = [&](double minX, double minY, double maxX, double maxY, double maxZ) {
        uint32_t index = cellFor(minX, minY, maxX, maxY);
        Bounds& b = bounds[index];
        b.minX = std::min(b.minX, minX);
        b.minY = std::min(b.minY, minY);
        b.maxX = std::max(b.maxX, maxX);
        b.maxY = std::max(b.maxY, maxY);
        b.maxZ = std::max(b.maxZ, maxZ);
        return index;
    };

    // Welding: the corners by the finest cell they lie in (a counting sort;
    // a mesh's triangles mostly come in order over its surface, so that the
    // corners go to few places at a time), then within each cell the equal
    // corners become one vertex. The vertices come in the cells' order: near
    // each other in the list where they are near in space.
    Buffer<uint32_t> vertexOf(finite.size() * 3);  // every one is set below
    {
        // A reference for corners kept in doubles, a value made for float ones.
        auto cornerOf = [&](size_t corner) -> decltype(auto) {
            return pointOf(cornerOfTriangle(finite[corner / 3], static_cast<int>(corner % 3)));
        };
        const size_t corners = finite.size() * 3;
        // The cells in strips a few columns wide, row by row within each,
        // so that the cells in turn reach into a small stretch of the mesh
        // whichever way its triangles run.
        constexpr size_t kStrip = 16;
        const size_t rows = static_cast<size_t>(finest.rows);
        auto cellOf = [&](const Vector3D& p) {
            const size_t i = clampCell((p.x - x0) * inverse, finest.columns);
            return i / kStrip * kStrip * rows + clampCell((p.y - y0) * inverse, finest.rows) * kStrip +
                   i % kStrip;
        };
        // After the sort, each cell's corners end where the next cell's begin.
        Buffer<uint32_t> end((static_cast<size_t>(finest.columns) + kStrip - 1) / kStrip * kStrip * rows + 1,
                             0);
        Buffer<uint32_t> order(corners), cellOfCorner(corners);  // every one is set below
        for (size_t k = 0; k < corners; ++k) {
            cellOfCorner[k] = static_cast<uint32_t>(cellOf(cornerOf(k)));
            ++end[cellOfCorner[k] + 1];
        }
        for (size_t c = 1; c < end.size(); ++c) {
            end[c] += end[c - 1];
        }
        for (size_t k = 0; k < corners; ++k) {
            order[end[cellOfCorner[k]]++] = static_cast<uint32_t>(k);
        }
        cellOfCorner = {};
        welded.reserve(corners / 4 + 1);
        auto same = [](const Vector3D& p, const Vector3D& q) {
            return p.x == q.x && p.y == q.y && p.z == q.z;
        };
        // A cell of few corners is matched against its vertices so far; one
        // of many (a dense spot of a mesh) is sorted first.
        constexpr uint32_t kFewCorners = 48;
        uint32_t begin = 0;
        for (size_t c = 0; c + 1 < end.size(); ++c) {
            const uint32_t stop = end[c];
            const size_t first = welded.size();
            const bool sorted = stop - begin > kFewCorners;
            if (sorted) {
                std::sort(order.begin() + begin, order.begin() + stop, [&](uint32_t a, uint32_t b) {
                    const Vector3D &p = cornerOf(a), &q = cornerOf(b);
                    return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
                });
            }
            for (uint32_t m = begin; m < stop; ++m) {
                if (m + 16 < corners) {
                    const uint32_t ahead = order[m + 16];
                    __builtin_prefetch(&cornerOfTriangle(finite[ahead / 3], static_cast<int>(ahead % 3)));
                }
                const Vector3D& p = cornerOf(order[m]);
                // Sorted, an equal corner came just before it.
                size_t id = sorted && welded.size() > first ? welded.size() - 1 : first;
                while (id < welded.size() && !same(welded[id], p)) {
                    ++id;
                }
                if (id == welded.size()) {
                    welded.push_back(p);
                }
                vertexOf[order[m]] = static_cast<uint32_t>(id);
            }
            begin = stop;
        }
    }
    // Given back (assigning {} would only empty it), for later buffers.
    Buffer<uint32_t>().swap(finite);

    // Edges: each pair of vertices once, not vertical, and not in a valley.
    // A convex cutter never rests on a valley between two facets alone: where
    // it touches the fold it touches one of the facets as high (their planes
    // rise on either side of it), so such an edge is left out. They are kept
    // where they are found: the edges from vertex v (their lower end) end at
    // the vertices upper[edgeStart[v]] to upper[edgeStart[v + 1] - 1].
    const size_t triangles = vertexOf.size() / 3;
    Buffer<uint32_t> edgeStart(welded.size() + 1, 0);
    Buffer<uint32_t> upper;
    // The cell of each triangle's facet; kNoCell for a triangle that has none
    // (no area, or vertical).
    constexpr uint32_t kNoCell = UINT32_MAX;
    Buffer<uint32_t> facetCell(triangles);  // every one is set below
    // The normal of triangle f over its welded corners (equal to its own,
    // and far fewer to read) and its length.
    auto normalOf = [&](size_t f) {
        const Vector3D& a = welded[vertexOf[3 * f]];
        const Vector3D n = (welded[vertexOf[3 * f + 1]] - a).cross(welded[vertexOf[3 * f + 2]] - a);
        return std::pair(n, n.getLength());
    };
    // The cell of the facet of triangle f, its box and highest Z taken in
    // while its corners are at hand.
    auto ownFacet = [&](size_t f) {
        const Vector3D &a = welded[vertexOf[3 * f]], &b = welded[vertexOf[3 * f + 1]],
                       &c = welded[vertexOf[3 * f + 2]];
        return own(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                   std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z}));
    };
    {
        // The pairs by their lower vertex (a counting sort), each with the
        // third corner of its triangle (marked when the triangle is no
        // facet); each vertex's few pairs are then told apart by their upper
        // vertex.
        constexpr uint32_t kNoFacet = 1u << 31;
        Buffer<uint32_t>& start = edgeStart;
        for (size_t f = 0; f < triangles; ++f) {
            for (int k = 0; k < 3; ++k) {
                uint32_t a = vertexOf[3 * f + k], b = vertexOf[3 * f + (k + 1) % 3];
                if (a != b) {
                    ++start[std::min(a, b) + 1];
                }
            }
        }
        for (size_t v = 0; v < welded.size(); ++v) {
            start[v + 1] += start[v];
        }
        upper.resize(start.back());  // every one is set below
        Buffer<uint32_t> apex(start.back());
        // Each vertex's start moves on as its pairs come, to where the next
        // one's starts, and is then moved back.
        for (size_t f = 0; f < triangles; ++f) {
            // A normal whose length overflows makes a facet, yet marks none
            // for the edges.
            const auto [n, length] = normalOf(f);
            const uint32_t mark = length > 0 && std::fabs(n.z) / length >= kVerticalFacet ? 0 : kNoFacet;
            facetCell[f] = !(length > 0) || std::fabs(n.z) / length < kVerticalFacet ? kNoCell : ownFacet(f);
            for (int k = 0; k < 3; ++k) {
                uint32_t a = vertexOf[3 * f + k], b = vertexOf[3 * f + (k + 1) % 3];
                if (a != b) {
                    uint32_t at = start[std::min(a, b)]++;
                    upper[at] = std::max(a, b);
                    apex[at] = vertexOf[3 * f + (k + 2) % 3] | mark;
                }
            }
        }
        std::copy_backward(start.begin(), start.end() - 1, start.end());
        start[0] = 0;
        // Two facets on either side of the edge in XY, each rising above the
        // other's plane beyond it.
        auto inValley = [&](uint32_t a, uint32_t b, uint32_t c1, uint32_t c2) {
            if ((c1 | c2) & kNoFacet) {
                return false;
            }
            const Vector3D &pa = welded[a], &pb = welded[b], &p1 = welded[c1], &p2 = welded[c2];
            const Vector3D e = pb - pa;
            double side1 = e.x * (p1.y - pa.y) - e.y * (p1.x - pa.x);
            double side2 = e.x * (p2.y - pa.y) - e.y * (p2.x - pa.x);
            if (!(side1 * side2 < 0)) {
                return false;
            }
            Vector3D n1 = e.cross(p1 - pa), n2 = e.cross(p2 - pa);
            if (n1.z < 0) {
                n1 = -n1;
            }
            if (n2.z < 0) {
                n2 = -n2;
            }
            return n1.dot(p2 - pa) > 0 && n2.dot(p1 - pa) > 0;
        };
        // A vertex's edges replace its pairs once they are all looked at:
        // there are never more edges so far than pairs so far.
        uint32_t found = 0;
        std::vector<uint32_t> ends;
        for (uint32_t v = 0; v < welded.size(); ++v) {
            const uint32_t begin = start[v], stop = start[v + 1];
            ends.clear();
            for (uint32_t k = begin; k < stop; ++k) {
                if (std::find(upper.begin() + begin, upper.begin() + k, upper[k]) != upper.begin() + k) {
                    continue;  // met before
                }
                uint32_t uses = 0, other = 0;
                for (uint32_t m = k + 1; m < stop; ++m) {
                    if (upper[m] == upper[k]) {
                        ++uses;
                        other = apex[m];
                    }
                }
                if (uses == 1 && inValley(v, upper[k], apex[k], other)) {
                    continue;
                }
                const Vector3D& a = welded[v];
                const Vector3D& b = welded[upper[k]];
                double ex = b.x - a.x, ey = b.y - a.y;
                if (ex * ex + ey * ey < kVerticalEdge) {
                    continue;
                }
                ends.push_back(upper[k]);
            }
            start[v] = found;
            std::copy(ends.begin(), ends.end(), upper.begin() + found);
            found += static_cast<uint32_t>(ends.size());
        }
        start.back() = found;
    }
    // Each edge found, by its lower and its upper vertex.
    auto forEdges = [&](auto&& piece) {
        for (uint32_t v = 0; v + 1 < edgeStart.size(); ++v) {
            for (uint32_t e = edgeStart[v]; e < edgeStart[v + 1]; ++e) {
                piece(v, upper[e]);
            }
        }
    };

    // Each cell's count of pieces of each kind; the cell's box and height
    // take the pieces in.
    cells_.assign(cellCount,
                  Cell{HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, -HUGE_VALF, 0, 0, 0, 0, 0, 0, 0});
    for (const Vector3D& v : welded) {
        ++cells_[own(v.x, v.y, v.x, v.y, v.z)].vertices;
    }
    for (size_t f = 0; f < triangles; ++f) {
        if (facetCell[f] != kNoCell) {
            ++cells_[facetCell[f]].facets;
        }
    }
    forEdges([&](uint32_t ia, uint32_t ib) {
        const Vector3D &a = welded[ia], &b = welded[ib];
        ++cells_[own(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
                     std::max(a.z, b.z))]
              .edges;
    });
    for (size_t c = 0; c < cellCount; ++c) {
        const Bounds& b = bounds[c];
        if (b.maxZ > -HUGE_VAL) {
            Cell& cell = cells_[c];
            cell.minX = down(b.minX), cell.minY = down(b.minY);
            cell.maxX = up(b.maxX), cell.maxY = up(b.maxY), cell.maxZ = up(b.maxZ);
        }
    }
    Buffer<Bounds>().swap(bounds);

    // Each cell's pieces side by side, the cells in their order.
    size_t total = 0;
    for (Cell& c : cells_) {
        if (total > UINT32_MAX) {
            throw std::length_error("Too many triangles for the mesh index.");
        }
        c.offset = static_cast<uint32_t>(total);
        total += 3 * size_t{c.vertices} + 5 * size_t{c.facets} + 2 * size_t{c.edges};
    }
    for (Level& level : levels_) {
        for (uint32_t c = level.first;
             c < level.first + level.blockColumns * 16 * ((level.rows + 3) / 4) && !level.hasPieces; ++c) {
            level.hasPieces = cells_[c].vertices + cells_[c].facets + cells_[c].edges > 0;
        }
    }
    pieces_.resize(total);  // left unset: every piece is made below
    // The pieces of a kind made in their cells in the order found (a
    // counting sort), then each cell's sorted highest first.
    Buffer<uint32_t> cursor(cellCount);
    auto place = [&](auto kind, size_t before, auto&& each, auto&& height) {
        using Piece = typename decltype(kind)::type;
        auto firstOf = [&](const Cell& cell) {
            const size_t skip = before == 0   ? 0
                                : before == 1 ? 3 * size_t{cell.vertices}
                                              : 3 * size_t{cell.vertices} + 5 * size_t{cell.facets};
            return cell.offset + skip;
        };
        for (size_t c = 0; c < cellCount; ++c) {
            cursor[c] = static_cast<uint32_t>(firstOf(cells_[c]));
        }
        each([&](uint32_t cell, const Piece& piece) {
            ::new (static_cast<void*>(pieces_.data() + cursor[cell])) Piece(piece);
            cursor[cell] += sizeof(Piece) / sizeof(double);
        });
        for (const Cell& cell : cells_) {
            const uint32_t count = before == 0 ? cell.vertices : before == 1 ? cell.facets : cell.edges;
            if (count > 1) {
                Piece* first = std::launder(reinterpret_cast<Piece*>(pieces_.data() + firstOf(cell)));
                std::sort(first, first + count,
                          [&](const Piece& p, const Piece& q) { return height(p) > height(q); });
            }
        }
    };
    place(
        std::type_identity<Vertex>(), 0,
        [&](auto&& put) {
            for (const Vector3D& v : welded) {
                put(cellFor(v.x, v.y, v.x, v.y), Vertex{v.x, v.y, v.z});
            }
        },
        [](const Vertex& v) { return v.z; });
    place(
        std::type_identity<Edge>(), 2,
        [&](auto&& put) {
            forEdges([&](uint32_t ia, uint32_t ib) {
                const Vector3D &a = welded[ia], &b = welded[ib];
                put(cellFor(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)),
                    Edge{ia, ib, std::max(a.z, b.z)});
            });
        },
        [](const Edge& e) { return e.top; });
    Buffer<uint32_t>().swap(upper);
    Buffer<uint32_t>().swap(edgeStart);
    // The facets' triangles cell by cell, each cell's in the order of their
    // triangles (the order the facets are found in), so that the facets are
    // made near those made before, their corners read and written alike.
    Buffer<uint32_t> byCell;
    {
        size_t facets = 0;
        for (size_t c = 0; c < cellCount; ++c) {
            cursor[c] = static_cast<uint32_t>(facets);
            facets += cells_[c].facets;
        }
        byCell.resize(facets);  // every one is set below
        for (size_t f = 0; f < triangles; ++f) {
            if (facetCell[f] != kNoCell) {
                byCell[cursor[facetCell[f]]++] = static_cast<uint32_t>(f);
            }
        }
    }
    place(
        std::type_identity<Facet>(), 1,
        [&](auto&& put) {
            // Each with its plane: the unit normal turned upwards.
            for (const uint32_t f : byCell) {
                auto [n, length] = normalOf(f);
                n *= 1.0 / length;
                if (n.z < 0) {
                    n = -n;
                }
                const uint32_t ia = vertexOf[3 * f], ib = vertexOf[3 * f + 1], ic = vertexOf[3 * f + 2];
                const double top = std::max({welded[ia].z, welded[ib].z, welded[ic].z});
                put(facetCell[f], Facet{n.x, n.y, n.z, ia, ib, ic, up(top)});
            }
        },
        [](const Facet& f) { return f.top; });
    Buffer<uint32_t>().swap(byCell);
    Buffer<uint32_t>().swap(vertexOf);
    Buffer<uint32_t>().swap(facetCell);
    Buffer<uint32_t>().swap(cursor);

    // Each cell's box holds those of the cells below it, and so does the
    // sum of its facets' normals.
    Buffer<Vector3D> normals(cellCount);
    for (size_t c = 0; c < cellCount; ++c) {
        const Facet* facets = getFacets(cells_[c]);
        for (uint32_t k = 0; k < cells_[c].facets; ++k) {
            normals[c] += Vector3D(facets[k].nx, facets[k].ny, facets[k].nz);
        }
    }
    for (size_t level = 0; level + 1 < levels_.size(); ++level) {
        const Level& l = levels_[level];
        const Level& above = levels_[level + 1];
        for (uint32_t j = 0; j < static_cast<uint32_t>(l.rows); ++j) {
            for (uint32_t i = 0; i < static_cast<uint32_t>(l.columns); ++i) {
                const uint32_t index = l.cellIndex(i, j);
                const Cell& c = cells_[index];
                if (c.maxZ == -HUGE_VALF) {
                    continue;
                }
                const uint32_t parentIndex = above.cellIndex(i / 2, j / 2);
                Cell& parent = cells_[parentIndex];
                parent.minX = std::min(parent.minX, c.minX);
                parent.minY = std::min(parent.minY, c.minY);
                parent.maxX = std::max(parent.maxX, c.maxX);
                parent.maxY = std::max(parent.maxY, c.maxY);
                parent.maxZ = std::max(parent.maxZ, c.maxZ);
                normals[parentIndex] += normals[index];
            }
        }
    }
    placePlanes(normals);
}

void MeshIndex::placePlanes(const Buffer<Vector3D>& normals) {
    // The slope of the mean normal, kept moderate: on a cell with steep
    // walls the plane says little and its highest Z bounds it anyway.
    constexpr double kSteepest = 4;
    Buffer<double> lift(cells_.size(), -HUGE_VAL);
    for (size_t c = 0; c < cells_.size(); ++c) {
        Cell& cell = cells_[c];
        const Vector3D& n = normals[c];
        if (cell.maxZ == -HUGE_VALF) {
            continue;
        }
        double sx = n.z > 0 ? -n.x / n.z : 0, sy = n.z > 0 ? -n.y / n.z : 0;
        double steepness = std::hypot(sx, sy);
        if (steepness > kSteepest) {
            sx *= kSteepest / steepness;
            sy *= kSteepest / steepness;
        }
        cell.slopeX = static_cast<float>(sx);
        cell.slopeY = static_cast<float>(sy);
        // Its own pieces' points under the plane.
        const double ox = cell.minX, oy = cell.minY, gx = cell.slopeX, gy = cell.slopeY;
        double& highest = lift[c];
        auto take = [&](double x, double y, double z) {
            highest = std::max(highest, z - gx * (x - ox) - gy * (y - oy));
        };
        const Vertex* vertices = getVertices(cell);
        for (uint32_t k = 0; k < cell.vertices; ++k) {
            take(vertices[k].x, vertices[k].y, vertices[k].z);
        }
        // A facet keeps the height of its first corner only: the others
        // come from its plane, raised by what rounding its normal may have
        // cost (much on a steep facet), and never above its top.
        const Facet* facets = getFacets(cell);
        for (uint32_t k = 0; k < cell.facets; ++k) {
            const Facet& f = facets[k];
            const Vector3D &a = points_[f.a], &b = points_[f.b], &c = points_[f.c];
            auto corner = [&](double x, double y) {
                double rise = f.nx * (x - a.x) + f.ny * (y - a.y);
                const double dx = x - a.x, dy = y - a.y;
                double error = 1e-15 * (std::sqrt(dx * dx + dy * dy) / f.nz + std::fabs(a.z));
                return std::min(static_cast<double>(f.top), a.z - rise / f.nz + error);
            };
            take(a.x, a.y, a.z);
            take(b.x, b.y, corner(b.x, b.y));
            take(c.x, c.y, corner(c.x, c.y));
        }
        const Edge* edges = getEdges(cell);
        for (uint32_t k = 0; k < cell.edges; ++k) {
            // Both ends, the far one as the drop-cutter reaches it along the edge.
            const Vector3D &a = points_[edges[k].a], &b = points_[edges[k].b];
            const double ex = b.x - a.x, ey = b.y - a.y, length = std::sqrt(ex * ex + ey * ey);
            take(a.x, a.y, a.z);
            take(a.x + ex / length * length, a.y + ey / length * length, a.z + (b.z - a.z) / length * length);
        }
    }
    // The sums above round: each lift is raised by a little more than that.
    auto margin = [](double v) { return v + 1e-12 * (1 + std::fabs(v)); };
    for (size_t level = 0; level < levels_.size(); ++level) {
        const Level& l = levels_[level];
        for (uint32_t j = 0; j < static_cast<uint32_t>(l.rows); ++j) {
            for (uint32_t i = 0; i < static_cast<uint32_t>(l.columns); ++i) {
                const uint32_t index = l.cellIndex(i, j);
                Cell& c = cells_[index];
                if (c.maxZ == -HUGE_VALF) {
                    continue;
                }
                c.lift = up(margin(lift[index]));
                if (level + 1 == levels_.size()) {
                    continue;
                }
                // What lies under this cell's plane lies under the parent's
                // raised by the most the two planes part over this box.
                const uint32_t above = levels_[level + 1].cellIndex(i / 2, j / 2);
                const Cell& p = cells_[above];
                const double dx = static_cast<double>(c.slopeX) - p.slopeX;
                const double dy = static_cast<double>(c.slopeY) - p.slopeY;
                double most = static_cast<double>(c.lift) - dx * c.minX - dy * c.minY +
                              std::max(dx * c.minX, dx * c.maxX) + std::max(dy * c.minY, dy * c.maxY);
                // In the parent's frame, about the parent's origin.
                most -= static_cast<double>(p.slopeX) * (static_cast<double>(c.minX) - p.minX) +
                        static_cast<double>(p.slopeY) * (static_cast<double>(c.minY) - p.minY);
                lift[above] = std::max(lift[above], margin(most));
            }
        }
    }
}

}  // namespace xqk::cam
