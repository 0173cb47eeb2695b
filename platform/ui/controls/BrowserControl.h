#pragma once
// The web browser control as far as the add-in's browser window uses it: a
// child window that is given an address to show and a theater-mode switch,
// and shows the address it was sent to. There is no HTML engine here: the
// page itself is opened by the desktop's browser when a person asks for it.
// Dialog templates name the control by its class identifier, as they name
// the ActiveX control it stands for.

#include <string>
#include <string_view>

#include "platform/ui/core/Types.h"

namespace platform::ui {

inline constexpr char16_t WC_BROWSER[] = u"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// Shows the address (Navigate2); false for a window that is no browser control.
bool browserNavigate(WindowHandle browser, std::u16string_view url);
// The address last navigated to; empty for none or another window.
std::u16string browserLocation(WindowHandle browser);
// The TheaterMode property.
bool browserSetTheaterMode(WindowHandle browser, bool on);
bool browserTheaterMode(WindowHandle browser);

}  // namespace platform::ui
