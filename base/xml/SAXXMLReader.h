#pragma once
// The SAX parser over libxml2: reads a document held in memory or from a local
// path or file URL and hands its events to a content handler and its errors to an
// error handler. Results are codes: S_OK, or a negative code (the layer's range
// 0x8004xxxx for parser errors, the handler's own failure when a callback failed).
// Safe by construction: no DTD is loaded, no external entity read, no URL fetched.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Reference.h"
#include "base/xml/SAXContentHandlerImpl.h"
#include "base/xml/SAXErrorHandlerImpl.h"

class SAXXMLReader {
public:
    SAXXMLReader();
    ~SAXXMLReader();
    SAXXMLReader(const SAXXMLReader&) = delete;
    SAXXMLReader& operator=(const SAXXMLReader&) = delete;

    // The reader holds a reference on each handler until it is replaced.
    void putContentHandler(Reference<SAXContentHandlerImpl> handler) { contentHandler_ = std::move(handler); }
    const Reference<SAXContentHandlerImpl>& getContentHandler() const { return contentHandler_; }
    void putErrorHandler(Reference<SAXErrorHandlerImpl> handler) { errorHandler_ = std::move(handler); }
    const Reference<SAXErrorHandlerImpl>& getErrorHandler() const { return errorHandler_; }

    // Parses a whole document held in memory, read as UTF-8 whatever its declaration says.
    int32_t parse(std::u16string_view text);
    int32_t parseUTF8(const std::string& utf8);
    // Parses the document of a local path or "file:" URL; other schemes are refused.
    int32_t parseURL(std::u16string_view pathOrURL);

    // An exception thrown by a handler stops the parse; it is thrown again from the
    // parse call once the parser is cleaned up.

private:
    Reference<SAXContentHandlerImpl> contentHandler_;
    Reference<SAXErrorHandlerImpl> errorHandler_;
};
