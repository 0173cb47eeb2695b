/*
 * Finds a dialog's controls by mnemonic or by screen point, activates them, and paints the
 * background around them, working on plain window handles. Both searches pass a callback that
 * returns true to continue and false to stop, and both skip windows whose owner is out of reach.
 * The last functions accept CWnd pointers that are null or have no window yet.
 */
#include "mfcutil/widgets/ChildWindows.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/gdi/Gdi.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;
using ui::WindowHandle;

namespace {

bool enabledAndVisible(WindowHandle window) {
    return ui::isWindowEnabled(window) && ui::isWindowVisible(window);
}

// A window whose owner (or parent) is disabled or hidden is out of reach.
bool ownerAllows(WindowHandle window) {
    const auto owner = reinterpret_cast<WindowHandle>(ui::getWindowLongPtr(window, ui::GWLP_HWNDPARENT));
    return owner == nullptr || enabledAndVisible(owner);
}

}  // namespace

// Collects the matches in enumeration order and sets next to the first one after the focus. With
// A, B and C sharing a letter and the focus on A, next is B; with the focus on C it stays unset,
// so wrapping round is left to the caller.
MnemonicMatches findControlsByMnemonicChar(WindowHandle dialog, char16_t character) {
    MnemonicMatches matches;
    if (dialog == nullptr || character == 0) {
        return matches;
    }
    const WindowHandle focus = ui::getFocus();
    bool passedFocus = false;
    ui::enumChildWindows(dialog, [&](WindowHandle window) {
        // Noted before the filters below, so that a focused control which can never match by
        // itself, such as an edit field, still marks the position.
        if (window == focus) {
            passedFocus = true;
        }
        if (!enabledAndVisible(window) || !ownerAllows(window)) {
            return true;
        }
        const std::u16string className = ui::getClassName(window);
        WindowHandle added = nullptr;
        if (className == u"Static") {
            // A label cannot take the focus, so its mnemonic stands for the window that follows
            // it. A label followed by another label, or by a disabled or hidden window, matches
            // nothing.
            const WindowHandle labelled = ui::getWindow(window, ui::GW_HWNDNEXT);
            if (labelled == nullptr || !enabledAndVisible(labelled) ||
                ui::getClassName(labelled) == u"Static") {
                return true;
            }
            // The comparison is exact, so the character must have the same case that mnemonicOf
            // returns.
            if (ui::mnemonicOf(ui::getWindowText(window)) == character) {
                added = labelled;
            }
        } else if (className == u"Button") {
            if (ui::mnemonicOf(ui::getWindowText(window)) == character) {
                added = window;
            }
        }
        if (added != nullptr) {
            matches.windows.push_back(added);
            if (passedFocus && window != focus) {
                matches.next = added;
                // Cleared so that later matches do not replace next.
                passedFocus = false;
            }
        }
        return true;
    });
    return matches;
}

MnemonicMatches findControlsByMnemonic(WindowHandle dialog, uint32_t virtualKey) {
    // Without this test the cast below would drop the high bits and turn 0x141 into 0x41, the A
    // key.
    if (virtualKey > 0xFF) {
        return {};
    }
    const char16_t character = ui::keyToCharacter(static_cast<uint8_t>(virtualKey));
    return findControlsByMnemonicChar(dialog, character);
}

// The first suitable child decides, and its class is checked only after the search. A window of an
// unlisted class therefore gives null instead of exposing a control beneath it.
WindowHandle childWindowAtPoint(WindowHandle dialog, ui::Point screen) {
    WindowHandle found = nullptr;
    ui::enumChildWindows(dialog, [&](WindowHandle window) {
        ui::Rect rect;
        if (!ui::getWindowRect(window, rect) || screen.x < rect.left || screen.x > rect.right ||
            screen.y < rect.top || screen.y > rect.bottom) {
            return true;
        }
        // #32770 is the system's dialog class; a nested dialog is passed over so that it does not
        // hide the controls lying on it.
        if (!ui::isWindowVisible(window) || ui::getClassName(window) == u"#32770" || !ownerAllows(window)) {
            return true;
        }
        found = window;
        return false;
    });
    if (found == nullptr) {
        return nullptr;
    }
    const std::u16string className = ui::getClassName(found);
    for (const char16_t* known : {u"Static", u"Button", u"Edit", u"ComboBox", u"ListBox"}) {
        if (className == known) {
            return found;
        }
    }
    return nullptr;
}

void activateControl(WindowHandle window) {
    if (window == nullptr) {
        return;
    }
    // Every control gets the focus, but only buttons are clicked too. The click is sent, not
    // posted, so its handler has finished when this function returns.
    ui::setFocus(window);
    if (ui::getClassName(window) == u"Button") {
        ui::sendMessage(window, ui::BM_CLICK);
    }
}

bool paintBackgroundAroundChildren(WindowHandle window, ui::DeviceContextHandle dc) {
    // The window answers with the brush for its background and keeps ownership, which is why only
    // the regions are deleted below. With a null brush nothing is painted.
    const auto brush = reinterpret_cast<ui::GdiObject>(ui::sendMessage(
        window, ui::WM_CTLCOLORDLG, reinterpret_cast<ui::WParam>(dc), reinterpret_cast<ui::LParam>(window)));
    ui::Rect client;
    ui::getClientRect(window, client);
    const ui::GdiObject area = ui::createRectRgn(client.left, client.top, client.right, client.bottom);
    for (WindowHandle child = ui::getWindow(window, ui::GW_CHILD); child != nullptr;
         child = ui::getWindow(child, ui::GW_HWNDNEXT)) {
        // The style bit gives the child's own state, so children are cut out even while the window
        // around them is hidden.
        const auto style = static_cast<uint32_t>(ui::getWindowLongPtr(child, ui::GWL_STYLE));
        if ((style & ui::WS_VISIBLE) == 0) {
            continue;
        }
        // A group box only frames other controls, so its area stays in the fill. The low four bits
        // of the style hold the button type.
        if (ui::getClassName(child) == u"Button" && (style & 0xF) == ui::BS_GROUPBOX) {
            continue;
        }
        ui::Rect rect;
        ui::getWindowRect(child, rect);
        // Window rectangles are in screen coordinates, but the region needs client ones; the null
        // source window below stands for the screen.
        ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ui::mapWindowPoints(nullptr, window, corners, 2);
        const ui::GdiObject hole = ui::createRectRgn(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        ui::combineRgn(area, area, hole, ui::RGN_DIFF);
        ui::deleteObject(hole);
    }
    if (brush != nullptr) {
        ui::fillRgn(dc, area, brush);
    }
    ui::deleteObject(area);
    return true;
}

bool isWindowCreated(const ui::CWnd* window) { return window != nullptr && window->m_hWnd != nullptr; }

std::u16string getWindowText(const ui::CWnd* window) {
    return isWindowCreated(window) ? window->GetWindowText() : std::u16string();
}

// Falls back to the window itself when it is not a child or has no parent object, so the result is
// null only for null input.
ui::CWnd* parentOfChild(ui::CWnd* window) {
    if (window == nullptr || window->m_hWnd == nullptr || (window->GetStyle() & ui::WS_CHILD) == 0) {
        return window;
    }
    ui::CWnd* parent = window->GetParent();
    return parent != nullptr ? parent : window;
}

}  // namespace mfcutil::widgets
