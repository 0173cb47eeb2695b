// The kernel job of a run: the kernel's inputs completed (the silhouette, the
// machining boundaries cleaned and oriented, the curves moved into the work
// plane, fillets added to the part), the job handed to the kernel, its
// computation polled until it ends or the run is aborted, and its toolpath
// and warnings collected. Runs on the run's thread; the kernel computes on
// threads of its own.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <list>
#include <thread>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/FileUrl.h"
#include "base/system/Path.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/ContourNesting.h"
#include "geometry/FacetContainer.h"
#include "geometry/Matrix4x4.h"
#include "geometry/Polyline3D.h"
#include "geometry/STLFile.h"
#include "qor/kernel/CompositeSurfaces.h"
#include "qor/kernel/KernelClass.h"
#include "qor/kernel/TraceLog.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/job/KernelText.h"
#include "qor/regeneration/preparation/ChainExtraction.h"
#include "qor/regeneration/preparation/ToolPlaneTransform.h"

namespace {

constexpr Message GENERATING_SILHOUETTE("Generating silhouette.");
constexpr Message GENERATING_FILLETS("Generating fillets for stereolithography file.");
constexpr Message STOCK_MODEL_INVALID("The stock model '%1' is not valid.");
constexpr Message NO_DRIVE_SURFACES("No drive surfaces selected.");
constexpr Message GUIDE_CURVE_OR_BOUNDARIES(
    "Select guide curve or enable \"Machine using boundaries\" when using \"Number of stepovers\".");
constexpr Message INVALID_Z_LEVELS("Invalid Z-levels");
constexpr Message INVALID_BOUNDARIES("Invalid boundaries");
constexpr Message INVALID_STOCK_BOUNDARIES("Invalid stock boundaries");
constexpr Message INVALID_ENTRY_POSITIONS("Invalid entry positions");
constexpr Message INVALID_CENTER_POSITIONS("Invalid center positions");
constexpr Message GENERATING_TOOLPATH_STATUS("Generating toolpath.");
constexpr Message KERNEL_INACTIVE("Kernel is inactive");
constexpr Message GENERATION_STOPPED("Toolpath generation stopped");
constexpr Message KERNEL_READY("Kernel ready");
constexpr Message GENERATION_DONE("Toolpath generation done - %1 Seconds");
constexpr Message GENERATION_PAUSED("Toolpath generation paused");
constexpr Message GENERATING_TOOLPATH("Generating toolpath");
constexpr Message ORDERING_TOOLPATH("Ordering toolpath");
constexpr Message LINKING_TOOLPATH("Linking toolpath");
constexpr Message CALCULATING_TILT("Calculating tilt");
constexpr Message UNKNOWN_STATUS("Unknown kernel status");
constexpr Message STL_NOT_WRITTEN("Failed to write the stereolithography file '%1': %2");
constexpr Message KERNEL_NOT_CREATED("The toolpath kernel could not create the operation.");
constexpr Message KERNEL_NOT_STARTED("The toolpath kernel did not start the computation.");

// What the silhouette's boundaries become (integer 10053); other values drop them.
enum SilhouetteUse : int32_t {
    SILHOUETTE_MACHINING = 0,
    SILHOUETTE_STOCK = 1,
    SILHOUETTE_CONTACT = 2,
    SILHOUETTE_GUIDE_CURVES = 3,
    SILHOUETTE_TILT_CURVES = 6,
};
// The chordal deviation of a silhouette boundary made into a curve, millimetres.
constexpr double SILHOUETTE_CHORD_TOLERANCE = 0.01;

// The kernel's kinds of STL file and of positions.
constexpr unsigned STL_PART = 0;
constexpr unsigned STL_STOCK = 1;
constexpr unsigned STL_SWARF_DRIVE = 3;
constexpr unsigned STL_CHECK = 5;
constexpr int32_t POSITIONS_ENTRY = 0;
constexpr int32_t POSITIONS_PREDRILL = 1;
constexpr int32_t POSITIONS_CENTER = 2;

constexpr int32_t REST_FROM_MODEL = 2;
constexpr int32_t DEPTH_LIMIT_AUTOMATIC = 0;
// Scallop: "machine using boundaries".
constexpr ParameterID MACHINE_USING_BOUNDARIES{45};

// A switch the strategy's set does not hold counts as off.
bool isOn(const Parameters& parameters, ParameterID id) {
    return parameters.contains(id) && parameters.get<bool>(id);
}

// Copies the boundaries into the container type the kernel calls take; the collection itself stays
// unchanged.
std::list<Boundary2D> asList(const std::vector<Boundary2D>& boundaries) {
    return std::list<Boundary2D>(boundaries.begin(), boundaries.end());
}

std::vector<Polyline3D> asPolylines(const std::vector<std::vector<Vector3D>>& curves) {
    std::vector<Polyline3D> polylines;
    polylines.reserve(curves.size());
    for (const std::vector<Vector3D>& curve : curves) {
        polylines.emplace_back(curve);
    }
    return polylines;
}

// Works in place, so a second call on the same curves would transform them twice.
void transformCurves(std::vector<std::vector<Vector3D>>& curves, const Matrix4x4& matrix) {
    for (std::vector<Vector3D>& curve : curves) {
        for (Vector3D& point : curve) {
            point = matrix.transform(point);
        }
    }
}

// Appends the facets of the STL file of either form; false when it cannot be read.
bool readFacets(PrimaryFacetContainer& facets, const std::u16string& path) {
    try {
        return readSTLFile(facets, path);
    } catch (const Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// Replaces the file with the facets as a binary STL marked as millimetres.
// False, with the writer's reason in `failure` and the old file left as it
// was, when the file cannot be written whole.
bool writeFacets(PrimaryFacetContainer& facets, const std::u16string& path, std::u16string& failure) {
    BinarySTLWriter writer(path);
    writer.setUnit(kSTLUnitMillimeters);
    const bool written = facets.exportTo(writer, nullptr);
    failure = writer.getFailureText();
    return written;
}

// The strategies whose check and drive surfaces go to the kernel as check and part files. Swarf is
// left out because loadSurfaces gives its files other kinds; for the remaining strategies no
// surface file is loaded.
bool loadsSurfaces(int32_t strategy) {
    switch (strategy) {
        case Strategy::CONTOUR:
        case Strategy::POCKET:
        case Strategy::HORIZONTAL_CLEARING:
        case Strategy::SCALLOP:
        case Strategy::PENCIL:
        case Strategy::PARALLEL:
        case Strategy::RADIAL:
        case Strategy::SPIRAL:
        case Strategy::ADAPTIVE_CLEARING:
        case Strategy::FACING:
        case Strategy::PROJECT:
        case Strategy::HYBRID:
        case Strategy::DRILLING:
        case Strategy::PARALLEL_ROUGHING:
            return true;
        default:
            return false;
    }
}

// Differs from loadsSurfaces in taking the 2D strategies, which have positions but no surface
// files, and in leaving out the finishing ones.
bool takesPredrillPositions(int32_t strategy) {
    switch (strategy) {
        case Strategy::CONTOUR:
        case Strategy::POCKET:
        case Strategy::HORIZONTAL_CLEARING:
        case Strategy::ADAPTIVE_CLEARING:
        case Strategy::ADAPTIVE_CLEARING_2D:
        case Strategy::CONTOUR_2D:
        case Strategy::POCKET_2D:
        case Strategy::DRILLING:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::unique_ptr<KernelClass> Regenerate::createKernel() { return std::make_unique<XQKernelInterface>(); }

// Waits a tenth of the time already spent, so short computations are noticed quickly and long ones
// are asked less often. With an interval of 500 ms, 40 ms elapsed gives 4, raised to 10 ms; 2 s
// gives 200 ms; 10 s gives 1000, cut to 500 ms.
std::chrono::milliseconds Regenerate::kernelPollWait(std::chrono::steady_clock::duration elapsed) const {
    const auto longest = std::chrono::milliseconds(std::max<int64_t>(clock.kernelPollInterval, 0));
    const auto tenth = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed) / 10;
    // The lower bound is itself cut to the interval, because std::clamp needs its bounds in order:
    // an interval of 5 ms gives 5 to 5. A negative interval has become 0 and means no wait.
    return std::clamp(tenth, std::min(longest, std::chrono::milliseconds(10)), longest);
}

// Takes the job from completed inputs to a collected toolpath. The inputs come first because they
// may still rewrite the part file and the boundaries that later steps hand over. An early return
// leaves its cause as an error message of the regeneration, so the caller needs no result.
void Regenerate::runKernelJob() {
    const int32_t strategy = parameters.get<int>(Parameters::STRATEGY);
    // `millimetre` is the number of document units in one millimetre, 1.0 for a metric document.
    // The index derived from it goes to the fillets, the kernel's parameters and the conversion of
    // its warnings.
    const int32_t unitIndex = millimetre == 1.0 ? 1 : 0;
    chain.statistics = NCMappingStream::Stats();
    if (!completeKernelInputs(unitIndex)) {
        return;
    }

    // A kernel that cannot make the operation computes nothing: that is a
    // failed run with its cause, not an empty toolpath.
    KernelUtility::Kernel kernel(createKernel());
    if (!KernelUtility::createOperation(kernel, parameters, static_cast<int32_t>(operationId))) {
        const std::u16string cause = kernel.kernel->GetCreationFailure();
        addErrorMessage(cause.empty() ? getMessageText(KERNEL_NOT_CREATED) : cause);
        return;
    }
    loadRestStock(kernel);
    // Has to precede setAndVerifyParameters, which passes on the limits written here into the
    // parameters.
    setAutomaticDepthLimits();
    loadSurfaces(kernel, strategy);
    handOverInputs(kernel, strategy);
    setAndVerifyParameters(kernel, unitIndex);
    // Whole seconds of a steady clock: a change of the wall clock cannot
    // make the report jump, and a computation within its first second reads 0.
    const auto started = std::chrono::steady_clock::now();
    if (!KernelUtility::generateToolpath(kernel)) {
        // A refused verification has reported its own text.
        if (!hasFailed()) {
            addErrorMessage(getMessageText(KERNEL_NOT_STARTED));
        }
        return;
    }
    // Output is fetched only from a finished computation; after a stop, a pause or an unknown
    // state there is nothing to collect.
    if (pollKernel(kernel, started)) {
        collectKernelOutput(kernel, unitIndex);
    }
}

// One name for the three places that read the check surfaces: the silhouette, the fillets and the
// loading into the kernel. Operation 12 has check12.stl.
std::u16string Regenerate::checkStlPath() const {
    return combinePath(paths.intermediateFolder, u"check" + toText(operationId) + u".stl");
}

// Changes the collections and, for fillets, the part file in place, so it has to run once per job
// and before anything is handed to the kernel. False means an output file could not be written and
// the error has been added.
bool Regenerate::completeKernelInputs(int32_t unitIndex) {
    const double tolerance = getReal(ParameterID::TOLERANCE);
    ChainCollections& c = preparation.collections;
    // Comes before the cleaning so that silhouette boundaries used for machining are cleaned and
    // oriented together with the selected ones.
    if (isOn(parameters, ParameterID::BOUNDARIES_SILHOUETTE) && !addSilhouetteBoundaries(tolerance)) {
        return false;
    }

    // The outermost machining boundary runs counter-clockwise, the direction
    // alternating with the depth of nesting.
    c.machiningBoundaries = cleanBoundaries(c.machiningBoundaries, tolerance);
    // Nesting is judged on the cleaned boundaries. An outer contour, an island in it and a pocket
    // in that island run counter-clockwise, clockwise and counter-clockwise.
    orientByNesting(c.machiningBoundaries, true);

    // The curves are world millimetres; the plane's origin is in the document's unit.
    Matrix4x4 workplane = getToolPlaneTransform(parameters);
    // Elements 3, 7 and 11 are the translation; the rotation has no unit and stays. In an inch
    // document `millimetre` is 1/25.4, so an origin of 2 becomes 50.8.
    for (const int translation : {3, 7, 11}) {
        workplane.m[translation] /= millimetre;
    }
    transformCurves(c.tiltCurves, workplane);
    transformCurves(c.driveCurves, workplane);
    transformCurves(c.guideCurvePairs, workplane);

    // Without the fillet switch the part file is left alone and the answer is true.
    return !isOn(parameters, ParameterID::FILLET_APPLY) || addFilletsToPart(tolerance, unitIndex);
}

// Gathers the drive and check facets in one STL file, has the silhouette computed from that file
// and adds the result to the collection chosen by the silhouette type. Only a file that cannot be
// written makes it false.
bool Regenerate::addSilhouetteBoundaries(double tolerance) {
    ChainCollections& c = preparation.collections;
    addInformationMessage(getMessageText(GENERATING_SILHOUETTE), 0);
    PrimaryFacetContainer facets;
    // Both reads append to the same container, so the silhouette encloses drive and check surfaces
    // together.
    if (preparation.geometryFlags[DRIVE_GEOMETRY]) {
        readFacets(facets, paths.partPath);
    }
    if (preparation.geometryFlags[CHECK_GEOMETRY]) {
        readFacets(facets, checkStlPath());
    }
    const std::u16string silhouetteStl =
        combinePath(paths.intermediateFolder, u"silhouette" + toText(operationId) + u".stl");
    std::u16string failure;
    if (!writeFacets(facets, silhouetteStl, failure)) {
        addErrorMessage(formatMessage(STL_NOT_WRITTEN, silhouetteStl, failure));
        return false;
    }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<Boundary2D> silhouette =
        generateSilhouette(silhouetteStl, tolerance, parameters.tool.diameter * 0.5, errors, warnings);
    // Each boundary becomes one curve, its arcs replaced by chords within the tolerance.
    // Boundaries are flat, so the points get z = 0.
    auto asCurves = [&silhouette] {
        std::vector<std::vector<Vector3D>> curves;
        for (const Boundary2D& boundary : silhouette) {
            std::vector<Vector3D>& curve = curves.emplace_back();
            for (const Vector2D& point : boundary.toPolygon(SILHOUETTE_CHORD_TOLERANCE)) {
                curve.emplace_back(point.x, point.y, 0.0);
            }
        }
        return curves;
    };
    // Moves the elements out, also from a named vector, so `silhouette` must not be used after it
    // was appended. The switch below runs a single case, which keeps to that.
    auto append = [](auto& to, auto&& from) {
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    };
    switch (parameters.getInteger(ParameterID::SILHOUETTE_TYPE)) {
        case SILHOUETTE_MACHINING:
            append(c.machiningBoundaries, silhouette);
            break;
        case SILHOUETTE_STOCK:
            append(c.stockBoundaries, silhouette);
            break;
        case SILHOUETTE_CONTACT:
            append(c.contactBoundaries, silhouette);
            break;
        case SILHOUETTE_GUIDE_CURVES:
            append(c.driveCurves, asCurves());
            break;
        case SILHOUETTE_TILT_CURVES:
            append(c.tiltCurves, asCurves());
            break;
        default:
            break;
    }
    return true;
}

// Has the fillets computed as triangles from the part and check files and merges them into the
// part file. The answer tells only whether that file could be written; what the generator itself
// complains about goes into the messages.
bool Regenerate::addFilletsToPart(double tolerance, int32_t unitIndex) {
    addInformationMessage(getMessageText(GENERATING_FILLETS), 0);
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    bool written = true;
    const std::vector<std::array<double, 9>> triangles =
        generateFillets(paths.partPath, checkStlPath(), parameters.get<double>(ParameterID::FILLET_DIAMETER),
                        parameters.get<double>(ParameterID::FILLET_CORNER_RADIUS), tolerance,
                        tolerance * getReal(ParameterID::GEOMETRY_TOLERANCE_RATIO),
                        isOn(parameters, ParameterID::ALLOW_UNDERCUT), unitIndex, errors, warnings);
    // No triangles means nothing to add, and the part file is not rewritten.
    if (!triangles.empty()) {
        PrimaryFacetContainer facets;
        // The part's own facets are read back first, because writeFacets replaces the whole file
        // and would otherwise leave only the fillets in it.
        readFacets(facets, paths.partPath);
        for (const std::array<double, 9>& triangle : triangles) {
            Facet facet{};
            for (int corner = 0; corner < 3; ++corner) {
                for (int axis = 0; axis < 3; ++axis) {
                    // The nine numbers are three corners of x, y and z: corner 2, axis 1 is
                    // element 7, the y of the third corner. Facets store single precision, hence
                    // the narrowing.
                    facet.vertices[corner].position[axis] = static_cast<float>(triangle[3 * corner + axis]);
                }
            }
            facets.addFacet(facet);
        }
        // The kernel must never go on with the part without its fillets.
        std::u16string failure;
        if (!writeFacets(facets, paths.partPath, failure)) {
            addErrorMessage(formatMessage(STL_NOT_WRITTEN, paths.partPath, failure));
            written = false;
        }
    }
    // Reported after the write and also when it failed, so the generator's messages are not lost
    // with it.
    for (const std::string& error : errors) {
        addErrorMessage(toWide(error));
    }
    for (const std::string& warning : warnings) {
        addWarningMessage(toWide(warning));
    }
    return written;
}

// Offers the kernel the stock left by earlier machining: the last entry of the rest files if there
// is one, and the transformed stock model when the source is a model. Neither is required, and an
// empty model path is skipped without a message.
void Regenerate::loadRestStock(KernelUtility::Kernel& kernel) {
    if (!preparation.restFiles.empty()) {
        KernelUtility::loadStl(kernel, STL_STOCK, preparation.restFiles.back());
    }
    if (parameters.contains(ParameterID::REST_MATERIAL_SOURCE) &&
        parameters.getInteger(ParameterID::REST_MATERIAL_SOURCE) == REST_FROM_MODEL) {
        std::u16string model = parameters.get<std::u16string>(ParameterID::REST_MATERIAL_MODEL_URL);
        if (!model.empty()) {
            // A relative model path is taken from the folder of the geometry file, not from the
            // process's current folder.
            if (!isAbsolutePath(model)) {
                model = combinePath(getFolder(MasterCam::getGeometryFileName()), model);
            }
            const std::u16string restStl =
                combinePath(paths.intermediateFolder, u"rest" + toText(operationId) + u".stl");
            // The kernel works in the tool plane, so it gets a transformed copy under the
            // operation's own name; the model file is only read.
            if (transformSTL(model, restStl, getToolPlaneTransform(parameters))) {
                KernelUtility::loadStl(kernel, STL_STOCK, restStl);
            } else {
                // Never a stock of some earlier run in its place.
                addErrorMessage(formatMessage(STOCK_MODEL_INVALID, pathToFileUrl(model, false)));
            }
        }
    }
}

// In automatic mode the limits in the parameters are overwritten from the part's box. Minimum
// depth is the top of the part and maximum depth its bottom, less the corner radius. In a metric
// document a part from z = -20 to 0 and a radius of 2 give 0 and -22.
void Regenerate::setAutomaticDepthLimits() {
    const BoundingBox3D& partBox = operationCache.stlBox;
    if (parameters.contains(ParameterID::DEPTH_LIMIT_MODE) &&
        parameters.getInteger(ParameterID::DEPTH_LIMIT_MODE) == DEPTH_LIMIT_AUTOMATIC) {
        // Sorted here so that the result does not depend on which corner of the box holds the
        // larger z.
        const double low = std::min(partBox.minimum.z, partBox.maximum.z);
        const double high = std::max(partBox.minimum.z, partBox.maximum.z);
        // The box is in millimetres and the parameters are in the document's unit. The corner
        // radius is subtracted after the conversion: a bottom at -25.4 mm and a radius of 0.1 inch
        // give -1.1.
        parameters.set<double>(ParameterID::DEPTH_LIMIT_MINIMUM, high * millimetre);
        parameters.set<double>(ParameterID::DEPTH_LIMIT_MAXIMUM,
                               low * millimetre - parameters.tool.cornerRadius);
    }
}

// Chooses the kind under which each surface file is loaded, by strategy. Missing drive surfaces or
// guide curves are warnings only, so the job still goes to the kernel.
void Regenerate::loadSurfaces(KernelUtility::Kernel& kernel, int32_t strategy) {
    const ChainCollections& c = preparation.collections;
    const bool driveGeometry = preparation.geometryFlags[DRIVE_GEOMETRY];
    const bool checkGeometry = preparation.geometryFlags[CHECK_GEOMETRY];
    if (loadsSurfaces(strategy)) {
        if (checkGeometry) {
            KernelUtility::loadStl(kernel, STL_CHECK, checkStlPath());
        }
        if (driveGeometry) {
            // Facing can do without drive surfaces, and so can drilling when it has positions;
            // these get no warning.
            KernelUtility::loadStl(kernel, STL_PART, paths.partPath);
        } else if (strategy != Strategy::FACING &&
                   (strategy != Strategy::DRILLING || c.predrillPositions.empty())) {
            addWarningMessage(getMessageText(NO_DRIVE_SURFACES));
        }
        // The warning needs all of these together: a stepover count is asked for, no drive curve
        // was given and machining by boundaries is off.
        if (strategy == Strategy::SCALLOP && isOn(parameters, ParameterID::NUMBER_OF_STEPOVERS_ENABLED) &&
            c.driveCurves.empty() && !isOn(parameters, MACHINE_USING_BOUNDARIES)) {
            addWarningMessage(getMessageText(GUIDE_CURVE_OR_BOUNDARIES));
        }
    } else if (strategy == Strategy::SWARF) {
        if (checkGeometry) {
            KernelUtility::loadStl(kernel, STL_PART, checkStlPath());
        }
        if (driveGeometry) {
            KernelUtility::loadStl(kernel, STL_SWARF_DRIVE, paths.partPath);
        }
    }
}

// Passes on each collection that has content and remembers which the kernel refused. Refusals
// become warnings after the last handover, so one bad input does not keep the others from the
// kernel.
void Regenerate::handOverInputs(KernelUtility::Kernel& kernel, int32_t strategy) {
    const double tolerance = getReal(ParameterID::TOLERANCE);
    const ChainCollections& c = preparation.collections;
    int32_t invalidCount = 0;
    if (takesPredrillPositions(strategy) && !c.predrillPositions.empty()) {
        KernelUtility::addPredrillPositions(kernel, c.predrillPositions, POSITIONS_PREDRILL, invalidCount);
    }
    // An input that is not handed over counts as accepted.
    bool levelsTaken = true;
    bool centersTaken = true;
    bool entriesTaken = true;
    bool boundariesTaken = true;
    bool stockTaken = true;
    if (!c.fixedZLevels.empty()) {
        levelsTaken = KernelUtility::setFixedZlevels(kernel, c.fixedZLevels);
    }
    if (!c.centerPoints.empty()) {
        centersTaken =
            KernelUtility::addPredrillPositions(kernel, c.centerPoints, POSITIONS_CENTER, invalidCount);
    }
    if (!c.entryPoints.empty()) {
        entriesTaken =
            KernelUtility::addPredrillPositions(kernel, c.entryPoints, POSITIONS_ENTRY, invalidCount);
    }
    if (!c.machiningBoundaries.empty()) {
        // The boundary and curve inputs share one flag. With &= a refusal sticks, since false &
        // true is false, while each call is still made; && would skip the calls after the first
        // refusal.
        boundariesTaken &= KernelUtility::addMachiningBoundary(kernel, asList(c.machiningBoundaries), false,
                                                               tolerance, invalidCount);
    }
    if (!c.contactBoundaries.empty()) {
        // The flag `true` is what sets contact boundaries apart from the machining boundaries
        // above, which pass false.
        boundariesTaken &= KernelUtility::addMachiningBoundary(kernel, asList(c.contactBoundaries), true,
                                                               tolerance, invalidCount);
    }
    if (!c.driveCurves.empty()) {
        boundariesTaken &= KernelUtility::addMachiningBoundary(kernel, asPolylines(c.driveCurves), tolerance);
    }
    if (!c.tiltCurves.empty()) {
        boundariesTaken &= KernelUtility::addTiltCurves(kernel, asPolylines(c.tiltCurves), tolerance);
    }
    if (!c.guideCurvePairs.empty()) {
        boundariesTaken &=
            KernelUtility::addMachiningBoundary(kernel, asPolylines(c.guideCurvePairs), tolerance);
    }
    if (!c.stockBoundaries.empty()) {
        stockTaken = KernelUtility::addStockBoundary(kernel, asList(c.stockBoundaries), tolerance);
    }
    if (invalidCount != 0) {
        addWarningMessage(format(u"%1 boundaries are invalid", invalidCount));
    }
    // Pairs each flag with its message, so the warnings come in this fixed order whatever order
    // the inputs were passed in.
    const std::pair<bool, const Message*> refusals[] = {
        {levelsTaken, &INVALID_Z_LEVELS},          {boundariesTaken, &INVALID_BOUNDARIES},
        {stockTaken, &INVALID_STOCK_BOUNDARIES},   {entriesTaken, &INVALID_ENTRY_POSITIONS},
        {centersTaken, &INVALID_CENTER_POSITIONS},
    };
    for (const auto& [taken, message] : refusals) {
        if (!taken) {
            addWarningMessage(getMessageText(*message));
        }
    }
}

void Regenerate::setAndVerifyParameters(KernelUtility::Kernel& kernel, int32_t unitIndex) {
    // The stock box is there only when rest material left a stock; a box of
    // nothing would pull the job's box out to the origin.
    const BoundingBox3D& partBox = operationCache.stlBox;
    const BoundingBox3D& stockBox = operationCache.stockBox;
    // A box with both corners at the origin counts as no stock. United with a part lying between x
    // = 100 and 150, it would stretch the job's box to 0 through 150.
    const bool stock = stockBox.minimum != Vector3D(0, 0, 0) || stockBox.maximum != Vector3D(0, 0, 0);
    KernelUtility::setParameters(kernel, parameters, operationCache.restData,
                                 stock ? partBox.unite(stockBox) : partBox, unitIndex);
    std::string verification;
    // A refusal does not end the method. One without a text adds nothing here; if the computation
    // then does not start, runKernelJob adds its general message.
    if (!KernelUtility::verifyParameters(kernel, verification) && !verification.empty()) {
        addErrorMessage(toWide(verification));
    }
}

// Follows the kernel's state until one ends the wait, turning state changes into messages and the
// progress into status. Returns true only for a finished computation. It blocks the run's thread
// and sleeps between polls.
bool Regenerate::pollKernel(KernelUtility::Kernel& kernel, std::chrono::steady_clock::time_point started) {
    KernelStatus status = getStatus();
    status.progress = 0;
    status.lines[0] = getMessageText(GENERATING_TOOLPATH_STATUS);
    status.lines[1] = status.lines[0];
    setStatus(status);

    // The state stays as it was when the kernel answers none.
    int32_t state = KernelUtility::KernelStopped;
    // Any first state other than linking differs from this value and so gets its message.
    int32_t previous = KernelUtility::KernelLinkingToolpath;
    bool stopRequested = false;
    bool done = false;
    for (;;) {
        // The stop is requested once, and polling goes on afterwards: the kernel has to reach a
        // state that ends the loop before this method returns and the caller lets go of it.
        if (isAborting() && !stopRequested) {
            KernelUtility::control(kernel);
            stopRequested = true;
        }
        KernelUtility::getState(kernel, state);
        status.progress = KernelUtility::getProgress(kernel);
        setStatus(status);
        // The same state is seen in many polls; its message is added only in the first of them.
        const bool changed = state != previous;
        bool polling = true;
        // For the phases after generating: also puts the phase into the first status line, while
        // the second keeps the general text set before the loop.
        auto task = [&](const Message& text) {
            if (changed) {
                status.lines[0] = getMessageText(text);
                setStatus(status);
                addInformationMessage(status.lines[0], 0);
            }
        };
        switch (state) {
            case KernelUtility::KernelInactive:
                if (changed) {
                    addErrorMessage(getMessageText(KERNEL_INACTIVE));
                }
                polling = false;
                break;
            case KernelUtility::KernelReady:
                // After a stop request, ready means that the kernel has given up the job. Without
                // one it has just not begun yet, so the polling goes on.
                if (stopRequested) {
                    addWarningMessage(getMessageText(GENERATION_STOPPED));
                    polling = false;
                } else if (changed) {
                    addInformationMessage(getMessageText(KERNEL_READY), 0);
                }
                break;
            case KernelUtility::KernelDone:
                if (changed) {
                    // duration_cast cuts off the fraction: 83.9 s is reported as 83.
                    const auto seconds = static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(
                                                                 std::chrono::steady_clock::now() - started)
                                                                 .count());
                    traceLog(TRACE_KERNEL, "Toolpath generation %g\n", seconds);
                    addInformationMessage(formatMessage(GENERATION_DONE, seconds), 0);
                }
                // Holds also when a stop was requested but the kernel finished first; the toolpath
                // is then collected like any other.
                done = true;
                polling = false;
                break;
            // Nothing here resumes a paused kernel, so waiting on would not end; the run leaves
            // without a toolpath.
            case KernelUtility::KernelPaused:
                if (changed) {
                    addInformationMessage(getMessageText(GENERATION_PAUSED), 0);
                }
                polling = false;
                break;
            case KernelUtility::KernelStopped:
                if (changed) {
                    addWarningMessage(getMessageText(GENERATION_STOPPED));
                }
                // The kernel's own errors give the cause of the stop. They are read outside the
                // change test, and once only, since this state ends the loop.
                for (const std::string& error : KernelUtility::getErrors(kernel)) {
                    addErrorMessage(toWide(error));
                }
                polling = false;
                break;
            case KernelUtility::KernelGeneratingToolpath:
                if (changed) {
                    addInformationMessage(getMessageText(GENERATING_TOOLPATH), 0);
                }
                break;
            case KernelUtility::KernelOrderingToolpath:
                task(ORDERING_TOOLPATH);
                break;
            case KernelUtility::KernelLinkingToolpath:
                task(LINKING_TOOLPATH);
                break;
            case KernelUtility::KernelTiltingToolpath:
                task(CALCULATING_TILT);
                break;
            // A state this code does not know cannot be waited out, so it ends the loop with an
            // error.
            default:
                if (changed) {
                    addErrorMessage(getMessageText(UNKNOWN_STATUS));
                }
                polling = false;
                break;
        }
        if (!polling) {
            break;
        }
        // The wait is computed from the time since the start and so grows as the computation goes
        // on. An abort is noticed at the latest after the current wait.
        std::this_thread::sleep_for(kernelPollWait(std::chrono::steady_clock::now() - started));
        previous = state;
    }
    return done;
}

// Takes the toolpath into chain.kernelToolpath and the warnings into operationCache. It is called
// only after pollKernel has answered true.
void Regenerate::collectKernelOutput(KernelUtility::Kernel& kernel, int32_t unitIndex) {
    KernelUtility::getToolpath(kernel, chain.kernelToolpath);
    // A point no machine can reach fails the run: nothing of it is written.
    const auto unreachable = [](const KernelUtility::ToolpathSegment& s) {
        return !std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z) || !std::isfinite(s.cx) ||
               !std::isfinite(s.cy) || !std::isfinite(s.cz);
    };
    // A single NaN or infinity in the end point or in cx, cy, cz drops the whole toolpath, not
    // just that segment, since a path with a gap would join points that do not belong together.
    // The warnings below are still collected.
    if (std::any_of(chain.kernelToolpath.begin(), chain.kernelToolpath.end(), unreachable)) {
        chain.kernelToolpath.clear();
        addErrorMessage(u"The kernel answered a toolpath point that is not a finite number");
    }
    // Emptied first so that warnings of an earlier run do not pile up.
    operationCache.kernelWarnings.clear();
    for (const std::string& warning : KernelUtility::getWarnings(kernel)) {
        // The converted text is what is kept, and the same entry is then reported, so the stored
        // and the shown warning are identical.
        operationCache.kernelWarnings.push_back(toWide(convertKernelText(warning, unitIndex)));
        addWarningMessage(operationCache.kernelWarnings.back());
    }
}
