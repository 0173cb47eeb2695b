/*
 * Tracks painting through one flag per window, needsPaint, kept in the window table.
 * invalidateRect and validateRect set and clear it for the whole window; updateWindow turns set
 * flags into WM_PAINT messages, sent after the table lock is released so that handlers do not run
 * under it.
 */
#include "platform/ui/gdi/Paint.h"

#include <vector>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/WindowTable.h"

namespace platform::ui {

using namespace detail;

namespace {

bool setNeedsPaint(WindowHandle window, bool value) {
    auto guard = lockTable();
    Window* record = lookupOrFail(window);
    if (record == nullptr || record == desktop()) {
        return false;
    }
    record->needsPaint = value;
    return true;
}

}  // namespace

bool invalidateRect(WindowHandle window, const Rect* rect, bool erase) {
    (void)rect;
    (void)erase;
    return setNeedsPaint(window, true);
}

bool validateRect(WindowHandle window, const Rect* rect) {
    (void)rect;
    return setNeedsPaint(window, false);
}

bool needsPaint(WindowHandle window) {
    return withWindow(window, false, [](Window& record) { return record.needsPaint; });
}

bool updateWindow(WindowHandle window) {
    std::vector<WindowHandle> subtree;
    {
        auto guard = lockTable();
        Window* record = lookupOrFail(window);
        if (record == nullptr || record == desktop()) {
            return false;
        }
        // Handles are kept rather than records, since a WM_PAINT handler may destroy windows
        // further down the list; each is looked up again before use.
        collectSubtree(record, subtree, true);
    }
    for (WindowHandle w : subtree) {
        // Taken as it is sent, so a handler that invalidates again is painted next time.
        bool due = false;
        {
            auto guard = lockTable();
            Window* record = lookup(w);
            due = record != nullptr && record->needsPaint && !record->destroying;
            if (due) {
                record->needsPaint = false;
            }
        }
        if (due && isWindowVisible(w)) {
            sendMessage(w, WM_PAINT);
        } else if (due) {
            // A hidden window gets its flag back, so it is still due for painting once it is
            // shown.
            setNeedsPaint(w, true);
        }
    }
    return true;
}

}  // namespace platform::ui
