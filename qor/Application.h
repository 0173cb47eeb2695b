#pragma once
// The add-in library's one application object, made when the library is
// loaded. Besides the framework's duties it filters the keys pressed in the
// host's main window while a loop of the add-in waits: Escape aborts the
// current operation's running regeneration unless the backplot panel is open,
// and Space brings that operation's parameters sheet to the front; both are
// then swallowed. Everything else goes on as it would without the filter.

#include "platform/ui/core/WinThread.h"

namespace mastercam {
class CWnd;
}

class Application final : public platform::ui::CWinApp {
public:
    Application();

    bool InitInstance() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    int ExitInstance() override;

    static Application& getInstance();
    // The handle under which a message of the host's main window travels: that
    // window is the host's, not a window of the UI layer.
    static platform::ui::WindowHandle getHostWindowHandle(const mastercam::CWnd* window);
};

// Offers each message posted to the host's main window to the application's
// filter; those it does not take stay queued for the host, in their order.
// The add-in's waiting loops on the interface thread call it with their pump.
void filterHostWindowMessages();
