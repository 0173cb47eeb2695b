/*
 * Runs toolpath computations in a kernel library that is loaded at run time and called through
 * pointers bound by name. The constructor loads the library, CreateOperation obtains the operation
 * id that ready() asks for, and parameters and contours are then handed over under that id.
 * Verification and a run follow, after which passes, triangles and messages are read back.
 * AddPredrillPositions has to come before SetParameters, which passes its flag on, and
 * SetParameters before the passes are read, because it fills the feeds and the arc tolerance used
 * there. One object holds one operation at a time.
 */
#include "qor/kernel/XQKernelInterface.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/Module.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Path.h"
#include "geometry/Boundary2D.h"
#include "geometry/Polyline3D.h"
#include "geometry/Vector3D.h"
#include "qor/ApplicationContext.h"
#include "qor/kernel/KernelParameterWriter.h"
#include "qor/kernel/TraceLog.h"
#include "qor/parameters/Parameters.h"
#include "standins/xqkernel/XQKernel.h"
#include "standins/xqkernel/XQKernelParameters.h"

using KernelUtility::ToolpathSegment;

// The library's functions, bound by name once it is loaded; a name it lacks
// stays null and its calls fail like those of a missing library.
struct XQKernelInterface::Functions {
    // decltype only takes the type from the kernel's header; the function itself is not
    // referenced, so these members need no link to the library.
    decltype(&::createOperation) createOperation = nullptr;
    decltype(&::deleteOperation) deleteOperation = nullptr;
    decltype(&::setParameterInt) setParameterInt = nullptr;
    decltype(&::setParameterDouble) setParameterDouble = nullptr;
    decltype(&::setParameterPoint3D) setParameterPoint3D = nullptr;
    decltype(&::setParameterZLevels) setParameterZLevels = nullptr;
    decltype(&::setToolHolder) setToolHolder = nullptr;
    decltype(&::verifyParameters) verifyParameters = nullptr;
    decltype(&::addInputContour) addInputContour = nullptr;
    decltype(&::loadSTL) loadSTL = nullptr;
    decltype(&::run) run = nullptr;
    decltype(&::runAsync) runAsync = nullptr;
    decltype(&::controlAsync) controlAsync = nullptr;
    decltype(&::getOperationState) getOperationState = nullptr;
    decltype(&::getNumberOfOutputPasses) getNumberOfOutputPasses = nullptr;
    decltype(&::getOutputPass) getOutputPass = nullptr;
    decltype(&::getOutputTriangles) getOutputTriangles = nullptr;
    decltype(&::getError) getError = nullptr;
    decltype(&::getWarning) getWarning = nullptr;
    decltype(&::saveJob) saveJob = nullptr;

    void bind(void* library) {
        // The pointer type comes from the member passed in, while the name is plain text that
        // nothing compares with it. A member and its name must therefore be changed together.
        auto find = [library](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(getProcAddress(library, name));
        };
        find(createOperation, "createOperation");
        find(deleteOperation, "deleteOperation");
        find(setParameterInt, "setParameterInt");
        find(setParameterDouble, "setParameterDouble");
        find(setParameterPoint3D, "setParameterPoint3D");
        find(setParameterZLevels, "setParameterZLevels");
        find(setToolHolder, "setToolHolder");
        find(verifyParameters, "verifyParameters");
        find(addInputContour, "addInputContour");
        find(loadSTL, "loadSTL");
        find(run, "run");
        find(runAsync, "runAsync");
        find(controlAsync, "controlAsync");
        find(getOperationState, "getOperationState");
        find(getNumberOfOutputPasses, "getNumberOfOutputPasses");
        find(getOutputPass, "getOutputPass");
        find(getOutputTriangles, "getOutputTriangles");
        find(getError, "getError");
        find(getWarning, "getWarning");
        find(saveJob, "saveJob");
    }
};

namespace {

constexpr Message LIBRARY_NOT_LOADED("The toolpath kernel library could not be loaded: %1");
constexpr Message NO_KERNEL_FOLDER("no kernel folder is set");
constexpr Message NO_JOB_NUMBER("The toolpath kernel cannot create an operation without a job number.");
constexpr Message NO_ENTRY_POINT("The toolpath kernel library has no function '%1'.");
constexpr Message NO_STRATEGY("The operation's parameters name no strategy.");
constexpr Message OPERATION_REFUSED(
    "The toolpath kernel refused to create an operation of kernel strategy %1.");

constexpr int MESSAGE_SIZE = 1024;
constexpr double POINT_TOLERANCE = 1e-5;

// Numbers the job files of the auxiliary computations (negative job numbers)
// of the whole process, so no two of them share a name.
std::atomic<uint32_t> auxiliaryJobCounter{0};

// Compares the points axis by axis and ignores type and centre. Points 0.000008 apart in both X
// and Y count as one; 0.00002 in X alone makes them differ.
bool differs(const XQSegment& a, const XQSegment& b) {
    return std::fabs(a.x - b.x) > POINT_TOLERANCE || std::fabs(a.y - b.y) > POINT_TOLERANCE ||
           std::fabs(a.z - b.z) > POINT_TOLERANCE;
}

XQSegment makeSegment(int32_t type, const Vector3D& point, const Vector3D& centre = Vector3D()) {
    XQSegment segment{};
    segment.type = type;
    segment.x = point.x;
    segment.y = point.y;
    segment.z = point.z;
    segment.xd = centre.x;
    segment.yd = centre.y;
    segment.zd = centre.z;
    return segment;
}

bool nearZero(double value) { return value > -1e-9 && value < 1e-9; }

// Move kind and whether the plunge feed applies, by kernel pass kind.
int32_t moveKindOf(int32_t passKind) {
    // Pass kinds 0 to 11 move up by one, so 0 becomes 1, the kind AddToolpath accepts, and 11
    // becomes 12. Kinds 12 and 13 share 13, and any other, -1 included, gives 0.
    if (passKind >= 0 && passKind <= 11) {
        return passKind + 1;
    }
    return passKind == 12 || passKind == 13 ? 13 : 0;
}

bool takesPlungeFeed(int32_t passKind) {
    return passKind == 5 || passKind == 6 || passKind == 7 || passKind == 10;
}

}  // namespace

// Points of the arc from `start` about `centre` to `end` within the chord
// tolerance, both ends included.
std::vector<Vector3D> linearizeArc(const Vector3D& start, const Vector3D& centre, const Vector3D& end,
                                   double tolerance) {
    Vector3D u = start - centre;
    Vector3D v = end - centre;
    Vector3D n = u.cross(v);
    double radius = v.getLength();
    // The angle between the two radii, from 0 to 180 degrees; atan2 stays accurate near both ends,
    // where an arc cosine would not. The points therefore run the shorter way round.
    double sweep = std::atan2(n.getLength(), u.dot(v)) * 180.0 / std::numbers::pi;
    // Half the angle of a chord whose greatest distance from the arc is the tolerance: radius 10
    // and tolerance 0.01 give acos(0.999), about 2.56 degrees. A sweep of 90 degrees then makes a
    // quotient of 17.56 and 18 chords of 5 degrees.
    double half = std::acos(1.0 - tolerance / radius) * 180.0 / std::numbers::pi;
    double quotient = sweep / (2.0 * half);
    // A zero tolerance or radius, or a tolerance above twice the radius, makes the quotient
    // infinite or NaN, which must not reach the cast. The arc then becomes one chord.
    long count = std::isfinite(quotient) ? static_cast<long>(std::floor(quotient)) + 1 : 1;
    std::vector<Vector3D> points{start};
    if (count > 1 && n.isNonZero()) {
        Vector3D axis = n.normalized();
        Vector3D w = axis * u.dot(axis);
        Vector3D radial = u - w;
        Vector3D side = axis.cross(radial);
        for (long i = 1; i < count; ++i) {
            double phi =
                static_cast<double>(i) * sweep / static_cast<double>(count) * std::numbers::pi / 180.0;
            // Turns the start radius about the axis by phi: the part along the axis stays, the
            // rest is spread over two perpendicular directions. The two ends are not computed but
            // taken as given, so neighbouring moves meet exactly.
            points.push_back(centre + w + radial * std::cos(phi) + side * std::sin(phi));
        }
    }
    points.push_back(end);
    return points;
}

// The results go to createOperation. A strategy without a case, such as 17, gives 0, and
// CreateOperation replaces the result for three variants that a further parameter selects.
int32_t getKernelStrategy(Strategy::Type strategy) {
    switch (static_cast<int32_t>(strategy)) {
        case 0:
            return 4;
        case 1:
            return 3;
        case 2:
            return 7;
        case 3:
            return 34;
        case 4:
            return 20;
        case 5:
            return 24;
        case 6:
            return 30;
        case 7:
            return 31;
        case 8:
            return 6;
        case 9:
            return 5;
        case 10:
            return 1;
        case 11:
            return 2;
        case 12:
            return 14;
        case 13:
            return 8;
        case 14:
            return 28;
        case 15:
            return 18;
        case 16:
            return 32;
        case 18:
            return 22;
        case 19:
            return 27;
        case 20:
            return 36;
        case 21:
            return 35;
        case 22:
            return 37;
        case 23:
            return 40;
        default:
            return 0;
    }
}

// Several tool types share a kernel number, 5 and 9 both giving 1, so the mapping cannot be turned
// back. Unlisted types such as 18 give 0.
int32_t GetToolType(ToolType type) {
    switch (static_cast<int32_t>(type)) {
        case 5:
        case 9:
            return 1;
        case 6:
        case 11:
            return 2;
        case 7:
            return 3;
        case 1:
        case 2:
        case 3:
        case 4:
        case 19:
        case 20:
            return 4;
        case 22:
            return 5;
        case 24:
            return 8;
        case 8:
        case 17:
            return 9;
        case 15:
        case 16:
            return 10;
        case 14:
            return 11;
        case 13:
            return 12;
        case 10:
            return 13;
        case 12:
            return 14;
        default:
            return 0;
    }
}

// Tries the kernel folders in order and keeps the first library that loads. A failed load does not
// throw: the reasons are kept in loadFailure_, which CreateOperation hands on.
XQKernelInterface::XQKernelInterface() : functions_(std::make_unique<Functions>()) {
    ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throwException(NullPointerException());
    }
    // Only absolute paths: a bare name would let the loader's search order pick
    // up any library of that name.
    std::u16string tried;
    for (const std::u16string& folder : context->getKernelFolders()) {
        if (library_ != nullptr) {
            break;
        }
        std::string path = toUTF8(folder);
        if (path.empty() || path.front() != '/') {
            continue;
        }
        if (path.back() != '/') {
            path += '/';
        }
        path += kKernelLibraryName;
        library_ = loadLibrary(fromUTF8(path));
        if (library_ == nullptr) {
            // The loader's reason names the file itself when the file is what failed.
            std::u16string reason = getLoadLibraryFailure();
            const std::u16string named = fromUTF8(path) + u": ";
            if (reason.starts_with(named)) {
                reason.erase(0, named.size());
            }
            tried += (tried.empty() ? u"" : u"; ") + named + reason;
        }
    }
    loaded_ = library_ != nullptr;
    if (loaded_) {
        functions_->bind(library_);
    } else {
        // Nothing was tried when the list is empty or when each folder in it was skipped as not
        // absolute; the message then gives the lack of a folder as the reason.
        loadFailure_ =
            formatMessage(LIBRARY_NOT_LOADED, tried.empty() ? getMessageText(NO_KERNEL_FOLDER) : tried);
        traceLog(TRACE_KERNEL, "XQKernel LoadLibrary != ERROR_SUCCESS\n");
    }
    traceLog(TRACE_KERNEL, "FunctionsWasLoaded = %s\n", loaded_ ? "true" : "false");
}

// The operation goes first, because deleteOperation is code of the library and may not be called
// once the library is released.
XQKernelInterface::~XQKernelInterface() {
    if (operationId_ >= 0 && functions_->deleteOperation != nullptr) {
        functions_->deleteOperation(operationId_);
    }
    if (library_ != nullptr) {
        freeLibrary(library_);
    }
}

// An id of 0 counts as valid; CreateOperation sets -1 while there is none.
bool XQKernelInterface::ready() const { return loaded_ && operationId_ >= 0; }

// Each refusal leaves its reason in creationFailure_. The job number is kept for the name of the
// job file; negative numbers stand for auxiliary computations, and 0 is refused.
bool XQKernelInterface::CreateOperation(const Parameters& parameters, int32_t jobNumber) {
    creationFailure_.clear();
    if (!loaded_) {
        creationFailure_ = loadFailure_;
        return false;
    }
    traceLog(TRACE_KERNEL | TRACE_KERNEL_DETAIL,
             "XQCreateOperation = (KernelCreateOperation)GetProcAddress\n");
    // A new operation replaces the one made before, which would otherwise
    // stay in the library until it is unloaded.
    if (operationId_ >= 0 && functions_->deleteOperation != nullptr) {
        functions_->deleteOperation(operationId_);
    }
    // Set before the checks below, so that after a failed creation ready() is false and the other
    // methods refuse instead of using the deleted id. The drill flag belonged to the old operation
    // as well.
    operationId_ = -1;
    drillPositionsGiven_ = false;
    if (jobNumber == 0) {
        creationFailure_ = getMessageText(NO_JOB_NUMBER);
        return false;
    }
    if (functions_->createOperation == nullptr) {
        creationFailure_ = formatMessage(NO_ENTRY_POINT, u"createOperation");
        return false;
    }
    reserved_ = 0;
    if (!parameters.contains(ParameterID::STRATEGY)) {
        creationFailure_ = getMessageText(NO_STRATEGY);
        return false;
    }
    Strategy::Type strategy = parameters.get<Strategy::Type>(ParameterID::STRATEGY);
    kernelStrategy_ = ::getKernelStrategy(strategy);
    auto flag = [&parameters](ParameterID id) { return parameters.contains(id) && parameters.get<bool>(id); };
    // These variants have kernel strategies of their own, which override the table: a contour with
    // SPIRAL set becomes 26, whatever number getKernelStrategy gave. AddMachiningBoundary and the
    // parameter writer see the final number.
    if (strategy == Strategy::CONTOUR && flag(ParameterID::SPIRAL)) {
        kernelStrategy_ = 26;
    } else if (strategy == Strategy::PENCIL &&
               parameters.contains(ParameterID::STEEP_AREAS_SLOPE_CUTTING_MODE) &&
               parameters.get<int>(ParameterID::STEEP_AREAS_SLOPE_CUTTING_MODE) == 2) {
        kernelStrategy_ = 29;
    } else if (strategy == Strategy::DRILLING && flag(ParameterID::FIVE_AXIS)) {
        kernelStrategy_ = 39;
    }
    jobNumber_ = jobNumber;
    dumpKernelStrategy("OperationType:", kernelStrategy_);
    operationId_ = functions_->createOperation(kernelStrategy_, "TEST", 4, reserved_, 0);
    traceLog(TRACE_KERNEL | TRACE_KERNEL_DETAIL, "OperationId %d\n", operationId_);
    if (operationId_ < 0) {
        creationFailure_ = formatMessage(OPERATION_REFUSED, kernelStrategy_);
        return false;
    }
    return true;
}

KernelParameterWriter XQKernelInterface::getParameterWriter() const {
    KernelParameterWriter::Calls calls;
    if (ready()) {
        calls.setParameterInt = functions_->setParameterInt;
        calls.setParameterDouble = functions_->setParameterDouble;
        calls.setParameterPoint3D = functions_->setParameterPoint3D;
        calls.setToolHolder = functions_->setToolHolder;
    }
    return KernelParameterWriter(calls, operationId_, kernelStrategy_);
}

bool XQKernelInterface::SetParameters(const Parameters& parameters, double restOffset,
                                      const BoundingBox3D& box, int32_t unitIndex) {
    if (!ready()) {
        return false;
    }
    // Starts from the values held now, so one that the writer does not set keeps its former value
    // when all four are read back below.
    KernelParameterWriter::Output output{plungeFeed_, cuttingFeed_, retractionFeed_, arcTolerance_};
    KernelParameterWriter writer = getParameterWriter();
    writer.writeParameters(parameters, restOffset, box, unitIndex, drillPositionsGiven_, output);
    // Kept beyond this call, because VerifyParameters fails with the same text before it asks the
    // kernel. The feeds and the tolerance are taken over even when there is a refusal.
    parameterRefusal_ = writer.getRefusal();
    plungeFeed_ = output.plungeFeed;
    cuttingFeed_ = output.cuttingFeed;
    retractionFeed_ = output.retractionFeed;
    arcTolerance_ = output.arcTolerance;
    return parameterRefusal_.empty();
}

bool XQKernelInterface::LoadStl(unsigned surfaceType, const std::u16string& path) {
    if (!ready() || functions_->loadSTL == nullptr) {
        return false;
    }
    // Surface types above 6 are passed as 0. The path's length is given in UTF-16 units, and true
    // says only that the library was called.
    int type = surfaceType <= 6 ? static_cast<int>(surfaceType) : 0;
    functions_->loadSTL(operationId_, type, path.c_str(), static_cast<int>(path.size()));
    return true;
}

// Callers make sure that an operation exists and that addInputContour is bound. The record only
// points into `segments`, which has to live until the call returns.
int32_t XQKernelInterface::addContour(int32_t type, const std::vector<XQSegment>& segments,
                                      double tolerance) {
    XQContour contour{};
    contour.segments = const_cast<XQSegment*>(segments.data());
    contour.count = static_cast<uint32_t>(segments.size());
    contour.minusOne = -1;
    contour.zero = 0;
    return functions_->addInputContour(operationId_, type, &contour, tolerance);
}

bool XQKernelInterface::addCurves(const std::vector<Polyline3D>& curves, int32_t contourType,
                                  double tolerance) {
    if (!ready() || functions_->addInputContour == nullptr) {
        return false;
    }
    // One contour per curve, each point being the end of a line and the first one the start. The
    // statuses are not part of the answer, which is true once the calls could be made.
    for (const Polyline3D& curve : curves) {
        std::vector<XQSegment> segments;
        segments.reserve(curve.size());
        for (const Vector3D& point : curve.getPoints()) {
            segments.push_back(makeSegment(XQ_TYPE_LINE, point));
        }
        addContour(contourType, segments, tolerance);
    }
    return true;
}

bool XQKernelInterface::AddMachiningBoundary(const std::vector<Polyline3D>& curves, double tolerance) {
    return addCurves(curves, XQ_INPUT_CONTOUR_TYPE_CURVE, tolerance);
}

bool XQKernelInterface::AddTiltCurves(const std::vector<Polyline3D>& curves, double tolerance) {
    return addCurves(curves, XQ_INPUT_CONTOUR_TYPE_TILT_CURVE, tolerance);
}

// Hands over one contour per boundary: the start of the first entity, then the ends of the lines
// and arcs, so the entities have to follow one another. A closed square of four lines gives five
// points, the last equal to the first. The answer is the status of the last boundary, and true for
// an empty list; invalid contours before it show in invalidCount.
bool XQKernelInterface::addBoundaries(const std::list<Boundary2D>& boundaries, int32_t contourType,
                                      bool stock, double tolerance, int32_t* invalidCount) {
    const char* name = stock ? "AddStockBoundary" : "AddMachiningBoundary";
    traceLog(TRACE_KERNEL | TRACE_OPEN, "%s(std::list<Boundary2D> Boundaries)\n", name);
    traceLog(TRACE_KERNEL, "NumberOfBoundaries %d\n", static_cast<int>(boundaries.size()));
    const std::string dashes(50, '-');
    int32_t status = XQ_KERNEL_STATUS_OK;
    int number = 0;
    for (const Boundary2D& boundary : boundaries) {
        traceLog(TRACE_KERNEL, "%s\n", dashes);
        traceLog(TRACE_KERNEL, "Boundary: %d\n", ++number);
        double z = boundary.getDepth();
        std::vector<XQSegment> segments;
        for (const Boundary2D::Entity& entity : boundary.entities) {
            if (!entity.isLine() && !entity.isArc()) {
                continue;
            }
            if (segments.empty()) {
                segments.push_back(makeSegment(XQ_TYPE_LINE, Vector3D(entity.start.x, entity.start.y, z)));
                traceLog(TRACE_KERNEL, "Start   : X%g Y%g Z%g\n", entity.start.x, entity.start.y, z);
            }
            Vector3D end(entity.end.x, entity.end.y, z);
            if (entity.isArc()) {
                Vector3D centre(entity.center.x, entity.center.y, z);
                // An arc is added without the distance test that lines get: a full circle ends
                // where it starts and would be lost by it.
                segments.push_back(
                    makeSegment(entity.clockwise ? XQ_TYPE_HARC_CW : XQ_TYPE_HARC_CCW, end, centre));
                traceLog(TRACE_KERNEL, "Circular: X%g Y%g Z%g - X%g Y%g Z%g\n", end.x, end.y, z, centre.x,
                         centre.y, z);
            } else {
                XQSegment segment = makeSegment(XQ_TYPE_LINE, end);
                if (differs(segment, segments.back())) {
                    segments.push_back(segment);
                    traceLog(TRACE_KERNEL, "Linear  : X%g Y%g Z%g\n", end.x, end.y, z);
                }
            }
        }
        // Stock boundaries stay as open as they are; others get a line back to the first point
        // when the ends differ. The first segment can be copied for this because it has the line
        // type.
        if (!stock && !segments.empty() && differs(segments.front(), segments.back())) {
            XQSegment first = segments.front();
            segments.push_back(first);
            traceLog(TRACE_KERNEL, "End   : X%g Y%g Z%g\n", first.x, first.y, first.z);
        }
        traceLog(TRACE_KERNEL, "OpExp.pSegments.size() %d\n", static_cast<int>(segments.size()));
        traceLog(TRACE_KERNEL, "OperationId %d\n", operationId_);
        status = addContour(contourType, segments, tolerance);
        dumpKernelStatus(
            stock ? "Status" : "Kernelstatus = XQAddInputContour(OperationId, ContourType, &pContour, 0.01)",
            status);
        // The count is added to, not reset, so the caller sets its starting value; stock
        // boundaries pass null and get none.
        if (invalidCount != nullptr && status == XQ_KERNEL_STATUS_INVALID_CONTOUR) {
            ++*invalidCount;
        }
    }
    traceLog(TRACE_KERNEL, "%s\n", dashes);
    // Closes the block opened at the top. A return added between the two would leave the trace
    // indented for good.
    traceLog(TRACE_KERNEL | TRACE_CLOSE, "%s() - End\n", name);
    return status == XQ_KERNEL_STATUS_OK;
}

// Takes the same way as machining boundaries, so an open boundary is closed here too; the count of
// invalid contours is not handed on.
bool XQKernelInterface::AddBoundaryAsCurve(const Boundary2D& boundary, double tolerance) {
    if (!ready() || functions_->addInputContour == nullptr) {
        return false;
    }
    int32_t invalidCount = 0;
    return addBoundaries({boundary}, XQ_INPUT_CONTOUR_TYPE_CURVE, false, tolerance, &invalidCount);
}

bool XQKernelInterface::AddMachiningBoundary(const std::list<Boundary2D>& boundaries, bool contact,
                                             double tolerance, int32_t& invalidCount) {
    if (!ready() || functions_->addInputContour == nullptr) {
        return false;
    }
    int32_t type = XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY;
    // The kernel strategy decides the contour type, so CreateOperation must have run. `contact`
    // matters only in the third group: strategy 24 with it gives a contact boundary, while
    // strategy 3 keeps the machining boundary and strategy 1 takes a curve either way.
    switch (kernelStrategy_) {
        case 1:
        case 2:
        case 5:
        case 18:
        case 40:
            type = XQ_INPUT_CONTOUR_TYPE_CURVE;
            traceLog(TRACE_KERNEL, "ContourType = XQ_InputContourType::XQ_INPUT_CONTOUR_TYPE_CURVE\n");
            break;
        case 3:
        case 6:
        case 7:
            traceLog(TRACE_KERNEL,
                     "ContourType = XQ_InputContourType::XQ_INPUT_CONTOUR_TYPE_MACHINING_BOUNDARY\n");
            break;
        case 4:
        case 20:
        case 22:
        case 24:
        case 26:
        case 29:
        case 30:
        case 31:
        case 32:
        case 34:
        case 37:
            if (contact) {
                type = XQ_INPUT_CONTOUR_TYPE_CONTACT_BOUNDARY;
            }
            break;
        default:
            traceLog(TRACE_KERNEL, "Unknown type\n");
            break;
    }
    return addBoundaries(boundaries, type, false, tolerance, &invalidCount);
}

bool XQKernelInterface::AddStockBoundary(const std::list<Boundary2D>& boundaries, double tolerance) {
    if (!ready() || functions_->addInputContour == nullptr) {
        return false;
    }
    // True means that the boundaries were offered; their statuses go to the trace only.
    addBoundaries(boundaries, XQ_INPUT_CONTOUR_TYPE_STOCK_BOUNDARY, true, tolerance, nullptr);
    return true;
}

bool XQKernelInterface::AddPredrillPositions(const std::vector<Vector3D>& positions, int32_t kind, int32_t&) {
    if (!ready() || functions_->setParameterPoint3D == nullptr) {
        return false;
    }
    // SetParameters passes this flag to the writer, so the positions must be given before it. Each
    // call sets it anew: one for kind 2 after one for kind 1 clears it.
    drillPositionsGiven_ = kind == 1 && !positions.empty();
    const int number = kind == 1   ? xqk::param::kPredrillPoints
                       : kind == 2 ? xqk::param::kCentrePoints
                                   : xqk::param::kEntryPoints;
    // The starting value also serves an empty list, which answers true without a call. With
    // several positions the last status decides.
    int status = 0;
    for (const Vector3D& position : positions) {
        status = functions_->setParameterPoint3D(operationId_, number, position.x, position.y, position.z);
    }
    return status == 0;
}

bool XQKernelInterface::SetFixedZlevels(const std::vector<double>& levels) {
    if (!ready() || functions_->setParameterZLevels == nullptr) {
        return false;
    }
    return functions_->setParameterZLevels(operationId_, levels.data(), static_cast<int>(levels.size())) == 0;
}

// Cuts the toolpath into contours of consecutive moves of kind 1; a move of another kind ends the
// current one. Kinds 1, 1, 2, 1 make a contour of two segments and one of a single segment.
bool XQKernelInterface::AddToolpath(const std::vector<ToolpathSegment>& toolpath, double tolerance) {
    if (!ready() || functions_->addInputContour == nullptr) {
        return false;
    }
    std::vector<XQSegment> contour;
    auto handOver = [&]() {
        if (contour.empty()) {
            return true;
        }
        int32_t status = addContour(XQ_INPUT_CONTOUR_TYPE_CURVE, contour, tolerance);
        contour.clear();
        if (status != XQ_KERNEL_STATUS_OK) {
            GetErrors();
            return false;
        }
        return true;
    };
    for (const ToolpathSegment& segment : toolpath) {
        if (segment.moveKind != 1) {
            if (!handOver()) {
                return false;
            }
            continue;
        }
        Vector3D end(segment.x, segment.y, segment.z);
        // Of the cutting moves only types 1 and 2 are passed on; the others are left out without
        // ending the contour.
        if (segment.type == 1) {
            contour.push_back(makeSegment(XQ_TYPE_LINE, end));
        } else if (segment.type == 2) {
            // Reads the codes setArc writes, 2 for clockwise and 3 for the other way. Plane 0
            // gives a horizontal arc; in the other planes direction 2 becomes an arc above and the
            // rest one below.
            bool clockwise = segment.direction == 2;
            int32_t type = segment.plane == 0 ? (clockwise ? XQ_TYPE_HARC_CW : XQ_TYPE_HARC_CCW)
                                              : (clockwise ? XQ_TYPE_VARC_ABOVE : XQ_TYPE_VARC_BELOW);
            contour.push_back(makeSegment(type, end, Vector3D(segment.cx, segment.cy, segment.cz)));
        }
    }
    // Cutting moves after the last other move are handed over as well.
    return handOver();
}

// A false answer does not always bring a text: `message` stays as it was when there is no
// operation, when the function is not bound, or when the kernel's text is blank.
bool XQKernelInterface::VerifyParameters(std::string& message) {
    // A value the binding kept from the kernel fails the job before the kernel is asked.
    if (ready() && !parameterRefusal_.empty()) {
        message = parameterRefusal_;
        return false;
    }
    if (!ready() || functions_->verifyParameters == nullptr) {
        return false;
    }
    std::string buffer(MESSAGE_SIZE, '\0');
    int status = functions_->verifyParameters(operationId_, buffer.data(), MESSAGE_SIZE);
    dumpKernelStatus("verifyParameters", status);
    traceLog(TRACE_KERNEL, "errorsSize %d\n", MESSAGE_SIZE);
    if (status == XQ_KERNEL_STATUS_OK) {
        return true;
    }
    // The string keeps a terminator after its 1,024 characters, so the length is found even if the
    // library fills the whole buffer.
    buffer.resize(std::strlen(buffer.c_str()));
    // For a text of blanks find_last_not_of gives npos, and npos + 1 is 0, so the result is empty.
    std::string trimmed = buffer.substr(0, buffer.find_last_not_of(' ') + 1);
    if (!trimmed.empty() && trimmed != " ") {
        std::string shown = trimmed;
        for (char& c : shown) {
            if (c == ',') {
                c = '\n';
            }
        }
        traceLog(TRACE_KERNEL, "%s\n", shown);
        message = buffer;
    }
    return false;
}

// Has the library write the operation to a file in the temporary folder. Job 12 becomes
// "job12.json", job -2 something like "offset7.json" with the next number of the process; job
// numbers below -3 write none.
void XQKernelInterface::saveJob() {
    ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throwException(NullPointerException());
    }
    std::u16string folder = context->getTemporaryFolder();
    std::u16string name;
    if (jobNumber_ >= 0) {
        name = u"job" + fromUTF8(std::to_string(jobNumber_));
    } else {
        // Every negative job number takes a number, also those without a file.
        std::u16string number = fromUTF8(std::to_string(++auxiliaryJobCounter));
        switch (jobNumber_) {
            case -1:
                name = u"fillets" + number;
                break;
            case -2:
                name = u"offset" + number;
                break;
            case -3:
                name = u"silhoutte" + number;
                break;
            default:
                return;
        }
    }
    if (folder.empty() || functions_->saveJob == nullptr) {
        traceLog(TRACE_KERNEL, "No folder for the job file\n");
        return;
    }
    std::u16string path = combinePath(folder, name + u".json");
    int status = functions_->saveJob(operationId_, path.c_str(), static_cast<int>(path.size()));
    dumpKernelStatus("saveJob(OperationId, path, wcslen(path))", status);
    if (status == XQ_KERNEL_STATUS_OK) {
        traceLog(TRACE_KERNEL, "Job saved to %s\n", toUTF8(path));
    }
}

// Both ways of running share this: the job file is written just before the call, so it holds the
// operation as the run gets it. An unbound function or a missing operation answers false, and the
// trace block is opened and closed either way.
bool XQKernelInterface::runWith(int (*call)(int), const char* caption) {
    traceLog(TRACE_KERNEL | TRACE_OPEN, "Run()\n");
    bool started = false;
    if (ready() && call != nullptr) {
        saveJob();
        int status = call(operationId_);
        dumpKernelStatus(caption, status);
        started = status == XQ_KERNEL_STATUS_OK;
    }
    traceLog(TRACE_KERNEL | TRACE_CLOSE, started ? "Run() - return true\n" : "Run() - return false\n");
    return started;
}

// True says that the library accepted the start. The run is then followed with GetState and
// GetProgress, and Control asks it to stop.
bool XQKernelInterface::GenerateToolpath() { return runWith(functions_->runAsync, "runAsync(OperationId)"); }

bool XQKernelInterface::Run() { return runWith(functions_->run, "run(OperationId)"); }

void XQKernelInterface::GetState(int32_t& state) {
    if (!ready() || functions_->getOperationState == nullptr) {
        return;
    }
    XQState record{};
    functions_->getOperationState(operationId_, &record);
    // A status outside the known range is not passed on: `state` keeps the caller's value, as it
    // does without an operation, so the caller has to set it first.
    if (record.status >= KernelUtility::KernelInactive &&
        record.status <= KernelUtility::KernelTiltingToolpath) {
        state = record.status;
        if (state == KernelUtility::KernelStopped) {
            traceLog(TRACE_KERNEL, "XQ_PROCESSING_STATUS_STOPPED\n");
        }
    }
}

double XQKernelInterface::GetProgress() {
    if (!ready() || functions_->getOperationState == nullptr) {
        return 0;
    }
    XQState record{};
    functions_->getOperationState(operationId_, &record);
    return record.progress;
}

void XQKernelInterface::Control() {
    if (ready() && functions_->controlAsync != nullptr) {
        functions_->controlAsync(operationId_, XQ_CONTROL_STOP);
    }
}

// Asks for one message after another until the library answers with a status other than 0, so it
// relies on the library to move on with each call. Without an operation or the function the list
// is empty.
std::vector<std::string> XQKernelInterface::readMessages(int (*call)(int, char*, int), const char* caption) {
    std::vector<std::string> messages;
    if (!ready() || call == nullptr) {
        return messages;
    }
    for (;;) {
        char buffer[MESSAGE_SIZE] = {};
        int status = call(operationId_, buffer, MESSAGE_SIZE);
        dumpKernelStatus(caption, status);
        traceLog(TRACE_KERNEL, "errorsSize %d\n", MESSAGE_SIZE);
        if (status != 0) {
            break;
        }
        // Guards a text that fills the buffer: it is cut to 1,023 characters and ends there.
        buffer[MESSAGE_SIZE - 1] = '\0';
        messages.emplace_back(buffer);
    }
    return messages;
}

std::vector<std::string> XQKernelInterface::GetErrors() {
    return readMessages(functions_->getError, "getError");
}

std::vector<std::string> XQKernelInterface::GetWarnings() {
    return readMessages(functions_->getWarning, "getWarning");
}

namespace {

// Writes the codes AddToolpath reads: type 2, and direction 2 for clockwise or 3 for the other
// way. The plane is left alone, so a caller that needs a certain one sets it itself.
void setArc(ToolpathSegment& record, const Vector3D& centre, bool clockwise) {
    record.type = 2;
    record.direction = clockwise ? 2 : 3;
    record.cx = centre.x;
    record.cy = centre.y;
    record.cz = centre.z;
}

// Lines through the points of the arc, the start left out (it is the end of
// the move before).
void appendArcLines(const Vector3D& start, const Vector3D& centre, const Vector3D& end, double tolerance,
                    const ToolpathSegment& record, std::vector<ToolpathSegment>& out) {
    std::vector<Vector3D> points = linearizeArc(start, centre, end, tolerance);
    for (size_t i = 1; i < points.size(); ++i) {
        ToolpathSegment line = record;
        line.x = points[i].x;
        line.y = points[i].y;
        line.z = points[i].z;
        out.push_back(line);
    }
}

// A vertical half circle: its ends lie on a diameter, so only the kernel's
// above/below bit tells which half it is. The half circle then lies in the
// vertical plane through the diameter; a main plane takes it as one arc, any
// other plane gets lines through the top or bottom point. A vertical diameter
// fixes no plane at all and is taken as a straight move.
void appendHalfCircle(const Vector3D& start, const Vector3D& centre, const Vector3D& end, bool above,
                      double tolerance, ToolpathSegment record, std::vector<ToolpathSegment>& out) {
    Vector3D diameter = end - start;
    double radius = (end - centre).getLength();
    if ((nearZero(diameter.x) && nearZero(diameter.y)) || nearZero(radius)) {
        out.push_back(record);
        return;
    }
    Vector3D middle = centre + Vector3D(0, 0, above ? radius : -radius);
    // For start (0,0,0), end (10,0,0), centre (5,0,0) and an arc above, the middle is (5,0,5) and
    // the normal (0,1,0), which gives one arc in plane 2 with direction 3. The normal is
    // horizontal, so the plane is slanted when neither its X nor its Y is zero.
    Vector3D normal = (start - centre).cross(middle - centre).normalized();
    if (nearZero(normal.x) != nearZero(normal.y)) {
        double component = nearZero(normal.x) ? normal.y : normal.x;
        setArc(record, centre, !(component > 0));
        record.plane = nearZero(normal.x) ? 2 : 1;
        out.push_back(record);
        return;
    }
    // Two quarters, because linearizeArc finds no axis for a half circle and would return its ends
    // alone.
    appendArcLines(start, centre, middle, tolerance, record, out);
    appendArcLines(middle, centre, end, tolerance, record, out);
}

enum class Move { None, Line, Line5Axis, Arc, VerticalArc };

// What a kernel segment is; `clockwise` for arcs, `above` for vertical arcs.
struct SegmentKind {
    Move move = Move::None;
    bool clockwise = false;
    bool above = false;
};

// By the type bits: the first of the arc groups that has a bit set, else a
// 5-axis line, else a line.
SegmentKind kindByBits(int32_t type) {
    // The order decides when bits of several groups are set, and an arc without its clockwise or
    // above bit is taken as counter-clockwise or below.
    if ((type & XQ_TYPE_HARC) != 0) {
        return {Move::Arc, (type & XQ_TYPE_HARC_CW) != 0};
    }
    if ((type & XQ_TYPE_HELICAL_ARC) != 0) {
        return {Move::Arc, (type & XQ_TYPE_HELICAL_ARC_CW) != 0};
    }
    if ((type & XQ_TYPE_VARC) != 0) {
        return {Move::VerticalArc, false, (type & XQ_TYPE_VARC_ABOVE) != 0};
    }
    if ((type & XQ_TYPE_LINE_5D_AXIS) != 0) {
        return {Move::Line5Axis};
    }
    return {(type & XQ_TYPE_LINE) != 0 ? Move::Line : Move::None};
}

// By the exact value, as the passes of the auxiliary computations are read.
SegmentKind kindByValue(int32_t type) {
    // A group value, or one with extra bits, ends as None here and the segment is left out, where
    // kindByBits would still find a group.
    switch (type) {
        case XQ_TYPE_LINE:
            return {Move::Line};
        case XQ_TYPE_HARC_CCW:
        case XQ_TYPE_HELICAL_ARC_CCW:
            return {Move::Arc, false};
        case XQ_TYPE_HARC_CW:
        case XQ_TYPE_HELICAL_ARC_CW:
            return {Move::Arc, true};
        case XQ_TYPE_VARC_BELOW:
        case XQ_TYPE_VARC_ABOVE:
            return {Move::VerticalArc, false, type == XQ_TYPE_VARC_ABOVE};
        case XQ_TYPE_LINE_5D_AXIS:
            return {Move::Line5Axis};
        default:
            return {};
    }
}

// How output segments are read: the whole toolpath tests type bits and takes
// normal components within 1e-9 of zero as zero; the passes of the auxiliary
// computations test exact values and exact zeros.
struct OutputReading {
    bool exact;
    double arcTolerance;
};

// A vertical arc from `start`: one arc record in a main plane, else lines.
void appendVerticalArc(const Vector3D& start, const Vector3D& centre, const Vector3D& end, bool above,
                       const OutputReading& reading, ToolpathSegment record,
                       std::vector<ToolpathSegment>& out) {
    // The normal of the arc's plane and, by its sign, the sense of the arc. It vanishes when
    // start, centre and end lie on one line.
    Vector3D normal = (start - centre).cross(end - centre);
    bool vanishes = reading.exact ? normal.x == 0 && normal.y == 0 && normal.z == 0 : !normal.isNonZero();
    if (vanishes) {
        // A half circle fixes no plane by its ends alone.
        appendHalfCircle(start, centre, end, above, reading.arcTolerance, record, out);
        return;
    }
    // The length of the cross product grows with the square of the radius, so the fixed limit of
    // 1e-9 fits all sizes only with a unit normal.
    if (!reading.exact) {
        normal = normal.normalized();
    }
    auto zero = [&reading](double value) { return reading.exact ? value == 0 : nearZero(value); };
    bool zx = zero(normal.x);
    bool zy = zero(normal.y);
    bool zz = zero(normal.z);
    // The one axis left names the plane: Z gives 0, Y gives 2, X gives 1. About the origin from
    // (10,0,0) to (0,0,10) the cross product is (0,-100,0), so the arc lies in plane 2 and is
    // clockwise.
    if (zx && zy && !zz) {
        traceLog(TRACE_KERNEL, "G17 - Should not end here in a vertical arc\n");
        setArc(record, centre, normal.z < 0);
        record.plane = 0;
    } else if (zx && zz && !zy) {
        setArc(record, centre, !(normal.y > 0));
        record.plane = 2;
    } else if (zy && zz && !zx) {
        setArc(record, centre, !(normal.x > 0));
        record.plane = 1;
    } else {
        // The move before ends at the arc's start, which the linearisation
        // repeats as its first point.
        ToolpathSegment first = record;
        first.x = start.x;
        first.y = start.y;
        first.z = start.z;
        out.push_back(first);
        appendArcLines(start, centre, end, reading.arcTolerance, record, out);
        return;
    }
    out.push_back(record);
}

// The records of one kernel segment; `record` carries the pass's move kind
// and feed, `previous` is the end of the move before and becomes this one's.
void appendSegment(const XQSegment& segment, int32_t passKind, const OutputReading& reading,
                   ToolpathSegment record, Vector3D& previous, std::vector<ToolpathSegment>& out) {
    Vector3D end(segment.x, segment.y, segment.z);
    Vector3D centre(segment.xd, segment.yd, segment.zd);
    record.x = end.x;
    record.y = end.y;
    record.z = end.z;
    SegmentKind kind = reading.exact ? kindByValue(segment.type) : kindByBits(segment.type);
    switch (kind.move) {
        case Move::None:
            traceLog(TRACE_KERNEL, "Move not added %d : X%g Y%g Z%g Xd%g Yd%g Zd%g\n", segment.type, end.x,
                     end.y, end.z, centre.x, centre.y, centre.z);
            // `previous` is not moved on, so a following vertical arc starts from the last move
            // that was added.
            return;
        case Move::Line:
            // Types 0 and 1 are a rapid and a feed line, 3 and 4 the same for a 5-axis line, whose
            // second point goes into the centre fields.
            record.type = passKind == XQ_PASS_RAPID ? 0 : 1;
            break;
        case Move::Line5Axis:
            record.type = passKind == XQ_PASS_RAPID ? 3 : 4;
            record.cx = centre.x;
            record.cy = centre.y;
            record.cz = centre.z;
            break;
        case Move::Arc:
            setArc(record, centre, kind.clockwise);
            break;
        case Move::VerticalArc:
            // Only a vertical arc needs its start, to find its plane; this is what `previous` is
            // carried along for.
            appendVerticalArc(previous, centre, end, kind.above, reading, record, out);
            previous = end;
            return;
    }
    out.push_back(record);
    previous = end;
}

}  // namespace

// Gives the fields that the moves of one pass have in common; type, plane and points come later.
// The feeds are the ones SetParameters left.
ToolpathSegment XQKernelInterface::passRecord(int32_t passKind) const {
    ToolpathSegment record;
    record.moveKind = moveKindOf(passKind);
    record.feed = takesPlungeFeed(passKind) ? plungeFeed_ : cuttingFeed_;
    return record;
}

// Asks for both functions, so a result above 0 also tells the two readers that getOutputPass may
// be called.
unsigned XQKernelInterface::countOutputPasses() {
    if (!ready() || functions_->getNumberOfOutputPasses == nullptr || functions_->getOutputPass == nullptr) {
        return 0;
    }
    unsigned passes = functions_->getNumberOfOutputPasses(operationId_);
    traceLog(TRACE_KERNEL, "OutputPasses %d\n", static_cast<int>(passes));
    return passes;
}

// Appends the moves of the passes to one list, which is not cleared first. True means that there
// were passes; one that the library refuses is skipped.
bool XQKernelInterface::GetToolpath(std::vector<ToolpathSegment>& segments) {
    unsigned passes = countOutputPasses();
    if (passes == 0) {
        return false;
    }
    const OutputReading reading{false, arcTolerance_};
    // Lives across passes, so a vertical arc at the start of a pass begins where the last move
    // added before it ended.
    Vector3D previous;
    for (unsigned index = 0; index < passes; ++index) {
        XQPass pass{};
        if (functions_->getOutputPass(operationId_, index, &pass) != XQ_KERNEL_STATUS_OK) {
            continue;
        }
        ToolpathSegment record = passRecord(pass.kind);
        for (uint32_t i = 0; i < pass.count; ++i) {
            appendSegment(pass.segments[i], pass.kind, reading, record, previous, segments);
        }
    }
    return true;
}

bool XQKernelInterface::GetToolpath(std::vector<std::vector<ToolpathSegment>>& passes) {
    unsigned count = countOutputPasses();
    if (count == 0) {
        return false;
    }
    // Reads with exact tests and a fixed chord tolerance of 0.01 instead of the one from
    // SetParameters.
    const OutputReading reading{true, 0.01};
    Vector3D previous;
    for (unsigned index = 0; index < count; ++index) {
        XQPass pass{};
        if (functions_->getOutputPass(operationId_, index, &pass) != XQ_KERNEL_STATUS_OK) {
            continue;
        }
        // Refused passes get no entry, so positions here can differ from the kernel's pass
        // numbers; a pass without segments does get one.
        std::vector<ToolpathSegment>& segments = passes.emplace_back();
        ToolpathSegment record = passRecord(pass.kind);
        for (uint32_t i = 0; i < pass.count; ++i) {
            const XQSegment& segment = pass.segments[i];
            // The first segment itself follows the rapid: a pass of three plain lines gives four
            // records. A 5-axis line at the start gets no rapid.
            if (i == 0 && segment.type != XQ_TYPE_LINE_5D_AXIS) {
                // Each pass starts with a rapid move to its first point.
                ToolpathSegment rapid = passRecord(XQ_PASS_RAPID);
                rapid.type = 0;
                rapid.x = segment.x;
                rapid.y = segment.y;
                rapid.z = segment.z;
                segments.push_back(rapid);
            }
            appendSegment(segment, pass.kind, reading, record, previous, segments);
        }
    }
    return true;
}

std::vector<std::array<double, 9>> XQKernelInterface::GetOutputTriangles() {
    std::vector<std::array<double, 9>> triangles;
    if (!ready() || functions_->getOutputTriangles == nullptr) {
        return triangles;
    }
    XQTriangles record{};
    int status = functions_->getOutputTriangles(operationId_, &record);
    dumpKernelStatus("getError", status);
    if (status == XQ_KERNEL_STATUS_OK && record.triangles != nullptr) {
        triangles.resize(record.count);
        // Copies the library's array in one piece, which rests on nine doubles in a row per
        // triangle: 2 triangles are 18 doubles, 144 bytes. The result then no longer depends on
        // the library's memory.
        std::memcpy(triangles.data(), record.triangles, triangles.size() * sizeof(triangles.front()));
    }
    return triangles;
}
