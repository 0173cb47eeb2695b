#include "standins/xqkernel/cam/MeshIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
constexpr double kLevelNormal = 1e-15;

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

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

uint64_t bitsOf(double v) {
    v += 0.0;  // -0 and 0 are one coordinate
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// Open addressing over a power-of-two table: the welded vertices by their
// exact coordinates, and the edges by the pair of their vertices.
class VertexTable {
public:
    explicit VertexTable(size_t expected) : slots_(capacityFor(expected), kEmpty) {}

    uint32_t find(const Vector3D& p, std::vector<Vector3D>& vertices) {
        uint64_t h = mix(bitsOf(p.x) ^ mix(bitsOf(p.y) ^ mix(bitsOf(p.z))));
        size_t mask = slots_.size() - 1;
        for (size_t k = h & mask;; k = (k + 1) & mask) {
            uint32_t id = slots_[k];
            if (id == kEmpty) {
                slots_[k] = static_cast<uint32_t>(vertices.size());
                vertices.push_back(p);
                return slots_[k];
            }
            const Vector3D& q = vertices[id];
            if (q.x == p.x && q.y == p.y && q.z == p.z) {
                return id;
            }
        }
    }

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    static size_t capacityFor(size_t n) {
        size_t c = 16;
        while (c < 2 * n) {
            c *= 2;
        }
        return c;
    }
    std::vector<uint32_t> slots_;
};

class EdgeTable {
public:
    explicit EdgeTable(size_t expected) {
        size_t c = 16;
        while (c < 2 * expected) {
            c *= 2;
        }
        slots_.assign(c, kEmpty);
    }
    // True the first time the pair is seen.
    bool insert(uint32_t a, uint32_t b) {
        uint64_t key = a < b ? (uint64_t{a} << 32 | b) : (uint64_t{b} << 32 | a);
        size_t mask = slots_.size() - 1;
        for (size_t k = mix(key) & mask;; k = (k + 1) & mask) {
            if (slots_[k] == kEmpty) {
                slots_[k] = key;
                return true;
            }
            if (slots_[k] == key) {
                return false;
            }
        }
    }

private:
    static constexpr uint64_t kEmpty = UINT64_MAX;
    std::vector<uint64_t> slots_;
};

// The XY box and the highest Z of a piece.
struct Box {
    double minX, minY, maxX, maxY, maxZ;
};

}  // namespace

MeshIndex::MeshIndex(std::vector<Triangle> triangles, double reach) : triangles_(std::move(triangles)) {
    if (triangles_.size() >= UINT32_MAX / 3) {
        throw std::length_error("Too many triangles for the mesh index.");
    }
    if (!triangles_.empty()) {
        minimum_ = maximum_ = triangles_.front().a;
        for (const Triangle& t : triangles_) {
            minimum_ = Vector3D::minimum(minimum_, Vector3D::minimum(Vector3D::minimum(t.a, t.b), t.c));
            maximum_ = Vector3D::maximum(maximum_, Vector3D::maximum(Vector3D::maximum(t.a, t.b), t.c));
        }
    }

    // The pieces, each shared vertex and edge once.
    std::vector<Box> facetBoxes, edgeBoxes;
    {
        VertexTable vertexTable(triangles_.size() * 3 / 2 + 3);
        EdgeTable edgeTable(triangles_.size() * 2 + 3);
        facets_.reserve(triangles_.size());
        facetBoxes.reserve(triangles_.size());
        for (const Triangle& t : triangles_) {
            if (!isFinite(t.a) || !isFinite(t.b) || !isFinite(t.c)) {
                continue;
            }
            uint32_t id[3] = {vertexTable.find(t.a, vertices_), vertexTable.find(t.b, vertices_),
                              vertexTable.find(t.c, vertices_)};
            for (int k = 0; k < 3; ++k) {
                uint32_t from = id[k], to = id[(k + 1) % 3];
                if (from == to || !edgeTable.insert(from, to)) {
                    continue;
                }
                const Vector3D& a = vertices_[from];
                const Vector3D& b = vertices_[to];
                double ex = b.x - a.x, ey = b.y - a.y;
                double l2 = ex * ex + ey * ey;
                if (l2 < kVerticalEdge) {
                    continue;
                }
                double length = std::sqrt(l2);
                edges_.push_back({a.x, a.y, a.z, ex / length, ey / length, length, (b.z - a.z) / length});
                edgeBoxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                     std::max(a.y, b.y), std::max(a.z, b.z)});
            }
            Vector3D n = (t.b - t.a).cross(t.c - t.a);
            double length = n.getLength();
            if (!(length > 0)) {
                continue;
            }
            n *= 1.0 / length;
            if (n.z < 0) {
                n = -n;
            }
            if (n.z < kVerticalFacet) {
                continue;
            }
            double horizontal = std::hypot(n.x, n.y);
            double hx = horizontal > kLevelNormal ? n.x / horizontal : 0;
            double hy = horizontal > kLevelNormal ? n.y / horizontal : 0;
            facets_.push_back({n.x, n.y, n.z, hx, hy, t.a.x, t.a.y, t.a.z, t.b.x, t.b.y, t.c.x, t.c.y});
            facetBoxes.push_back({std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}),
                                  std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y}),
                                  std::max({t.a.z, t.b.z, t.c.z})});
        }
    }

    // The finest cells: twice the mean width of a facet, no wider than half
    // the cutter's reach, and never more of them than the limits allow.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL, sum = 0;
    for (const Vector3D& v : vertices_) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    }
    for (const Box& b : facetBoxes) {
        sum += std::max(b.maxX - b.minX, b.maxY - b.minY);
    }
    if (vertices_.empty()) {
        x0 = y0 = x1 = y1 = 0;
    }
    const double width = x1 - x0, height = y1 - y0;
    double cellSize = facetBoxes.empty() ? 0 : 2 * sum / static_cast<double>(facetBoxes.size());
    if (reach > 0 && std::isfinite(reach)) {
        cellSize = cellSize > 0 ? std::min(cellSize, reach / 2) : reach / 2;
    }
    size_t pieces = facets_.size() + vertices_.size() + edges_.size();
    double cells = std::min(kMaxCells, kMaxCellsPerPiece * static_cast<double>(pieces) + 1);
    double smallest = std::sqrt(std::max(width * height, 1e-18) / cells);
    cellSize = std::max({cellSize, smallest, std::max(width, height) / 65535.0, 1e-9});

    // The pyramid: each level half as many cells across, up to one.
    int columns = std::max(1, static_cast<int>(std::floor(width / cellSize)) + 1);
    int rows = std::max(1, static_cast<int>(std::floor(height / cellSize)) + 1);
    uint32_t first = 0;
    double size = cellSize;
    for (;;) {
        levels_.push_back({columns, rows, size, first});
        first += static_cast<uint32_t>(columns) * static_cast<uint32_t>(rows);
        if (columns == 1 && rows == 1) {
            break;
        }
        columns = (columns + 1) / 2;
        rows = (rows + 1) / 2;
        size *= 2;
    }
    const size_t cellCount = first;
    const double inverse = 1.0 / cellSize;
    const Level& finest = levels_.front();
    // The cell of a piece: on the finest level wide enough for it, holding its middle.
    auto cellOf = [&](const Box& b) {
        double extent = std::max(b.maxX - b.minX, b.maxY - b.minY);
        size_t level = 0;
        while (level + 1 < levels_.size() && extent > levels_[level].cellSize) {
            ++level;
        }
        auto clampCell = [](double v, int count) {
            return !(v > 0) ? 0 : v >= count - 1 ? count - 1 : static_cast<int>(v);
        };
        int i = clampCell((0.5 * (b.minX + b.maxX) - x0) * inverse, finest.columns) >> level;
        int j = clampCell((0.5 * (b.minY + b.maxY) - y0) * inverse, finest.rows) >> level;
        const Level& l = levels_[level];
        return l.first + static_cast<uint32_t>(j) * static_cast<uint32_t>(l.columns) +
               static_cast<uint32_t>(i);
    };

    cells_.assign(cellCount + 1, Cell{HUGE_VALF, HUGE_VALF, -HUGE_VALF, -HUGE_VALF, -HUGE_VALF, 0, 0, 0});
    auto widen = [](Cell& c, const Box& b) {
        c.minX = std::min(c.minX, down(b.minX));
        c.minY = std::min(c.minY, down(b.minY));
        c.maxX = std::max(c.maxX, up(b.maxX));
        c.maxY = std::max(c.maxY, up(b.maxY));
        c.maxZ = std::max(c.maxZ, up(b.maxZ));
    };
    // Each kind of piece in the order of its cells (a counting sort), with
    // the cells' first entries.
    auto place = [&](auto& items, const std::vector<Box>& boxes, uint32_t Cell::*begin) {
        std::vector<uint32_t> owner(items.size());
        std::vector<uint32_t> counts(cellCount + 1, 0);
        for (size_t k = 0; k < items.size(); ++k) {
            owner[k] = cellOf(boxes[k]);
            ++counts[owner[k] + 1];
            widen(cells_[owner[k]], boxes[k]);
        }
        for (size_t c = 0; c < cellCount; ++c) {
            counts[c + 1] += counts[c];
        }
        for (size_t c = 0; c <= cellCount; ++c) {
            cells_[c].*begin = counts[c];
        }
        std::remove_reference_t<decltype(items)> sorted(items.size());
        for (size_t k = 0; k < items.size(); ++k) {
            sorted[counts[owner[k]]++] = items[k];
        }
        items = std::move(sorted);
    };
    std::vector<Box> vertexBoxes;
    vertexBoxes.reserve(vertices_.size());
    for (const Vector3D& v : vertices_) {
        vertexBoxes.push_back({v.x, v.y, v.x, v.y, v.z});
    }
    place(facets_, facetBoxes, &Cell::facets);
    place(vertices_, vertexBoxes, &Cell::vertices);
    place(edges_, edgeBoxes, &Cell::edges);

    // Each cell's box holds those of the cells below it.
    for (size_t level = 0; level + 1 < levels_.size(); ++level) {
        const Level& l = levels_[level];
        const Level& above = levels_[level + 1];
        for (int j = 0; j < l.rows; ++j) {
            for (int i = 0; i < l.columns; ++i) {
                const Cell& c = cells_[l.first + static_cast<uint32_t>(j * l.columns + i)];
                if (c.maxZ == -HUGE_VALF) {
                    continue;
                }
                Cell& parent = cells_[above.first + static_cast<uint32_t>((j / 2) * above.columns + i / 2)];
                parent.minX = std::min(parent.minX, c.minX);
                parent.minY = std::min(parent.minY, c.minY);
                parent.maxX = std::max(parent.maxX, c.maxX);
                parent.maxY = std::max(parent.maxY, c.maxY);
                parent.maxZ = std::max(parent.maxZ, c.maxZ);
            }
        }
    }
}

}  // namespace xqk::cam
