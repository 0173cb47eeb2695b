#include "standins/xqkernel/cam/MeshIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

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
    const size_t first = corners.size() / 3;
    build(
        [&](size_t k, int corner) -> const Vector3D& {
            return k < first ? corners[3 * k + static_cast<size_t>(corner)]
                             : more[3 * (k - first) + static_cast<size_t>(corner)];
        },
        first + more.size() / 3, reach);
}

template <class Corners>
void MeshIndex::build(const Corners& cornerOfTriangle, size_t count, double reach) {
    Buffer<Vector3D>& welded = points_;  // the distinct corners
    if (count >= UINT32_MAX / 3) {
        throw std::length_error("Too many triangles for the mesh index.");
    }
    triangleCount_ = count;
    if (count > 0) {
        minimum_ = maximum_ = cornerOfTriangle(0, 0);
        for (size_t k = 0; k < count; ++k) {
            const Vector3D &a = cornerOfTriangle(k, 0), &b = cornerOfTriangle(k, 1),
                           &c = cornerOfTriangle(k, 2);
            minimum_ = Vector3D::minimum(minimum_, Vector3D::minimum(Vector3D::minimum(a, b), c));
            maximum_ = Vector3D::maximum(maximum_, Vector3D::maximum(Vector3D::maximum(a, b), c));
        }
    }

    // The triangles with finite corners, their XY extent and mean width.
    Buffer<uint32_t> finite;
    finite.reserve(count);
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL, sum = 0;
    for (size_t k = 0; k < count; ++k) {
        const Vector3D &a = cornerOfTriangle(k, 0), &b = cornerOfTriangle(k, 1), &c = cornerOfTriangle(k, 2);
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
    // middle; the cell's box and height take the piece in.
    auto own = [&](double minX, double minY, double maxX, double maxY, double maxZ) {
        double extent = std::max(maxX - minX, maxY - minY);
        size_t level = 0;
        while (level + 1 < levels_.size() && extent > levels_[level].cellSize) {
            ++level;
        }
        uint32_t i = clampCell((0.5 * (minX + maxX) - x0) * inverse, finest.columns) >> level;
        uint32_t j = clampCell((0.5 * (minY + maxY) - y0) * inverse, finest.rows) >> level;
        uint32_t index = levels_[level].cellIndex(i, j);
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
        auto cornerOf = [&](size_t corner) -> const Vector3D& {
            return cornerOfTriangle(finite[corner / 3], static_cast<int>(corner % 3));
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
                    __builtin_prefetch(&cornerOf(order[m + 16]));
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

    // Edges: each pair of vertices once, not vertical, and not in a valley.
    // A convex cutter never rests on a valley between two facets alone: where
    // it touches the fold it touches one of the facets as high (their planes
    // rise on either side of it), so such an edge is left out.
    Buffer<uint32_t> edgeOwner;
    Buffer<Edge> edgesMade;  // in the order found, later moved to their cells
    {
        auto isFacet = [&](size_t f) {
            const Vector3D& a = welded[vertexOf[3 * f]];
            Vector3D n = (welded[vertexOf[3 * f + 1]] - a).cross(welded[vertexOf[3 * f + 2]] - a);
            double length = n.getLength();
            return length > 0 && std::fabs(n.z) / length >= kVerticalFacet;
        };
        Buffer<char> facet(finite.size());
        for (size_t f = 0; f < finite.size(); ++f) {
            facet[f] = isFacet(f);
        }
        // The pairs by their lower vertex (a counting sort), each with the
        // third corner of its triangle (marked when the triangle is no
        // facet); each vertex's few pairs are then told apart by their upper
        // vertex.
        constexpr uint32_t kNoFacet = 1u << 31;
        Buffer<uint32_t> start(welded.size() + 1, 0);
        for (size_t f = 0; f < finite.size(); ++f) {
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
        Buffer<uint32_t> upper(start.back()), apex(start.back());  // every one is set below
        Buffer<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t f = 0; f < finite.size(); ++f) {
            for (int k = 0; k < 3; ++k) {
                uint32_t a = vertexOf[3 * f + k], b = vertexOf[3 * f + (k + 1) % 3];
                if (a != b) {
                    uint32_t at = fill[std::min(a, b)]++;
                    upper[at] = std::max(a, b);
                    apex[at] = vertexOf[3 * f + (k + 2) % 3] | (facet[f] ? 0 : kNoFacet);
                }
            }
        }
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
        edgesMade.reserve(upper.size() / 2 + 1);
        for (uint32_t v = 0; v < welded.size(); ++v) {
            for (uint32_t k = start[v]; k < start[v + 1]; ++k) {
                if (std::find(upper.begin() + start[v], upper.begin() + k, upper[k]) != upper.begin() + k) {
                    continue;  // met before
                }
                uint32_t uses = 0, other = 0;
                for (uint32_t m = k + 1; m < start[v + 1]; ++m) {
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
                edgesMade.push_back({v, upper[k], std::max(a.z, b.z)});
                edgeOwner.push_back(own(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                        std::max(a.y, b.y), std::max(a.z, b.z)));
            }
        }
    }

    // Facets with their planes: the triangles that have one, by their
    // welded corners (equal to theirs, and far fewer to read), made here in
    // the triangles' order and later moved to their cells.
    Buffer<uint32_t> facetOwner;
    Buffer<Facet> made;
    facetOwner.reserve(finite.size());
    made.reserve(finite.size());
    for (uint32_t f = 0; f < finite.size(); ++f) {
        const uint32_t ia = vertexOf[3 * f], ib = vertexOf[3 * f + 1], ic = vertexOf[3 * f + 2];
        const Vector3D &a = welded[ia], &b = welded[ib], &c = welded[ic];
        Vector3D n = (b - a).cross(c - a);
        double length = n.getLength();
        if (!(length > 0) || std::fabs(n.z) / length < kVerticalFacet) {
            continue;
        }
        n *= 1.0 / length;
        if (n.z < 0) {
            n = -n;
        }
        const double top = std::max({a.z, b.z, c.z});
        made.push_back({n.x, n.y, n.z, ia, ib, ic, up(top)});
        facetOwner.push_back(own(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}),
                                 std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), top));
    }
    Buffer<uint32_t> vertexOwner;
    vertexOwner.reserve(welded.size());
    for (const Vector3D& v : welded) {
        vertexOwner.push_back(own(v.x, v.y, v.x, v.y, v.z));
    }

    cells_.assign(cellCount,
                  Cell{HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, -HUGE_VALF, 0, 0, 0, 0, 0, 0, 0});
    for (size_t c = 0; c < cellCount; ++c) {
        const Bounds& b = bounds[c];
        if (b.maxZ > -HUGE_VAL) {
            cells_[c] = {down(b.minX), down(b.minY), up(b.maxX), up(b.maxY), up(b.maxZ), 0, 0, 0, 0, 0, 0, 0};
        }
    }
    bounds = {};

    // Each cell's pieces side by side, the cells in their order (a counting
    // sort); each piece made where it belongs.
    for (uint32_t o : vertexOwner) {
        ++cells_[o].vertices;
    }
    for (uint32_t o : facetOwner) {
        ++cells_[o].facets;
    }
    for (uint32_t o : edgeOwner) {
        ++cells_[o].edges;
    }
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
    Buffer<uint32_t> cursor(cellCount);
    // The pieces of a kind by cell (a counting sort), each cell's highest
    // first, and made where they belong. The pieces' tops are read in their
    // own order, and the sources of the pieces a few ahead asked for, as
    // the cells' order jumps about the mesh.
    Buffer<uint32_t> order, start(cellCount + 1);
    Buffer<double> tops;
    auto place = [&](const Buffer<uint32_t>& owner, size_t before, size_t width, auto&& top, auto&& ahead,
                     auto&& make) {
        std::fill(start.begin(), start.end(), 0);
        for (uint32_t o : owner) {
            ++start[o + 1];
        }
        for (size_t c = 0; c < cellCount; ++c) {
            start[c + 1] += start[c];
        }
        order.resize(owner.size());
        tops.resize(owner.size());
        std::copy(start.begin(), start.end() - 1, cursor.begin());
        for (size_t k = 0; k < owner.size(); ++k) {
            order[cursor[owner[k]]++] = static_cast<uint32_t>(k);
            tops[k] = top(static_cast<uint32_t>(k));
        }
        for (size_t c = 0; c < cellCount; ++c) {
            if (start[c + 1] - start[c] > 1) {
                std::sort(order.begin() + start[c], order.begin() + start[c + 1],
                          [&](uint32_t a, uint32_t b) { return tops[a] > tops[b]; });
            }
            const Cell& cell = cells_[c];
            size_t skip = before == 0   ? 0
                          : before == 1 ? 3 * size_t{cell.vertices}
                                        : 3 * size_t{cell.vertices} + 5 * size_t{cell.facets};
            cursor[c] = static_cast<uint32_t>(cell.offset + skip);
        }
        constexpr size_t kAhead = 8;
        for (size_t m = 0; m < order.size(); ++m) {
            if (m + kAhead < order.size()) {
                ahead(order[m + kAhead]);
            }
            const uint32_t k = order[m];
            double* at = pieces_.data() + cursor[owner[k]];
            cursor[owner[k]] += static_cast<uint32_t>(width);
            make(k, at);
        }
    };
    place(
        vertexOwner, 0, 3, [&](uint32_t k) { return welded[k].z; },
        [&](uint32_t k) { __builtin_prefetch(&welded[k]); },
        [&](size_t k, double* at) {
            const Vector3D& v = welded[k];
            ::new (static_cast<void*>(at)) Vertex{v.x, v.y, v.z};
        });
    place(
        facetOwner, 1, 5, [&](uint32_t k) { return static_cast<double>(made[k].top); },
        [&](uint32_t k) { __builtin_prefetch(&made[k]); },
        [&](size_t k, double* at) { ::new (static_cast<void*>(at)) Facet(made[k]); });
    made = {};
    place(
        edgeOwner, 2, 2, [&](uint32_t k) { return edgesMade[k].top; },
        [&](uint32_t k) { __builtin_prefetch(&edgesMade[k]); },
        [&](size_t k, double* at) { ::new (static_cast<void*>(at)) Edge(edgesMade[k]); });
    edgesMade = {};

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
                double error = 1e-15 * (std::hypot(x - a.x, y - a.y) / f.nz + std::fabs(a.z));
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
