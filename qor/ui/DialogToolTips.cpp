/*
 * Switches on a dialog's tooltips and answers their text requests. The tooltip look is applied
 * only when EnableToolTips succeeds, because configureToolTip works on the control which that call
 * makes.
 */
#include "qor/ui/DialogToolTips.h"

#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Wnd.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"

namespace ui = platform::ui;

void enableDialogToolTips(ui::CWnd& dialog) {
    if (dialog.EnableToolTips()) {
        configureToolTip(dialog.GetToolTips());
    }
}

bool answerToolTip(ui::NotifyHeader* header, const std::optional<std::u16string>& text) {
    if (!text) {
        return false;
    }
    ui::answerToolTip(header, *text);
    return true;
}

bool toolTipsWanted() { return Options::options().get(&Options::Values::showToolTips); }
