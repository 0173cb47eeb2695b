/*
 * Drives the tool dialog as a user would, through focus, typing, clicks, keys and menus, and
 * checks the tool it edits, the state of its controls and the drawing beside them. Most tests open
 * the dialog modeless with a flat end mill and work on it through a UiDriver. The Enter test runs
 * it modal under an interaction script instead, because the result of DoModal is part of what it
 * checks. Options are shared by all dialogs, so the fixture saves them before each test and
 * restores them afterwards.
 */
#include "qor/ui/tools/ToolDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "TestPaths.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/DrawnCheck.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/Options.h"
#include "qor/opengl/OpenGLWidget.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;

namespace {

// Control ids as the dialog template numbers them. The driver finds the controls by these, so a
// change of ids in the template has to be repeated here.
constexpr int32_t kTaperAngle = 1005;
constexpr int32_t kSectionLength = 1008;
constexpr int32_t kBodyLength = 1009;
constexpr int32_t kSectionDiameter = 1010;
constexpr int32_t kFluteLength = 1011;
constexpr int32_t kShoulderLength = 1013;
constexpr int32_t kCornerRadius = 1014;
constexpr int32_t kDiameter = 1015;
constexpr int32_t kSection = 1045;
constexpr int32_t kType = 1368;
constexpr int32_t kFinishing = 1366;
constexpr int32_t kMinimumDiameter = 1740;

class ToolDialogTest : public ::testing::Test {
protected:
    qortest::TempFolder settings;
    // Holds the options as they were before the test. The tests change some directly, and the
    // dialog itself stores the choices made in the view's menu.
    Options::Values savedOptions;

    void SetUp() override {
        getNativeLocale(u"Built-in");
        savedOptions = Options::options().get();
        ui::clearMessageBoxLog();
        ui::clearInteractionJournal();
    }
    void TearDown() override { Options::options().set(savedOptions); }

    // The lengths are ordered flute 10, shoulder 20, body 25, which is the order the dialog
    // maintains. The length test starts from these numbers.
    static ToolSpecification flatMill() {
        ToolSpecification t;
        t.type = TOOL_FLAT_END_MILL;
        t.diameter = 10;
        t.fluteLength = 10;
        t.shoulderLength = 20;
        t.bodyLength = 25;
        t.shaftDiameter = 10;
        return t;
    }
    // The tool is assigned before the window is created, so that the fields are filled from it. A
    // failed assertion leaves only this helper, and the calling test continues.
    static void open(ToolDialog& dialog, const ToolSpecification& tool) {
        dialog.tool = tool;
        ASSERT_TRUE(dialog.createModeless());
        dialog.ShowWindow(ui::SW_SHOW);
    }
    // What a person does: into the field, a new text, and on to the next field.
    static void enter(ui::UiDriver& driver, int32_t id, std::u16string_view text) {
        ui::setFocus(driver.control(id));
        ui::pumpPending();
        ui::setWindowText(driver.control(id), text);
        driver.leave(id);
    }
    // Looks up the list position by the type's value, since the position in the list need not
    // equal the type number.
    static void chooseType(ToolDialog& dialog, ui::UiDriver& driver, int32_t type) {
        ASSERT_TRUE(driver.select(kType, dialog.typeCombo.indexOfValue(type)));
    }
};

TEST_F(ToolDialogTest, TheTemplateHasEveryBoundControlAndKeepsTheRules) {
    ui::DialogTemplate dialogTemplate;
    ASSERT_TRUE(
        ui::findDialogTemplate(ui::ResourceName(std::u16string(ToolDialog::TEMPLATE_NAME)), dialogTemplate));
    ToolDialog dialog;
    // The bindings are collected without creating a window, so the template can be checked on its
    // own.
    const std::vector<ui::TemplateBinding> bindings = dialog.CollectBindings();
    const std::string_view sorted[] = {"SortedIntComboWidget"};
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // findings.
    EXPECT_EQ(ui::checkDialogTemplate(dialogTemplate, bindings, sorted), std::vector<std::string>{});
}

// Filled in for a tool, every field shows and takes a click at its centre
// (nothing lies over it: no combo box's list, no group box), every label fits
// and the drawing shows the tool; the picture goes to the gallery.
TEST_F(ToolDialogTest, EveryControlShowsAndTakesAClickAtItsCentre) {
    ToolDialog dialog;
    open(dialog, flatMill());
    ui::UiDriver driver(dialog.m_hWnd);
    driver.pump();
    EXPECT_EQ(driver.unreachableControls(), std::vector<std::u16string>{});
    for (const int32_t id : {kDiameter, kBodyLength, kShoulderLength, kFluteLength, kMinimumDiameter}) {
        EXPECT_TRUE(driver.visible(id));
        EXPECT_TRUE(driver.click(id)) << id;
        EXPECT_EQ(ui::getFocus(), driver.control(id));
    }
    EXPECT_TRUE(driver.visible(kCornerRadius));  // shown, though a flat mill's is not to be edited
    EXPECT_TRUE(driver.click(kType)) << ui::getClassName(driver.receivedBy()).size() << " "
                                     << ui::getDlgCtrlId(driver.receivedBy());
    EXPECT_EQ(ui::sendMessage(driver.control(kType), ui::CB_GETDROPPEDSTATE), 1);
    // The click left the list dropped down. It is closed so that it covers nothing when the
    // picture is saved.
    ui::sendMessage(driver.control(kType), ui::CB_SHOWDROPDOWN, 0);
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(ui::overflowingTexts(dialog.m_hWnd), std::vector<std::string>{});
    EXPECT_EQ(ui::blankPictures(dialog.m_hWnd, {OpenGLWidget::WINDOW_CLASS}), std::vector<std::string>{});
    EXPECT_EQ(driver.savePicture((folder / "qor.dialog.tool-flat-end-mill.png").string()), "");
    dialog.DestroyWindow();
}

TEST_F(ToolDialogTest, LengthsFollowEachOtherAndABallsCornerIsHalfItsDiameter) {
    ToolDialog dialog;
    open(dialog, flatMill());
    ui::UiDriver driver(dialog.m_hWnd);

    // A flute of 30 is longer than the shoulder of 20 and the body of 25, so both are raised to
    // 30.
    enter(driver, kFluteLength, u"30");
    EXPECT_EQ(dialog.tool.fluteLength, 30);
    EXPECT_EQ(dialog.tool.shoulderLength, 30);
    EXPECT_EQ(dialog.tool.bodyLength, 30);
    EXPECT_EQ(driver.text(kShoulderLength), u"30");

    // In the other direction a body of 10 pulls the shoulder and the flute down from 30 to 10.
    enter(driver, kBodyLength, u"10");
    EXPECT_EQ(dialog.tool.bodyLength, 10);
    EXPECT_EQ(dialog.tool.shoulderLength, 10);
    EXPECT_EQ(dialog.tool.fluteLength, 10);
    EXPECT_EQ(driver.text(kFluteLength), u"10");

    // A shoulder above the body lifts the body; the flute stays below it.
    enter(driver, kShoulderLength, u"12");
    EXPECT_EQ(dialog.tool.bodyLength, 12);
    EXPECT_EQ(dialog.tool.fluteLength, 10);

    chooseType(dialog, driver, TOOL_BALL_END_MILL);
    EXPECT_EQ(dialog.tool.type, TOOL_BALL_END_MILL);
    // The corner radius follows as 12 / 2 = 6, in the tool as well as in its field, without being
    // typed.
    enter(driver, kDiameter, u"12");
    EXPECT_EQ(dialog.tool.diameter, 12);
    EXPECT_EQ(dialog.tool.cornerRadius, 6);
    EXPECT_EQ(driver.text(kCornerRadius), u"6");

    // Text that is no number stores nothing.
    enter(driver, kDiameter, u"twelve");
    EXPECT_EQ(dialog.tool.diameter, 12);
    dialog.DestroyWindow();
}

TEST_F(ToolDialogTest, TheKindDecidesWhichFieldsTakeValues) {
    ToolDialog dialog;
    ToolSpecification bullNose = flatMill();
    bullNose.type = TOOL_BULL_NOSE_END_MILL;
    bullNose.cornerRadius = 2;
    bullNose.minimumDiameter = 4;
    open(dialog, bullNose);
    ui::UiDriver driver(dialog.m_hWnd);
    EXPECT_TRUE(driver.enabled(kCornerRadius));
    EXPECT_EQ(driver.text(kCornerRadius), u"2");
    EXPECT_TRUE(driver.enabled(kMinimumDiameter));
    EXPECT_EQ(driver.text(kMinimumDiameter), u"4");

    // A drill has no corner radius and no milling capabilities, but the record keeps them.
    chooseType(dialog, driver, TOOL_DRILL);
    EXPECT_FALSE(driver.enabled(kCornerRadius));
    EXPECT_EQ(driver.text(kCornerRadius), u"");
    EXPECT_FALSE(driver.enabled(kMinimumDiameter));
    EXPECT_EQ(driver.text(kMinimumDiameter), u"");
    EXPECT_FALSE(driver.enabled(kFinishing));
    EXPECT_EQ(dialog.tool.cornerRadius, 2);
    EXPECT_EQ(dialog.tool.minimumDiameter, 4);

    // One typed taper angle. The refusal is null when the value is accepted.
    struct Case {
        int32_t type;
        const char16_t* text;
        double stored;  // the taper angle afterwards
        const char16_t* refusal;
    };
    // The limits depend on the type. A chamfer mill takes 0 up to but not including 90, and a
    // drill takes more than 0 up to and including 180, so 90 is refused for the first and stored
    // for the second.
    for (const Case& c : {
             Case{TOOL_CHAMFER_MILL, u"90", 45,
                  u"The value must be greater than or equal to 0 and less than 90."},
             Case{TOOL_DRILL, u"90", 90, nullptr},
             Case{TOOL_DRILL, u"0", 45, u"The value must be greater than 0 and less than or equal to 180."},
         }) {
        // 45 lies inside both ranges, so finding it afterwards shows that a refused value left the
        // angle alone.
        dialog.tool.taperAngle = 45;
        chooseType(dialog, driver, c.type);
        ui::clearMessageBoxLog();
        enter(driver, kTaperAngle, c.text);
        // Copies two characters for the failure text. For the one-digit text the second is the
        // terminating zero, which still belongs to the literal.
        EXPECT_EQ(dialog.tool.taperAngle, c.stored) << c.type << " " << std::string(c.text, c.text + 2);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(ui::messageBoxLog().empty());
        } else {
            ASSERT_EQ(ui::messageBoxLog().size(), 1u);
            EXPECT_EQ(ui::messageBoxLog()[0].text, c.refusal);
            // Leaving the field had moved the focus on; after a refusal it has to be back in the
            // field.
            EXPECT_EQ(ui::getFocus(), driver.control(kTaperAngle));
        }
    }
    dialog.DestroyWindow();
}

TEST_F(ToolDialogTest, HolderSectionsAreMadeMovedAndRemoved) {
    ToolDialog dialog;
    open(dialog, flatMill());
    ui::UiDriver driver(dialog.m_hWnd);
    // Reads the toolbar's state as four flags: up, down, remove, add. The loop relies on the
    // command numbers being consecutive in that order.
    auto buttons = [&] {
        std::vector<bool> enabled;
        for (int32_t command = ToolDialog::MOVE_SECTION_UP; command <= ToolDialog::ADD_SECTION; ++command)
            enabled.push_back(dialog.sectionToolBar.IsButtonEnabled(command));
        return enabled;
    };
    // Presses a toolbar button and handles the messages that follow, so that the tool and the
    // fields are up to date when the test reads them.
    auto press = [&](int32_t command) {
        EXPECT_TRUE(ui::pressToolBarButton(dialog.sectionToolBar.m_hWnd, command)) << command;
        driver.pump();
    };
    using Sections = std::vector<ToolGeometry::Section>;

    EXPECT_EQ(driver.items(kSection), std::vector<std::u16string>{u"none"});
    EXPECT_FALSE(driver.enabled(kSection));
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, false, true}));

    // A length typed into an empty holder makes its first section.
    enter(driver, kSectionLength, u"40");
    // A section is written as length, then diameter, whereas the list shows the diameter first:
    // {40, 30} appears as 30/40.
    EXPECT_EQ(dialog.tool.holderSections, (Sections{{40, 0}}));
    enter(driver, kSectionDiameter, u"30");
    EXPECT_EQ(dialog.tool.holderSections, (Sections{{40, 30}}));
    EXPECT_EQ(driver.items(kSection), std::vector<std::u16string>{u"Section 1 - 30/40"});
    EXPECT_TRUE(driver.enabled(kSection));

    // A new section repeats the active one on top and becomes active.
    press(ToolDialog::ADD_SECTION);
    // The added section starts as a copy, {40, 30}, and becomes {20, 30} here. The next one copies
    // that and becomes {20, 50} through its diameter.
    enter(driver, kSectionLength, u"20");
    press(ToolDialog::ADD_SECTION);
    enter(driver, kSectionDiameter, u"50");
    EXPECT_EQ(dialog.tool.holderSections, (Sections{{40, 30}, {20, 30}, {20, 50}}));
    EXPECT_EQ(dialog.activeSection, 2u);
    // The active section is the top one, so it cannot move up.
    EXPECT_EQ(buttons(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(driver.items(kSection), (std::vector<std::u16string>{u"Section 3 - 50/20", u"Section 2 - 30/20",
                                                                   u"Section 1 - 30/40"}));

    // The list runs from the top down: its last item is the bottom section.
    ASSERT_TRUE(driver.select(kSection, 2));
    EXPECT_EQ(dialog.activeSection, 0u);
    EXPECT_EQ(driver.text(kSectionLength), u"40");
    EXPECT_EQ(buttons(), (std::vector<bool>{true, false, true, true}));

    // The section changes places with its neighbour and stays active, so the active index goes
    // from 0 to 1 and back to 0 with the move down.
    press(ToolDialog::MOVE_SECTION_UP);
    EXPECT_EQ(dialog.tool.holderSections, (Sections{{20, 30}, {40, 30}, {20, 50}}));
    EXPECT_EQ(dialog.activeSection, 1u);
    press(ToolDialog::MOVE_SECTION_DOWN);
    EXPECT_EQ(dialog.tool.holderSections, (Sections{{40, 30}, {20, 30}, {20, 50}}));
    EXPECT_EQ(dialog.activeSection, 0u);

    // Removing the bottom section while it is active leaves the next one active.
    press(ToolDialog::REMOVE_SECTION);
    EXPECT_EQ(dialog.tool.holderSections, (Sections{{20, 30}, {20, 50}}));
    EXPECT_EQ(dialog.activeSection, 0u);
    EXPECT_EQ(driver.text(kSectionLength), u"20");
    press(ToolDialog::REMOVE_SECTION);
    // This removes the last section. With the holder empty, the remove button no longer accepts a
    // press.
    press(ToolDialog::REMOVE_SECTION);
    EXPECT_TRUE(dialog.tool.holderSections.empty());
    EXPECT_FALSE(ui::pressToolBarButton(dialog.sectionToolBar.m_hWnd, ToolDialog::REMOVE_SECTION));
    dialog.DestroyWindow();
}

// The parts of this test build on each other: the choices made in the first dialog's menu are what
// the second dialog starts with.
TEST_F(ToolDialogTest, TheViewMarksTheFocusedZoneAsTheOptionsSay) {
    ToolSpecification tool = flatMill();
    tool.holderSections = {{30, 40}};
    {
        ToolDialog dialog;
        EXPECT_TRUE(dialog.highlight);
        EXPECT_TRUE(dialog.showHolder);
        open(dialog, tool);
        ui::UiDriver driver(dialog.m_hWnd);
        ASSERT_NE(dialog.view.m_hWnd, nullptr);
        EXPECT_FALSE(dialog.view.noTool);
        EXPECT_EQ(dialog.view.geometry.holderSections.size(), 1u);
        ui::setFocus(driver.control(kFluteLength));
        driver.pump();
        EXPECT_EQ(dialog.view.highlightZone, ToolOpenGLWidget::ZONE_FLUTE);
        ui::setFocus(driver.control(kSection));
        driver.pump();
        EXPECT_EQ(dialog.view.highlightZone, ToolOpenGLWidget::ZONE_HOLDER_SECTION);

        // The view's menu switches the marking off and keeps the choice.
        ui::InteractionScript script;
        // The answer is queued before the click is posted, because the menu opens and needs its
        // choice while the pump is running.
        script.chooseMenu(u"High&light");
        ui::postMessage(dialog.view.m_hWnd, ui::WM_RBUTTONUP, 0, 0);
        driver.pump();
        EXPECT_FALSE(dialog.highlight);
        EXPECT_EQ(dialog.view.highlightZone, ToolOpenGLWidget::ZONE_NONE);
        script.chooseMenu(u"Show &Holder");
        ui::postMessage(dialog.view.m_hWnd, ui::WM_RBUTTONUP, 0, 0);
        driver.pump();
        EXPECT_FALSE(dialog.showHolder);
        // Hiding the holder takes the sections out of the drawn geometry only; the edited tool
        // keeps its section.
        EXPECT_TRUE(dialog.view.geometry.holderSections.empty());
        EXPECT_EQ(dialog.tool.holderSections.size(), 1u);
        dialog.DestroyWindow();
    }
    {
        ToolDialog dialog;
        // The choices are already in place before the window is created, so the constructor reads
        // them from the options.
        EXPECT_FALSE(dialog.highlight);
        EXPECT_FALSE(dialog.showHolder);
        open(dialog, tool);
        ui::UiDriver driver(dialog.m_hWnd);
        ui::setFocus(driver.control(kFluteLength));
        driver.pump();
        // The dialog goes on tracking the zone of the focused field while marking is off; only the
        // view is not told to show it.
        EXPECT_EQ(dialog.focusZone, ToolOpenGLWidget::ZONE_FLUTE);
        EXPECT_EQ(dialog.view.highlightZone, ToolOpenGLWidget::ZONE_NONE);
        dialog.DestroyWindow();
    }

    // Without drawing in dialogs there is no view, and editing goes on.
    Options::options().set(&Options::Values::renderToolInDialog, false);
    ToolDialog dialog;
    open(dialog, tool);
    ui::UiDriver driver(dialog.m_hWnd);
    EXPECT_EQ(dialog.view.m_hWnd, nullptr);
    enter(driver, kFluteLength, u"15");
    EXPECT_EQ(dialog.tool.fluteLength, 15);
    dialog.DestroyWindow();
}

// Enter ends the dialog with the typed value stored; a refused value keeps
// the dialog open with the focus in its field; with "enter as tab" it moves on.
TEST_F(ToolDialogTest, EnterEndsTheDialogWithTheFieldStoredOrMovesOn) {
    struct Case {
        bool enterAsTab;
        const char16_t* text;
        bool stays;  // the dialog is open after Enter (and then cancelled)
        double fluteLength;
        bool refused;
    };
    // With 15 and Enter the dialog closes and the flute is 15. With enter as tab the 15 is stored
    // too, but the dialog stays. 2000000 is out of range, so the dialog stays and the flute keeps
    // its 10.
    for (const Case& c : {Case{false, u"15", false, 15, false}, Case{true, u"15", true, 15, false},
                          Case{false, u"2000000", true, 10, true}}) {
        Options::options().set(&Options::Values::enterAsTab, c.enterAsTab);
        ui::clearMessageBoxLog();
        ToolDialog dialog;
        dialog.tool = flatMill();
        ui::InteractionScript script;
        bool stayed = false;
        bool focusInField = false;
        script.act(
            [&](const ui::Interaction& interaction) {
                ui::UiDriver driver(interaction.window);
                ui::setFocus(driver.control(kFluteLength));
                driver.pump();
                ui::setWindowText(driver.control(kFluteLength), c.text);
                driver.key(ui::VK_RETURN);
                // The window is tested first, as Enter may already have destroyed it. A result of
                // 0 or more means that the dialog has ended even if its window still exists.
                stayed = ui::isWindow(interaction.window) && dialog.getResult() < 0;
                focusInField = ui::getFocus() == driver.control(kFluteLength);
                // A dialog that stayed open has to be ended here, or DoModal would not return.
                if (stayed)
                    dialog.EndDialog(ui::IDCANCEL);
            },
            ToolDialog::TEMPLATE_NAME);
        const intptr_t result = dialog.DoModal();
        EXPECT_EQ(stayed, c.stays) << c.enterAsTab;
        // The focus remains in the field only after a refusal; with enter as tab it has moved on.
        EXPECT_EQ(focusInField, c.stays && !c.enterAsTab) << c.enterAsTab;
        EXPECT_EQ(result, c.stays ? ui::IDCANCEL : ui::IDOK);
        // In the enter as tab case the 15 is still there after Cancel: a field writes into
        // dialog.tool at once, and cancelling does not take it back.
        EXPECT_EQ(dialog.tool.fluteLength, c.fluteLength) << c.enterAsTab;
        // The refusal is the field's range message.
        EXPECT_EQ(ui::messageBoxLog().empty(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(ui::messageBoxLog()[0].caption, u"Out of range");
        }
        // A dialog that opened without a script step to answer it fails the case. Other kinds of
        // interaction are let through.
        for (const ui::InteractionRecord& r : ui::unscriptedInteractions()) {
            if (r.kind == "dialog")
                ADD_FAILURE() << std::string(r.name.begin(), r.name.end());
        }
    }
}

TEST_F(ToolDialogTest, FieldsAndButtonsExplainThemselves) {
    ToolDialog dialog;
    open(dialog, flatMill());
    ui::UiDriver driver(dialog.m_hWnd);
    EXPECT_EQ(driver.hover(kDiameter), u"The diameter of the cutter.");
    EXPECT_EQ(driver.hover(1039), u"The diameter of the cutter.");

    // Sends the request that a tooltip control would send to its owner. A null text becomes an
    // empty string, so a control without an explanation can be compared like the others.
    auto ask = [&](uintptr_t id) {
        ui::NotifyToolTipText request;
        request.header.idFrom = id;
        request.header.code = ui::TTN_NEEDTEXT;
        dialog.SendMessage(ui::WM_NOTIFY, id, reinterpret_cast<ui::LParam>(&request));
        return request.text != nullptr ? std::u16string(request.text) : std::u16string();
    };
    EXPECT_EQ(ask(ToolDialog::ADD_SECTION), u"Add new holder section to the top.");
    EXPECT_EQ(ask(1248), u"The maximum radial (in tool xy-plane) step in percentage.");
    EXPECT_EQ(ask(1246), u"");
    EXPECT_EQ(driver.text(1247), u"Maximum radial step (%)");

    // The option is read when a text is asked for, so the dialog that is already open stops
    // explaining its buttons.
    Options::options().set(&Options::Values::showToolTips, false);
    EXPECT_EQ(ask(ToolDialog::ADD_SECTION), u"");
    dialog.DestroyWindow();
}

}  // namespace
