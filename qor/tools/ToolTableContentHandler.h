#pragma once
// Reads a tool-table document: a root "tool-table" holding "entry" elements,
// each with an unsigned decimal "id" and one "tool". An entry without a valid
// "id" stops the parse. An entry without a tool stores nothing.

#include <cstdint>
#include <map>

#include "qor/tools/ToolContentHandler.h"

class ToolTableContentHandler final : public ToolContentHandler {
public:
    ToolTableContentHandler();
    ~ToolTableContentHandler() override;

    // The tools read, by entry identifier; a later entry replaces an earlier one of the same id.
    std::map<uint32_t, ToolSpecification>& getEntries() { return entries_; }

private:
    bool startOuterElement(const std::u16string& localName, const SAXAttributes& attributes) override;
    void endContainer() override;
    void endTool() override;

    uint32_t entryId_ = 0;
    bool toolRead_ = false;
    std::map<uint32_t, ToolSpecification> entries_;
};
