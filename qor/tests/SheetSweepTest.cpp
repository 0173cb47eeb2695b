// Every page of every strategy's whole sheet, opened on the strategy's
// built-in defaults in inches and millimetres: what must hold on each page
// whatever the page (StrategyPageBehavioursTest holds what the strategy
// pages' tables say of their own controls). Each table of exceptions names
// why the page may differ.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/ExpressionEvaluation.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/tests/PageHarness.h"
#include "qor/tests/SheetTour.h"
#include "qor/ui/sheet/PickTargets.h"
#include "standins/mastercam/SessionControl.h"

namespace ui = platform::ui;

using sheettour::TourPage;

namespace {

class SheetSweepTest : public StrategyPageTest, public testing::WithParamInterface<int32_t> {};
class SheetPageTargetsTest : public StrategyPageTest {};

// A control of a page that a rule of this table lets differ.
struct Exception {
    PageClass page;
    int32_t control;
    const char* reason;
};

// Controls a read-only sheet leaves taking input on purpose.
constexpr Exception INPUT_IN_READ_ONLY_SHEETS[] = {
    {PageClass::GENERATION, 1042, "\"Close on completion\" steers the running generation, not the set"},
};

// Tooltips a page answers for controls its template lacks.
constexpr const char* HOLDER_BLOCK =
    "the tool page answers the holder block's tooltips, which it hides or lacks";
constexpr const char* SURFACE_BLOCK =
    "one table serves the full template and the curve-based one, which lacks the surface block";
constexpr Exception TOOLTIPS_WITHOUT_CONTROL[] = {
    {PageClass::TOOL, 100, HOLDER_BLOCK},       {PageClass::TOOL, 101, HOLDER_BLOCK},
    {PageClass::TOOL, 102, HOLDER_BLOCK},       {PageClass::TOOL, 103, HOLDER_BLOCK},
    {PageClass::TOOL, 1008, HOLDER_BLOCK},      {PageClass::TOOL, 1010, HOLDER_BLOCK},
    {PageClass::TOOL, 1027, HOLDER_BLOCK},      {PageClass::TOOL, 1029, HOLDER_BLOCK},
    {PageClass::TOOL, 1045, HOLDER_BLOCK},      {PageClass::GEOMETRY, 1027, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1029, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1030, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1032, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1033, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1037, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1041, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1043, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1044, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1046, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1047, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1048, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1060, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1061, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1064, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1065, SURFACE_BLOCK}, {PageClass::GEOMETRY, 1066, SURFACE_BLOCK},
    {PageClass::GEOMETRY, 1067, SURFACE_BLOCK},
};

bool isException(std::span<const Exception> table, PageClass page, int32_t control) {
    for (const Exception& row : table) {
        if (row.page == page && row.control == control) {
            return true;
        }
    }
    return false;
}

// The page's controls that take input against the rules of a read-only
// sheet, "1088 check box" each.
std::vector<std::string> takingInput(const TourPage& page) {
    std::vector<std::string> found;
    for (const int32_t id : sheettour::controlsTakingInput(page.page->m_hWnd)) {
        if (!isException(INPUT_IN_READ_ONLY_SHEETS, page.pageClass, id)) {
            found.push_back(std::to_string(id) + " " +
                            sheettour::controlKind(ui::getDlgItem(page.page->m_hWnd, id)));
        }
    }
    return found;
}

// A value other than the current one that the field's constraint accepts,
// with a fraction that an integer target drops.
double pickedValue(double current, const std::u16string& constraint) {
    for (const double candidate : {current + 1.25, current - 1.25, current / 2 + 0.25, current + 0.25}) {
        const std::string text = fmt::format("{:f}", candidate);
        if (mfcutil::widgets::evaluateFieldEntry(std::u16string(text.begin(), text.end()), constraint).kind ==
            mfcutil::widgets::ExpressionOutcome::ACCEPTED) {
            return candidate;
        }
    }
    ADD_FAILURE() << "no value to pick";
    return current;
}

std::string unitName(Unit unit) { return unit == UNIT_INCHES ? "inch" : "mm"; }

std::string modeName(int32_t mode) {
    switch (mode) {
        case PageHarness::EDIT:
            return "Edit";
        case PageHarness::VIEW:
            return "View";
        default:
            return "Generation";
    }
}

}  // namespace

// Each page shows through its tab without an error or a message; a
// read-only sheet leaves no control that takes input and stores nothing
// while its pages show; and a refresh of every page leaves the set as the
// refresh before it left it.
TEST_P(SheetSweepTest, EveryPageShowsTheBuiltInSetAndARefreshChangesNothingMore) {
    const int32_t mode = GetParam();
    const bool locked = mode != PageHarness::EDIT;
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            SCOPED_TRACE(sheettour::strategySlug(strategy) + " " + unitName(unit));
            const Parameters set(strategy, unit);
            PageHarness h(set, mode, u"tool");
            ui::UiDriver driver(h.sheet().m_hWnd);
            if (locked) {
                EXPECT_EQ(sheettour::setChanges(set, h.set()), std::vector<std::string>{}) << "opened";
            }
            const std::vector<TourPage> pages = sheettour::sheetPages(h.sheet());
            for (const TourPage& page : pages) {
                SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
                const Parameters before = h.set();
                ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
                EXPECT_EQ(reported(), std::vector<std::u16string>{});
                reported().clear();
                if (locked) {
                    EXPECT_EQ(sheettour::setChanges(before, h.set()), std::vector<std::string>{}) << "shown";
                    EXPECT_EQ(takingInput(page), std::vector<std::string>{});
                }
            }
            h.sheet().updateAllPages();
            driver.pump();
            const Parameters refreshed = h.set();
            h.sheet().updateAllPages();
            driver.pump();
            EXPECT_EQ(sheettour::setChanges(refreshed, h.set()), std::vector<std::string>{}) << "refreshed";
            if (locked) {
                EXPECT_EQ(sheettour::setChanges(set, h.set()), std::vector<std::string>{}) << "read-only";
                for (const TourPage& page : pages) {
                    SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
                    EXPECT_EQ(takingInput(page), std::vector<std::string>{}) << "refreshed";
                }
            }
            EXPECT_EQ(reported(), std::vector<std::u16string>{});
            EXPECT_TRUE(ui::messageBoxLog().empty());
            reported().clear();
            ui::clearMessageBoxLog();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SheetSweepTest,
                         testing::Values(PageHarness::EDIT, PageHarness::VIEW, PageHarness::GENERATION),
                         [](const testing::TestParamInfo<int32_t>& info) { return modeName(info.param); });

// Every field of every page that hands out a pick target names a target of
// the sheet's table whose pages include its own; a value picked for it (a
// lone "x" typed into the field) is stored in the field's own parameter and
// the page shows it at once, as a refresh shows it.
TEST_F(SheetPageTargetsTest, EveryPickedValueIsStoredInItsFieldsParameterAndShownThere) {
    mastercam::control::setMainFrame(true);
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        SCOPED_TRACE(sheettour::strategySlug(strategy));
        PageHarness h(Parameters(strategy, UNIT_MILLIMETERS), PageHarness::EDIT, u"tool");
        ui::UiDriver driver(h.sheet().m_hWnd);
        for (const TourPage& page : sheettour::sheetPages(h.sheet())) {
            SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
            ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
            ui::UiDriver onPage(page.page->m_hWnd);
            for (ui::WindowHandle child = ui::getWindow(page.page->m_hWnd, ui::GW_CHILD); child != nullptr;
                 child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
                const auto* field = dynamic_cast<const mfcutil::widgets::EntityEditWidget*>(
                    ui::CWnd::FromHandlePermanent(child));
                if (field == nullptr || field->pickTarget == mfcutil::widgets::EntityEditWidget::NO_TARGET) {
                    continue;
                }
                const auto control = static_cast<int32_t>(ui::getDlgCtrlId(child));
                SCOPED_TRACE(testing::Message() << "field " << control << " target " << field->pickTarget);
                const PickTarget* row = findPickTarget(field->pickTarget);
                ASSERT_NE(row, nullptr);
                EXPECT_TRUE(isRefreshedBy(row->pages, page.pageClass));
                // A field its rules disable or hide takes no pick.
                const bool takesInput =
                    ui::isWindowEnabled(child) && ui::isWindowVisible(child) && !onPage.readOnly(control);
                if (!takesInput || (row->store != PickStore::REAL && row->store != PickStore::INTEGER)) {
                    continue;
                }
                const bool integer = row->store == PickStore::INTEGER;
                const double value = pickedValue(
                    integer ? h.set().get<int>(row->parameter) : h.set().get<double>(row->parameter),
                    field->constraint);
                const std::u16string shown = ui::getWindowText(child);
                mastercam::control::queuePick(std::array<double, 3>{value, 7, 9});
                ui::setFocus(child);
                ui::setWindowText(child, u"x");
                onPage.pump();
                ASSERT_TRUE(onPage.leave(control));
                if (integer) {
                    EXPECT_EQ(h.set().get<int>(row->parameter), static_cast<int>(std::trunc(value)));
                } else {
                    EXPECT_EQ(h.set().get<double>(row->parameter), value);
                }
                const std::u16string picked = ui::getWindowText(child);
                EXPECT_NE(picked, shown);
                h.sheet().updateAllPages();
                driver.pump();
                EXPECT_EQ(ui::getWindowText(child), picked);
            }
        }
        EXPECT_EQ(reported(), std::vector<std::u16string>{});
        reported().clear();
    }
}

// Every tooltip a page gives is for one of its controls (or the table
// above says why not) and comes from the locale: in a locale that marks
// every text, each tooltip shows the mark.
TEST_F(SheetPageTargetsTest, EveryTooltipOfAPageIsForOneOfItsControlsAndTranslated) {
    Locale* native = getCurrentLocale();
    // A page class answers alike on every sheet with the same template.
    std::set<std::pair<PageClass, std::u16string>> asked;
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        SCOPED_TRACE(sheettour::strategySlug(strategy));
        PageHarness h(Parameters(strategy, UNIT_MILLIMETERS), PageHarness::EDIT, u"tool");
        ui::UiDriver driver(h.sheet().m_hWnd);
        std::vector<TourPage> pages = sheettour::sheetPages(h.sheet());
        std::erase_if(pages, [&](const TourPage& page) {
            const platform::ui::DialogTemplate* dialog = page.page->inMemoryTemplate();
            return !asked.emplace(page.pageClass, dialog != nullptr ? dialog->name : std::u16string()).second;
        });
        // A tooltip's text registers once it was asked for.
        for (const TourPage& page : pages) {
            ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
            for (int32_t id = 0; id < 0x10000; ++id) {
                page.page->getToolTipText(id);
            }
        }
        Locale* marked = copyLocale(u"Sheet sweep marks", native);
        for (uint32_t id = 1; id < native->getMessageSlotCount(); ++id) {
            if (const std::u16string text = native->getMessageText(id); !text.empty()) {
                marked->setMessage(id, u"\u00ab" + text);
            }
        }
        setCurrentLocale(marked);
        for (const TourPage& page : pages) {
            SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
            for (int32_t id = 0; id < 0x10000; ++id) {
                const std::optional<std::u16string> tip = page.page->getToolTipText(id);
                if (!tip) {
                    continue;
                }
                if (!isException(TOOLTIPS_WITHOUT_CONTROL, page.pageClass, id)) {
                    EXPECT_NE(ui::getDlgItem(page.page->m_hWnd, id), nullptr) << id;
                }
                EXPECT_TRUE(tip->starts_with(u"\u00ab")) << id << " " << testing::PrintToString(*tip);
            }
        }
        setCurrentLocale(native);
    }
}
