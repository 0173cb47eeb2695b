/*
 * Lets mesh code run against memory instead of files: input is pulled from one double, output is
 * pushed into another, and facets end up in a sink that keeps them for inspection. Tests steer the
 * doubles through public fields or constructor arguments, set before the run to force a refusal, a
 * short transfer or a failed flush, and read the recorded state back afterwards. The builders
 * supply facets with known coordinates, which samePositions can then compare bit for bit.
 */
#pragma once
// Doubles for the mesh tests: a facet sink that records every call, byte
// streams in memory (the output can be made seekable or not), and builders.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/InputStream.h"
#include "base/OutputStream.h"
#include "geometry/FacetStream.h"

namespace facettest {

class RecordingSink final : public FacetStream {
public:
    bool begin() override {
        calls.push_back("begin");
        return beginResult;
    }
    bool setFacetCount(size_t count) override {
        calls.push_back("count " + std::to_string(count));
        return true;
    }
    bool addFacets(const Facet* added, size_t count) override {
        calls.push_back("add " + std::to_string(count));
        batches.push_back(count);
        facets.insert(facets.end(), added, added + count);
        // The batch is stored before the answer is given, so a refused batch still appears in
        // facets and batches. At least one batch is recorded by now, so the default failAtBatch of
        // 0 never matches.
        return int(batches.size()) != failAtBatch;
    }
    bool progress(double fraction) override {
        // Kept out of calls, so a test of the call order does not depend on how often progress is
        // reported.
        progressReports.push_back(fraction);
        return true;
    }
    bool setBoundingBox(const BoundingBox3D& b) override {
        calls.push_back("box");
        box = b;
        return true;
    }
    bool end() override {
        calls.push_back("end");
        ++ends;
        return endResult;
    }

    bool beginResult = true;
    bool endResult = true;
    int failAtBatch = 0;  // the 1-based addFacets call that answers false
    std::vector<std::string> calls;
    std::vector<size_t> batches;
    std::vector<Facet> facets;
    std::vector<double> progressReports;
    // Stays at this value until setBoundingBox is called, which lets a test see that no box
    // arrived.
    BoundingBox3D box{Vector3D(-7, -7, -7)};
    int ends = 0;
};

// Bytes in memory, written at the position (seekable) or appended.
class MemoryOutput : public OutputStream {
public:
    explicit MemoryOutput(bool seekable = true) : seekable_(seekable) {}

    bool isOpen() override { return true; }
    bool isSeekable() override { return seekable_; }
    int64_t seek(int64_t offset, int origin) override {
        if (!seekable_) {
            return OutputStream::seek(offset, origin);
        }
        int64_t base = origin == kSeekCurrent ? int64_t(position)
                       : origin == kSeekEnd   ? int64_t(bytes.size())
                                              : 0;
        // A position past the end is accepted here; bytes grows only when something is written
        // there.
        position = size_t(base + offset);
        return int64_t(position);
    }
    size_t write(const void* data, size_t size) override {
        size = std::min(size, accept);
        // Only the part beyond the end enlarges the buffer: with 84 bytes and position 80, writing
        // 4 bytes overwrites in place, while writing 6 grows it to 86. A gap left by a seek is
        // filled with zero bytes.
        if (position + size > bytes.size()) {
            bytes.resize(position + size);
        }
        std::memcpy(bytes.data() + position, data, size);
        position += size;
        return size;
    }
    void flush() override {
        // Counted before the throw, so failed flushes are included.
        ++flushes;
        if (failFlush) {
            throwException(IOException(u"flush failed", 112));
        }
    }

    std::string bytes;
    size_t position = 0;
    size_t accept = SIZE_MAX;
    int flushes = 0;
    bool failFlush = false;

private:
    bool seekable_;
};

// Bytes in memory handed out at most `chunk` at a time; 0 at the end.
class MemoryInput : public InputStream {
public:
    explicit MemoryInput(std::string content, size_t chunk = SIZE_MAX, bool knownSize = true)
        : content(std::move(content)), chunk(chunk), knownSize(knownSize) {}

    void close() override {}
    bool isOpen() override { return true; }
    size_t read(void* buffer, size_t size) override {
        // With 10 bytes and a chunk of 4, successive large reads return 4, 4, 2 and then 0. Since
        // n never exceeds what remains, the subtraction cannot wrap.
        size_t n = std::min({size, chunk, content.size() - position});
        std::memcpy(buffer, content.data() + position, n);
        position += n;
        return n;
    }
    uint64_t getSize() override { return knownSize ? content.size() : 0; }

    std::string content;
    size_t chunk;
    bool knownSize;
    size_t position = 0;
};

inline Facet makeFacet(const float p0[3], const float p1[3], const float p2[3], float normal = 0) {
    const float n[3] = {normal, normal, normal};
    Facet facet;
    facet.set(n, p0, p1, p2);
    return facet;
}

inline Facet makeFacet(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2,
                       float z2) {
    const float p0[3] = {x0, y0, z0}, p1[3] = {x1, y1, z1}, p2[3] = {x2, y2, z2};
    return makeFacet(p0, p1, p2);
}

// A mesh of `count` facets with varied, exactly representable positions.
inline std::vector<Facet> makeMesh(size_t count) {
    std::vector<Facet> mesh;
    mesh.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Facet 100 starts at (0.75, 2.5, 12.5). z grows with i, so facets stay distinct although
        // x and y repeat.
        float x = float(i % 97) * 0.25f, y = float(i % 13) - 6.5f, z = float(i) * 0.125f;
        mesh.push_back(makeFacet(x, y, z, x + 1.5f, y, z, x, y + 2.0f, z + 0.5f));
    }
    return mesh;
}

inline bool samePositions(const Facet& a, const Facet& b) {
    for (int v = 0; v < 3; ++v) {
        // Compares bits rather than values: 0 and -0 differ, and identical NaNs match. Normals are
        // not looked at.
        if (std::memcmp(a.vertices[v].position, b.vertices[v].position, sizeof(a.vertices[v].position)) !=
            0) {
            return false;
        }
    }
    return true;
}

}  // namespace facettest
