#pragma once
// Exceptions of the XML layer (DOM documents, the SAX reader, XSL transformations)
// and COMException for a failed parser call that no XML class describes. Every
// number starts at 0 and every text empty.

#include <cstdint>
#include <string>

#include "base/Exception.h"

// A failed call on the XML parser; errorCode is its result code (negative).
// The parser's description of the failure, when it gave one, is the message.
class COMException : public Exception {
public:
    COMException() = default;
    explicit COMException(int32_t code) : errorCode(code) {}
    COMException(int32_t code, std::u16string description)
        : Exception(std::move(description)), errorCode(code) {}

    int32_t errorCode = 0;
};

// Throws the COMException of a failed call (as the thrown class records it).
[[noreturn]] void throwCOMException(int32_t code, std::u16string description = {});

namespace DOM {

class DOMException : public Exception {
public:
    DOMException() = default;
};

// The parser returned no node for a create request.
class DOMFactoryException : public DOMException {
public:
    DOMFactoryException() = default;
};

// A SAX parse or a document load failed without position information.
class SAXException : public Exception {
public:
    SAXException() = default;
};

// A parse error with its position.
class SAXParseException : public SAXException {
public:
    SAXParseException() = default;

    void setErrorCode(int32_t code) { errorCode = code; }
    void setSourceText(std::u16string text) { sourceText = std::move(text); }
    void setLine(int32_t value) { line = value; }
    void setColumn(int32_t value) { column = value; }
    void setReason(std::u16string text) { reason = std::move(text); }
    void setURL(std::u16string text) { url = std::move(text); }

    int32_t errorCode = 0;
    std::u16string sourceText;
    int32_t line = 0;
    int32_t column = 0;
    std::u16string reason;
    std::u16string url;
};

// An XSL transformation failed: errorCode is the parser's result code, or -1 for
// any other failure; description is the parser's text, trimmed.
class XSLTException : public Exception {
public:
    XSLTException() = default;

    void setErrorCode(int32_t code) { errorCode = code; }
    void setDescription(std::u16string text) { description = std::move(text); }

    int32_t errorCode = 0;
    std::u16string description;
};

}  // namespace DOM
