// The memo: read-only with one Close button, or editable with Ok and Cancel,
// and the text it hands back.

#include "qor/ui/manager/MemoDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "base/locale/LocaleTable.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/TemplateCheck.h"

namespace ui = platform::ui;

namespace {

// The values are copied out while the dialog is open, since its controls can no longer be asked
// once DoModal() has returned.
struct MemoView {
    std::u16string title;
    std::u16string text;
    bool okVisible = false;
    std::u16string cancelText;
    bool editReadOnly = false;
    std::u16string afterTyping;
};

// What the running memo shows, then a letter typed at the end of its text.
MemoView lookAtMemo(const ui::Interaction& shown) {
    MemoView view;
    const ui::WindowHandle edit = ui::getDlgItem(shown.window, panels::MemoDialog::TEXT);
    view.title = ui::getWindowText(shown.window);
    view.text = ui::getWindowText(edit);
    view.okVisible = ui::isWindowVisible(ui::getDlgItem(shown.window, ui::IDOK));
    view.cancelText = ui::getWindowText(ui::getDlgItem(shown.window, ui::IDCANCEL));
    view.editReadOnly = (ui::getWindowLongPtr(edit, ui::GWL_STYLE) & ui::ES_READONLY) != 0;
    // The letter is sent straight to the edit control without moving the caret, so the place where
    // it lands shows where the dialog put the caret. The text has to be read before this, as an
    // editable memo changes here.
    ui::sendMessage(edit, ui::WM_CHAR, u'!');
    view.afterTyping = ui::getWindowText(edit);
    return view;
}

}  // namespace

TEST(MemoDialogTest, ReadOnlyShowsTheTextWithOneCloseButton) {
    getNativeLocale(u"Built-in");
    panels::MemoDialog memo;
    memo.title = u"Modification Info";
    memo.text = u"line one\r\nline two";
    memo.readOnly = true;
    MemoView view;
    ui::InteractionScript script;
    // DoModal() does not return until the dialog is closed, so the look at it and the closing
    // click are arranged beforehand and run from inside the modal loop.
    script.act(
        [&](const ui::Interaction& shown) {
            view = lookAtMemo(shown);
            ui::sendMessage(ui::getDlgItem(shown.window, ui::IDCANCEL), ui::BM_CLICK);
        },
        panels::MemoDialog::TEMPLATE_NAME);
    EXPECT_EQ(memo.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(view.title, u"Modification Info");
    EXPECT_EQ(view.text, u"line one\r\nline two");
    EXPECT_FALSE(view.okVisible);
    EXPECT_EQ(view.cancelText, u"Close");
    EXPECT_TRUE(view.editReadOnly);
    // The typed letter is rejected: the control's text is the same before and after.
    EXPECT_EQ(view.afterTyping, u"line one\r\nline two");
    EXPECT_EQ(memo.text, u"line one\r\nline two");
}

TEST(MemoDialogTest, EditableHandsBackTheTextOnlyAfterOk) {
    getNativeLocale(u"Built-in");
    struct Case {
        int32_t button;
        std::u16string textAfter;
    };
    // The same letter is typed in both cases. Ok copies the changed text into the memo, Cancel
    // leaves the memo's text as it was given.
    const Case cases[] = {{ui::IDOK, u"notes!"}, {ui::IDCANCEL, u"notes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new memo for each case, so that the text changed by Ok does not carry over into the
        // Cancel case.
        panels::MemoDialog memo;
        memo.text = u"notes";
        MemoView view;
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& shown) {
                view = lookAtMemo(shown);
                ui::sendMessage(ui::getDlgItem(shown.window, c.button), ui::BM_CLICK);
            },
            panels::MemoDialog::TEMPLATE_NAME);
        EXPECT_EQ(memo.DoModal(), c.button);
        // No title was set, so the dialog shows its default one.
        EXPECT_EQ(view.title, u"Memo");
        EXPECT_TRUE(view.okVisible);
        EXPECT_EQ(view.cancelText, u"Cancel");
        EXPECT_FALSE(view.editReadOnly);
        // The caret stood at the end: the letter went there.
        EXPECT_EQ(view.afterTyping, u"notes!");
        EXPECT_EQ(memo.text, c.textAfter);
    }
}

TEST(MemoDialogTest, TheTemplateKeepsTheBindingRules) {
    panels::MemoDialog memo;
    ui::DialogTemplate found;
    // Asserted, because without a template there would be nothing to check the bindings against.
    ASSERT_TRUE(ui::findDialogTemplate(ui::ResourceName(panels::MemoDialog::TEMPLATE_NAME), found));
    // The check returns its complaints as texts. Comparing with an empty list, instead of just
    // asking whether it is empty, prints them when the test fails.
    EXPECT_EQ(ui::checkDialogTemplate(found, memo.CollectBindings()), std::vector<std::string>{});
}
