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
// Covers a failed starting stock, simulation and result file alike, and carries the index of the
// operation being regenerated. The messages about a stock model or NCI data name the source
// operation instead.
constexpr Message REST_MATERIAL_FAILED("Failed to generate rest material for operation %1.");
constexpr Message GENERATING_REST("Generating rest material for operation %1...");
constexpr Message GENERATING_REST_DETAIL("Generating rest material for operation %1 [%2]");

// The progress stage of rest material.
constexpr int32_t STAGE_REST_MATERIAL = 4;
// Chord tolerance of the toolpaths read back, millimetres.
constexpr double kChordToleranceMm = 0.01;
// Finest resolution: this fraction of the stock's larger horizontal extent.
constexpr double kResolutionCells = 8192;
// Compared with the sum of three squared differences, so it stands for a distance of 1e-9 between
// two matrix columns: an entry off by 1e-8 adds 1e-16 and separates the planes, one off by 1e-10
// adds 1e-20 and does not.
constexpr double kSamePlane = 1e-18;
// Serves as zero for box extents, tool diameters and logged coordinates, so a change here moves
// all three.
constexpr double kTinyExtent = 1e-9;

// Rest material adjustment modes that widen the resolution.
constexpr int32_t kAdjustByOffset = 1;
constexpr int32_t kAdjustByScale = 2;

// A flat or empty box counts as no stock, and so does one with a NaN extent, because the
// comparison is then false.
bool hasVolume(const BoundingBox3D& box) {
    const Vector3D size = box.getSize();
    return size.x > kTinyExtent && size.y > kTinyExtent && size.z > kTinyExtent;
}

// Compares orientations only, since a 3x3 matrix holds no origin.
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

// Turns rounding noise around zero, and a negative zero, into a plain 0 for the debug text.
double shown(double value) { return std::fabs(value) < kTinyExtent ? 0.0 : value; }

// Operations cut in one simulation because their tool planes are oriented alike. The pointers
// refer to the caller's snapshots, which must outlive the group and not move in memory.
struct PlaneGroup {
    Matrix3x3 plane;
    std::vector<const OperationSnapshot*> operations;
};

// Groups follow the first appearance of their planes: sources 1, 2 and 3 on planes A, B and A give
// A with 1 and 3, then B with 2, so source 3 is cut before source 2.
std::vector<PlaneGroup> groupByPlane(const std::vector<OperationSnapshot>& sources) {
    std::vector<PlaneGroup> groups;
    for (const OperationSnapshot& source : sources) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const PlaneGroup& g) {
            return samePlane(g.plane, source.toolPlaneMatrix);
        });
        if (group == groups.end()) {
            groups.push_back(PlaneGroup{source.toolPlaneMatrix, {}});
            // push_back may have moved the vector's storage, so the iterator is taken anew.
            group = groups.end() - 1;
        }
        group->operations.push_back(&source);
    }
    return groups;
}

// The steps of one regeneration's rest material, sharing the document unit,
// the work plane and what the groups before have left.
class RestStockSteps {
public:
    // Keeps the regeneration by reference, so it must outlive the steps. For simulated stock the
    // calls run in a fixed order: takeResolutionSettings before the first simulateGroup, finish
    // once after the last.
    explicit RestStockSteps(Regenerate& regeneration)
        : r_(regeneration),
          unit_(MasterCam::getUnit()),
          toMillimetres_(getUnitFactor(unit_, UNIT_MILLIMETERS)),
          workplane_(getToolPlaneTransform(regeneration.parameters)) {}

    // The stock model the host keeps for the only source, moved into the work plane.
    bool takeStockModel(const OperationSnapshot& source, double& restData);
    // The job stock as a box file, for a work plane tilted against the world's.
    void writeJobStockBox(const BoundingBox3D& jobStock);
    // One group's toolpaths cut out of the stock that the group before left
    // (or the job stock), into "rest<id>_<k>.stl"; false with the error reported.
    bool simulateGroup(size_t k, const PlaneGroup& group, const BoundingBox3D& jobStock,
                       RestSurfaceGenerationTask& task);
    // The tool and the settings that fix the simulations' resolution.
    void takeResolutionSettings();
    // The last stock file moved into the work plane; the resolution of the last simulation.
    double finish();

private:
    // A document-unit matrix applied to a millimetre file.
    Matrix4x4 inMillimetres(const Matrix4x4& matrix) const {
        // The rightmost factor acts first. In an inch document, with a plane shifted by 2 along X,
        // a file point at 25.4 becomes 1, then 3, then 76.2.
        return Matrix4x4::scaling(toMillimetres_) * matrix * Matrix4x4::scaling(1 / toMillimetres_);
    }
    bool readGroupToolpaths(const std::vector<const OperationSnapshot*>& members,
                            NCStreamToToolpathBinder& binder);
    bool findStockBox(NCToolpath& toolpath, const BoundingBox3D& jobStock, const Matrix4x4& fromWorld,
                      BoundingBox3D& box);
    bool setStartingStock(StockSimulation& simulation, const std::u16string& path, const Matrix4x4& fromWorld,
                          const BoundingBox3D& box);
    bool simulateAndWrite(StockSimulation& simulation, NCToolpath& toolpath, const std::u16string& path,
                          const Matrix4x4& plane, RestSurfaceGenerationTask& task);

    Regenerate& r_;
    // Has to stay declared before toMillimetres_, which is computed from it: members are
    // initialised in the order of declaration.
    const int32_t unit_;
    const double toMillimetres_;
    const Matrix4x4 workplane_;
    NCTool tool_;
    double adjust_ = 0;
    double tolerance_ = 0;
    bool warned_ = false;
    // Tells that a group has been through its simulation. The length of restFiles cannot tell
    // this, because writeJobStockBox may have listed its box there beforehand.
    bool produced_ = false;
    // Overwritten by each group that gets as far as its simulation, so the last one's value
    // remains; 0 if there was none.
    double resolution_ = 0;
};

// Needs no simulation. The file is named after the source, not the regenerated operation, and is
// rewritten in place, so it is listed only when both the export and the move have succeeded.
bool RestStockSteps::takeStockModel(const OperationSnapshot& source, double& restData) {
    const std::u16string path =
        combinePath(r_.paths.intermediateFolder, u"rest" + toText(source.id) + u"_job.stl");
    if (!MasterCam::writeStockModelStl(source.id, path)) {
        r_.addErrorMessage(formatMessage(REST_STL_FAILED, source.index));
        return false;
    }
    // The host writes world coordinates in the document unit.
    if (!r_.transformSTL(path, path, Matrix4x4::scaling(toMillimetres_) * workplane_)) {
        r_.addErrorMessage(formatMessage(REST_STL_FAILED, source.index));
        return false;
    }
    r_.preparation.restFiles.push_back(path);
    // This route answers with the source's maximumStock, where the simulated route answers with
    // its resolution.
    restData = source.maximumStock;
    return true;
}

void RestStockSteps::writeJobStockBox(const BoundingBox3D& jobStock) {
    // Element (2, 2) is the cosine of the angle between the two Z axes. A work plane merely turned
    // about Z has 1 and gets no box, one tilted by 30 degrees has 0.866 and gets one; the limit
    // lies near 0.003 degrees.
    if (!(hasVolume(jobStock) && workplane_.get(2, 2) < 0.999999999)) {
        return;
    }
    const std::u16string path =
        combinePath(r_.paths.intermediateFolder, u"rest" + toText(r_.operationId) + u"_job.stl");
    bool written = false;
    try {
        BinarySTLWriter writer(path);
        Triangulator box(&writer);
        if (writer.begin() && r_.goOn()) {
            const BoundingBox3D millimetres(jobStock.minimum * toMillimetres_,
                                            jobStock.maximum * toMillimetres_);
            written = box.addBox(millimetres) && box.flush();
        }
        // end() stands first so that it runs even when the box could not be written; the other way
        // round the && would skip it.
        written = writer.end() && written;
    } catch (const Exception&) {
        written = false;
    }
    // A stopped regeneration also leaves the box unwritten, and that is not reported as a failure.
    if (!written && r_.goOn()) {
        r_.addErrorMessage(formatMessage(JOB_MATERIAL_FAILED, r_.snapshot.index));
    }
    if (written && r_.goOn()) {
        r_.preparation.restFiles.push_back(path);
    }
}

// Gathers the members in the binder's single toolpath, last source first. A missing or unreadable
// NCI ends the loop with an error and leaves the earlier sections in the binder, so the result is
// of use only after true.
bool RestStockSteps::readGroupToolpaths(const std::vector<const OperationSnapshot*>& members,
                                        NCStreamToToolpathBinder& binder) {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const OperationSnapshot& source = **it;
        if (!MasterCam::Operation::hasNCI(source.id)) {
            r_.addErrorMessage(formatMessage(REGENERATION_REQUIRED, source.index));
            return false;
        }
        r_.addDebugMessage(format(u"Generating rest material for operation %1.", source.index));
        mastercam::BinaryNCIReader reader(static_cast<int32_t>(source.id));
        // Marks where this source's sections begin, so that the tool replacement below leaves
        // those of the sources read before alone.
        const size_t firstSection = binder.toolpath.sections.size();
        bool read = false;
        try {
            if (isCompensatedOperation(source.id)) {
                // Stands between the reader and the binder, so the binder receives what the
                // compensation passes on instead of the raw NCI moves.
                NCSimpleRadiusCompensationStream compensation(&binder);
                read = reader.import(compensation);
            } else {
                read = reader.import(binder);
            }
        } catch (const Exception&) {
            read = false;
        }
        if (!read) {
            r_.addErrorMessage(formatMessage(REST_NCI_FAILED, source.index));
            return false;
        }
        // An NCI without tool records (one kept from before the host
        // opened the add-in's NCI with its tool block): its sections are
        // cut with the operation's own tool.
        auto& sections = binder.toolpath.sections;
        for (size_t s = firstSection; s < sections.size(); ++s) {
            // The negated comparison also catches a NaN diameter, which a plain "<=" would let
            // through.
            if (!(sections[s].tool.diameter > kTinyExtent)) {
                sections[s].tool = mastercam::Operation(source.id).getTool();
                sections[s].tool.setUnit(sections[s].context.unit);
            }
        }
    }
    return true;
}

// Gives the box in the coordinates of the group's plane, from the job stock if that has volume,
// otherwise from the extent of the toolpath. A group that continues from earlier stock needs it
// too, because simulateGroup derives the resolution from it.
bool RestStockSteps::findStockBox(NCToolpath& toolpath, const BoundingBox3D& jobStock,
                                  const Matrix4x4& fromWorld, BoundingBox3D& box) {
    box = transformBoundingBox(jobStock, fromWorld);
    if (!hasVolume(box)) {
        NCBoundingBox extent;
        extent.unit = unit_;
        if (toolpath.exportTo(&extent, nullptr)) {
            box = transformBoundingBox(BoundingBox3D(extent.minimum, extent.maximum), fromWorld);
        }
        double radius = 0;
        for (const NCToolpath::Section& section : toolpath.sections) {
            // Works on a copy, so the toolpath's own tools keep the unit of their sections.
            NCTool sectionTool = section.tool;
            sectionTool.setUnit(unit_);
            radius = std::max(radius, sectionTool.getMaximumRadius(ZONE_SHOULDER));
        }
        if (hasVolume(box) && !warned_) {
            warned_ = true;
            r_.addWarningMessage(getMessageText(NO_JOB_STOCK_USING_TOOLPATH));
            r_.addHintMessage(getMessageText(DEFINE_JOB_STOCK));
            const Vector3D grow(1.1 * radius, 1.1 * radius, 1.1 * radius);
            box = BoundingBox3D(box.minimum - grow, box.maximum + grow);
        }
    }
    if (!hasVolume(box)) {
        r_.addErrorMessage(getMessageText(NO_JOB_STOCK));
        return false;
    }
    r_.addDebugMessage(format(u"Bounding box of stock: (%1, %2, %3) -> (%4, %5, %6).", shown(box.minimum.x),
                              shown(box.minimum.y), shown(box.minimum.z), shown(box.maximum.x),
                              shown(box.maximum.y), shown(box.maximum.z)));
    return true;
}

// The first source that applies supplies the stock: what an earlier group left, then the host's
// solid, file or cylinder, and the box as the last choice. Where a file is made at the given path
// it is only an input, which simulateAndWrite later replaces with the group's result.
bool RestStockSteps::setStartingStock(StockSimulation& simulation, const std::u16string& path,
                                      const Matrix4x4& fromWorld, const BoundingBox3D& box) {
    // A later group starts from a copy of what the one before left, moved
    // into this plane: the listed file stays as it was written.
    bool stocked = false;
    // The list is checked as well because a simulation stopped early counts as produced without
    // having listed a file, and back() on an empty vector is undefined.
    if (produced_ && !r_.preparation.restFiles.empty()) {
        // The simulation works in this plane and the document unit.
        stocked = r_.transformSTL(r_.preparation.restFiles.back(), path,
                                  fromWorld * Matrix4x4::scaling(1 / toMillimetres_)) &&
                  simulation.setStockModel(path);
    } else if (MasterCam::isStockSolid()) {
        stocked = MasterCam::writeSolidStl(path, 0.1, "rest", MasterCam::getStockSolid()) &&
                  simulation.setStockModel(path);
    } else if (MasterCam::isStockFile()) {
        stocked = simulation.setStockModel(MasterCam::getStockFileName());
    } else if (MasterCam::isStockCylinder()) {
        const StockCylinder cylinder = MasterCam::getStockCylinder();
        // The radius is handed over doubled: a cylinder of radius 25 is passed as 50.
        stocked = simulation.setStockCylinder(cylinder.base.x, cylinder.base.y, cylinder.base.z,
                                              cylinder.length, 2 * cylinder.radius, cylinder.axis);
    } else {
        stocked = simulation.setStockBox(box);
    }
    if (!stocked) {
        r_.addErrorMessage(formatMessage(REST_MATERIAL_FAILED, r_.snapshot.index));
    }
    return stocked;
}

// Also returns true when the regeneration is stopped on the way, since that is no error; a file
// may then not have been listed, and only goOn() tells the two cases apart.
bool RestStockSteps::simulateAndWrite(StockSimulation& simulation, NCToolpath& toolpath,
                                      const std::u16string& path, const Matrix4x4& plane,
                                      RestSurfaceGenerationTask& task) {
    {
        // Publishes the simulation under the lock, so that code holding processMutex can reach it
        // while it runs.
        MutexLock lock(processMutex);
        r_.runningSimulation = &simulation;
    }
    bool simulated = true;
    if (r_.goOn()) {
        simulated = simulation.simulate(toolpath, &task);
    }
    {
        // The simulation is a local of simulateGroup, so the shared pointer has to be cleared
        // before that method returns, or it would dangle.
        MutexLock lock(processMutex);
        r_.runningSimulation = nullptr;
    }
    if (!simulated) {
        r_.addErrorMessage(formatMessage(REST_MATERIAL_FAILED, r_.snapshot.index));
        return false;
    }

    bool written = true;
    if (r_.goOn()) {
        try {
            // The writer lives only inside the try block, so it is gone before transformSTL reads
            // and rewrites the same path.
            BinarySTLWriter writer(path);
            // The simulation works in the document unit; the factor brings the triangles to the
            // millimetres of the stock files, still in plane coordinates.
            written = simulation.getTriangles(writer, toMillimetres_, &task);
        } catch (const Exception&) {
            written = false;
        }
    }
    if (!written) {
        r_.addErrorMessage(formatMessage(REST_MATERIAL_FAILED, r_.snapshot.index));
        return false;
    }
    if (r_.goOn()) {
        r_.preparation.restFiles.push_back(path);
        // Takes the result from the plane back to world coordinates. setStartingStock relies on
        // this when it moves the file into the next group's plane.
        r_.transformSTL(path, path, inMillimetres(plane));
    }
    return true;
}

// Reading the toolpaths comes first, because the plane, the stock box and the resolution all
// depend on them. k counts from 0 and the file names from 1, so operation 12 writes its first
// group to rest12_1.stl.
bool RestStockSteps::simulateGroup(size_t k, const PlaneGroup& group, const BoundingBox3D& jobStock,
                                   RestSurfaceGenerationTask& task) {
    const std::u16string path = combinePath(
        r_.paths.intermediateFolder, u"rest" + toText(r_.operationId) + u"_" + toText(k + 1) + u".stl");
    NCStreamToToolpathBinder binder;
    binder.unit = unit_;
    // The binder works in the document unit: for inches the tolerance becomes 0.01 / 25.4, about
    // 0.00039.
    binder.chordTolerance = kChordToleranceMm / toMillimetres_;
    binder.chordToleranceSquared = binder.chordTolerance * binder.chordTolerance;
    if (!readGroupToolpaths(group.operations, binder)) {
        return false;
    }
    NCToolpath& toolpath = binder.toolpath;
    r_.addDebugMessage(format(u"Length of rest toolpath %1.", toolpath.length));
    // Nothing to cut is no failure: the group is passed over, and the next one starts from the
    // stock left so far.
    if (toolpath.sections.empty()) {
        return true;
    }
    // groupByPlane compares orientations only, so the origin for the whole group is the one of the
    // first section read.
    const Matrix4x4 plane = toolpath.sections.front().placement;
    toolpath.sortFragments(plane.column2());
    const Matrix4x4 fromWorld = plane.inverse();
    BoundingBox3D box;
    if (!findStockBox(toolpath, jobStock, fromWorld, box)) {
        return false;
    }

    const Vector3D size = box.getSize();
    // The coarsest of the demands wins. With no adjustment, a tool of diameter 10 and corner
    // radius 1, and a tolerance of 0.01, the tool asks for 0.05; a stock 400 wide asks for 0.049
    // and leaves it at that, one 1000 wide raises it to 0.122.
    resolution_ =
        std::max({0.1 * std::fabs(adjust_), std::max(0.005 * tool_.diameter, 0.0125 * tool_.cornerRadius),
                  tolerance_, std::max(size.x, size.y) / kResolutionCells});
    StockSimulation simulation;
    simulation.setUnit(unit_);
    simulation.setResolution(resolution_);
    simulation.setPlaneMatrix(plane);
    if (!setStartingStock(simulation, path, fromWorld, box) ||
        !simulateAndWrite(simulation, toolpath, path, plane, task)) {
        return false;
    }
    produced_ = true;
    return true;
}

// Has to run before simulateGroup, which would otherwise compute the resolution from a default
// tool, no adjustment and a tolerance of 0.
void RestStockSteps::takeResolutionSettings() {
    tool_ = r_.parameters.tool;
    tool_.normalize();
    const int32_t adjustment = r_.parameters.getInteger(ParameterID::REST_MATERIAL_ADJUSTMENT_MODE);
    // In any other mode the value is ignored, and the 0 drops out of the maximum in simulateGroup.
    adjust_ = adjustment == kAdjustByOffset || adjustment == kAdjustByScale
                  ? r_.parameters.get<double>(ParameterID::REST_MATERIAL_ADJUSTMENT_VALUE)
                  : 0.0;
    tolerance_ = r_.getReal(ParameterID::TOLERANCE);
}

// Moves the file in place, so a second call would apply the work plane twice. It must also follow
// the last group, as setStartingStock expects files in world coordinates.
double RestStockSteps::finish() {
    if (!r_.preparation.restFiles.empty()) {
        r_.transformSTL(r_.preparation.restFiles.back(), r_.preparation.restFiles.back(),
                        inMillimetres(workplane_));
    }
    return resolution_;
}

}  // namespace

bool RestSurfaceGenerationTask::progress(uint64_t done, uint64_t total, const std::u16string&) {
    if (regeneration_ == nullptr) {
        throwException(NullPointerException());
    }
    double fraction = 0;
    if (total >= 1) {
        // Limiting done to total covers a count that overshoots: 500 of 400 gives 0.999 and shows
        // 99.9%, while 150 of 400 gives 0.375 and shows 37.5%.
        fraction = std::min(static_cast<double>(std::min(done, total)) / static_cast<double>(total), 0.999);
    }
    KernelStatus status;
    status.progress = fraction;
    status.lines[0] = formatMessage(GENERATING_REST, position_);
    status.lines[1] =
        formatMessage(GENERATING_REST_DETAIL, position_, formatPrintf(u"%.1f%%", fraction * 100));
    return regeneration_->setStatus(status);
}

// Answers false without a message when there are no sources or the regeneration has been stopped
// before the groups begin, and after a reported error otherwise. restData is written only on the
// way to true.
bool Regenerate::generateRestMaterial(const std::vector<OperationSnapshot>& sources, double& restData) {
    const ProcessAffinityScope allProcessors(true);
    if (sources.empty()) {
        return false;
    }
    RestStockSteps steps(*this);
    // The shortcut holds for a single source only; with several, their toolpaths are simulated
    // even if one of them has a stock model.
    if (sources.size() == 1 && sources.front().stockModel) {
        return steps.takeStockModel(sources.front(), restData);
    }

    flags.streamState = STAGE_REST_MATERIAL;
    RestSurfaceGenerationTask task(this, snapshot.index);
    // The job stock of the machine group the first source operation belongs to.
    const BoundingBox3D jobStock = MasterCam::getBoundingBoxOfStock(sources.front().id);
    if (!goOn()) {
        return false;
    }
    steps.writeJobStockBox(jobStock);
    if (!goOn()) {
        return false;
    }
    const std::vector<PlaneGroup> groups = groupByPlane(sources);
    steps.takeResolutionSettings();
    for (size_t k = 0; k < groups.size(); ++k) {
        // Files that earlier groups have listed stay in restFiles when a later group fails.
        if (!steps.simulateGroup(k, groups[k], jobStock, task)) {
            return false;
        }
    }
    restData = steps.finish();
    return true;
}
