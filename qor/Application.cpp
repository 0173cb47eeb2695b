#include "qor/Application.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Types.h"
#include "platform/ui/core/WindowGeometry.h"
#include "qor/ApplicationContext.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/regeneration/background/RegenerationRegistry.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/Dialogs.h"

namespace ui = platform::ui;

namespace {

Application theApplication;

mastercam::CWnd* hostMainWindow() {
    const ApplicationContext* context = ApplicationContext::getInstance();
    return context != nullptr ? context->getMainWindow() : nullptr;
}

// The keys that act on a running regeneration; the others pass.
enum class HostKey { PASS, ABORTED, RAISE_SHEET };

// A key pressed in the host's main window.
HostKey filterHostKey(const ui::Message& message) {
    HostKey answer = HostKey::PASS;
    withRegeneration(MasterCam::getCurrentOperationId(), [&](Regenerate& regeneration) {
        if (message.wParam == ui::VK_ESCAPE && Global::backplotDialog.load() == nullptr) {
            regeneration.abort();
            answer = HostKey::ABORTED;
        } else if (message.wParam == ui::VK_SPACE) {
            answer = HostKey::RAISE_SHEET;
        }
    });
    return answer;
}

}  // namespace

Application::Application() : ui::CWinApp(u"qorhook") {}

bool Application::InitInstance() {
    // No control container here: dialogs host no embedded controls.
    return ui::CWinApp::InitInstance();
}

int Application::ExitInstance() { return ui::CWinApp::ExitInstance(); }

bool Application::PreTranslateMessage(ui::Message& message) {
    // Only key presses of the host's own window are looked at here.
    if (message.message == ui::WM_KEYDOWN) {
        mastercam::CWnd* host = hostMainWindow();
        if (host != nullptr && message.window == getHostWindowHandle(host)) {
            switch (filterHostKey(message)) {
                case HostKey::ABORTED:
                    return true;
                case HostKey::RAISE_SHEET: {
                    if (ParametersPropertySheet* sheet =
                            findParametersSheet(MasterCam::getCurrentOperationId())) {
                        sheet->raise();
                    }
                    return true;
                }
                case HostKey::PASS:
                    // The host's window has no windows of the UI layer to walk.
                    return false;
            }
        }
    }
    return ui::CWinApp::PreTranslateMessage(message);
}

Application& Application::getInstance() { return theApplication; }

ui::WindowHandle Application::getHostWindowHandle(const mastercam::CWnd* window) {
    return reinterpret_cast<ui::WindowHandle>(reinterpret_cast<uintptr_t>(window));
}

void filterHostWindowMessages() {
    mastercam::CWnd* host = hostMainWindow();
    if (host == nullptr) {
        return;
    }
    // Taken all first: a message passed on goes back to the host's queue, where
    // taking it again would never end.
    std::vector<mastercam::CWnd::PostedMessage> passed;
    while (std::optional<mastercam::CWnd::PostedMessage> posted = host->TakePostedMessage()) {
        ui::Message message;
        message.window = Application::getHostWindowHandle(host);
        message.message = posted->message;
        message.wParam = posted->wParam;
        message.lParam = posted->lParam;
        if (!Application::getInstance().PreTranslateMessage(message)) {
            passed.push_back(*posted);
        }
    }
    for (const mastercam::CWnd::PostedMessage& message : passed) {
        host->PostMessage(message.message, message.wParam, message.lParam);
    }
}
