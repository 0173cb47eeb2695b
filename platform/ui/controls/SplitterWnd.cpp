/*
 * Lays child windows out in a grid with bars of fixed thickness between them, and lets the mouse
 * move those bars. Callers and finished drags set ideal sizes; RecalcLayout turns them into
 * current sizes and moves the panes. Bar rectangles and hit tests are computed from the current
 * sizes, so they match the screen only after a layout. A press goes through HitTest to
 * StartTracking, which captures the mouse, and the release goes to StopTracking, which stores the
 * new ideal size and lays out again. CreateStatic has to come first, because it sizes the row and
 * column records everything else indexes.
 */
#include "platform/ui/controls/SplitterWnd.h"

#include <algorithm>

#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Paint.h"

namespace platform::ui {

namespace {

constexpr char16_t kSplitterClass[] = u"QorSplitter";

// Right and bottom edges are excluded, so rectangles that touch share no point.
bool contains(const Rect& rect, Point point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

bool CSplitterWnd::CreateStatic(CWnd* parent, int32_t rows, int32_t columns, uint32_t style, int32_t id) {
    // Sixteen is the limit because identifiers give each row 16 values; a 17th column would share
    // its identifier with the next row's first pane.
    if (parent == nullptr || rows < 1 || columns < 1 || rows > 16 || columns > 16) {
        return false;
    }
    if (!isClassRegistered(kSplitterClass)) {
        registerClass(kSplitterClass, defWindowProcedure, CS_DBLCLKS);
    }
    // The records are sized before the window is created, since a WM_SIZE arriving during creation
    // makes RecalcLayout index them.
    rows_ = maxRows_ = rows;
    columns_ = maxColumns_ = columns;
    rowInfo_.assign(static_cast<size_t>(rows), {});
    columnInfo_.assign(static_cast<size_t>(columns), {});
    Rect area;
    getClientRect(parent->m_hWnd, area);
    return CreateEx(0, kSplitterClass, u"", style | WS_CHILD | WS_CLIPCHILDREN, area, parent, id);
}

// Row 1, column 2 gives 0xE900 + 18 = 0xE912. IsChildPane undoes this, so the two must change
// together.
int32_t CSplitterWnd::IdFromRowCol(int32_t row, int32_t column) const {
    return AFX_IDW_PANE_FIRST + row * 16 + column;
}

// Looks the child up on every call and caches nothing, so a pane created or replaced later is
// found by the next layout.
CWnd* CSplitterWnd::GetPane(int32_t row, int32_t column) const {
    const WindowHandle pane = getDlgItem(m_hWnd, IdFromRowCol(row, column));
    return pane != nullptr ? CWnd::FromHandle(pane) : nullptr;
}

// Accepts direct children only; a control nested inside a pane is refused. The outputs are
// optional and are written only on success.
bool CSplitterWnd::IsChildPane(CWnd* window, int32_t* row, int32_t* column) const {
    if (window == nullptr || window->GetParent() == nullptr || window->GetParent()->m_hWnd != m_hWnd) {
        return false;
    }
    const int32_t id = window->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    const int32_t r = id / 16;
    const int32_t c = id % 16;
    // The negative test is needed: an offset of -1 divides to row 0 and column -1, which would
    // pass both upper bounds.
    if (id < 0 || r >= rows_ || c >= columns_) {
        return false;
    }
    if (row != nullptr) {
        *row = r;
    }
    if (column != nullptr) {
        *column = c;
    }
    return true;
}

void CSplitterWnd::SetColumnInfo(int32_t column, int32_t ideal, int32_t minimum) {
    // at() throws on an index outside the grid. The new size takes effect at the next
    // RecalcLayout.
    CRowColInfo& info = columnInfo_.at(static_cast<size_t>(column));
    info.idealSize = ideal;
    info.minSize = minimum;
}

// The current size is the one from the last layout, 0 before the first.
void CSplitterWnd::GetColumnInfo(int32_t column, int32_t& current, int32_t& minimum) const {
    const CRowColInfo& info = columnInfo_.at(static_cast<size_t>(column));
    current = info.currentSize;
    minimum = info.minSize;
}

// Works as SetColumnInfo does, including the throw on a bad index and the wait for a layout.
void CSplitterWnd::SetRowInfo(int32_t row, int32_t ideal, int32_t minimum) {
    CRowColInfo& info = rowInfo_.at(static_cast<size_t>(row));
    info.idealSize = ideal;
    info.minSize = minimum;
}

void CSplitterWnd::GetRowInfo(int32_t row, int32_t& current, int32_t& minimum) const {
    const CRowColInfo& info = rowInfo_.at(static_cast<size_t>(row));
    current = info.currentSize;
    minimum = info.minSize;
}

void CSplitterWnd::RecalcLayout() {
    Rect client;
    getClientRect(m_hWnd, client);
    // Sizes along one direction: ideal sizes, the last one takes the rest.
    const auto lay = [](std::vector<CRowColInfo>& infos, int32_t count, int32_t extent) {
        int32_t at = 0;
        for (int32_t i = 0; i < count; ++i) {
            CRowColInfo& info = infos[static_cast<size_t>(i)];
            // In a client that is too small, later rows or columns shrink to 0 instead of going
            // negative.
            const int32_t left = std::max(0, extent - at);
            // The last entry ignores its ideal size. In a width of 300 with a first column of 100,
            // the bar takes 100 to 106 and the last column gets 194.
            info.currentSize = i == count - 1 ? left : std::min(std::max(info.idealSize, 0), left);
            at += info.currentSize + kBarSize;
        }
    };
    lay(columnInfo_, columns_, client.right);
    lay(rowInfo_, rows_, client.bottom);
    int32_t y = 0;
    for (int32_t r = 0; r < rows_; ++r) {
        const int32_t height = rowInfo_[static_cast<size_t>(r)].currentSize;
        int32_t x = 0;
        for (int32_t c = 0; c < columns_; ++c) {
            const int32_t width = columnInfo_[static_cast<size_t>(c)].currentSize;
            // A cell without a child is skipped but keeps its space, so the other panes do not
            // shift.
            if (CWnd* pane = GetPane(r, c)) {
                moveWindow(pane->m_hWnd, x, y, width, height);
            }
            x += width + kBarSize;
        }
        y += height + kBarSize;
    }
    invalidateRect(m_hWnd, nullptr, true);
}

// Climbs from the focused window through its parents, so focus on a control deep inside a pane
// still finds that pane.
CWnd* CSplitterWnd::GetActivePane(int32_t* row, int32_t* column) {
    for (CWnd* window = CWnd::GetFocus(); window != nullptr; window = window->GetParent()) {
        if (IsChildPane(window, row, column)) {
            return window;
        }
        // Reaching the splitter itself means the focus is on it and not in a pane.
        if (window->m_hWnd == m_hWnd) {
            break;
        }
    }
    return nullptr;
}

void CSplitterWnd::SetActivePane(int32_t row, int32_t column, CWnd* pane) {
    // A pane passed in wins, and the row and column are then ignored.
    if (pane == nullptr) {
        pane = GetPane(row, column);
    }
    if (pane != nullptr) {
        pane->SetFocus();
    }
}

// The bar lies just after row or column `index`. With columns of 100 and 80, bar 1 starts at 100 +
// 6 + 80 = 186.
Rect CSplitterWnd::barRect(bool columnBar, int32_t index) const {
    Rect client;
    getClientRect(m_hWnd, client);
    int32_t at = 0;
    const std::vector<CRowColInfo>& infos = columnBar ? columnInfo_ : rowInfo_;
    for (int32_t i = 0; i <= index; ++i) {
        at += infos[static_cast<size_t>(i)].currentSize;
        if (i < index) {
            at += kBarSize;
        }
    }
    return columnBar ? Rect{at, client.top, at + kBarSize, client.bottom}
                     : Rect{client.left, at, client.right, at + kBarSize};
}

int32_t CSplitterWnd::HitTest(Point point) const {
    int32_t rowBar = -1;
    int32_t columnBar = -1;
    // There is one bar fewer than there are rows; the last row has none after it. Both directions
    // are searched because a crossing lies in a row bar and a column bar at once.
    for (int32_t r = 0; r + 1 < rows_; ++r) {
        if (contains(barRect(false, r), point)) {
            rowBar = r;
        }
    }
    for (int32_t c = 0; c + 1 < columns_; ++c) {
        if (contains(barRect(true, c), point)) {
            columnBar = c;
        }
    }
    if (rowBar >= 0 && columnBar >= 0) {
        // Up to 15 bars each way give 225 crossing codes: row bar 1 with column bar 2 is 301 + 15
        // + 2 = 318.
        return kSplitterIntersection1 + rowBar * 15 + columnBar;
    }
    if (rowBar >= 0) {
        return kVSplitterBar1 + rowBar;
    }
    if (columnBar >= 0) {
        return kHSplitterBar1 + columnBar;
    }
    return kNoHit;
}

void CSplitterWnd::StartTracking(int32_t hit) {
    if (hit == kNoHit) {
        return;
    }
    getClientRect(m_hWnd, limit_);
    tracking2_ = false;
    // Crossings are tested first, because their codes would also pass the column bar test below.
    if (hit >= kSplitterIntersection1 && hit <= kSplitterIntersection225) {
        const int32_t rowBar = (hit - kSplitterIntersection1) / 15;
        const int32_t columnBar = (hit - kSplitterIntersection1) % 15;
        tracker_ = barRect(false, rowBar);
        tracker2_ = barRect(true, columnBar);
        tracking2_ = true;
        // A crossing is split into two plain bar codes, so StopTracking can treat each alone: 318
        // becomes row bar 102 and column bar 203.
        hit = kVSplitterBar1 + rowBar;
        trackHit2_ = kHSplitterBar1 + columnBar;
    } else if (hit == kBothSplitterBox) {
        // This code names no existing bar, so the trackers start at the middle of the client and
        // stand for the first bar each way.
        const int32_t midY = (limit_.top + limit_.bottom) / 2;
        const int32_t midX = (limit_.left + limit_.right) / 2;
        tracker_ = {limit_.left, midY, limit_.right, midY + kBarSize};
        tracker2_ = {midX, limit_.top, midX + kBarSize, limit_.bottom};
        tracking2_ = true;
        hit = kVSplitterBar1;
        trackHit2_ = kHSplitterBar1;
    } else if (hit >= kHSplitterBar1) {
        tracker_ = barRect(true, hit - kHSplitterBar1);
    } else if (hit >= kVSplitterBar1) {
        tracker_ = barRect(false, hit - kVSplitterBar1);
    } else {
        // Other codes leave before the capture is taken, so no drag has to be undone.
        return;
    }
    setCapture(m_hWnd);
    // The focus is needed for Escape to reach WindowProc as WM_KEYDOWN during the drag.
    SetFocus();
    invalidateRect(m_hWnd, nullptr, true);
    updateWindow(m_hWnd);
    // Set only after the capture and focus calls, so a capture message they raise does not cancel
    // the drag being started.
    tracking_ = true;
    trackHit_ = hit;
    setCursor(loadCursor(kCursorArrow));
}

void CSplitterWnd::StopTracking(Point point, bool accept) {
    if (!tracking_) {
        return;
    }
    // Cleared before releaseCapture, whose WM_CAPTURECHANGED would otherwise come back in here as
    // a cancel.
    tracking_ = false;
    if (getCapture() == m_hWnd) {
        releaseCapture();
    }
    // Moves touch only the tracker rectangle, so a cancelled drag has no sizes to restore.
    if (!accept) {
        return;
    }
    // The bar's new place sets the size of the row or column before it.
    const auto apply = [&](int32_t hit) {
        const bool columnBar = hit >= kHSplitterBar1;
        const int32_t index = hit - (columnBar ? kHSplitterBar1 : kVSplitterBar1);
        std::vector<CRowColInfo>& infos = columnBar ? columnInfo_ : rowInfo_;
        if (index < 0 || index >= static_cast<int32_t>(infos.size())) {
            return;
        }
        // Finds where the resized row or column begins. With columns of 100 and 80, dropping the
        // second bar at x = 150 gives a start of 106 and an ideal size of 44.
        int32_t start = 0;
        for (int32_t i = 0; i < index; ++i) {
            start += infos[static_cast<size_t>(i)].currentSize + kBarSize;
        }
        // Captured mouse points can lie outside the window or be negative, so they are held to the
        // client area recorded when the drag began.
        const int32_t at = std::clamp(columnBar ? point.x : point.y, 0,
                                      std::max(0, columnBar ? limit_.right : limit_.bottom));
        infos[static_cast<size_t>(index)].idealSize = std::max(0, at - start);
    };
    // Both sizes are stored before the single layout below, since apply measures from the current
    // sizes that layout rewrites.
    apply(trackHit_);
    if (tracking2_) {
        apply(trackHit2_);
    }
    RecalcLayout();
}

LResult CSplitterWnd::WindowProc(uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_SIZE: {
            // The base class handles the message first; its result is returned after the panes are
            // fitted to the new client area.
            const LResult result = CWnd::WindowProc(message, wParam, lParam);
            RecalcLayout();
            return result;
        }
        case WM_LBUTTONDOWN:
            if (!tracking_) {
                StartTracking(HitTest(lParamToPoint(lParam)));
            }
            return 0;
        case WM_MOUSEMOVE:
            if (tracking_) {
                const Point at = lParamToPoint(lParam);
                // Only the rectangle follows the pointer, on the axis the bar moves along; panes
                // keep their places until the release.
                if (trackHit_ >= kHSplitterBar1) {
                    tracker_ = {at.x, tracker_.top, at.x + kBarSize, tracker_.bottom};
                } else {
                    tracker_ = {tracker_.left, at.y, tracker_.right, at.y + kBarSize};
                }
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (tracking_) {
                StopTracking(lParamToPoint(lParam), true);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (tracking_ && wParam == VK_ESCAPE) {
                // The empty point is never read, because a refused drag returns before using it.
                StopTracking({}, false);
                return 0;
            }
            break;
        case WM_CANCELMODE:
        case WM_CAPTURECHANGED:
            // For WM_CAPTURECHANGED, lParam is the window gaining the capture; when that is this
            // splitter, nothing was lost and the drag goes on.
            if (tracking_ && (message == WM_CANCELMODE || reinterpret_cast<WindowHandle>(lParam) != m_hWnd)) {
                StopTracking({}, false);
            }
            break;
        default:
            break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace platform::ui
