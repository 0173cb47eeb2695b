/*
 * Binds C++ window objects to window handles and routes window messages to their handlers. A
 * window gets its object either while it is being created, through a CBT hook, or later by
 * subclassing; both record the pair in a process-wide map and put frameworkProcedure in place of
 * the window's procedure, which is kept in super_. From then on each message goes from
 * frameworkProcedure through WindowProc and OnWndMsg to the message maps, and what no handler
 * takes goes on to super_. Commands, notifications, scroll and colour messages may also be handed
 * back to the control that sent them. WM_NCDESTROY ends the binding, after which PostNcDestroy
 * runs.
 */
#include "platform/ui/core/Wnd.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/DispatchErrors.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Hooks.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WinThread.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"

namespace platform::ui {

namespace {

// The permanent map is the process's: a window has one object whichever
// thread asks.
struct HandleMap {
    // Guards the map alone. It is not recursive, so no code here calls out to window functions or
    // virtual methods while holding it.
    std::mutex lock;
    std::unordered_map<WindowHandle, CWnd*> permanent;
};

HandleMap& handleMap() {
    static HandleMap* map = new HandleMap();  // outlives every static user
    return *map;
}

thread_local std::unordered_map<WindowHandle, std::unique_ptr<CWnd>> tTemporary;

// The message being handled on this thread, for Default().
struct CurrentMessage {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};
// Nested messages overwrite this, so frameworkProcedure saves it on entry and puts it back before
// it returns.
thread_local CurrentMessage tCurrent;

// The object waiting for its window. The first HCBT_CREATEWND on the thread takes it and clears
// it, so windows created from inside that window's own creation messages are not bound to the same
// object.
thread_local CWnd* tCreating = nullptr;
// Set while at least one CreateEx is running on this thread; nested ones share it.
thread_local HookHandle tCreationHook = nullptr;

bool fromChild(LParam lParam) { return lParam != 0; }

}  // namespace

// The thread's pump offers each message to the framework.
void installPreTranslateFilter() {
    // Message filters are added per calling thread and this flag is thread-local, so repeated
    // calls from Attach add one filter on each thread.
    thread_local bool installed = false;
    if (!installed) {
        installed = true;
        addMessageFilter([](Message& message) {
            if (CWinThread* thread = AfxGetThread()) {
                return thread->PreTranslateMessage(message);
            }
            return CWnd::WalkPreTranslateTree(message);
        });
    }
}

IMPLEMENT_DYNCREATE(CWnd, CObject)

const MessageMap* CWnd::GetThisMessageMap() {
    // An entry with a null handler ends the table and a null base ends the chain; DispatchToMap
    // relies on both to stop.
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageMap map{nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd::CWnd() = default;

// Only the object in the permanent map destroys the window; a temporary one fails this test and
// leaves it alone. The procedure is put back only if it is still the framework's, because
// replacing one that was installed on top would cut that one out. Detaching before destroyWindow
// matters: WM_DESTROY and WM_NCDESTROY would otherwise call virtual methods on an object whose
// derived part is already gone.
CWnd::~CWnd() {
    if (m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this) {
        const WindowHandle window = m_hWnd;
        // The window goes with its object; no message may reach the object after this.
        if (getWindowLongPtr(window, GWLP_WNDPROC) == reinterpret_cast<intptr_t>(&frameworkProcedure)) {
            setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<intptr_t>(super_));
        }
        Detach();
        destroyWindow(window);
    }
}

CWnd* CWnd::FromHandlePermanent(WindowHandle window) {
    if (window == nullptr) {
        return nullptr;
    }
    HandleMap& map = handleMap();
    std::lock_guard<std::mutex> guard(map.lock);
    const auto it = map.permanent.find(window);
    return it != map.permanent.end() ? it->second : nullptr;
}

// Prefers the permanent object and otherwise makes or reuses this thread's temporary one. A
// temporary result lives only until DeleteTempMap runs on the thread, so callers must not keep it.
// Null gives null.
CWnd* CWnd::FromHandle(WindowHandle window) {
    if (window == nullptr) {
        return nullptr;
    }
    if (CWnd* permanent = FromHandlePermanent(window)) {
        return permanent;
    }
    std::unique_ptr<CWnd>& temporary = tTemporary[window];
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = window;
    }
    return temporary.get();
}

// Invalidates every temporary pointer FromHandle has given out on this thread. Clearing the handle
// first makes each destructor skip its window handling.
void CWnd::DeleteTempMap() {
    // Temporary objects hold no window of their own.
    for (auto& [window, wnd] : tTemporary) {
        wnd->m_hWnd = nullptr;
    }
    tTemporary.clear();
}

// Records the pair without touching the window's procedure, so messages reach the object only
// after SubclassWindow or attachAtCreation has swapped it. Fails if this object already has a
// window or the window already has an object.
bool CWnd::Attach(WindowHandle window) {
    if (window == nullptr || !isWindow(window) || m_hWnd != nullptr) {
        return false;
    }
    HandleMap& map = handleMap();
    {
        // emplace leaves an existing entry as it is, so the check for another object and the
        // insertion are one step under the lock.
        std::lock_guard<std::mutex> guard(map.lock);
        if (!map.permanent.emplace(window, this).second) {
            return false;
        }
    }
    m_hWnd = window;
    installPreTranslateFilter();
    return true;
}

// Gives up the handle without destroying the window or restoring its procedure. The owner test
// keeps a temporary object from removing the permanent object's entry for the same window.
WindowHandle CWnd::Detach() {
    const WindowHandle window = m_hWnd;
    if (window != nullptr) {
        HandleMap& map = handleMap();
        std::lock_guard<std::mutex> guard(map.lock);
        const auto it = map.permanent.find(window);
        if (it != map.permanent.end() && it->second == this) {
            map.permanent.erase(it);
        }
    }
    m_hWnd = nullptr;
    return window;
}

// Takes over an existing window. PreSubclassWindow runs with the handle set but before the swap,
// so an override can use the window while messages still go to the old procedure.
bool CWnd::SubclassWindow(WindowHandle window) {
    if (!Attach(window)) {
        return false;
    }
    PreSubclassWindow();
    const auto previous = reinterpret_cast<WindowProcedure>(
        setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&frameworkProcedure)));
    // Without a different earlier procedure there is nothing to pass messages on to: with
    // frameworkProcedure as super_, DefWindowProc would call back into itself without end.
    if (previous == nullptr || previous == &frameworkProcedure) {
        Detach();
        return false;
    }
    super_ = previous;
    return true;
}

bool CWnd::SubclassDlgItem(int32_t id, CWnd* parent) {
    return parent != nullptr && SubclassWindow(getDlgItem(parent->m_hWnd, id));
}

// Lets go of a window that lives on. The old procedure returns before the object detaches; in the
// other order, a message arriving in between would find no object and get default handling instead
// of the control's own.
WindowHandle CWnd::UnsubclassWindow() {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    if (super_ != nullptr) {
        setWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<intptr_t>(super_));
        super_ = nullptr;
    }
    return Detach();
}

// Runs inside the HCBT_CREATEWND hook, ahead of WM_NCCREATE and WM_CREATE, which is why the
// object's handlers see those messages too.
void CWnd::attachAtCreation(WindowHandle window) {
    Attach(window);
    PreSubclassWindow();
    super_ = reinterpret_cast<WindowProcedure>(
        setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&frameworkProcedure)));
}

LResult WindowCreationHook::procedure(int code, WParam wParam, LParam lParam) {
    if (code == HCBT_CREATEWND && tCreating != nullptr) {
        CWnd* wnd = tCreating;
        // Cleared before attaching, since PreSubclassWindow may itself create windows that would
        // come through here.
        tCreating = nullptr;
        wnd->attachAtCreation(reinterpret_cast<WindowHandle>(wParam));
    }
    return callNextHook(tCreationHook, code, wParam, lParam);
}

// A window made while another is being made (a child created in
// WM_INITDIALOG, say) goes through the hook already installed: a second one
// would hand each call on to the other without end.
WindowCreationHook::WindowCreationHook(CWnd* wnd) : previous_(tCreating), hook_(tCreationHook) {
    tCreating = wnd;
    if (tCreationHook == nullptr) {
        tCreationHook = setWindowsHook(WH_CBT, &WindowCreationHook::procedure);
    }
}

WindowCreationHook::~WindowCreationHook() {
    if (hook_ == nullptr) {
        unhookWindowsHook(tCreationHook);
    }
    tCreating = previous_;
    tCreationHook = hook_;
}

// Creates the window and binds it to this object on the way. The inner scope ends the hook as soon
// as createWindow returns, so later windows on the thread are unaffected. Fails at once if the
// object already has a window.
bool CWnd::CreateEx(uint32_t exStyle, std::u16string_view className, std::u16string_view name, uint32_t style,
                    const Rect& rect, CWnd* parent, intptr_t id, void* params) {
    if (m_hWnd != nullptr) {
        return false;
    }
    WindowHandle window = nullptr;
    {
        WindowCreationHook hook(this);
        window = createWindow(exStyle, className, name, style, rect.left, rect.top, rect.width(),
                              rect.height(), parent != nullptr ? parent->m_hWnd : nullptr, id, params);
    }
    if (window == nullptr) {
        // Refused before its first message: nothing detached it.
        if (m_hWnd != nullptr) {
            Detach();
        }
        super_ = nullptr;
        return false;
    }
    // A control made in code speaks in the font of the dialog it is put on, as its template's controls do.
    if ((style & WS_CHILD) != 0 && parent != nullptr && isWindow(window)) {
        if (const LResult font = sendMessage(parent->m_hWnd, WM_GETFONT); font != 0) {
            sendMessage(window, WM_SETFONT, static_cast<WParam>(font), 0);
        }
    }
    return true;
}

bool CWnd::Create(std::u16string_view className, std::u16string_view name, uint32_t style, const Rect& rect,
                  CWnd* parent, int32_t id) {
    return CreateEx(0, className, name, style | WS_CHILD, rect, parent, id);
}

bool CWnd::DestroyWindow() { return m_hWnd != nullptr && destroyWindow(m_hWnd); }

// The procedure of every bound window. It looks the object up afresh for each message, so a window
// whose object has detached falls back to default handling. An exception from a handler is
// reported and answered with 0 rather than thrown through the dispatching code.
LResult frameworkProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(window);
    if (wnd == nullptr) {
        return defWindowProcedure(window, message, wParam, lParam);
    }
    const CurrentMessage saved = tCurrent;
    tCurrent = {window, message, wParam, lParam};
    LResult result = 0;
    // This message skips WindowProc, so message map handlers do not see it; PostNcDestroy is the
    // place for final cleanup.
    if (message == WM_NCDESTROY) {
        // The last message: the previous procedure has it, then the object lets go.
        result = wnd->DefWindowProc(message, wParam, lParam);
        if (getWindowLongPtr(window, GWLP_WNDPROC) == reinterpret_cast<intptr_t>(&frameworkProcedure)) {
            setWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<intptr_t>(wnd->super_));
        }
        wnd->super_ = nullptr;
        // exchange empties the member before the tool tip window is destroyed, so nothing run by
        // that destruction finds the old handle.
        if (wnd->toolTips_ != nullptr) {
            destroyWindow(std::exchange(wnd->toolTips_, nullptr));
        }
        wnd->Detach();
        tCurrent = saved;
        // Comes last, with the thread's message state already restored: wnd is not touched again,
        // so an override may delete the object.
        wnd->PostNcDestroy();
        return result;
    }
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        reportDispatchError(window, message);
        result = 0;
    }
    tCurrent = saved;
    return result;
}

LResult CWnd::WindowProc(uint32_t message, WParam wParam, LParam lParam) {
    LResult result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

// Hands the message to the procedure the window had before binding, which for a control is its
// real behaviour. Without one, as after a plain Attach, the system default is used.
LResult CWnd::DefWindowProc(uint32_t message, WParam wParam, LParam lParam) {
    if (super_ != nullptr) {
        return callWindowProcedure(super_, m_hWnd, message, wParam, lParam);
    }
    return defWindowProcedure(m_hWnd, message, wParam, lParam);
}

// Repeats the message as it arrived, with its original parameters. It is meaningful only inside a
// handler, on the object whose message is being handled, since the message comes from the thread
// and the window from this object.
LResult CWnd::Default() { return DefWindowProc(tCurrent.message, tCurrent.wParam, tCurrent.lParam); }

// Answers whether the message was handled; false makes WindowProc pass it on. Commands and
// notifications have their own routes because their map entries are also matched by code and
// control id; other messages use 0 for both.
bool CWnd::OnWndMsg(uint32_t message, WParam wParam, LParam lParam, LResult* result) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return true;
        }
        return false;
    }
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
        LResult answer = 0;
        if (header != nullptr && OnNotify(wParam, lParam, &answer)) {
            *result = answer;
            return true;
        }
        return false;
    }
    MessageCall call{message, wParam, lParam, 0, 0};
    if (DispatchToMap(message, 0, 0, call)) {
        *result = call.result;
        return true;
    }
    // Unhandled here, a control's scroll and colour messages go back to the control.
    const bool childMessage = ((message == WM_HSCROLL || message == WM_VSCROLL) && fromChild(lParam)) ||
                              (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
    if (childMessage) {
        return ReflectMessage(reinterpret_cast<WindowHandle>(lParam), message, wParam, lParam, result);
    }
    return false;
}

// The control gets the first chance, then this window's map. The high word of wParam is the
// notification code and the low word the id: 0x00020005 looks for an entry with code 2 whose range
// includes 5. Menu commands carry no control handle and go straight to the map.
bool CWnd::OnCommand(WParam wParam, LParam lParam) {
    const auto control = reinterpret_cast<WindowHandle>(lParam);
    if (control != nullptr && control != m_hWnd &&
        ReflectMessage(control, WM_COMMAND, wParam, lParam, nullptr)) {
        return true;
    }
    MessageCall call{WM_COMMAND, wParam, lParam, loWord(wParam), 0};
    return DispatchToMap(WM_COMMAND, hiWord(wParam), loWord(wParam), call);
}

// Same order as OnCommand, with code and id read from the header. The header must not be null;
// OnWndMsg checks that before calling.
bool CWnd::OnNotify(WParam wParam, LParam lParam, LResult* result) {
    const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
    if (header->windowFrom != nullptr && header->windowFrom != m_hWnd &&
        ReflectMessage(header->windowFrom, WM_NOTIFY, wParam, lParam, result)) {
        return true;
    }
    MessageCall call{WM_NOTIFY, wParam, lParam, static_cast<uint32_t>(header->idFrom), 0};
    if (DispatchToMap(WM_NOTIFY, header->code, static_cast<uint32_t>(header->idFrom), call)) {
        *result = call.result;
        return true;
    }
    return false;
}

// Only a permanent object can take a reflected message. A result is written only when the control
// kept the message, so the caller's value is otherwise unchanged.
bool CWnd::ReflectMessage(WindowHandle child, uint32_t message, WParam wParam, LParam lParam,
                          LResult* result) {
    CWnd* wnd = FromHandlePermanent(child);
    if (wnd == nullptr) {
        return false;
    }
    LResult answer = 0;
    const bool kept = wnd->OnChildNotify(message, wParam, lParam, &answer);
    if (kept && result != nullptr) {
        *result = answer;
    }
    return kept;
}

bool CWnd::OnChildNotify(uint32_t message, WParam wParam, LParam lParam, LResult* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

bool CWnd::ReflectChildNotify(uint32_t message, WParam wParam, LParam lParam, LResult* result) {
    uint32_t code = 0;
    if (message == WM_COMMAND) {
        code = hiWord(wParam);
    } else if (message == WM_NOTIFY) {
        code = reinterpret_cast<const NotifyHeader*>(lParam)->code;
    }
    // The kReflected bit keeps a control's entries for its own notifications apart from those for
    // messages from its children. The id is passed as 0, so the entry's id range must include 0.
    MessageCall call{kReflected | message, wParam, lParam, 0, 0};
    if (!DispatchToMap(kReflected | message, code, 0, call)) {
        return false;
    }
    if (result != nullptr) {
        *result = message == WM_COMMAND ? 1 : call.result;
    }
    return true;
}

// Searches the most derived class's map first, then each base. A match needs the message, the code
// and an id within firstId to lastId inclusive. A handler that returns false does not end the
// search: later entries and base classes are still tried with the same call.
bool CWnd::DispatchToMap(uint32_t message, uint32_t code, uint32_t id, MessageCall& call) {
    for (const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->base != nullptr ? map->base() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->handler != nullptr; ++entry) {
            if (entry->message == message && entry->code == code && id >= entry->firstId &&
                id <= entry->lastId && entry->handler(*this, call)) {
                return true;
            }
        }
    }
    return false;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

bool CWnd::PreTranslateMessage(Message&) { return false; }

// Offers a message to the target window's object, then to each parent's, until one takes it.
// Windows without a permanent object are passed over, but the walk goes on above them.
bool CWnd::WalkPreTranslateTree(Message& message) {
    for (WindowHandle window = message.window; window != nullptr; window = getParent(window)) {
        if (CWnd* wnd = FromHandlePermanent(window); wnd != nullptr && wnd->PreTranslateMessage(message)) {
            return true;
        }
        // getParent answers the owner for a pop-up window, so without this stop a key pressed in a
        // dialog would also be offered to the window that owns the dialog.
        if ((getWindowLongPtr(window, GWL_STYLE) & WS_CHILD) == 0) {
            break;  // the top-level window was the last
        }
    }
    return false;
}

// Enabling twice keeps the first tool tip window, and enabling before the object has a window
// fails. Disabling succeeds even if there was nothing to remove.
bool CWnd::EnableToolTips(bool enable) {
    if (!enable) {
        if (toolTips_ != nullptr) {
            destroyWindow(std::exchange(toolTips_, nullptr));
        }
        return true;
    }
    if (toolTips_ == nullptr && m_hWnd != nullptr) {
        toolTips_ = enableControlToolTips(m_hWnd);
    }
    return toolTips_ != nullptr;
}

bool CWnd::IsDialogMessage(Message& message) { return isDialogMessage(m_hWnd, message); }

LResult CWnd::SendMessage(uint32_t message, WParam wParam, LParam lParam) const {
    return sendMessage(m_hWnd, message, wParam, lParam);
}

bool CWnd::PostMessage(uint32_t message, WParam wParam, LParam lParam) const {
    return postMessage(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetParent() const { return FromHandle(getParent(m_hWnd)); }

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(getAncestor(m_hWnd, GA_ROOT)); }

CWnd* CWnd::GetDlgItem(int32_t id) const { return FromHandle(getDlgItem(m_hWnd, id)); }

int32_t CWnd::GetDlgCtrlID() const { return static_cast<int32_t>(getDlgCtrlId(m_hWnd)); }

void CWnd::SetWindowText(std::u16string_view text) { setWindowText(m_hWnd, text); }

std::u16string CWnd::GetWindowText() const { return getWindowText(m_hWnd); }

bool CWnd::EnableWindow(bool enable) { return enableWindow(m_hWnd, enable); }

bool CWnd::IsWindowEnabled() const { return isWindowEnabled(m_hWnd); }

bool CWnd::ShowWindow(uint32_t command) { return showWindow(m_hWnd, command); }

bool CWnd::IsWindowVisible() const { return isWindowVisible(m_hWnd); }

// Answers the object of the window setFocus returns, which may be a temporary one, or null.
CWnd* CWnd::SetFocus() { return FromHandle(setFocus(m_hWnd)); }

CWnd* CWnd::GetFocus() { return FromHandle(getFocus()); }

uint32_t CWnd::GetStyle() const { return static_cast<uint32_t>(getWindowLongPtr(m_hWnd, GWL_STYLE)); }

uint32_t CWnd::GetExStyle() const { return static_cast<uint32_t>(getWindowLongPtr(m_hWnd, GWL_EXSTYLE)); }

// Bits are removed before others are added, so a bit in both ends up set: style 6 with remove 2
// and add 3 gives 4, then 7. When nothing changes it returns false and sends no style messages.
bool CWnd::ModifyStyle(uint32_t remove, uint32_t add) {
    const uint32_t style = GetStyle();
    const uint32_t changed = (style & ~remove) | add;
    if (changed == style) {
        return false;
    }
    setWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<intptr_t>(changed));
    return true;
}

// The base handlers ignore their arguments and go through Default, so an override that calls its
// base with changed values, such as another width for OnSize, still passes on the original
// message. An override that leaves out the base call keeps the message from the previous
// procedure.
int CWnd::OnCreate(CreateParameters*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(uint32_t, int, int) { Default(); }
void CWnd::OnTimer(uintptr_t) { Default(); }
void CWnd::OnShowWindow(bool, uint32_t) { Default(); }
void CWnd::OnSysCommand(uint32_t, LParam) { Default(); }
void CWnd::OnEnable(bool) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
bool CWnd::OnSetCursor(CWnd*, uint32_t, uint32_t) { return Default() != 0; }
void CWnd::OnContextMenu(CWnd*, Point) { Default(); }
bool CWnd::OnMouseWheel(uint32_t, int16_t, Point) { return Default() != 0; }
void CWnd::OnMouseMove(uint32_t, Point) { Default(); }
void CWnd::OnLButtonDown(uint32_t, Point) { Default(); }
void CWnd::OnLButtonUp(uint32_t, Point) { Default(); }
void CWnd::OnLButtonDblClk(uint32_t, Point) { Default(); }
void CWnd::OnRButtonDown(uint32_t, Point) { Default(); }
void CWnd::OnRButtonUp(uint32_t, Point) { Default(); }
void CWnd::OnKeyDown(uint32_t, uint32_t, uint32_t) { Default(); }
void CWnd::OnKeyUp(uint32_t, uint32_t, uint32_t) { Default(); }
void CWnd::OnChar(uint32_t, uint32_t, uint32_t) { Default(); }
void CWnd::OnSysKeyDown(uint32_t, uint32_t, uint32_t) { Default(); }

}  // namespace platform::ui
