#include "qor/mastercam/MastercamTriangulator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Registry.h"
#include "geometry/ColorToColorlessFacetStreamBinder.h"
#include "geometry/FacetStreamFilter.h"
#include "geometry/TriangleNormal.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/Selection.h"
#include "standins/mastercam/Surfaces.h"

namespace {

const Message SURFACE_FAILED = "Failed to triangulate surface %1. Please restart Mastercam.";
const Message SURFACE_INVALID = "Invalid triangulation for surface %1.";
const Message FACE_FAILED = "Failed to triangulate solid tag %1. Please restart Mastercam.";
const Message FACE_INVALID = "Invalid triangulation for solid tag %1.";

constexpr double kLargest = 1e12;

// The buffer of a run, counting the facets it hands on.
class CountingBuffer final : public BufferedColorFacetStream {
public:
    explicit CountingBuffer(ColorFacetStream* target) : BufferedColorFacetStream(target) {}
    bool passOn(const ColorFacet* facets, size_t count) override {
        handedOn += count;
        return BufferedColorFacetStream::passOn(facets, count);
    }
    size_t handedOn = 0;
};

// Keeps the triangles the solid modeller makes, in arrival order, in blocks
// that never move (a face may have millions of triangles).
class SolidTriangleStorage final : public mastercam::ISldPMTriangleStorage {
public:
    static constexpr size_t kBlock = 4096;

    bool AddTriangle(const mastercam::sld_triangle& triangle) override {
        if (count_ % kBlock == 0) {
            blocks_.push_back(std::make_unique<mastercam::sld_triangle[]>(kBlock));
        }
        blocks_.back()[count_ % kBlock] = triangle;
        ++count_;
        return true;
    }
    void CopyTriangles(std::vector<mastercam::sld_triangle>& out) const override {
        out.clear();
        for (const CornerSpan& span : spans()) {
            auto first = reinterpret_cast<const mastercam::sld_triangle*>(span.corners);
            out.insert(out.end(), first, first + span.count);
        }
    }
    size_t size() const { return count_; }
    // The triangles as runs of nine doubles a triangle.
    std::vector<CornerSpan> spans() const {
        std::vector<CornerSpan> result;
        for (size_t i = 0; i < blocks_.size(); ++i) {
            result.push_back({&blocks_[i][0].pt[0][0], std::min(kBlock, count_ - i * kBlock)});
        }
        return result;
    }

private:
    std::vector<std::unique_ptr<mastercam::sld_triangle[]>> blocks_;
    size_t count_ = 0;
};

// The preference "use solid triangulation", true when absent.
bool useSolidTriangulation() {
    Validified<bool> value = getSetting(Product::getRegistryKey() + u"\\options", u"use solid triangulation",
                                        Validified<bool>(true), RegistryKey::kDefaultView);
    return !value.isValid() || *value;
}

// Triangulates the items in order with progress after each; false at the
// first failure, or when the progress answers that the run is to stop.
template <class Item, class One, class Progress>
bool eachItem(const std::vector<Item>& items, One one, Progress progress) {
    for (const Item& item : items) {
        if (!one(item) || !progress()) {
            return false;
        }
    }
    return true;
}

bool isValidCoordinate(double v) { return std::isfinite(v) && std::fabs(v) <= kLargest; }

// Calls `take` with each corner of the span in order; the indexed and the plain
// forms are separate loops so that neither asks which it is per corner.
template <class Take>
void eachCorner(const CornerSpan& span, Take take) {
    const size_t n = 3 * span.count;
    if (span.indices != nullptr) {
        for (size_t i = 0; i < n; ++i) {
            take(span.corners + 3 * static_cast<size_t>(span.indices[i]));
        }
    } else {
        for (size_t i = 0; i < n; ++i) {
            take(span.corners + 3 * i);
        }
    }
}

// The box of the corners; the first span holds a triangle. A coordinate
// replaces a bound only when strictly beyond it, so the first of equal values
// (a 0 or a -0) stays and a NaN after the first corner is passed over.
BoundingBox3D cornerBox(const std::vector<CornerSpan>& spans) {
    const double* first = spans.front().corner(0);
    // x and y side by side in the lanes of a pair, z on its own.
    DoubleLanes low = {first[0], first[1]};
    DoubleLanes high = low;
    double lowZ = first[2], highZ = first[2];
    for (const CornerSpan& span : spans) {
        eachCorner(span, [&](const double* corner) {
            const DoubleLanes xy = {corner[0], corner[1]};
            const double z = corner[2];
            low = xy < low ? xy : low;
            high = xy > high ? xy : high;
            lowZ = z < lowZ ? z : lowZ;
            highZ = z > highZ ? z : highZ;
        });
    }
    return BoundingBox3D(Vector3D(low[0], low[1], lowZ), Vector3D(high[0], high[1], highZ));
}

// The run's transform as Matrix4x4::transform applies it, each coordinate
// summed in the same order, so a corner moves to the same doubles; two
// corners at once, one in each lane.
struct Placement {
    double m[12];

    explicit Placement(const Matrix4x4& transform) { std::copy(transform.m, transform.m + 12, m); }
    void apply(const double* a, const double* b, DoubleLanes out[3]) const {
        const DoubleLanes x = {a[0], b[0]}, y = {a[1], b[1]}, z = {a[2], b[2]};
        out[0] = m[0] * x + m[1] * y + m[2] * z + m[3];
        out[1] = m[4] * x + m[5] * y + m[6] * z + m[7];
        out[2] = m[8] * x + m[9] * y + m[10] * z + m[11];
    }
};

// The facet in `lane` of moved corners p (corner by corner, three
// coordinates each) and their unit normal; straight into the facet, float by
// float, without staging them in arrays.
void storeFacet(const DoubleLanes p[3][3], const DoubleLanes n[3], int lane, uint32_t color,
                ColorFacet& facet) {
    const float nx = static_cast<float>(n[0][lane]);
    const float ny = static_cast<float>(n[1][lane]);
    const float nz = static_cast<float>(n[2][lane]);
    facet.color = color;
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        FacetVertex& vertex = facet.facet.vertices[c];
        vertex.normal[0] = nx;
        vertex.normal[1] = ny;
        vertex.normal[2] = nz;
        vertex.position[0] = static_cast<float>(p[c][0][lane]);
        vertex.position[1] = static_cast<float>(p[c][1][lane]);
        vertex.position[2] = static_cast<float>(p[c][2][lane]);
    }
}

// Facets of `count` triangles of the span from `first` on, built into `out`
// two at a time (an odd last one beside a copy of itself); `flat` turns false
// when a moved corner is more than epsilon from h0.
template <bool Indexed>
void buildFacets(const CornerSpan& span, size_t first, size_t count, const Placement& place, uint32_t color,
                 double h0, double epsilon, bool& flat, ColorFacet* out) {
    auto corner = [&span](size_t i) {
        return span.corners + 3 * (Indexed ? static_cast<size_t>(span.indices[i]) : i);
    };
    // |z - h0| <= epsilon, as a pair of comparisons that the lanes can take.
    LaneMask level = {-1, -1};
    for (size_t i = 0; i < count; i += 2) {
        const size_t a = first + i;
        const size_t b = i + 1 < count ? a + 1 : a;
        DoubleLanes p[3][3];
#pragma GCC unroll 3
        for (size_t c = 0; c < 3; ++c) {
            place.apply(corner(3 * a + c), corner(3 * b + c), p[c]);
            const DoubleLanes d = p[c][2] - h0;
            level &= (d <= epsilon) & (d >= -epsilon);
        }
        DoubleLanes n[3];
        triangleCross(p[0], p[1], p[2], n);
        toUnitNormal(n);
        storeFacet(p, n, 0, color, out[i]);
        if (i + 1 < count) {
            storeFacet(p, n, 1, color, out[i + 1]);
        }
    }
    flat = flat && level[0] != 0 && level[1] != 0;
}

}  // namespace

MastercamTriangulator::MastercamTriangulator() = default;
MastercamTriangulator::~MastercamTriangulator() = default;

void MastercamTriangulator::reportError(const std::u16string&) {}
void MastercamTriangulator::reportCompletion(const BoundingBox3D&, uint32_t) {}
void MastercamTriangulator::finish() {}
void MastercamTriangulator::reportProgress(uint32_t, uint32_t) {}
bool MastercamTriangulator::isCancelled() { return false; }

int MastercamTriangulator::triangulate(FacetStream* stream) {
    if (stream == nullptr) {
        return 1;
    }
    ColorToColorlessFacetStreamBinder binder(stream);
    return triangulate(&binder);
}

int MastercamTriangulator::triangulate(ColorFacetStream* stream) {
    if (stream == nullptr) {
        return 1;
    }
    boundingBox_ = BoundingBox3D();
    boxSet_ = false;
    transform_ = secondTransform * firstTransform;
    const MasterCam::SurfaceCounts counts = MasterCam::countOperationSurfaces(operationId);
    CountingBuffer buffer(stream);
    buffer_ = &buffer;
    cancelled_ = false;
    bool done = buffer.begin() && (useSolidTriangulation() ? runFaceRoad() : runSurfaceRoad());
    buffer_ = nullptr;
    if (cancelled_) {
        return 2;
    }
    if (!done || !buffer.end()) {
        return 1;
    }
    if (!noCompletionReport) {
        reportCompletion(boundingBox_, counts.drive);
    }
    finish();
    return buffer.handedOn == 0 ? 1 : 0;
}

bool MastercamTriangulator::runSurfaceRoad() {
    std::vector<mastercam::ent> drive, check, driveSolids, checkSolids;
    mastercam::Geometry::collectOperationSurfaces(operationId, drive, check, driveSolids, checkSolids, false);
    drive.insert(drive.end(), driveSolids.begin(), driveSolids.end());
    check.insert(check.end(), checkSolids.begin(), checkSolids.end());
    const auto total = static_cast<uint32_t>(drive.size() + check.size());
    uint32_t done = 0;
    auto progress = [&] {
        reportProgress(++done, total);
        cancelled_ = isCancelled();
        return !cancelled_;
    };
    bool ok = true;
    for (bool isCheck : {false, true}) {
        if (ok && !(isCheck ? skipCheck : skipDrive)) {
            ok = eachItem(
                isCheck ? check : drive,
                [&](const mastercam::ent& r) { return triangulateSurface(&r, isCheck); }, progress);
        }
    }
    // The temporary files and the selection are the host's: left clean on every way out.
    mastercam::sld_close_chain_temp_file();
    mastercam::sld_close_surf_temp_file();
    mastercam::Geometry::clearAllSelection();
    return ok;
}

bool MastercamTriangulator::runFaceRoad() {
    std::vector<mastercam::ent> driveEntities, checkEntities;
    std::vector<int32_t> driveFaces, checkFaces;
    mastercam::Geometry::collectOperationGeometry(operationId, driveEntities, checkEntities, driveFaces,
                                                  checkFaces);
    const auto total = static_cast<uint32_t>(driveEntities.size() + checkEntities.size() + driveFaces.size() +
                                             checkFaces.size());
    uint32_t done = 0;
    auto progress = [&] {
        reportProgress(++done, total);
        cancelled_ = isCancelled();
        return !cancelled_;
    };
    bool ok = true;
    for (bool isCheck : {false, true}) {
        if (ok && !(isCheck ? skipCheck : skipDrive)) {
            ok = eachItem(
                     isCheck ? checkFaces : driveFaces,
                     [&](int32_t tag) { return triangulateSolidFace(tag, isCheck); }, progress) &&
                 eachItem(
                     isCheck ? checkEntities : driveEntities,
                     [&](const mastercam::ent& r) { return triangulateSurface(&r, isCheck); }, progress);
        }
    }
    mastercam::Geometry::clearAllSelection();
    return ok;
}

bool MastercamTriangulator::triangulateSurface(const mastercam::ent* record, bool check) {
    if (record == nullptr || record->id != mastercam::SURF_ID || buffer_ == nullptr) {
        return false;
    }
    mastercam::init_poly_space(0);
    const int32_t* indices = nullptr;
    const double* points = nullptr;
    int32_t pointCount = 0;
    const int count = mastercam::generate_surf_triangles(record, tolerance, &indices, &points, &pointCount);
    if (count < 0) {
        reportError(format(getMessageText(SURFACE_FAILED), record->number));
        return false;
    }
    if (count == 0) {
        ++emptyCount;
        return true;
    }
    const size_t indexCount = 3 * static_cast<size_t>(count);
    int32_t lowest = indices[0], highest = indices[0];
    for (size_t i = 1; i < indexCount; ++i) {
        lowest = std::min(lowest, indices[i]);
        highest = std::max(highest, indices[i]);
    }
    if (highest == -1) {
        return false;
    }
    // Indices outside the points are a broken answer of the host, not a surface.
    if (lowest < 0 || highest >= pointCount) {
        reportError(format(getMessageText(SURFACE_INVALID), record->number));
        return false;
    }
    // The corners are read through the indices where the host keeps them, and
    // the host's copy is given back once they are taken: a surface of millions
    // of triangles is not held twice more while the toolpath is computed.
    const std::vector<CornerSpan> spans = {{points, static_cast<size_t>(count), indices}};
    const bool taken = takeBox(cornerBox(spans), format(getMessageText(SURFACE_INVALID), record->number)) &&
                       addTriangles(spans, check);
    mastercam::init_poly_space(0);
    return taken;
}

bool MastercamTriangulator::triangulateSurface(const mastercam::ent* record, bool check, uint32_t& done,
                                               uint32_t total) {
    const bool result = triangulateSurface(record, check);
    reportProgress(++done, total);
    return result;
}

bool MastercamTriangulator::triangulateSolidFace(int32_t tag, bool check, uint32_t& done, uint32_t total) {
    const bool result = triangulateSolidFace(tag, check);
    reportProgress(++done, total);
    return result;
}

bool MastercamTriangulator::triangulateSolidFace(int32_t tag, bool check) {
    if (buffer_ == nullptr) {
        return false;
    }
    SolidTriangleStorage storage;
    if (!mastercam::PsGenerateTriangles({tag}, tolerance, nullptr, &storage)) {
        reportError(format(getMessageText(FACE_FAILED), tag));
        return false;
    }
    if (storage.size() == 0) {
        ++emptyCount;
        return true;
    }
    const std::vector<CornerSpan> spans = storage.spans();
    return takeBox(cornerBox(spans), format(getMessageText(FACE_INVALID), tag)) && addTriangles(spans, check);
}

bool MastercamTriangulator::takeBox(const BoundingBox3D& box, const std::u16string& invalidMessage) {
    for (int i = 0; i < 3; ++i) {
        if (!isValidCoordinate(box.minimum[i]) || !isValidCoordinate(box.maximum[i])) {
            reportError(invalidMessage);
            return false;
        }
    }
    if (boxSet_) {
        boundingBox_.extend(box);
    } else {
        boundingBox_ = box;
        boxSet_ = true;
    }
    return true;
}

bool MastercamTriangulator::addTriangles(const std::vector<CornerSpan>& spans, bool check) {
    const double epsilon = tolerance * 0.001;
    const Placement place(transform_);
    const double* first = spans.front().corner(0);
    const double h0 = transform_.transform(Vector3D(first[0], first[1], first[2])).z;
    const uint32_t color = check ? 0 : 1;
    bool flat = true;
    // The facets are built in the buffer's free room and handed on with it.
    for (const CornerSpan& span : spans) {
        for (size_t t = 0; t < span.count;) {
            size_t free = 0;
            ColorFacet* room = buffer_->room(free);
            const size_t n = std::min(free, span.count - t);
            if (span.indices != nullptr) {
                buildFacets<true>(span, t, n, place, color, h0, epsilon, flat, room);
            } else {
                buildFacets<false>(span, t, n, place, color, h0, epsilon, flat, room);
            }
            t += n;
            if (!buffer_->commit(n)) {
                return false;
            }
        }
    }
    if (flat && std::none_of(zLevels.begin(), zLevels.end(),
                             [&](double level) { return std::fabs(level - h0) <= epsilon; })) {
        zLevels.push_back(h0);
    }
    return true;
}
