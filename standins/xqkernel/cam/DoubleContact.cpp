#include "standins/xqkernel/cam/DoubleContact.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"
#include "standins/xqkernel/cam/Parallel.h"

namespace xqk::cam {

namespace {

// Raster samples beyond which the spacing grows.
constexpr double kSampleLimit = 8e6;

struct Line {
    bool alongX;
    double across;
};

// A bucket grid of points for neighbour queries.
class PointGrid {
public:
    explicit PointGrid(double cell) : cell_(cell) {}
    void add(const Vector3D& p, size_t index) { cells_[key(p.x, p.y)].push_back(index); }
    template <class Visit>
    void near(const Vector3D& p, Visit&& visit) const {
        long i = cellOf(p.x), j = cellOf(p.y);
        for (long dj = -1; dj <= 1; ++dj) {
            for (long di = -1; di <= 1; ++di) {
                auto it = cells_.find(pack(i + di, j + dj));
                if (it != cells_.end()) {
                    for (size_t k : it->second) {
                        visit(k);
                    }
                }
            }
        }
    }

private:
    long cellOf(double v) const { return static_cast<long>(std::floor(v / cell_)); }
    static long long pack(long i, long j) { return (static_cast<long long>(i) << 32) ^ (j & 0xffffffffLL); }
    long long key(double x, double y) const { return pack(cellOf(x), cellOf(y)); }
    double cell_;
    std::unordered_map<long long, std::vector<size_t>> cells_;
};

// The triangles in buckets of an XY grid, for the contacts of one ball.
class TriangleGrid {
public:
    TriangleGrid(const std::vector<Triangle>& triangles, const Vector3D& lo, const Vector3D& hi, double cell)
        : lo_(lo), cell_(cell) {
        columns_ = std::max(1L, static_cast<long>(std::ceil((hi.x - lo.x) / cell)) + 1);
        rows_ = std::max(1L, static_cast<long>(std::ceil((hi.y - lo.y) / cell)) + 1);
        buckets_.resize(static_cast<size_t>(columns_ * rows_));
        for (size_t k = 0; k < triangles.size(); ++k) {
            const Triangle& t = triangles[k];
            if (!std::isfinite(t.a.x + t.a.y + t.b.x + t.b.y + t.c.x + t.c.y)) {
                continue;
            }
            long i0 = column(std::min({t.a.x, t.b.x, t.c.x})), i1 = column(std::max({t.a.x, t.b.x, t.c.x}));
            long j0 = row(std::min({t.a.y, t.b.y, t.c.y})), j1 = row(std::max({t.a.y, t.b.y, t.c.y}));
            for (long j = j0; j <= j1; ++j) {
                for (long i = i0; i <= i1; ++i) {
                    buckets_[static_cast<size_t>(j * columns_ + i)].push_back(static_cast<uint32_t>(k));
                }
            }
        }
    }
    // Each triangle whose bucket meets the box, once.
    std::vector<uint32_t> near(double x0, double y0, double x1, double y1) const {
        std::vector<uint32_t> found;
        for (long j = row(y0); j <= row(y1); ++j) {
            for (long i = column(x0); i <= column(x1); ++i) {
                const auto& bucket = buckets_[static_cast<size_t>(j * columns_ + i)];
                found.insert(found.end(), bucket.begin(), bucket.end());
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    long column(double x) const {
        return std::clamp(static_cast<long>(std::floor((x - lo_.x) / cell_)), 0L, columns_ - 1);
    }
    long row(double y) const {
        return std::clamp(static_cast<long>(std::floor((y - lo_.y) / cell_)), 0L, rows_ - 1);
    }
    Vector3D lo_;
    double cell_;
    long columns_ = 1;
    long rows_ = 1;
    std::vector<std::vector<uint32_t>> buckets_;
};

}  // namespace

Vector3D nearestOnTriangle(const Vector3D& p, const Vector3D& a, const Vector3D& b, const Vector3D& c) {
    // By the region of the triangle's plane the point projects into.
    Vector3D ab = b - a, ac = c - a, ap = p - a;
    double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) {
        return a;
    }
    Vector3D bp = p - b;
    double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) {
        return b;
    }
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        return a + ab * (d1 / (d1 - d3));
    }
    Vector3D cp = p - c;
    double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) {
        return c;
    }
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return a + ac * (d2 / (d2 - d6));
    }
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    double sum = va + vb + vc;
    if (!(std::fabs(sum) > 0)) {
        // No area: the nearest of the three edges.
        Vector3D best = a;
        for (auto [s, e] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
            Vector3D d = e - s;
            double l = d.getSquaredLength();
            double t = l > 0 ? std::clamp((p - s).dot(d) / l, 0.0, 1.0) : 0.0;
            Vector3D q = s + d * t;
            if ((q - p).getSquaredLength() < (best - p).getSquaredLength()) {
                best = q;
            }
        }
        return best;
    }
    return a + ab * (vb / sum) + ac * (vc / sum);
}

std::vector<std::vector<DoubleContact>> doubleContactChains(const MeshIndex& mesh,
                                                            const DoubleContactParameters& parameters,
                                                            const StopTest& stop) {
    const double radius = parameters.radius;
    const double tolerance = parameters.tolerance;
    if (!(radius > 0) || !(tolerance > 0)) {
        throw std::invalid_argument("The ball's radius and the tolerance must be positive");
    }
    std::vector<std::vector<DoubleContact>> chains;
    if (mesh.isEmpty()) {
        return chains;
    }
    // Chords between neighbouring positions round a curved corner stay within the tolerance.
    double spacing =
        parameters.spacing > 0 ? parameters.spacing : std::min(radius / 4, std::sqrt(2 * radius * tolerance));
    const Vector3D& lo = mesh.getMinimum();
    const Vector3D& hi = mesh.getMaximum();
    const double width = hi.x - lo.x + 2 * radius, depth = hi.y - lo.y + 2 * radius;
    while ((width / spacing) * (depth / spacing) * 2 > kSampleLimit) {
        spacing *= 1.5;
    }
    const double minimumCos = std::cos(parameters.minimumAngle * M_PI / 180);
    DropCutter ball(mesh, Cutter{radius, radius, 0, 0});
    // Buckets about as wide as the ball, fewer for a large part.
    double bucket = radius;
    while (((hi.x - lo.x) / bucket + 1) * ((hi.y - lo.y) / bucket + 1) > 4e6) {
        bucket *= 2;
    }
    const TriangleGrid triangles(mesh.getTriangles(), lo, hi, bucket);

    // A ball hanging over the part's open edge touches two of its edges; a
    // corner has the part below the ball's centre.
    DropCutter probe(mesh, Cutter{1e-6, 0, 0, 0});

    std::vector<Line> lines;
    for (double y = lo.y; y <= hi.y + spacing / 2; y += spacing) {
        lines.push_back({true, y});
    }
    for (double x = lo.x; x <= hi.x + spacing / 2; x += spacing) {
        lines.push_back({false, x});
    }

    // The two contacts of a ball centre farthest apart in direction where
    // the part turns concavely between them by the least angle; false when
    // no pair does. The ball must lie against a face at one of the two (the
    // face's plane within a small part of the tolerance of the ball), and at
    // each the part's faces are those meeting there; of them the one that
    // leans most towards the other contact tells how the part turns between
    // the two. A ball that rests only on convex edges (across a hole, in the
    // notch a grid leaves in a curved rim) touches no face; one that rests
    // on a face and on the rim of a tessellated curve beside it finds the
    // faces between hardly turning. Neither is a corner, though the
    // directions to the two contacts lie far apart.
    struct Touch {
        Vector3D point;
        Vector3D normal;  // of its face, towards the ball; zero for a face without area
    };
    auto contactsOf = [&](const Vector3D& centre, DoubleContact& out) {
        const double reach = radius + tolerance;
        std::vector<Touch> touching;
        for (uint32_t index :
             triangles.near(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach)) {
            const Triangle& t = mesh.getTriangles()[index];
            Vector3D q = nearestOnTriangle(centre, t.a, t.b, t.c);
            if ((q - centre).getLength() <= reach) {
                Vector3D n = (t.b - t.a).cross(t.c - t.a);
                double length = n.getLength();
                n = length > 0 ? n * (1 / length) : Vector3D();
                touching.push_back({q, n.dot(centre - q) < 0 ? -n : n});
            }
        }
        // The faces meeting at each contact (those whose nearest point is
        // the same), and whether the ball lies against one of them.
        const double same = tolerance / 1024;
        std::vector<std::vector<size_t>> meeting(touching.size());
        std::vector<bool> against(touching.size());
        for (size_t i = 0; i < touching.size(); ++i) {
            const Vector3D towards = centre - touching[i].point;
            const double distance = towards.getLength();
            for (size_t k = 0; k < touching.size(); ++k) {
                const Touch& other = touching[k];
                if (other.normal.getSquaredLength() > 0 &&
                    (other.point - touching[i].point).getLength() <= same) {
                    meeting[i].push_back(k);
                    against[i] = against[i] || distance - other.normal.dot(towards) <= tolerance / 8;
                }
            }
        }
        // The normal of the face at contact i that leans most towards `to`.
        auto leaning = [&](size_t i, const Vector3D& to) {
            Vector3D best = (centre - touching[i].point).normalized();
            double most = -HUGE_VAL;
            for (size_t k : meeting[i]) {
                double d = touching[k].normal.dot(to - touching[i].point);
                if (d > most) {
                    most = d;
                    best = touching[k].normal;
                }
            }
            return best;
        };
        double leastCos = minimumCos;
        bool found = false;
        for (size_t i = 0; i < touching.size(); ++i) {
            for (size_t j = i + 1; j < touching.size(); ++j) {
                const Vector3D &p = touching[i].point, &q = touching[j].point;
                double c = (p - centre).normalized().dot((q - centre).normalized());
                if (!(c < leastCos) || !(against[i] || against[j])) {
                    continue;
                }
                Vector3D m = leaning(i, q), n = leaning(j, p);
                if (m.dot(n) < minimumCos && (n - m).dot(q - p) < 0) {
                    leastCos = c;
                    out = {centre, p, q};
                    found = true;
                }
            }
        }
        if (!found) {
            return false;
        }
        // Neighbouring triangles of one face touch nearly as closely: each
        // contact is the nearest of those in about its direction.
        const double sameCos = std::cos(parameters.minimumAngle * M_PI / 180 / 2);
        for (Vector3D* contact : {&out.first, &out.second}) {
            Vector3D direction = (*contact - centre).normalized();
            for (const Touch& touch : touching) {
                const Vector3D& q = touch.point;
                if ((q - centre).normalized().dot(direction) >= sameCos &&
                    (q - centre).getLength() < (*contact - centre).getLength()) {
                    *contact = q;
                }
            }
        }
        return true;
    };

    std::mutex mutex;
    std::vector<DoubleContact> found;
    const double start = -radius;
    const bool finished = parallelFor(
        lines.size(),
        [&](size_t n) {
            const Line& line = lines[n];
            const double origin = (line.alongX ? lo.x : lo.y) + start;
            const size_t count = static_cast<size_t>(std::ceil(
                                     ((line.alongX ? hi.x - lo.x : hi.y - lo.y) + 2 * radius) / spacing)) +
                                 1;
            auto at = [&](double s) {
                return line.alongX ? std::pair{s, line.across} : std::pair{line.across, s};
            };
            auto tipAt = [&](double s) {
                auto [x, y] = at(s);
                return ball.getTipZ(x, y);
            };
            std::vector<double> tips(count);
            for (size_t i = 0; i < count; ++i) {
                tips[i] = tipAt(origin + static_cast<double>(i) * spacing);
            }
            // How far the section turns upwards about each interval, from the
            // slopes either side and its own (a jump onto a wall's top is in
            // the interval's own slope). Every interval that turns enough is
            // bisected; a position that does not touch twice is dropped.
            const double least = parameters.minimumAngle * M_PI / 180 / 2;
            std::vector<DoubleContact> local;
            for (size_t i = 1; i + 2 < count; ++i) {
                if (tips[i - 1] == kNoContact || tips[i] == kNoContact || tips[i + 1] == kNoContact ||
                    tips[i + 2] == kNoContact) {
                    continue;
                }
                double sl = std::atan((tips[i] - tips[i - 1]) / spacing);
                double sm = std::atan((tips[i + 1] - tips[i]) / spacing);
                double sr = std::atan((tips[i + 2] - tips[i + 1]) / spacing);
                if (!(std::max({sr - sl, sm - sl, sr - sm}) > least)) {
                    continue;
                }
                auto s = [&](size_t k) { return origin + static_cast<double>(k) * spacing; };
                // The crease lies in this interval: bisect by which side's line
                // the section follows. Each side's line is its tangent at the
                // bracket's end on that side (the slope over a small step
                // beside it), so that it follows a curved side ever more
                // closely as the bracket closes.
                const double step = tolerance / 16;
                double a = s(i), b = s(i + 1);
                double ta = tips[i], tb = tips[i + 1];
                auto slopeBefore = [&](double v, double t) {
                    double u = tipAt(v - step);
                    return u == kNoContact ? (tips[i] - tips[i - 1]) / spacing : (t - u) / step;
                };
                auto slopeAfter = [&](double v, double t) {
                    double u = tipAt(v + step);
                    return u == kNoContact ? (tips[i + 2] - tips[i + 1]) / spacing : (u - t) / step;
                };
                double leftSlope = slopeBefore(a, ta);
                double rightSlope = slopeAfter(b, tb);
                while (b - a > tolerance / 8) {
                    double m = (a + b) / 2;
                    double t = tipAt(m);
                    if (t == kNoContact) {
                        break;
                    }
                    if (std::fabs(t - (ta + leftSlope * (m - a))) <=
                        std::fabs(t - (tb + rightSlope * (m - b)))) {
                        a = m;
                        ta = t;
                        leftSlope = slopeBefore(a, ta);
                    } else {
                        b = m;
                        tb = t;
                        rightSlope = slopeAfter(b, tb);
                    }
                }
                double place = ta <= tb ? a : b;
                auto [x, y] = at(place);
                DoubleContact contact;
                if (probe.getTipZ(x, y) != kNoContact &&
                    contactsOf(Vector3D(x, y, std::min(ta, tb) + radius), contact)) {
                    local.push_back(contact);
                }
            }
            std::lock_guard lock(mutex);
            found.insert(found.end(), local.begin(), local.end());
        },
        stop);
    if (!finished) {
        return {};
    }

    // One position per place: the raster in X and in Y both cross oblique corners.
    std::sort(found.begin(), found.end(), [](const DoubleContact& a, const DoubleContact& b) {
        return a.centre.x != b.centre.x ? a.centre.x < b.centre.x : a.centre.y < b.centre.y;
    });
    std::vector<DoubleContact> points;
    {
        PointGrid grid(spacing);
        for (const DoubleContact& c : found) {
            bool near = false;
            grid.near(c.centre, [&](size_t k) {
                near = near || (points[k].centre - c.centre).getLength() < spacing / 4;
            });
            if (!near) {
                grid.add(c.centre, points.size());
                points.push_back(c);
            }
        }
    }

    // Chains: from each unvisited position, on to the nearest unvisited
    // neighbour ahead, first one way and then the other.
    const double link = spacing * 1.6;
    PointGrid grid(link);
    for (size_t k = 0; k < points.size(); ++k) {
        grid.add(points[k].centre, k);
    }
    std::vector<bool> visited(points.size(), false);
    auto walk = [&](size_t from, Vector3D heading) {
        std::vector<size_t> run;
        size_t at = from;
        for (;;) {
            size_t next = points.size();
            double best = link;
            grid.near(points[at].centre, [&](size_t k) {
                if (visited[k]) {
                    return;
                }
                Vector3D d = points[k].centre - points[at].centre;
                double l = d.getLength();
                if (l < best && (heading.getSquaredLength() == 0 || d.dot(heading) > 0)) {
                    best = l;
                    next = k;
                }
            });
            if (next == points.size()) {
                return run;
            }
            visited[next] = true;
            heading = points[next].centre - points[at].centre;
            run.push_back(next);
            at = next;
        }
    };
    for (size_t k = 0; k < points.size(); ++k) {
        if (visited[k]) {
            continue;
        }
        if (stop && stop()) {
            return {};
        }
        visited[k] = true;
        std::vector<size_t> ahead = walk(k, Vector3D());
        Vector3D back = ahead.empty() ? Vector3D() : points[k].centre - points[ahead.front()].centre;
        std::vector<size_t> behind = walk(k, back);
        std::vector<DoubleContact> chain;
        for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
            chain.push_back(points[*it]);
        }
        chain.push_back(points[k]);
        for (size_t i : ahead) {
            chain.push_back(points[i]);
        }
        // Contacts in a steady order along the chain.
        for (size_t i = 1; i < chain.size(); ++i) {
            const DoubleContact& p = chain[i - 1];
            DoubleContact& c = chain[i];
            if ((c.first - p.first).getLength() + (c.second - p.second).getLength() >
                (c.first - p.second).getLength() + (c.second - p.first).getLength()) {
                std::swap(c.first, c.second);
            }
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

}  // namespace xqk::cam
