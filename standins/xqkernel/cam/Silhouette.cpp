/*
 * Projects the triangles onto the XY plane, rounds their corners to an integer grid and unites
 * them with Clipper into the rings of the covered region. Triangles are collected into batches,
 * each batch is united, and the results are merged two by two until one set of paths is left.
 * Those paths go back to model units and, with a closing radius, are grown and shrunk again by the
 * same amount.
 */
#include "standins/xqkernel/cam/Silhouette.h"

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <stdexcept>

#include "standins/xqkernel/cam/MeshIndex.h"

namespace xqk::cam {

namespace {

// Clipper's coordinates stay well inside its 62-bit range.
constexpr double kGridLimit = 4.0e18;
// Triangles united at a time; the batches are then united pairwise.
constexpr size_t kBatch = 4096;

// The direction of a path counts here: a hole from an earlier union cancels the ring around it,
// while a triangle of another batch lying over that hole fills it again.
ClipperLib::Paths unite(const ClipperLib::Paths& paths) {
    ClipperLib::Paths out;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

}  // namespace

std::vector<Ring> silhouette(const std::vector<Triangle>& triangles, double tolerance, double closingRadius) {
    if (!(tolerance > 0) || !std::isfinite(tolerance)) {
        throw std::invalid_argument("The silhouette tolerance must be positive.");
    }
    // With a tolerance of 0.01 the scale is 6400, so an x of 1.5 becomes grid column 9600.
    const double scale = 64.0 / tolerance;
    auto grid = [&](const Vector3D& p) {
        double x = p.x * scale, y = p.y * scale;
        // The test is negated so that a NaN coordinate, which fails both comparisons, ends in the
        // throw as well.
        if (!(std::fabs(x) < kGridLimit && std::fabs(y) < kGridLimit)) {
            throw std::out_of_range("A triangle lies too far out for the silhouette grid.");
        }
        return ClipperLib::IntPoint(std::llround(x), std::llround(y));
    };
    std::vector<ClipperLib::Paths> batches;
    ClipperLib::Paths batch;
    for (const Triangle& t : triangles) {
        ClipperLib::Path path{grid(t.a), grid(t.b), grid(t.c)};
        // Every projected triangle counts as covered, whichever way it faces.
        if (!ClipperLib::Orientation(path)) {
            ClipperLib::ReversePath(path);
        }
        if (ClipperLib::Area(path) == 0) {
            continue;  // seen edge-on: the triangles round it cover its edges
        }
        batch.push_back(std::move(path));
        if (batch.size() == kBatch) {
            batches.push_back(unite(batch));
            batch.clear();
        }
    }
    if (!batch.empty()) {
        batches.push_back(unite(batch));
    }
    while (batches.size() > 1) {
        std::vector<ClipperLib::Paths> next;
        // Pairs keep the inputs of each union small; an odd batch moves up unchanged, so 5 batches
        // become 3, then 2, then 1.
        for (size_t k = 0; k < batches.size(); k += 2) {
            if (k + 1 == batches.size()) {
                next.push_back(std::move(batches[k]));
                continue;
            }
            ClipperLib::Paths both = std::move(batches[k]);
            both.insert(both.end(), batches[k + 1].begin(), batches[k + 1].end());
            next.push_back(unite(both));
        }
        batches = std::move(next);
    }
    std::vector<Ring> rings;
    if (batches.empty()) {
        return rings;
    }
    for (const ClipperLib::Path& path : batches.front()) {
        Ring ring;
        ring.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path) {
            ring.emplace_back(static_cast<double>(p.X) / scale, static_cast<double>(p.Y) / scale);
        }
        rings.push_back(std::move(ring));
    }
    if (closingRadius > 0) {
        Offsetting offsetting(tolerance);
        // Growing comes first, so that facing edges merge across a gap before the outline is drawn
        // back. The other order would erase thin parts instead.
        rings = offsetting.offset(offsetting.offset(rings, closingRadius), -closingRadius);
    }
    return rings;
}

}  // namespace xqk::cam
