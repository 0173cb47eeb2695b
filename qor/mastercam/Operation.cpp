/*
 * Reads and writes one host operation record in place, converting between the host's field codes
 * and the values the add-in works with. The constructor finds the record in OperationTable by id
 * and keeps a plain pointer to it, so a setter changes the table's record at once, with no
 * separate save step. Without a record, setters change nothing and getters answer zero, empty or
 * default values, except getMiscValues, which then asks the host. getTool and setTool move the
 * tool block as a whole, while the single accessors touch one field each. exportTo writes the
 * record's raw bytes to a file.
 */
#include "qor/mastercam/Operation.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/ReplacingFileOutputStream.h"
#include "geometry/Math.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/mastercam/Tool.h"
#include "qor/tools/ToolSpecification.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/ToolSystem.h"

namespace mastercam {

namespace {

// N comes from the array type, so the field itself must be passed; a pointer to its first
// character does not compile.
template <size_t N>
std::string readText(const char16_t (&field)[N]) {
    size_t length = 0;
    // The bound is tested before the character is read: a field filled to its last unit has no
    // terminator, and the scan must stop at N instead of running into the next member.
    while (length < N && field[length] != 0) {
        ++length;
    }
    return toNarrow(std::u16string_view(field, length));
}

// Clears the field and stores at most N - 1 code units, never half a surrogate pair.
template <size_t N>
void writeText(char16_t (&field)[N], const std::string& text) {
    // The limit counts UTF-16 units, not bytes of the narrow text, so the conversion has to come
    // before the length is worked out.
    std::u16string wide = toWide(text);
    size_t length = std::min(wide.size(), N - 1);
    // With N = 8 and nine units of text, length starts at 7. If unit 6 is a high surrogate (0xD800
    // to 0xDBFF), its partner would be cut off, so only 6 units are kept. Text that fits whole is
    // not examined.
    if (length < wide.size() && length > 0 && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) {
        --length;
    }
    // Clearing the whole field gives the terminator, since at most N - 1 units follow, and also
    // removes the tail of a longer earlier text, which exportTo would otherwise write out with the
    // record.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, wide.data(), length * sizeof(char16_t));
}

// Used in both directions, by getTool and setTool, so both apply the same limits. A type without a
// taper angle gives 0 whatever is stored, and so does a negative or negligible angle. Angles above
// 89.999999999 become exactly 90: 89.9999999995 gives 90.0, while 89.9 is returned unchanged.
double clampTaperAngle(double angle, int32_t type) {
    if (!hasTaperAngle(type) || angle < Math::getEpsilon()) {
        return 0.0;
    }
    return angle > 89.999999999 ? 90.0 : angle;
}

// The position in the table is the add-in's material number and the entry is the host's code: 0
// gives 5, 2 gives 3 and 4 gives 4. Numbers outside 0 to 4, such as -1 or 5, give 0; the range
// test runs before the table is indexed.
int16_t materialToHost(int32_t material) {
    static const int16_t codes[] = {5, 1, 3, 2, 4};
    return material >= 0 && material < 5 ? codes[material] : 0;
}

}  // namespace

// Inverse of the table in setCoolantKind for kinds 1 to 3. Mode 8, which that method writes for
// kind 0, has no case of its own and comes back as 0 through the default, as does every unlisted
// mode.
int32_t coolantKindFromMode(int16_t mode) {
    switch (mode) {
        case 16:
            return 1;
        case 32:
            return 2;
        case 64:
            return 3;
        default:
            return 0;
    }
}

// Id 0 stands for no operation and is not looked up. The table entry keeps ownership of the
// record; this object only borrows the pointer, so it must not be used after the entry has dropped
// or replaced its record.
Operation::Operation(uint32_t id) {
    if (OperationTable::Entry* entry = id != 0 ? OperationTable::getInstance().find(id) : nullptr) {
        record_ = entry->record.get();
    }
}

uint32_t Operation::getId() const { return record_ ? static_cast<uint32_t>(record_->op_idn) : 0; }

// The list position is counted from 1, which leaves 0 to mean that there is no record: the first
// operation in the host's list, at index 0, answers 1.
uint32_t Operation::getIndex() const {
    if (!record_) {
        return 0;
    }
    return static_cast<uint32_t>(TpMainOpMgr.GetMainOpList().IndexByID(record_->op_idn) + 1);
}

int32_t Operation::getType() const { return record_ ? record_->opcode : 0; }
bool Operation::isHookOperation() const { return getType() == OP_TYPE_CHOOK; }
bool Operation::isStockModel() const { return getType() == OP_TYPE_STOCK_MODEL; }
bool Operation::isTypeTwo() const { return getType() == OP_TYPE_TWO; }
// The host function's answer counts as true only when it is exactly 1.
bool Operation::isMilling() const { return record_ && op_is_milling(record_->opcode) == 1; }

// The time is kept on the host entity, not in the operation record, so the table is searched again
// for the entry that holds the entity pointer. Both a missing entry and a failed read give
// DateTime(0), which callers cannot tell from a stored time of zero.
DateTime Operation::getModificationTime() const {
    OperationTable::Entry* entry = getId() != 0 ? OperationTable::getInstance().find(getId()) : nullptr;
    if (entry == nullptr) {
        return DateTime(0);
    }
    // The host fills a structure supplied by the caller. It is allocated on the heap, cleared
    // first, and released on every return path by the unique_ptr.
    auto entity = std::make_unique<ent>();
    std::memset(static_cast<void*>(entity.get()), 0, sizeof(ent));
    // A result other than 0 means the entity was not read, so its time stamp must not be used.
    if (get_ent_from_eptr(entry->entity, entity.get()) != 0) {
        return DateTime(0);
    }
    return DateTime::fromSecondsSince1970(entity->time_stamp);
}

std::string Operation::getComment() const { return record_ ? readText(record_->comment) : ""; }
// Text longer than the field is cut by writeText without a report, so getComment may return less
// than was set. The same holds for the other text setters.
void Operation::setComment(const std::string& text) {
    if (record_) {
        writeText(record_->comment, text);
    }
}
std::string Operation::getName() const { return record_ ? readText(record_->name) : ""; }
void Operation::setName(const std::string& text) {
    if (record_) {
        writeText(record_->name, text);
    }
}
std::string Operation::getHookFileName() const { return record_ ? readText(record_->hook_file) : ""; }
void Operation::setHookFileName(const std::string& text) {
    if (record_) {
        writeText(record_->hook_file, text);
    }
}
std::string Operation::getNciFileName() const { return record_ ? readText(record_->nci_file) : ""; }
void Operation::setNciFileName(const std::string& text) {
    if (record_) {
        writeText(record_->nci_file, text);
    }
}
std::string Operation::getParameterText() const { return record_ ? readText(record_->param_text) : ""; }
void Operation::setParameterText(const std::string& text) {
    if (record_) {
        writeText(record_->param_text, text);
    }
}
std::string Operation::getToolName() const { return record_ ? readText(record_->tool.name) : ""; }
void Operation::setToolName(const std::string& text) {
    if (record_) {
        writeText(record_->tool.name, text);
    }
}
std::string Operation::getHolderText() const { return record_ ? readText(record_->tool.holder_text) : ""; }
void Operation::setHolderText(const std::string& text) {
    if (record_) {
        writeText(record_->tool.holder_text, text);
    }
}
// Kinds 4 and 5 have no name, and they give the same empty string as a kind outside 0 to 7. The
// result is never null and points to static text, so the caller neither frees nor copies it.
const char* hookEntryPointName(int kind) {
    static constexpr const char* NAMES[8] = {"hook_parameters",     "hook_tool", "hook_regenerate",
                                             "hook_geometry",       "",          "",
                                             "is_multi_threadable", "is_no_tool"};
    return kind >= 0 && kind < 8 ? NAMES[kind] : "";
}

// A kind outside 0 to 7 is ignored, because it would index past the eight names hookEntryPointName
// knows.
void Operation::setHookName(int kind, const std::string& name) {
    if (record_ && kind >= 0 && kind < 8) {
        writeText(record_->hook_names[kind], name);
    }
}
std::string Operation::getHookName(int kind) const {
    return record_ && kind >= 0 && kind < 8 ? readText(record_->hook_names[kind]) : "";
}

int32_t Operation::getNciStart() const { return record_ ? record_->nci_start : 0; }
int32_t Operation::getNciEnd() const { return record_ ? record_->nci_end : 0; }
int32_t Operation::getLinkFlag() const { return record_ ? record_->link_flag : 0; }
void Operation::setLinkFlag(int32_t value) {
    if (record_) {
        record_->link_flag = value;
    }
}
// Any value other than 0 counts as dirty, whereas isSelected and the option flags accept only 1. A
// host value of 2 would therefore read as true here and as false there.
bool Operation::isDirty() const { return record_ && record_->dirty != 0; }
void Operation::setDirty() {
    if (record_) {
        record_->dirty = 1;
    }
}
void Operation::clearDirty() {
    if (record_) {
        record_->dirty = 0;
    }
}
bool Operation::isSelected() const { return record_ && record_->selected == 1; }
void Operation::setSelected(bool selected) {
    if (record_) {
        record_->selected = selected ? 1 : 0;
    }
}
bool Operation::isToolpathWritten() const { return record_ && record_->toolpath_written != 0; }
void Operation::setToolpathWritten(bool written) {
    if (record_) {
        record_->toolpath_written = written ? 1 : 0;
    }
}
int32_t Operation::getProgramNumber() const { return record_ ? record_->program_number : 0; }
void Operation::setProgramNumber(int32_t value) {
    if (record_) {
        record_->program_number = value;
    }
}
int32_t Operation::getSequenceStart() const { return record_ ? record_->seq_start : 0; }
void Operation::setSequenceStart(int32_t value) {
    if (record_) {
        record_->seq_start = value;
    }
}
int32_t Operation::getSequenceIncrement() const { return record_ ? record_->seq_inc : 0; }
void Operation::setSequenceIncrement(int32_t value) {
    if (record_) {
        record_->seq_inc = value;
    }
}
bool Operation::getOptionFlag() const { return record_ && record_->option_flag == 1; }
void Operation::setOptionFlag(bool value) {
    if (record_) {
        record_->option_flag = value ? 1 : 0;
    }
}
uint8_t Operation::getOptionFlag2() const { return record_ ? record_->option_flag2 : 0; }
void Operation::setOptionFlag2(uint8_t value) {
    if (record_) {
        record_->option_flag2 = value;
    }
}
bool Operation::getToolpathOption() const { return record_ && record_->toolpath_option == 1; }
void Operation::setToolpathOption(bool value) {
    if (record_) {
        record_->toolpath_option = value ? 1 : 0;
    }
}
bool Operation::getLinkingOption() const { return record_ && record_->linking_option == 1; }
void Operation::setLinkingOption(bool value) {
    if (record_) {
        record_->linking_option = value ? 1 : 0;
    }
}

// Each switch is on only when the host byte is exactly 1. Without a record the result is a default
// FilterSettings.
FilterSettings Operation::getFilterSettings() const {
    FilterSettings settings;
    if (record_) {
        settings.on = record_->filter_on == 1;
        settings.value1 = record_->filter_values[0];
        settings.value2 = record_->filter_values[1];
        settings.value3 = record_->filter_values[2];
        settings.count = record_->filter_count;
        settings.option1 = record_->filter_options[0] == 1;
        settings.option2 = record_->filter_options[1] == 1;
        settings.option3 = record_->filter_options[2] == 1;
        settings.option4 = record_->filter_options[3] == 1;
    }
    return settings;
}

// Replaces the whole group of filter fields. To change one value, start from getFilterSettings, or
// the others are overwritten with whatever the argument holds.
void Operation::setFilterSettings(const FilterSettings& settings) {
    if (!record_) {
        return;
    }
    record_->filter_on = settings.on ? 1 : 0;
    record_->filter_values[0] = settings.value1;
    record_->filter_values[1] = settings.value2;
    record_->filter_values[2] = settings.value3;
    record_->filter_count = settings.count;
    record_->filter_options[0] = settings.option1 ? 1 : 0;
    record_->filter_options[1] = settings.option2 ? 1 : 0;
    record_->filter_options[2] = settings.option3 ? 1 : 0;
    record_->filter_options[3] = settings.option4 ? 1 : 0;
}

int32_t Operation::getGroupId() const { return record_ ? record_->op_group : 0; }

int32_t Operation::getToolSlot() const { return record_ ? record_->tl_slot : 0; }
void Operation::setToolSlot(int32_t slot) {
    if (record_) {
        record_->tl_slot = slot;
    }
}
int32_t Operation::getToolNumber() const { return record_ ? record_->tool.tool_no : 0; }
// Changes the tool number alone; the diameter and length offsets keep their values, whereas
// setTool writes all three together.
void Operation::setToolNumber(int32_t number) {
    if (record_) {
        record_->tool.tool_no = number;
    }
}
// Tool types are numbered differently by the host, so both accessors translate through MasterCam.
// A raw host type must not be compared with the TOOL_ constants.
int32_t Operation::getToolType() const { return record_ ? MasterCam::toToolType(record_->tool.type) : 0; }
void Operation::setToolType(int32_t type) {
    if (record_) {
        record_->tool.type = static_cast<int16_t>(MasterCam::toHostToolType(type));
    }
}
double Operation::getToolDiameter() const { return record_ ? record_->tool.dia : 0.0; }
void Operation::setToolDiameter(double value) {
    if (record_) {
        record_->tool.dia = value;
    }
}
double Operation::getToolCornerRadius() const { return record_ ? record_->tool.crad : 0.0; }
void Operation::setToolCornerRadius(double value) {
    if (record_) {
        record_->tool.crad = value;
    }
}
double Operation::getToolThreadPitch() const { return record_ ? record_->tool.thread_pitch : 0.0; }
void Operation::setToolThreadPitch(double value) {
    if (record_) {
        record_->tool.thread_pitch = value;
    }
}
// Returns the stored angle as it is. getTool passes the same field through clampTaperAngle, so the
// two can differ, for example for a type that has no taper angle.
double Operation::getToolTaperAngle() const { return record_ ? record_->tool.taper_angle : 0.0; }
void Operation::setToolTaperAngle(double value) {
    if (record_) {
        record_->tool.taper_angle = value;
    }
}
int32_t Operation::getDiameterOffset() const { return record_ ? record_->tool.dia_off : 0; }
void Operation::setDiameterOffset(int32_t value) {
    if (record_) {
        record_->tool.dia_off = value;
    }
}
int32_t Operation::getLengthOffset() const { return record_ ? record_->tool.len_off : 0; }
void Operation::setLengthOffset(int32_t value) {
    if (record_) {
        record_->tool.len_off = value;
    }
}
double Operation::getFeedRate() const { return record_ ? record_->tool.feed : 0.0; }
void Operation::setFeedRate(double value) {
    if (record_) {
        record_->tool.feed = value;
    }
}
double Operation::getPlungeRate() const { return record_ ? record_->tool.plunge : 0.0; }
void Operation::setPlungeRate(double value) {
    if (record_) {
        record_->tool.plunge = value;
    }
}
double Operation::getRetractRate() const { return record_ ? record_->tool.retract : 0.0; }
void Operation::setRetractRate(double value) {
    if (record_) {
        record_->tool.retract = value;
    }
}
int32_t Operation::getSpindleSpeed() const { return record_ ? record_->tool.rpm : 0; }
void Operation::setSpindleSpeed(int32_t value) {
    if (record_) {
        record_->tool.rpm = value;
    }
}
int32_t Operation::getNumberOfFlutes() const { return record_ ? record_->tool.flutes : 0; }
void Operation::setNumberOfFlutes(int32_t value) {
    if (record_) {
        // The host field has 16 bits, so the count must lie within the range of int16_t to be read
        // back unchanged.
        record_->tool.flutes = static_cast<int16_t>(value);
    }
}
int32_t Operation::getToolMaterial() const {
    return record_ ? MasterCam::toToolMaterial(record_->tool.material) : 0;
}
// An unknown material is not ignored but stored as host code 0, unlike an unknown coolant kind,
// which leaves the record alone.
void Operation::setToolMaterial(int32_t material) {
    if (record_) {
        record_->tool.material = materialToHost(material);
    }
}
int32_t Operation::getCoolantKind() const { return record_ ? coolantKindFromMode(record_->tool.coolant) : 0; }
// Kinds 0 to 3 become modes 8, 16, 32 and 64. Only the mode changes: the channel values and the
// coolant_on flag stay as they were, so after kind 0 getCoolant reports the channels already in
// the record.
void Operation::setCoolantKind(int32_t kind) {
    static const int16_t modes[] = {8, 16, 32, 64};
    if (record_ && kind >= 0 && kind < 4) {
        record_->tool.coolant = modes[kind];
    }
}
bool Operation::isToolMetric() const { return record_ && record_->tool.metric == 1; }
// Values other than 0 and 1 leave the unit unchanged, so a caller with an unknown unit cannot
// switch the tool to inches by accident.
void Operation::setToolMetric(int32_t metric) {
    if (record_ && (metric == 0 || metric == 1)) {
        record_->tool.metric = static_cast<uint8_t>(metric);
    }
}
// The reference counts only while profile_kind is 2; under another kind the field may hold a
// number, but 0 is returned.
int32_t Operation::getToolProfile() const {
    return record_ && record_->tool.profile_kind == 2 ? record_->tool.profile_ref : 0;
}
// Kind and reference are written together so that getToolProfile reads back what was set:
// reference 7 stores kind 2 and 7, and reference 0 stores kind 0 and 0.
void Operation::setToolProfile(int32_t reference) {
    if (record_) {
        record_->tool.profile_kind = reference != 0 ? 2 : 0;
        record_->tool.profile_ref = reference;
    }
}

int32_t Operation::getHolderIDN() const {
    traceLog(TRACE_HOLDERS | TRACE_OPEN, "Operation::getHolderIDN()\n");
    int32_t id = record_ ? record_->holder_idn : 0;
    traceLog(TRACE_HOLDERS, "op->holderIDN : %d\n", id);
    traceLog(TRACE_HOLDERS | TRACE_CLOSE, "Operation::setHolderIDN - return op->holderIDN\n");
    return id;
}

void Operation::setHolderIDN(int32_t id) {
    traceLog(TRACE_HOLDERS | TRACE_OPEN, "Operation::setHolderIDN(long HolderIDN)\n");
    traceLog(TRACE_HOLDERS, "HolderIDN : %d\n", id);
    if (record_) {
        record_->holder_idn = id;
        traceLog(TRACE_HOLDERS | TRACE_CLOSE, "Operation::setHolderIDN - End\n");
    }
}

Coolant Operation::getCoolant() const {
    Coolant coolant;
    if (!record_) {
        return coolant;
    }
    int16_t mode = record_->tool.coolant;
    // In mode 8 the record's own channel values are the answer, and coolant.mode keeps the default
    // of a new Coolant. The copy checks no sizes: channels needs at least as many elements as
    // coolant_values, and setCoolant needs the reverse, so the two lengths must stay equal.
    if (mode == 8) {
        std::copy(std::begin(record_->coolant_values), std::end(record_->coolant_values),
                  coolant.channels.begin());
    } else if (mode == 16 || mode == 32 || mode == 64) {
        coolant.mode = static_cast<uint16_t>(mode);
        // For these modes the stored channels are not read; the first channel gets a fixed value
        // instead, and the rest keep their defaults. Mode 32, for example, gives mode 32 with 3103
        // in the first channel.
        coolant.channels[0] = mode == 16 ? 3101 : mode == 32 ? 3103 : 3105;
    } else {
        coolant.mode = 0;
    }
    return coolant;
}

void Operation::setCoolant(const Coolant& coolant) {
    if (!record_) {
        return;
    }
    record_->tool.coolant = static_cast<int16_t>(coolant.mode);
    std::copy(coolant.channels.begin(), coolant.channels.end(), std::begin(record_->coolant_values));
    // The on flag follows the channels and not the mode: with mode 16 and all channels zero it
    // becomes 0. A Coolant obtained from getCoolant in mode 16 carries 3101, so writing it back
    // sets the flag to 1.
    bool any =
        std::any_of(coolant.channels.begin(), coolant.channels.end(), [](int16_t v) { return v != 0; });
    record_->coolant_on = any ? 1 : 0;
}

MiscValues Operation::getMiscValues() const {
    if (!record_) {
        // With no operation to read, the host's own misc values serve as the answer instead of an
        // empty set.
        return MasterCam::getHostMiscValues();
    }
    MiscValues values;
    values.flag = record_->misc_flag == 1;
    std::copy(std::begin(record_->misc_integers), std::end(record_->misc_integers), values.integers.begin());
    std::copy(std::begin(record_->misc_reals), std::end(record_->misc_reals), values.reals.begin());
    return values;
}

// The copies go by the length of the source arrays, so integers and reals must be exactly as long
// as their counterparts in the record, which getMiscValues copies the other way.
void Operation::setMiscValues(const MiscValues& values) {
    if (!record_) {
        return;
    }
    record_->misc_flag = values.flag ? 1 : 0;
    std::copy(values.integers.begin(), values.integers.end(), std::begin(record_->misc_integers));
    std::copy(values.reals.begin(), values.reals.end(), std::begin(record_->misc_reals));
}

// The coordinates are copied even when the point is not set, so callers must test `set` before
// using them.
StartPoint Operation::getStartPoint() const {
    StartPoint point;
    if (record_) {
        point.x = record_->start_point[0];
        point.y = record_->start_point[1];
        point.z = record_->start_point[2];
        point.set = record_->start_point_set == 1;
    }
    return point;
}

// A point that is not set is stored as zeros, so no stale coordinates stay in the record: (5, 6,
// 7) with `set` false is written as (0, 0, 0) and flag 0.
void Operation::setStartPoint(const StartPoint& point) {
    if (!record_) {
        return;
    }
    record_->start_point[0] = point.set ? point.x : 0.0;
    record_->start_point[1] = point.set ? point.y : 0.0;
    record_->start_point[2] = point.set ? point.z : 0.0;
    record_->start_point_set = point.set ? 1 : 0;
}

void Operation::setRestMaterialSource(int32_t id) {
    if (record_) {
        record_->rest_source = id;
    }
}

void Operation::setRestMaterialKind(int32_t kind) {
    if (record_) {
        // The range is tested before the value is narrowed to a byte. Otherwise 257 would be
        // stored as 1, a valid kind, instead of 0.
        record_->rest_kind = kind >= 1 && kind <= 5 ? static_cast<uint8_t>(kind) : 0;
    }
}

// The record holds two stock amounts and the larger one counts: 0.2 and 0.5 give 0.5.
double Operation::getMaximumStock() const {
    return record_ ? std::max(record_->stock_max[0], record_->stock_max[1]) : 0.0;
}

void Operation::setHookFlagOn() {
    if (record_) {
        record_->hook_flag_on = 1;
    }
}

// Works on a field of its own, so hook_flag_on keeps its value and an earlier setHookFlagOn is not
// undone.
void Operation::setHookFlagOff() {
    if (record_) {
        record_->hook_flag_off = 0;
    }
}

// Clears the toolpath_written flag too, so isToolpathWritten answers false afterwards. The dirty
// flag is not touched; a caller that wants the operation marked must call setDirty.
void Operation::resetHostState() {
    if (!record_) {
        return;
    }
    record_->host_state_word = 0;
    record_->host_state_times[0] = 0;
    record_->host_state_times[1] = 0;
    record_->toolpath_written = 0;
    std::memset(record_->host_state_bytes, 0, sizeof record_->host_state_bytes);
}

std::pair<int64_t, int64_t> Operation::getHostPair() const {
    return record_ ? std::pair{record_->host_pair[0], record_->host_pair[1]}
                   : std::pair<int64_t, int64_t>{0, 0};
}

void Operation::setHostPair(int64_t first, int64_t second) {
    if (record_) {
        record_->host_pair[0] = first;
        record_->host_pair[1] = second;
    }
}

ToolSpecification Operation::getTool() const {
    traceLog(TRACE_TOOLS | TRACE_OPEN, "Operation::getTool()\n");
    // The result is a separate copy: changing it does not reach the record until it is passed to
    // setTool. The closing trace is written with or without a record, which keeps the open and
    // close lines paired.
    ToolSpecification tool;
    if (record_) {
        const tp_tool& block = record_->tool;
        tool.type = MasterCam::toToolType(block.type);
        tool.description = toWide(readText(block.name));
        tool.number = static_cast<uint32_t>(block.tool_no);
        tool.diameter = block.dia;
        // For ball and lollipop mills the radius follows from the diameter and the stored corner
        // radius is ignored: diameter 10 gives 5. The type must already be set here, as it must
        // for the taper angle below.
        tool.cornerRadius =
            tool.type == TOOL_BALL_END_MILL || tool.type == TOOL_LOLLIPOP_MILL ? block.dia / 2 : block.crad;
        tool.taperAngle = clampTaperAngle(block.taper_angle, tool.type);
        tool.threadPitch = block.thread_pitch;
        tool.cuttingFeedrate = block.feed;
        tool.plungeFeedrate = block.plunge;
        tool.retractionFeedrate = block.retract;
        tool.spindleSpeed = block.rpm;
        tool.numberOfFlutes = static_cast<uint32_t>(static_cast<int32_t>(block.flutes));
        // The mode is reduced to a kind, which drops the channel values; getCoolant is the way to
        // read those.
        tool.coolant = static_cast<uint32_t>(coolantKindFromMode(block.coolant));
        tool.material = static_cast<uint32_t>(MasterCam::toToolMaterial(block.material));
        // Everything other than exactly 1 is taken as inches, in agreement with isToolMetric.
        tool.unit = block.metric == 1 ? UNIT_MILLIMETERS : UNIT_INCHES;
        tool.hostText = readText(block.holder_text);
        tool.profileId = getToolProfile();
    }
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "Operation::getTool() - return result\n");
    return tool;
}

// Overwrites the tool data of the operation, then lets the host resolve the holder for the slot.
// The coolant mode and channels are left as they are; setCoolantKind and setCoolant change them.
void Operation::setTool(int32_t slot, const ToolSpecification& tool) {
    traceLog(TRACE_TOOLS | TRACE_OPEN,
             "Operation::setTool(unsigned int slot, const ToolSpecification& tool)\n");
    if (record_) {
        setToolSlot(slot);
        setToolType(tool.type);
        setToolName(toNarrow(tool.description));
        tp_tool& block = record_->tool;
        block.tool_no = static_cast<int32_t>(tool.number);
        block.dia_off = tool.diameterOffset;
        block.len_off = tool.lengthOffset;
        block.dia = tool.diameter;
        // The specification works out the radius that applies, so the record does not simply
        // receive the cornerRadius member.
        block.crad = tool.getEffectiveCornerRadius();
        block.taper_angle = clampTaperAngle(tool.taperAngle, tool.type);
        block.thread_pitch = tool.threadPitch;
        block.feed = tool.cuttingFeedrate;
        block.plunge = tool.plungeFeedrate;
        block.retract = tool.retractionFeedrate;
        block.rpm = static_cast<int32_t>(tool.spindleSpeed);
        block.flutes = static_cast<int16_t>(tool.numberOfFlutes);
        block.material = materialToHost(static_cast<int32_t>(tool.material));
        // Any other unit leaves the record's flag as it was instead of being taken for inches.
        if (tool.unit == UNIT_INCHES || tool.unit == UNIT_MILLIMETERS) {
            block.metric = tool.unit == UNIT_MILLIMETERS ? 1 : 0;
        }
        setHolderText(tool.hostText);
        setToolProfile(tool.profileId);
        // The holder identifier is read from the same Tool object after SetHolder, so these two
        // calls must keep their order. The operation's id is passed along with the slot, and the
        // identifier then goes into the record.
        Tool host;
        host.SetHolder(slot, static_cast<long>(getId()));
        setHolderIDN(host.getHolderIdentifier());
    }
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "Operation::setTool - End\n");
}

// Slot 0 clears only the slot number; the tool block keeps its old data. For another slot the host
// writes straight into the record, passed by reference, without going through setTool and its
// conversions.
void Operation::setToolFromSlot(int32_t slot) {
    if (!record_) {
        return;
    }
    if (slot == 0) {
        setToolSlot(0);
        return;
    }
    Cnc::Tool::GetToolSystem().WriteToolToOperation(slot, *record_);
}

// The file is a plain memory image of the host structure, so it can be read back only with the
// same structure layout, and a change to that structure changes the format.
void Operation::exportTo(const std::u16string& path) const {
    if (!record_) {
        return;
    }
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "Operation::exportTo(const std::wstring& path)\n");
    try {
        // The old file stays whole until the record is written.
        ReplacingFileOutputStream out(path);
        // commit is reached only when the full size was written; after a short write the
        // replacement is not committed. Exceptions derived from Exception end in the handler
        // below, so the closing trace still follows, and the caller gets no sign that the export
        // failed.
        if (out.write(record_, sizeof(operation)) == sizeof(operation)) {
            out.commit();
        }
    } catch (const Exception&) {
        // An operation that cannot be exported is left out; the caller goes on.
    }
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "Operation::exportTo - End\n");
}

}  // namespace mastercam
