// The "Tool" page: the host's tools in number order with their pictures, an
// operation without a usable tool, the corner-radius rules of the commit,
// tools from the add-in's library and the questions they ask, removal and
// the selection after it, the page's menus, the tool library dialog reached
// from the list, and the page drawn in both modes.

#include "qor/ui/pages/common/ToolParametersPropertyPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/system/Registry.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "qor/Options.h"
#include "qor/SettingsStartup.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Tool.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/sheet/PageSet.h"
#include "qor/ui/tools/ToolLibraryDialog.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/MachineControl.h"

namespace ui = platform::ui;
using ToolPage = ToolParametersPropertyPage;

namespace {

// Builds a tool whose lengths follow from its diameter, so a diameter of 10 gives corner radius 1,
// flute length 20, shoulder length 30, body length 50 and shaft 10. The corner radius is filled in
// whatever the type, even for a flat end mill, so a test about radii has to set its own. Fields
// not assigned here keep the defaults of ToolSpecification.
ToolSpecification makeTool(uint32_t number, double diameter, int32_t unit = UNIT_MILLIMETERS,
                           int32_t type = TOOL_FLAT_END_MILL, std::u16string productId = {}) {
    ToolSpecification tool;
    tool.type = type;
    tool.unit = unit;
    tool.number = number;
    tool.diameter = diameter;
    tool.cornerRadius = diameter / 10;
    tool.fluteLength = diameter * 2;
    tool.shoulderLength = diameter * 3;
    tool.bodyLength = diameter * 5;
    tool.shaftDiameter = diameter;
    tool.productId = std::move(productId);
    return tool;
}

// Adds host tools and list reading to the sheet fixture. A test fills the host first, then opens a
// sheet with openTool, and afterwards compares three views of the result: the working parameters,
// the controls, and the host's own slots.
class ToolPropertyPageTest : public SheetPageTest {
protected:
    // The base set-up runs first, then the machine group and the option are put in place. With the
    // removal question switched off, the Delete key acts without a dialog the test would have to
    // script.
    void SetUp() override {
        SheetPageTest::SetUp();
        useMachineGroup(false);
        Options::options().set(&Options::Values::askBeforeRemoval, false);
    }
    // The options are reached through a static accessor and outlive the test, so the question is
    // switched back on before the base tears down.
    void TearDown() override {
        Options::options().set(&Options::Values::askBeforeRemoval, true);
        SheetPageTest::TearDown();
    }
    // A next_free_tool of 1 turns automatic numbering on and 0 turns it off. The group is
    // registered before it is made active, and both calls refer to group 1.
    static void useMachineGroup(bool autoNumbering) {
        mastercam::op_group group = mastercam::control::makeMachineGroup(1, 1);
        group.next_free_tool = autoNumbering ? 1 : 0;
        mastercam::control::setMachineGroup(group);
        mastercam::control::setActiveMachineGroup(1);
    }
    // Returns the host slot, which is not the tool number: slots identify a tool to the host,
    // while two tools may share a number. Slot 0 means failure; the expectation records it but
    // lets the test go on.
    static uint32_t addHostTool(const ToolSpecification& tool) {
        const uint32_t slot = Tool::createTool(tool);
        EXPECT_NE(slot, 0u);
        return slot;
    }
    // The sheet on the tool page of an operation using the slot's tool.
    void openTool(uint32_t slot, int32_t mode = ParametersPropertySheet::MODE_EDIT) {
        // Slot 0 opens an operation without a tool. The specification is read back from the host,
        // so the sheet starts with what the host kept and not with the record the test built.
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        set.tool = Tool::getToolFromSlot(slot);
        set.toolSlot = slot;
        open(set, UNIT_MILLIMETERS, mode, u"tool");
    }
    // The cast is unchecked and relies on the sheet having its tool page under PageClass::TOOL.
    // The reference belongs to the current sheet, so fetch it again after openTool or
    // sheet.reset().
    ToolPage& page() { return *static_cast<ToolPage*>(sheet->getPage(PageClass::TOOL)); }
    ui::WindowHandle list() { return driver.control(ToolPage::TOOL_LIST); }
    // Reads the rows through list view messages, so the test sees what the control holds and not
    // the page's own data. The buffer is fresh for each row and holds 128 characters including the
    // terminator, far more than the texts expected here.
    std::vector<std::u16string> listTexts() {
        std::vector<std::u16string> texts;
        const auto count = ui::sendMessage(list(), ui::LVM_GETITEMCOUNT);
        for (int32_t i = 0; i < count; ++i) {
            char16_t buffer[128] = {};
            ui::ListItem item;
            item.mask = ui::LVIF_TEXT;
            item.item = i;
            item.text = buffer;
            item.textMax = 128;
            ui::sendMessage(list(), ui::LVM_GETITEMW, 0, reinterpret_cast<ui::LParam>(&item));
            texts.emplace_back(buffer);
        }
        return texts;
    }
    std::vector<int32_t> listImages() {
        std::vector<int32_t> images;
        const auto count = ui::sendMessage(list(), ui::LVM_GETITEMCOUNT);
        for (int32_t i = 0; i < count; ++i) {
            ui::ListItem item;
            item.mask = ui::LVIF_IMAGE;
            item.item = i;
            ui::sendMessage(list(), ui::LVM_GETITEMW, 0, reinterpret_cast<ui::LParam>(&item));
            images.push_back(item.image);
        }
        return images;
    }
    // Starting from -1 makes the search include the first row. The result is a row index, or -1
    // when no row is selected.
    int32_t selectedItem() {
        return static_cast<int32_t>(
            ui::sendMessage(list(), ui::LVM_GETNEXTITEM, static_cast<ui::WParam>(-1), ui::LVNI_SELECTED));
    }
    // The menu's items by their texts, from the last menu tracked.
    static const ui::MenuItemView* findItem(const std::vector<ui::MenuItemView>& items,
                                            std::u16string_view text) {
        // Searches depth first, so an item is compared before its submenu is entered. The pointer
        // returned points into the vector passed in, which therefore has to outlive it; a text
        // that is nowhere in the tree gives null.
        for (const ui::MenuItemView& item : items) {
            if (item.text == text) {
                return &item;
            }
            if (const ui::MenuItemView* inner = findItem(item.children, text)) {
                return inner;
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(ToolPropertyPageTest, TheListOrdersByNumberThenSizeInOneUnit) {
    // The inch tool goes in first but belongs in the third row, so neither the order nor the
    // highlighted row can come out right by insertion order.
    const uint32_t inch = addHostTool(makeTool(3, 0.5, UNIT_INCHES, TOOL_BALL_END_MILL));
    addHostTool(makeTool(10, 4));
    addHostTool(makeTool(3, 10, UNIT_MILLIMETERS, TOOL_BULL_NOSE_END_MILL));
    addHostTool(makeTool(2, 6, UNIT_MILLIMETERS, TOOL_DRILL));
    openTool(inch);
    // Number 10 comes after 3, so numbers are compared as numbers and not as text. The two tools
    // numbered 3 are ordered by size, 10 mm before 0.5 inch, which is 12.7 mm.
    EXPECT_EQ(listTexts(),
              (std::vector<std::u16string>{u"#2 - 6mm\ndrill", u"#3 - 10mm\nbull nose end mill",
                                           u"#3 - 0.5\"\nspherical end mill", u"#10 - 4mm\nflat end mill"}));
    // The pictures follow the rows above: 3 for the drill, 19 for the bull nose, 11 for the ball
    // and 10 for the flat end mill.
    EXPECT_EQ(listImages(), (std::vector<int32_t>{3, 19, 11, 10}));
    // The operation's tool is the one highlighted.
    EXPECT_EQ(selectedItem(), 2);
    EXPECT_EQ(page().getSelectedSlot(), inch);

    struct Case {
        ToolSpecification a;
        ToolSpecification b;
        bool before;
    };
    // The second size is converted to the unit of the first, and swapping the two must swap the
    // answer. Diameter 50 under number 2 still precedes diameter 1 under number 10. Equal tools
    // give false both ways, which a sort needs from its comparison.
    const Case cases[] = {
        {makeTool(3, 10), makeTool(3, 0.5, UNIT_INCHES), true},   // 10 mm below 12.7 mm
        {makeTool(3, 0.5, UNIT_INCHES), makeTool(3, 10), false},  // in inches: 0.5 above 0.39
        {makeTool(2, 50), makeTool(10, 1), true},
        {makeTool(4, 8), makeTool(4, 8), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toolListOrder(c.a, c.b), c.before) << c.a.number << " " << c.a.diameter;
    }
    // A type number without a picture of its own falls back to image 0.
    EXPECT_EQ(toolImageIndex(33), 0);
}

// Without a usable tool the sheet cannot be accepted; the fields show what
// there is but cannot be edited.
TEST_F(ToolPropertyPageTest, AnOperationWithoutAUsableToolCannotBeAccepted) {
    struct Case {
        int32_t type;  // -1: no tool at all
        bool valid;
    };
    // Three of the types exist in the host and still count as unusable, so having a tool in the
    // slot is not enough for OK.
    const Case cases[] = {{-1, false},
                          {TOOL_BLOCK_DRILL, false},
                          {TOOL_RADIUS_MILL, false},
                          {TOOL_COUNTER_BORE, false},
                          {TOOL_FLAT_END_MILL, true},
                          {TOOL_DRILL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Type -1 creates nothing and leaves the slot at 0; the other rows put a real tool
        // numbered 1 with diameter 10 into the host.
        const uint32_t slot = c.type < 0 ? 0 : addHostTool(makeTool(1, 10, UNIT_MILLIMETERS, c.type));
        openTool(slot);
        EXPECT_EQ(driver.enabled(ui::IDOK), c.valid);
        // These fields belong to the operation's use of the tool and open up together with OK.
        for (const int32_t id : {ToolPage::NUMBER, ToolPage::DIAMETER_OFFSET, ToolPage::SPINDLE_SPEED,
                                 ToolPage::CUTTING_FEEDRATE, ToolPage::NUMBER_SPIN}) {
            EXPECT_EQ(driver.enabled(id), c.valid) << id;
        }
        // The geometry and the description stay closed in this sheet even when the tool is usable.
        for (const int32_t id :
             {ToolPage::DIAMETER, ToolPage::BODY_LENGTH, ToolPage::UNIT, ToolPage::DESCRIPTION}) {
            EXPECT_FALSE(driver.enabled(id)) << id;
        }
        // The list and the new tool button have to work without a usable tool, since they are the
        // way out of that state.
        for (const int32_t id :
             {ToolPage::TOOL_LIST, ToolPage::NEW_TOOL, ToolPage::COOLANT, ToolPage::FORCE_TOOL_CHANGE}) {
            EXPECT_TRUE(driver.enabled(id)) << id;
        }
        // An unusable type still shows its numbers; the fields are blank just when there is no
        // tool at all.
        EXPECT_EQ(driver.text(ToolPage::DIAMETER), c.type < 0 ? u"" : u"10");
        EXPECT_EQ(driver.text(ToolPage::NUMBER), c.type < 0 ? u"" : u"1");
        EXPECT_FALSE(driver.visible(1012));
        // The sheet goes before its tool does, so no open page refers to a slot that is being
        // removed.
        sheet.reset();
        if (slot != 0) {
            mastercam::control::removeTool(static_cast<int32_t>(slot));
            // The host call above may already have emptied the slot, so a failed removal is
            // accepted as long as the tool is gone. A leftover would join the list of the next
            // case.
            ASSERT_TRUE(Tool::removeTool(0, slot) || !Tool::exists(slot));
        }
    }
}

// Leaving an editable field commits the page: its entry and the corner
// radius the tool type allows.
TEST_F(ToolPropertyPageTest, TheCommitStoresTheEntryAndLimitsTheCornerRadius) {
    struct Case {
        int32_t type;
        double cornerRadius;
        double committed;
        std::u16string field;  // the corner radius field after the commit
    };
    // With diameter 10 the limit is 5. A flat end mill is forced to 0, a ball to exactly half the
    // diameter even when 1 came in, and a bull nose keeps 2 but has 7 cut to 5. A drill keeps its
    // 2, yet its field stays blank because the type shows no corner radius.
    const Case cases[] = {
        {TOOL_FLAT_END_MILL, 2, 0, u""},
        {TOOL_BALL_END_MILL, 1, 5, u"5"},
        {TOOL_BULL_NOSE_END_MILL, 2, 2, u"2"},
        {TOOL_BULL_NOSE_END_MILL, 7, 5, u"5"},
        {TOOL_DRILL, 2, 2, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ToolSpecification tool = makeTool(1, 10, UNIT_MILLIMETERS, c.type);
        tool.cornerRadius = c.cornerRadius;
        const uint32_t slot = addHostTool(tool);
        openTool(slot);
        // Set again in the working copy, so the commit starts from the radius of this case
        // whatever the host's record handed back.
        working().tool.cornerRadius = c.cornerRadius;
        // The entry is evaluated as an expression: 2*3 is stored as 6 and the field is rewritten
        // with the result. The same commit also adjusts the corner radius, though another field
        // was edited.
        enter(ToolPage::DIAMETER_OFFSET, u"2*3");
        EXPECT_EQ(working().tool.diameterOffset, 6);
        EXPECT_EQ(driver.text(ToolPage::DIAMETER_OFFSET), u"6");
        EXPECT_EQ(working().tool.cornerRadius, c.committed);
        EXPECT_EQ(driver.text(ToolPage::CORNER_RADIUS), c.field);
        enter(ToolPage::CUTTING_FEEDRATE, u"1200");
        EXPECT_EQ(working().tool.cuttingFeedrate, 1200);
        // Accepting stores the shown geometry: no corner radius without the field.
        page().OnOK();
        // The drill is the row where accepting differs from the commit: its radius was still 2
        // above and is 0 now.
        EXPECT_EQ(working().tool.cornerRadius, c.field.empty() ? 0 : c.committed);
        EXPECT_EQ(working().tool.diameter, 10);
        sheet.reset();
        Tool::removeTool(0, slot);
    }
    // The limit for a tapered mill is calculated, hence the tolerance; the requested 9 comes down
    // to half the diameter.
    EXPECT_NEAR(ToolPage::limitCornerRadius(makeTool(1, 10, UNIT_MILLIMETERS, TOOL_TAPERED_MILL), 9), 5,
                1e-9);
    // A flank of 90 degrees meets no arc: the tip's radius limits, not nothing.
    ToolSpecification flat = makeTool(1, 10, UNIT_MILLIMETERS, TOOL_TAPERED_MILL);
    // At 90 degrees the calculation for the flank has no usable result, so the limit must fall
    // back to the tip's 5 and must not become 0 or let 9 through.
    flat.taperAngle = 90;
    EXPECT_EQ(ToolPage::limitCornerRadius(flat, 9), 5);
}

// A corner radius that came in past half the diameter (from the host's tool
// editor) is limited at OK too, though no field was left.
TEST_F(ToolPropertyPageTest, OkLimitsACornerRadiusNoFieldCommitted) {
    const uint32_t slot = addHostTool(makeTool(1, 10, UNIT_MILLIMETERS, TOOL_BULL_NOSE_END_MILL));
    openTool(slot);
    // Writing to the working copy bypasses the field commit. Refreshing the controls shows the 7
    // as it is, so the limit has to be applied by OnOK, which brings it to 5.
    working().tool.cornerRadius = 7;
    page().updateControls();
    EXPECT_EQ(driver.text(ToolPage::CORNER_RADIUS), u"7");
    page().OnOK();
    EXPECT_EQ(working().tool.cornerRadius, 5);
}

TEST_F(ToolPropertyPageTest, ANewToolIsTheBuiltInDefault) {
    const ToolSpecification mm = ToolPage::builtInDefaultTool(UNIT_MILLIMETERS);
    EXPECT_EQ(mm.type, TOOL_BALL_END_MILL);
    EXPECT_EQ((std::vector<double>{mm.diameter, mm.cornerRadius, mm.fluteLength, mm.shoulderLength,
                                   mm.bodyLength, mm.shaftDiameter}),
              (std::vector<double>{8, 4, 25, 40, 50, 8}));
    EXPECT_EQ(mm.holderSections, (std::vector<ToolGeometry::Section>{{0, 12}, {16, 12}}));
    EXPECT_EQ(mm.description, u"Built-in default tool");
    // The inch tool is not a plain conversion of the metric one. Shaft 0.32 and shoulder 1.6 are 8
    // and 40 divided by 25, while the diameter is 1.
    const ToolSpecification inch = ToolPage::builtInDefaultTool(UNIT_INCHES);
    EXPECT_EQ((std::vector<double>{inch.diameter, inch.shaftDiameter, inch.shoulderLength}),
              (std::vector<double>{1, 0.32, 1.6}));

    addHostTool(makeTool(1, 10));
    // The operation starts without a tool although the host has number 1, so the new tool gets
    // number 2. Its diameter of 8 shows that the metric default was taken for this millimeter
    // sheet.
    openTool(0);
    ASSERT_TRUE(driver.click(ToolPage::NEW_TOOL));
    EXPECT_EQ(listTexts().size(), 2u);
    EXPECT_NE(working().toolSlot, 0u);
    // The slot is kept in the working parameters and by the sheet, and the two have to agree after
    // a change of tool.
    EXPECT_EQ(sheet->getToolSlot(), working().toolSlot);
    EXPECT_EQ(working().tool.number, 2u);
    EXPECT_EQ(working().tool.diameter, 8);
    EXPECT_TRUE(driver.enabled(ui::IDOK));
}

// A library tool becomes a host tool, or reuses one with the same product id
// or number when the user says so.
TEST_F(ToolPropertyPageTest, ALibraryToolAsksBeforeReusingAHostTool) {
    struct Case {
        const char* what;
        bool autoNumbering;
        ToolSpecification library;
        std::vector<intptr_t> answers;
        bool created;                    // a new host tool
        std::optional<uint32_t> reused;  // the host tool number taken instead
        uint32_t number;                 // of the operation's tool afterwards
        bool result;
    };
    // The host holds numbers 1 (P-1), 2 and 3 (both P-2) and 5 (no id). A unique product id is
    // asked about first, and a No there creates the tool without a second question about number 5.
    // P-2 fits two tools, so the number decides instead. A No on the number leaves two tools
    // numbered 5. Automatic numbering asks nothing and takes 4, the first gap.
    const Case cases[] = {
        {"new", false, makeTool(7, 10), {}, true, std::nullopt, 7, true},
        {"same product id, no",
         false,
         makeTool(5, 10, UNIT_MILLIMETERS, TOOL_FLAT_END_MILL, u"P-1"),
         {ui::IDNO},
         true,
         std::nullopt,
         5,
         true},
        {"same product id, yes",
         false,
         makeTool(8, 10, UNIT_MILLIMETERS, TOOL_FLAT_END_MILL, u"P-1"),
         {ui::IDYES},
         false,
         1,
         1,
         true},
        {"same product id, cancel",
         false,
         makeTool(8, 10, UNIT_MILLIMETERS, TOOL_FLAT_END_MILL, u"P-1"),
         {ui::IDCANCEL},
         false,
         std::nullopt,
         0,
         false},
        {"shared product id, same number, yes",
         false,
         makeTool(5, 10, UNIT_MILLIMETERS, TOOL_FLAT_END_MILL, u"P-2"),
         {ui::IDYES},
         false,
         5,
         5,
         true},
        {"same number, no", false, makeTool(5, 10), {ui::IDNO}, true, std::nullopt, 5, true},
        {"automatic numbering", true, makeTool(5, 10), {}, true, std::nullopt, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Slots and numbers from an earlier case would change the questions asked, so the case
        // gets a host scope of its own, and the machine group has to be set up again inside it.
        mastercam::control::HostScope fresh;
        useMachineGroup(c.autoNumbering);
        // The host's tools as the page reads them, with the product ids they carry.
        std::vector<Tool> hostTools;
        for (const ToolSpecification& tool :
             {makeTool(1, 6, UNIT_MILLIMETERS, TOOL_FLAT_END_MILL, u"P-1"),
              makeTool(2, 6, UNIT_MILLIMETERS, TOOL_FLAT_END_MILL, u"P-2"),
              makeTool(3, 6, UNIT_MILLIMETERS, TOOL_FLAT_END_MILL, u"P-2"), makeTool(5, 6)}) {
            // The page takes the host's tools as an argument. The list is put together by hand
            // from the real slots and the original records, so the product ids are certain to be
            // in it.
            Tool host;
            host.slot = addHostTool(tool);
            host.tool = tool;
            hostTools.push_back(host);
        }
        MasterCam::beginSession();
        openTool(0);
        const size_t before = Tool::getToolSlots().size();
        ui::InteractionScript script;
        for (const intptr_t answer : c.answers) {
            script.answer(answer);
        }
        // Clears what opening the sheet may have recorded, so the check for unscripted
        // interactions covers just the call below.
        ui::clearInteractionJournal();
        EXPECT_EQ(page().createToolFromLibrary(c.library, hostTools), c.result);
        // The two checks work as a pair: no answer left over means the expected question was
        // asked, and no unscripted interaction means nothing else was.
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_TRUE(ui::unscriptedInteractions().empty());
        EXPECT_EQ(Tool::getToolSlots().size(), before + (c.created ? 1 : 0));
        if (c.result) {
            EXPECT_EQ(working().tool.number, c.number);
            // The number is compared in the host as well, since the working copy alone could be
            // right while the slot points to another tool.
            EXPECT_EQ(Tool::getToolNumber(working().toolSlot), static_cast<int32_t>(c.number));
        } else {
            EXPECT_EQ(working().toolSlot, 0u);
        }
        // The sheet is a member of the fixture and would outlive the host scope of this case, so
        // it is closed first.
        sheet.reset();
    }
}

TEST_F(ToolPropertyPageTest, AToolTheHostCannotMakeIsReported) {
    openTool(0);
    // The library is shared state, so the test empties it again at the end.
    currentToolLibrary().tools = {makeTool(4, 10)};
    // An index past the library asks nothing.
    EXPECT_FALSE(page().createToolFromLibraryAt(1));
    EXPECT_TRUE(ui::messageBoxLog().empty());
    // Makes the host refuse the creation. The scripted OK then closes the message box, which would
    // otherwise wait for a user.
    mastercam::control::injectFault("CreateTool");
    ui::InteractionScript script;
    script.answer(ui::IDOK);
    EXPECT_FALSE(page().createToolFromLibraryAt(0));
    // Stops the test when the count is wrong, because the first log entry is read next.
    ASSERT_EQ(ui::messageBoxLog().size(), 1u);
    EXPECT_EQ(ui::messageBoxLog()[0].caption, u"Create Tool");
    EXPECT_EQ(ui::messageBoxLog()[0].text, u"Failed to create tool.");
    EXPECT_EQ(working().toolSlot, 0u);
    currentToolLibrary().tools.clear();
}

// Delete removes the selected tool: the next one takes its place, after the
// last the one before, and without any the page shows none.
TEST_F(ToolPropertyPageTest, RemovingAToolSelectsItsNeighbour) {
    struct Case {
        int32_t tools;
        int32_t removed;
        std::optional<uint32_t> next;  // the number of the tool then chosen
    };
    // The removed value is a row counted from 0, while tool numbers start at 1. Removing row 1 of
    // three deletes number 2 and selects 3; removing row 2 deletes the last, number 3, and falls
    // back to 2.
    const Case cases[] = {{3, 1, 3}, {3, 2, 2}, {1, 0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tools << " tools, removing " << c.removed);
        mastercam::control::HostScope fresh;
        useMachineGroup(false);
        std::vector<uint32_t> slots;
        for (int32_t i = 1; i <= c.tools; ++i) {
            slots.push_back(addHostTool(makeTool(static_cast<uint32_t>(i), 10)));
        }
        MasterCam::beginSession();
        // The operation uses the very tool that is deleted, so the removal has to give it another
        // one. Numbers rise with the slots vector, so its index is also the row in the list.
        openTool(slots[static_cast<size_t>(c.removed)]);
        ASSERT_TRUE(driver.listSelect(ToolPage::TOOL_LIST, c.removed));
        ASSERT_TRUE(driver.listKey(ToolPage::TOOL_LIST, ui::VK_DELETE));
        EXPECT_EQ(listTexts().size(), static_cast<size_t>(c.tools - 1));
        // The tool must be gone from the host and not merely from the list.
        EXPECT_FALSE(Tool::exists(slots[static_cast<size_t>(c.removed)]));
        if (c.next) {
            EXPECT_EQ(working().tool.number, *c.next);
            EXPECT_EQ(Tool::getToolNumber(working().toolSlot), static_cast<int32_t>(*c.next));
            EXPECT_TRUE(driver.enabled(ui::IDOK));
        } else {
            EXPECT_EQ(working().toolSlot, 0u);
            EXPECT_EQ(sheet->getToolSlot(), 0u);
            EXPECT_EQ(driver.text(ToolPage::DIAMETER), u"");
            EXPECT_FALSE(driver.enabled(ui::IDOK));
        }
        sheet.reset();
    }
}

// The page's menu edits capabilities and spindle direction in front of the
// defaults; a view grays them.
TEST_F(ToolPropertyPageTest, ThePageMenuEditsTheToolsCapabilities) {
    const uint32_t slot = addHostTool(makeTool(1, 10));
    struct Case {
        std::u16string path;
        uint32_t capabilities;
        bool clockwise;
    };
    // Both capability bits start set, so choosing an item takes its own bit out: Roughing turns 3
    // into 1 and Finishing turns 3 into 2. The spindle item leaves the 3 alone and changes just
    // the direction.
    const Case cases[] = {
        {u"Ca&pabilities/&Roughing", 1, true},
        {u"Ca&pabilities/&Finishing", 2, true},
        {u"&Spindle rotation/Coun&ter clockwise", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        openTool(slot);
        // The state is set anew for each path, so no case depends on the choice made before it.
        working().tool.capabilities = 3;
        working().tool.clockwise = true;
        ui::InteractionScript script;
        script.chooseMenu(c.path);
        page().showDefaultsMenu();
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(working().tool.capabilities, c.capabilities);
        EXPECT_EQ(working().tool.clockwise, c.clockwise);
    }
    openTool(slot, ParametersPropertySheet::MODE_VIEW);
    {
        ui::InteractionScript script;
        // An answer of 0 closes the menu without a choice; the menu itself is still recorded for
        // the checks below.
        script.answer(0);
        page().showDefaultsMenu();
    }
    // Kept in a local because findItem returns pointers into this vector.
    const std::vector<ui::MenuItemView> menu = ui::lastTrackedMenu();
    for (const std::u16string_view text : {u"&Roughing", u"&Clockwise", u"Page as &global default"}) {
        const ui::MenuItemView* item = findItem(menu, text);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->grayed);
    }
}

// The preview's menu switches the holder and the highlight, and the next
// page finds them as they were left.
TEST_F(ToolPropertyPageTest, ThePreviewSettingsAreKept) {
    ToolSpecification tool = makeTool(1, 10);
    tool.holderSections = {{0, 30}, {20, 30}};
    const uint32_t slot = addHostTool(tool);
    // No tool in the slot: the preview shows nothing of the empty record.
    openTool(0);
    EXPECT_TRUE(page().getPreview().noTool);
    openTool(slot);
    // The holder is put into the working copy directly, so the test does not depend on the host
    // keeping holder sections. The preview has its own geometry and needs the refresh to take them
    // over.
    working().tool.holderSections = tool.holderSections;
    page().refreshPreview();
    ASSERT_NE(page().getPreview().m_hWnd, nullptr);
    EXPECT_FALSE(page().getPreview().noTool);
    EXPECT_TRUE(page().isShowingHolder());
    EXPECT_FALSE(page().getPreview().geometry.holderSections.empty());
    {
        // The menu item is a switch. Turning it off empties the holder sections in the preview's
        // geometry, which is what the drawing uses.
        ui::InteractionScript script;
        script.chooseMenu(u"Show &Holder");
        page().showPreviewMenu();
    }
    EXPECT_FALSE(page().isShowingHolder());
    EXPECT_TRUE(page().getPreview().geometry.holderSections.empty());
    openTool(slot);
    EXPECT_FALSE(page().isShowingHolder());
    EXPECT_TRUE(page().isHighlighting());
    {
        // Switches the holder on again, since the setting outlives the page and would reach later
        // tests.
        ui::InteractionScript script;
        script.chooseMenu(u"Show &Holder");
        page().showPreviewMenu();
    }
    // Without "render tool in dialog" there is no preview to show or to click.
    Options::options().set(&Options::Values::renderToolInDialog, false);
    // The option is changed before the sheet opens, and the page then creates no preview window.
    // It is turned on again below for the tests that follow.
    openTool(slot);
    EXPECT_EQ(page().getPreview().m_hWnd, nullptr);
    Options::options().set(&Options::Values::renderToolInDialog, true);
}

// "Tool library..." in the list's menu opens the add-in's tool library to
// choose from; the chosen tool becomes the operation's.
TEST_F(ToolPropertyPageTest, TheToolLibraryAddsAToolToTheOperation) {
    addHostTool(makeTool(1, 10));
    currentToolLibrary().tools = {makeTool(12, 6, UNIT_MILLIMETERS, TOOL_BALL_END_MILL)};
    openTool(0);
    ui::InteractionScript script;
    script.chooseMenu(u"Tool li&brary...");
    // Both steps are queued before the click, because the menu and the dialog run inside the
    // sendMessage call below. The action is tied to the dialog's template name and drives that
    // window instead of the sheet.
    script.act(
        [](const ui::Interaction& shown) {
            ui::UiDriver library(shown.window);
            ASSERT_TRUE(library.listSelect(ToolLibraryDialog::TOOL_LIST, 0));
            ASSERT_TRUE(library.click(ui::IDOK));
        },
        ToolLibraryDialog::TEMPLATE_NAME);
    // Imitates the notification a list view sends its parent on a right click: the control's
    // handle, its id and the code.
    ui::NotifyHeader click{driver.control(ToolPage::TOOL_LIST), ToolPage::TOOL_LIST, ui::NM_RCLICK};
    ui::sendMessage(page().m_hWnd, ui::WM_NOTIFY, ToolPage::TOOL_LIST, reinterpret_cast<ui::LParam>(&click));
    EXPECT_EQ(script.remaining(), 0u);
    // Automatic numbering is off and number 12 is free in the host, so the library's number is
    // kept.
    EXPECT_EQ(working().tool.number, 12u);
    EXPECT_EQ(working().tool.type, TOOL_BALL_END_MILL);
    EXPECT_NE(working().toolSlot, 0u);
    EXPECT_EQ(listTexts().size(), 2u);
    currentToolLibrary().tools.clear();
}

TEST_F(ToolPropertyPageTest, ThePagePaintsInBothModes) {
    // The pictures go into the build directory, where they can be looked at after the run.
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "sheet-pictures";
    std::filesystem::create_directories(folder);
    ToolSpecification tool = makeTool(4, 10, UNIT_MILLIMETERS, TOOL_BULL_NOSE_END_MILL);
    tool.holderSections = {{0, 30}, {20, 30}};
    tool.description = u"Roughing mill";
    const uint32_t slot = addHostTool(tool);
    addHostTool(makeTool(2, 6, UNIT_MILLIMETERS, TOOL_DRILL));
    addHostTool(makeTool(7, 12, UNIT_MILLIMETERS, TOOL_BALL_END_MILL));
    for (const int32_t mode : {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
        openTool(slot, mode);
        const std::string name = mode == ParametersPropertySheet::MODE_EDIT ? "tool.png" : "tool-view.png";
        // savePicture reports a problem as text, so an empty string means the picture was written.
        EXPECT_EQ(driver.savePicture((folder / name).string()), "");
        EXPECT_EQ(ui::UiDriver(page().m_hWnd).unreachableControls(), std::vector<std::u16string>{});
        EXPECT_EQ(driver.hover(ToolPage::DIAMETER), u"The diameter of the cutter.");
        // A view makes the number field read-only and disables the button for a new tool, while
        // the hover text stays the same in both modes.
        EXPECT_EQ(driver.readOnly(ToolPage::NUMBER), mode == ParametersPropertySheet::MODE_VIEW);
        EXPECT_EQ(driver.enabled(ToolPage::NEW_TOOL), mode == ParametersPropertySheet::MODE_EDIT);
    }
}
