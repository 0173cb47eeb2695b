#pragma once
// CListCtrl: a window object over the list view (ListView.h), made with
// Create or bound to a template's control by subclassing. Items are indices;
// the calls are the view's messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Wnd.h"

namespace platform::ui {

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)

public:
    CListCtrl() = default;

    using CWnd::Create;
    bool Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id);

    // The index the item or column got, or -1.
    int32_t InsertItem(const ListItem& item);
    int32_t InsertItem(int32_t index, std::u16string_view text);
    int32_t InsertItem(int32_t index, std::u16string_view text, int32_t image);
    int32_t InsertColumn(int32_t index, std::u16string_view heading, int32_t format = LVCFMT_LEFT,
                         int32_t width = -1, int32_t subItem = -1);
    bool DeleteItem(int32_t index);
    bool DeleteAllItems();
    bool DeleteColumn(int32_t column);
    int32_t GetItemCount() const;

    bool GetItem(ListItem& item) const;
    bool SetItem(const ListItem& item);
    // The text as shown; empty for a cell that is not there.
    std::u16string GetItemText(int32_t index, int32_t subItem) const;
    bool SetItemText(int32_t index, int32_t subItem, std::u16string_view text);
    uintptr_t GetItemData(int32_t index) const;
    bool SetItemData(int32_t index, uintptr_t data);
    uint32_t GetItemState(int32_t index, uint32_t mask) const;
    // Index -1 changes every item.
    bool SetItemState(int32_t index, uint32_t state, uint32_t mask);
    // With check boxes: the state image 2 is checked, 1 unchecked.
    bool GetCheck(int32_t index) const;
    bool SetCheck(int32_t index, bool check = true);

    // The next item after `start` (-1: from the first) with the LVNI_* states, or -1.
    int32_t GetNextItem(int32_t start, uint32_t flags) const;
    uint32_t GetSelectedCount() const;
    int32_t GetSelectionMark() const;
    int32_t SetSelectionMark(int32_t index);
    // The first item found from `start` + 1 (-1: from the first), or -1.
    int32_t FindItem(const ListFindInfo& info, int32_t start = -1) const;

    // LVS_EX_* styles; answers the old ones.
    uint32_t SetExtendedStyle(uint32_t styles);
    uint32_t GetExtendedStyle() const;
    int32_t GetColumnWidth(int32_t column) const;
    bool SetColumnWidth(int32_t column, int32_t width);
    bool GetColumn(int32_t column, ListColumn& info) const;
    bool SetColumn(int32_t column, const ListColumn& info);

    // The item under a client point, or -1; `flags` gets the LVHT_* part.
    int32_t HitTest(Point point, uint32_t* flags = nullptr) const;
    int32_t HitTest(ListHitTest& test) const;
    int32_t SubItemHitTest(ListHitTest& test) const;
    // The part is one of LVIR_*.
    bool GetItemRect(int32_t index, Rect& rect, int32_t part) const;
    bool GetSubItemRect(int32_t index, int32_t subItem, int32_t part, Rect& rect) const;
    bool EnsureVisible(int32_t index, bool partialOk);
    int32_t GetTopIndex() const;
    int32_t GetCountPerPage() const;

    // Orders the items by their data with the comparison.
    bool SortItems(ListCompare compare, uintptr_t data);
    // The list used before, or null.
    ImageListHandle SetImageList(ImageListHandle list, WParam which);
    ImageListHandle GetImageList(WParam which) const;
    uint32_t GetBkColor() const;
    bool SetBkColor(uint32_t color);
    uint32_t GetTextColor() const;
    bool SetTextColor(uint32_t color);
    uint32_t GetTextBkColor() const;
    bool SetTextBkColor(uint32_t color);
};

}  // namespace platform::ui
