/*
 * Turns the parser's error callbacks into one stored record plus two flags, which the owner reads
 * after the parse.
 */
#include "base/xml/SAXErrorHandlerImpl.h"

#include "base/xml/SAXLocator.h"
#include "platform/os/ComApartment.h"

int32_t SAXErrorHandlerImpl::record(const SAXLocator* locator, std::u16string_view message, int32_t code) {
    record_.setErrorCode(code);
    // A message with null data leaves the reason as it was; an empty one with non-null data clears
    // it.
    if (message.data() != nullptr) {
        std::u16string reason(message);
        // One trailing line feed goes; a carriage return before it stays.
        if (!reason.empty() && reason.back() == u'\n') {
            reason.pop_back();
        }
        record_.setReason(std::move(reason));
    }
    if (locator != nullptr) {
        record_.setLine(locator->getLineNumber());
        record_.setColumn(locator->getColumnNumber());
    }
    error_ = true;
    // Each call overwrites the record, so the first error survives only because this answer stops
    // the parse.
    return platform::E_FAIL;
}

int32_t SAXErrorHandlerImpl::error(const SAXLocator* locator, std::u16string_view message, int32_t code) {
    return record(locator, message, code);
}

int32_t SAXErrorHandlerImpl::fatalError(const SAXLocator* locator, std::u16string_view message,
                                        int32_t code) {
    return record(locator, message, code);
}

// S_OK lets the parse continue; the text and code are dropped.
int32_t SAXErrorHandlerImpl::ignorableWarning(const SAXLocator*, std::u16string_view, int32_t) {
    warning_ = true;
    return platform::S_OK;
}
