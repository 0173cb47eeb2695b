/*
 * Sorts the key presses of the host's main window before the framework translates them.
 * PreTranslateMessage picks out the messages of that window and hands them to filterHostKey, which
 * looks up the current operation's regeneration and answers with a HostKey. That answer decides
 * whether the message is swallowed or goes on to the base class.
 */
#include "qor/Application.h"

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
    // PASS stands unless the callback below changes it, so a lookup that never runs the callback
    // leaves the key to the framework.
    HostKey answer = HostKey::PASS;
    withRegeneration(MasterCam::getCurrentOperationId(), [&](Regenerate& regeneration) {
        // With the backplot dialog open, Escape fails this test and the next one too, so it passes
        // on and nothing is aborted.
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
        // The handle is tested for null first because a message without a window carries a null
        // handle, which would otherwise match a host without one.
        if (host != nullptr && host->m_hWnd != nullptr && message.window == host->m_hWnd) {
            switch (filterHostKey(message)) {
                case HostKey::ABORTED:
                    return true;
                case HostKey::RAISE_SHEET: {
                    // The sheet is looked up after withRegeneration has returned, not inside its
                    // callback. Space is swallowed even when no sheet is found.
                    if (ParametersPropertySheet* sheet =
                            findParametersSheet(MasterCam::getCurrentOperationId())) {
                        sheet->raise();
                    }
                    return true;
                }
                case HostKey::PASS:
                    break;
            }
        }
    }
    return ui::CWinApp::PreTranslateMessage(message);
}

Application& Application::getInstance() { return theApplication; }
