// Rest material: the stock that earlier operations leave, as STL files for the
// kernel. A stock model is taken as the host writes it; otherwise the earlier
// operations' toolpaths are cut out of the job stock, one simulation per tool
// plane, each starting from the stock the one before left.
//
// Stock files are kept in millimetres. The plane and work-plane matrices are
// in the document unit, so they are applied to a file between a change into
// that unit and back; for a millimetre document both changes are the identity.

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/FormatPrintf.h"
#include "base/InputStream.h"
#include "base/Mutex.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Path.h"
#include "base/system/Process.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/BufferedFacetStream.h"
#include "geometry/Math.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Matrix4x4.h"
#include "geometry/Unit.h"
#include "nc/NCBoundingBox.h"
#include "nc/NCSimpleRadiusCompensationStream.h"
#include "nc/NCStreamToToolpathBinder.h"
#include "nc/NCToolpath.h"
#include "qor/kernel/StockSimulation.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/CompensatedOperation.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/StockCylinder.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ToolPlaneTransform.h"
#include "qor/regeneration/rest/RestSurfaceGenerationTask.h"
#include "qor/tools/ToolSpecification.h"

namespace {

constexpr Message REST_STL_FAILED("Failed to generate rest STL for operation %1.");
constexpr Message JOB_MATERIAL_FAILED("Failed to generate job material for operation %1.");
constexpr Message REGENERATION_REQUIRED("Regeneration of operation %1 is required.");
constexpr Message REST_NCI_FAILED("Failed to rest NCI data for operation %1.");
constexpr Message NO_JOB_STOCK_USING_TOOLPATH("Job stock has not been defined. Using extent of toolpath.");
constexpr Message DEFINE_JOB_STOCK("For better results you should consider defining a job stock.");
constexpr Message NO_JOB_STOCK("Job stock has not been defined.");
constexpr Message REST_MATERIAL_FAILED("Failed to generate rest material for operation %1.");
constexpr Message GENERATING_REST("Generating rest material for operation %1...");
constexpr Message GENERATING_REST_DETAIL("Generating rest material for operation %1 [%2]");

// The progress stage of rest material.
constexpr int32_t STAGE_REST_MATERIAL = 4;
// Chord tolerance of the toolpaths read back, millimetres.
constexpr double kChordToleranceMm = 0.01;
// Finest resolution: this fraction of the stock's larger horizontal extent.
constexpr double kResolutionCells = 8192;
constexpr double kSamePlane = 1e-18;
constexpr double kTinyExtent = 1e-9;

// Rest material adjustment modes that widen the resolution.
constexpr int32_t kAdjustByOffset = 1;
constexpr int32_t kAdjustByScale = 2;

bool hasVolume(const BoundingBox3D& box) {
    const Vector3D size = box.getSize();
    return size.x > kTinyExtent && size.y > kTinyExtent && size.z > kTinyExtent;
}

bool samePlane(const Matrix3x3& a, const Matrix3x3& b) {
    for (int column = 0; column < 3; ++column) {
        double squared = 0;
        for (int row = 0; row < 3; ++row) {
            const double d = a.get(column, row) - b.get(column, row);
            squared += d * d;
        }
        if (squared >= kSamePlane) {
            return false;
        }
    }
    return true;
}

double shown(double value) { return std::fabs(value) < kTinyExtent ? 0.0 : value; }

struct PlaneGroup {
    Matrix3x3 plane;
    std::vector<const OperationSnapshot*> operations;
};

}  // namespace

bool RestSurfaceGenerationTask::progress(uint64_t done, uint64_t total, const std::u16string&) {
    if (regeneration_ == nullptr) {
        throwException(NullPointerException());
    }
    double fraction = 0;
    if (total >= 1) {
        fraction = std::min(static_cast<double>(std::min(done, total)) / static_cast<double>(total), 0.999);
    }
    KernelStatus status;
    status.progress = fraction;
    status.lines[0] = formatMessage(GENERATING_REST, position_);
    status.lines[1] =
        formatMessage(GENERATING_REST_DETAIL, position_, formatPrintf(u"%.1f%%", fraction * 100));
    return regeneration_->setStatus(status);
}

bool Regenerate::generateRestMaterial(const std::vector<OperationSnapshot>& sources, double& restData) {
    const ProcessAffinityScope allProcessors(true);
    if (sources.empty()) {
        return false;
    }
    const int32_t unit = MasterCam::getUnit();
    const double toMillimetres = getUnitFactor(unit, UNIT_MILLIMETERS);
    // A document-unit matrix applied to a millimetre file.
    const auto inMillimetres = [toMillimetres](const Matrix4x4& matrix) {
        return Matrix4x4::scaling(toMillimetres) * matrix * Matrix4x4::scaling(1 / toMillimetres);
    };
    const Matrix4x4 workplane = getToolPlaneTransform(parameters);

    if (sources.size() == 1 && sources.front().stockModel) {
        const OperationSnapshot& source = sources.front();
        const std::u16string path =
            combinePath(intermediateFolder, u"rest" + toText(source.id) + u"_job.stl");
        if (!MasterCam::writeStockModelStl(source.id, path)) {
            addErrorMessage(formatMessage(REST_STL_FAILED, source.index));
            return false;
        }
        // The host writes world coordinates in the document unit.
        if (!transformSTL(path, path, Matrix4x4::scaling(toMillimetres) * workplane)) {
            addErrorMessage(formatMessage(REST_STL_FAILED, source.index));
            return false;
        }
        restFiles.push_back(path);
        restData = source.maximumStock;
        return true;
    }

    streamState = STAGE_REST_MATERIAL;
    RestSurfaceGenerationTask task(this, snapshot.index);
    const BoundingBox3D jobStock = MasterCam::getBoundingBoxOfStock();
    if (!goOn()) {
        return false;
    }

    // The job stock as a box file, for a work plane tilted against the world's.
    if (hasVolume(jobStock) && workplane.get(2, 2) < 0.999999999) {
        const std::u16string path =
            combinePath(intermediateFolder, u"rest" + toText(operationId) + u"_job.stl");
        bool written = false;
        try {
            BinarySTLWriter writer(path);
            Triangulator box(&writer);
            if (writer.begin() && goOn()) {
                const BoundingBox3D millimetres(jobStock.minimum * toMillimetres,
                                                jobStock.maximum * toMillimetres);
                written = box.addBox(millimetres) && box.flush();
            }
            written = writer.end() && written;
        } catch (const Exception&) {
            written = false;
        }
        if (!written && goOn()) {
            addErrorMessage(formatMessage(JOB_MATERIAL_FAILED, snapshot.index));
        }
        if (written && goOn()) {
            restFiles.push_back(path);
        }
    }
    if (!goOn()) {
        return false;
    }

    std::vector<PlaneGroup> groups;
    for (const OperationSnapshot& source : sources) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const PlaneGroup& g) {
            return samePlane(g.plane, source.toolPlaneMatrix);
        });
        if (group == groups.end()) {
            groups.push_back(PlaneGroup{source.toolPlaneMatrix, {}});
            group = groups.end() - 1;
        }
        group->operations.push_back(&source);
    }

    NCTool tool = parameters.tool;
    tool.normalize();
    const int32_t adjustment = parameters.getInteger(ParameterID::REST_MATERIAL_ADJUSTMENT_MODE);
    const double adjust = adjustment == kAdjustByOffset || adjustment == kAdjustByScale
                              ? parameters.get<double>(ParameterID::REST_MATERIAL_ADJUSTMENT_VALUE)
                              : 0.0;
    const double tolerance = parameters.get<double>(ParameterID::TOLERANCE);

    bool warned = false;
    bool produced = false;
    double resolution = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        const std::u16string path =
            combinePath(intermediateFolder, u"rest" + toText(operationId) + u"_" + toText(k + 1) + u".stl");
        NCStreamToToolpathBinder binder;
        binder.unit = unit;
        binder.chordTolerance = kChordToleranceMm / toMillimetres;
        binder.chordToleranceSquared = binder.chordTolerance * binder.chordTolerance;
        const std::vector<const OperationSnapshot*>& members = groups[k].operations;
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            const OperationSnapshot& source = **it;
            if (!MasterCam::Operation::hasNCI(source.id)) {
                addErrorMessage(formatMessage(REGENERATION_REQUIRED, source.index));
                return false;
            }
            addDebugMessage(format(u"Generating rest material for operation %1.", source.index));
            mastercam::BinaryNCIReader reader(static_cast<int32_t>(source.id));
            const size_t firstSection = binder.toolpath.sections.size();
            bool read = false;
            try {
                if (isCompensatedOperation(source.id)) {
                    NCSimpleRadiusCompensationStream compensation(&binder);
                    read = reader.import(compensation);
                } else {
                    read = reader.import(binder);
                }
            } catch (const Exception&) {
                read = false;
            }
            if (!read) {
                addErrorMessage(formatMessage(REST_NCI_FAILED, source.index));
                return false;
            }
            // An NCI without tool records (one kept from before the host
            // opened the add-in's NCI with its tool block): its sections are
            // cut with the operation's own tool.
            auto& sections = binder.toolpath.sections;
            for (size_t s = firstSection; s < sections.size(); ++s) {
                if (!(sections[s].tool.diameter > kTinyExtent)) {
                    sections[s].tool = mastercam::Operation(source.id).getTool();
                    sections[s].tool.setUnit(sections[s].context.unit);
                }
            }
        }
        NCToolpath& toolpath = binder.toolpath;
        addDebugMessage(format(u"Length of rest toolpath %1.", toolpath.length));
        if (toolpath.sections.empty()) {
            continue;
        }
        const Matrix4x4 plane = toolpath.sections.front().placement;
        toolpath.sortFragments(plane.column2());
        const Matrix4x4 fromWorld = plane.inverse();
        BoundingBox3D box = transformBoundingBox(jobStock, fromWorld);
        if (!hasVolume(box)) {
            NCBoundingBox extent;
            extent.unit = unit;
            if (toolpath.exportTo(&extent, nullptr)) {
                box = transformBoundingBox(BoundingBox3D(extent.minimum, extent.maximum), fromWorld);
            }
            double radius = 0;
            for (const NCToolpath::Section& section : toolpath.sections) {
                NCTool sectionTool = section.tool;
                sectionTool.setUnit(unit);
                radius = std::max(radius, sectionTool.getMaximumRadius(ZONE_SHOULDER));
            }
            if (hasVolume(box) && !warned) {
                warned = true;
                addWarningMessage(getMessageText(NO_JOB_STOCK_USING_TOOLPATH));
                addHintMessage(getMessageText(DEFINE_JOB_STOCK));
                const Vector3D grow(1.1 * radius, 1.1 * radius, 1.1 * radius);
                box = BoundingBox3D(box.minimum - grow, box.maximum + grow);
            }
        }
        if (!hasVolume(box)) {
            addErrorMessage(getMessageText(NO_JOB_STOCK));
            return false;
        }
        addDebugMessage(format(u"Bounding box of stock: (%1, %2, %3) -> (%4, %5, %6).", shown(box.minimum.x),
                               shown(box.minimum.y), shown(box.minimum.z), shown(box.maximum.x),
                               shown(box.maximum.y), shown(box.maximum.z)));

        const Vector3D size = box.getSize();
        resolution =
            std::max({0.1 * std::fabs(adjust), std::max(0.005 * tool.diameter, 0.0125 * tool.cornerRadius),
                      tolerance, std::max(size.x, size.y) / kResolutionCells});
        StockSimulation simulation;
        simulation.setUnit(unit);
        simulation.setResolution(resolution);
        simulation.setPlaneMatrix(plane);

        // The stock to start from. A later group starts from a copy of what
        // the one before left, moved into this plane: the listed file stays
        // as it was written.
        bool stocked = false;
        if (produced && !restFiles.empty()) {
            // The simulation works in this plane and the document unit.
            stocked =
                transformSTL(restFiles.back(), path, fromWorld * Matrix4x4::scaling(1 / toMillimetres)) &&
                simulation.setStockModel(path);
        } else if (MasterCam::isStockSolid()) {
            stocked = MasterCam::writeSolidStl(path, 0.1, "rest", MasterCam::getStockSolid()) &&
                      simulation.setStockModel(path);
        } else if (MasterCam::isStockFile()) {
            stocked = simulation.setStockModel(MasterCam::getStockFileName());
        } else if (MasterCam::isStockCylinder()) {
            const StockCylinder cylinder = MasterCam::getStockCylinder();
            stocked = simulation.setStockCylinder(cylinder.base.x, cylinder.base.y, cylinder.base.z,
                                                  cylinder.length, 2 * cylinder.radius, cylinder.axis);
        } else {
            stocked = simulation.setStockBox(box);
        }
        if (!stocked) {
            addErrorMessage(formatMessage(REST_MATERIAL_FAILED, snapshot.index));
            return false;
        }

        {
            MutexLock lock(processMutex);
            runningSimulation = &simulation;
        }
        bool simulated = true;
        if (goOn()) {
            simulated = simulation.simulate(toolpath, &task);
        }
        {
            MutexLock lock(processMutex);
            runningSimulation = nullptr;
        }
        if (!simulated) {
            addErrorMessage(formatMessage(REST_MATERIAL_FAILED, snapshot.index));
            return false;
        }

        bool written = true;
        if (goOn()) {
            try {
                BinarySTLWriter writer(path);
                written = simulation.getTriangles(writer, toMillimetres, &task);
            } catch (const Exception&) {
                written = false;
            }
        }
        if (!written) {
            addErrorMessage(formatMessage(REST_MATERIAL_FAILED, snapshot.index));
            return false;
        }
        if (goOn()) {
            restFiles.push_back(path);
            transformSTL(path, path, inMillimetres(plane));
        }
        produced = true;
    }
    if (!restFiles.empty()) {
        transformSTL(restFiles.back(), restFiles.back(), inMillimetres(workplane));
    }
    restData = resolution;
    return true;
}
