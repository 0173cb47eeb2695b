// The kernel's part (an STL file of either form, as a user may name one): any
// file gives whole triangles or a refusal with a reason; over the triangles it
// gives, the drop-cutter's index answers what every triangle tried in turn
// answers (within rounding of the cutter's size), for a ball, a bull nose and
// a flat end mill sized to the part, at the part's corners, middle and points
// the input picks.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "base/CodePage.h"
#include "fuzz/FuzzSupport.h"
#include "standins/xqkernel/SurfaceFile.h"
#include "standins/xqkernel/cam/DropCutter.h"
#include "standins/xqkernel/cam/MeshIndex.h"

namespace {

// The brute force tries every triangle at every point: a bound keeps a run short.
constexpr size_t kMostTriangles = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string path = fromUTF8(fuzz::writeScratchFile("part.stl", fuzz::text(data, size)));
    const xqk::LoadedSurface loaded = xqk::readSurfaceFile(path);
    if (loaded.corners == nullptr) {
        fuzz::check(!loaded.error.empty(), "a refusal without a reason");
        return 0;
    }
    const std::vector<Vector3F>& corners = *loaded.corners;
    fuzz::check(corners.size() % 3 == 0, "a triangle is not whole");
    if (corners.empty() || corners.size() / 3 > kMostTriangles) {
        return 0;
    }
    std::vector<xqk::cam::Triangle> triangles;
    for (size_t k = 0; k < corners.size(); k += 3) {
        triangles.push_back(
            {corners[k].toVector3D(), corners[k + 1].toVector3D(), corners[k + 2].toVector3D()});
    }
    // Sized to the part: a quarter of its widest side, or 1 for a part of no width.
    Vector3D low = triangles[0].a, high = low;
    for (const xqk::cam::Triangle& t : triangles) {
        low = Vector3D::minimum(low, Vector3D::minimum(Vector3D::minimum(t.a, t.b), t.c));
        high = Vector3D::maximum(high, Vector3D::maximum(Vector3D::maximum(t.a, t.b), t.c));
    }
    double radius = std::max(high.x - low.x, high.y - low.y) / 4;
    if (!(radius > 0) || !std::isfinite(radius)) {
        radius = 1;
    }
    std::vector<double> xs{low.x, high.x, (low.x + high.x) / 2}, ys{low.y, high.y, (low.y + high.y) / 2};
    // Points the input picks: its last bytes as fractions of the part's box.
    for (size_t k = 0; k + 2 <= std::min<size_t>(size, 8); k += 2) {
        xs.push_back(low.x + (high.x - low.x) * data[size - 1 - k] / 255.0);
        ys.push_back(low.y + (high.y - low.y) * data[size - 2 - k] / 255.0);
    }
    const xqk::cam::Cutter cutters[] = {
        {radius, radius, 0, 0}, {radius, radius / 3, 0, 0}, {radius, 0, 0, 0}};
    const xqk::cam::MeshIndex index(std::span<const Vector3F>(corners), {}, radius);
    for (const xqk::cam::Cutter& cutter : cutters) {
        const xqk::cam::DropCutter drop(index, cutter);
        for (const double x : xs) {
            for (const double y : ys) {
                const double found = drop.getTipZ(x, y);
                if (found == xqk::cam::dropCutterBruteForce(triangles, cutter, x, y)) {
                    continue;
                }
                // A piece on the rim (within rounding) may touch or not, and a
                // cutter's height changes fast there: the answer lies between
                // those of the same cutter a little smaller and a little larger
                // (a larger one holds the smaller one: its tip is no lower).
                auto scaled = [&](double s) {
                    return xqk::cam::Cutter{cutter.radius * s, cutter.cornerRadius * s, 0, 0};
                };
                const double lower = xqk::cam::dropCutterBruteForce(triangles, scaled(1 - 1e-9), x, y);
                const double upper = xqk::cam::dropCutterBruteForce(triangles, scaled(1 + 1e-9), x, y);
                const double room =
                    1e-9 * (1 + radius +
                            std::max({std::fabs(low.x), std::fabs(high.x), std::fabs(low.y),
                                      std::fabs(high.y), std::fabs(low.z), std::fabs(high.z)}));
                fuzz::check(found >= lower - room && found <= upper + room,
                            "the index's contact lies outside every triangle's tried in turn");
            }
        }
    }
    return 0;
}
