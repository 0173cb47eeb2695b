/*
 * Turns a stream of tool moves into the NCI records of one operation. Parameters and the context
 * that arrive before the first move are only stored; that move makes startMove write the start
 * block, and the records of later moves follow it. Every record is built in the single buffer
 * record_: prepare clears and stamps it, then write passes it to the host's file or send to its
 * NCI manager. Position, compensation state and cut state carry over from move to move. The calls
 * are expected in the order beginDocument, beginSection, moves, endSection, endDocument.
 */
#include "qor/mastercam/BinaryNCIWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "base/CodePage.h"
#include "geometry/Arc3D.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCParameterNames.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

namespace {

// Every field the writer fills lies in the first bytes of a record; the rest
// stays zero from construction on.
constexpr size_t WRITTEN_BYTES = 192;
// prepare clears only WRITTEN_BYTES, so a field beyond them would carry its value over into later
// records. Compilation stops when one of these three fields passes the limit; a newly filled field
// needs the same check.
static_assert(offsetof(nci_bin, cycle.left_hand) + sizeof(int16_t) <= WRITTEN_BYTES);
static_assert(offsetof(nci_bin, parameter.text) + sizeof(nci_parameter::text) <= WRITTEN_BYTES);
static_assert(offsetof(nci_bin, tool_change.reserved_136) + sizeof(double) <= WRITTEN_BYTES);

constexpr double PRINCIPAL_TOLERANCE = 1e-9;
constexpr int16_t COMPENSATION_LEFT_CODE = 41;
constexpr int16_t COMPENSATION_RIGHT_CODE = 42;
constexpr int16_t COMPENSATION_CANCEL_CODE = 140;
constexpr int16_t MARK_START = 12;
constexpr int16_t MARK_INSIDE = 22;
constexpr int16_t MARK_END = 32;
constexpr int16_t MARK_OUTSIDE = 42;
// Rapids and feed moves with a tool axis share one record code, so a rapid carries this value in
// place of a feed.
constexpr double FIVE_AXIS_RAPID_FEED = -2.0;
constexpr int32_t FIRST_PARAMETER_NUMBER = 10000;
constexpr int32_t CURVE_ON_SURFACE_ID = 1024;
// One byte is held back so that the longest text still ends in a zero.
constexpr size_t PARAMETER_TEXT_BYTES = sizeof(nci_parameter::text) - 1;

constexpr const char* CYCLE_VALUE_NAMES[] = {
    NCParameterName::DWELL,           NCParameterName::SHIFT,          NCParameterName::FIRST_PECK,
    NCParameterName::SUBSEQUENT_PECK, NCParameterName::PECK_CLEARANCE, NCParameterName::RETRACT_AMOUNT,
};

// A null name matches nothing; the test comes first because a string_view must not be built from a
// null pointer.
bool named(const char* name, const char* constant) {
    return name != nullptr && std::string_view(name) == constant;
}

void store(double (&out)[3], const Vector3D& point) {
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

bool isSmall(double value) { return std::fabs(value) < PRINCIPAL_TOLERANCE; }
bool isUnit(double value) { return std::fabs(std::fabs(value) - 1.0) <= PRINCIPAL_TOLERANCE; }

// The principal plane of an arc's normal (0 XY, 1 YZ, 2 XZ) and the sign of
// its axis; -1 outside the principal planes.
int principalPlane(const Vector3D& n, bool& positive) {
    // Only unit normals match: (0, 0, 2) lies along an axis but gives -1, and arc then splits the
    // arc into chords. `positive` is set only together with a match.
    if (isSmall(n.x) && isSmall(n.y) && isUnit(n.z)) {
        positive = n.z > 0;
        return 0;
    }
    if (isSmall(n.y) && isSmall(n.z) && isUnit(n.x)) {
        positive = n.x > 0;
        return 1;
    }
    if (isSmall(n.x) && isSmall(n.z) && isUnit(n.y)) {
        positive = n.y > 0;
        return 2;
    }
    return -1;
}

// Plane coordinates: XY keeps (x, y, z), YZ stores (y, z, x), XZ (x, z, -y).
Vector3D inPlane(int plane, const Vector3D& p) {
    // The order keeps the stored axes right-handed, hence the minus sign in XZ. The point (1, 2,
    // 3) is stored as (2, 3, 1) in YZ and as (1, 3, -2) in XZ.
    switch (plane) {
        case 1:
            return Vector3D(p.y, p.z, p.x);
        case 2:
            return Vector3D(p.x, p.z, -p.y);
        default:
            return p;
    }
}

}  // namespace

BinaryNCIWriter::BinaryNCIWriter(int32_t operationId)
    : operationId_(operationId),
      lastFeed_(std::numeric_limits<double>::infinity()),
      record_(std::make_unique<nci_bin>()) {
    std::memset(static_cast<void*>(record_.get()), 0, sizeof(nci_bin));
}

// Defined here because the header only forward-declares nci_bin, and the unique_ptr needs the
// complete type to delete it.
BinaryNCIWriter::~BinaryNCIWriter() = default;

// Converts the text at once but writes nothing yet: writeStartBlock sends the stored parameters in
// the order they were added, and a repeated number gives a second record.
void BinaryNCIWriter::addParameter(int32_t number, const std::u16string& text) {
    parameters_.emplace_back(number, toNarrow(text));
}

// Several types share one host code, so the mapping cannot be undone: 2, 3, 15 and 16 all give 1.
// Values without a case, such as 13, give 0.
int32_t BinaryNCIWriter::hostMovementCode(int movementType) {
    switch (movementType) {
        case 1:
            return 4;
        case 2:
        case 3:
        case 15:
        case 16:
            return 1;
        case 4:
            return 5;
        case 5:
        case 6:
            return 7;
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
            return 2;
        default:
            return 0;
    }
}

// Returns the shared buffer, so the next prepare overwrites whatever an earlier reference still
// points to. Anything that may write records itself, startMove above all, has to run before a
// caller prepares its own.
nci_bin& BinaryNCIWriter::prepare(int16_t code) {
    nci_bin& record = *record_;
    std::memset(static_cast<void*>(&record), 0, WRITTEN_BYTES);
    record.code = code;
    record.op_idn = operationId_;
    return record;
}

// `ok` starts false, so a host call that leaves it alone counts as a refusal.
bool BinaryNCIWriter::write(nci_bin& record) {
    bool ok = false;
    bnci_write_to_disk(pNciBinFileClass(), &record, &ok);
    return ok;
}

bool BinaryNCIWriter::send(int16_t action, nci_bin& record) {
    bool ok = false;
    int64_t position = 0;
    nci_manager(operationId_, action, &record, &position, &ok);
    return ok;
}

// Left wins when both flags are set. A move without either flag cancels an active compensation
// once: from state 1 the first such move gets 140 and the next one 0. The new state goes to the
// caller's copy, which is stored in compensationState_ only after the host has accepted the
// record.
int16_t BinaryNCIWriter::compensationCode(uint32_t flags, int32_t& state) const {
    if ((flags & NCMoveFlags::COMPENSATION_LEFT) != 0) {
        state = 1;
        return COMPENSATION_LEFT_CODE;
    }
    if ((flags & NCMoveFlags::COMPENSATION_RIGHT) != 0) {
        state = 2;
        return COMPENSATION_RIGHT_CODE;
    }
    int16_t code = state != 0 ? COMPENSATION_CANCEL_CODE : 0;
    state = 0;
    return code;
}

// A value that was not set reads as 0. The map's transparent comparison finds the name without
// building a std::string.
double BinaryNCIWriter::cycleValue(const char* name) const {
    auto found = cycleValues_.find(std::string_view(name));
    return found != cycleValues_.end() ? found->second : 0.0;
}

// Makes a start block due again and stores a fixed start point in the host's operation. An
// operation that is not found skips that step, and the answer is true either way.
bool BinaryNCIWriter::beginDocument() {
    startBlockPending_ = true;
    compensationState_ = 0;
    lastFeed_ = std::numeric_limits<double>::infinity();
    insideCut_ = false;
    Operation operation(static_cast<uint32_t>(operationId_));
    if (!operation.isEmpty()) {
        operation.setStartPoint(StartPoint{99.0, 99.0, 99.0, true});
        bool ok = false;
        operation_manager(operation.getRecord(), OPMGR_WRITE, &ok);
    }
    return true;
}

// Keeps the latest value under each known name. Nothing clears these values, so they stay in force
// for later cycles until they are set again.
bool BinaryNCIWriter::setFloatParameter(const char* name, double value) {
    for (const char* cycleName : CYCLE_VALUE_NAMES) {
        if (named(name, cycleName)) {
            cycleValues_[cycleName] = value;
        }
    }
    if (named(name, NCParameterName::FIRST_HOLE_Z)) {
        firstHoleHeight_ = value;
    }
    return status;
}

bool BinaryNCIWriter::writeMovementType() {
    nci_bin& record = prepare(NCI_MOVEMENT_TYPE);
    record.movement_type.code = movementCode_;
    if (!write(record)) {
        return false;
    }
    // -1 means that no movement code is waiting, which lets the start block skip this record.
    movementCode_ = -1;
    return true;
}

// A movement type set before the start block waits for it, and a later one replaces it; after the
// start block the record goes out at once. If the host refuses it, the earlier code is put back.
bool BinaryNCIWriter::setIntegerParameter(const char* name, int value) {
    if (named(name, NCParameterName::MOVEMENT_TYPE)) {
        int32_t previous = movementCode_;
        movementCode_ = hostMovementCode(value);
        if (!startBlockPending_ && !writeMovementType()) {
            movementCode_ = previous;
            return false;
        }
    } else if (named(name, NCParameterName::DRILLING_CYCLE)) {
        cycleType_ = value;
    } else if (named(name, NCParameterName::ENABLE_DRILLING_CYCLE)) {
        // The flag turns the next linear call into a drilling cycle; any value other than 1
        // withdraws it.
        cyclePending_ = value == 1;
    }
    return status;
}

bool BinaryNCIWriter::setContext(const NCContext& context) {
    context_ = context;
    return true;
}

bool BinaryNCIWriter::setTool(const NCTool& tool) {
    tool_ = tool;
    return true;
}

bool BinaryNCIWriter::toolChange() {
    Operation operation(static_cast<uint32_t>(operationId_));
    nci_bin& record = prepare(NCI_TOOL_CHANGE);
    nci_tool_change& change = record.tool_change;
    change.program = operation.getProgramNumber();
    change.sequence_start = operation.getSequenceStart();
    change.sequence_increment = operation.getSequenceIncrement();
    change.tool_number = operation.getToolNumber();
    change.diameter_offset = operation.getDiameterOffset();
    change.length_offset = operation.getLengthOffset();
    change.spindle_speed = operation.getSpindleSpeed();
    change.feed = operation.getFeedRate();
    // The record is dereferenced only for an operation that was found.
    change.coolant = operation.isEmpty() ? int16_t{0} : operation.getRecord()->tool.coolant;
    store(change.position, position_);
    StartPoint start = operation.getStartPoint();
    store(change.start_point, Vector3D(start.x, start.y, start.z));
    return write(record);
}

// Sections do not nest. The position restarts at the origin, so it does not carry over from the
// section before.
bool BinaryNCIWriter::beginSection() {
    if (sectionOpen_) {
        return false;
    }
    sectionOpen_ = true;
    position_ = Vector3D();
    return true;
}

bool BinaryNCIWriter::endSection() {
    if (!sectionOpen_) {
        return false;
    }
    sectionOpen_ = false;
    return true;
}

bool BinaryNCIWriter::dwell(double time, uint32_t) {
    if (!sectionOpen_) {
        return false;
    }
    nci_bin& record = prepare(NCI_DWELL);
    record.dwell.time = time;
    return write(record);
}

bool BinaryNCIWriter::writeParameterRecord(int32_t number, const std::string& text) {
    if (static_cast<uint32_t>(number) < static_cast<uint32_t>(FIRST_PARAMETER_NUMBER)) {
        return false;
    }
    nci_bin& record = prepare(NCI_PARAMETER);
    // Numbers are stored relative to 10000: 10025 becomes 25.
    record.parameter.number = number - FIRST_PARAMETER_NUMBER;
    std::string cut = cutToByteLimit(text, PARAMETER_TEXT_BYTES);
    // No terminator is copied; the zeros left by prepare end the text.
    std::memcpy(record.parameter.text, cut.data(), cut.size());
    return send(NCI_APPEND, record);
}

bool BinaryNCIWriter::startNci() {
    nci_bin& clear = prepare(NCI_CLEAR);
    clear.clear.one = 1;
    clear.clear.op_idn = operationId_;
    clear.clear.kind = OP_TYPE_CHOOK;
    return send(NCI_START, clear);
}

// Sends the host's opening sequence in a fixed order: start of the NCI, first point, start mark,
// rapid, movement type, parameters. It must come before the first move's own record and reuses the
// shared buffer throughout.
bool BinaryNCIWriter::writeStartBlock(const Vector3D& point) {
    startBlockPending_ = false;
    const Matrix3x3& plane = context_.plane;
    // The second index of get selects the result's component, so x is the point's dot product with
    // the entries (0, 0), (1, 0) and (2, 0). Only the two point records use this transformed
    // position.
    Vector3D transformed(plane.get(0, 0) * point.x + plane.get(1, 0) * point.y + plane.get(2, 0) * point.z,
                         plane.get(0, 1) * point.x + plane.get(1, 1) * point.y + plane.get(2, 1) * point.z,
                         plane.get(0, 2) * point.x + plane.get(1, 2) * point.y + plane.get(2, 2) * point.z);
    int32_t compensationState = compensationState_;
    int32_t movementCode = movementCode_;
    // Puts back what the block changes, so that the next move attempts the whole block again,
    // movement type included.
    auto fail = [&] {
        startBlockPending_ = true;
        compensationState_ = compensationState;
        movementCode_ = movementCode;
        return false;
    };

    startNci();
    for (int16_t code : {NCI_FIRST_POINT, NCI_START_MARK}) {
        nci_bin& record = prepare(code);
        record.point.op_idn = operationId_;
        store(record.point.point, transformed);
        if (!send(NCI_APPEND, record)) {
            return fail();
        }
    }
    // The move is an NC point like every move that follows it: the plane is
    // not applied to it a second time. It stays in the operation's NCI as the
    // rapid to the first move's point, so no second rapid goes there: a first
    // rapid is this one, and a first feed move needs no other positioning.
    nci_bin& first = prepare(NCI_RAPID);
    store(first.move.end, point);
    first.move.feed = positioningFeed_;
    if (!send(NCI_APPEND_MOVE, first)) {
        return fail();
    }
    // movementCode_ is 0 from construction, so a toolpath that never names a movement type still
    // gets a record with code 0 here.
    if (movementCode_ != -1 && !writeMovementType()) {
        return fail();
    }
    compensationState_ = 0;
    for (const auto& [number, text] : parameters_) {
        if (!writeParameterRecord(number, text)) {
            return fail();
        }
    }
    position_ = point;
    return true;
}

// The common gate of the moves: it refuses them outside a section and writes the start block if it
// is still due. `target` matters only in that case, as the end of the block's rapid.
bool BinaryNCIWriter::startMove(const Vector3D& target) {
    if (!sectionOpen_) {
        return false;
    }
    return !startBlockPending_ || writeStartBlock(target);
}

// Shared by rapids and linear moves. Whether the start block was due is noted before startMove,
// which clears that flag.
bool BinaryNCIWriter::writeMove(int16_t code, const Vector3D& to, double feed, uint32_t flags) {
    bool isRapid = code == NCI_RAPID;
    const bool first = startBlockPending_;
    if (!startMove(to)) {
        return false;
    }
    // The start block's rapid went to the first rapid's point already; only
    // a compensation code would need a record of its own.
    if (first && isRapid &&
        (flags & (NCMoveFlags::COMPENSATION_LEFT | NCMoveFlags::COMPENSATION_RIGHT)) == 0) {
        insideCut_ = false;
        lastFeed_ = std::numeric_limits<double>::infinity();
        position_ = to;
        return true;
    }
    // Works on a copy, so a refused record leaves the compensation state untouched and a cancel
    // code is not lost.
    int32_t state = compensationState_;
    nci_bin& record = prepare(code);
    record.move.compensation = compensationCode(flags, state);
    store(record.move.end, to);
    record.move.feed = isRapid ? 0.0 : feed;
    record.move.marks = isRapid ? 0 : static_cast<int32_t>(flags & (NCMoveFlags::START | NCMoveFlags::END));
    if (!write(record)) {
        return false;
    }
    compensationState_ = state;
    // A cut opens with START, lasts over unmarked feed moves and closes with END; a move carrying
    // both flags leaves it closed, as does a rapid.
    insideCut_ =
        !isRapid && ((flags & NCMoveFlags::START) != 0 || insideCut_) && (flags & NCMoveFlags::END) == 0;
    lastFeed_ = isRapid ? std::numeric_limits<double>::infinity() : feed;
    position_ = to;
    return true;
}

bool BinaryNCIWriter::rapid(const Vector3D& to, uint32_t flags) {
    return writeMove(NCI_RAPID, to, 0.0, flags);
}

// A pending cycle takes the target as the hole, its z being the depth, and ignores the flags.
bool BinaryNCIWriter::linear(const Vector3D& to, double feed, uint32_t flags) {
    if (cyclePending_) {
        return writeDrillingCycle(to, feed);
    }
    return writeMove(NCI_LINEAR, to, feed, flags);
}

bool BinaryNCIWriter::writeFiveAxis(const Vector3D& to, const Vector3D& direction, double feed,
                                    uint32_t flags, bool isRapid) {
    if (!startMove(to)) {
        return false;
    }
    bool insideCut = !isRapid && ((flags & NCMoveFlags::START) != 0 || insideCut_);
    nci_bin& record = prepare(NCI_FIVE_AXIS);
    nci_five_axis& move = record.five_axis;
    store(move.tip, to);
    // The direction goes in at its given length, while the axis field below gets it normalized:
    // (0, 0, 2) puts this point 2 above the tip but stores the axis (0, 0, 1).
    store(move.tip_plus_axis, to + direction);
    move.feed = isRapid ? FIVE_AXIS_RAPID_FEED : feed;
    if (isRapid) {
        // The first match decides: a rapid, then END, then START. A feed move with both flags
        // therefore gets 32, while the `marks` field still keeps both.
        move.mark = MARK_OUTSIDE;
    } else if ((flags & NCMoveFlags::END) != 0) {
        move.mark = MARK_END;
    } else if ((flags & NCMoveFlags::START) != 0) {
        move.mark = MARK_START;
    } else {
        move.mark = fiveAxisMarking_ && !insideCut_ ? MARK_OUTSIDE : MARK_INSIDE;
    }
    move.marks = static_cast<int32_t>(flags & (NCMoveFlags::START | NCMoveFlags::END));
    store(move.axis, direction.normalized());
    if (!write(record)) {
        return false;
    }
    insideCut_ = insideCut && (flags & NCMoveFlags::END) == 0;
    lastFeed_ = isRapid ? std::numeric_limits<double>::infinity() : feed;
    position_ = to;
    return true;
}

bool BinaryNCIWriter::rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) {
    return writeFiveAxis(to, direction, FIVE_AXIS_RAPID_FEED, flags, true);
}

bool BinaryNCIWriter::linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) {
    return writeFiveAxis(to, direction, feed, flags, false);
}

BinaryNCIWriter::CycleValues BinaryNCIWriter::storedCycleValues() const {
    CycleValues values;
    values.dwell = cycleValue(NCParameterName::DWELL);
    values.shift = cycleValue(NCParameterName::SHIFT);
    values.firstPeck = cycleValue(NCParameterName::FIRST_PECK);
    values.subsequentPeck = cycleValue(NCParameterName::SUBSEQUENT_PECK);
    values.peckClearance = cycleValue(NCParameterName::PECK_CLEARANCE);
    values.retractAmount = cycleValue(NCParameterName::RETRACT_AMOUNT);
    return values;
}

// Writes one hole without a closing record, so that writeCycle can put several holes before one
// writeCycleEnd.
bool BinaryNCIWriter::writeCycleRecord(const Vector3D& hole, double feed, const CycleValues& values,
                                       const Vector3D& start) {
    // The cycle starts and ends at the height it begins from, which is also
    // its clearance and top: written as absolute heights so that the reader
    // gets them back from its differences.
    nci_bin& record = prepare(NCI_CYCLE);
    nci_cycle& cycle = record.cycle;
    cycle.type = static_cast<int16_t>(cycleType_);
    store(cycle.hole, hole);
    cycle.dwell = values.dwell;
    cycle.feed = feed;
    cycle.first_peck = values.firstPeck;
    cycle.subsequent_peck = values.subsequentPeck;
    cycle.peck_clearance = values.peckClearance;
    cycle.retract_amount = values.retractAmount;
    cycle.heights[0] = start.z;
    cycle.heights[1] = start.z;
    cycle.heights[2] = start.z;
    cycle.shift = values.shift;
    store(cycle.start, start);
    if (!write(record)) {
        return false;
    }
    // The tool ends above the hole at the starting height, not at its bottom: a hole at (10, 20,
    // -5) begun from z 2 leaves the position at (10, 20, 2).
    position_ = Vector3D(hole.x, hole.y, start.z);
    return true;
}

// With the start block still due, its rapid goes above the hole to the first-hole height and the
// cycle starts there. Otherwise it starts from wherever the last move ended. The pending flag
// falls only after both records were accepted.
bool BinaryNCIWriter::writeDrillingCycle(const Vector3D& hole, double feed) {
    if (!startMove(Vector3D(hole.x, hole.y, firstHoleHeight_))) {
        return false;
    }
    if (!writeCycleRecord(hole, feed, storedCycleValues(), position_) || !write(prepare(NCI_CYCLE_END))) {
        return false;
    }
    cyclePending_ = false;
    return true;
}

// Unlike a pending cycle, this takes the start height from firstHoleHeight_ even when the last
// move ended at another z.
bool BinaryNCIWriter::writeCycle(const Vector3D& hole, double feed, const CycleValues& values) {
    if (!startMove(Vector3D(hole.x, hole.y, firstHoleHeight_))) {
        return false;
    }
    return writeCycleRecord(hole, feed, values, Vector3D(position_.x, position_.y, firstHoleHeight_));
}

bool BinaryNCIWriter::writeCycle(const Vector3D& hole, double feed) {
    return writeCycle(hole, feed, storedCycleValues());
}

bool BinaryNCIWriter::writeCycleEnd(uint32_t flags) {
    if (!startMove(position_)) {
        return false;
    }
    if (!write(prepare(NCI_CYCLE_END))) {
        return false;
    }
    insideCut_ = ((flags & NCMoveFlags::START) != 0 || insideCut_) && (flags & NCMoveFlags::END) == 0;
    return true;
}

// Collects one name per visited entity through a local listener; a kind missing from the table
// keeps its number in the text.
std::vector<std::string> BinaryNCIWriter::nameChainEntities(uint32_t operationId) {
    struct Namer final : ChainManager::ChainManagerListener {
        std::vector<std::string> names;
        bool onEntity(bool, Entity& entity) override {
            static constexpr std::pair<int32_t, const char*> KINDS[] = {
                {P_ID, "point"},
                {L_ID, "line"},
                {A_ID, "arc"},
                {S_ID, "spline (parametric)"},
                {NB_ID, "spline (nurbs)"},
                {SURF_ID, "surface"},
                {CURVE_ON_SURFACE_ID, "curve on surface"},
            };
            const int32_t kind = entity.getKind();
            const auto* known = std::find_if(std::begin(KINDS), std::end(KINDS),
                                             [kind](const auto& entry) { return entry.first == kind; });
            names.push_back(known != std::end(KINDS) ? std::string(known->second)
                                                     : "unspecified entity " + std::to_string(kind));
            return true;
        }
    } namer;
    ChainManager(operationId).traverse(&namer);
    // The move is needed: a member of a local object is not moved implicitly on return and would
    // be copied.
    return std::move(namer.names);
}

// Arcs in a principal plane become one record; the rest go through linear as chords. The chords
// start at position_, so the previous move must have set it.
bool BinaryNCIWriter::arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                          uint32_t flags, bool counterClockwise) {
    bool positive = true;
    int plane = principalPlane(normal, positive);
    if (plane >= 0) {
        if (!startMove(to)) {
            return false;
        }
        int32_t state = compensationState_;
        // The direction is meant relative to the normal, so a negative axis swaps it:
        // counterclockwise about (0, 0, -1) is written as NCI_ARC_CW.
        nci_bin& record = prepare(counterClockwise == positive ? NCI_ARC_CCW : NCI_ARC_CW);
        nci_arc& arc = record.arc;
        arc.plane = static_cast<int16_t>(plane);
        arc.compensation = compensationCode(flags, state);
        store(arc.end, inPlane(plane, to));
        store(arc.center, inPlane(plane, center));
        arc.feed = feed;
        arc.marks = static_cast<int32_t>(flags & (NCMoveFlags::START | NCMoveFlags::END));
        if (!write(record)) {
            return false;
        }
        compensationState_ = state;
        insideCut_ = ((flags & NCMoveFlags::START) != 0 || insideCut_) && (flags & NCMoveFlags::END) == 0;
        lastFeed_ = feed;
        position_ = to;
        return true;
    }

    if (!sectionOpen_) {
        return false;
    }
    Arc3D geometry(center, position_, to, normal, counterClockwise ? Arc3D::ARC_CCW : Arc3D::ARC_CW);
    double tolerance = chordTolerance_;
    // Written as a negation so that NaN, which fails every comparison, gets the default too. In an
    // inch document that is 0.01 / 25.4, about 0.0004.
    if (!(tolerance > 0)) {
        tolerance = DEFAULT_CHORD_TOLERANCE_MM;
        if (MasterCam::getUnit() == UNIT_INCHES) {
            tolerance /= 25.4;
        }
    }
    double radius = geometry.getMaximumRadius();
    int chords = 1;
    // A radius within the tolerance needs only one chord; the test also keeps the argument of acos
    // between 0 and 1.
    if (tolerance < radius) {
        // A chord spanning the angle 2 * acos(1 - tolerance / radius) strays from the arc by just
        // the tolerance. With radius 10 and tolerance 0.01 that is about 0.0894 rad, so a quarter
        // turn of 1.571 gives 17.56, cut to 17, plus 1: 18 chords. The limit is tested as a double
        // because converting a value too large for int is undefined.
        double count = std::trunc(geometry.sweep / (2 * std::acos(1 - tolerance / radius))) + 1;
        chords = count < MAXIMUM_CHORDS ? static_cast<int>(count) : MAXIMUM_CHORDS;
    }
    if (chords == 1) {
        return linear(to, feed, flags);
    }
    const uint32_t marks = NCMoveFlags::START | NCMoveFlags::END;
    // START stays on the first chord and END on the last, so the chords count as one cut;
    // compensation flags go to each. With three chords the middle one has neither mark.
    for (int i = 1; i < chords; ++i) {
        uint32_t chordFlags = i == 1 ? flags & ~NCMoveFlags::END : flags & ~marks;
        if (!linear(geometry.getPoint(static_cast<double>(i) / chords), feed, chordFlags)) {
            return false;
        }
    }
    // Ends on the given point itself rather than on a computed one, so no rounding error is passed
    // to the next move.
    return linear(to, feed, flags & ~NCMoveFlags::START);
}

bool BinaryNCIWriter::arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                            uint32_t flags) {
    return arc(center, to, normal, feed, flags, false);
}

bool BinaryNCIWriter::arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                             uint32_t flags) {
    return arc(center, to, normal, feed, flags, true);
}

bool BinaryNCIWriter::circleCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) {
    return false;
}

bool BinaryNCIWriter::circleCCW(const Vector3D&, const Vector3D&, const Vector3D&, double, uint32_t) {
    return false;
}

// Fails while a section is open. Otherwise it sends the end mark and the last point, both at the
// final position, and then closes the NCI.
bool BinaryNCIWriter::endDocument() {
    if (sectionOpen_) {
        return false;
    }
    // A toolpath without moves still replaces the operation's NCI: the host
    // starts it (the old one goes) before it is closed, empty.
    if (startBlockPending_) {
        startNci();
    }
    for (int16_t code : {NCI_END_MARK, NCI_LAST_POINT}) {
        nci_bin& record = prepare(code);
        record.point.op_idn = operationId_;
        store(record.point.point, position_);
        if (!send(NCI_APPEND, record)) {
            return false;
        }
    }
    nci_bin& close = prepare(NCI_CLOSE);
    close.point.op_idn = operationId_;
    return send(NCI_CLOSE_SECTION, close);
}

}  // namespace mastercam
