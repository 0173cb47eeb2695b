// The controls that hold a position in a range: the up-down control with its
// buddy, the progress bar and the slider.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/ControlState.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace platform::ui::detail {

namespace {

// Keeps a position inside a range for three window procedures: up-down, progress bar and slider.
// Each message fetches the window's state through controlState, changes it and passes new
// positions through clampTo, which also accepts a range whose minimum is above its maximum. Arrow
// clicks and slider keys go on to tell the parent with scroll messages, while positions set by
// message change the state without one. An up-down control with UDS_SETBUDDYINT also reads its
// number from the buddy's text and writes it back. WM_NCDESTROY drops the state, and spinUp and
// spinDown send a mouse click so that they take the same path as a user.
struct RangeState {
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t position = 0;
    // Added by PBM_STEPIT; the slider moves by lineSize and pageSize instead.
    int32_t step = 10;
    int32_t lineSize = 1;
    int32_t pageSize = 20;
    // Used by the up-down control alone. The handle is only stored, so setsBuddy checks that the
    // window still exists before its text is touched.
    WindowHandle buddy = nullptr;
};

int32_t clampTo(const RangeState& s, int32_t value) {
    return std::clamp(value, std::min(s.minimum, s.maximum), std::max(s.minimum, s.maximum));
}

// An up-down control starts with the range 100..0, so its up arrow counts down.
struct UpDownState : RangeState {
    // With these ends the position starts at the maximum. An up click therefore leaves it at 0, or
    // with UDS_WRAP takes it to 100, and from 5 it goes to 4.
    UpDownState() {
        minimum = 100;
        maximum = 0;
        position = 0;
    }
};

// Guards each readBuddy and writeBuddy call. The buddy may have been destroyed since its handle
// was stored, hence the isWindow test each time.
bool setsBuddy(WindowHandle window, const RangeState& state) {
    return state.buddy != nullptr && (getWindowLongPtr(window, GWL_STYLE) & UDS_SETBUDDYINT) != 0 &&
           isWindow(state.buddy);
}

// The buddy's text as a whole number, thousands separators allowed; none
// when it holds something else.
std::optional<int32_t> readBuddy(WindowHandle buddy) {
    const std::u16string text = getWindowText(buddy);
    // Wider than the result, so that ten digits fit without overflow and the int32_t limits can be
    // tested once the sign is known.
    int64_t value = 0;
    size_t digits = 0;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    for (i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + (text[i] - u'0');
            // Stops at the eleventh digit, before the sum could outgrow int64_t. Leading zeros
            // count as digits too.
            if (++digits > 10) {
                return std::nullopt;
            }
        } else if (text[i] != u',' || digits == 0) {
            // A comma is skipped once a digit has come before it, so "1,234" reads as 1234 while
            // ",5" gives none.
            return std::nullopt;
        }
    }
    // Catches the empty text and a lone minus sign, which pass through the loop without an error.
    if (digits == 0) {
        return std::nullopt;
    }
    value = negative ? -value : value;
    // Tested after the sign is applied, because the negative side reaches one further:
    // "-2147483648" is accepted and "2147483648" is not.
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

// Writes to state.buddy without a check of its own, so callers ask setsBuddy first.
void writeBuddy(WindowHandle window, const RangeState& state) {
    std::u16string digits;
    // Widened before the negation, since the magnitude of INT32_MIN does not fit in int32_t.
    const int64_t magnitude = state.position < 0 ? -int64_t{state.position} : state.position;
    const std::string plain = std::to_string(magnitude);
    const bool grouped = (getWindowLongPtr(window, GWL_STYLE) & UDS_NOTHOUSANDS) == 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        // A comma goes in wherever the digits still to come make whole groups of three: for
        // 1234567 that is before the 2 (six left) and before the 5 (three left). The i > 0 test
        // keeps 123 from becoming ",123".
        if (grouped && i > 0 && (plain.size() - i) % 3 == 0) {
            digits.push_back(u',');
        }
        digits.push_back(static_cast<char16_t>(plain[i]));
    }
    setWindowText(state.buddy, (state.position < 0 ? u"-" : u"") + digits);
}

// One arrow click: up moves toward the maximum, whichever way the range runs.
// With UDS_SETBUDDYINT the buddy's number is where the step starts and the
// buddy shows where it ends.
void spin(WindowHandle window, bool up) {
    UpDownState& state = controlState<UpDownState>(window);
    if (setsBuddy(window, state)) {
        // When the buddy shows no number the stored position stays, and the step starts from
        // there.
        if (const std::optional<int32_t> shown = readBuddy(state.buddy)) {
            state.position = clampTo(state, *shown);
        }
    }
    // A range that runs downward turns the sign round: for 100..0 an up click gives a delta of -1.
    const int32_t towardMaximum = state.maximum >= state.minimum ? 1 : -1;
    NotifyUpDown request;
    request.position = state.position;
    request.delta = up ? towardMaximum : -towardMaximum;
    // The parent is asked before the step is made. A non-zero answer ends the click here, with no
    // step, no new buddy text and no scroll messages.
    if (notifyParent(window, UDN_DELTAPOS, request.header) != 0) {
        return;
    }
    // The delta is read from the request again rather than from a saved copy, so a delta changed
    // during the notification is the one that counts.
    int32_t next = state.position + request.delta;
    // Leaving the range on one side comes back in on the other: in 0..100, 101 becomes 0 and -1
    // becomes 100. This has to be tested before the clamp below, which would hide that the end was
    // passed.
    if ((getWindowLongPtr(window, GWL_STYLE) & UDS_WRAP) != 0 && next != clampTo(state, next)) {
        next = next > std::max(state.minimum, state.maximum) ? std::min(state.minimum, state.maximum)
                                                             : std::max(state.minimum, state.maximum);
    }
    // Without UDS_WRAP this is what stops the step at the end of the range.
    state.position = clampTo(state, next);
    if (setsBuddy(window, state)) {
        writeBuddy(window, state);
    }
    // The style picks the message, so a parent can tell a horizontal control from a vertical one
    // as it does with scroll bars.
    const uint32_t scroll = (getWindowLongPtr(window, GWL_STYLE) & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL;
    if (const WindowHandle parent = getParent(window)) {
        // The position travels in the high word and keeps just its low 16 bits. The window handle
        // in lParam tells the parent which control moved.
        sendMessage(
            parent, scroll,
            makeWParam(static_cast<uint16_t>(SB_THUMBPOSITION), static_cast<uint16_t>(state.position)),
            reinterpret_cast<LParam>(window));
        // Closes the scroll that the message before it reported; a click is one complete movement,
        // so the two are sent as a pair.
        sendMessage(parent, scroll,
                    makeWParam(static_cast<uint16_t>(SB_ENDSCROLL), static_cast<uint16_t>(state.position)),
                    reinterpret_cast<LParam>(window));
    }
}

// An aligned up-down control takes its place at the buddy's edge, inside the
// rectangle the buddy had, and the buddy gives up that width: side by side,
// neither covers the other.
void alignToBuddy(WindowHandle window, WindowHandle buddy) {
    const auto style = static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE));
    // When both alignment styles are set, the right one wins.
    const bool right = (style & UDS_ALIGNRIGHT) != 0;
    // The two windows must share a parent, because both are placed below in that one parent's
    // coordinates.
    if (buddy == nullptr || (!right && (style & UDS_ALIGNLEFT) == 0) ||
        getParent(buddy) != getParent(window)) {
        return;
    }
    Rect mine;
    Rect theirs;
    getWindowRect(window, mine);
    getWindowRect(buddy, theirs);
    Point corners[2] = {{theirs.left, theirs.top}, {theirs.right, theirs.bottom}};
    // getWindowRect answers in screen coordinates, while setWindowPos places a child relative to
    // its parent's client area.
    mapWindowPoints(nullptr, getParent(window), corners, 2);
    // Limited to the buddy's width, so that what is left for the buddy cannot fall below zero.
    const int32_t width = std::min(mine.width(), corners[1].x - corners[0].x);
    const int32_t height = corners[1].y - corners[0].y;
    // For a buddy from 100 to 200 and a control 20 wide, right alignment puts the control at 180
    // and leaves the buddy 100 to 180; left alignment puts the control at 100 and the buddy at 120
    // to 200.
    const int32_t x = right ? corners[1].x - width : corners[0].x;
    setWindowPos(window, nullptr, x, corners[0].y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    setWindowPos(buddy, nullptr, right ? corners[0].x : corners[0].x + width, corners[0].y,
                 corners[1].x - corners[0].x - width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The parameters name the words of the result, not the ends of the range: the up-down control
// passes its maximum first, the progress bar its minimum. Each value keeps only its low 16 bits.
LResult packRange(int32_t low, int32_t high) {
    return static_cast<LResult>(makeLParam(static_cast<uint16_t>(low), static_cast<uint16_t>(high)));
}

}  // namespace

// Answers the up-down control's messages from its UpDownState and leaves the others to
// defWindowProcedure. Clicks go through spin, which notifies the parent; UDM_SETPOS and
// UDM_SETPOS32 set the position without notifying it.
LResult upDownProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_CREATE: {
            // UDS_AUTOBUDDY takes the control before it in the z-order as its buddy.
            if ((getWindowLongPtr(window, GWL_STYLE) & UDS_AUTOBUDDY) != 0) {
                controlState<UpDownState>(window).buddy = getWindow(window, GW_HWNDPREV);
                alignToBuddy(window, controlState<UpDownState>(window).buddy);
            }
            return 0;
        }
        case WM_NCDESTROY:
            // Done at the last message a window receives, so that the state is still there for the
            // messages sent earlier in its destruction.
            dropControlState<UpDownState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_LBUTTONDOWN: {
            Rect client;
            getClientRect(window, client);
            const Point at = lParamToPoint(lParam);
            // The middle belongs to the up arrow in a horizontal control and to the down arrow in
            // a vertical one: with a client height of 20, y = 9 is up and y = 10 is down.
            const bool horizontal = (getWindowLongPtr(window, GWL_STYLE) & UDS_HORZ) != 0;
            // The upper (or right) half is the up arrow.
            spin(window, horizontal ? at.x >= (client.left + client.right) / 2
                                    : at.y < (client.top + client.bottom) / 2);
            return 0;
        }
        case UDM_SETRANGE:
            // Maximum in the low word, minimum in the high word.
            controlState<UpDownState>(window).maximum =
                static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam)));
            // The cast through int16_t keeps the sign, so a word of 0xFFFF means -1 and not 65535.
            controlState<UpDownState>(window).minimum =
                static_cast<int16_t>(hiWord(static_cast<uintptr_t>(lParam)));
            return 0;
        case UDM_GETRANGE: {
            const UpDownState& state = controlState<UpDownState>(window);
            // The same word order as UDM_SETRANGE: maximum low, minimum high. Ends beyond 16 bits
            // come back whole only from UDM_GETRANGE32.
            return packRange(state.maximum, state.minimum);
        }
        case UDM_SETRANGE32:
            // Here the minimum comes first, in wParam, the reverse of the word order in
            // UDM_SETRANGE.
            controlState<UpDownState>(window).minimum = static_cast<int32_t>(wParam);
            controlState<UpDownState>(window).maximum = static_cast<int32_t>(lParam);
            return 0;
        case UDM_GETRANGE32: {
            const UpDownState& state = controlState<UpDownState>(window);
            // Each end is written only where the caller gave an address, so one can be asked for
            // without the other.
            if (wParam != 0) {
                *reinterpret_cast<int32_t*>(wParam) = state.minimum;
            }
            if (lParam != 0) {
                *reinterpret_cast<int32_t*>(lParam) = state.maximum;
            }
            return 0;
        }
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            UpDownState& state = controlState<UpDownState>(window);
            // Taken from the stored position before it changes; the buddy's text is not read for
            // this answer.
            const int32_t previous = state.position;
            // UDM_SETPOS carries a signed 16-bit number in the low word, UDM_SETPOS32 the whole
            // number.
            const auto wanted = message == UDM_SETPOS
                                    ? static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam)))
                                    : static_cast<int32_t>(lParam);
            state.position = clampTo(state, wanted);
            // The buddy gets the clamped position, so asking for 150 in 0..100 shows 100.
            if (setsBuddy(window, state)) {
                writeBuddy(window, state);
            }
            return previous;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            // With UDS_SETBUDDYINT the position is what the buddy shows; a
            // buddy showing no number is an error and leaves the position.
            UpDownState& state = controlState<UpDownState>(window);
            // Stays false for a control that does not set a buddy's number, where the stored
            // position is the answer.
            bool failed = false;
            if (setsBuddy(window, state)) {
                const std::optional<int32_t> shown = readBuddy(state.buddy);
                failed = !shown;
                if (shown) {
                    state.position = clampTo(state, *shown);
                }
            }
            // The two messages report the error differently: UDM_GETPOS in the high word beside a
            // 16-bit position, UDM_GETPOS32 through the optional address in lParam, which leaves
            // the answer free for all 32 bits.
            if (message == UDM_GETPOS) {
                return static_cast<LResult>(
                    makeLParam(static_cast<uint16_t>(state.position), failed ? 1 : 0));
            }
            if (lParam != 0) {
                *reinterpret_cast<int32_t*>(lParam) = failed ? 1 : 0;
            }
            return state.position;
        }
        case UDM_SETBUDDY: {
            UpDownState& state = controlState<UpDownState>(window);
            const WindowHandle previous = state.buddy;
            // A null handle takes the buddy away; alignToBuddy then returns without moving
            // anything.
            state.buddy = reinterpret_cast<WindowHandle>(wParam);
            alignToBuddy(window, state.buddy);
            return reinterpret_cast<LResult>(previous);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LResult>(controlState<UpDownState>(window).buddy);
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

// Works on a plain RangeState and sends the parent nothing of its own; callers learn the old
// values from the answers.
LResult progressProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCDESTROY:
            dropControlState<RangeState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            RangeState& state = controlState<RangeState>(window);
            // Packed before the ends are overwritten, and in 16-bit words for both messages.
            const LResult previous = packRange(state.minimum, state.maximum);
            if (message == PBM_SETRANGE) {
                // Unlike the up-down control's range these words are taken as unsigned, so 40000
                // stays 40000.
                state.minimum = loWord(static_cast<uintptr_t>(lParam));
                state.maximum = hiWord(static_cast<uintptr_t>(lParam));
            } else {
                state.minimum = static_cast<int32_t>(wParam);
                state.maximum = static_cast<int32_t>(lParam);
            }
            // A new range may leave the old position outside: 80 becomes 50 when the range shrinks
            // to 0..50.
            state.position = clampTo(state, state.position);
            return previous;
        }
        case PBM_GETRANGE: {
            const RangeState& state = controlState<RangeState>(window);
            // A non-zero wParam asks for the minimum, zero for the maximum.
            return wParam != 0 ? state.minimum : state.maximum;
        }
        case PBM_SETPOS:
        case PBM_DELTAPOS:
        case PBM_STEPIT: {
            RangeState& state = controlState<RangeState>(window);
            const int32_t previous = state.position;
            // The amount in wParam is read as signed, so PBM_DELTAPOS can go backward: -30 from 20
            // in 0..100 is clamped to 0.
            const int32_t next = message == PBM_SETPOS     ? static_cast<int32_t>(wParam)
                                 : message == PBM_DELTAPOS ? previous + static_cast<int32_t>(wParam)
                                                           : previous + state.step;
            state.position = clampTo(state, next);
            return previous;
        }
        case PBM_SETSTEP: {
            RangeState& state = controlState<RangeState>(window);
            return std::exchange(state.step, static_cast<int32_t>(wParam));
        }
        case PBM_GETPOS:
            return controlState<RangeState>(window).position;
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

namespace {

// Moves the slider for a key and tells the parent which kind of move it was. The messages go out
// even when the clamp left the position where it was.
void slideBy(WindowHandle window, RangeState& state, int32_t delta, uint16_t code) {
    state.position = clampTo(state, state.position + delta);
    const uint32_t scroll = (getWindowLongPtr(window, GWL_STYLE) & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
    if (const WindowHandle parent = getParent(window)) {
        // The high word is 0, so the parent has to ask for the new position with TBM_GETPOS. It is
        // already stored by now, which makes the answer current.
        sendMessage(parent, scroll, makeWParam(code, 0), reinterpret_cast<LParam>(window));
        // Each key press counts as a finished movement, so the end is reported at once.
        sendMessage(parent, scroll, makeWParam(TB_ENDTRACK, 0), reinterpret_cast<LParam>(window));
    }
}

// A slider's tick marks: besides the ends, those set one by one and, with
// TBS_AUTOTICKS, one every `frequency` from the range's start.
struct SliderState : RangeState {
    SliderState() { pageSize = 20; }
    // Kept in the order they were set, duplicates included, and not pruned when the range changes;
    // innerTicks sorts and filters them on each request.
    std::vector<int32_t> ticks;
    // Zero or less gives no automatic ticks.
    int32_t frequency = 1;
    // TBM_GETPTICS answers with the address of this vector's data, so it has to outlive the call.
    // The address holds until the next TBM_GETPTICS or the end of the state.
    std::vector<int32_t> lastAsked;  // what TBM_GETPTICS answered last
};

// The positions of the ticks between the ends, in ascending order.
std::vector<int32_t> innerTicks(WindowHandle window, const SliderState& state) {
    const auto style = static_cast<uint32_t>(getWindowLongPtr(window, GWL_STYLE));
    std::vector<int32_t> ticks;
    if ((style & TBS_NOTICKS) != 0) {
        return ticks;
    }
    const int32_t low = std::min(state.minimum, state.maximum);
    const int32_t high = std::max(state.minimum, state.maximum);
    for (const int32_t tick : state.ticks) {
        // The ends are left out because TBM_GETNUMTICS adds them itself. Ticks set under an
        // earlier, wider range drop out here as well.
        if (tick > low && tick < high) {
            ticks.push_back(tick);
        }
    }
    if ((style & TBS_AUTOTICKS) != 0 && state.frequency > 0) {
        // Counted in 64 bits, so a step past a high end near INT32_MAX does not overflow. For
        // 0..100 and a frequency of 25 this gives 25, 50 and 75.
        for (int64_t tick = int64_t{low} + state.frequency; tick < high; tick += state.frequency) {
            ticks.push_back(static_cast<int32_t>(tick));
        }
    }
    std::sort(ticks.begin(), ticks.end());
    // std::unique removes only neighbouring duplicates, so it relies on the sort before it. A tick
    // can be both set by hand and automatic.
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

}  // namespace

LResult trackBarProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
        case WM_NCDESTROY:
            dropControlState<SliderState>(window);
            return defWindowProcedure(window, message, wParam, lParam);
        case WM_GETDLGCODE:
            // Asks the dialog's keyboard handling to leave the arrow keys to the slider instead of
            // moving the focus with them.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN: {
            SliderState& state = controlState<SliderState>(window);
            switch (wParam) {
                case VK_LEFT:
                case VK_UP:
                    slideBy(window, state, -state.lineSize, TB_LINEUP);
                    break;
                case VK_RIGHT:
                case VK_DOWN:
                    slideBy(window, state, state.lineSize, TB_LINEDOWN);
                    break;
                case VK_PRIOR:
                    slideBy(window, state, -state.pageSize, TB_PAGEUP);
                    break;
                case VK_NEXT:
                    slideBy(window, state, state.pageSize, TB_PAGEDOWN);
                    break;
                case VK_HOME:
                    // Expressed as a distance so that slideBy can do the work: from 70 with a
                    // minimum of 0 the delta is -70, which lands exactly on the minimum.
                    slideBy(window, state, state.minimum - state.position, TB_TOP);
                    break;
                case VK_END:
                    slideBy(window, state, state.maximum - state.position, TB_BOTTOM);
                    break;
                default:
                    break;
            }
            return 0;
        }
        case TBM_GETPOS:
            return controlState<SliderState>(window).position;
        case TBM_GETRANGEMIN:
            return controlState<SliderState>(window).minimum;
        case TBM_GETRANGEMAX:
            return controlState<SliderState>(window).maximum;
        case TBM_SETPOS: {
            SliderState& state = controlState<SliderState>(window);
            state.position = clampTo(state, static_cast<int32_t>(lParam));
            return 0;
        }
        case TBM_SETRANGE:
        case TBM_SETRANGEMIN:
        case TBM_SETRANGEMAX: {
            SliderState& state = controlState<SliderState>(window);
            // One body serves three messages. TBM_SETRANGE passes both tests and takes signed
            // 16-bit words, minimum low and maximum high; the other two set one end each from the
            // whole lParam.
            if (message != TBM_SETRANGEMAX) {
                state.minimum = message == TBM_SETRANGE
                                    ? static_cast<int16_t>(loWord(static_cast<uintptr_t>(lParam)))
                                    : static_cast<int32_t>(lParam);
            }
            if (message != TBM_SETRANGEMIN) {
                state.maximum = message == TBM_SETRANGE
                                    ? static_cast<int16_t>(hiWord(static_cast<uintptr_t>(lParam)))
                                    : static_cast<int32_t>(lParam);
            }
            state.position = clampTo(state, state.position);
            return 0;
        }
        case TBM_SETTIC: {
            SliderState& state = controlState<SliderState>(window);
            const auto tick = static_cast<int32_t>(lParam);
            // A tick on either end is accepted, though innerTicks leaves it out since the ends are
            // counted anyway. One outside the range is refused with 0.
            if (tick < std::min(state.minimum, state.maximum) ||
                tick > std::max(state.minimum, state.maximum)) {
                return 0;
            }
            state.ticks.push_back(tick);
            invalidateRect(window);
            return 1;
        }
        case TBM_SETTICFREQ:
            controlState<SliderState>(window).frequency = static_cast<int32_t>(wParam);
            invalidateRect(window);
            return 0;
        case TBM_CLEARTICS:
            // Removes only the ticks set one by one; those of TBS_AUTOTICKS are worked out from
            // the frequency and remain.
            controlState<SliderState>(window).ticks.clear();
            if (wParam != 0) {
                invalidateRect(window);
            }
            return 0;
        case TBM_GETNUMTICS: {
            if ((getWindowLongPtr(window, GWL_STYLE) & TBS_NOTICKS) != 0) {
                return 0;
            }
            // The 2 stands for the ticks at the ends: 0..100 with automatic ticks every 25 has
            // three inside and answers 5.
            return static_cast<LResult>(innerTicks(window, controlState<SliderState>(window)).size() + 2);
        }
        case TBM_GETPTICS: {
            SliderState& state = controlState<SliderState>(window);
            state.lastAsked = innerTicks(window, state);
            // An empty vector's data() need not be null, so the case without inner ticks is
            // answered with 0 explicitly.
            return state.lastAsked.empty() ? 0 : reinterpret_cast<LResult>(state.lastAsked.data());
        }
        case TBM_GETTIC: {
            const std::vector<int32_t> ticks = innerTicks(window, controlState<SliderState>(window));
            // The index counts from the first tick after the lower end, so 0 is not the end
            // itself. An index past the last inner tick gives -1.
            return wParam < ticks.size() ? ticks[wParam] : -1;
        }
        case TBM_SETPAGESIZE:
            return std::exchange(controlState<SliderState>(window).pageSize, static_cast<int32_t>(lParam));
        case TBM_GETPAGESIZE:
            return controlState<SliderState>(window).pageSize;
        case TBM_SETLINESIZE:
            return std::exchange(controlState<SliderState>(window).lineSize, static_cast<int32_t>(lParam));
        case TBM_GETLINESIZE:
            return controlState<SliderState>(window).lineSize;
        default:
            return defWindowProcedure(window, message, wParam, lParam);
    }
}

}  // namespace platform::ui::detail

namespace platform::ui {

namespace {

// Returns whether a click was sent, not whether the number changed: the parent may still refuse
// the step, or the range may end there.
bool clickArrow(WindowHandle upDown, bool up) {
    if (getClassName(upDown) != UPDOWN_CLASS || !isWindowEnabled(upDown)) {
        return false;
    }
    Rect client;
    getClientRect(upDown, client);
    const bool horizontal = (getWindowLongPtr(upDown, GWL_STYLE) & UDS_HORZ) != 0;
    Point at{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    if (horizontal) {
        // The right and bottom edges lie just outside the client area, hence the - 1. Each point
        // falls in the half that upDownProcedure takes for the wanted arrow.
        at.x = up ? client.right - 1 : client.left;
    } else {
        at.y = up ? client.top : client.bottom - 1;
    }
    // Sent as a mouse message rather than by calling spin, so the window's own procedure handles
    // it like a user's click.
    sendMessage(upDown, WM_LBUTTONDOWN, MK_LBUTTON, pointToLParam(at));
    return true;
}

}  // namespace

bool spinUp(WindowHandle upDown) { return clickArrow(upDown, true); }
bool spinDown(WindowHandle upDown) { return clickArrow(upDown, false); }

}  // namespace platform::ui
