#pragma once
// How a caught failure becomes a report: one process-wide error reporter, which
// the entries install (a message box of the host), and the reporters every
// catch calls for each kind of thrown value. Nothing thrown may leave an entry
// or a dialog's handler towards the host, so their catches end here.

#include <exception>
#include <string>

#include "base/Exception.h"

// The source file and line of a catch site.
struct CatchLocation {
    std::u16string file;
    uint32_t line = 0;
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

// The catch-side reporters, in the order a catch tries them.
void reportException(const Exception& exception, const CatchLocation& location);
void reportStdException(const std::exception& exception, const CatchLocation& location);
void reportError(const std::u16string& message, const std::u16string& kind, const CatchLocation& location);
// The current exception of a catch (...) handler through the reporter of its kind;
// a thrown wide string is a "Literal", anything unknown "An unknown error occurred!".
void reportCurrentException(const CatchLocation& location);

// The text of an exception that nobody expected: its class and throw location
// when recorded.
std::u16string formatUnexpectedException(const Exception& exception);
