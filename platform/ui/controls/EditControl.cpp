// The edit control: text with a selection, typing and deleting at the
// selection within the limit, one level of undo, the clipboard, read-only and
// multi-line styles, and EN_* notifications to the parent.

#include <algorithm>
#include <string>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui::detail {

namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 0x7FFFFFFE;

// Offsets count UTF-16 units into the window's text, which is not held here but read with textOf()
// when needed. The anchor is the fixed end of the selection and the caret the moving one, so
// either may be the larger; equal values mean no selection. The undo fields hold a whole earlier
// text with its own anchor and caret, and count only while canUndo is set.
struct EditState {
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    bool canUndo = false;
    std::u16string undoText;
    size_t undoAnchor = 0;
    size_t undoCaret = 0;
    // A multi-line edit's first line in view, brought to the caret when that
    // moved (resolved when next asked, so a run of changes lays the text out once).
    int32_t firstLine = 0;
    // Set by changes to the caret and cleared by barsOf(), which then moves firstLine just far
    // enough to show the caret's line.
    bool followCaret = false;
    ScrollDrag drag;
};

// Read from the window on each call, so a style changed by EM_SETREADONLY or by a program holds
// from the next message on.
uint32_t styleOf(WindowHandle window) { return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)); }

// The stored text, read past WM_GETTEXT so a subclass cannot change what the model edits.
std::u16string textOf(WindowHandle window) {
    // The length excludes the terminator while WM_GETTEXT counts it in the size it is given, so
    // the buffer is one longer and is cut back afterwards.
    const auto length = static_cast<size_t>(defWindowProcedure(window, WM_GETTEXTLENGTH, 0, 0));
    std::u16string text(length + 1, u'\0');
    defWindowProcedure(window, WM_GETTEXT, text.size(), reinterpret_cast<LParam>(text.data()));
    text.resize(length);
    return text;
}

// Goes straight to the default procedure: sent as an ordinary WM_SETTEXT, the text would reach the
// handler in editProcedure(), which resets the caret and clears the undo text that an edit has
// just saved.
void storeText(WindowHandle window, const std::u16string& text) {
    defWindowProcedure(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
}

size_t selectionStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t selectionEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// A single-line edit keeps only the first line of what is put in.
std::u16string fitLines(WindowHandle window, std::u16string text) {
    // For example "ab\r\ncd" becomes "ab". Text that starts with a line break becomes empty, and
    // inserting it then just deletes the selection.
    if ((styleOf(window) & ES_MULTILINE) == 0) {
        const size_t lineEnd = text.find_first_of(u"\r\n");
        if (lineEnd != std::u16string::npos) {
            text.resize(lineEnd);
        }
    }
    return text;
}

// Replaces the selection, cut to the limit; false when nothing changed.
bool replaceSelection(WindowHandle window, EditState& state, std::u16string insert, bool undoable) {
    std::u16string text = textOf(window);
    const size_t start = selectionStart(state);
    const size_t end = selectionEnd(state);
    // The selected text is about to go, so its length counts as room. With a limit of 10, 8
    // characters and 3 of them selected, 5 are kept and 5 fit; an insert of 7 is cut to 5 and
    // EN_MAXTEXT is sent. A program may have set text beyond the limit; room is then 0 rather than
    // a wrapped-around subtraction, and deleting still works.
    const size_t kept = text.size() - (end - start);
    const size_t room = kept < state.limit ? state.limit - kept : 0;
    bool full = false;
    if (insert.size() > room) {
        insert.resize(room);
        full = true;
    }
    // Nothing to insert and nothing to remove: the undo text stays as it was and no EN_CHANGE is
    // sent, but a full edit still reports the refused typing.
    if (insert.empty() && start == end) {
        if (full) {
            notifyParent(window, EN_MAXTEXT);
        }
        return false;
    }
    // Saved before the text and caret change, so that undo() can bring back the selection along
    // with the text.
    if (undoable) {
        state.undoText = text;
        state.undoAnchor = state.anchor;
        state.undoCaret = state.caret;
        state.canUndo = true;
    }
    text.replace(start, end - start, insert);
    storeText(window, text);
    // The caret lands behind the inserted text with nothing selected. This is settled before the
    // notifications go out, because the parent's handler may read or set the text from within
    // them.
    state.anchor = state.caret = start + insert.size();
    state.followCaret = true;
    if (full) {
        notifyParent(window, EN_MAXTEXT);
    }
    notifyParent(window, EN_UPDATE);
    notifyParent(window, EN_CHANGE);
    return true;
}

bool readOnly(WindowHandle window) { return (styleOf(window) & ES_READONLY) != 0; }

bool multiLine(WindowHandle window) { return (styleOf(window) & ES_MULTILINE) != 0; }

// The text laid out as the edit draws it inside `width` (its margins taken
// off): broken at line ends and, unless it scrolls across, between words.
EditLines linesOf(WindowHandle window, const EditState& state, int32_t width) {
    // Two pixels of margin on each side; at least 1 is kept so that a very narrow window still has
    // a width to lay out in.
    const int32_t inner = std::max(1, width - 4);
    // A rich edit's characters can differ in format, so its lines cannot be derived from one
    // font's line height as below.
    if (getClassName(window) == RICHEDIT_CLASS) {
        return richEditLines(window, inner, state.caret);
    }
    const auto font = reinterpret_cast<GdiObject>(sendMessage(window, WM_GETFONT));
    const uint32_t format =
        DT_NOPREFIX | ((styleOf(window) & ES_AUTOHSCROLL) != 0 ? 0u : static_cast<uint32_t>(DT_WORDBREAK));
    const std::u16string text = textOf(window);
    EditLines lines;
    // Lines are counted by dividing measured heights by the height of one line. The floor of 1
    // guards that division, and an empty text still counts as one line.
    lines.lineHeight = std::max(1, textBlock(font, u"X", 0, DT_SINGLELINE).cy);
    lines.count = std::max(1, textBlock(font, text, inner, format).cy / lines.lineHeight);
    const size_t caret = std::min(state.caret, text.size());
    lines.caretLine = std::max(
        0,
        textBlock(font, std::u16string_view(text).substr(0, caret), inner, format).cy / lines.lineHeight - 1);
    return lines;
}

// The vertical bar of a multi-line edit with WS_VSCROLL; one without still
// scrolls by lines. The first line is brought to the caret first if it moved.
ScrollBars barsOf(WindowHandle window, EditState& state) {
    Rect client;
    getClientRect(window, client);
    if (!multiLine(window)) {
        return unscrolled(client);
    }
    const bool allowed = (styleOf(window) & WS_VSCROLL) != 0;
    EditLines lines = linesOf(window, state, client.width());
    ScrollBars bars = placeScrollBars(client, {0, lines.count * lines.lineHeight + 2}, allowed, false);
    // The bar takes width from the text, which may then wrap into more lines, so the layout is
    // measured again for the narrower view.
    if (bars.vertical) {
        lines = linesOf(window, state, bars.view.width());
    }
    // Whole lines that fit, less the 2 pixels of margin also counted in the content height. A view
    // 82 high with lines of 16 gives a page of 5.
    const int32_t page = std::max(1, (bars.view.height() - 2) / lines.lineHeight);
    bars.down = {lines.count, page, state.firstLine};
    if (state.followCaret) {
        state.followCaret = false;
        if (lines.caretLine < state.firstLine) {
            state.firstLine = lines.caretLine;
        } else if (lines.caretLine >= state.firstLine + page) {
            state.firstLine = lines.caretLine - page + 1;
        }
    }
    // Applied even when the caret did not move, since the text may have shrunk or the window grown
    // since firstLine was set. The position is then copied again because bars.down was filled in
    // before this correction.
    state.firstLine = std::clamp(state.firstLine, 0, bars.down.most());
    bars.down.position = state.firstLine;
    return bars;
}

void copySelection(WindowHandle window, const EditState& state) {
    const size_t start = selectionStart(state);
    const size_t end = selectionEnd(state);
    // Tested before the clipboard is emptied, so copying with nothing selected leaves its contents
    // alone.
    if (start == end || !openClipboard(window)) {
        return;
    }
    emptyClipboard();
    setClipboardText(textOf(window).substr(start, end - start));
    closeClipboard();
}

void paste(WindowHandle window, EditState& state) {
    if (readOnly(window)) {
        return;
    }
    // No value means the clipboard has no text to offer, and the selection then stays untouched.
    if (std::optional<std::u16string> text = getClipboardText()) {
        replaceSelection(window, state, fitLines(window, *text), true);
    }
}

void undo(WindowHandle window, EditState& state) {
    if (!state.canUndo) {
        return;
    }
    // Undoing again redoes: the text undone becomes the one to go back to.
    std::u16string current = textOf(window);
    // Stored past the WM_SETTEXT handler, so canUndo remains set and a further undo can swap back.
    // After typing "c" behind "ab", the first undo shows "ab" and keeps "abc"; the second shows
    // "abc" again.
    storeText(window, state.undoText);
    state.undoText = std::move(current);
    std::swap(state.anchor, state.undoAnchor);
    std::swap(state.caret, state.undoCaret);
    notifyParent(window, EN_UPDATE);
    notifyParent(window, EN_CHANGE);
}

// Control shortcuts arrive here as character codes. They are handled ahead of the read-only test
// so that selecting all and copying work in a read-only edit; pasting and cutting make that test
// themselves.
void typeCharacter(WindowHandle window, EditState& state, char16_t c) {
    switch (c) {
        case 0x01:  // Ctrl+A
            state.anchor = 0;
            state.caret = textOf(window).size();
            return;
        case 0x03:  // Ctrl+C
            copySelection(window, state);
            return;
        case 0x16:  // Ctrl+V
            paste(window, state);
            return;
        case 0x18:  // Ctrl+X
            if (!readOnly(window)) {
                copySelection(window, state);
                replaceSelection(window, state, u"", true);
            }
            return;
        case 0x1A:  // Ctrl+Z
            undo(window, state);
            return;
        default:
            break;
    }
    if (readOnly(window)) {
        return;
    }
    if (c == u'\b') {
        // With no selection, backspace selects the character before the caret and removes it as a
        // selection. In "abc" with the caret at 2, the anchor moves to 1 and "b" goes. At offset 0
        // the selection stays empty and replaceSelection() does nothing.
        if (state.anchor == state.caret && state.caret > 0) {
            state.anchor = state.caret - 1;
        }
        replaceSelection(window, state, u"", true);
    } else if (c == u'\r' || c == u'\n') {
        // Enter, or Ctrl+Enter (a line feed), breaks the line of a multi-line edit.
        if ((styleOf(window) & ES_MULTILINE) != 0) {
            replaceSelection(window, state, u"\r\n", true);
        }
    } else if (c >= 0x20 || c == u'\t') {
        if (c == u'\t' && (styleOf(window) & ES_MULTILINE) == 0) {
            return;
        }
        replaceSelection(window, state, std::u16string(1, c), true);
    }
}

void pressKey(WindowHandle window, EditState& state, WParam key) {
    const size_t length = textOf(window).size();
    const bool extend = getKeyState(VK_SHIFT) < 0;
    size_t caret = state.caret;
    switch (key) {
        case VK_LEFT:
            // Without Shift, an arrow key first collapses a selection to its edge on that side
            // instead of stepping from the caret: with 2 to 5 selected, Left goes to 2 and Right
            // to 5.
            if (!extend && state.anchor != state.caret) {
                caret = selectionStart(state);
            } else if (caret > 0) {
                --caret;
            }
            break;
        case VK_RIGHT:
            if (!extend && state.anchor != state.caret) {
                caret = selectionEnd(state);
            } else if (caret < length) {
                ++caret;
            }
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = length;
            break;
        case VK_DELETE:
            if (readOnly(window)) {
                return;
            }
            if (extend) {  // Shift+Delete cuts
                copySelection(window, state);
            } else if (state.anchor == state.caret && state.caret < length) {
                // Widens the empty selection over the next character, which replaceSelection()
                // then removes; at the end of the text nothing is selected and nothing happens.
                state.caret = state.caret + 1;
            }
            replaceSelection(window, state, u"", true);
            return;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            // A multi-line edit's view moves a line or a page; the caret stays.
            if ((styleOf(window) & ES_MULTILINE) != 0) {
                const bool up = key == VK_UP || key == VK_PRIOR;
                const WParam request = key == VK_UP || key == VK_DOWN ? (up ? SB_LINEUP : SB_LINEDOWN)
                                                                      : (up ? SB_PAGEUP : SB_PAGEDOWN);
                // Sent as a message rather than scrolled here, so keys take the same path through
                // the WM_VSCROLL handler as other scroll requests.
                sendMessage(window, WM_VSCROLL, request);
            }
            return;
        default:
            return;
    }
    state.caret = caret;
    state.followCaret = true;
    // With Shift held the anchor stays put, so the selection stretches from it to the new caret.
    if (!extend) {
        state.anchor = caret;
    }
}

// EM_SETSEL: -1 as start drops the selection, -1 as end means the end of the text.
void setSelection(WindowHandle window, EditState& state, intptr_t start, intptr_t end) {
    const auto length = static_cast<intptr_t>(textOf(window).size());
    if (start == -1) {
        state.anchor = state.caret;
        return;
    }
    // Negative and too large offsets both become the text's length. For 5 characters, 0 and -1
    // select everything, while 3 and 99 select from 3 to 5. A start beyond the end is allowed: the
    // anchor then lies after the caret.
    const auto clamp = [length](intptr_t v) { return static_cast<size_t>(v < 0 || v > length ? length : v); };
    state.anchor = clamp(start);
    state.caret = clamp(end);
    state.followCaret = true;
}

LResult packedSelection(const EditState& state, WParam wParam, LParam lParam) {
    const auto start = static_cast<uint32_t>(selectionStart(state));
    const auto end = static_cast<uint32_t>(selectionEnd(state));
    // Each pointer is optional and receives the full 32-bit offset. The packed result has only 16
    // bits for each end, so an offset of 70000 shows there as 0xFFFF.
    if (wParam != 0) {
        *reinterpret_cast<uint32_t*>(wParam) = start;
    }
    if (lParam != 0) {
        *reinterpret_cast<uint32_t*>(lParam) = end;
    }
    return static_cast<LResult>(makeLParam(static_cast<uint16_t>(std::min<uint32_t>(start, 0xFFFF)),
                                           static_cast<uint16_t>(std::min<uint32_t>(end, 0xFFFF))));
}

bool isTabKey(const Message* message) {
    return message != nullptr && ((message->message == WM_KEYDOWN && message->wParam == VK_TAB) ||
                                  (message->message == WM_CHAR && message->wParam == u'\t'));
}

// Tells the dialog which keys the edit wants for itself. The message is the key being asked about
// and may be null when the question is a general one.
LResult dialogCode(WindowHandle window, const Message* message) {
    LResult code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    const bool multiline = (styleOf(window) & ES_MULTILINE) != 0;
    // Tab and Shift+Tab move the focus out of every edit; a multi-line one
    // takes Ctrl+Tab as a tab character.
    if (isTabKey(message)) {
        if (multiline && getKeyState(VK_CONTROL) < 0) {
            code |= DLGC_WANTMESSAGE | DLGC_WANTTAB;
        }
        // Returns before the Enter rules below, because DLGC_WANTALLKEYS would also claim Tab and
        // keep the focus from leaving an edit with ES_WANTRETURN.
        return code;
    }
    // Enter makes a new line only where the edit asks for it, Ctrl+Enter in
    // every multi-line edit; otherwise Enter presses the default button.
    const bool controlReturn = message != nullptr && message->message == WM_KEYDOWN &&
                               message->wParam == VK_RETURN && getKeyState(VK_CONTROL) < 0;
    if (multiline && ((styleOf(window) & ES_WANTRETURN) != 0 || controlReturn)) {
        code |= DLGC_WANTALLKEYS;
    }
    return code;
}

}  // namespace

// Asking for the bars also settles a pending move to the caret, so the first line may change
// during this call.
ScrollBars editScrollBars(WindowHandle edit) { return barsOf(edit, controlState<EditState>(edit)); }

LResult editProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCDESTROY:
            // Frees the model and zeroes the slot, so no later lookup can find the freed pointer.
            dropControlState<EditState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_GETDLGCODE:
            return dialogCode(window, reinterpret_cast<const Message*>(lParam));
        case WM_SETFOCUS:
            notifyParent(window, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            notifyParent(window, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A press (a quick second one too) on the scroll bar scrolls.
            if (pressScrollBars(window, barsOf(window, controlState<EditState>(window)),
                                lParamToPoint(lParam), controlState<EditState>(window).drag)) {
                return 0;
            }
            // A press gives the field the focus with the caret after its text; a
            // double click selects it all. A field that keeps the focus elsewhere wins.
            setFocus(window);
            // Setting the focus runs other handlers, which may move it on. The caret changes only
            // if the focus stayed here, and the model is looked up after those handlers have run.
            if (getFocus() == window) {
                EditState& state = controlState<EditState>(window);
                state.caret = static_cast<size_t>(getWindowTextLength(window));
                state.anchor = message == WM_LBUTTONDBLCLK ? 0 : state.caret;
            }
            return 0;
        case WM_SETTEXT: {
            // A program setting the text is not the user typing: no limit, no undo.
            const LResult done = defWindowProcedure(window, message, wParam, lParam);
            // The old offsets and undo text belong to the text just replaced. They are reset
            // before the parent hears of the change, so a handler that queries the edit gets
            // answers that fit the new text.
            EditState& state = controlState<EditState>(window);
            state.anchor = state.caret = 0;
            state.firstLine = 0;
            state.followCaret = false;
            state.canUndo = false;
            state.undoText.clear();
            notifyParent(window, EN_UPDATE);
            notifyParent(window, EN_CHANGE);
            return done;
        }
        case WM_CHAR:
            typeCharacter(window, controlState<EditState>(window), static_cast<char16_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            // Ctrl+Tab makes no character: it types the tab of a multi-line edit.
            if (wParam == VK_TAB && getKeyState(VK_CONTROL) < 0 && (styleOf(window) & ES_MULTILINE) != 0) {
                typeCharacter(window, controlState<EditState>(window), u'\t');
                return 0;
            }
            pressKey(window, controlState<EditState>(window), wParam);
            return 0;
        case EM_GETSEL:
            return packedSelection(controlState<EditState>(window), wParam, lParam);
        case EM_SETSEL:
            setSelection(window, controlState<EditState>(window), static_cast<intptr_t>(wParam), lParam);
            return 0;
        case EM_REPLACESEL: {
            const auto* text = reinterpret_cast<const char16_t*>(lParam);
            // A program's insert is not stopped by the read-only style, but the limit and the
            // single-line rule still apply. wParam decides whether it can be undone, and null text
            // counts as empty, which deletes the selection.
            replaceSelection(window, controlState<EditState>(window),
                             fitLines(window, text != nullptr ? std::u16string(text) : std::u16string()),
                             wParam != 0);
            return 0;
        }
        case EM_LIMITTEXT: {
            const size_t limit = static_cast<size_t>(wParam);
            // Zero asks for the largest limit. Text already longer than a new limit is not cut;
            // the limit is applied when something is inserted.
            controlState<EditState>(window).limit =
                limit == 0 || limit > kLargestLimit ? kLargestLimit : limit;
            return 0;
        }
        case EM_GETLIMITTEXT:
            return static_cast<LResult>(controlState<EditState>(window).limit);
        case EM_SETREADONLY: {
            const uint32_t style = styleOf(window);
            setWindowLongPtr(
                window, GWL_STYLE,
                static_cast<intptr_t>(wParam != 0 ? (style | ES_READONLY) : (style & ~ES_READONLY)));
            return 1;
        }
        case EM_CANUNDO:
            return controlState<EditState>(window).canUndo ? 1 : 0;
        case EM_EMPTYUNDOBUFFER: {
            EditState& state = controlState<EditState>(window);
            state.canUndo = false;
            state.undoText.clear();
            return 0;
        }
        case EM_UNDO:
        case WM_UNDO: {
            EditState& state = controlState<EditState>(window);
            // Read beforehand because undo() notifies the parent, whose handler may set the text
            // and so clear canUndo.
            const bool could = state.canUndo;
            undo(window, state);
            return could ? 1 : 0;
        }
        case EM_GETLINECOUNT: {
            if ((styleOf(window) & ES_MULTILINE) == 0) {
                return 1;
            }
            const std::u16string text = textOf(window);
            // One more than the number of line feeds: empty text gives 1 and "a\r\nb" gives 2.
            LResult lines = 1;
            for (size_t at = text.find(u'\n'); at != std::u16string::npos; at = text.find(u'\n', at + 1)) {
                ++lines;
            }
            return lines;
        }
        case EM_SCROLLCARET:
            // Only a request: the view moves when barsOf() next runs, and a single-line edit
            // returns from there before looking at it.
            controlState<EditState>(window).followCaret = true;
            return 1;
        case EM_GETFIRSTVISIBLELINE:
            return multiLine(window) ? barsOf(window, controlState<EditState>(window)).down.position : 0;
        case WM_VSCROLL:
            if (multiLine(window)) {
                EditState& state = controlState<EditState>(window);
                state.firstLine = scrolledPosition(barsOf(window, state).down, wParam);
            }
            return 0;
        case WM_MOUSEWHEEL: {
            // A single-line edit leaves the wheel to its parent.
            if (!multiLine(window)) {
                return defWindowProcedure(window, message, wParam, lParam);
            }
            EditState& state = controlState<EditState>(window);
            const ScrollBars bars = barsOf(window, state);
            // The wheel's lines are added to the position barsOf() has just settled, then held
            // between the first line and the last allowed one.
            state.firstLine = std::clamp(bars.down.position + wheelLines(wParam), 0, bars.down.most());
            return 0;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE: {
            EditState& state = controlState<EditState>(window);
            // Mouse moves, releases and lost capture matter only while a press on the scroll bar
            // is being dragged; otherwise they get default handling.
            if (state.drag.active) {
                followScrollDrag(window, barsOf(window, state), message, lParamToPoint(lParam), state.drag);
                return 0;
            }
            return defWindowProcedure(window, message, wParam, lParam);
        }
        case WM_COPY:
            copySelection(window, controlState<EditState>(window));
            return 0;
        case WM_CUT:
        case WM_CLEAR:
            if (!readOnly(window)) {
                EditState& state = controlState<EditState>(window);
                // The copy has to come first, as the removal leaves nothing selected. WM_CLEAR
                // removes without touching the clipboard.
                if (message == WM_CUT) {
                    copySelection(window, state);
                }
                replaceSelection(window, state, u"", true);
            }
            return 0;
        case WM_PASTE:
            paste(window, controlState<EditState>(window));
            return 0;
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui::detail
