#include "qor/tools/ToolTableContentHandler.h"

#include <utility>

#include "base/TextConversion.h"
#include "qor/tools/ToolTable.h"

ToolTableContentHandler::ToolTableContentHandler()
    : ToolContentHandler(toolTableNamespace(), u"tool-table", 3) {}

ToolTableContentHandler::~ToolTableContentHandler() = default;

bool ToolTableContentHandler::startOuterElement(const std::u16string& localName,
                                                const SAXAttributes& attributes) {
    if (state_ == IN_ROOT && depth_ == 2 && localName == u"entry") {
        state_ = IN_CONTAINER;
        toolRead_ = false;
        const Validified<uint32_t> id = parseValidifiedInteger(getAttribute(attributes, u"id"));
        if (!id.isValid()) {
            return false;
        }
        entryId_ = *id;
    } else if (state_ == IN_CONTAINER && depth_ == 3 && localName == u"tool") {
        return startTool(attributes);
    }
    return true;
}

void ToolTableContentHandler::endTool() { toolRead_ = true; }

void ToolTableContentHandler::endContainer() {
    // Only a tool read inside this entry is stored: an empty entry must not
    // repeat the tool of the entry before it under a second identifier.
    if (toolRead_) {
        entries_[entryId_] = std::move(currentTool_);
    }
}
