#pragma once
// Reads a tool-library document: a root "tool-library" holding "tool"
// elements and an optional "meta" whose text is kept.

#include <string>
#include <vector>

#include "qor/tools/ToolContentHandler.h"

class ToolLibraryContentHandler final : public ToolContentHandler {
public:
    ToolLibraryContentHandler();
    ~ToolLibraryContentHandler() override;

    // The text of the last "meta" closed.
    std::u16string& getMetaText() { return metaText_; }
    // The tools in document order.
    std::vector<ToolSpecification>& getTools() { return tools_; }

private:
    bool startOuterElement(const std::u16string& localName, const SAXAttributes& attributes) override;
    void endContainer() override;
    void endTool() override;

    std::u16string metaText_;
    std::vector<ToolSpecification> tools_;
};
