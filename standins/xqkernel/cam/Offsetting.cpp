/*
 * Grows, shrinks and normalises ring regions on an integer grid, answers geometric queries about
 * rings, and rebuilds point runs as line and arc moves. Offsetting scales points up, lets Clipper
 * resolve the region and offset it, then scales the result back. The free functions work on plain
 * coordinates and share the cross product and distance helpers. Rings become moves by being
 * unrolled into an open path that ends where it began, so a single arc fitter serves both.
 */
#include "standins/xqkernel/cam/Offsetting.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/Math.h"

namespace xqk::cam {

namespace {

// Coordinates beyond this many grid units are refused rather than wrapped.
constexpr double kGridLimit = 1e15;

double cross(const Vector2D& a, const Vector2D& b) { return a.x * b.y - a.y * b.x; }

// The nearest point is p's projection on the line, clamped to the segment's ends; a segment
// without length counts as its point a.
double segmentDistance(const Vector2D& p, const Vector2D& a, const Vector2D& b) {
    Vector2D ab = b - a, ap = p - a;
    double l2 = ab.x * ab.x + ab.y * ab.y;
    double t = l2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / l2, 0.0, 1.0) : 0.0;
    Vector2D d = p - (a + ab * t);
    return std::hypot(d.x, d.y);
}

// The signs tell on which side of each segment the other's ends lie. Opposite signs both ways mean
// a true crossing; a 0 means an end in line with the other segment, which onSegment then checks
// for touching or overlap.
bool segmentsMeet(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Vector2D& d) {
    double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
    double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    auto onSegment = [](const Vector2D& p, const Vector2D& q, const Vector2D& r, double side) {
        return side == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return onSegment(a, b, c, d1) || onSegment(a, b, d, d2) || onSegment(c, d, a, d3) ||
           onSegment(c, d, b, d4);
}

double length(const Vector2D& v) { return std::hypot(v.x, v.y); }

// Centre of the circle through three points; false when they are in line.
bool circumcentre(const Vector2D& a, const Vector2D& b, const Vector2D& c, Vector2D& centre) {
    // Relative to a, for accuracy far from the origin.
    Vector2D u = b - a, v = c - a;
    double d = 2 * cross(u, v);
    // Written as a negated comparison so that NaN is refused too.
    if (!(std::fabs(d) > 1e-300)) {
        return false;
    }
    double u2 = u.x * u.x + u.y * u.y, v2 = v.x * v.x + v.y * v.y;
    centre = a + Vector2D((v.y * u2 - u.y * v2) / d, (u.x * v2 - v.x * u2) / d);
    return std::isfinite(centre.x) && std::isfinite(centre.y);
}

}  // namespace

Offsetting::Offsetting(double tolerance) : tolerance_(tolerance) {
    if (!(tolerance > 0) || !std::isfinite(tolerance)) {
        throw std::invalid_argument("The offset tolerance must be positive.");
    }
    // A tolerance of 0.01 gives 6400 grid units per unit of length, so the grid limit is reached
    // at about 1.56e11.
    scale_ = 64.0 / tolerance;
}

std::vector<Ring> Offsetting::offset(const std::vector<Ring>& rings, double distance) const {
    ClipperLib::Paths paths;
    for (const Ring& ring : rings) {
        ClipperLib::Path path;
        for (const Vector2D& p : ring) {
            double x = p.x * scale_, y = p.y * scale_;
            if (!(std::fabs(x) < kGridLimit && std::fabs(y) < kGridLimit)) {
                throw std::out_of_range("A contour point lies too far out for the offset grid.");
            }
            path.emplace_back(std::llround(x), std::llround(y));
        }
        // Fewer than three points enclose no area, so such a ring is left out.
        if (path.size() >= 3) {
            paths.push_back(std::move(path));
        }
    }
    ClipperLib::Paths region;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    // The union must come before the offset: it resolves overlaps by even-odd and gives outer
    // rings and holes opposite directions, by which the offsetter knows to shrink holes when outer
    // rings grow.
    clipper.Execute(ClipperLib::ctUnion, region, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::Paths result;
    if (distance == 0) {
        result = std::move(region);
    } else {
        // The arc tolerance comes to 16 grid units whatever the tolerance is. The 2.0 is a mitre
        // limit, which round joins don't use.
        ClipperLib::ClipperOffset offsetter(2.0, scale_ * tolerance_ / 4);
        offsetter.AddPaths(region, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        offsetter.Execute(result, distance * scale_);
    }
    std::vector<Ring> out;
    out.reserve(result.size());
    for (const ClipperLib::Path& path : result) {
        Ring ring;
        ring.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path) {
            ring.emplace_back(static_cast<double>(p.X) / scale_, static_cast<double>(p.Y) / scale_);
        }
        out.push_back(std::move(ring));
    }
    return out;
}

// Sums the cross products of neighbouring points, the last with the first. The ring (0,0), (2,0),
// (2,1), (0,1) sums to 4, so its area is 2; an empty ring gives 0.
double ringArea(const Ring& ring) {
    double sum = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        sum += cross(ring[i], ring[(i + 1) % n]);
    }
    return sum / 2;
}

// Counts the edges met by a ray from p towards positive x. The one-sided comparison of heights
// counts a corner shared by two edges once and skips level edges, which would divide by 0.
bool isInside(const std::vector<Ring>& rings, const Vector2D& p) {
    bool inside = false;
    for (const Ring& ring : rings) {
        for (size_t i = 0, n = ring.size(), j = n - 1; i < n; j = i++) {
            const Vector2D& a = ring[i];
            const Vector2D& b = ring[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// Answers infinity when there are no edges.
double distanceToRings(const std::vector<Ring>& rings, const Vector2D& p) {
    double best = Math::getInfinity();
    for (const Ring& ring : rings) {
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            best = std::min(best, segmentDistance(p, ring[i], ring[(i + 1) % n]));
        }
    }
    return best;
}

bool crossesNoEdge(const std::vector<Ring>& rings, const Vector2D& a, const Vector2D& b) {
    for (const Ring& ring : rings) {
        for (size_t i = 0, n = ring.size(); i < n; ++i) {
            if (segmentsMeet(a, b, ring[i], ring[(i + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

std::vector<Move> ringToMoves(const Ring& ring, size_t start, double z, double tolerance) {
    size_t n = ring.size();
    std::vector<Vector2D> p;
    p.reserve(n + 1);
    // Goes one step past the last point so that the closing edge is emitted: four points from
    // start 2 are taken as 2, 3, 0, 1, 2.
    for (size_t k = 0; n > 0 && k <= n; ++k) {
        p.push_back(ring[(start + k) % n]);
    }
    return pathToMoves(p, z, tolerance);
}

std::vector<Move> pathToMoves(const std::vector<Vector2D>& p, double z, double tolerance) {
    std::vector<Move> moves;
    if (p.size() < 2) {
        return moves;
    }
    size_t n = p.size() - 1;
    auto at = [&](const Vector2D& v) { return Vector3D(v.x, v.y, z); };
    // Whether the points from..to lie on one circle, turning one way by at most
    // a half turn in steps whose chords stay within the tolerance of the arc.
    // The circle runs through the ends and the middle, far apart, so that the
    // points' grid rounding hardly moves its centre.
    auto circleFits = [&](size_t from, size_t to, Vector2D& centre, int& type) {
        if (!circumcentre(p[from], p[(from + to) / 2], p[to], centre)) {
            return false;
        }
        double radius = length(p[from] - centre);
        if (!(radius > tolerance && radius < 1e5)) {
            return false;
        }
        // The first step sets the turning direction; a later step against it, or one that doesn't
        // turn, ends the fit.
        double sign = cross(p[from] - centre, p[from + 1] - centre) > 0 ? 1 : -1;
        double turn = 0;
        for (size_t k = from; k < to; ++k) {
            Vector2D u = p[k] - centre, v = p[k + 1] - centre;
            double step = std::atan2(std::fabs(cross(u, v)), u.x * v.x + u.y * v.y);
            turn += step;
            // The cosine term is the gap between chord and arc. At radius 10 a step of 10 degrees
            // gives 0.038, which passes at tolerance 0.1 (limit 0.05), while 15 degrees gives
            // 0.086 and fails. The quarter turn limit keeps the corners of a square as lines.
            if (std::fabs(length(v) - radius) > tolerance / 8 || cross(u, v) * sign <= 0 ||
                step >= Math::getHalfPi() || radius * (1 - std::cos(step / 2)) > tolerance / 2 ||
                turn > Math::getPi()) {
                return false;
            }
        }
        type = sign > 0 ? kArcCcw : kArcCw;
        return true;
    };
    size_t i = 0;
    while (i < n) {
        Vector2D centre;
        int type = kLine;
        if (i + 2 <= n && circleFits(i, i + 2, centre, type)) {
            size_t k = i + 2;
            Vector2D wider;
            int widerType = type;
            // Takes in one point at a time and checks the whole run again, as the circle moves
            // with its end. The trial goes into separate variables because a failed fit may
            // already have overwritten its centre.
            while (k < n && circleFits(i, k + 1, wider, widerType)) {
                ++k;
                centre = wider;
                type = widerType;
            }
            moves.push_back({type, at(p[k]), at(centre)});
            i = k;
            continue;
        }
        // No arc starts here, so one edge is emitted and the fit is tried again from the next
        // point.
        moves.push_back({kLine, at(p[i + 1]), {}});
        ++i;
    }
    return moves;
}

}  // namespace xqk::cam
