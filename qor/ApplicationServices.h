#pragma once
// The small process-wide services that live beside the application context:
// the message window, the tooltip settings, the report of shared key
// accelerators in a dialog, and the information box. Interface thread only.

#include <string>
#include <vector>

#include "platform/ui/core/Types.h"

namespace panels {
class MessageDialog;
}

// The process's message window, made (without a window) on first use; the
// host's main window is no window of the interface layer, so it has no owner.
panels::MessageDialog& getMessageWindow();
// Shows the message window normally and brings it to the top, making its
// window first when it has none; answers true.
bool showMessageWindow();

// Tooltips at most 250 pixels wide that stay 10 seconds, set on the tooltip
// control a dialog shows its tips with; answers the control (null for none).
platform::ui::WindowHandle configureToolTip(platform::ui::WindowHandle toolTip);

// "Duplicate key accelerator '%1' for widget '%2'." for each enabled, visible
// control of the dialog whose mnemonic another one shares, by character: %1
// the character's code, %2 the control's text.
std::vector<std::u16string> describeDuplicateKeyAccelerators(platform::ui::WindowHandle dialog);
// Hands those texts to logWarning.
void reportDuplicateKeyAccelerators(platform::ui::WindowHandle dialog);

// An information box of the host's main window when the context exists, else
// one without owner.
void showInformation(const std::u16string& caption, const std::u16string& text);
