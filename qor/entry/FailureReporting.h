#pragma once
// How failures become messages at the add-in's entries: the message-box
// reporter the entries install as the process-wide error reporter
// (qor/ErrorReports.h), the reporter of what a dialog's handler lets out, the
// texts of processor faults, and the pure-call and out-of-memory handlers the
// dispatcher installs while an entry runs.

#include <cstdint>
#include <exception>
#include <string>

#include "base/Exception.h"
#include "platform/ui/core/Types.h"
#include "qor/ErrorReports.h"

// Thrown by the pure-call handler.
class NotImplementedException : public Exception {
public:
    NotImplementedException() = default;
};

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
// The new handler the dispatcher installs: the regeneration's out-of-memory
// handler (qor/regeneration/MemoryFailure.h), then std::bad_alloc.
[[noreturn]] void outOfMemoryNewHandler();

// The error box "Exception" with what is known of an exception that nobody
// expected (formatUnexpectedException).
void reportUnexpectedException(const Exception& exception);
