// The system's control classes as far as the window core models them: each
// tells its parent when it gains or loses the focus and tells a dialog which
// keys it wants; buttons click and keep their check state. The dialog class
// is the dialog manager's.

#include <algorithm>
#include <string>
#include <utility>

#include "platform/ui/controls/BrowserControl.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/controls/ToolBarCtrl.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/WindowTable.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/ImageResources.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

namespace detail {

void notifyParent(WindowHandle window, uint16_t code) {
    const WindowHandle parent = getParent(window);
    if (parent != nullptr) {
        sendMessage(parent, WM_COMMAND, makeWParam(static_cast<uint16_t>(getDlgCtrlId(window)), code),
                    reinterpret_cast<LParam>(window));
    }
}

LResult notifyParent(WindowHandle window, uint32_t code, NotifyHeader& header) {
    header.windowFrom = window;
    header.idFrom = static_cast<uintptr_t>(getDlgCtrlId(window));
    header.code = code;
    const WindowHandle parent = getParent(window);
    return parent != nullptr
               ? sendMessage(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LParam>(&header))
               : 0;
}

intptr_t controlStateSlot(WindowHandle window) { return getWindowLongPtr(window, 0); }
void setControlStateSlot(WindowHandle window, intptr_t value) { setWindowLongPtr(window, 0, value); }

}  // namespace detail

namespace {

using detail::notifyParent;

template <uint16_t SetFocus, uint16_t KillFocus, LResult DialogCode, uint32_t NeedsStyle = 0>
LResult focusNotifying(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_GETDLGCODE) {
        return DialogCode;
    }
    const bool notifies =
        NeedsStyle == 0 || (static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)) & NeedsStyle) != 0;
    if (message == WM_SETFOCUS && notifies) {
        notifyParent(window, SetFocus);
        return 0;
    }
    if (message == WM_KILLFOCUS && notifies) {
        notifyParent(window, KillFocus);
        return 0;
    }
    return defWindowProcedure(window, message, wParam, lParam);
}

// A control about to paint asks its parent for its colours with its
// WM_CTLCOLOR* message (wParam the device context, lParam the control).
void askParentColors(WindowHandle window, uint32_t message) {
    if (const WindowHandle parent = getParent(window)) {
        sendMessage(parent, message, 0, reinterpret_cast<LParam>(window));
    }
}

uint32_t buttonColorMessage(uint32_t kind) {
    // Push buttons have colours of their own; check boxes, radio buttons and
    // group boxes are drawn like labels.
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
}

uint32_t buttonKind(WindowHandle window) {
    return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)) & BS_TYPEMASK;
}

LResult buttonDialogCode(uint32_t kind) {
    switch (kind) {
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

// A checked radio button is its group's tab stop, so Tab comes to the choice made.
void setCheck(WindowHandle window, intptr_t state) {
    setWindowLongPtr(window, 0, state);
    const uint32_t kind = buttonKind(window);
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
        const auto style = static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE));
        const uint32_t changed = state == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (changed != style) {
            setWindowLongPtr(window, GWL_STYLE, static_cast<intptr_t>(changed));
        }
    }
}

// A click: an automatic check box toggles, an automatic radio button checks
// itself and clears the others of its group; then the parent hears BN_CLICKED.
void clickButton(WindowHandle window) {
    const uint32_t kind = buttonKind(window);
    if (kind == BS_AUTOCHECKBOX) {
        setCheck(window, getWindowLongPtr(window, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    } else if (kind == BS_AUTO3STATE) {
        setCheck(window, (getWindowLongPtr(window, 0) + 1) % 3);
    } else if (kind == BS_AUTORADIOBUTTON) {
        const WindowHandle parent = getParent(window);
        for (WindowHandle other = getNextDlgGroupItem(parent, window, false);
             other != nullptr && other != window; other = getNextDlgGroupItem(parent, other, false)) {
            if (buttonKind(other) == BS_AUTORADIOBUTTON) {
                setCheck(other, BST_UNCHECKED);
            }
        }
        setCheck(window, BST_CHECKED);
    }
    notifyParent(window, BN_CLICKED);
}

LResult buttonProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            return buttonDialogCode(buttonKind(window));
        case BM_CLICK:
            if (isWindowEnabled(window)) {
                clickButton(window);
            }
            return 0;
        case BM_GETCHECK:
            return getWindowLongPtr(window, 0);
        case BM_SETCHECK:
            setCheck(window, static_cast<intptr_t>(wParam));
            return 0;
        case BM_SETSTYLE: {
            const auto style = static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE));
            setWindowLongPtr(window, GWL_STYLE,
                             static_cast<intptr_t>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
            return 0;
        }
        case WM_KEYUP:
            if (wParam == VK_SPACE && buttonKind(window) != BS_GROUPBOX) {
                clickButton(window);
            }
            return 0;
        case WM_PAINT:
            askParentColors(window, buttonColorMessage(buttonKind(window)));
            return 0;
        case WM_NCHITTEST:
            // A group box frames the controls inside it: the mouse reaches them through it.
            return buttonKind(window) == BS_GROUPBOX ? HTTRANSPARENT
                                                     : defWindowProcedure(window, message, wParam, lParam);
        case WM_ERASEBKGND:
            // Nor does it paint over them: only its frame and caption are drawn.
            return buttonKind(window) == BS_GROUPBOX ? 1
                                                     : defWindowProcedure(window, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A press takes the focus and the mouse; the release over the button clicks it.
            if (buttonKind(window) != BS_GROUPBOX) {
                setFocus(window);
                setCapture(window);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (getCapture() != window) {
                return 0;
            }
            releaseCapture();
            Rect client;
            getClientRect(window, client);
            if (client.contains(lParamToPoint(lParam)) && isWindowEnabled(window)) {
                clickButton(window);
            }
            return 0;
        }
        default:
            return focusNotifying<BN_SETFOCUS, BN_KILLFOCUS, 0, BS_NOTIFY>(window, message, wParam, lParam);
    }
}

// The images a static control holds (STM_SETIMAGE, STM_SETICON), by kind;
// the caller keeps owning them. A picture control made with a resource name
// for its text ("#102", or a name) loads that picture itself and frees it
// when it goes, unless it was handed back by a replacement.
struct StaticState {
    void* images[4] = {};
    void* loaded = nullptr;
};

// The resource a picture control's text names: "#" and a number, or a name.
ResourceName pictureName(const std::u16string& text) {
    if (text.size() > 1 && text[0] == u'#' &&
        std::all_of(text.begin() + 1, text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        uint32_t number = 0;
        for (size_t i = 1; i < text.size() && number < 0x10000; ++i) {
            number = number * 10 + static_cast<uint32_t>(text[i] - u'0');
        }
        return ResourceName(number);
    }
    return ResourceName(text);
}

void loadNamedPicture(WindowHandle window, uint32_t kind) {
    const std::u16string text = getWindowText(window);
    if (text.empty()) {
        return;
    }
    StaticState& state = detail::controlState<StaticState>(window);
    if (kind == SS_BITMAP) {
        state.loaded = loadBitmapResource(nullptr, pictureName(text));
        state.images[IMAGE_BITMAP] = state.loaded;
    } else {
        state.loaded = loadIconResource(nullptr, pictureName(text), getSystemMetrics(SM_CXICON),
                                        getSystemMetrics(SM_CYICON));
        state.images[IMAGE_ICON] = state.loaded;
    }
}

void freeLoadedPicture(StaticState& state) {
    if (state.loaded == nullptr) {
        return;
    }
    if (state.images[IMAGE_BITMAP] == state.loaded) {
        deleteObject(static_cast<GdiObjectHandle>(state.loaded));
    } else if (state.images[IMAGE_ICON] == state.loaded) {
        destroyIcon(static_cast<IconHandle>(state.loaded));
    }
    state.loaded = nullptr;
}

LResult staticProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    const bool notifies = (getWindowLongPtr(window, GWL_STYLE) & SS_NOTIFY) != 0;
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            // A label lets clicks through to what lies under it unless it notifies.
            return notifies ? defWindowProcedure(window, message, wParam, lParam) : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (notifies) {
                notifyParent(window, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            }
            return 0;
        case WM_PAINT:
            askParentColors(window, WM_CTLCOLORSTATIC);
            return 0;
        case WM_CREATE: {
            const uint32_t kind = getWindowLongPtr(window, GWL_STYLE) & 0x1F;
            if (kind == SS_BITMAP || kind == SS_ICON) {
                loadNamedPicture(window, kind);
            }
            return defWindowProcedure(window, message, wParam, lParam);
        }
        case STM_SETICON:
        case STM_SETIMAGE: {
            const WParam kind = message == STM_SETICON ? IMAGE_ICON : wParam;
            if (kind > IMAGE_ENHMETAFILE) {
                return 0;
            }
            void* image =
                reinterpret_cast<void*>(message == STM_SETICON ? wParam : static_cast<WParam>(lParam));
            StaticState& state = detail::controlState<StaticState>(window);
            void* previous = std::exchange(state.images[kind], image);
            if (previous == state.loaded && previous != image) {
                state.loaded = nullptr;  // handed back: the caller owns it now
            }
            invalidateRect(window);
            return reinterpret_cast<LResult>(previous);
        }
        case STM_GETICON:
        case STM_GETIMAGE: {
            const WParam kind = message == STM_GETICON ? IMAGE_ICON : wParam;
            return kind <= IMAGE_ENHMETAFILE
                       ? reinterpret_cast<LResult>(detail::controlState<StaticState>(window).images[kind])
                       : 0;
        }
        case WM_NCDESTROY:
            freeLoadedPicture(detail::controlState<StaticState>(window));
            detail::dropControlState<StaticState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace

namespace detail {

constexpr int32_t kPointerExtra = static_cast<int32_t>(sizeof(intptr_t));

std::vector<WindowClass> systemClasses() {
    return {
        {u"Edit", editProcedure, CS_DBLCLKS, kStateExtra},
        {RICHEDIT_CLASS, richEditProcedure, CS_DBLCLKS, 2 * kStateExtra},
        {u"Button", buttonProcedure, CS_DBLCLKS, kPointerExtra},
        {u"ComboBox", comboBoxProcedure, CS_DBLCLKS, kStateExtra},
        {u"ListBox", listBoxProcedure, CS_DBLCLKS, kStateExtra},
        {COMBOLBOX_CLASS, comboListProcedure, CS_SAVEBITS, kPointerExtra},
        {u"Static", staticProcedure, CS_DBLCLKS, kStateExtra},
        {UPDOWN_CLASS, upDownProcedure, 0, kStateExtra},
        {PROGRESS_CLASS, progressProcedure, 0, kStateExtra},
        {TRACKBAR_CLASS, trackBarProcedure, 0, kStateExtra},
        {WC_TABCONTROL, tabControlProcedure, CS_DBLCLKS, kStateExtra},
        {TOOLTIPS_CLASS, toolTipProcedure, CS_DBLCLKS | CS_SAVEBITS, kStateExtra},
        {TOOLBARCLASSNAME, toolBarProcedure, CS_DBLCLKS, kStateExtra},
        {WC_BROWSER, browserProcedure, 0, kStateExtra},
        {WC_TREEVIEW, treeViewProcedure, CS_DBLCLKS, kStateExtra},
        {WC_LISTVIEW, listViewProcedure, CS_DBLCLKS, kStateExtra},
        {WC_HEADER, headerProcedure, CS_DBLCLKS, 0},
        {u"#32770", defDialogProcedure, CS_DBLCLKS | CS_SAVEBITS, kPointerExtra},
    };
}

}  // namespace detail

}  // namespace platform::ui
