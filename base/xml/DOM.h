#pragma once
// DOM documents over libxml2: free functions in namespace DOM that build, load,
// save and serialise documents. A DOM::Node is a counted reference to a document
// or to one node of a document (it keeps its document alive); it may be empty.
// Functions that need a document or an element raise COMException E_POINTER for
// an empty reference or another kind of node.

#include <cstdint>
#include <string>

#include "base/Reference.h"
#include "base/ReferenceCountable.h"

struct _xmlDoc;
struct _xmlNode;
class COMStreamToOutputStreamAdaptor;

namespace DOM {

class DocumentData;

class Node {
public:
    Node();
    // A node of the document; a null node stands for the document itself.
    Node(const Reference<DocumentData>& document, _xmlNode* node);
    Node(const Node& other);
    Node(Node&& other) noexcept;
    Node& operator=(const Node& other);
    Node& operator=(Node&& other) noexcept;
    ~Node();

    bool isEmpty() const { return !document_; }
    explicit operator bool() const { return static_cast<bool>(document_); }
    bool operator==(const Node& other) const { return document_ == other.document_ && node_ == other.node_; }

    // The node itself (for a document: its current tree), null when empty.
    _xmlNode* get() const;
    const Reference<DocumentData>& getDocumentData() const { return document_; }
    bool isDocument() const { return document_ && node_ == nullptr; }
    bool isElement() const;

private:
    Reference<DocumentData> document_;
    _xmlNode* node_ = nullptr;
};

// Creating documents.
bool createDocument(Node& document);
// A document that may be handed to an XSLT template; empty when none can be made.
Node createFreeThreadedDocument();

// Loads a path or file URL into the document, never reading DTDs, external
// entities or URLs. A parse error raises DOM::SAXParseException (code, source
// line, line, column, reason; url empty); a node that is no document raises an
// empty DOM::SAXException.
void loadDocument(const Node& document, const std::u16string& path);
// Writes the document as it stands (no added white space) in the encoding its
// "xml" declaration names (UTF-8 by default); false on any failure. Both
// savers write a new file beside the old one and rename it into place: a
// failure leaves the old file whole.
bool saveDocument(const Node& document, const std::u16string& path);
// Writes the document indented, in UTF-8, starting with the byte-order mark.
// A file that cannot be opened raises IOException, one that cannot be written
// COMException.
bool saveDocumentFormatted(const Node& document, const std::u16string& path);
// Writes the document indented, in UTF-8 with the byte-order mark, into the stream.
bool serializeDocument(const Node& document, COMStreamToOutputStreamAdaptor& stream);

// The node's XML text (a document with its top-level nodes); empty for an empty
// reference or a failure.
std::u16string getXML(const Node& node);

// Building documents. A create request the parser cannot serve raises
// DOM::DOMFactoryException; an invalid name raises COMException.
Node createElement(const Node& document, const std::u16string& name, const std::u16string& namespaceURI);
Node createTextNode(const Node& document, const std::u16string& text);
Node createComment(const Node& document, const std::u16string& text);
// A processing instruction with the target "xml" becomes the document's one declaration.
Node createProcessingInstruction(const Node& document, const std::u16string& target,
                                 const std::u16string& data);
void setAttribute(const Node& element, const std::u16string& name, const std::u16string& value);

void appendProcessingInstruction(const Node& document, const Node& instruction);
void appendRootElement(const Node& document, const Node& element);
void appendElement(const Node& parent, const Node& element);
void appendText(const Node& element, const Node& text);
// The parent is an element or a document (a comment at the top level).
void appendComment(const Node& parent, const Node& comment);

}  // namespace DOM

// Sets a second-level property of a document, such as "AllowDocumentFunction".
void setDocumentProperty(const DOM::Node& document, const std::u16string& name, bool value);
void setElementAttribute(const DOM::Node& element, const std::u16string& name, const char16_t* value);
