/*
 * Raises the exception for an empty Reference, breaking into the debugger first when
 * shouldBreakOnThrow says so.
 */
#include "base/Reference.h"

#include "base/Diagnostics.h"
#include "base/Exception.h"

void throwNullPointerException() {
    if (shouldBreakOnThrow()) {
        debugBreak();
    }
    throwException(NullPointerException());
}
