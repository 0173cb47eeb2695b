#include "standins/xqkernel/cam/DropCutter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

enum Shape { kFlat, kBall, kBull };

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
    if (horizontal > 1e-15 && p.Rc > 0) {
        cx -= p.Rc * n.x / horizontal;
        cy -= p.Rc * n.y / horizontal;
    }
    double zc = t.a.z + (p.r - n.x * (cx - t.a.x) - n.y * (cy - t.a.y)) / n.z;
    if (wholePlane) {
        return zc - p.r;
    }
    double qx = cx - p.r * n.x, qy = cy - p.r * n.y;
    // Inside test in XY by signed areas, edges included.
    auto side = [&](const Vector3D& u, const Vector3D& v) {
        return (v.x - u.x) * (qy - u.y) - (v.y - u.y) * (qx - u.x);
    };
    double s0 = side(t.a, t.b), s1 = side(t.b, t.c), s2 = side(t.c, t.a);
    bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    return inside ? zc - p.r : kNoContact;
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
    double lo = e.lo, hi = e.hi;
    double stop = 1e-13 * (1 + e.length);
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

}  // namespace

DropCutter::DropCutter(const MeshIndex& mesh, const Cutter& cutter) : mesh_(mesh) {
    Profile p = makeProfile(cutter);
    radius_ = p.R;
    corner_ = p.r;
    axialLift_ = cutter.axialStock;
    shape_ = p.r == 0 ? kFlat : (p.r == p.R ? kBall : kBull);
}

double DropCutter::getTipZ(double x, double y) const {
    Profile p{radius_, corner_, radius_ - corner_};
    double reach2 = radius_ * radius_;
    const auto& triangles = mesh_.getTriangles();
    // Branch and bound: no contact with a triangle lies above its top less the
    // cutter's rise at the triangle box's nearest distance; the triangles are
    // tried from the highest such bound down until the bound falls below the best.
    // Triangles over the axis are tried at once: they give a good first bound.
    thread_local std::vector<std::pair<double, uint32_t>> candidates;
    candidates.clear();
    double best = kNoContact;
    mesh_.forEachInBox(x - radius_, y - radius_, x + radius_, y + radius_,
                       [&](uint32_t index, const MeshIndex::Box& box) {
                           double dx = std::max({box.minX - x, 0.0, x - box.maxX});
                           double dy = std::max({box.minY - y, 0.0, y - box.maxY});
                           double d2 = dx * dx + dy * dy;
                           if (d2 > reach2 || box.maxZ <= best) {
                               return;
                           }
                           if (d2 == 0) {
                               best = std::max(best, triangleTip(shape_, p, triangles[index], x, y));
                               return;
                           }
                           double bound = d2 > p.Rc * p.Rc ? box.maxZ - p.height(std::sqrt(d2)) : box.maxZ;
                           if (bound > best) {
                               candidates.emplace_back(bound, index);
                           }
                       });
    auto end = std::remove_if(candidates.begin(), candidates.end(),
                              [best](const std::pair<double, uint32_t>& c) { return c.first <= best; });
    candidates.erase(end, candidates.end());
    std::make_heap(candidates.begin(), candidates.end());
    while (!candidates.empty() && candidates.front().first > best) {
        std::pop_heap(candidates.begin(), candidates.end());
        const Triangle& t = triangles[candidates.back().second];
        // The drop onto the triangle's whole plane is a cheaper, often tighter bound.
        if (facetTip(p, t, x, y, true) > best) {
            best = std::max(best, triangleTip(shape_, p, t, x, y));
        }
        candidates.pop_back();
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
