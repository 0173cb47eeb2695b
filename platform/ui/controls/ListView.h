#pragma once
// The list view ("SysListView32"): numbered items with a text, an image, an
// application value, state bits and texts in further columns (sub-items),
// shown as icons in a grid (LVS_ICON, LVS_SMALLICON) or as rows under a
// header of columns (LVS_REPORT, LVS_LIST).
//
// A text given as LPSTR_TEXTCALLBACKW is asked of the parent each time it
// is needed (LVN_GETDISPINFOW). Every change of an item's state asks the
// parent first (LVN_ITEMCHANGING, a non-zero answer keeps the item as it
// was) and then tells it (LVN_ITEMCHANGED); only one item holds the focus,
// and with LVS_SINGLESEL only one the selection. Keys go to the parent first
// as LVN_KEYDOWN.
//
// The layout: report rows of kListRowHeight pixels below a header
// kListHeaderHeight high (none with LVS_NOCOLUMNHEADER), the columns side by
// side from the left; icons in cells of SM_CXICONSPACING x SM_CYICONSPACING,
// filling rows from the top left (columns with LVS_ALIGNLEFT), the image
// at the top of the cell and the label under it, 6 pixels a character plus 4.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

inline constexpr char16_t WC_LISTVIEW[] = u"SysListView32";
inline constexpr char16_t WC_HEADER[] = u"SysHeader32";

inline constexpr int32_t kListRowHeight = 16;
inline constexpr int32_t kListHeaderHeight = 20;

// Styles.
inline constexpr uint32_t LVS_ICON = 0x0000;
inline constexpr uint32_t LVS_REPORT = 0x0001;
inline constexpr uint32_t LVS_SMALLICON = 0x0002;
inline constexpr uint32_t LVS_LIST = 0x0003;
inline constexpr uint32_t LVS_TYPEMASK = 0x0003;
inline constexpr uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr uint32_t LVS_SHOWSELALWAYS = 0x0008;
inline constexpr uint32_t LVS_SORTASCENDING = 0x0010;
inline constexpr uint32_t LVS_SORTDESCENDING = 0x0020;
inline constexpr uint32_t LVS_SHAREIMAGELISTS = 0x0040;
inline constexpr uint32_t LVS_AUTOARRANGE = 0x0100;
inline constexpr uint32_t LVS_EDITLABELS = 0x0200;
inline constexpr uint32_t LVS_ALIGNTOP = 0x0000;
inline constexpr uint32_t LVS_ALIGNLEFT = 0x0800;
inline constexpr uint32_t LVS_NOSCROLL = 0x2000;
inline constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr uint32_t LVS_NOSORTHEADER = 0x8000;
// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE): grid lines between rows
// and columns, the header's columns dragged into another order, the whole
// row drawn selected in the report view, items activated by one click.
inline constexpr uint32_t LVS_EX_GRIDLINES = 0x0001;
inline constexpr uint32_t LVS_EX_HEADERDRAGDROP = 0x0010;
inline constexpr uint32_t LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr uint32_t LVS_EX_ONECLICKACTIVATE = 0x0040;

// Messages.
inline constexpr uint32_t LVM_FIRST = 0x1000;
inline constexpr uint32_t LVM_GETBKCOLOR = LVM_FIRST + 0;
inline constexpr uint32_t LVM_SETBKCOLOR = LVM_FIRST + 1;
inline constexpr uint32_t LVM_GETIMAGELIST = LVM_FIRST + 2;
inline constexpr uint32_t LVM_SETIMAGELIST = LVM_FIRST + 3;
inline constexpr uint32_t LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr uint32_t LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr uint32_t LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr uint32_t LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr uint32_t LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr uint32_t LVM_HITTEST = LVM_FIRST + 18;
inline constexpr uint32_t LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr uint32_t LVM_SCROLL = LVM_FIRST + 20;
inline constexpr uint32_t LVM_REDRAWITEMS = LVM_FIRST + 21;
inline constexpr uint32_t LVM_DELETECOLUMN = LVM_FIRST + 28;
inline constexpr uint32_t LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr uint32_t LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr uint32_t LVM_GETHEADER = LVM_FIRST + 31;
inline constexpr uint32_t LVM_GETTEXTCOLOR = LVM_FIRST + 35;
inline constexpr uint32_t LVM_SETTEXTCOLOR = LVM_FIRST + 36;
inline constexpr uint32_t LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
inline constexpr uint32_t LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
inline constexpr uint32_t LVM_GETTOPINDEX = LVM_FIRST + 39;
inline constexpr uint32_t LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
inline constexpr uint32_t LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr uint32_t LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr uint32_t LVM_SETITEMCOUNT = LVM_FIRST + 47;
inline constexpr uint32_t LVM_SORTITEMS = LVM_FIRST + 48;
inline constexpr uint32_t LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
// wParam: the styles to change (0: all), lParam: their new values; answers the old ones.
inline constexpr uint32_t LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr uint32_t LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr uint32_t LVM_GETSUBITEMRECT = LVM_FIRST + 56;
inline constexpr uint32_t LVM_SUBITEMHITTEST = LVM_FIRST + 57;
inline constexpr uint32_t LVM_SETHOTITEM = LVM_FIRST + 60;
inline constexpr uint32_t LVM_GETHOTITEM = LVM_FIRST + 61;
inline constexpr uint32_t LVM_GETSELECTIONMARK = LVM_FIRST + 66;
inline constexpr uint32_t LVM_SETSELECTIONMARK = LVM_FIRST + 67;
inline constexpr uint32_t LVM_GETITEMW = LVM_FIRST + 75;
inline constexpr uint32_t LVM_SETITEMW = LVM_FIRST + 76;
inline constexpr uint32_t LVM_INSERTITEMW = LVM_FIRST + 77;
inline constexpr uint32_t LVM_FINDITEMW = LVM_FIRST + 83;
inline constexpr uint32_t LVM_GETCOLUMNW = LVM_FIRST + 95;
inline constexpr uint32_t LVM_SETCOLUMNW = LVM_FIRST + 96;
inline constexpr uint32_t LVM_INSERTCOLUMNW = LVM_FIRST + 97;
inline constexpr uint32_t LVM_GETITEMTEXTW = LVM_FIRST + 115;
inline constexpr uint32_t LVM_SETITEMTEXTW = LVM_FIRST + 116;

// The header's count of columns.
inline constexpr uint32_t HDM_GETITEMCOUNT = 0x1200;

// Notifications.
inline constexpr uint32_t LVN_ITEMCHANGING = static_cast<uint32_t>(-100);
inline constexpr uint32_t LVN_ITEMCHANGED = static_cast<uint32_t>(-101);
inline constexpr uint32_t LVN_INSERTITEM = static_cast<uint32_t>(-102);
inline constexpr uint32_t LVN_DELETEITEM = static_cast<uint32_t>(-103);
inline constexpr uint32_t LVN_DELETEALLITEMS = static_cast<uint32_t>(-104);
// A click on a column's header: NotifyListView with the column in subItem.
inline constexpr uint32_t LVN_COLUMNCLICK = static_cast<uint32_t>(-108);
inline constexpr uint32_t LVN_KEYDOWN = static_cast<uint32_t>(-155);
inline constexpr uint32_t LVN_BEGINLABELEDITW = static_cast<uint32_t>(-175);
inline constexpr uint32_t LVN_ENDLABELEDITW = static_cast<uint32_t>(-176);
inline constexpr uint32_t LVN_GETDISPINFOW = static_cast<uint32_t>(-177);

// Item fields.
inline constexpr uint32_t LVIF_TEXT = 0x0001;
inline constexpr uint32_t LVIF_IMAGE = 0x0002;
inline constexpr uint32_t LVIF_PARAM = 0x0004;
inline constexpr uint32_t LVIF_STATE = 0x0008;
// Item states.
inline constexpr uint32_t LVIS_FOCUSED = 0x0001;
inline constexpr uint32_t LVIS_SELECTED = 0x0002;
inline constexpr uint32_t LVIS_CUT = 0x0004;
inline constexpr uint32_t LVIS_DROPHILITED = 0x0008;
inline constexpr uint32_t LVIS_OVERLAYMASK = 0x0F00;
inline constexpr uint32_t LVIS_STATEIMAGEMASK = 0xF000;
// LVM_GETNEXTITEM: the states looked for, and the direction.
inline constexpr uint32_t LVNI_ALL = 0x0000;
inline constexpr uint32_t LVNI_FOCUSED = 0x0001;
inline constexpr uint32_t LVNI_SELECTED = 0x0002;
inline constexpr uint32_t LVNI_CUT = 0x0004;
inline constexpr uint32_t LVNI_DROPHILITED = 0x0008;
inline constexpr uint32_t LVNI_ABOVE = 0x0100;
inline constexpr uint32_t LVNI_BELOW = 0x0200;
inline constexpr uint32_t LVNI_TOLEFT = 0x0400;
inline constexpr uint32_t LVNI_TORIGHT = 0x0800;
// LVM_FINDITEMW.
inline constexpr uint32_t LVFI_PARAM = 0x0001;
inline constexpr uint32_t LVFI_STRING = 0x0002;
inline constexpr uint32_t LVFI_PARTIAL = 0x0008;
inline constexpr uint32_t LVFI_WRAP = 0x0020;
// Hit tests.
inline constexpr uint32_t LVHT_NOWHERE = 0x0001;
inline constexpr uint32_t LVHT_ONITEMICON = 0x0002;
inline constexpr uint32_t LVHT_ONITEMLABEL = 0x0004;
inline constexpr uint32_t LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr uint32_t LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
inline constexpr uint32_t LVHT_ABOVE = 0x0008;
inline constexpr uint32_t LVHT_BELOW = 0x0010;
inline constexpr uint32_t LVHT_TORIGHT = 0x0020;
inline constexpr uint32_t LVHT_TOLEFT = 0x0040;
// LVM_GETITEMRECT: which part (in Rect::left on the way in).
inline constexpr int32_t LVIR_BOUNDS = 0;
inline constexpr int32_t LVIR_ICON = 1;
inline constexpr int32_t LVIR_LABEL = 2;
inline constexpr int32_t LVIR_SELECTBOUNDS = 3;
// Columns.
inline constexpr uint32_t LVCF_FMT = 0x0001;
inline constexpr uint32_t LVCF_WIDTH = 0x0002;
inline constexpr uint32_t LVCF_TEXT = 0x0004;
inline constexpr uint32_t LVCF_SUBITEM = 0x0008;
inline constexpr int32_t LVCFMT_LEFT = 0x0000;
inline constexpr int32_t LVCFMT_RIGHT = 0x0001;
inline constexpr int32_t LVCFMT_CENTER = 0x0002;
inline constexpr int32_t LVCFMT_JUSTIFYMASK = 0x0003;
inline constexpr int32_t LVSCW_AUTOSIZE = -1;
inline constexpr int32_t LVSCW_AUTOSIZE_USEHEADER = -2;
// Image lists.
inline constexpr WParam LVSIL_NORMAL = 0;
inline constexpr WParam LVSIL_SMALL = 1;
inline constexpr WParam LVSIL_STATE = 2;

struct ListItem {
    uint32_t mask = 0;
    int32_t item = 0;
    int32_t subItem = 0;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    char16_t* text = nullptr;
    int32_t textMax = 0;
    int32_t image = 0;
    LParam param = 0;
};

struct ListColumn {
    uint32_t mask = 0;
    int32_t format = LVCFMT_LEFT;
    int32_t width = 0;
    char16_t* text = nullptr;
    int32_t textMax = 0;
    int32_t subItem = 0;
};

struct NotifyListView {
    NotifyHeader header;
    int32_t item = -1;
    int32_t subItem = 0;
    uint32_t newState = 0;
    uint32_t oldState = 0;
    uint32_t changed = 0;
    Point action;
    LParam param = 0;
};

// NM_CLICK, NM_DBLCLK and NM_RCLICK of a list view.
struct NotifyItemActivate {
    NotifyHeader header;
    int32_t item = -1;
    int32_t subItem = 0;
    uint32_t newState = 0;
    uint32_t oldState = 0;
    uint32_t changed = 0;
    Point action;
    LParam param = 0;
    uint32_t keyFlags = 0;
};

struct NotifyListDisplayInfo {
    NotifyHeader header;
    ListItem item;
};

struct NotifyListKeyDown {
    NotifyHeader header;
    uint16_t key = 0;
    uint32_t flags = 0;
};

struct ListFindInfo {
    uint32_t flags = 0;
    const char16_t* text = nullptr;
    LParam param = 0;
};

// LVM_HITTEST / LVM_SUBITEMHITTEST: the client point in; flags, item and
// column out.
struct ListHitTest {
    Point point;
    uint32_t flags = 0;
    int32_t item = -1;
    int32_t subItem = 0;
};

// LVM_SORTITEMS: compares two items' values; negative puts the first before.
using ListCompare = int32_t (*)(LParam first, LParam second, LParam sortParam);

// Helpers over the messages above.
int32_t insertListItem(WindowHandle list, int32_t index, std::u16string_view text, LParam param = 0);
int32_t insertListColumn(WindowHandle list, int32_t index, std::u16string_view text, int32_t width,
                         int32_t format = LVCFMT_LEFT);
bool setListItemText(WindowHandle list, int32_t index, int32_t subItem, std::u16string_view text);
// The text as shown, callback texts asked of the parent.
std::u16string getListItemText(WindowHandle list, int32_t index, int32_t subItem = 0);
// LVM_SETITEMSTATE: index -1 changes every item.
bool setListItemState(WindowHandle list, int32_t index, uint32_t state, uint32_t mask);
// LVM_GETITEMRECT with the part (LVIR_*).
bool getListItemRect(WindowHandle list, int32_t index, int32_t part, Rect& rect);

}  // namespace platform::ui
