#pragma once
// The tab control ("SysTabControl32"): a row of labelled tabs with one
// selected. A person's choice asks the parent first (TCN_SELCHANGING, a
// non-zero answer keeps the tab) and then tells it (TCN_SELCHANGE); a
// program's TCM_SETCURSEL tells nobody. Tabs stand in one row from the left,
// each as wide as its text at the system font's average width plus padding;
// when they run past the control's width, two arrows at the right end of the
// row scroll it a tab at a time, and the tab chosen by key scrolls into view.

#include <cstdint>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

inline constexpr char16_t WC_TABCONTROL[] = u"SysTabControl32";

inline constexpr uint32_t TCS_HOTTRACK = 0x0040;
inline constexpr uint32_t TCS_TOOLTIPS = 0x4000;

inline constexpr uint32_t TCM_FIRST = 0x1300;
inline constexpr uint32_t TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr uint32_t TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr uint32_t TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr uint32_t TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr uint32_t TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr uint32_t TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr uint32_t TCM_HITTEST = TCM_FIRST + 13;
inline constexpr uint32_t TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr uint32_t TCM_GETTOOLTIPS = TCM_FIRST + 45;
inline constexpr uint32_t TCM_SETTOOLTIPS = TCM_FIRST + 46;
inline constexpr uint32_t TCM_GETITEMW = TCM_FIRST + 60;
inline constexpr uint32_t TCM_SETITEMW = TCM_FIRST + 61;
inline constexpr uint32_t TCM_INSERTITEMW = TCM_FIRST + 62;

inline constexpr uint32_t TCN_KEYDOWN = static_cast<uint32_t>(-550);
inline constexpr uint32_t TCN_SELCHANGE = static_cast<uint32_t>(-551);
inline constexpr uint32_t TCN_SELCHANGING = static_cast<uint32_t>(-552);

inline constexpr uint32_t TCIF_TEXT = 0x0001;
inline constexpr uint32_t TCIF_IMAGE = 0x0002;
inline constexpr uint32_t TCIF_PARAM = 0x0008;

// One tab as TCM_INSERTITEMW, TCM_SETITEMW and TCM_GETITEMW pass it; the
// fields named in `mask` count. TCM_GETITEMW copies at most textMax - 1
// characters into `text`.
struct TabItem {
    uint32_t mask = 0;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    char16_t* text = nullptr;
    int32_t textMax = 0;
    int32_t image = -1;
    LParam param = 0;
};

// TCM_HITTEST: the point in, the tab's index out (-1: none).
struct TabHitTest {
    Point point;
    uint32_t flags = 0;
};

// Picks a tab as a person would (see above). False for another kind of
// window, a disabled one, an index outside the tabs, or a vetoed change.
bool chooseTab(WindowHandle tabControl, int32_t index);

// The tab a tooltip's request for text (TTN_NEEDTEXT) is about while the tab
// control hands it on to its parent, the tab's index; -1 for a request about
// anything else. The tooltip control a tab control is given (TCM_SETTOOLTIPS)
// holds a tool of the tab control's for each tab, kept over the tab as the
// row scrolls and tabs come and go; their requests reach the tab control's
// parent with the tab's index as idFrom.
int32_t toolTipTab(WindowHandle tabControl, const NotifyHeader* request);

// The arrows that scroll the row of tabs (client coordinates): false when
// all tabs fit and none show.
bool getTabScrollArrows(WindowHandle tabControl, Rect& back, Rect& forward);

}  // namespace platform::ui
