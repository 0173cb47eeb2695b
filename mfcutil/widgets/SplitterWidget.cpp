/*
 * Takes a column out of a splitter and puts it back by renumbering pane identifiers and changing
 * the column count, without destroying a window. hiddenColumn_ links the two operations and is -1
 * while all columns show. The dialog variant ties the active pane to the keyboard focus and routes
 * unhandled messages to its parent.
 */
#include "mfcutil/widgets/SplitterWidget.h"

#include "base/Exception.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;
using platform::ui::CSplitterWnd;

IMPLEMENT_DYNAMIC(SplitterWidget, CSplitterWnd)
IMPLEMENT_DYNAMIC(DialogSplitterWidget, SplitterWidget)

namespace {

ui::CWnd* requirePane(ui::WindowHandle window) {
    if (window == nullptr) {
        QOR_THROW(NullPointerException());
    }
    return ui::CWnd::FromHandle(window);
}

void setId(ui::CWnd* pane, int32_t id) { ui::setWindowLongPtr(pane->m_hWnd, ui::GWLP_ID, id); }

}  // namespace

void SplitterWidget::hideColumn(int32_t column) {
    if (column == hiddenColumn_) {
        return;
    }
    if (hiddenColumn_ >= 0) {
        showColumn();
    }
    hiddenColumn_ = column;
    int32_t activeRow = 0;
    int32_t activeColumn = 0;
    // Activation moves on while the identifiers still match the old columns; hiding the last
    // column wraps round to column 0.
    if (GetActivePane(&activeRow, &activeColumn) != nullptr && activeColumn == column) {
        const int32_t next = column + 1 < columns_ ? column + 1 : 0;
        SetActivePane(activeRow, next);
    }
    for (int32_t row = 0; row < rows_; ++row) {
        ui::CWnd* pane = requirePane(ui::getDlgItem(m_hWnd, IdFromRowCol(row, column)));
        pane->ShowWindow(ui::SW_HIDE);
        // The hidden pane first takes the free number past the last column, then the panes to its
        // right each move down by one. Hiding column 1 of 3 gives it number 3, and column 2
        // becomes 1.
        setId(pane, ui::AFX_IDW_PANE_FIRST + row * 16 + columns_);
        for (int32_t right = column + 1; right < columns_; ++right) {
            setId(requirePane(ui::getDlgItem(m_hWnd, IdFromRowCol(row, right))),
                  IdFromRowCol(row, right - 1));
        }
    }
    --columns_;
    // The slot just past the visible columns keeps the hidden width until showColumn reads it.
    columnInfo_[static_cast<size_t>(columns_)].currentSize =
        columnInfo_[static_cast<size_t>(column)].currentSize;
    RecalcLayout();
}

void SplitterWidget::showColumn() {
    if (hiddenColumn_ < 0) {
        return;
    }
    // Must be read before columns_ grows, as it is the slot hideColumn filled.
    const int32_t width = columnInfo_[static_cast<size_t>(columns_)].currentSize;
    ++columns_;
    for (int32_t row = 0; row < rows_; ++row) {
        ui::CWnd* shown = requirePane(ui::getDlgItem(m_hWnd, ui::AFX_IDW_PANE_FIRST + row * 16 + columns_));
        shown->ShowWindow(ui::SW_SHOWNA);
        // Runs from right to left, so each pane moves into a number that has just been freed and
        // no two panes share one.
        for (int32_t left = columns_ - 2; left >= hiddenColumn_; --left) {
            setId(requirePane(ui::getDlgItem(m_hWnd, IdFromRowCol(row, left))), IdFromRowCol(row, left + 1));
        }
        setId(shown, IdFromRowCol(row, hiddenColumn_));
    }
    for (int32_t column = columns_ - 1; column > hiddenColumn_; --column) {
        columnInfo_[static_cast<size_t>(column)].idealSize =
            columnInfo_[static_cast<size_t>(column - 1)].currentSize;
    }
    columnInfo_[static_cast<size_t>(hiddenColumn_)].idealSize = width;
    RecalcLayout();
    hiddenColumn_ = -1;
}

ui::CWnd* DialogSplitterWidget::GetActivePane(int32_t* row, int32_t* column) {
    ui::CWnd* focus = ui::CWnd::GetFocus();
    return IsChildPane(focus, row, column) ? focus : nullptr;
}

void DialogSplitterWidget::SetActivePane(int32_t row, int32_t column, ui::CWnd* pane) {
    if (pane == nullptr) {
        pane = GetPane(row, column);
    }
    if (pane != nullptr) {
        pane->SetFocus();
    }
}

bool DialogSplitterWidget::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    if (SplitterWidget::OnCommand(wParam, lParam)) {
        return true;
    }
    ui::CWnd* parent = GetParent();
    return parent != nullptr && parent->SendMessage(ui::WM_COMMAND, wParam, lParam) != 0;
}

// The parent's answer travels in *result, so this reports the message as handled even when that
// answer is 0.
bool DialogSplitterWidget::OnNotify(ui::WParam wParam, ui::LParam lParam, ui::LResult* result) {
    if (SplitterWidget::OnNotify(wParam, lParam, result)) {
        return true;
    }
    ui::CWnd* parent = GetParent();
    *result = parent != nullptr ? parent->SendMessage(ui::WM_NOTIFY, wParam, lParam) : 0;
    return true;
}

}  // namespace mfcutil::widgets
