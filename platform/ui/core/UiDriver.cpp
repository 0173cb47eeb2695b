// The test driver: a person's actions through the thread's input and the
// controls' own messages, and readings of what the controls show.

#include "platform/ui/core/UiDriver.h"

#include <algorithm>
#include <functional>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

namespace {

// The null test comes first, so callers can pass the result of control() straight in.
bool usable(WindowHandle window) {
    return window != nullptr && isWindowVisible(window) && isWindowEnabled(window);
}

uint32_t styleOf(WindowHandle window) { return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)); }

// The answer stays in the rectangle's own coordinates, client or screen; {10, 0, 61, 20} gives
// (35, 10), as the halves are cut to whole pixels.
Point centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Holds the modifier keys of mouse key flags or modifiers for a scope.
class Held {
public:
    // Presses only the keys asked for and remembers which, so the destructor releases exactly
    // those, in reverse order.
    Held(bool shift, bool control) : shift_(shift), control_(control) {
        if (shift_) {
            keyDown(VK_SHIFT);
        }
        if (control_) {
            keyDown(VK_CONTROL);
        }
    }
    ~Held() {
        if (control_) {
            keyUp(VK_CONTROL);
        }
        if (shift_) {
            keyUp(VK_SHIFT);
        }
    }
    // A copy would release the same keys a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    bool shift_;
    bool control_;
};

// Asks for the length first. A negative answer, as for an index out of range, gives an empty text.
// The buffer has one extra unit for the terminator, which the last resize cuts off: "Red" needs 4
// units and comes back as 3.
std::u16string listText(WindowHandle window, bool combo, int32_t index) {
    const auto length =
        sendMessage(window, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WParam>(index));
    if (length < 0) {
        return {};
    }
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    sendMessage(window, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WParam>(index),
                reinterpret_cast<LParam>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Digits and the minus sign are ASCII, so widening each char to a char16_t keeps the text intact.
std::u16string number(intptr_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

// Returning false from the callback ends the enumeration, so the first match wins when an id
// occurs more than once under the root.
WindowHandle UiDriver::control(int32_t id) const {
    WindowHandle found = nullptr;
    if (root_ != nullptr) {
        enumChildWindows(root_, [&](WindowHandle window) {
            if (getDlgCtrlId(window) == id) {
                found = window;
                return false;
            }
            return true;
        });
    }
    return found;
}

// Every click of the driver ends here. `client` is relative to the window, `down` picks the
// button, and `keys` takes MK_SHIFT and MK_CONTROL. True means the click was delivered, not that
// the control acted on it.
bool UiDriver::mouseOn(WindowHandle window, Point client, uint32_t down, uint32_t up, uint32_t keys,
                       bool twice) {
    (void)up;
    // Cleared before the check, so a hidden or disabled target does not leave the window of an
    // earlier action behind.
    received_ = nullptr;
    if (!usable(window)) {
        return false;
    }
    Point screen = client;
    clientToScreen(window, screen);
    // A window that holds the capture gets the mouse wherever it points, so it is asked before the
    // position is.
    const WindowHandle capture = getCapture();
    received_ = capture != nullptr ? capture : windowFromPoint(screen);
    // A descendant may take the click too, as the edit field inside a combo box does.
    if (received_ != window && !isChild(window, received_)) {
        return false;
    }
    const MouseButton button = down == WM_RBUTTONDOWN ? MouseButton::Right : MouseButton::Left;
    // Separate clicks never make a double click, without the clock moving between them.
    forgetLastClick();
    {
        // The messages are pumped inside this scope, so the control still finds the modifiers down
        // while it handles the click. They are up again before the final pump().
        Held held((keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
        // Two press and release pairs without forgetting the last click or moving the clock
        // between them are what makes a double click.
        for (int n = twice ? 2 : 1; n > 0; --n) {
            mouseButton(button, true, screen);
            mouseButton(button, false, screen);
            pumpPending();
        }
    }
    pump();
    return true;
}

// Sets the text directly, without focus or keystrokes, so unlike type() it also works on a hidden
// or disabled control.
bool UiDriver::setText(int32_t id, std::u16string_view text) {
    const WindowHandle window = control(id);
    if (window == nullptr) {
        return false;
    }
    setWindowText(window, text);
    pump();
    return true;
}

// Adds to what is there: nothing is selected or cleared first, so the text lands wherever the
// control has its caret or selection once it gets the focus.
bool UiDriver::type(int32_t id, std::u16string_view text) {
    const WindowHandle window = control(id);
    if (!usable(window)) {
        return false;
    }
    setFocus(window);
    // Messages caused by the focus change are handled before the first character arrives.
    pumpPending();
    typeText(text);
    pump();
    return true;
}

bool UiDriver::leave(int32_t id) {
    const WindowHandle window = control(id);
    if (!usable(window)) {
        return false;
    }
    // The field must hold the focus before it can lose it; without this step a field that was
    // never entered would see no leaving.
    if (getFocus() != window) {
        setFocus(window);
        pumpPending();
    }
    const WindowHandle next = getNextDlgTabItem(root_, window, false);
    // When the field is the only tab stop, the search comes back to the field itself. The focus is
    // then taken away altogether, so the field still loses it.
    setFocus(next != window ? next : nullptr);
    pump();
    return true;
}

// Aims at the middle of the client area; a child or sibling lying there decides in mouseOn()
// whether the click goes through.
bool UiDriver::click(int32_t id) {
    const WindowHandle window = control(id);
    Rect r;
    return window != nullptr && getClientRect(window, r) &&
           mouseOn(window, centre(r), WM_LBUTTONDOWN, WM_LBUTTONUP, 0, false);
}

bool UiDriver::rightClick(int32_t id) {
    const WindowHandle window = control(id);
    Rect r;
    return window != nullptr && getClientRect(window, r) &&
           mouseOn(window, centre(r), WM_RBUTTONDOWN, WM_RBUTTONUP, 0, false);
}

bool UiDriver::doubleClick(int32_t id) {
    const WindowHandle window = control(id);
    Rect r;
    return window != nullptr && getClientRect(window, r) &&
           mouseOn(window, centre(r), WM_LBUTTONDOWN, WM_LBUTTONUP, 0, true);
}

// Makes no click when the state is already right. The results of the clicks are ignored and only
// the final reading counts, so a box that does not reach the state within three clicks answers
// false.
bool UiDriver::check(int32_t id, bool on) {
    const WindowHandle window = control(id);
    if (!usable(window) || getClassName(window) != u"Button") {
        return false;
    }
    // A three-state box may take two clicks.
    for (int n = 0; n < 3 && checked(id) != on; ++n) {
        click(id);
    }
    return checked(id) == on;
}

bool UiDriver::select(int32_t id, int32_t index) {
    const WindowHandle window = control(id);
    if (!usable(window) || !chooseListItem(window, index)) {
        return false;
    }
    pump();
    return true;
}

// Only finds the index; the overload above then checks that the control is usable and makes the
// choice. A class other than ComboBox is addressed as a list box.
bool UiDriver::select(int32_t id, std::u16string_view text) {
    const WindowHandle window = control(id);
    if (window == nullptr) {
        return false;
    }
    const bool combo = getClassName(window) == u"ComboBox";
    // The message takes a zero-terminated string, which a view does not promise, hence the copy.
    const std::u16string wanted(text);
    // A start of -1 searches from the first entry; a negative answer means no entry matches.
    const auto index = sendMessage(window, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                   static_cast<WParam>(-1), reinterpret_cast<LParam>(wanted.c_str()));
    return index >= 0 && select(id, static_cast<int32_t>(index));
}

bool UiDriver::spinUp(int32_t id) {
    const WindowHandle window = control(id);
    // Qualified because the member of the same name hides the free function; the unqualified call
    // would not reach it.
    if (!usable(window) || !platform::ui::spinUp(window)) {
        return false;
    }
    pump();
    return true;
}

bool UiDriver::spinDown(int32_t id) {
    const WindowHandle window = control(id);
    if (!usable(window) || !platform::ui::spinDown(window)) {
        return false;
    }
    pump();
    return true;
}

// Depth first like control(), but by class; a tab control nested in a page is found only when none
// comes before it.
WindowHandle UiDriver::firstTabControl() const {
    WindowHandle tabs = nullptr;
    if (root_ != nullptr) {
        enumChildWindows(root_, [&](WindowHandle window) {
            if (getClassName(window) == WC_TABCONTROL) {
                tabs = window;
                return false;
            }
            return true;
        });
    }
    return tabs;
}

bool UiDriver::selectTab(int32_t index) {
    const WindowHandle tabs = firstTabControl();
    if (tabs == nullptr || !chooseTab(tabs, index)) {
        return false;
    }
    pump();
    return true;
}

void UiDriver::key(uint8_t virtualKey, uint32_t modifiers) {
    pressKey(virtualKey, modifiers);
    pump();
}

// The low byte of the scan is the virtual key and the high byte the shift state, which is dropped:
// 'a' (0x0041) and 'A' (0x0141) both press key 0x41 with Alt. A negative scan means no key makes
// the character, and nothing is pressed.
void UiDriver::alt(char16_t letter) {
    const int16_t scan = vkKeyScan(letter);
    if (scan >= 0) {
        key(static_cast<uint8_t>(scan & 0xFF), kAlt);
    }
}

std::optional<std::u16string> UiDriver::hover(int32_t id) {
    const WindowHandle window = control(id);
    return window != nullptr ? platform::ui::hover(window) : std::nullopt;
}

bool UiDriver::clickTab(int32_t index) {
    const WindowHandle tabs = firstTabControl();
    Rect tab;
    // Reads the tab's rectangle afresh into `tab`, in client coordinates; it fails for an index
    // that has no tab.
    const auto place = [&] {
        return sendMessage(tabs, TCM_GETITEMRECT, static_cast<WParam>(index),
                           reinterpret_cast<LParam>(&tab)) != 0;
    };
    if (tabs == nullptr || !place()) {
        return false;
    }
    // As many clicks on an arrow as there are tabs at most bring any of them in.
    Rect back;
    Rect forward;
    // The visible row ends where the back arrow begins. With back.left at 180, a tab from 150 to
    // 210 sticks out and the forward arrow is clicked; a negative left asks for the back arrow.
    // The count also ends the loop for a tab too wide to ever fit.
    for (auto clicks = sendMessage(tabs, TCM_GETITEMCOUNT);
         clicks > 0 && getTabScrollArrows(tabs, back, forward) && (tab.left < 0 || tab.right > back.left);
         --clicks) {
        // Each arrow click shifts the row, so the rectangle is read again before the next test.
        if (!mouseOn(tabs, centre(tab.left < 0 ? back : forward), WM_LBUTTONDOWN, WM_LBUTTONUP, 0, false) ||
            !place()) {
            return false;
        }
    }
    return mouseOn(tabs, centre(tab), WM_LBUTTONDOWN, WM_LBUTTONUP, 0, false);
}

bool UiDriver::clickAt(int32_t id, Point client) {
    const WindowHandle window = control(id);
    return window != nullptr && mouseOn(window, client, WM_LBUTTONDOWN, WM_LBUTTONUP, 0, false);
}

// Does no hit test, since the wheel goes to the focus: a control covered by another still gets it.
// The point sent is in screen coordinates, as getWindowRect() gives them.
bool UiDriver::wheel(int32_t id, int16_t delta) {
    const WindowHandle window = control(id);
    if (!usable(window)) {
        return false;
    }
    if (getFocus() != window) {
        setFocus(window);
    }
    Rect r;
    getWindowRect(window, r);
    mouseWheel(delta, centre(r));
    pump();
    return true;
}

// Unlike clickTab() this does not scroll the row, so a tab out of view is hovered at the place its
// rectangle gives.
std::optional<std::u16string> UiDriver::hoverTab(int32_t index) {
    const WindowHandle tabs = firstTabControl();
    Rect tab;
    if (tabs == nullptr ||
        sendMessage(tabs, TCM_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&tab)) == 0) {
        return std::nullopt;
    }
    return hoverAt(tabs, centre(tab));
}

// Asks for the label's rectangle, not the whole row's, whose centre could lie beside the text. An
// item that yields no rectangle answers false.
bool UiDriver::treeClick(int32_t id, TreeItemHandle item, uint32_t keys) {
    const WindowHandle tree = control(id);
    Rect label;
    if (tree == nullptr || !getTreeItemRect(tree, item, true, label)) {
        return false;
    }
    return mouseOn(tree, centre(label), WM_LBUTTONDOWN, WM_LBUTTONUP, keys, false);
}

// Nothing here is particular to trees; listKey() relies on that.
bool UiDriver::treeKey(int32_t id, uint8_t virtualKey, uint32_t modifiers) {
    const WindowHandle tree = control(id);
    if (!usable(tree)) {
        return false;
    }
    setFocus(tree);
    key(virtualKey, modifiers);
    return true;
}

// True means that an edit was started and ended, not that the label changed.
bool UiDriver::editLabel(int32_t id, TreeItemHandle item, std::u16string_view text, bool accept) {
    const WindowHandle tree = control(id);
    if (!usable(tree)) {
        return false;
    }
    const auto edit =
        reinterpret_cast<WindowHandle>(sendMessage(tree, TVM_EDITLABELW, 0, reinterpret_cast<LParam>(item)));
    if (edit == nullptr) {
        return false;
    }
    // Selects the whole old label so that the typed text replaces it.
    sendMessage(edit, EM_SETSEL, 0, -1);
    typeText(text);
    // The characters must be handled before the key that ends the edit. The edit window may be
    // gone after that key, so it is not touched again.
    pumpPending();
    key(accept ? VK_RETURN : VK_ESCAPE);
    return true;
}

// Both labels are measured once, before the press, so a tree that scrolls during the drag is not
// followed.
bool UiDriver::drag(int32_t id, TreeItemHandle from, TreeItemHandle to) {
    const WindowHandle tree = control(id);
    Rect start;
    Rect end;
    if (!usable(tree) || !getTreeItemRect(tree, from, true, start) || !getTreeItemRect(tree, to, true, end)) {
        return false;
    }
    Point a = centre(start);
    Point b = centre(end);
    clientToScreen(tree, a);
    clientToScreen(tree, b);
    // Pumping after every step lets the tree handle press, start of drag and move over the target
    // one at a time.
    mouseButton(MouseButton::Left, true, a);
    pumpPending();
    // Past the drag distance first, then over the target.
    mouseMove({a.x + getSystemMetrics(SM_CXDRAG) + 1, a.y + getSystemMetrics(SM_CYDRAG) + 1});
    pumpPending();
    mouseMove(b);
    pumpPending();
    mouseButton(MouseButton::Left, false, b);
    pump();
    return true;
}

bool UiDriver::listSelect(int32_t id, int32_t index, uint32_t keys) {
    const WindowHandle list = control(id);
    Rect label;
    return list != nullptr && getListItemRect(list, index, LVIR_LABEL, label) &&
           mouseOn(list, centre(label), WM_LBUTTONDOWN, WM_LBUTTONUP, keys, false);
}

bool UiDriver::listDoubleClick(int32_t id, int32_t index) {
    const WindowHandle list = control(id);
    Rect label;
    return list != nullptr && getListItemRect(list, index, LVIR_LABEL, label) &&
           mouseOn(list, centre(label), WM_LBUTTONDOWN, WM_LBUTTONUP, 0, true);
}

bool UiDriver::listKey(int32_t id, uint8_t virtualKey, uint32_t modifiers) {
    return treeKey(id, virtualKey, modifiers);
}

// Moves the clock first and pumps afterwards, so timers that have come due are handled before the
// call returns.
void UiDriver::advance(uint32_t milliseconds) {
    platform::ui::advance(milliseconds);
    pump();
}

void UiDriver::pump() {
    pumpPending();
    // A handled message may have destroyed the root, so it is tested again before painting.
    if (root_ != nullptr && isWindow(root_)) {
        updateWindow(root_);
    }
}

// An empty text may also mean that the control is missing.
std::u16string UiDriver::text(int32_t id) const {
    const WindowHandle window = control(id);
    return window != nullptr ? getWindowText(window) : std::u16string();
}

bool UiDriver::enabled(int32_t id) const {
    const WindowHandle window = control(id);
    return window != nullptr && isWindowEnabled(window);
}

bool UiDriver::visible(int32_t id) const {
    const WindowHandle window = control(id);
    return window != nullptr && isWindowVisible(window);
}

// The style bit has this meaning for edit controls only, so ask it of an edit; dump() tests the
// class first.
bool UiDriver::readOnly(int32_t id) const {
    const WindowHandle window = control(id);
    return window != nullptr && (styleOf(window) & ES_READONLY) != 0;
}

// An indeterminate three-state box counts as not checked here, though dump() marks it.
bool UiDriver::checked(int32_t id) const {
    const WindowHandle window = control(id);
    return window != nullptr && sendMessage(window, BM_GETCHECK) == BST_CHECKED;
}

std::vector<std::u16string> UiDriver::items(int32_t id) const {
    std::vector<std::u16string> out;
    const WindowHandle window = control(id);
    if (window == nullptr) {
        return out;
    }
    const bool combo = getClassName(window) == u"ComboBox";
    const auto count = sendMessage(window, combo ? CB_GETCOUNT : LB_GETCOUNT);
    // A negative count, the answer on an error, leaves the list empty.
    for (int32_t i = 0; i < count; ++i) {
        out.push_back(listText(window, combo, i));
    }
    return out;
}

int32_t UiDriver::selection(int32_t id) const {
    const WindowHandle window = control(id);
    if (window == nullptr) {
        return -1;
    }
    const bool combo = getClassName(window) == u"ComboBox";
    return static_cast<int32_t>(sendMessage(window, combo ? CB_GETCURSEL : LB_GETCURSEL));
}

std::vector<std::u16string> UiDriver::tabTitles() const {
    std::vector<std::u16string> out;
    if (root_ == nullptr) {
        return out;
    }
    enumChildWindows(root_, [&](WindowHandle window) {
        if (getClassName(window) != WC_TABCONTROL) {
            return true;
        }
        const auto count = sendMessage(window, TCM_GETITEMCOUNT);
        for (int32_t i = 0; i < count; ++i) {
            char16_t buffer[256] = {};
            // The size includes the terminator, so a title is read up to 255 characters. The
            // buffer is cleared for each tab, so a failed read gives an empty title and not the
            // previous one.
            TabItem item{TCIF_TEXT, 0, 0, buffer, 256};
            sendMessage(window, TCM_GETITEMW, static_cast<WParam>(i), reinterpret_cast<LParam>(&item));
            out.emplace_back(buffer);
        }
        // Ends the enumeration after the first tab control, the same one that firstTabControl()
        // finds.
        return false;
    });
    return out;
}

std::vector<std::u16string> UiDriver::unreachableControls() const {
    std::vector<std::u16string> out;
    if (root_ == nullptr) {
        return out;
    }
    const auto name = [](WindowHandle window) {
        return number(getDlgCtrlId(window)) + u" " + getClassName(window);
    };
    enumChildWindows(root_, [&](WindowHandle window) {
        Rect r;
        if (!usable(window) || !getWindowRect(window, r) || r.width() <= 0 || r.height() <= 0) {
            return true;
        }
        Point at = centre(r);
        // A tab control is clicked on its tabs; the pages lie over its body.
        Rect tab;
        // Without a current tab the selection is -1, which max() turns into tab 0. With no tabs at
        // all the message fails and the centre of the control stays the point to test.
        if (getClassName(window) == WC_TABCONTROL &&
            sendMessage(window, TCM_GETITEMRECT,
                        static_cast<WParam>(std::max<LResult>(0, sendMessage(window, TCM_GETCURSEL))),
                        reinterpret_cast<LParam>(&tab)) != 0) {
            at = centre(tab);
            clientToScreen(window, at);
        }
        if (sendMessage(window, WM_NCHITTEST, 0, pointToLParam(at)) == HTTRANSPARENT) {
            return true;  // a label, a group box
        }
        const WindowHandle hit = windowFromPoint(at);
        // The same rule as in mouseOn(), except that a mouse capture is not considered.
        if (hit != window && !isChild(window, hit)) {
            out.push_back(name(window) + u" under " + (hit != nullptr ? name(hit) : u"nothing"));
        }
        return true;
    });
    return out;
}

std::string UiDriver::savePicture(const std::string& path) const {
    return root_ != nullptr ? saveWindowAsPng(root_, path) : "no window to draw";
}

std::u16string UiDriver::dump() const {
    std::u16string out;
    if (root_ == nullptr || !isWindow(root_)) {
        return u"(no window)\n";
    }
    const WindowHandle focus = getFocus();
    // A std::function, because the lambda has to call itself by name.
    std::function<void(WindowHandle, int)> walk = [&](WindowHandle window, int depth) {
        out.append(static_cast<size_t>(depth) * 2, u' ');
        const std::u16string kind = getClassName(window);
        if (depth > 0) {
            out += number(getDlgCtrlId(window)) + u" ";
        }
        out += kind + u" \"" + getWindowText(window) + u"\"";
        const uint32_t style = styleOf(window);
        // Reads the window's own style bit, so a control on a hidden page is not marked hidden
        // unless it is hidden itself; the page's line shows why it cannot be seen.
        if ((style & WS_VISIBLE) == 0) {
            out += u" hidden";
        }
        if ((style & WS_DISABLED) != 0) {
            out += u" disabled";
        }
        if (kind == u"Edit" && (style & ES_READONLY) != 0) {
            out += u" read-only";
        }
        if (kind == u"Button" && sendMessage(window, BM_GETCHECK) != BST_UNCHECKED) {
            out += u" checked";
        }
        if (kind == u"ComboBox" || kind == u"ListBox") {
            const bool combo = kind == u"ComboBox";
            out += u" [";
            const auto count = sendMessage(window, combo ? CB_GETCOUNT : LB_GETCOUNT);
            const auto chosen = sendMessage(window, combo ? CB_GETCURSEL : LB_GETCURSEL);
            // The chosen entry gets a star, as in "[Red, *Green]"; a selection of -1 matches no
            // index and stars nothing.
            for (int32_t i = 0; i < count; ++i) {
                out += (i > 0 ? u", " : u"") + std::u16string(i == chosen ? u"*" : u"") +
                       listText(window, combo, i);
            }
            out += u"]";
        }
        if (window == focus) {
            out += u" focus";
        }
        out += u"\n";
        // Visits direct children only, as the recursion reaches the deeper ones;
        // enumChildWindows() would list those again at each level.
        for (WindowHandle child = getWindow(window, GW_CHILD); child != nullptr;
             child = getWindow(child, GW_HWNDNEXT)) {
            walk(child, depth + 1);
        }
    };
    walk(root_, 0);
    return out;
}

}  // namespace platform::ui
