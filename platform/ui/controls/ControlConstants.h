#pragma once
// Messages, styles and notification codes of the edit, list and range
// controls (the values the system's controls use).

#include <cstdint>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

// Clipboard and undo requests any text control answers.
inline constexpr uint32_t WM_CUT = 0x0300;
inline constexpr uint32_t WM_COPY = 0x0301;
inline constexpr uint32_t WM_PASTE = 0x0302;
inline constexpr uint32_t WM_CLEAR = 0x0303;
inline constexpr uint32_t WM_UNDO = 0x0304;

// Edit messages (EM_GETSEL and EM_SETSEL are in Constants.h).
inline constexpr uint32_t EM_SCROLLCARET = 0x00B7;
inline constexpr uint32_t EM_GETLINECOUNT = 0x00BA;
inline constexpr uint32_t EM_REPLACESEL = 0x00C2;
inline constexpr uint32_t EM_LIMITTEXT = 0x00C5;
inline constexpr uint32_t EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr uint32_t EM_CANUNDO = 0x00C6;
inline constexpr uint32_t EM_UNDO = 0x00C7;
inline constexpr uint32_t EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr uint32_t EM_SETREADONLY = 0x00CF;
inline constexpr uint32_t EM_GETLIMITTEXT = 0x00D5;
inline constexpr uint16_t EN_UPDATE = 0x0400;
inline constexpr uint16_t EN_MAXTEXT = 0x0501;

// Combo box messages.
inline constexpr LResult CB_ERR = -1;
inline constexpr uint32_t CB_ADDSTRING = 0x0143;
inline constexpr uint32_t CB_DELETESTRING = 0x0144;
inline constexpr uint32_t CB_GETCOUNT = 0x0146;
inline constexpr uint32_t CB_GETCURSEL = 0x0147;
inline constexpr uint32_t CB_GETLBTEXT = 0x0148;
inline constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
inline constexpr uint32_t CB_INSERTSTRING = 0x014A;
inline constexpr uint32_t CB_RESETCONTENT = 0x014B;
inline constexpr uint32_t CB_SETCURSEL = 0x014E;
inline constexpr uint32_t CB_SHOWDROPDOWN = 0x014F;
inline constexpr uint32_t CB_GETITEMDATA = 0x0150;
inline constexpr uint32_t CB_SETITEMDATA = 0x0151;
// The screen rectangle of the combo box with its list dropped.
inline constexpr uint32_t CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr uint32_t CB_GETDROPPEDSTATE = 0x0157;
inline constexpr uint32_t CB_FINDSTRINGEXACT = 0x0158;
inline constexpr uint32_t CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr uint32_t CB_SETDROPPEDWIDTH = 0x0160;
// The window class of a drop-down combo box's list while it is dropped.
inline constexpr char16_t COMBOLBOX_CLASS[] = u"ComboLBox";
// A closed drop-down combo box's height, and the height of a row of its list.
inline constexpr int32_t kComboLineHeight = 21;
inline constexpr int32_t kComboItemHeight = 16;

// List box messages.
inline constexpr LResult LB_ERR = -1;
inline constexpr uint32_t LB_ADDSTRING = 0x0180;
inline constexpr uint32_t LB_INSERTSTRING = 0x0181;
inline constexpr uint32_t LB_DELETESTRING = 0x0182;
inline constexpr uint32_t LB_RESETCONTENT = 0x0184;
inline constexpr uint32_t LB_SETCURSEL = 0x0186;
inline constexpr uint32_t LB_GETCURSEL = 0x0188;
inline constexpr uint32_t LB_GETTEXT = 0x0189;
inline constexpr uint32_t LB_GETTEXTLEN = 0x018A;
inline constexpr uint32_t LB_GETCOUNT = 0x018B;
inline constexpr uint32_t LB_GETITEMDATA = 0x0199;
inline constexpr uint32_t LB_SETITEMDATA = 0x019A;
inline constexpr uint32_t LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr uint16_t LBN_SELCHANGE = 1;
inline constexpr uint16_t LBN_DBLCLK = 2;

// Up-down control.
inline constexpr char16_t UPDOWN_CLASS[] = u"msctls_updown32";
inline constexpr uint32_t UDS_WRAP = 0x0001;
inline constexpr uint32_t UDS_SETBUDDYINT = 0x0002;
// The up-down control moves onto its buddy's right (left) edge, and the buddy
// narrows by the up-down's width.
inline constexpr uint32_t UDS_ALIGNRIGHT = 0x0004;
inline constexpr uint32_t UDS_ALIGNLEFT = 0x0008;
inline constexpr uint32_t UDS_AUTOBUDDY = 0x0010;
inline constexpr uint32_t UDS_ARROWKEYS = 0x0020;
inline constexpr uint32_t UDS_HORZ = 0x0040;
inline constexpr uint32_t UDS_NOTHOUSANDS = 0x0080;
inline constexpr uint32_t UDM_SETRANGE = WM_USER + 101;
inline constexpr uint32_t UDM_GETRANGE = WM_USER + 102;
inline constexpr uint32_t UDM_SETPOS = WM_USER + 103;
inline constexpr uint32_t UDM_GETPOS = WM_USER + 104;
inline constexpr uint32_t UDM_SETBUDDY = WM_USER + 105;
inline constexpr uint32_t UDM_GETBUDDY = WM_USER + 106;
inline constexpr uint32_t UDM_SETRANGE32 = WM_USER + 111;
inline constexpr uint32_t UDM_GETRANGE32 = WM_USER + 112;
inline constexpr uint32_t UDM_SETPOS32 = WM_USER + 113;
inline constexpr uint32_t UDM_GETPOS32 = WM_USER + 114;
inline constexpr uint32_t UDN_DELTAPOS = static_cast<uint32_t>(-722);

// What UDN_DELTAPOS carries: the position before the step and the step; a
// non-zero answer keeps the position.
struct NotifyUpDown {
    NotifyHeader header;
    int32_t position = 0;
    int32_t delta = 0;
};

// Progress bar.
inline constexpr char16_t PROGRESS_CLASS[] = u"msctls_progress32";
inline constexpr uint32_t PBM_SETRANGE = WM_USER + 1;
inline constexpr uint32_t PBM_SETPOS = WM_USER + 2;
inline constexpr uint32_t PBM_DELTAPOS = WM_USER + 3;
inline constexpr uint32_t PBM_SETSTEP = WM_USER + 4;
inline constexpr uint32_t PBM_STEPIT = WM_USER + 5;
inline constexpr uint32_t PBM_SETRANGE32 = WM_USER + 6;
inline constexpr uint32_t PBM_GETRANGE = WM_USER + 7;
inline constexpr uint32_t PBM_GETPOS = WM_USER + 8;
inline constexpr uint32_t PBS_SMOOTH = 0x01;
// A bar standing upright, filling from the bottom.
inline constexpr uint32_t PBS_VERTICAL = 0x04;

// Slider.
inline constexpr char16_t TRACKBAR_CLASS[] = u"msctls_trackbar32";
inline constexpr uint32_t TBS_AUTOTICKS = 0x0001;
inline constexpr uint32_t TBS_VERT = 0x0002;
inline constexpr uint32_t TBS_TOP = 0x0004;
inline constexpr uint32_t TBS_BOTH = 0x0008;
inline constexpr uint32_t TBS_NOTICKS = 0x0010;
inline constexpr uint32_t TBM_GETPOS = WM_USER;
inline constexpr uint32_t TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr uint32_t TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr uint32_t TBM_GETTIC = WM_USER + 3;
inline constexpr uint32_t TBM_SETTIC = WM_USER + 4;
inline constexpr uint32_t TBM_SETPOS = WM_USER + 5;
inline constexpr uint32_t TBM_SETRANGE = WM_USER + 6;
inline constexpr uint32_t TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr uint32_t TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr uint32_t TBM_CLEARTICS = WM_USER + 9;
inline constexpr uint32_t TBM_GETPTICS = WM_USER + 14;
inline constexpr uint32_t TBM_GETNUMTICS = WM_USER + 16;
inline constexpr uint32_t TBM_SETTICFREQ = WM_USER + 20;
inline constexpr uint32_t TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr uint32_t TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr uint32_t TBM_SETLINESIZE = WM_USER + 23;
inline constexpr uint32_t TBM_GETLINESIZE = WM_USER + 24;
inline constexpr uint16_t TB_LINEUP = 0;
inline constexpr uint16_t TB_LINEDOWN = 1;
inline constexpr uint16_t TB_PAGEUP = 2;
inline constexpr uint16_t TB_PAGEDOWN = 3;
inline constexpr uint16_t TB_TOP = 6;
inline constexpr uint16_t TB_BOTTOM = 7;
inline constexpr uint16_t TB_ENDTRACK = 8;

}  // namespace platform::ui
