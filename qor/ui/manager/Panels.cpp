/*
 * Posts a key-down message for Escape to the host's main window, without a matching key-up.
 */
#include "qor/ui/manager/Panels.h"

#include <cstdint>

#include "qor/mastercam/MasterCam.h"

namespace panels {

namespace {

constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uintptr_t VK_ESCAPE = 0x1B;

}  // namespace

void postEscapeToMainWindow() { MasterCam::postToMainWindow(WM_KEYDOWN, VK_ESCAPE, 0); }

}  // namespace panels
