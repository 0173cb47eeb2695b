/*
 * Implements the dialog window class and everything that drives it: building a dialog from a
 * template, moving the focus by keyboard, and running it modally. createDialogIndirect makes the
 * window, its controls and then sends WM_INITDIALOG; defDialogProcedure answers the dialog's
 * messages; isDialogMessage turns keys into focus moves and WM_COMMAND. The parts share one
 * DialogState per window, allocated at WM_NCCREATE and freed at WM_NCDESTROY, which holds the
 * result, the default id and the last focus. endDialog only marks that state and hides the window,
 * so runModalStep notices the mark and returns, and destroying the window is left to the caller.
 */
#include "platform/ui/dialogs/DialogManager.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Wait.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Wait.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/WindowTable.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

namespace {

// What the dialog manager keeps of each dialog, at offset 0 of its window
// extra bytes.
struct DialogState {
    intptr_t result = 0;
    bool ended = false;
    int32_t defaultId = 0;  // 0: none set, the template's default push button decides
    WindowHandle lastFocus = nullptr;
};

// The class check comes first because the extra bytes of other window classes hold something else
// or nothing. Callers must also expect null from a dialog whose state is not yet made or already
// freed.
DialogState* stateOf(WindowHandle dialog) {
    if (getClassName(dialog) != u"#32770") {
        return nullptr;
    }
    return reinterpret_cast<DialogState*>(getWindowLongPtr(dialog, 0));
}

uint32_t styleOf(WindowHandle window) { return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)); }

// Reads the control's own style bits, not whether it can be seen on screen. createDialogIndirect
// looks for the first tab stop while the dialog itself is still hidden, and a test that included
// the parents would find none.
bool usable(WindowHandle window) {
    const uint32_t style = styleOf(window);
    return (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

// The controls of a dialog in tab order, the children of control parents in
// their place.
void collectControls(WindowHandle parent, std::vector<WindowHandle>& out) {
    for (WindowHandle child = getWindow(parent, GW_CHILD); child != nullptr;
         child = getWindow(child, GW_HWNDNEXT)) {
        // A control parent is not listed itself, only what it contains. When it is hidden or
        // disabled its whole subtree drops out, whatever the styles of the controls inside.
        if ((getWindowLongPtr(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0) {
            if (usable(child)) {
                collectControls(child, out);
            }
        } else {
            out.push_back(child);
        }
    }
}

// With a message, the control sees the key and can claim just that one; without, wParam and lParam
// are 0 and the answer is about the control in general.
LResult dialogCode(WindowHandle control, Message* message = nullptr) {
    return sendMessage(control, WM_GETDLGCODE, message != nullptr ? message->wParam : 0,
                       reinterpret_cast<LParam>(message));
}

bool isDescendantOrSelf(WindowHandle dialog, WindowHandle window) {
    return window != nullptr && (window == dialog || isChild(dialog, window));
}

// Moves the focus to a control as the dialog keys do: an edit gets all its text selected.
void gotoControl(WindowHandle control) {
    setFocus(control);
    if ((dialogCode(control) & DLGC_HASSETSEL) != 0) {
        sendMessage(control, EM_SETSEL, 0, -1);
    }
}

void clickCommand(WindowHandle dialog, int32_t id) {
    // A disabled button blocks its command, so Escape does nothing while Cancel is disabled. An id
    // with no control still sends the command with a null lParam, so a dialog without a Cancel
    // button can be cancelled.
    WindowHandle button = getDlgItem(dialog, id);
    if (button != nullptr && !isWindowEnabled(button)) {
        return;
    }
    sendMessage(dialog, WM_COMMAND, makeWParam(static_cast<uint16_t>(id), BN_CLICKED),
                reinterpret_cast<LParam>(button));
}

void pressDefault(WindowHandle dialog, WindowHandle focus, LResult focusCode) {
    // A focused push button takes Enter ahead of the dialog's default one. The command goes to the
    // button's own parent, which may be a dialog nested in this one.
    if ((focusCode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 && isWindowEnabled(focus)) {
        sendMessage(getParent(focus), WM_COMMAND,
                    makeWParam(static_cast<uint16_t>(getDlgCtrlId(focus)), BN_CLICKED),
                    reinterpret_cast<LParam>(focus));
        return;
    }
    const auto answer = static_cast<uintptr_t>(sendMessage(dialog, DM_GETDEFID));
    clickCommand(dialog, hiWord(answer) == DC_HASDEFID ? loWord(answer) : IDOK);
}

bool isClass(WindowHandle window, std::u16string_view name) { return getClassName(window) == name; }

// Alt+letter (or a letter a control does not take): a label gives the focus to
// the control after it, a button is clicked. The search starts after the focus.
bool activateMnemonic(WindowHandle dialog, char16_t character) {
    // Running the character through mnemonicOf gives it the same case folding as the labels. For
    // '&' the text becomes "&&", an escaped ampersand, so the answer is 0 and nothing is searched.
    const char16_t wanted = mnemonicOf(std::u16string(u"&") + character);
    if (wanted == 0) {
        return false;
    }
    std::vector<WindowHandle> controls;
    collectControls(dialog, controls);
    if (controls.empty()) {
        return false;
    }
    size_t start = 0;
    const WindowHandle focus = getFocus();
    for (size_t i = 0; i < controls.size(); ++i) {
        // The focus may sit in a child window of a listed control, which then counts as the
        // focused one. If nothing matches, the search starts at the first control.
        if (controls[i] == focus || isChild(controls[i], focus)) {
            start = i + 1;
        }
    }
    for (size_t k = 0; k < controls.size(); ++k) {
        // Wraps around so that the focused control is tried last. With 4 controls and the focus on
        // index 2, start is 3 and the order is 3, 0, 1, 2.
        const WindowHandle control = controls[(start + k) % controls.size()];
        if (!usable(control) || mnemonicOf(getWindowText(control)) != wanted) {
            continue;
        }
        const bool label = isClass(control, u"Static") ||
                           (isClass(control, u"Button") && (styleOf(control) & BS_TYPEMASK) == BS_GROUPBOX);
        if (label) {
            // A label cannot take the focus, so it passes to the next usable tab stop. The key
            // counts as handled even when there is none.
            const WindowHandle next = getNextDlgTabItem(dialog, control, false);
            if (next != nullptr && next != control) {
                gotoControl(next);
            }
            return true;
        }
        if (isClass(control, u"Button")) {
            const uint32_t kind = styleOf(control) & BS_TYPEMASK;
            // Check boxes, radio buttons and other kinds receive the focus before the click; push
            // buttons are clicked without a focus move here.
            if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) {
                setFocus(control);
            }
            sendMessage(control, BM_CLICK);
            return true;
        }
    }
    return false;
}

bool handleKeyDown(WindowHandle dialog, Message& message) {
    // The control is asked first, with the message itself: DLGC_WANTMESSAGE lets it keep any key,
    // Enter and Escape included, while the tab and arrow bits below cover only those keys.
    const LResult code = dialogCode(message.window, &message);
    if ((code & DLGC_WANTMESSAGE) != 0) {
        return false;
    }
    const bool shift = (getKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (message.wParam) {
        case VK_TAB: {
            if ((code & DLGC_WANTTAB) != 0) {
                return false;
            }
            const WindowHandle next = getNextDlgTabItem(dialog, getFocus(), shift);
            if (next != nullptr) {
                gotoControl(next);
            }
            return true;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if ((code & DLGC_WANTARROWS) != 0) {
                return false;
            }
            const bool back = message.wParam == VK_LEFT || message.wParam == VK_UP;
            const WindowHandle next = getNextDlgGroupItem(dialog, message.window, back);
            if (next != nullptr && next != message.window) {
                setFocus(next);
                const uint32_t kind = styleOf(next) & BS_TYPEMASK;
                // In a group of automatic radio buttons the check follows the focus, so an arrow
                // key also clicks the button it reaches. Other controls only get the focus.
                if ((dialogCode(next) & DLGC_RADIOBUTTON) != 0 && kind == BS_AUTORADIOBUTTON) {
                    sendMessage(next, BM_CLICK);
                }
            }
            return true;
        }
        case VK_RETURN:
            pressDefault(dialog, message.window, code);
            return true;
        case VK_ESCAPE:
            clickCommand(dialog, IDCANCEL);
            return true;
        default:
            return false;
    }
}

void saveFocus(WindowHandle dialog) {
    DialogState* state = stateOf(dialog);
    const WindowHandle focus = getFocus();
    // When the focus is already outside the dialog, the earlier lastFocus is kept instead of being
    // overwritten.
    if (state != nullptr && focus != nullptr && isChild(dialog, focus)) {
        state->lastFocus = focus;
    }
}

void restoreFocus(WindowHandle dialog) {
    DialogState* state = stateOf(dialog);
    WindowHandle target = state != nullptr ? state->lastFocus : nullptr;
    // The remembered control may have been destroyed, moved to another parent, hidden or disabled
    // since it was saved; the first tab stop then stands in for it.
    if (target == nullptr || !isWindow(target) || !isChild(dialog, target) || !usable(target)) {
        target = getNextDlgTabItem(dialog, nullptr, false);
    }
    if (target != nullptr) {
        gotoControl(target);
    }
}

// The font a template's FONT line names: the stock dialog font for 8 points
// of "MS Shell Dlg" (the usual line), else one made once for the process per
// face and size. None for a template without the line.
GdiObject dialogFont(const DialogTemplate& dialog) {
    if (dialog.fontName.empty()) {
        return nullptr;
    }
    if (dialog.fontSize == 8 && dialog.fontName == u"MS Shell Dlg") {
        return getStockObject(DEFAULT_GUI_FONT);
    }
    static std::mutex lock;
    static std::map<std::pair<std::u16string, int16_t>, GdiObject> made;
    // The map is shared by the threads of the process, and the guard also covers creation, so two
    // threads asking for the same font do not both make it.
    std::lock_guard<std::mutex> guard(lock);
    GdiObject& font = made[{dialog.fontName, dialog.fontSize}];
    // A failed creation leaves null in the map, so the next dialog with this font tries again.
    if (font == nullptr) {
        // Points at 96 dots per inch, as the em height.
        LogFont description;
        // Adding 36, half of 72, rounds to the nearest pixel: 9 points give (864 + 36) / 72 = 12,
        // stored as -12. The negative sign asks for character height rather than cell height.
        description.height = -((dialog.fontSize * 96 + 36) / 72);
        description.faceName = dialog.fontName;
        font = createFontIndirect(description);
    }
    return font;
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With a 6 by 13 base, 50 by 14 units become 75 by 23 pixels: 300 / 4 is exact, and 182 / 8 =
// 22.75 rounds up. The 64-bit product keeps large coordinates from overflowing.
Rect unitsToPixels(const Rect& units, Size base) {
    // Rounded halves away from zero, as a multiply-then-divide of the system does.
    auto scale = [](int32_t value, int32_t numerator, int32_t denominator) {
        const int64_t product = int64_t{value} * numerator;
        const int64_t half = denominator / 2;
        return static_cast<int32_t>(product >= 0 ? (product + half) / denominator
                                                 : (product - half) / denominator);
    };
    return {scale(units.left, base.cx, 4), scale(units.top, base.cy, 8), scale(units.right, base.cx, 4),
            scale(units.bottom, base.cy, 8)};
}

}  // namespace

Size dialogBaseUnits(GdiObject font) {
    // Used when no device context or no usable metrics can be had, so callers do not get a zero
    // base that would collapse every control.
    Size base{6, 13};
    const DeviceContextHandle dc = createCompatibleDC(nullptr);
    if (dc == nullptr) {
        return base;
    }
    const GdiObject old = selectObject(dc, font != nullptr ? font : getStockObject(DEFAULT_GUI_FONT));
    TextMetrics metrics;
    if (getTextMetrics(dc, metrics) && metrics.averageCharWidth > 0 && metrics.height > 0) {
        base = {metrics.averageCharWidth, metrics.height};
    }
    // The font goes out of the context before the context is deleted, since the font belongs to
    // the caller or is a stock object.
    if (old != nullptr) {
        selectObject(dc, old);
    }
    deleteDC(dc);
    return base;
}

Rect dialogUnitsToPixels(const Rect& units) {
    // Measured once and kept for the process. mapDialogRect below measures on each call instead,
    // because each dialog can have its own font.
    static const Size base = dialogBaseUnits(getStockObject(DEFAULT_GUI_FONT));
    return unitsToPixels(units, base);
}

bool mapDialogRect(WindowHandle dialog, Rect& rect) {
    if (!isWindow(dialog)) {
        return false;
    }
    rect = unitsToPixels(rect, dialogBaseUnits(reinterpret_cast<GdiObject>(sendMessage(dialog, WM_GETFONT))));
    return true;
}

// Finds the character after the first single '&', with A to Z lowered. "Save && E&xit" skips the
// doubled pair and gives 'x'; an '&' at the very end marks nothing, and text without a mark gives
// 0.
char16_t mnemonicOf(std::u16string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') {
            continue;
        }
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        const char16_t c = text[i + 1];
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return 0;
}

LResult defDialogProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCCREATE:
            setWindowLongPtr(window, 0, reinterpret_cast<intptr_t>(new DialogState()));
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_NCDESTROY: {
            delete reinterpret_cast<DialogState*>(getWindowLongPtr(window, 0));
            setWindowLongPtr(window, 0, 0);
            return 0;
        }
        case WM_ACTIVATE:
            if (loWord(wParam) == WA_INACTIVE) {
                saveFocus(window);
            } else {
                restoreFocus(window);
            }
            return 0;
        // The dialog window does not keep the focus for itself but hands it on to a control.
        case WM_SETFOCUS:
            restoreFocus(window);
            return 0;
        case WM_CLOSE:
            clickCommand(window, IDCANCEL);
            return 0;
        case DM_GETDEFID: {
            DialogState* state = stateOf(window);
            // An id set by DM_SETDEFID wins. Otherwise the direct children are asked for a default
            // push button, and 0 without DC_HASDEFID tells the caller there is none.
            if (state != nullptr && state->defaultId != 0) {
                return makeLParam(static_cast<uint16_t>(state->defaultId), DC_HASDEFID);
            }
            for (WindowHandle child = getWindow(window, GW_CHILD); child != nullptr;
                 child = getWindow(child, GW_HWNDNEXT)) {
                if ((dialogCode(child) & DLGC_DEFPUSHBUTTON) != 0) {
                    return makeLParam(static_cast<uint16_t>(getDlgCtrlId(child)), DC_HASDEFID);
                }
            }
            return 0;
        }
        case DM_SETDEFID: {
            DialogState* state = stateOf(window);
            if (state == nullptr) {
                return 0;
            }
            // The old default push button becomes a plain one, the new one the default.
            for (WindowHandle child = getWindow(window, GW_CHILD); child != nullptr;
                 child = getWindow(child, GW_HWNDNEXT)) {
                if ((dialogCode(child) & DLGC_DEFPUSHBUTTON) != 0) {
                    sendMessage(child, BM_SETSTYLE, BS_PUSHBUTTON, 1);
                }
            }
            // The id is stored even when no control has it or the control is not a push button;
            // only the redrawing below depends on the button. Storing 0 returns the choice to the
            // template's button.
            state->defaultId = static_cast<int32_t>(wParam);
            const WindowHandle button = getDlgItem(window, static_cast<intptr_t>(wParam));
            if (button != nullptr && (dialogCode(button) & DLGC_UNDEFPUSHBUTTON) != 0) {
                sendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
            }
            return 1;
        }
        case WM_NEXTDLGCTL: {
            WindowHandle target = nullptr;
            if (loWord(static_cast<uintptr_t>(lParam)) != 0) {
                target = reinterpret_cast<WindowHandle>(wParam);
            } else {
                target = getNextDlgTabItem(window, getFocus(), wParam != 0);
            }
            // A handle from outside the dialog is ignored, so the message cannot move the focus to
            // another window.
            if (target != nullptr && isChild(window, target)) {
                gotoControl(target);
            }
            return 0;
        }
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

WindowHandle createDialogIndirect(const DialogTemplate& dialog, WindowHandle owner, LParam initParam) {
    const bool child = (dialog.style & WS_CHILD) != 0;
    // The dialog is created hidden whatever the template says, so it is not seen half built;
    // WS_VISIBLE is honoured at the end.
    const uint32_t style = dialog.style & ~WS_VISIBLE;
    // The dialog's font is there before its controls, which each take it; its base units place them.
    const GdiObject font = dialogFont(dialog);
    const Size base = dialogBaseUnits(font);
    const Rect client = unitsToPixels({dialog.x, dialog.y, dialog.x + dialog.cx, dialog.y + dialog.cy}, base);
    const Rect frame =
        detail::frameOf(child ? style : (style | ((style & WS_POPUP) == 0 ? WS_CAPTION : 0)), dialog.exStyle);
    // The template gives the client size, so the frame is added around it to get the size
    // createWindow expects.
    const int32_t width = client.width() + frame.left + frame.right;
    const int32_t height = client.height() + frame.top + frame.bottom;
    Point origin{client.left, client.top};
    if (!child) {
        if ((dialog.style & DS_CENTER) != 0) {
            // Centres on the owner, or on the work area without one. An owner from x 100 that is
            // 800 wide puts a 300 wide dialog at 100 + (800 - 300) / 2 = 350.
            Rect around = getWorkArea();
            if (owner != nullptr) {
                getWindowRect(owner, around);
            }
            origin = {around.left + (around.width() - width) / 2,
                      around.top + (around.height() - height) / 2};
        } else if (owner != nullptr) {
            clientToScreen(owner, origin);
        }
    }
    // A dialog inside another one lets Tab and the arrows walk into its controls.
    const uint32_t exStyle = dialog.exStyle | ((dialog.style & DS_CONTROL) != 0 ? WS_EX_CONTROLPARENT : 0);
    const WindowHandle window =
        createWindow(exStyle, u"#32770", dialog.caption, style, origin.x, origin.y, width, height, owner, 0);
    if (window == nullptr) {
        return nullptr;
    }
    if (font != nullptr) {
        sendMessage(window, WM_SETFONT, reinterpret_cast<WParam>(font), 0);
    }
    for (const DialogControlTemplate& control : dialog.controls) {
        // Both corners are converted, not position and size, so controls that touch in units also
        // touch in pixels. At a base width of 6, x 1 and width 1 run from pixel 2 to 3, although
        // one unit alone rounds to 2.
        const Rect place =
            unitsToPixels({control.x, control.y, control.x + control.cx, control.y + control.cy}, base);
        const WindowHandle made =
            createWindow(control.exStyle | WS_EX_NOPARENTNOTIFY, control.className, control.text,
                         control.style | WS_CHILD, place.left, place.top, place.width(), place.height(),
                         window, control.id == IDC_STATIC ? 0xFFFF : control.id);
        if (made == nullptr) {
            // destroyWindow may change the last error, so the reason for the failed control is
            // saved and put back for the caller. Destroying the dialog also takes the controls
            // made so far.
            const uint32_t error = getLastError();
            destroyWindow(window);
            setLastError(error);
            return nullptr;
        }
        if (font != nullptr) {
            sendMessage(made, WM_SETFONT, reinterpret_cast<WParam>(font), 0);
        }
    }
    const WindowHandle first = getNextDlgTabItem(window, nullptr, false);
    // Sent once all controls exist and have their font, and before the dialog is shown.
    const LResult wantsFocus = sendMessage(window, WM_INITDIALOG, reinterpret_cast<WParam>(first), initParam);
    // The WM_INITDIALOG handler may destroy the dialog, after which neither the handle nor its
    // state may be used.
    if (!isWindow(window)) {
        return nullptr;
    }
    if (wantsFocus != 0 && first != nullptr) {
        if (DialogState* state = stateOf(window)) {
            // The focus is not set yet, only remembered; restoreFocus applies it when the dialog
            // is activated.
            state->lastFocus = first;
        }
    }
    if ((dialog.style & WS_VISIBLE) != 0) {
        showWindow(window, SW_SHOWNORMAL);
    }
    return window;
}

// The window and its state stay alive so that the result can still be read. A second call before
// the run has returned replaces the first result.
bool endDialog(WindowHandle dialog, intptr_t result) {
    DialogState* state = stateOf(dialog);
    if (state == nullptr) {
        setLastError(kErrorInvalidWindowHandle);
        return false;
    }
    state->result = result;
    state->ended = true;
    showWindow(dialog, SW_HIDE);
    // Wakes a modal run that waits for input.
    postMessage(dialog, WM_NULL);
    return true;
}

bool isDialogEnded(WindowHandle dialog, intptr_t* result) {
    DialogState* state = stateOf(dialog);
    if (state == nullptr || !state->ended) {
        return false;
    }
    if (result != nullptr) {
        *result = state->result;
    }
    return true;
}

intptr_t runModalDialog(WindowHandle dialog, std::u16string_view name, bool dialogKeys) {
    return runModalStep(dialog, "dialog", name, dialogKeys, std::nullopt);
}

intptr_t runModalStep(WindowHandle dialog, std::string_view kind, std::u16string_view name, bool dialogKeys,
                      std::optional<intptr_t> unscriptedAnswer) {
    const Interaction interaction{std::string(kind), std::u16string(name), dialog};
    const WindowHandle owner = getWindow(dialog, GW_OWNER);
    // Only an owner that was enabled is disabled and later enabled again. An owner already
    // disabled, say by an outer modal run, stays that way.
    const bool ownerWasEnabled = owner != nullptr && isWindowEnabled(owner);
    if (ownerWasEnabled) {
        enableWindow(owner, false);
    }
    uintptr_t filter = 0;
    if (dialogKeys) {
        filter = addMessageFilter([dialog](Message& message) { return isDialogMessage(dialog, message); });
    }
    // A WM_INITDIALOG handler may have ended the dialog already; showing it now would make it
    // flash.
    if (!isDialogEnded(dialog)) {
        showWindow(dialog, SW_SHOWNORMAL);
    }
    intptr_t result = -1;
    bool scripted = true;
    bool waiting = false;
    for (;;) {
        if (!isWindow(dialog) || isDialogEnded(dialog, &result)) {
            break;
        }
        if (!pumpPending()) {
            break;  // WM_QUIT stays for the outer loop
        }
        // The queue ran dry: what was shown or changed is painted now.
        updateWindow(dialog);
        // Painting runs handlers too, so the dialog is checked again before a script step is spent
        // on it.
        if (!isWindow(dialog) || isDialogEnded(dialog, &result)) {
            break;
        }
        if (waiting) {
            waitForEventsOrInput({}, platform::kInfinite);
            continue;
        }
        std::optional<ScriptStep> step = takeScriptStep(interaction);
        if (!step) {
            // Nobody answers: the documented default, Cancel.
            scripted = false;
            // A caller's own answer ends the run directly, without the dialog's Cancel handler.
            // Otherwise Cancel is sent as a click would send it, and the run is ended by force if
            // the handler leaves the dialog open, since nobody else would close it.
            if (unscriptedAnswer) {
                endDialog(dialog, *unscriptedAnswer);
                continue;
            }
            sendMessage(dialog, WM_COMMAND, makeWParam(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LParam>(getDlgItem(dialog, IDCANCEL)));
            pumpPending();
            if (isWindow(dialog) && !isDialogEnded(dialog)) {
                endDialog(dialog, IDCANCEL);
            }
            continue;
        }
        if (step->act) {
            step->act(interaction);
            pumpPending();
        }
        // The action may itself have ended or destroyed the dialog, and that outcome stands over
        // the step's answer.
        if (step->answer && isWindow(dialog) && !isDialogEnded(dialog)) {
            endDialog(dialog, *step->answer);
        }
        // A step with neither an action nor an answer leaves the dialog to real input. Once set
        // this stays set, so no further script steps are taken in this run.
        waiting = !step->act && !step->answer;
    }
    // The result lived in the window's state, so a dialog destroyed during the run reports -1, as
    // does one cut short by WM_QUIT.
    if (!isWindow(dialog)) {
        result = -1;
    }
    if (filter != 0) {
        removeMessageFilter(filter);
    }
    // The owner comes back before the dialog goes, so activation returns to it.
    if (ownerWasEnabled && isWindow(owner)) {
        enableWindow(owner, true);
    }
    if (isWindow(dialog)) {
        showWindow(dialog, SW_HIDE);
    }
    recordInteraction(interaction, result, scripted);
    return result;
}

// True means the message is used up: apart from the keys handled here, it has been translated and
// dispatched already, so the caller must not dispatch it again. False is only for windows outside
// the dialog.
bool isDialogMessage(WindowHandle dialog, Message& message) {
    if (!isDescendantOrSelf(dialog, message.window)) {
        return false;
    }
    switch (message.message) {
        case WM_KEYDOWN:
            if (handleKeyDown(dialog, message)) {
                return true;
            }
            break;
        case WM_SYSCHAR:
            if (activateMnemonic(dialog, static_cast<char16_t>(message.wParam))) {
                return true;
            }
            break;
        case WM_CHAR:
            // A control that wants characters, such as an edit, keeps plain letters as typing.
            // Elsewhere a letter works like Alt and the letter, which WM_SYSCHAR above tries
            // without asking the control.
            if ((dialogCode(message.window, &message) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) == 0 &&
                activateMnemonic(dialog, static_cast<char16_t>(message.wParam))) {
                return true;
            }
            break;
        default:
            break;
    }
    translateMessage(message);
    dispatchMessage(message);
    return true;
}

WindowHandle getNextDlgTabItem(WindowHandle dialog, WindowHandle control, bool previous) {
    std::vector<WindowHandle> controls;
    collectControls(dialog, controls);
    const auto count = static_cast<ptrdiff_t>(controls.size());
    if (count == 0) {
        return nullptr;
    }
    // Without a starting control the walk begins just outside the list, so the first step lands on
    // index 0 going forward or on the last index going back.
    ptrdiff_t at = previous ? count : -1;
    for (ptrdiff_t i = 0; i < count; ++i) {
        if (controls[static_cast<size_t>(i)] == control ||
            (control != nullptr && isChild(controls[static_cast<size_t>(i)], control))) {
            at = i;
        }
    }
    for (ptrdiff_t k = 1; k <= count; ++k) {
        // The added count keeps the remainder from going negative: from index 0 of 5 backwards,
        // (-1 % 5 + 5) % 5 = 4. At k equal to count the start itself is tried, and if no control
        // qualifies the caller gets its own argument back.
        const ptrdiff_t index = ((at + (previous ? -k : k)) % count + count) % count;
        const WindowHandle candidate = controls[static_cast<size_t>(index)];
        if (usable(candidate) && (styleOf(candidate) & WS_TABSTOP) != 0) {
            return candidate;
        }
    }
    return control;
}

WindowHandle getNextDlgGroupItem(WindowHandle dialog, WindowHandle control, bool previous) {
    if (control == nullptr || !isChild(dialog, control)) {
        return getNextDlgTabItem(dialog, nullptr, false);
    }
    // The group: back to its WS_GROUP start, on to before the next one.
    std::vector<WindowHandle> group;
    WindowHandle start = control;
    // Walks back through siblings only. With no WS_GROUP before the control, the first sibling
    // starts the group.
    while ((styleOf(start) & WS_GROUP) == 0) {
        const WindowHandle before = getWindow(start, GW_HWNDPREV);
        if (before == nullptr) {
            break;
        }
        start = before;
    }
    for (WindowHandle w = start; w != nullptr; w = getWindow(w, GW_HWNDNEXT)) {
        if (w != start && (styleOf(w) & WS_GROUP) != 0) {
            break;
        }
        group.push_back(w);
    }
    const auto count = static_cast<ptrdiff_t>(group.size());
    ptrdiff_t at = 0;
    for (ptrdiff_t i = 0; i < count; ++i) {
        if (group[static_cast<size_t>(i)] == control) {
            at = i;
        }
    }
    // Wraps inside the group and skips hidden or disabled members: in a group of 3, going forward
    // from index 2 tries 0, then 1, then 2 itself. WS_TABSTOP plays no part here.
    for (ptrdiff_t k = 1; k <= count; ++k) {
        const ptrdiff_t index = ((at + (previous ? -k : k)) % count + count) % count;
        if (usable(group[static_cast<size_t>(index)])) {
            return group[static_cast<size_t>(index)];
        }
    }
    return control;
}

}  // namespace platform::ui
