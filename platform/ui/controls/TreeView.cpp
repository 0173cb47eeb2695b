// The tree view's model: items linked into a hierarchy, the selection, the
// rows of the expanded items, label editing, keys, clicks and custom draw.

#include "platform/ui/controls/TreeView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/controls/ScrollBars.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui::detail {

namespace {

using Id = uintptr_t;  // an item's handle as a number; 0 is none
// Marks an item whose child count was not given, in which case the actual children decide whether
// it has any.
constexpr int32_t kChildrenUnset = -2;
constexpr int32_t kLabelPadding = 4;
// Width kept for a check box when no state image list supplies a size.
constexpr int32_t kStateImageWidth = 16;
constexpr int32_t kHorizontalLine = 8;
constexpr int32_t kEditId = 1;

// One item. The links are ids rather than pointers, with 0 as the end of a chain, and a parent of
// 0 means a root item. A deleted node is reset to these defaults but its slot stays, so that later
// ids keep their place.
struct Node {
    Id parent = 0;
    Id firstChild = 0;
    Id lastChild = 0;
    Id next = 0;
    Id previous = 0;
    std::u16string text;
    // The text is not stored but asked of the parent when needed; `text` is then empty.
    bool textCallback = false;
    int32_t image = 0;
    int32_t selectedImage = 0;
    int32_t children = kChildrenUnset;
    uint32_t state = 0;
    LParam param = 0;
    // Index in TreeState::rows, or -1 while the item is hidden or not yet laid out. It is current
    // only after ensureRows.
    int32_t row = -1;
    // False once the item is deleted; find then treats the id as unknown.
    bool live = false;
    // Set while a deletion is announcing the item and its children. Handlers can call back into
    // the tree meanwhile, and this turns away a second delete, an expand or an insert below it.
    bool deleting = false;
};

// Everything one tree window remembers. Code that notifies the parent must fetch it again
// afterwards, and check first that the window still exists, because a handler may change the tree
// or destroy it.
struct TreeState {
    // Item n lives at nodes[n - base - 1]; handles are never given out twice.
    std::deque<Node> nodes;
    // Number of ids retired when the tree was last emptied; live ids are all above it.
    Id base = 0;
    Id firstRoot = 0;
    Id lastRoot = 0;
    // Live items, not slots: nodes.size() also counts deleted ones.
    size_t count = 0;
    Id caret = 0;
    Id dropHighlight = 0;
    Id insertMark = 0;
    bool insertMarkAfter = false;
    // The expanded items in display order, made again after a change.
    std::vector<Id> rows;
    // To be set after a change to the links or to an expanded bit. ensureRows rebuilds the list on
    // the next use, so a run of inserts costs a single rebuild.
    bool rowsDirty = true;
    int32_t topRow = 0;
    int32_t scrollX = 0;
    int32_t itemHeight = kTreeItemHeight;
    int32_t indent = kTreeIndent;
    ImageListHandle normalImages = nullptr;
    ImageListHandle stateImages = nullptr;
    uint32_t textColor = CLR_NONE;
    uint32_t backgroundColor = CLR_NONE;
    // The label being edited.
    WindowHandle edit = nullptr;
    // The item whose label is being edited, 0 when there is no edit.
    Id editItem = 0;
    // Set while endEdit is at work, so that the focus change and the handlers it sets off cannot
    // end the same edit twice.
    bool endingEdit = false;
    // A button held down over the tree.
    bool pressed = false;
    bool rightPressed = false;
    bool dragStarted = false;
    Point pressPoint;
    // Item under the pointer when the button went down; 0 when the press hit no part of an item
    // that can start a drag.
    Id pressItem = 0;
    ScrollDrag drag;
    // Result of the last complete paint, handed out by paintTreeView.
    std::vector<TreeItemPaint> painted;
};

TreeItemHandle handleOf(Id id) { return reinterpret_cast<TreeItemHandle>(id); }
Id idOf(TreeItemHandle item) { return reinterpret_cast<Id>(item); }

// Turns an id into its node, or null for 0, for an id from before the tree was last emptied, for
// one never given out and for a deleted item. With base 3 and two slots the ids 4 and 5 are in
// range: 3 fails the first test, and 6 gives index 2, which is not below the size.
Node* find(TreeState& s, Id id) {
    if (id <= s.base || id - s.base - 1 >= s.nodes.size()) {
        return nullptr;
    }
    Node& node = s.nodes[id - s.base - 1];
    return node.live ? &node : nullptr;
}
Node* find(TreeState& s, TreeItemHandle item) { return find(s, idOf(item)); }
// Lookup without a check, for an id already known to be in range, such as one taken from a link or
// just confirmed by find.
Node& at(TreeState& s, Id id) { return s.nodes[id - s.base - 1]; }

TreeState& stateOf(WindowHandle window) { return controlState<TreeState>(window); }
uint32_t styleOf(WindowHandle window) { return static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE)); }

bool isRootHandle(TreeItemHandle item) { return item == nullptr || item == TVI_ROOT; }

// A count given by the program decides, even when it disagrees with the links; this lets a button
// appear on a branch whose children are inserted on expanding.
bool hasChildren(const Node& node) {
    return node.children == kChildrenUnset ? node.firstChild != 0 : node.children != 0;
}

// Counts the ancestors: 0 for a root item, 1 for its child.
int32_t depthOf(TreeState& s, Id id) {
    int32_t depth = 0;
    for (Id p = at(s, id).parent; p != 0; p = at(s, p).parent) {
        ++depth;
    }
    return depth;
}

// An item counts as being within itself; id 0 is within nothing.
bool isWithin(TreeState& s, Id id, Id ancestor) {
    for (Id p = id; p != 0; p = at(s, p).parent) {
        if (p == ancestor) {
            return true;
        }
    }
    return false;
}

// The rows: every item whose ancestors are all expanded, depth first.
void ensureRows(TreeState& s) {
    if (!s.rowsDirty) {
        return;
    }
    // Old rows are cleared first, since items hidden by a collapse are not visited below and would
    // keep a stale index. find skips those deleted since the last build.
    for (Id id : s.rows) {
        if (Node* node = find(s, id)) {
            node->row = -1;
        }
    }
    s.rows.clear();
    s.rows.reserve(s.count);
    // Walks without recursion, so a deep tree uses no stack. With A open over B and C, followed by
    // D, the rows are A 0, B 1, C 2, D 3; with A closed they are A 0, D 1, and B and C stay at -1.
    Id id = s.firstRoot;
    while (id != 0) {
        Node& node = at(s, id);
        node.row = static_cast<int32_t>(s.rows.size());
        s.rows.push_back(id);
        if ((node.state & TVIS_EXPANDED) != 0 && node.firstChild != 0) {
            id = node.firstChild;
            continue;
        }
        // Up to the first ancestor with a next sibling.
        while (id != 0 && at(s, id).next == 0) {
            id = at(s, id).parent;
        }
        if (id != 0) {
            id = at(s, id).next;
        }
    }
    s.rowsDirty = false;
}

// -1 covers both an unknown item and one hidden below a collapsed ancestor.
int32_t rowOf(TreeState& s, Id id) {
    ensureRows(s);
    const Node* node = find(s, id);
    return node != nullptr ? node->row : -1;
}

Rect clientOf(WindowHandle window) {
    Rect client;
    getClientRect(window, client);
    return client;
}

// The rows scroll down with a bar where they do not fit.
ScrollBars barsOf(WindowHandle window, TreeState& s) {
    ensureRows(s);
    const auto rows = static_cast<int32_t>(s.rows.size());
    // A divisor of at least 1 protects the division below.
    const int32_t height = std::max(1, s.itemHeight);
    ScrollBars bars =
        placeScrollBars(clientOf(window), {0, rows * height}, (styleOf(window) & TVS_NOSCROLL) == 0, false);
    // The bar counts in rows, not pixels. The page is the number of whole rows that fit: a view 50
    // high with rows of 16 has a page of 3.
    bars.down = {rows, std::max(0, bars.view.height() / height), s.topRow};
    return bars;
}

int32_t visibleCount(WindowHandle window, TreeState& s) { return barsOf(window, s).down.page; }

// Keeps the first row shown within range after the rows, the height or the position changed. With
// 10 rows and 4 fitting, topRow can be at most 6, so that the last page is full; when all rows fit
// it is 0.
void clampTop(WindowHandle window, TreeState& s) {
    ensureRows(s);
    const int32_t most = std::max(0, static_cast<int32_t>(s.rows.size()) - visibleCount(window, s));
    s.topRow = std::clamp(s.topRow, 0, most);
}

// The text of an item, asked of the parent when it is a callback text.
std::u16string textOf(WindowHandle window, TreeState& s, Id id) {
    Node* node = find(s, id);
    if (node == nullptr) {
        return {};
    }
    if (!node->textCallback) {
        return node->text;
    }
    char16_t buffer[260] = {};
    NotifyTreeDisplayInfo info;
    info.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    info.item.item = handleOf(id);
    info.item.param = node->param;
    info.item.text = buffer;
    info.item.textMax = 260;
    notifyParent(window, TVN_GETDISPINFOW, info.header);
    // The handler may fill the buffer or point the item at a text of its own. A null pointer or
    // one left at the callback value gives an empty text.
    if (info.item.text == nullptr || info.item.text == LPSTR_TEXTCALLBACKW) {
        return {};
    }
    // Copied at once, because the text may lie in the local buffer or in memory of the parent.
    return std::u16string(info.item.text);
}

// Where the parts of an item's row lie, in client coordinates.
struct RowLayout {
    int32_t top = 0;
    int32_t indentLeft = 0;
    Rect button;  // empty without a button
    Rect stateIcon;
    Rect icon;
    Rect label;
};

// Places the parts from left to right: indent, button, state image, icon, label. Rows above topRow
// get a negative top, so callers can pass any row. The id must be live, as it is looked up
// unchecked.
RowLayout layoutOf(WindowHandle window, TreeState& s, Id id, int32_t row) {
    const uint32_t style = styleOf(window);
    const Node& node = at(s, id);
    RowLayout layout;
    layout.top = (row - s.topRow) * s.itemHeight;
    const int32_t bottom = layout.top + s.itemHeight;
    // Lines at the root shift the whole tree by one unit, which makes room for a button in front
    // of root items. At depth 1 with that style, an indent of 20 and no horizontal scroll, x
    // starts at 2 * 20 = 40 and the button takes 20 to 40.
    const int32_t units = depthOf(s, id) + ((style & TVS_LINESATROOT) != 0 ? 1 : 0);
    int32_t x = units * s.indent - s.scrollX;
    layout.indentLeft = -s.scrollX;
    // Without a unit of indent there is no room for a button, so root items have none unless the
    // root has lines.
    if (units > 0 && (style & TVS_HASBUTTONS) != 0 && hasChildren(node)) {
        layout.button = {x - s.indent, layout.top, x, bottom};
    }
    int32_t width = 0;
    int32_t height = 0;
    // Check boxes get a place even without a state image list; other state images need one. Index
    // 0 means that the item has no state image.
    const bool stateShown =
        stateImageIndex(node.state) != 0 && ((style & TVS_CHECKBOXES) != 0 || isImageList(s.stateImages));
    if (stateShown) {
        width = imageListGetIconSize(s.stateImages, width, height) ? width : kStateImageWidth;
        layout.stateIcon = {x, layout.top, x + width, bottom};
        x += width;
    }
    if (imageListGetIconSize(s.normalImages, width, height)) {
        layout.icon = {x, layout.top, x + width, bottom};
        x += width;
    }
    const int32_t labelWidth =
        textWidth(reinterpret_cast<GdiObject>(sendMessage(window, WM_GETFONT)), textOf(window, s, id)) +
        kLabelPadding;
    layout.label = {x, layout.top, x + labelWidth, bottom};
    return layout;
}

// Parts that an item lacks have an empty rectangle, which the width test keeps from being hit.
bool inside(const Rect& r, Point p) { return r.width() > 0 && r.contains(p); }

// Finds the item at a client point and tells which part was hit. A point outside the view gives
// null with one or two direction flags, such as above and to the left for a corner. A point to the
// right of the label or in the indent still yields the row's item, so callers look at the flags to
// tell these cases apart.
TreeItemHandle hitTest(WindowHandle window, TreeState& s, Point point, uint32_t& flags) {
    const Rect client = barsOf(window, s).view;
    flags = 0;
    if (point.y < client.top) {
        flags |= TVHT_ABOVE;
    } else if (point.y >= client.bottom) {
        flags |= TVHT_BELOW;
    }
    if (point.x < client.left) {
        flags |= TVHT_TOLEFT;
    } else if (point.x >= client.right) {
        flags |= TVHT_TORIGHT;
    }
    if (flags != 0) {
        return nullptr;
    }
    ensureRows(s);
    // With topRow 5 and rows of 16, a y of 40 falls in row 5 + 2 = 7.
    const int32_t row = s.topRow + point.y / std::max(1, s.itemHeight);
    if (row >= static_cast<int32_t>(s.rows.size())) {
        flags = TVHT_NOWHERE;
        return nullptr;
    }
    const Id id = s.rows[static_cast<size_t>(row)];
    const RowLayout layout = layoutOf(window, s, id, row);
    if (inside(layout.button, point)) {
        flags = TVHT_ONITEMBUTTON;
    } else if (inside(layout.stateIcon, point)) {
        flags = TVHT_ONITEMSTATEICON;
    } else if (inside(layout.icon, point)) {
        flags = TVHT_ONITEMICON;
    } else if (inside(layout.label, point)) {
        // The parts adjoin, so what remains is either behind the label's right edge or in the
        // indent in front of the first part.
        flags = TVHT_ONITEMLABEL;
    } else if (point.x >= layout.label.right) {
        flags = TVHT_ONITEMRIGHT;
    } else {
        flags = TVHT_ONITEMINDENT;
    }
    return handleOf(id);
}

// Fills an item for a notification from the node. For id 0 or a deleted item the structure stays
// at its defaults, which is how a missing old or new item is reported.
TreeItem describe(TreeState& s, Id id) {
    TreeItem item;
    if (Node* node = find(s, id)) {
        item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        item.item = handleOf(id);
        item.state = node->state;
        item.stateMask = 0xFFFF;
        item.param = node->param;
        item.image = node->image;
        item.selectedImage = node->selectedImage;
    }
    return item;
}

// Sends a notification about up to two items and returns the parent's answer; for the codes sent
// before a change, non-zero refuses it. The window may be gone on return.
LResult notifyTree(WindowHandle window, uint32_t code, uint32_t action, Id oldId, Id newId,
                   Point dragPoint = {}) {
    TreeState& s = stateOf(window);
    NotifyTreeView notify;
    notify.action = action;
    notify.itemOld = describe(s, oldId);
    notify.itemNew = describe(s, newId);
    notify.dragPoint = dragPoint;
    return notifyParent(window, code, notify.header);
}

bool expandItem(WindowHandle window, Id id, WParam action);

// Opens the branches above an item and scrolls its row into view.
bool ensureVisible(WindowHandle window, Id id) {
    TreeState& s = stateOf(window);
    Node* node = find(s, id);
    if (node == nullptr) {
        return false;
    }
    // The ancestors are noted before the first expansion, since each one notifies the parent and
    // the links may change under the walk.
    std::vector<Id> ancestors;
    for (Id p = node->parent; p != 0; p = at(s, p).parent) {
        ancestors.push_back(p);
    }
    // From the root downwards, so that outer branches open before the inner ones.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (!isWindow(window)) {
            return false;
        }
        TreeState& current = stateOf(window);
        if (find(current, *it) != nullptr && (at(current, *it).state & TVIS_EXPANDED) == 0) {
            expandItem(window, *it, TVE_EXPAND);
        }
    }
    if (!isWindow(window)) {
        return false;
    }
    TreeState& current = stateOf(window);
    const int32_t row = rowOf(current, id);
    if (row < 0) {
        return false;
    }
    // Scrolls no further than needed: a row above the view becomes the first one, a row below it
    // the last. With topRow 0 and 5 rows shown, row 7 gives topRow 3, which shows rows 3 to 7.
    const int32_t shown = std::max(1, visibleCount(window, current));
    if (row < current.topRow) {
        current.topRow = row;
    } else if (row >= current.topRow + shown) {
        current.topRow = row - shown + 1;
    }
    clampTop(window, current);
    return true;
}

// Moves the selection (the caret) as TVM_SELECTITEM does; the parent may refuse.
bool selectCaret(WindowHandle window, Id id, uint32_t action) {
    TreeState& s = stateOf(window);
    if (id != 0 && find(s, id) == nullptr) {
        return false;
    }
    const Id old = s.caret;
    // Selecting the current item again counts as success and sends no selection notifications; the
    // item is just brought into view.
    if (id == old) {
        if (id != 0) {
            ensureVisible(window, id);
        }
        return true;
    }
    if (notifyTree(window, TVN_SELCHANGINGW, action, old, id) != 0 || !isWindow(window)) {
        return false;
    }
    TreeState& after = stateOf(window);
    if (id != 0 && find(after, id) == nullptr) {
        return false;
    }
    // Uses the caret as it is now, not `old`: the handler may have selected something else while
    // it was being asked, and that item would otherwise keep its selected bit.
    if (Node* previous = find(after, after.caret)) {
        previous->state &= ~TVIS_SELECTED;
    }
    after.caret = id;
    if (id != 0) {
        at(after, id).state |= TVIS_SELECTED;
        ensureVisible(window, id);
    }
    if (isWindow(window)) {
        notifyTree(window, TVN_SELCHANGEDW, action, old, id);
    }
    return true;
}

bool deleteItem(WindowHandle window, Id id);

// Expands, collapses or toggles an item, with a notification before and after the change.
// Expanding an open item gives true and collapsing a closed one false, both without notifying.
bool expandItem(WindowHandle window, Id id, WParam action) {
    TreeState& s = stateOf(window);
    Node* node = find(s, id);
    if (node == nullptr || node->deleting) {
        return false;
    }
    const bool expanded = (node->state & TVIS_EXPANDED) != 0;
    // The low bits hold the basic action and the reset flag comes on top. The reset flag alone
    // leaves no basic action, so it is refused below.
    WParam code = action & TVE_TOGGLE;
    const bool reset = (action & TVE_COLLAPSERESET) != 0;
    if (code == TVE_TOGGLE) {
        code = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    }
    if (code == TVE_EXPAND) {
        if (expanded || !hasChildren(*node)) {
            return expanded;
        }
    } else if (code == TVE_COLLAPSE) {
        // With reset a closed item goes on, because its children are still to be deleted.
        if (!expanded && !reset) {
            return false;
        }
    } else {
        return false;
    }
    // The parent sees the action after a toggle is resolved, never the toggle itself.
    const WParam told = code | (action & TVE_COLLAPSERESET);
    if (notifyTree(window, TVN_ITEMEXPANDINGW, static_cast<uint32_t>(told), 0, id) != 0 ||
        !isWindow(window)) {
        return false;
    }
    TreeState& after = stateOf(window);
    // The handler often inserts children here and could also delete the item, so the node from
    // before is not used again.
    Node* current = find(after, id);
    if (current == nullptr) {
        return false;
    }
    if (code == TVE_EXPAND) {
        current->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        current->state &= ~TVIS_EXPANDED;
        // A selection hidden by the collapse moves up to the collapsed item.
        if (after.caret != 0 && after.caret != id && isWithin(after, after.caret, id)) {
            selectCaret(window, id, TVC_UNKNOWN);
        }
        if (reset && isWindow(window)) {
            TreeState& again = stateOf(window);
            // Collected first, because deleting resets a node and with it the link to the next
            // sibling.
            std::vector<Id> children;
            for (Id c = find(again, id) != nullptr ? at(again, id).firstChild : 0; c != 0;
                 c = at(again, c).next) {
                children.push_back(c);
            }
            for (Id c : children) {
                if (isWindow(window)) {
                    deleteItem(window, c);
                }
            }
            if (isWindow(window)) {
                if (Node* n = find(stateOf(window), id)) {
                    // With its children gone the item counts as never expanded, so the next
                    // expansion starts from the beginning.
                    n->state &= ~TVIS_EXPANDEDONCE;
                }
            }
        }
    }
    if (!isWindow(window)) {
        return false;
    }
    TreeState& done = stateOf(window);
    // The rows are rebuilt and the position is clamped before the parent is told, so a handler
    // that asks for rows or rectangles gets the new layout.
    done.rowsDirty = true;
    clampTop(window, done);
    notifyTree(window, TVN_ITEMEXPANDEDW, static_cast<uint32_t>(told), 0, id);
    return true;
}

bool endEdit(WindowHandle window, bool cancel);

// Takes a node out of its sibling chain and resets it. The references stand for the ends of the
// parent's chain, or of the root chain, so both cases share the code below. The children must be
// gone already, since the reset drops the links to them.
void unlinkNode(TreeState& s, Id id) {
    Node& node = at(s, id);
    Id& first = node.parent != 0 ? at(s, node.parent).firstChild : s.firstRoot;
    Id& last = node.parent != 0 ? at(s, node.parent).lastChild : s.lastRoot;
    if (node.previous != 0) {
        at(s, node.previous).next = node.next;
    } else {
        first = node.next;
    }
    if (node.next != 0) {
        at(s, node.next).previous = node.previous;
    } else {
        last = node.previous;
    }
    // The defaults include live = false, which makes the id unknown to find from here on.
    node = Node{};
}

// Removes an item with everything below it and without notifications. It doesn't mark the rows
// dirty; its caller deleteItem does that once for the whole deletion.
void dropSubtree(TreeState& s, Id id) {
    while (at(s, id).firstChild != 0) {
        dropSubtree(s, at(s, id).firstChild);
    }
    // Clears every place that remembers the item, so that no id of a dead node is followed later.
    for (Id* slot : {&s.caret, &s.dropHighlight, &s.insertMark, &s.pressItem, &s.editItem}) {
        if (*slot == id) {
            *slot = 0;
        }
    }
    unlinkNode(s, id);
    --s.count;
}

// Deletes an item and its subtree: each item is announced (TVN_DELETEITEM)
// after its children, while it is still in the tree.
bool deleteItem(WindowHandle window, Id id) {
    TreeState& s = stateOf(window);
    Node* node = find(s, id);
    if (node == nullptr || node->deleting) {
        return false;
    }
    // An edit on the item or below it is cancelled first, while its item still exists for the
    // notification. The handler may delete the item itself, hence the new lookup.
    if (s.edit != nullptr && isWithin(s, s.editItem, id)) {
        endEdit(window, true);
        if (!isWindow(window) || find(stateOf(window), id) == nullptr) {
            return false;
        }
    }
    // Set before the first child is announced and never taken back: from here the item goes away
    // unless the window does first.
    at(stateOf(window), id).deleting = true;
    // A copy of the child list, because the deletions and the handlers they call change the links.
    std::vector<Id> children;
    {
        TreeState& current = stateOf(window);
        for (Id c = at(current, id).firstChild; c != 0; c = at(current, c).next) {
            children.push_back(c);
        }
    }
    for (Id c : children) {
        if (!isWindow(window)) {
            return false;
        }
        deleteItem(window, c);
    }
    if (!isWindow(window)) {
        return false;
    }
    NotifyTreeView notify;
    notify.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    notify.itemOld.item = handleOf(id);
    // The item's data goes along, so that the parent can release what it stored there.
    notify.itemOld.param = at(stateOf(window), id).param;
    notifyParent(window, TVN_DELETEITEMW, notify.header);
    if (!isWindow(window)) {
        return false;
    }
    TreeState& after = stateOf(window);
    if (find(after, id) == nullptr) {
        return false;
    }
    // Children a handler added meanwhile go too, unannounced.
    while (at(after, id).firstChild != 0) {
        dropSubtree(after, at(after, id).firstChild);
    }
    // The selection is dropped without a selection notification; the parent has heard of the
    // deletion instead.
    for (Id* slot : {&after.caret, &after.dropHighlight, &after.insertMark, &after.pressItem}) {
        if (*slot == id) {
            *slot = 0;
        }
    }
    unlinkNode(after, id);
    --after.count;
    after.rowsDirty = true;
    // The slots are given back when the last item goes, and base moves up by their number. After
    // five slots with base 0, base becomes 5 and the next item gets handle 6, so a stale handle
    // from 1 to 5 stays unknown.
    if (after.count == 0) {
        // Nothing refers to the old slots any more; handles stay unique.
        after.base += after.nodes.size();
        after.nodes.clear();
        after.rows.clear();
    }
    return true;
}

// Starts from the first root on each pass, since handlers may add or remove roots meanwhile. True
// when at least one item was deleted.
bool deleteAll(WindowHandle window) {
    bool any = false;
    while (isWindow(window)) {
        TreeState& s = stateOf(window);
        Id root = s.firstRoot;
        // Roots that an outer call is already deleting are passed over; deleteItem refuses them,
        // and picking them again would keep the loop from ending.
        while (root != 0 && at(s, root).deleting) {
            root = at(s, root).next;
        }
        if (root == 0) {
            break;
        }
        // The call stands first so that it runs even when `any` is already true.
        any = deleteItem(window, root) || any;
    }
    if (isWindow(window)) {
        clampTop(window, stateOf(window));
    }
    return any;
}

// Adds an item and returns its id, or 0 when the parent is unknown or being deleted, or when
// insertAfter is not one of its children. These checks come before a slot is taken, so a refused
// insert uses up no handle.
Id insertItem(WindowHandle window, const TreeInsert& request) {
    TreeState& s = stateOf(window);
    Id parent = 0;
    if (!isRootHandle(request.parent)) {
        const Node* p = find(s, request.parent);
        if (p == nullptr || p->deleting) {
            return 0;
        }
        parent = idOf(request.parent);
    }
    Id first = parent != 0 ? at(s, parent).firstChild : s.firstRoot;
    Id last = parent != 0 ? at(s, parent).lastChild : s.lastRoot;
    // The sibling the new item follows (0: it comes first).
    Id after = last;
    const TreeItem& item = request.item;
    // A callback text is kept as empty here, and that empty text is what a sorted insert compares.
    const std::u16string text =
        (item.mask & TVIF_TEXT) != 0 && item.text != nullptr && item.text != LPSTR_TEXTCALLBACKW
            ? std::u16string(item.text)
            : std::u16string();
    if (request.insertAfter == TVI_FIRST) {
        after = 0;
    } else if (request.insertAfter == TVI_SORT) {
        after = 0;
        // Expects the siblings in order already and stops at the first greater text. Equal texts
        // go before the new one: between "a" and "c" a "b" lands after "a", and a second "b" after
        // the first. The comparison goes by character codes, so capitals come before small
        // letters.
        for (Id c = first; c != 0 && at(s, c).text <= text; c = at(s, c).next) {
            after = c;
        }
    } else if (request.insertAfter != TVI_LAST && request.insertAfter != nullptr) {
        const Node* sibling = find(s, request.insertAfter);
        if (sibling == nullptr || sibling->parent != parent) {
            return 0;
        }
        after = idOf(request.insertAfter);
    }
    s.nodes.emplace_back();
    // Taken after the slot was added: with base 0 and two earlier slots the new id is 3, which is
    // index 2 as find computes it.
    const Id id = s.base + s.nodes.size();
    // This reference and those to other nodes stay valid, because a deque doesn't move its
    // elements when one is added at the end.
    Node& node = s.nodes.back();
    node.live = true;
    node.parent = parent;
    node.text = text;
    node.textCallback = (item.mask & TVIF_TEXT) != 0 && item.text == LPSTR_TEXTCALLBACKW;
    if ((item.mask & TVIF_IMAGE) != 0) {
        node.image = item.image;
    }
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0) {
        node.selectedImage = item.selectedImage;
    }
    if ((item.mask & TVIF_PARAM) != 0) {
        node.param = item.param;
    }
    if ((item.mask & TVIF_STATE) != 0) {
        // The selection belongs to selectCaret, which keeps the bit and the caret together, so an
        // insert cannot bring it along.
        node.state = item.state & item.stateMask & ~(TVIS_SELECTED | TVIS_FOCUSED);
    }
    if ((item.mask & TVIF_CHILDREN) != 0) {
        node.children = item.children;
    }
    // In a tree with check boxes an item starts as unchecked, image 1, unless the request chose a
    // state image.
    if ((styleOf(window) & TVS_CHECKBOXES) != 0 && stateImageIndex(node.state) == 0) {
        node.state |= indexToStateImageMask(1);
    }
    Id& firstSlot = parent != 0 ? at(s, parent).firstChild : s.firstRoot;
    Id& lastSlot = parent != 0 ? at(s, parent).lastChild : s.lastRoot;
    node.previous = after;
    // For a first child the next one is the former first child, which is 0 when the parent had
    // none.
    node.next = after != 0 ? at(s, after).next : first;
    if (node.previous != 0) {
        at(s, node.previous).next = id;
    } else {
        firstSlot = id;
    }
    if (node.next != 0) {
        at(s, node.next).previous = id;
    } else {
        lastSlot = id;
    }
    ++s.count;
    s.rowsDirty = true;
    return id;
}

// Follows one relation from an item; 0 when there is none. An unknown start item gives 0 for the
// relations that need one, while the root, caret, drop highlight and first or last visible item
// don't depend on it.
Id nextItem(WindowHandle window, TreeState& s, WParam relation, TreeItemHandle from) {
    const Node* node = find(s, from);
    switch (relation) {
        case TVGN_ROOT:
            return s.firstRoot;
        case TVGN_NEXT:
            return node != nullptr ? node->next : 0;
        case TVGN_PREVIOUS:
            return node != nullptr ? node->previous : 0;
        case TVGN_PARENT:
            return node != nullptr ? node->parent : 0;
        case TVGN_CHILD:
            // The children of the root handle are the root items, so a caller can walk the whole
            // tree from TVI_ROOT.
            return isRootHandle(from) ? s.firstRoot : node != nullptr ? node->firstChild : 0;
        case TVGN_CARET:
            return s.caret;
        case TVGN_DROPHILITE:
            return s.dropHighlight;
        case TVGN_FIRSTVISIBLE:
            ensureRows(s);
            clampTop(window, s);
            return s.topRow < static_cast<int32_t>(s.rows.size()) ? s.rows[static_cast<size_t>(s.topRow)] : 0;
        case TVGN_LASTVISIBLE:
            ensureRows(s);
            // The last row of the expanded items, even when it is scrolled out of the view.
            return s.rows.empty() ? 0 : s.rows.back();
        case TVGN_NEXTVISIBLE:
        case TVGN_PREVIOUSVISIBLE: {
            const int32_t row = node != nullptr ? rowOf(s, idOf(from)) : -1;
            if (row < 0) {
                return 0;
            }
            // Neighbours in the row list, whether or not they are scrolled into view: after row 4
            // comes row 5, or 0 at the end.
            const int32_t other = row + (relation == TVGN_NEXTVISIBLE ? 1 : -1);
            return other >= 0 && other < static_cast<int32_t>(s.rows.size())
                       ? s.rows[static_cast<size_t>(other)]
                       : 0;
        }
        default:
            return 0;
    }
}

LResult getItem(WindowHandle window, TreeItem* item) {
    TreeState& s = stateOf(window);
    if (item == nullptr || find(s, item->item) == nullptr) {
        return 0;
    }
    const Id id = idOf(item->item);
    if ((item->mask & TVIF_TEXT) != 0 && item->text != nullptr && item->textMax > 0) {
        const std::u16string text = textOf(window, s, id);
        // Leaves room for the terminator: a textMax of 10 takes up to 9 characters.
        const size_t count = std::min(text.size(), static_cast<size_t>(item->textMax - 1));
        text.copy(item->text, count);
        item->text[count] = 0;
    }
    // Fetching the text may have called the parent, so the window and the item are checked again
    // before the other fields are read.
    if (!isWindow(window) || find(stateOf(window), id) == nullptr) {
        return 0;
    }
    const Node& node = at(stateOf(window), id);
    if ((item->mask & TVIF_IMAGE) != 0) {
        item->image = node.image;
    }
    if ((item->mask & TVIF_SELECTEDIMAGE) != 0) {
        item->selectedImage = node.selectedImage;
    }
    if ((item->mask & TVIF_PARAM) != 0) {
        item->param = node.param;
    }
    if ((item->mask & TVIF_STATE) != 0) {
        // A state mask of 0 is taken as a request for the low 16 bits rather than for none.
        item->state = node.state & (item->stateMask != 0 ? item->stateMask : 0xFFFFu);
    }
    if ((item->mask & TVIF_CHILDREN) != 0) {
        // Without a given count the answer is 1 or 0 from the actual children, not their number.
        item->children = node.children == kChildrenUnset ? (node.firstChild != 0 ? 1 : 0) : node.children;
    }
    return 1;
}

// Changes the fields named in the mask and leaves the others. 0 when the item is null or unknown.
LResult setItem(WindowHandle window, const TreeItem* item) {
    TreeState& s = stateOf(window);
    Node* node = item != nullptr ? find(s, item->item) : nullptr;
    if (node == nullptr) {
        return 0;
    }
    if ((item->mask & TVIF_TEXT) != 0) {
        node->textCallback = item->text == LPSTR_TEXTCALLBACKW;
        node->text =
            item->text != nullptr && !node->textCallback ? std::u16string(item->text) : std::u16string();
    }
    if ((item->mask & TVIF_IMAGE) != 0) {
        node->image = item->image;
    }
    if ((item->mask & TVIF_SELECTEDIMAGE) != 0) {
        node->selectedImage = item->selectedImage;
    }
    if ((item->mask & TVIF_PARAM) != 0) {
        node->param = item->param;
    }
    if ((item->mask & TVIF_STATE) != 0) {
        const uint32_t before = node->state;
        // Old bits survive outside the mask and new ones come from inside it: state 6 with mask 4
        // and new state 0 becomes 2.
        node->state = (node->state & ~item->stateMask) | (item->state & item->stateMask);
        // Only a changed expanded bit alters which rows exist, so other state changes don't cost a
        // rebuild.
        if (((before ^ node->state) & TVIS_EXPANDED) != 0) {
            s.rowsDirty = true;
        }
    }
    if ((item->mask & TVIF_CHILDREN) != 0) {
        node->children = item->children;
    }
    return 1;
}

void toggleCheck(TreeState& s, Id id) {
    if (Node* node = find(s, id)) {
        const uint32_t index = stateImageIndex(node->state);
        if (index == 1 || index == 2) {
            // 3 - index swaps the two boxes, 1 to 2 and 2 to 1. Other state images are the
            // program's own and are left alone.
            node->state = (node->state & ~TVIS_STATEIMAGEMASK) | indexToStateImageMask(3 - index);
        }
    }
}

// ---- label editing ----

LResult labelEditProcedure(WindowHandle edit, uint32_t message, WParam wParam, LParam lParam) {
    // Fetched before anything else, because ending the edit destroys this window.
    const WindowHandle tree = getParent(edit);
    switch (message) {
        case WM_GETDLGCODE:
            // Asks for all keys, so that a dialog doesn't take Enter and Escape for its buttons.
            return DLGC_WANTALLKEYS | editProcedure(edit, message, wParam, lParam);
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                endEdit(tree, wParam == VK_ESCAPE);
                return 0;
            }
            break;
        case WM_CHAR:
            // The characters of the same two keys are swallowed as well, so they don't reach the
            // text.
            if (wParam == u'\r' || wParam == 0x1B) {
                return 0;
            }
            break;
        case WM_KILLFOCUS: {
            // The edit deals with the message first, since endEdit below destroys it. A loss of
            // focus keeps the typed text if the parent agrees, unlike Escape.
            const LResult result = editProcedure(edit, message, wParam, lParam);
            // False once endEdit has let go of the edit, so the focus change it causes itself does
            // nothing here.
            if (tree != nullptr && stateOf(tree).edit == edit) {
                endEdit(tree, false);
            }
            return result;
        }
        default:
            break;
    }
    return editProcedure(edit, message, wParam, lParam);
}

// Opens an edit control over an item's label and returns it, or null when the selection or the
// edit is refused or the item goes away. An edit still open is ended first and its text offered to
// the parent.
WindowHandle beginEdit(WindowHandle window, Id id) {
    if (stateOf(window).edit != nullptr) {
        endEdit(window, false);
    }
    if (!isWindow(window) || find(stateOf(window), id) == nullptr) {
        return nullptr;
    }
    // The item has to be selected to be edited. The handlers called by the selection may delete
    // it, so it is looked up again even after success.
    if (!selectCaret(window, id, TVC_UNKNOWN) || !isWindow(window) || find(stateOf(window), id) == nullptr) {
        return nullptr;
    }
    ensureVisible(window, id);
    std::u16string text = textOf(window, stateOf(window), id);
    // The edit exists while the parent is asked, so that it can fill and
    // limit it (TVM_GETEDITCONTROL); a refusal takes it away unseen.
    TreeState& s = stateOf(window);
    const int32_t row = rowOf(s, id);
    // Used when the item has no row because a branch above it stayed closed; the width is then
    // raised to that of the client area.
    Rect label{0, 0, 0, s.itemHeight};
    if (row >= 0) {
        label = layoutOf(window, s, id, row).label;
    }
    const Rect client = clientOf(window);
    // The edit reaches at least to the right edge, leaving room to type: with a client width of
    // 200 and a label from 50 to 110 it is 150 wide, not 60.
    const int32_t width = std::max(label.width(), client.right - label.left);
    const WindowHandle edit =
        createWindow(0, u"Edit", text, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, label.left, label.top,
                     std::max(width, 1), label.height(), window, kEditId);
    if (edit == nullptr) {
        return nullptr;
    }
    // From here messages go through labelEditProcedure, which passes the ones it doesn't handle on
    // to editProcedure.
    setWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&labelEditProcedure));
    TreeState& editing = stateOf(window);
    editing.edit = edit;
    editing.editItem = id;
    NotifyTreeDisplayInfo info;
    info.item = describe(editing, id);
    info.item.mask |= TVIF_TEXT;
    info.item.text = text.data();
    info.item.textMax = static_cast<int32_t>(text.size());
    const bool refused = notifyParent(window, TVN_BEGINLABELEDITW, info.header) != 0;
    if (!isWindow(window)) {
        return nullptr;
    }
    if (refused || find(stateOf(window), id) == nullptr || !isWindow(edit)) {
        TreeState& after = stateOf(window);
        // The state forgets the edit before the window is destroyed, so messages sent during the
        // destruction don't find an edit to end.
        after.edit = nullptr;
        after.editItem = 0;
        destroyWindow(edit);
        return nullptr;
    }
    showWindow(edit, SW_SHOW);
    // Selects the whole text, so that typing replaces it.
    sendMessage(edit, EM_SETSEL, 0, -1);
    setFocus(edit);
    // Handlers that run on the focus change may already have ended the edit, so its handle is
    // checked before it is returned.
    return isWindow(edit) ? edit : nullptr;
}

// Ends the label edit: the parent hears TVN_ENDLABELEDIT with the typed text
// (none when cancelled) and keeps it by answering non-zero.
bool endEdit(WindowHandle window, bool cancel) {
    TreeState& s = stateOf(window);
    // False without an edit, and also when a handler of the same ending calls in again, for
    // instance because a message box it shows takes the focus.
    if (s.edit == nullptr || s.endingEdit) {
        return false;
    }
    s.endingEdit = true;
    const WindowHandle edit = s.edit;
    const Id id = s.editItem;
    // Read before the parent is told, as the handler might destroy the window.
    std::u16string text = getWindowText(edit);
    NotifyTreeDisplayInfo info;
    info.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    info.item.item = handleOf(id);
    info.item.param = find(s, id) != nullptr ? at(s, id).param : 0;
    // A null text is how the parent tells a cancelled edit from one that left the label empty.
    info.item.text = cancel ? nullptr : text.data();
    info.item.textMax = static_cast<int32_t>(text.size());
    const LResult keep = notifyParent(window, TVN_ENDLABELEDITW, info.header);
    if (!isWindow(window)) {
        return true;
    }
    TreeState& after = stateOf(window);
    if (!cancel && keep != 0) {
        if (Node* node = find(after, id)) {
            node->text = text;
            // A kept text replaces the callback, so from now on the parent is not asked for it.
            node->textCallback = false;
        }
    }
    after.edit = nullptr;
    after.editItem = 0;
    // The focus returns to the tree only if the edit still has it. When the edit ended because the
    // user went elsewhere, the focus stays there.
    if (getFocus() == edit) {
        setFocus(window);
    }
    destroyWindow(edit);
    if (isWindow(window)) {
        // Cleared last, after the focus change and the destruction, both of which can lead back to
        // endEdit.
        stateOf(window).endingEdit = false;
    }
    return true;
}

// ---- keys and the mouse ----

void keyDown(WindowHandle window, WParam key) {
    NotifyTreeKeyDown notify;
    notify.key = static_cast<uint16_t>(key);
    notifyParent(window, TVN_KEYDOWN, notify.header);
    if (!isWindow(window)) {
        return;
    }
    TreeState& s = stateOf(window);
    ensureRows(s);
    if (s.rows.empty()) {
        return;
    }
    // Without a selection the first row stands in, and the up and down keys select it instead of
    // moving from it.
    const Id current = s.caret != 0 ? s.caret : s.rows.front();
    const int32_t row = std::max(0, rowOf(s, current));
    const auto lastRow = static_cast<int32_t>(s.rows.size()) - 1;
    // One row less than fits, so a page step keeps one row in sight: with 10 rows shown it moves
    // by 9.
    const int32_t page = std::max(1, visibleCount(window, s) - 1);
    int32_t target = -1;
    switch (key) {
        case VK_UP:
            target = s.caret != 0 ? row - 1 : 0;
            break;
        case VK_DOWN:
            target = s.caret != 0 ? row + 1 : 0;
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = lastRow;
            break;
        case VK_PRIOR:
            target = std::max(0, row - page);
            break;
        case VK_NEXT:
            target = std::min(lastRow, row + page);
            break;
        case VK_LEFT: {
            const Node& node = at(s, current);
            // Left first closes an open branch; on a closed item or one without children it goes
            // to the parent. Right mirrors this: it opens a closed branch and otherwise goes to
            // the first child.
            if ((node.state & TVIS_EXPANDED) != 0 && hasChildren(node)) {
                expandItem(window, current, TVE_COLLAPSE);
            } else if (node.parent != 0) {
                selectCaret(window, node.parent, TVC_BYKEYBOARD);
            }
            return;
        }
        case VK_RIGHT: {
            const Node& node = at(s, current);
            if ((node.state & TVIS_EXPANDED) == 0 && hasChildren(node)) {
                expandItem(window, current, TVE_EXPAND);
            } else if (node.firstChild != 0) {
                selectCaret(window, node.firstChild, TVC_BYKEYBOARD);
            }
            return;
        }
        case VK_ADD:
            expandItem(window, current, TVE_EXPAND);
            return;
        case VK_SUBTRACT:
            expandItem(window, current, TVE_COLLAPSE);
            return;
        case VK_SPACE:
            if ((styleOf(window) & TVS_CHECKBOXES) != 0 && s.caret != 0) {
                toggleCheck(s, s.caret);
            }
            return;
        default:
            return;
    }
    // Up on the first row gives -1 and Down on the last gives lastRow + 1; both leave the
    // selection where it is.
    if (target >= 0 && target <= lastRow) {
        selectCaret(window, s.rows[static_cast<size_t>(target)], TVC_BYKEYBOARD);
    }
}

void buttonDown(WindowHandle window, Point point, bool left) {
    if (getFocus() != window) {
        // Taking the focus ends an open label edit and notifies the parent, so the state is
        // fetched after it.
        setFocus(window);
        if (!isWindow(window)) {
            return;
        }
    }
    TreeState& s = stateOf(window);
    uint32_t flags = 0;
    const Id id = idOf(hitTest(window, s, point, flags));
    s.pressed = left;
    s.rightPressed = !left;
    s.dragStarted = false;
    s.pressPoint = point;
    // Remembered for both buttons, as a drag can start with either; mouseMoved starts none while
    // this is 0.
    s.pressItem = (flags & TVHT_ONITEM) != 0 ? id : 0;
    // A right press doesn't move the selection; it leads to a click or a drag once the button is
    // released or moved.
    if (!left) {
        return;
    }
    if (flags == TVHT_ONITEMBUTTON) {
        // The press is used up here, so releasing the button doesn't send a click as well.
        s.pressed = false;
        expandItem(window, id, TVE_TOGGLE);
        return;
    }
    if (flags == TVHT_ONITEMSTATEICON && (styleOf(window) & TVS_CHECKBOXES) != 0) {
        s.pressed = false;
        NotifyHeader header;
        // The click on a check box is reported on the press, and a non-zero answer keeps the box
        // as it was.
        if (notifyParent(window, NM_CLICK, header) == 0 && isWindow(window)) {
            toggleCheck(stateOf(window), id);
        }
        return;
    }
    // With full row selection a press beside the label or in the indent selects too.
    const bool fullRow = (styleOf(window) & TVS_FULLROWSELECT) != 0 && id != 0;
    if ((flags & TVHT_ONITEM) != 0 || fullRow) {
        selectCaret(window, id, TVC_BYMOUSE);
    }
}

void mouseMoved(WindowHandle window, Point point) {
    TreeState& s = stateOf(window);
    if ((!s.pressed && !s.rightPressed) || s.dragStarted || s.pressItem == 0) {
        return;
    }
    // Small movements still count as a click. With a drag width and height of 4, moving 4 pixels
    // doesn't start a drag and 5 in either direction does.
    if (std::abs(point.x - s.pressPoint.x) <= getSystemMetrics(SM_CXDRAG) &&
        std::abs(point.y - s.pressPoint.y) <= getSystemMetrics(SM_CYDRAG)) {
        return;
    }
    // Set even when the style forbids dragging: the movement then sends no drag notification, but
    // the release is no longer a click.
    s.dragStarted = true;
    if ((styleOf(window) & TVS_DISABLEDRAGDROP) == 0) {
        // Reports the point of the press rather than the current one, so the parent knows where on
        // the item the drag began.
        notifyTree(window, s.pressed ? TVN_BEGINDRAGW : TVN_BEGINRDRAGW, 0, 0, s.pressItem, s.pressPoint);
    }
}

// ---- painting ----

uint32_t colorOr(uint32_t color, int systemColor) {
    // Both special values mean that no colour was chosen, and the system colour takes their place.
    return color == CLR_NONE || color == CLR_DEFAULT ? getSysColor(systemColor) : color;
}

// The window's drawing context for one paint, given back at the end.
class PaintContext {
public:
    explicit PaintContext(WindowHandle window) : window_(window), dc_(getDC(window)) {}
    ~PaintContext() {
        if (dc_ != nullptr) {
            releaseDC(window_, dc_);
        }
    }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    DeviceContextHandle dc() const { return dc_; }

private:
    WindowHandle window_;
    DeviceContextHandle dc_;
};

// Draws no pixels itself: it works out text, colours and font for each row shown, lets the parent
// adjust them by custom draw, and stores the list for paintTreeView. The answer to the first stage
// decides which later stages are sent.
void paint(WindowHandle window) {
    const PaintContext context(window);
    const DeviceContextHandle dc = context.dc();
    const GdiObjectHandle treeFont = getStockObject(DEFAULT_GUI_FONT);
    NotifyTreeCustomDraw draw;
    draw.customDraw.drawStage = CDDS_PREPAINT;
    draw.customDraw.hdc = dc;
    draw.customDraw.rect = clientOf(window);
    const LResult wanted = notifyParent(window, NM_CUSTOMDRAW, draw.customDraw.header);
    if (!isWindow(window)) {
        return;
    }
    std::vector<TreeItemPaint> painted;
    const bool focused = getFocus() == window;
    const bool showAlways = (styleOf(window) & TVS_SHOWSELALWAYS) != 0;
    TreeState& s = stateOf(window);
    ensureRows(s);
    clampTop(window, s);
    // One row more than fits whole, for the one cut off at the bottom: with topRow 2, 5 whole rows
    // and enough items, rows 2 to 7 are taken.
    const int32_t end = std::min(static_cast<int32_t>(s.rows.size()), s.topRow + visibleCount(window, s) + 1);
    // Ids are copied, because handlers called in the loop may change the row list. The max keeps
    // the range from running backwards.
    std::vector<Id> shown(s.rows.begin() + s.topRow, s.rows.begin() + std::max(s.topRow, end));
    for (Id id : shown) {
        if (!isWindow(window)) {
            return;
        }
        TreeState& current = stateOf(window);
        Node* node = find(current, id);
        const int32_t row = rowOf(current, id);
        // An item deleted or hidden by a handler since the copy was made is left out.
        if (node == nullptr || row < 0) {
            continue;
        }
        TreeItemPaint item;
        item.item = handleOf(id);
        item.text = textOf(window, current, id);
        const bool selected = (node->state & TVIS_SELECTED) != 0;
        const bool highlighted = (node->state & TVIS_DROPHILITED) != 0;
        item.itemState = (selected ? CDIS_SELECTED : 0u) | (id == current.caret && focused ? CDIS_FOCUS : 0u);
        item.textColor = colorOr(current.textColor, COLOR_WINDOWTEXT);
        item.backgroundColor = colorOr(current.backgroundColor, COLOR_WINDOW);
        // The drop highlight looks like a focused selection and goes first. A selection without
        // the focus gets the button colours, and only with the style that always shows it;
        // otherwise it looks like an ordinary item.
        if (highlighted || (selected && focused)) {
            item.textColor = getSysColor(COLOR_HIGHLIGHTTEXT);
            item.backgroundColor = getSysColor(COLOR_HIGHLIGHT);
        } else if (selected && showAlways) {
            item.textColor = getSysColor(COLOR_BTNTEXT);
            item.backgroundColor = getSysColor(COLOR_BTNFACE);
        }
        // Items are offered to the parent one by one only if it asked for that in the first stage.
        if ((wanted & CDRF_NOTIFYITEMDRAW) != 0) {
            NotifyTreeCustomDraw itemDraw;
            itemDraw.customDraw.drawStage = CDDS_ITEMPREPAINT;
            itemDraw.customDraw.rect = {0, (row - current.topRow) * current.itemHeight,
                                        clientOf(window).right,
                                        (row - current.topRow + 1) * current.itemHeight};
            itemDraw.customDraw.itemSpec = id;
            itemDraw.customDraw.itemState = item.itemState;
            itemDraw.customDraw.itemParam = node->param;
            itemDraw.textColor = item.textColor;
            itemDraw.textBackgroundColor = item.backgroundColor;
            itemDraw.level = depthOf(current, id);
            itemDraw.customDraw.hdc = dc;
            // The context starts each item with the item's colours and the tree's font.
            const uint32_t presetText = item.textColor;
            const uint32_t presetBackground = item.backgroundColor;
            setTextColor(dc, presetText);
            setBkColor(dc, presetBackground);
            selectObject(dc, treeFont);
            const LResult answer = notifyParent(window, NM_CUSTOMDRAW, itemDraw.customDraw.header);
            // The parent may change the colours in the structure; what it leaves alone comes back
            // as preset.
            item.textColor = itemDraw.textColor;
            item.backgroundColor = itemDraw.textBackgroundColor;
            // An item drawn as selected shows the colours the parent left in the context.
            if (selected && getTextColor(dc) != presetText) {
                item.textColor = getTextColor(dc);
            }
            if (selected && getBkColor(dc) != presetBackground) {
                item.backgroundColor = getBkColor(dc);
            }
            // Selecting the tree's font returns the one that was selected before, so this line
            // both reads the parent's choice and restores the context for the next item.
            const GdiObjectHandle font = selectObject(dc, treeFont);
            if ((answer & CDRF_NEWFONT) != 0 && font != treeFont) {
                item.font = font;
            }
            // The item stays in the list, marked as drawn by the parent, so that positions in the
            // list still match the rows.
            item.skipped = (answer & CDRF_SKIPDEFAULT) != 0;
            if ((answer & CDRF_NOTIFYPOSTPAINT) != 0 && isWindow(window)) {
                itemDraw.customDraw.drawStage = CDDS_ITEMPOSTPAINT;
                notifyParent(window, NM_CUSTOMDRAW, itemDraw.customDraw.header);
            }
        }
        painted.push_back(std::move(item));
    }
    if (!isWindow(window)) {
        return;
    }
    if ((wanted & CDRF_NOTIFYPOSTPAINT) != 0) {
        draw.customDraw.drawStage = CDDS_POSTPAINT;
        notifyParent(window, NM_CUSTOMDRAW, draw.customDraw.header);
    }
    if (isWindow(window)) {
        // Stored only after the last notification, so the state holds a complete paint.
        stateOf(window).painted = std::move(painted);
    }
}

// Each case moves the position freely and the clamp at the end corrects it, so line and page steps
// need no range checks of their own.
void scroll(WindowHandle window, uint32_t message, WParam wParam) {
    TreeState& s = stateOf(window);
    const uint16_t code = loWord(wParam);
    if (message == WM_VSCROLL) {
        const int32_t page = std::max(1, visibleCount(window, s));
        switch (code) {
            case 0:  // SB_LINEUP
                --s.topRow;
                break;
            case 1:  // SB_LINEDOWN
                ++s.topRow;
                break;
            case 2:  // SB_PAGEUP
                s.topRow -= page;
                break;
            case 3:  // SB_PAGEDOWN
                s.topRow += page;
                break;
            case 4:  // SB_THUMBPOSITION
            case 5:  // SB_THUMBTRACK
                s.topRow = static_cast<int16_t>(hiWord(wParam));
                break;
            case 6:  // SB_TOP
                s.topRow = 0;
                break;
            case 7:  // SB_BOTTOM
                // Any value beyond the last page will do, as the clamp brings it back; half the
                // maximum leaves room for sums.
                s.topRow = INT32_MAX / 2;
                break;
            default:
                break;
        }
        clampTop(window, s);
        return;
    }
    // Horizontally up to the widest row.
    ensureRows(s);
    int32_t widest = 0;
    const int32_t saved = s.scrollX;
    // With the offset at 0 the layout gives positions from the tree's left edge, so the largest
    // label end is the full width. The real offset is put back after the loop.
    s.scrollX = 0;
    for (size_t row = 0; row < s.rows.size(); ++row) {
        widest = std::max(widest, layoutOf(window, s, s.rows[row], static_cast<int32_t>(row)).label.right);
    }
    s.scrollX = saved;
    const int32_t width = clientOf(window).width();
    switch (code) {
        case 0:
            s.scrollX -= kHorizontalLine;
            break;
        case 1:
            s.scrollX += kHorizontalLine;
            break;
        case 2:
            s.scrollX -= width;
            break;
        case 3:
            s.scrollX += width;
            break;
        case 4:
        case 5:
            s.scrollX = static_cast<int16_t>(hiWord(wParam));
            break;
        case 6:
            s.scrollX = 0;
            break;
        case 7:
            s.scrollX = widest;
            break;
        default:
            break;
    }
    // With the widest row at 300 and a client width of 200 the offset stays from 0 to 100; a tree
    // that fits cannot be scrolled.
    s.scrollX = std::clamp(s.scrollX, 0, std::max(0, widest - width));
}

}  // namespace

// Rows, page and position come from the current state, so the bars match what a paint would show
// now.
ScrollBars treeViewScrollBars(WindowHandle tree) { return barsOf(tree, stateOf(tree)); }

// Handles the tree's messages: input goes to the helpers above, and the TVM_* calls read or change
// the state. Pointers and handles arrive as numbers in wParam and lParam.
LResult treeViewProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_DESTROY:
            // The parent hears of every item going, as for a deletion.
            if (stateOf(window).edit != nullptr) {
                // Cancelled before the items go, so that an unfinished text is not stored in an
                // item about to be deleted.
                endEdit(window, true);
            }
            deleteAll(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_NCDESTROY:
            // Dropped at the very last message, after the deletions in WM_DESTROY have used the
            // state.
            dropControlState<TreeState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            NotifyHeader header;
            notifyParent(window, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, header);
            return 0;
        }
        case WM_KEYDOWN:
            keyDown(window, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            // A press on the scroll bar belongs to the bar and must not select the item row beside
            // it.
            if (pressScrollBars(window, barsOf(window, stateOf(window)), lParamToPoint(lParam),
                                stateOf(window).drag)) {
                return 0;
            }
            buttonDown(window, lParamToPoint(lParam), true);
            return 0;
        case WM_RBUTTONDOWN:
            buttonDown(window, lParamToPoint(lParam), false);
            return 0;
        case WM_MOUSEMOVE:
            if (followScrollDrag(window, barsOf(window, stateOf(window)), message, lParamToPoint(lParam),
                                 stateOf(window).drag)) {
                return 0;
            }
            mouseMoved(window, lParamToPoint(lParam));
            return 0;
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            followScrollDrag(window, barsOf(window, stateOf(window)), message, lParamToPoint(lParam),
                             stateOf(window).drag);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (message == WM_LBUTTONUP && followScrollDrag(window, barsOf(window, stateOf(window)), message,
                                                            lParamToPoint(lParam), stateOf(window).drag)) {
                return 0;
            }
            TreeState& s = stateOf(window);
            const bool left = message == WM_LBUTTONUP;
            // A click needs a press that was not used up by a button or check box and did not turn
            // into a drag.
            const bool clicked = (left ? s.pressed : s.rightPressed) && !s.dragStarted;
            s.pressed = false;
            s.rightPressed = false;
            if (!clicked) {
                return 0;
            }
            NotifyHeader header;
            const LResult handled = notifyParent(window, left ? NM_CLICK : NM_RCLICK, header);
            // A non-zero answer from the parent suppresses the context menu.
            if (!left && handled == 0 && isWindow(window)) {
                return defWindowProcedure(window, message, wParam, lParam);  // WM_CONTEXTMENU
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            if (pressScrollBars(window, barsOf(window, stateOf(window)), lParamToPoint(lParam),
                                stateOf(window).drag)) {
                return 0;
            }
            NotifyHeader header;
            if (notifyParent(window, NM_DBLCLK, header) != 0 || !isWindow(window)) {
                return 0;
            }
            uint32_t flags = 0;
            const Id id = idOf(hitTest(window, stateOf(window), lParamToPoint(lParam), flags));
            // A double click on the label or icon opens or closes the item, unless the parent
            // answered non-zero. On the button the first press has toggled it already.
            if ((flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON)) != 0) {
                expandItem(window, id, TVE_TOGGLE);
            }
            return 0;
        }
        case WM_VSCROLL:
        case WM_HSCROLL:
            scroll(window, message, wParam);
            return 0;
        case WM_MOUSEWHEEL: {
            TreeState& s = stateOf(window);
            s.topRow += wheelLines(wParam);
            clampTop(window, s);
            return 0;
        }
        case WM_SIZE:
            clampTop(window, stateOf(window));
            return 0;
        case WM_PAINT:
            paint(window);
            return 0;
        case TVM_INSERTITEMW: {
            const auto* request = reinterpret_cast<const TreeInsert*>(lParam);
            return request != nullptr ? static_cast<LResult>(insertItem(window, *request)) : 0;
        }
        case TVM_DELETEITEM: {
            const auto item = reinterpret_cast<TreeItemHandle>(lParam);
            // Null counts as the root here, so deleting a null handle empties the whole tree.
            return (isRootHandle(item) ? deleteAll(window) : deleteItem(window, idOf(item))) ? 1 : 0;
        }
        case TVM_EXPAND:
            return expandItem(window, idOf(reinterpret_cast<TreeItemHandle>(lParam)), wParam) ? 1 : 0;
        case TVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<Rect*>(lParam);
            if (rect == nullptr) {
                return 0;
            }
            TreeItemHandle item = nullptr;
            // The handle arrives in the first bytes of the rectangle that later takes the result,
            // so it has to be copied out before anything is written there.
            std::memcpy(&item, rect, sizeof item);
            TreeState& s = stateOf(window);
            const int32_t row = find(s, item) != nullptr ? rowOf(s, idOf(item)) : -1;
            if (row < 0) {
                return 0;
            }
            const RowLayout layout = layoutOf(window, s, idOf(item), row);
            *rect = wParam != 0 ? layout.label
                                : Rect{0, layout.top, clientOf(window).right, layout.top + s.itemHeight};
            return 1;
        }
        case TVM_GETCOUNT:
            return static_cast<LResult>(stateOf(window).count);
        case TVM_GETINDENT:
            return stateOf(window).indent;
        case TVM_SETINDENT:
            stateOf(window).indent = std::max(0, static_cast<int32_t>(wParam));
            return 0;
        case TVM_GETITEMHEIGHT:
            return stateOf(window).itemHeight;
        case TVM_SETITEMHEIGHT: {
            TreeState& s = stateOf(window);
            const int32_t previous = s.itemHeight;
            const auto wanted = static_cast<int32_t>(static_cast<intptr_t>(wParam));
            // -1 brings back the default height. Other values are raised to at least 1, as rows
            // are found by dividing by the height.
            s.itemHeight = wanted == -1 ? kTreeItemHeight : std::max(1, wanted);
            clampTop(window, s);
            return previous;
        }
        case TVM_GETIMAGELIST:
            return reinterpret_cast<LResult>(wParam == TVSIL_STATE ? stateOf(window).stateImages
                                                                   : stateOf(window).normalImages);
        case TVM_SETIMAGELIST: {
            ImageListHandle& slot =
                wParam == TVSIL_STATE ? stateOf(window).stateImages : stateOf(window).normalImages;
            // Stores the new list and returns the one it replaces, in a single step.
            return reinterpret_cast<LResult>(std::exchange(slot, reinterpret_cast<ImageListHandle>(lParam)));
        }
        case TVM_GETNEXTITEM:
            return static_cast<LResult>(
                nextItem(window, stateOf(window), wParam, reinterpret_cast<TreeItemHandle>(lParam)));
        case TVM_SELECTITEM: {
            const auto item = reinterpret_cast<TreeItemHandle>(lParam);
            TreeState& s = stateOf(window);
            // A null item is allowed and clears the selection or the highlight; an unknown one is
            // refused.
            if (item != nullptr && find(s, item) == nullptr) {
                return 0;
            }
            if (wParam == TVGN_CARET) {
                return selectCaret(window, idOf(item), TVC_UNKNOWN) ? 1 : 0;
            }
            if (wParam == TVGN_DROPHILITE) {
                // The old item loses its bit before the new one gets it, so one item at most is
                // highlighted through this message, and setting the same item again works.
                if (Node* old = find(s, s.dropHighlight)) {
                    old->state &= ~TVIS_DROPHILITED;
                }
                s.dropHighlight = idOf(item);
                if (Node* node = find(s, item)) {
                    node->state |= TVIS_DROPHILITED;
                }
                return 1;
            }
            if (wParam == TVGN_FIRSTVISIBLE && item != nullptr && ensureVisible(window, idOf(item))) {
                TreeState& after = stateOf(window);
                // The item becomes the first row where possible. With 10 rows and 4 shown, row 8
                // gives a first row of 6, and the item appears as the third.
                after.topRow = rowOf(after, idOf(item));
                clampTop(window, after);
                return 1;
            }
            return 0;
        }
        case TVM_GETITEMW:
            return getItem(window, reinterpret_cast<TreeItem*>(lParam));
        case TVM_SETITEMW:
            return setItem(window, reinterpret_cast<const TreeItem*>(lParam));
        case TVM_GETITEMSTATE: {
            Node* node = find(stateOf(window), reinterpret_cast<TreeItemHandle>(wParam));
            return node != nullptr ? static_cast<LResult>(node->state & static_cast<uint32_t>(lParam)) : 0;
        }
        case TVM_GETVISIBLECOUNT:
            return visibleCount(window, stateOf(window));
        case TVM_HITTEST: {
            auto* test = reinterpret_cast<TreeHitTest*>(lParam);
            if (test == nullptr) {
                return 0;
            }
            // The structure gets both the item and the hit part, and the item is also the result.
            test->item = hitTest(window, stateOf(window), test->point, test->flags);
            return reinterpret_cast<LResult>(test->item);
        }
        case TVM_ENSUREVISIBLE:
            return ensureVisible(window, idOf(reinterpret_cast<TreeItemHandle>(lParam))) ? 1 : 0;
        case TVM_EDITLABELW:
            return reinterpret_cast<LResult>(
                beginEdit(window, idOf(reinterpret_cast<TreeItemHandle>(lParam))));
        case TVM_GETEDITCONTROL:
            return reinterpret_cast<LResult>(stateOf(window).edit);
        case TVM_ENDEDITLABELNOW:
            return endEdit(window, wParam != 0) ? 1 : 0;
        case TVM_SETINSERTMARK: {
            TreeState& s = stateOf(window);
            const auto item = reinterpret_cast<TreeItemHandle>(lParam);
            // Null removes the mark; an unknown item leaves the old one in place.
            if (item != nullptr && find(s, item) == nullptr) {
                return 0;
            }
            s.insertMark = idOf(item);
            s.insertMarkAfter = wParam != 0;
            return 1;
        }
        case TVM_SETBKCOLOR:
            return static_cast<LResult>(
                std::exchange(stateOf(window).backgroundColor, static_cast<uint32_t>(lParam)));
        case TVM_SETTEXTCOLOR:
            return static_cast<LResult>(
                std::exchange(stateOf(window).textColor, static_cast<uint32_t>(lParam)));
        case TVM_GETBKCOLOR:
            // The signed step turns an unset colour, CLR_NONE, into -1 in the wider result.
            return static_cast<LResult>(static_cast<int32_t>(stateOf(window).backgroundColor));
        case TVM_GETTEXTCOLOR:
            return static_cast<LResult>(static_cast<int32_t>(stateOf(window).textColor));
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui::detail

namespace platform::ui {

// Inserts by message for code that holds a window handle and no CTreeCtrl. The copy gives the text
// the terminator that a string_view may lack.
TreeItemHandle insertTreeItem(WindowHandle tree, TreeItemHandle parent, TreeItemHandle insertAfter,
                              std::u16string_view text, LParam param) {
    std::u16string copy(text);
    TreeInsert request;
    request.parent = parent;
    request.insertAfter = insertAfter;
    request.item.mask = TVIF_TEXT | TVIF_PARAM;
    request.item.text = copy.data();
    request.item.param = param;
    return reinterpret_cast<TreeItemHandle>(
        sendMessage(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LParam>(&request)));
}

TreeItemHandle getNextTreeItem(WindowHandle tree, TreeItemHandle item, WParam relation) {
    return reinterpret_cast<TreeItemHandle>(
        sendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LParam>(item)));
}

std::u16string getTreeItemText(WindowHandle tree, TreeItemHandle item) {
    // Room for 1023 characters and the terminator. The resize below cuts the string at the
    // terminator, so that no zeros remain at its end.
    std::u16string text(1024, u'\0');
    TreeItem request;
    request.mask = TVIF_TEXT;
    request.item = item;
    request.text = text.data();
    request.textMax = static_cast<int32_t>(text.size());
    if (sendMessage(tree, TVM_GETITEMW, 0, reinterpret_cast<LParam>(&request)) == 0) {
        return {};
    }
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

bool getTreeItemRect(WindowHandle tree, TreeItemHandle item, bool textOnly, Rect& rect) {
    // A separate rectangle carries the handle in and the result out, so the caller's one is
    // unchanged on failure.
    Rect buffer;
    std::memcpy(static_cast<void*>(&buffer), &item, sizeof item);
    if (sendMessage(tree, TVM_GETITEMRECT, textOnly ? 1 : 0, reinterpret_cast<LParam>(&buffer)) == 0) {
        return false;
    }
    rect = buffer;
    return true;
}

bool getTreeItemIndent(WindowHandle tree, TreeItemHandle item, TreeItemIndent& indent) {
    // The class is checked first, because the state below is read as a TreeState and another
    // window has a different one.
    if (getClassName(tree) != WC_TREEVIEW) {
        return false;
    }
    auto& s = detail::controlState<detail::TreeState>(tree);
    const int32_t row = detail::find(s, item) != nullptr ? detail::rowOf(s, detail::idOf(item)) : -1;
    if (row < 0) {
        return false;
    }
    const detail::RowLayout layout = detail::layoutOf(tree, s, detail::idOf(item), row);
    // The leftmost part present marks where the item's own content begins: the state image, then
    // the icon, then the label.
    const int32_t left = layout.stateIcon.width() > 0 ? layout.stateIcon.left
                         : layout.icon.width() > 0    ? layout.icon.left
                                                      : layout.label.left;
    // One indent unit just left of the content, where the button and lines belong: content at 40
    // with an indent of 20 gives 20 to 40.
    indent.cell = {left - s.indent, layout.top, left, layout.top + s.itemHeight};
    indent.icon = layout.icon;
    indent.indent = s.indent;
    indent.hasChildren = detail::hasChildren(detail::at(s, detail::idOf(item)));
    indent.button = layout.button.width() > 0;
    return true;
}

// Null when no mark is set. `after` tells whether the mark lies behind the item, and it is left
// untouched for a window that is not a tree view.
TreeItemHandle getTreeInsertMark(WindowHandle tree, bool* after) {
    if (getClassName(tree) != WC_TREEVIEW) {
        return nullptr;
    }
    auto& state = detail::controlState<detail::TreeState>(tree);
    if (after != nullptr) {
        *after = state.insertMarkAfter;
    }
    return detail::handleOf(state.insertMark);
}

std::vector<TreeItemPaint> paintTreeView(WindowHandle tree) {
    if (getClassName(tree) != WC_TREEVIEW) {
        return {};
    }
    // The message is sent, not posted, so the list is up to date when it returns. A custom draw
    // handler may destroy the tree meanwhile, hence the check before the state is read.
    sendMessage(tree, WM_PAINT);
    return isWindow(tree) ? detail::controlState<detail::TreeState>(tree).painted
                          : std::vector<TreeItemPaint>{};
}

}  // namespace platform::ui
