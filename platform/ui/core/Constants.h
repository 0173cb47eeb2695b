/*
 * Gives names to the plain numbers that window calls, messages and controls exchange, and declares
 * the pair of calls around the thread's last error. The constants are typed by the place they
 * travel in: WParam or LParam for message arguments, LResult for answers, 16 bits for codes packed
 * into half a word. Most groups are independent number spaces, so the same value returns in
 * several of them and only the message, control or call at hand tells which is meant. Some groups
 * are bits to combine, others are plain numbers to compare, and a few mix both in one word.
 */
#pragma once
// The numbers of the window system's vocabulary: messages, notifications,
// styles, show commands, look-up indexes, hook codes, keys and metrics. They
// keep the values stored records, peers and callers know them by.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Messages.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_SETREDRAW = 0x000B;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_GETTEXT = 0x000D;
inline constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr uint32_t WM_CANCELMODE = 0x001F;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_MOUSEACTIVATE = 0x0021;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_NEXTDLGCTL = 0x0028;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr uint32_t WM_SETFONT = 0x0030;
inline constexpr uint32_t WM_GETFONT = 0x0031;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr uint32_t WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_CONTEXTMENU = 0x007B;
inline constexpr uint32_t WM_STYLECHANGING = 0x007C;
inline constexpr uint32_t WM_STYLECHANGED = 0x007D;
inline constexpr uint32_t WM_GETICON = 0x007F;
inline constexpr uint32_t WM_SETICON = 0x0080;
// Numbers do not follow the order of arrival: WM_NCCREATE comes before WM_CREATE, and WM_NCDESTROY
// after WM_DESTROY.
inline constexpr uint32_t WM_NCCREATE = 0x0081;
inline constexpr uint32_t WM_NCDESTROY = 0x0082;
inline constexpr uint32_t WM_NCCALCSIZE = 0x0083;
inline constexpr uint32_t WM_NCHITTEST = 0x0084;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_GETDLGCODE = 0x0087;
// Lower bound for range tests, equal to WM_KEYDOWN, so the two cannot both be case labels of one
// switch.
inline constexpr uint32_t WM_KEYFIRST = 0x0100;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
// Inclusive upper bound; it lies above WM_SYSCHAR (0x0106), so a range test also lets through
// numbers that have no name here.
inline constexpr uint32_t WM_KEYLAST = 0x0109;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_HSCROLL = 0x0114;
inline constexpr uint32_t WM_VSCROLL = 0x0115;
// Scroll requests (low word of WM_HSCROLL / WM_VSCROLL's wParam).
inline constexpr WParam SB_LINEUP = 0;
// Shares 0 with SB_LINEUP, as SB_LINERIGHT shares 1 with SB_LINEDOWN; whether WM_HSCROLL or
// WM_VSCROLL carried the request tells the direction.
inline constexpr WParam SB_LINELEFT = 0;
inline constexpr WParam SB_LINEDOWN = 1;
inline constexpr WParam SB_LINERIGHT = 1;
inline constexpr WParam SB_PAGEUP = 2;
inline constexpr WParam SB_PAGEDOWN = 3;
inline constexpr WParam SB_THUMBPOSITION = 4;
inline constexpr WParam SB_ENDSCROLL = 8;
inline constexpr uint32_t WM_INITMENU = 0x0116;
inline constexpr uint32_t WM_INITMENUPOPUP = 0x0117;
inline constexpr uint32_t WM_MENUSELECT = 0x011F;
inline constexpr uint32_t WM_MENUCHAR = 0x0120;
// The seven colour requests are consecutive, so the kind of control can be had by subtraction:
// WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX is 6.
inline constexpr uint32_t WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr uint32_t WM_CTLCOLOREDIT = 0x0133;
inline constexpr uint32_t WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr uint32_t WM_CTLCOLORBTN = 0x0135;
inline constexpr uint32_t WM_CTLCOLORDLG = 0x0136;
inline constexpr uint32_t WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr uint32_t WM_CTLCOLORSTATIC = 0x0138;
// Lower bound of the mouse range, equal to WM_MOUSEMOVE. WM_CAPTURECHANGED, WM_MOUSEHOVER and
// WM_MOUSELEAVE lie outside the range and need tests of their own.
inline constexpr uint32_t WM_MOUSEFIRST = 0x0200;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
// The buttons follow in threes: down, up, double click. For WM_RBUTTONUP, 0x0205 - 0x0201 is 4; 4
// / 3 = 1 is the second button and 4 % 3 = 1 its release.
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
// Equal to WM_MOUSEWHEEL, so a range test must use <= or it loses the wheel.
inline constexpr uint32_t WM_MOUSELAST = 0x020A;
inline constexpr uint32_t WM_PARENTNOTIFY = 0x0210;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_MOUSEHOVER = 0x02A1;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_PRINT = 0x0317;
// From here up to WM_APP a number has meaning only for the window class that defines it.
// DM_GETDEFID is 0x0400 itself, and the tree view's messages from 0x1100 lie in the same range, so
// such messages must go only to a window of the right kind.
inline constexpr uint32_t WM_USER = 0x0400;
// Dialog messages: the default push button's id (answered with DC_HASDEFID in
// the high word) and setting it.
inline constexpr uint32_t DM_GETDEFID = WM_USER + 0;
inline constexpr uint32_t DM_SETDEFID = WM_USER + 1;
// Marks a real answer: with IDOK as default the result is 0x534B0001. A window that does not know
// the message answers 0, so check the high word before using the low one.
inline constexpr uint16_t DC_HASDEFID = 0x534B;
// Button messages.
inline constexpr uint32_t BM_GETCHECK = 0x00F0;
inline constexpr uint32_t BM_SETCHECK = 0x00F1;
inline constexpr uint32_t BM_GETSTATE = 0x00F2;
inline constexpr uint32_t BM_SETSTATE = 0x00F3;
inline constexpr uint32_t BM_SETSTYLE = 0x00F4;
inline constexpr uint32_t BM_CLICK = 0x00F5;
inline constexpr WParam BST_UNCHECKED = 0;
inline constexpr WParam BST_CHECKED = 1;
// The three check states are numbers to compare, not bits: a test for non-zero takes the
// indeterminate state for checked.
inline constexpr WParam BST_INDETERMINATE = 2;
// Static control images: the icon, or an image of a kind (IMAGE_*); each
// answers the image held before.
inline constexpr uint32_t STM_SETICON = 0x0170;
inline constexpr uint32_t STM_GETICON = 0x0171;
inline constexpr uint32_t STM_SETIMAGE = 0x0172;
inline constexpr uint32_t STM_GETIMAGE = 0x0173;
inline constexpr WParam IMAGE_BITMAP = 0;
inline constexpr WParam IMAGE_ICON = 1;
inline constexpr WParam IMAGE_CURSOR = 2;
inline constexpr WParam IMAGE_ENHMETAFILE = 3;
// Edit selection (start in wParam, end in lParam; 0, -1 selects all).
inline constexpr uint32_t EM_GETSEL = 0x00B0;
// With -1 as the end, the value must reach lParam sign-extended, not as 0xFFFFFFFF in a wider
// integer.
inline constexpr uint32_t EM_SETSEL = 0x00B1;
// Start of the range for an application's own messages, above those that window classes define for
// themselves.
inline constexpr uint32_t WM_APP = 0x8000;

// Notification codes that controls send their parent in WM_COMMAND.
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t BN_SETFOCUS = 6;
inline constexpr uint16_t BN_KILLFOCUS = 7;
// Edit codes start at 0x0100 and so stay clear of the small button, combo box and list box codes.
// They are 16 bits wide because WM_COMMAND carries them in the high word of wParam, above the
// control's id.
inline constexpr uint16_t EN_SETFOCUS = 0x0100;
inline constexpr uint16_t EN_KILLFOCUS = 0x0200;
inline constexpr uint16_t EN_CHANGE = 0x0300;
inline constexpr uint16_t CBN_SELCHANGE = 1;
inline constexpr uint16_t CBN_SETFOCUS = 3;
inline constexpr uint16_t CBN_KILLFOCUS = 4;
inline constexpr uint16_t CBN_DROPDOWN = 7;
inline constexpr uint16_t CBN_CLOSEUP = 8;
// Codes are unique only within one kind of control: 4 is LBN_SETFOCUS here but CBN_KILLFOCUS for a
// combo box, and 0 is both BN_CLICKED and STN_CLICKED. Find out which control sent WM_COMMAND
// before looking at the code.
inline constexpr uint16_t LBN_SETFOCUS = 4;
inline constexpr uint16_t LBN_KILLFOCUS = 5;
inline constexpr uint16_t STN_CLICKED = 0;
inline constexpr uint16_t STN_DBLCLK = 1;

// WM_NOTIFY codes shared by the common controls.
inline constexpr uint32_t NM_CLICK = static_cast<uint32_t>(-2);
// The codes are negative numbers held unsigned: -3 becomes 0xFFFFFFFD. Compare them for equality
// with these constants; a signed 64-bit -3 would not match, and ordering runs among very large
// values.
inline constexpr uint32_t NM_DBLCLK = static_cast<uint32_t>(-3);
inline constexpr uint32_t NM_RETURN = static_cast<uint32_t>(-4);
inline constexpr uint32_t NM_RCLICK = static_cast<uint32_t>(-5);
inline constexpr uint32_t NM_SETFOCUS = static_cast<uint32_t>(-7);
inline constexpr uint32_t NM_KILLFOCUS = static_cast<uint32_t>(-8);
inline constexpr uint32_t NM_CUSTOMDRAW = static_cast<uint32_t>(-12);

// A text a control asks its parent for each time it needs it (tools, tree and list items).
inline char16_t* const LPSTR_TEXTCALLBACKW = reinterpret_cast<char16_t*>(intptr_t{-1});

// Command ids of the standard dialog buttons.
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t IDABORT = 3;
inline constexpr int32_t IDRETRY = 4;
inline constexpr int32_t IDIGNORE = 5;
inline constexpr int32_t IDYES = 6;
inline constexpr int32_t IDNO = 7;
// The number 8 has no name here, so the button ids are not a gapless range to loop over or index
// by.
inline constexpr int32_t IDHELP = 9;
// The id of controls nothing refers to (labels).
inline constexpr int32_t IDC_STATIC = -1;

// WM_GETDLGCODE answers: what a control wants of the keys a dialog would take.
inline constexpr LResult DLGC_WANTARROWS = 0x0001;
// The answers are bits, and a control returns the sum of what it wants: arrows and tab together
// are 0x0003.
inline constexpr LResult DLGC_WANTTAB = 0x0002;
inline constexpr LResult DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
inline constexpr LResult DLGC_WANTMESSAGE = 0x0004;
inline constexpr LResult DLGC_HASSETSEL = 0x0008;
inline constexpr LResult DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LResult DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LResult DLGC_RADIOBUTTON = 0x0040;
inline constexpr LResult DLGC_WANTCHARS = 0x0080;
inline constexpr LResult DLGC_STATIC = 0x0100;
inline constexpr LResult DLGC_BUTTON = 0x2000;

// Window styles.
inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
// The top bit, which makes the value negative if it is put into a signed 32-bit integer.
// WS_OVERLAPPED is 0 and cannot be tested with &; a window is overlapped when neither WS_POPUP nor
// WS_CHILD is set.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME. A window with only a border also gives a non-zero `style &
// WS_CAPTION`, so compare the result with WS_CAPTION.
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same as WS_TABSTOP. On a child control it is
// about dialog navigation, on a captioned window about the caption's buttons, so look at WS_CHILD
// first.
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_VISIBLE is not part of it, so a window created with just this style
// still has to be shown.
inline constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// Extended styles live in a word of their own (GWL_EXSTYLE) and reuse the bits of the plain ones:
// WS_EX_CONTROLPARENT has the value of WS_TABSTOP, and WS_EX_NOACTIVATE that of WS_DISABLED. The
// compiler does not notice a mix-up, as both are uint32_t.
inline constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr uint32_t WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;
// Button styles: the kind in the low four bits.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
// The kinds are numbers, not flags: 3 has the bits of both BS_DEFPUSHBUTTON and BS_CHECKBOX, so
// testing for single bits finds the wrong kind.
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_3STATE = 0x5;
inline constexpr uint32_t BS_AUTO3STATE = 0x6;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
// Mask first, then compare: a style of 0x50010003 gives 3, BS_AUTOCHECKBOX. The styles from
// BS_LEFTTEXT up lie outside the mask and are tested on their own.
inline constexpr uint32_t BS_TYPEMASK = 0xF;
inline constexpr uint32_t BS_LEFTTEXT = 0x20;
inline constexpr uint32_t BS_BITMAP = 0x80;
inline constexpr uint32_t BS_LEFT = 0x100;
inline constexpr uint32_t BS_RIGHT = 0x200;
// Both BS_LEFT and BS_RIGHT set; mask with BS_CENTER and compare, or centred text also passes for
// left and right.
inline constexpr uint32_t BS_CENTER = 0x300;
inline constexpr uint32_t BS_MULTILINE = 0x2000;
inline constexpr uint32_t BS_NOTIFY = 0x00004000;
inline constexpr uint32_t BS_FLAT = 0x8000;
// Static styles.
inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_ICON = 0x3;
// The kind of a static control is a number too, and this one needs a fifth bit, so BS_TYPEMASK is
// too narrow: 0x10 & 0xF would give 0, SS_LEFT.
inline constexpr uint32_t SS_ETCHEDHORZ = 0x10;
inline constexpr uint32_t SS_ETCHEDVERT = 0x11;
inline constexpr uint32_t SS_BITMAP = 0xE;
inline constexpr uint32_t SS_NOTIFY = 0x00000100;
inline constexpr uint32_t SS_CENTERIMAGE = 0x200;
inline constexpr uint32_t SS_SUNKEN = 0x1000;
// Edit styles.
inline constexpr uint32_t ES_LEFT = 0x0;
// ES_LEFT is 0, so left alignment is the absence of ES_CENTER and ES_RIGHT and has no bit to test.
inline constexpr uint32_t ES_CENTER = 0x1;
inline constexpr uint32_t ES_RIGHT = 0x2;
inline constexpr uint32_t ES_MULTILINE = 0x4;
inline constexpr uint32_t ES_UPPERCASE = 0x8;
inline constexpr uint32_t ES_LOWERCASE = 0x10;
inline constexpr uint32_t ES_PASSWORD = 0x20;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x40;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr uint32_t ES_NOHIDESEL = 0x100;
inline constexpr uint32_t ES_READONLY = 0x800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;
inline constexpr uint32_t ES_NUMBER = 0x2000;
// Combo box and list box styles.
inline constexpr uint32_t CBS_SIMPLE = 0x1;
inline constexpr uint32_t CBS_DROPDOWN = 0x2;
// The value of CBS_SIMPLE and CBS_DROPDOWN together: the kind is a number in the low two bits, so
// `style & CBS_DROPDOWN` is non-zero for both drop-down kinds.
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr uint32_t CBS_AUTOHSCROLL = 0x40;
inline constexpr uint32_t CBS_SORT = 0x100;
inline constexpr uint32_t CBS_HASSTRINGS = 0x200;
inline constexpr uint32_t LBS_NOTIFY = 0x1;
inline constexpr uint32_t LBS_SORT = 0x2;
inline constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
// Dialog styles.
inline constexpr uint32_t DS_SETFONT = 0x40;
inline constexpr uint32_t DS_MODALFRAME = 0x80;
inline constexpr uint32_t DS_CONTROL = 0x400;
inline constexpr uint32_t DS_CENTER = 0x800;
// Contains DS_SETFONT (0x40) plus the bit 0x08, so a plain DS_SETFONT dialog passes a non-zero
// test; compare the masked value with DS_SHELLFONT.
inline constexpr uint32_t DS_SHELLFONT = 0x48;

// Class styles.
inline constexpr uint32_t CS_VREDRAW = 0x0001;
inline constexpr uint32_t CS_HREDRAW = 0x0002;
inline constexpr uint32_t CS_DBLCLKS = 0x0008;
inline constexpr uint32_t CS_OWNDC = 0x0020;
inline constexpr uint32_t CS_SAVEBITS = 0x0800;

// Default position and size of a top-level window.
inline constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000);

// Window long indexes.
inline constexpr int GWLP_WNDPROC = -4;
// The predefined slots are negative because indexes from 0 up address the extra bytes a window
// class reserves.
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// getWindow relations.
inline constexpr uint32_t GW_HWNDFIRST = 0;
inline constexpr uint32_t GW_HWNDLAST = 1;
inline constexpr uint32_t GW_HWNDNEXT = 2;
inline constexpr uint32_t GW_HWNDPREV = 3;
inline constexpr uint32_t GW_OWNER = 4;
inline constexpr uint32_t GW_CHILD = 5;
// getAncestor relations.
inline constexpr uint32_t GA_PARENT = 1;
// These numbers overlap with the getWindow relations while meaning something else: 2 is GA_ROOT
// here and GW_HWNDNEXT there, and both have the same type, so a swapped constant compiles.
inline constexpr uint32_t GA_ROOT = 2;
inline constexpr uint32_t GA_ROOTOWNER = 3;

// Show commands.
inline constexpr uint32_t SW_HIDE = 0;
// WM_SHOWWINDOW's status (lParam) when a pop-up goes or comes with its owner.
inline constexpr LParam SW_PARENTCLOSING = 1;
// A reason, not a show command, although SW_SHOWMAXIMIZED is 3 as well; its LParam type hints at
// where it belongs.
inline constexpr LParam SW_PARENTOPENING = 3;
inline constexpr uint32_t SW_SHOWNORMAL = 1;
inline constexpr uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr uint32_t SW_SHOWMAXIMIZED = 3;
// Another name for SW_SHOWMAXIMIZED; a switch can list only one of them.
inline constexpr uint32_t SW_MAXIMIZE = 3;
inline constexpr uint32_t SW_SHOWNOACTIVATE = 4;
inline constexpr uint32_t SW_SHOW = 5;
inline constexpr uint32_t SW_MINIMIZE = 6;
inline constexpr uint32_t SW_SHOWMINNOACTIVE = 7;
inline constexpr uint32_t SW_SHOWNA = 8;
inline constexpr uint32_t SW_RESTORE = 9;
inline constexpr uint32_t SW_SHOWDEFAULT = 10;
inline constexpr uint32_t SW_FORCEMINIMIZE = 11;
// WM_SIZE kinds.
inline constexpr WParam SIZE_RESTORED = 0;
// Not the numbering of the show commands: 1 is minimized here but SW_SHOWNORMAL there, and 2 is
// maximized here but SW_SHOWMINIMIZED there. Translate between the two, never pass one as the
// other.
inline constexpr WParam SIZE_MINIMIZED = 1;
inline constexpr WParam SIZE_MAXIMIZED = 2;
// Placement flags.
inline constexpr uint32_t WPF_SETMINPOSITION = 0x0001;
inline constexpr uint32_t WPF_RESTORETOMAXIMIZED = 0x0002;

// setWindowPos flags.
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch work off, so 0 asks for move, size, reorder and activation at once. To
// have only the frame worked out again, combine SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER,
// SWP_NOACTIVATE and SWP_FRAMECHANGED, which is 0x0037.
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
inline constexpr uint32_t SWP_NOOWNERZORDER = 0x0200;
inline constexpr uint32_t SWP_NOSENDCHANGING = 0x0400;

// WM_ACTIVATE states.
inline constexpr uint16_t WA_INACTIVE = 0;
// 16 bits wide because the state is only the low word of WM_ACTIVATE's wParam; the high word tells
// whether the window is minimized, so comparing the whole wParam can fail.
inline constexpr uint16_t WA_ACTIVE = 1;
inline constexpr uint16_t WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND commands.
inline constexpr WParam SC_SIZE = 0xF000;
// The low four bits of the command in wParam are used by the system, so mask before comparing:
// 0xF012 & 0xFFF0 is SC_MOVE.
inline constexpr WParam SC_MOVE = 0xF010;
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_MAXIMIZE = 0xF030;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_KEYMENU = 0xF100;
inline constexpr WParam SC_RESTORE = 0xF120;

// WM_NCHITTEST answers.
inline constexpr LResult HTTRANSPARENT = -1;
// The answer 0 is a real one, and HTTRANSPARENT is below it, so keep hit-test answers in a signed
// type.
inline constexpr LResult HTNOWHERE = 0;
inline constexpr LResult HTCLIENT = 1;
inline constexpr LResult HTCAPTION = 2;
inline constexpr LResult HTBORDER = 18;

// WM_GETICON / WM_SETICON kinds.
inline constexpr WParam ICON_SMALL = 0;
inline constexpr WParam ICON_BIG = 1;

// Hooks.
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int WH_CBT = 5;
// The WH_ values choose the kind of hook, while the HCBT_ values are the codes a WH_CBT procedure
// is called with. The two sets overlap: 5 is WH_CBT as a kind and HCBT_ACTIVATE as a code.
inline constexpr int HCBT_MOVESIZE = 0;
inline constexpr int HCBT_MINMAX = 1;
inline constexpr int HCBT_ACTIVATE = 5;
inline constexpr int HCBT_CREATEWND = 3;
inline constexpr int HCBT_DESTROYWND = 4;
inline constexpr int HCBT_SETFOCUS = 9;
inline constexpr int HC_ACTION = 0;

// Peek options.
inline constexpr uint32_t PM_NOREMOVE = 0x0000;
// PM_NOREMOVE is 0, so leaving a message in the queue is simply the absence of this bit.
inline constexpr uint32_t PM_REMOVE = 0x0001;

// Mouse key flags of mouse messages.
inline constexpr WParam MK_LBUTTON = 0x0001;
inline constexpr WParam MK_RBUTTON = 0x0002;
inline constexpr WParam MK_SHIFT = 0x0004;
inline constexpr WParam MK_CONTROL = 0x0008;
// Not the key's number: VK_MBUTTON is 0x04, which as a mouse flag is MK_SHIFT. Only the left and
// right buttons have the same value in both sets.
inline constexpr WParam MK_MBUTTON = 0x0010;

// Virtual keys ('0'..'9' and 'A'..'Z' are their characters).
inline constexpr uint8_t VK_LBUTTON = 0x01;
inline constexpr uint8_t VK_RBUTTON = 0x02;
inline constexpr uint8_t VK_MBUTTON = 0x04;
inline constexpr uint8_t VK_BACK = 0x08;
inline constexpr uint8_t VK_TAB = 0x09;
inline constexpr uint8_t VK_RETURN = 0x0D;
inline constexpr uint8_t VK_SHIFT = 0x10;
inline constexpr uint8_t VK_CONTROL = 0x11;
inline constexpr uint8_t VK_MENU = 0x12;
inline constexpr uint8_t VK_PAUSE = 0x13;
inline constexpr uint8_t VK_CAPITAL = 0x14;
inline constexpr uint8_t VK_ESCAPE = 0x1B;
inline constexpr uint8_t VK_SPACE = 0x20;
inline constexpr uint8_t VK_PRIOR = 0x21;
inline constexpr uint8_t VK_NEXT = 0x22;
inline constexpr uint8_t VK_END = 0x23;
inline constexpr uint8_t VK_HOME = 0x24;
inline constexpr uint8_t VK_LEFT = 0x25;
inline constexpr uint8_t VK_UP = 0x26;
inline constexpr uint8_t VK_RIGHT = 0x27;
inline constexpr uint8_t VK_DOWN = 0x28;
inline constexpr uint8_t VK_INSERT = 0x2D;
// Key codes are not characters outside digits and capitals: 0x2E is also '.', and VK_LEFT (0x25)
// is also '%'. Compare these with the wParam of WM_KEYDOWN, not with that of WM_CHAR.
inline constexpr uint8_t VK_DELETE = 0x2E;
inline constexpr uint8_t VK_NUMPAD0 = 0x60;
// The keypad digits are consecutive, so key - VK_NUMPAD0 is the digit: 0x67 gives 7. The range
// overlaps the lower-case letters, 'a' being 0x61.
inline constexpr uint8_t VK_NUMPAD9 = 0x69;
inline constexpr uint8_t VK_MULTIPLY = 0x6A;
inline constexpr uint8_t VK_ADD = 0x6B;
// 0x6C lies between VK_ADD and this key and has no name here.
inline constexpr uint8_t VK_SUBTRACT = 0x6D;
inline constexpr uint8_t VK_DECIMAL = 0x6E;
inline constexpr uint8_t VK_DIVIDE = 0x6F;
inline constexpr uint8_t VK_F1 = 0x70;
inline constexpr uint8_t VK_F2 = 0x71;
inline constexpr uint8_t VK_F4 = 0x73;
// The function keys are consecutive, F n being VK_F1 + n - 1: for F10, 0x70 + 9 = 0x79. This also
// gives those without a name here, such as F3.
inline constexpr uint8_t VK_F10 = 0x79;
inline constexpr uint8_t VK_F11 = 0x7A;
inline constexpr uint8_t VK_F12 = 0x7B;
inline constexpr uint8_t VK_NUMLOCK = 0x90;
inline constexpr uint8_t VK_SCROLL = 0x91;
// Left and right alternate in the order of VK_SHIFT, VK_CONTROL and VK_MENU, so VK_SHIFT + (key -
// VK_LSHIFT) / 2 gives the general key: for VK_RCONTROL, 3 / 2 = 1 and 0x10 + 1 is VK_CONTROL.
inline constexpr uint8_t VK_LSHIFT = 0xA0;
inline constexpr uint8_t VK_RSHIFT = 0xA1;
inline constexpr uint8_t VK_LCONTROL = 0xA2;
inline constexpr uint8_t VK_RCONTROL = 0xA3;
inline constexpr uint8_t VK_LMENU = 0xA4;
inline constexpr uint8_t VK_RMENU = 0xA5;
// The character behind a numbered OEM key depends on the keyboard layout, so take typed text from
// WM_CHAR and not from these codes.
inline constexpr uint8_t VK_OEM_1 = 0xBA;
inline constexpr uint8_t VK_OEM_PLUS = 0xBB;
inline constexpr uint8_t VK_OEM_COMMA = 0xBC;
inline constexpr uint8_t VK_OEM_MINUS = 0xBD;
inline constexpr uint8_t VK_OEM_PERIOD = 0xBE;
inline constexpr uint8_t VK_OEM_2 = 0xBF;
inline constexpr uint8_t VK_OEM_3 = 0xC0;
inline constexpr uint8_t VK_OEM_4 = 0xDB;
inline constexpr uint8_t VK_OEM_5 = 0xDC;
inline constexpr uint8_t VK_OEM_6 = 0xDD;
inline constexpr uint8_t VK_OEM_7 = 0xDE;

// System metrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXICONSPACING = 38;
inline constexpr int SM_CYICONSPACING = 39;
inline constexpr int SM_CMOUSEBUTTONS = 43;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXMENUCHECK = 71;
inline constexpr int SM_CYMENUCHECK = 72;
// The list does not run in numeric order, and numbers are missing in between; do not derive a
// metric from its neighbour's place.
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
// The origin can be negative when a monitor stands left of or above the primary one. The right
// edge is origin plus width: -1920 + 3840 = 1920.
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;
inline constexpr int SM_SAMEDISPLAYFORMAT = 81;
inline constexpr int SM_CXFOCUSBORDER = 83;
inline constexpr int SM_CYFOCUSBORDER = 84;
inline constexpr int SM_CXPADDEDBORDER = 92;
// Far above the other metrics, so a table indexed by metric number needs a separate case for it.
inline constexpr int SM_REMOTESESSION = 0x1000;

// System colours.
inline constexpr int COLOR_SCROLLBAR = 0;
// These are indexes to look a colour up by, not colour values. Where a class takes an index in
// place of a background brush it is passed plus one, since COLOR_SCROLLBAR is 0 and would read as
// no brush.
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

// Monitor look-up defaults.
inline constexpr uint32_t MONITOR_DEFAULTTONULL = 0;
// With this or MONITOR_DEFAULTTONEAREST a look-up falls back to a monitor; with
// MONITOR_DEFAULTTONULL the caller has to handle a null answer.
inline constexpr uint32_t MONITOR_DEFAULTTOPRIMARY = 1;
inline constexpr uint32_t MONITOR_DEFAULTTONEAREST = 2;

// Clipboard formats.
inline constexpr uint32_t CF_TEXT = 1;
// The clipboard keeps one text for both formats, so isClipboardFormatAvailable answers the same
// for this and CF_TEXT.
inline constexpr uint32_t CF_UNICODETEXT = 13;

// Error codes of the window calls (the thread's last error).
inline constexpr uint32_t kErrorInvalidWindowHandle = 1400;
inline constexpr uint32_t kErrorInvalidHookHandle = 1404;
inline constexpr uint32_t kErrorTopLevelWithChildStyle = 1406;
inline constexpr uint32_t kErrorCannotFindWindowClass = 1407;
inline constexpr uint32_t kErrorWindowOfOtherThread = 1408;
inline constexpr uint32_t kErrorClassAlreadyExists = 1410;
inline constexpr uint32_t kErrorInvalidIndex = 1413;
// Set when the calling thread is not the one that has the clipboard open, even if another thread
// does.
inline constexpr uint32_t kErrorClipboardNotOpen = 1418;
inline constexpr uint32_t kErrorInvalidThreadId = 1444;
inline constexpr uint32_t kErrorInvalidFilterProcedure = 1427;

// The last error of a window call on this thread; calls that succeed leave it alone.
uint32_t getLastError();
// An error stays until something overwrites it: after a failed closeClipboard, 1418 can still be
// read following an openClipboard that succeeded. Read it only after a failure, or set 0 first
// where a call's answer alone does not show one.
void setLastError(uint32_t error);

}  // namespace platform::ui
