/*
 * Walks the tool elements of a SAX stream with a state and a depth counter, filling one record at
 * a time for a derived reader to collect. A start tag moves the state inward when its name and
 * depth fit; an unexpected element leaves the state alone, and its end tag is told apart by depth.
 * Attribute values are stored at the start tag, texts and holder sections at the end tag. What
 * lies outside the tools goes to the derived reader's hooks, which call startTool on meeting a
 * tool.
 */
#include "qor/tools/ToolContentHandler.h"

#include <utility>

#include "base/CodePage.h"
#include "qor/tools/AttributeHelpers.h"
#include "qor/tools/ToolWords.h"

ToolContentHandler::ToolContentHandler(const std::u16string& namespaceURI, const char16_t* rootName,
                                       int32_t toolDepth)
    : namespace_(namespaceURI), rootName_(rootName), toolDepth_(toolDepth) {}

ToolContentHandler::~ToolContentHandler() = default;

bool ToolContentHandler::startElement(const std::u16string& namespaceURI, const std::u16string& localName,
                                      const std::u16string&, const SAXAttributes& attributes) {
    // Counted before the namespace test because endElement also counts foreign elements down;
    // skipping them here would shift the later depths.
    ++depth_;
    // A start tag drops the text collected so far: a description holding ab, an inner element with
    // c, and then d is stored as cd.
    text_.clear();
    if (namespaceURI != namespace_) {
        return true;
    }
    bool accepted = true;
    if (state_ == OUTSIDE) {
        // With another root the state stays OUTSIDE, and the first end tag then stops the parse.
        if (depth_ == 1 && localName == rootName_) {
            version_ = getAttribute(attributes, u"version").valueOr(u"");
            state_ = IN_ROOT;
        }
    } else if (state_ == IN_ROOT || state_ == IN_CONTAINER) {
        accepted = startOuterElement(localName, attributes);
    } else {
        accepted = startToolChild(localName, attributes);
    }
    return accepted;
}

bool ToolContentHandler::startTool(const SAXAttributes& attributes) {
    state_ = IN_TOOL;
    // A fresh record keeps values of the previous tool, such as a holder this one lacks, from
    // carrying over.
    currentTool_ = ToolSpecification();
    const Validified<std::u16string> type = getAttribute(attributes, u"type");
    const Validified<int> code = type.isValid() ? parseToolType(toNarrow(*type)) : Validified<int>();
    const Validified<int> unit = parseUnit(getAttribute(attributes, u"unit"));
    if (!code.isValid() || !unit.isValid()) {
        return false;
    }
    currentTool_.type = *code;
    currentTool_.unit = *unit;
    return true;
}

bool ToolContentHandler::startToolChild(const std::u16string& localName, const SAXAttributes& attributes) {
    ToolSpecification& tool = currentTool_;
    if (state_ == IN_HOLDER) {
        // Sections count directly below the holder: with tools at depth 2, the holder is at 3 and
        // its sections at 4.
        if (depth_ == toolDepth_ + 2 && localName == u"section") {
            ToolGeometry::Section section;
            section.length = parseDoubleOr(getAttribute(attributes, u"length"), 0);
            section.diameter = parseDoubleOr(getAttribute(attributes, u"diameter"), 0);
            sections_.push_back(section);
            state_ = IN_SECTION;
        }
        return true;
    }
    // While a recognised child is open the state is not IN_TOOL, so elements nested in it are
    // ignored; the depth test does the same for those nested in an unrecognised child.
    if (state_ != IN_TOOL || depth_ != toolDepth_ + 1) {
        return true;
    }
    if (localName == u"description") {
        state_ = IN_DESCRIPTION;
    } else if (localName == u"manufacturer") {
        state_ = IN_MANUFACTURER;
    } else if (localName == u"product-id") {
        state_ = IN_PRODUCT_ID;
    } else if (localName == u"nc") {
        state_ = IN_NC;
        tool.number = parseUnsignedOr(getAttribute(attributes, u"number"), 1);
        tool.diameterOffset =
            static_cast<int32_t>(parseUnsignedOr(getAttribute(attributes, u"diameter-offset"), 0));
        tool.lengthOffset =
            static_cast<int32_t>(parseUnsignedOr(getAttribute(attributes, u"length-offset"), 0));
    } else if (localName == u"coolant") {
        state_ = IN_COOLANT;
        const Validified<uint32_t> mode = parseCoolant(getAttribute(attributes, u"mode"), COOLANT_DISABLED);
        if (!mode.isValid()) {
            return false;
        }
        tool.coolant = *mode;
    } else if (localName == u"material") {
        state_ = IN_MATERIAL;
        const Validified<uint32_t> name =
            parseMaterial(getAttribute(attributes, u"name"), MATERIAL_UNSPECIFIED);
        if (!name.isValid()) {
            return false;
        }
        tool.material = *name;
    } else if (localName == u"body") {
        // Sizes that are absent or malformed become 0. The flute length must be stored before
        // capabilities is met if it is to serve there as the default axial step.
        state_ = IN_BODY;
        const auto real = [&attributes](const char16_t* name) {
            return parseDoubleOr(getAttribute(attributes, name), 0);
        };
        tool.diameter = real(u"diameter");
        tool.cornerRadius = real(u"corner-radius");
        tool.taperAngle = real(u"taper-angle");
        tool.fluteLength = real(u"flute-length");
        tool.shoulderLength = real(u"shoulder-length");
        tool.shaftDiameter = real(u"shaft-diameter");
        tool.bodyLength = real(u"body-length");
        tool.numberOfFlutes = parseUnsignedOr(getAttribute(attributes, u"number-of-flutes"), 1);
    } else if (localName == u"holder") {
        state_ = IN_HOLDER;
        // The list is a member that outlives the holder; without clearing, a holder would begin
        // with the sections of the one before.
        sections_.clear();
    } else if (localName == u"motion") {
        state_ = IN_MOTION;
        const Validified<bool> clockwise = parseBoolean(getAttribute(attributes, u"clockwise"), true);
        const Validified<double> cutting =
            parseAttributeDouble(getAttribute(attributes, u"cutting-feedrate"));
        const Validified<double> plunge = parseAttributeDouble(getAttribute(attributes, u"plunge-feedrate"));
        const Validified<double> retraction =
            parseAttributeDouble(getAttribute(attributes, u"retraction-feedrate"));
        // The three feedrates are required, as parseAttributeDouble has no fallback, while an
        // absent clockwise counts as yes and a missing spindle-rpm becomes 0.
        if (!clockwise.isValid() || !cutting.isValid() || !plunge.isValid() || !retraction.isValid()) {
            return false;
        }
        tool.spindleSpeed = parseDoubleOr(getAttribute(attributes, u"spindle-rpm"), 0);
        tool.clockwise = *clockwise;
        tool.cuttingFeedrate = *cutting;
        tool.plungeFeedrate = *plunge;
        tool.retractionFeedrate = *retraction;
    } else if (localName == u"capabilities") {
        state_ = IN_CAPABILITIES;
        const Validified<bool> finishing = parseBoolean(getAttribute(attributes, u"finishing"), false);
        const Validified<bool> roughing = parseBoolean(getAttribute(attributes, u"roughing"), false);
        if (!finishing.isValid() || !roughing.isValid()) {
            return false;
        }
        // Bit 0 is finishing and bit 1 roughing: finishing alone gives 1, roughing alone 2, both
        // 3. The higher bits keep their value.
        tool.capabilities = (tool.capabilities & ~3U) | (*finishing ? 1U : 0U) | (*roughing ? 2U : 0U);
        tool.minimumDiameter = parseDoubleOr(getAttribute(attributes, u"minimum-diameter"), 0);
        tool.maximumRadialStep = parseDoubleOr(getAttribute(attributes, u"maximum-radial-step"), 100.0);
        // Without its own value the step is the flute length read so far.
        tool.maximumAxialStep =
            parseDoubleOr(getAttribute(attributes, u"maximum-axial-step"), tool.fluteLength);
    }
    return true;
}

bool ToolContentHandler::endElement(const std::u16string&, const std::u16string&, const std::u16string&) {
    switch (state_) {
        case OUTSIDE:
            return false;
        case IN_ROOT:
            if (depth_ == 1) {
                state_ = OUTSIDE;
            }
            break;
        case IN_CONTAINER:
            if (depth_ == 2) {
                endContainer();
                state_ = IN_ROOT;
            }
            break;
        case IN_TOOL:
            // The end tag of an unrecognised child arrives in this state too, one level deeper,
            // and must not close the tool.
            if (depth_ == toolDepth_) {
                endTool();
                state_ = toolDepth_ == 2 ? IN_ROOT : IN_CONTAINER;
            }
            break;
        default:
            endToolChild();
            break;
    }
    // Lowered last, so the tests above see the same depth as the element's start tag did.
    --depth_;
    return true;
}

void ToolContentHandler::endToolChild() {
    if (state_ == IN_SECTION) {
        if (depth_ == toolDepth_ + 2) {
            state_ = IN_HOLDER;
        }
        return;
    }
    // Ends of elements nested in a child are passed over; with tools at depth 2, a child closes at
    // 3.
    if (depth_ != toolDepth_ + 1) {
        return;
    }
    switch (state_) {
        case IN_DESCRIPTION:
            currentTool_.description = text_;
            break;
        case IN_MANUFACTURER:
            currentTool_.manufacturer = text_;
            break;
        case IN_PRODUCT_ID:
            currentTool_.productId = text_;
            break;
        case IN_HOLDER:
            currentTool_.holderSections = sections_;
            break;
        default:
            break;
    }
    state_ = IN_TOOL;
}

bool ToolContentHandler::characters(const std::u16string& text) {
    // A SAX parser may deliver one text in several pieces, so they are joined until the next start
    // tag.
    text_ += text;
    return true;
}
