// The edit control: text with a selection, typing and deleting at the
// selection within the limit, one level of undo, the clipboard, read-only and
// multi-line styles, and EN_* notifications to the parent.

#include <algorithm>
#include <string>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/core/Clipboard.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui::detail {

namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 0x7FFFFFFE;

struct EditState {
    size_t anchor = 0;
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    bool canUndo = false;
    std::u16string undoText;
    size_t undoAnchor = 0;
    size_t undoCaret = 0;
};

uint32_t styleOf(WindowHandle window) { return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)); }

// The stored text, read past WM_GETTEXT so a subclass cannot change what the model edits.
std::u16string textOf(WindowHandle window) {
    const auto length = static_cast<size_t>(defWindowProcedure(window, WM_GETTEXTLENGTH, 0, 0));
    std::u16string text(length + 1, u'\0');
    defWindowProcedure(window, WM_GETTEXT, text.size(), reinterpret_cast<LParam>(text.data()));
    text.resize(length);
    return text;
}

void storeText(WindowHandle window, const std::u16string& text) {
    defWindowProcedure(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
}

size_t selectionStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t selectionEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// A single-line edit keeps only the first line of what is put in.
std::u16string fitLines(WindowHandle window, std::u16string text) {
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
    const size_t kept = text.size() - (end - start);
    const size_t room = kept < state.limit ? state.limit - kept : 0;
    bool full = false;
    if (insert.size() > room) {
        insert.resize(room);
        full = true;
    }
    if (insert.empty() && start == end) {
        if (full) {
            notifyParent(window, EN_MAXTEXT);
        }
        return false;
    }
    if (undoable) {
        state.undoText = text;
        state.undoAnchor = state.anchor;
        state.undoCaret = state.caret;
        state.canUndo = true;
    }
    text.replace(start, end - start, insert);
    storeText(window, text);
    state.anchor = state.caret = start + insert.size();
    if (full) {
        notifyParent(window, EN_MAXTEXT);
    }
    notifyParent(window, EN_UPDATE);
    notifyParent(window, EN_CHANGE);
    return true;
}

bool readOnly(WindowHandle window) { return (styleOf(window) & ES_READONLY) != 0; }

void copySelection(WindowHandle window, const EditState& state) {
    const size_t start = selectionStart(state);
    const size_t end = selectionEnd(state);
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
    storeText(window, state.undoText);
    state.undoText = std::move(current);
    std::swap(state.anchor, state.undoAnchor);
    std::swap(state.caret, state.undoCaret);
    notifyParent(window, EN_UPDATE);
    notifyParent(window, EN_CHANGE);
}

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
        if (state.anchor == state.caret && state.caret > 0) {
            state.anchor = state.caret - 1;
        }
        replaceSelection(window, state, u"", true);
    } else if (c == u'\r') {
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
                state.caret = state.caret + 1;
            }
            replaceSelection(window, state, u"", true);
            return;
        default:
            return;
    }
    state.caret = caret;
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
    const auto clamp = [length](intptr_t v) { return static_cast<size_t>(v < 0 || v > length ? length : v); };
    state.anchor = clamp(start);
    state.caret = clamp(end);
}

LResult packedSelection(const EditState& state, WParam wParam, LParam lParam) {
    const auto start = static_cast<uint32_t>(selectionStart(state));
    const auto end = static_cast<uint32_t>(selectionEnd(state));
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

LResult dialogCode(WindowHandle window, const Message* message) {
    LResult code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    const bool multiline = (styleOf(window) & ES_MULTILINE) != 0;
    // Tab and Shift+Tab move the focus out of every edit; a multi-line one
    // takes Ctrl+Tab as a tab character.
    if (isTabKey(message)) {
        if (multiline && getKeyState(VK_CONTROL) < 0) {
            code |= DLGC_WANTMESSAGE | DLGC_WANTTAB;
        }
        return code;
    }
    // Enter makes a new line only where the edit asks for it; otherwise it presses the default button.
    if (multiline && (styleOf(window) & ES_WANTRETURN) != 0) {
        code |= DLGC_WANTALLKEYS;
    }
    return code;
}

}  // namespace

LResult editProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCDESTROY:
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
            // A press gives the field the focus with the caret after its text; a
            // double click selects it all. A field that keeps the focus elsewhere wins.
            setFocus(window);
            if (getFocus() == window) {
                EditState& state = controlState<EditState>(window);
                state.caret = static_cast<size_t>(getWindowTextLength(window));
                state.anchor = message == WM_LBUTTONDBLCLK ? 0 : state.caret;
            }
            return 0;
        case WM_SETTEXT: {
            // A program setting the text is not the user typing: no limit, no undo.
            const LResult done = defWindowProcedure(window, message, wParam, lParam);
            EditState& state = controlState<EditState>(window);
            state.anchor = state.caret = 0;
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
            replaceSelection(window, controlState<EditState>(window),
                             fitLines(window, text != nullptr ? std::u16string(text) : std::u16string()),
                             wParam != 0);
            return 0;
        }
        case EM_LIMITTEXT: {
            const size_t limit = static_cast<size_t>(wParam);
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
            const bool could = state.canUndo;
            undo(window, state);
            return could ? 1 : 0;
        }
        case EM_GETLINECOUNT: {
            if ((styleOf(window) & ES_MULTILINE) == 0) {
                return 1;
            }
            const std::u16string text = textOf(window);
            LResult lines = 1;
            for (size_t at = text.find(u'\n'); at != std::u16string::npos; at = text.find(u'\n', at + 1)) {
                ++lines;
            }
            return lines;
        }
        case EM_SCROLLCARET:
            return 1;
        case WM_COPY:
            copySelection(window, controlState<EditState>(window));
            return 0;
        case WM_CUT:
        case WM_CLEAR:
            if (!readOnly(window)) {
                EditState& state = controlState<EditState>(window);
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
