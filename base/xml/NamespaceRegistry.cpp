/*
 * Keeps one process-wide map of namespace URIs and writes it out as an XML document through the
 * DOM functions. Registrations fill the map beforehand; writing only reads it. COM has to be
 * running on the calling thread before the first DOM call.
 */
#include "base/xml/NamespaceRegistry.h"

#include "base/Exception.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/DOM.h"

namespace {

constexpr char16_t kDocumentNamespace[] = u"http://www.varno.example/xml/2004/namespaces";
constexpr char16_t kComment[] = u"For more information please see http://www.varno.example";

}  // namespace

NamespaceRegistry& getNamespaceRegistry() {
    // Never deleted, so code running during static destruction at exit can still use it.
    static NamespaceRegistry* registry = new NamespaceRegistry();
    return *registry;
}

void registerNamespace(NamespaceRegistry& registry, const std::u16string& uri, int32_t number) {
    registry.try_emplace(uri, NamespaceEntry{uri, number});
}

bool writeNamespacesDocument(const NamespaceRegistry& registry, const std::u16string& path) {
    // The scope ends only a start-up it made, so a thread running COM in the
    // other mode keeps its own.
    ComInitializer com;
    if (!com.isInitialized()) {
        return false;
    }
    bool saved = false;
    try {
        // Lives inside the try block, so the nodes are released before com ends its scope.
        DOM::Node document;
        if (DOM::createDocument(document)) {
            // Document order is append order: the declaration has to come first, and the
            // stylesheet instruction before the root.
            DOM::appendProcessingInstruction(
                document,
                DOM::createProcessingInstruction(document, u"xml", u"version='1.0' encoding='utf-8'"));
            DOM::appendProcessingInstruction(
                document, DOM::createProcessingInstruction(document, u"xml-stylesheet",
                                                           u"type='text/xsl' href='namespaces.xsl'"));
            DOM::Node root = DOM::createElement(document, u"namespaces", kDocumentNamespace);
            DOM::appendRootElement(document, root);
            DOM::appendComment(root, DOM::createComment(document, kComment));
            // The map's order makes the output independent of the order of registration.
            for (const auto& [uri, entry] : registry) {
                DOM::Node element = DOM::createElement(document, u"namespace", kDocumentNamespace);
                DOM::setAttribute(element, u"namespace", entry.uri);
                DOM::appendElement(root, element);
            }
            saved = DOM::saveDocument(document, path);
        }
    } catch (const Exception&) {
        saved = false;
    } catch (const std::exception&) {
        saved = false;
    }
    return saved;
}
