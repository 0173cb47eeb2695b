#pragma once
// What becomes of an exception a message handler lets out: it is caught where
// the message was handed to the window's procedure (a window object's
// WindowProc, or the procedure a message of the queue is dispatched to),
// handed to the installed reporter, and the message answers 0. The message
// loop, a modal run included, goes on as if the handler had returned.

#include <cstdint>
#include <exception>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Runs inside the catch: the exception is the current one, also given as `error`.
using DispatchErrorReporter = void (*)(std::exception_ptr error, WindowHandle window, uint32_t message);

// Installs a reporter for the process; null puts back the default, which
// writes the exception's text to the standard error stream. Answers the one before.
DispatchErrorReporter setDispatchErrorReporter(DispatchErrorReporter reporter);

// Hands the current exception to the reporter; call it from a catch handler.
void reportDispatchError(WindowHandle window, uint32_t message);

}  // namespace platform::ui
