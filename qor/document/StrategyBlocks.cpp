/*
 * Builds the tables of rows that describe how strategy parameters map to XML attributes, and
 * handles the children of the rest-material element. A row ties an element and attribute to a
 * parameter and says when it is written and what happens if it is absent. The block functions
 * return rows by value, to be joined and adjusted into a section's list, while the rest-material
 * tables are built once and shared by its writer and reader.
 */
#include "qor/document/StrategyBlocks.h"

#include "base/TextConversion.h"
#include "base/system/FileUrl.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXContentHandler.h"
#include "qor/document/EnumerationTexts.h"
#include "qor/parameters/Parameters.h"

namespace {

using enum ParameterID;
using R = SectionRow;

// The strategy is a template argument, which leaves the set and the id as the only run-time
// arguments and lets the row store the function without carrying the strategy along.
template <Strategy::Type S>
std::u16string directionWord(const Parameters& set, ParameterID id) {
    return millingDirectionName(S, set.get<int>(id));
}

template <Strategy::Type S>
Validified<int> parseDirection(const Validified<std::u16string>& text, int fallback) {
    return parseMillingDirection(S, text, fallback);
}

template <Strategy::Type S>
SectionRow directionRowOf(ParameterID id, const char16_t* element) {
    SectionRow row{element, u"value", ValueForm::ENUMERATION, id, id};
    row.absent = R::STOPS;
    row.wordOf = directionWord<S>;
    row.parseWord = parseDirection<S>;
    return row;
}

// A list of one row, so that joinRows can place it directly behind the horizontal row. That order
// matters: when `vertical` is absent it takes over the horizontal value. A stock-to-leave with
// value 0.3 and no vertical attribute gives 0.3 for both.
SectionRows verticalRows(const char16_t* element, SectionRow::Written written, ParameterID vertical,
                         ParameterID presence) {
    SectionRow row = realRow(element, u"vertical", vertical, 0);
    row.written = written;
    row.flag = presence;
    row.absent = R::PREVIOUS_VALUE_OR_UNPARSABLE;
    return {row};
}

// Built on first use and shared afterwards. All rows of this list, and of the two below, must name
// the same element and the list must not be empty, because readRestMaterialChild picks a list by
// the element of its first row.
const SectionRows& operationRows() {
    static const SectionRows rows = {
        countRow(u"operation", u"id", REST_MATERIAL_OPERATION_ID, 0),
        yesNoRow(u"operation", u"union", REST_MATERIAL_OPERATION_UNION, true),
        yesNoRow(u"operation", u"previous", REST_MATERIAL_OPERATION_PREVIOUS, false),
        yesNoRow(u"operation", u"group", REST_MATERIAL_OPERATION_GROUP, false),
    };
    return rows;
}

// The stock to leave is accepted when a document has it but is not written, so a written `tool`
// element carries the cutter diameter and the corner radius.
const SectionRows& toolRows() {
    static const SectionRows rows = {
        realRow(u"tool", u"cutter-diameter", REST_MATERIAL_TOOL_CUTTER_DIAMETER, 15),
        realRow(u"tool", u"corner-radius", REST_MATERIAL_TOOL_CORNER_RADIUS, 7.5),
        readOnly(realRow(u"tool", u"stock-to-leave", REST_MATERIAL_TOOL_STOCK_TO_LEAVE, 0.5)),
    };
    return rows;
}

// Used for reading only. writeRestMaterialChildren writes this element by hand, since its value
// depends on the mode; an attribute renamed here has to be renamed there too.
const SectionRows& adjustmentRows() {
    static const SectionRows rows = {
        wordRow(u"adjustment", u"mode", REST_MATERIAL_ADJUSTMENT_MODE, kRestMaterialAdjustmentTexts,
                REST_ADJUSTMENT_IGNORE),
        realRow(u"adjustment", u"value", REST_MATERIAL_ADJUSTMENT_VALUE, 0.5),
    };
    return rows;
}

DOM::Node appendChild(const DOM::Node& document, const std::u16string& namespaceURI, const DOM::Node& parent,
                      const std::u16string& name) {
    DOM::Node element = DOM::createElement(document, name, namespaceURI);
    DOM::appendElement(parent, element);
    return element;
}

// Reading decodes escapes, and a reader cuts the path at a '#'.
std::u16string modelUrl(const std::u16string& path) { return pathToFileUrl(path, true); }

}  // namespace

// Keeps the order of the groups and of the rows within them, which is the order of writing. Rows
// that occur twice are not merged.
SectionRows joinRows(std::initializer_list<SectionRows> groups) {
    SectionRows rows;
    for (const SectionRows& group : groups) {
        rows.insert(rows.end(), group.begin(), group.end());
    }
    return rows;
}

SectionRows readOnlyRows(SectionRows rows) {
    for (SectionRow& row : rows) {
        row.written = R::NEVER;
    }
    return rows;
}

// Turns the run-time strategy into the matching template instance. A strategy without a case of
// its own gets the direction words of Strategy::NONE, so one with its own table needs a case here.
SectionRow directionRow(Strategy::Type strategy, ParameterID id, const char16_t* element) {
    switch (strategy) {
        case Strategy::CONTOUR:
            return directionRowOf<Strategy::CONTOUR>(id, element);
        case Strategy::POCKET:
            return directionRowOf<Strategy::POCKET>(id, element);
        case Strategy::HORIZONTAL_CLEARING:
            return directionRowOf<Strategy::HORIZONTAL_CLEARING>(id, element);
        case Strategy::SCALLOP:
            return directionRowOf<Strategy::SCALLOP>(id, element);
        case Strategy::PENCIL:
            return directionRowOf<Strategy::PENCIL>(id, element);
        case Strategy::PARALLEL:
            return directionRowOf<Strategy::PARALLEL>(id, element);
        case Strategy::RADIAL:
            return directionRowOf<Strategy::RADIAL>(id, element);
        case Strategy::ADAPTIVE_CLEARING:
            return directionRowOf<Strategy::ADAPTIVE_CLEARING>(id, element);
        case Strategy::FACING:
            return directionRowOf<Strategy::FACING>(id, element);
        case Strategy::PROJECT:
            return directionRowOf<Strategy::PROJECT>(id, element);
        case Strategy::HYBRID:
            return directionRowOf<Strategy::HYBRID>(id, element);
        default:
            return directionRowOf<Strategy::NONE>(id, element);
    }
}

SectionRow readOnly(SectionRow row) {
    row.written = R::NEVER;
    return row;
}

SectionRow required(SectionRow row) {
    row.absent = R::STOPS;
    return row;
}

// Changes the reading side alone; the row is still written from the parameter it was built with.
SectionRow readInto(SectionRow row, ParameterID readId) {
    row.readId = readId;
    return row;
}

SectionRows toleranceBlock(double fallback) { return {realValue(u"tolerance", TOLERANCE, fallback)}; }

// Two rows for one element: `value` holds the horizontal stock and `vertical` the optional
// vertical one. The fallback belongs to the horizontal row.
SectionRows stockToLeaveBlock(double fallback, SectionRow::Written verticalWritten) {
    return joinRows({{realValue(u"stock-to-leave", HORIZONTAL_STOCK_TO_LEAVE, fallback)},
                     verticalRows(u"stock-to-leave", verticalWritten, VERTICAL_STOCK_TO_LEAVE,
                                  VERTICAL_STOCK_TO_LEAVE_ENABLED)});
}

// Built like stockToLeaveBlock, but over the separate set of check parameters.
SectionRows stockToLeaveCheckBlock(double fallback, SectionRow::Written verticalWritten) {
    return joinRows({{realValue(u"stock-to-leave-check", HORIZONTAL_STOCK_TO_LEAVE_CHECK, fallback)},
                     verticalRows(u"stock-to-leave-check", verticalWritten, VERTICAL_STOCK_TO_LEAVE_CHECK,
                                  VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED)});
}

SectionRows depthLimitBlock() {
    return {
        wordRow(u"depth-limit", u"mode", DEPTH_LIMIT_MODE, kDepthLimitModeTexts, DEPTH_LIMIT_NO),
        realRow(u"depth-limit", u"minimum", DEPTH_LIMIT_MINIMUM, 0),
        realRow(u"depth-limit", u"maximum", DEPTH_LIMIT_MAXIMUM, 0),
    };
}

SectionRows toolContactConditionsBlock() {
    return {
        yesNoRow(u"tool-contact-conditions", u"contact-only", TOOL_CONTACT_CONDITIONS_CONTACT_ONLY, true),
        realRow(u"tool-contact-conditions", u"slope-from", TOOL_CONTACT_CONDITIONS_SLOPE_FROM, 0),
        realRow(u"tool-contact-conditions", u"slope-to", TOOL_CONTACT_CONDITIONS_SLOPE_TO, 90),
    };
}

// The block must stay a single row: writeStrategySection splits a section's rows right behind the
// first rest-material row and puts the children in at that point.
SectionRows restMaterialBlock() {
    return {wordRow(u"rest-material", u"source", REST_MATERIAL_SOURCE, kRestMaterialSourceTexts,
                    REST_SOURCE_NONE)};
}

void writeRestMaterialChildren(const DOM::Node& document, const Parameters& set,
                               const std::u16string& namespaceURI, const DOM::Node& restMaterial) {
    // An id of 0 means that no operation is named. The whole element is then left out, along with
    // its union, previous and group flags.
    if (set.get<int>(REST_MATERIAL_OPERATION_ID) != 0) {
        writeSectionRows(document, set, namespaceURI, restMaterial, operationRows());
    }
    const std::u16string path = set.get<std::u16string>(REST_MATERIAL_MODEL_URL);
    if (!path.empty()) {
        DOM::setAttribute(appendChild(document, namespaceURI, restMaterial, u"model"), u"url",
                          modelUrl(path));
    }
    writeSectionRows(document, set, namespaceURI, restMaterial, toolRows());
    // The value only counts for the modes that take it.
    const int32_t mode = set.get<int>(REST_MATERIAL_ADJUSTMENT_MODE);
    const DOM::Node adjustment = appendChild(document, namespaceURI, restMaterial, u"adjustment");
    DOM::setAttribute(adjustment, u"mode", kRestMaterialAdjustmentTexts.name(mode));
    // For any other mode zero is written in place of the stored value. A set with 0.3 under such a
    // mode therefore gives a document with zero, and the 0.3 does not survive a round trip.
    const bool valued = mode == REST_ADJUSTMENT_IGNORE || mode == REST_ADJUSTMENT_MACHINE;
    DOM::setAttribute(adjustment, u"value",
                      toText(valued ? set.get<double>(REST_MATERIAL_ADJUSTMENT_VALUE) : 0.0));
}

bool readRestMaterialChild(Parameters& set, const std::u16string& localName,
                           const SAXAttributes& attributes) {
    // Handled apart from the tables because the URL has to be turned into a path.
    if (localName == u"model") {
        const Validified<std::u16string> url = SAXContentHandler::getAttribute(attributes, u"url");
        // A missing attribute, a URL that is not a file URL and one that cannot be converted all
        // end as an invalid path. Each makes the function return false, and the stored model path
        // is left as it was.
        const Validified<std::u16string> path =
            url.isValid() && isFileUrl(*url) ? fileUrlToPath(*url) : Validified<std::u16string>();
        if (!path.isValid()) {
            return false;
        }
        set.set<std::u16string>(REST_MATERIAL_MODEL_URL, *path);
        return true;
    }
    // The first list whose element matches decides the result, including a false from its rows.
    for (const SectionRows* rows : {&operationRows(), &toolRows(), &adjustmentRows()}) {
        if (localName == rows->front().element) {
            return readSectionRows(set, localName, attributes, *rows);
        }
    }
    // An element that none of the lists knows is skipped without an error.
    return true;
}
