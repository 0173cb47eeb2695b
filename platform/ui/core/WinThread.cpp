/*
 * Keeps one message-loop object per thread and one application object per process, and runs the
 * loop that feeds queued messages to the framework. Constructors register the object in tThread or
 * gApp, and destructors put the earlier one back. Run peeks and idles while the queue is empty,
 * then lets PumpMessage take messages until it reports WM_QUIT.
 */
#include "platform/ui/core/WinThread.h"

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"

namespace platform::ui {

namespace {

thread_local CWinThread* tThread = nullptr;
CWinApp* gApp = nullptr;

}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CObject)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinThread::CWinThread() : previous_(tThread) {
    tThread = this;
    installPreTranslateFilter();
}

CWinThread::~CWinThread() {
    // An object destroyed while a newer one is registered leaves that registration alone.
    if (tThread == this) {
        tThread = previous_;
    }
}

bool CWinThread::InitInstance() { return true; }

int CWinThread::ExitInstance() { return exitCode_; }

bool CWinThread::PumpMessage() {
    Message message;
    if (!getMessage(message)) {
        exitCode_ = static_cast<int>(message.wParam);
        return false;
    }
    processMessage(message);
    return true;
}

bool CWinThread::OnIdle(long) {
    CWnd::DeleteTempMap();
    return false;
}

int CWinThread::Run() {
    Message message;
    for (;;) {
        long idleCount = 0;
        // PM_NOREMOVE leaves the message for PumpMessage. Once OnIdle answers false, PumpMessage
        // does the waiting; the next quiet spell counts from 0 again.
        while (!peekMessage(message, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
        }
        do {
            if (!PumpMessage()) {
                return ExitInstance();
            }
        } while (peekMessage(message, nullptr, 0, 0, PM_NOREMOVE));
    }
}

bool CWinThread::PreTranslateMessage(Message& message) {
    if (CWnd::WalkPreTranslateTree(message)) {
        return true;
    }
    // A modeless window of its own still lets the main window see the message.
    CWnd* main = AfxGetMainWnd();
    // The walk already ended at the message's top-level window, so without the root test the main
    // window would be asked twice.
    if (main != nullptr && main->m_hWnd != nullptr && message.window != nullptr &&
        getAncestor(message.window, GA_ROOT) != main->m_hWnd) {
        return main->PreTranslateMessage(message);
    }
    return false;
}

CWinApp::CWinApp(std::u16string_view appName) : m_pszAppName(appName), previousApp_(gApp) { gApp = this; }

CWinApp::~CWinApp() {
    if (gApp == this) {
        gApp = previousApp_;
    }
}

CWinThread* AfxGetThread() { return tThread; }

CWinApp* AfxGetApp() { return gApp; }

CWnd* AfxGetMainWnd() {
    if (tThread != nullptr && tThread->m_pMainWnd != nullptr) {
        return tThread->m_pMainWnd;
    }
    return gApp != nullptr ? gApp->m_pMainWnd : nullptr;
}

}  // namespace platform::ui
