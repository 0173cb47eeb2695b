#pragma once
// Window objects: a CWnd is attached to a window handle (at creation, or by
// subclassing a window that exists) and from then on the window's messages
// reach its WindowProc, which looks them up in the class's message map and
// otherwise passes them to the procedure the window had before.
//
// Every window of the process has at most one permanent object; FromHandle
// answers it, or a temporary object of the calling thread for a window with
// none (freed when the thread's loop goes idle).
//
// Before a message is dispatched by the thread's pump it is offered to
// PreTranslateMessage of the window it is for, then of each parent up to
// the top-level window; the first that answers true keeps it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Object.h"
#include "platform/ui/core/Types.h"

namespace platform::ui {

class CWnd : public CObject {
    DECLARE_DYNCREATE(CWnd)

public:
    CWnd();
    // A window the object still has is destroyed with it.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    WindowHandle m_hWnd = nullptr;
    WindowHandle GetSafeHwnd() const { return m_hWnd; }

    static CWnd* FromHandle(WindowHandle window);
    static CWnd* FromHandlePermanent(WindowHandle window);
    // Frees the calling thread's temporary objects.
    static void DeleteTempMap();

    // Attaching only maps the handle to the object; subclassing also routes
    // the window's messages through it. False when the window is invalid or
    // has an object already.
    bool Attach(WindowHandle window);
    WindowHandle Detach();
    bool SubclassWindow(WindowHandle window);
    bool SubclassDlgItem(int32_t id, CWnd* parent);
    // Gives the window its previous procedure back and detaches it.
    WindowHandle UnsubclassWindow();

    virtual bool CreateEx(uint32_t exStyle, std::u16string_view className, std::u16string_view name,
                          uint32_t style, const Rect& rect, CWnd* parent, intptr_t id,
                          void* params = nullptr);
    virtual bool Create(std::u16string_view className, std::u16string_view name, uint32_t style,
                        const Rect& rect, CWnd* parent, int32_t id);
    virtual bool DestroyWindow();

    virtual bool PreTranslateMessage(Message& message);
    // Offers the message from its window up to the top-level window.
    static bool WalkPreTranslateTree(Message& message);
    // The dialog keys for this window and its children (DialogManager.h).
    bool IsDialogMessage(Message& message);

    LResult SendMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0) const;
    bool PostMessage(uint32_t message, WParam wParam = 0, LParam lParam = 0) const;
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int32_t id) const;
    int32_t GetDlgCtrlID() const;
    void SetWindowText(std::u16string_view text);
    std::u16string GetWindowText() const;
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    bool ShowWindow(uint32_t command);
    bool IsWindowVisible() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    uint32_t GetStyle() const;
    uint32_t GetExStyle() const;
    bool ModifyStyle(uint32_t remove, uint32_t add);

    // Tooltips for the window's controls (enableControlToolTips, ToolTip.h):
    // each text is asked of this window with TTN_NEEDTEXT. Made once; false
    // withdraws them (the tooltip control goes).
    bool EnableToolTips(bool enable = true);
    // The tooltip control EnableToolTips made, or null.
    WindowHandle GetToolTips() const { return toolTips_; }

    // Sends a child's notification back to the child's object; true when its
    // reflected entries kept it from the parent.
    static bool ReflectMessage(WindowHandle child, uint32_t message, WParam wParam, LParam lParam,
                               LResult* result);

protected:
    virtual LResult WindowProc(uint32_t message, WParam wParam, LParam lParam);
    // The procedure the window had before this object (the class's), or the default one.
    virtual LResult DefWindowProc(uint32_t message, WParam wParam, LParam lParam);
    // The message map; true when an entry handled the message.
    virtual bool OnWndMsg(uint32_t message, WParam wParam, LParam lParam, LResult* result);
    virtual bool OnCommand(WParam wParam, LParam lParam);
    virtual bool OnNotify(WParam wParam, LParam lParam, LResult* result);
    // A notification of this control to its parent, offered here first.
    virtual bool OnChildNotify(uint32_t message, WParam wParam, LParam lParam, LResult* result);
    bool ReflectChildNotify(uint32_t message, WParam wParam, LParam lParam, LResult* result);
    // Runs the entries of the map chain that match; true when one handled it.
    bool DispatchToMap(uint32_t message, uint32_t code, uint32_t id, MessageCall& call);
    virtual void PreSubclassWindow();
    // After the window's last message; the object may delete itself here.
    virtual void PostNcDestroy();
    // The default processing of the message being handled.
    LResult Default();

    // The default processing behind the ON_WM_* entries.
    int OnCreate(CreateParameters* parameters);
    void OnDestroy();
    void OnClose();
    void OnSize(uint32_t type, int cx, int cy);
    void OnTimer(uintptr_t id);
    void OnShowWindow(bool show, uint32_t status);
    void OnSysCommand(uint32_t id, LParam lParam);
    void OnEnable(bool enable);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    bool OnSetCursor(CWnd* window, uint32_t hitTest, uint32_t message);
    void OnContextMenu(CWnd* window, Point point);
    bool OnMouseWheel(uint32_t flags, int16_t delta, Point point);
    void OnMouseMove(uint32_t flags, Point point);
    void OnLButtonDown(uint32_t flags, Point point);
    void OnLButtonUp(uint32_t flags, Point point);
    void OnLButtonDblClk(uint32_t flags, Point point);
    void OnRButtonDown(uint32_t flags, Point point);
    void OnRButtonUp(uint32_t flags, Point point);
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnChar(uint32_t character, uint32_t repeat, uint32_t flags);
    void OnSysKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

private:
    friend LResult frameworkProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
    friend class WindowCreationHook;
    void attachAtCreation(WindowHandle window);

    WindowProcedure super_ = nullptr;
    WindowHandle toolTips_ = nullptr;
};

// While it lives, the next window the calling thread creates is attached to
// `wnd` before its first message, so WM_NCCREATE, WM_CREATE and
// WM_INITDIALOG reach the object.
class WindowCreationHook {
public:
    explicit WindowCreationHook(CWnd* wnd);
    ~WindowCreationHook();
    WindowCreationHook(const WindowCreationHook&) = delete;
    WindowCreationHook& operator=(const WindowCreationHook&) = delete;

private:
    static LResult procedure(int code, WParam wParam, LParam lParam);
    CWnd* previous_;
    HookHandle hook_;
};

// The procedure of windows with an object.
LResult frameworkProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Puts the framework's pre-translation (the thread object's, else the walk up
// the window tree) into the calling thread's message filters, once per thread:
// at a window object's attachment, and when a thread object is made, so that
// the messages of windows without objects (a host's) reach it too.
void installPreTranslateFilter();

}  // namespace platform::ui
