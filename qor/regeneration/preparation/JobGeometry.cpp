// The file and chain steps of preparing a job's geometry: the STL paths, the
// geometry flags, the input checks, the part and check STL (or the user's
// own STL copied into the work plane, or the part STL of an earlier run
// reused) and the chains.

#include <cmath>
#include <string>

#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "geometry/ASCIISTLReader.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/Matrix4x4.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ToolPlaneTransform.h"

namespace {

constexpr Message NO_GEOMETRY("Geometry has not been selected.");
constexpr Message IGNORING_ASSOCIATED(
    "Ignoring associated geometry due to explicitly selected stereolithography source.");
constexpr Message USING_EXTERNAL("Using external stereolithography %1 (%2).");
constexpr Message EXTERNAL_INVALID("External stereolithography is not valid.");
constexpr Message REUSING("Reusing existing stereolithography %1 (%2).");
constexpr Message COARSE_HOST_DEVIATION(
    "The curve chordal deviation and maximum surface deviation should be set to %1 or lower in the Mastercam "
    "configuration.");

// Two STL tolerances closer than this are the same.
constexpr double kToleranceMatch = 1e-9;

}  // namespace

bool Regenerate::canReusePartStl(double tolerance) const {
    if (!parameters.contains(ParameterID::SURFACES_MODIFIED) ||
        parameters.get<bool>(ParameterID::SURFACES_MODIFIED) || !Options::options().getReuseStl()) {
        return false;
    }
    const PartFileCache* cache = PartFileCache::getInstance();
    if (cache == nullptr) {
        return false;
    }
    const OperationCacheEntry entry = cache->getEntry(operationId);
    return std::fabs(tolerance - entry.stlTolerance) < kToleranceMatch &&
           entry.partStamp.matches(paths.partPath) && hasSTLHeader(paths.partPath);
}

void Regenerate::writeJobGeometry() {
    const int strategy = parameters.get<int>(ParameterID::STRATEGY);
    const bool external = parameters.getInteger(ParameterID::GEOMETRY_STL_POLICY) == Parameters::STL_EXTERNAL;
    const std::u16string id = toText(operationId);

    // 2D strategies but adaptive clearing keep their STL paths as they are.
    if (!Strategy::isCurveBased(static_cast<Strategy::Type>(strategy)) ||
        strategy == Strategy::ADAPTIVE_CLEARING_2D) {
        if (external) {
            paths.partPath = parameters.get<std::u16string>(ParameterID::GEOMETRY_SOURCE_URL);
            if (pathExists(paths.partPath)) {
                const std::u16string target = combinePath(paths.intermediateFolder, u"part" + id + u".stl");
                if (transformSTL(paths.partPath, target, getToolPlaneTransform(parameters))) {
                    paths.partPath = target;
                } else {
                    // A file that reads as no STL never reaches the kernel.
                    addErrorMessage(getMessageText(EXTERNAL_INVALID));
                    refresh();
                }
            }
        } else {
            paths.partPath = combinePath(paths.intermediateFolder, u"part" + id + u".stl");
            paths.checkPath = combinePath(paths.intermediateFolder, u"check" + id + u".stl");
        }
    }

    const MasterCam::SurfaceCounts counts = MasterCam::countOperationSurfaces(operationId);
    preparation.geometryFlags[GEOMETRY_ASSOCIATED] = mastercam::Geometry::hasSurfaceAssociations(operationId);
    preparation.geometryFlags[SURFACES_REQUIRED] =
        Strategy::requiresSurfaces(static_cast<Strategy::Type>(strategy));
    preparation.geometryFlags[DRIVE_GEOMETRY] = counts.drive > 0 || external;
    preparation.geometryFlags[CHECK_GEOMETRY] = counts.check > 0;
    if ((strategy == Strategy::SWARF || strategy == Strategy::DRILLING) &&
        preparation.geometryFlags[DRIVE_GEOMETRY]) {
        preparation.geometryFlags[SURFACES_REQUIRED] = true;
    }
    if (preparation.geometryFlags[SURFACES_REQUIRED]) {
        checkInputFiles();
        refresh();
        if (!external && !preparation.geometryFlags[GEOMETRY_ASSOCIATED]) {
            addErrorMessage(getMessageText(NO_GEOMETRY));
            refresh();
        } else if (external && preparation.geometryFlags[GEOMETRY_ASSOCIATED]) {
            addInformationMessage(getMessageText(IGNORING_ASSOCIATED), 0);
            refresh();
        }
        // A toolpath taken from the cache is not cut again: its part STL
        // is neither written nor checked.
        const bool replayed =
            preparation.regenerationLevel && *preparation.regenerationLevel >= Parameters::GENERATION_NCI;
        if (goOn() && !replayed) {
            writeJobStereolithography(external);
        }
    }

    const double tolerance = getReal(ParameterID::TOLERANCE);
    extractChains(strategy == Strategy::SWARF ? tolerance * 0.1 : tolerance);
}

void Regenerate::writeJobStereolithography(bool external) {
    if (external) {
        const auto [size, error] = getFileSize(paths.partPath);
        if (error != 0) {
            setFailed();  // the input check has named the file
            return;
        }
        addInformationMessage(formatMessage(USING_EXTERNAL, pathToFileUrl(paths.partPath, false),
                                            toByteCountText(static_cast<int64_t>(size))),
                              0);
        refresh();
        if (!isASCIISTL(paths.partPath) && !hasSTLHeader(paths.partPath)) {
            addErrorMessage(getMessageText(EXTERNAL_INVALID));
            refresh();
        }
        return;
    }
    const double tolerance = getReal(ParameterID::TOLERANCE) * getReal(ParameterID::GEOMETRY_TOLERANCE_RATIO);
    if (canReusePartStl(tolerance)) {
        const OperationCacheEntry entry = PartFileCache::getInstance()->getEntry(operationId);
        preparation.flatZLevels = entry.flatZLevels;
        const auto [size, error] = getFileSize(paths.partPath);
        if (error == 0) {
            addInformationMessage(formatMessage(REUSING, pathToFileUrl(paths.partPath, false),
                                                toByteCountText(static_cast<int64_t>(size))),
                                  0);
            refresh();
            return;  // not even the check STL is written again
        }
    }
    // The host's surfaces reach the STL through the host's own curves and
    // facets: coarser than the tolerance, they spoil it.
    const bool coarseHost = MasterCam::getCurveChordalDeviation() > tolerance ||
                            MasterCam::getSurfaceChordalDeviation() > tolerance;
    if (preparation.geometryFlags[CHECK_GEOMETRY]) {
        generateStereolithography(paths.checkPath, tolerance, false, true);
    }
    if (coarseHost) {
        addWarningMessage(formatMessage(COARSE_HOST_DEVIATION, tolerance));
        refresh();
    }
    if (preparation.geometryFlags[DRIVE_GEOMETRY]) {
        generateStereolithography(paths.partPath, tolerance, true, false);
    }
}
