/*
 * Runs one short-lived kernel operation per call to get fillet triangles, a mesh silhouette or an
 * offset boundary. The three computations share a path: create an internal operation, hand over
 * geometry and a few numbered parameters, verify, run, then read the result. Each call builds its
 * own kernel object on the stack, so no state passes from one call to the next. Fillets come back
 * as triangles, while silhouettes and offsets come back as toolpath passes that are turned into
 * one boundary per pass. Where the caller supplies message lists, they are filled right after the
 * run, before the result is fetched.
 */
#include "qor/kernel/CompositeSurfaces.h"

#include <cmath>

#include "geometry/Boundary2D.h"
#include "geometry/Math.h"
#include "geometry/Unit.h"
#include "qor/kernel/KernelParameterWriter.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/kernel/TraceLog.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/parameters/Parameters.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/XQKernelParameters.h"

namespace {

// The internal strategies that pick the kernel's auxiliary computations.
constexpr auto OFFSET_STRATEGY = static_cast<Strategy::Type>(13);
constexpr auto FILLETS_STRATEGY = static_cast<Strategy::Type>(14);
constexpr auto SILHOUETTE_STRATEGY = static_cast<Strategy::Type>(20);

constexpr int32_t FILLETS_JOB = -1;
constexpr int32_t OFFSET_JOB = -2;
constexpr int32_t SILHOUETTE_JOB = -3;

// Millimetres in either document unit, because it is written without the unit factor that the
// other fillet lengths get.
constexpr double FILLET_FLUTE_LENGTH = 100.0;

const char* const NO_KERNEL = "The toolpath kernel library could not be loaded.";

// Creates the operation of one of the internal strategies (the parameter set
// holds nothing else); its answer is not looked at. False, with the lists
// saying so when given, when no kernel library was loaded.
bool createOperation(XQKernelInterface& kernel, Strategy::Type strategy, int32_t jobNumber,
                     std::vector<std::string>* errors = nullptr,
                     std::vector<std::string>* warnings = nullptr) {
    if (!kernel.isLoaded()) {
        // The lists are touched only when both are given. The offset passes neither, so there a
        // missing library shows only as an empty result.
        if (errors != nullptr && warnings != nullptr) {
            *errors = {NO_KERNEL};
            warnings->clear();
        }
        return false;
    }
    Parameters parameters;
    parameters.set(ParameterID::STRATEGY, strategy);
    kernel.CreateOperation(parameters, jobNumber);
    return true;
}

// Loads an STL file with the trace lines of the regeneration's loads; the
// fillet computation shows 0 in place of the load's answer.
void loadTraced(XQKernelInterface& kernel, unsigned surfaceType, const std::u16string& path,
                bool showAnswer) {
    traceLog(TRACE_KERNEL, "Kernel->LoadStl(STLfile);\n");
    // The answer goes to the trace alone. After a failed load the caller still writes its
    // parameters and runs the operation.
    bool loaded = kernel.LoadStl(surfaceType, path);
    traceLog(TRACE_KERNEL, "STLWasLoaded %d\n\n", showAnswer && loaded ? 1 : 0);
}

// Runs the operation; its verification message is not reported.
void verifyAndRun(XQKernelInterface& kernel) {
    std::string message;
    // The answer is dropped along with the message, so the run is attempted whatever the
    // verification says.
    kernel.VerifyParameters(message);
    kernel.Run();
}

// The same, then the kernel's messages replace the lists.
void runAndRead(XQKernelInterface& kernel, std::vector<std::string>& errors,
                std::vector<std::string>& warnings) {
    verifyAndRun(kernel);
    errors = kernel.GetErrors();
    warnings = kernel.GetWarnings();
}

std::vector<Boundary2D> passesToBoundaries(
    const std::vector<std::vector<KernelUtility::ToolpathSegment>>& passes) {
    // Keeps the order of the passes. A pass of fewer than two records still takes its place, as a
    // boundary without entities.
    std::vector<Boundary2D> boundaries;
    boundaries.reserve(passes.size());
    for (const auto& pass : passes) {
        boundaries.push_back(passToBoundary(pass));
    }
    return boundaries;
}

}  // namespace

std::vector<std::array<double, 9>> generateFillets(const std::u16string& partPath,
                                                   const std::u16string& checkPath, double diameter,
                                                   double cornerRadius, double tolerance, double stlTolerance,
                                                   bool allowUndercut, int32_t unitIndex,
                                                   std::vector<std::string>& errors,
                                                   std::vector<std::string>& warnings) {
    XQKernelInterface kernel;
    if (!createOperation(kernel, FILLETS_STRATEGY, FILLETS_JOB, &errors, &warnings)) {
        return {};
    }
    // The shape follows from the corner radius, compared in the document unit before conversion.
    // For diameter 10, a corner radius of 0 gives a flat end mill, 5 a ball and 2 a bull nose.
    ToolType shape = TOOL_BULL_NOSE_END_MILL;
    if (std::fabs(cornerRadius) <= Math::getEpsilon()) {
        shape = TOOL_FLAT_END_MILL;
    } else if (std::fabs(cornerRadius - diameter / 2) <= Math::getEpsilon()) {
        shape = TOOL_BALL_END_MILL;
    }
    loadTraced(kernel, XQ_INPUT_SURFACE_TYPE_ORIGINAL, partPath, false);
    loadTraced(kernel, XQ_INPUT_SURFACE_TYPE_CHECK, checkPath, false);
    // Converts document lengths to the millimetres of the STL files: a diameter of 0.5 inch
    // becomes a cutter radius of 0.25 * 25.4 = 6.35.
    double f = getUnitFactor(unitIndex, UNIT_MILLIMETERS);
    // Fetched after the operation is created, since a writer is bound to one operation identifier.
    KernelParameterWriter writer = kernel.getParameterWriter();
    writer.writeInteger(xqk::param::kToolType, GetToolType(shape));
    writer.writeReal(xqk::param::kCutterRadius, diameter / 2 * f);
    writer.writeReal(xqk::param::kCornerRadius, cornerRadius * f);
    writer.writeReal(xqk::param::kTolerance, tolerance * f);
    writer.writeReal(xqk::param::kFluteLength, FILLET_FLUTE_LENGTH);
    writer.writeReal(xqk::param::kTaperAngle, 0);
    writer.writeReal(xqk::param::kStlTolerance, stlTolerance * f);
    writer.writeBoolean(xqk::param::kAllowUndercut, allowUndercut);
    runAndRead(kernel, errors, warnings);
    return kernel.GetOutputTriangles();
}

std::vector<Boundary2D> generateSilhouette(const std::u16string& path, double tolerance, double toolRadius,
                                           std::vector<std::string>& errors,
                                           std::vector<std::string>& warnings) {
    XQKernelInterface kernel;
    if (!createOperation(kernel, SILHOUETTE_STRATEGY, SILHOUETTE_JOB, &errors, &warnings)) {
        return {};
    }
    loadTraced(kernel, XQ_INPUT_SURFACE_TYPE_ORIGINAL, path, true);
    KernelParameterWriter writer = kernel.getParameterWriter();
    writer.writeReal(xqk::param::kTolerance, tolerance);
    writer.writeReal(xqk::param::kMinCavityRadius, toolRadius);
    runAndRead(kernel, errors, warnings);
    std::vector<std::vector<KernelUtility::ToolpathSegment>> passes;
    if (!kernel.GetToolpath(passes)) {
        // The errors were read above: the kernel hands each out only once.
        return {};
    }
    return passesToBoundaries(passes);
}

std::vector<Boundary2D> offsetBoundary(const Boundary2D& boundary, double distance, double tolerance) {
    // Only an exact 0 takes this shortcut, which needs no kernel; a tiny distance still runs the
    // operation.
    if (distance == 0) {
        return {boundary};
    }
    XQKernelInterface kernel;
    if (!createOperation(kernel, OFFSET_STRATEGY, OFFSET_JOB)) {
        return {};
    }
    KernelParameterWriter writer = kernel.getParameterWriter();
    // The kernel takes the size and the side separately: a distance of -2.5 is written as radius
    // 2.5 with direction 1, and 2.5 as the same radius with direction 0.
    writer.writeReal(xqk::param::kCutterRadius, std::fabs(distance));
    writer.writeInteger(xqk::param::kOffsetDirection, distance < 0 ? 1 : 0);
    kernel.AddBoundaryAsCurve(boundary, tolerance);
    verifyAndRun(kernel);
    std::vector<std::vector<KernelUtility::ToolpathSegment>> passes;
    if (!kernel.GetToolpath(passes)) {
        // Takes the messages out of the kernel and drops them, as this call has no list to report
        // them in.
        kernel.GetErrors();
        return {};
    }
    return passesToBoundaries(passes);
}

Boundary2D passToBoundary(const std::vector<KernelUtility::ToolpathSegment>& pass) {
    Boundary2D boundary(0);
    // Starting at 1 pairs each record with the one before, so n records give n - 1 entities, and
    // an empty or single-record pass gives none. The type of the first record is not looked at.
    for (size_t k = 1; k < pass.size(); ++k) {
        const KernelUtility::ToolpathSegment& from = pass[k - 1];
        const KernelUtility::ToolpathSegment& to = pass[k];
        Vector2D start(from.x, from.y);
        Vector2D end(to.x, to.y);
        // The record at the end of the move decides its kind. With (0, 0), a line record (10, 0)
        // and an arc record (10, 10) about (10, 5), the result is a line and then a half circle.
        if (to.type == 2) {
            boundary.add(Boundary2D::getArc(start, end, Vector2D(to.cx, to.cy), to.direction == 2));
        } else {
            boundary.add(Boundary2D::getLine(start, end));
        }
    }
    return boundary;
}
