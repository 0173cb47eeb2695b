// The defaults menu of the strategy pages: its items and when they are
// grayed, the other operations to view, storing and restoring the page's
// parameters, the focused field committed first, view items whose ids could
// meet the menu's commands, and what fails behind a command reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/TextConversion.h"
#include "base/locale/LocaleListener.h"
#include "platform/ui/core/InteractionScript.h"
#include "qor/OperationDisplayText.h"
#include "qor/document/DefaultParameters.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/pages/engine/StrategyPage.h"
#include "testsupport/WideText.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class StrategyPageDefaultsMenuTest : public StrategyPageTest {};

Parameters menuSet() {
    Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    return set;
}

const ui::MenuItemView* findItem(const std::vector<ui::MenuItemView>& menu, std::u16string_view text) {
    for (const ui::MenuItemView& item : menu) {
        if (item.text == text) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

TEST_F(StrategyPageDefaultsMenuTest, TheOtherOperationsAreOfferedForViewingByTheirPosition) {
    const uint32_t a = addStored(menuSet());
    PageHarness h(menuSet());
    const uint32_t c = addStored(menuSet());
    const std::vector<ui::MenuItemView> menu =
        h.rightClick(u"&View operation/" + getOperationDisplayNameById(c));
    const ui::MenuItemView* view = findItem(menu, u"&View operation");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->children.size(), 2u);
    EXPECT_EQ(view->children[0].text, getOperationDisplayNameById(a));
    EXPECT_EQ(view->children[0].id, 16u);
    EXPECT_EQ(view->children[1].id, 48u);  // the page's own operation keeps its position
    // The other operation opens read-only on the same section.
    ParametersPropertySheet* other = findParametersSheet(c);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getMode(), ParametersPropertySheet::MODE_VIEW);
    EXPECT_EQ(other->getActivePageKey(), u"strategy");
}

TEST_F(StrategyPageDefaultsMenuTest, WithOneOperationThereIsNothingToView) {
    PageHarness h(menuSet());
    const std::vector<ui::MenuItemView> menu = h.rightClick();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, u"&Defaults");
    EXPECT_EQ(menu[1].text, u"&Reset");
}

// A read-only sheet grays every item that would change a set; viewing goes
// on. "Page as global default" is never offered on a strategy page.
TEST_F(StrategyPageDefaultsMenuTest, AReadOnlySheetGraysEveryChangeButStillViews) {
    addStored(menuSet());
    for (const int32_t mode : {PageHarness::EDIT, PageHarness::VIEW}) {
        SCOPED_TRACE(mode);
        PageHarness h(menuSet(), mode);
        const std::vector<ui::MenuItemView> menu = h.rightClick();
        for (const ui::MenuItemView& item : menu) {
            for (const ui::MenuItemView& sub : item.children) {
                if (sub.separator) {
                    continue;
                }
                const bool change = item.text != u"&View operation";
                const bool global = sub.text == u"Page as &global default";
                EXPECT_EQ(sub.grayed, global || (change && mode == PageHarness::VIEW))
                    << qortest::utf8(sub.text);
            }
        }
    }
}

TEST_F(StrategyPageDefaultsMenuTest, PageAsDefaultStoresThePagesParametersAndPageToDefaultBringsThemBack) {
    const int32_t unit = 1;
    const ParameterContainer group = getStrategyDefaults(Strategy::CONTOUR, UNIT_MILLIMETERS);
    ASSERT_TRUE(group.contains(ID::STEPDOWN));
    // A stored default of the strategy with a value outside the page's group.
    ID outside = ID::STRATEGY;
    for (const auto& [id, value] : getToolpathDefaults(Strategy::CONTOUR, UNIT_MILLIMETERS)) {
        if (value.kind == Parameter::REAL && !group.contains(id)) {
            outside = id;
            break;
        }
    }
    ASSERT_NE(outside, ID::STRATEGY);
    Parameters stored = menuSet();
    stored.set(ID::STEPDOWN, 3.0);
    stored.set(outside, 0.123);
    saveDefaultParameters(stored, unit);

    CountingPageClass geometry(PageClass::GEOMETRY);
    PageHarness h(menuSet());
    ASSERT_TRUE(h.enter(1097, u"2.5"));
    h.rightClick(u"&Defaults/&Page as default");
    const Parameters defaults = loadDefaultParameters(Strategy::CONTOUR, unit);
    EXPECT_EQ(defaults.get<double>(ID::STEPDOWN), 2.5);
    EXPECT_EQ(defaults.get<double>(outside), 0.123);

    // Back from the stored defaults: only this page shows the set again.
    ASSERT_NE(geometry.page(), nullptr);
    const int refreshes = geometry.page()->refreshes;
    ASSERT_TRUE(h.enter(1097, u"7"));
    h.rightClick(u"&Reset/&Page to default");
    EXPECT_EQ(h.real(ID::STEPDOWN), 2.5);
    EXPECT_EQ(h.text(1097), u"2.5");
    EXPECT_EQ(geometry.page()->refreshes, refreshes);

    // The whole set back to the built-in values: every page shows it again.
    h.rightClick(u"&Reset/A&ll to built-in");
    EXPECT_EQ(geometry.page()->refreshes, refreshes + 1);
    EXPECT_EQ(h.real(ID::STEPDOWN),
              Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS).get<double>(ID::STEPDOWN));
    EXPECT_EQ(h.text(1097), toText(h.real(ID::STEPDOWN)));
}

// Whatever field holds the focus, its typed value counts before the menu
// acts: here one the page's own list of fields to commit first leaves out.
TEST_F(StrategyPageDefaultsMenuTest, TheFocusedFieldIsCommittedBeforeTheMenuActs) {
    PageHarness h(menuSet());
    ASSERT_TRUE(h.type(1524, u"1.75"));  // the minimum cavity radius, still focused
    h.rightClick(u"&Defaults/&All as default");
    EXPECT_EQ(h.real(ID::MINIMUM_CAVITY_RADIUS), 1.75);
    EXPECT_EQ(loadDefaultParameters(Strategy::CONTOUR, 1).get<double>(ID::MINIMUM_CAVITY_RADIUS), 1.75);
}

// With more than a thousand operations 16 x a position would reach the
// menu's own commands (16944 is "&All to default"): that item views its
// operation all the same, and the set is left as it was.
TEST_F(StrategyPageDefaultsMenuTest, AViewItemNeverRunsAMenuCommand) {
    const std::vector<uint8_t> block = writeParameterStream(menuSet());
    std::vector<uint32_t> operations;
    for (int n = 0; n < 1060; ++n) {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        mastercam::setMetaInformation(&record, block.data(), block.size());
        operations.push_back(static_cast<uint32_t>(mastercam::control::addOperation(record)));
    }
    Parameters edited = menuSet();
    edited.set(ID::STEPDOWN, 4.5);
    PageHarness h(edited);
    const uint32_t wanted = operations[1058];  // position 1059
    const std::vector<ui::MenuItemView> menu =
        h.rightClick(u"&View operation/" + getOperationDisplayNameById(wanted));
    const ui::MenuItemView* view = findItem(menu, u"&View operation");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->children[1058].id, 16944u);
    ASSERT_NE(findParametersSheet(wanted), nullptr);
    EXPECT_EQ(h.real(ID::STEPDOWN), 4.5);
}

// What fails behind a menu command (here the refresh of the page it was
// chosen on) is reported; the sheet goes on.
TEST_F(StrategyPageDefaultsMenuTest, AFailureBehindAMenuCommandIsReported) {
    class FailingPage final : public ParametersPropertyPage {
    public:
        FailingPage() : ParametersPropertyPage(PageClass::FILLET) {}
        void updateControls() override {
            if (failing) {
                throw std::out_of_range("invalid map<K, T> key");
            }
        }
        bool failing = false;
    };
    const PageFactory previous = registerPageFactory(
        PageClass::FILLET, [](ParametersPropertySheet&) { return std::make_shared<FailingPage>(); });
    {
        PageHarness h(menuSet());
        h.sheet().selectPage(u"fillet");
        auto* page = dynamic_cast<FailingPage*>(h.sheet().getPage(PageClass::FILLET));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_hWnd, nullptr);
        page->failing = true;
        ui::InteractionScript script;
        script.chooseMenu(u"&Reset/&Page to default");
        page->showDefaultsMenu();
        EXPECT_EQ(reported(), std::vector<std::u16string>{u"invalid map<K, T> key"});
        h.sheet().selectPage(u"strategy");
        ASSERT_TRUE(h.enter(1097, u"2"));
        EXPECT_EQ(h.real(ID::STEPDOWN), 2);
    }
    registerPageFactory(PageClass::FILLET, previous);
}

// Each item highlighted on the way through the menu is announced to the
// locale's listeners (the translation editor goes to its text), the sub-menus'
// own items included.
TEST_F(StrategyPageDefaultsMenuTest, HighlightedItemsAreAnnounced) {
    struct Heard final : LocaleListener {
        std::vector<std::u16string> texts;
        void textSelected(const std::u16string& text) override { texts.push_back(text); }
    } heard;
    PageHarness h(menuSet());
    addLocaleListener(&heard);
    h.rightClick(u"&Reset/Pa&ge to built-in");
    removeLocaleListener(&heard);
    EXPECT_NE(std::find(heard.texts.begin(), heard.texts.end(), u"&Reset"), heard.texts.end());
    EXPECT_NE(std::find(heard.texts.begin(), heard.texts.end(), u"Pa&ge to built-in"), heard.texts.end());
}
