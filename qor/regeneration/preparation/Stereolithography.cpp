// The operation's drive or check surfaces as a binary STL file in tool-plane
// millimetres, for the kernel.

#include <algorithm>
#include <exception>

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Files.h"
#include "base/system/Process.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/FacetStreamFilter.h"
#include "geometry/Matrix4x4.h"
#include "geometry/Unit.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/FacetBoundingBox.h"
#include "qor/regeneration/preparation/MCXTriangulator.h"
#include "qor/regeneration/preparation/OperatingColorFacetStream.h"
#include "qor/regeneration/preparation/ToolPlaneTransform.h"

namespace {

constexpr Message GENERATING("Generating stereolithography...");
constexpr Message EMPTY_SURFACES("%1 surface(s) did not generate any triangles.");
constexpr Message GENERATED("Generated stereolithography (%1).");
constexpr Message EXPORT_FAILED("Failed to export stereolithography.");
constexpr Message EXPORT_FAILED_BECAUSE("Failed to export stereolithography: %1");

// Progress state while a file is written.
constexpr int32_t STATE_STEREOLITHOGRAPHY = 3;

double millimetreFactor() { return getUnitFactor(MasterCam::getUnit(), UNIT_MILLIMETERS); }

// The file's size as a text; 0 when it cannot be read.
std::u16string sizeText(const std::u16string& file) {
    const auto [size, error] = getFileSize(file);
    return toByteCountText(error == 0 ? static_cast<int64_t>(size) : 0);
}

}  // namespace

void Regenerate::generateStereolithography(const std::u16string& file, double tolerance,
                                           bool driveSurfacesOnly, bool checkSurfacesOnly) {
    // The check file is the kernel's obstacle only: it has no place in the
    // part file's record, and an operation without check surfaces needs none.
    const bool partFile = !checkSurfacesOnly;
    // Leaves before any state, status or file is touched, so a missing check file is no error
    // here.
    if (checkSurfacesOnly && !mastercam::Geometry::hasCheckSurfaces(operationId)) {
        return;
    }
    PartFileCache* cache = PartFileCache::getInstance();
    OperationCacheEntry entry(operationId);
    // For a check file the entry remains the local one made above and is never stored.
    if (partFile && cache != nullptr) {
        entry = cache->getEntry(operationId);
        // An operation id of 0 marks an operation the cache has no entry for. A new entry is then
        // stored at once, before the export has any result.
        if (entry.operationId == 0) {
            entry = OperationCacheEntry(operationId);
            cache->storeEntry(entry);
        }
    }
    flags.streamState = STATE_STEREOLITHOGRAPHY;
    // The results are cleared in the local entry only. The cache receives them through storeEntry
    // below, once the export has succeeded.
    entry.stlTolerance = 0;
    entry.partStamp = FileStamp();
    entry.flatZLevels.clear();
    entry.stlBox = BoundingBox3D();

    KernelStatus status;
    status.lines[0] = getMessageText(GENERATING);
    status.lines[1] = status.lines[0];
    status.lines[2] = file;
    setStatus(status);

    ProcessAffinityScope oneProcessor(false);
    // Starts as a failure, so that an exception thrown before triangulate returns is reported like
    // an error code.
    int code = 1;
    BoundingBox3D box;
    uint32_t emptyCount = 0;
    std::u16string failure;  // the writer's reason (a full disk, say)
    try {
        MCXTriangulator triangulator(this, file);
        triangulator.tolerance = tolerance;
        const Matrix4x4 plane = getToolPlaneTransform(parameters);
        const double f = millimetreFactor();
        // Splits the plane transform into its rotation and its translation, which sits in elements
        // 3, 7 and 11, because only the translation has to be scaled to millimetres.
        Matrix4x4 rotation = plane;
        rotation.m[3] = rotation.m[7] = rotation.m[11] = 0;
        triangulator.firstTransform = Matrix4x4::scaling(f);
        // With the plane mapping p to R*p + t, scaling first and then applying this gives R*(f*p)
        // + f*t, which is the plane position in millimetres. In an inch document f is 25.4, so a
        // translation of 2 becomes 50.8. Without the factor on the translation the part would be
        // rotated correctly but sit in the wrong place.
        triangulator.secondTransform = Matrix4x4::translation(plane.column3() * f) * rotation;
        // With both flags false neither kind of surface is skipped, and the file holds drive and
        // check surfaces together.
        triangulator.skipCheck = driveSurfacesOnly;
        triangulator.skipDrive = checkSurfacesOnly;

        BinarySTLWriter writer(file);
        // The identity leaves the measured box in the frame of the facets as written, that is in
        // tool-plane millimetres.
        FacetBoundingBox measured(Matrix4x4::identity());
        // The facets pass through the measuring stage into the writer. Both targets are held by
        // plain pointers, so they are declared first and outlive the stage.
        OperatingColorFacetStream<FacetBoundingBox> measuring(&writer, &measured);
        code = triangulator.triangulate(&measuring);
        // Copied out while the writer still exists. If triangulate throws, this line is not
        // reached, the text stays empty and the message without a reason is used.
        failure = writer.getFailureText();
        box = measured.getBox();
        if (partFile) {
            preparation.flatZLevels = triangulator.zLevels;
            // Sorted ascending here, before the levels are copied into the cache entry below.
            std::sort(preparation.flatZLevels.begin(), preparation.flatZLevels.end());
        }
        emptyCount = triangulator.emptyCount;
    } catch (const Exception&) {
        code = 1;
    } catch (const std::exception&) {
        code = 1;
    }
    // Surfaces without triangles only cause a warning. The export can still succeed with the
    // remaining ones.
    if (emptyCount != 0) {
        addWarningMessage(formatMessage(EMPTY_SURFACES, emptyCount));
    }
    // A return code of 0 is not enough: the file must also begin with an STL header. On failure
    // neither the cache entry nor the regeneration's own copy receives new results.
    if (code != 0 || !hasSTLHeader(file)) {
        addErrorMessage(failure.empty() ? getMessageText(EXPORT_FAILED)
                                        : formatMessage(EXPORT_FAILED_BECAUSE, failure));
        return;
    }
    if (partFile) {
        entry.stlTolerance = tolerance;
        // The stamp is that of the part file, not of the STL file just written. Together with the
        // tolerance it records what the STL was made from.
        entry.partStamp = FileStamp(paths.partPath);
        entry.flatZLevels = preparation.flatZLevels;
        entry.stlBox = box;
        if (cache != nullptr) {
            cache->storeEntry(entry);
        }
        // The regeneration's own copy is what the run stores at its end.
        operationCache.stlTolerance = entry.stlTolerance;
        operationCache.partStamp = entry.partStamp;
        operationCache.flatZLevels = entry.flatZLevels;
        operationCache.stlBox = entry.stlBox;
    }
    addInformationMessage(formatMessage(GENERATED, sizeText(file)), 0);
}

// The simpler export: drive surfaces only, scaled to millimetres but without the tool-plane
// transform, and with no cache entry, flat levels or box recorded. An exception and a non-zero
// code end in the same error message.
void Regenerate::generateStereolithography(const std::u16string& file, double tolerance) {
    ProcessAffinityScope oneProcessor(false);
    int code = 1;
    try {
        MCXTriangulator triangulator(this, file);
        triangulator.tolerance = tolerance;
        triangulator.firstTransform = Matrix4x4::scaling(millimetreFactor());
        triangulator.skipCheck = true;
        BinarySTLWriter writer(file);
        // The cast passes the writer as a colour facet stream, the same kind of target the
        // measuring stage is in the other export.
        code = triangulator.triangulate(static_cast<ColorFacetStream*>(&writer));
        if (triangulator.emptyCount != 0) {
            addWarningMessage(formatMessage(EMPTY_SURFACES, triangulator.emptyCount));
        }
    } catch (const Exception&) {
        code = 1;
    } catch (const std::exception&) {
        code = 1;
    }
    if (code != 0 || !hasSTLHeader(file)) {
        addErrorMessage(getMessageText(EXPORT_FAILED));
    }
}
