/*
 * Runs a material removal simulation in a library that is loaded at run time and hands the
 * remaining stock out as facets. The constructor finds the library, binds its functions and opens
 * one operation, which the other methods work on and the destructor closes. A caller sets the
 * stock, then calls simulate, which passes the toolpath on section by section, starts the run and
 * polls it to its end, and then getTriangles. A missing library or function shows up as a false
 * result. An abort sets an atomic flag that simulate tests before, during and after the run.
 */
#include "qor/kernel/StockSimulation.h"

#include <array>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/InputStream.h"
#include "base/Module.h"
#include "base/Thread.h"
#include "base/system/Files.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/FacetStream.h"
#include "geometry/Math.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCToolpath.h"
#include "qor/ApplicationContext.h"
#include "qor/kernel/XQKernelInterface.h"
#include "standins/xqsimulation/XQSimulation.h"

// The library's functions, bound by name once it is loaded; a name it lacks
// stays null and its calls fail like those of a missing library.
struct StockSimulation::Functions {
    // decltype takes the pointer types from the library's header, so a changed signature there
    // shows up at compile time in the calls below.
    decltype(&::XQSimulation_createOperation) createOperation = nullptr;
    decltype(&::XQSimulation_deleteOperation) deleteOperation = nullptr;
    decltype(&::XQSimulation_setStockBox) setStockBox = nullptr;
    decltype(&::XQSimulation_setStockCylinder) setStockCylinder = nullptr;
    decltype(&::XQSimulation_setSTL) setSTL = nullptr;
    decltype(&::XQSimulation_setParameterDouble) setParameterDouble = nullptr;
    decltype(&::XQSimulation_setParameterInt) setParameterInt = nullptr;
    decltype(&::XQSimulation_addSection) addSection = nullptr;
    decltype(&::XQSimulation_setSectionTool) setSectionTool = nullptr;
    decltype(&::XQSimulation_addSectionPath) addSectionPath = nullptr;
    decltype(&::XQSimulation_verifyParameters) verifyParameters = nullptr;
    decltype(&::XQSimulation_process) process = nullptr;
    decltype(&::XQSimulation_stop) stop = nullptr;
    decltype(&::XQSimulation_getSimulationState) getSimulationState = nullptr;
    decltype(&::XQSimulation_getOutputTriangles) getOutputTriangles = nullptr;

    void bind(void* library) {
        // The generic parameter lets one lambda fill pointers of different types: the cast takes
        // its target type from the field handed in, so field and name have to match in each call.
        auto find = [library](auto& function, const char* name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(getProcAddress(library, name));
        };
        find(createOperation, "XQSimulation_createOperation");
        find(deleteOperation, "XQSimulation_deleteOperation");
        find(setStockBox, "XQSimulation_setStockBox");
        find(setStockCylinder, "XQSimulation_setStockCylinder");
        find(setSTL, "XQSimulation_setSTL");
        find(setParameterDouble, "XQSimulation_setParameterDouble");
        find(setParameterInt, "XQSimulation_setParameterInt");
        find(addSection, "XQSimulation_addSection");
        find(setSectionTool, "XQSimulation_setSectionTool");
        find(addSectionPath, "XQSimulation_addSectionPath");
        find(verifyParameters, "XQSimulation_verifyParameters");
        find(process, "XQSimulation_process");
        find(stop, "XQSimulation_stop");
        find(getSimulationState, "XQSimulation_getSimulationState");
        find(getOutputTriangles, "XQSimulation_getOutputTriangles");
    }

    // Every call simulate and getTriangles make.
    bool complete() const {
        // The stock functions and stop are not part of this test; their callers check them one by
        // one, so a library without them can still simulate.
        return setParameterDouble != nullptr && setParameterInt != nullptr && addSection != nullptr &&
               setSectionTool != nullptr && addSectionPath != nullptr && verifyParameters != nullptr &&
               process != nullptr && getSimulationState != nullptr && getOutputTriangles != nullptr;
    }
};

namespace {

constexpr const char* LIBRARY_NAME = "libXQSimulation.so";
constexpr int VERIFY_BUFFER_SIZE = 4096;
// 10 ms between two looks at the state, so at most about a hundred a second.
constexpr uint32_t POLL_MICROSECONDS = 10000;
// How long a stopped run may take to finish before the simulation gives up on it.
constexpr auto STOP_WAIT = std::chrono::seconds(5);

// Indexed by the toolpath's movement type, 0 to 16, so the order of the entries matters. Type 5,
// for example, gives 8, and type 3 gives -1, the same answer as a type outside the table.
constexpr int32_t PASS_KINDS[] = {2, 3, 0, -1, 4, 8, 9, 5, 6, 7, 6, 10, 11, 0, 0, 1, 0};

// The tool of a section as the library's record: the tool's kernel type and
// its sizes as they stand (the toolpath's unit).
XQSimulationTool sectionTool(const NCTool& tool) {
    XQSimulationTool record{};
    record.type = GetToolType(static_cast<ToolType>(tool.type));
    // The toolpath stores diameters and the library wants radii: a 10 mm tool gives 5.
    record.radius = tool.diameter / 2;
    record.cornerRadius = tool.cornerRadius;
    record.fluteLength = tool.fluteLength;
    record.taper = tool.taperAngle;
    return record;
}

// One segment per move: lines, or 5-axis lines with the move's tool axis.
std::vector<XQSegment> fragmentSegments(const NCToolpath::Fragment& fragment) {
    // Tool axes count only when there is one for each move; with any other number they are ignored
    // and the moves go out as plain lines. This also keeps the index into directions below within
    // range.
    bool fiveAxis = fragment.directions.size() == fragment.moves.size();
    std::vector<XQSegment> segments(fragment.moves.size());
    for (size_t k = 0; k < fragment.moves.size(); ++k) {
        const NCToolpath::Move& move = fragment.moves[k];
        XQSegment& segment = segments[k];
        segment.type = fiveAxis ? XQ_TYPE_LINE_5D_AXIS : XQ_TYPE_LINE;
        segment.x = move.x;
        segment.y = move.y;
        segment.z = move.z;
        if (fiveAxis) {
            segment.xd = fragment.directions[k].x;
            segment.yd = fragment.directions[k].y;
            segment.zd = fragment.directions[k].z;
        }
    }
    return segments;
}

}  // namespace

int32_t getSimulationPassKind(int movementType) {
    if (movementType < 0 || movementType >= static_cast<int>(std::size(PASS_KINDS))) {
        return -1;
    }
    return PASS_KINDS[movementType];
}

// A library that cannot be found is not an error here: the object is built all the same and its
// methods return false. Only a missing application context throws.
StockSimulation::StockSimulation() : functions_(std::make_unique<Functions>()) {
    planeMatrix_.setIdentity();
    ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throwException(NullPointerException());
    }
    // Only absolute paths: a bare name would let the loader's search order pick
    // up any library of that name.
    for (const std::u16string& folder : context->getKernelFolders()) {
        std::string path = toUTF8(folder);
        // The empty test has to come first, as front on an empty string is undefined.
        if (path.empty() || path.front() != '/') {
            continue;
        }
        if (path.back() != '/') {
            path += '/';
        }
        // The folders are tried in order and the first library that loads is kept, even if it
        // lacks some functions; later folders are then not looked at. A folder /opt/kernel gives
        // /opt/kernel/libXQSimulation.so.
        library_ = loadLibrary(fromUTF8(path + LIBRARY_NAME));
        if (library_ != nullptr) {
            break;
        }
    }
    if (library_ != nullptr) {
        functions_->bind(library_);
        if (functions_->createOperation != nullptr) {
            simulation_ = functions_->createOperation(0);
        }
    }
}

// The operation has to go before the library, because deleteOperation is code inside it and its
// pointer is dead after freeLibrary. Only ids above 0 count as open operations.
StockSimulation::~StockSimulation() {
    if (simulation_ > 0 && functions_->deleteOperation != nullptr) {
        functions_->deleteOperation(simulation_);
    }
    if (library_ != nullptr) {
        freeLibrary(library_);
    }
}

bool StockSimulation::setStockBox(const BoundingBox3D& box) {
    Vector3D size = box.getSize();
    // A box that is flat or inverted in one direction holds no material and is refused before the
    // library is asked.
    if (size.x <= Math::getEpsilon() || size.y <= Math::getEpsilon() || size.z <= Math::getEpsilon()) {
        return false;
    }
    if (!ready() || functions_->setStockBox == nullptr) {
        return false;
    }
    const double minimum[3] = {box.minimum.x, box.minimum.y, box.minimum.z};
    const double maximum[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
    return functions_->setStockBox(simulation_, minimum, maximum) == XQ_KERNEL_STATUS_OK;
}

// Takes the host's base point and diameter and converts both. With a diameter of 20, a cylinder
// lying at z 5 gets its axis at z 15, while a standing one (axis 2) keeps z 5; the radius is 10 in
// both cases.
bool StockSimulation::setStockCylinder(double x, double y, double z, double length, double diameter,
                                       int32_t axis) {
    if (length <= Math::getEpsilon() || diameter <= Math::getEpsilon()) {
        return false;
    }
    if (!ready() || functions_->setStockCylinder == nullptr) {
        return false;
    }
    XQSimulationCylinder cylinder{};
    cylinder.axis = axis;
    cylinder.x = x;
    cylinder.y = y;
    // The host places a cylinder lying along X or Y on its base point, the
    // library wants its axis: half the diameter higher. A standing one starts
    // at its base point; its diameter says nothing about its height.
    cylinder.z = axis == 2 ? z : z + diameter / 2;
    cylinder.length = length;
    cylinder.radius = diameter / 2;
    return functions_->setStockCylinder(simulation_, &cylinder) == XQ_KERNEL_STATUS_OK;
}

bool StockSimulation::setStockModel(const std::u16string& path) {
    if (!pathExists(path)) {
        return false;
    }
    if (!ready() || functions_->setSTL == nullptr) {
        return false;
    }
    // The length is the number of UTF-16 units in the path, not of bytes.
    return functions_->setSTL(simulation_, 0, path.c_str(), static_cast<int>(path.size())) ==
           XQ_KERNEL_STATUS_OK;
}

// Blocks until the run has finished, failed, stalled or been stopped; true means that output
// triangles can be fetched. The stock has to be set before, as nothing here does so.
bool StockSimulation::simulate(NCToolpath& toolpath, ProgressListener* listener) {
    if (!ready() || !functions_->complete() || aborted_.load()) {
        return false;
    }
    // One resolution serves both the height step and the cell size, so a finer value refines the
    // two together.
    functions_->setParameterDouble(simulation_, XQ_SIMULATION_HEIGHT_STEP, resolution_);
    functions_->setParameterDouble(simulation_, XQ_SIMULATION_CELL_SIZE, resolution_);
    functions_->setParameterInt(simulation_, XQ_SIMULATION_PARALLEL, 1);

    Matrix4x4 identity = Matrix4x4::identity();
    int section = -1;
    uint32_t sectionTool = 0;
    for (const NCToolpath::Fragment& fragment : toolpath.fragments) {
        // section is the library's index and sectionTool the toolpath's. A new library section
        // starts with the first fragment and whenever the toolpath's index rises: fragments of
        // sections 0, 0 and 2 open two, the first shared by two fragments.
        if (section < 0 || fragment.section > sectionTool) {
            section = functions_->addSection(simulation_, identity.m, 0);
            sectionTool = fragment.section;
            NCTool tool;
            // An index beyond the toolpath's sections leaves the default NCTool in place instead
            // of reading past the end.
            if (fragment.section < toolpath.sections.size()) {
                tool = toolpath.sections[fragment.section].tool;
            }
            // The leading :: is needed because the local variable sectionTool hides the function
            // of that name.
            XQSimulationTool record = ::sectionTool(tool);
            functions_->setSectionTool(simulation_, section, &record, record.radius);
        }
        std::vector<XQSegment> segments = fragmentSegments(fragment);
        XQSimulationPath path{};
        // Points into the local vector, which therefore has to live until addSectionPath has
        // returned.
        path.segments = segments.data();
        path.count = static_cast<uint32_t>(segments.size());
        path.kind = fragment.isEmpty() ? -1 : getSimulationPassKind(fragment.movementType);
        if (functions_->addSectionPath(simulation_, section, &path, path.kind) != XQ_KERNEL_STATUS_OK) {
            return false;
        }
    }

    // The library writes its text into this fixed buffer and is told its size. Whether the run
    // starts is decided by the status of process below.
    std::array<char, VERIFY_BUFFER_SIZE> message{};
    functions_->verifyParameters(simulation_, message.data(), static_cast<int>(message.size()));
    if (functions_->process(simulation_, 1) != XQ_KERNEL_STATUS_OK) {
        return false;
    }

    // Polls until the run is finished; a stop from the listener or abort, or a
    // library whose state stands still for the stall limit, ends it as failed.
    XQSimulationState last{-1, -1, -1};
    // A steady clock, so that a change of the system time can neither trigger nor delay the stall
    // limit.
    auto lastChange = std::chrono::steady_clock::now();
    while (true) {
        XQSimulationState state{};
        functions_->getSimulationState(simulation_, &state);
        // Progress outside 0 to 1, NaN included, is reported as 0, which keeps the cast to an
        // unsigned number below in range.
        double fraction = state.progress >= 0 && state.progress <= 1 ? state.progress : 0;
        auto done = static_cast<uint64_t>(fraction * static_cast<double>(PROGRESS_TOTAL));
        // The listener is called in every round, including the last. A finished state is tested
        // before its answer, so a stop requested in that same round no longer fails the run.
        bool goOn = listener == nullptr || listener->progress(done, PROGRESS_TOTAL);
        if (state.status == XQ_SIMULATION_STATUS_FINISHED) {
            break;
        }
        if (state.status != XQ_SIMULATION_STATUS_PROCESSING && state.status != XQ_SIMULATION_STATUS_READY) {
            stopRun();
            return false;
        }
        auto now = std::chrono::steady_clock::now();
        // Either a new status or a new progress value restarts the stall time, so a slow run
        // survives as long as it moves within each stallLimit_.
        if (state.status != last.status || state.progress != last.progress) {
            last = state;
            lastChange = now;
        }
        if (!goOn || aborted_.load() || now - lastChange > stallLimit_) {
            stopRun();
            return false;
        }
        Thread::sleep(POLL_MICROSECONDS);
    }
    // A run that ended failed or stopped leaves no output.
    XQTriangles triangles{};
    // Asks for the triangles only to learn whether there are any to fetch; getTriangles gets them
    // again for the caller. The abort flag is tested once more because it may have been set after
    // the last round.
    return !aborted_.load() && functions_->getOutputTriangles(simulation_, &triangles) == XQ_KERNEL_STATUS_OK;
}

// Asks the library to stop and then waits until it is no longer processing, so that the caller
// does not normally return while the run is still working. The wait ends after STOP_WAIT in any
// case. It reads the state without a null test and relies on simulate having checked complete.
void StockSimulation::stopRun() {
    if (functions_->stop != nullptr) {
        functions_->stop(simulation_);
    }
    auto end = std::chrono::steady_clock::now() + STOP_WAIT;
    while (std::chrono::steady_clock::now() < end) {
        XQSimulationState state{};
        functions_->getSimulationState(simulation_, &state);
        if (state.status != XQ_SIMULATION_STATUS_PROCESSING) {
            return;
        }
        Thread::sleep(POLL_MICROSECONDS);
    }
}

// Does not wait for the run to end; that is left to the polling loop in simulate. The flag is set
// before the stop, so a loop that sees the run end because of it also finds the flag. Without a
// stop function the flag alone ends the loop at its next round.
void StockSimulation::abort() {
    aborted_.store(true);
    if (ready() && functions_->stop != nullptr) {
        functions_->stop(simulation_);
    }
}

// Meant for after a successful simulate. It copies the library's corners into facets, scales them
// and writes them to the stream in one go.
bool StockSimulation::getTriangles(FacetStream& stream, double scale, ProgressListener* listener) {
    if (!ready() || functions_->getOutputTriangles == nullptr) {
        return false;
    }
    XQTriangles triangles{};
    if (functions_->getOutputTriangles(simulation_, &triangles) != XQ_KERNEL_STATUS_OK) {
        return false;
    }
    std::vector<Facet> facets(triangles.count);
    for (size_t t = 0; t < facets.size(); ++t) {
        // Nine doubles per triangle, three for each corner: the y of corner 1 in triangle 2 is at
        // 18 + 3 + 1 = 22.
        const double* corners = triangles.triangles + 9 * t;
        for (int v = 0; v < 3; ++v) {
            FacetVertex& vertex = facets[t].vertices[v];
            // The normals are written as zeros; none are computed here.
            vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0;
            for (int c = 0; c < 3; ++c) {
                // Scaled in double and only then narrowed to float, so that the rounding happens
                // once.
                vertex.position[c] = static_cast<float>(corners[3 * v + c] * scale);
            }
        }
    }
    // The chain stops at the first failure: without a successful begin no facets are added, and
    // end is called only after they were. Without triangles the stream still gets its begin and
    // end.
    bool written = stream.begin() && stream.addFacets(facets.data(), facets.size()) && stream.end();
    // The listener hears once that the work is complete, also when writing failed, and its answer
    // is not used; the result is in the return value.
    if (listener != nullptr) {
        listener->progress(PROGRESS_TOTAL, PROGRESS_TOTAL);
    }
    return written;
}
