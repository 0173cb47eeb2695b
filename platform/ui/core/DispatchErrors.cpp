/*
 * Keeps the process's one reporter in an atomic pointer that is never null, so one thread can
 * exchange it while another reports.
 */
#include "platform/ui/core/DispatchErrors.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace platform::ui {

namespace {

void logDispatchError(std::exception_ptr error, WindowHandle, uint32_t message) {
    const char* what = "an exception of unknown kind";
    try {
        // Rethrowing lets the catch clauses sort the exception by type; one not derived from
        // std::exception keeps the text set above.
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (...) {
    }
    std::fprintf(stderr, "qorui: a handler of message 0x%04x let out %s\n", message, what);
}

std::atomic<DispatchErrorReporter> reporter{&logDispatchError};

}  // namespace

DispatchErrorReporter setDispatchErrorReporter(DispatchErrorReporter next) {
    return reporter.exchange(next != nullptr ? next : &logDispatchError);
}

void reportDispatchError(WindowHandle window, uint32_t message) {
    const std::exception_ptr error = std::current_exception();
    // Outside a catch handler there is no current exception, and nothing is reported.
    if (!error) {
        return;
    }
    // A reporter that fails itself must not undo the catch it runs in.
    try {
        reporter.load()(error, window, message);
    } catch (...) {
        std::fputs("qorui: the dispatch error reporter failed\n", stderr);
    }
}

}  // namespace platform::ui
