/*
 * Shows the selected operations' toolpaths over the host, as a backplot or as a stock with the
 * cuts taken out, and holds the host until its next event. Both entries collect the ids, read
 * their NCI through one binder into the shared backplot toolpath, show any messages, open a panel
 * and wait. Between reading and opening, verify derives a stock box from that toolpath and
 * simulates the cutting. The toolpath is global state, so a scope object declared ahead of the
 * read empties it on each way out after that, once the panel is gone.
 */
#include "qor/entry/BackplotEntries.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/Format.h"
#include "base/FormatPrintf.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Process.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/FacetContainer.h"
#include "geometry/Matrix4x4.h"
#include "geometry/Unit.h"
#include "nc/NCBoundingBox.h"
#include "nc/NCSimpleRadiusCompensationStream.h"
#include "nc/NCStreamToToolpathBinder.h"
#include "nc/NCToolpath.h"
#include "qor/ApplicationContext.h"
#include "qor/OperationDisplayText.h"
#include "qor/kernel/StockSimulation.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/CompensatedOperation.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/ui/manager/BackplotDialog.h"
#include "qor/ui/manager/BackplotSettings.h"
#include "qor/ui/manager/VerifyDialog.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Records.h"

bool Global::backplotActive = false;

namespace {

const Message NO_TOOLPATH = "Operation %1 has no toolpath.";
const Message DIRTY = "Operation %1 is dirty.";
const Message READ_FAILED = "Failed to read NCI data for operation %1.";
const Message IMPORTING = "Importing toolpath (%1)...";
const Message BACKPLOT = "Backplot";
const Message VERIFY = "Verify";
const Message NOTHING_SELECTED = "No operations have been selected.";
const Message CLOSE_BACKPLOT = "Hit ESC-key to close backplot.";
const Message SHIFT_FOR_INFORMATION = "Hold down SHIFT to see toolpath information.";
const Message CLOSE_VERIFY = "Hit ESC-key to close verify.";
const Message CLOSING_VERIFY = "Closing verify...";
const Message NO_STOCK = "Job stock has not been defined.";

// The chordal tolerance of the read-back arcs: 0.01 mm in the document unit.
constexpr double CHORD_TOLERANCE_MM = 0.01;
constexpr double SMALLEST_EXTENT = 1e-9;

// The operation's 1-based place in the host's list, as messages name it.
std::u16string place(uint32_t id) { return format(u"%1", mastercam::Operation(id).getIndex()); }

// Clears the add-in's NCI-written mark in the host's own record of the operation.
void clearNciWrittenMark(uint32_t id) {
    auto record = std::make_unique<mastercam::operation>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
    record->op_idn = static_cast<int32_t>(id);
    bool found = false;
    mastercam::operation_manager(record.get(), mastercam::OPMGR_READ, &found);
    // The mark is changed in this local copy, so it reaches the host only through the write. An id
    // the host does not find is left alone, as writing then would hand it a record that is blank
    // but for the id.
    if (found) {
        mastercam::Operation(record.get()).setToolpathWritten(false);
        mastercam::operation_manager(record.get(), mastercam::OPMGR_WRITE, &found);
    }
}

// All three axes must pass, so 100 x 50 x 0 fails. jobStock uses this to choose between its
// sources, verifyEntry to decide whether there is a stock to show.
bool hasExtent(const Vector3D& size) {
    return size.x > SMALLEST_EXTENT && size.y > SMALLEST_EXTENT && size.z > SMALLEST_EXTENT;
}

// The frame of the toolpath's first tool entry; the identity without one, or
// while the producer has not filled it.
Matrix4x4 firstPlacement(const NCToolpath& toolpath) {
    if (toolpath.sections.empty()) {
        return Matrix4x4::identity();
    }
    const Matrix4x4& placement = toolpath.sections.front().placement;
    // A placement of nothing but zeros counts as unfilled, since no rigid frame has such a matrix
    // and jobStock inverts the result. One non-zero element is enough to keep it.
    const bool filled =
        std::any_of(std::begin(placement.m), std::end(placement.m), [](double v) { return v != 0; });
    return filled ? placement : Matrix4x4::identity();
}

// The job stock in the toolpath's frame: the stock box of the operation's
// machine group, else the toolpath's own box grown by the largest tool radius.
BoundingBox3D jobStock(const NCToolpath& toolpath, uint32_t operationId) {
    const Matrix4x4 frame = firstPlacement(toolpath);
    BoundingBox3D stock =
        transformBoundingBox(MasterCam::getBoundingBoxOfStock(operationId), frame.inverseRigid());
    if (hasExtent(stock.getSize())) {
        return stock;
    }
    const int32_t unit = MasterCam::getUnit();
    NCBoundingBox box;
    box.unit = unit;
    box.frame = frame;
    // Exporting the toolpath into the box measures it in the toolpath's frame. When that fails, or
    // the box is flat in some axis, nothing is grown and the result has no extent, which
    // verifyEntry answers with the no-stock message.
    if (const_cast<NCToolpath&>(toolpath).exportTo(&box, nullptr)) {
        stock = BoundingBox3D(box.minimum, box.maximum);
        if (hasExtent(stock.getSize())) {
            double radius = 0;
            for (const NCToolpath::Section& section : toolpath.sections) {
                // Each radius is converted to the document unit before comparing, since every
                // section's tool carries its own unit: a 12.7 mm radius counts as 0.5 in an inch
                // document.
                radius = std::max(radius, section.tool.getMaximumRadius(ZONE_CUTTING) *
                                              getUnitFactor(section.tool.unit, unit));
            }
            const Vector3D grow(radius, radius, radius);
            stock = BoundingBox3D(stock.minimum - grow, stock.maximum + grow);
        }
    }
    return stock;
}

// Cells of the stock simulation along the stock's longer side, by the verify
// quality from "Very fast" to "Very good".
constexpr double SIMULATION_CELLS[] = {100, 200, 400, 800, 1600};

// The job stock with the backplot toolpath cut out of it, as triangles in the
// toolpath's frame; nothing when the simulation library is not at hand.
void simulateStock(const BoundingBox3D& stock, PrimaryFacetContainer& target) {
    if (ApplicationContext::getInstance() == nullptr) {
        return;
    }
    StockSimulation simulation;
    if (!simulation.isLoaded()) {
        return;
    }
    const int32_t quality = std::clamp(panels::BackplotSettings::settings.verifyQuality, 0, 4);
    const Vector3D size = stock.getSize();
    simulation.setUnit(MasterCam::getUnit());
    // For a 200 x 100 stock at quality 2 a cell is 200 / 400 = 0.5 units wide. The caller has
    // already checked the extent, so the result is not zero.
    simulation.setResolution(std::max(size.x, size.y) / SIMULATION_CELLS[quality]);
    if (!simulation.setStockBox(stock)) {
        return;
    }
    bool simulated = false;
    Global::backplotToolpath.apply([&](NCToolpath& toolpath) {
        // The frame is set before the simulation starts and is the one jobStock used, so that the
        // stock box and the cuts line up.
        simulation.setPlaneMatrix(firstPlacement(toolpath));
        simulated = simulation.simulate(toolpath, nullptr);
    });
    // Triangles are fetched only after a successful simulation. A failure empties the target, so
    // that no partial result is left for the panel.
    if (!simulated || !simulation.getTriangles(target, 1.0)) {
        target.clear();
    }
}

// Whatever the entry does, the prompt, the flag and the toolpaths are cleared
// when it ends.
class EntryEnd {
public:
    // True adds the closing prompt and the repaint of the verify entry. The object has to be
    // declared ahead of the panel: locals are destroyed in reverse order, so the panel is gone
    // before the toolpaths are emptied.
    explicit EntryEnd(bool verify) : verify_(verify) {}
    ~EntryEnd() {
        if (verify_) {
            MasterCam::setPrompt(getMessageText(CLOSING_VERIFY));
        }
        MasterCam::clearPrompt();
        Global::backplotActive = false;
        if (verify_) {
            MasterCam::repaintGraphics();
        }
        Global::previewToolpath.clear();
        Global::backplotToolpath.clear();
    }
    EntryEnd(const EntryEnd&) = delete;
    EntryEnd& operator=(const EntryEnd&) = delete;

private:
    bool verify_;
};

// The open panel for the regenerations' output while it waits; gone before the panel is.
class OpenBackplotPanel {
public:
    explicit OpenBackplotPanel(BackplotPanel& panel) {
        Global::backplotDialog.store(&panel, std::memory_order_release);
    }
    ~OpenBackplotPanel() { Global::backplotDialog.store(nullptr, std::memory_order_release); }
    OpenBackplotPanel(const OpenBackplotPanel&) = delete;
    OpenBackplotPanel& operator=(const OpenBackplotPanel&) = delete;
};

}  // namespace

// The order of the tests matters: the written mark is cleared before the selection is looked at,
// so unselected operations lose it too. Missing NCI drops an operation with a message line, while
// a dirty one gets its line and still stays in the list.
std::list<uint32_t> getSelectedOperations(std::u16string& message) {
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "list<unsigned int> getSelectedOperations(wstring& message)\n");
    std::list<uint32_t> ids;
    for (uint32_t id : OperationCache::getIds()) {
        const mastercam::Operation operation(id);
        if (operation.isEmpty()) {
            continue;
        }
        if (operation.isToolpathWritten()) {
            clearNciWrittenMark(id);
        }
        if (!operation.isSelected()) {
            continue;
        }
        if (!MasterCam::Operation::hasNCI(id)) {
            message += format(getMessageText(NO_TOOLPATH), place(id)) + u"\n";
            continue;
        }
        if (operation.isDirty()) {
            message += format(getMessageText(DIRTY), place(id)) + u"\n";
        }
        ids.push_back(id);
    }
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "return ids\n");
    return ids;
}

// All operations go through one binder, in list order, and end up as a single toolpath. One that
// fails adds a message line and the loop goes on, so true does not mean that every operation was
// read.
bool readOperationsNCI(const std::list<uint32_t>& ids, Global::LiveToolpath* target,
                       std::u16string& message) {
    if (target == nullptr) {
        return false;
    }
    NCStreamToToolpathBinder binder;
    binder.unit = MasterCam::getUnit();
    // In an inch document this comes to 0.01 / 25.4, about 0.00039.
    binder.chordTolerance = CHORD_TOLERANCE_MM * getUnitFactor(UNIT_MILLIMETERS, binder.unit);
    binder.chordToleranceSquared = binder.chordTolerance * binder.chordTolerance;

    auto size = [](uint32_t id) {
        const mastercam::Operation operation(id);
        // The end is widened to signed 64 bits before subtracting, so an end ahead of the start
        // gives a negative number and counts as 0 instead of as a huge size.
        const int64_t bytes = static_cast<int64_t>(operation.getNciEnd()) - operation.getNciStart();
        return bytes > 0 ? static_cast<uint64_t>(bytes) : uint64_t{0};
    };
    uint64_t total = 0;
    for (uint32_t id : ids) {
        total += size(id);
    }
    ProgressStatusBar progress(total);
    for (uint32_t id : ids) {
        mastercam::BinaryNCIReader reader(static_cast<int32_t>(id));
        reader.setProgressListener(&progress);
        bool read = false;
        if (isCompensatedOperation(id)) {
            // Compensation done in the control is shown as the tool centre's path.
            NCSimpleRadiusCompensationStream compensation(&binder);
            read = reader.import(compensation);
        } else {
            read = reader.import(binder);
        }
        if (read) {
            progress.addDone(size(id));
        } else {
            message += format(getMessageText(READ_FAILED), place(id)) + u"\n";
        }
    }
    // The target changes in a single apply after all reading is done. Cursor, distance index and
    // statistics come after the move assignment because that replaces the toolpath they belong to.
    target->apply([&](NCToolpath& toolpath) {
        toolpath = std::move(binder.toolpath);
        toolpath.moveTo(0);
        toolpath.buildDistanceIndex();
        toolpath.updateStatistics(NCToolpath::FEED_RANGE | NCToolpath::SEGMENT_RANGE |
                                  NCToolpath::AXIS_RANGE);
    });
    return true;
}

double ProgressStatusBar::fraction(uint64_t done) const {
    if (total_ < 1) {
        return 0;
    }
    // With a total of 1000, 300 finished and 200 reported by the reader, this gives 0.5. Counts
    // beyond the total are cut to it, and the 0.999 cap keeps the display at 99.9% at most.
    const double reached = std::min(static_cast<double>(done_ + done), static_cast<double>(total_));
    return std::min(reached / static_cast<double>(total_), 0.999);
}

bool ProgressStatusBar::progress(uint64_t done, uint64_t, const std::u16string&) {
    MasterCam::setStatusBar(format(getMessageText(IMPORTING), formatPrintf(u"%.1f%%", fraction(done) * 100)));
    return true;
}

void backplotEntry() {
    std::u16string message;
    const std::list<uint32_t> ids = getSelectedOperations(message);
    const std::u16string caption = getMessageText(BACKPLOT);
    if (ids.empty()) {
        showHostMessage(getMessageText(NOTHING_SELECTED), caption);
        MasterCam::clearStatusBar();
        return;
    }
    EntryEnd end(false);
    readOperationsNCI(ids, &Global::backplotToolpath, message);
    if (!message.empty()) {
        showHostMessage(message, caption);
    }
    Global::backplotActive = true;
    panels::BackplotSettings::settings.showToolpath = true;
    panels::BackplotDialog panel;
    panel.create();
    panel.setToolpath(&Global::backplotToolpath);
    panel.setTitle(caption);
    panel.showBehind();
    // Declared last, so its destructor runs first: the shared pointer is nulled, then the panel is
    // destroyed, and then EntryEnd empties the toolpath the panel was given.
    const OpenBackplotPanel open(panel);
    const std::u16string prompt = getMessageText(CLOSE_BACKPLOT);
    MasterCam::setPrompt2(prompt, getMessageText(SHIFT_FOR_INFORMATION));
    MasterCam::repaintGraphics();
    MasterCam::getEvent(prompt);
}

void verifyEntry() {
    std::u16string message;
    const std::list<uint32_t> ids = getSelectedOperations(message);
    const std::u16string caption = getMessageText(VERIFY);
    if (ids.empty()) {
        showHostMessage(getMessageText(NOTHING_SELECTED), caption);
        MasterCam::clearStatusBar();
        return;
    }
    EntryEnd end(true);
    if (!readOperationsNCI(ids, &Global::backplotToolpath, message)) {
        return;
    }
    if (!message.empty()) {
        showHostMessage(message, caption);
    }
    Global::backplotActive = false;
    BoundingBox3D stock;
    // The first selected operation decides whose stock is used, even when several operations are
    // selected.
    Global::backplotToolpath.apply([&](NCToolpath& toolpath) { stock = jobStock(toolpath, ids.front()); });
    if (!hasExtent(stock.getSize())) {
        showHostMessage(getMessageText(NO_STOCK), caption);
        MasterCam::clearStatusBar();
        return;
    }
    ProcessAffinityScope allProcessors(true);
    // Declared before the panel, which is given a pointer to it, so that it outlives the panel. It
    // stays empty when the simulation yields nothing, and the panel opens all the same.
    PrimaryFacetContainer simulated;
    simulateStock(stock, simulated);
    panels::VerifyDialog panel;
    panel.create();
    panel.setStock(&simulated);
    panel.setTitle(ids.size() == 1 ? caption + u" " + getOperationDisplayNameById(ids.front()) : caption);
    panel.showBehind();
    const std::u16string prompt = getMessageText(CLOSE_VERIFY);
    MasterCam::setPrompt(prompt);
    MasterCam::repaintGraphics();
    MasterCam::getEvent(prompt);
}
