#pragma once
// Messages: sending, posting, the thread's queue, dispatch and the default
// procedure.
//
// Each thread that uses windows has a queue. A send to a window of the same
// thread calls its procedure at once; a send to another thread's window waits
// until that thread takes it in a peek, get, wait or send of its own, and
// answers the procedure's result (0 with kErrorInvalidWindowHandle when the
// window or its thread is gone). A waiting sender runs the sends made to it
// meanwhile, so two threads sending to each other do not block.

#include <cstdint>
#include <functional>

#include "platform/ui/core/Types.h"

namespace platform::ui {

LResult sendMessage(WindowHandle window, uint32_t message, WParam wParam = 0, LParam lParam = 0);
// False, with the last error, for an invalid window or a thread that ended.
// A null window posts to the calling thread.
bool postMessage(WindowHandle window, uint32_t message, WParam wParam = 0, LParam lParam = 0);
bool postThreadMessage(uint32_t threadId, uint32_t message, WParam wParam = 0, LParam lParam = 0);
// Asks the thread's loop to end: WM_QUIT comes once no posted message is left.
void postQuitMessage(int exitCode);

// Takes the next message for the filter (null: any window of the thread;
// kThreadMessages: messages that name no window; first..last: a message range,
// 0..0 all). Sends from other threads run first. Posted messages come before
// input, WM_QUIT after both, WM_TIMER of due timers last.
bool peekMessage(Message& message, WindowHandle filter = nullptr, uint32_t first = 0, uint32_t last = 0,
                 uint32_t remove = 1);
// Blocks until a message comes (in virtual time an idle thread moves the clock
// to its next timer); false for WM_QUIT.
bool getMessage(Message& message, WindowHandle filter = nullptr, uint32_t first = 0, uint32_t last = 0);
// Calls the procedure of the message's window (or the timer's procedure).
LResult dispatchMessage(const Message& message);
// Key downs post the characters they make (WM_CHAR, WM_SYSCHAR); true for key messages.
bool translateMessage(const Message& message);

LResult callWindowProcedure(WindowProcedure procedure, WindowHandle window, uint32_t message, WParam wParam,
                            LParam lParam);
// What a window does with a message it does not handle itself.
LResult defWindowProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// The pre-translation chain of the calling thread: each message the pump
// takes is offered to the filters, the latest added first, before it is
// translated and dispatched; a filter answering true keeps it.
uintptr_t addMessageFilter(std::function<bool(Message&)> filter);
void removeMessageFilter(uintptr_t id);
// One message through the chain, translation and dispatch.
void processMessage(Message& message);
// Processes every message queued now (and any that processing adds); false
// when WM_QUIT came, which stays queued for the thread's outer loop.
bool pumpPending();
// Processes messages until `done` answers true, waiting for more in between.
// False when WM_QUIT came first.
bool pumpUntil(const std::function<bool()>& done);

// Position (signed 16-bit screen coordinates packed) and time of the last
// message the thread took.
uint32_t getMessagePos();
uint32_t getMessageTime();

}  // namespace platform::ui
