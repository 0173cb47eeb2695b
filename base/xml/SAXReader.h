#pragma once
// The parser object the program's readers use: create it, give it a content
// handler, then parse a text held in memory or a file. One document at a time;
// several one after the other. The handler is not owned by the reader.

#include <memory>
#include <string>

#include "base/xml/SAXContentHandler.h"
#include "base/xml/SAXXMLReader.h"

class SAXReader {
public:
    SAXReader() = default;
    ~SAXReader();
    SAXReader(const SAXReader&) = delete;
    SAXReader& operator=(const SAXReader&) = delete;

    // Creates the parser; false when it cannot be made (the reader stays empty).
    bool create();
    // Gives the handler's adaptor to the parser; COMException E_POINTER on an empty reader.
    void setContentHandler(SAXContentHandler& handler);
    // Parses a whole document held in memory (read as UTF-8 whatever it declares);
    // true only when the parse succeeded. Never throws.
    bool parse(const std::u16string& text);
    // Parses a local path or file URL. True on success; a failed parse throws
    // DOM::SAXParseException (code, position, reason, url), anything else DOM::SAXException.
    bool parseURL(const std::u16string& pathOrURL);
    // Parses a document fetched from `url` and held in memory as UTF-8 bytes
    // (read as UTF-8 whatever it declares); answers and throws as parseURL.
    bool parseFetched(const std::string& utf8, const std::u16string& url);

    // The parser itself, null until create succeeded.
    SAXXMLReader* getReader() const { return reader_.get(); }

private:
    template <class Parse>
    bool parseReporting(Parse&& parse, const std::u16string& url);

    std::unique_ptr<SAXXMLReader> reader_;
};
