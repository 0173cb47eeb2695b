#pragma once
// Scopes around modal work: one keeps a window enabled or disabled for its
// duration, the other hides a dialog and hands the application's main window
// to the user meanwhile (for picking in the main window, say).

#include "platform/ui/core/Types.h"

namespace platform::ui {
class CWnd;
}

namespace mfcutil::widgets {

class ModalStateGuard {
public:
    // A null window makes the guard do nothing.
    ModalStateGuard(platform::ui::WindowHandle window, bool enable);
    ModalStateGuard(const platform::ui::CWnd* window, bool enable);
    ~ModalStateGuard();
    ModalStateGuard(const ModalStateGuard&) = delete;
    ModalStateGuard& operator=(const ModalStateGuard&) = delete;

private:
    platform::ui::WindowHandle window_;
    bool wasEnabled_ = false;
};

class DialogHideGuard {
public:
    explicit DialogHideGuard(platform::ui::CWnd* dialog);
    ~DialogHideGuard();
    DialogHideGuard(const DialogHideGuard&) = delete;
    DialogHideGuard& operator=(const DialogHideGuard&) = delete;

private:
    platform::ui::WindowHandle dialog_;
    platform::ui::WindowHandle mainWindow_ = nullptr;
    bool mainWasEnabled_ = true;
};

}  // namespace mfcutil::widgets
