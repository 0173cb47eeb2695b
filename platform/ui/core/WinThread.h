#pragma once
// Threads with a message loop: the calling thread's CWinThread pumps its
// messages through the framework's pre-translation and runs idle work when
// the queue is empty. CWinApp is the process's one application object.

#include <string>
#include <string_view>

#include "platform/ui/core/Object.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

class CWnd;

class CWinThread : public CObject {
    DECLARE_DYNAMIC(CWinThread)

public:
    // Becomes the calling thread's object until it is destroyed.
    CWinThread();
    ~CWinThread() override;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    CWnd* m_pMainWnd = nullptr;

    virtual bool InitInstance();
    // The exit code WM_QUIT carried.
    virtual int ExitInstance();
    // Idle work while the queue is empty, then messages until WM_QUIT; the
    // answer of ExitInstance.
    virtual int Run();
    // Takes one message (waiting for it) and processes it; false for WM_QUIT.
    virtual bool PumpMessage();
    // Called with 0, 1, 2 ... while the queue stays empty; true asks for
    // another call. The base frees the thread's temporary window objects.
    virtual bool OnIdle(long count);
    // The walk from the message's window up to its top-level window, then
    // the main window when the message is for another top-level window.
    virtual bool PreTranslateMessage(Message& message);

protected:
    int exitCode_ = 0;

private:
    CWinThread* previous_;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(std::u16string_view appName = {});
    ~CWinApp() override;

    std::u16string m_pszAppName;

private:
    CWinApp* previousApp_;
};

CWinThread* AfxGetThread();
CWinApp* AfxGetApp();
// The calling thread's main window, else the application's.
CWnd* AfxGetMainWnd();

}  // namespace platform::ui
