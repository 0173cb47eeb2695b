#pragma once
// The rich edit control ("RICHEDIT"): an edit control (its EM_* and WM_*
// messages as in ControlConstants.h) whose characters each carry a format
// (bold, italic, underline, strike-out, colour). Formats are set on the
// selection and read back over it; new text takes the format of the
// character before it. As in the system's rich edit, a negative position in
// EM_SETSEL or EM_EXSETSEL means the end of the text. With ENM_MOUSEEVENTS in
// its event mask, mouse messages are first offered to the parent as
// EN_MSGFILTER; a non-zero answer keeps them from the control.

#include <cstdint>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

inline constexpr char16_t RICHEDIT_CLASS[] = u"RICHEDIT";

inline constexpr uint32_t EM_EXGETSEL = WM_USER + 52;
inline constexpr uint32_t EM_EXSETSEL = WM_USER + 55;
inline constexpr uint32_t EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr uint32_t EM_GETEVENTMASK = WM_USER + 59;
inline constexpr uint32_t EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr uint32_t EM_SETEVENTMASK = WM_USER + 69;
inline constexpr uint32_t EM_GETTEXTRANGE = WM_USER + 75;

// Which format EM_SETCHARFORMAT and EM_GETCHARFORMAT mean: the default one
// (what text takes in an empty control), the selection's, or every character's.
inline constexpr WParam SCF_DEFAULT = 0x0000;
inline constexpr WParam SCF_SELECTION = 0x0001;
inline constexpr WParam SCF_ALL = 0x0004;

inline constexpr uint32_t CFM_BOLD = 0x00000001;
inline constexpr uint32_t CFM_ITALIC = 0x00000002;
inline constexpr uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr uint32_t CFM_STRIKEOUT = 0x00000008;
inline constexpr uint32_t CFM_COLOR = 0x40000000;
inline constexpr uint32_t CFE_BOLD = 0x00000001;
inline constexpr uint32_t CFE_ITALIC = 0x00000002;
inline constexpr uint32_t CFE_UNDERLINE = 0x00000004;
inline constexpr uint32_t CFE_STRIKEOUT = 0x00000008;
// The colour of the system's window text rather than textColor.
inline constexpr uint32_t CFE_AUTOCOLOR = 0x40000000;

inline constexpr LParam ENM_KEYEVENTS = 0x00010000;
inline constexpr LParam ENM_MOUSEEVENTS = 0x00020000;

inline constexpr uint32_t EN_MSGFILTER = 0x0700;

struct CharRange {
    int32_t cpMin = 0;
    int32_t cpMax = 0;
};

// The part of the system's character format this control keeps. Set: the
// `mask` bits say which of `effects` and `textColor` apply. Read: the bits of
// what is the same over the whole selection.
struct CharFormat {
    uint32_t mask = 0;
    uint32_t effects = 0;
    uint32_t textColor = 0;  // 0x00BBGGRR
};

// EM_GETTEXTRANGE: the characters of `range` into `text` (room for the range
// and a zero); the answer is their count.
struct TextRange {
    CharRange range;
    char16_t* text = nullptr;
};

// EN_MSGFILTER: the mouse message the control is about to act on.
struct MessageFilter {
    NotifyHeader header;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

}  // namespace platform::ui
