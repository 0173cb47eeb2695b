#include "standins/xqkernel/cam/Swarf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <tuple>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

constexpr double kDegree = M_PI / 180;

double distanceToTriangle(const Vector3D& p, const Triangle& t) {
    Vector3D n = (t.b - t.a).cross(t.c - t.a);
    double area = n.getLength();
    auto segment = [&](const Vector3D& a, const Vector3D& b) {
        Vector3D d = b - a;
        double l2 = d.getSquaredLength();
        double s = l2 > 0 ? std::clamp((p - a).dot(d) / l2, 0.0, 1.0) : 0;
        return (a + d * s - p).getLength();
    };
    if (area > 0) {
        n = n * (1 / area);
        Vector3D q = p - n * (p - t.a).dot(n);
        auto inside = [&](const Vector3D& u, const Vector3D& v) { return (v - u).cross(q - u).dot(n) >= 0; };
        if (inside(t.a, t.b) && inside(t.b, t.c) && inside(t.c, t.a)) {
            return (p - q).getLength();
        }
    }
    return std::min({segment(t.a, t.b), segment(t.b, t.c), segment(t.c, t.a)});
}

// A polyline by the share of its length.
std::vector<double> sharesOf(const std::vector<Vector3D>& points) {
    std::vector<double> s{0};
    for (size_t k = 1; k < points.size(); ++k) {
        s.push_back(s.back() + (points[k] - points[k - 1]).getLength());
    }
    for (double& v : s) {
        v = s.back() > 0 ? v / s.back() : 0;
    }
    return s;
}

Vector3D atShare(const std::vector<Vector3D>& points, const std::vector<double>& shares, double share) {
    auto it = std::upper_bound(shares.begin(), shares.end(), share);
    size_t k = static_cast<size_t>(
        std::clamp<std::ptrdiff_t>(it - shares.begin(), 1, static_cast<std::ptrdiff_t>(shares.size()) - 1));
    double span = shares[k] - shares[k - 1];
    double t = span > 0 ? std::clamp((share - shares[k - 1]) / span, 0.0, 1.0) : 0;
    return points[k - 1] + (points[k] - points[k - 1]) * t;
}

// The ruling at a share t between rulings i and i + 1 (the surface a twisted
// quad of two rulings sweeps).
std::pair<Vector3D, Vector3D> rulingAt(const SwarfWall& w, size_t i, double t) {
    return {w.bottom[i] + (w.bottom[i + 1] - w.bottom[i]) * t, w.top[i] + (w.top[i + 1] - w.top[i]) * t};
}

// The wall's normal at a ruling, (along the bottom) x (up the ruling).
Vector3D sideOf(const SwarfWall& w, size_t i, double t) {
    auto [b, top] = rulingAt(w, i, t);
    Vector3D up = (top - b).normalized();
    Vector3D along = (w.bottom[i + 1] - w.bottom[i]) + (w.top[i + 1] - w.top[i]);
    Vector3D n = along.cross(up);
    return n.normalized();
}

}  // namespace

std::vector<SwarfWall> swarfWalls(const std::vector<Triangle>& mesh, double tolerance) {
    // Corners welded on a grid far below the tolerance.
    const double grid = std::max(tolerance, 1e-9) / 1000;
    std::map<std::tuple<int64_t, int64_t, int64_t>, uint32_t> ids;
    std::vector<Vector3D> points;
    auto idOf = [&](const Vector3D& p) {
        auto key =
            std::make_tuple(std::llround(p.x / grid), std::llround(p.y / grid), std::llround(p.z / grid));
        auto [it, added] = ids.emplace(key, static_cast<uint32_t>(points.size()));
        if (added) {
            points.push_back(p);
        }
        return it->second;
    };
    std::vector<std::array<uint32_t, 3>> corners;
    std::vector<Triangle> kept;
    for (const Triangle& t : mesh) {
        std::array<uint32_t, 3> c{idOf(t.a), idOf(t.b), idOf(t.c)};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
            continue;
        }
        corners.push_back(c);
        kept.push_back(t);
    }
    // Edges and the triangles on them.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<size_t>> edges;
    for (size_t k = 0; k < corners.size(); ++k) {
        for (int e = 0; e < 3; ++e) {
            uint32_t a = corners[k][e], b = corners[k][(e + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(k);
        }
    }
    // Strips: triangles joined across shared edges.
    std::vector<int> strip(corners.size(), -1);
    int strips = 0;
    for (size_t start = 0; start < corners.size(); ++start) {
        if (strip[start] >= 0) {
            continue;
        }
        std::vector<size_t> stack{start};
        strip[start] = strips;
        while (!stack.empty()) {
            size_t k = stack.back();
            stack.pop_back();
            for (int e = 0; e < 3; ++e) {
                uint32_t a = corners[k][e], b = corners[k][(e + 1) % 3];
                for (size_t m : edges[{std::min(a, b), std::max(a, b)}]) {
                    if (strip[m] < 0) {
                        strip[m] = strips;
                        stack.push_back(m);
                    }
                }
            }
        }
        ++strips;
    }

    std::vector<SwarfWall> walls;
    for (int s = 0; s < strips; ++s) {
        SwarfWall wall;
        std::map<uint32_t, std::vector<uint32_t>> border;
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (size_t k = 0; k < corners.size(); ++k) {
            if (strip[k] != s) {
                continue;
            }
            wall.triangles.push_back(kept[k]);
            for (int e = 0; e < 3; ++e) {
                uint32_t a = corners[k][e], b = corners[k][(e + 1) % 3];
                low = std::min(low, points[a].z);
                high = std::max(high, points[a].z);
                const auto& on = edges[{std::min(a, b), std::max(a, b)}];
                if (on.size() > 2) {
                    throw std::invalid_argument(
                        "The swarf wall has an edge shared by more than two triangles");
                }
                if (on.size() == 1) {
                    border[a].push_back(b);
                    border[b].push_back(a);
                }
            }
        }
        // The border as one loop.
        if (border.empty()) {
            throw std::invalid_argument("The swarf wall is closed: it has no bottom and top edge");
        }
        for (const auto& [v, next] : border) {
            if (next.size() != 2) {
                throw std::invalid_argument("The swarf wall's border is not a single loop");
            }
        }
        std::vector<uint32_t> loop{border.begin()->first};
        uint32_t previous = loop.front();
        uint32_t at = border.begin()->second.front();
        while (at != loop.front()) {
            loop.push_back(at);
            const auto& next = border[at];
            uint32_t to = next[0] == previous ? next[1] : next[0];
            previous = at;
            at = to;
            if (loop.size() > border.size()) {
                break;
            }
        }
        if (loop.size() != border.size()) {
            throw std::invalid_argument("The swarf wall's border is not a single loop");
        }
        // Split at mid-height: one run below, one above.
        const double middle = (low + high) / 2;
        const size_t n = loop.size();
        auto below = [&](size_t k) { return points[loop[k % n]].z < middle; };
        size_t first = n;
        for (size_t k = 0; k < n; ++k) {
            if (below(k) && !below(k + n - 1)) {
                if (first != n) {
                    throw std::invalid_argument("The swarf wall has more than one bottom edge");
                }
                first = k;
            }
        }
        if (first == n) {
            throw std::invalid_argument("The swarf wall has no bottom and top edge");
        }
        std::vector<Vector3D> bottom, top;
        size_t k = first;
        for (; below(k); ++k) {
            bottom.push_back(points[loop[k % n]]);
        }
        for (; !below(k); ++k) {
            top.push_back(points[loop[k % n]]);
        }
        std::reverse(top.begin(), top.end());
        if (bottom.size() < 2 || top.size() < 2) {
            throw std::invalid_argument("The swarf wall's bottom or top edge has a single point");
        }
        if (bottom.size() == top.size()) {
            wall.bottom = bottom;
            wall.top = top;
        } else {
            // Rulings at equal shares of both edges' lengths, at every corner of either.
            std::vector<double> sb = sharesOf(bottom), st = sharesOf(top);
            std::vector<double> all = sb;
            all.insert(all.end(), st.begin(), st.end());
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end(), [](double a, double b) { return b - a < 1e-12; }),
                      all.end());
            for (double share : all) {
                wall.bottom.push_back(atShare(bottom, sb, share));
                wall.top.push_back(atShare(top, st, share));
            }
        }
        // Which way the triangles turn against the wall's own side.
        for (const Triangle& t : wall.triangles) {
            Vector3D normal = (t.b - t.a).cross(t.c - t.a);
            if (normal.getLength() <= 0) {
                continue;
            }
            Vector3D centre = (t.a + t.b + t.c) * (1.0 / 3);
            size_t nearest = 0;
            for (size_t i = 0; i + 1 < wall.bottom.size(); ++i) {
                if ((wall.bottom[i] - centre).getLength() < (wall.bottom[nearest] - centre).getLength()) {
                    nearest = i;
                }
            }
            wall.winding = normal.dot(sideOf(wall, nearest, 0.5)) >= 0 ? 1 : -1;
            break;
        }
        walls.push_back(std::move(wall));
    }
    return walls;
}

double rulingDeviation(const SwarfWall& wall) {
    double worst = 0;
    for (size_t i = 0; i + 1 < wall.bottom.size(); ++i) {
        for (double t : {0.0, 0.25, 0.5, 0.75}) {
            auto [b, top] = rulingAt(wall, i, t);
            for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                Vector3D p = b + (top - b) * s;
                double nearest = HUGE_VAL;
                for (const Triangle& tri : wall.triangles) {
                    nearest = std::min(nearest, distanceToTriangle(p, tri));
                }
                worst = std::max(worst, nearest);
            }
        }
    }
    return worst;
}

std::vector<SwarfPosition> swarfPath(const SwarfWall& w, const SwarfParameters& p, const DropCutter* floor) {
    std::vector<SwarfPosition> out;
    if (w.bottom.size() < 2) {
        return out;
    }
    auto position = [&](size_t i, double t) {
        auto [b, top] = rulingAt(w, i, t);
        Vector3D up = (top - b).normalized();
        if (up.z < 0) {
            up = up * -1;
            b = top;
        }
        Vector3D facing = sideOf(w, i, t) * static_cast<double>(w.winding);
        if (p.leftNormals) {
            facing = facing * -1;
        }
        Vector3D side = p.normalSide ? facing : facing * -1;
        // The side across the ruling, so the flank lies on it.
        side = (side - up * side.dot(up)).normalized();
        SwarfPosition at{b + side * p.radius + up * p.axialOffset, up};
        if (floor) {
            // The end's lowest point: the ball's bottom, or the rim of the flat end.
            for (int round = 0; round < 3; ++round) {
                Vector3D down = Vector3D(0, 0, -1) - up * Vector3D(0, 0, -1).dot(up);
                Vector3D lowest =
                    p.ball ? at.tip + up * p.radius + Vector3D(0, 0, -p.radius)
                           : at.tip + (down.getLength() > 1e-9 ? down.normalized() * p.radius : Vector3D());
                double z = floor->getTipZ(lowest.x, lowest.y);
                if (z == kNoContact || lowest.z >= z - p.tolerance / 8 || up.z <= 1e-6) {
                    break;
                }
                at.tip = at.tip + up * ((z - lowest.z) / up.z);
            }
        }
        return at;
    };
    for (size_t i = 0; i + 1 < w.bottom.size(); ++i) {
        SwarfPosition a = position(i, 0), b = position(i, 1);
        int steps = 1;
        if (p.maxSegment > 0) {
            steps = std::max(steps, static_cast<int>(std::ceil((b.tip - a.tip).getLength() / p.maxSegment)));
        }
        if (p.maxAxisChange > 0) {
            double turn = std::acos(std::clamp(a.axis.dot(b.axis), -1.0, 1.0));
            steps = std::max(steps, static_cast<int>(std::ceil(turn / (p.maxAxisChange * kDegree))));
        }
        steps = std::min(steps, 100000);
        if (i == 0) {
            out.push_back(a);
        }
        for (int k = 1; k <= steps; ++k) {
            out.push_back(position(i, static_cast<double>(k) / steps));
        }
    }
    // Climb: the wall on the tool's right going along.
    Vector3D along = out.back().tip - out.front().tip;
    const SwarfPosition& first = out.front();
    Vector3D toWall = (w.bottom[0] - first.tip);
    toWall = toWall - first.axis * toWall.dot(first.axis);
    bool wallOnRight = along.cross(first.axis).dot(toWall) > 0;
    if (wallOnRight != p.climb) {
        std::reverse(out.begin(), out.end());
    }
    return out;
}

}  // namespace xqk::cam
