/*
 * Collects the tools and the meta text of a library, both found directly below the root.
 */
#include "qor/tools/ToolLibraryContentHandler.h"

#include <utility>

#include "qor/tools/ToolLibrary.h"

ToolLibraryContentHandler::ToolLibraryContentHandler()
    : ToolContentHandler(toolLibraryNamespace(), u"tool-library", 2) {}

ToolLibraryContentHandler::~ToolLibraryContentHandler() = default;

bool ToolLibraryContentHandler::startOuterElement(const std::u16string& localName,
                                                  const SAXAttributes& attributes) {
    // An unrecognised element leaves the state at IN_ROOT, so depth is what keeps a tool nested
    // inside it from being read.
    if (state_ != IN_ROOT || depth_ != 2) {
        return true;
    }
    if (localName == u"meta") {
        state_ = IN_CONTAINER;
    } else if (localName == u"tool") {
        return startTool(attributes);
    }
    return true;
}

void ToolLibraryContentHandler::endContainer() { metaText_ = text_; }

// The record can be moved from because startTool assigns a fresh one before the next tool is
// filled.
void ToolLibraryContentHandler::endTool() { tools_.push_back(std::move(currentTool_)); }
