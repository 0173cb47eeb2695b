#pragma once
// CTabCtrl: a window object over the tab control (TabControl.h), made with
// Create or bound to a template's control by subclassing.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Wnd.h"

namespace platform::ui {

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)

public:
    CTabCtrl() = default;

    using CWnd::Create;
    bool Create(uint32_t style, const Rect& rect, CWnd* parent, int32_t id);

    // The index the tab got, or -1.
    int32_t InsertItem(int32_t index, std::u16string_view text);
    int32_t InsertItem(int32_t index, const TabItem& item);
    bool GetItem(int32_t index, TabItem& item) const;
    bool SetItem(int32_t index, const TabItem& item);
    // The tab's text; empty for an index outside the tabs.
    std::u16string GetItemText(int32_t index) const;
    bool DeleteItem(int32_t index);
    bool DeleteAllItems();
    int32_t GetItemCount() const;
    int32_t GetCurSel() const;
    // The tab selected before, or -1; the parent is not told.
    int32_t SetCurSel(int32_t index);
    bool GetItemRect(int32_t index, Rect& rect) const;
    // The tab under a client point, or -1.
    int32_t HitTest(TabHitTest& test) const;
    // Display area from window rectangle (larger false) or back.
    void AdjustRect(bool larger, Rect& rect) const;
    CWnd* GetToolTips() const;
    void SetToolTips(CWnd* toolTips);
};

}  // namespace platform::ui
