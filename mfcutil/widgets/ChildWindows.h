#pragma once
// Searches over a dialog's child windows shared by the dialog and page bases:
// the controls an Alt+letter reaches, the control under a point, and the
// background painted around the children.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {
class CWnd;
using DeviceContextHandle = struct DeviceContextTag*;
}  // namespace platform::ui

namespace mfcutil::widgets {

// The windows whose mnemonic is the searched one, in enumeration order, and
// the first of them after the window that had the focus (null when none).
struct MnemonicMatches {
    std::vector<platform::ui::WindowHandle> windows;
    platform::ui::WindowHandle next = nullptr;
    size_t count() const { return windows.size(); }
};

// A label reaches the enabled, visible control after it (unless that is a
// label too); a button is reached by its own text. The character is compared
// as it stands with the mnemonic lowered.
MnemonicMatches findControlsByMnemonicChar(platform::ui::WindowHandle dialog, char16_t character);
// The same for the character the virtual key makes under the current key state.
MnemonicMatches findControlsByMnemonic(platform::ui::WindowHandle dialog, uint32_t virtualKey);

// The first visible descendant (no dialog) whose window rectangle holds the
// screen point, when it is a label, button, edit, combo box or list box.
platform::ui::WindowHandle childWindowAtPoint(platform::ui::WindowHandle dialog, platform::ui::Point screen);
// Focuses the window; a button is clicked too.
void activateControl(platform::ui::WindowHandle window);

// Fills the client area but the visible children (group boxes do not count)
// with the brush the window answers to WM_CTLCOLORDLG.
bool paintBackgroundAroundChildren(platform::ui::WindowHandle window, platform::ui::DeviceContextHandle dc);

bool isWindowCreated(const platform::ui::CWnd* window);
std::u16string getWindowText(const platform::ui::CWnd* window);
// The parent of a child window, else the window itself.
platform::ui::CWnd* parentOfChild(platform::ui::CWnd* window);

}  // namespace mfcutil::widgets
