/*
 * Keeps the first failure of a run and answers false each time; later failures leave its text
 * alone until clear().
 */
#include "geometry/WriteFailure.h"

#include <utility>

#include "base/Exception.h"
#include "base/system/SystemErrorText.h"

bool WriteFailure::fail(const Exception& failure) {
    std::u16string text = failure.getMessage();
    if (failure.getSystemError() != 0) {
        text += (text.empty() ? u"" : u" ") + describeSystemError(failure.getSystemError());
    }
    return fail(std::move(text));
}

bool WriteFailure::fail(std::u16string text) {
    if (!failed_) {
        failed_ = true;
        // An empty message still leaves the user something to read.
        text_ = text.empty() ? u"the file could not be written" : std::move(text);
    }
    return false;
}

void WriteFailure::clear() {
    failed_ = false;
    text_.clear();
}
