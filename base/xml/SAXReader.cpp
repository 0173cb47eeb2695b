/*
 * Owns one parser and runs documents through it, turning result codes into a bool or an exception.
 * create comes first, then setContentHandler, then any number of parses.
 */
#include "base/xml/SAXReader.h"

#include <new>

#include "base/xml/XMLException.h"
#include "platform/os/ComApartment.h"

SAXReader::~SAXReader() {
    if (reader_) {
        // Makes the parser let go of the adaptor before it is itself released.
        reader_->putContentHandler(nullptr);
    }
}

bool SAXReader::create() {
    reader_.reset(new (std::nothrow) SAXXMLReader());
    return reader_ != nullptr;
}

void SAXReader::setContentHandler(SAXContentHandler& handler) {
    if (!reader_) {
        throwCOMException(platform::E_POINTER);
    }
    reader_->putContentHandler(Reference<SAXContentHandlerImpl>(handler.getAdaptor()));
}

bool SAXReader::parse(const std::u16string& text) {
    if (!reader_) {
        return false;
    }
    try {
        // Success codes other than S_OK count as false too.
        return reader_->parse(text) == platform::S_OK;
    } catch (...) {
        return false;
    }
}

bool SAXReader::parseURL(const std::u16string& pathOrURL) {
    // The lambda uses reader_ unchecked; parseReporting calls it only when there is a parser.
    return parseReporting([&] { return reader_->parseURL(pathOrURL); }, pathOrURL);
}

bool SAXReader::parseFetched(const std::string& utf8, const std::u16string& url) {
    return parseReporting([&] { return reader_->parseUTF8(utf8); }, url);
}

template <class Parse>
bool SAXReader::parseReporting(Parse&& parse, const std::u16string& url) {
    Reference<SAXErrorHandlerImpl> errors(new SAXErrorHandlerImpl());
    // Stays in place for an empty reader, which then ends as a SAXParseException carrying
    // E_POINTER.
    int32_t result = platform::E_POINTER;
    if (reader_) {
        try {
            reader_->putErrorHandler(errors);
            result = parse();
            reader_->putErrorHandler(nullptr);
        } catch (...) {
            // The error handler belongs to this one parse, so it is removed on both ways out.
            reader_->putErrorHandler(nullptr);
            throwException(DOM::SAXException());
        }
    }
    if (platform::failed(result)) {
        DOM::SAXParseException failure;
        if (errors->hasError()) {
            failure = errors->getError();
        } else {
            failure.setErrorCode(result);
        }
        failure.setURL(url);
        throwException(failure);
    }
    // An error was recorded although the result is no failure, so the document is still refused.
    if (errors->hasError()) {
        throwException(DOM::SAXException());
    }
    return result == platform::S_OK;
}
