/*
 * Runs a toolbar: a row of buttons drawn from image lists, whose presses become WM_COMMAND or
 * TBN_DROPDOWN messages to the parent. The window procedure keeps one state per window, and button
 * positions are computed from the button list and the extended style, so drawing, hit testing and
 * tips agree on them. A press is remembered from button down to button up, where the command is
 * sent. CToolBarCtrl turns method calls into the toolbar's messages, and the two press functions
 * at the end send it mouse messages as a person's click would.
 */
#include "platform/ui/controls/ToolBarCtrl.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

namespace {

// A button around a 16 x 16 image; a drop-down button with an arrow is wider
// by the arrow's part.
constexpr int32_t kToolBarButtonWidth = 23;
// The 16 high image with an inset of 3 above and below: 3 + 16 + 3 = 22.
constexpr int32_t kToolBarButtonHeight = 22;
constexpr int32_t kToolBarImageInset = 3;
// Added to the plain width, so a button with an arrow is 23 + 12 = 35 wide.
constexpr int32_t kToolBarArrowWidth = 12;

// What one toolbar keeps between messages. The image lists are handles given by the caller;
// setting another hands the earlier one back.
struct ToolBarState {
    std::vector<ToolBarButton> buttons;
    ImageListHandle normal = nullptr;
    ImageListHandle disabled = nullptr;
    ImageListHandle hot = nullptr;
    WindowHandle toolTip = nullptr;
    uint32_t extendedStyle = 0;
    // Set to -1 when no press is pending, and also when the press was on a disabled button or has
    // already dropped a button down.
    int32_t pressed = -1;  // the index of the button the left button went down on
};

// An arrow needs both the button's own style and the toolbar's extended style, so changing the
// extended style changes widths and moves the buttons that follow.
bool hasArrow(const ToolBarState& state, const ToolBarButton& button) {
    return (button.style & BTNS_DROPDOWN) != 0 && (state.extendedStyle & TBSTYLE_EX_DRAWDDARROWS) != 0;
}

int32_t buttonWidth(const ToolBarState& state, const ToolBarButton& button) {
    return kToolBarButtonWidth + (hasArrow(state, button) ? kToolBarArrowWidth : 0);
}

// Adds up the widths to the left. A plain button, one with an arrow and another plain one start at
// 0, 23 and 58. An index past the end gives an empty-width rectangle at the end of the row.
Rect toolBarButtonRect(const ToolBarState& state, size_t index) {
    int32_t left = 0;
    for (size_t i = 0; i < index && i < state.buttons.size(); ++i) {
        left += buttonWidth(state, state.buttons[i]);
    }
    const int32_t width = index < state.buttons.size() ? buttonWidth(state, state.buttons[index]) : 0;
    return Rect{left, 0, left + width, kToolBarButtonHeight};
}

// Finds the first button with the command, so among duplicates the later ones cannot be reached by
// it; -1 when there is none.
int32_t toolBarIndexOfCommand(const ToolBarState& state, intptr_t command) {
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        if (state.buttons[i].command == command) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Finds disabled buttons too; the mouse handlers check the enabled bit themselves.
int32_t toolBarButtonAt(const ToolBarState& state, Point point) {
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const Rect r = toolBarButtonRect(state, i);
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Whether a press at the point drops the button down rather than clicking it:
// anywhere on a drop-down button without an arrow, on the arrow of one with.
bool dropsDown(const ToolBarState& state, size_t index, Point point) {
    const ToolBarButton& button = state.buttons[index];
    if ((button.style & BTNS_DROPDOWN) == 0) {
        return false;
    }
    // On a button from 0 to 35 the arrow part starts at x = 23; a press at 22 is an ordinary
    // click.
    return !hasArrow(state, button) || point.x >= toolBarButtonRect(state, index).right - kToolBarArrowWidth;
}

bool isToolBarButtonEnabled(const ToolBarButton& button) { return (button.state & TBSTATE_ENABLED) != 0; }

// Registers a tip for a button already in the list. The tool's id is the button's command, not its
// index, so the parent can look up the text by command.
void addToolBarTip(WindowHandle window, ToolBarState& state, size_t index) {
    if (state.toolTip == nullptr) {
        return;
    }
    ToolInfo info;
    // Lets the tooltip control watch the toolbar's mouse messages itself, so the procedure below
    // relays none.
    info.flags = TTF_SUBCLASS;
    info.window = window;
    info.id = static_cast<uintptr_t>(state.buttons[index].command);
    info.rect = toolBarButtonRect(state, index);
    // The text is not given here but asked for when the tip is needed; the request arrives as
    // TTN_NEEDTEXTW in WM_NOTIFY.
    info.text = LPSTR_TEXTCALLBACKW;
    sendMessage(state.toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&info));
}

// Each button's image, from the disabled list for a disabled button.
void drawToolBarButtons(const ToolBarState& state, DeviceContextHandle dc) {
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        const ToolBarButton& button = state.buttons[i];
        // Without a disabled list, a disabled button shows its normal image.
        const ImageListHandle list =
            isToolBarButtonEnabled(button) || state.disabled == nullptr ? state.normal : state.disabled;
        const Rect r = toolBarButtonRect(state, i);
        // With no list there is no image, but the arrow below is still drawn.
        if (list != nullptr) {
            imageListDraw(list, button.image, dc, r.left + kToolBarImageInset, r.top + kToolBarImageInset,
                          ILD_TRANSPARENT);
        }
        if (hasArrow(state, button)) {
            // A small triangle pointing down, in the middle of the arrow part.
            const uint32_t colour =
                getSysColor(isToolBarButtonEnabled(button) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
            // For a button from 0 to 35 the centre is 29 and the top 10.
            const int32_t centre = r.right - kToolBarArrowWidth / 2;
            const int32_t top = (r.top + r.bottom) / 2 - 1;
            // Three lines, each one high, 6, 4 and 2 wide, make the triangle.
            for (int32_t row = 0; row < 3; ++row) {
                fillSolidRect(dc, {centre - 3 + row, top + row, centre + 3 - row, top + row + 1}, colour);
            }
        }
    }
}

// Answers WM_PAINT. The drawing is kept apart in drawToolBarButtons so that WM_PRINTCLIENT can use
// it with a device context of the caller's.
void paintToolBar(WindowHandle window, const ToolBarState& state) {
    const DeviceContextHandle dc = getDC(window);
    if (dc == nullptr) {
        return;
    }
    drawToolBarButtons(state, dc);
    releaseDC(window, dc);
    // The device context comes from getDC, which does not mark the window as painted; without this
    // call WM_PAINT would keep coming.
    validateRect(window);
}

// Puts the new list in place and returns the old one, which stays the caller's to deal with;
// nothing is destroyed here.
ImageListHandle swapToolBarList(ImageListHandle& held, LParam list) {
    const ImageListHandle previous = held;
    held = reinterpret_cast<ImageListHandle>(list);
    return previous;
}

}  // namespace

namespace detail {

// The toolbar's window procedure. Some messages name a button by its command (enable, is enabled,
// command to index) and TB_GETITEMRECT by its index, so a caller with a command converts it first.
LResult toolBarProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_CREATE: {
            ToolBarState& state = controlState<ToolBarState>(window);
            // The style is read once, at creation; setting TBSTYLE_TOOLTIPS later makes no tooltip
            // control.
            if ((static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)) & TBSTYLE_TOOLTIPS) != 0) {
                state.toolTip = createWindow(0, TOOLTIPS_CLASS, u"", WS_POPUP, 0, 0, 0, 0, window, 0);
            }
            return 0;
        }
        case WM_DESTROY: {
            ToolBarState& state = controlState<ToolBarState>(window);
            // Destroyed while the state still exists, as the state is dropped later, in
            // WM_NCDESTROY. With the handle null, addToolBarTip does nothing.
            if (state.toolTip != nullptr) {
                destroyWindow(state.toolTip);
                state.toolTip = nullptr;
            }
            return 0;
        }
        case WM_NCDESTROY:
            dropControlState<ToolBarState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        // Accepted and ignored: the buttons are read as ToolBarButton whatever size is named.
        case TB_BUTTONSTRUCTSIZE:
            return 0;
        case TB_SETIMAGELIST:
            return reinterpret_cast<LResult>(
                swapToolBarList(controlState<ToolBarState>(window).normal, lParam));
        case TB_GETIMAGELIST:
            return reinterpret_cast<LResult>(controlState<ToolBarState>(window).normal);
        case TB_SETDISABLEDIMAGELIST:
            return reinterpret_cast<LResult>(
                swapToolBarList(controlState<ToolBarState>(window).disabled, lParam));
        case TB_SETHOTIMAGELIST:
            return reinterpret_cast<LResult>(swapToolBarList(controlState<ToolBarState>(window).hot, lParam));
        case TB_ADDBUTTONSW: {
            ToolBarState& state = controlState<ToolBarState>(window);
            const auto* buttons = reinterpret_cast<const ToolBarButton*>(lParam);
            if (buttons == nullptr) {
                return 0;
            }
            // Each button goes into the list before its tip is made, because addToolBarTip reads
            // the command and the position from there.
            for (WParam i = 0; i < wParam; ++i) {
                state.buttons.push_back(buttons[i]);
                addToolBarTip(window, state, state.buttons.size() - 1);
            }
            invalidateRect(window);
            return 1;
        }
        case TB_ENABLEBUTTON: {
            ToolBarState& state = controlState<ToolBarState>(window);
            const int32_t index = toolBarIndexOfCommand(state, static_cast<intptr_t>(wParam));
            if (index < 0) {
                return 0;
            }
            uint8_t& bits = state.buttons[static_cast<size_t>(index)].state;
            // Changes just the enabled bit and keeps the other state bits. The low word of lParam
            // says on or off.
            const uint8_t changed = loWord(static_cast<uintptr_t>(lParam)) != 0 ? bits | TBSTATE_ENABLED
                                                                                : bits & ~TBSTATE_ENABLED;
            // Repaints when the bit really changed, so enabling an enabled button again causes no
            // redraw. The answer is 1 either way; 0 means the command is unknown.
            if (changed != bits) {
                bits = changed;
                invalidateRect(window);
            }
            return 1;
        }
        case TB_ISBUTTONENABLED: {
            const ToolBarState& state = controlState<ToolBarState>(window);
            const int32_t index = toolBarIndexOfCommand(state, static_cast<intptr_t>(wParam));
            // An unknown command gets the same answer as a disabled button.
            return index >= 0 && isToolBarButtonEnabled(state.buttons[static_cast<size_t>(index)]) ? 1 : 0;
        }
        case TB_BUTTONCOUNT:
            return static_cast<LResult>(controlState<ToolBarState>(window).buttons.size());
        case TB_COMMANDTOINDEX:
            return toolBarIndexOfCommand(controlState<ToolBarState>(window), static_cast<intptr_t>(wParam));
        case TB_GETITEMRECT: {
            const ToolBarState& state = controlState<ToolBarState>(window);
            auto* rect = reinterpret_cast<Rect*>(lParam);
            if (rect == nullptr || wParam >= state.buttons.size()) {
                return 0;
            }
            *rect = toolBarButtonRect(state, wParam);
            return 1;
        }
        case TB_SETEXTENDEDSTYLE: {
            ToolBarState& state = controlState<ToolBarState>(window);
            // Replaces the whole extended style, not single bits, so a caller who wants to add one
            // must include those already set.
            const uint32_t previous = std::exchange(state.extendedStyle, static_cast<uint32_t>(lParam));
            // Arrows may appear or go, which shifts the buttons after them, so the whole row is
            // redrawn.
            invalidateRect(window);
            return previous;
        }
        case TB_GETEXTENDEDSTYLE:
            return controlState<ToolBarState>(window).extendedStyle;
        case TB_GETTOOLTIPS:
            return reinterpret_cast<LResult>(controlState<ToolBarState>(window).toolTip);
        case WM_NOTIFY: {
            // The buttons' tips are the parent's to give.
            const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
            const WindowHandle parent = getParent(window);
            // The message is passed on unchanged, so the text the parent fills in lands in the
            // tooltip's own structure. Other notices end here with 0.
            if (header != nullptr && header->code == TTN_NEEDTEXTW && parent != nullptr) {
                return sendMessage(parent, WM_NOTIFY, wParam, lParam);
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            ToolBarState& state = controlState<ToolBarState>(window);
            const int32_t index = toolBarButtonAt(state, lParamToPoint(lParam));
            // Every press sets this anew; one beside the buttons or on a disabled one gives -1, so
            // the release that follows sends nothing.
            state.pressed =
                index >= 0 && isToolBarButtonEnabled(state.buttons[static_cast<size_t>(index)]) ? index : -1;
            if (state.pressed >= 0 && dropsDown(state, static_cast<size_t>(index), lParamToPoint(lParam))) {
                // The drop-down is the parent's to show, at once, as the button goes down.
                state.pressed = -1;
                ToolBarNotify notify;
                notify.header = {window, static_cast<uintptr_t>(getWindowLongPtr(window, GWLP_ID)),
                                 TBN_DROPDOWN};
                // The parent gets a copy of the button, along with its rectangle, from which it
                // can place a menu.
                notify.button = state.buttons[static_cast<size_t>(index)];
                notify.item = notify.button.command;
                notify.buttonRect = toolBarButtonRect(state, static_cast<size_t>(index));
                if (const WindowHandle parent = getParent(window)) {
                    // The state is not used after this call, so the parent may change the buttons
                    // while it shows its menu.
                    sendMessage(parent, WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LParam>(&notify));
                }
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            ToolBarState& state = controlState<ToolBarState>(window);
            const int32_t index = toolBarButtonAt(state, lParamToPoint(lParam));
            const int32_t pressed = state.pressed;
            // Cleared before anything else, so one press can lead to one command at most and a
            // release without a press to none.
            state.pressed = -1;
            // Letting go over another button or outside the row cancels the click. The enabled bit
            // is checked again, as the button may have been disabled since it went down.
            if (index < 0 || index != pressed ||
                !isToolBarButtonEnabled(state.buttons[static_cast<size_t>(index)])) {
                return 0;
            }
            // WM_COMMAND carries the command in a low word of 16 bits, so a larger one is cut:
            // 70000 would arrive as 4464.
            const auto command = static_cast<uint16_t>(state.buttons[static_cast<size_t>(index)].command);
            if (const WindowHandle parent = getParent(window)) {
                sendMessage(parent, WM_COMMAND, makeWParam(command, BN_CLICKED),
                            reinterpret_cast<LParam>(window));
            }
            return 0;
        }
        case WM_PAINT:
            paintToolBar(window, controlState<ToolBarState>(window));
            return 0;
        case WM_PRINTCLIENT:
            // wParam is the device context to draw into. It belongs to the sender, so it is not
            // released, and the window is not validated.
            if (wParam != 0) {
                drawToolBarButtons(controlState<ToolBarState>(window),
                                   reinterpret_cast<DeviceContextHandle>(wParam));
            }
            return 0;
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace detail

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

bool CToolBarCtrl::Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id) {
    return CreateEx(0, TOOLBARCLASSNAME, u"", style | WS_CHILD, rect, parent, id);
}

ImageListHandle CToolBarCtrl::SetImageList(ImageListHandle list) {
    return reinterpret_cast<ImageListHandle>(SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LParam>(list)));
}

ImageListHandle CToolBarCtrl::SetDisabledImageList(ImageListHandle list) {
    return reinterpret_cast<ImageListHandle>(
        SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LParam>(list)));
}

ImageListHandle CToolBarCtrl::SetHotImageList(ImageListHandle list) {
    return reinterpret_cast<ImageListHandle>(
        SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LParam>(list)));
}

bool CToolBarCtrl::AddButtons(uint32_t count, const ToolBarButton* buttons) {
    // The standard toolbar expects to be told the structure's size before any buttons are added,
    // hence this order.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(ToolBarButton));
    return SendMessage(TB_ADDBUTTONSW, count, reinterpret_cast<LParam>(buttons)) != 0;
}

uint32_t CToolBarCtrl::SetExtendedStyle(uint32_t style) {
    return static_cast<uint32_t>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LParam>(style)));
}

uint32_t CToolBarCtrl::GetExtendedStyle() const {
    return static_cast<uint32_t>(SendMessage(TB_GETEXTENDEDSTYLE));
}

bool CToolBarCtrl::EnableButton(int32_t command, bool enable) {
    // The low word carries the new state. The result is false for a command no button has, not for
    // a button already in that state.
    return SendMessage(TB_ENABLEBUTTON, static_cast<WParam>(command), makeLParam(enable ? 1 : 0, 0)) != 0;
}

bool CToolBarCtrl::IsButtonEnabled(int32_t command) const {
    return SendMessage(TB_ISBUTTONENABLED, static_cast<WParam>(command)) != 0;
}

int32_t CToolBarCtrl::GetButtonCount() const { return static_cast<int32_t>(SendMessage(TB_BUTTONCOUNT)); }

bool CToolBarCtrl::GetItemRect(int32_t command, Rect& rect) const {
    // TB_GETITEMRECT wants an index, so the command is converted first; -1 must be caught before
    // the cast to an unsigned WParam.
    const auto index = SendMessage(TB_COMMANDTOINDEX, static_cast<WParam>(command));
    return index >= 0 &&
           SendMessage(TB_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&rect)) != 0;
}

namespace {

// Presses the command's button at a point of its rectangle that `at` chooses.
template <typename At>
bool pressAt(WindowHandle toolBar, int32_t command, At at) {
    // Another kind of window would give these messages a meaning of its own, so it is turned away
    // before any is sent.
    if (getClassName(toolBar) != TOOLBARCLASSNAME) {
        return false;
    }
    const auto index = sendMessage(toolBar, TB_COMMANDTOINDEX, static_cast<WParam>(command));
    Rect rect;
    // The order matters: the index is checked before it is used for the rectangle. An unknown or a
    // disabled button ends here, with no mouse message sent.
    if (index < 0 ||
        sendMessage(toolBar, TB_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&rect)) ==
            0 ||
        sendMessage(toolBar, TB_ISBUTTONENABLED, static_cast<WParam>(command)) == 0) {
        return false;
    }
    // The caller picks the point and may decline, as pressToolBarDropDown does for a button
    // without an arrow.
    const std::optional<Point> point = at(rect);
    if (!point) {
        return false;
    }
    const LParam where = pointToLParam(*point);
    // Down and up at the same point run the same handlers as a real click. If the press drops the
    // button down, the parent is told during the first message and the second does nothing.
    sendMessage(toolBar, WM_LBUTTONDOWN, MK_LBUTTON, where);
    sendMessage(toolBar, WM_LBUTTONUP, 0, where);
    return true;
}

}  // namespace

// The middle of the button's part, left of a drop-down arrow.
bool pressToolBarButton(WindowHandle toolBar, int32_t command) {
    const bool arrows = (sendMessage(toolBar, TB_GETEXTENDEDSTYLE) & TBSTYLE_EX_DRAWDDARROWS) != 0;
    return pressAt(toolBar, command, [&](const Rect& rect) -> std::optional<Point> {
        // A rectangle wider than a plain button has an arrow part, which is left out: from 0 to 35
        // the right edge becomes 23 and the point is 11, 11. A drop-down button without an arrow
        // is pressed in its middle, which drops it down.
        const int32_t right =
            arrows && rect.width() > kToolBarButtonWidth ? rect.left + kToolBarButtonWidth : rect.right;
        return Point{(rect.left + right) / 2, (rect.top + rect.bottom) / 2};
    });
}

bool pressToolBarDropDown(WindowHandle toolBar, int32_t command) {
    const bool arrows = (sendMessage(toolBar, TB_GETEXTENDEDSTYLE) & TBSTYLE_EX_DRAWDDARROWS) != 0;
    return pressAt(toolBar, command, [&](const Rect& rect) -> std::optional<Point> {
        // Without an arrow there is no part to aim at, so the call fails, even for a drop-down
        // button that would open on a press anywhere.
        if (!arrows || rect.width() <= kToolBarButtonWidth) {
            return std::nullopt;
        }
        // The middle of the arrow part: on a button from 0 to 35 that is x = 29, past the 23 at
        // which dropsDown starts to say yes.
        return Point{rect.right - kToolBarArrowWidth / 2, (rect.top + rect.bottom) / 2};
    });
}

}  // namespace platform::ui
