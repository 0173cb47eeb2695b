// The "Holder" page: the collision modes each strategy offers and what each
// mode enables, a read-only sheet that writes nothing, the projection held
// between the shoulder and body lengths (also under a comma-decimal locale),
// and the page with its holder list and preview.

#include "qor/ui/pages/common/HolderParametersPropertyPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Tool.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/manager/UpdateToolDialog.h"
#include "qor/ui/sheet/PageSet.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/ToolSystem.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;
namespace tl = mastercam::Cnc::Tool;
using Page = HolderParametersPropertyPage;

namespace {

// The tests share one pattern: a set of parameters is built, open() shows the sheet on the page
// keyed "holder", `driver` operates the controls, and working() tells what the page has written
// into the sheet's set.
class HolderPropertyPageTest : public SheetPageTest {
protected:
    // The lengths put the stickout strictly between the shoulder (20) and the body (60), so an
    // entry can miss either limit. The tool slot is left as the set has it, and
    // WithoutAToolThePreviewIsEmpty relies on that being 0.
    void openHolder(Strategy::Type strategy, int32_t collisionMode,
                    int32_t sheetMode = ParametersPropertySheet::MODE_EDIT) {
        Parameters set(strategy, UNIT_MILLIMETERS);
        // The mode goes in before the sheet opens, so the page may meet a stored value that its
        // strategy does not offer.
        set.set<int>(ParameterID::HOLDER_COLLISION_HOLDER_MODE, collisionMode);
        // Any value but zero would do: it makes the stored clearance distinguishable from the "0"
        // a disabled page displays.
        set.set(ParameterID::HOLDER_COLLISION_HOLDER_CLEARANCE, 2.5);
        set.set(ParameterID::HOLDER_COLLISION_TILT_4_AXIS_ENABLED, false);
        set.tool.shoulderLength = 20;
        set.tool.bodyLength = 60;
        set.tool.stickout = 50;
        open(set, UNIT_MILLIMETERS, sheetMode, u"holder");
    }
    // Reads the sheet's working set rather than the combo box, so a test can tell what is stored
    // from what is displayed.
    int32_t storedMode() { return working().getInteger(ParameterID::HOLDER_COLLISION_HOLDER_MODE); }
    // A 10 mm mill of the host in slot 1.
    static void addHostMill() {
        mastercam::tp_tool record;
        // Zeroing first gives the fields not assigned below a defined value instead of stack
        // contents; the cast to void* keeps compilers quiet about clearing a class type.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.slot = 1;
        record.tool_no = 1;
        record.type = 10;
        record.dia = 10;
        record.metric = 1;
        // A failed ASSERT returns from this helper alone, which is why the helper must return
        // void; the calling test still runs on.
        ASSERT_TRUE(mastercam::control::setTool(record));
    }
    // The cast is unchecked, so call this only while a sheet is open whose HOLDER page is a Page.
    Page& page() { return *static_cast<Page*>(sheet->getPage(PageClass::HOLDER)); }
};

}  // namespace

// Every case starts from a stored tilt mode. Where the list lacks "Tilt to avoid collision" the
// page falls back to 0 on opening: adaptive clearing without beta ends at 0, and with beta, which
// adds the entry, it keeps 5.
TEST_F(HolderPropertyPageTest, EachStrategyOffersItsModes) {
    struct Case {
        Strategy::Type strategy;
        bool beta;
        std::vector<std::u16string> modes;
        bool enabled;
        int32_t storedTilt;  // what a stored mode 5 becomes
    };
    const std::vector<std::u16string> basic = {u"Ignore", u"Fail on collision", u"Trimming",
                                               u"Detect length"};
    // Appends to a copy of the four basic modes. The lists are compared as whole vectors, so the
    // order of the entries is checked as well as their presence.
    auto with = [&](std::vector<std::u16string> more) {
        std::vector<std::u16string> modes = basic;
        modes.insert(modes.end(), more.begin(), more.end());
        return modes;
    };
    // The length of the list and the state of the box are independent: 2D contour lists four modes
    // in a disabled box, while facing has the single entry "Ignore" in an enabled one.
    const Case cases[] = {
        {Strategy::CONTOUR_2D, false, basic, false, 0},
        {Strategy::FACING, false, {u"Ignore"}, true, 0},
        {Strategy::POCKET, false, with({u"Tilt to avoid collision", u"Avoid stock", u"Pull away"}), true, 5},
        {Strategy::PARALLEL, false, with({u"Tilt to avoid collision", u"Pull away"}), true, 5},
        {Strategy::SCALLOP, false, with({u"Tilt to avoid collision"}), true, 5},
        {Strategy::ADAPTIVE_CLEARING, false, with({u"Avoid stock", u"Pull away"}), true, 0},
        {Strategy::ADAPTIVE_CLEARING, true, with({u"Tilt to avoid collision", u"Avoid stock", u"Pull away"}),
         true, 5},
        {Strategy::SWARF, false, basic, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strategy " << c.strategy << ", beta " << c.beta);
        // Set before the sheet opens and in every round, so that no case inherits the beta state
        // of the one before it.
        Options::options().setBetaMode(c.beta);
        openHolder(c.strategy, Page::TILT);
        EXPECT_EQ(driver.items(Page::MODE), c.modes);
        EXPECT_EQ(driver.enabled(Page::MODE), c.enabled);
        // No control has been touched yet, so a changed value here comes from opening the page in
        // edit mode.
        EXPECT_EQ(storedMode(), c.storedTilt);
        if (!c.enabled) {
            // Zeros shown, disabled, the stored clearance kept.
            EXPECT_EQ(driver.text(Page::HOLDER_CLEARANCE), u"0");
            EXPECT_FALSE(driver.enabled(Page::HOLDER_CLEARANCE));
            EXPECT_FALSE(driver.enabled(Page::TILT_DEVIATION));
            EXPECT_EQ(working().get<double>(ParameterID::HOLDER_COLLISION_HOLDER_CLEARANCE), 2.5);
        }
    }
    // The options outlive this test, so beta is switched off again for the tests that follow.
    Options::options().setBetaMode(false);
}

TEST_F(HolderPropertyPageTest, TheModeEnablesItsControls) {
    struct Case {
        Strategy::Type strategy;
        int32_t mode;
        // Neither list has to be complete: a control that a case leaves out of both is simply not
        // checked.
        std::vector<int32_t> enabled;
        std::vector<int32_t> disabled;
    };
    // The tilt angle shows the difference between strategies. Pocket has it enabled at once with
    // "4-axis tilt" disabled, whereas parallel enables the check box and makes the field depend on
    // it.
    const Case cases[] = {
        {Strategy::POCKET,
         Page::TILT,
         {Page::TILT_ANGLE, Page::TILT_DEVIATION, Page::FAN_DISTANCE, Page::SEGMENT_LENGTH, Page::AXIS_CHANGE,
          Page::IGNORE_TRIMMED, Page::PRESERVE_TILT, Page::HOLDER_CLEARANCE, Page::SHAFT_CLEARANCE_SPIN},
         {Page::TILT_4_AXIS}},
        // "4-axis tilt" unchecked: the tilt angle field waits for it, its label and spin do not.
        {Strategy::PARALLEL,
         Page::TILT,
         {Page::TILT_4_AXIS, Page::TILT_ANGLE_LABEL, Page::TILT_ANGLE_SPIN},
         {Page::TILT_ANGLE}},
        {Strategy::PARALLEL,
         Page::IGNORE,
         {},
         {Page::HOLDER_CLEARANCE_LABEL, Page::HOLDER_CLEARANCE, Page::HOLDER_CLEARANCE_SPIN,
          Page::SHAFT_CLEARANCE_LABEL, Page::SHAFT_CLEARANCE, Page::TILT_DEVIATION_LABEL,
          Page::TILT_DEVIATION, Page::FAN_DISTANCE, Page::TILT_4_AXIS}},
        {Strategy::SCALLOP,
         Page::TRIMMING,
         {Page::HOLDER_CLEARANCE_LABEL, Page::HOLDER_CLEARANCE, Page::SHAFT_CLEARANCE_LABEL,
          Page::SHAFT_CLEARANCE},
         {Page::TILT_ANGLE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strategy " << c.strategy << ", mode " << c.mode);
        openHolder(c.strategy, c.mode);
        for (const int32_t id : c.enabled) {
            EXPECT_TRUE(driver.enabled(id)) << id;
        }
        for (const int32_t id : c.disabled) {
            EXPECT_FALSE(driver.enabled(id)) << id;
        }
    }
    // A fresh sheet is needed because the loop ended on scallop. From here the changes are made in
    // the open page, where the table above covers the state right after opening.
    openHolder(Strategy::PARALLEL, Page::TILT);
    // openHolder stores the flag as false, so one click turns it on; the field and the stored flag
    // must both follow without the page being left.
    ASSERT_TRUE(driver.click(Page::TILT_4_AXIS));
    EXPECT_TRUE(driver.enabled(Page::TILT_ANGLE));
    EXPECT_TRUE(working().get<bool>(ParameterID::HOLDER_COLLISION_TILT_4_AXIS_ENABLED));
    ASSERT_TRUE(driver.select(Page::MODE, u"Ignore"));
    EXPECT_EQ(storedMode(), Page::IGNORE);
    EXPECT_FALSE(driver.enabled(Page::HOLDER_CLEARANCE));
}

// A view shows the stored mode it cannot offer as nothing chosen, and
// changes nothing; every control is disabled or read-only.
TEST_F(HolderPropertyPageTest, AReadOnlySheetWritesNothing) {
    // The same start in edit mode would rewrite the stored mode to 0, as the facing row of
    // EachStrategyOffersItsModes shows; here it has to stay at the tilt mode.
    openHolder(Strategy::FACING, Page::TILT, ParametersPropertySheet::MODE_VIEW);
    EXPECT_EQ(storedMode(), Page::TILT);
    for (const int32_t id : {Page::MODE, Page::HOLDER_CLEARANCE_SPIN, Page::PROJECTION_SPIN, Page::NEW_HOLDER,
                             Page::OPEN_LIBRARY, Page::HOLDER_LIST, Page::TILT_4_AXIS}) {
        EXPECT_FALSE(driver.enabled(id)) << id;
    }
    // The text fields are tested for being read-only, the other controls in the loop above for
    // being disabled.
    EXPECT_TRUE(driver.readOnly(Page::PROJECTION));
    EXPECT_TRUE(driver.readOnly(Page::ASSEMBLY_NAME));
}

// With limits of 20 and 60, the entries 15 and 61 are refused and the stickout stays at its
// starting 50, while 40 lies between them and is stored.
TEST_F(HolderPropertyPageTest, TheProjectionStaysBetweenShoulderAndBody) {
    struct Case {
        const char* locale;
        std::u16string entry;
        double stored;
    };
    const Case cases[] = {
        {"C", u"15", 50},          {"C", u"61", 50},          {"C", u"40", 40},
        {"de_DE.utf8", u"40", 40}, {"de_DE.utf8", u"61", 50},
    };
    for (const Case& c : cases) {
        // Narrowing each char16_t to char loses nothing here, because the entries consist of
        // digits.
        SCOPED_TRACE(testing::Message() << c.locale << " " << std::string(c.entry.begin(), c.entry.end()));
        const qortest::ScopedCLocale scoped(c.locale);
        // A locale that could not be set ends the test, since the checks below would otherwise run
        // under the wrong one.
        ASSERT_TRUE(scoped.ok());
        openHolder(Strategy::PARALLEL, Page::TILT);
        ui::InteractionScript script;
        // A refused entry raises a message box, so its OK must be scripted before enter() is
        // called. The accepted entry 40 gets no answer because none is expected.
        if (c.stored != 40) {
            script.answer(ui::IDOK);
        }
        enter(Page::PROJECTION, c.entry);
        EXPECT_EQ(working().tool.getStickout(), c.stored);
    }
    // Written with a point and at full precision under every locale.
    const qortest::ScopedCLocale german("de_DE.utf8");
    ASSERT_TRUE(german.ok());
    // Both numbers are exact in binary, so their decimal text needs no rounding. Formatting that
    // followed the German locale would give "20,25" here.
    EXPECT_EQ(Page::projectionConstraint(20.25, 60.125), u"value >= 20.25 && value <= 60.125");
}

// Leaving the page with a changed projection hands it over; a tool that
// other operations share asks first, and "Create" gives the operation a new
// tool, leaving the others on theirs.
TEST_F(HolderPropertyPageTest, LeavingThePageHandsOverTheTool) {
    struct Case {
        const char* what;
        bool shared;
        std::u16string projection;
        // Empty when no dialog may appear; otherwise the answer given to the tool dialog.
        std::optional<intptr_t> question;
        bool newSlot;
    };
    // A question takes both a shared tool and a changed projection: "alone" changes 50 to 40 but
    // shares nothing, and "unchanged" shares the tool but enters the 50 that is already there.
    const Case cases[] = {
        {"alone", false, u"40", std::nullopt, false},
        {"unchanged", true, u"50", std::nullopt, false},
        {"shared, create", true, u"40", UpdateToolDialog::CREATE, true},
        {"shared, cancel", true, u"40", UpdateToolDialog::CANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own host state, so operations and tools created in one round cannot
        // make a tool look shared in the next.
        mastercam::control::HostScope fresh;
        addHostMill();
        MasterCam::beginSession();
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        // The tool's data and its slot are separate members of the set, so both have to be filled
        // in for the sheet to connect this tool with slot 1.
        set.tool = Tool::getToolFromSlot(1);
        set.tool.shoulderLength = 20;
        set.tool.bodyLength = 60;
        set.tool.stickout = 50;
        set.toolSlot = 1;
        uint32_t other = 0;
        if (c.shared) {
            // A second operation on slot 1 is what makes the tool shared. The slot is set on a
            // local object, and flush then writes it to the host.
            other = MasterCam::Operation::create();
            mastercam::Operation using1(other);
            using1.setToolSlot(1);
            ASSERT_TRUE(MasterCam::flush(using1));
        }
        open(set, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"holder");
        enter(Page::PROJECTION, c.projection);
        // Cleared after the entry and before the page is left, so the journal holds just what the
        // page change brings up.
        ui::clearInteractionJournal();
        ui::InteractionScript script;
        if (c.question) {
            script.answer(*c.question, UpdateToolDialog::TEMPLATE_NAME);
        }
        // Selecting another page is what triggers the hand-over; pump() then lets pending messages
        // run before the results are read.
        sheet->selectPage(u"operation");
        driver.pump();
        // The two checks complement each other: nothing remaining proves that the expected dialog
        // did appear, and an empty unscripted list proves that no other one did.
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_TRUE(ui::unscriptedInteractions().empty());
        EXPECT_EQ(working().toolSlot != 1, c.newSlot);
        // Cancelling keeps slot 1 but does not undo the entry: the working tool still has a
        // stickout of 40.
        EXPECT_EQ(working().tool.getStickout(), c.projection == u"40" ? 40 : 50);
        if (c.shared) {
            EXPECT_EQ(mastercam::Operation(other).getToolSlot(), 1);
        }
        // The sheet belongs to the fixture and would outlive this round; it is closed here while
        // the round's host state still exists.
        sheet.reset();
    }
}

TEST_F(HolderPropertyPageTest, ThePagePaintsInBothModes) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "sheet-pictures";
    std::filesystem::create_directories(folder);
    for (const int32_t mode : {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
        openHolder(Strategy::POCKET, Page::TILT, mode);
        // Separate names keep the second round from overwriting the picture of the first.
        const std::string name =
            mode == ParametersPropertySheet::MODE_EDIT ? "holder.png" : "holder-view.png";
        EXPECT_EQ(driver.savePicture((folder / name).string()), "");
        // This driver is bound to the page's own window, so the check covers the page and not the
        // whole sheet.
        EXPECT_EQ(ui::UiDriver(page().m_hWnd).unreachableControls(), std::vector<std::u16string>{});
        EXPECT_EQ(driver.hover(Page::MODE), u"Control type for holder avoidance.");
        EXPECT_NE(page().getPreview().m_hWnd, nullptr);
    }
}

// Choosing the holder the tool already has changes nothing in the host, and
// a shared tool asks nothing.
TEST_F(HolderPropertyPageTest, ChoosingTheToolsOwnHolderHandsNothingOver) {
    mastercam::control::HostScope fresh;
    addHostMill();
    std::shared_ptr<tl::TlAssembly> assembly;
    ASSERT_TRUE(tl::GetToolSystem().GetAssemblyBySlot(1, assembly));
    auto main = std::make_shared<tl::TlHolder>();
    main->SetName(u"own");
    main->AddSegment(30, 30, 40);
    assembly->SetMainHolder(main);
    // Writes the changed assembly back to the host. This is the very call that must not turn up
    // again once the page is left.
    ASSERT_TRUE(tl::GetToolSystem().UpdateAssembly(*assembly, 0));
    HolderSpecification own;
    // Read before the sheet opens, as the reference for the id compared at the end.
    ASSERT_TRUE(Tool::getHolder(1, own));
    MasterCam::beginSession();
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    set.tool = Tool::getToolFromSlot(1);
    set.toolSlot = 1;
    const uint32_t other = MasterCam::Operation::create();
    mastercam::Operation using1(other);
    using1.setToolSlot(1);
    ASSERT_TRUE(MasterCam::flush(using1));
    open(set, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"holder");
    // The tool's holder follows the default holder.
    ASSERT_GE(driver.items(Page::HOLDER_LIST).size(), 2u);
    EXPECT_EQ(driver.items(Page::HOLDER_LIST)[1], u"own");
    ASSERT_TRUE(driver.select(Page::HOLDER_LIST, 1));
    // The sheet counts the choice as a modification although the holder is the same, so this flag
    // alone does not lead to a hand-over.
    EXPECT_TRUE(sheet->isHolderModified());
    ui::clearInteractionJournal();
    // Drops the calls recorded so far, among them the test's own UpdateAssembly, which the search
    // below would otherwise find.
    mastercam::control::clearCalls();
    sheet->selectPage(u"operation");
    driver.pump();
    EXPECT_TRUE(ui::unscriptedInteractions().empty());
    EXPECT_EQ(working().toolSlot, 1u);
    for (const std::string& call : mastercam::control::calls()) {
        EXPECT_EQ(call.find("UpdateAssembly"), std::string::npos) << call;
    }
    HolderSpecification present;
    ASSERT_TRUE(Tool::getHolder(1, present));
    EXPECT_EQ(present.getId(), own.getId());
}

// The preview draws the tool with the holder chosen in the list.
TEST_F(HolderPropertyPageTest, ThePreviewShowsTheChosenHolder) {
    mastercam::control::HostScope fresh;
    addHostMill();
    std::shared_ptr<tl::TlAssembly> assembly;
    ASSERT_TRUE(tl::GetToolSystem().GetAssemblyBySlot(1, assembly));
    auto main = std::make_shared<tl::TlHolder>();
    main->SetName(u"own");
    main->AddSegment(30, 30, 40);
    assembly->SetMainHolder(main);
    // The holder has to be in the host's assembly before the sheet opens, because the list is
    // expected to offer it by name.
    ASSERT_TRUE(tl::GetToolSystem().UpdateAssembly(*assembly, 0));
    MasterCam::beginSession();
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    set.tool = Tool::getToolFromSlot(1);
    set.toolSlot = 1;
    open(set, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"holder");
    ASSERT_NE(page().getPreview().m_hWnd, nullptr);
    // The counterpart of WithoutAToolThePreviewIsEmpty: with slot 1 in the set, the preview has a
    // tool to draw.
    EXPECT_FALSE(page().getPreview().noTool);
    ASSERT_TRUE(driver.select(Page::HOLDER_LIST, u"own"));
    EXPECT_FALSE(page().getPreview().geometry.holderSections.empty());
}

// Without a tool the preview shows nothing of the empty tool's record.
TEST_F(HolderPropertyPageTest, WithoutAToolThePreviewIsEmpty) {
    // The set's tool does have lengths (20, 60 and 50), but its slot is 0, and the preview must
    // then report that there is no tool.
    openHolder(Strategy::PARALLEL, Page::IGNORE);
    ASSERT_NE(page().getPreview().m_hWnd, nullptr);
    EXPECT_EQ(working().toolSlot, 0u);
    EXPECT_TRUE(page().getPreview().noTool);
}
