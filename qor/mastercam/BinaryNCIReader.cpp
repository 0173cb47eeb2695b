/*
 * Replays one operation's binary NCI records into an NCStream. import() builds an Import, whose
 * run() looks up the operation, reads its records and hands them one by one to dispatch() until an
 * end or the first failure. Tool and plane records fill tool_ and context_, which reach the stream
 * when a tool change record calls beginToolSection(). Motion records go out at once and share the
 * last feed, the pending marks and the position, while drilling cycles are expanded hole by hole
 * through NCCycle. import() ends the document on success, failure and exception alike.
 */
#include "qor/mastercam/BinaryNCIReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/FormatPrintf.h"
#include "base/InputStream.h"
#include "base/IntervalTimer.h"
#include "base/TextEditing.h"
#include "base/Validified.h"
#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/NCCycle.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStream.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/Coolant.h"
#include "qor/mastercam/HolderDefinition.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/NciArc.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

namespace {

constexpr double NEAR_ZERO = 1e-9;
constexpr int64_t PROGRESS_INTERVAL_US = 500000;
constexpr size_t PROGRESS_EVERY = 1000;
constexpr int16_t OP_TYPE_ONLY_CLOSES_CYCLE = 102;
constexpr int16_t OP_TYPE_KEEPS_HOLDER = 132;
constexpr size_t PARAMETER_TEXT_CHARS = 80;
constexpr size_t TOOL_TEXT_CHARS = 240;
const std::string NC_NAMESPACE = std::string(NCCycle::NAMESPACE_BASE) + "/namespace/nc/";

Vector3D vector(const double (&p)[3]) { return Vector3D(p[0], p[1], p[2]); }

// strnlen bounds the read, since a text that fills its whole field has no terminating zero.
std::string text(const char* field, size_t capacity) { return std::string(field, strnlen(field, capacity)); }

// Negative values become 0 as well, not just tiny ones.
double positive(double value) { return value < NEAR_ZERO ? 0.0 : value; }

}  // namespace

// The state of one import.
class BinaryNCIReader::Import {
public:
    Import(BinaryNCIReader& reader, NCStream& stream) : reader_(reader), stream_(stream) {}

    bool run();

private:
    // A record's outcome: go on, stop with false, or end the walk normally.
    enum class Step { NEXT, FAIL, END };

    // Handles one record. FAIL makes run() return false at once, while END leaves its loop and
    // still goes through finish().
    Step dispatch(const nci_bin& record);
    Step fail() { return Step::FAIL; }
    Step check(bool ok) { return ok ? Step::NEXT : Step::FAIL; }

    // In turning the host's Z becomes x and its X becomes y: (3, 0, 50) turns into (50, 3, 0).
    Vector3D point(const double (&p)[3]) const { return turning_ ? Vector3D(p[2], p[0], 0) : vector(p); }
    // A negative feed stands for the feed of the move before. Callers store the result in
    // lastFeed_, so a run of such moves keeps one feed.
    double feedOf(double feed) const { return feed < 0 ? lastFeed_ : feed; }
    uint32_t feedFlags(int32_t marks, int16_t compensation);
    Step arc(const nci_bin& record);
    Step fiveAxis(const nci_bin& record);
    Step cycle(const Vector3D& hole, double start, double third, double feed, double dwell, int16_t leftHand);
    Step toolChange(const nci_bin& record);
    Step beginToolSection();
    void tool(const nci_bin& record);
    void chuck(const std::string& chuckText);
    void toolDimensions(const nci_bin& record);
    NCContext contextCopy() const;
    bool finish();

    BinaryNCIReader& reader_;
    NCStream& stream_;
    operation* operation_ = nullptr;
    NCContext context_;
    NCTool tool_;
    // Set once a usable holder has been found. An operation with opcode 132 then ignores further
    // chuck records.
    bool holderSet_ = false;
    bool turning_ = false;
    // Pairs beginSection() with endSection(): whoever closes or opens a section must update it, or
    // finish() would end a section twice or not at all.
    bool sectionOpen_ = false;
    bool toolSeen_ = false;
    bool dimensionsSeen_ = false;
    double lastFeed_ = 0;
    // Marks waiting for the next feed move. feedFlags() hands them out once and clears them; a
    // rapid drops them.
    uint32_t markRequest_ = 0;
    // The unit of the cycles' small distances: the NCI's unit record, or the
    // document's unit the NCI is held in when it has none.
    int32_t cycleUnit_ = UNIT_MILLIMETERS;
    bool cycleOpen_ = false;
    nci_cycle cycle_{};  // the record 81 that opened the cycle
    // Where the last move ended. NCCycle needs it as its starting point, so each motion handler
    // has to keep it current.
    Vector3D position_;
    int64_t nciStart_ = 0;
    uint64_t span_ = 0;
};

// Calling this consumes the pending marks, so call it exactly once for each move sent. Of the
// record's own marks only the START and END bits pass, which keeps other host bits out of the
// stream's flags.
uint32_t BinaryNCIReader::Import::feedFlags(int32_t marks, int16_t compensation) {
    uint32_t flags = static_cast<uint32_t>(marks) & (NCMoveFlags::START | NCMoveFlags::END);
    if (compensation == 41) {
        flags |= NCMoveFlags::COMPENSATION_LEFT;
    } else if (compensation == 42) {
        flags |= NCMoveFlags::COMPENSATION_RIGHT;
    }
    flags |= markRequest_;
    markRequest_ = 0;
    return flags;
}

// Rotates the origin in a copy. context_ keeps the origin as recorded, because transforming it in
// place would rotate it again at the next section.
NCContext BinaryNCIReader::Import::contextCopy() const {
    NCContext copy = context_;
    copy.origin = context_.plane.transform(context_.origin);
    return copy;
}

BinaryNCIReader::Import::Step BinaryNCIReader::Import::arc(const nci_bin& record) {
    const nci_arc& arc = record.arc;
    Vector3D end;
    Vector3D center;
    Vector3D normal(0, 0, 1);
    if (turning_) {
        // Only plane 2 can be mapped onto the two turning axes used below; an arc in another plane
        // fails the import.
        if (arc.plane != 2) {
            return fail();
        }
        // Arc records hold two plane coordinates, so point() does not fit here. The first one
        // changes sign and becomes y: end (-10, 50) gives (50, 10, 0).
        end = Vector3D(arc.end[1], -arc.end[0], 0);
        center = Vector3D(arc.center[1], -arc.center[0], 0);
    } else {
        const NciArcInSpace space = nciArcInSpace(arc);
        end = space.end;
        center = space.center;
        normal = space.normal;
    }
    // The order matters: the feed is resolved against the old lastFeed_ before that is replaced.
    double feed = feedOf(arc.feed);
    lastFeed_ = feed;
    uint32_t flags = feedFlags(arc.marks, arc.compensation);
    bool clockwise = record.code == NCI_ARC_CW;
    bool ok = arc.full_circle != 0 ? (clockwise ? stream_.circleCW(center, end, normal, feed, flags)
                                                : stream_.circleCCW(center, end, normal, feed, flags))
                                   : (clockwise ? stream_.arcCW(center, end, normal, feed, flags)
                                                : stream_.arcCCW(center, end, normal, feed, flags));
    position_ = end;
    return check(ok);
}

BinaryNCIReader::Import::Step BinaryNCIReader::Import::fiveAxis(const nci_bin& record) {
    const nci_five_axis& move = record.five_axis;
    Vector3D tip = point(move.tip);
    // The record holds a second point along the tool axis instead of a direction. Both points go
    // through point() first, so the difference is already in the stream's axes.
    Vector3D axis = (point(move.tip_plus_axis) - tip).normalized();
    position_ = tip;
    // Feed -2 marks a rapid. This test must come before feedOf(), which would take -2 for "keep
    // the last feed" and produce a cutting move.
    if (std::fabs(move.feed + 2.0) < NEAR_ZERO) {
        markRequest_ = 0;
        lastFeed_ = 0;
        return check(stream_.rapid5D(tip, axis, 0));
    }
    double feed = feedOf(move.feed);
    lastFeed_ = feed;
    return check(stream_.linear5D(tip, axis, feed, feedFlags(move.marks, 0)));
}

// Expands one hole, for the opening record and its repeats alike. Type, first peck, shift and the
// first two heights come from the stored cycle_; the arguments carry what a repeat may change. A
// false result from NCCycle fails the import.
BinaryNCIReader::Import::Step BinaryNCIReader::Import::cycle(const Vector3D& hole, double start, double third,
                                                             double feed, double dwell, int16_t leftHand) {
    // Heights run along the host's Z, which a turning NCI holds as X.
    const double holeHeight = turning_ ? hole.x : hole.z;
    const double s = start;
    // Heights are taken relative to this hole's start. With heights[0] 50, heights[1] 5, third 0,
    // start 50 and the hole at -20, clearance is 5, top is 0 and depth is 20. A repeat starting at
    // 60 with the same third height gets clearance 15 and top 10.
    const double clearance = s - (cycle_.heights[0] - cycle_.heights[1]);
    const double top = s - (cycle_.heights[0] - third);
    const double depth = top - holeHeight;
    int16_t type = cycle_.type;
    if (type < 0 || type > 6) {
        // The caller chooses between two outcomes: end the walk here with the flag set, where
        // import() can still return true, or expand the hole as type 0, which is counter boring.
        if (reader_.stopAtUnknownCycle_) {
            reader_.stoppedAtUnknownCycle_ = true;
            return Step::END;
        }
        type = 0;
    }
    // The expansion sends its moves straight to stream_, starting from position_. Its final
    // position is read back after success, so the next move starts where the cycle left the tool.
    NCCycle expansion(&stream_);
    expansion.turning = turning_;
    expansion.axis = 2;
    expansion.unit = cycleUnit_;
    expansion.position = position_;
    const double peck = cycle_.first_peck;
    bool ok = false;
    switch (type) {
        case 1:
            ok = expansion.deepDrilling(hole, s, clearance, top, depth, feed, peck, 0, 0, dwell, 0);
            break;
        case 2:
            // The accumulated depth of one peck: a full retract after every peck.
            ok = expansion.chipBreaking(hole, s, clearance, top, depth, feed, peck, 0, 0, peck, 0, dwell, 0,
                                        0);
            break;
        case 3:
            ok = leftHand != 0 ? expansion.leftTapping(hole, s, clearance, top, depth, feed, 0)
                               : expansion.rightTapping(hole, s, clearance, top, depth, feed, 0);
            break;
        case 4:
            ok = expansion.boring(hole, s, clearance, top, depth, feed, feed, dwell, 0);
            break;
        case 5:
            ok = expansion.stopBoring(hole, s, clearance, top, depth, feed, dwell, 0);
            break;
        case 6:
            ok = expansion.fineBoring(hole, s, clearance, top, depth, feed, dwell, cycle_.shift, 0);
            break;
        default:
            ok = expansion.counterBoring(hole, s, clearance, top, depth, feed, dwell, 0);
            break;
    }
    if (!ok) {
        return fail();
    }
    position_ = expansion.position;
    if (std::fabs(s - (holeHeight + clearance)) >= NEAR_ZERO) {
        // The retract goes to the start height at the hole's own place. In turning the height is
        // x, so y is the coordinate kept from the hole.
        position_ = turning_ ? Vector3D(s, hole.y, 0) : Vector3D(hole.x, hole.y, s);
        return check(stream_.rapid(position_, 0));
    }
    return Step::NEXT;
}

// Closes the open section, then sends context and tool before beginning the next. Changes to
// context_ or tool_ made later stay unseen by the stream until this runs again.
BinaryNCIReader::Import::Step BinaryNCIReader::Import::beginToolSection() {
    if (sectionOpen_ && !stream_.endSection()) {
        return fail();
    }
    sectionOpen_ = false;
    if (!stream_.setContext(contextCopy()) || !stream_.setTool(tool_) || !stream_.beginSection()) {
        return fail();
    }
    sectionOpen_ = true;
    return Step::NEXT;
}

BinaryNCIReader::Import::Step BinaryNCIReader::Import::toolChange(const nci_bin& record) {
    int32_t speed = record.tool_change.spindle_speed;
    // The sign of the speed carries the direction: -1200 means 1200 counterclockwise. The cast to
    // double comes before fabs, so even the smallest int32 has a valid magnitude.
    tool_.clockwise = speed >= 0;
    tool_.spindleSpeed = std::fabs(static_cast<double>(speed));
    // For opcode 102 the last tool change record merely closes a cycle. The section stays open and
    // no new one begins.
    if (record.code == NCI_TOOL_CHANGE_LAST && operation_->opcode == OP_TYPE_ONLY_CLOSES_CYCLE) {
        cycleOpen_ = false;
        return Step::NEXT;
    }
    // The first such record falls through and opens a section. Once a tool has been seen, it ends
    // the section and sends a tool change instead; the next section waits for another tool change
    // record.
    if (record.code == NCI_TOOL_CHANGE_FIRST && toolSeen_) {
        if (sectionOpen_ && !stream_.endSection()) {
            return fail();
        }
        sectionOpen_ = false;
        return check(stream_.toolChange());
    }
    toolSeen_ = true;
    return beginToolSection();
}

// Fills tool_ without sending it. Corner radius and taper are forced to agree with the tool type,
// so contradictory host values cannot give an impossible shape.
void BinaryNCIReader::Import::tool(const nci_bin& record) {
    const nci_tool& host = record.tool;
    tool_.type = MasterCam::toToolType(host.host_type);
    tool_.number = static_cast<uint32_t>(host.number);
    tool_.productId = u"T" + std::u16string(toWideASCII(std::to_string(host.number)));
    tool_.diameter = positive(host.diameter);
    double corner = std::max(host.corner_radius, 0.0);
    double taper = host.taper < 0 ? 0.0 : host.taper;
    switch (tool_.type) {
        case TOOL_FLAT_END_MILL:
            tool_.cornerRadius = 0;
            tool_.taperAngle = 0;
            break;
        case TOOL_BALL_END_MILL:
            // A ball's corner follows from its diameter, whatever the record says: diameter 10
            // gives 5.
            tool_.cornerRadius = tool_.diameter / 2;
            tool_.taperAngle = 0;
            break;
        case TOOL_BULL_NOSE_END_MILL:
            // The corner cannot exceed the radius: corner 8 on diameter 10 is cut to 5.
            tool_.cornerRadius = std::min(tool_.diameter / 2, corner);
            tool_.taperAngle = 0;
            break;
        case TOOL_TAPERED_MILL:
            tool_.cornerRadius = corner;
            tool_.taperAngle = std::min(taper, 90.0);
            break;
        default:
            tool_.cornerRadius = corner;
            tool_.taperAngle = std::min(taper, 180.0);
            break;
    }
    tool_.diameterOffset = host.diameter_offset;
    tool_.lengthOffset = host.length_offset;
    // A later tool change record overwrites this speed and sets the direction too.
    tool_.spindleSpeed = host.spindle_speed;
    tool_.coolant = static_cast<uint32_t>(coolantKindFromMode(host.coolant));
}

// Looks for a holder definition inside the chuck text. The old sections are dropped first, so text
// without a valid definition leaves the list empty and toolDimensions() may supply a simple
// holder.
void BinaryNCIReader::Import::chuck(const std::string& chuckText) {
    traceLog(TRACE_OPEN, "case NCI_TOOL_CHUCK\n");
    tool_.holderSections.clear();
    size_t index = chuckText.find("$holder{");
    if (index == std::string::npos) {
        traceLog(0, "use simple holder\n");
    } else {
        traceLog(0, "index != chuck.npos\n");
        size_t end = chuckText.find('}', index);
        if (end != std::string::npos) {
            traceLog(0, "end != chuck.npos\n");
            Validified<std::vector<ToolGeometry::Section>> holder =
                getHolderDefinition(chuckText.substr(index, end - index + 1));
            if (holder.isValid()) {
                traceLog(0, "_holder.isValid()\n");
                tool_.holderSections = holder.getValue();
                holderSet_ = !tool_.holderSections.empty();
            }
        }
    }
    traceLog(TRACE_CLOSE, "break\n");
}

void BinaryNCIReader::Import::toolDimensions(const nci_bin& record) {
    // Only the first dimensions record of an import counts; later ones are ignored.
    if (dimensionsSeen_) {
        return;
    }
    dimensionsSeen_ = true;
    const double* values = record.reals;
    tool_.fluteLength = positive(values[0]);
    tool_.shoulderLength = positive(values[1]);
    tool_.shaftDiameter = positive(values[2]);
    tool_.bodyLength = positive(values[3]);
    // Without sections from a chuck record, two sections sharing values[4], at 0 and at values[5],
    // form a plain holder. Either value below 1e-9 means no holder.
    if (tool_.holderSections.empty() && values[4] >= NEAR_ZERO && values[5] >= NEAR_ZERO) {
        tool_.holderSections = {{0, values[4]}, {values[5], values[4]}};
        holderSet_ = true;
    }
}

BinaryNCIReader::Import::Step BinaryNCIReader::Import::dispatch(const nci_bin& record) {
    const int16_t code = record.code;
    // An open cycle allows repeats, its end or a cancel, but no other motion and no second cycle.
    // Records that don't move the tool still pass, so parameters may stand between holes.
    if (cycleOpen_ && ((code >= NCI_RAPID && code <= NCI_DWELL) || code == NCI_FIVE_AXIS ||
                       code == NCI_CYCLE || code == 82)) {
        return fail();
    }
    switch (code) {
        case NCI_RAPID:
            // A rapid forgets the feed and the marks: a linear move with a negative feed right
            // after it gets feed 0.
            markRequest_ = 0;
            lastFeed_ = 0;
            position_ = point(record.move.end);
            return check(stream_.rapid(position_, 0));
        case NCI_LINEAR: {
            double feed = feedOf(record.move.feed);
            lastFeed_ = feed;
            position_ = point(record.move.end);
            return check(
                stream_.linear(position_, feed, feedFlags(record.move.marks, record.move.compensation)));
        }
        case NCI_ARC_CW:
        case NCI_ARC_CCW:
            return arc(record);
        case NCI_DWELL:
            return check(stream_.dwell(record.dwell.time, 0));
        case NCI_FIVE_AXIS:
            return fiveAxis(record);
        case NCI_CYCLE:
            // Stored because the repeats lack the type, first peck, shift and first two heights.
            // cycle() reads them from here, so this must come before the call.
            cycle_ = record.cycle;
            cycleOpen_ = true;
            return cycle(point(cycle_.hole), cycle_.start[2], cycle_.heights[2], cycle_.feed, cycle_.dwell,
                         cycle_.left_hand);
        case NCI_CYCLE_REPEAT: {
            if (!cycleOpen_) {
                return fail();
            }
            const nci_cycle_repeat& repeat = record.cycle_repeat;
            return cycle(point(repeat.hole), repeat.start[2], repeat.third_height, repeat.feed, repeat.dwell,
                         repeat.left_hand);
        }
        case NCI_CYCLE_END:
            if (!cycleOpen_) {
                return fail();
            }
            cycleOpen_ = false;
            return Step::NEXT;
        case NCI_CANCEL_CYCLE:
            // Unlike the cycle end record, a cancel is accepted with no cycle open.
            cycleOpen_ = false;
            return Step::NEXT;
        case NCI_TOOL_CHANGE_FIRST:
        case NCI_TOOL_CHANGE:
        case NCI_TOOL_CHANGE_LAST:
            return toolChange(record);
        case NCI_MISC_REALS:
            for (int i = 0; i < 10; ++i) {
                std::string name = NC_NAMESPACE + "mastercam-nc/mr" + std::to_string(i);
                // %g keeps six significant digits, so 0.1234567 is stored as 0.123457.
                if (!stream_.setStringParameter(name.c_str(), formatPrintf("%g", record.reals[i]).c_str())) {
                    return fail();
                }
            }
            return Step::NEXT;
        case NCI_MISC_INTEGERS:
            for (int i = 0; i < 10; ++i) {
                std::string name = NC_NAMESPACE + "mastercam-nc/mi" + std::to_string(i);
                if (!stream_.setStringParameter(name.c_str(), std::to_string(record.integers[i]).c_str())) {
                    return fail();
                }
            }
            return Step::NEXT;
        case NCI_MACHINE_KIND: {
            int16_t kind = record.machine_kind.kind;
            if (kind < 0 || kind > 1) {
                return fail();
            }
            if (!stream_.setStringParameter((NC_NAMESPACE + "type").c_str(),
                                            kind == 1 ? "turning" : "milling")) {
                return fail();
            }
            if (turning_) {
                context_.machineType = 1;
            }
            // Goes out with the next section, as do the origin and the plane matrix below; the
            // section already open keeps its old context.
            context_.compensation = kind == 0 ? 1 : 0;
            context_.origin.y = record.machine_kind.values[1];
            return Step::NEXT;
        }
        case NCI_PLANE_MATRIX:
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 3; ++column) {
                    // Transposed: the record's row becomes the plane's column.
                    context_.plane.set(row, column, record.reals[3 * row + column]);
                }
            }
            return Step::NEXT;
        case NCI_CYCLE_UNIT:
            // Affects cycle expansion alone. The context and the tool keep the document's unit.
            cycleUnit_ = record.flag != 0 ? UNIT_MILLIMETERS : UNIT_INCHES;
            return Step::NEXT;
        case NCI_PARAMETER: {
            // Number 25 is stored under the name "10025".
            std::string name =
                std::to_string(int64_t{10000} + record.parameter.number);  // no overflow on a damaged number
            return check(stream_.setStringParameter(
                name.c_str(), text(record.parameter.text, PARAMETER_TEXT_CHARS).c_str()));
        }
        case NCI_TOOL_COMMENT:
            tool_.description = toWide(text(record.tool_text, TOOL_TEXT_CHARS));
            return Step::NEXT;
        case NCI_TOOL_VENDOR:
            tool_.manufacturer = toWide(text(record.tool_text, TOOL_TEXT_CHARS));
            return Step::NEXT;
        case NCI_TOOL_CHUCK:
            if (!(operation_->opcode == OP_TYPE_KEEPS_HOLDER && holderSet_)) {
                chuck(text(record.tool_text, TOOL_TEXT_CHARS));
            }
            return Step::NEXT;
        case NCI_TOOL:
            tool(record);
            return Step::NEXT;
        case NCI_TOOL_VALUE:
            // Flags 1 and 2 map crosswise to 2 and 1; every other value sets both bits.
            tool_.capabilities = record.flag == 1 ? 2u : record.flag == 2 ? 1u : 3u;
            return Step::NEXT;
        case NCI_TOOL_DIMENSIONS:
            toolDimensions(record);
            return Step::NEXT;
        case NCI_START_MARK:
            markRequest_ |= NCMoveFlags::START;
            return Step::NEXT;
        case NCI_END_MARK:
            markRequest_ ^= NCMoveFlags::END;
            return Step::NEXT;
        case NCI_CLOSE:
            return Step::END;
        default:
            // Unknown codes are skipped, so a record kind not handled above doesn't stop an
            // import.
            return Step::NEXT;
    }
}

// Common end of a normal walk. The section has to close before import() ends the document, and a
// listener that refuses the final report still turns the import into a failure.
bool BinaryNCIReader::Import::finish() {
    if (sectionOpen_ && !stream_.endSection()) {
        return false;
    }
    sectionOpen_ = false;
    if (!reader_.reportProgress(span_, span_)) {
        return false;
    }
    traceLog(TRACE_CLOSE, "return true\n");
    return true;
}

bool BinaryNCIReader::Import::run() {
    traceLog(TRACE_OPEN, "BinaryNCIReader::import\n");
    if (!stream_.beginDocument()) {
        return false;
    }
    operation_ = TpMainOpMgr.GetMainOpList().OpByID(reader_.operationId_);
    // An entry numbered -1 is treated like a missing operation.
    if (operation_ == nullptr || operation_->op_idn == -1) {
        return false;
    }
    if (operation_->opcode != OP_TYPE_CHOOK && !stream_.setIntegerParameter("leads-supported", 0)) {
        return false;
    }
    // The host keeps every operation's NCI, and its tool records, in the
    // document's unit: an inch part's toolpath reaches the stream as inches.
    context_.unit = MasterCam::getUnit();
    tool_.unit = context_.unit;
    cycleUnit_ = context_.unit;
    Operation handle(operation_);
    // Level 0 means the tool has no custom profile. The profile is asked for with the radius, half
    // the diameter.
    if (int32_t level = handle.getToolProfile(); level != 0) {
        tool_.customProfile = MasterCam::getLevelProfile(level, handle.getToolDiameter() / 2);
    }

    const bool inProcess = OperationInProcess(reader_.operationId_, false) > 0;
    CBnciReadWrite records;
    records.SetBnciFilePtr(pNciBinFileClass());
    const int count = records.ReadSection(reader_.operationId_, true, 0);
    if (count <= 0) {
        return false;
    }
    // The first record decides between milling (0) and turning (1). Each record visited must match
    // it, because point() applies one axis mapping to the whole import.
    const uint8_t section = records[0]->section;
    if (section > 1) {
        return false;
    }
    turning_ = section == 1;
    nciStart_ = operation_->nci_start;
    // An end at or before the start gives 0; subtracting without this test would wrap to a huge
    // unsigned span.
    span_ = operation_->nci_end > operation_->nci_start
                ? static_cast<uint64_t>(operation_->nci_end - operation_->nci_start)
                : 0;
    if (!reader_.reportProgress(0, span_)) {
        return false;
    }
    IntervalTimer timer;
    timer.interval = PROGRESS_INTERVAL_US;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        const nci_bin* record = records[i];
        // Position -1 ends the walk early. The import then succeeds only if the operation was not
        // being processed when run() asked, before the records were read.
        if (record->position == -1) {
            return !inProcess && finish();
        }
        if (record->section != section) {
            return false;
        }
        // The timer is consulted only at every 1000th record, which keeps its cost out of the
        // loop. The position is clamped to the span, so progress never falls below 0 or passes the
        // total.
        if (i % PROGRESS_EVERY == 0 && i > 0 && timer.isDue()) {
            int64_t done = std::clamp<int64_t>(record->position - nciStart_, 0, static_cast<int64_t>(span_));
            if (!reader_.reportProgress(static_cast<uint64_t>(done), span_)) {
                return false;
            }
        }
        Step step = dispatch(*record);
        if (step == Step::FAIL) {
            return false;
        }
        if (step == Step::END) {
            break;
        }
    }
    return finish();
}

BinaryNCIReader::BinaryNCIReader(int32_t operationId) : operationId_(operationId) {}

BinaryNCIReader::~BinaryNCIReader() = default;

// The flag is reset first so that a reader can be used again. An exception passes on to the caller
// after the document has been ended.
bool BinaryNCIReader::import(NCStream& stream) {
    stoppedAtUnknownCycle_ = false;
    bool ok = false;
    try {
        Import state(*this, stream);
        ok = state.run();
    } catch (...) {
        stream.endDocument();
        throw;
    }
    // Kept apart from the return: written as ok && stream.endDocument(), a failed run would leave
    // the document open.
    bool ended = stream.endDocument();
    return ok && ended;
}

bool BinaryNCIReader::reportProgress(uint64_t done, uint64_t total) {
    // Without a listener the import goes on; a listener cancels it by returning false.
    return listener_ == nullptr || listener_->progress(done, total);
}

}  // namespace mastercam
