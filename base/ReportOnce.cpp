/*
 * The exchange sets the flag and returns its old value in one atomic step, so of several threads
 * arriving together one reports.
 */
#include "base/ReportOnce.h"

#include "base/Diagnostics.h"

void reportOnce(std::atomic<bool>& reported, const char16_t* text, const SourceLocation& location) {
    if (!reported.exchange(true)) {
        assertionFailed(text, location);
    }
}
