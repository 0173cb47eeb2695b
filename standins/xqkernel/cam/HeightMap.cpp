#include "standins/xqkernel/cam/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>

#include "geometry/Math.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

double length(const Vector2D& v) { return std::hypot(v.x, v.y); }

// Pinned loop points closer than this to the level set need no further work.
constexpr double kPinFraction = 1.0 / 8;
// Midpoints are checked this many halvings deep.
constexpr int kRefineDepth = 6;

}  // namespace

HeightMap::HeightMap(const DropCutter& cutter, double tolerance, const StopTest& stop, size_t nodeLimit)
    : cutter_(cutter), tolerance_(tolerance) {
    if (!(tolerance > 0) || !std::isfinite(tolerance)) {
        throw std::invalid_argument("The tolerance must be positive.");
    }
    const MeshIndex& mesh = cutter.getMesh();
    reach_ = cutter.getReach();
    floor_ = mesh.getMinimum().z - reach_ - 1;
    lowest_ = highest_ = floor_;
    if (mesh.isEmpty()) {
        return;
    }
    // A chord of length up to spacing * sqrt(2) on a loop of radius >= reach
    // sags by at most spacing^2 / (4 reach).
    spacing_ = std::clamp(std::sqrt(2 * reach_ * tolerance), tolerance, std::max(reach_ / 2, tolerance));
    double margin = reach_ + 2 * spacing_;
    double width = mesh.getMaximum().x - mesh.getMinimum().x + 2 * margin;
    double height = mesh.getMaximum().y - mesh.getMinimum().y + 2 * margin;
    double limit = static_cast<double>(std::max<size_t>(nodeLimit, 16));
    if ((width / spacing_ + 2) * (height / spacing_ + 2) > limit) {
        spacing_ = std::max(spacing_, std::sqrt(width * height / limit) * 1.05);
        margin = reach_ + 2 * spacing_;
        width = mesh.getMaximum().x - mesh.getMinimum().x + 2 * margin;
        height = mesh.getMaximum().y - mesh.getMinimum().y + 2 * margin;
    }
    if (!std::isfinite(width * height / (spacing_ * spacing_))) {
        throw std::invalid_argument("The part and the cutter are too large for the height grid.");
    }
    x0_ = mesh.getMinimum().x - margin;
    y0_ = mesh.getMinimum().y - margin;
    columns_ = static_cast<size_t>(std::ceil(width / spacing_)) + 1;
    rows_ = static_cast<size_t>(std::ceil(height / spacing_)) + 1;
    heights_.assign(columns_ * rows_, floor_);
    complete_ = parallelFor(
        rows_,
        [&](size_t j) {
            for (size_t i = 0; i < columns_; ++i) {
                heights_[j * columns_ + i] = heightAt(at(static_cast<int>(i), static_cast<int>(j)));
            }
        },
        stop);
    bool any = false;
    for (double h : heights_) {
        if (h > floor_) {
            lowest_ = any ? std::min(lowest_, h) : h;
            highest_ = any ? std::max(highest_, h) : h;
            any = true;
        }
    }
}

double HeightMap::heightAt(double x, double y) const {
    double z = cutter_.getTipZ(x, y);
    return z == kNoContact ? floor_ : z;
}

Ring HeightMap::getBox() const {
    double x1 = x0_ + spacing_ * static_cast<double>(columns_ ? columns_ - 1 : 0);
    double y1 = y0_ + spacing_ * static_cast<double>(rows_ ? rows_ - 1 : 0);
    return {Vector2D(x0_, y0_), Vector2D(x1, y0_), Vector2D(x1, y1), Vector2D(x0_, y1)};
}

Vector2D HeightMap::crossing(Vector2D high, Vector2D low, double z) const {
    double limit = tolerance_ * kPinFraction;
    for (int k = 0; k < 60 && length(high - low) > limit; ++k) {
        Vector2D m = (high + low) * 0.5;
        (heightAt(m) > z ? high : low) = m;
    }
    return low;  // never above the level: the tool there does not touch the part
}

bool HeightMap::nearestRaised(const Vector2D& m, const Vector2D& n, double span, double z,
                              Vector2D& found) const {
    constexpr int kDirections = 8;  // a half turn to either side of n
    constexpr int kSteps = 8;
    for (int s = 1; s <= kSteps; ++s) {
        const double r = span * s / kSteps;
        for (int k = 0; k <= 2 * kDirections; ++k) {
            // From n out to either side in turn.
            const double a = (k % 2 == 0 ? 1 : -1) * ((k + 1) / 2) * Math::getPi() / kDirections;
            const Vector2D d(n.x * std::cos(a) - n.y * std::sin(a), n.x * std::sin(a) + n.y * std::cos(a));
            if (heightAt(m + d * r) > z) {
                found = m + d * r;
                return true;
            }
        }
    }
    return false;
}

void HeightMap::refine(std::vector<Vector2D>& loop, double z) const {
    std::vector<Vector2D> out;
    out.reserve(loop.size());
    double near = tolerance_ / 2;
    // Checks the middle of a-b, whose raised side is on the left, and pins it
    // on the level set when it strays by more than half the tolerance.
    auto check = [&](auto&& self, const Vector2D& a, const Vector2D& b, int depth) -> void {
        Vector2D d = b - a;
        double l = length(d);
        if (l <= tolerance_ || depth >= kRefineDepth) {
            return;
        }
        Vector2D n(-d.y / l, d.x / l);
        Vector2D m = (a + b) * 0.5;
        if (heightAt(m + n * near) > z && heightAt(m - n * near) <= z) {
            return;
        }
        double span = std::max(spacing_, l);
        Vector2D high = m + n * span, low = m - n * span;
        if (!(heightAt(high) > z) || heightAt(low) > z) {
            // No single crossing across the chord: a crease of the part
            // notches the level set there. Where the middle is below the
            // level the nearest raised point about it gives the crossing.
            if (heightAt(m) > z || !nearestRaised(m, n, span, z, high)) {
                return;
            }
            low = m;
        }
        Vector2D c = crossing(high, low, z);
        self(self, a, c, depth + 1);
        out.push_back(c);
        self(self, c, b, depth + 1);
    };
    for (size_t k = 0; k < loop.size(); ++k) {
        out.push_back(loop[k]);
        check(check, loop[k], loop[(k + 1) % loop.size()], 0);
    }
    loop = std::move(out);
}

std::vector<Ring> HeightMap::levelLoops(double z) const {
    std::vector<Ring> loops;
    if (columns_ < 2 || rows_ < 2) {
        return loops;
    }
    // Heights within a hair of the level count as on the low side, so that a
    // flat face at the level is not raised.
    z += tolerance_ * 1e-3;
    const size_t columns = columns_;
    auto raised = [&](size_t i, size_t j) { return heights_[j * columns + i] > z; };
    auto horizontal = [&](size_t i, size_t j) { return 2 * (static_cast<uint64_t>(j) * columns + i); };
    auto vertical = [&](size_t i, size_t j) { return 2 * (static_cast<uint64_t>(j) * columns + i) + 1; };
    // Each crossed edge of a cell to the edge where its segment leaves the cell.
    std::unordered_map<uint64_t, uint64_t> next;
    for (size_t j = 0; j + 1 < rows_; ++j) {
        for (size_t i = 0; i + 1 < columns; ++i) {
            bool c[4] = {raised(i, j), raised(i + 1, j), raised(i + 1, j + 1), raised(i, j + 1)};
            if (c[0] == c[1] && c[1] == c[2] && c[2] == c[3]) {
                continue;
            }
            // Edge k runs from corner k to corner k + 1, counter-clockwise.
            uint64_t edge[4] = {horizontal(i, j), vertical(i + 1, j), horizontal(i, j + 1), vertical(i, j)};
            bool saddle = c[0] == c[2] && c[1] == c[3];
            bool joined = false;
            if (saddle) {
                Vector2D centre =
                    at(static_cast<int>(i), static_cast<int>(j)) + Vector2D(spacing_ / 2, spacing_ / 2);
                joined = heightAt(centre) > z;
            }
            for (int k = 0; k < 4; ++k) {
                if (!c[k] || c[(k + 1) % 4]) {
                    continue;  // not where the segment enters
                }
                // The leaving edge: the next one round (saddle joined through the
                // centre) or the previous one (saddle split, or any other cell).
                int out = -1;
                if (saddle) {
                    out = joined ? (k + 1) % 4 : (k + 3) % 4;
                } else {
                    for (int m = 1; m < 4; ++m) {
                        int e = (k + m) % 4;
                        if (!c[e] && c[(e + 1) % 4]) {
                            out = e;
                        }
                    }
                }
                next[edge[k]] = edge[out];
            }
        }
    }
    auto point = [&](uint64_t id) {
        uint64_t cell = id / 2;
        size_t i = static_cast<size_t>(cell % columns), j = static_cast<size_t>(cell / columns);
        size_t i2 = id % 2 ? i : i + 1, j2 = id % 2 ? j + 1 : j;
        Vector2D a = at(static_cast<int>(i), static_cast<int>(j));
        Vector2D b = at(static_cast<int>(i2), static_cast<int>(j2));
        return raised(i, j) ? crossing(a, b, z) : crossing(b, a, z);
    };
    std::unordered_map<uint64_t, bool> done;
    for (const auto& [start, unused] : next) {
        if (done.count(start)) {
            continue;
        }
        Ring loop;
        uint64_t edge = start;
        while (!done.count(edge)) {
            done[edge] = true;
            Vector2D p = point(edge);
            if (loop.empty() || length(p - loop.back()) > tolerance_ * kPinFraction / 2) {
                loop.push_back(p);
            }
            auto it = next.find(edge);
            if (it == next.end()) {
                break;
            }
            edge = it->second;
        }
        if (loop.size() > 1 && length(loop.front() - loop.back()) <= tolerance_ * kPinFraction / 2) {
            loop.pop_back();
        }
        if (loop.size() >= 3) {
            refine(loop, z);
            loops.push_back(std::move(loop));
        }
    }
    // A stable order whatever the hash map did: by lowest point.
    std::sort(loops.begin(), loops.end(), [](const Ring& a, const Ring& b) {
        auto key = [](const Ring& r) {
            return *std::min_element(r.begin(), r.end(), [](const Vector2D& p, const Vector2D& q) {
                return p.x < q.x || (p.x == q.x && p.y < q.y);
            });
        };
        Vector2D ka = key(a), kb = key(b);
        return ka.x < kb.x || (ka.x == kb.x && ka.y < kb.y);
    });
    return loops;
}

double HeightMap::highestAlong(const Vector2D& a, const Vector2D& b) const {
    double l = length(b - a);
    double step = std::max(std::min(spacing_, reach_ / 4), tolerance_);
    int count = std::max(1, static_cast<int>(std::ceil(l / step)));
    double best = floor_;
    for (int k = 0; k <= count; ++k) {
        best = std::max(best, heightAt(a + (b - a) * (static_cast<double>(k) / count)));
    }
    return best;
}

double HeightMap::highestInside(const Ring& ring) const {
    double best = floor_;
    if (ring.size() < 3 || columns_ < 1 || rows_ < 1) {
        return best;
    }
    double y0 = HUGE_VAL, y1 = -HUGE_VAL;
    for (const Vector2D& p : ring) {
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const auto lastRow = static_cast<double>(rows_ - 1), lastColumn = static_cast<double>(columns_ - 1);
    const int j0 = static_cast<int>(std::clamp(std::ceil((y0 - y0_) / spacing_), 0.0, lastRow));
    const int j1 = static_cast<int>(std::clamp(std::floor((y1 - y0_) / spacing_), 0.0, lastRow));
    std::vector<double> crossings;
    // Row by row, the nodes between pairs of the ring's crossings of the row.
    for (int j = j0; j <= j1; ++j) {
        const double y = y0_ + j * spacing_;
        crossings.clear();
        for (size_t k = 0; k < ring.size(); ++k) {
            const Vector2D& a = ring[k];
            const Vector2D& b = ring[(k + 1) % ring.size()];
            if ((a.y <= y) != (b.y <= y)) {
                crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int i0 =
                static_cast<int>(std::clamp(std::ceil((crossings[k] - x0_) / spacing_), 0.0, lastColumn + 1));
            const int i1 = static_cast<int>(
                std::clamp(std::floor((crossings[k + 1] - x0_) / spacing_), -1.0, lastColumn));
            for (int i = i0; i <= i1; ++i) {
                best = std::max(best, node(i, j));
            }
        }
    }
    return best;
}

double HeightMap::gridHeight(const Vector2D& p) const {
    double u = (p.x - x0_) / spacing_, v = (p.y - y0_) / spacing_;
    if (!(u >= 0 && v >= 0 && u <= static_cast<double>(columns_ - 1) &&
          v <= static_cast<double>(rows_ - 1))) {
        return floor_;
    }
    int i = std::min(static_cast<int>(u), static_cast<int>(columns_) - 2);
    int j = std::min(static_cast<int>(v), static_cast<int>(rows_) - 2);
    double fu = u - i, fv = v - j;
    return (node(i, j) * (1 - fu) + node(i + 1, j) * fu) * (1 - fv) +
           (node(i, j + 1) * (1 - fu) + node(i + 1, j + 1) * fu) * fv;
}

Vector3D HeightMap::climb(const Vector2D& from, const Vector2D& direction, double z,
                          double maxDistance) const {
    double start = heightAt(from);
    if (start > z) {
        return Vector3D(from.x, from.y, start);
    }
    if (columns_ < 2 || rows_ < 2) {
        return Vector3D(from.x, from.y, start);
    }
    // March on the grid's heights, which cost nothing, then settle on the
    // exact drop-cutter.
    double step = spacing_ / 2;
    double limit = std::min(spacing_ * static_cast<double>(columns_ + rows_), maxDistance);
    Vector2D low = from, best = from;
    double bestHeight = start;
    for (double s = step; s <= limit; s += step) {
        Vector2D at = from + direction * s;
        double h = gridHeight(at);
        if (h < start - tolerance_) {
            break;  // the part falls away: it does not reach z on this side
        }
        if (h <= z) {
            low = at;
            if (h > bestHeight) {
                best = at, bestHeight = h;
            }
            continue;
        }
        double exact = heightAt(at);
        if (exact > z) {
            if (heightAt(low) > z) {
                low = from;
            }
            Vector2D c = crossing(at, low, z);
            return Vector3D(c.x, c.y, z);
        }
        low = at;
        if (exact > bestHeight) {
            best = at, bestHeight = exact;
        }
    }
    return Vector3D(best.x, best.y, heightAt(best));
}

}  // namespace xqk::cam
