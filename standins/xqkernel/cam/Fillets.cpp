#include "standins/xqkernel/cam/Fillets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

// A cutter this thin finds the height of the surface itself.
constexpr double kProbeRadius = 1e-6;

}  // namespace

std::vector<Triangle> filletSurfaces(const MeshIndex& mesh, const Cutter& cutter, double tolerance,
                                     const StopTest& stop, size_t nodeLimit) {
    if (!(cutter.radius > 0) || !(tolerance > 0)) {
        throw std::invalid_argument("The fillet cutter's radius and the tolerance must be positive");
    }
    std::vector<Triangle> triangles;
    if (mesh.isEmpty()) {
        return triangles;
    }
    const double radius = cutter.radius;
    const double corner = std::clamp(cutter.cornerRadius, 0.0, radius);
    const double flat = radius - corner;
    const Vector3D& low = mesh.getMinimum();
    const Vector3D& high = mesh.getMaximum();
    // Between two tool positions the swept surface stands too high by at most
    // what the corner rises over one spacing: keep that within the tolerance.
    double spacing = radius / 8;
    if (corner > 0) {
        spacing = std::min(spacing, std::sqrt(2 * corner * tolerance));
    }
    auto count = [&](double extent) { return static_cast<size_t>(std::ceil(extent / spacing)) + 1; };
    while (count(high.x - low.x) * count(high.y - low.y) > nodeLimit) {
        spacing *= 1.5;
    }
    const size_t columns = count(high.x - low.x);
    const size_t rows = count(high.y - low.y);
    auto x = [&](size_t i) { return low.x + static_cast<double>(i) * spacing; };
    auto y = [&](size_t j) { return low.y + static_cast<double>(j) * spacing; };

    // The part's height at the nodes.
    DropCutter probe(mesh, Cutter{kProbeRadius, 0, 0, 0});
    std::vector<double> part(columns * rows);
    if (!parallelFor(
            rows,
            [&](size_t j) {
                for (size_t i = 0; i < columns; ++i) {
                    part[j * columns + i] = probe.getTipZ(x(i), y(j));
                }
            },
            stop)) {
        return triangles;
    }

    // The part closed by the tool: the tool's tip height over each node, from
    // the part's heights within its radius, then the lowest its underside
    // reaches over each node from every tip within its radius. Both from the
    // same samples, so that a wall between two nodes is one wall to both and
    // the closing never stands below the part.
    const auto reach = static_cast<long>(std::floor(radius / spacing));
    auto underside = [&](double distance) {
        if (distance <= flat) {
            return 0.0;
        }
        double d = distance - flat;
        return corner - std::sqrt(std::max(corner * corner - d * d, 0.0));
    };
    std::vector<double> offsets;
    std::vector<std::pair<long, long>> steps;
    for (long dj = -reach; dj <= reach; ++dj) {
        for (long di = -reach; di <= reach; ++di) {
            double distance = std::hypot(static_cast<double>(di), static_cast<double>(dj)) * spacing;
            if (distance <= radius) {
                steps.emplace_back(di, dj);
                offsets.push_back(underside(distance));
            }
        }
    }
    auto sweep = [&](const std::vector<double>& from, std::vector<double>& to, bool up) {
        return parallelFor(
            rows,
            [&](size_t j) {
                for (size_t i = 0; i < columns; ++i) {
                    double best = up ? kNoContact : std::numeric_limits<double>::infinity();
                    for (size_t k = 0; k < steps.size(); ++k) {
                        long p = static_cast<long>(i) + steps[k].first;
                        long q = static_cast<long>(j) + steps[k].second;
                        if (p < 0 || q < 0 || p >= static_cast<long>(columns) ||
                            q >= static_cast<long>(rows)) {
                            continue;
                        }
                        double z = from[static_cast<size_t>(q) * columns + static_cast<size_t>(p)];
                        if (z == kNoContact) {
                            continue;
                        }
                        best = up ? std::max(best, z - offsets[k]) : std::min(best, z + offsets[k]);
                    }
                    to[j * columns + i] = std::isfinite(best) ? best : kNoContact;
                }
            },
            stop);
    };
    std::vector<double> tip(columns * rows);
    std::vector<double> swept(columns * rows);
    if (!sweep(part, tip, true) || !sweep(tip, swept, false)) {
        return triangles;
    }

    auto inFillet = [&](size_t i, size_t j) {
        size_t n = j * columns + i;
        return swept[n] != kNoContact && part[n] != kNoContact && swept[n] - part[n] > tolerance;
    };
    auto corner3 = [&](size_t i, size_t j) { return Vector3D(x(i), y(j), swept[j * columns + i]); };
    for (size_t j = 0; j + 1 < rows; ++j) {
        for (size_t i = 0; i + 1 < columns; ++i) {
            if (inFillet(i, j) && inFillet(i + 1, j) && inFillet(i + 1, j + 1) && inFillet(i, j + 1)) {
                triangles.push_back({corner3(i, j), corner3(i + 1, j), corner3(i + 1, j + 1)});
                triangles.push_back({corner3(i, j), corner3(i + 1, j + 1), corner3(i, j + 1)});
            }
        }
    }
    return triangles;
}

}  // namespace xqk::cam
