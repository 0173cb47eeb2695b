// The rich edit control: a format per character that follows every change
// of the text, selections where a negative position is the end, text ranges,
// and mouse messages offered to the parent first.

#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

constexpr uint32_t kRichRed = 0x0000FF;

class RichEditTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        parent_ = topLevel();
        edit_ = createWindow(0, RICHEDIT_CLASS, u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 5, 5, 200, 100,
                             parent_, 41);
        ASSERT_NE(edit_, nullptr);
    }
    void select(int32_t start, int32_t end) {
        CharRange range{start, end};
        sendMessage(edit_, EM_EXSETSEL, 0, reinterpret_cast<LParam>(&range));
    }
    CharRange selection() {
        CharRange range;
        sendMessage(edit_, EM_EXGETSEL, 0, reinterpret_cast<LParam>(&range));
        return range;
    }
    void replace(const std::u16string& text) {
        sendMessage(edit_, EM_REPLACESEL, 0, reinterpret_cast<LParam>(text.c_str()));
    }
    void format(int32_t start, int32_t end, uint32_t mask, uint32_t effects, uint32_t colour = 0) {
        select(start, end);
        CharFormat change{mask, effects, colour};
        EXPECT_EQ(sendMessage(edit_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LParam>(&change)), 1);
    }
    // The format over start..end: the bits that hold throughout, and their values.
    CharFormat formatOf(int32_t start, int32_t end) {
        select(start, end);
        CharFormat read;
        sendMessage(edit_, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LParam>(&read));
        return read;
    }
    bool isBoldRed(int32_t at) {
        const CharFormat read = formatOf(at, at + 1);
        return (read.effects & CFE_BOLD) != 0 && (read.effects & CFE_AUTOCOLOR) == 0 &&
               read.textColor == kRichRed;
    }

    WindowHandle parent_ = nullptr;
    WindowHandle edit_ = nullptr;
};

}  // namespace

TEST_F(RichEditTest, FormatsStayWithTheirCharactersThroughEdits) {
    replace(u"abc");
    format(1, 2, CFM_BOLD | CFM_COLOR, CFE_BOLD, kRichRed);
    EXPECT_TRUE(isBoldRed(1));
    EXPECT_FALSE(isBoldRed(0));
    // Over a mixed stretch the mask leaves out what differs.
    const CharFormat mixed = formatOf(0, 3);
    EXPECT_EQ(mixed.mask & (CFM_BOLD | CFM_COLOR), 0u);
    EXPECT_EQ(mixed.mask & (CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT),
              CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT);

    // Text put before the bold character moves it along; text put after it
    // takes its format; the same characters typed again are told apart by
    // where the caret was.
    select(0, 0);
    replace(u"b");
    EXPECT_EQ(getWindowText(edit_), u"babc");
    EXPECT_FALSE(isBoldRed(0));
    EXPECT_TRUE(isBoldRed(2));
    select(3, 3);
    sendMessage(edit_, WM_CHAR, u'b');
    EXPECT_EQ(getWindowText(edit_), u"babbc");
    EXPECT_TRUE(isBoldRed(2));
    EXPECT_TRUE(isBoldRed(3));
    EXPECT_FALSE(isBoldRed(4));
    // Deleting the first bold character keeps the second.
    select(2, 3);
    sendMessage(edit_, WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(getWindowText(edit_), u"babc");
    EXPECT_TRUE(isBoldRed(2));
    EXPECT_FALSE(isBoldRed(1));

    // Italic added over everything keeps the bold; a new text starts plain.
    format(0, -1, CFM_ITALIC, CFE_ITALIC);
    EXPECT_TRUE(isBoldRed(2));
    EXPECT_NE(formatOf(0, 4).effects & CFE_ITALIC, 0u);
    setWindowText(edit_, u"new");
    const CharFormat plain = formatOf(0, 3);
    EXPECT_EQ(plain.effects & (CFE_BOLD | CFE_ITALIC), 0u);
    EXPECT_NE(plain.effects & CFE_AUTOCOLOR, 0u);
}

TEST_F(RichEditTest, NegativePositionsMeanTheEndAndRangesReadTheText) {
    replace(u"first\nsecond");
    select(-1, -1);
    EXPECT_EQ(selection().cpMin, 12);
    EXPECT_EQ(selection().cpMax, 12);
    select(0, -1);
    EXPECT_EQ(selection().cpMin, 0);
    EXPECT_EQ(selection().cpMax, 12);

    char16_t buffer[16] = {};
    TextRange range{{6, 9}, buffer};
    EXPECT_EQ(sendMessage(edit_, EM_GETTEXTRANGE, 0, reinterpret_cast<LParam>(&range)), 3);
    EXPECT_EQ(std::u16string(buffer), u"sec");
    range.range = {6, -1};
    EXPECT_EQ(sendMessage(edit_, EM_GETTEXTRANGE, 0, reinterpret_cast<LParam>(&range)), 6);
    EXPECT_EQ(std::u16string(buffer), u"second");

    // A read-only control is still written by the program and copies its selection.
    sendMessage(edit_, EM_SETREADONLY, 1);
    select(-1, -1);
    replace(u"!");
    EXPECT_EQ(getWindowText(edit_), u"first\nsecond!");
    select(0, 5);
    sendMessage(edit_, WM_COPY);
    EXPECT_EQ(getClipboardText().value_or(u""), u"first");
}

TEST_F(RichEditTest, MouseMessagesReachTheParentFirstWhenAskedFor) {
    std::vector<uint32_t> offered;
    bool keep = false;
    Recorder::instance().handler = [&](WindowHandle window, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        if (window != parent_ || message != WM_NOTIFY) {
            return std::nullopt;
        }
        const auto* filter = reinterpret_cast<const MessageFilter*>(lParam);
        if (filter->header.code != EN_MSGFILTER || filter->header.windowFrom != edit_ ||
            filter->header.idFrom != 41) {
            return std::nullopt;
        }
        offered.push_back(filter->message);
        return keep ? 1 : 0;
    };
    sendMessage(edit_, WM_RBUTTONDOWN, 0, 0);
    EXPECT_TRUE(offered.empty());  // not asked for yet

    EXPECT_EQ(sendMessage(edit_, EM_SETEVENTMASK, 0, ENM_MOUSEEVENTS), 0);
    EXPECT_EQ(sendMessage(edit_, EM_GETEVENTMASK), ENM_MOUSEEVENTS);
    sendMessage(edit_, WM_RBUTTONDOWN, 0, 0);
    sendMessage(edit_, WM_MOUSEMOVE, 0, 0);
    sendMessage(edit_, WM_CHAR, u'x');  // not a mouse message
    EXPECT_EQ(offered, (std::vector<uint32_t>{WM_RBUTTONDOWN, WM_MOUSEMOVE}));

    // A release of the right button reaches the control, which asks its
    // parent for the context menu, unless the parent keeps the message.
    auto contextMenus = [] { return Recorder::instance().only({WM_CONTEXTMENU}).size(); };
    Recorder::instance().clear();
    sendMessage(edit_, WM_RBUTTONUP, 0, makeLParam(1, 1));
    EXPECT_EQ(contextMenus(), 1u);
    keep = true;
    sendMessage(edit_, WM_RBUTTONUP, 0, makeLParam(1, 1));
    EXPECT_EQ(contextMenus(), 1u);
    Recorder::instance().handler = nullptr;
}
