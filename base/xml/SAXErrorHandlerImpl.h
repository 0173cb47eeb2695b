#pragma once
// Records the parser's first error for the exception that ends a failed parse.
// error and fatalError record and answer E_FAIL, so the parser stops there;
// ignorableWarning only notes that a warning came.

#include <cstdint>
#include <string_view>

#include "base/ReferenceCountable.h"
#include "base/xml/XMLException.h"

class SAXLocator;

class SAXErrorHandlerImpl : public ReferenceCountable {
public:
    SAXErrorHandlerImpl() = default;
    ~SAXErrorHandlerImpl() override = default;

    virtual int32_t error(const SAXLocator* locator, std::u16string_view message, int32_t code);
    virtual int32_t fatalError(const SAXLocator* locator, std::u16string_view message, int32_t code);
    virtual int32_t ignorableWarning(const SAXLocator* locator, std::u16string_view message, int32_t code);

    bool hasError() const { return error_; }
    bool hasWarning() const { return warning_; }
    // errorCode, line, column and reason of the recorded error.
    const DOM::SAXParseException& getError() const { return record_; }

private:
    int32_t record(const SAXLocator* locator, std::u16string_view message, int32_t code);

    DOM::SAXParseException record_;
    bool error_ = false;
    bool warning_ = false;
};
