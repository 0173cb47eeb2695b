/*
 * Checks the MasterCam binding against a simulated host: prompts and events, picks and selections,
 * version data, tool slots and the NCI file. The tests script the host through the control
 * namespace, call the binding, then compare its answers with the calls, entities and records the
 * host kept. Queued picks, events and selections are used up in order, and an empty queue reads as
 * the user escaping, so the order of queueing and calling matters. State carries on from step to
 * step inside a test, and later expectations rely on what earlier steps left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "geometry/BoundingBox3D.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/NCIException.h"
#include "qor/mastercam/Operation.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Modules.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/ToolManager.h"

using mastercam::Operation;
namespace control = mastercam::control;

namespace {

// Keeps the recorded host calls that begin with the prefix, in the order they were made, so
// comparing the result with a list checks their order and number too. The position 0 given to
// rfind allows a match only at the start of the line; a call that merely contains the prefix
// further on is left out.
std::vector<std::string> callsStartingWith(const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& call : control::calls()) {
        if (call.rfind(prefix, 0) == 0) {
            lines.push_back(call);
        }
    }
    return lines;
}

// A surface or solid entity with its box corners where the kind keeps them.
mastercam::DB_LIST_ENT* addBoxEntity(int32_t kind, const Vector3D& low, const Vector3D& high, int32_t sel) {
    auto record = std::make_unique<mastercam::ent>();
    // Zeroes the whole record, data buffer included, so the entity carries nothing but the kind,
    // selection bits and corners written below.
    std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::ent));
    record->id = kind;
    record->sel = sel;
    const double corners[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
    // Surfaces and solids keep their box at different places in data. A kind other than SURF_ID
    // gets the solid's offset, so the helper suits these two kinds only.
    size_t offset = kind == mastercam::SURF_ID ? mastercam::SURF_BOX_OFFSET : mastercam::SOLID_BOX_OFFSET;
    std::memcpy(record->data + offset, corners, sizeof corners);
    // The local record is freed on return, so callers have to go on with the pointer the host
    // gives back.
    return control::addEntity(*record);
}

class HostSessionTest : public HostOperationTest {
protected:
    // The operation's NCI data starts at 1000; NciRecordsAndPositions depends on that number when
    // it expects the file position 1028.
    void SetUp() override {
        getNativeLocale(u"Built-in");
        startWith([](mastercam::operation& record) { record.nci_start = 1000; });
    }
};

}  // namespace

// The low four bits enter the kind mask unchanged, while 0x10, 0x20 and 0x40 move to 0x80, 0x100
// and 0x10000; 0x7f therefore gives 0x0f + 0x80 + 0x100 + 0x10000 = 0x1018f. Read as a selection
// state, only the low four bits count: 0x0f and 0x7f both give 0xc5.
TEST(SelectionBitsTest, ConvertedToTheHostsLayout) {
    struct Case {
        int32_t bits;
        int32_t kindMask;
        int32_t state;
    };
    const Case cases[] = {
        {0x7f, 0x1018f, 0xc5}, {0x0f, 0x0f, 0xc5}, {0x10, 0x80, 0}, {0x20, 0x100, 0}, {0x40, 0x10000, 0},
        {0x02, 0x02, 0x04},    {0x04, 0x04, 0x40}, {0x80, 0, 0},  // unlisted bits are dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MasterCam::toHostKindMask(c.bits), c.kindMask) << c.bits;
        EXPECT_EQ(MasterCam::toHostSelectionState(c.bits), c.state) << c.bits;
    }
}

TEST_F(HostSessionTest, StatusBarAndPrompt) {
    MasterCam::setStatusBar(u"Regenerating");
    EXPECT_EQ(control::statusBarText(), u"Regenerating");
    MasterCam::clearStatusBar();
    EXPECT_EQ(control::statusBarText(), u"");
    MasterCam::setPrompt2(u"Select a point", u"or press Escape");
    EXPECT_EQ(control::promptLines(), (std::vector<std::u16string>{u"Select a point", u"or press Escape"}));
    MasterCam::setPrompt(u"Next");
    // The single prompt replaces both earlier lines, so no old second line is left standing.
    EXPECT_EQ(control::promptLines(), std::vector<std::u16string>{u"Next"});
    MasterCam::clearPrompt();
    // Clearing leaves one empty line, not an empty list.
    EXPECT_EQ(control::promptLines(), std::vector<std::u16string>{u""});
    control::queueEvent(1, 'a');
    control::clearCalls();
    MasterCam::getEvent(u"Press a key");
    MasterCam::getEvent(u"Again");  // nothing queued: the user escapes
    EXPECT_EQ(callsStartingWith("get_event"),
              (std::vector<std::string>{"get_event \"Press a key\"", "get_event \"Again\""}));

    // Keys posted to the main window while the host waits come before queued
    // events; Escape is the user's escape. Other messages are passed over.
    mastercam::CWnd* window = MasterCam::getMainWindow();
    ASSERT_NE(window, nullptr);
    control::queueEvent(2);
    // The action runs during the first wait and posts three messages at once. That call passes
    // over 0x0201 and returns 'B'; the second call meets 0x1B and returns 0 with kind 0; only the
    // third reaches the event of kind 2, although it was queued first.
    control::queueWaitAction([window] {
        window->PostMessage(0x0201, 0, 0);
        window->PostMessage(0x0100, 'B', 0);
        window->PostMessage(0x0100, 0x1B, 0);
    });
    mastercam::MCEvent event{};
    EXPECT_EQ(mastercam::get_event(u"wait", &event, 0, 1, 1), 1);
    EXPECT_EQ(event.kind, 1);
    EXPECT_EQ(event.key, 'B');
    EXPECT_EQ(mastercam::get_event(u"wait", &event, 0, 1, 1), 0);
    EXPECT_EQ(event.kind, 0);
    EXPECT_EQ(mastercam::get_event(u"wait", &event, 0, 1, 1), 1);
    EXPECT_EQ(event.kind, 2);
}

TEST_F(HostSessionTest, PicksAndSelections) {
    // Each measurement takes two picks. The first pair differs by 3 in x and 4 in y at equal z, so
    // the distance is 5. The second pair ends in an escape, and pickPoint then finds the queue
    // empty.
    control::queuePick(std::array<double, 3>{0, 0, 1});
    control::queuePick(std::array<double, 3>{3, 4, 1});
    control::queuePick(std::array<double, 3>{1, 1, 1});
    control::queuePick(std::nullopt);
    MasterCam::MeasuredDistance distance = MasterCam::measureDistance();
    EXPECT_TRUE(distance.valid);
    EXPECT_DOUBLE_EQ(distance.distance, 5);
    EXPECT_FALSE(MasterCam::measureDistance().valid);  // the second pick escaped
    MasterCam::PickedPoint escaped = MasterCam::pickPoint();
    EXPECT_FALSE(escaped.valid);
    EXPECT_EQ(escaped.point, Vector3D());

    mastercam::DB_LIST_ENT* line = control::addLine({0, 0, 0}, {1, 0, 0});
    mastercam::DB_LIST_ENT* point = control::addPoint({2, 0, 0});
    control::queueSelection({point, line});
    control::queueSelection({point});
    control::clearCalls();
    // The mask 0x02 filters the queued answer {point, line} down to the line, which ends with host
    // state 4 while the point keeps 0. The second answer holds only the point, so nothing is
    // selected and the result is 2. An empty prompt reaches the host as "*".
    EXPECT_EQ(MasterCam::selectEntities(0x02, u""), 0);  // lines only: the point is not offered
    EXPECT_EQ(MasterCam::selectEntities(0x02, u"Lines"), 2);
    EXPECT_EQ(callsStartingWith("select_ents"),
              (std::vector<std::string>{"select_ents \"*\" 2 1", "select_ents \"Lines\" 2 1"}));
    EXPECT_EQ(control::findEntity(line)->sel, 4);
    EXPECT_EQ(control::findEntity(point)->sel, 0);

    control::queueSelection({point, line});
    // With points and lines both allowed, the first entity of the queued answer is returned; the
    // next call has no answer left and gives null.
    EXPECT_EQ(MasterCam::selectEntity(0x03), point);
    EXPECT_EQ(MasterCam::selectEntity(0x03), nullptr);

    MasterCam::setSelectionBits(0x08, 0, 0, 0x02, 0x01);  // points: state 3 set in A, state 1 cleared in B
    EXPECT_EQ(control::findEntity(point)->sel, 4 | 0x80);
    EXPECT_EQ(control::findEntity(line)->sel, 4);
    // Both selection words are set first, so the clearing has to reset sel and sel_b alike.
    control::setSelectionBits(line, 4, 4);
    MasterCam::clearSelectionBits();
    EXPECT_EQ(control::findEntity(line)->sel, 0);
    EXPECT_EQ(control::findEntity(line)->sel_b, 0);
}

TEST_F(HostSessionTest, BoundingBoxOfSelection) {
    // An empty selection still counts as valid; its box has two default corners, so callers cannot
    // tell it apart by the flag.
    MasterCam::SelectionBox none = MasterCam::getBoundingBoxOfSelection(0x02);
    EXPECT_TRUE(none.valid);
    EXPECT_EQ(none.box.minimum, Vector3D());
    EXPECT_EQ(none.box.maximum, Vector3D());

    addBoxEntity(mastercam::SURF_ID, {0, 0, 0}, {1, 2, 3}, 4);
    addBoxEntity(mastercam::SOLID_ID, {-5, 1, 1}, {0, 1, 9}, 4 | 1);
    addBoxEntity(mastercam::SURF_ID, {100, 100, 100}, {101, 101, 101}, 1);  // not selected
    control::addLine({50, 50, 50}, {60, 60, 60});                           // not walked
    // State 0x02 is the host's 0x04, which the first surface and the solid carry. Their union
    // takes the lowest corner values, x from the solid (-5) and y and z from the surface (0, 0),
    // and the highest, x 1 and y 2 from the surface and z 9 from the solid.
    MasterCam::SelectionBox selected = MasterCam::getBoundingBoxOfSelection(0x02);
    EXPECT_TRUE(selected.valid);
    EXPECT_EQ(selected.box.minimum, Vector3D(-5, 0, 0));
    EXPECT_EQ(selected.box.maximum, Vector3D(1, 2, 9));
    // Several state bits must all be present: 0x03 asks for host bits 1 and 4 together, which only
    // the solid has, so the result is the solid's own box.
    MasterCam::SelectionBox both = MasterCam::getBoundingBoxOfSelection(0x03);
    EXPECT_EQ(both.box.minimum, Vector3D(-5, 1, 1));
    EXPECT_EQ(both.box.maximum, Vector3D(0, 1, 9));
}

// The binding reads the host's version bytes as unsigned numbers, takes only
// post mode 1 as post mode and answers no window when the host has none.
TEST_F(HostSessionTest, HostWindowVersionAndFile) {
    control::setVersion(24, 1, 3);
    EXPECT_EQ(MasterCam::getVersionString(), u"24.1 release 3");
    control::setVersion(200, 255, 128);  // bytes above 127 stay positive
    EXPECT_EQ(MasterCam::getMajorVersion(), 200);
    EXPECT_EQ(MasterCam::getMinorVersion(), 255);
    EXPECT_EQ(MasterCam::getVersionString(), u"200.255 release 128");
    // The target version does not follow the host's version: it stays 2022 with the host set to
    // 200.255.
    EXPECT_EQ(MasterCam::getTargetVersion(), 2022);
    EXPECT_FALSE(MasterCam::isStopRequested());
    EXPECT_NE(MasterCam::getThisModule(), nullptr);

    EXPECT_NE(MasterCam::getMainWindow(), nullptr);
    control::setMainFrame(false);
    EXPECT_EQ(MasterCam::getMainWindow(), nullptr);
    for (const auto& [mode, post] : {std::pair{0, false}, {1, true}, {2, false}, {-1, false}}) {
        control::setPostMode(mode);
        EXPECT_EQ(MasterCam::isPostMode(), post) << mode;
    }
    control::setScreenUnitSize(0.02, 0.05);
    EXPECT_EQ(MasterCam::getScreenUnitSize(), std::make_pair(0.02, 0.05));
    MasterCam::repaintGraphics();
    EXPECT_EQ(control::repaintCount(), 1);
}

TEST_F(HostSessionTest, FreeToolSlotSkipsTheHostsToolsAndTheGivenSlots) {
    for (int32_t slot : {1, 2, 4}) {
        mastercam::tp_tool tool{};
        tool.slot = slot;
        control::setTool(tool);
    }
    mastercam::TlMgr tools = mastercam::Cnc::Tool::GetTlMgr();
    // Slots 1, 2 and 4 are taken by the host's tools and 3 by the caller's list, so 5 is the
    // lowest free one. Without the list the gap at 3 is found.
    EXPECT_EQ(MasterCam::findFreeToolSlot(tools, {3}), 5);
    EXPECT_EQ(MasterCam::findFreeToolSlot(tools, {}), 3);
}

TEST_F(HostSessionTest, NciRecordsAndPositions) {
    control::clearCalls();
    MasterCam::clearToolpath(0);  // sends nothing
    EXPECT_TRUE(callsStartingWith("nci_manager").empty());
    EXPECT_FALSE(MasterCam::Operation::hasNCI(0));
    EXPECT_FALSE(MasterCam::Operation::hasNCI(static_cast<uint32_t>(opId)));

    MasterCam::writeNciParameter(operation(), 10005, "Schlichten mit \xc3\xa4");
    MasterCam::writeNciComment(operation(), u"roughing");
    EXPECT_TRUE(MasterCam::Operation::hasNCI(static_cast<uint32_t>(opId)));
    std::vector<mastercam::nci_bin> records = control::nciRecords(opId);
    ASSERT_EQ(records.size(), 2u);
    // A parameter number is split for the record: 10005 is stored as code 10000 with number 5.
    EXPECT_EQ(records[0].code, 10000);
    EXPECT_EQ(records[0].op_idn, opId);
    EXPECT_EQ(records[0].parameter.number, 5);
    EXPECT_STREQ(records[0].parameter.text, "Schlichten mit \xc3\xa4");
    EXPECT_EQ(records[1].code, 1008);
    EXPECT_EQ(std::u16string(records[1].comment), u"roughing");

    // A long parameter text is cut at 79 bytes, never inside a character.
    MasterCam::writeNciParameter(operation(), 10001, std::string(78, 'x') + "\xc3\xa4");
    // The text is 78 bytes plus a two-byte character, 80 in all. A plain cut at 79 would keep half
    // of that character, so it is dropped whole and 78 bytes remain.
    EXPECT_EQ(std::string(control::nciRecords(opId)[2].parameter.text), std::string(78, 'x'));

    // A write the host refuses must surface as an NCIException, so the caller learns that the
    // record is not in the file.
    control::injectFault("nci_manager 1");
    EXPECT_THROW(MasterCam::writeNciComment(operation(), u"refused"), mastercam::NCIException);
    MasterCam::writeNciComment(Operation(), u"no operation");  // nothing for an empty handle

    // Clearing positions the file at the operation's first record and empties its section.
    MasterCam::clearToolpath(static_cast<uint32_t>(opId));
    EXPECT_EQ(MasterCam::getNciFilePosition(), 1028);
    // The section itself survives the clearing, but hasNCI answers false because it no longer
    // holds records.
    EXPECT_TRUE(control::hasNciSection(opId));
    EXPECT_FALSE(MasterCam::Operation::hasNCI(static_cast<uint32_t>(opId)));
    MasterCam::seekNci(64);
    EXPECT_EQ(MasterCam::getNciFilePosition(), 64);

    // Operation 0 and the action 9 are answered with false, not with an exception, so callers have
    // to look at the result.
    EXPECT_TRUE(MasterCam::sendNciAction(static_cast<uint32_t>(opId), 12));
    EXPECT_FALSE(MasterCam::sendNciAction(0, 12));
    EXPECT_FALSE(MasterCam::sendNciAction(static_cast<uint32_t>(opId), 9));

    // Without the C runtime's fseek nothing moves; without the file object the position is 0.
    control::removeSymbol(u"msvcr100.dll", "fseek");
    // The position 64 set above serves as the marker: if the seek still moved the file, the next
    // reading would differ.
    MasterCam::seekToOperationNci(static_cast<uint32_t>(opId));
    EXPECT_EQ(MasterCam::getNciFilePosition(), 64);
    control::setNciFile(false);
    EXPECT_EQ(MasterCam::getNciFilePosition(), 0);
    MasterCam::clearToolpath(static_cast<uint32_t>(opId));  // the host refuses; nothing breaks
}
