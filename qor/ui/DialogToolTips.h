#pragma once
// Tooltips of the add-in's dialogs over the framework's (CWnd::EnableToolTips):
// every control a tool whose text is asked of the dialog (TTN_NEEDTEXT) when
// the tip is about to show, in the add-in's tooltip look.

#include <optional>
#include <string>

#include "platform/ui/core/Types.h"

namespace platform::ui {
class CWnd;
}

// Gives each control the dialog has now a tooltip; call it once its window exists.
void enableDialogToolTips(platform::ui::CWnd& dialog);
// Answers the request with the text; false, leaving the request as it is, for none.
bool answerToolTip(platform::ui::NotifyHeader* header, const std::optional<std::u16string>& text);
// Whether the preferences ask for tooltips now.
bool toolTipsWanted();
