#pragma once
// The base of the add-in's own dialogs: popup menus they own get the flat
// menu look, the text of the item highlighted in a menu the dialog tracks is
// announced to the locale listeners, and Alt plus a letter shared by several
// controls follows the "cycle on accelerator" preference.

#include "mfcutil/widgets/Dialog.h"

namespace mfcutil::widgets {

class ApplicationDialog : public Dialog {
public:
    using Dialog::Dialog;

    bool PreTranslateMessage(platform::ui::Message& message) override;

    // The preference as the add-in's preferences answer it; until one is
    // installed it is on, its default.
    using CyclePreference = bool (*)();
    static CyclePreference setCyclePreference(CyclePreference preference);
    static bool cycleOnAccelerator();

protected:
    platform::ui::LResult onInitMenuPopup(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMeasureItem(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onDrawItem(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMenuChar(platform::ui::WParam wParam, platform::ui::LParam lParam);
    platform::ui::LResult onMenuSelect(platform::ui::WParam wParam, platform::ui::LParam lParam);

    DECLARE_MESSAGE_MAP()
};

}  // namespace mfcutil::widgets
