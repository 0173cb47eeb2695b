#pragma once
// The add-in library's one application object, made when the library is
// loaded. Besides the framework's duties it filters the keys pressed in the
// host's main window while a loop of the add-in waits: Escape aborts the
// current operation's running regeneration unless the backplot panel is open,
// and Space brings that operation's parameters sheet to the front; both are
// then swallowed. Everything else goes on as it would without the filter. The
// host's main window is a window of the UI layer, so the pumps of the add-in's
// waiting loops bring its messages here.

#include "platform/ui/core/WinThread.h"

class Application final : public platform::ui::CWinApp {
public:
    Application();

    bool InitInstance() override;
    bool PreTranslateMessage(platform::ui::Message& message) override;
    int ExitInstance() override;

    static Application& getInstance();
};
