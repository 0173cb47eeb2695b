#include "standins/xqkernel/cam/DropCutter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

enum Shape { kFlat, kBall, kBull };

// The bull nose's edge contact is found to within this height (mm).
constexpr double kEdgeHeightTolerance = 1e-12;
// A facet whose normal leans less than this from the vertical is level: the
// flat of a cutter rests on it about the axis.
constexpr double kLevelNormal = 1e-15;

// The offset cutter: radius R, corner r, the corner circle's radius R - r.
struct Profile {
    double R;
    double r;
    double Rc;
    // Height of the cutter's lower surface above its tip at a distance rho <= R from the axis.
    double height(double rho) const {
        if (rho <= Rc) {
            return 0;
        }
        double u = std::min(rho - Rc, r);
        return r - std::sqrt(std::max(0.0, r * r - u * u));
    }
    // d height / d rho, infinite at the rim of a rounded corner.
    double slope(double rho) const {
        if (rho <= Rc) {
            return 0;
        }
        double u = rho - Rc;
        double w = r * r - u * u;
        return w > 0 ? u / std::sqrt(w) : std::numeric_limits<double>::infinity();
    }
};

// The cutter's lower surface made convex on the whole plane, never above
// it within the reach: past a corner angle near the vertical it rises on
// along its tangent there, instead of steepening without bound at the rim.
struct Rising {
    double Rc;
    double r;
    double um;     // where along the corner the tangent takes over
    double hm;     // the height there
    double steep;  // and its slope

    explicit Rising(const Profile& p) : Rc(p.Rc), r(p.r) {
        um = r * std::sin(85 * M_PI / 180);
        hm = r - std::sqrt(std::max(0.0, r * r - um * um));
        steep = r > 0 ? um / std::sqrt(std::max(r * r - um * um, 1e-300)) : 0;
    }
    double height(double rho) const {
        double u = rho - Rc;
        return !(u > 0) || r == 0 ? 0
               : u <= um          ? r - std::sqrt(std::max(0.0, r * r - u * u))
                                  : hm + steep * (u - um);
    }
    double slope(double rho) const {
        double u = rho - Rc;
        return !(u > 0) || r == 0 ? 0 : u <= um ? u / std::sqrt(r * r - u * u) : steep;
    }
    // Where the slope reaches g; beyond reach: the surface never gets as steep.
    double where(double g, double beyond) const {
        if (!(g > 0)) {
            return 0;
        }
        return r == 0 || g > steep ? beyond : Rc + r * g / std::sqrt(1 + g * g);
    }
};

Profile makeProfile(const Cutter& c) {
    double R = c.radius + c.radialStock;
    if (!(R > 0) || !std::isfinite(R)) {
        throw std::invalid_argument("The cutter radius must be positive.");
    }
    double r = std::clamp(c.cornerRadius + c.radialStock, 0.0, R);
    return {R, r, R - r};
}

double vertexTip(const Profile& p, const Vector3D& v, double x, double y) {
    double dx = v.x - x, dy = v.y - y;
    double d2 = dx * dx + dy * dy;
    if (d2 > p.R * p.R) {
        return kNoContact;
    }
    return v.z - p.height(std::sqrt(d2));
}

// Whether (qx, qy) lies on the triangle abc seen from above, its edges
// included, by the signed areas of its sides. Beyond the corners' box it lies
// beyond the triangle: the signed areas cannot tell that of a sliver whose
// width is lost in their rounding.
bool coversXY(const Vector3D& a, const Vector3D& b, const Vector3D& c, double qx, double qy) {
    if (qx < std::min({a.x, b.x, c.x}) || qx > std::max({a.x, b.x, c.x}) || qy < std::min({a.y, b.y, c.y}) ||
        qy > std::max({a.y, b.y, c.y})) {
        return false;
    }
    const double s0 = (b.x - a.x) * (qy - a.y) - (b.y - a.y) * (qx - a.x);
    const double s1 = (c.x - b.x) * (qy - b.y) - (c.y - b.y) * (qx - b.x);
    const double s2 = (a.x - c.x) * (qy - c.y) - (a.y - c.y) * (qx - c.x);
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

// Facet contact: the point of the corner-centre circle lowest against the
// facet's plane carries the corner sphere that touches the plane; it counts
// when the touch point lies inside the triangle. With `wholePlane` the touch
// counts anywhere: no contact with the triangle lies higher, so it bounds them.
double facetTip(const Profile& p, const Triangle& t, double x, double y, bool wholePlane = false) {
    Vector3D n = (t.b - t.a).cross(t.c - t.a);
    double length = n.getLength();
    if (!(length > 0)) {
        return kNoContact;
    }
    n *= 1.0 / length;
    if (n.z < 0) {
        n = -n;
    }
    if (n.z < 1e-12) {
        // Vertical facet: its edges and vertices bound the cutter.
        return wholePlane ? std::numeric_limits<double>::infinity() : kNoContact;
    }
    double cx = x, cy = y;
    double horizontal = std::hypot(n.x, n.y);
    if (horizontal > kLevelNormal && p.Rc > 0) {
        cx -= p.Rc * n.x / horizontal;
        cy -= p.Rc * n.y / horizontal;
    }
    double zc = t.a.z + (p.r - n.x * (cx - t.a.x) - n.y * (cy - t.a.y)) / n.z;
    if (wholePlane) {
        return zc - p.r;
    }
    return coversXY(t.a, t.b, t.c, cx - p.r * n.x, cy - p.r * n.y) ? zc - p.r : kNoContact;
}

// An edge seen from the axis: its horizontal length, the foot of the axis on
// its line, the axis's distance d and the part [lo, hi] within the cutter's reach.
struct EdgeView {
    double length, foot, d, lo, hi, slope;
    bool valid;
};

EdgeView viewEdge(const Profile& p, const Vector3D& a, const Vector3D& b, double x, double y) {
    EdgeView e{};
    double ex = b.x - a.x, ey = b.y - a.y;
    double l2 = ex * ex + ey * ey;
    if (l2 < 1e-24) {
        return e;  // vertical edge: its upper vertex is its highest contact
    }
    e.length = std::sqrt(l2);
    e.foot = ((x - a.x) * ex + (y - a.y) * ey) / e.length;
    double cross = ((x - a.x) * ey - (y - a.y) * ex) / e.length;
    e.d = std::fabs(cross);
    if (e.d > p.R) {
        return e;
    }
    double w = std::sqrt(p.R * p.R - e.d * e.d);
    e.lo = std::max(0.0, e.foot - w);
    e.hi = std::min(e.length, e.foot + w);
    e.slope = (b.z - a.z) / e.length;
    e.valid = e.lo <= e.hi;
    return e;
}

// Flat: the edge's highest point under the disk lies where it leaves the disk.
double flatEdgeTip(const Profile& p, const Vector3D& a, const Vector3D& b, double x, double y) {
    EdgeView e = viewEdge(p, a, b, x, y);
    if (!e.valid) {
        return kNoContact;
    }
    return a.z + e.slope * (e.slope > 0 ? e.hi : e.lo);
}

// Ball: the sphere's section in the edge's vertical plane is a circle of radius
// sqrt(R^2 - d^2) resting on the edge's line.
double ballEdgeTip(const Profile& p, const Vector3D& a, const Vector3D& b, double x, double y) {
    EdgeView e = viewEdge(p, a, b, x, y);
    if (!e.valid) {
        return kNoContact;
    }
    double section = std::sqrt(std::max(0.0, p.R * p.R - e.d * e.d));
    double root = std::sqrt(1 + e.slope * e.slope);
    double contact = e.foot + section * e.slope / root;
    if (contact < 0 || contact > e.length) {
        return kNoContact;  // the touch is beyond an end: the vertex there answers
    }
    double centre = a.z + e.slope * e.foot + section * root;
    return centre - p.R;
}

// Any shape: tip(s) = z(s) - height(rho(s)) is concave along the edge (height is
// convex and rising in rho, rho convex in s), so its maximum is where the
// derivative changes sign; bisection brackets it.
double generalEdgeTip(const Profile& p, const Vector3D& a, const Vector3D& b, double x, double y) {
    EdgeView e = viewEdge(p, a, b, x, y);
    if (!e.valid) {
        return kNoContact;
    }
    auto rho = [&](double s) { return std::hypot(e.d, s - e.foot); };
    auto derivative = [&](double s) {
        double distance = rho(s);
        if (distance < 1e-300) {
            return e.slope;
        }
        return e.slope - p.slope(distance) * (s - e.foot) / distance;
    };
    // To a part of the bracket's own width: on a part a millionth of a
    // millimetre wide the edge may rise 1e38 a unit, so no width in
    // millimetres is fine enough.
    double lo = e.lo, hi = e.hi;
    const double stop = 1e-13 * (hi - lo);
    for (int i = 0; i < 200 && hi - lo > stop; ++i) {
        double mid = 0.5 * (lo + hi);
        if (derivative(mid) > 0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    double s = 0.5 * (lo + hi);
    double distance = std::min(rho(s), p.R);
    return a.z + e.slope * s - p.height(distance);
}

double edgeTip(int shape, const Profile& p, const Vector3D& a, const Vector3D& b, double x, double y) {
    switch (shape) {
        case kFlat:
            return flatEdgeTip(p, a, b, x, y);
        case kBall:
            return ballEdgeTip(p, a, b, x, y);
        default:
            return generalEdgeTip(p, a, b, x, y);
    }
}

double triangleTip(int shape, const Profile& p, const Triangle& t, double x, double y) {
    double best = facetTip(p, t, x, y);
    best = std::max(best, vertexTip(p, t.a, x, y));
    best = std::max(best, vertexTip(p, t.b, x, y));
    best = std::max(best, vertexTip(p, t.c, x, y));
    best = std::max(best, edgeTip(shape, p, t.a, t.b, x, y));
    best = std::max(best, edgeTip(shape, p, t.b, t.c, x, y));
    best = std::max(best, edgeTip(shape, p, t.c, t.a, x, y));
    return best;
}

// The fast road over the index's pieces: the same contacts as above, with
// each facet's plane, and each edge's direction and length, worked out once.

double vertexTip(const Profile& p, const MeshIndex::Vertex& v, double x, double y) {
    double dx = v.x - x, dy = v.y - y;
    double d2 = dx * dx + dy * dy;
    if (d2 > p.R * p.R) {
        return kNoContact;
    }
    return v.z - p.height(std::sqrt(d2));
}

double facetTip(const Profile& p, const MeshIndex::Facet& f, const Vector3D* points, double x, double y) {
    const Vector3D &a = points[f.a], &b = points[f.b], &c = points[f.c];
    double cx = x, cy = y;
    if (p.Rc > 0) {
        // Towards the facet's foot by the flat's radius, along the normal's horizontal part.
        double horizontal = std::sqrt(f.nx * f.nx + f.ny * f.ny);
        if (horizontal > kLevelNormal) {
            cx -= p.Rc * (f.nx / horizontal);
            cy -= p.Rc * (f.ny / horizontal);
        }
    }
    double zc = a.z + (p.r - f.nx * (cx - a.x) - f.ny * (cy - a.y)) / f.nz;
    return coversXY(a, b, c, cx - p.r * f.nx, cy - p.r * f.ny) ? zc - p.r : kNoContact;
}

// An edge's line: its start, the unit of its horizontal direction, its
// horizontal length and its rise per unit of that length.
struct Line {
    double ax, ay, az;
    double ux, uy;
    double length;
    double slope;
};

EdgeView viewEdge(const Profile& p, const Line& edge, double x, double y) {
    EdgeView e{};
    double wx = x - edge.ax, wy = y - edge.ay;
    double cross = wx * edge.uy - wy * edge.ux;
    e.d = std::fabs(cross);
    if (e.d > p.R) {
        return e;
    }
    e.length = edge.length;
    e.foot = wx * edge.ux + wy * edge.uy;
    double w = std::sqrt(p.R * p.R - e.d * e.d);
    e.lo = std::max(0.0, e.foot - w);
    e.hi = std::min(e.length, e.foot + w);
    e.slope = edge.slope;
    e.valid = e.lo <= e.hi;
    return e;
}

double flatEdgeTip(const EdgeView& e, double az) { return az + e.slope * (e.slope > 0 ? e.hi : e.lo); }

double ballEdgeTip(const Profile& p, const EdgeView& e, double az) {
    double section = std::sqrt(std::max(0.0, p.R * p.R - e.d * e.d));
    double root = std::sqrt(1 + e.slope * e.slope);
    double contact = e.foot + section * e.slope / root;
    if (contact < 0 || contact > e.length) {
        return kNoContact;  // the touch is beyond an end: the vertex there answers
    }
    return az + e.slope * e.foot + section * root - p.R;
}

// Bull nose: tip(s) is concave along the edge (see generalEdgeTip). Where the
// axis passes within the flat's radius the tip follows the edge's slope, so
// the highest point lies beyond that stretch; past it the tip's slope falls
// strictly, and a Newton search kept inside a bracket finds where it turns.
// The tangents at the bracket's ends lie over a concave tip, so where they
// cross bounds the contact: the search gives up as soon as that bound is no
// higher than `best` (the caller keeps the higher of the two), and stops
// once it lies within the tolerance of the higher end, which it answers:
// never above the true contact.
double bullEdgeTip(const Profile& p, const EdgeView& e, double az, double best) {
    double lo = e.lo, hi = e.hi;
    if (e.d < p.Rc) {
        double half = std::sqrt(p.Rc * p.Rc - e.d * e.d);
        double f0 = e.foot - half, f1 = e.foot + half;
        if (f1 >= lo && f0 <= hi) {
            if (e.slope > 0) {
                if (f1 >= hi) {
                    return az + e.slope * hi;
                }
                lo = f1;
            } else if (e.slope < 0) {
                if (f0 <= lo) {
                    return az + e.slope * lo;
                }
                hi = f0;
            } else {
                return az;
            }
        }
    }
    const double r2 = p.r * p.r;
    // The tip at s, its slope and the slope's rate of change.
    struct Point {
        double tip, slope, change;
    };
    auto at = [&](double s) -> Point {
        double t = s - e.foot;
        double rho = std::sqrt(e.d * e.d + t * t);  // both within the reach: no overflow
        double u = rho - p.Rc;
        if (!(u > 0) || !(rho > 0)) {
            return {az + e.slope * s, e.slope, 0};
        }
        double w = r2 - u * u;
        if (!(w > 0)) {
            return {az + e.slope * s - p.r, t > 0 ? -HUGE_VAL : HUGE_VAL, -HUGE_VAL};
        }
        double root = std::sqrt(w);
        double rise = u / root, bend = r2 / (w * root), c = t / rho;
        return {az + e.slope * s - (p.r - root), e.slope - rise * c,
                -(bend * c * c + rise * (1 - c * c) / rho)};
    };
    Point a = at(lo), b = at(hi);
    if (!(a.slope > 0)) {
        return a.tip;
    }
    if (!(b.slope < 0)) {
        return b.tip;
    }
    // The highest the tip can reach between the ends, by their tangents (a
    // tangent that stands upright at the rim says nothing).
    auto bound = [&] {
        const double width = hi - lo;
        if (std::isinf(a.slope) || std::isinf(b.slope)) {
            return std::min(std::isinf(a.slope) ? HUGE_VAL : a.tip + a.slope * width,
                            std::isinf(b.slope) ? HUGE_VAL : b.tip - b.slope * width);
        }
        // Where they cross, measured from the lower end: far from the origin
        // the ends' own positions would round away more than the tip rises.
        const double cross = std::clamp((b.tip - a.tip - b.slope * width) / (a.slope - b.slope), 0.0, width);
        return std::min(a.tip + a.slope * cross, b.tip + b.slope * (cross - width));
    };
    double s = 0.5 * (lo + hi);
    for (int i = 0; i < 200; ++i) {
        const double highest = bound();
        if (!(highest > best)) {
            return kNoContact;
        }
        if (!(highest - std::max(a.tip, b.tip) > kEdgeHeightTolerance)) {
            break;
        }
        Point m = at(s);
        if (m.slope > 0) {
            lo = s, a = m;
        } else {
            hi = s, b = m;
        }
        double next = m.change < 0 ? s - m.slope / m.change : lo;
        s = next > lo && next < hi ? next : 0.5 * (lo + hi);
    }
    return std::max(a.tip, b.tip);
}

}  // namespace

DropCutter::DropCutter(const MeshIndex& mesh, const Cutter& cutter) : mesh_(mesh) {
    Profile p = makeProfile(cutter);
    radius_ = p.R;
    corner_ = p.r;
    axialLift_ = cutter.axialStock;
    shape_ = p.r == 0 ? kFlat : (p.r == p.R ? kBall : kBull);
}

double DropCutter::getTipZ(double x, double y) const {
    const Profile p{radius_, corner_, radius_ - corner_};
    const double reach2 = radius_ * radius_;
    const auto& cells = mesh_.getCells();
    const auto& levels = mesh_.getLevels();
    const Vector3D* points = mesh_.getPoints();
    double best = kNoContact;
    // The pieces a cell holds itself, given how much the cutter has risen
    // over the nearest point of the cell's box: each kind highest first, so
    // the first one whose top less that rise cannot beat the best ends it.
    // The vertices first, of every cell the search reaches: they cost little
    // and on a fine mesh lie nearly as high as the contact, so that the
    // facets and edges after them are mostly passed over.
    auto visitVertices = [&](const MeshIndex::Cell& cell, double rise) {
        const MeshIndex::Vertex* vertices = mesh_.getVertices(cell);
        for (uint32_t k = 0; k < cell.vertices && vertices[k].z - rise > best; ++k) {
            best = std::max(best, vertexTip(p, vertices[k], x, y));
        }
    };
    auto visitOthers = [&](const MeshIndex::Cell& cell, double rise) {
        const MeshIndex::Facet* facets = mesh_.getFacets(cell);
        for (uint32_t k = 0; k < cell.facets && facets[k].top - rise > best; ++k) {
            best = std::max(best, facetTip(p, facets[k], points, x, y));
        }
        const MeshIndex::Edge* edges = mesh_.getEdges(cell);
        for (uint32_t k = 0; k < cell.edges; ++k) {
            if (!(edges[k].top - rise > best)) {
                break;
            }
            // Passed over cheaply when its line lies beyond the reach (with
            // a margin for rounding: the view below decides near the rim).
            const Vector3D &a = points[edges[k].a], &b = points[edges[k].b];
            const double ex = b.x - a.x, ey = b.y - a.y, l2 = ex * ex + ey * ey;
            const double cross = (x - a.x) * ey - (y - a.y) * ex;
            if (cross * cross > reach2 * l2 * (1 + 1e-9)) {
                continue;
            }
            const double length = std::sqrt(l2);
            const Line edge{a.x, a.y, a.z, ex / length, ey / length, length, (b.z - a.z) / length};
            EdgeView e = viewEdge(p, edge, x, y);
            if (!e.valid) {
                continue;
            }
            // Its highest reachable point less the least rise of the cutter there.
            double top = edge.az + edge.slope * (edge.slope > 0 ? e.hi : e.lo);
            if (!(top - (e.d > p.Rc ? p.height(e.d) : 0) > best)) {
                continue;
            }
            double tip = shape_ == kFlat   ? flatEdgeTip(e, edge.az)
                         : shape_ == kBall ? ballEdgeTip(p, e, edge.az)
                                           : bullEdgeTip(p, e, edge.az, best);
            best = std::max(best, tip);
        }
    };
    // The cells whose vertices were visited, with the rise over them and
    // the highest the cutter can stand over their pieces.
    struct Visited {
        uint32_t index;
        double rise;
        double bound;
    };
    thread_local std::vector<Visited> visited;
    visited.clear();
    auto visit = [&](uint32_t index, double rise, double bound) {
        // Its facets and edges are read after the search: ask for them now.
        __builtin_prefetch(mesh_.getFacets(cells[index]));
        __builtin_prefetch(mesh_.getEdges(cells[index]));
        visitVertices(cells[index], rise);
        visited.push_back({index, rise, bound});
    };
    // The highest the cutter can stand over the pieces of a cell by its
    // plane: the most, over the cell's box within reach, of the plane less
    // the cutter's surface. That difference is concave, so its tangent plane
    // at any point bounds it: taken at the box's point nearest the place
    // where the difference peaks, where it mostly peaks within the box too.
    const Rising rising(p);
    auto planeBound = [&](const MeshIndex::Cell& c) {
        const double lx = std::max<double>(c.minX, x - radius_), hx = std::min<double>(c.maxX, x + radius_);
        const double ly = std::max<double>(c.minY, y - radius_), hy = std::min<double>(c.maxY, y + radius_);
        if (lx > hx || ly > hy) {
            return -HUGE_VAL;
        }
        const double gx = c.slopeX, gy = c.slopeY;
        if (shape_ == kFlat) {
            // A flat end mill's face does not rise towards its rim: the
            // plane peaks at the corner of the box within the square about
            // the reach, and, as no piece beyond the rim touches, no higher
            // than the rim reaches uphill across the box: at an offset b
            // from the axis across the slope g, no more than sqrt(R^2 - b^2),
            // b no less than the box's nearest. Taken in units of g, as the
            // plane rises g times the distance uphill, and with the edges'
            // margin for rounding, as a piece on the rim must not be lost.
            const double square = c.lift + std::max(gx * (hx - c.minX), gx * (lx - c.minX)) +
                                  std::max(gy * (hy - c.minY), gy * (ly - c.minY));
            const double across = gx * (0.5 * (ly + hy) - y) - gy * (0.5 * (lx + hx) - x);
            const double side = std::max(
                0.0, std::fabs(across) - 0.5 * (std::fabs(gy) * (hx - lx) + std::fabs(gx) * (hy - ly)));
            const double uphill =
                std::sqrt(std::max(0.0, (gx * gx + gy * gy) * reach2 * (1 + 1e-9) - side * side));
            return std::min(square, c.lift + gx * (x - c.minX) + gy * (y - c.minY) + uphill);
        }
        const double g = std::sqrt(gx * gx + gy * gy);
        const double peak = g > 0 ? rising.where(g, 2 * radius_) / g : 0;
        const double cx = std::clamp(x + gx * peak, lx, hx), cy = std::clamp(y + gy * peak, ly, hy);
        const double dx = cx - x, dy = cy - y, d = std::sqrt(dx * dx + dy * dy);
        const double s = d > 0 ? rising.slope(d) / d : 0;
        const double tx = gx - s * dx, ty = gy - s * dy;
        return c.lift + gx * (cx - c.minX) + gy * (cy - c.minY) - rising.height(d) +
               std::max(tx * (lx - cx), tx * (hx - cx)) + std::max(ty * (ly - cy), ty * (hy - cy));
    };
    // The cutter's rise over the nearest point of a cell's box, or a
    // negative value when the box lies beyond its reach.
    auto riseOver = [&](const MeshIndex::Cell& c) {
        double dx = std::max({c.minX - x, 0.0, x - c.maxX});
        double dy = std::max({c.minY - y, 0.0, y - c.maxY});
        double d2 = dx * dx + dy * dy;
        return d2 > reach2 ? -1.0 : d2 > p.Rc * p.Rc ? p.height(std::sqrt(d2)) : 0.0;
    };
    // The search enters the pyramid at the finest level whose cells are twice
    // the reach wide or wider: the pieces of its cells and of the coarser
    // levels' lie within one cell of the cell under the axis.
    const uint32_t top = static_cast<uint32_t>(levels.size() - 1);
    uint32_t entry = 0;
    while (entry < top && levels[entry].cellSize < 2 * radius_) {
        ++entry;
    }
    const MeshIndex::Level& finest = levels.front();
    const double x0 = mesh_.getCellOrigin().x, y0 = mesh_.getCellOrigin().y;
    auto column = [&](double v, double origin, int count) {
        double u = std::floor((v - origin) / finest.cellSize);
        return static_cast<int64_t>(std::clamp(u, -1.0, static_cast<double>(count)));
    };
    const int64_t ci = column(x, x0, finest.columns), cj = column(y, y0, finest.rows);
    // First the pieces of the finest cell under the axis (when it lies over
    // the grid), then those of the finest cell where the cutter would touch
    // a plane of that cell's slope: on a slope a cutter touches uphill of
    // its axis, as far out as its surface takes to grow as steep (a bull
    // nose beyond its flat). These mostly hold the contact: the best found
    // there makes the search pass over most other cells.
    auto onGrid = [&](int64_t i, int64_t j) {
        return i >= 0 && j >= 0 && i < finest.columns && j < finest.rows;
    };
    uint32_t seeded = UINT32_MAX, uphill = UINT32_MAX;
    if (onGrid(ci, cj)) {
        seeded = finest.cellIndex(static_cast<uint32_t>(ci), static_cast<uint32_t>(cj));
        const MeshIndex::Cell& c = cells[seeded];
        if (c.maxZ > best) {
            visit(seeded, 0, std::min<double>(c.maxZ, planeBound(c)));
        }
        const double gx = c.slopeX, gy = c.slopeY, g = std::sqrt(gx * gx + gy * gy);
        if (g > 0) {
            const double out = std::min(rising.where(g, radius_), radius_) / g;
            const int64_t ui = column(x + gx * out, x0, finest.columns),
                          uj = column(y + gy * out, y0, finest.rows);
            if (onGrid(ui, uj)) {
                uphill = finest.cellIndex(static_cast<uint32_t>(ui), static_cast<uint32_t>(uj));
                const MeshIndex::Cell& u = cells[uphill];
                const double rise = uphill != seeded && u.maxZ > best ? riseOver(u) : -1;
                const double bound = rise >= 0 ? std::min(u.maxZ - rise, planeBound(u)) : -HUGE_VAL;
                if (bound > best) {
                    visit(uphill, rise, bound);
                }
            }
        }
    }
    // Best first: the cell whose contents might lie highest, until no cell
    // left can beat the best contact found. A cell's contents lie below its
    // highest point less the cutter's rise at the nearest distance of its box.
    struct Candidate {
        double bound;
        double rise;
        uint32_t level;
        uint32_t i;
        uint32_t j;
        bool operator<(const Candidate& other) const { return bound < other.bound; }
    };
    thread_local std::vector<Candidate> heap;
    heap.clear();
    auto consider = [&](uint32_t level, uint32_t i, uint32_t j) {
        const MeshIndex::Cell& c = cells[levels[level].cellIndex(i, j)];
        if (!(c.maxZ > best)) {
            return;
        }
        double rise = riseOver(c);
        double bound = rise >= 0 && c.maxZ - rise > best ? std::min(c.maxZ - rise, planeBound(c)) : -HUGE_VAL;
        if (bound > best) {
            // Its pieces are read when it comes up: ask for them now.
            __builtin_prefetch(mesh_.getVertices(c));
            __builtin_prefetch(mesh_.getFacets(c));
            __builtin_prefetch(mesh_.getEdges(c));
            if (level > 0) {
                // And so are the four cells below it, side by side.
                const MeshIndex::Cell* below = &cells[levels[level - 1].cellIndex(2 * i, 2 * j)];
                __builtin_prefetch(below);
                __builtin_prefetch(reinterpret_cast<const char*>(below) + 64);
                __builtin_prefetch(reinterpret_cast<const char*>(below) + 128);
                __builtin_prefetch(reinterpret_cast<const char*>(below + 4) - 1);
            }
            heap.push_back({bound, rise, level, i, j});
            std::push_heap(heap.begin(), heap.end());
        }
    };
    for (uint32_t level = entry; level <= top; ++level) {
        const MeshIndex::Level& l = levels[level];
        if (level > entry && !l.hasPieces) {
            continue;
        }
        const int64_t li = ci >> level, lj = cj >> level;
        for (int64_t j = std::max<int64_t>(lj - 1, 0); j <= std::min<int64_t>(lj + 1, l.rows - 1); ++j) {
            for (int64_t i = std::max<int64_t>(li - 1, 0); i <= std::min<int64_t>(li + 1, l.columns - 1);
                 ++i) {
                if (level == entry) {
                    consider(level, static_cast<uint32_t>(i), static_cast<uint32_t>(j));
                    continue;
                }
                // Coarser cells: only their own pieces.
                const uint32_t index = l.cellIndex(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
                const MeshIndex::Cell& c = cells[index];
                double rise = c.maxZ > best ? riseOver(c) : -1;
                double bound = rise >= 0 ? std::min(c.maxZ - rise, planeBound(c)) : -HUGE_VAL;
                if (bound > best) {
                    visit(index, rise, bound);
                }
            }
        }
    }
    while (!heap.empty() && heap.front().bound > best) {
        std::pop_heap(heap.begin(), heap.end());
        const Candidate next = heap.back();
        heap.pop_back();
        const uint32_t index = levels[next.level].cellIndex(next.i, next.j);
        if (index != seeded && index != uphill) {
            visit(index, next.rise, next.bound);
        }
        if (next.level > 1) {
            const MeshIndex::Level& below = levels[next.level - 1];
            for (uint32_t j = 2 * next.j; j <= 2 * next.j + 1 && j < static_cast<uint32_t>(below.rows); ++j) {
                for (uint32_t i = 2 * next.i; i <= 2 * next.i + 1 && i < static_cast<uint32_t>(below.columns);
                     ++i) {
                    consider(next.level - 1, i, j);
                }
            }
        } else if (next.level == 1) {
            // The finest cells have no cells below them: visited at once,
            // the most promising first, without going through the heap.
            Candidate leaves[4];
            int count = 0;
            for (uint32_t j = 2 * next.j; j <= 2 * next.j + 1 && j < static_cast<uint32_t>(finest.rows);
                 ++j) {
                for (uint32_t i = 2 * next.i;
                     i <= 2 * next.i + 1 && i < static_cast<uint32_t>(finest.columns); ++i) {
                    const MeshIndex::Cell& c = cells[finest.cellIndex(i, j)];
                    double rise = c.maxZ > best ? riseOver(c) : -1;
                    double bound = rise >= 0 && c.maxZ - rise > best ? std::min(c.maxZ - rise, planeBound(c))
                                                                     : -HUGE_VAL;
                    if (bound > best) {
                        __builtin_prefetch(mesh_.getVertices(c));
                        leaves[count++] = {bound, rise, 0, i, j};
                    }
                }
            }
            for (int k = 1; k < count; ++k) {
                for (int m = k; m > 0 && leaves[m - 1] < leaves[m]; --m) {
                    std::swap(leaves[m - 1], leaves[m]);
                }
            }
            for (int k = 0; k < count; ++k) {
                const uint32_t leaf = finest.cellIndex(leaves[k].i, leaves[k].j);
                if (leaves[k].bound > best && leaf != seeded && leaf != uphill) {
                    visit(leaf, leaves[k].rise, leaves[k].bound);
                }
            }
        }
    }
    for (const Visited& v : visited) {
        if (v.bound > best) {
            visitOthers(cells[v.index], v.rise);
        }
    }
    return best == kNoContact ? kNoContact : best + axialLift_;
}

double dropCutterBruteForce(const std::vector<Triangle>& triangles, const Cutter& cutter, double x,
                            double y) {
    Profile p = makeProfile(cutter);
    double best = kNoContact;
    for (const Triangle& t : triangles) {
        best = std::max(best, triangleTip(kBull, p, t, x, y));
    }
    return best == kNoContact ? kNoContact : best + cutter.axialStock;
}

}  // namespace xqk::cam
