/*
 * Drives a single tooltip window whose state lives in one function-local record shared by the
 * static methods. create must come first, since it makes the window and registers the tool that
 * later messages point at. After that setText fills the record's buffer, placeNear picks a corner
 * and hands it to moveTo, and show switches tracking on or off. The record remembers the last
 * text, point and shown state, so callers can compare before sending anything to the control.
 */
#include "mfcutil/widgets/TrackingToolTip.h"

#include <algorithm>

#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

constexpr size_t kBufferLength = 1024;
constexpr uint32_t kTransparent = 0x0100;

struct Tracking {
    ui::WindowHandle window = nullptr;
    ui::ToolInfo tool;
    char16_t text[kBufferLength] = {u' ', 0};
    bool shown = false;
    ui::Point last;
    bool placed = false;
};

Tracking& tracking() {
    static Tracking state;
    return state;
}

// Cuts the text at 1023 characters to leave room for the closing zero, so the target must hold
// kBufferLength characters.
void copyText(char16_t* buffer, const std::u16string& text) {
    const size_t length = std::min(text.size(), kBufferLength - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = 0;
}

}  // namespace

bool TrackingToolTip::create(ui::WindowHandle owner, void* instance) {
    Tracking& t = tracking();
    t.window = ui::createWindow(0, u"tooltips_class32", u"",
                                ui::WS_POPUP | ui::TTS_NOPREFIX | ui::TTS_ALWAYSTIP, ui::CW_USEDEFAULT,
                                ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, ui::CW_USEDEFAULT, nullptr, 0);
    t.tool = ui::ToolInfo{};
    t.tool.flags = ui::TTF_IDISHWND | ui::TTF_TRACK | ui::TTF_ABSOLUTE | kTransparent;
    t.tool.window = owner;
    // With TTF_IDISHWND the tool's id is read as a window handle, so the owner serves as both
    // window and id.
    t.tool.id = reinterpret_cast<uintptr_t>(owner);
    t.tool.instance = instance;
    // The tool points into the static record, whose address does not change; setText only refills
    // the buffer and announces it.
    t.tool.text = t.text;
    if (t.window == nullptr ||
        ui::sendMessage(t.window, ui::TTM_ADDTOOLW, 0, reinterpret_cast<ui::LParam>(&t.tool)) == 0) {
        return false;
    }
    ui::setWindowPos(t.window, ui::kTopMost, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
    return true;
}

void TrackingToolTip::setMaxWidth(int32_t pixels) {
    ui::sendMessage(tracking().window, ui::TTM_SETMAXTIPWIDTH, 0, pixels);
}

bool TrackingToolTip::hasText(const std::u16string& text) {
    return std::u16string_view(tracking().text) == text;
}

void TrackingToolTip::setText(const std::u16string& text) {
    Tracking& t = tracking();
    copyText(t.text, text);
    ui::sendMessage(t.window, ui::TTM_UPDATETIPTEXTW, 0, reinterpret_cast<ui::LParam>(&t.tool));
}

// Compares with the state last asked for, so repeated calls from a mouse handler send no further
// messages.
void TrackingToolTip::show(bool shown) {
    Tracking& t = tracking();
    if (shown != t.shown) {
        ui::sendMessage(t.window, ui::TTM_TRACKACTIVATE, shown ? 1 : 0,
                        reinterpret_cast<ui::LParam>(&t.tool));
        t.shown = shown;
    }
}

bool TrackingToolTip::moveTo(ui::Point point) {
    Tracking& t = tracking();
    if (t.placed && point == t.last) {
        return true;
    }
    t.last = point;
    t.placed = true;
    // The control answers nothing to a new position: only a missing tooltip fails.
    if (!ui::isWindow(t.window)) {
        return false;
    }
    // The x goes in the low word and y in the high word, 16 bits each; an x of -5 travels as
    // 0xFFFB.
    const auto packed = static_cast<ui::LParam>(
        ui::makeWParam(static_cast<uint16_t>(point.x), static_cast<uint16_t>(point.y)));
    ui::sendMessage(t.window, ui::TTM_TRACKPOSITION, 0, packed);
    return true;
}

bool TrackingToolTip::placeNear(ui::Point point, int32_t offset) {
    ui::Rect desktop;
    ui::getWindowRect(ui::getDesktopWindow(), desktop);
    const std::pair<int32_t, int32_t> size = getSize();
    const int32_t w = size.first;
    const int32_t h = size.second;
    const int32_t x = point.x;
    const int32_t y = point.y;
    const int32_t d = offset;
    const auto fitsVertically = [&](int32_t top) { return top >= desktop.top && top + h <= desktop.bottom; };
    // This corner, right of and below the point, stays in force when none of the later cases
    // applies.
    ui::Point corner{x + d, y + d};
    if (x + d >= desktop.left && x + d + w <= desktop.right && fitsVertically(y + d)) {
        corner = {x + d, y + d};
    } else if (x + d >= desktop.left && x + d + w <= desktop.right && fitsVertically(y - d)) {
        corner = {x + d, y - d};
    } else if (x - w - d < desktop.left) {
        corner = {x + d, y + d};
    } else if (x - d <= desktop.right && fitsVertically(y + d)) {
        // On a desktop 1920 by 1080 from 0, a 200 by 50 tip for point (1800, 500) with offset 10
        // would end at 2010 on the right, so it goes to x 1800 - 200 - 10 = 1590 and y 510.
        corner = {x - w - d, y + d};
    } else if (x - d <= desktop.right && fitsVertically(y - d)) {
        corner = {x - w - d, y - d};
    }
    return moveTo(corner);
}

std::pair<int32_t, int32_t> TrackingToolTip::getSize() {
    ui::Rect rect;
    if (!ui::getWindowRect(tracking().window, rect)) {
        // A rectangle that cannot be read counts as size 0, which lets placeNear treat the tip as
        // a bare point.
        return {0, 0};
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

bool TrackingToolTip::isAt(ui::Point point) { return tracking().placed && tracking().last == point; }

ui::WindowHandle TrackingToolTip::window() { return tracking().window; }

const char16_t* toolTipTextBuffer(const std::u16string& text) {
    // Separate from the tracking tip's buffer, so answering a dialog's request leaves the tracking
    // text alone.
    static char16_t buffer[kBufferLength];
    copyText(buffer, text);
    return buffer;
}

}  // namespace mfcutil::widgets
