// The tooltip control's model: its tools, its settings, the events relayed
// to it, and the text a hover shows.

#include "platform/ui/controls/ToolTip.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlState.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"

namespace platform::ui::detail {

namespace {

// `window` and `id` together identify a tool; findTool and TTM_DELTOOLW compare that pair. A
// callback tool keeps `text` empty and is asked for its text at each hover. `rect` matters only
// for tools without TTF_IDISHWND.
struct Tool {
    uint32_t flags = 0;
    WindowHandle window = nullptr;
    uintptr_t id = 0;
    Rect rect;
    bool callback = false;
    std::u16string text;
    LParam param = 0;
};

// The state of one tooltip window, reached by its handle through controlState. `tools` keeps the
// order of adding, which decides whose text shows where tools overlap. A `maxWidth` of -1 means
// that lines are not wrapped.
struct ToolTipState {
    std::vector<Tool> tools;
    bool active = true;
    int32_t maxWidth = -1;
    // The index is the TTDT_* value: the delay messages use wParam directly as the subscript, so
    // the order must not change.
    std::array<int32_t, 4> delays{500, 100, 5000, 500};  // automatic, reshow, autopop, initial
    bool tracking = false;
    Point trackPosition;
    size_t relayed = 0;
};

// The pointer leads into the vector, so it holds only until a tool is added or removed. Null means
// that no tool has this window and id.
Tool* findTool(ToolTipState& state, const ToolInfo& info) {
    for (Tool& tool : state.tools) {
        if (tool.window == info.window && tool.id == info.id) {
            return &tool;
        }
    }
    return nullptr;
}

// The callback marker is recognised by its pointer value and must not be read as a string, so the
// test comes before the copy. Other text is copied, so the sender's buffer may go once the message
// returns; null becomes an empty text.
void setText(Tool& tool, const char16_t* text) {
    tool.callback = text == LPSTR_TEXTCALLBACKW;
    tool.text = tool.callback || text == nullptr ? std::u16string() : std::u16string(text);
}

}  // namespace

LResult toolTipProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCDESTROY:
            // WM_NCDESTROY is the last message a window gets, so the state is still there for the
            // ones before it.
            dropControlState<ToolTipState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_NCHITTEST:
            // Lets the mouse through to the window below, so a tip under the pointer does not take
            // the hover or click from the control it describes.
            return HTTRANSPARENT;
        case TTM_ADDTOOLW: {
            const auto* info = reinterpret_cast<const ToolInfo*>(lParam);
            ToolTipState& state = controlState<ToolTipState>(window);
            // A second tool with the same window and id is refused with 0 and the first stays
            // unchanged; its text and rectangle change through TTM_UPDATETIPTEXTW and
            // TTM_NEWTOOLRECTW.
            if (info == nullptr || findTool(state, *info) != nullptr) {
                return 0;
            }
            Tool tool{info->flags, info->window, info->id, info->rect, false, {}, info->param};
            setText(tool, info->text);
            state.tools.push_back(std::move(tool));
            return 1;
        }
        case TTM_DELTOOLW: {
            const auto* info = reinterpret_cast<const ToolInfo*>(lParam);
            ToolTipState& state = controlState<ToolTipState>(window);
            if (info != nullptr) {
                std::erase_if(state.tools,
                              [info](const Tool& t) { return t.window == info->window && t.id == info->id; });
            }
            return 0;
        }
        case TTM_NEWTOOLRECTW: {
            const auto* info = reinterpret_cast<const ToolInfo*>(lParam);
            if (info != nullptr) {
                if (Tool* tool = findTool(controlState<ToolTipState>(window), *info)) {
                    tool->rect = info->rect;
                }
            }
            return 0;
        }
        case TTM_UPDATETIPTEXTW: {
            const auto* info = reinterpret_cast<const ToolInfo*>(lParam);
            if (info != nullptr) {
                if (Tool* tool = findTool(controlState<ToolTipState>(window), *info)) {
                    setText(*tool, info->text);
                }
            }
            return 0;
        }
        case TTM_GETTEXTW: {
            auto* info = reinterpret_cast<ToolInfo*>(lParam);
            if (info == nullptr || info->text == nullptr) {
                return 0;
            }
            const Tool* tool = findTool(controlState<ToolTipState>(window), *info);
            const std::u16string text = tool != nullptr ? tool->text : std::u16string();
            // wParam is the buffer's size with the terminator: 80 lets through at most 79
            // characters. 0 sets no limit, so the buffer must then hold the whole text and its
            // zero. An unknown tool and a callback tool both give an empty string.
            const size_t count =
                wParam > 0 ? std::min(text.size(), static_cast<size_t>(wParam) - 1) : text.size();
            text.copy(info->text, count);
            info->text[count] = 0;
            return 0;
        }
        case TTM_GETTOOLCOUNT:
            return static_cast<LResult>(controlState<ToolTipState>(window).tools.size());
        case TTM_ACTIVATE:
            controlState<ToolTipState>(window).active = wParam != 0;
            return 0;
        case TTM_SETMAXTIPWIDTH:
            return std::exchange(controlState<ToolTipState>(window).maxWidth, static_cast<int32_t>(lParam));
        case TTM_GETMAXTIPWIDTH:
            return controlState<ToolTipState>(window).maxWidth;
        case TTM_SETDELAYTIME: {
            ToolTipState& state = controlState<ToolTipState>(window);
            // The low word is read as signed, so 65535 arrives as -1.
            const auto value = static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam)));
            if (wParam == TTDT_AUTOMATIC) {
                // One value sets them all in the usual proportions; -1 brings the defaults back.
                const int32_t base = value < 0 ? 500 : value;
                // 1000 gives 1000, 200, 10000 and 1000; a negative value gives 500, 100, 5000 and
                // 500, the same as a new control has.
                state.delays = {base, base / 5, base * 10, base};
            } else if (wParam < state.delays.size()) {
                state.delays[wParam] = value;
            }
            return 0;
        }
        case TTM_GETDELAYTIME:
            return wParam < 4 ? controlState<ToolTipState>(window).delays[wParam] : 0;
        case TTM_RELAYEVENT:
            ++controlState<ToolTipState>(window).relayed;
            return 0;
        case TTM_TRACKACTIVATE:
            controlState<ToolTipState>(window).tracking = wParam != 0;
            return 0;
        case TTM_TRACKPOSITION:
            controlState<ToolTipState>(window).trackPosition = lParamToPoint(lParam);
            return 0;
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

namespace {

// Whether the tool holds a point of `window` (client coordinates): a tool that
// is a whole control holds its window's points, a rectangle tool those of
// its window and the windows inside it that fall in the rectangle.
bool covers(const Tool& tool, WindowHandle window, Point point) {
    if ((tool.flags & TTF_IDISHWND) != 0) {
        return reinterpret_cast<WindowHandle>(tool.id) == window;
    }
    if (tool.window != window && (tool.window == nullptr || !isChild(tool.window, window))) {
        return false;
    }
    // The rectangle is in the tool window's client coordinates, so the point is converted first:
    // in a child whose client area starts at (30, 40) there, (5, 5) becomes (35, 45). Right and
    // bottom lie outside, so 10 to 20 holds 10 through 19 and adjoining rectangles share no point.
    mapWindowPoints(window, tool.window, &point, 1);
    return point.x >= tool.rect.left && point.x < tool.rect.right && point.y >= tool.rect.top &&
           point.y < tool.rect.bottom;
}

// Sends TTN_NEEDTEXT to the tool's window and reads the answer when sendMessage returns. `text`
// wins if the window pointed it at a string of its own; otherwise `buffer` counts, which starts
// zeroed, so a window that does not answer yields an empty text. The result is a copy, independent
// of the window's buffer.
std::u16string askText(WindowHandle toolTip, const Tool& tool) {
    NotifyToolTipText request;
    request.flags = tool.flags;
    request.param = tool.param;
    request.header.windowFrom = toolTip;
    request.header.idFrom = tool.id;
    request.header.code = TTN_NEEDTEXTW;
    sendMessage(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LParam>(&request));
    if (request.text != nullptr && request.text != request.buffer && request.text != LPSTR_TEXTCALLBACKW) {
        return request.text;
    }
    return std::u16string(request.buffer, std::char_traits<char16_t>::length(request.buffer));
}

}  // namespace

// None means that the control is inactive or no tool covers the point; an empty text means that
// tools cover it but none has anything to say. hoveredAt relies on this difference.
std::optional<std::u16string> hoverText(WindowHandle toolTip, WindowHandle window, Point point) {
    ToolTipState& state = controlState<ToolTipState>(toolTip);
    if (!state.active) {
        return std::nullopt;
    }
    // A tool whose text comes back empty shows no tip: another tool over the point may have one.
    std::optional<std::u16string> found;
    // askText runs the window's handler inside this loop, so that handler must not add or remove
    // tools of this control.
    for (const Tool& tool : state.tools) {
        if (covers(tool, window, point)) {
            found = tool.callback ? askText(toolTip, tool) : tool.text;
            if (!found->empty()) {
                return found;
            }
        }
    }
    return found;
}

}  // namespace platform::ui::detail

namespace platform::ui {

WindowHandle enableControlToolTips(WindowHandle window, uint32_t style) {
    const WindowHandle toolTip =
        createWindow(WS_EX_TOPMOST, TOOLTIPS_CLASS, u"", WS_POPUP | style, 0, 0, 0, 0, window, 0);
    if (toolTip == nullptr) {
        return nullptr;
    }
    // Walks the direct children only; controls nested deeper get no tool. Each tool names `window`
    // as its window, so the requests for all of them arrive there, with the child's handle as the
    // id.
    for (WindowHandle child = getWindow(window, GW_CHILD); child != nullptr;
         child = getWindow(child, GW_HWNDNEXT)) {
        ToolInfo tool;
        tool.flags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.window = window;
        tool.id = reinterpret_cast<uintptr_t>(child);
        tool.text = LPSTR_TEXTCALLBACKW;
        sendMessage(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LParam>(&tool));
    }
    sendMessage(toolTip, TTM_ACTIVATE, 1);
    return toolTip;
}

// `request` must be the header of a NotifyToolTipText, as askText sends it: the cast relies on
// `header` being the first member, and `flags` tells whether idFrom is a handle or a plain id.
int32_t toolTipControlId(const NotifyHeader* request) {
    const auto* tip = reinterpret_cast<const NotifyToolTipText*>(request);
    if ((tip->flags & TTF_IDISHWND) != 0) {
        return static_cast<int32_t>(getDlgCtrlId(reinterpret_cast<WindowHandle>(request->idFrom)));
    }
    return static_cast<int32_t>(request->idFrom);
}

// The request keeps only a pointer, so the text needs a home that outlives this call. The next
// answer on the same thread overwrites it, which is fine for askText, as it copies the text right
// after the handler returns.
void answerToolTip(NotifyHeader* request, std::u16string_view text) {
    thread_local std::u16string answer;
    answer.assign(text);
    reinterpret_cast<NotifyToolTipText*>(request)->text = answer.data();
}

std::optional<std::u16string> hover(WindowHandle control) {
    Rect client;
    getClientRect(control, client);
    return hoverAt(control, {(client.left + client.right) / 2, (client.top + client.bottom) / 2});
}

namespace {

// The text the mouse resting on a point of a window shows, and the tooltip
// control that shows it.
struct Hovered {
    std::optional<std::u16string> text;
    WindowHandle toolTip = nullptr;
};

// Asks the tooltip controls among the top-level windows of the thread that owns `window`, and
// among their descendants, until one gives a non-empty text.
Hovered hoveredAt(WindowHandle window, Point point) {
    Hovered found;
    const uint32_t thread = getWindowThreadId(window);
    // Returns true to go on searching. An empty text is kept only while nothing better is known:
    // "" followed by "Save" ends with "Save", while "" followed by "" keeps the first control.
    const auto look = [&](WindowHandle candidate) {
        if (getClassName(candidate) == TOOLTIPS_CLASS) {
            if (std::optional<std::u16string> shown = detail::hoverText(candidate, window, point);
                shown && (!found.text || !shown->empty())) {
                found.text = std::move(shown);
                found.toolTip = candidate;
            }
        }
        return !found.text || found.text->empty();
    };
    enumThreadWindows(thread, [&](WindowHandle top) {
        if (!look(top)) {
            return false;
        }
        enumChildWindows(top, look);
        // The child search may have found the text, so this is tested again to stop the outer
        // search too.
        return !found.text || found.text->empty();
    });
    return found;
}

}  // namespace

std::optional<std::u16string> hoverAt(WindowHandle window, Point point) {
    return hoveredAt(window, point).text;
}

std::string saveHoverAsPng(WindowHandle control, const std::string& path) {
    Rect client;
    if (!getClientRect(control, client)) {
        return "not a window";
    }
    const Point centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    const Hovered hovered = hoveredAt(control, centre);
    if (!hovered.text || hovered.text->empty()) {
        return "no tooltip shows over the control";
    }
    // The tip below the pointer, its lines broken at the control's widest
    // tip, in the tooltip's font with a margin inside its frame.
    constexpr int32_t kMargin = 4;
    constexpr int32_t kBelowPointer = 20;
    Point pointer = centre;
    clientToScreen(control, pointer);
    const DeviceContextHandle measure = createCompatibleDC(nullptr);
    auto font = reinterpret_cast<GdiObject>(sendMessage(hovered.toolTip, WM_GETFONT));
    if (font == nullptr) {
        font = getStockObject(DEFAULT_GUI_FONT);
    }
    const GdiObject oldMeasureFont = selectObject(measure, font);
    const auto widest = static_cast<int32_t>(sendMessage(hovered.toolTip, TTM_GETMAXTIPWIDTH));
    const uint32_t format = DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS | (widest > 0 ? DT_WORDBREAK : 0u);
    // Without a widest tip, 10000 leaves room for long lines, and only line breaks in the text
    // itself break it.
    Rect needed{0, 0, widest > 0 ? widest : 10000, 0};
    drawText(measure, *hovered.text, needed, format | DT_CALCRECT);
    // The font is taken out before the context goes; it belongs to the tooltip or the system and
    // is used again in `draw`, so it is not deleted here.
    selectObject(measure, oldMeasureFont);
    deleteDC(measure);
    // A text of 100 by 16 gives a tip of 110 by 24: a margin of 4 on each side, and one more pixel
    // left and right for the frame.
    const Rect tip{pointer.x, pointer.y + kBelowPointer, pointer.x + needed.width() + 2 * kMargin + 2,
                   pointer.y + kBelowPointer + needed.height() + 2 * kMargin};

    const auto draw = [&](DeviceContextHandle dc, const Rect& place) {
        fillSolidRect(dc, place, getSysColor(COLOR_INFOBK));
        const GdiObject frame = createSolidBrush(getSysColor(COLOR_BTNSHADOW));
        frameRect(dc, place, frame);
        deleteObject(frame);
        const GdiObject oldFont = selectObject(dc, font);
        setBkMode(dc, TRANSPARENT);
        setTextColor(dc, getSysColor(COLOR_INFOTEXT));
        // Takes off just what `tip` added, so the text gets its measured width back and, with the
        // same font and format, breaks at the same places.
        Rect text{place.left + kMargin + 1, place.top + kMargin, place.right - kMargin - 1,
                  place.bottom - kMargin};
        drawText(dc, *hovered.text, text, format);
        selectObject(dc, oldFont);
    };
    return saveWindowWithOverlayAsPng(getAncestor(control, GA_ROOT), tip, draw, path);
}

}  // namespace platform::ui
