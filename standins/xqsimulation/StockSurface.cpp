#include "standins/xqsimulation/StockSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace xqs {

namespace {

// Heights this close to the bottom are taken as the bottom, so that no wall
// is a sliver once written in single precision.
constexpr double kSnap = 1e-4;

struct Point {
    double x, y, z;
};

// Appends p q r, turned so that its normal points along `outwards`.
void appendFacing(const Point& p, const Point& q, const Point& r, const Point& outwards,
                  std::vector<double>& out) {
    const double u[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
    const double v[3] = {r.x - p.x, r.y - p.y, r.z - p.z};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const bool turned = n[0] * outwards.x + n[1] * outwards.y + n[2] * outwards.z < 0;
    const Point& second = turned ? r : q;
    const Point& third = turned ? q : r;
    out.insert(out.end(), {p.x, p.y, p.z, second.x, second.y, second.z, third.x, third.y, third.z});
}

}  // namespace

StockSurface::StockSurface(const HeightMap& map, double tolerance)
    : frame_(map.getFrame()), tolerance_(tolerance) {
    while (side_ < frame_.columns || side_ < frame_.rows)
        side_ *= 2;
    const size_t count = static_cast<size_t>(frame_.columns + 1) * (frame_.rows + 1);
    heights_.assign(count, static_cast<float>(frame_.bottom));
    errors_.assign(count, 0.0f);
    onSides_.assign(2 * static_cast<size_t>(frame_.columns + 1) + 2 * static_cast<size_t>(frame_.rows + 1),
                    0);
    auto heightAt = [&](int i, int j) {
        const float h = map.at(i, j);
        return h > frame_.bottom ? static_cast<double>(h) : frame_.bottom;
    };
    for (int y = 0; y <= frame_.rows; ++y) {
        for (int x = 0; x <= frame_.columns; ++x) {
            double sum = 0;
            int cells = 0;
            for (int j = std::max(0, y - 1); j <= std::min(frame_.rows - 1, y); ++j) {
                for (int i = std::max(0, x - 1); i <= std::min(frame_.columns - 1, x); ++i) {
                    sum += heightAt(i, j);
                    ++cells;
                }
            }
            double h = sum / cells;
            heights_[index({x, y})] = static_cast<float>(h - frame_.bottom < kSnap ? frame_.bottom : h);
        }
    }
}

size_t StockSurface::sideIndex(Corner c) const {
    const auto columns = static_cast<size_t>(frame_.columns + 1);
    const auto rows = static_cast<size_t>(frame_.rows + 1);
    if (c.y == 0 || c.y == frame_.rows)
        return (c.y == 0 ? 0 : columns) + static_cast<size_t>(c.x);
    return 2 * columns + (c.x == 0 ? 0 : rows) + static_cast<size_t>(c.y);
}

StockSurface::Place StockSurface::placeOf(Corner a, Corner b, Corner c) const {
    const int loX = std::min({a.x, b.x, c.x}), hiX = std::max({a.x, b.x, c.x});
    const int loY = std::min({a.y, b.y, c.y}), hiY = std::max({a.y, b.y, c.y});
    if (loX >= frame_.columns || loY >= frame_.rows)
        return Place::kOutside;
    return hiX <= frame_.columns && hiY <= frame_.rows ? Place::kInside : Place::kAcross;
}

bool StockSurface::stopped(const std::atomic<bool>& stop) {
    return (++visits_ & 0xfff) == 0 && stop.load(std::memory_order_relaxed);
}

void StockSurface::measure(Corner a, Corner b, Corner c, bool inside) {
    const Place place = inside ? Place::kInside : placeOf(a, b, c);
    if (place == Place::kOutside)
        return;
    const Corner m = middle(a, b);
    if (place == Place::kAcross) {
        // Triangles across the box's sides are split down to the cells (a
        // middle beyond the grid reads as split without being kept).
        if (inGrid(m))
            errors_[index(m)] = std::numeric_limits<float>::infinity();
        return;
    }
    float& error = errors_[index(m)];
    float e = std::fabs((heights_[index(a)] + heights_[index(b)]) / 2 - heights_[index(m)]);
    if (hasChildren(c, m))
        e = std::max({e, errors_[index(middle(c, a))], errors_[index(middle(b, c))]});
    error = std::max(error, e);
}

bool StockSurface::measureLevel(int depth, const std::atomic<bool>& stop) {
    // The triangles of one level tile squares of a side `s`: on the even
    // levels two halves of each square share one diagonal, the one through
    // the centre of the square of twice the side it lies in; on the odd
    // levels four quarters meet at each square's centre, each on one side.
    // Squares that begin beyond the grid hold only triangles outside it.
    const int s = side_ >> (depth / 2), h = s / 2;
    for (int y = 0; y < frame_.rows; y += s) {
        for (int x = 0; x < frame_.columns; x += s) {
            if (stopped(stop))
                return false;
            const Corner low{x, y}, right{x + s, y}, high{x + s, y + s}, left{x, y + s};
            // A square within the grid holds only triangles inside it.
            const bool inside = x + s <= frame_.columns && y + s <= frame_.rows;
            if (depth % 2 == 0) {
                if ((x / s + y / s) % 2 == 0) {
                    measure(low, high, right, inside);
                    measure(high, low, left, inside);
                } else {
                    measure(right, left, high, inside);
                    measure(left, right, low, inside);
                }
            } else {
                const Corner centre{x + h, y + h};
                measure(low, right, centre, inside);
                measure(right, high, centre, inside);
                measure(high, left, centre, inside);
                measure(left, low, centre, inside);
            }
        }
    }
    return true;
}

template <class Visit>
bool StockSurface::emit(Corner a, Corner b, Corner c, const std::atomic<bool>& stop, Visit& visit) {
    if (stopped(stop))
        return false;
    if (placeOf(a, b, c) == Place::kOutside)
        return true;
    const Corner m = middle(a, b);
    if (hasChildren(a, c) && splits(m))
        return emit(c, a, m, stop, visit) && emit(b, c, m, stop, visit);
    // A triangle left whole lies inside the grid: one across its sides
    // always has children.
    for (Corner k : {a, b, c})
        if (k.x == 0 || k.y == 0 || k.x == frame_.columns || k.y == frame_.rows)
            onSides_[sideIndex(k)] = 1;
    visit(a, b, c);
    return true;
}

bool StockSurface::append(std::vector<double>& triangles, const std::atomic<bool>& stop) {
    const Corner roots[2][3] = {{{0, 0}, {side_, side_}, {side_, 0}}, {{side_, side_}, {0, 0}, {0, side_}}};
    // Level by level from the finest, so that every error a triangle takes
    // from its children is complete: both triangles that share an edge add
    // to the error at its middle.
    int levels = 0;
    for (int s = side_; s > 1; s /= 2)
        levels += 2;
    for (int depth = levels - 1; depth >= 0; --depth) {
        if (!measureLevel(depth, stop))
            return false;
    }
    // From here on only whether each middle splits matters: a bit, not a float.
    split_.resize(errors_.size());
    for (size_t i = 0; i < errors_.size(); ++i)
        split_[i] = errors_[i] > tolerance_;
    errors_ = std::vector<float>();
    // Counted first, so that the triangles take their room once: the stock
    // of a large grid is the biggest thing a run holds.
    size_t count = 0;
    auto countTriangle = [&](Corner, Corner, Corner) { ++count; };
    for (const auto& root : roots) {
        if (!emit(root[0], root[1], root[2], stop, countTriangle))
            return false;
    }
    // Each marked corner on the sides starts at most three triangles.
    count += 3 * static_cast<size_t>(std::count(onSides_.begin(), onSides_.end(), 1));
    triangles.reserve(triangles.size() + 9 * count);
    auto point = [&](Corner k) {
        return Point{frame_.x0 + k.x * frame_.dx, frame_.y0 + k.y * frame_.dy, heights_[index(k)]};
    };
    auto appendTriangle = [&](Corner a, Corner b, Corner c) {
        appendFacing(point(a), point(b), point(c), {0, 0, 1}, triangles);
    };
    for (const auto& root : roots) {
        if (!emit(root[0], root[1], root[2], stop, appendTriangle))
            return false;
    }
    appendSides(triangles);
    return true;
}

void StockSurface::appendSides(std::vector<double>& out) const {
    // The corners the top uses on the box's sides, once round anticlockwise
    // seen from above.
    std::vector<Corner> ring;
    const int nx = frame_.columns, ny = frame_.rows;
    auto marked = [this](Corner k) { return onSides_[sideIndex(k)] != 0; };
    for (int x = 0; x < nx; ++x)
        if (marked({x, 0}))
            ring.push_back({x, 0});
    for (int y = 0; y < ny; ++y)
        if (marked({nx, y}))
            ring.push_back({nx, y});
    for (int x = nx; x > 0; --x)
        if (marked({x, ny}))
            ring.push_back({x, ny});
    for (int y = ny; y > 0; --y)
        if (marked({0, y}))
            ring.push_back({0, y});
    const double bottom = frame_.bottom;
    auto at = [&](Corner k, double z) {
        return Point{frame_.x0 + k.x * frame_.dx, frame_.y0 + k.y * frame_.dy, z};
    };
    const Point centre{frame_.x0 + nx * frame_.dx / 2, frame_.y0 + ny * frame_.dy / 2, bottom};
    for (size_t k = 0; k < ring.size(); ++k) {
        const Corner p = ring[k], q = ring[(k + 1) % ring.size()];
        const Point outwards{static_cast<double>(q.y - p.y), static_cast<double>(p.x - q.x), 0};
        const Point lowP = at(p, bottom), lowQ = at(q, bottom);
        const Point topP = at(p, heights_[index(p)]), topQ = at(q, heights_[index(q)]);
        // A top corner on the bottom leaves out the triangle it would flatten.
        if (topQ.z > bottom)
            appendFacing(lowP, lowQ, topQ, outwards, out);
        if (topP.z > bottom)
            appendFacing(lowP, topQ, topP, outwards, out);
        appendFacing(centre, lowP, lowQ, {0, 0, -1}, out);
    }
}

}  // namespace xqs
