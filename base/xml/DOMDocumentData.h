#pragma once
// The state behind every DOM::Node of one document: the libxml2 tree, the nodes
// created for it that are not (yet) in the tree, its declaration and properties.
// Nodes created but never appended are freed with the document.

#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

#include "base/ReferenceCountable.h"
#include "base/xml/DOM.h"

namespace DOM {

class DocumentData : public ReferenceCountable {
public:
    explicit DocumentData(bool freeThreaded);
    ~DocumentData() override;
    DocumentData(const DocumentData&) = delete;
    DocumentData& operator=(const DocumentData&) = delete;

    xmlDocPtr getDocument() const { return document_; }
    // Takes over a freshly parsed tree; the previous one stays alive for nodes
    // still referring to it.
    void replaceDocument(xmlDocPtr document);
    void track(xmlNodePtr node) { created_.push_back(node); }

    bool isFreeThreaded() const { return freeThreaded_; }
    bool async = true;
    bool resolveExternals = true;
    std::map<std::u16string, bool> properties;
    // Data of the "xml" processing instruction, the document's declaration; empty for none.
    std::string declaration;
    bool hasDeclaration = false;

private:
    xmlDocPtr document_ = nullptr;
    std::vector<xmlDocPtr> retired_;
    std::vector<xmlNodePtr> created_;
    bool freeThreaded_;
};

// Writes a document through a libxml2 write callback. Formatted output is
// indented UTF-8; plain output is the tree as it stands in the encoding the
// declaration names. False when anything failed.
bool writeDocument(const DocumentData& data, xmlOutputWriteCallback write, void* context, bool formatted);

}  // namespace DOM
