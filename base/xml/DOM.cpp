/*
 * Builds, loads and writes XML documents as libxml2 trees behind counted Node handles. A
 * DocumentData owns the current tree, the nodes created for it and the trees it has replaced, so
 * the raw pointers in handles stay valid while a handle keeps the data alive. The create functions
 * return loose nodes; the append functions check them and let appendNode do the linking. The XML
 * declaration is kept beside the tree as a string, and writeDocument applies it during output.
 * Loading swaps in a new tree only after a successful parse and forgets the recorded declaration.
 */
#include "base/xml/DOM.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cstring>

#include "base/CodePage.h"
#include "base/ReplacingFileOutputStream.h"
#include "base/TextEditing.h"
#include "base/xml/COMStreamToOutputStreamAdaptor.h"
#include "base/xml/DOMDocumentData.h"
#include "base/xml/XMLException.h"
#include "base/xml/XMLParserSupport.h"
#include "platform/os/ComApartment.h"

namespace DOM {
namespace {

// libxml2's option of xmlDOMWrapReconcileNamespaces that drops redundant
// declarations (its header does not name it).
constexpr int kRemoveRedundantNamespaces = 1;

// The pointer is good only while the string lives. A temporary, as in xml(toUTF8(data)), lasts
// until the end of the full expression, which is enough because the libxml2 creation calls copy
// their text.
const xmlChar* xml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
const char* chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

DocumentData& requireDocument(const Node& document) {
    if (!document.isDocument()) {
        throwCOMException(platform::E_POINTER);
    }
    return *document.getDocumentData();
}

xmlNodePtr requireElement(const Node& element) {
    if (!element.isElement()) {
        throwCOMException(platform::E_POINTER);
    }
    return element.get();
}

// For nodes that must be of one exact type. A document handle is refused separately, since get()
// answers its tree rather than null.
xmlNodePtr requireNode(const Node& node, xmlElementType type) {
    xmlNodePtr raw = node.get();
    if (raw == nullptr || node.isDocument() || raw->type != type) {
        throwCOMException(platform::E_POINTER);
    }
    return raw;
}

// A qualified name may carry one prefix, as in "a:b"; an unqualified one may hold no colon. The
// validators answer 0 for a valid name, and the 0 passed to them forbids surrounding blanks.
void requireName(const std::string& name, bool qualified) {
    const int invalid = qualified ? xmlValidateQName(xml(name), 0) : xmlValidateNCName(xml(name), 0);
    if (name.empty() || invalid != 0) {
        throwCOMException(platform::E_FAIL, u"'" + fromUTF8(name) + u"' is not a valid XML name.");
    }
}

// Each node the create functions return passes through here. Tracking it is what lets the
// DocumentData destructor free a node that is never linked into a tree, also when the caller
// throws right afterwards.
Node made(DocumentData& data, xmlNodePtr node) {
    if (node == nullptr) {
        throwException(DOMFactoryException());
    }
    data.track(node);
    return Node(Reference<DocumentData>(&data), node);
}

// Links `child` as the last child of `parent`. Unlike xmlAddChild this never
// merges text nodes, so every node handed out stays valid.
void appendNode(xmlNodePtr parent, const Node& childNode) {
    xmlNodePtr child = childNode.get();
    if (child == nullptr || childNode.isDocument()) {
        throwCOMException(platform::E_POINTER);
    }
    // The parent may be a document cast to a node: libxml2 gives both structures the same leading
    // link fields, and a document's doc field points to itself, so this test and the linking below
    // work for either. Nodes made before loadDocument replaced the tree still name the old one and
    // are refused here.
    if (child->doc != parent->doc) {
        throwCOMException(platform::E_INVALIDARG, u"The node belongs to another document.");
    }
    // The walk starts at the parent itself, so it catches both appending A to A and appending A to
    // a B that lies inside A. Either would close a loop in the tree.
    for (xmlNodePtr ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent) {
        if (ancestor == child) {
            throwCOMException(platform::E_INVALIDARG, u"A node cannot be inserted into itself.");
        }
    }
    // A node that already has a place is moved. Unlinking must come before parent->last is read:
    // if the child is already the last one, it would otherwise become its own predecessor.
    if (child->parent != nullptr) {
        xmlUnlinkNode(child);
    }
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last != nullptr) {
        parent->last->next = child;
    } else {
        parent->children = child;
    }
    parent->last = child;
    if (child->type == XML_ELEMENT_NODE) {
        // Drop declarations the new ancestors already make, so each namespace is
        // declared once; an element without namespace under a default namespace
        // says so, or it would read back inside that namespace.
        xmlDOMWrapReconcileNamespaces(nullptr, child, kRemoveRedundantNamespaces);
        if (child->ns == nullptr) {
            xmlNsPtr inherited = xmlSearchNs(child->doc, parent, nullptr);
            if (inherited != nullptr && inherited->href != nullptr && inherited->href[0] != 0) {
                xmlNewNs(child, reinterpret_cast<const xmlChar*>(""), nullptr);
            }
        }
    }
}

// Judges a single UTF-16 unit. The surrogates 0xD800 to 0xDFFF fall in the gap between the two
// ranges, so toXMLText has to recognise valid pairs before it asks here.
bool isXMLCharacter(char16_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

// The UTF-8 form of a text or attribute value without the characters XML 1.0
// forbids (control characters, U+FFFE, U+FFFF and surrogates that are not part
// of a pair): written as they are, the document could not be read back.
std::string toXMLText(const std::u16string& text) {
    std::u16string kept;
    kept.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one is kept as a pair and the index skips the second
        // unit: 0xD83D 0xDE00 passes whole. A lone half, including a high one at the very end,
        // reaches the test below and is dropped.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            kept += c;
            kept += text[++i];
        } else if (isXMLCharacter(c)) {
            kept += c;
        }
    }
    return toUTF8(kept);
}

// A comment may hold neither "--" nor end in "-": a blank goes between.
std::string toCommentText(const std::u16string& text) {
    const std::string kept = toXMLText(text);
    std::string comment;
    comment.reserve(kept.size());
    for (char c : kept) {
        // The check looks at the output built so far, so runs are split throughout: "a--b-"
        // becomes "a- -b- ", the last blank coming from the test after the loop.
        if (c == '-' && !comment.empty() && comment.back() == '-') {
            comment += ' ';
        }
        comment += c;
    }
    if (!comment.empty() && comment.back() == '-') {
        comment += ' ';
    }
    return comment;
}

// Value of one pseudo-attribute of a declaration ("version='1.0' encoding='utf-8'").
std::string pseudoAttribute(const std::string& data, const std::string& name) {
    size_t at = 0;
    while ((at = data.find(name, at)) != std::string::npos) {
        size_t p = at + name.size();
        while (p < data.size() && std::isspace(static_cast<unsigned char>(data[p]))) {
            ++p;
        }
        // The match counts only as a whole word followed by "=". In "version='1.0'
        // encoding='utf-8'" the name "encoding" is found at 14, "=" at 22, the opening quote at 23
        // and its partner at 29, giving the 5 characters from 24. A name inside another word, or a
        // value without its closing quote, sends the search on; if nothing fits, the answer is
        // empty.
        if (p < data.size() && data[p] == '=' &&
            (at == 0 || std::isspace(static_cast<unsigned char>(data[at - 1])))) {
            ++p;
            while (p < data.size() && std::isspace(static_cast<unsigned char>(data[p]))) {
                ++p;
            }
            if (p < data.size() && (data[p] == '\'' || data[p] == '"')) {
                size_t end = data.find(data[p], p + 1);
                if (end != std::string::npos) {
                    return data.substr(p + 1, end - p - 1);
                }
            }
        }
        at += name.size();
    }
    return {};
}

// Output callback for an in-memory save; returning the full size tells libxml2 that the block was
// taken.
int writeToString(void* context, const char* data, int size) {
    static_cast<std::string*>(context)->append(data, static_cast<size_t>(size));
    return size;
}

}  // namespace

Node::Node() = default;
Node::Node(const Reference<DocumentData>& document, _xmlNode* node) : document_(document), node_(node) {}
Node::Node(const Node& other) = default;
Node::Node(Node&& other) noexcept = default;
Node& Node::operator=(const Node& other) = default;
Node& Node::operator=(Node&& other) noexcept = default;
Node::~Node() = default;

// A document handle stores no node and asks for the current tree each time, so it follows
// replaceDocument, while a handle to a single node stays with the tree that node was made in.
_xmlNode* Node::get() const {
    if (!document_) {
        return nullptr;
    }
    return node_ != nullptr ? node_ : reinterpret_cast<xmlNodePtr>(document_->getDocument());
}

bool Node::isElement() const { return node_ != nullptr && node_->type == XML_ELEMENT_NODE; }

// The tree may be null if libxml2 cannot allocate it; createDocument and
// createFreeThreadedDocument check for that before they hand out a handle.
DocumentData::DocumentData(bool freeThreaded) : freeThreaded_(freeThreaded) {
    xmlsupport::initialize();
    document_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
}

DocumentData::~DocumentData() {
    // Nodes created but never put into a tree are roots of their own; collect them
    // all before freeing any, since freeing a root frees what hangs below it.
    std::vector<xmlNodePtr> loose;
    for (xmlNodePtr node : created_) {
        if (node->parent == nullptr) {
            loose.push_back(node);
        }
    }
    // Loose nodes go before the documents, because xmlFreeNode looks at the node's document to
    // tell which strings belong to its dictionary.
    for (xmlNodePtr node : loose) {
        xmlFreeNode(node);
    }
    for (xmlDocPtr retired : retired_) {
        xmlFreeDoc(retired);
    }
    if (document_ != nullptr) {
        xmlFreeDoc(document_);
    }
}

// The old tree is retired, not freed, since handles may still point into it; it lasts until the
// destructor. The declaration belonged to the old tree, so a freshly loaded document is written as
// version 1.0 in UTF-8 until a new "xml" instruction is appended.
void DocumentData::replaceDocument(xmlDocPtr document) {
    if (document_ != nullptr) {
        retired_.push_back(document_);
    }
    document_ = document;
    hasDeclaration = false;
    declaration.clear();
}

bool writeDocument(const DocumentData& data, xmlOutputWriteCallback write, void* context, bool formatted) {
    xmlDocPtr document = data.getDocument();
    if (document == nullptr) {
        return false;
    }
    std::string encoding = "UTF-8";
    std::string version = "1.0";
    // With -1 libxml2 writes no standalone attribute. A declared "yes" becomes 1 and any other
    // non-empty value 0.
    int standalone = -1;
    if (data.hasDeclaration) {
        std::string declared = pseudoAttribute(data.declaration, "encoding");
        // Formatted output stays in UTF-8 whatever the declaration says, because serializeDocument
        // has already written the UTF-8 byte-order mark.
        if (!declared.empty() && !formatted) {
            encoding = declared;
        }
        std::string declaredVersion = pseudoAttribute(data.declaration, "version");
        if (!declaredVersion.empty()) {
            version = declaredVersion;
        }
        std::string declaredStandalone = pseudoAttribute(data.declaration, "standalone");
        if (!declaredStandalone.empty()) {
            standalone = declaredStandalone == "yes" ? 1 : 0;
        }
    }
    xmlSaveCtxtPtr save =
        xmlSaveToIO(write, nullptr, context, encoding.c_str(), formatted ? XML_SAVE_FORMAT : 0);
    // No save context comes back for an encoding name libxml2 does not know, so such a declaration
    // makes the write fail.
    if (save == nullptr) {
        return false;
    }
    // The declared values are lent to the tree for this one save. The version pointer refers to a
    // local string, so the old one must be back before this function returns; xmlFreeDoc would
    // otherwise free memory that libxml2 does not own.
    const xmlChar* oldVersion = document->version;
    const int oldStandalone = document->standalone;
    document->version = xml(version);
    document->standalone = standalone;
    const long written = xmlSaveDoc(save, document);
    // Closing flushes what is still buffered and frees the context, so it must run even after a
    // failed xmlSaveDoc, and a write error may show up only here.
    const int closed = xmlSaveClose(save);
    document->version = oldVersion;
    document->standalone = oldStandalone;
    return written >= 0 && closed >= 0;
}

bool createDocument(Node& document) {
    Reference<DocumentData> data(new DocumentData(false));
    if (data->getDocument() == nullptr) {
        document = Node();
        return false;
    }
    document = Node(data, nullptr);
    return true;
}

Node createFreeThreadedDocument() {
    Reference<DocumentData> data(new DocumentData(true));
    if (data->getDocument() == nullptr) {
        return Node();
    }
    data->async = false;
    return Node(data, nullptr);
}

// The flags on the document change first, but its tree is replaced only at the end: when opening
// or parsing throws, the document still holds its previous content and declaration.
void loadDocument(const Node& document, const std::u16string& path) {
    if (!document.isDocument()) {
        throwException(SAXException());
    }
    DocumentData& data = *document.getDocumentData();
    data.async = false;
    data.resolveExternals = false;
    xmlsupport::initialize();
    xmlsupport::Source source = xmlsupport::openSource(path);
    if (!source.file) {
        SAXParseException failure;
        failure.setErrorCode(source.error);
        failure.setReason(trim(source.reason));
        throwException(failure);
    }
    const std::string nativePath = source.path;
    xmlsupport::ParseError error;
    xmlDocPtr parsed = xmlsupport::readDocument(source, error);
    if (parsed == nullptr) {
        SAXParseException failure;
        failure.setErrorCode(xmlsupport::toResultCode(error.code));
        // The parse error gives only a position, so the text of the offending line is fetched
        // separately through the path saved above.
        failure.setSourceText(trim(fromUTF8(xmlsupport::readSourceLine(nativePath, error.line))));
        failure.setLine(error.line);
        failure.setColumn(error.column);
        failure.setReason(trim(fromUTF8(error.message)));
        throwException(failure);
    }
    data.replaceDocument(parsed);
}

bool saveDocument(const Node& document, const std::u16string& path) {
    try {
        DocumentData& data = requireDocument(document);
        // The library's own open: the path rules, share refusals and the read-only
        // mark hold; the old file stays whole until the new one is complete.
        ReplacingFileOutputStream stream(path);
        COMStreamToOutputStreamAdaptor adaptor(&stream);
        if (!writeDocument(data, COMStreamToOutputStreamAdaptor::writeCallback, &adaptor, false)) {
            return false;
        }
        // Reached only after a complete write. Each earlier way out leaves the stream uncommitted,
        // and exceptions, including the one for an empty handle, end as false.
        stream.commit();
        return true;
    } catch (...) {
        return false;
    }
}

std::u16string getXML(const Node& node) {
    try {
        xmlNodePtr raw = node.get();
        if (raw == nullptr) {
            return {};
        }
        std::string text;
        if (node.isDocument()) {
            const DocumentData& data = *node.getDocumentData();
            if (data.hasDeclaration) {
                if (!writeDocument(data, writeToString, &text, false)) {
                    return {};
                }
            } else {
                // A document without a recorded "xml" instruction gets no declaration in its text,
                // whereas writeDocument would write one.
                xmlSaveCtxtPtr save = xmlSaveToIO(writeToString, nullptr, &text, "UTF-8", XML_SAVE_NO_DECL);
                if (save == nullptr) {
                    return {};
                }
                xmlSaveDoc(save, data.getDocument());
                if (xmlSaveClose(save) < 0) {
                    return {};
                }
            }
        } else {
            xmlSaveCtxtPtr save = xmlSaveToIO(writeToString, nullptr, &text, "UTF-8", 0);
            if (save == nullptr) {
                return {};
            }
            xmlSaveTree(save, raw);
            if (xmlSaveClose(save) < 0) {
                return {};
            }
        }
        return fromUTF8(text);
    } catch (...) {
        return {};
    }
}

Node createElement(const Node& document, const std::u16string& name, const std::u16string& namespaceURI) {
    DocumentData& data = requireDocument(document);
    const std::string qualified = toUTF8(name);
    requireName(qualified, true);
    std::string prefix;
    std::string local = qualified;
    // "x:item" splits into prefix "x" and local name "item". A prefix needs a namespace URI, as
    // the element is still loose and has no ancestors from which to take a binding.
    if (size_t colon = qualified.find(':'); colon != std::string::npos) {
        if (namespaceURI.empty()) {
            throwCOMException(platform::E_FAIL, u"The prefix of '" + name + u"' is bound to no namespace.");
        }
        prefix = qualified.substr(0, colon);
        local = qualified.substr(colon + 1);
    }
    Node element = made(data, xmlNewDocNode(data.getDocument(), nullptr, xml(local), nullptr));
    if (!namespaceURI.empty()) {
        const std::string uri = toUTF8(namespaceURI);
        // The namespace is declared on the element itself, as the default one when there is no
        // prefix. appendNode later removes the declaration if the new ancestors already make it.
        xmlNsPtr ns = xmlNewNs(element.get(), xml(uri), prefix.empty() ? nullptr : xml(prefix));
        if (ns == nullptr) {
            throwCOMException(platform::E_FAIL, u"The prefix of '" + name + u"' cannot be declared.");
        }
        xmlSetNs(element.get(), ns);
    }
    return element;
}

Node createTextNode(const Node& document, const std::u16string& text) {
    DocumentData& data = requireDocument(document);
    return made(data, xmlNewDocText(data.getDocument(), xml(toXMLText(text))));
}

Node createComment(const Node& document, const std::u16string& text) {
    DocumentData& data = requireDocument(document);
    return made(data, xmlNewDocComment(data.getDocument(), xml(toCommentText(text))));
}

Node createProcessingInstruction(const Node& document, const std::u16string& target,
                                 const std::u16string& data) {
    DocumentData& documentData = requireDocument(document);
    const std::string name = toUTF8(target);
    requireName(name, false);
    return made(documentData, xmlNewDocPI(documentData.getDocument(), xml(name), xml(toUTF8(data))));
}

void setAttribute(const Node& element, const std::u16string& name, const std::u16string& value) {
    xmlNodePtr node = requireElement(element);
    const std::string attribute = toUTF8(name);
    requireName(attribute, true);
    // An attribute that already exists gets the new value instead of a second entry.
    if (xmlSetProp(node, xml(attribute), xml(toXMLText(value))) == nullptr) {
        throwCOMException(platform::E_FAIL, u"The attribute '" + name + u"' cannot be set.");
    }
}

void appendProcessingInstruction(const Node& document, const Node& instruction) {
    DocumentData& data = requireDocument(document);
    xmlNodePtr node = requireNode(instruction, XML_PI_NODE);
    // The comparison ignores case. The instruction is not linked into the tree: its content is
    // copied, a later one overwrites it, and the node itself stays loose until the document data
    // is destroyed.
    if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("xml")) == 0) {
        // The "xml" instruction is the declaration; the document writes exactly one.
        data.declaration = node->content ? chars(node->content) : "";
        data.hasDeclaration = true;
        return;
    }
    appendNode(document.get(), instruction);
}

void appendRootElement(const Node& document, const Node& element) {
    requireDocument(document);
    requireElement(element);
    xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(document.get()));
    // Appending the present root again is allowed; appendNode then moves it behind the other
    // top-level nodes.
    if (root != nullptr && root != element.get()) {
        throwCOMException(platform::E_FAIL, u"Only one top level element is allowed in an XML document.");
    }
    appendNode(document.get(), element);
}

void appendElement(const Node& parent, const Node& element) {
    xmlNodePtr node = requireElement(parent);
    requireElement(element);
    appendNode(node, element);
}

void appendText(const Node& element, const Node& text) {
    xmlNodePtr node = requireElement(element);
    requireNode(text, XML_TEXT_NODE);
    appendNode(node, text);
}

// For a document, the comma expression runs the check for its exception only and then yields the
// tree as the parent node.
void appendComment(const Node& parent, const Node& comment) {
    // A document takes the comment at its top level, after what it holds there.
    xmlNodePtr node = parent.isDocument() ? (requireDocument(parent), parent.get()) : requireElement(parent);
    requireNode(comment, XML_COMMENT_NODE);
    appendNode(node, comment);
}

bool saveDocumentFormatted(const Node& document, const std::u16string& path) {
    // Replaces the file only once the document is written whole; a file that
    // cannot be opened throws IOException.
    ReplacingFileOutputStream stream(path);
    COMStreamToOutputStreamAdaptor adaptor(&stream);
    // serializeDocument either returns true or throws, so a failed write skips the commit and its
    // exception reaches the caller, unlike in saveDocument.
    const bool written = serializeDocument(document, adaptor);
    stream.commit();
    return written;
}

// The mark must go out before anything else. writeCallback writes all 3 bytes or answers -1, and
// since the adaptor turns a stream's exception into a result code, the caller sees one
// COMException whatever the cause.
bool serializeDocument(const Node& document, COMStreamToOutputStreamAdaptor& stream) {
    DocumentData& data = requireDocument(document);
    static const char bom[] = "\xEF\xBB\xBF";
    // libxml2 never writes the byte-order mark itself.
    if (COMStreamToOutputStreamAdaptor::writeCallback(&stream, bom, 3) != 3 ||
        !writeDocument(data, COMStreamToOutputStreamAdaptor::writeCallback, &stream, true)) {
        throwCOMException(platform::E_FAIL, u"The document cannot be written.");
    }
    return true;
}

}  // namespace DOM

// Only records the value under its name in the document data; an empty handle or a non-document
// node throws E_POINTER.
void setDocumentProperty(const DOM::Node& document, const std::u16string& name, bool value) {
    DOM::requireDocument(document).properties[name] = value;
}

// A null value sets the attribute to the empty string; it does not remove it.
void setElementAttribute(const DOM::Node& element, const std::u16string& name, const char16_t* value) {
    DOM::setAttribute(element, name, value != nullptr ? std::u16string(value) : std::u16string());
}
