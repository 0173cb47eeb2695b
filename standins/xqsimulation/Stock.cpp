/*
 * Builds a validated stock shape and turns it into heights on a grid, one height for each cell.
 * The factories throw before a stock exists, so filling can rely on finite bounds with a positive
 * extent on each axis. Triangle corners read from an STL file go through the mesh factory, which
 * takes the bounds from them and keeps them behind a shared pointer. Filling writes only the rows
 * it is given and changes nothing in the stock, so separate row ranges touch no common cell. A
 * mesh takes its own path, triangle by triangle instead of cell by cell.
 */
#include "standins/xqsimulation/Stock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "geometry/FacetStream.h"
#include "geometry/Math.h"
#include "geometry/STLFile.h"
#include "standins/xqsimulation/HeightMap.h"

namespace xqs {

using namespace Math;

namespace {

// Triangles of a stock mesh between two looks at the stop flag.
constexpr size_t kTrianglesPerCheck = 4096;

// Infinity is refused as well as NaN, since either would spread into the bounds and the grid
// arithmetic.
bool isFinite(const Vector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void require(bool condition, const char* text) {
    if (!condition)
        throw std::invalid_argument(text);
}

// Keeps every facet's corners.
class CornerCollector final : public FacetStream {
public:
    explicit CornerCollector(std::vector<Vector3D>& corners) : corners_(corners) {}
    ~CornerCollector() = default;

    bool begin() override { return true; }
    // The count serves only to reserve room. An unknown count, or one of 67,108,864 or more,
    // reserves nothing, and the corners then grow as facets arrive, so a wrong count in a file
    // cannot demand a huge block up front.
    bool setFacetCount(size_t count) override {
        if (count != kUnknownFacetCount && count < (size_t{1} << 26))
            corners_.reserve(3 * count);
        return true;
    }
    bool addFacets(const Facet* facets, size_t count) override {
        for (size_t i = 0; i < count; ++i)
            for (const FacetVertex& v : facets[i].vertices)
                corners_.emplace_back(v.position[0], v.position[1], v.position[2]);
        return true;
    }
    bool end() override { return true; }

private:
    // Refers to the caller's vector, which must outlive the collector.
    std::vector<Vector3D>& corners_;
};

}  // namespace

Stock Stock::box(const Vector3D& minimum, const Vector3D& maximum) {
    require(isFinite(minimum) && isFinite(maximum), "the stock box holds a value that is not a number");
    Vector3D extent = maximum - minimum;
    // Swapped corners give a negative extent and are refused here, not put in order.
    require(isPositiveProper(extent.x) && isPositiveProper(extent.y) && isPositiveProper(extent.z),
            "the stock box has no extent along one of its axes");
    Stock stock;
    stock.kind_ = Kind::kBox;
    stock.minimum_ = minimum;
    stock.maximum_ = maximum;
    return stock;
}

Stock Stock::cylinder(int axis, const Vector3D& start, double length, double radius) {
    require(axis >= 0 && axis <= 2, "the stock cylinder's axis is not 0 (X), 1 (Y) or 2 (Z)");
    require(isFinite(start) && std::isfinite(length) && std::isfinite(radius),
            "the stock cylinder holds a value that is not a number");
    // Only the size of the length is tested, because its sign tells which way the cylinder runs
    // from `start`.
    require(isPositiveProper(std::abs(length)) && isPositiveProper(radius),
            "the stock cylinder has no length or no radius");
    Stock stock;
    stock.kind_ = Kind::kCylinder;
    stock.axis_ = axis;
    stock.centre_ = start;
    stock.radius_ = radius;
    Vector3D end = start;
    (axis == 0 ? end.x : axis == 1 ? end.y : end.z) += length;
    // The radius widens the bounds only across the axis. With axis 2, start (0, 0, 0), length -10
    // and radius 5 the bounds are (-5, -5, -10) to (5, 5, 0).
    Vector3D r(radius, radius, radius);
    (axis == 0 ? r.x : axis == 1 ? r.y : r.z) = 0;
    stock.minimum_ = Vector3D::minimum(start, end) - r;
    stock.maximum_ = Vector3D::maximum(start, end) + r;
    return stock;
}

Stock Stock::mesh(std::vector<Vector3D> corners) {
    // Must come before the bounds are started from the first corner, which an empty list does not
    // have.
    require(corners.size() >= 3, "the stock model holds no triangles");
    Vector3D lo = corners.front(), hi = corners.front();
    for (const Vector3D& c : corners) {
        require(isFinite(c), "the stock model holds a coordinate that is not a number");
        lo = Vector3D::minimum(lo, c);
        hi = Vector3D::maximum(hi, c);
    }
    Vector3D extent = hi - lo;
    // A flat model is refused even when it has many triangles, as one of its extents is then zero.
    require(isPositiveProper(extent.x) && isPositiveProper(extent.y) && isPositiveProper(extent.z),
            "the stock model has no volume");
    Stock stock;
    stock.kind_ = Kind::kMesh;
    stock.minimum_ = lo;
    stock.maximum_ = hi;
    // The bounds are taken before this move empties `corners`. Copies of the stock share the one
    // constant list, so copying a mesh stock stays cheap.
    stock.corners_ = std::make_shared<const std::vector<Vector3D>>(std::move(corners));
    return stock;
}

int Stock::fill(HeightMap& map, int row0, int row1, const std::atomic<bool>& stop) const {
    // Narrowed to float in the same way as the empty level in StockMesh, so a cell left at the
    // bottom compares equal to it there.
    const float bottom = static_cast<float>(map.getFrame().bottom);
    const int columns = map.getColumns();
    if (kind_ == Kind::kMesh) {
        // fillMesh only ever raises cells, so all its rows must start at the bottom.
        for (int j = row0; j < row1; ++j)
            std::fill(map.row(j), map.row(j) + columns, bottom);
        // All or nothing: a stopped mesh leaves every row possibly incomplete, because a later
        // triangle could still raise any of them, so no row is reported as filled.
        return fillMesh(map, row0, row1, stop) ? row1 - row0 : 0;
    }
    for (int j = row0; j < row1; ++j) {
        if (stop.load(std::memory_order_relaxed))
            return j - row0;
        std::fill(map.row(j), map.row(j) + columns, bottom);
        float* cells = map.row(j);
        double cy = map.centreY(j);
        for (int i = 0; i < columns; ++i) {
            // Kept for each cell of a box and for an upright cylinder's disc. Nothing here tests
            // the cell against the stock's extent along a box side or a lying cylinder's axis.
            double height = maximum_.z;
            if (kind_ == Kind::kCylinder) {
                // Distance from the axis in the plane across it (XY for Z).
                double dx = map.centreX(i) - centre_.x, dy = cy - centre_.y;
                double across2 = axis_ == 2 ? dx * dx + dy * dy : square(axis_ == 0 ? dy : dx);
                if (across2 > radius_ * radius_)
                    continue;
                // A lying cylinder's upper outline follows the circle: with radius 5, a centre 3
                // away from the axis gets a height 4 above it.
                if (axis_ != 2)
                    height = centre_.z + std::sqrt(radius_ * radius_ - across2);
            }
            cells[i] = static_cast<float>(height);
        }
    }
    return row1 - row0;
}

// Every call walks all the triangles but clips each to its own rows. Corners left over after the
// last full three are ignored.
bool Stock::fillMesh(HeightMap& map, int row0, int row1, const std::atomic<bool>& stop) const {
    const auto& f = map.getFrame();
    const std::vector<Vector3D>& corners = *corners_;
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        if (t % (3 * kTrianglesPerCheck) == 0 && stop.load(std::memory_order_relaxed))
            return false;
        const Vector3D &a = corners[t], &b = corners[t + 1], &c = corners[t + 2];
        // Twice the signed area of the triangle seen from above. The sign cancels when the weights
        // are divided by it, so either winding works.
        double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < getSquaredEpsilon())
            continue;  // seen edge-on from above
        double lowY = std::min({a.y, b.y, c.y}), highY = std::max({a.y, b.y, c.y});
        // First and last row whose centre lies within the triangle's y range, centres being half a
        // cell in from the grid lines. With y0 = 0, dy = 1 and y from 2.2 to 4.7 this gives rows 2
        // to 4, centred at 2.5, 3.5 and 4.5.
        int j0 = std::max(row0, static_cast<int>(std::ceil((lowY - f.y0) / f.dy - 0.5)));
        int j1 = std::min(row1 - 1, static_cast<int>(std::floor((highY - f.y0) / f.dy - 0.5)));
        if (j0 > j1)
            continue;
        double lowX = std::min({a.x, b.x, c.x}), highX = std::max({a.x, b.x, c.x});
        int i0 = std::max(0, static_cast<int>(std::ceil((lowX - f.x0) / f.dx - 0.5)));
        int i1 = std::min(f.columns - 1, static_cast<int>(std::floor((highX - f.x0) / f.dx - 0.5)));
        // Barycentric weights; a centre on a shared edge counts for both
        // triangles so that no ray slips between them.
        constexpr double kEdge = -1e-9;
        for (int j = j0; j <= j1; ++j) {
            double py = map.centreY(j);
            float* cells = map.row(j);
            for (int i = i0; i <= i1; ++i) {
                double px = map.centreX(i);
                // Each weight is the share of the area opposite its corner; one below zero puts
                // the centre outside that edge.
                double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                double wc = 1 - wa - wb;
                if (wa < kEdge || wb < kEdge || wc < kEdge)
                    continue;
                float z = static_cast<float>(wa * a.z + wb * b.z + wc * c.z);
                // The highest surface wins whatever the order of the triangles, so hollows and
                // undersides below it do not show in the map.
                cells[i] = std::max(cells[i], z);
            }
        }
    }
    return true;
}

std::vector<Vector3D> readStockMesh(const std::u16string& path) {
    std::vector<Vector3D> corners;
    CornerCollector collector(corners);
    bool read = false;
    try {
        read = readSTLFile(collector, path);
    } catch (const Exception& e) {
        // Turns the reader's own exception into the std::runtime_error promised to callers, with a
        // stand-by text where it carries none.
        std::string text = toUTF8(e.getMessage());
        throw std::runtime_error(text.empty() ? "the file could not be read" : text);
    }
    // Corners collected before the failure are dropped with the local vector, so a caller never
    // gets part of a model.
    if (!read)
        throw std::runtime_error("the file is not a complete STL file");
    return corners;
}

}  // namespace xqs
