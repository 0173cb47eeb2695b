#pragma once
// What every parse of the XML layer shares: libxml2 and libxslt set up once, the
// safe parse options, result codes in the layer's range, and reading a document
// from a local path or file URL (network and other schemes are refused).

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace xmlsupport {

// Never loads a DTD, never substitutes entities, never touches the network.
inline constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Sets up libxml2 and libxslt for the process (once) and the calling thread: the
// entity loader that refuses for the layer's parsers, the stylesheet document
// loader, and silent error channels.
void initialize();

// Records a parser context as the layer's: the entity loader refuses everything
// such a context asks for and hands every other request to the loader that was
// installed before it. The layer frees its contexts with freeLayerContext.
void markLayerContext(xmlParserCtxtPtr context);
void freeLayerContext(xmlParserCtxtPtr context);
bool isLayerContext(xmlParserCtxtPtr context);

// Why a document is refused whose entity references stand for more text than
// the document itself holds (the entity "billion laughs" and its kin).
inline constexpr const char* kExpansionRefused =
    "The document's entities expand to more text than the document holds.";

// The layer's code for a libxml2 or libxslt error number.
inline int32_t toResultCode(int libxmlCode) {
    return static_cast<int32_t>(0x80040000u | (static_cast<uint32_t>(libxmlCode) & 0xFFFFu));
}

// Closes the file a source holds.
struct FileCloser {
    void operator()(void* file) const;
};

// A document source opened for reading; its file is closed with it unless a
// parser context took it over.
struct Source {
    std::unique_ptr<void, FileCloser> file;
    std::string path;       // native path, UTF-8
    uint64_t size = 0;      // bytes, when opened
    std::string url;        // what libxml2 records as the document's URL
    int32_t error = 0;      // the layer's code when it could not be opened
    std::u16string reason;  // why it could not be opened
};

// Opens a local path or a "file:" URL by the path rules of the system: any other
// scheme, a file URL of another host and a network text ("\\\\server\\share") are
// refused as network accesses, a drive text is not found, and a name holding a
// NUL (also as "%00") is refused. On failure file is null and error and
// reason say why.
Source openSource(std::u16string_view pathOrURL);
Source openSource(const std::string& pathOrURL);

// The first parse error of a context, with its position; kept by errorRecorder.
struct ParseError {
    bool set = false;
    int code = 0;
    int line = 0;
    int column = 0;
    std::string message;
    // What the entities the parse still may expand: every expansion is paid for
    // as it happens, nested ones too, with the length of the entity's text. A
    // tree parse starts with the document's size.
    uint64_t entityBudget = 0;
};

// Builds a parser context reading from an open source (the context owns the
// file from then on; it is closed with the context). Errors are recorded
// into `error` (first error only) and stop the parse; nothing is printed.
xmlParserCtxtPtr createSourceContext(Source& source, ParseError* error);

// Adds an opened source, or UTF-8 bytes in memory (which must outlive the parse,
// read as UTF-8 whatever they declare when the context has XML_PARSE_IGNORE_ENC),
// as the input of a new parser context.
bool pushSource(xmlParserCtxtPtr context, Source& source);
bool pushMemory(xmlParserCtxtPtr context, const std::string& utf8);

// Parses a document tree from a source with the safe options. Null on failure,
// with `error` holding the reason.
xmlDocPtr readDocument(Source& source, ParseError& error);
// Parses a document tree from UTF-8 bytes, whatever encoding they declare.
xmlDocPtr readDocumentFromMemory(const std::string& utf8, ParseError& error);

// While it lives, the messages libxslt reports outside a transformation (when it
// compiles a stylesheet) on this thread are collected into `text`.
class ScopedMessageCollector {
public:
    explicit ScopedMessageCollector(std::string& text);
    ~ScopedMessageCollector();
    ScopedMessageCollector(const ScopedMessageCollector&) = delete;
    ScopedMessageCollector& operator=(const ScopedMessageCollector&) = delete;

private:
    std::string* previous_;
};

// While it lives, stylesheets compiled on this thread may read the local
// stylesheets they include or import only when `allowed`: the rule that
// document() obeys when they run. Outside any scope they may not.
class ScopedStylesheetImports {
public:
    explicit ScopedStylesheetImports(bool allowed);
    ~ScopedStylesheetImports();
    ScopedStylesheetImports(const ScopedStylesheetImports&) = delete;
    ScopedStylesheetImports& operator=(const ScopedStylesheetImports&) = delete;

private:
    bool previous_;
};

// Appends a printf-style libxml2/libxslt message to a text.
void appendMessage(std::string& text, const char* format, va_list arguments);

// Reads line `line` (from 1) of a file, at most a few thousand bytes; empty when
// it cannot.
std::string readSourceLine(const std::string& path, int line);

}  // namespace xmlsupport
