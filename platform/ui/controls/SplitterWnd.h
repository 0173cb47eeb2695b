#pragma once
// CSplitterWnd: a static splitter that lays child panes out in rows and
// columns with bars between them; a bar dragged with the mouse changes the
// ideal size of the row or column before it. Panes are found by their
// identifiers, IdFromRowCol: AFX_IDW_PANE_FIRST + row * 16 + column.

#include <cstdint>
#include <vector>

#include "platform/ui/core/Wnd.h"

namespace platform::ui {

inline constexpr int32_t AFX_IDW_PANE_FIRST = 0xE900;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)

public:
    // Hit-test codes of the bars: a row bar, a column bar, their crossing.
    static constexpr int32_t kNoHit = 0;
    static constexpr int32_t kVSplitterBox = 1;
    static constexpr int32_t kHSplitterBox = 2;
    static constexpr int32_t kBothSplitterBox = 3;
    static constexpr int32_t kVSplitterBar1 = 101;
    static constexpr int32_t kHSplitterBar1 = 201;
    static constexpr int32_t kSplitterIntersection1 = 301;
    static constexpr int32_t kSplitterIntersection225 = 525;
    static constexpr int32_t kBarSize = 6;

    struct CRowColInfo {
        int32_t minSize = 0;
        int32_t idealSize = 0;
        int32_t currentSize = 0;
    };

    CSplitterWnd() = default;

    // Rows and columns of panes the caller then creates as children with
    // the identifiers IdFromRowCol gives.
    bool CreateStatic(CWnd* parent, int32_t rows, int32_t columns, uint32_t style = WS_CHILD | WS_VISIBLE,
                      int32_t id = AFX_IDW_PANE_FIRST);
    int32_t GetRowCount() const { return rows_; }
    int32_t GetColumnCount() const { return columns_; }
    int32_t IdFromRowCol(int32_t row, int32_t column) const;
    // Null when no child has the pane's identifier.
    CWnd* GetPane(int32_t row, int32_t column) const;
    // Whether the window is one of the panes, with its place.
    bool IsChildPane(CWnd* window, int32_t* row, int32_t* column) const;
    void SetColumnInfo(int32_t column, int32_t ideal, int32_t minimum);
    void GetColumnInfo(int32_t column, int32_t& current, int32_t& minimum) const;
    void SetRowInfo(int32_t row, int32_t ideal, int32_t minimum);
    void GetRowInfo(int32_t row, int32_t& current, int32_t& minimum) const;
    const CRowColInfo& columnInfo(int32_t column) const { return columnInfo_[static_cast<size_t>(column)]; }
    // Places the panes: each row and column at its ideal size, the last ones
    // taking what is left, bars between.
    virtual void RecalcLayout();
    // The pane that has the keyboard focus, or null.
    virtual CWnd* GetActivePane(int32_t* row = nullptr, int32_t* column = nullptr);
    virtual void SetActivePane(int32_t row, int32_t column, CWnd* pane = nullptr);
    // The bar (or crossing) under a client point, kNoHit for none.
    int32_t HitTest(Point point) const;
    virtual void StartTracking(int32_t hit);
    bool IsTracking() const { return tracking_; }

protected:
    LResult WindowProc(uint32_t message, WParam wParam, LParam lParam) override;
    // Moves the tracked bar(s) to the point and ends the drag there.
    void StopTracking(Point point, bool accept);

    int32_t rows_ = 0;
    int32_t columns_ = 0;
    int32_t maxRows_ = 0;
    int32_t maxColumns_ = 0;
    std::vector<CRowColInfo> rowInfo_;
    std::vector<CRowColInfo> columnInfo_;
    bool tracking_ = false;
    bool tracking2_ = false;
    int32_t trackHit_ = kNoHit;
    int32_t trackHit2_ = kNoHit;
    Rect limit_;
    Rect tracker_;
    Rect tracker2_;

private:
    Rect barRect(bool columnBar, int32_t index) const;
};

}  // namespace platform::ui
