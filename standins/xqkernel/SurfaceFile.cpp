/*
 * Reads one STL file into corners and measures their box on the way to the result. The reader
 * pushes blocks of facets into a collector, which appends them to a local vector; a final pass
 * over that vector checks each corner and widens the box. The corners move into the result last,
 * so a failure at any earlier step leaves them null with a message in its place.
 */
#include "standins/xqkernel/SurfaceFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "geometry/ASCIISTLReader.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/FacetStream.h"
#include "geometry/STLFile.h"

namespace xqk {

namespace {

// Keeps every facet's three positions as they are.
class TriangleCollector final : public FacetStream {
public:
    explicit TriangleCollector(std::vector<Vector3F>& corners) : corners_(corners) {}
    ~TriangleCollector() = default;

    bool begin() override { return true; }
    // The announced count only saves reallocations. An unknown count, or one of 2^28 facets or
    // more, reserves nothing, so a wrong count in a file cannot demand a huge block up front.
    bool setFacetCount(size_t count) override {
        if (count != kUnknownFacetCount && count < (size_t{1} << 28))
            corners_.reserve(corners_.size() + 3 * count);
        return true;
    }
    bool addFacets(const Facet* facets, size_t count) override {
        // Grown once per block of facets and then written in place.
        const size_t at = corners_.size();
        corners_.resize(at + 3 * count);
        Vector3F* out = corners_.data() + at;
        for (size_t i = 0; i < count; ++i)
            for (const FacetVertex& v : facets[i].vertices)
                *out++ = Vector3F(v.position[0], v.position[1], v.position[2]);
        return true;
    }
    bool end() override { return true; }

private:
    std::vector<Vector3F>& corners_;
};

}  // namespace

LoadedSurface readSurfaceFile(const std::u16string& path) {
    LoadedSurface result;
    std::vector<Vector3F> corners;
    TriangleCollector collector(corners);
    bool read = false;
    try {
        read = readSTLFile(collector, path);
    } catch (const Exception& e) {
        // Facets collected before the failure stay in the local vector and go with it; the caller
        // gets no partial surface.
        result.error = toUTF8(e.getMessage());
        if (result.error.empty())
            result.error = "the file could not be read";
        return result;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    if (!read) {
        // A binary file of the right length was refused for a coordinate.
        result.error = !isASCIISTL(path) && isCompleteBinarySTL(path)
                           ? "the file holds a coordinate that is not a finite number or lies beyond 1e30"
                           : "the file is not a complete STL file";
        return result;
    }
    // Of equal bounds (0 and -0) the first stays, as in Surface::getFiniteBox.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Starting from reversed infinities lets the first corner set both bounds. A file read without
    // facets keeps them reversed and yields an empty, non-null vector.
    float lx = kInfinity, ly = kInfinity, lz = kInfinity, hx = -kInfinity, hy = -kInfinity, hz = -kInfinity;
    for (const Vector3F& v : corners) {
        // std::min and std::max would pass over a NaN here without a trace, while Surface takes a
        // given box only with corners that are all finite.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            result.error = "the file holds a coordinate that is not a number";
            return result;
        }
        lx = std::min(lx, v.x), ly = std::min(ly, v.y), lz = std::min(lz, v.z);
        hx = std::max(hx, v.x), hy = std::max(hy, v.y), hz = std::max(hz, v.z);
    }
    result.minimum = Vector3F(lx, ly, lz);
    result.maximum = Vector3F(hx, hy, hz);
    result.corners = std::make_shared<const std::vector<Vector3F>>(std::move(corners));
    return result;
}

}  // namespace xqk
