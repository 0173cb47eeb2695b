// Every page of every strategy's sheet by keyboard: Tab from the page's first
// field reaches every control that takes typed or chosen input, in the order
// of the page's layout; Shift+Tab visits the same stops backwards, and
// Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+PgDn/PgUp cycle through the tabs; Alt and
// a label's letter reach its field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Types.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "qor/tests/PageHarness.h"
#include "qor/tests/SheetTour.h"
#include "qor/ui/sheet/PageSet.h"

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

ui::Rect rectOf(ui::WindowHandle window) {
    ui::Rect r;
    ui::getWindowRect(window, r);
    return r;
}

bool isGroupBox(ui::WindowHandle window) {
    return ui::getClassName(window) == u"Button" &&
           (static_cast<uint32_t>(ui::getWindowLongPtr(window, ui::GWL_STYLE)) & ui::BS_TYPEMASK) ==
               ui::BS_GROUPBOX;
}

// The smallest shown group box of the page around the control's centre, or
// none: the part of the layout the control is read in.
ui::WindowHandle groupOf(ui::WindowHandle page, ui::WindowHandle control) {
    const ui::Rect r = rectOf(control);
    const ui::Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ui::WindowHandle group = nullptr;
    int64_t area = 0;
    for (ui::WindowHandle child = ui::getWindow(page, ui::GW_CHILD); child != nullptr;
         child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
        if (!isGroupBox(child) || !ui::isWindowVisible(child)) {
            continue;
        }
        const ui::Rect box = rectOf(child);
        const int64_t size = int64_t{box.right - box.left} * (box.bottom - box.top);
        if (box.contains(centre) && (group == nullptr || size < area)) {
            group = child;
            area = size;
        }
    }
    return group;
}

// Controls whose place in the tab order the page's own description fixes
// against its layout: the percent fields of the lead radii and the lead
// switches come after the rest of the lead block.
bool fixedOutOfLayout(PageClass page, int32_t id) {
    static const std::set<int32_t> facing{1570, 1575, 1603};
    static const std::set<int32_t> parallel{1570, 1575, 1603, 1604, 1605};
    switch (page) {
        case PageClass::FACING_SURFACE:
            return facing.contains(id);
        case PageClass::PARALLEL_SURFACE:
            return parallel.contains(id);
        default:
            return false;
    }
}

// The page's shown controls that Tab stops at when enabled, in tab order.
std::vector<ui::WindowHandle> tabStops(ui::WindowHandle page) {
    std::vector<ui::WindowHandle> stops;
    for (ui::WindowHandle child = ui::getWindow(page, ui::GW_CHILD); child != nullptr;
         child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
        if (ui::isWindowVisible(child) &&
            (static_cast<uint32_t>(ui::getWindowLongPtr(child, ui::GWL_STYLE)) & ui::WS_TABSTOP) != 0) {
            stops.push_back(child);
        }
    }
    return stops;
}

// Tab reads a group as text: of two stops on one row the left one comes
// first, of two in one column the upper one. Faults name the pair.
std::vector<std::string> stopsAgainstLayout(ui::WindowHandle page, PageClass pageClass,
                                            const std::vector<ui::WindowHandle>& stops) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < stops.size(); ++i) {
        for (size_t j = i + 1; j < stops.size(); ++j) {
            const ui::WindowHandle first = stops[i];
            const ui::WindowHandle later = stops[j];
            if (groupOf(page, first) != groupOf(page, later) ||
                fixedOutOfLayout(pageClass, ui::getDlgCtrlId(first)) ||
                fixedOutOfLayout(pageClass, ui::getDlgCtrlId(later))) {
                continue;
            }
            const ui::Rect a = rectOf(first);
            const ui::Rect b = rectOf(later);
            const bool row = a.top < b.bottom && b.top < a.bottom;
            const bool column = a.left < b.right && b.left < a.right;
            if ((row && b.left < a.left) || (!row && column && b.top < a.top)) {
                faults.push_back(std::to_string(ui::getDlgCtrlId(later)) + " " +
                                 sheettour::controlKind(later) + (row ? ", left of " : ", above ") +
                                 std::to_string(ui::getDlgCtrlId(first)) + ", comes after it");
            }
        }
    }
    return faults;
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
            // Fields switched off now keep their place for when they are on.
            EXPECT_EQ(stopsAgainstLayout(window, page.pageClass, tabStops(window)),
                      std::vector<std::string>{})
                << "Tab goes against the layout";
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
        // From a field of the first page each of the keys goes round every
        // tab, forwards or backwards.
        struct TabKey {
            uint8_t key;
            uint32_t modifiers;
            bool backwards;
        };
        for (const TabKey& k :
             {TabKey{ui::VK_TAB, ui::kControl, false}, TabKey{ui::VK_TAB, ui::kControl | ui::kShift, true},
              TabKey{ui::VK_NEXT, ui::kControl, false}, TabKey{ui::VK_PRIOR, ui::kControl, true}}) {
            SCOPED_TRACE(std::to_string(k.key) + (k.modifiers & ui::kShift ? " shift" : ""));
            ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, 0));
            if (const ui::WindowHandle first =
                    ui::getNextDlgTabItem(pages.front().page->m_hWnd, nullptr, false)) {
                ui::setFocus(first);
            }
            for (size_t i = 1; i <= pages.size(); ++i) {
                driver.key(k.key, k.modifiers);
                const size_t expected =
                    k.backwards ? (pages.size() - i % pages.size()) % pages.size() : i % pages.size();
                EXPECT_EQ(static_cast<size_t>(h.sheet().GetActiveIndex()), expected);
            }
        }
    }
}

namespace {

bool overlapsRow(const ui::Rect& a, const ui::Rect& b) { return a.top < b.bottom && b.top < a.bottom; }

// The sheet's shown controls whose text names the mnemonic.
size_t controlsNaming(ui::WindowHandle sheet, char16_t mnemonic) {
    size_t count = 0;
    std::vector<ui::WindowHandle> pending{sheet};
    while (!pending.empty()) {
        const ui::WindowHandle window = pending.back();
        pending.pop_back();
        for (ui::WindowHandle child = ui::getWindow(window, ui::GW_CHILD); child != nullptr;
             child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
            if (!ui::isWindowVisible(child)) {
                continue;
            }
            if (ui::mnemonicOf(ui::getWindowText(child)) == mnemonic) {
                ++count;
            }
            pending.push_back(child);
        }
    }
    return count;
}

}  // namespace

// Alt and a label's underlined letter put the focus into the label's field:
// the control after the label, right of it on its row or below it.
TEST_F(SheetKeyboardWalkTest, AltAndALabelsLetterReachesItsField) {
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        SCOPED_TRACE(sheettour::strategySlug(strategy));
        PageHarness h(Parameters(strategy, UNIT_MILLIMETERS), PageHarness::EDIT, u"tool");
        ui::UiDriver driver(h.sheet().m_hWnd);
        size_t reached = 0;
        for (const sheettour::TourPage& page : sheettour::sheetPages(h.sheet())) {
            SCOPED_TRACE(sheettour::pageClassName(page.pageClass));
            ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
            const ui::WindowHandle window = page.page->m_hWnd;
            for (ui::WindowHandle label = ui::getWindow(window, ui::GW_CHILD); label != nullptr;
                 label = ui::getWindow(label, ui::GW_HWNDNEXT)) {
                const char16_t mnemonic = ui::mnemonicOf(ui::getWindowText(label));
                const ui::WindowHandle field = ui::getWindow(label, ui::GW_HWNDNEXT);
                // A letter named twice goes round its controls; a field that
                // takes no input now leaves the focus to the next one.
                if (ui::getClassName(label) != u"Static" || mnemonic == 0 || !ui::isWindowVisible(label) ||
                    field == nullptr || !ui::isWindowEnabled(field) || !ui::isWindowVisible(field) ||
                    controlsNaming(h.sheet().m_hWnd, mnemonic) != 1) {
                    continue;
                }
                const std::string text = [&] {
                    const std::u16string wide = ui::getWindowText(label);
                    return std::string(wide.begin(), wide.end());
                }();
                ui::setFocus(ui::getDlgItem(h.sheet().m_hWnd, ui::IDCANCEL));
                driver.alt(mnemonic);
                const ui::WindowHandle focus = ui::getFocus();
                ASSERT_NE(focus, nullptr) << text;
                EXPECT_TRUE(ui::isChild(window, focus)) << text << " leaves the page";
                ui::Rect at;
                ui::Rect took;
                ui::getWindowRect(label, at);
                ui::getWindowRect(focus, took);
                const bool right = overlapsRow(at, took) && took.left >= at.left;
                const bool below = took.top >= at.top;
                EXPECT_TRUE(right || below)
                    << text << " reaches " << sheettour::controlKind(focus) << " " << ui::getDlgCtrlId(focus);
                ++reached;
            }
        }
        EXPECT_GT(reached, 0u);
    }
}
