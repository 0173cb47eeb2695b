/*
 * Runs the static Tool functions against a controllable host and checks what they leave behind. A
 * test first fills the host's tool list through addTool and ties slots to operations with
 * addOperationWith, then calls Tool and compares the result, reading either through Tool again or
 * from the host's operation records. Dialog answers, library picks and faults are queued ahead of
 * the call that uses them, because the host's dialogs run inside that call. A slot says where a
 * tool is stored, while its number is a separate value that several slots may share.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/mastercam/Tool.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/ToolLibrary.h"
#include "standins/mastercam/ToolSystem.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam::Cnc::Tool;
namespace ui = platform::ui;

namespace {

class ToolEditingTest : public HostOperationTest {
protected:
    // The locale is requested before the base fixture starts. Later tests compare dialog and error
    // texts literally, so they depend on it.
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }
    // A classic tool record in the part's tool list.
    static void addTool(int32_t slot, int32_t number, int16_t code = 10, double diameter = 10,
                        uint8_t metric = 1) {
        mastercam::tp_tool record;
        // Zeroes the fields that are not set below. The cast to void pointer keeps compilers from
        // warning about clearing a class object bytewise.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.slot = slot;
        record.tool_no = number;
        record.type = code;
        record.dia = diameter;
        record.metric = metric;
        record.feed = 100;
        // A failed ASSERT leaves this helper but not the test that called it, so the test is
        // marked as failed and still runs on.
        ASSERT_TRUE(mastercam::control::setTool(record));
    }
    // A further operation using the tool slot, made as the add-in makes its
    // operations (the host gives it comment code 0).
    static int32_t addOperationWith(int32_t slot) {
        // The id comes from the host first; the slot and feed are then set on a local Operation
        // and reach the host with the flush. The check is an EXPECT because a fatal ASSERT cannot
        // be used in a function that returns a value.
        const uint32_t id = MasterCam::Operation::create();
        mastercam::Operation created(id);
        created.setToolSlot(slot);
        // 55 differs from the feed of 100 that addTool gives its tools, so a test can tell whether
        // copying a tool to an operation overwrote the operation's feed.
        created.setFeedRate(55);
        EXPECT_TRUE(MasterCam::flush(created));
        return static_cast<int32_t>(id);
    }
    static double diameterIn(uint32_t slot) { return Tool::getTool(slot).diameter; }
    // The next run of the host's tool dialog sets the diameter.
    static void userSetsDiameter(double diameter) {
        // The callback runs after this helper has returned, so it captures the diameter by value.
        // Returning true accepts the dialog.
        mastercam::control::queueToolEditor([diameter](TlToolMill& tool) {
            tool.SetOverallDiameter(diameter);
            return true;
        });
    }
};

// The result is the first unused number at or above the start. With 1, 2 and 4 taken, start 1
// gives 3 and start 4 gives 5. A start of 0 counts like 1, so an empty list gives 1. The same
// numbers appear in several orders because the list order must not matter.
TEST_F(ToolEditingTest, FreeToolNumbers) {
    struct Case {
        std::vector<int32_t> numbers;
        int32_t start;
        int32_t expected;
    };
    const std::vector<Case> cases{
        {{1, 2, 4}, 1, 3}, {{4, 2, 1}, 1, 3}, {{2, 4, 1}, 1, 3}, {{1, 2, 4}, 4, 5}, {{4, 1, 2}, 4, 5},
        {{1, 2, 4}, 0, 3}, {{3, 1, 2}, 1, 4}, {{}, 0, 1},        {{2, 5}, 1, 1},
    };
    for (const Case& c : cases) {
        // Clears the tools of the previous case. The longest case fills three slots; a case with
        // more than four numbers would need a higher bound here.
        for (int32_t slot = 1; slot <= 4; ++slot) {
            mastercam::control::removeTool(slot);
        }
        for (size_t i = 0; i < c.numbers.size(); ++i) {
            addTool(static_cast<int32_t>(i + 1), c.numbers[i]);
        }
        EXPECT_EQ(c.expected, Tool::getFreeToolNumber(c.start)) << "start " << c.start;
    }
}

TEST_F(ToolEditingTest, FreeToolNumberGivesUpAfterItsBudget) {
    // Slot 1 holds number 513 and slot 513 holds number 1. From start 1 there are 513 taken
    // numbers before 514, which is too many, and the result is 0. From start 2 there are 512, and
    // 514 is found. Once 513 is free, start 1 also passes just 512 taken numbers.
    for (int32_t number = 1; number <= 513; ++number) {
        addTool(number, 514 - number);  // listed from the highest number down
    }
    EXPECT_EQ(0, Tool::getFreeToolNumber(1));
    EXPECT_EQ(514, Tool::getFreeToolNumber(2));
    mastercam::control::removeTool(1);  // frees number 513
    EXPECT_EQ(513, Tool::getFreeToolNumber(1));
}

TEST_F(ToolEditingTest, BestMillingToolPrefersTheDocumentUnitThenTypeThenDiameter) {
    mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::ENGLISH);
    // The session is restarted after the unit change, so that the searches below run in a session
    // begun with an inch document.
    MasterCam::invalidateSession();
    MasterCam::beginSession();
    addTool(1, 1, 3, 0.25, 0);  // an inch drill is never chosen
    EXPECT_EQ(0u, Tool::findToolInLibrary());
    addTool(2, 2, 10, 10, 1);   // millimetre flat end mill
    addTool(3, 3, 19, 0.5, 0);  // inch bull nose
    // The bull nose wins over the flat end mill because its unit matches the document; the unit
    // counts before the type.
    EXPECT_EQ(3u, Tool::findToolInLibrary());
    addTool(4, 4, 10, 0.25, 0);  // inch flat end mills: the larger wins
    addTool(5, 5, 10, 0.5, 0);
    // Slot 5 has the same diameter and unit as the bull nose in slot 3, so here the type decides.
    // Between the flat end mills in slots 4 and 5 the diameter does.
    EXPECT_EQ(5u, Tool::findToolInLibrary());
}

TEST_F(ToolEditingTest, ListsAndUsage) {
    // Slots 2 and 5 share number 7. Slot 2 stays without an operation, slot 5 gets one and slot 6
    // gets two, which covers the usage answers below.
    addTool(2, 7);
    addTool(5, 7);
    addTool(6, 8);
    addOperationWith(5);
    int32_t other = addOperationWith(6);
    addOperationWith(6);
    EXPECT_FALSE(Tool::exists(0));
    EXPECT_TRUE(Tool::exists(5));
    EXPECT_EQ((std::vector<uint32_t>{2, 5, 6}), Tool::getToolSlots());
    std::vector<Tool> tools = Tool::getTools();
    ASSERT_EQ(3u, tools.size());
    EXPECT_EQ(5u, tools[1].slot);
    EXPECT_EQ(7u, tools[1].tool.number);
    EXPECT_EQ(7, Tool::getToolNumber(5));
    // An empty slot gives number 0 rather than an error.
    EXPECT_EQ(0, Tool::getToolNumber(4));
    EXPECT_TRUE(Tool::hasSharedToolNumber(2));
    EXPECT_FALSE(Tool::hasSharedToolNumber(6));
    EXPECT_TRUE(Tool::isUsedByOperations(5));
    EXPECT_FALSE(Tool::isUsedByOperations(2));
    EXPECT_FALSE(Tool::isUsedByMultipleOperations(5));
    EXPECT_TRUE(Tool::isUsedByMultipleOperations(6));
    // Leaving out one of the two operations on slot 6 still leaves the second, so the tool counts
    // as used by others.
    EXPECT_TRUE(Tool::isUsedByOtherOperations(static_cast<uint32_t>(other), 6));
    EXPECT_FALSE(Tool::isUsedByOtherOperations(static_cast<uint32_t>(opId), 2));

    // Only the active machine group's tools.
    EXPECT_TRUE(Tool::getToolsOfActiveMachineGroup().empty());
    mastercam::control::setMachineGroup(mastercam::control::makeMachineGroup(3, 1));
    mastercam::control::setActiveMachineGroup(3);
    std::shared_ptr<TlAssembly> assembly;
    GetToolSystem().GetAssemblyBySlot(6, assembly);
    assembly->SetMachineGroup(3);
    // The group was changed on the assembly object; this call hands the change to the tool system.
    GetToolSystem().UpdateAssembly(*assembly, 0);
    std::vector<Tool> ofGroup = Tool::getToolsOfActiveMachineGroup();
    ASSERT_EQ(1u, ofGroup.size());
    EXPECT_EQ(6u, ofGroup[0].slot);
}

TEST_F(ToolEditingTest, DuplicateTakesTheNextFreeNumber) {
    addTool(1, 7);
    addTool(2, 8);
    uint32_t copy = Tool::duplicateTool(1);
    EXPECT_EQ(3u, copy);
    // The search starts from the source's number, so 7 and 8 are passed and 9 is taken although 1
    // to 6 are free.
    EXPECT_EQ(9, Tool::getToolNumber(copy));
    EXPECT_EQ(diameterIn(1), diameterIn(copy));
    // Slot 40 holds no tool; the result 0 means that nothing was made.
    EXPECT_EQ(0u, Tool::duplicateTool(40));
}

TEST_F(ToolEditingTest, EditingAToolOfOneOperationChangesItInPlace) {
    addTool(1, 1);
    addOperationWith(1);
    EXPECT_EQ(0u, Tool::editTool(nullptr, 1));  // the user cancels the host's dialog
    EXPECT_DOUBLE_EQ(10, diameterIn(1));
    userSetsDiameter(12);
    // Drops earlier interactions, so that the empty journal below speaks for this edit alone. One
    // operation uses the tool, so no question is needed.
    ui::clearInteractionJournal();
    EXPECT_EQ(1u, Tool::editTool(nullptr, 1));
    EXPECT_DOUBLE_EQ(12, diameterIn(1));
    EXPECT_TRUE(ui::interactionJournal().empty()) << "the user was asked";
    EXPECT_EQ(0u, Tool::editTool(nullptr, 40));
}

TEST_F(ToolEditingTest, EditingASharedToolFollowsTheUpdateToolDialog) {
    addTool(1, 1);
    int32_t first = addOperationWith(1);
    int32_t second = addOperationWith(1);
    mastercam::CWnd parent;
    ui::InteractionScript script;

    // Cancel: nothing changes. The add-in's own question asks it.
    userSetsDiameter(11);
    std::string question;
    // The callback runs while the question is on screen. It reads the text before it clicks button
    // 2, since the click ends the dialog.
    script.act(
        [&](const ui::Interaction& shown) {
            question = toUTF8(ui::getWindowText(ui::getDlgItem(shown.window, 1430)));
            ui::sendMessage(ui::getDlgItem(shown.window, 2), ui::BM_CLICK);
        },
        u"qor.dialog.update.tool");
    // Cancelling this question returns the unchanged tool's slot, whereas cancelling the host's
    // tool dialog returns 0.
    EXPECT_EQ(1u, Tool::editTool(&parent, 1));
    EXPECT_EQ(
        question,
        "The tool is used by multiple operations.\n\nDo you want to update all operations which use the "
        "tool, create a new tool for this operation, or cancel the changes?");
    EXPECT_DOUBLE_EQ(10, diameterIn(1));

    // Update: the tool and every operation using it change; their feeds stay.
    userSetsDiameter(12);
    script.click(1431, u"qor.dialog.update.tool");
    EXPECT_EQ(1u, Tool::editTool(&parent, 1));
    EXPECT_DOUBLE_EQ(12, diameterIn(1));
    for (int32_t id : {first, second}) {
        // Each operation record carries its own copy of the tool, so the update has to reach both
        // records as well as the slot.
        EXPECT_DOUBLE_EQ(12, mastercam::control::findOperation(id)->tool.dia);
        EXPECT_DOUBLE_EQ(55, mastercam::control::findOperation(id)->tool.feed);
    }

    // A caller's own non-zero skip code leaves out the operations marked with it.
    MasterCam::reloadOperations();  // the copy wrote the host's records only
    // The lambda is called on the spot to build the operation with its skip code, and flush writes
    // the result to the host.
    ASSERT_TRUE(MasterCam::flush([&] {
        mastercam::Operation marked(static_cast<uint32_t>(second));
        marked.getRecord()->comment_code = 7;
        return marked;
    }()));
    std::shared_ptr<TlAssembly> assembly;
    ASSERT_TRUE(GetToolSystem().GetAssemblyBySlot(1, assembly));
    assembly->GetMainToolMill()->SetOverallDiameter(13);
    ASSERT_TRUE(GetToolSystem().UpdateAssembly(*assembly, 0));
    // The first operation does not carry code 7 and takes diameter 13; the second does and keeps
    // 12.
    MasterCam::copyToolToOperations(1, 7);
    EXPECT_DOUBLE_EQ(13, mastercam::control::findOperation(first)->tool.dia);
    EXPECT_DOUBLE_EQ(12, mastercam::control::findOperation(second)->tool.dia);
    // Puts the tool back to 12, the value that the next step expects the shared tool to keep.
    assembly->GetMainToolMill()->SetOverallDiameter(12);
    ASSERT_TRUE(GetToolSystem().UpdateAssembly(*assembly, 0));

    // Create: a new tool; the shared one stays as it was.
    userSetsDiameter(14);
    script.click(3, u"qor.dialog.update.tool");
    uint32_t created = Tool::editTool(&parent, 1);
    EXPECT_EQ(2u, created);
    EXPECT_DOUBLE_EQ(14, diameterIn(created));
    EXPECT_DOUBLE_EQ(12, diameterIn(1));

    // Create refused by the host: 0 and a message.
    userSetsDiameter(16);
    script.click(3, u"qor.dialog.update.tool");
    // Makes storing the new assembly fail, after the user has already accepted the edit and chosen
    // to create a tool.
    mastercam::control::injectFault("StoreAssembly");
    ui::clearMessageBoxLog();
    EXPECT_EQ(0u, Tool::editTool(&parent, 1));
    const std::vector<ui::MessageBoxRecord> boxes = ui::messageBoxLog();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(u"Error", boxes[0].caption);
    EXPECT_EQ(u"Failed to add tool to current tool database.", boxes[0].text);
    EXPECT_EQ(0u, script.remaining());
}

TEST_F(ToolEditingTest, RemovingATool) {
    addTool(1, 1);
    addTool(2, 2);
    // Gives the fixture's own operation slot 2, so that it is the one user of that tool.
    ASSERT_TRUE(MasterCam::flush([&] {
        mastercam::Operation own = operation();
        own.setToolSlot(2);
        return own;
    }()));
    addOperationWith(1);
    EXPECT_FALSE(Tool::removeTool(static_cast<uint32_t>(opId), 0));
    EXPECT_FALSE(Tool::removeTool(static_cast<uint32_t>(opId), 1));  // another operation uses it
    EXPECT_TRUE(Tool::exists(1));
    EXPECT_TRUE(Tool::removeTool(static_cast<uint32_t>(opId), 2));
    EXPECT_FALSE(Tool::exists(2));
    // Removing the tool also resets the slot of the operation that used it to 0.
    EXPECT_EQ(0, mastercam::control::findOperation(opId)->tl_slot);
    EXPECT_FALSE(Tool::removeTool(static_cast<uint32_t>(opId), 2));  // nothing left to delete
}

TEST_F(ToolEditingTest, PickingAToolFromALibrary) {
    qortest::TempFolder folder;
    std::u16string path = (folder / "mill.tools").u16string();
    {
        // The block ends the library object before the same file is opened again below.
        ToolLibrarySystem library;
        ASSERT_TRUE(library.OpenLibrary(path, false, true));
        for (double diameter : {3.0, 4.0}) {
            auto tool = MakeToolForCode(11);
            tool->SetOverallDiameter(diameter);
            library.Add(*CreateITlAssemblyFactory().CreateAssembly(tool));
        }
        ASSERT_TRUE(library.CloseLibrary());
    }
    addTool(1, 1);
    // The temporary is made for the effect of its constructor; the pick below then finds the
    // file's two tools.
    mastercam::ToolLibrary(path.c_str(), nullptr, nullptr);
    // The callback is given the number of tools and returns a zero-based index, so 1 picks the
    // second tool, of diameter 4. It lands in slot 2 because slot 1 is taken.
    mastercam::control::queueLibraryToolPick([](size_t count) {
        EXPECT_EQ(2u, count);
        return 1;
    });
    uint32_t picked = Tool::selectFromLibrary();
    EXPECT_EQ(2u, picked);
    EXPECT_DOUBLE_EQ(4, diameterIn(picked));
    EXPECT_EQ(0u, Tool::selectFromLibrary());  // the user cancels
    Tool::openToolManager();
    EXPECT_EQ("OpenToolManager", mastercam::control::calls().back());
}

TEST_F(ToolEditingTest, WorkerThreadsLookToolsUpWhileTheyAreWritten) {
    addTool(1, 1);
    addTool(2, 2);
    const uint32_t slot = 1;
    // Atomic because the main thread sets it while the reader polls it.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            EXPECT_TRUE(Tool::exists(slot));
            EXPECT_EQ(TOOL_FLAT_END_MILL, Tool::getToolFromSlot(slot).type);
            EXPECT_FALSE(Tool::hasSharedToolNumber(slot));
        }
    });
    // The writes change just the spindle speed of this specification, so the existence, type and
    // unshared number that the reader checks hold throughout.
    ToolSpecification spec = Tool::getTool(slot);
    for (int i = 0; i < 200; ++i) {
        spec.spindleSpeed = 1000 + i;
        Tool::setTool(slot, spec);
    }
    // The flag must be set before the join, or the reader would loop on and the join would not
    // return. The last write is 1000 + 199.
    stop = true;
    reader.join();
    EXPECT_EQ(1199, Tool::getTool(slot).spindleSpeed);
}

}  // namespace
