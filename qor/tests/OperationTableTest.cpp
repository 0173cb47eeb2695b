/*
 * Tests the binding between the add-in and the host's operations: mastercam::Operation handles,
 * the operation table they look records up in, and the MasterCam calls around them. Setters change
 * the record in memory, MasterCam::flush sends it to the simulated host, and a reload brings the
 * host's state back into the table. The tests look at the host's side through mastercam::control,
 * which also injects faults and logs host calls. Session and table are shared between tests, so
 * the fixture begins a session before a test and drops it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/tools/ToolSpecification.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/NciControl.h"
#include "standins/mastercam/Operations.h"

using mastercam::Operation;
using mastercam::operation;

namespace {

class OperationTableTest : public ::testing::Test {
protected:
    void SetUp() override { MasterCam::beginSession(); }
    // Runs while the member host still exists, since fixture members are destroyed after TearDown;
    // the reload therefore reads this test's host.
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // A C-hook operation created through the table; its handle.
    Operation createOperation() { return Operation(MasterCam::Operation::create()); }

    // A new host for each test, so the first operation created gets identifier 1, which the tests
    // use as a literal.
    mastercam::control::HostScope host;
};

// The add-in data block's byte ranges of the record.
const std::pair<size_t, size_t> kDataBlockRanges[] = {{7180, 3000}, {6224, 470}, {6736, 147}, {2952, 168},
                                                      {2880, 40},   {2816, 64},  {2152, 6},   {3160, 96},
                                                      {3864, 128},  {1976, 128}};

// Neighbouring offsets differ by 31 before the XOR, and as 31 is odd the values repeat only after
// 256 bytes, so a shifted or constant write shows up. Offset 2152, for example, gives 66712, whose
// low byte 0x98 XOR 0x5A is 0xC2.
uint8_t patternByte(size_t offset) { return static_cast<uint8_t>(0x5A ^ (offset * 31)); }

}  // namespace

// Follows values from the setters through the flush into the host and back through a reload. The
// name contains characters outside ASCII, so the text conversion is covered in both directions.
TEST_F(OperationTableTest, CreateSetFlushReloadRoundTrip) {
    Operation created = createOperation();
    ASSERT_FALSE(created.isEmpty());
    EXPECT_EQ(created.getId(), 1u);
    EXPECT_TRUE(created.isHookOperation());
    EXPECT_EQ(created.getName(), "");
    EXPECT_EQ(created.getProgramNumber(), 0);

    created.setName("Roughing äöü");
    created.setComment("first pass");
    created.setHookFileName("libqorhook.so");
    created.setHookName(mastercam::HOOK_REGENERATE, "hook_regenerate");
    created.setProgramNumber(12);
    created.setSelected(true);
    created.setToolDiameter(6.5);
    created.setStartPoint({1, 2, 3, true});
    mastercam::FilterSettings filter{true, 0.1, 0.2, 0.3, 4, true, false, true, false};
    created.setFilterSettings(filter);
    ASSERT_TRUE(MasterCam::flush(created));

    MasterCam::reloadOperations();
    // Looked up again after the reload, so the values below come from what the host stored and not
    // from the record the setters wrote to.
    Operation reloaded(1u);
    ASSERT_FALSE(reloaded.isEmpty());
    EXPECT_EQ(reloaded.getName(), "Roughing äöü");
    EXPECT_EQ(reloaded.getComment(), "first pass");
    EXPECT_EQ(reloaded.getHookFileName(), "libqorhook.so");
    EXPECT_EQ(reloaded.getHookName(mastercam::HOOK_REGENERATE), "hook_regenerate");
    EXPECT_EQ(reloaded.getProgramNumber(), 12);
    EXPECT_TRUE(reloaded.isSelected());
    EXPECT_EQ(reloaded.getToolDiameter(), 6.5);
    EXPECT_EQ(reloaded.getStartPoint(), (mastercam::StartPoint{1, 2, 3, true}));
    EXPECT_EQ(reloaded.getFilterSettings(), filter);
    // Compares the whole record with the host's, which also covers fields that have no getter
    // check above.
    EXPECT_EQ(std::memcmp(mastercam::control::findOperation(1), reloaded.getRecord(), sizeof(operation)), 0);
    EXPECT_FALSE(MasterCam::isOperationChanged(1u));
    // Not flushed, so from here on the operation counts as changed.
    reloaded.setDirty();
    EXPECT_TRUE(MasterCam::isOperationChanged(reloaded));
}

// Widths count UTF-16 code units including the terminating zero, so a field of width 60 holds 59
// units. The getters are used for the comparison, which means that text is converted on the way in
// and on the way out.
TEST_F(OperationTableTest, TextSettersStoreTheFieldWidthLessOneWithoutSplittingACharacter) {
    Operation op = createOperation();
    struct Field {
        const char* name;
        size_t width;
        std::function<void(const std::string&)> set;
        std::function<std::string()> get;
    };
    const Field fields[] = {
        {"comment", 120, [&](auto& t) { op.setComment(t); }, [&] { return op.getComment(); }},
        {"name", 60, [&](auto& t) { op.setName(t); }, [&] { return op.getName(); }},
        {"hook file", 40, [&](auto& t) { op.setHookFileName(t); }, [&] { return op.getHookFileName(); }},
        {"NCI file", 260, [&](auto& t) { op.setNciFileName(t); }, [&] { return op.getNciFileName(); }},
        {"parameter text", 260, [&](auto& t) { op.setParameterText(t); },
         [&] { return op.getParameterText(); }},
        {"tool name", 120, [&](auto& t) { op.setToolName(t); }, [&] { return op.getToolName(); }},
        {"holder text", 261, [&](auto& t) { op.setHolderText(t); }, [&] { return op.getHolderText(); }},
        {"hook name", 20, [&](auto& t) { op.setHookName(mastercam::HOOK_NO_TOOL, t); },
         [&] { return op.getHookName(mastercam::HOOK_NO_TOOL); }},
    };
    for (const Field& field : fields) {
        // 300 characters exceed the widest field, 261, so the cut happens in every field of the
        // table.
        field.set(std::string(300, 'x'));
        EXPECT_EQ(field.get(), std::string(field.width - 1, 'x')) << field.name;
        // A character outside the basic plane (two code units) straddling the cut is left out whole.
        field.set(std::string(field.width - 2, 'a') + "\U0001F600" + "b");
        // With width 60 there are 58 letters and one free unit, but the character needs two. It is
        // dropped whole, and the b after it must not move into the gap.
        EXPECT_EQ(field.get(), std::string(field.width - 2, 'a')) << field.name;
        // The field still holds the previous text here, so this also shows that an empty text
        // replaces it.
        field.set("");
        EXPECT_EQ(field.get(), "") << field.name;
    }
    // An empty name leaves the whole field zero.
    op.setName("");
    const operation* record = op.getRecord();
    EXPECT_TRUE(
        std::all_of(std::begin(record->name), std::end(record->name), [](char16_t c) { return c == 0; }));
    // Kinds outside 0 to 7 change nothing.
    std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(record),
                                reinterpret_cast<const uint8_t*>(record) + sizeof(operation));
    // Compares the whole record rather than the hook names, so a write that landed beside them
    // would be noticed too.
    op.setHookName(8, "hook_parameters");
    op.setHookName(-1, "hook_parameters");
    EXPECT_EQ(std::memcmp(before.data(), record, sizeof(operation)), 0);
}

// Fills the add-in's byte ranges with a known pattern, then runs the setters one after another and
// checks the ranges after each. Add a new setter to the list to have it covered.
TEST_F(OperationTableTest, EverySetterLeavesTheAddInDataBlockIntact) {
    Operation op = createOperation();
    // Points into the record the handle works on, so the pattern is written to and checked in the
    // same bytes the setters change.
    auto* bytes = reinterpret_cast<uint8_t*>(op.getRecord());
    for (const auto& [offset, length] : kDataBlockRanges) {
        for (size_t i = offset; i < offset + length; ++i) {
            bytes[i] = patternByte(i);
        }
    }
    ToolSpecification tool;
    tool.type = TOOL_BULL_NOSE_END_MILL;
    tool.description = u"Bull nose 10";
    tool.diameter = 10;
    tool.cornerRadius = 1;
    tool.taperAngle = 5;
    // Longer than the 261 units of the holder text, so setTool has to cut it as well.
    tool.hostText = std::string(400, 'h');
    tool.profileId = 9;
    Coolant coolant;
    coolant.channels[19] = 1;
    MiscValues misc;
    misc.flag = true;
    misc.integers.fill(-1);
    // Large reals, -1 for integers and overlong texts put conspicuous bytes into the fields, so a
    // field that reached into a range would hardly match the pattern by chance.
    misc.reals.fill(1e300);
    const std::string longText(1000, 'w');

    std::vector<std::function<void()>> setters = {
        [&] { op.setComment(longText); },
        [&] { op.setName(longText); },
        [&] { op.setHookFileName(longText); },
        [&] { op.setNciFileName(longText); },
        [&] { op.setParameterText(longText); },
        [&] { op.setToolName(longText); },
        [&] { op.setHolderText(longText); },
        [&] {
            // Covers the whole valid range of kinds, because each has its own name field in the
            // record.
            for (int kind = 0; kind < 8; ++kind) {
                op.setHookName(kind, longText);
            }
        },
        [&] { op.setLinkFlag(-1); },
        [&] { op.setDirty(); },
        [&] { op.clearDirty(); },
        [&] { op.setSelected(true); },
        [&] { op.setToolpathWritten(true); },
        [&] { op.setProgramNumber(-1); },
        [&] { op.setSequenceStart(-1); },
        [&] { op.setSequenceIncrement(-1); },
        [&] { op.setOptionFlag(true); },
        [&] { op.setOptionFlag2(0xFF); },
        [&] { op.setToolpathOption(true); },
        [&] { op.setLinkingOption(true); },
        [&] {
            op.setFilterSettings({true, 1e300, 1e300, 1e300, -1, true, true, true, true});
        },
        [&] { op.setToolSlot(-1); },
        [&] { op.clearToolSlot(); },
        [&] { op.setToolNumber(-1); },
        [&] { op.setToolType(TOOL_COUNTER_SINK); },
        [&] { op.setToolDiameter(1e300); },
        [&] { op.setToolCornerRadius(1e300); },
        [&] { op.setToolThreadPitch(1e300); },
        [&] { op.setToolTaperAngle(1e300); },
        [&] { op.setDiameterOffset(-1); },
        [&] { op.setLengthOffset(-1); },
        [&] { op.setFeedRate(1e300); },
        [&] { op.setPlungeRate(1e300); },
        [&] { op.setRetractRate(1e300); },
        [&] { op.setSpindleSpeed(-1); },
        [&] { op.setNumberOfFlutes(-1); },
        [&] { op.setToolMaterial(4); },
        [&] { op.setCoolantKind(3); },
        [&] { op.setToolMetric(1); },
        [&] { op.setToolProfile(-1); },
        [&] { op.setHolderIDN(-1); },
        [&] { op.setCoolant(coolant); },
        [&] { op.setMiscValues(misc); },
        [&] {
            op.setStartPoint({1e300, 1e300, 1e300, true});
        },
        [&] { op.setRestMaterialSource(-1); },
        [&] { op.setRestMaterialKind(5); },
        [&] { op.setHookFlagOn(); },
        [&] { op.setHookFlagOff(); },
        [&] { op.resetHostState(); },
        [&] { op.setHostPair(-1, -1); },
        [&] { op.setTool(-1, tool); },
    };
    for (size_t s = 0; s < setters.size(); ++s) {
        setters[s]();
        for (const auto& [offset, length] : kDataBlockRanges) {
            for (size_t i = offset; i < offset + length; ++i) {
                // Stops at the first changed byte; the setter number in the message is the
                // position in the list, counted from 0.
                ASSERT_EQ(bytes[i], patternByte(i)) << "setter " << s << " wrote byte " << i;
            }
        }
    }
}

// A handle is empty when its identifier is 0, when the table does not hold the identifier, or when
// it is made without one. The three are expected to behave alike.
TEST_F(OperationTableTest, AnEmptyHandleAnswersDefaultsAndIgnoresSetters) {
    // The host's globals count from 1 and MiscValues from 0: misc_integers[1] is read as
    // integers[0] and misc_reals[10] as reals[9]. An empty handle answers with these values
    // instead of zeros.
    mastercam::globals().misc_integers[1] = 11;
    mastercam::globals().misc_reals[10] = 2.5;
    for (const Operation& empty : {Operation(0), Operation(77u), Operation()}) {
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_EQ(empty.getId(), 0u);
        EXPECT_EQ(empty.getIndex(), 0u);
        EXPECT_EQ(empty.getName(), "");
        EXPECT_FALSE(empty.isDirty());
        EXPECT_EQ(empty.getCoolant(), Coolant());
        EXPECT_EQ(empty.getModificationTime().getValue(), 0);
        MiscValues host = empty.getMiscValues();
        EXPECT_TRUE(host.flag);
        EXPECT_EQ(host.integers[0], 11);
        EXPECT_EQ(host.reals[9], 2.5);
        ToolSpecification tool = empty.getTool();
        EXPECT_EQ(tool.type, ToolSpecification().type);
        // The loop variable is const, so the setters are called on a copy, which is just as empty.
        Operation copy = empty;
        copy.setName("ignored");
        copy.setDirty();
        copy.setTool(3, tool);
        EXPECT_FALSE(MasterCam::flush(copy));
    }
}

// The two numberings differ, as with host code 3 for type 1, so a value must not be passed on
// without conversion. Codes and types outside the map give 0 in either direction.
TEST_F(OperationTableTest, HostCodeMapsBothWays) {
    const std::pair<int32_t, int32_t> toolTypes[] = {
        {1, 2},  {2, 3},  {3, 1},  {4, 15},  {5, 16},  {6, 17},  {7, 18},  {8, 19},  {9, 20}, {10, 5},
        {11, 6}, {12, 8}, {13, 9}, {14, 10}, {15, 11}, {16, 12}, {17, 13}, {18, 14}, {19, 7}, {20, 4}};
    for (const auto& [code, type] : toolTypes) {
        EXPECT_EQ(MasterCam::toToolType(code), type) << code;
        EXPECT_EQ(MasterCam::toHostToolType(type), code) << type;
    }
    for (int32_t code : {0, 21, -1, 1000}) {
        EXPECT_EQ(MasterCam::toToolType(code), 0) << code;
    }
    EXPECT_EQ(MasterCam::toHostToolType(0), 0);
    EXPECT_EQ(MasterCam::toHostToolType(33), 0);

    Operation op = createOperation();
    // Material: host codes 1 to 4 read as 1, 3, 2, 4; materials 0 to 4 write 5, 1, 3, 2, 4.
    const std::pair<int32_t, int16_t> materials[] = {{0, 5}, {1, 1}, {2, 3}, {3, 2}, {4, 4}};
    // Material 0 is stored as 5, not as 0, and reads back as 0. Codes 2 and 3 are swapped against
    // the materials.
    for (const auto& [material, code] : materials) {
        op.setToolMaterial(material);
        EXPECT_EQ(op.getRecord()->tool.material, code) << material;
        EXPECT_EQ(op.getToolMaterial(), material) << material;
    }
    // Coolant kinds 0 to 3 are modes 8, 16, 32, 64; the classic modes read with their first channel.
    const std::tuple<int32_t, int16_t, int16_t> coolants[] = {
        {0, 8, 0}, {1, 16, 3101}, {2, 32, 3103}, {3, 64, 3105}};
    // Kind 2, for example, is stored as mode 32 and reads back with 3103 in the first channel,
    // while kind 0 leaves that channel at 0.
    for (const auto& [kind, mode, channel] : coolants) {
        op.setCoolantKind(kind);
        EXPECT_EQ(op.getRecord()->tool.coolant, mode) << kind;
        EXPECT_EQ(op.getCoolantKind(), kind) << kind;
        EXPECT_EQ(op.getCoolant().channels[0], channel) << kind;
        EXPECT_EQ(op.getTool().coolant, static_cast<uint32_t>(kind)) << kind;
    }
    // 4 is none of the modes 8, 16, 32 and 64, and reads as no mode and kind 0.
    op.getRecord()->tool.coolant = 4;
    EXPECT_EQ(op.getCoolant().mode, 0);
    EXPECT_EQ(op.getCoolantKind(), 0);

    Coolant channels;
    // Storing channel values sets coolant_on, and the reader then returns the channels as they
    // were stored instead of deriving them from the classic mode.
    channels.channels[5] = 2;
    op.setCoolant(channels);
    EXPECT_EQ(op.getRecord()->coolant_on, 1);
    EXPECT_EQ(op.getCoolant(), channels);
}

// Host times are seconds from 1970, results are microseconds from 1601. So 1700000000 becomes
// 13344473600 seconds, or 13344473600000000 microseconds. Host time 0 does not give 0, which
// leaves 0 free to mean that no time could be read.
TEST_F(OperationTableTest, ModificationTimeOfTheHostEntity) {
    Operation op = createOperation();
    ASSERT_TRUE(mastercam::control::setOperationTime(1, 0));
    EXPECT_EQ(op.getModificationTime().getValue(), 11644473600000000);
    ASSERT_TRUE(mastercam::control::setOperationTime(1, 1700000000));
    EXPECT_EQ(op.getModificationTime().getValue(), (1700000000 + 11644473600) * 1000000);
    // Makes the lookup of the operation's entity fail, which must end in 0 and not in an error.
    mastercam::control::injectFault("get_ent_from_eptr");
    EXPECT_EQ(op.getModificationTime().getValue(), 0);
    // A handle on a record the table does not hold has no entity to read.
    EXPECT_EQ(MasterCam::getCurrentOperationRecord().getModificationTime().getValue(), 0);
}

TEST_F(OperationTableTest, ToolBlockReadsAndWritesAsASpecification) {
    Operation op = createOperation();
    struct Case {
        int32_t type;
        // The taper as put into the record and as getTool returns it: 90.5 is limited to 90, 5e-10
        // counts as 0, and a ball end mill has no taper whatever is stored.
        double storedTaper;
        double taper;
    } cases[] = {{TOOL_FLAT_END_MILL, 90.5, 90.0},
                 {TOOL_FLAT_END_MILL, 5e-10, 0.0},
                 {TOOL_FLAT_END_MILL, 12.5, 12.5},
                 {TOOL_BALL_END_MILL, 10, 0.0}};
    for (const Case& c : cases) {
        op.setToolType(c.type);
        op.setToolTaperAngle(c.storedTaper);
        EXPECT_EQ(op.getTool().taperAngle, c.taper) << c.type << " " << c.storedTaper;
    }
    op.setToolType(TOOL_BALL_END_MILL);
    op.setToolDiameter(8);
    op.setToolCornerRadius(1);
    // For a ball end mill the radius is half the diameter, 8 / 2 = 4; the stored 1 is not used.
    EXPECT_EQ(op.getTool().cornerRadius, 4.0);

    ToolSpecification tool;
    tool.type = TOOL_BULL_NOSE_END_MILL;
    tool.number = 7;
    tool.description = u"Bull nose";
    tool.diameter = 10;
    tool.cornerRadius = 1.5;
    // The record holds whole revolutions, so the fraction is cut off, not rounded: 12000.9 is
    // stored as 12000.
    tool.spindleSpeed = 12000.9;
    tool.cuttingFeedrate = 800;
    tool.numberOfFlutes = 3;
    tool.material = 3;
    tool.unit = UNIT_INCHES;
    tool.hostText = "$holder{...}";
    tool.profileId = 21;
    op.setTool(4, tool);
    EXPECT_EQ(op.getToolSlot(), 4);
    EXPECT_EQ(op.getRecord()->tool.rpm, 12000);
    ToolSpecification back = op.getTool();
    EXPECT_EQ(back.type, TOOL_BULL_NOSE_END_MILL);
    EXPECT_EQ(back.number, 7u);
    EXPECT_EQ(back.description, u"Bull nose");
    EXPECT_EQ(back.cornerRadius, 1.5);
    EXPECT_EQ(back.spindleSpeed, 12000.0);
    EXPECT_EQ(back.cuttingFeedrate, 800.0);
    EXPECT_EQ(back.numberOfFlutes, 3u);
    EXPECT_EQ(back.material, 3u);
    EXPECT_EQ(back.unit, UNIT_INCHES);
    EXPECT_EQ(back.hostText, "$holder{...}");
    EXPECT_EQ(back.profileId, 21);

    tool.unit = 7;  // neither inches nor millimetres: the unit byte stays
    // Preset to a known value, so that setTool leaving the byte alone can be told from setTool
    // writing 0.
    op.getRecord()->tool.metric = 1;
    op.setTool(4, tool);
    EXPECT_EQ(op.getRecord()->tool.metric, 1);
}

// A document that is neither English nor metric counts as millimetres. The second half follows the
// current operation, whose identifier the session remembers and whose record belongs to the host.
TEST_F(OperationTableTest, SessionTakesUnitAndCurrentOperationFromTheHost) {
    struct Case {
        mastercam::control::DocumentUnit unit;
        Unit expected;
    } cases[] = {{mastercam::control::DocumentUnit::ENGLISH, UNIT_INCHES},
                 {mastercam::control::DocumentUnit::METRIC, UNIT_MILLIMETERS},
                 {mastercam::control::DocumentUnit::NEITHER, UNIT_MILLIMETERS}};
    for (const Case& c : cases) {
        mastercam::control::setDocumentUnit(c.unit);
        MasterCam::initialize();
        EXPECT_EQ(MasterCam::getUnit(), c.expected);
    }
    EXPECT_TRUE(MasterCam::isMainThread());
    EXPECT_TRUE(MasterCam::isSessionActive());

    createOperation();
    uint32_t second = MasterCam::Operation::create();
    // The host's current record does not name an operation yet, so there is nothing to take over
    // until op_idn is set below.
    EXPECT_FALSE(MasterCam::updateCurrentOperation());
    mastercam::cur_op()->op_idn = static_cast<int32_t>(second);
    EXPECT_TRUE(MasterCam::updateCurrentOperation());
    EXPECT_EQ(MasterCam::getCurrentOperationId(), second);
    EXPECT_TRUE(MasterCam::checkCurrentOperation());

    // Not flushed, so the name found in the current record afterwards must have come from the
    // table and not from the host's list.
    Operation(1u).setName("first");
    EXPECT_TRUE(MasterCam::setCurrentOperation(1));
    EXPECT_EQ(MasterCam::getCurrentOperationRecord().getName(), "first");
    EXPECT_EQ(MasterCam::getCurrentOperationId(), 1u);
    // An unknown identifier is refused and the previous current operation stays in place.
    EXPECT_FALSE(MasterCam::setCurrentOperation(9));
    EXPECT_EQ(MasterCam::getCurrentOperationId(), 1u);
    MasterCam::clearCurrentOperationRecord();
    EXPECT_EQ(MasterCam::getCurrentOperationRecord().getId(), 0u);
    // Takes the host's current record away. Setting a current operation then fails even for a
    // listed identifier, and the handle on the record is empty.
    mastercam::control::setCurrentOperationRecord(false);
    EXPECT_FALSE(MasterCam::setCurrentOperation(1));
    EXPECT_TRUE(MasterCam::getCurrentOperationRecord().isEmpty());

    // A new session forgets the current operation, so callers have to set it again.
    MasterCam::beginSession();
    EXPECT_EQ(MasterCam::getCurrentOperationId(), 0u);
    MasterCam::invalidateSession();
    EXPECT_FALSE(MasterCam::isSessionActive());
    EXPECT_FALSE(MasterCam::isStateLoaded());
}

// Goes through the life of operations in one sequence, and later steps depend on earlier ones:
// operation 1 is erased and reloaded, 2 is duplicated as 4, and 3 is removed.
TEST_F(OperationTableTest, ListsSelectionAndLifeCycle) {
    for (int i = 0; i < 3; ++i) {
        createOperation();
    }
    EXPECT_EQ(Operation(3u).getIndex(), 3u);
    EXPECT_EQ(MasterCam::getOperationIds(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_FALSE(MasterCam::operationExists(0));
    EXPECT_TRUE(MasterCam::operationExists(2));
    EXPECT_TRUE(MasterCam::isHookOperation(2));
    EXPECT_FALSE(MasterCam::isHookOperation(0));
    EXPECT_NE(MasterCam::getOperationEntity(2), nullptr);
    EXPECT_EQ(MasterCam::getOperationEntity(9), nullptr);

    EXPECT_FALSE(MasterCam::isMultiThreadable(2));
    // Naming this hook is what makes the operation multi-threadable; without the name the answer
    // above was false.
    Operation(2u).setHookName(mastercam::HOOK_MULTI_THREADABLE, "is_multi_threadable");
    Operation(2u).setSelected(true);
    Operation(3u).setSelected(true);
    ASSERT_TRUE(MasterCam::flush(Operation(2u)));
    ASSERT_TRUE(MasterCam::flush(Operation(3u)));
    EXPECT_TRUE(MasterCam::isMultiThreadable(2));
    EXPECT_EQ(MasterCam::getSelectedOperationIds(), (std::vector<uint32_t>{2, 3}));
    EXPECT_TRUE(MasterCam::hasSeveralSelectedOperations());
    MasterCam::unselectAllOperations();
    EXPECT_FALSE(MasterCam::hasSelectedOperation());

    // A flush of a record the table does not hold reaches the host and leaves the table alone.
    operation outside = *Operation(1u).getRecord();
    outside.program_number = 55;
    EXPECT_TRUE(MasterCam::flush(Operation(&outside)));
    // The table still lists identifier 1 and takes over the flushed values. After the erase there
    // is no entry to update, so the 56 below reaches the host alone.
    EXPECT_EQ(Operation(1u).getProgramNumber(), 55);
    mastercam::OperationTable::getInstance().erase(1);
    outside.program_number = 56;
    EXPECT_TRUE(MasterCam::flush(Operation(&outside)));
    EXPECT_EQ(mastercam::control::findOperation(1)->program_number, 56);
    EXPECT_TRUE(Operation(1u).isEmpty());
    // Brings operation 1, erased from the table but still in the host, back for the steps below.
    MasterCam::reloadOperations();

    // Makes the host refuse the flush. It reports false and the host keeps program number 0,
    // although the setter has already changed the record to 9.
    mastercam::control::injectFault("operation_manager 2");
    Operation(2u).setProgramNumber(9);
    EXPECT_FALSE(MasterCam::flush(Operation(2u)));
    EXPECT_EQ(mastercam::control::findOperation(2)->program_number, 0);

    uint32_t copy = MasterCam::Operation::duplicate(2);
    EXPECT_EQ(copy, 4u);
    EXPECT_TRUE(Operation(copy).isEmpty());  // the table is not updated
    // The copy stands directly behind its source, not at the end. The list has it already, while
    // the handle above is still empty.
    EXPECT_EQ(MasterCam::getOperationIds(), (std::vector<uint32_t>{1, 2, 4, 3}));
    EXPECT_EQ(MasterCam::Operation::duplicate(0), 0u);

    EXPECT_TRUE(MasterCam::Operation::remove(3));
    EXPECT_FALSE(MasterCam::operationExists(3));
    EXPECT_TRUE(Operation(3u).isEmpty());
    EXPECT_FALSE(MasterCam::Operation::remove(0));
    // Operation 3 is already gone, and deleting it once more reports false.
    EXPECT_FALSE(mastercam::OperationTable::getInstance().deleteOperation(3));

    MasterCam::setOperationDirty(2);
    EXPECT_TRUE(Operation(2u).isDirty());
    // The flag is set in the table alone; the host's record would get it with a flush.
    EXPECT_EQ(mastercam::control::findOperation(2)->dirty, 0);

    mastercam::control::clearCalls();
    MasterCam::updateOperation(2);
    MasterCam::updateOperation(0);
    Operation(1u).setToolSlot(5);
    MasterCam::flush(Operation(1u));
    // Drops the calls logged by the flush, so the list below holds what updateToolOfOperations
    // does by itself. Operation 1 is the one with tool slot 5, so a single call naming it is
    // expected.
    mastercam::control::clearCalls();
    MasterCam::updateToolOfOperations(5);
    EXPECT_EQ(mastercam::control::calls(), (std::vector<std::string>{"operation_manager 21 1"}));
}

TEST_F(OperationTableTest, CreateRefusedByTheHostAddsNothing) {
    // Refuses the request that creates an operation. The caller then gets identifier 0, and the
    // table must not keep an entry for it.
    mastercam::control::injectFault("operation_manager 11");
    EXPECT_EQ(MasterCam::Operation::create(), 0u);
    EXPECT_EQ(mastercam::OperationTable::getInstance().size(), 0u);
}

// The host gives a deleted operation's identifier to the next new operation:
// nothing of the deleted one (chains, geometry links, toolpath, text) may reach it.
TEST_F(OperationTableTest, ANewOperationOnADeletedOperationsIdentifierStartsClean) {
    namespace control = mastercam::control;
    const uint32_t id = createOperation().getId();
    mastercam::DB_LIST_ENT* first = control::addLine({0, 0, 0}, {1, 0, 0});
    mastercam::DB_LIST_ENT* second = control::addLine({1, 0, 0}, {1, 1, 0});
    ASSERT_NE(control::addChain(static_cast<int32_t>(id), control::makeChain({{first}, {second}}, false)),
              nullptr);
    ASSERT_NE(control::addChain(static_cast<int32_t>(id), control::makeChain({{second}}, false)), nullptr);
    ASSERT_TRUE(MasterCam::writeOperationText(id, u"old settings"));
    MasterCam::writeNciComment(Operation(id), u"old toolpath");
    // Walks the live associations of an operation to the end and counts them. Used before the
    // removal, to show that there is something to remove, and again on the new operation.
    auto associations = [](uint32_t of) {
        size_t count = 0;
        mastercam::AssociationIterator walk(static_cast<int32_t>(of), mastercam::ENT_LIVE);
        while (walk.next() != nullptr) {
            ++count;
        }
        return count;
    };
    ASSERT_EQ(associations(id), 5u);
    ASSERT_TRUE(MasterCam::Operation::hasNCI(id));

    // The log must hold nothing but the calls of the removal, since its length and order are
    // checked.
    control::clearCalls();
    ASSERT_TRUE(MasterCam::Operation::remove(id));
    // The binding removes the associations itself before the host deletes.
    std::vector<std::string> calls = control::calls();
    ASSERT_EQ(calls.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        // rfind with position 0 tests whether the text starts with the prefix; the rest of the
        // call is left open.
        EXPECT_EQ(calls[i].rfind("delete_ent_assoc ", 0), 0u) << calls[i];
    }
    // The delete has to be the last call: by then the associations are gone and cannot pass to the
    // next operation with this identifier.
    EXPECT_EQ(calls[5], "operation_manager 4 " + std::to_string(id));

    // The host must reuse the identifier here, otherwise the empty results below would prove
    // nothing.
    ASSERT_EQ(MasterCam::Operation::create(), id);
    EXPECT_EQ(associations(id), 0u);
    EXPECT_TRUE(control::hostChainNumbers(static_cast<int32_t>(id)).empty());
    EXPECT_FALSE(MasterCam::Operation::hasNCI(id));
    EXPECT_TRUE(control::nciRecords(static_cast<int32_t>(id)).empty());
    EXPECT_EQ(MasterCam::readOperationText(id), u"");
}

// What the host itself drops with an operation, whoever deletes it.
TEST_F(OperationTableTest, TheHostDropsWhatIsKeyedByADeletedOperation) {
    namespace control = mastercam::control;
    const uint32_t id = createOperation().getId();
    const uint32_t kept = createOperation().getId();
    // Both operations get the same kind of chain and toolpath section, so that after the deletion
    // the kept one shows what must not be touched.
    for (uint32_t op : {id, kept}) {
        ASSERT_NE(control::addChain(static_cast<int32_t>(op),
                                    control::makeChain({{control::addLine({0, 0, 0}, {1, 0, 0})}}, false)),
                  nullptr);
        auto record = std::make_unique<mastercam::nci_bin>();
        // The record is reused for opening and closing the section and starts zeroed, so code is
        // the one field with a value.
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::nci_bin));
        bool ok = false;
        record->code = mastercam::NCI_CLEAR;
        mastercam::nci_manager(static_cast<int32_t>(op), mastercam::NCI_START, record.get(), nullptr, &ok);
        MasterCam::writeNciComment(Operation(op), u"toolpath");
        record->code = mastercam::NCI_CLOSE;
        mastercam::nci_manager(static_cast<int32_t>(op), mastercam::NCI_CLOSE_SECTION, record.get(), nullptr,
                               &ok);
        ASSERT_TRUE(ok);
    }
    // The kept operation's section was written second and starts behind the other; without this
    // the later 0 would not show a move.
    ASSERT_GT(control::findOperation(static_cast<int32_t>(kept))->nci_start, 0);
    // Deletes through the table directly instead of through MasterCam::Operation::remove, which
    // the previous test covers.
    ASSERT_TRUE(mastercam::OperationTable::getInstance().deleteOperation(id));
    // The kept operation's section moved to the front of the file.
    EXPECT_EQ(control::findOperation(static_cast<int32_t>(kept))->nci_start, 0);
    EXPECT_TRUE(control::hostChainNumbers(static_cast<int32_t>(id)).empty());
    EXPECT_FALSE(control::hasNciSection(static_cast<int32_t>(id)));
    // One chain and two toolpath records remain, which shows that the host drops data by operation
    // and leaves the neighbour's content whole although its section moved.
    EXPECT_EQ(control::hostChainNumbers(static_cast<int32_t>(kept)).size(), 1u);
    EXPECT_EQ(control::nciRecords(static_cast<int32_t>(kept)).size(), 2u);
}
