/*
 * Changes window state in constructors and undoes it in destructors, so the change ends with the
 * scope, even when an exception leaves it. The guards keep plain window handles, and each
 * destructor tests isWindow first because the window may have been destroyed in between.
 */
#include "mfcutil/widgets/DialogGuards.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/WinThread.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

ModalStateGuard::ModalStateGuard(ui::WindowHandle window, bool enable)
    : window_(window != nullptr && ui::isWindow(window) ? window : nullptr) {
    // A null or dead handle leaves window_ null, which also turns the destructor into a no-op.
    if (window_ == nullptr) {
        return;
    }
    wasEnabled_ = ui::isWindowEnabled(window_);
    if (wasEnabled_ != enable) {
        ui::enableWindow(window_, enable);
    }
}

ModalStateGuard::ModalStateGuard(const ui::CWnd* window, bool enable)
    : ModalStateGuard(window != nullptr ? window->m_hWnd : nullptr, enable) {}

ModalStateGuard::~ModalStateGuard() {
    if (window_ != nullptr && ui::isWindow(window_)) {
        ui::enableWindow(window_, wasEnabled_);
    }
}

DialogHideGuard::DialogHideGuard(ui::CWnd* dialog) : dialog_(dialog != nullptr ? dialog->m_hWnd : nullptr) {
    if (const ui::CWnd* main = ui::AfxGetMainWnd(); main != nullptr && main->m_hWnd != nullptr) {
        mainWindow_ = main->m_hWnd;
        mainWasEnabled_ = ui::isWindowEnabled(mainWindow_);
        if (!mainWasEnabled_) {
            ui::enableWindow(mainWindow_, true);
        }
        // Activation moves to the main window before the dialog is hidden; hiding the active
        // window would let the system choose the next one, perhaps another application's.
        ui::setActiveWindow(mainWindow_);
    }
    if (dialog_ != nullptr) {
        ui::showWindow(dialog_, ui::SW_HIDE);
    }
}

DialogHideGuard::~DialogHideGuard() {
    if (mainWindow_ != nullptr && ui::isWindow(mainWindow_) && !mainWasEnabled_) {
        ui::enableWindow(mainWindow_, false);
    }
    // The dialog comes back shown and enabled whatever its state was before; only the main
    // window's earlier state is recorded.
    if (dialog_ != nullptr && ui::isWindow(dialog_)) {
        ui::setActiveWindow(dialog_);
        ui::showWindow(dialog_, ui::SW_SHOWNORMAL);
        ui::enableWindow(dialog_, true);
    }
}

}  // namespace mfcutil::widgets
