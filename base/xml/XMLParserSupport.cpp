#include "base/xml/XMLParserSupport.h"

#include <libexslt/exslt.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxslt/documents.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "base/CodePage.h"
#include "base/NativePath.h"
#include "base/TextEditing.h"
#include "platform/os/FileIO.h"
#include "platform/os/FileInformation.h"
#include "platform/os/FileOpen.h"
#include "platform/os/FileSystem.h"
#include "platform/os/SystemError.h"

namespace xmlsupport {
namespace {

thread_local std::string* collectedMessages = nullptr;
thread_local bool stylesheetImportsAllowed = false;

void silentGenericError(void*, const char*, ...) {}

void collectingGenericError(void*, const char* format, ...) {
    if (collectedMessages != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        appendMessage(*collectedMessages, format, arguments);
        va_end(arguments);
    }
}
void silentStructuredError(void*, xmlErrorPtr) {}

// The loader that was installed before the layer's, for everybody else's parsers.
xmlExternalEntityLoader previousEntityLoader = nullptr;

// No document reaches libxml2 through its own loader from the layer's parsers:
// the layer opens the top-level documents itself, so every DTD, entity or URL
// they ask for is refused. Other libxml2 users in the process keep the loader
// they had.
xmlParserInputPtr layerEntityLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    if (isLayerContext(context)) {
        return nullptr;
    }
    return previousEntityLoader != nullptr ? previousEntityLoader(url, id, context) : nullptr;
}

// libxml2 asks for about 4,000 bytes at a time; reading 64 KiB per system call
// and handing it out in those pieces saves most of the calls.
struct BufferedFile {
    explicit BufferedFile(platform::NativeHandle handle) : file(handle) {}
    platform::NativeHandle file;
    size_t begin = 0;
    size_t end = 0;
    char data[65536];
};

// The bytes read, 0 at the end, -1 on failure.
int readSome(platform::NativeHandle file, char* buffer, size_t length) {
    size_t done = 0;
    return platform::readFile(file, buffer, length, done) == 0 ? static_cast<int>(done) : -1;
}

int readBufferedFile(void* context, char* buffer, int length) {
    auto* source = static_cast<BufferedFile*>(context);
    if (length <= 0) {
        return 0;
    }
    const size_t wanted = static_cast<size_t>(length);
    if (source->begin == source->end) {
        if (wanted >= sizeof source->data) {
            return readSome(source->file, buffer, wanted);
        }
        const int got = readSome(source->file, source->data, sizeof source->data);
        if (got <= 0) {
            return got;
        }
        source->begin = 0;
        source->end = static_cast<size_t>(got);
    }
    const size_t count = std::min(wanted, source->end - source->begin);
    std::memcpy(buffer, source->data + source->begin, count);
    source->begin += count;
    return static_cast<int>(count);
}

// A document in memory is read through the same buffered input as a file, so both
// reach the parser in the same pieces and are read alike.
struct MemoryReader {
    const char* next;
    size_t left;
};

int readMemory(void* context, char* buffer, int length) {
    auto* source = static_cast<MemoryReader*>(context);
    const size_t count = length > 0 ? std::min(static_cast<size_t>(length), source->left) : 0;
    std::memcpy(buffer, source->next, count);
    source->next += count;
    source->left -= count;
    return static_cast<int>(count);
}

int closeMemory(void* context) {
    delete static_cast<MemoryReader*>(context);
    return 0;
}

int closeBufferedFile(void* context) {
    auto* source = static_cast<BufferedFile*>(context);
    platform::closeHandle(source->file);
    delete source;
    return 0;
}

// Keeps the first error of a tree parse and stops it there; warnings pass.
void recordFirstError(void* data, xmlErrorPtr error) {
    if (error == nullptr || error->level == XML_ERR_WARNING) {
        return;
    }
    auto* context = static_cast<xmlParserCtxtPtr>(data);
    auto* record = context ? static_cast<ParseError*>(context->_private) : nullptr;
    if (record != nullptr && !record->set) {
        record->set = true;
        record->code = error->code;
        record->line = error->line;
        record->column = error->int2;
        record->message = error->message ? error->message : "";
    }
    if (context != nullptr) {
        xmlStopParser(context);
    }
}

// Hands out the entities of a tree parse, refusing once their expansions would
// stand for more text than the document holds. The bound holds while the parse
// runs: a document of nested entities is stopped at its first expansions
// instead of being parsed through exponentially many.
xmlEntityPtr budgetedGetEntity(void* data, const xmlChar* name) {
    auto* context = static_cast<xmlParserCtxtPtr>(data);
    auto* record = static_cast<ParseError*>(context->_private);
    if (record == nullptr || context->instate == XML_PARSER_EOF) {
        return nullptr;  // a stopped parse expands nothing more, however deep it is nested
    }
    xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
    if (entity == nullptr || entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
        return entity;
    }
    const uint64_t cost = static_cast<uint64_t>(std::max(entity->length, 1));
    if (cost > record->entityBudget) {
        if (!record->set) {
            record->set = true;
            record->code = XML_ERR_ENTITY_LOOP;
            record->line = context->input != nullptr ? context->input->line : 0;
            record->column = context->input != nullptr ? context->input->col : 0;
            record->message = kExpansionRefused;
        }
        xmlStopParser(context);
        return nullptr;
    }
    record->entityBudget -= cost;
    return entity;
}

xmlParserCtxtPtr newTreeContext(xmlDictPtr dict, int options, ParseError* error) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
        return nullptr;
    }
    if (dict != nullptr) {
        xmlDictFree(context->dict);
        context->dict = dict;
        xmlDictReference(dict);
    }
    xmlCtxtUseOptions(context, options);
    context->sax->serror = recordFirstError;
    context->sax->getEntity = budgetedGetEntity;
    context->sax->resolveEntity = nullptr;
    context->sax->externalSubset = nullptr;
    context->_private = error;
    markLayerContext(context);
    return context;
}

bool pushSourceInput(xmlParserCtxtPtr context, Source& source) {
    auto* reader = new (std::nothrow) BufferedFile(source.file.get());
    if (reader == nullptr) {
        return false;
    }
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(readBufferedFile, closeBufferedFile, reader, XML_CHAR_ENCODING_NONE);
    if (buffer == nullptr) {
        delete reader;
        return false;
    }
    source.file.release();  // the buffer closes it now
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_NONE);
    if (input == nullptr) {
        xmlFreeParserInputBuffer(buffer);
        return false;
    }
    input->filename =
        reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(source.url.c_str())));
    if (inputPush(context, input) < 0) {
        xmlFreeInputStream(input);
        return false;
    }
    if (context->directory == nullptr) {
        context->directory = xmlParserGetDirectory(source.path.c_str());
    }
    return true;
}

// Measures the text that the entity references of a tree stand for, fully
// expanded, stopping once it passes a limit. Each entity is measured once, so a
// document of nested entities costs no more than its own size to measure.
class ExpansionMeter {
public:
    explicit ExpansionMeter(uint64_t limit) : limit_(limit) {}

    // The expanded text of every entity reference in the list and below it.
    uint64_t ofReferences(xmlNodePtr node) {
        uint64_t total = 0;
        for (; node != nullptr && total <= limit_; node = node->next) {
            if (node->type == XML_ENTITY_REF_NODE) {
                total += ofEntity(xmlGetDocEntity(node->doc, node->name));
            } else if (node->type == XML_ELEMENT_NODE) {
                for (xmlAttrPtr attribute = node->properties; attribute != nullptr;
                     attribute = attribute->next) {
                    total += ofReferences(attribute->children);
                }
                total += ofReferences(node->children);
            }
        }
        return total;
    }

private:
    // All text of the list, entity references expanded.
    uint64_t ofText(xmlNodePtr node) {
        uint64_t total = 0;
        for (; node != nullptr && total <= limit_; node = node->next) {
            switch (node->type) {
                case XML_TEXT_NODE:
                case XML_CDATA_SECTION_NODE:
                    total += static_cast<uint64_t>(xmlStrlen(node->content));
                    break;
                case XML_ENTITY_REF_NODE:
                    total += ofEntity(xmlGetDocEntity(node->doc, node->name));
                    break;
                case XML_ELEMENT_NODE:
                    for (xmlAttrPtr attribute = node->properties; attribute != nullptr;
                         attribute = attribute->next) {
                        total += ofText(attribute->children);
                    }
                    total += ofText(node->children);
                    break;
                default:
                    break;
            }
        }
        return total;
    }

    uint64_t ofEntity(xmlEntityPtr entity) {
        if (entity == nullptr) {
            return 0;
        }
        auto [slot, added] = sizes_.emplace(entity, limit_ + 1);  // over the limit while it is measured
        if (added) {
            const uint64_t size = entity->children != nullptr
                                      ? ofText(entity->children)
                                      : static_cast<uint64_t>(std::max(entity->length, 0));
            slot->second = std::min(size, limit_ + 1);
        }
        return slot->second;
    }

    uint64_t limit_;
    std::unordered_map<xmlEntityPtr, uint64_t> sizes_;
};

xmlDocPtr finishTreeParse(xmlParserCtxtPtr context, ParseError& error) {
    xmlParseDocument(context);
    xmlDocPtr doc = context->myDoc;
    context->myDoc = nullptr;
    if (!error.set && context->wellFormed && doc != nullptr && doc->intSubset != nullptr) {
        // Text reached through entities may not exceed what the document itself holds.
        const long consumed = xmlByteConsumed(context);
        const uint64_t limit = consumed > 0 ? static_cast<uint64_t>(consumed) : 0;
        if (ExpansionMeter(limit).ofReferences(doc->children) > limit) {
            error = ParseError{true, XML_ERR_ENTITY_LOOP, 0, 0, std::string(kExpansionRefused)};
        }
    }
    if (error.set || !context->wellFormed || doc == nullptr) {
        if (!error.set) {
            xmlErrorPtr last = xmlCtxtGetLastError(context);
            error.set = true;
            error.code = last && last->code ? last->code : XML_ERR_DOCUMENT_EMPTY;
            error.line = last ? last->line : 0;
            error.column = last ? last->int2 : 0;
            error.message = last && last->message ? last->message : "Document is empty";
        }
        if (doc != nullptr) {
            xmlFreeDoc(doc);
        }
        doc = nullptr;
    }
    freeLayerContext(context);
    return doc;
}

// Documents that stylesheets import or read with document(): local files only,
// parsed with the same safe options as every other document. Whether document()
// may read is the transformation's security setting; imports follow the scope.
xmlDocPtr loadStylesheetDocument(const xmlChar* uri, xmlDictPtr dict, int, void*, xsltLoadType type) {
    if (type == XSLT_LOAD_STYLESHEET && !stylesheetImportsAllowed) {
        return nullptr;
    }
    Source source = openSource(std::string(reinterpret_cast<const char*>(uri)));
    if (!source.file) {
        return nullptr;
    }
    ParseError error;
    error.entityBudget = source.size;
    xmlParserCtxtPtr context = newTreeContext(dict, kParseOptions | XML_PARSE_NOCDATA, &error);
    if (context == nullptr) {
        return nullptr;
    }
    if (!pushSourceInput(context, source)) {
        freeLayerContext(context);
        return nullptr;
    }
    return finishTreeParse(context, error);
}

// Why a file could not be opened, as the layer's code and the text of its reason.
std::pair<int32_t, const char*> openFailure(uint32_t error, const std::string& path) {
    platform::FileStatus status;
    if (platform::getFileStatus(path, true, status) == 0 && status.isFolder) {
        return {toResultCode(XML_IO_EISDIR), "Is a directory"};
    }
    switch (error) {
        case platform::kErrorFileNotFound:
        case platform::kErrorPathNotFound:
            return {toResultCode(XML_IO_ENOENT), "No such file or directory"};
        case platform::kErrorAccessDenied:
            return {toResultCode(XML_IO_EACCES), "Permission denied"};
        case platform::kErrorSharingViolation:
            return {toResultCode(XML_IO_LOAD_ERROR), "The file is in use by another process"};
        default:
            return {toResultCode(XML_IO_LOAD_ERROR), "The file cannot be read"};
    }
}

// What libxml2 records as a document's URL, against which the relative
// references of its includes, imports and document() calls resolve: the path
// as it stands when it needs no escaping, else a file URL of the absolute path
// with its other bytes (a space, '%', '#', '?', non-ASCII) escaped, which
// openSource takes back. A raw path with a space is no URI and resolves
// nothing; one with '#' would resolve in the wrong folder.
std::string documentURL(const std::string& path) {
    xmlChar* escaped = xmlURIEscapeStr(reinterpret_cast<const xmlChar*>(path.c_str()),
                                       reinterpret_cast<const xmlChar*>("/"));
    if (escaped == nullptr) {
        return path;
    }
    std::string text(reinterpret_cast<const char*>(escaped));
    xmlFree(escaped);
    if (text == path) {
        return path;
    }
    if (path.empty() || path[0] != '/') {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        if (error) {
            return path;
        }
        return documentURL(absolute.string());
    }
    return "file://" + text;
}

bool hasScheme(const std::string& text) {
    // "x:" alone is a drive letter, not a scheme.
    size_t i = 0;
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.')) {
        ++i;
    }
    return i >= 2 && i < text.size() && text[i] == ':';
}

}  // namespace

void FileCloser::operator()(void* file) const { platform::closeHandle(file); }

namespace {

// The parser contexts the layer made and has not freed yet.
struct LayerContexts {
    std::mutex lock;
    std::unordered_set<const void*> live;
};

LayerContexts& layerContexts() {
    // Never destroyed: parsers may still end while the process does.
    static LayerContexts* contexts = new LayerContexts();
    return *contexts;
}

}  // namespace

void markLayerContext(xmlParserCtxtPtr context) {
    if (context != nullptr) {
        LayerContexts& contexts = layerContexts();
        std::lock_guard<std::mutex> guard(contexts.lock);
        contexts.live.insert(context);
    }
}

void freeLayerContext(xmlParserCtxtPtr context) {
    if (context == nullptr) {
        return;
    }
    {
        LayerContexts& contexts = layerContexts();
        std::lock_guard<std::mutex> guard(contexts.lock);
        contexts.live.erase(context);
    }
    xmlFreeParserCtxt(context);
}

bool isLayerContext(xmlParserCtxtPtr context) {
    if (context == nullptr) {
        return false;
    }
    LayerContexts& contexts = layerContexts();
    std::lock_guard<std::mutex> guard(contexts.lock);
    return contexts.live.count(context) != 0;
}

void initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        previousEntityLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(layerEntityLoader);
        xmlThrDefSetGenericErrorFunc(nullptr, silentGenericError);
        xmlThrDefSetStructuredErrorFunc(nullptr, silentStructuredError);
        xsltInit();
        exsltRegisterAll();
        xsltSetLoaderFunc(loadStylesheetDocument);
        xsltSetGenericErrorFunc(nullptr, collectingGenericError);
        xsltSetGenericDebugFunc(nullptr, silentGenericError);
    });
    // libxml2 keeps its error channels per thread.
    thread_local bool threadReady = false;
    if (!threadReady) {
        xmlSetGenericErrorFunc(nullptr, silentGenericError);
        xmlSetStructuredErrorFunc(nullptr, silentStructuredError);
        threadReady = true;
    }
}

Source openSource(std::u16string_view pathOrURL) { return openSource(toUTF8(pathOrURL)); }

Source openSource(const std::string& pathOrURL) {
    Source source;
    auto refuse = [&](int code, const std::string& why) {
        source.error = toResultCode(code);
        source.reason = fromUTF8(why);
        return std::move(source);
    };
    std::string path = pathOrURL;
    if (startsWithIgnoreCase(path, "file:")) {
        std::string rest = path.substr(5);
        if (rest.rfind("//", 0) == 0) {
            rest.erase(0, 2);
            if (startsWithIgnoreCase(rest, "localhost/")) {
                rest.erase(0, 9);
            } else if (rest.empty() || rest[0] != '/') {
                // A file URL naming another host is a network access.
                return refuse(XML_IO_NETWORK_ATTEMPT, "Attempt to load network entity " + pathOrURL);
            }
        }
        if (rest.find("%00") != std::string::npos) {
            return refuse(XML_ERR_INVALID_URI, "Invalid file name in " + pathOrURL);
        }
        char* decoded = xmlURIUnescapeString(rest.c_str(), 0, nullptr);
        path = decoded ? decoded : rest;
        xmlFree(decoded);
    } else if (hasScheme(path)) {
        return refuse(XML_IO_NETWORK_ATTEMPT, "Attempt to load network entity " + pathOrURL);
    }
    const bool network = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
    if (network) {
        return refuse(XML_IO_NETWORK_ATTEMPT, "Attempt to load network entity " + pathOrURL);
    }
    NativePath native = toNativePath(path);
    if (!native.ok()) {
        return refuse(native.error == platform::kErrorInvalidName ? XML_ERR_INVALID_URI : XML_IO_ENOENT,
                      "failed to load \"" + pathOrURL + "\": " +
                          (native.error == platform::kErrorInvalidName ? "invalid file name"
                                                                       : "no such file or directory"));
    }
    source.path = native.path;
    source.url = documentURL(native.path);
    // Others may go on reading, writing or renaming the file while it is parsed.
    platform::NativeHandle file = nullptr;
    const uint32_t openError =
        platform::openFile(source.path, platform::kFileRead,
                           platform::kShareRead | platform::kShareWrite | platform::kShareDelete,
                           platform::FileCreation::OpenExisting, platform::kSequentialScan, file);
    if (openError != 0) {
        const auto [code, why] = openFailure(openError, source.path);
        source.error = code;
        source.reason = fromUTF8("failed to load \"" + pathOrURL + "\": " + why);
        return source;
    }
    source.file.reset(file);
    platform::FileInformation information;
    if (platform::getFileInformation(file, information) == 0) {
        source.size = information.size;
    }
    return source;
}

bool pushSource(xmlParserCtxtPtr context, Source& source) { return pushSourceInput(context, source); }

bool pushMemory(xmlParserCtxtPtr context, const std::string& utf8) {
    auto* reader = new (std::nothrow) MemoryReader{utf8.data(), utf8.size()};
    if (reader == nullptr) {
        return false;
    }
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateIO(readMemory, closeMemory, reader, XML_CHAR_ENCODING_NONE);
    if (buffer == nullptr) {
        delete reader;
        return false;
    }
    xmlParserInputPtr input = xmlNewIOInputStream(context, buffer, XML_CHAR_ENCODING_UTF8);
    if (input == nullptr) {
        xmlFreeParserInputBuffer(buffer);
        return false;
    }
    if (inputPush(context, input) < 0) {
        xmlFreeInputStream(input);
        return false;
    }
    return true;
}

xmlParserCtxtPtr createSourceContext(Source& source, ParseError* error) {
    initialize();
    xmlParserCtxtPtr context = newTreeContext(nullptr, kParseOptions, error);
    if (context == nullptr) {
        return nullptr;
    }
    if (!pushSourceInput(context, source)) {
        freeLayerContext(context);
        return nullptr;
    }
    return context;
}

xmlDocPtr readDocument(Source& source, ParseError& error) {
    error.entityBudget = source.size;
    xmlParserCtxtPtr context = createSourceContext(source, &error);
    if (context == nullptr) {
        source.file.reset();
        error = ParseError{true, XML_ERR_NO_MEMORY, 0, 0, "out of memory"};
        return nullptr;
    }
    return finishTreeParse(context, error);
}

xmlDocPtr readDocumentFromMemory(const std::string& utf8, ParseError& error) {
    initialize();
    error.entityBudget = utf8.size();
    xmlParserCtxtPtr context = newTreeContext(nullptr, kParseOptions | XML_PARSE_IGNORE_ENC, &error);
    if (context == nullptr) {
        error = ParseError{true, XML_ERR_NO_MEMORY, 0, 0, "out of memory"};
        return nullptr;
    }
    if (!pushMemory(context, utf8)) {
        freeLayerContext(context);
        error = ParseError{true, XML_ERR_NO_MEMORY, 0, 0, "out of memory"};
        return nullptr;
    }
    return finishTreeParse(context, error);
}

ScopedMessageCollector::ScopedMessageCollector(std::string& text) : previous_(collectedMessages) {
    collectedMessages = &text;
}

ScopedMessageCollector::~ScopedMessageCollector() { collectedMessages = previous_; }

ScopedStylesheetImports::ScopedStylesheetImports(bool allowed) : previous_(stylesheetImportsAllowed) {
    stylesheetImportsAllowed = allowed;
}

ScopedStylesheetImports::~ScopedStylesheetImports() { stylesheetImportsAllowed = previous_; }

void appendMessage(std::string& text, const char* format, va_list arguments) {
    if (text.size() > 16384) {
        return;  // enough to say what went wrong
    }
    char buffer[2048];
    int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (length > 0) {
        text.append(buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
    }
}

std::string readSourceLine(const std::string& path, int line) {
    if (line <= 0) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    int read = 0;
    while (read < line && std::getline(in, text)) {
        ++read;
    }
    if (read < line) {
        return {};
    }
    if (text.size() > 4096) {
        text.resize(4096);
    }
    return text;
}

}  // namespace xmlsupport
