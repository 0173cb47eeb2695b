// The standard controls driven as a person and a program would: edit
// typing, selection, limit, undo and clipboard; combo and list boxes; radio
// groups; the up-down control and the range controls; labels and pictures;
// the colours controls ask for when first painted; the drag image.

#include <string>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

// The tests put controls on one top-level window, drive them by messages, and read back both the
// control's state and what the Recorder logged. The log is shared by all controls of a test, so a
// test clears it before the step it wants to count. The helpers cover making a control, typing,
// reading a selection and holding Shift.
class ControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        parent_ = topLevel();
    }
    // All controls get the same place and size, as only their styles, ids and order of creation
    // matter. That order decides which radio buttons form a group and which window an up-down
    // control takes as its buddy.
    WindowHandle make(std::u16string_view className, uint32_t style, intptr_t id = 100) {
        return createWindow(0, className, u"", WS_CHILD | WS_VISIBLE | style, 5, 5, 60, 20, parent_, id);
    }
    // The WM_COMMAND codes the parent heard.
    std::vector<uint16_t> commands() {
        std::vector<uint16_t> codes;
        for (const uitest::Logged& l : Recorder::instance().only({WM_COMMAND})) {
            // The code sits in the high word of wParam. The control's id in the low word is
            // dropped, so a test with several controls sees their codes in one list, in the order
            // they came.
            codes.push_back(hiWord(l.wParam));
        }
        return codes;
    }
    // Characters go straight to the control as WM_CHAR, with no key messages around them.
    // Backspace, Enter and Ctrl combinations are written as their control characters, such as \b
    // for Backspace.
    static void typeChars(WindowHandle edit, std::u16string_view text) {
        for (char16_t c : text) {
            sendMessage(edit, WM_CHAR, c);
        }
    }
    static std::pair<uint32_t, uint32_t> selection(WindowHandle edit) {
        uint32_t start = 0;
        uint32_t end = 0;
        // With pointers the message gives both ends as full 32-bit numbers, where its packed
        // result has only 16 bits for each.
        sendMessage(edit, EM_GETSEL, reinterpret_cast<WParam>(&start), reinterpret_cast<LParam>(&end));
        return {start, end};
    }
    // Only the Shift entry changes; the rest of the table is read and written back as it was. The
    // high bit, 0x80, marks a key as down. Shift stays down for all later key messages until this
    // is called with false.
    static void holdShift(bool down) {
        uint8_t keys[256];
        getKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        setKeyboardState(keys);
    }
    WindowHandle parent_ = nullptr;
};

TEST_F(ControlsTest, TypingReplacesTheSelectionAndTellsTheParent) {
    WindowHandle edit = make(u"Edit", 0);
    setWindowText(edit, u"hello world");
    // Setting the text may have been logged too, so the log is emptied before the typing that is
    // counted.
    Recorder::instance().clear();
    // The range 6 to 11 is the word world. The first typed character replaces it, the others
    // follow, and the backspace takes the exclamation mark away again, which leaves the caret at
    // 11.
    sendMessage(edit, EM_SETSEL, 6, 11);
    typeChars(edit, u"there!\b");
    EXPECT_EQ(getWindowText(edit), u"hello there");
    EXPECT_EQ(selection(edit), std::make_pair(11u, 11u));
    // Each change is announced: 6 characters and a backspace.
    EXPECT_EQ(commands().size(), 14u);
    // Seven keystrokes with two codes each, EN_UPDATE and then EN_CHANGE, make the 14, so the last
    // one must be EN_CHANGE.
    EXPECT_EQ(commands().back(), EN_CHANGE);
}

TEST_F(ControlsTest, SelectionRequestsAreClampedAndOrdered) {
    WindowHandle edit = make(u"Edit", 0);
    setWindowText(edit, u"abcdef");
    struct Case {
        intptr_t start;
        intptr_t end;
        std::pair<uint32_t, uint32_t> expected;
    };
    // An end of -1 means the end of the text, 6. Ends given backwards, 4 and 1, are swapped, and
    // 99 is cut to 6. A start of -1 drops the selection and leaves the caret at its end.
    for (const Case& c :
         {Case{0, -1, {0, 6}}, Case{4, 1, {1, 4}}, Case{2, 99, {2, 6}}, Case{-1, 0, {4, 4}}}) {
        if (c.start == -1) {
            // The case with start -1 needs a selection to drop. From 2 to 4 the caret is left at
            // 4, hence the expected pair 4, 4.
            sendMessage(edit, EM_SETSEL, 2, 4);
        }
        sendMessage(edit, EM_SETSEL, static_cast<WParam>(c.start), c.end);
        EXPECT_EQ(selection(edit), c.expected) << c.start << "," << c.end;
    }
}

TEST_F(ControlsTest, TheLimitCutsTypingAndPasteButNotTheProgramsText) {
    WindowHandle edit = make(u"Edit", 0);
    sendMessage(edit, EM_LIMITTEXT, 5);
    // Five characters fit; f and g are refused, and the refusal is the last thing the parent
    // hears.
    typeChars(edit, u"abcdefg");
    EXPECT_EQ(getWindowText(edit), u"abcde");
    EXPECT_EQ(commands().back(), EN_MAXTEXT);
    openClipboard(edit);
    emptyClipboard();
    setClipboardText(u"XYZ");
    closeClipboard();
    // Replacing the selected b frees one place out of five, so only the X of XYZ goes in.
    sendMessage(edit, EM_SETSEL, 1, 2);
    sendMessage(edit, WM_PASTE);
    EXPECT_EQ(getWindowText(edit), u"aXcde");
    setWindowText(edit, u"longer than five");
    EXPECT_EQ(getWindowText(edit), u"longer than five");
    EXPECT_EQ(sendMessage(edit, EM_GETLIMITTEXT), 5);
}

TEST_F(ControlsTest, ReadOnlyKeepsTheTextButStillCopies) {
    WindowHandle edit = make(u"Edit", 0);
    setWindowText(edit, u"fixed");
    EXPECT_NE(sendMessage(edit, EM_SETREADONLY, 1), 0);
    EXPECT_NE(getWindowLongPtr(edit, GWL_STYLE) & ES_READONLY, 0);
    sendMessage(edit, EM_SETSEL, 0, -1);
    // From here each way of changing the text is tried on the whole selection: typing, backspace,
    // cut, clear and the Delete key.
    typeChars(edit, u"x\b");
    sendMessage(edit, WM_CUT);
    sendMessage(edit, WM_CLEAR);
    sendMessage(edit, WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(getWindowText(edit), u"fixed");
    typeChars(edit, u"\x03");  // Ctrl+C
    // The copy takes the whole word, so the refused changes have left the selection as it was too.
    EXPECT_EQ(getClipboardText(), std::u16string(u"fixed"));
    EXPECT_EQ(sendMessage(edit, EM_CANUNDO), 0);
}

TEST_F(ControlsTest, UndoGoesBackOneStepAndAgainRedoes) {
    WindowHandle edit = make(u"Edit", 0);
    setWindowText(edit, u"one");
    EXPECT_EQ(sendMessage(edit, EM_CANUNDO), 0);  // setting the text leaves nothing to undo
    sendMessage(edit, EM_SETSEL, 0, -1);
    sendMessage(edit, WM_CUT);
    EXPECT_EQ(getWindowText(edit), u"");
    EXPECT_EQ(getClipboardText(), std::u16string(u"one"));
    typeChars(edit, u"\x1A");  // Ctrl+Z
    EXPECT_EQ(getWindowText(edit), u"one");
    // Undo selects the text it puts back, here all three characters.
    EXPECT_EQ(selection(edit), std::make_pair(0u, 3u));
    // There is a single undo step, and undoing is itself undoable. The second call therefore
    // brings back the state after the cut, an empty text.
    EXPECT_NE(sendMessage(edit, EM_UNDO), 0);
    EXPECT_EQ(getWindowText(edit), u"");
}

TEST_F(ControlsTest, LineBreaksBelongToMultiLineEdits) {
    // The clipboard is filled once, before the edits exist, and closed again so that both of them
    // can open it to paste.
    openClipboard(parent_);
    emptyClipboard();
    setClipboardText(u"first\r\nsecond");
    closeClipboard();
    WindowHandle single = make(u"Edit", 0, 1);
    WindowHandle multi = make(u"Edit", ES_MULTILINE | ES_WANTRETURN, 2);
    for (WindowHandle edit : {single, multi}) {
        sendMessage(edit, WM_PASTE);
        // The single-line edit has cut the paste at its line break and ignores Enter, which gives
        // first! as its text. The other keeps both breaks and ends up with three lines.
        typeChars(edit, u"\r!");
    }
    EXPECT_EQ(getWindowText(single), u"first!");
    EXPECT_EQ(getWindowText(multi), u"first\r\nsecond\r\n!");
    EXPECT_EQ(sendMessage(multi, EM_GETLINECOUNT), 3);
    EXPECT_EQ(sendMessage(single, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
    // The flag tells a dialog to leave keys such as Enter to the control. An edit that wants
    // returns asks for it, the single-line one does not.
    EXPECT_NE(sendMessage(multi, WM_GETDLGCODE) & DLGC_WANTALLKEYS, 0);
}

TEST_F(ControlsTest, ShiftArrowsExtendTheSelectionAndDeleteRemovesIt) {
    WindowHandle edit = make(u"Edit", 0);
    setWindowText(edit, u"abcdef");
    // End puts the caret at 6, and two steps left with Shift take it to 4 while the other end
    // stays. The selection is reported in rising order, 4 to 6, although it was made backwards.
    sendMessage(edit, WM_KEYDOWN, VK_END);
    holdShift(true);
    sendMessage(edit, WM_KEYDOWN, VK_LEFT);
    sendMessage(edit, WM_KEYDOWN, VK_LEFT);
    // Shift is let go before the next keys, as Home with Shift down would extend the selection and
    // not just move the caret.
    holdShift(false);
    EXPECT_EQ(selection(edit), std::make_pair(4u, 6u));
    // The first Delete removes the selected ef. The second, after Home and with nothing selected,
    // removes the character after the caret, a, and bcd remains.
    sendMessage(edit, WM_KEYDOWN, VK_DELETE);
    sendMessage(edit, WM_KEYDOWN, VK_HOME);
    sendMessage(edit, WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(getWindowText(edit), u"bcd");
}

TEST_F(ControlsTest, ComboBoxShowsItsSelectionAndTellsOnlyThePersonsChoice) {
    WindowHandle combo = make(u"ComboBox", CBS_DROPDOWNLIST);
    for (const char16_t* text : {u"Inch", u"Metric", u"Feet"}) {
        sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(text));
    }
    // Inserting at 0 moves the others down: Auto, Inch, Metric, Feet. Index 2 is therefore Metric
    // in the next step.
    EXPECT_EQ(sendMessage(combo, CB_INSERTSTRING, 0, reinterpret_cast<LParam>(u"Auto")), 0);
    EXPECT_EQ(sendMessage(combo, CB_GETCOUNT), 4);
    EXPECT_EQ(sendMessage(combo, CB_SETCURSEL, 2), 2);
    EXPECT_EQ(getWindowText(combo), u"Metric");
    // The length leaves out the closing null that CB_GETLBTEXT writes, so the buffer has one place
    // more. The comparison goes through c_str to stop at that null.
    std::u16string text(static_cast<size_t>(sendMessage(combo, CB_GETLBTEXTLEN, 3)) + 1, u'\0');
    EXPECT_EQ(sendMessage(combo, CB_GETLBTEXT, 3, reinterpret_cast<LParam>(text.data())), 4);
    EXPECT_EQ(text.c_str(), std::u16string(u"Feet"));
    EXPECT_EQ(
        sendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WParam>(-1), reinterpret_cast<LParam>(u"feet")),
        3);
    // Adding, selecting and searching by message are the program's doing and send the parent
    // nothing.
    EXPECT_TRUE(commands().empty());

    // Removing an entry above the selection keeps the same entry selected.
    sendMessage(combo, CB_DELETESTRING, 0);
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL), 1);
    // Index 2 is now Feet, and Up goes back to Metric at 1. Each of these steps counts as the
    // person's choice and sends one CBN_SELCHANGE.
    EXPECT_TRUE(chooseListItem(combo, 2));
    sendMessage(combo, WM_KEYDOWN, VK_UP);
    EXPECT_EQ(commands(), (std::vector<uint16_t>{CBN_SELCHANGE, CBN_SELCHANGE}));
    EXPECT_EQ(getWindowText(combo), u"Metric");
    EXPECT_FALSE(chooseListItem(combo, 3));

    // An index past the end is reported as an error and also clears the selection, so the shown
    // text is empty afterwards.
    EXPECT_EQ(sendMessage(combo, CB_SETCURSEL, 7), CB_ERR);
    EXPECT_EQ(sendMessage(combo, CB_GETCURSEL), -1);
    EXPECT_EQ(getWindowText(combo), u"");
    EXPECT_EQ(sendMessage(combo, CB_SETDROPPEDWIDTH, 240), 240);
    EXPECT_EQ(sendMessage(combo, CB_GETDROPPEDWIDTH), 240);
}

TEST_F(ControlsTest, ListBoxKeepsItemDataAndNotifiesOnlyWhenAsked) {
    WindowHandle quiet = make(u"ListBox", 0, 1);
    WindowHandle notifying = make(u"ListBox", LBS_NOTIFY, 2);
    for (WindowHandle list : {quiet, notifying}) {
        sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(u"holder A"));
        sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(u"holder B"));
        EXPECT_EQ(sendMessage(list, LB_SETITEMDATA, 1, 42), 1);
        EXPECT_EQ(sendMessage(list, LB_SETITEMDATA, 5, 42), LB_ERR);
        EXPECT_TRUE(chooseListItem(list, 1));
        EXPECT_EQ(sendMessage(list, LB_GETITEMDATA, sendMessage(list, LB_GETCURSEL)), 42);
    }
    // Both lists had the same choice made, yet one code arrives, as only the list with LBS_NOTIFY
    // tells its parent.
    EXPECT_EQ(commands(), std::vector<uint16_t>{LBN_SELCHANGE});
    EXPECT_FALSE(chooseListItem(parent_, 0));
}

TEST_F(ControlsTest, AnAutoRadioClearsTheOthersOfItsGroupOnly) {
    // WS_GROUP starts a group that runs in order of creation up to the next window with the style.
    // So a, b and c belong together and other begins a group of its own.
    WindowHandle a = make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 1);
    WindowHandle b = make(u"Button", BS_AUTORADIOBUTTON, 2);
    WindowHandle c = make(u"Button", BS_AUTORADIOBUTTON, 3);
    WindowHandle other = make(u"Button", BS_AUTORADIOBUTTON | WS_GROUP, 4);
    sendMessage(a, BM_SETCHECK, BST_CHECKED);
    sendMessage(other, BM_SETCHECK, BST_CHECKED);
    sendMessage(c, BM_CLICK);
    EXPECT_EQ(sendMessage(a, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(sendMessage(b, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(sendMessage(c, BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(sendMessage(other, BM_GETCHECK), BST_CHECKED);
    // The single code comes from BM_CLICK on c. Neither BM_SETCHECK nor the clearing of a is
    // announced.
    EXPECT_EQ(commands(), std::vector<uint16_t>{BN_CLICKED});
}

TEST_F(ControlsTest, SpinAsksTheParentWithTheDeltaOfItsRange) {
    WindowHandle buddy = make(u"Edit", 0, 1);
    WindowHandle spin = make(UPDOWN_CLASS, UDS_AUTOBUDDY, 2);
    EXPECT_EQ(reinterpret_cast<WindowHandle>(sendMessage(spin, UDM_GETBUDDY)), buddy);
    // The low word holds the upper end, 0, and the high word the lower end, 100. With the ends
    // this way round, up counts towards 0.
    EXPECT_EQ(sendMessage(spin, UDM_GETRANGE), makeLParam(0, 100));  // the default range runs 100..0

    std::vector<std::pair<int32_t, int32_t>> asked;
    LResult answer = 0;
    // The handler captures by reference, so assigning answer later in the test changes what the
    // parent replies. It gives an answer to WM_NOTIFY alone; for other messages it returns
    // nothing.
    Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam,
                                       LParam lParam) -> std::optional<LResult> {
        if (message != WM_NOTIFY) {
            return std::nullopt;
        }
        const auto* request = reinterpret_cast<const NotifyUpDown*>(lParam);
        EXPECT_EQ(request->header.code, UDN_DELTAPOS);
        EXPECT_EQ(request->header.windowFrom, spin);
        asked.emplace_back(request->position, request->delta);
        return answer;
    };
    sendMessage(spin, UDM_SETPOS32, 0, 50);
    EXPECT_TRUE(spinUp(spin));
    EXPECT_EQ(sendMessage(spin, UDM_GETPOS32), 49);
    EXPECT_TRUE(spinDown(spin));
    EXPECT_EQ(sendMessage(spin, UDM_GETPOS32), 50);
    answer = 1;  // a veto keeps the position
    // The step still reports true, because the spin was pressed and did ask its parent. Only the
    // position shows that the parent refused.
    EXPECT_TRUE(spinUp(spin));
    EXPECT_EQ(sendMessage(spin, UDM_GETPOS32), 50);
    // Each pair holds the position before the step and the change proposed. The last entry was
    // asked but not carried out.
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{50, -1}, {49, 1}, {50, -1}}));

    // A rising range turns the signs round; the position stays inside the range.
    answer = 0;
    sendMessage(spin, UDM_SETRANGE32, 0, 3);
    sendMessage(spin, UDM_SETPOS32, 0, 3);
    spinUp(spin);
    // With the range 0 to 3, up now proposes +1 even at the top. The parent agrees, but 4 is cut
    // back to 3.
    EXPECT_EQ(asked.back(), std::make_pair(3, 1));
    EXPECT_EQ(sendMessage(spin, UDM_GETPOS32), 3);
    EXPECT_FALSE(spinUp(buddy));
}

TEST_F(ControlsTest, RangeControlsKeepTheirPositionInTheRange) {
    WindowHandle progress = make(PROGRESS_CLASS, 0, 1);
    EXPECT_EQ(sendMessage(progress, PBM_SETPOS, 40), 0);
    // PBM_SETPOS returns the position before it, here 40. The 140 itself is cut to 100, the top of
    // the default range.
    EXPECT_EQ(sendMessage(progress, PBM_SETPOS, 140), 40);
    EXPECT_EQ(sendMessage(progress, PBM_GETPOS), 100);
    // A narrower range pulls the position in with it, from 100 to 10.
    sendMessage(progress, PBM_SETRANGE32, 0, 10);
    EXPECT_EQ(sendMessage(progress, PBM_GETPOS), 10);

    WindowHandle slider = make(TRACKBAR_CLASS, 0, 2);
    sendMessage(slider, TBM_SETRANGE, 1, makeLParam(0, 10));
    sendMessage(slider, TBM_SETPOS, 1, 8);
    sendMessage(slider, WM_KEYDOWN, VK_RIGHT);
    // Right takes the slider from 8 to 9, and the page step after it stops at the end of the
    // range, 10.
    sendMessage(slider, WM_KEYDOWN, VK_NEXT);
    EXPECT_EQ(sendMessage(slider, TBM_GETPOS), 10);
    const auto scrolls = Recorder::instance().only({WM_HSCROLL});
    // Each key sends two scroll messages, the first with the key's own code. That is why the
    // checks look at entries 0 and 2.
    ASSERT_EQ(scrolls.size(), 4u);
    EXPECT_EQ(loWord(scrolls[0].wParam), TB_LINEDOWN);
    EXPECT_EQ(loWord(scrolls[2].wParam), TB_PAGEDOWN);
}

// Ticks: the two ends, those set one by one inside the range, and with
// TBS_AUTOTICKS one every frequency; none at all with TBS_NOTICKS.
TEST_F(ControlsTest, SliderTicksAtTheEndsTheFrequencyAndThoseSet) {
    // The field set lists the ticks asked for one by one, and inner those expected between the
    // ends. The ends are kept apart because TBM_GETNUMTICS counts them while TBM_GETTIC does not
    // reach them.
    struct Case {
        uint32_t style;
        int32_t frequency;
        std::vector<int32_t> set;
        std::vector<int32_t> inner;
    };
    // In the second case the frequency gives 300, 600 and 900, and 500 is added between them. The
    // 1000 is accepted but coincides with the end, and 1200 is refused. In the third, the
    // frequency has no effect without TBS_AUTOTICKS, and setting 100 twice gives one tick.
    const Case cases[] = {
        {TBS_AUTOTICKS, 250, {}, {250, 500, 750}},
        {TBS_AUTOTICKS, 300, {500, 1000, 1200}, {300, 500, 600, 900}},
        {0, 250, {100, 100}, {100}},
        {TBS_AUTOTICKS | TBS_NOTICKS, 250, {100}, {}},
    };
    intptr_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const WindowHandle slider = make(TRACKBAR_CLASS, c.style, id++);
        sendMessage(slider, TBM_SETRANGEMAX, 0, 1000);
        sendMessage(slider, TBM_SETTICFREQ, static_cast<WParam>(c.frequency));
        for (const int32_t tick : c.set) {
            // A tick past the range is refused.
            EXPECT_EQ(sendMessage(slider, TBM_SETTIC, 0, tick), tick <= 1000 ? 1 : 0);
        }
        const bool none = (c.style & TBS_NOTICKS) != 0;
        // The two ends come on top of the inner ticks, so the first case counts 3 + 2 = 5.
        EXPECT_EQ(sendMessage(slider, TBM_GETNUMTICS), none ? 0 : static_cast<LResult>(c.inner.size() + 2));
        std::vector<int32_t> inner;
        for (WParam i = 0; i < c.inner.size(); ++i) {
            inner.push_back(static_cast<int32_t>(sendMessage(slider, TBM_GETTIC, i)));
        }
        EXPECT_EQ(inner, c.inner);
        EXPECT_EQ(sendMessage(slider, TBM_GETTIC, c.inner.size()), -1);
        if (!c.inner.empty()) {
            const auto* ticks = reinterpret_cast<const int32_t*>(sendMessage(slider, TBM_GETPTICS));
            ASSERT_NE(ticks, nullptr);
            // The message returns a pointer to the inner ticks without their number, so the length
            // comes from the case, whose ticks were just compared one by one.
            EXPECT_EQ(std::vector<int32_t>(ticks, ticks + c.inner.size()), c.inner);
        }
    }
    // Clearing leaves the automatic ones.
    const WindowHandle slider = make(TRACKBAR_CLASS, TBS_AUTOTICKS, id++);
    sendMessage(slider, TBM_SETRANGEMAX, 0, 10);
    sendMessage(slider, TBM_SETTICFREQ, 5);
    sendMessage(slider, TBM_SETTIC, 0, 3);
    // The four are the two ends, the automatic tick at 5 and the one set at 3. Clearing takes away
    // only the last of these.
    EXPECT_EQ(sendMessage(slider, TBM_GETNUMTICS), 4);
    sendMessage(slider, TBM_CLEARTICS, 1);
    EXPECT_EQ(sendMessage(slider, TBM_GETNUMTICS), 3);
}

TEST_F(ControlsTest, SpinWritesItsPositionIntoAnIntegerBuddy) {
    // An empty typed text means that the buddy is left as the spin wrote it.
    struct Case {
        uint32_t style;
        const char16_t* typed;
        bool up;
        const char16_t* shown;
    };
    // Every case starts at 1000 in a range of 0 to 2000. A number typed into the buddy is read
    // before the step, so 1,500 goes to 1,501. The text abc is no number and the step starts from
    // 1000; 5000 is out of range and ends at 2,000.
    for (const Case& c : {Case{0, u"", true, u"1,001"}, Case{UDS_NOTHOUSANDS, u"", false, u"999"},
                          Case{0, u"1,500", true, u"1,501"}, Case{0, u"abc", true, u"1,001"},
                          Case{0, u"5000", true, u"2,000"}}) {
        WindowHandle buddy = make(u"Edit", 0, 1);
        WindowHandle spin = make(UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT | c.style, 2);
        sendMessage(spin, UDM_SETRANGE32, 0, 2000);
        sendMessage(spin, UDM_SETPOS32, 0, 1000);
        EXPECT_EQ(getWindowText(buddy), (c.style & UDS_NOTHOUSANDS) != 0 ? u"1000" : u"1,000");
        if (*c.typed != 0) {
            setWindowText(buddy, c.typed);
        }
        // The spin's first write and the typed text reach the parent too. Clearing here leaves
        // just the codes caused by the step.
        Recorder::instance().clear();
        c.up ? spinUp(spin) : spinDown(spin);
        EXPECT_EQ(getWindowText(buddy), c.shown) << c.style << " " << c.up;
        EXPECT_EQ(commands(), std::vector<uint16_t>({EN_UPDATE, EN_CHANGE}));  // the buddy tells its parent
        // Both windows go at the end of each round, as the next one makes a new pair with the same
        // ids.
        destroyWindow(spin);
        destroyWindow(buddy);
    }
    // A buddy showing no number makes the position query fail and keeps the position.
    WindowHandle buddy = make(u"Edit", 0, 1);
    WindowHandle spin = make(UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT, 2);
    sendMessage(spin, UDM_SETPOS32, 0, 42);
    setWindowText(buddy, u"4x");
    int32_t failed = 0;
    // The failure is reported through the pointer in lParam, while the result is still the last
    // good position, 42.
    EXPECT_EQ(sendMessage(spin, UDM_GETPOS32, 0, reinterpret_cast<LParam>(&failed)), 42);
    EXPECT_EQ(failed, 1);
}

TEST_F(ControlsTest, LabelsTellClicksOnlyWhenAskedAndHoldTheirImages) {
    WindowHandle quiet = make(u"Static", 0, 1);
    WindowHandle notifying = make(u"Static", SS_NOTIFY, 2);
    for (WindowHandle label : {quiet, notifying}) {
        sendMessage(label, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        sendMessage(label, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    }
    // Both labels got the same clicks, so one click and one double click in the list means that
    // the label without SS_NOTIFY stayed silent.
    EXPECT_EQ(commands(), (std::vector<uint16_t>{STN_CLICKED, STN_DBLCLK}));

    // These are made-up handle values. The label has only to store them and hand them back, so
    // nothing here may draw them.
    void* const bitmap = reinterpret_cast<void*>(uintptr_t{0x100});
    void* const icon = reinterpret_cast<void*>(uintptr_t{0x200});
    EXPECT_EQ(sendMessage(quiet, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LParam>(bitmap)), 0);
    EXPECT_EQ(sendMessage(quiet, STM_SETICON, reinterpret_cast<WParam>(icon)), 0);
    EXPECT_EQ(sendMessage(quiet, STM_GETIMAGE, IMAGE_BITMAP), reinterpret_cast<LResult>(bitmap));
    EXPECT_EQ(sendMessage(quiet, STM_GETIMAGE, IMAGE_ICON), reinterpret_cast<LResult>(icon));
    // Setting an image returns the one of the same kind held before. Bitmap and icon are kept
    // apart, so clearing the bitmap leaves the icon in place.
    EXPECT_EQ(sendMessage(quiet, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LResult>(bitmap));
    EXPECT_EQ(sendMessage(quiet, STM_GETICON), reinterpret_cast<LResult>(icon));
}

TEST_F(ControlsTest, ControlsAskForTheirColoursWhenFirstPainted) {
    WindowHandle push = make(u"Button", BS_PUSHBUTTON, 1);
    WindowHandle check = make(u"Button", BS_AUTOCHECKBOX, 2);
    WindowHandle label = make(u"Static", 0, 3);
    WindowHandle hidden = createWindow(0, u"Button", u"", WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, parent_, 4);
    // A request carries the asking control in lParam and its kind in the message number, so the
    // pairs show who asked and for what, in order.
    const auto colourRequests = [] {
        std::vector<std::pair<uint32_t, WindowHandle>> out;
        for (const uitest::Logged& l : Recorder::instance().only({WM_CTLCOLORBTN, WM_CTLCOLORSTATIC})) {
            out.emplace_back(l.message, reinterpret_cast<WindowHandle>(l.lParam));
        }
        return out;
    };
    showWindow(parent_, SW_SHOW);
    // Showing the parent may log requests of its own, so only those made by updateWindow are
    // compared.
    Recorder::instance().clear();
    updateWindow(parent_);
    // The order is that of creation. A push button asks with WM_CTLCOLORBTN, but a check box asks
    // like a label, with WM_CTLCOLORSTATIC. The button without WS_VISIBLE does not ask at all.
    EXPECT_EQ(colourRequests(),
              (std::vector<std::pair<uint32_t, WindowHandle>>{
                  {WM_CTLCOLORBTN, push}, {WM_CTLCOLORSTATIC, check}, {WM_CTLCOLORSTATIC, label}}));
    // Painted once; again only after an invalidation or once shown.
    Recorder::instance().clear();
    updateWindow(parent_);
    EXPECT_TRUE(colourRequests().empty());
    invalidateRect(push);
    showWindow(hidden, SW_SHOW);
    updateWindow(parent_);
    EXPECT_EQ(colourRequests(), (std::vector<std::pair<uint32_t, WindowHandle>>{{WM_CTLCOLORBTN, push},
                                                                                {WM_CTLCOLORBTN, hidden}}));
}

TEST_F(ControlsTest, TheDragImageFollowsItsCalls) {
    const ImageListHandle list = imageListCreate(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(imageListBeginDrag(list, 0, 8, 8));  // the list has no image yet
    // Creating the list set aside room for two images but counted none. Setting the count makes
    // the indices 0 and 1 valid, so the drag can begin with image 1.
    imageListSetImageCount(list, 2);
    ASSERT_TRUE(imageListBeginDrag(list, 1, 8, 8));
    EXPECT_FALSE(imageListBeginDrag(list, 0, 0, 0));  // one drag at a time
    EXPECT_FALSE(imageListDragShowNolock(true));      // nothing entered yet
    ASSERT_TRUE(imageListDragEnter(nullptr, 100, 50));
    imageListDragMove(120, 60);
    // Hiding the image is separate from leaving the window: the drag stays entered and keeps its
    // position while shown turns false.
    imageListDragShowNolock(false);
    DragImageState state = getDragImageState();
    EXPECT_TRUE(state.dragging && state.entered);
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(state.image, 1);
    EXPECT_EQ(state.hotSpot, (Point{8, 8}));
    EXPECT_EQ(state.position, (Point{120, 60}));
    EXPECT_EQ(state.width, 16);
    EXPECT_TRUE(imageListDragLeave(parent_));
    // Leaving ends only the stay in a window. The drag itself goes on until imageListEndDrag, and
    // a new one cannot begin before that.
    EXPECT_FALSE(getDragImageState().entered);
    imageListEndDrag();
    EXPECT_FALSE(getDragImageState().dragging);
    imageListDestroy(list);
    EXPECT_FALSE(isImageList(list));
}

TEST_F(ControlsTest, ImageListsKeepTheirImagesAndDrawThem) {
    // Two 2 x 2 images side by side: red with a white corner, blue.
    BitmapInfoHeader header;
    header.width = 4;
    // A negative height makes the top row come first in memory. The bitmap is 2 pixels high all
    // the same.
    header.height = -2;
    header.bitCount = 32;
    void* bits = nullptr;
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    const GdiObjectHandle strip = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
    const GdiObjectHandle old = selectObject(dc, strip);
    fillSolidRect(dc, {0, 0, 2, 2}, rgb(255, 0, 0));
    fillSolidRect(dc, {2, 0, 4, 2}, rgb(0, 0, 255));
    setPixel(dc, 0, 0, rgb(255, 255, 255));
    // The strip is taken out of the context before the image list reads it, and dc is then free
    // for the canvas.
    selectObject(dc, old);

    const ImageListHandle list = imageListCreate(2, 2, ILC_COLOR32 | ILC_MASK, 0, 4);
    // The strip is 4 wide and an image 2 wide, so two images are added, and the result is the
    // index of the first. White pixels become see-through.
    EXPECT_EQ(imageListAddMasked(list, strip, rgb(255, 255, 255)), 0);
    EXPECT_EQ(imageListGetImageCount(list), 2);

    const GdiObjectHandle canvas = createDIBSection(dc, header, DIB_RGB_COLORS, &bits);
    selectObject(dc, canvas);
    fillSolidRect(dc, {0, 0, 4, 2}, rgb(0, 255, 0));
    ASSERT_TRUE(imageListDraw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    // Drawn at x = 2, the second image fills the right half of the canvas, so the blue is looked
    // for at (3, 1).
    ASSERT_TRUE(imageListDraw(list, 1, dc, 2, 0, ILD_NORMAL));
    EXPECT_EQ(getPixel(dc, 0, 0), rgb(0, 255, 0));  // the white corner stayed out
    EXPECT_EQ(getPixel(dc, 1, 1), rgb(255, 0, 0));
    EXPECT_EQ(getPixel(dc, 3, 1), rgb(0, 0, 255));
    // The valid indices are 0 and 1, so drawing image 2 fails.
    EXPECT_FALSE(imageListDraw(list, 2, dc, 0, 0, ILD_NORMAL));
    EXPECT_TRUE(imageListRemove(list, 0));
    EXPECT_EQ(imageListGetImageCount(list), 1);
    // The canvas has to leave the context before it can be deleted, and the context is deleted
    // only after both bitmaps.
    selectObject(dc, old);
    deleteObject(canvas);
    deleteObject(strip);
    deleteDC(dc);
    imageListDestroy(list);
}

}  // namespace
