// A sheet of two template pages driven as a person works it: typing, Tab, a
// tab click with a bad entry, Ctrl+PageDown, Alt+letter, Apply, and Enter
// for OK, with the values read back once it closed.

#include <string>

#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/PropertySheet.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::UiTest;

constexpr int32_t kDepth = 3001;
constexpr int32_t kWidth = 3002;
constexpr int32_t kRate = 3003;
constexpr int32_t kClimb = 3004;

// A page whose fields are whole numbers; any change marks it modified.
class NumbersPage : public CPropertyPage {
public:
    explicit NumbersPage(std::u16string_view name) : CPropertyPage(name) {}
    int applies = 0;

protected:
    bool OnApply() override {
        ++applies;
        return CPropertyPage::OnApply();
    }
    bool OnCommand(WParam wParam, LParam lParam) override {
        if (hiWord(wParam) == EN_CHANGE || hiWord(wParam) == BN_CLICKED) {
            SetModified();
        }
        return CPropertyPage::OnCommand(wParam, lParam);
    }
};

class CutPage : public NumbersPage {
public:
    CutPage() : NumbersPage(u"qor.dialog.page.cut") {}
    int depth = 5;
    int width = 3;

protected:
    void DoDataExchange(CDataExchange* exchange) override {
        DDX_Text(exchange, kDepth, depth);
        DDX_Text(exchange, kWidth, width);
    }
};

class FeedPage : public NumbersPage {
public:
    FeedPage() : NumbersPage(u"qor.dialog.page.feed") {}
    int rate = 100;
    int climb = BST_UNCHECKED;

protected:
    void DoDataExchange(CDataExchange* exchange) override {
        DDX_Text(exchange, kRate, rate);
        DDX_Check(exchange, kClimb, climb);
    }
};

using SheetDrivingTest = UiTest;

TEST_F(SheetDrivingTest, APersonWorksTwoPagesThroughToOkAndTheValuesComeBack) {
    CutPage cut;
    FeedPage feed;
    CPropertySheet sheet(u"Operation");
    sheet.AddPage(&cut);
    sheet.AddPage(&feed);
    InteractionScript script;
    script.act(
        [&](const Interaction& step) {
            UiDriver ui(step.window);
            // The first field has the focus with its text selected: typing replaces it.
            ASSERT_EQ(getFocus(), ui.control(kDepth)) << uitest::printable(ui.dump());
            ASSERT_TRUE(ui.type(kDepth, u"12"));
            ui.key(VK_TAB);
            EXPECT_EQ(getFocus(), ui.control(kWidth));
            ASSERT_TRUE(ui.type(kWidth, u"x7"));

            // A tab click with a bad entry: the page keeps it and the focus is back in the field.
            EXPECT_TRUE(ui.clickTab(1));
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            EXPECT_EQ(getFocus(), ui.control(kWidth));
            ASSERT_TRUE(ui.setText(kWidth, u"7"));

            // Ctrl+PageDown takes the next page, its first field selected.
            ui.key(VK_NEXT, kControl);
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_EQ(getFocus(), ui.control(kRate));
            ASSERT_TRUE(ui.type(kRate, u"250"));
            ui.alt(u'c');
            EXPECT_TRUE(ui.checked(kClimb));

            // Apply stores both pages and keeps the sheet open.
            EXPECT_TRUE(ui.enabled(ID_APPLY_NOW));
            EXPECT_TRUE(ui.click(ID_APPLY_NOW));
            EXPECT_EQ(feed.rate, 250);
            EXPECT_EQ(cut.applies, 1);
            EXPECT_EQ(feed.applies, 1);
            EXPECT_FALSE(ui.enabled(ID_APPLY_NOW));

            // Enter in a page's field is the sheet's OK.
            ASSERT_TRUE(ui.setText(kRate, u"300"));
            ASSERT_TRUE(ui.click(kRate));
            ui.key(VK_RETURN);
        },
        u"Operation");
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(unscriptedInteractions().empty());
    EXPECT_EQ(cut.depth, 12);
    EXPECT_EQ(cut.width, 7);
    EXPECT_EQ(feed.rate, 300);
    EXPECT_EQ(feed.climb, BST_CHECKED);
}

}  // namespace
