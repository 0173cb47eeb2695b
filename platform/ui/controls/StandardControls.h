#pragma once
// What a person does with the standard controls, for tests and scripted runs:
// the controls' own messages (EM_*, CB_*, LB_*, UDM_* ...) are in ControlConstants.h.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Picks entry `index` of a drop-down combo box or a list box as a person
// would: the selection moves and the parent hears CBN_SELCHANGE (a list box
// tells LBN_SELCHANGE only with LBS_NOTIFY). False for another kind of window,
// a disabled control or an index outside the list.
bool chooseListItem(WindowHandle control, int32_t index);

// A click on the up or down arrow of an up-down control: the parent is asked
// with UDN_DELTAPOS and the position moves unless it answers non-zero. False
// for another kind of window or a disabled one.
bool spinUp(WindowHandle upDown);
bool spinDown(WindowHandle upDown);

}  // namespace platform::ui
