/*
 * Holds one process-wide description of the screen, a list of monitors and a table of colours
 * behind a single mutex, and answers questions about metrics, colours and monitor positions from
 * it. The monitor queries copy the list through getMonitors and then work on the copy without
 * holding the lock. A monitor handle is no pointer but the monitor's place in the list plus one,
 * so after setMonitors an old handle refers to whatever then stands at that place. setMonitors
 * ignores an empty list, which is why the primary monitor can be read from the front without a
 * check.
 */
#include "platform/ui/core/SystemMetrics.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowGeometry.h"

namespace platform::ui {

namespace {

// The lock guards both the monitors and the colours. It is not recursive, so code that holds it
// must not call getMonitors or the colour functions, which take it themselves.
struct Screen {
    std::mutex lock;
    std::vector<Monitor> monitors{Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
    std::array<uint32_t, 31> colors{
        0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
    };
};

// Allocated on first use and never deleted, so code that runs while static objects are being
// destroyed can still read metrics and colours.
Screen& screen() {
    static Screen* s = new Screen;
    return *s;
}

// Fixed measures of the modelled system at 96 dpi.
int32_t fixedMetric(int index) {
    switch (index) {
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 17;
        case SM_CYCAPTION:
            return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXFOCUSBORDER:
        case SM_CYFOCUSBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 20;
        case SM_MOUSEPRESENT:
        case SM_SAMEDISPLAYFORMAT:
            return 1;
        case SM_CMOUSEBUTTONS:
            return 3;
        case SM_CXMIN:
        case SM_CXMINTRACK:
            return 136;
        case SM_CYMIN:
        case SM_CYMINTRACK:
            return 39;
        case SM_CXSIZE:
            return 36;
        case SM_CYSIZE:
            return 22;
        case SM_CXFRAME:
        case SM_CYFRAME:
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
        case SM_CXPADDEDBORDER:
            return 4;
        case SM_CXICONSPACING:
        case SM_CYICONSPACING:
            return 75;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYSMCAPTION:
            return 23;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK:
            return 15;
        default:
            return 0;  // includes SM_SWAPBUTTON and SM_REMOTESESSION
    }
}

// The plus one keeps the first monitor's handle from being null, which stands for no monitor.
MonitorHandle handleOf(size_t index) { return reinterpret_cast<MonitorHandle>(index + 1); }

// Zero means the point is inside. The right and bottom edges lie outside the rectangle, hence the
// plus one: for {0, 0, 1920, 1080} the point (1920, 1085) gives dx 1 and dy 6, so 37.
int64_t distanceSquared(const Rect& r, Point p) {
    const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

int64_t overlap(const Rect& a, const Rect& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive before multiplying: rectangles apart in both directions have two
    // negative ones, whose product would pass for an area.
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

void setMonitors(std::vector<Monitor> monitors) {
    if (monitors.empty()) {
        return;
    }
    std::lock_guard<std::mutex> guard(screen().lock);
    screen().monitors = std::move(monitors);
}

std::vector<Monitor> getMonitors() {
    std::lock_guard<std::mutex> guard(screen().lock);
    return screen().monitors;
}

int32_t getSystemMetrics(int index) {
    const std::vector<Monitor> monitors = getMonitors();
    const Monitor& primary = monitors.front();
    // Grows from the primary monitor to the rectangle around all of them. With the primary at 0, a
    // monitor to its left makes SM_XVIRTUALSCREEN negative.
    Rect all = primary.area;
    for (const Monitor& m : monitors) {
        all = {std::min(all.left, m.area.left), std::min(all.top, m.area.top),
               std::max(all.right, m.area.right), std::max(all.bottom, m.area.bottom)};
    }
    switch (index) {
        case SM_CXSCREEN:
            return primary.area.width();
        case SM_CYSCREEN:
            return primary.area.height();
        case SM_CXFULLSCREEN:
            return primary.workArea.width();
        case SM_CYFULLSCREEN:
            return primary.workArea.height() - fixedMetric(SM_CYCAPTION);
        case SM_CXMAXIMIZED:
            // A maximized window's frame hangs over the work area on both sides by frame plus
            // padding, 4 + 4: the default monitor gives 1920 + 2 * 8 = 1936.
            return primary.workArea.width() + 2 * (fixedMetric(SM_CXFRAME) + fixedMetric(SM_CXPADDEDBORDER));
        case SM_CYMAXIMIZED:
            return primary.workArea.height() + 2 * (fixedMetric(SM_CYFRAME) + fixedMetric(SM_CXPADDEDBORDER));
        case SM_XVIRTUALSCREEN:
            return all.left;
        case SM_YVIRTUALSCREEN:
            return all.top;
        case SM_CXVIRTUALSCREEN:
            return all.width();
        case SM_CYVIRTUALSCREEN:
            return all.height();
        case SM_CMONITORS:
            return static_cast<int32_t>(monitors.size());
        default:
            return fixedMetric(index);
    }
}

uint32_t getSysColor(int index) {
    std::lock_guard<std::mutex> guard(screen().lock);
    return index >= 0 && static_cast<size_t>(index) < screen().colors.size() ? screen().colors[index] : 0;
}

void setSysColor(int index, uint32_t color) {
    std::lock_guard<std::mutex> guard(screen().lock);
    if (index >= 0 && static_cast<size_t>(index) < screen().colors.size()) {
        // The top byte is dropped so that getSysColor keeps to its 0x00BBGGRR form.
        screen().colors[index] = color & 0xFFFFFF;
    }
}

Rect getWorkArea() { return getMonitors().front().workArea; }

MonitorHandle monitorFromPoint(Point point, uint32_t flags) {
    const std::vector<Monitor> monitors = getMonitors();
    size_t nearest = 0;
    int64_t best = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t d = distanceSquared(monitors[i].area, point);
        // Where monitors overlap, the first in the list that contains the point wins, and the
        // flags play no part.
        if (d == 0) {
            return handleOf(i);
        }
        // A negative best means nothing has been measured yet. The strict comparison leaves a tie
        // with the earlier monitor.
        if (best < 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    switch (flags) {
        case MONITOR_DEFAULTTOPRIMARY:
            return handleOf(0);
        case MONITOR_DEFAULTTONEAREST:
            return handleOf(nearest);
        default:
            return nullptr;
    }
}

MonitorHandle monitorFromRect(const Rect& rect, uint32_t flags) {
    const std::vector<Monitor> monitors = getMonitors();
    int64_t best = 0;
    MonitorHandle found = nullptr;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t o = overlap(monitors[i].area, rect);
        // Starting from 0, a monitor that shares no area is never chosen, and equal shares go to
        // the earlier one.
        if (o > best) {
            best = o;
            found = handleOf(i);
        }
    }
    // An empty rectangle covers no area, so its centre decides: {100, 100, 100, 100} still finds
    // the default monitor, even with MONITOR_DEFAULTTONULL.
    return found != nullptr
               ? found
               : monitorFromPoint({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, flags);
}

MonitorHandle monitorFromWindow(WindowHandle window, uint32_t flags) {
    Rect rect;
    if (!getWindowRect(window, rect)) {
        // Without a rectangle there is no distance to measure, so MONITOR_DEFAULTTONEAREST gets
        // the primary monitor too.
        return flags == MONITOR_DEFAULTTONULL ? nullptr : handleOf(0);
    }
    return monitorFromRect(rect, flags);
}

bool getMonitorInfo(MonitorHandle monitor, MonitorInfo& info) {
    const std::vector<Monitor> monitors = getMonitors();
    const auto index = reinterpret_cast<uintptr_t>(monitor);
    // Valid handles run from 1 to the number of monitors. One left over from a longer list fails
    // here, with info untouched.
    if (index == 0 || index > monitors.size()) {
        return false;
    }
    info = {monitors[index - 1].area, monitors[index - 1].workArea, index == 1};
    return true;
}

void enumDisplayMonitors(const std::function<bool(MonitorHandle, const Rect&)>& visit) {
    // The lock is free again while visit runs, so it may call the functions here, even
    // setMonitors; the walk keeps to the list it started with.
    const std::vector<Monitor> monitors = getMonitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (!visit(handleOf(i), monitors[i].area)) {
            return;
        }
    }
}

}  // namespace platform::ui
