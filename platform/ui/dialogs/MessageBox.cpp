// Message boxes as modal dialogs built from a template in memory.

#include "platform/ui/dialogs/MessageBox.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBoxIcon.h"

namespace platform::ui {

namespace {

// A function-local static is built on first use, so a box shown while other globals are still
// being constructed finds the mutex ready. It guards the vector that log() returns.
std::mutex& logLock() {
    static std::mutex lock;
    return lock;
}

// Hands out the vector itself, not a copy, so a caller must hold logLock() for as long as it uses
// the reference.
std::vector<MessageBoxRecord>& log() {
    static std::vector<MessageBoxRecord> records;
    return records;
}

// The ampersand marks the letter that works as the button's keyboard mnemonic. An id outside the
// list gives an empty text, not null.
const char16_t* buttonText(int32_t id) {
    switch (id) {
        case IDOK:
            return u"OK";
        case IDCANCEL:
            return u"Cancel";
        case IDABORT:
            return u"&Abort";
        case IDRETRY:
            return u"&Retry";
        case IDIGNORE:
            return u"&Ignore";
        case IDYES:
            return u"&Yes";
        case IDNO:
            return u"&No";
        case IDTRYAGAIN:
            return u"&Try Again";
        case IDCONTINUE:
            return u"&Continue";
        case IDHELP:
            return u"Help";
        default:
            return u"";
    }
}

// The class check matters because the box's text and picture have ids too: a command with 0xFFFF
// or 0x14 would find a Static there and must not end the box.
bool hasButton(WindowHandle box, int32_t id) {
    const WindowHandle button = getDlgItem(box, id);
    return button != nullptr && getClassName(button) == u"Button";
}

// A button ends the box with its id; Escape and the close box only when
// there is a Cancel button, or as OK when OK is the only one.
LResult boxProcedure(WindowHandle box, uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_COMMAND) {
        const auto id = static_cast<int32_t>(loWord(wParam));
        // Help has a button like the others, so without this early return it would pass the test
        // below and end the box.
        if (id == IDHELP) {
            return 0;
        }
        // A command whose button is not on the box falls through both tests. Escape on a Yes/No
        // box arrives as IDCANCEL, finds neither Cancel nor OK, and the box stays open.
        if (hasButton(box, id)) {
            endDialog(box, id);
        } else if (id == IDCANCEL && hasButton(box, IDOK)) {
            endDialog(box, IDOK);  // a box with only OK
        }
        return 0;
    }
    return defDialogProcedure(box, message, wParam, lParam);
}

// Decodes one sequence per round: the lead byte gives the length, the following bytes add six bits
// apiece, and the code point is written as one or two UTF-16 units.
std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The number of bytes that follow the lead byte, read from its high bits: 0xC3 >> 5 is
        // 0x6, so one follows. A stray continuation byte such as 0x82 matches no pattern and gives
        // -1.
        const int extra = b < 0x80           ? 0
                          : (b >> 5) == 0x6  ? 1
                          : (b >> 4) == 0xE  ? 2
                          : (b >> 3) == 0x1E ? 3
                                             : -1;
        uint32_t code = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The last byte needed must lie inside the text, or the loop below would read past its
        // end. A two-byte lead as the final byte fails here.
        bool good = extra >= 0 && i + static_cast<size_t>(extra) < text.size() + (extra == 0 ? 1 : 0);
        // For the bytes C3 A9 the lead leaves 0x03, and (0x03 << 6) | 0x29 gives 0xE9. The loop
        // stops at the first byte that is not of the form 10xxxxxx.
        for (int k = 1; good && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            good = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!good || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(u'\uFFFD');  // a broken sequence is shown, not dropped
            // Moving on by one byte lets the bytes after a bad lead be judged afresh, so a valid
            // character right behind it survives. A cut-off E2 82 therefore yields two replacement
            // characters.
            ++i;
            continue;
        }
        // Above 0xFFFF a surrogate pair is needed. For 0x1F600 the rest is 0xF600, whose upper
        // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

// The result holds at least one id, since MB_OK and unlisted types fall to the default case.
// messageBox relies on this when it takes element 0 or front().
std::vector<int32_t> messageBoxButtons(uint32_t flags) {
    std::vector<int32_t> buttons;
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {IDOK, IDCANCEL};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {IDABORT, IDRETRY, IDIGNORE};
            break;
        case MB_YESNOCANCEL:
            buttons = {IDYES, IDNO, IDCANCEL};
            break;
        case MB_YESNO:
            buttons = {IDYES, IDNO};
            break;
        case MB_RETRYCANCEL:
            buttons = {IDRETRY, IDCANCEL};
            break;
        case MB_CANCELTRYCONTINUE:
            buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
            break;
        default:
            buttons = {IDOK};
            break;
    }
    // Help goes last, so it takes the next default index: with MB_YESNO it is the third button,
    // and MB_DEFBUTTON3 selects it.
    if ((flags & MB_HELP) != 0) {
        buttons.push_back(IDHELP);
    }
    return buttons;
}

int32_t messageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption,
                   uint32_t flags) {
    MessageBoxRecord record;
    record.owner = owner;
    record.caption = std::u16string(caption);
    record.text = std::u16string(text);
    record.flags = flags;
    record.buttons = messageBoxButtons(flags);
    // MB_DEFBUTTON2 is 0x100, which shifts down to index 1, the No of a Yes/No box. An index past
    // the end, such as 3 on that box, falls back to the first button.
    const size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
    record.defaultButton = record.buttons[defaultIndex < record.buttons.size() ? defaultIndex : 0];

    // The box: its text above a row of buttons, as wide as they need.
    constexpr int16_t kButtonWidth = 50;
    constexpr int16_t kButtonHeight = 14;
    constexpr int16_t kGap = 4;
    constexpr int16_t kMargin = 7;
    const auto count = static_cast<int16_t>(record.buttons.size());
    // Gaps stand only between buttons: two buttons take 2 * 50 + 1 * 4 = 104 dialog units.
    const auto buttonsWidth = static_cast<int16_t>(count * kButtonWidth + (count - 1) * kGap);
    size_t longestLine = 0;
    size_t lines = 1;
    // The <= lets a text that ends in a newline count its empty last line: "ab\n" gives two lines.
    // An empty text gives one line of length 0.
    for (size_t start = 0; start <= record.text.size();) {
        const size_t end = std::min(record.text.find(u'\n', start), record.text.size());
        longestLine = std::max(longestLine, end - start);
        if (end == record.text.size()) {
            break;
        }
        ++lines;
        start = end + 1;
    }
    // A dialog unit is a quarter of the average character's width and an eighth of its height,
    // hence 4 and 8. Thirty characters give 120 units; the cap of 400 also keeps the int16_t casts
    // in range.
    const auto textWidth = static_cast<int16_t>(std::min<size_t>(longestLine * 4, 400));
    const auto textHeight = static_cast<int16_t>(std::min<size_t>(lines * 8, 400));
    // The icon the flags ask for stands left of the text, 32 pixels square.
    IconHandle icon = createMessageBoxIcon(flags);
    constexpr int16_t kIconWidth = 22;
    constexpr int16_t kIconHeight = 20;
    const int16_t textLeft = icon != nullptr ? kMargin + kIconWidth + kMargin : kMargin;
    const int16_t bodyHeight = icon != nullptr ? std::max(textHeight, kIconHeight) : textHeight;
    DialogTemplate box;
    box.caption = record.caption;
    box.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    // Ten characters over OK and Cancel without an icon: the text ends at 7 + 40 = 47, the buttons
    // need 104 + 7 = 111, so the box is 111 + 7 = 118 wide.
    box.cx = static_cast<int16_t>(std::max<int16_t>(textLeft + textWidth, buttonsWidth + kMargin) + kMargin);
    box.cy = static_cast<int16_t>(bodyHeight + kButtonHeight + 3 * kMargin);
    if (icon != nullptr) {
        DialogControlTemplate picture;
        picture.id = kMessageBoxIconId;
        picture.className = u"Static";
        picture.style = WS_CHILD | WS_VISIBLE | SS_ICON;
        picture.x = kMargin;
        picture.y = kMargin;
        picture.cx = kIconWidth;
        picture.cy = kIconHeight;
        box.controls.push_back(picture);
    }
    DialogControlTemplate label;
    label.text = record.text;
    label.id = kMessageBoxTextId;
    label.className = u"Static";
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
    label.x = textLeft;
    // Centres a text shorter than the icon beside it: one line of 8 in a body of 20 starts at 7 +
    // 6 = 13.
    label.y = static_cast<int16_t>(kMargin + (bodyHeight - textHeight) / 2);
    label.cx = textWidth;
    label.cy = textHeight;
    box.controls.push_back(label);
    auto x = static_cast<int16_t>(box.cx - kMargin - buttonsWidth);
    for (int32_t id : record.buttons) {
        DialogControlTemplate button;
        button.text = buttonText(id);
        button.id = id;
        button.className = u"Button";
        // WS_GROUP on the first button alone makes the whole row one group, within which the arrow
        // keys move.
        button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                       (id == record.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                       (id == record.buttons.front() ? WS_GROUP : 0);
        button.x = x;
        button.y = static_cast<int16_t>(box.cy - kMargin - kButtonHeight);
        button.cx = kButtonWidth;
        button.cy = kButtonHeight;
        box.controls.push_back(button);
        x = static_cast<int16_t>(x + kButtonWidth + kGap);
    }

    // A child owner stands for its top-level window, as a dialog's owner does.
    WindowHandle boxOwner = owner;
    if (boxOwner != nullptr && (getWindowLongPtr(boxOwner, GWL_STYLE) & WS_CHILD) != 0) {
        boxOwner = getAncestor(boxOwner, GA_ROOT);
    }
    // The desktop counts as no owner, because an owner is disabled while the box runs. The record
    // keeps the handle as it was given.
    if (boxOwner == getDesktopWindow()) {
        boxOwner = nullptr;
    }
    // Read before the box exists, since the box takes the focus for its default button.
    const WindowHandle focus = getFocus();
    const WindowHandle window = createDialogIndirect(box, boxOwner);
    // Without a window no box was shown, so nothing is logged; the icon was already made and has
    // to be released here.
    if (window == nullptr) {
        destroyIcon(icon);
        return 0;
    }
    // The control gets the handle only for display. This function still owns it and destroys it at
    // the end, after the window that shows it.
    if (icon != nullptr) {
        sendMessage(getDlgItem(window, kMessageBoxIconId), STM_SETICON, reinterpret_cast<WParam>(icon));
    }
    // From here button commands reach boxProcedure, which must be in place before the box is run
    // below.
    setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&boxProcedure));
    // Both steps are needed: DM_SETDEFID tells the dialog which button Enter presses, and the
    // focus makes that button the one the keyboard acts on.
    if (const WindowHandle first = getDlgItem(window, record.defaultButton)) {
        sendMessage(window, DM_SETDEFID, static_cast<WParam>(record.defaultButton));
        setFocus(first);
    }
    if ((flags & MB_SETFOREGROUND) != 0) {
        setForegroundWindow(window);
    }
    const bool onlyOk = (flags & MB_TYPEMASK) == MB_OK;
    const intptr_t result =
        runModalStep(window, "message box", record.caption, true, onlyOk ? IDOK : IDCANCEL);
    // A negative result is reported as 0, the value for a box that gave no answer.
    record.answer = static_cast<int32_t>(result < 0 ? 0 : result);
    // The texts are read back from the live controls after the run, because a hook may have
    // changed them. This has to come before destroyWindow.
    if (isWindow(window)) {
        for (int32_t id : record.buttons) {
            record.buttonTexts.push_back(getWindowText(getDlgItem(window, id)));
        }
        record.icon = reinterpret_cast<void*>(sendMessage(window, WM_GETICON, ICON_BIG));
        destroyWindow(window);
    }
    destroyIcon(icon);
    // The newest journal entry is taken as this box's own, so it is read right after the run. With
    // an empty journal the box counts as scripted.
    const std::vector<InteractionRecord> journal = interactionJournal();
    record.scripted = journal.empty() || journal.back().scripted;
    if (focus != nullptr && isWindow(focus)) {
        setFocus(focus);
    }
    {
        // The lock covers the append alone, not the run, so a box opened while this one is up can
        // log itself. Such an inner box is logged first.
        std::lock_guard<std::mutex> guard(logLock());
        log().push_back(record);
    }
    return record.answer;
}

int32_t messageBoxNarrow(WindowHandle owner, std::string_view text, std::string_view caption,
                         uint32_t flags) {
    return messageBox(owner, fromUtf8(text), fromUtf8(caption), flags);
}

// The copy is made under the lock, so the caller can walk it while other threads add boxes.
std::vector<MessageBoxRecord> messageBoxLog() {
    std::lock_guard<std::mutex> guard(logLock());
    return log();
}

void clearMessageBoxLog() {
    std::lock_guard<std::mutex> guard(logLock());
    log().clear();
}

}  // namespace platform::ui
