#pragma once
// The toolbar control ("ToolbarWindow32") as far as the dialogs use it: a row
// of image buttons, each with a command id and an enabled state, drawn from a
// normal and a disabled image list. A click on an enabled button sends the
// parent WM_COMMAND with the button's command; with TBSTYLE_TOOLTIPS the
// buttons' tooltip texts are asked of the parent (TTN_NEEDTEXT, the command as
// the id). A drop-down button (BTNS_DROPDOWN) tells the parent TBN_DROPDOWN
// when pressed; with TBSTYLE_EX_DRAWDDARROWS it is drawn wider with an arrow,
// and only a press on the arrow drops down while its button part sends the
// command. CToolBarCtrl is the object over it.

#include <cstdint>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Wnd.h"

namespace platform::ui {

using ImageListHandle = struct ImageListTag*;

inline constexpr char16_t TOOLBARCLASSNAME[] = u"ToolbarWindow32";

inline constexpr uint32_t CCS_NORESIZE = 0x0004;
inline constexpr uint32_t CCS_NOPARENTALIGN = 0x0008;
inline constexpr uint32_t CCS_NODIVIDER = 0x0040;
inline constexpr uint32_t TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr uint32_t TBSTYLE_FLAT = 0x0800;
inline constexpr uint32_t TBSTYLE_TRANSPARENT = 0x8000;

inline constexpr uint8_t TBSTATE_ENABLED = 0x04;
inline constexpr uint8_t TBSTYLE_BUTTON = 0x00;
inline constexpr uint8_t BTNS_DROPDOWN = 0x08;
inline constexpr uint32_t TBSTYLE_EX_DRAWDDARROWS = 0x0001;

inline constexpr uint32_t TB_ENABLEBUTTON = WM_USER + 1;
inline constexpr uint32_t TB_ISBUTTONENABLED = WM_USER + 9;
inline constexpr uint32_t TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr uint32_t TB_COMMANDTOINDEX = WM_USER + 25;
inline constexpr uint32_t TB_GETITEMRECT = WM_USER + 29;
inline constexpr uint32_t TB_BUTTONSTRUCTSIZE = WM_USER + 30;
inline constexpr uint32_t TB_GETTOOLTIPS = WM_USER + 35;
inline constexpr uint32_t TB_SETIMAGELIST = WM_USER + 48;
inline constexpr uint32_t TB_GETIMAGELIST = WM_USER + 49;
inline constexpr uint32_t TB_SETHOTIMAGELIST = WM_USER + 52;
inline constexpr uint32_t TB_SETDISABLEDIMAGELIST = WM_USER + 54;
inline constexpr uint32_t TB_ADDBUTTONSW = WM_USER + 68;
inline constexpr uint32_t TB_SETEXTENDEDSTYLE = WM_USER + 84;
inline constexpr uint32_t TB_GETEXTENDEDSTYLE = WM_USER + 85;

inline constexpr uint32_t TBN_DROPDOWN = static_cast<uint32_t>(-710);
// What the toolbar answers the parent for TBN_DROPDOWN.
inline constexpr uint32_t TBDDRET_DEFAULT = 0;

struct ToolBarButton {
    int32_t image = 0;
    int32_t command = 0;
    uint8_t state = TBSTATE_ENABLED;
    uint8_t style = TBSTYLE_BUTTON;
    uintptr_t data = 0;
    intptr_t text = 0;
};

// TBN_DROPDOWN's notification: the command of the button and its rectangle
// in the toolbar.
struct ToolBarNotify {
    NotifyHeader header;
    int32_t item = 0;
    ToolBarButton button;
    int32_t textLength = 0;
    char16_t* text = nullptr;
    Rect buttonRect;
};

class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)

public:
    using CWnd::Create;
    // A child toolbar of the parent with the style (CCS_*, TBSTYLE_*).
    bool Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id);

    ImageListHandle SetImageList(ImageListHandle list);
    ImageListHandle SetDisabledImageList(ImageListHandle list);
    ImageListHandle SetHotImageList(ImageListHandle list);
    bool AddButtons(uint32_t count, const ToolBarButton* buttons);
    // TBSTYLE_EX_* bits; answers the previous ones.
    uint32_t SetExtendedStyle(uint32_t style);
    uint32_t GetExtendedStyle() const;
    bool EnableButton(int32_t command, bool enable = true);
    bool IsButtonEnabled(int32_t command) const;
    int32_t GetButtonCount() const;
    // The button's rectangle in the toolbar; false for an unknown command.
    bool GetItemRect(int32_t command, Rect& rect) const;
};

// A click on the button of the command as a person makes it. False for a
// window that is no toolbar, an unknown command or a disabled button.
bool pressToolBarButton(WindowHandle toolBar, int32_t command);
// A click on the drop-down arrow of the command's button (its right end), as
// a person makes it; false as above or for a button without an arrow.
bool pressToolBarDropDown(WindowHandle toolBar, int32_t command);

}  // namespace platform::ui
