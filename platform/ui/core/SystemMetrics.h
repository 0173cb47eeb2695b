#pragma once
// The screen and the system's measures: a configurable virtual screen of one
// or more monitors at 96 dpi, system metrics (SM_*) and colours (COLOR_*).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

struct Monitor {
    Rect area;
    Rect workArea;
};

// The first monitor is the primary one; by default one of 1920 x 1080 whose
// work area leaves 40 pixels at the bottom.
void setMonitors(std::vector<Monitor> monitors);
std::vector<Monitor> getMonitors();

// 0 for an index that names no metric.
int32_t getSystemMetrics(int index);
// 0x00BBGGRR; 0 for an unknown index.
uint32_t getSysColor(int index);
void setSysColor(int index, uint32_t color);
// The primary monitor's work area.
Rect getWorkArea();

struct MonitorInfo {
    Rect area;
    Rect workArea;
    bool primary = false;
};
// MONITOR_DEFAULTTONULL, MONITOR_DEFAULTTOPRIMARY or MONITOR_DEFAULTTONEAREST
// decide what a point on no monitor gets.
MonitorHandle monitorFromPoint(Point point, uint32_t flags);
MonitorHandle monitorFromRect(const Rect& rect, uint32_t flags);
MonitorHandle monitorFromWindow(WindowHandle window, uint32_t flags);
bool getMonitorInfo(MonitorHandle monitor, MonitorInfo& info);
// Calls `visit` for each monitor with its rectangle until it answers false.
void enumDisplayMonitors(const std::function<bool(MonitorHandle, const Rect&)>& visit);

}  // namespace platform::ui
