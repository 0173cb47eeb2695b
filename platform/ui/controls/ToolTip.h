#pragma once
// The tooltip control ("tooltips_class32"): tools (a window, or an id with a
// rectangle in a window) with a fixed text or a callback. Hovering over a
// tool asks its window for the callback text with TTN_NEEDTEXT.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

inline constexpr char16_t TOOLTIPS_CLASS[] = u"tooltips_class32";

inline constexpr uint32_t TTS_ALWAYSTIP = 0x01;
inline constexpr uint32_t TTS_NOPREFIX = 0x02;

inline constexpr uint32_t TTF_IDISHWND = 0x0001;
inline constexpr uint32_t TTF_CENTERTIP = 0x0002;
inline constexpr uint32_t TTF_SUBCLASS = 0x0010;
inline constexpr uint32_t TTF_TRACK = 0x0020;
inline constexpr uint32_t TTF_ABSOLUTE = 0x0080;

inline constexpr uint32_t TTM_ACTIVATE = WM_USER + 1;
inline constexpr uint32_t TTM_SETDELAYTIME = WM_USER + 3;
inline constexpr uint32_t TTM_RELAYEVENT = WM_USER + 7;
inline constexpr uint32_t TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr uint32_t TTM_TRACKACTIVATE = WM_USER + 17;
inline constexpr uint32_t TTM_TRACKPOSITION = WM_USER + 18;
inline constexpr uint32_t TTM_GETDELAYTIME = WM_USER + 21;
inline constexpr uint32_t TTM_SETMAXTIPWIDTH = WM_USER + 24;
inline constexpr uint32_t TTM_GETMAXTIPWIDTH = WM_USER + 25;
inline constexpr uint32_t TTM_ADDTOOLW = WM_USER + 50;
inline constexpr uint32_t TTM_DELTOOLW = WM_USER + 51;
inline constexpr uint32_t TTM_NEWTOOLRECTW = WM_USER + 52;
inline constexpr uint32_t TTM_GETTEXTW = WM_USER + 56;
inline constexpr uint32_t TTM_UPDATETIPTEXTW = WM_USER + 57;

inline constexpr WParam TTDT_AUTOMATIC = 0;
inline constexpr WParam TTDT_RESHOW = 1;
inline constexpr WParam TTDT_AUTOPOP = 2;
inline constexpr WParam TTDT_INITIAL = 3;

inline constexpr uint32_t TTN_NEEDTEXTW = static_cast<uint32_t>(-530);
inline constexpr uint32_t TTN_NEEDTEXT = TTN_NEEDTEXTW;

// A tool as TTM_ADDTOOLW, TTM_DELTOOLW, TTM_NEWTOOLRECTW and TTM_UPDATETIPTEXTW pass it: a tool
// is known by `window` and `id` (with TTF_IDISHWND the id is a window handle).
struct ToolInfo {
    uint32_t size = sizeof(ToolInfo);
    uint32_t flags = 0;
    WindowHandle window = nullptr;
    uintptr_t id = 0;
    Rect rect;
    void* instance = nullptr;
    char16_t* text = nullptr;
    LParam param = 0;
};

// TTN_NEEDTEXT: the window answers with `text` (kept by the window until the
// next request) or by filling `buffer`.
struct NotifyToolTipText {
    NotifyHeader header;
    char16_t* text = nullptr;
    char16_t buffer[80] = {};
    void* instance = nullptr;
    uint32_t flags = 0;
    LParam param = 0;
};

// Tooltips for the controls of a window (a dialog, a page): a tooltip control
// the window's top-level window owns, with a tool for each child control the
// window has now whose text is asked of `window` each time (TTN_NEEDTEXT,
// TTF_IDISHWND). Answers the tooltip control, or null when it could not be made.
WindowHandle enableControlToolTips(WindowHandle window, uint32_t style = TTS_ALWAYSTIP);
// The id of the control a TTN_NEEDTEXT request names (a tool that is a whole
// control is known by the control's handle, another by its id).
int32_t toolTipControlId(const NotifyHeader* request);
// Answers a TTN_NEEDTEXT request with `text`, kept in a buffer of the calling
// thread until its next answer.
void answerToolTip(NotifyHeader* request, std::u16string_view text);

// The text an active tooltip control of the calling thread shows while the
// mouse rests on `control` (a tool that is the control, or a tool whose
// rectangle in the control's window holds the control's centre); callback
// texts are asked of the tool's window. None when no tool covers it.
std::optional<std::u16string> hover(WindowHandle control);
// The same for the mouse resting on a point of a window (client coordinates).
std::optional<std::u16string> hoverAt(WindowHandle window, Point point);
// The control's top-level window with the tip that the mouse resting on the
// control's centre shows, drawn below the pointer in the tooltip's font,
// its lines broken at the tooltip's widest tip (TTM_SETMAXTIPWIDTH), written
// into a PNG file: an empty text, or the reason (no tip shows there).
std::string saveHoverAsPng(WindowHandle control, const std::string& path);

}  // namespace platform::ui
