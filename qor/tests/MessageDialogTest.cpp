// The message log: each kind on its own line with its prefix and its format
// from the preferences, the context menu's commands, and the stored list
// that a new window shows again.

#include "qor/ui/manager/MessageDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/Options.h"

namespace ui = platform::ui;

namespace {

struct LineFormat {
    uint32_t effects;  // bold, italic, underline, strike-out
    uint32_t colour;
    bool operator==(const LineFormat&) const = default;
};

// GoogleTest uses this to print a format when a comparison fails; without it the output would be
// raw bytes.
std::ostream& operator<<(std::ostream& out, const LineFormat& format) {
    return out << "effects " << format.effects << " colour " << format.colour;
}

// Options are shared by the whole process and one test changes the error format, so the values are
// saved before each test and put back after it, even when an assertion has failed.
class MessageDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        saved_ = Options::options().get();
    }
    void TearDown() override { Options::options().set(saved_); }

    static ui::WindowHandle logOf(ui::WindowHandle dialog) {
        return ui::getDlgItem(dialog, panels::MessageDialog::LOG);
    }
    // The format of characters start..end of the log.
    static LineFormat formatOf(ui::WindowHandle log, int32_t start, int32_t end) {
        ui::CharRange range{start, end};
        ui::sendMessage(log, ui::EM_EXSETSEL, 0, reinterpret_cast<ui::LParam>(&range));
        ui::CharFormat format;
        ui::sendMessage(log, ui::EM_GETCHARFORMAT, ui::SCF_SELECTION, reinterpret_cast<ui::LParam>(&format));
        // A rich edit control sets a mask bit when the attribute is the same over the whole
        // selection. Demanding all five bits therefore proves that the range has one uniform
        // format.
        EXPECT_EQ(format.mask &
                      (ui::CFM_BOLD | ui::CFM_ITALIC | ui::CFM_UNDERLINE | ui::CFM_STRIKEOUT | ui::CFM_COLOR),
                  ui::CFM_BOLD | ui::CFM_ITALIC | ui::CFM_UNDERLINE | ui::CFM_STRIKEOUT | ui::CFM_COLOR);
        // The low four bits are the four effects of LineFormat; other effect flags would disturb
        // the comparison.
        return {format.effects & 0xF, format.textColor};
    }
    // Each line of the log with its format.
    static std::vector<std::pair<std::u16string, LineFormat>> lines(ui::WindowHandle log) {
        const std::u16string text = ui::getWindowText(log);
        std::vector<std::pair<std::u16string, LineFormat>> found;
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find(u'\n', start);
            found.emplace_back(text.substr(start, end - start),
                               formatOf(log, static_cast<int32_t>(start), static_cast<int32_t>(end + 1)));
            start = end + 1;
        }
        return found;
    }
    // Runs the dialog modally, looks at it, then closes it.
    static void whileOpen(panels::MessageDialog& dialog, const std::function<void(ui::WindowHandle)>& look) {
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& shown) {
                look(shown.window);
                ui::sendMessage(shown.window, ui::WM_CLOSE);
            },
            panels::MessageDialog::TEMPLATE_NAME);
        dialog.DoModal();
    }

    Options::Values saved_;
};

}  // namespace

TEST_F(MessageDialogTest, EveryKindHasItsPrefixAndItsFormatOnItsOwnLine) {
    panels::MessageDialog dialog;
    // Set before there is a window, so the lines are written when the dialog opens. Kind 5 gets no
    // prefix, and kind 7 leaves no line at all: seven messages, six lines.
    dialog.setMessages({{u"started", 0, 0},
                        {u"failed", 0, 1},
                        {u"too deep", 0, 2},
                        {u"try less", 0, 3},
                        {u"trace", 0, 4},
                        {u"Operation 1", 0, 5},
                        {u"unknown kind", 0, 7}});
    dialog.setTitle(u"Log");
    whileOpen(dialog, [](ui::WindowHandle window) {
        EXPECT_EQ(ui::getWindowText(window), u"Log");
        const ui::WindowHandle log = logOf(window);
        EXPECT_EQ(ui::getFocus(), log);
        ui::CharRange caret;
        ui::sendMessage(log, ui::EM_EXGETSEL, 0, reinterpret_cast<ui::LParam>(&caret));
        // The caret stands behind the last character, so the newest message is in view. This has
        // to be checked before lines() moves the selection.
        EXPECT_EQ(caret.cpMin, static_cast<int32_t>(ui::getWindowText(log).size()));
        EXPECT_NE(ui::getWindowLongPtr(log, ui::GWL_STYLE) & ui::ES_READONLY, 0);
        using Line = std::pair<std::u16string, LineFormat>;
        EXPECT_EQ(lines(log), (std::vector<Line>{
                                  {u"Information: started", {0, 0xA00000}},
                                  {u"Error: failed", {ui::CFE_BOLD, 0x0000A0}},
                                  {u"Warning: too deep", {ui::CFE_BOLD, 0x004040}},
                                  {u"Hint: try less", {0, 0x808010}},
                                  {u"Debug: trace", {0, 0x009000}},
                                  {u"Operation 1", {ui::CFE_BOLD, 0}},
                              }));
    });

    // Without a title the template's caption stays.
    panels::MessageDialog untitled;
    whileOpen(untitled, [](ui::WindowHandle window) { EXPECT_EQ(ui::getWindowText(window), u"Messages"); });
}

TEST_F(MessageDialogTest, TheContextMenuCopiesSelectsAndClearsOnlyTheWindow) {
    panels::MessageDialog dialog;
    dialog.setMessages({{u"one", 0, 0}, {u"two", 0, 1}});
    auto rightClick = [](ui::WindowHandle log) { ui::sendMessage(log, ui::WM_RBUTTONDOWN, 0, 0); };
    ui::InteractionScript script;
    std::u16string copied;
    // A value that cannot come from the log, so the check for an empty text fails if the callback
    // did not get that far.
    std::u16string afterClear = u"<not cleared>";
    script.act(
        [&](const ui::Interaction& shown) {
            const ui::WindowHandle log = logOf(shown.window);
            rightClick(log);  // "Select all"
            rightClick(log);  // "Copy"
            copied = ui::getClipboardText().value_or(u"");
            rightClick(log);  // "Clear all"
            afterClear = ui::getWindowText(log);
            ui::sendMessage(shown.window, ui::WM_CLOSE);
        },
        panels::MessageDialog::TEMPLATE_NAME);
    // Each right click opens the menu and takes the next of these choices, so their order must
    // match the order of the clicks. Copy needs the selection made by the first one.
    script.chooseMenu(u"Select &all").chooseMenu(u"&Copy").chooseMenu(u"C&lear all");
    dialog.DoModal();
    // No choice is left over, so each of the three clicks really opened a menu.
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(copied, u"Information: one\nError: two\n");
    EXPECT_EQ(afterClear, u"");

    // A new window of the same dialog shows the list again.
    whileOpen(dialog, [](ui::WindowHandle window) {
        EXPECT_EQ(ui::getWindowText(logOf(window)), u"Information: one\nError: two\n");
    });
}

TEST_F(MessageDialogTest, AFormatIsReadWhenItsLineIsWritten) {
    panels::MessageDialog dialog;
    // Without a modal loop the test can change the options between two messages while the same
    // window stays open.
    ASSERT_TRUE(dialog.createModeless());
    ASSERT_TRUE(dialog.hasWindow());
    dialog.addErrorMessage(u"before");
    // Replaces just the error format and leaves the other options alone. The line already written
    // keeps its bold format; the next one takes the new effects and colour.
    Options::options().set(
        &Options::Values::errorFormat,
        Options::MessageFormat{Options::MessageFormat::ITALIC | Options::MessageFormat::UNDERLINE |
                                   Options::MessageFormat::STRIKE_OUT,
                               0x00FF00});
    dialog.addErrorMessage(u"after");
    // Kind 6 is not shown either, so the log still has two lines.
    dialog.addMessage({u"skipped", 0, 6});
    const ui::WindowHandle log = logOf(dialog.m_hWnd);
    using Line = std::pair<std::u16string, LineFormat>;
    EXPECT_EQ(lines(log),
              (std::vector<Line>{
                  {u"Error: before", {ui::CFE_BOLD, 0x0000A0}},
                  {u"Error: after", {ui::CFE_ITALIC | ui::CFE_UNDERLINE | ui::CFE_STRIKEOUT, 0x00FF00}},
              }));
    dialog.showOnTop();
    EXPECT_TRUE(ui::isWindowVisible(dialog.m_hWnd));
    // No modal loop ends this window, so the test destroys it before the dialog object goes out of
    // scope.
    dialog.DestroyWindow();
}

TEST_F(MessageDialogTest, TheTemplateKeepsTheBindingRules) {
    panels::MessageDialog dialog;
    ui::DialogTemplate found;
    ASSERT_TRUE(ui::findDialogTemplate(ui::ResourceName(panels::MessageDialog::TEMPLATE_NAME), found));
    // An empty list of complaints means that template and bindings agree; on a failure the
    // complaints themselves are printed.
    EXPECT_EQ(ui::checkDialogTemplate(found, dialog.CollectBindings()), std::vector<std::string>{});
}
