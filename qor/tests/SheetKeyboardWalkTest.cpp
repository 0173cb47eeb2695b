// Every page of every strategy's sheet by keyboard: Tab from the page's first
// field reaches every control that takes typed or chosen input, Shift+Tab
// visits the same stops backwards, and Ctrl+PgDn cycles through the tabs.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "qor/tests/PageHarness.h"
#include "qor/tests/SheetTour.h"

namespace ui = platform::ui;

namespace {

class SheetKeyboardWalkTest : public StrategyPageTest {};

bool isRadioOrSpin(ui::WindowHandle control) {
    const std::string kind = sheettour::controlKind(control);
    return kind == "radio button" || kind == "spin";
}

// The page's stops a walk met, in the order met, until it came back to the first.
std::vector<ui::WindowHandle> walk(ui::UiDriver& driver, ui::WindowHandle page, ui::WindowHandle first,
                                   bool backwards) {
    std::vector<ui::WindowHandle> met{first};
    for (int i = 0; i < 400; ++i) {
        driver.key(ui::VK_TAB, backwards ? ui::kShift : 0);
        const ui::WindowHandle focus = ui::getFocus();
        if (focus == first) {
            return met;
        }
        if (focus != nullptr && ui::isChild(page, focus) &&
            std::find(met.begin(), met.end(), focus) == met.end()) {
            met.push_back(focus);
        }
    }
    ADD_FAILURE() << "the walk never came back to the first field";
    return met;
}

}  // namespace

TEST_F(SheetKeyboardWalkTest, TabReachesEveryFieldOfEveryPageAndShiftTabWalksBack) {
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        SCOPED_TRACE(sheettour::strategySlug(strategy));
        PageHarness h(Parameters(strategy, UNIT_MILLIMETERS), PageHarness::EDIT, u"tool");
        ui::UiDriver driver(h.sheet().m_hWnd);
        const std::vector<sheettour::TourPage> pages = sheettour::sheetPages(h.sheet());
        size_t stops = 0;
        for (const sheettour::TourPage& page : pages) {
            SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
            ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
            const ui::WindowHandle window = page.page->m_hWnd;
            const ui::WindowHandle first = ui::getNextDlgTabItem(window, nullptr, false);
            if (first == nullptr || !ui::isChild(window, first)) {
                continue;  // nothing on the page takes the focus
            }
            ui::setFocus(first);
            const std::vector<ui::WindowHandle> forward = walk(driver, window, first, false);
            const std::set<ui::WindowHandle> reached(forward.begin(), forward.end());
            stops += forward.size();
            for (const int32_t id : sheettour::controlsTakingInput(window)) {
                const ui::WindowHandle control = ui::getDlgItem(window, id);
                if (!isRadioOrSpin(control)) {
                    EXPECT_TRUE(reached.contains(control))
                        << id << " " << sheettour::controlKind(control) << " is not reached by Tab";
                }
            }
            ui::setFocus(first);
            std::vector<ui::WindowHandle> backward = walk(driver, window, first, true);
            std::reverse(backward.begin() + 1, backward.end());
            EXPECT_EQ(backward, forward) << "Shift+Tab walks another way";
        }
        EXPECT_GT(stops, 4 * pages.size());  // the walks went somewhere
        // Ctrl+PgDn from a field of the first page goes round every tab.
        ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, 0));
        if (const ui::WindowHandle first =
                ui::getNextDlgTabItem(pages.front().page->m_hWnd, nullptr, false)) {
            ui::setFocus(first);
        }
        for (size_t i = 1; i <= pages.size(); ++i) {
            driver.key(ui::VK_NEXT, ui::kControl);
            EXPECT_EQ(static_cast<size_t>(h.sheet().GetActiveIndex()), i % pages.size());
        }
    }
}
