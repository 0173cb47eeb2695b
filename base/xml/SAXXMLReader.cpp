/*
 * Runs one SAX parse with libxml2 and passes its events on to the content and error handlers as
 * UTF-16 text. Each parse call makes a context, pushes the input onto it and gives it to a Parse
 * object, which installs its own callback table and gets itself back through the context's user
 * data. Handler calls made during the parse go through one guard, which records the first failure,
 * stops the parser and drops later events. An exception is held back until libxml2 has returned
 * and the context is freed, because it must not unwind through C frames.
 */
#include "base/xml/SAXXMLReader.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/xml/SAXAttributes.h"
#include "base/xml/SAXLocator.h"
#include "base/xml/XMLParserSupport.h"
#include "platform/os/ComApartment.h"

namespace {

using platform::E_FAIL;
using platform::failed;
using platform::S_OK;

const char* chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Reads the position from the context at the moment it is asked, so a handler that keeps the
// locator sees each event's current line and column. Without a context both are 0.
class LiveLocator final : public SAXLocator {
public:
    xmlParserCtxtPtr context = nullptr;
    int32_t getLineNumber() const override { return context ? xmlSAX2GetLineNumber(context) : 0; }
    int32_t getColumnNumber() const override { return context ? xmlSAX2GetColumnNumber(context) : 0; }
};

// Hashes the two addresses, not the text behind them. This works because names come from libxml2's
// dictionary, where equal names share one address during a parse.
struct PairHash {
    size_t operator()(const std::pair<const void*, const void*>& key) const {
        return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
};

// One parse: the libxml2 context, the handlers, and reusable UTF-16 buffers.
// libxml2 interns names in its dictionary, so their converted forms are kept by
// address for the length of the parse.
class Parse {
public:
    // `documentSize` is the document's length in bytes: the entities of a document
    // may stand for at most that much text in all.
    Parse(SAXContentHandlerImpl* content, SAXErrorHandlerImpl* errors, uint64_t documentSize)
        : content_(content), errors_(errors), entityBudget_(documentSize) {}

    // Returns the first failure, or S_OK. The caller keeps ownership of the context and frees it
    // afterwards.
    int32_t run(xmlParserCtxtPtr context);
    std::exception_ptr takeException() { return std::move(exception_); }

    // Zeroes the table first, so the events not set here, such as comments, stay null and libxml2
    // skips them.
    static xmlSAXHandler handlerTable();

private:
    // `data` is the context's userData, which run() sets to the Parse before any parsing starts.
    static Parse& of(void* data) { return *static_cast<Parse*>(data); }

    // Names are interned by libxml2, so their converted forms are kept by address:
    // a small direct-mapped table in front of a map.
    const std::u16string& name(const xmlChar* text) {
        // A null pointer means no prefix or no namespace, which handlers receive as an empty
        // string.
        if (text == nullptr) {
            return empty_;
        }
        // Two addresses can share a slot: 0x1008 and 0x1808 shift to 513 and 769, and both leave 1
        // modulo 256. The key comparison tells them apart, and the later one takes the slot.
        NameSlot& slot = recent_[(reinterpret_cast<uintptr_t>(text) >> 3) % kRecentNames];
        if (slot.key == text) {
            return *slot.value;
        }
        auto found = names_.find(text);
        if (found == names_.end()) {
            found = names_.emplace(text, fromUTF8(chars(text))).first;
        }
        slot.key = text;
        // The slot may point into the map because an unordered_map never moves its elements, even
        // when it rehashes. For the same reason callers can hold several returned references while
        // further names are added.
        slot.value = &found->second;
        return found->second;
    }
    const std::u16string& qualifiedName(const xmlChar* prefix, const xmlChar* localName) {
        if (prefix == nullptr) {
            return name(localName);
        }
        // The joined name is cached under the pair of addresses, so "p" and "item" are put
        // together as "p:item" once per parse.
        auto key = std::make_pair(static_cast<const void*>(prefix), static_cast<const void*>(localName));
        auto found = qualifiedNames_.find(key);
        if (found != qualifiedNames_.end()) {
            return found->second;
        }
        std::string text = std::string(chars(prefix)) + ':' + chars(localName);
        return qualifiedNames_.emplace(key, fromUTF8(text)).first->second;
    }
    // Text of the document into a buffer reused between callbacks; plain ASCII
    // (the common case) is widened in place without allocating.
    static const std::u16string& convert(std::u16string& buffer, const xmlChar* text, size_t length) {
        // Widen byte by byte while noting any byte above 0x7F; one pass the
        // compiler vectorises. Only text that is not plain ASCII is decoded.
        buffer.resize(length);
        char16_t* out = buffer.data();
        unsigned high = 0;
        for (size_t i = 0; i < length; ++i) {
            out[i] = text[i];
            high |= text[i];
        }
        // `high` collects the bits of all bytes, so one test covers the whole text. The bytes C3
        // A9 give EB, which has the top bit set, and the two widened units are replaced by the
        // single decoded character.
        if ((high & 0x80u) != 0) {
            buffer = fromUTF8(std::string_view(chars(text), length));
        }
        return buffer;
    }

    // A failed callback or error stops the parser; the first failure is the result.
    void check(int32_t result) {
        if (failed(result)) {
            stop(result);
        }
    }
    // A failing `result_` is also the stop flag that stopped() reads. Later failures, including
    // those caused by stopping, do not replace the first.
    void stop(int32_t result) {
        if (!failed(result_)) {
            result_ = result;
        }
        xmlStopParser(context_);
    }
    template <class F>
    void guarded(F&& call) {
        // libxml2 may still deliver callbacks while it winds down after a stop; the handlers must
        // not see them.
        if (stopped()) {
            return;
        }
        // An exception may not pass through libxml2's C code. It is kept here, the parse stops
        // with E_FAIL, and runParse throws it again later.
        try {
            check(call());
        } catch (...) {
            if (!exception_) {
                exception_ = std::current_exception();
            }
            stop(E_FAIL);
        }
    }
    bool stopped() const { return failed(result_); }

    static void onStartDocument(void* data);
    static void onEndDocument(void* data);
    static void onStartElement(void* data, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                               int attributeCount, int defaulted, const xmlChar** attributes);
    static void onEndElement(void* data, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    static void onCharacters(void* data, const xmlChar* text, int length);
    static void onProcessingInstruction(void* data, const xmlChar* target, const xmlChar* text);
    static void onReference(void* data, const xmlChar* name);
    static void onError(void* data, xmlErrorPtr error);
    static void onInternalSubset(void* data, const xmlChar* name, const xmlChar* externalId,
                                 const xmlChar* systemId);
    static xmlEntityPtr onGetEntity(void* data, const xmlChar* name);
    static xmlEntityPtr onGetParameterEntity(void* data, const xmlChar* name);
    static void onEntityDecl(void* data, const xmlChar* name, int type, const xmlChar* publicId,
                             const xmlChar* systemId, xmlChar* content);

    SAXContentHandlerImpl* content_;
    SAXErrorHandlerImpl* errors_;
    // Bytes of entity text that may still be expanded; it only goes down.
    uint64_t entityBudget_;
    xmlParserCtxtPtr context_ = nullptr;
    LiveLocator locator_;
    SAXAttributes attributes_{nullptr, 0};
    int32_t result_ = S_OK;
    std::exception_ptr exception_;
    // Reused by each conversion, so a handler's reference to this text holds only until the next
    // callback.
    std::u16string text_, target_;
    std::u16string empty_;
    struct NameSlot {
        const xmlChar* key = nullptr;
        const std::u16string* value = nullptr;
    };
    static constexpr size_t kRecentNames = 256;
    NameSlot recent_[kRecentNames];
    std::unordered_map<const xmlChar*, std::u16string> names_;
    std::unordered_map<std::pair<const void*, const void*>, std::u16string, PairHash> qualifiedNames_;
    // Prefixes declared by each open element, for endPrefixMapping after its end tag.
    std::vector<const xmlChar*> prefixes_;
    // One entry per open element, 0 included, so that each end tag removes exactly its own.
    std::vector<int> prefixCounts_;
};

xmlSAXHandler Parse::handlerTable() {
    xmlSAXHandler table;
    std::memset(&table, 0, sizeof table);
    // Without this value libxml2 ignores startElementNs, endElementNs and serror.
    table.initialized = XML_SAX2_MAGIC;
    table.internalSubset = onInternalSubset;
    table.getEntity = onGetEntity;
    table.getParameterEntity = onGetParameterEntity;
    table.entityDecl = onEntityDecl;
    table.startDocument = onStartDocument;
    table.endDocument = onEndDocument;
    table.startElementNs = onStartElement;
    table.endElementNs = onEndElement;
    table.characters = onCharacters;
    // CDATA sections and ignorable whitespace reach the handler as ordinary characters.
    table.cdataBlock = onCharacters;
    table.ignorableWhitespace = onCharacters;
    table.processingInstruction = onProcessingInstruction;
    table.reference = onReference;
    table.serror = onError;
    return table;
}

int32_t Parse::run(xmlParserCtxtPtr context) {
    context_ = context;
    locator_.context = context;
    static const xmlSAXHandler table = handlerTable();
    // Copied into the context's own table instead of replacing the pointer, since the context
    // frees that table itself.
    std::memcpy(context->sax, &table, sizeof table);
    context->userData = this;
    if (content_ != nullptr) {
        // The locator is a member of this Parse, so the handler may use the pointer only until the
        // parse call returns. If the handler fails here, nothing is parsed.
        guarded([&] { return content_->putDocumentLocator(&locator_); });
    }
    if (!stopped()) {
        xmlParseDocument(context);
    }
    // After a stop `result_` already holds the cause. This covers a document that is not well
    // formed although no callback failed; the internal error code stands in when libxml2 recorded
    // none.
    if (!stopped() && !context->wellFormed) {
        result_ = xmlsupport::toResultCode(context->errNo ? context->errNo : XML_ERR_INTERNAL_ERROR);
    }
    // The document exists only to hold the entity declarations, and freeing a parser context does
    // not free it.
    if (context->myDoc != nullptr) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    return result_;
}

void Parse::onStartDocument(void* data) {
    Parse& parse = of(data);
    // Keeps the internal subset's entity declarations so that internal entities expand.
    xmlSAX2StartDocument(parse.context_);
    if (parse.content_ != nullptr) {
        parse.guarded([&] { return parse.content_->startDocument(); });
    }
}

// libxml2 can report the end after a stop too; guarded drops it, so the handler gets endDocument
// only if nothing failed before.
void Parse::onEndDocument(void* data) {
    Parse& parse = of(data);
    if (parse.content_ != nullptr) {
        parse.guarded([&] { return parse.content_->endDocument(); });
    }
}

void Parse::onStartElement(void* data, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                           int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                           const xmlChar** attributes) {
    Parse& parse = of(data);
    // The array holds prefix and URI in turn, so declaration 1 is at indices 2 and 3. Prefixes are
    // recorded even without a content handler, to keep both stacks matched with the end tags.
    for (int i = 0; i < namespaceCount; ++i) {
        parse.prefixes_.push_back(namespaces[2 * i]);
    }
    parse.prefixCounts_.push_back(namespaceCount);
    if (parse.content_ == nullptr) {
        return;
    }
    // Mappings are announced before the element that declares them. For xmlns="u" the prefix is
    // null and the handler gets an empty one.
    for (int i = 0; i < namespaceCount && !parse.stopped(); ++i) {
        const std::u16string& declared = parse.name(namespaces[2 * i]);
        const std::u16string& target = parse.name(namespaces[2 * i + 1]);
        parse.guarded([&] { return parse.content_->startPrefixMapping(declared, target); });
    }
    parse.attributes_.reset(attributes, attributeCount);
    const std::u16string& namespaceURI = parse.name(uri);
    const std::u16string& local = parse.name(localName);
    const std::u16string& qualified = parse.qualifiedName(prefix, localName);
    parse.guarded(
        [&] { return parse.content_->startElement(namespaceURI, local, qualified, parse.attributes_); });
}

void Parse::onEndElement(void* data, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    Parse& parse = of(data);
    int declared = 0;
    if (!parse.prefixCounts_.empty()) {
        declared = parse.prefixCounts_.back();
        parse.prefixCounts_.pop_back();
    }
    if (parse.content_ != nullptr) {
        const std::u16string& namespaceURI = parse.name(uri);
        const std::u16string& local = parse.name(localName);
        const std::u16string& qualified = parse.qualifiedName(prefix, localName);
        parse.guarded([&] { return parse.content_->endElement(namespaceURI, local, qualified); });
    }
    // With 5 prefixes in scope and 2 declared here, `first` is 3: entries 3 and 4 are reported
    // after endElement, then the list shrinks to 3.
    size_t first = parse.prefixes_.size() - static_cast<size_t>(declared);
    for (size_t i = first; i < parse.prefixes_.size() && parse.content_ != nullptr; ++i) {
        const std::u16string& name = parse.name(parse.prefixes_[i]);
        parse.guarded([&] { return parse.content_->endPrefixMapping(name); });
    }
    parse.prefixes_.resize(first);
}

// The text is not null-terminated, so `length` decides. One run of text may arrive in several
// calls.
void Parse::onCharacters(void* data, const xmlChar* text, int length) {
    Parse& parse = of(data);
    if (parse.content_ == nullptr) {
        return;
    }
    const std::u16string& converted = parse.convert(parse.text_, text, static_cast<size_t>(length));
    parse.guarded([&] { return parse.content_->characters(converted); });
}

void Parse::onProcessingInstruction(void* data, const xmlChar* target, const xmlChar* text) {
    Parse& parse = of(data);
    if (parse.content_ == nullptr) {
        return;
    }
    // Target and text need separate buffers because the handler receives both at once. Missing
    // text is converted with length 0, so the null pointer is not read.
    const std::u16string& convertedTarget = parse.convert(parse.target_, target, std::strlen(chars(target)));
    const std::u16string& convertedText =
        parse.convert(parse.text_, text, text ? std::strlen(chars(text)) : 0);
    parse.guarded([&] { return parse.content_->processingInstruction(convertedTarget, convertedText); });
}

void Parse::onReference(void* data, const xmlChar* name) {
    // Internal entities have been delivered as their text already; what comes here
    // unexpanded is an external or undeclared entity, which is never read.
    Parse& parse = of(data);
    // Asks libxml2 directly, not through onGetEntity, so that this lookup costs nothing from the
    // budget.
    xmlEntityPtr entity = xmlSAX2GetEntity(parse.context_, name);
    if (entity != nullptr && entity->etype == XML_INTERNAL_GENERAL_ENTITY) {
        return;
    }
    if (parse.content_ != nullptr) {
        const std::u16string& converted = parse.convert(parse.text_, name, std::strlen(chars(name)));
        parse.guarded([&] { return parse.content_->skippedEntity(converted); });
    }
}

void Parse::onError(void* data, xmlErrorPtr error) {
    Parse& parse = of(data);
    // Errors that follow a stop are consequences of it and are not reported.
    if (error == nullptr || parse.stopped()) {
        return;
    }
    std::u16string message = fromUTF8(error->message ? error->message : "");
    // libxml2 puts the column in `int2`. The position is a local, valid only during the handler
    // call.
    SAXPosition position(error->line, error->int2);
    const int32_t code = xmlsupport::toResultCode(error->code);
    // A warning lets the parse go on unless the handler itself returns a failure or throws.
    if (error->level == XML_ERR_WARNING) {
        if (parse.errors_ != nullptr) {
            parse.guarded([&] { return parse.errors_->ignorableWarning(&position, message, code); });
        }
        return;
    }
    // If the handler returns a failure, that becomes the result, because stop keeps the first one;
    // otherwise the error's own code does.
    if (parse.errors_ != nullptr) {
        if (error->level == XML_ERR_FATAL) {
            parse.guarded([&] { return parse.errors_->fatalError(&position, message, code); });
        } else {
            parse.guarded([&] { return parse.errors_->error(&position, message, code); });
        }
    }
    // The parser stops at the first error whatever the handler answered.
    parse.stop(code);
}

// Creates the DTD in the context's document, where onEntityDecl stores entities and the lookups
// find them.
void Parse::onInternalSubset(void* data, const xmlChar* name, const xmlChar* externalId,
                             const xmlChar* systemId) {
    xmlSAX2InternalSubset(of(data).context_, name, externalId, systemId);
}

xmlEntityPtr Parse::onGetEntity(void* data, const xmlChar* name) {
    Parse& parse = of(data);
    if (parse.stopped()) {
        return nullptr;  // a stopped parse expands nothing more, however deep it is nested
    }
    xmlEntityPtr entity = xmlSAX2GetEntity(parse.context_, name);
    if (entity == nullptr || entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
        return entity;
    }
    // Every expansion is paid for from the budget, nested ones too, so neither the
    // text delivered nor the work done can exceed the document's own size.
    const uint64_t cost = static_cast<uint64_t>(std::max(entity->length, 1));
    if (cost > parse.entityBudget_) {
        const int32_t code = xmlsupport::toResultCode(XML_ERR_ENTITY_LOOP);
        if (parse.errors_ != nullptr) {
            // No libxml2 error exists at this point, so the position comes from the locator.
            SAXPosition position(parse.locator_.getLineNumber(), parse.locator_.getColumnNumber());
            const std::u16string reason = fromUTF8(xmlsupport::kExpansionRefused);
            parse.guarded([&] { return parse.errors_->fatalError(&position, reason, code); });
        }
        parse.stop(code);
        return nullptr;
    }
    parse.entityBudget_ -= cost;
    return entity;
}

xmlEntityPtr Parse::onGetParameterEntity(void* data, const xmlChar* name) {
    return xmlSAX2GetParameterEntity(of(data).context_, name);
}

void Parse::onEntityDecl(void* data, const xmlChar* name, int type, const xmlChar* publicId,
                         const xmlChar* systemId, xmlChar* content) {
    xmlSAX2EntityDecl(of(data).context_, name, type, publicId, systemId, content);
}

// Returns null when memory runs out. Marking the context makes the layer's entity loader refuse
// whatever it asks for; it must be released with freeLayerContext, or its address would stay
// registered and could match another user's later context.
xmlParserCtxtPtr newContext(int options) {
    xmlsupport::initialize();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context != nullptr) {
        xmlCtxtUseOptions(context, options);
        xmlsupport::markLayerContext(context);
    }
    return context;
}

// Takes ownership of the context and frees it before an exception is thrown again. A handler's
// exception takes precedence over the result code.
int32_t runParse(xmlParserCtxtPtr context, SAXContentHandlerImpl* content, SAXErrorHandlerImpl* errors,
                 uint64_t documentSize) {
    Parse parse(content, errors, documentSize);
    int32_t result = parse.run(context);
    xmlsupport::freeLayerContext(context);
    if (std::exception_ptr thrown = parse.takeException()) {
        std::rethrow_exception(thrown);
    }
    return result;
}

}  // namespace

// The error channels are set per thread, so newContext repeats this call for a parse on another
// thread.
SAXXMLReader::SAXXMLReader() { xmlsupport::initialize(); }

SAXXMLReader::~SAXXMLReader() = default;

int32_t SAXXMLReader::parse(std::u16string_view text) { return parseUTF8(toUTF8(text)); }

int32_t SAXXMLReader::parseUTF8(const std::string& utf8) {
    // The handlers stay alive for the whole parse even if a callback replaces them.
    Reference<SAXContentHandlerImpl> content = contentHandler_;
    Reference<SAXErrorHandlerImpl> errors = errorHandler_;
    // The bytes are UTF-8 already, so an encoding named in the XML declaration must not be
    // applied.
    xmlParserCtxtPtr context = newContext(xmlsupport::kParseOptions | XML_PARSE_IGNORE_ENC);
    if (context == nullptr) {
        return platform::E_OUTOFMEMORY;
    }
    // The input reads straight from `utf8` without a copy; the string must stay unchanged until
    // runParse returns.
    if (!xmlsupport::pushMemory(context, utf8)) {
        xmlsupport::freeLayerContext(context);
        return platform::E_OUTOFMEMORY;
    }
    return runParse(context, content.get(), errors.get(), utf8.size());
}

int32_t SAXXMLReader::parseURL(std::u16string_view pathOrURL) {
    Reference<SAXContentHandlerImpl> content = contentHandler_;
    Reference<SAXErrorHandlerImpl> errors = errorHandler_;
    xmlsupport::Source source = xmlsupport::openSource(pathOrURL);
    if (!source.file) {
        if (errors) {
            // There is no position before parsing starts, so the handler gets null. Its answer is
            // ignored and the open error is returned.
            errors->fatalError(nullptr, source.reason, source.error);
        }
        return source.error;
    }
    const uint64_t size = source.size;
    xmlParserCtxtPtr context = newContext(xmlsupport::kParseOptions);
    // A null context never reaches pushSource; if pushing fails, the context still has to be freed
    // here. Unlike parseUTF8, a file's own encoding declaration counts.
    if (context == nullptr || !xmlsupport::pushSource(context, source)) {
        if (context != nullptr) {
            xmlsupport::freeLayerContext(context);
        }
        return platform::E_OUTOFMEMORY;
    }
    return runParse(context, content.get(), errors.get(), size);
}
