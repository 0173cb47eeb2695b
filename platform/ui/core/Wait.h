#pragma once
// One wait for kernel objects and window input together.

#include <cstdint>
#include <span>

#include "platform/os/HandleTable.h"

namespace platform::ui {

// Waits until one of `objects` (events, mutexes, semaphores, threads of
// platform/os: an Event's getHandle()) is signalled, or input is queued for the
// calling thread (a posted or sent message, keyboard or mouse input, WM_QUIT,
// a due timer), or `milliseconds` pass on the window system's clock
// (platform::kInfinite: never). Answers kWaitObject0 + i for object i (an
// auto-reset event is taken, as any wait takes it), kWaitObject0 + count for
// input, kWaitAbandoned0 + i for an abandoned mutex, kWaitTimeout, or
// kWaitFailed with the last error (87: more than 63 objects; 6: a handle that
// names nothing to wait on). Objects are looked at first, input next. In
// virtual time an idle thread does not sleep: the clock moves to its next
// timer or the time-out, whichever comes first; with neither it blocks until
// an object or input comes.
uint32_t waitForEventsOrInput(std::span<const NativeHandle> objects, uint32_t milliseconds);

}  // namespace platform::ui
