#pragma once
// Tooltips for every control of one of the add-in's dialogs: the dialog keeps
// a tooltip control whose tools are its controls, and each text is asked of
// the dialog (TTN_NEEDTEXT) when the tip is about to show.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/core/Types.h"

namespace mfcutil::widgets {
class ToolTip;
}

// Creates the tooltip control over the dialog's window and adds a tool, its
// text a callback to the dialog, for each child control there is now.
void enableControlToolTips(platform::ui::WindowHandle dialog, mfcutil::widgets::ToolTip& toolTip);
// The id of the control a TTN_NEEDTEXT request names (by handle or by id).
int32_t toolTipControlId(const platform::ui::NotifyHeader* header);
// Hands the text to the request through the shared tooltip buffer; false,
// leaving the request as it is, for none.
bool answerToolTip(platform::ui::NotifyHeader* header, const std::optional<std::u16string>& text);
// Whether the preferences ask for tooltips now.
bool toolTipsWanted();
