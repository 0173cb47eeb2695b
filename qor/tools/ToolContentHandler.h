#pragma once
// What the tool table and tool library readers share: the walk through one
// "tool" element, the root element and the character data. Both documents keep
// every element in one namespace; elements of any other namespace are skipped
// with all their content, though they count in the depth. Character data is
// collected since the last start tag, whatever its element.
//
// A reader answers false from a hook to stop the parse when a tool's values
// are refused: no recognised "type" or "unit", an unknown coolant mode or
// material, invalid motion or capabilities values, or any end tag outside the
// root (a document whose root is not the expected one).

#include <cstdint>
#include <string>
#include <vector>

#include "base/xml/SAXContentHandler.h"
#include "qor/tools/ToolSpecification.h"

class ToolContentHandler : public SAXContentHandler {
public:
    enum State : int32_t {
        OUTSIDE = 0,
        IN_ROOT = 1,
        IN_CONTAINER = 2,  // an entry of a table, the meta text of a library
        IN_TOOL = 3,
        IN_DESCRIPTION = 4,
        IN_MANUFACTURER = 5,
        IN_PRODUCT_ID = 6,
        IN_NC = 7,
        IN_COOLANT = 8,
        IN_MATERIAL = 9,
        IN_BODY = 10,
        IN_HOLDER = 11,
        IN_SECTION = 12,
        IN_MOTION = 13,
        IN_CAPABILITIES = 14,
    };

    bool startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                      const std::u16string& qName, const SAXAttributes& attributes) override;
    bool endElement(const std::u16string& namespaceURI, const std::u16string& localName,
                    const std::u16string& qName) override;
    bool characters(const std::u16string& text) override;

    // The root's "version" attribute, empty when absent.
    const std::u16string& getVersion() const { return version_; }

protected:
    // `toolDepth` is the depth of the "tool" elements.
    ToolContentHandler(const std::u16string& namespaceURI, const char16_t* rootName, int32_t toolDepth);
    ~ToolContentHandler() override;

    // A start tag of the namespace in state IN_ROOT or IN_CONTAINER; false stops the parse.
    virtual bool startOuterElement(const std::u16string& localName, const SAXAttributes& attributes) = 0;
    // The end of the element that opened IN_CONTAINER.
    virtual void endContainer() = 0;
    // The end of a "tool": currentTool_ is complete (and may be moved from).
    virtual void endTool() = 0;

    // Starts a tool: a default record with the element's type and unit; false
    // when either is missing or not recognised.
    bool startTool(const SAXAttributes& attributes);

    int32_t state_ = OUTSIDE;
    int32_t depth_ = 0;
    std::u16string text_;
    ToolSpecification currentTool_;

private:
    bool startToolChild(const std::u16string& localName, const SAXAttributes& attributes);
    void endToolChild();

    std::u16string namespace_;
    const char16_t* rootName_;
    int32_t toolDepth_;
    std::u16string version_;
    std::vector<ToolGeometry::Section> sections_;
};
