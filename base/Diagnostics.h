#pragma once
// Hooks for a developer's tools: reports of failed internal assertions, breaking
// into an attached debugger, and thread names a debugger shows. None of them
// changes what a user sees, and every call returns normally.

#include <cstdint>
#include <string>

#include "base/Exception.h"

// Receives failed assertions once installed. Nothing in the library installs one;
// tests and developer builds may.
class AssertionHandler {
public:
    virtual ~AssertionHandler() = default;
    // The answer is handed back to the assertion site, which may ignore it.
    virtual int report(const char16_t* text, const SourceLocation& location) = 0;
};

// Installs a handler (null removes it) and answers the previous one.
AssertionHandler* setAssertionHandler(AssertionHandler* handler);

// Hands the report to the installed handler and answers its answer; without a
// handler it does nothing and answers 0. The caller carries on with its own fallback.
int assertionFailed(const char16_t* text, const SourceLocation& location);

// QOR_SOURCE_LOCATION() (base/Exception.h) gives assertionFailed its location.

// Whether a throw of a null-pointer exception should break into the debugger
// first; always false.
bool shouldBreakOnThrow();

// True when a tracer (a debugger) is attached to this process.
bool isDebuggerAttached();

// Stops in the attached debugger; does nothing when none is attached.
void debugBreak();

// Thread identifier meaning the calling thread.
inline constexpr uint32_t kCurrentThreadId = 0xFFFFFFFFu;

// Names a thread for debuggers and system tools. The system keeps at most 15 bytes
// of a name; a longer name is cut there, never inside a UTF-8 character. Other
// identifiers than kCurrentThreadId are kernel thread ids of this process.
void setThreadName(uint32_t threadId, const std::string& name);
