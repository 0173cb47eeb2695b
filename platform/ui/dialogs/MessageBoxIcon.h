#pragma once
// The pictures a message box shows beside its text for MB_ICONERROR,
// MB_ICONWARNING, MB_ICONINFORMATION and MB_ICONQUESTION: a red disc with a
// white cross, a yellow triangle with an exclamation mark, a blue disc with
// an "i" or a question mark, each 32 x 32 pixels with smooth edges.

#include <cstdint>

#include "platform/ui/gdi/Icon.h"

namespace platform::ui {

// The icon of the box's flags (their MB_ICONMASK part), made anew and owned
// by the caller (destroyIcon); null for flags that ask for none.
IconHandle createMessageBoxIcon(uint32_t flags);

}  // namespace platform::ui
