/*
 * Builds one static table per window class, in which each entry pairs a message, code and id range
 * with a small function. BEGIN_MESSAGE_MAP opens the table, the ON_ macros add entries, and
 * END_MESSAGE_MAP closes it and links it to the base class's table. An entry's function casts the
 * CWnd to the class that owns the table, unpacks the MessageCall into the arguments its handler
 * expects, stores an answer in `result` where there is one, and returns whether the message was
 * handled. GetMessageMap is virtual, so a search can start at the object's own class and follow
 * `base` upwards.
 */
#pragma once
// Message maps: each window class lists the messages it handles, and a
// class's map goes on into its base class's. A handler answers whether it
// handled the message; the forms ending in _EX hand that answer to their
// function, so FALSE lets the search (or, for a reflected notification, the
// parent) go on.
//
//   BEGIN_MESSAGE_MAP(PageDialog, CDialog)
//       ON_BN_CLICKED(1001, &PageDialog::onApply)
//       ON_WM_TIMER()
//   END_MESSAGE_MAP()
//
// A control's notification (WM_COMMAND from a control, WM_NOTIFY) is first
// offered back to the control's own object, where the _REFLECT entries take
// it: the plain forms keep it from the parent, the _EX forms only when their
// function answers TRUE.

#include <cstdint>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// A declaration is enough for the reference in MessageHandler. A source file that expands the
// entry macros needs the full class, because they cast from CWnd and call its members.
class CWnd;

// The message as a handler sees it; `result` is what the window answers.
struct MessageCall {
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t id = 0;  // the control or command id of WM_COMMAND and WM_NOTIFY
    // Stays 0 unless an entry writes it, so ON_COMMAND and other entries without an answer leave 0
    // here.
    LResult result = 0;
};

using MessageHandler = bool (*)(CWnd& target, MessageCall& call);

// A reflected notification is entered under its message with this bit.
inline constexpr uint32_t kReflected = 0x80000000u;

// The macros fill this by position, so the order of the fields must match QOR_MESSAGE_ENTRY. An
// entry for a single id stores it twice, as ON_COMMAND(5, fn) gives 5 and 5, so the range has to
// be read with both ends included. Plain window messages store 0 for the code and both ids.
struct MessageMapEntry {
    uint32_t message;
    uint32_t code;  // the notification code of WM_COMMAND / WM_NOTIFY, else 0
    uint32_t firstId;
    uint32_t lastId;
    MessageHandler handler;  // null ends the table
};

struct MessageMap {
    // A function instead of a pointer to the map: the base's map is a local static made on the
    // first call, so fetching it this way does not depend on the order in which source files are
    // initialized.
    const MessageMap* (*base)();  // null for the root
    const MessageMapEntry* entries;
};

}  // namespace platform::ui

// Leaves the class in its protected section, so members declared after it are protected unless
// another access label follows. GetThisMessageMap is static so that a derived class's map can
// refer to it without an object.
#define DECLARE_MESSAGE_MAP()                                     \
protected:                                                        \
    static const ::platform::ui::MessageMap* GetThisMessageMap(); \
    const ::platform::ui::MessageMap* GetMessageMap() const override;

// Ends inside the open initializer of `entries`, so only entry macros may stand between it and
// END_MESSAGE_MAP. The entries rely on the alias ThisClass for their cast, and the sizeof test
// stops the build if the class is not yet complete.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                        \
    const ::platform::ui::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::platform::ui::MessageMap* theClass::GetThisMessageMap() {                                 \
        using ThisClass = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                               \
        static_assert(sizeof(ThisClass) > 0);                                                         \
        static const ::platform::ui::MessageMapEntry entries[] = {
// The null handler marks the end of the table, since MessageMap carries no length. Both `entries`
// and `map` are static, so the returned pointer stays valid after the function returns.
#define END_MESSAGE_MAP()                                                                   \
    { 0, 0, 0, 0, nullptr }                                                                 \
    }                                                                                       \
    ;                                                                                       \
    static const ::platform::ui::MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                                            \
    }

// One entry; the body sees `self_` (the object as ThisClass) and `call_`.
#define QOR_MESSAGE_ENTRY(message, code, firstId, lastId, ...)                                    \
    {static_cast<uint32_t>(message), static_cast<uint32_t>(code), static_cast<uint32_t>(firstId), \
     static_cast<uint32_t>(lastId),                                                               \
     [](::platform::ui::CWnd& wnd_, ::platform::ui::MessageCall& call_) -> bool {                 \
         auto& self_ = static_cast<ThisClass&>(wnd_);                                             \
         (void)self_;                                                                             \
         (void)call_;                                                                             \
         __VA_ARGS__                                                                              \
     }},

// Usable only inside an entry's body, where call_ exists, and only for WM_NOTIFY, whose lParam
// carries the header's address.
#define QOR_NOTIFY_HEADER() reinterpret_cast<::platform::ui::NotifyHeader*>(call_.lParam)

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, fn) \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_COMMAND, 0, id, id, (self_.*(fn))(); return true;)
// The function receives the id, so it can serve several entries and answer false for just those
// ids it wants to leave to the search.
#define ON_COMMAND_EX(id, fn) \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_COMMAND, 0, id, id, return (self_.*(fn))(call_.id);)
// Makes one entry for the whole range: with 100 to 104, command 102 calls fn(102), and the id is
// how the function tells the commands apart.
#define ON_COMMAND_RANGE(first, last, fn) \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_COMMAND, 0, first, last, (self_.*(fn))(call_.id); return true;)
// The code is stored beside the id, so one control can have several entries: ON_EN_CHANGE(7, f)
// and ON_EN_KILLFOCUS(7, g) differ only in their code.
#define ON_CONTROL(code, id, fn) \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_COMMAND, code, id, id, (self_.*(fn))(); return true;)
#define ON_CONTROL_RANGE(code, first, last, fn) \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_COMMAND, code, first, last, (self_.*(fn))(call_.id); return true;)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(::platform::ui::BN_CLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(::platform::ui::BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(::platform::ui::BN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(::platform::ui::EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(::platform::ui::EN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(::platform::ui::EN_CHANGE, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(::platform::ui::CBN_SELCHANGE, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(::platform::ui::CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(::platform::ui::CBN_KILLFOCUS, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(::platform::ui::STN_CLICKED, id, fn)

// Notifications (WM_NOTIFY): fn(NotifyHeader*, LResult*); the _EX forms
// bool fn(uint32_t id, NotifyHeader*, LResult*).
#define ON_NOTIFY(code, id, fn)                                          \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_NOTIFY, code, id, id,           \
                      (self_.*(fn))(QOR_NOTIFY_HEADER(), &call_.result); \
                      return true;)
#define ON_NOTIFY_RANGE(code, first, last, fn)                                     \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_NOTIFY, code, first, last,                \
                      (self_.*(fn))(call_.id, QOR_NOTIFY_HEADER(), &call_.result); \
                      return true;)
#define ON_NOTIFY_EX(code, id, fn)                             \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_NOTIFY, code, id, id, \
                      return (self_.*(fn))(call_.id, QOR_NOTIFY_HEADER(), &call_.result);)
#define ON_NOTIFY_EX_RANGE(code, first, last, fn)                   \
    QOR_MESSAGE_ENTRY(::platform::ui::WM_NOTIFY, code, first, last, \
                      return (self_.*(fn))(call_.id, QOR_NOTIFY_HEADER(), &call_.result);)

// Reflected notifications, handled by the control's own class.
#define ON_CONTROL_REFLECT(code, fn)                                                                 \
    QOR_MESSAGE_ENTRY(::platform::ui::kReflected | ::platform::ui::WM_COMMAND, code, 0, 0xFFFFFFFFu, \
                      (self_.*(fn))();                                                               \
                      return true;)
// The range 0 to 0xFFFFFFFF takes in every id, because a control's class cannot know which id its
// window will be given. The kReflected bit keeps this entry apart from WM_COMMAND entries the same
// class may have for its own child controls.
#define ON_CONTROL_REFLECT_EX(code, fn)                                                              \
    QOR_MESSAGE_ENTRY(::platform::ui::kReflected | ::platform::ui::WM_COMMAND, code, 0, 0xFFFFFFFFu, \
                      return (self_.*(fn))();)
#define ON_NOTIFY_REFLECT(code, fn)                                                                 \
    QOR_MESSAGE_ENTRY(::platform::ui::kReflected | ::platform::ui::WM_NOTIFY, code, 0, 0xFFFFFFFFu, \
                      (self_.*(fn))(QOR_NOTIFY_HEADER(), &call_.result);                            \
                      return true;)
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                              \
    QOR_MESSAGE_ENTRY(::platform::ui::kReflected | ::platform::ui::WM_NOTIFY, code, 0, 0xFFFFFFFFu, \
                      return (self_.*(fn))(QOR_NOTIFY_HEADER(), &call_.result);)

// Any message: LResult fn(WParam, LParam).
#define ON_MESSAGE(message, fn)                                                                   \
    QOR_MESSAGE_ENTRY(message, 0, 0, 0, call_.result = (self_.*(fn))(call_.wParam, call_.lParam); \
                      return true;)

// Window messages to the handlers of their fixed names.
#define QOR_WM(message, ...) QOR_MESSAGE_ENTRY(::platform::ui::message, 0, 0, 0, __VA_ARGS__ return true;)
// The point is passed on as the message carries it. By the Windows convention that is screen
// coordinates for WM_CONTEXTMENU and WM_MOUSEWHEEL but client coordinates for the mouse button and
// move messages, and nothing here converts between them.
#define QOR_POINT() ::platform::ui::lParamToPoint(call_.lParam)
#define QOR_WND(value) ::platform::ui::CWnd::FromHandle(reinterpret_cast<::platform::ui::WindowHandle>(value))
// The handler is looked up by name in ThisClass, so a member with exactly this name and fitting
// parameters must exist there or in a base class.
#define QOR_MOUSE(message, name) \
    QOR_WM(message, self_.name(static_cast<uint32_t>(call_.wParam), QOR_POINT());)
// Splits lParam into the repeat count (low word) and the scan code with its flag bits (high word):
// 0x001E0001 gives 1 and 0x001E.
#define QOR_KEY(message, name)                                                               \
    QOR_WM(message, self_.name(static_cast<uint32_t>(call_.wParam),                          \
                               ::platform::ui::loWord(static_cast<uintptr_t>(call_.lParam)), \
                               ::platform::ui::hiWord(static_cast<uintptr_t>(call_.lParam)));)

#define ON_WM_CREATE()                               \
    QOR_WM(WM_CREATE, call_.result = self_.OnCreate( \
                          reinterpret_cast<::platform::ui::CreateParameters*>(call_.lParam));)
// QOR_WM adds `return true`, so the search ends at this class; a base class's OnDestroy runs only
// if the handler calls it. The same holds for the other ON_WM_ entries.
#define ON_WM_DESTROY() QOR_WM(WM_DESTROY, self_.OnDestroy();)
#define ON_WM_CLOSE() QOR_WM(WM_CLOSE, self_.OnClose();)
// Width is the low word and height the high word: lParam 0x00C80140 gives 320 and 200.
#define ON_WM_SIZE()                                                                           \
    QOR_WM(WM_SIZE, self_.OnSize(static_cast<uint32_t>(call_.wParam),                          \
                                 ::platform::ui::loWord(static_cast<uintptr_t>(call_.lParam)), \
                                 ::platform::ui::hiWord(static_cast<uintptr_t>(call_.lParam)));)
#define ON_WM_TIMER() QOR_WM(WM_TIMER, self_.OnTimer(static_cast<uintptr_t>(call_.wParam));)
#define ON_WM_SHOWWINDOW() \
    QOR_WM(WM_SHOWWINDOW, self_.OnShowWindow(call_.wParam != 0, static_cast<uint32_t>(call_.lParam));)
// wParam is passed whole. By the Windows convention its low four bits are not part of the command,
// so OnSysCommand has to mask with 0xFFF0 before comparing.
#define ON_WM_SYSCOMMAND() \
    QOR_WM(WM_SYSCOMMAND, self_.OnSysCommand(static_cast<uint32_t>(call_.wParam), call_.lParam);)
#define ON_WM_ENABLE() QOR_WM(WM_ENABLE, self_.OnEnable(call_.wParam != 0);)
// The window passed is the one losing the focus; for WM_KILLFOCUS below it is the one gaining it.
#define ON_WM_SETFOCUS() QOR_WM(WM_SETFOCUS, self_.OnSetFocus(QOR_WND(call_.wParam));)
#define ON_WM_KILLFOCUS() QOR_WM(WM_KILLFOCUS, self_.OnKillFocus(QOR_WND(call_.wParam));)
// The handler's bool becomes the result, not the entry's answer: false gives result 0 but still
// ends the search, so a handler that wants the base class's cursor must call it.
#define ON_WM_SETCURSOR()                                                                                 \
    QOR_WM(WM_SETCURSOR,                                                                                  \
           call_.result = self_.OnSetCursor(QOR_WND(call_.wParam),                                        \
                                            ::platform::ui::loWord(static_cast<uintptr_t>(call_.lParam)), \
                                            ::platform::ui::hiWord(static_cast<uintptr_t>(call_.lParam))) \
                              ? 1                                                                         \
                              : 0;)
#define ON_WM_CONTEXTMENU() QOR_WM(WM_CONTEXTMENU, self_.OnContextMenu(QOR_WND(call_.wParam), QOR_POINT());)
// The cast to int16_t restores the sign of the wheel movement: a high word of 0xFF88 becomes -120,
// where without it the handler would see 65416.
#define ON_WM_MOUSEWHEEL()                                                                                 \
    QOR_WM(WM_MOUSEWHEEL,                                                                                  \
           call_.result =                                                                                  \
               self_.OnMouseWheel(::platform::ui::loWord(call_.wParam),                                    \
                                  static_cast<int16_t>(::platform::ui::hiWord(call_.wParam)), QOR_POINT()) \
                   ? 1                                                                                     \
                   : 0;)
#define ON_WM_MOUSEMOVE() QOR_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() QOR_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() QOR_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QOR_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QOR_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() QOR_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_KEYDOWN() QOR_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() QOR_KEY(WM_KEYUP, OnKeyUp)
// The first argument here is a character code, while the key-down and key-up entries pass a
// virtual key code.
#define ON_WM_CHAR() QOR_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() QOR_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
