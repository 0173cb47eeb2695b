#pragma once
// Hooks of the calling thread: WH_CBT (HCBT_CREATEWND, HCBT_DESTROYWND,
// HCBT_ACTIVATE, HCBT_SETFOCUS; a non-zero answer refuses the step) and
// WH_CALLWNDPROC (each sent message before its procedure runs). The hook
// added last runs first and passes on with callNextHook. A hook's own sends
// do not run hooks of its type again.

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Null (kErrorInvalidFilterProcedure) for another type or no procedure.
HookHandle setWindowsHook(int type, HookProcedure procedure);
bool unhookWindowsHook(HookHandle hook);
// Runs the hooks of the chain after `hook`; 0 at its end.
LResult callNextHook(HookHandle hook, int code, WParam wParam, LParam lParam);

}  // namespace platform::ui
