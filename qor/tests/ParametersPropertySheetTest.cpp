// The parameters sheet: its tabs per strategy and mode, the buttons and texts
// of its three modes, the defaults it resets to, the setup sheet of F11, and
// the modeless sheets of the registry with their generation progress.

#include "qor/ui/sheet/ParametersPropertySheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/gdi/Gdi.h"
#include "qor/ApplicationContext.h"
#include "qor/OperationDisplayText.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/document/DefaultParameters.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/Tool.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/ParameterComparison.h"
#include "qor/regeneration/background/RegenerationSheets.h"
#include "qor/regeneration/background/Session.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/manager/GenerationPropertyPage.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/sheet/PageDefaults.h"
#include "qor/ui/sheet/PageSet.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/SheetProgress.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/ToolSystem.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace ui = platform::ui;

namespace {

// Stands in for a running regeneration and only counts the calls it gets, so a test can tell how
// often the sheet's timer refreshed it and whether an abort went through.
class CountingSession final : public Session {
public:
    void refresh() override { ++refreshes; }
    void abort() override { ++aborts; }
    int refreshes = 0;
    int aborts = 0;
};

// Runs the sheet in its two ways: modally through `runEdit`, or modeless through the registry of
// open sheets that `openParametersSheetForId` fills. The helpers below look controls up by id in
// whichever window a test holds.
class ParametersPropertySheetTest : public SheetPageTest {
protected:
    static const Document* document() { return ApplicationContext::getInstance()->getDocument(); }

    // Stores an operation whose set has the strategy's own values and gives back the id by which
    // sheets are opened and found.
    uint32_t addStrategy(Strategy::Type strategy) {
        return addStored(Parameters(strategy, UNIT_MILLIMETERS));
    }

    // A 10 mm flat end mill in the slot.
    static void addTool(int32_t slot) {
        mastercam::tp_tool record;
        // Clears the host's record byte by byte, so each field not set below is zero. The cast to
        // `void*` tells the compiler that overwriting the raw bytes is intended.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.slot = slot;
        record.tool_no = slot;
        // The two tens have nothing to do with each other: this one is the type code, the next one
        // the diameter.
        record.type = 10;
        record.dia = 10;
        // A failed assertion leaves only this helper and the calling test runs on, so its later
        // checks would then fail for want of a tool.
        ASSERT_TRUE(control::setTool(record));
    }

    // Runs the edit sheet of the set; `act` sees it open, then it is cancelled.
    static intptr_t runEdit(ParametersPropertySheet& sheet,
                            const std::function<void(ui::WindowHandle)>& act) {
        // The script has to exist before `DoModal`, which does not return while the sheet is open.
        // Each caller's `act` finishes by clicking IDCANCEL, and that is what ends the call.
        ui::InteractionScript script;
        script.act([&](const ui::Interaction& shown) { act(shown.window); },
                   ParametersPropertySheet::INTERACTION_NAME);
        return sheet.DoModal();
    }

    static std::u16string text(ui::WindowHandle window, int32_t id) {
        return ui::getWindowText(ui::getDlgItem(window, id));
    }
    // A control that does not exist counts as not visible, so a false result covers both a hidden
    // button and one that was never made.
    static bool visible(ui::WindowHandle window, int32_t id) {
        const ui::WindowHandle item = ui::getDlgItem(window, id);
        return item != nullptr && ui::isWindowVisible(item);
    }
    // As with `visible`, a missing control gives false.
    static bool enabled(ui::WindowHandle window, int32_t id) {
        const ui::WindowHandle item = ui::getDlgItem(window, id);
        return item != nullptr && ui::isWindowEnabled(item);
    }
};

}  // namespace

TEST_F(ParametersPropertySheetTest, TabsSectionKeysAndCommandIdsFollowTheStrategy) {
    struct Case {
        Strategy::Type strategy;
        std::vector<std::u16string> titles;
        std::vector<int32_t> ids;
        // The class under which the sheet must hold a page for this strategy; it varies although
        // the tab is titled Linking in all cases.
        PageClass linking;
    };
    // Section keys are not the tab titles in lower case: the Linking tab has the key `surface` and
    // the Drilling tab `strategy`. Code that asks for a page has to use the key.
    const std::vector<std::u16string> keysOfDrilling{u"tool",     u"holder",   u"surface",
                                                     u"strategy", u"cycle",    u"rest material",
                                                     u"geometry", u"toolpath", u"operation"};
    // A command id belongs to the kind of page, not to its position. Geometry is 17016 in each
    // row, though it is the seventh tab for drilling, the fifth for morph and the fourth for the
    // 2D contour. Left-out pages leave gaps in the numbers.
    const Case cases[] = {
        {Strategy::DRILLING,
         {u"Tool", u"Holder", u"Linking", u"Drilling", u"Cycle", u"Rest material", u"Geometry", u"Toolpath",
          u"Operation"},
         {17010, 17011, 17012, 17013, 17014, 17015, 17016, 17018, 17019},
         PageClass::SURFACE},
        // Curve-based: the 2D geometry, no fillet and no rest material.
        {Strategy::MORPH,
         {u"Tool", u"Holder", u"Linking", u"Milling", u"Geometry", u"Toolpath", u"Operation"},
         {17010, 17011, 17012, 17013, 17016, 17018, 17019},
         PageClass::FACING_SURFACE},
        {Strategy::PARALLEL,
         {u"Tool", u"Holder", u"Linking", u"Milling", u"Rest material", u"Geometry", u"Fillets", u"Toolpath",
          u"Operation"},
         {17010, 17011, 17012, 17013, 17015, 17016, 17017, 17018, 17019},
         PageClass::PARALLEL_SURFACE},
        {Strategy::SWARF,
         {u"Tool", u"Holder", u"Linking", u"Milling", u"Geometry", u"Toolpath", u"Operation"},
         {17010, 17011, 17012, 17013, 17016, 17018, 17019},
         PageClass::SWARF_SURFACE},
        // A strategy the table does not name: no strategy and no rest-material page.
        {Strategy::CONTOUR_2D,
         {u"Tool", u"Holder", u"Linking", u"Geometry", u"Toolpath", u"Operation"},
         {17010, 17011, 17012, 17016, 17018, 17019},
         PageClass::SURFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        const uint32_t id = addStrategy(c.strategy);
        ParametersPropertySheet sheet(document(), mastercam::Operation(id),
                                      Parameters(c.strategy, UNIT_MILLIMETERS),
                                      ParametersPropertySheet::MODE_VIEW, true);
        // `prepare` comes before `Create`, and the titles and ids are read after both, once the
        // window exists.
        sheet.prepare();
        ASSERT_TRUE(sheet.Create());
        EXPECT_EQ(ui::UiDriver(sheet.m_hWnd).tabTitles(), c.titles);
        std::vector<int32_t> ids;
        for (int32_t tab = 0; tab < static_cast<int32_t>(c.titles.size()); ++tab) {
            ids.push_back(sheet.getPageCommandId(tab));
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_NE(sheet.getPage(c.linking), nullptr);
        if (c.strategy == Strategy::DRILLING) {
            EXPECT_EQ(sheet.getSectionKeys(), keysOfDrilling);
        }
        // A sheet opened for viewing has no generation page; generation mode is where the tests
        // find one.
        EXPECT_EQ(sheet.getPage(PageClass::GENERATION), nullptr);
    }
}

TEST_F(ParametersPropertySheetTest, TheStartPageIsTheLastMatchingSectionElseTheFirst) {
    const uint32_t id = addStrategy(Strategy::DRILLING);
    const Parameters set(Strategy::DRILLING, UNIT_MILLIMETERS);
    // The middle case names no existing section and falls back to the first tab, `tool`. The other
    // two show that a known key is honoured, up to the last tab.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"strategy", u"strategy"}, {u"no such page", u"tool"}, {u"operation", u"operation"}};
    for (const auto& [asked, shown] : cases) {
        ParametersPropertySheet sheet(document(), mastercam::Operation(id), set,
                                      ParametersPropertySheet::MODE_VIEW, true);
        // The start page is chosen by section key and before the window is made, so the sheet
        // opens on it without a visible change of tab.
        sheet.setDialogPageName(asked);
        sheet.prepare();
        ASSERT_TRUE(sheet.Create());
        EXPECT_EQ(sheet.getActivePageKey(), shown);
    }
}

TEST_F(ParametersPropertySheetTest, TheEditSheetOffersAcceptOnlyWithAHostToolAndResetAfterATabChange) {
    // Only slot 1 gets a tool. Slot 7 stays empty, and the second pass of the loop shows what the
    // sheet does with a slot the host knows nothing about.
    addTool(1);
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    for (const uint32_t slot : {1u, 7u}) {
        SCOPED_TRACE(slot);
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        set.toolSlot = slot;
        // The operation's tool as the host has it; the tool page accepts only a usable type.
        set.tool = Tool::getToolFromSlot(slot);
        ParametersPropertySheet sheet(document(), mastercam::Operation(id), set,
                                      ParametersPropertySheet::MODE_EDIT, false);
        sheet.setShowGenerationButton(true);
        sheet.prepare();
        const intptr_t result = runEdit(sheet, [&](ui::WindowHandle window) {
            // Without a tool in the host, neither accepting nor generating may be offered, while
            // the texts, the reset button and the change of tabs work the same in both passes.
            EXPECT_EQ(enabled(window, ui::IDOK), slot == 1);
            EXPECT_EQ(enabled(window, ParametersPropertySheet::GENERATE), slot == 1);
            EXPECT_EQ(text(window, ui::IDOK), u"Accept");
            EXPECT_EQ(text(window, ui::IDCANCEL), u"Cancel");
            EXPECT_TRUE(visible(window, ParametersPropertySheet::RESET));
            EXPECT_TRUE(visible(window, ParametersPropertySheet::GENERATE_TOOLPATH));
            EXPECT_EQ(ui::getWindowText(window), u"1 - Parallel finishing strategy");
            // The product's logo is the window's icon.
            EXPECT_NE(ui::sendMessage(window, ui::WM_GETICON, ui::ICON_SMALL, 0), 0);
            // Disabled by hand, so that finding it enabled after the change of tab can only be the
            // work of that change.
            ui::enableWindow(ui::getDlgItem(window, ParametersPropertySheet::RESET), false);
            ui::UiDriver driver(window);
            // Ctrl+Page Down moves one tab to the right, from `tool` to `holder`.
            driver.key(ui::VK_NEXT, ui::kControl);
            EXPECT_EQ(sheet.getActivePageKey(), u"holder");
            EXPECT_TRUE(enabled(window, ParametersPropertySheet::RESET));
            EXPECT_TRUE(driver.click(ui::IDCANCEL));
        });
        EXPECT_EQ(result, ParametersPropertySheet::RESULT_CANCEL);
        // Run again, the sheet opens on the tab shown last.
        EXPECT_EQ(sheet.getActivePageKey(), u"holder");
    }
}

TEST_F(ParametersPropertySheetTest, TabsTooLongForTheRowScrollAndTakeTheVersionLabelsRoom) {
    addTool(1);
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    set.toolSlot = 1;
    set.tool = Tool::getToolFromSlot(1);
    ParametersPropertySheet sheet(document(), mastercam::Operation(id), set,
                                  ParametersPropertySheet::MODE_EDIT, false);
    sheet.prepare();
    Locale* native = getCurrentLocale();
    // The long titles go into a copy, so the locale the other tests use keeps its texts.
    Locale* wordy = copyLocale(u"Long tab titles test", native);
    // Messages are looked up by their English text. Seven of the nine tabs of a parallel finishing
    // sheet are renamed; Rest material and Fillets keep their short titles, and the row is too
    // long all the same.
    for (const char* title : {"Tool", "Holder", "Linking", "Milling", "Geometry", "Toolpath", "Operation"}) {
        wordy->setMessage(findMessageId(title), u"Sehr ausf\u00fchrliche Registerkarte");
    }
    runEdit(sheet, [&](ui::WindowHandle window) {
        const ui::WindowHandle tabs = sheet.GetTabControl();
        const auto count = static_cast<int32_t>(ui::sendMessage(tabs, ui::TCM_GETITEMCOUNT));
        ui::Rect back;
        ui::Rect forward;
        // In English the row fits and the label stands after its last tab.
        EXPECT_FALSE(ui::getTabScrollArrows(tabs, back, forward));
        ASSERT_TRUE(visible(window, ParametersPropertySheet::NEW_VERSION));
        ui::Rect last;
        ui::sendMessage(tabs, ui::TCM_GETITEMRECT, static_cast<ui::WParam>(count - 1),
                        reinterpret_cast<ui::LParam>(&last));
        // The tab's rectangle is relative to the tab control and the label's is in screen
        // coordinates, so the corner is converted before the two are compared.
        ui::Point corner{last.right, last.top};
        ui::clientToScreen(tabs, corner);
        ui::Rect label;
        ui::getWindowRect(ui::getDlgItem(window, ParametersPropertySheet::NEW_VERSION), label);
        EXPECT_GE(label.left, corner.x);

        // Titles too long for the row: its arrows, no label, and every tab a click away.
        setCurrentLocale(wordy);
        // The open sheet shows the new locale's titles once `applyTexts` has run, which is also
        // when the row is measured against the longer titles.
        sheet.applyTexts();
        EXPECT_TRUE(ui::getTabScrollArrows(tabs, back, forward));
        EXPECT_FALSE(visible(window, ParametersPropertySheet::NEW_VERSION));
        ui::UiDriver driver(window);
        // The last tab first and then the first one, so the row has to scroll to its far end and
        // all the way back.
        for (const int32_t tab : {count - 1, 0}) {
            ASSERT_TRUE(driver.clickTab(tab)) << tab;
            EXPECT_EQ(sheet.GetActiveIndex(), tab);
            // The tip over each tab in view is that tab's, however far the row is scrolled.
            for (int32_t shown = 0; shown < count; ++shown) {
                ui::Rect r;
                ui::sendMessage(tabs, ui::TCM_GETITEMRECT, static_cast<ui::WParam>(shown),
                                reinterpret_cast<ui::LParam>(&r));
                // Only tabs wholly in view are hovered. One scrolled off to the left has a
                // negative left edge, and one reaching past the left edge of the first arrow is
                // covered by the arrows.
                if (r.left >= 0 && r.right <= back.left) {
                    EXPECT_EQ(driver.hoverTab(shown), getTabToolTip(sheet.getPageCommandId(shown)))
                        << "tab " << shown << " with tab " << tab << " chosen";
                }
            }
        }
        setCurrentLocale(native);
        sheet.applyTexts();
        EXPECT_FALSE(ui::getTabScrollArrows(tabs, back, forward));
        EXPECT_TRUE(visible(window, ParametersPropertySheet::NEW_VERSION));
        EXPECT_TRUE(driver.click(ui::IDCANCEL));
    });
    // A failed assertion inside the lambda leaves the lambda alone and skips the restore there, so
    // the locale is put back here as well for the tests that follow.
    setCurrentLocale(native);
}

TEST_F(ParametersPropertySheetTest, ViewModeIsReadOnlyButStillViewsOtherOperations) {
    const uint32_t first = addStrategy(Strategy::PARALLEL);
    const uint32_t second = addStrategy(Strategy::SCALLOP);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    // Opened through the registry, which owns the sheet from then on; the test only looks it up by
    // the operation's id.
    ASSERT_TRUE(openParametersSheetForId(first, &set, ParametersPropertySheet::MODE_VIEW, u"geometry"));
    ParametersPropertySheet* sheet = findParametersSheet(first);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isReadOnly());
    EXPECT_FALSE(visible(sheet->m_hWnd, ui::IDOK));
    EXPECT_EQ(text(sheet->m_hWnd, ui::IDCANCEL), u"Close");
    EXPECT_FALSE(visible(sheet->m_hWnd, ParametersPropertySheet::RESET));

    // Every item of the defaults menu is grayed; the other operation opens
    // for viewing on the same section.
    ParametersPropertyPage* page = sheet->getPage(PageClass::GEOMETRY);
    ASSERT_NE(page, nullptr);
    ui::InteractionScript script;
    // Scripted before the menu appears, because `showDefaultsMenu` returns only after an item was
    // chosen. The path is the submenu's text, a slash and the other operation's display name.
    script.chooseMenu(u"&View operation/" + getOperationDisplayNameById(second));
    page->showDefaultsMenu();
    bool anyEnabled = false;
    // Looks at the menu as it was last shown. Separators cannot be chosen, so they are left out of
    // the count, and one enabled entry in either submenu is enough to fail.
    for (const ui::MenuItemView& item : ui::lastTrackedMenu()) {
        if (item.text == u"&Defaults" || item.text == u"&Reset") {
            for (const ui::MenuItemView& sub : item.children) {
                anyEnabled = anyEnabled || (!sub.separator && !sub.grayed);
            }
        }
    }
    EXPECT_FALSE(anyEnabled);
    ParametersPropertySheet* other = findParametersSheet(second);
    ASSERT_NE(other, nullptr);
    // The second sheet takes both its section and its mode from the sheet whose menu was used.
    EXPECT_EQ(other->getActivePageKey(), u"geometry");
    EXPECT_EQ(other->getMode(), ParametersPropertySheet::MODE_VIEW);

    // Closed by the user, the entry stays until the next open makes a new sheet.
    ui::UiDriver(other->m_hWnd).click(ui::IDCANCEL);
    // Closing destroys the window but not the sheet object, which is why `other` can still be
    // asked here.
    EXPECT_FALSE(other->hasWindow());
    ASSERT_TRUE(openParametersSheetForId(second, &set, ParametersPropertySheet::MODE_VIEW, {}));
    // Looked up again instead of reusing `other`: reopening puts a new sheet in the registry in
    // place of the closed one.
    EXPECT_TRUE(findParametersSheet(second)->hasWindow());
    closeAllParametersSheets();
    EXPECT_TRUE(Global::operationDialogs.empty());
}

TEST_F(ParametersPropertySheetTest, AllToDefaultAndAllToBuiltInDifferOnlyByTheCommentWithoutStoredDefaults) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    Parameters edited(Strategy::PARALLEL, UNIT_MILLIMETERS);
    // Three edits with different fates: the tolerance has to go back to its default, while the
    // title and the tool slot belong to the operation and have to survive both resets.
    edited.set(ParameterID::TOLERANCE, 0.5);
    edited.title = u"Mine";
    edited.toolSlot = 4;
    // A pointer to member lets both resets run through identical steps. Neither `prepare` nor
    // `Create` is called, so the reset works on the sheet's set alone and needs no window.
    const auto resetWith = [&](void (ParametersPropertySheet::*reset)()) {
        ParametersPropertySheet sheet(document(), mastercam::Operation(id), edited,
                                      ParametersPropertySheet::MODE_VIEW, true);
        (sheet.*reset)();
        Parameters out;
        sheet.getParameters(out);
        return out;
    };
    Parameters toDefault = resetWith(&ParametersPropertySheet::resetAllToDefaults);
    Parameters toBuiltIn = resetWith(&ParametersPropertySheet::resetAllToBuiltIn);
    EXPECT_EQ(toDefault.comment, u"QOR");
    EXPECT_NE(toBuiltIn.comment, u"QOR");
    EXPECT_NE(toDefault.get<double>(ParameterID::TOLERANCE), 0.5);
    for (const Parameters* reset : {&toDefault, &toBuiltIn}) {
        EXPECT_EQ(reset->title, u"Mine");  // kept, as are the tool and its slot
        EXPECT_EQ(reset->toolSlot, 4u);
    }
    // The comment is the one difference expected, so it is evened out before the sets are
    // compared.
    toBuiltIn.comment = toDefault.comment;
    // Runs before the creation times are matched, so equality here must not depend on them. The
    // entry-by-entry comparison below is stricter and needs the times made equal first.
    EXPECT_EQ(compareParameters(toDefault, toBuiltIn), PARAMETERS_EQUAL);
    // Each set is stamped with the time it was made.
    toBuiltIn.set(ParameterID::CREATION_TIME, toDefault.get<int32_t>(ParameterID::CREATION_TIME));
    EXPECT_EQ(static_cast<const ParameterContainer&>(toDefault).getEntries(),
              static_cast<const ParameterContainer&>(toBuiltIn).getEntries());
}

TEST_F(ParametersPropertySheetTest, ResetOnTheCycleTabResetsTheDrillingStrategyGroupAlone) {
    const uint32_t id = addStrategy(Strategy::DRILLING);
    ParametersPropertySheet sheet(document(), mastercam::Operation(id),
                                  Parameters(Strategy::DRILLING, UNIT_MILLIMETERS),
                                  ParametersPropertySheet::MODE_EDIT, false);
    sheet.prepare();
    // A reference to the set the sheet itself works on: changes made through it are what the reset
    // finds.
    Parameters& working = sheet.getWorkingSet();
    const Parameters before = working;
    // The group that should be reset. Parameters outside it must keep the altered values given to
    // them below.
    const ParameterContainer strategyGroup = getStrategyDefaults(Strategy::DRILLING, UNIT_MILLIMETERS);
    ASSERT_FALSE(strategyGroup.empty());
    // Compares the four kinds of value side by side, whichever of them the parameter really uses.
    const auto same = [](const Parameter& a, const Parameter& b) {
        return a.realValue == b.realValue && a.integerValue == b.integerValue && a.flag == b.flag &&
               a.text == b.text;
    };
    // Walks over the copy while replacing entries in the working set, so the loop is not disturbed
    // by its own changes. All four kinds of value are altered because the loop does not know which
    // one counts. The strategy itself is spared, since it decides which defaults apply.
    for (const auto& [parameter, value] : static_cast<const ParameterContainer&>(before)) {
        if (parameter != ParameterID::STRATEGY) {
            Parameter changed = value;
            changed.realValue += 1;
            changed.integerValue += 1;
            changed.flag = !changed.flag;
            changed.text += u"x";
            working.replace(parameter, changed);
        }
    }
    sheet.selectPage(u"cycle");
    sheet.resetActivePage();
    for (const auto& [parameter, value] : static_cast<const ParameterContainer&>(before)) {
        if (parameter != ParameterID::STRATEGY) {
            // Checks both directions at once. A parameter in the group must be back at its first
            // value, and one outside it must still differ, so resetting too much fails just as
            // resetting too little does.
            EXPECT_EQ(same(working.getEntries().at(parameter), value), strategyGroup.contains(parameter))
                << static_cast<int>(parameter);
        }
    }
}

TEST_F(ParametersPropertySheetTest, AGenerationSheetAsksBeforeAbortingAndClosesOnceFinished) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_GENERATION, u"tool"));
    ParametersPropertySheet* sheet = findParametersSheet(id);
    ASSERT_NE(sheet, nullptr);
    CountingSession session;
    // Only the address is handed over, so the session has to live for as long as the sheet may
    // call it. Here the sheet is closed before the test ends.
    sheet->getProgress().setSession(&session);
    const ui::WindowHandle window = sheet->m_hWnd;
    EXPECT_EQ(sheet->getActivePageKey(), u"generation");  // whatever page was asked for
    EXPECT_FALSE(visible(window, ui::IDOK));
    EXPECT_EQ(text(window, ui::IDCANCEL), u"Abort");
    EXPECT_FALSE(visible(window, ParametersPropertySheet::NEW_VERSION));

    // The refresh timer drives the session every 500 ms.
    const int refreshed = session.refreshes;
    ui::advance(1000);
    EXPECT_EQ(session.refreshes, refreshed + 2);

    ui::UiDriver driver(window);
    // Each pair holds an answer and the total number of aborts after it. No has to come first,
    // because Yes disables the button and there would be nothing left to click.
    const std::pair<intptr_t, int> answers[] = {{ui::IDNO, 0}, {ui::IDYES, 1}};
    for (const auto& [answer, aborts] : answers) {
        // The answer is set up before the click, since the click does not return until the
        // question has been answered.
        ui::InteractionScript script;
        script.answer(answer);
        driver.click(ui::IDCANCEL);
        EXPECT_EQ(session.aborts, aborts);
        EXPECT_EQ(enabled(window, ui::IDCANCEL), aborts == 0);
    }
    // An assertion and not an expectation, because `back()` on an empty log would be undefined.
    ASSERT_FALSE(ui::messageBoxLog().empty());
    EXPECT_EQ(ui::messageBoxLog().back().caption, u"Abort");
    EXPECT_EQ(ui::messageBoxLog().back().text, u"Do you really want to abort the regeneration?");

    // Finished: "&Close", found by its character, closes it for good.
    sheet->getProgress().postCommand(GenerationDisplay::GENERATION_FINISHED);
    driver.pump();
    EXPECT_TRUE(sheet->getProgress().isFinished());
    EXPECT_TRUE(enabled(window, ui::IDCANCEL));
    EXPECT_EQ(text(window, ui::IDCANCEL), u"&Close");
    ui::setFocus(ui::getDlgItem(window, ui::IDCANCEL));
    driver.alt(u'c');
    EXPECT_TRUE(sheet->isClosed());
    EXPECT_FALSE(sheet->hasWindow());
    // Closing must stop the refresh timer too. Two more periods pass without a call, so the
    // session is no longer touched once the sheet is gone.
    const int closedAt = session.refreshes;
    ui::advance(1000);
    EXPECT_EQ(session.refreshes, closedAt);
}

TEST_F(ParametersPropertySheetTest, ProgressAndMessagesReachTheGenerationPage) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_GENERATION, {}));
    ParametersPropertySheet* sheet = findParametersSheet(id);
    GenerationPropertyPage* page = sheet->getGenerationPage();
    ASSERT_NE(page, nullptr);
    const ui::WindowHandle pageWindow = page->m_hWnd;
    // The fraction is shown twice with different precision: the text keeps one decimal, 25.6 %,
    // and the bar takes the whole number, 25.
    sheet->getProgress().setTaskProgress(u"Roughing", 0.256);
    EXPECT_EQ(text(pageWindow, GenerationPropertyPage::TASK), u"Roughing (25.6%)");
    EXPECT_EQ(
        ui::sendMessage(ui::getDlgItem(pageWindow, GenerationPropertyPage::TASK_PROGRESS), ui::PBM_GETPOS),
        25);
    sheet->getProgress().setTask(u"Roughing");  // the stored task: nothing changes
    EXPECT_EQ(text(pageWindow, GenerationPropertyPage::TASK), u"Roughing (25.6%)");
    // Command 5 needs exactly four arguments; commands 7 to 11 are the messages.
    sheet->getProgress().invoke(SheetProgress::PROCESSOR_STATUS, {4u, 2u, 2u});
    EXPECT_EQ(page->getState(), GenerationPropertyPage::STARTING);
    // Complete with its fourth argument, the same command is carried out. The usage of 1.7 would
    // be 170 %, so the bar stops at its full 100.
    sheet->getProgress().invoke(SheetProgress::PROCESSOR_STATUS, {4u, 2u, 2u, 1.7});
    EXPECT_EQ(page->getState(), GenerationPropertyPage::RUNNING);
    EXPECT_EQ(
        ui::sendMessage(ui::getDlgItem(pageWindow, GenerationPropertyPage::PROCESSOR_USAGE), ui::PBM_GETPOS),
        100);
    // Text and kind travel separately: the page puts the prefix, such as "Error: ", in front and
    // ends each message with a line break.
    sheet->getProgress().invoke(SheetProgress::ERROR_MESSAGE, {std::u16string(u"bad")});
    sheet->getProgress().invoke(SheetProgress::HINT_MESSAGE, {std::u16string(u"look")});
    EXPECT_EQ(text(pageWindow, GenerationPropertyPage::LOG), u"Error: bad\nHint: look\n");

    // From another thread the calls are posted and run when the sheet's
    // thread takes its messages; the memory figures travel as values.
    std::thread worker([&] {
        sheet->getProgress().addWarningMessage(u"late");
        // This record dies with the worker's function, long before the message is handled, so the
        // posted call cannot refer to it and must carry its figures.
        MemoryStatusRecord status;
        status.totalPhysical = 1000;
        status.availablePhysical = 250;
        sheet->getProgress().setMemoryStatus(status);
    });
    // Once the worker is joined its calls have returned, yet the log reads as before: they are
    // waiting in the queue of the sheet's thread until the pump below.
    worker.join();
    EXPECT_EQ(text(pageWindow, GenerationPropertyPage::LOG), u"Error: bad\nHint: look\n");
    ui::UiDriver(sheet->m_hWnd).pump();
    EXPECT_EQ(text(pageWindow, GenerationPropertyPage::LOG), u"Error: bad\nHint: look\nWarning: late\n");

    // A long run's log shows its newest lines, the last warning among them.
    const ui::WindowHandle log = ui::getDlgItem(pageWindow, GenerationPropertyPage::LOG);
    // Enough lines to overfill the log box, so that the newest can be in view only if the box
    // scrolls along with the text.
    for (int i = 0; i < 60; ++i) {
        sheet->getProgress().invoke(SheetProgress::HINT_MESSAGE, {std::u16string(u"pass done")});
    }
    sheet->getProgress().invoke(SheetProgress::WARNING_MESSAGE, {std::u16string(u"gouge")});
    // A first visible line above 0 means the top of the log has scrolled out of view.
    const auto first = ui::sendMessage(log, ui::EM_GETFIRSTVISIBLELINE);
    EXPECT_GT(first, 0);
    // Scrolled to its end: a line further down there is nothing more.
    ui::sendMessage(log, ui::WM_VSCROLL, ui::SB_LINEDOWN);
    EXPECT_EQ(ui::sendMessage(log, ui::EM_GETFIRSTVISIBLELINE), first);
}

TEST_F(ParametersPropertySheetTest, CloseOnCompletionCountsDownFiveSecondsUnlessUnchecked) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    // The two passes share all steps but the timer: left checked, the countdown runs out by
    // itself; unchecked midway, the sheet stays until it is clicked.
    for (const bool uncheck : {false, true}) {
        SCOPED_TRACE(uncheck ? "unchecked during the countdown" : "left checked");
        ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_GENERATION, {}));
        ParametersPropertySheet* sheet = findParametersSheet(id);
        GenerationPropertyPage* page = sheet->getGenerationPage();
        ui::UiDriver pageDriver(page->m_hWnd);
        pageDriver.check(GenerationPropertyPage::CLOSE_ON_COMPLETION, true);
        // The box is remembered for the next generation sheet.
        EXPECT_EQ(RegistryKey::open(RegistryKey::kCurrentUser,
                                    Product::getRegistryKey() + u"\\ui\\generation dialog",
                                    RegistryKey::kRead, RegistryKey::kDefaultView)
                      .getInteger(std::u16string(u"close on completion")),
                  Validified<uint32_t>(1u));
        sheet->getProgress().onGenerationFinished();
        // Taken after the finish is reported and before the completion, so the elapsed time covers
        // only the wait inside `onGenerationCompleted`.
        const uint64_t start = ui::getTickCount64();
        if (uncheck) {
            // A timer of the thread unchecks the box 2 s into the countdown;
            // the sheet then waits for the user, whom the script stands for.
            ui::setTimer(nullptr, 0, 2000, [](ui::WindowHandle, uint32_t, uintptr_t id, uint32_t) {
                ui::killTimer(nullptr, id);
                // The callback captures nothing and so reaches the sheet through the registry,
                // which holds just the one opened in this pass.
                for (auto& [operation, open] : Global::operationDialogs) {
                    open->getGenerationPage()->setCloseOnCompletion(false);
                }
            });
        }
        ui::InteractionScript script;
        // Set up in both passes but used in only one: the click is taken if the sheet ends up
        // waiting for the user, and is left over if the countdown ran out.
        script.click(ui::IDCANCEL, ParametersPropertySheet::INTERACTION_NAME);
        // Does not return until the countdown is over or the user has closed the sheet, which is
        // why both the timer and the script had to be in place first.
        sheet->getProgress().onGenerationCompleted();
        const uint64_t elapsed = ui::getTickCount64() - start;
        if (uncheck) {
            // The wait cannot end before the box is unchecked at 2 s, and it ends short of 5 s
            // because the scripted click closes the sheet and no countdown is left to sit out.
            EXPECT_GE(elapsed, 2000u);
            EXPECT_LT(elapsed, 5000u);
            EXPECT_EQ(script.remaining(), 0u);
            EXPECT_FALSE(sheet->hasWindow());
        } else {
            // The full five seconds, with 100 ms of room for the last tick.
            EXPECT_GE(elapsed, 5000u);
            EXPECT_LT(elapsed, 5100u);
            EXPECT_EQ(script.remaining(), 1u);  // nobody had to close it
            EXPECT_TRUE(sheet->hasWindow());    // the regeneration closes it
        }
        // The second pass opens the same operation again. With the old sheet still registered,
        // that would only raise it instead of making a new one.
        closeAllParametersSheets();
    }
}

TEST_F(ParametersPropertySheetTest, OneModelessSheetPerOperationRaisedWhenAskedAgain) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_GENERATION, {}));
    ParametersPropertySheet* generation = findParametersSheet(id);
    // Hidden on purpose, so that the next request has something to do: the sheet must be visible
    // again afterwards.
    generation->ShowWindow(ui::SW_HIDE);
    // Asks for another mode and another page, but an operation has at most one sheet. The call
    // succeeds by raising the open one, which keeps its generation mode.
    EXPECT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_VIEW, u"tool"));
    EXPECT_EQ(findParametersSheet(id), generation);
    EXPECT_EQ(Global::operationDialogs.size(), 1u);
    EXPECT_EQ(generation->getMode(), ParametersPropertySheet::MODE_GENERATION);
    EXPECT_TRUE(ui::isWindowVisible(generation->m_hWnd));
    // No operation is stored under this id, so the call reports failure.
    EXPECT_FALSE(openParametersSheetForId(id + 100, &set, ParametersPropertySheet::MODE_VIEW, {}));

    // Closed in ascending id order.
    const uint32_t second = addStrategy(Strategy::SCALLOP);
    ASSERT_TRUE(openParametersSheetForId(second, &set, ParametersPropertySheet::MODE_VIEW, {}));
    // The handles are taken while the sheets exist; after the closing there is no sheet left to
    // ask for its window.
    std::vector<ui::WindowHandle> order{findParametersSheet(id)->m_hWnd, findParametersSheet(second)->m_hWnd};
    closeAllParametersSheets();
    EXPECT_TRUE(Global::operationDialogs.empty());
    for (const ui::WindowHandle window : order) {
        EXPECT_FALSE(ui::isWindow(window));
    }
}

// A modeless sheet belongs to the host's main window: minimised, the main
// window takes it along; restored, it brings it back (WM_SHOWWINDOW with the
// owner's status) and the sheet takes the focus.
TEST_F(ParametersPropertySheetTest, AModelessSheetGoesAndComesWithTheHostsMainWindow) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_VIEW, {}));
    const ui::WindowHandle sheet = findParametersSheet(id)->m_hWnd;
    const ui::WindowHandle host = MasterCam::getMainWindowHandle();
    ASSERT_NE(host, nullptr);
    // Ownership is what ties the two windows together: an owned window is hidden and shown along
    // with its owner and stays in front of it.
    EXPECT_EQ(ui::getWindow(sheet, ui::GW_OWNER), host);
    ui::showWindow(host, ui::SW_MINIMIZE);
    EXPECT_FALSE(ui::isWindowVisible(sheet));
    // The focus is taken away while the windows are down, so finding it in the sheet later shows
    // that the restoring put it there.
    ui::setFocus(nullptr);
    ui::showWindow(host, ui::SW_RESTORE);
    EXPECT_TRUE(ui::isWindowVisible(sheet));
    const ui::WindowHandle focus = ui::getFocus();
    // The focus may rest on the sheet or on one of its controls, and either will do.
    EXPECT_TRUE(focus == sheet || ui::isChild(sheet, focus));
}

TEST_F(ParametersPropertySheetTest, EndPathsFromAWorkerAreCarriedOutOnTheInterfaceThread) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_GENERATION, {}));
    // Kept apart from the sheet, because the handle is still needed to ask about the window after
    // the sheet has left the registry.
    const ui::WindowHandle window = findParametersSheet(id)->m_hWnd;
    std::thread worker([id] {
        markRegenerating(id);
        closeParametersSheet(id);
    });
    // After the join both calls have returned, so whatever is unchanged below was put off and not
    // merely slow. Registry and windows are used by the interface thread without a lock, so a
    // worker must not alter them itself.
    worker.join();
    // Nothing happened off the interface thread.
    EXPECT_NE(findParametersSheet(id), nullptr);
    EXPECT_TRUE(ui::isWindow(window));
    EXPECT_TRUE(Global::regeneratingOperations.empty());
    // A driver without a window handles whatever waits for this thread, which is where the
    // worker's two requests are carried out.
    ui::UiDriver().pump();
    EXPECT_EQ(findParametersSheet(id), nullptr);
    EXPECT_FALSE(ui::isWindow(window));
    // The set holds this id and nothing else: closing the sheet does not undo the mark.
    EXPECT_EQ(Global::regeneratingOperations, std::set<uint32_t>{id});
}

TEST_F(ParametersPropertySheetTest, F11WritesTheSetupSheetOrSaysWhyNot) {
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_VIEW, {}));
    ParametersPropertySheet* sheet = findParametersSheet(id);
    // F11 is sent to a sheet opened for viewing, so exporting does not depend on the right to
    // edit.
    ui::UiDriver(sheet->m_hWnd).key(ui::VK_F11);
    // The folder is made although the page then fails, so a folder without a page in it is a
    // normal outcome.
    const std::u16string folder =
        combinePath(ApplicationContext::getInstance()->getTemporaryFolder(), u"sheets");
    EXPECT_TRUE(isFolder(folder));
    // The operation has no toolpath yet: the page cannot be made, and the user is told.
    ASSERT_EQ(ui::messageBoxLog().size(), 1u);
    EXPECT_EQ(ui::messageBoxLog()[0].caption, u"Export setup sheet");
    // A failed export is reported and nothing more; the sheet stays open.
    EXPECT_TRUE(sheet->hasWindow());
}

TEST_F(ParametersPropertySheetTest, TheSheetPaintsInItsThreeModes) {
    addTool(1);
    const uint32_t id = addStrategy(Strategy::DRILLING);
    Parameters set(Strategy::DRILLING, UNIT_MILLIMETERS);
    set.toolSlot = 1;
    // The pictures go to the build folder and are left there to be looked at. The test itself
    // checks only that each could be saved.
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "sheet-pictures";
    std::filesystem::create_directories(folder);
    // An empty text means the picture was saved; otherwise the text returned appears in the
    // failure together with the file's name.
    const auto save = [&](ui::WindowHandle window, const char* name) {
        EXPECT_EQ(ui::saveWindowAsPng(window, (folder / name).string()), "") << name;
    };
    ParametersPropertySheet edit(document(), mastercam::Operation(id), set,
                                 ParametersPropertySheet::MODE_EDIT, false);
    edit.setShowGenerationButton(true);
    edit.prepare();
    runEdit(edit, [&](ui::WindowHandle window) {
        save(window, "edit.png");
        ui::UiDriver(window).click(ui::IDCANCEL);
    });
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_VIEW, u"cycle"));
    save(findParametersSheet(id)->m_hWnd, "view.png");
    // The next sheet is for the same operation, so the view sheet has to go first or it would be
    // raised in place of a generation sheet.
    closeAllParametersSheets();
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_GENERATION, {}));
    ParametersPropertySheet* generation = findParametersSheet(id);
    SheetProgress& progress = generation->getProgress();
    // Fills each area of the generation page, with one message of each kind in the log, so the
    // picture shows the page in use and not blank.
    progress.setTaskProgress(u"Generating toolpath.", 0.42);
    progress.setElapsedTime(u"Elapsed time: 0:00:12");
    progress.setProcessingTime(u"Processing time: 0:00:31");
    progress.setProcessorStatus(8, 8, 2, 0.75);
    progress.addInformationMessage(u"Regenerating operation 1.");
    progress.addWarningMessage(u"The tool is shorter than the deepest cut.");
    progress.addErrorMessage(u"The stock could not be read.");
    // Lets the window handle its waiting messages, so the picture is taken of the state reached by
    // the calls above.
    ui::UiDriver(generation->m_hWnd).pump();
    save(generation->m_hWnd, "generation.png");
}

TEST_F(ParametersPropertySheetTest, PageAsGlobalDefaultStoresEveryDefinedStrategyAndNoOther) {
    Parameters working(Strategy::PARALLEL, UNIT_MILLIMETERS);
    // The parameter is picked from the group's defaults and not by name, so the test does not
    // depend on what the fillet page contains.
    const ParameterContainer fillet = getFilletDefaults(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_FALSE(fillet.empty());
    const ParameterID changed = fillet.begin()->first;
    working.replace(changed, Parameter(fillet.begin()->second));
    // The number handed over here and the one given to `getDefaultsKeyPath` below have to agree,
    // or the names would be read from a different key.
    storePageAsGlobalDefault(PageGroup::FILLET, working, 1);
    std::vector<std::u16string> names = RegistryKey::open(RegistryKey::kCurrentUser, getDefaultsKeyPath(1),
                                                          RegistryKey::kRead, RegistryKey::kDefaultView)
                                            .getValueNames();
    // The registry's order is not the order of the strategy numbers, so both lists are sorted
    // before they are compared.
    std::sort(names.begin(), names.end());
    std::vector<std::u16string> expected;
    // Of the numbers 0 to 23, five have no key name and are skipped. The expected list thus has 19
    // names, and a value stored for an undefined number would show up as an extra one.
    for (int32_t number = 0; number < 24; ++number) {
        const std::string key = getStrategyKeyName(static_cast<Strategy::Type>(number));
        if (!key.empty()) {
            // Widens the name character by character, which is right as long as the keys are plain
            // ASCII.
            expected.push_back(std::u16string(key.begin(), key.end()));
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected.size(), 19u);
    EXPECT_EQ(names, expected);
}

// A modal sheet opened with no parent holds the host's main window back
// while it shows, and gives it back as it closes.
TEST_F(ParametersPropertySheetTest, AModalSheetDisablesTheHostsMainWindowWhileItShows) {
    const ui::WindowHandle host = MasterCam::getMainWindowHandle();
    ASSERT_NE(host, nullptr);
    // Checked first, because a main window that was disabled from the start would look held back
    // without the sheet doing anything.
    ASSERT_TRUE(ui::isWindowEnabled(host));
    const uint32_t id = addStrategy(Strategy::PARALLEL);
    ParametersPropertySheet sheet(document(), mastercam::Operation(id),
                                  Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS),
                                  ParametersPropertySheet::MODE_EDIT, false);
    sheet.prepare();
    // Whatever window is active as it opens, the host's is the parent.
    ui::setActiveWindow(nullptr);
    // Noted from inside the lambda: by the time `runEdit` returns, the sheet is closed and the
    // main window is enabled again.
    bool heldBack = false;
    runEdit(sheet, [&](ui::WindowHandle window) {
        heldBack = !ui::isWindowEnabled(host);
        ui::UiDriver(window).click(ui::IDCANCEL);
    });
    EXPECT_TRUE(heldBack);
    EXPECT_TRUE(ui::isWindowEnabled(host));
}
