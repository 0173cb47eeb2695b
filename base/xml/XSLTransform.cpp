/*
 * Compiles XSLT stylesheets with libxslt and runs them over libxml2 documents, writing the result
 * to an output stream. There are two ways in: XSLTransform keeps one compiled stylesheet and its
 * parameters for repeated runs, while DOM::transformNode compiles, runs once without parameters
 * and frees. Both go through compile() and run(), and both run inside guarded(), which turns
 * failures into XSLTException. For XSLTransform the order is create(), then setStylesheet(), then
 * transform(). The permission to read local documents comes from the stylesheet document and is
 * applied at compile time and again at run time.
 */
#include "base/xml/XSLTransform.h"

#include <libxml/xmlIO.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <new>

#include "base/CodePage.h"
#include "base/TextEditing.h"
#include "base/xml/COMStreamToOutputStreamAdaptor.h"
#include "base/xml/DOMDocumentData.h"
#include "base/xml/XMLException.h"
#include "base/xml/XMLParserSupport.h"
#include "platform/os/ComApartment.h"

namespace DOM {

// A compiled stylesheet, shared by the transformations that use it.
class XSLTemplate : public ReferenceCountable {
public:
    ~XSLTemplate() override { reset(); }
    // Clearing the pointer after the free lets the destructor call this again without freeing
    // twice.
    void reset() {
        if (compiled != nullptr) {
            xsltFreeStylesheet(compiled);
            compiled = nullptr;
        }
    }

    xsltStylesheetPtr compiled = nullptr;
    // Kept beside the compiled form because run() needs it when only the compiled stylesheet is at
    // hand.
    bool allowDocumentFunction = false;
};

}  // namespace DOM

namespace {

using DOM::XSLTException;

// The description is UTF-8. Trimming takes off the line break that libxslt messages usually end
// with; an empty description is passed on as empty text.
[[noreturn]] void fail(int32_t code, const std::string& description) {
    XSLTException failure;
    failure.setErrorCode(code);
    failure.setDescription(trim(fromUTF8(description)));
    throwException(failure);
}

// Compares local names only, and case counts; the caller has already checked that the element is
// in the XSLT namespace.
bool isXSLT10Element(const xmlChar* name) {
    static const char* const names[] = {"apply-imports",
                                        "apply-templates",
                                        "attribute",
                                        "attribute-set",
                                        "call-template",
                                        "choose",
                                        "comment",
                                        "copy",
                                        "copy-of",
                                        "decimal-format",
                                        "element",
                                        "fallback",
                                        "for-each",
                                        "if",
                                        "import",
                                        "include",
                                        "key",
                                        "message",
                                        "namespace-alias",
                                        "number",
                                        "otherwise",
                                        "output",
                                        "param",
                                        "preserve-space",
                                        "processing-instruction",
                                        "sort",
                                        "strip-space",
                                        "stylesheet",
                                        "template",
                                        "text",
                                        "transform",
                                        "value-of",
                                        "variable",
                                        "when",
                                        "with-param"};
    for (const char* known : names) {
        if (xmlStrEqual(name, reinterpret_cast<const xmlChar*>(known))) {
            return true;
        }
    }
    return false;
}

// libxslt only warns about an element in the XSLT namespace that XSLT 1.0 does
// not define; such a stylesheet is refused (unless it asks for a later version,
// whose processors must skip what they do not know).
bool hasUnknownXSLTElement(xmlNodePtr node) {
    static const xmlChar* const xsltNamespace =
        reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/XSL/Transform");
    // Walks the siblings in a loop and recurses only into children, so the stack depth follows the
    // nesting of the document and not its length. An XSLT element inside a literal result element
    // is therefore found as well.
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (node->ns != nullptr && xmlStrEqual(node->ns->href, xsltNamespace) &&
            !isXSLT10Element(node->name)) {
            return true;
        }
        if (hasUnknownXSLTElement(node->children)) {
            return true;
        }
    }
    return false;
}

// The text must be exactly "1.0": a root with "1", "2.0" or no version yields false, and compile()
// then skips the search for unknown elements. With "1.0" an xsl:for-each-group is refused; with
// "2.0" the same element passes this check.
bool declaresVersion10(xmlDocPtr document) {
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (root == nullptr) {
        return false;
    }
    xmlChar* version = xmlGetProp(root, reinterpret_cast<const xmlChar*>("version"));
    if (version == nullptr) {
        version = xmlGetNsProp(root, reinterpret_cast<const xmlChar*>("version"),
                               reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/XSL/Transform"));
    }
    const bool is10 = version != nullptr && xmlStrEqual(version, reinterpret_cast<const xmlChar*>("1.0"));
    // The attribute value is a copy that belongs to the caller, so it is freed after the
    // comparison; null is accepted here.
    xmlFree(version);
    return is10;
}

// Whether the stylesheet document allows reading further local documents, with
// document() and through its includes and imports.
bool allowsDocumentFunction(const DOM::Node& stylesheet) {
    auto& properties = stylesheet.getDocumentData()->properties;
    auto allow = properties.find(u"AllowDocumentFunction");
    // A property that was never set counts as a refusal, and the lookup does not add an entry to
    // the map.
    return allow != properties.end() && allow->second;
}

// Compiles a copy of a stylesheet document (libxslt takes over the tree it compiles).
xsltStylesheetPtr compile(const DOM::Node& stylesheet, std::string& messages) {
    xmlDocPtr original = stylesheet.getDocumentData()->getDocument();
    // Checked on the original before copying, so this refusal has nothing to free.
    if (declaresVersion10(original) && hasUnknownXSLTElement(xmlDocGetRootElement(original))) {
        messages += "The stylesheet uses an element that XSLT 1.0 does not define.";
        return nullptr;
    }
    xmlDocPtr copy = xmlCopyDoc(original, 1);
    if (copy == nullptr) {
        return nullptr;
    }
    // Both scopes must be alive during xsltParseStylesheetDoc, because includes and imports are
    // loaded and compile errors reported within that call.
    xmlsupport::ScopedMessageCollector collector(messages);
    xmlsupport::ScopedStylesheetImports imports(allowsDocumentFunction(stylesheet));
    xsltStylesheetPtr compiled = xsltParseStylesheetDoc(copy);
    if (compiled == nullptr) {
        // Without a stylesheet nothing has taken the copy over, so it is freed here.
        xmlFreeDoc(copy);
        return nullptr;
    }
    // libxslt can hand back a stylesheet although it counted errors in it; such a one is not run.
    // Freeing it also frees the copied tree, so there is no xmlFreeDoc here.
    if (compiled->errors != 0) {
        xsltFreeStylesheet(compiled);
        return nullptr;
    }
    return compiled;
}

// Called by libxslt during a run; `context` is the `messages` string that run() registered. The
// text of xsl:message arrives here along with the errors.
void collectTransformMessage(void* context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    xmlsupport::appendMessage(*static_cast<std::string*>(context), format, arguments);
    va_end(arguments);
}

// Refuses every writing and network access of a stylesheet; reading local files
// (document()) only when the stylesheet document allowed it.
class SecurityPrefs {
public:
    SecurityPrefs(xsltTransformContextPtr context, bool allowRead) : prefs_(xsltNewSecurityPrefs()) {
        if (prefs_ == nullptr) {
            throw std::bad_alloc();
        }
        xsltSetSecurityPrefs(prefs_, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs_, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs_, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs_, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(prefs_, XSLT_SECPREF_READ_FILE,
                             allowRead ? xsltSecurityAllow : xsltSecurityForbid);
        // The context only points to the preferences and does not free them, so this object has to
        // live until the transformation has ended.
        xsltSetCtxtSecurityPrefs(prefs_, context);
    }
    ~SecurityPrefs() { xsltFreeSecurityPrefs(prefs_); }

private:
    xsltSecurityPrefsPtr prefs_;
};

struct TransformContext {
    explicit TransformContext(xsltTransformContextPtr context) : context(context) {}
    ~TransformContext() { xsltFreeTransformContext(context); }
    xsltTransformContextPtr context;
};

struct ResultDocument {
    ~ResultDocument() {
        if (document != nullptr) {
            xmlFreeDoc(document);
        }
    }
    xmlDocPtr document = nullptr;
};

// Runs a compiled stylesheet over a document and writes the result. Parameters
// go in as text (never evaluated as XPath); of several with one name the last counts.
bool run(xsltStylesheetPtr compiled, bool allowDocumentFunction, const DOM::Node& source,
         const std::vector<XSLTransform::Parameter>& parameters, OutputStream& stream) {
    if (!source.isDocument()) {
        fail(platform::E_POINTER, {});
    }
    xmlDocPtr input = source.getDocumentData()->getDocument();
    TransformContext transform(xsltNewTransformContext(compiled, input));
    if (transform.context == nullptr) {
        fail(platform::E_OUTOFMEMORY, "The transformation cannot be prepared.");
    }
    std::string messages;
    // Set before the parameters are handed over, so that a refused parameter also leaves its
    // reason in `messages`.
    xsltSetTransformErrorFunc(transform.context, &messages, collectTransformMessage);
    // These limits bind what the stylesheet does while it runs. The result itself is written below
    // through a callback and is not subject to them.
    SecurityPrefs security(transform.context, allowDocumentFunction);

    // A parameter is skipped when a later one has the same name and namespace. With a=1, b=2, a=3
    // the first is dropped, and b=2 and a=3 are passed. Equal names in different namespaces are
    // different parameters.
    for (size_t i = 0; i < parameters.size(); ++i) {
        bool replacedLater = false;
        for (size_t j = i + 1; j < parameters.size(); ++j) {
            replacedLater = replacedLater || (parameters[j].name == parameters[i].name &&
                                              parameters[j].namespaceURI == parameters[i].namespaceURI);
        }
        if (replacedLater) {
            continue;
        }
        std::string name = toUTF8(parameters[i].name);
        if (!parameters[i].namespaceURI.empty()) {
            // libxslt takes a qualified parameter name as "{namespace}name"; without a namespace
            // the name goes in bare.
            name = "{" + toUTF8(parameters[i].namespaceURI) + "}" + name;
        }
        const std::string value = toUTF8(parameters[i].value);
        // This call takes the value as a literal string, so quotes in it need no escaping and a
        // value such as "1+1" stays those three characters.
        if (xsltQuoteOneUserParam(transform.context, reinterpret_cast<const xmlChar*>(name.c_str()),
                                  reinterpret_cast<const xmlChar*>(value.c_str())) != 0) {
            fail(platform::E_FAIL, messages);
        }
    }

    ResultDocument result;
    result.document = xsltApplyStylesheetUser(compiled, input, nullptr, nullptr, nullptr, transform.context);
    // libxslt may return a partial document for a run that failed or was stopped, hence the look
    // at the state too. Nothing has gone to the stream yet, so a failure up to here leaves it
    // untouched.
    if (result.document == nullptr || transform.context->state != XSLT_STATE_OK) {
        // A stylesheet that stopped itself (xsl:message terminate) ends here too.
        fail(platform::E_FAIL, messages.empty() ? std::string("The transformation failed.") : messages);
    }

    const xmlChar* encoding = nullptr;
    // Looks for the output encoding through the stylesheet and its imports, so an encoding
    // declared only in an imported stylesheet is found. Without one the encoder stays null and the
    // bytes go out as UTF-8.
    XSLT_GET_IMPORT_PTR(encoding, compiled, encoding)
    xmlCharEncodingHandlerPtr encoder =
        encoding != nullptr ? xmlFindCharEncodingHandler(reinterpret_cast<const char*>(encoding)) : nullptr;
    // Must outlive the output buffer, which hands it to the write callback up to and including the
    // close.
    COMStreamToOutputStreamAdaptor adaptor(&stream);
    xmlOutputBufferPtr output =
        xmlOutputBufferCreateIO(COMStreamToOutputStreamAdaptor::writeCallback, nullptr, &adaptor, encoder);
    if (output == nullptr) {
        fail(platform::E_OUTOFMEMORY, "The result cannot be written.");
    }
    const int saved = xsltSaveResultTo(output, result.document, compiled);
    // Closing flushes what is still buffered and frees the buffer, so it happens even when saving
    // failed, and its own result counts: a write error may show only here. By then part of the
    // result may already be in the stream.
    const int closed = xmlOutputBufferClose(output);
    if (saved < 0 || closed < 0) {
        fail(platform::E_FAIL, "The result cannot be written.");
    }
    return true;
}

// Any failure inside a transformation leaves it as an XSLTException.
template <class F>
bool guarded(F&& call) {
    try {
        return call();
    } catch (const XSLTException&) {
        throw;
    } catch (const COMException& e) {
        fail(e.errorCode, toUTF8(e.getMessage()));
    } catch (...) {
        XSLTException failure;
        failure.setErrorCode(-1);
        throwException(failure);
    }
}

}  // namespace

XSLTransform::XSLTransform() = default;

XSLTransform::~XSLTransform() = default;

// The libraries are set up before any stylesheet is compiled. A later call puts a new, empty
// template in place, so a stylesheet has to be set again, while the parameters stay. Returns false
// when memory runs out.
bool XSLTransform::create() {
    xmlsupport::initialize();
    stylesheet_ = new (std::nothrow) DOM::XSLTemplate();
    return static_cast<bool>(stylesheet_);
}

bool XSLTransform::setStylesheet(const DOM::Node& stylesheet) {
    if (!stylesheet_) {
        // Thrown outside the try block, so a missing create() reaches the caller as an exception,
        // while the failures below only give false.
        throwCOMException(platform::E_POINTER);
    }
    try {
        if (!stylesheet.isDocument() || !stylesheet.getDocumentData()->isFreeThreaded()) {
            return false;
        }
        std::string messages;
        xsltStylesheetPtr compiled = compile(stylesheet, messages);
        if (compiled == nullptr) {
            // The reasons gathered in `messages` are dropped here; the caller learns only that it
            // failed.
            return false;
        }
        // The old stylesheet is released only once the new one has compiled, so a failed call
        // leaves the previous one usable.
        stylesheet_->reset();
        stylesheet_->compiled = compiled;
        // Read once and stored: changing the property on the document later has no effect until
        // the stylesheet is set again.
        stylesheet_->allowDocumentFunction = allowsDocumentFunction(stylesheet);
        return true;
    } catch (...) {
        return false;
    }
}

void XSLTransform::addParameter(const std::u16string& name, const std::u16string& value,
                                const std::u16string& namespaceURI) {
    // Duplicates are kept here and resolved by run(). The transformation does not clear the list,
    // so parameters apply to later runs too.
    parameters_.push_back(Parameter{name, value, namespaceURI});
}

bool XSLTransform::transform(const DOM::Node& source, OutputStream& stream) {
    // Without create() the answer is false; after create() but without a stylesheet it is an
    // XSLTException.
    if (!stylesheet_) {
        return false;
    }
    return guarded([&] {
        if (stylesheet_->compiled == nullptr) {
            fail(platform::E_FAIL, "No stylesheet has been set.");
        }
        return run(stylesheet_->compiled, stylesheet_->allowDocumentFunction, source, parameters_, stream);
    });
}

namespace DOM {

// An empty source gives false, whereas a source or stylesheet node that is not a document throws
// E_POINTER.
bool transformNode(const Node& source, const Node& stylesheet, OutputStream& stream) {
    if (source.isEmpty()) {
        return false;
    }
    return guarded([&] {
        if (!source.isDocument()) {
            fail(platform::E_POINTER, {});
        }
        if (!stylesheet.isDocument()) {
            fail(platform::E_POINTER, {});
        }
        std::string messages;
        xsltStylesheetPtr compiled = compile(stylesheet, messages);
        if (compiled == nullptr) {
            fail(platform::E_FAIL,
                 messages.empty() ? std::string("The stylesheet cannot be compiled.") : messages);
        }
        // Frees the stylesheet when the lambda is left, also when run() throws.
        struct Owned {
            ~Owned() { xsltFreeStylesheet(compiled); }
            xsltStylesheetPtr compiled;
        } owned{compiled};
        return run(compiled, allowsDocumentFunction(stylesheet), source, {}, stream);
    });
}

}  // namespace DOM
