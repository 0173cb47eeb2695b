#pragma once
// How failures become messages at the add-in's entries: one process-wide error
// reporter, the reporters the entries' catches call for each kind of thrown
// value, the texts of processor faults, and the pure-call and out-of-memory
// handlers. Nothing thrown may leave an entry towards the host.

#include <cstdint>
#include <exception>
#include <string>

#include "base/Exception.h"
#include "platform/ui/core/Types.h"

class KernelStream;
class Session;

// The source file and line of a catch site.
struct CatchLocation {
    std::u16string file;
    uint32_t line = 0;
};

// Thrown by the pure-call handler.
class NotImplementedException : public Exception {
public:
    NotImplementedException() = default;
};

// (exception or null, message, kind, catch location).
using ErrorReporter = void (*)(const Exception* exception, const std::u16string& message,
                               const std::u16string& kind, const CatchLocation& location);

// Puts a reporter in the slot (null empties it); answers the previous one.
ErrorReporter setErrorReporter(ErrorReporter reporter);
// The reporter in the slot; at load the default one, which shows nothing.
ErrorReporter getErrorReporter();
// The reporter the slot holds at load: shows and stores nothing.
void defaultErrorReporter(const Exception* exception, const std::u16string& message,
                          const std::u16string& kind, const CatchLocation& location);
// Calls the reporter in the slot; nothing when the slot is empty.
void dispatchErrorReport(const Exception* exception, const std::u16string& message,
                         const std::u16string& kind, const CatchLocation& location);

// The catch-side reporters, in the order an entry catches.
void reportException(const Exception& exception, const CatchLocation& location);
void reportStdException(const std::exception& exception, const CatchLocation& location);
void reportError(const std::u16string& message, const std::u16string& kind, const CatchLocation& location);
// The current exception of a catch (...) handler through the reporter of its kind;
// a thrown wide string is a "Literal", anything unknown "An unknown error occurred!".
void reportCurrentException(const CatchLocation& location);

// The window system's reporter of what a message handler lets out: the
// current exception through the reporter of its kind.
void reportDispatchedException(std::exception_ptr error, platform::ui::WindowHandle window, uint32_t message);

// The text of the message-box reporter: with an exception its message, class,
// throw and catch locations; without, the message, kind and catch location.
// Absent texts read "<NULL>".
std::u16string formatErrorReport(const Exception* exception, const std::u16string& message,
                                 const std::u16string& kind, const CatchLocation& location);
// The message-box reporter: the text above in an error box of the host's main
// window, with the product title as caption.
void showErrorReport(const Exception* exception, const std::u16string& message, const std::u16string& kind,
                     const CatchLocation& location);

// A processor fault or a foreign exception as the system records it.
struct NativeFaultRecord {
    uint32_t code = 0;
    uint64_t address = 0;  // of the faulting instruction
    uint32_t informationCount = 0;
    uint64_t information[2] = {0, 0};  // access violations: 0 read, 1 write; the invalid address
    std::u16string module;             // delayed loading: the library
    std::u16string procedure;          // delayed loading: the procedure
    std::u16string thrownType;         // a thrown object: its first catchable type, empty when none
    uint64_t thrownObject = 0;         // a thrown object: its address
};

// The text of a fault at an entry, by its code.
std::u16string describeNativeFault(const NativeFaultRecord& record);
// The text of a fault in a regeneration; empty for the codes a regeneration
// passes over (invalid handle, no memory, control-C exit).
std::u16string describeRegenerationFault(const NativeFaultRecord& record);
// A NativeException carrying the entry text and the record's addresses.
NativeException makeNativeException(const NativeFaultRecord& record);

// The pure-call handler: throws NotImplementedException.
[[noreturn]] void purecallHandler();
// Reports a failed allocation of `size` bytes (0 when unknown) to the
// regeneration running on the calling thread, if any, and aborts that
// regeneration; answers 0 (the allocation fails). A failure while reporting
// is not reported again.
int outOfMemoryHandler(uint64_t size);
// The new handler the dispatcher installs: outOfMemoryHandler, then
// std::bad_alloc.
[[noreturn]] void outOfMemoryNewHandler();

// The regeneration that runs on the calling thread, for the out-of-memory
// handler; null when none. The scope sets it and gives the previous one back.
class RegenerationOnThread {
public:
    RegenerationOnThread(KernelStream* stream, Session* session);
    ~RegenerationOnThread();
    RegenerationOnThread(const RegenerationOnThread&) = delete;
    RegenerationOnThread& operator=(const RegenerationOnThread&) = delete;

private:
    KernelStream* previousStream_;
    Session* previousSession_;
};

// The error box "Exception" with what is known of an exception that nobody
// expected: its class and throw location when recorded.
void reportUnexpectedException(const Exception& exception);
// Its text.
std::u16string formatUnexpectedException(const Exception& exception);
