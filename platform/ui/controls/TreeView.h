#pragma once
// The tree view ("SysTreeView32"): a hierarchy of labelled items, each with
// images, an application value and state bits, shown as rows of a fixed
// height from the top, indented by depth.
//
// Items are inserted through the window procedure (TVM_INSERTITEMW), so a
// subclass sees every insertion; appending at the end of a parent costs the
// same however many children it has. Deleting an item tells the parent about
// each item going, children before their parent (TVN_DELETEITEM). Selecting
// asks the parent first (TVN_SELCHANGING, a non-zero answer keeps everything
// as it was) and then tells it (TVN_SELCHANGED); expanding and collapsing do
// the same with TVN_ITEMEXPANDING and TVN_ITEMEXPANDED. A label edit runs in
// a child edit control and ends on Enter (kept when the parent answers
// TVN_ENDLABELEDIT with non-zero), Escape (dropped) or the edit losing the
// focus (as Enter). Keys go to the parent first as TVN_KEYDOWN.
//
// The layout: rows of kTreeItemHeight pixels from the scrolled top row; an
// item's row starts one indent per level in (one more for root items with
// TVS_LINESATROOT), the last of which holds its expand button; then the
// state image (check box), the image, and the label, 6 pixels a character
// plus 4.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/CustomDraw.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

inline constexpr char16_t WC_TREEVIEW[] = u"SysTreeView32";

using TreeItemHandle = struct TreeItemTag*;
using GdiObjectHandle = struct GdiObjectTag*;
inline TreeItemHandle const TVI_ROOT = reinterpret_cast<TreeItemHandle>(-static_cast<intptr_t>(0x10000));
inline TreeItemHandle const TVI_FIRST = reinterpret_cast<TreeItemHandle>(-static_cast<intptr_t>(0x0FFFF));
inline TreeItemHandle const TVI_LAST = reinterpret_cast<TreeItemHandle>(-static_cast<intptr_t>(0x0FFFE));
inline TreeItemHandle const TVI_SORT = reinterpret_cast<TreeItemHandle>(-static_cast<intptr_t>(0x0FFFD));

inline constexpr int32_t kTreeItemHeight = 16;
inline constexpr int32_t kTreeIndent = 19;

// Styles.
inline constexpr uint32_t TVS_HASBUTTONS = 0x0001;
inline constexpr uint32_t TVS_HASLINES = 0x0002;
inline constexpr uint32_t TVS_LINESATROOT = 0x0004;
inline constexpr uint32_t TVS_EDITLABELS = 0x0008;
inline constexpr uint32_t TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr uint32_t TVS_SHOWSELALWAYS = 0x0020;
inline constexpr uint32_t TVS_NOTOOLTIPS = 0x0080;
inline constexpr uint32_t TVS_CHECKBOXES = 0x0100;
inline constexpr uint32_t TVS_TRACKSELECT = 0x0200;
inline constexpr uint32_t TVS_SINGLEEXPAND = 0x0400;
inline constexpr uint32_t TVS_FULLROWSELECT = 0x1000;
inline constexpr uint32_t TVS_NOSCROLL = 0x2000;

// Messages.
inline constexpr uint32_t TV_FIRST = 0x1100;
inline constexpr uint32_t TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr uint32_t TVM_EXPAND = TV_FIRST + 2;
inline constexpr uint32_t TVM_GETITEMRECT = TV_FIRST + 4;
inline constexpr uint32_t TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr uint32_t TVM_GETINDENT = TV_FIRST + 6;
inline constexpr uint32_t TVM_SETINDENT = TV_FIRST + 7;
inline constexpr uint32_t TVM_GETIMAGELIST = TV_FIRST + 8;
inline constexpr uint32_t TVM_SETIMAGELIST = TV_FIRST + 9;
inline constexpr uint32_t TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr uint32_t TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr uint32_t TVM_GETEDITCONTROL = TV_FIRST + 15;
inline constexpr uint32_t TVM_GETVISIBLECOUNT = TV_FIRST + 16;
inline constexpr uint32_t TVM_HITTEST = TV_FIRST + 17;
inline constexpr uint32_t TVM_ENSUREVISIBLE = TV_FIRST + 20;
inline constexpr uint32_t TVM_ENDEDITLABELNOW = TV_FIRST + 22;
inline constexpr uint32_t TVM_SETINSERTMARK = TV_FIRST + 26;
inline constexpr uint32_t TVM_SETITEMHEIGHT = TV_FIRST + 27;
inline constexpr uint32_t TVM_GETITEMHEIGHT = TV_FIRST + 28;
inline constexpr uint32_t TVM_SETBKCOLOR = TV_FIRST + 29;
inline constexpr uint32_t TVM_SETTEXTCOLOR = TV_FIRST + 30;
inline constexpr uint32_t TVM_GETBKCOLOR = TV_FIRST + 31;
inline constexpr uint32_t TVM_GETTEXTCOLOR = TV_FIRST + 32;
inline constexpr uint32_t TVM_GETITEMSTATE = TV_FIRST + 39;
inline constexpr uint32_t TVM_INSERTITEMW = TV_FIRST + 50;
inline constexpr uint32_t TVM_GETITEMW = TV_FIRST + 62;
inline constexpr uint32_t TVM_SETITEMW = TV_FIRST + 63;
inline constexpr uint32_t TVM_EDITLABELW = TV_FIRST + 65;

// Notifications.
inline constexpr uint32_t TVN_KEYDOWN = static_cast<uint32_t>(-412);
inline constexpr uint32_t TVN_SELCHANGINGW = static_cast<uint32_t>(-450);
inline constexpr uint32_t TVN_SELCHANGEDW = static_cast<uint32_t>(-451);
inline constexpr uint32_t TVN_GETDISPINFOW = static_cast<uint32_t>(-452);
inline constexpr uint32_t TVN_ITEMEXPANDINGW = static_cast<uint32_t>(-454);
inline constexpr uint32_t TVN_ITEMEXPANDEDW = static_cast<uint32_t>(-455);
inline constexpr uint32_t TVN_BEGINDRAGW = static_cast<uint32_t>(-456);
inline constexpr uint32_t TVN_BEGINRDRAGW = static_cast<uint32_t>(-457);
inline constexpr uint32_t TVN_DELETEITEMW = static_cast<uint32_t>(-458);
inline constexpr uint32_t TVN_BEGINLABELEDITW = static_cast<uint32_t>(-459);
inline constexpr uint32_t TVN_ENDLABELEDITW = static_cast<uint32_t>(-460);
inline constexpr uint32_t TVN_SELCHANGING = TVN_SELCHANGINGW;
inline constexpr uint32_t TVN_SELCHANGED = TVN_SELCHANGEDW;
inline constexpr uint32_t TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGW;
inline constexpr uint32_t TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDW;
inline constexpr uint32_t TVN_BEGINDRAG = TVN_BEGINDRAGW;
inline constexpr uint32_t TVN_BEGINRDRAG = TVN_BEGINRDRAGW;
inline constexpr uint32_t TVN_DELETEITEM = TVN_DELETEITEMW;
inline constexpr uint32_t TVN_BEGINLABELEDIT = TVN_BEGINLABELEDITW;
inline constexpr uint32_t TVN_ENDLABELEDIT = TVN_ENDLABELEDITW;

// Item fields (mask).
inline constexpr uint32_t TVIF_TEXT = 0x0001;
inline constexpr uint32_t TVIF_IMAGE = 0x0002;
inline constexpr uint32_t TVIF_PARAM = 0x0004;
inline constexpr uint32_t TVIF_STATE = 0x0008;
inline constexpr uint32_t TVIF_HANDLE = 0x0010;
inline constexpr uint32_t TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr uint32_t TVIF_CHILDREN = 0x0040;

// Item states.
inline constexpr uint32_t TVIS_FOCUSED = 0x0001;
inline constexpr uint32_t TVIS_SELECTED = 0x0002;
inline constexpr uint32_t TVIS_CUT = 0x0004;
inline constexpr uint32_t TVIS_DROPHILITED = 0x0008;
inline constexpr uint32_t TVIS_BOLD = 0x0010;
inline constexpr uint32_t TVIS_EXPANDED = 0x0020;
inline constexpr uint32_t TVIS_EXPANDEDONCE = 0x0040;
inline constexpr uint32_t TVIS_OVERLAYMASK = 0x0F00;
inline constexpr uint32_t TVIS_STATEIMAGEMASK = 0xF000;
inline constexpr uint32_t TVIS_USERMASK = 0xF000;
inline constexpr uint32_t indexToStateImageMask(uint32_t index) { return index << 12; }
inline constexpr uint32_t stateImageIndex(uint32_t state) { return (state & TVIS_STATEIMAGEMASK) >> 12; }

// The children count of an item the parent is asked about (TVN_GETDISPINFO);
// an item's text is asked the same way when it is LPSTR_TEXTCALLBACKW.
inline constexpr int32_t I_CHILDRENCALLBACK = -1;

// Relations (TVM_GETNEXTITEM, TVM_SELECTITEM).
inline constexpr WParam TVGN_ROOT = 0x0;
inline constexpr WParam TVGN_NEXT = 0x1;
inline constexpr WParam TVGN_PREVIOUS = 0x2;
inline constexpr WParam TVGN_PARENT = 0x3;
inline constexpr WParam TVGN_CHILD = 0x4;
inline constexpr WParam TVGN_FIRSTVISIBLE = 0x5;
inline constexpr WParam TVGN_NEXTVISIBLE = 0x6;
inline constexpr WParam TVGN_PREVIOUSVISIBLE = 0x7;
inline constexpr WParam TVGN_DROPHILITE = 0x8;
inline constexpr WParam TVGN_CARET = 0x9;
inline constexpr WParam TVGN_LASTVISIBLE = 0xA;

// Expand actions.
inline constexpr WParam TVE_COLLAPSE = 0x0001;
inline constexpr WParam TVE_EXPAND = 0x0002;
inline constexpr WParam TVE_TOGGLE = 0x0003;
inline constexpr WParam TVE_COLLAPSERESET = 0x8000;

// What caused a selection change (NotifyTreeView::action).
inline constexpr uint32_t TVC_UNKNOWN = 0;
inline constexpr uint32_t TVC_BYMOUSE = 1;
inline constexpr uint32_t TVC_BYKEYBOARD = 2;

// Image lists.
inline constexpr WParam TVSIL_NORMAL = 0;
inline constexpr WParam TVSIL_STATE = 2;

// Hit-test answers.
inline constexpr uint32_t TVHT_NOWHERE = 0x0001;
inline constexpr uint32_t TVHT_ONITEMICON = 0x0002;
inline constexpr uint32_t TVHT_ONITEMLABEL = 0x0004;
inline constexpr uint32_t TVHT_ONITEMINDENT = 0x0008;
inline constexpr uint32_t TVHT_ONITEMBUTTON = 0x0010;
inline constexpr uint32_t TVHT_ONITEMRIGHT = 0x0020;
inline constexpr uint32_t TVHT_ONITEMSTATEICON = 0x0040;
inline constexpr uint32_t TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
inline constexpr uint32_t TVHT_ABOVE = 0x0100;
inline constexpr uint32_t TVHT_BELOW = 0x0200;
inline constexpr uint32_t TVHT_TORIGHT = 0x0400;
inline constexpr uint32_t TVHT_TOLEFT = 0x0800;

// One item as the item messages pass it; the fields named in `mask` count.
// TVM_GETITEMW copies at most textMax - 1 characters into `text`.
struct TreeItem {
    uint32_t mask = 0;
    TreeItemHandle item = nullptr;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    char16_t* text = nullptr;
    int32_t textMax = 0;
    int32_t image = 0;
    int32_t selectedImage = 0;
    int32_t children = 0;
    LParam param = 0;
};

// TVM_INSERTITEMW: under `parent` (TVI_ROOT or null: at the top) after
// `insertAfter` (an item, TVI_FIRST, TVI_LAST or TVI_SORT).
struct TreeInsert {
    TreeItemHandle parent = nullptr;
    TreeItemHandle insertAfter = nullptr;
    TreeItem item;
};

struct NotifyTreeView {
    NotifyHeader header;
    uint32_t action = 0;
    TreeItem itemOld;
    TreeItem itemNew;
    Point dragPoint;
};

struct NotifyTreeDisplayInfo {
    NotifyHeader header;
    TreeItem item;
};

struct NotifyTreeKeyDown {
    NotifyHeader header;
    uint16_t key = 0;
    uint32_t flags = 0;
};

// TVM_HITTEST: the point in client coordinates in; flags and item out.
struct TreeHitTest {
    Point point;
    uint32_t flags = 0;
    TreeItemHandle item = nullptr;
};

struct NotifyTreeCustomDraw {
    NotifyCustomDraw customDraw;
    uint32_t textColor = 0;
    uint32_t textBackgroundColor = 0;
    int32_t level = 0;
};

// Helpers over the messages above.
TreeItemHandle insertTreeItem(WindowHandle tree, TreeItemHandle parent, TreeItemHandle insertAfter,
                              std::u16string_view text, LParam param = 0);
TreeItemHandle getNextTreeItem(WindowHandle tree, TreeItemHandle item, WParam relation);
std::u16string getTreeItemText(WindowHandle tree, TreeItemHandle item);
// TVM_GETITEMRECT: false when the item is not in a row (inside a collapsed branch).
bool getTreeItemRect(WindowHandle tree, TreeItemHandle item, bool textOnly, Rect& rect);
// Where an item's row keeps its indent: the cell of one indent just left of
// its images (its button's cell, and where its lines join), the indent's
// width, whether the item has children and whether it shows a button. False
// when the item is not in a row.
struct TreeItemIndent {
    Rect cell;
    Rect icon;  // empty without a normal image list
    int32_t indent = 0;
    bool hasChildren = false;
    bool button = false;
};
bool getTreeItemIndent(WindowHandle tree, TreeItemHandle item, TreeItemIndent& indent);
// The insert mark TVM_SETINSERTMARK set (null: none) and whether it stands after the item.
TreeItemHandle getTreeInsertMark(WindowHandle tree, bool* after = nullptr);

// What one paint of a tree drew for one item, after the parent's custom draw.
struct TreeItemPaint {
    TreeItemHandle item = nullptr;
    std::u16string text;
    uint32_t itemState = 0;  // CDIS_*
    uint32_t textColor = 0;
    uint32_t backgroundColor = 0;
    // The font the parent selected into the context with CDRF_NEWFONT; null: the tree's.
    GdiObjectHandle font = nullptr;
    bool skipped = false;  // the parent drew it itself
};
// Paints the tree as WM_PAINT does (the NM_CUSTOMDRAW stages for the rows in
// view, with a context of the tree's) and answers what was drawn. An item
// drawn as selected shows the colours left in the context.
std::vector<TreeItemPaint> paintTreeView(WindowHandle tree);

}  // namespace platform::ui
