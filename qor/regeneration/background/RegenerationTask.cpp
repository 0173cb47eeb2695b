// The frame around a regeneration on its own worker.

#include "qor/regeneration/background/RegenerationTask.h"

#include <cstdint>
#include <exception>

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Process.h"
#include "qor/ErrorReports.h"
#include "qor/Options.h"
#include "qor/kernel/TraceLog.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message MEMORY_DEPLETION("Memory depletion for memory allocation request of %1 bytes (%2).");
constexpr Message MEMORY_CORRUPTION("Memory corruption detected.");
constexpr Message UNEXPECTED("Unexpected exception occured.");

// The signal of a run that failed.
constexpr uint32_t FAILURE_SIGNAL = 5;

// Called inside a catch handler: the current exception as the regeneration's
// error, by the first kind it is of.
void reportEscaped(Regenerate& regeneration) {
    try {
        std::u16string text;
        try {
            throw;
        } catch (const NativeException& exception) {
            text = exception.getMessage();
        } catch (const OutOfMemoryException& exception) {
            text = formatMessage(MEMORY_DEPLETION, exception.requestSize,
                                 toByteCountText(static_cast<int64_t>(exception.requestSize)));
        } catch (const MemoryException&) {
            text = getMessageText(MEMORY_CORRUPTION);
        } catch (const Exception& exception) {
            text = formatUnexpectedException(exception);
        } catch (...) {
            text = getMessageText(UNEXPECTED);
        }
        regeneration.addErrorMessage(text);
    } catch (...) {
        // No memory even for the report: the run is failed all the same.
        regeneration.setFailed();
    }
}

}  // namespace

void RegenerationTask::run() {
    // A preparation that failed or was aborted leaves the worker nothing to
    // compute and nothing to write.
    if (!regeneration_->waitForPreparation()) {
        return;
    }
    regeneration_->protectedRun();
    try {
        regeneration_->writeNCI();
    } catch (...) {
        reportEscaped(*regeneration_);
    }
}

void Regenerate::protectedRun() {
    traceLog(TRACE_REGENERATION_RUN | TRACE_OPEN, "Regenerate - Regenerate::protectedRun()\n");
    // Processor faults are not turned into exceptions on this system, so there
    // is no per-thread translator to install around the run.
    bool completed = false;
    try {
        run();
        completed = true;
    } catch (...) {
        reportEscaped(*this);
    }
    if (!completed && Options::options().getBeepOnCompletion()) {
        beep(FAILURE_SIGNAL);
    }
    traceLog(TRACE_REGENERATION_RUN | TRACE_CLOSE, "Regenerate - Regenerate::protectedRun()\n");
}
