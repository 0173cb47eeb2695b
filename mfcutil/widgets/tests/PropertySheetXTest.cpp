// The localisable sheet and the page base with its in-memory template.

#include "mfcutil/widgets/PropertySheetX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "mfcutil/widgets/PropertyPage.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"

namespace {

namespace ui = platform::ui;
using mfcutil::widgets::PropertyPage;
using mfcutil::widgets::PropertySheetX;

// Identifiers of a label and an edit field in the first test page's template; they must match the
// resource.
constexpr int32_t kLabel = 1101;
constexpr int32_t kField = 1102;

class CountingSheet : public PropertySheetX {
public:
    int texts = 0;
    // Leads straight to applyTexts, so each locale notification that reaches the sheet raises the
    // counter by one.
    void localeChanged(Locale* const&) override { applyTexts(); }
    void applyTexts() override { ++texts; }
    // Runs the sheet's close handler directly, without a message to the window.
    void close() { OnClose(); }
};

// Counts what reaches a control through its window procedure.
struct MessageCounter {
    // Static because a window procedure is a plain function without an object. The counter can
    // therefore watch only one window at a time.
    static inline ui::WindowProcedure previous = nullptr;
    static inline std::vector<uint32_t> seen;
    static ui::LResult procedure(ui::WindowHandle window, uint32_t message, ui::WParam wParam,
                                 ui::LParam lParam) {
        seen.push_back(message);
        // Forwarded unchanged, so the control behaves as it would without the counter.
        return ui::callWindowProcedure(previous, window, message, wParam, lParam);
    }
    static void attach(ui::WindowHandle window) {
        // Emptied on attaching, so each test counts from zero. The call below swaps the procedure
        // and returns the old one, to which messages are forwarded.
        seen.clear();
        previous = reinterpret_cast<ui::WindowProcedure>(ui::setWindowLongPtr(
            window, ui::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&MessageCounter::procedure)));
    }
    static size_t count(uint32_t message) {
        return static_cast<size_t>(std::count(seen.begin(), seen.end(), message));
    }
};

TEST(PropertyPageTest, ItemOperationsSendOnlyWhatChanges) {
    PropertyPage page(u"qor.dialog.first-test-page");
    ASSERT_NE(page.inMemoryTemplate(), nullptr);
    EXPECT_EQ(page.inMemoryTemplate()->caption, u"First");
    PropertySheetX sheet;
    sheet.AddPage(&page);
    // The page's controls exist only once the sheet has been created; the template can be read
    // before that.
    ASSERT_TRUE(sheet.Create());
    const ui::WindowHandle field = page.getItemHandle(kField);
    ASSERT_NE(field, nullptr);
    // Done before the counter is attached, so this WM_SETTEXT is not counted.
    ui::setWindowText(field, u"12.5");
    MessageCounter::attach(field);

    page.setItemTextIfChanged(kField, u"12.5");
    EXPECT_EQ(MessageCounter::count(ui::WM_SETTEXT), 0u);
    // The comparison is by text, not by number: "12.50" differs from "12.5" and is sent.
    page.setItemTextIfChanged(kField, u"12.50");
    EXPECT_EQ(MessageCounter::count(ui::WM_SETTEXT), 1u);
    EXPECT_EQ(ui::getWindowText(field), u"12.50");

    page.enableItemIfDisabled(kField);
    EXPECT_EQ(MessageCounter::count(ui::WM_ENABLE), 0u);
    page.disableItemIfEnabled(kField);
    // The second call finds the field already disabled and sends nothing, which keeps the count at
    // 1.
    page.disableItemIfEnabled(kField);
    EXPECT_EQ(MessageCounter::count(ui::WM_ENABLE), 1u);
    EXPECT_FALSE(ui::isWindowEnabled(field));
    page.enableItemIfDisabled(kField);
    EXPECT_TRUE(ui::isWindowEnabled(field));

    page.hideItem(kLabel);
    EXPECT_FALSE(ui::isWindowVisible(page.getItemHandle(kLabel)));
    page.setItemTextIfChanged(4242, u"nobody");  // no such control: nothing
    EXPECT_EQ(page.getItemHandle(4242), nullptr);

    getNativeLocale(u"Built-in");
    static constexpr Message kTitle("Field title");
    // An item can be set by message id as well; with the built-in locale it shows the text written
    // in the message itself.
    page.setItemText(kLabel, kTitle.getId());
    EXPECT_EQ(ui::getWindowText(page.getItemHandle(kLabel)), u"Field title");
}

TEST(PropertyPageTest, TemplateIsFoundWhileAnotherModuleIsCurrentAndAMissingOneCannotShow) {
    const ui::ResourceModule other = ui::resourceModule(u"page tests other module");
    {
        ui::ResourceModuleGuard guard(other);
        // The current module has no templates of its own, yet the page finds its template. The
        // name is in upper case here and in lower case further down, so case does not matter.
        PropertyPage page(u"QOR.DIALOG.SECOND-TEST-PAGE");
        ASSERT_NE(page.inMemoryTemplate(), nullptr);
        EXPECT_EQ(page.inMemoryTemplate()->caption, u"Second");
    }
    PropertyPage missing(u"qor.dialog.no-such-page");
    EXPECT_EQ(missing.inMemoryTemplate(), nullptr);
    PropertySheetX sheet;
    sheet.AddPage(&missing);
    // Neither constructing the page nor adding it reports the missing template; the failure first
    // shows when the sheet is created.
    EXPECT_FALSE(sheet.Create());
}

TEST(PropertySheetXTest, FollowsLocaleChangesFromItsInitialisationUntilItCloses) {
    {
        CountingSheet never;  // made and dropped without a window: never a listener
        notifyLocaleChanged(nullptr);
        EXPECT_EQ(never.texts, 0);
    }
    PropertyPage first(u"qor.dialog.first-test-page");
    PropertyPage second(u"qor.dialog.second-test-page");
    CountingSheet sheet;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    EXPECT_EQ(sheet.m_psh.pszCaption, u"Caption");
    ASSERT_TRUE(sheet.Create());
    notifyLocaleChanged(nullptr);
    // Exactly 1: creating the sheet makes it a listener but does not apply the texts itself.
    EXPECT_EQ(sheet.texts, 1);

    sheet.setTitle(u"Parameters");
    EXPECT_EQ(ui::getWindowText(sheet.m_hWnd), u"Parameters");
    // Tabs count from 0, so this renames the second page and leaves "First" alone.
    sheet.setTabText(1, u"Zweite");
    ui::UiDriver driver(sheet.m_hWnd);
    EXPECT_EQ(driver.tabTitles(), (std::vector<std::u16string>{u"First", u"Zweite"}));
    sheet.setItemText(ui::IDCANCEL, u"Close");
    EXPECT_EQ(driver.text(ui::IDCANCEL), u"Close");
    // An identifier without a control is ignored, as on a page.
    sheet.setItemText(4242, u"nobody");

    sheet.close();
    notifyLocaleChanged(nullptr);
    // The sheet object still exists here, so it was closing, not destruction, that ended the
    // listening.
    EXPECT_EQ(sheet.texts, 1);
}

}  // namespace
