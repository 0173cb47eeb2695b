/*
 * Opens question, error, warning and information boxes and checks what the message box log
 * recorded for each: owner, flags, text, button labels and icon. Answers come from an interaction
 * script instead of a user, and a box without one counts as closed. The fixture gives its tests a
 * real owner window and an empty log, so a test can read the log from index 0. Text wrapping is
 * checked apart from the boxes, with a made-up character width in place of a font.
 */
#include "mfcutil/widgets/MessageBoxes.h"

#include <gtest/gtest.h>

#include "base/NamedProperties.h"
#include "base/locale/LocaleTable.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/gdi/Icon.h"
#include "testsupport/PngBytes.h"

using namespace mfcutil::widgets;
namespace ui = platform::ui;

namespace {

class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Asked for before any box opens; the labels expected in the hook test, such as "&Yes",
        // are the English ones.
        getNativeLocale(u"Built-in");
        ui::registerClass(u"MessageBoxesOwner", &ui::defWindowProcedure);
        owner_ = ui::createWindow(0, u"MessageBoxesOwner", u"owner", ui::WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, 0);
        // The log outlives a single test, and the tests count its entries and read them by index,
        // so it has to start empty.
        ui::clearMessageBoxLog();
    }
    void TearDown() override { ui::destroyWindow(owner_); }
    ui::WindowHandle owner_ = nullptr;
};

TEST_F(MessageBoxesTest, QuestionsAskWithTheirButtonSetAndMapTheAnswer) {
    // The flags are written as plain numbers so that the mapping is checked against fixed values:
    // 260 is 256 + 4 and 259 is 256 + 3, where 256 (MB_DEFBUTTON2) makes the second button, No,
    // the default.
    struct Case {
        QuestionButtons buttons;
        uint32_t flags;
        int32_t pressed;
        QuestionAnswer answer;
    };
    const Case cases[] = {
        {QuestionButtons::YesNo, 4, ui::IDYES, QuestionAnswer::Yes},
        {QuestionButtons::YesNoDefaultNo, 260, ui::IDNO, QuestionAnswer::No},
        {QuestionButtons::YesNoCancel, 3, ui::IDCANCEL, QuestionAnswer::Cancel},
        {QuestionButtons::YesNoCancelDefaultNo, 259, ui::IDNO, QuestionAnswer::No},
        {QuestionButtons::RetryCancel, 5, ui::IDRETRY, QuestionAnswer::Retry},
        {QuestionButtons::OkCancel, 1, ui::IDOK, QuestionAnswer::Ok},
    };
    for (const Case& c : cases) {
        ui::clearMessageBoxLog();
        // Lives for one iteration, so no prepared answer is left when the unscripted box after the
        // loop opens.
        ui::InteractionScript script;
        script.answer(c.pressed);
        EXPECT_EQ(askQuestion(owner_, u"Question", u"Go on?", c.buttons), c.answer);
        // An assertion that ends the test, because the next line reads entry 0.
        ASSERT_EQ(ui::messageBoxLog().size(), 1u);
        const ui::MessageBoxRecord box = ui::messageBoxLog()[0];
        EXPECT_EQ(box.flags, c.flags | ui::MB_ICONQUESTION) << static_cast<int>(c.buttons);
        EXPECT_EQ(box.owner, owner_);
    }
    // No owner: none is given (not the desktop) and the box comes to the front;
    // closing a box unscripted is Cancel; unknown results are Cancel too.
    ui::clearMessageBoxLog();
    EXPECT_EQ(askQuestion(u"Question", u"Go on?", QuestionButtons::YesNoCancel), QuestionAnswer::Cancel);
    EXPECT_EQ(ui::messageBoxLog()[0].owner, nullptr);
    EXPECT_EQ(ui::messageBoxLog()[0].flags, 3u | ui::MB_ICONQUESTION | ui::MB_SETFOREGROUND);
    // No button set in the table above offers Abort or Ignore, yet both results have an answer of
    // their own.
    EXPECT_EQ(questionAnswerOf(ui::IDABORT), QuestionAnswer::Abort);
    EXPECT_EQ(questionAnswerOf(ui::IDIGNORE), QuestionAnswer::Ignore);
    // MessageBox returns 0 when it fails, so a box that could not be shown reads as Cancel.
    EXPECT_EQ(questionAnswerOf(0), QuestionAnswer::Cancel);
    EXPECT_EQ(questionAnswerOf(ui::IDCONTINUE), QuestionAnswer::Cancel);
}

TEST_F(MessageBoxesTest, MessagesCarryTheirIconAndTheOwnerRule) {
    showErrorMessage(owner_, u"Error", u"It failed.");
    // The owner rule differs from that of questions: without an owner these boxes take the desktop
    // window and add MB_SETFOREGROUND. The narrow strings must arrive in the log as wide text.
    showWarningMessage(nullptr, std::string("Warning"), std::string("Careful."));
    showInformationMessageOnDesktop(u"Note", u"Done.");
    const auto log = ui::messageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].owner, owner_);
    EXPECT_EQ(log[0].flags, ui::MB_ICONERROR);
    EXPECT_EQ(log[1].owner, ui::getDesktopWindow());
    EXPECT_EQ(log[1].flags, ui::MB_ICONWARNING | ui::MB_SETFOREGROUND);
    EXPECT_EQ(log[1].text, u"Careful.");
    EXPECT_EQ(log[2].owner, ui::getDesktopWindow());
    EXPECT_EQ(log[2].flags, ui::MB_ICONINFORMATION | ui::MB_SETFOREGROUND);
}

TEST(WrapMessageText, BreaksAtSpacesKeepsLinesAndLongWords) {
    // Every character is 10 wide; lines up to 50.
    const auto measure = [](std::u16string_view run) { return static_cast<int32_t>(run.size()) * 10; };
    // Five characters fill a line. "ab cd" is exactly 50 wide and fits, while "ab cd ef" would be
    // 80 and breaks after "cd", dropping the space. Wrapped lines end in a newline, the last one
    // included; but from a word that is too wide by itself the rest is taken over as it stands,
    // without a final newline.
    struct Case {
        std::u16string text;
        std::u16string wrapped;
    };
    const Case cases[] = {
        {u"short", u"short\n"},
        {u"averyveryverylongword", u"averyveryverylongword"},
        {u"one two three four", u"one\ntwo\nthree\nfour\n"},
        {u"ab cd ef gh", u"ab cd\nef gh\n"},
        {u"a\n\nb", u"a\n\nb\n"},
        {u"line  \nnext", u"line\nnext\n"},
        {u"x averyveryverylongword y", u"x\naveryveryverylongword y"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapMessageText(c.text, 50, measure), c.wrapped);
    }
    // This system is of a generation whose boxes wrap by themselves.
    EXPECT_EQ(wrapMessageText(u"one two three four", 5), u"one two three four");
}

TEST_F(MessageBoxesTest, TheHookLabelsTheButtonsSetsTheIconAndGoes) {
    // The resource name is in upper case and the property below in lower case, so the lookup has
    // to ignore case. The picture is only 4 x 4 and must be scaled to reach the size checked
    // below.
    ui::addResource(ui::resourceModule(u"qorhook"), u"ICON", ui::ResourceName(u"APPLICATION"),
                    testsupport::pngBytes(4, 4, 0xFF3060A0));
    setProperty(kApplicationIconProperty, u"application");
    ASSERT_TRUE(installLocalizeMessageBoxHook());
    askQuestion(owner_, u"Question", u"Go on?", QuestionButtons::YesNoCancel);
    // A copy, because more boxes are logged before its icon is compared again at the end.
    const ui::MessageBoxRecord first = ui::messageBoxLog().back();
    EXPECT_EQ(first.buttonTexts, (std::vector<std::u16string>{u"&Yes", u"&No", u"&Cancel"}));
    // The application's icon at the system's large icon size.
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(ui::getIconSize(static_cast<ui::IconHandle>(first.icon), width, height));
    EXPECT_EQ(width, ui::getSystemMetrics(ui::SM_CXICON));
    EXPECT_EQ(height, ui::getSystemMetrics(ui::SM_CYICON));
    // Only one box: the next keeps its plain labels.
    askQuestion(owner_, u"Question", u"Go on?", QuestionButtons::RetryCancel);
    EXPECT_EQ(ui::messageBoxLog().back().icon, nullptr);
    // A later box shows the same icon again, not another copy of it.
    ASSERT_TRUE(installLocalizeMessageBoxHook());
    askQuestion(owner_, u"Question", u"Go on?", QuestionButtons::YesNo);
    EXPECT_EQ(ui::messageBoxLog().back().icon, first.icon);

    // The fixture does not reset this property, so the test does it; otherwise later tests in the
    // process would still find the icon's name.
    setProperty(kApplicationIconProperty, u"");
}

}  // namespace
