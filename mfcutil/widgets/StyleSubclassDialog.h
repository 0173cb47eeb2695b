#pragma once
// Gives the flat menu look to a window that is no dialog of ours: subclass
// the window for the time a popup menu is tracked on it.

#include "platform/ui/core/Wnd.h"

namespace mfcutil::widgets {

class StyleSubclassDialog : public platform::ui::CWnd {
protected:
    platform::ui::LResult onInitMenuPopup(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMeasureItem(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onDrawItem(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMenuChar(platform::ui::WParam wParam, platform::ui::LParam lParam);

    DECLARE_MESSAGE_MAP()
};

}  // namespace mfcutil::widgets
