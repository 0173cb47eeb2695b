/*
 * Holds the row engine that turns tables of SectionRow into XML elements and back, together with
 * the holder and linking tables and the small meta and tool sections. When writing, adjacent rows
 * with the same element name are merged into one element with several attributes. When reading,
 * one element's attributes are parsed into a pending list and stored only after all have been
 * accepted, so a rejected element changes nothing. Missing or unparsable values get a fallback,
 * are skipped or stop the read, as the row says. The retraction policy is the exception: it is
 * handed to the handler as text.
 */
#include "qor/document/ParameterSections.h"

#include <array>
#include <cstdint>

#include "base/CodePage.h"
#include "base/TextConversion.h"
#include "base/xml/DOM.h"
#include "base/xml/SAXContentHandler.h"
#include "qor/Product.h"
#include "qor/document/EnumerationTexts.h"
#include "qor/document/ParametersContentHandler.h"
#include "qor/document/ReplacedValues.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

using enum ParameterID;
using R = SectionRow;
using F = ValueForm;

// Here an element has a single attribute. The numbers are fallbacks for an element that is present
// with its value missing or unreadable; an element missing altogether is not looked up, so its
// parameter keeps its value.
const SectionRow kHolderRows[] = {
    emptyWordStops(wordRow(u"collision-holder-mode", u"value", HOLDER_COLLISION_HOLDER_MODE,
                           kHolderCollisionModeTexts, 0)),
    realRow(u"collision-holder-clearance", u"value", HOLDER_COLLISION_HOLDER_CLEARANCE, 0.5),
    realRow(u"collision-shaft-clearance", u"value", HOLDER_COLLISION_SHAFT_CLEARANCE, 0.25),
    realRow(u"collision-init-tilt-angle", u"value", HOLDER_COLLISION_INIT_TILT_ANGLE, 0),
    realRow(u"collision-max-tilt-angle", u"value", HOLDER_COLLISION_MAX_TILT_ANGLE, 60),
    realRow(u"collision-fan-distance", u"value", HOLDER_COLLISION_FAN_DISTANCE, 20),
    realRow(u"collision-max-path-segment-length", u"value", HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH, 1),
    realRow(u"collision-max-axis-change", u"value", HOLDER_COLLISION_MAX_AXIS_CHANGE, 3),
    yesNoRow(u"collision-tilt-4-axis", u"enabled", HOLDER_COLLISION_TILT_4_AXIS_ENABLED, false),
    yesNoRow(u"collision-try-to-maintain-tilt-angle", u"enabled",
             HOLDER_COLLISION_TRY_TO_MAINTAIN_TILT_ANGLE_ENABLED, false),
    yesNoRow(u"collision-ignore-trimmed-paths", u"enabled", HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED,
             false),
    yesNoRow(u"collision-apply-tilt-to-all-passes", u"enabled",
             HOLDER_COLLISION_APPLY_TILT_TO_ALL_PASSES_ENABLED, false),
};

// Contour and swarf loop their contact ramps; the others curve them.
int32_t contactRampFallback(const Parameters& set) {
    // The strategy is looked up before it is fetched, so a set without one gets the curve. The
    // result is right only if the strategy was stored before the linking elements are read.
    if (set.getEntries().count(STRATEGY) == 0) {
        return CONTACT_RAMP_CURVE;
    }
    const Strategy::Type strategy = set.get<Strategy::Type>(STRATEGY);
    return strategy == Strategy::CONTOUR || strategy == Strategy::SWARF ? CONTACT_RAMP_LOOP
                                                                        : CONTACT_RAMP_CURVE;
}

SectionRow contactRampPolicyRow() {
    SectionRow row =
        wordRow(u"contact-ramp-policy", u"value", LINKING_CONTACT_RAMP_POLICY, kContactRampPolicyTexts, 0);
    // Takes precedence over the 0 given to wordRow, which readSectionRows therefore does not use
    // for this row. For a contour strategy the fallback is the loop, for a scallop the curve.
    row.computeFallback = contactRampFallback;
    return row;
}

SectionRow retractionPolicyRow() {
    // Held by the handler and stored when the document ends.
    SectionRow row =
        wordRow(u"retraction-policy", u"policy", LINKING_RETRACTION_POLICY, kRetractionPolicyTexts, 0);
    // The write side keeps its parameter, so the policy is still written from the set. Without a
    // read parameter, readSectionRows would check only that the attribute exists;
    // readLinkingElement takes the element before it gets that far.
    row.readId = NO_PARAMETER;
    row.absent = R::STOPS;
    return row;
}

// Builds two quite different rows of the vertical-leads element. Any attribute other than
// trim-passes yields the lead-out radius row.
SectionRow verticalLeadsRow(const char16_t* attribute) {
    // Wrapping the literal in a view compares the characters; two bare pointers would compare
    // addresses.
    if (attribute == std::u16string_view(u"trim-passes")) {
        SectionRow row = yesNoRow(u"vertical-leads", attribute, LINKING_VERTICAL_LEADS_TRIM_PASSES, false);
        // Replaces the false passed to yesNoRow, so a missing attribute reads as yes.
        row.fallback = 1;
        // An unreadable word skips only this attribute, and the rest of the element is still
        // stored.
        row.invalidStops = false;
        return row;
    }
    SectionRow row = realRow(u"vertical-leads", attribute, LINKING_VERTICAL_LEAD_OUT_RADIUS, 2);
    // Written only while a separate lead-out is enabled. When the attribute is missing, the reader
    // copies the last real of the same element: radius "3" alone gives 3 for both radii. The
    // fallback of 2 applies only when the attribute is present but unparsable. The yes/no row in
    // between does not disturb the copied value.
    row.written = R::WHEN_LEAD_OUT;
    row.absent = R::PREVIOUS_VALUE;
    return row;
}

// Order matters in two ways. Rows of one element must be adjacent, and within vertical-leads the
// radius must come before the lead-out radius that may copy it. The vertical-leads element also
// shares parameters with the single-value radius elements above it, so in a document written from
// this table its values are read later and are the ones that remain. The ramping group is the
// largest with eleven rows, close to the limit of twelve pending entries in readSectionRows.
const SectionRow kLinkingRows[] = {
    yesNoRow(u"clearance-height", u"absolute", LINKING_CLEARANCE_HEIGHT_ABSOLUTE, false),
    realRow(u"clearance-height", u"value", LINKING_CLEARANCE_HEIGHT, 10),
    yesNoRow(u"retract-height", u"absolute", LINKING_RETRACT_HEIGHT_ABSOLUTE, false),
    realRow(u"retract-height", u"value", LINKING_RETRACT_HEIGHT, 5),
    realRow(u"safe-distance", u"value", LINKING_SAFE_DISTANCE, 2),
    retractionPolicyRow(),
    yesNoRow(u"perpendicular-lead-in", u"enabled", LINKING_PERPENDICULAR_LEAD_IN_ENABLED, false),
    yesNoRow(u"perpendicular-lead-out", u"enabled", LINKING_PERPENDICULAR_LEAD_OUT_ENABLED, false),
    realRow(u"horizontal-lead-sweep", u"value", LINKING_HORIZONTAL_LEAD_SWEEP, 90),
    realRow(u"horizontal-lead-out-sweep", u"value", LINKING_HORIZONTAL_LEAD_OUT_SWEEP, 90),
    realRow(u"linear-lead-distance", u"value", LINKING_LINEAR_LEAD_DISTANCE, 2),
    realRow(u"linear-lead-distance-percent", u"value", LINKING_LINEAR_LEAD_DISTANCE_PERCENT, 0),
    realRow(u"linear-lead-out-distance", u"value", LINKING_LINEAR_LEAD_OUT_DISTANCE, 2),
    realRow(u"linear-lead-out-distance-percent", u"value", LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT, 0),
    realRow(u"horizontal-lead-radius", u"value", LINKING_HORIZONTAL_LEAD_RADIUS, 2),
    realRow(u"horizontal-lead-radius-percent", u"value", LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, 25),
    realRow(u"vertical-lead-radius", u"value", LINKING_VERTICAL_LEAD_RADIUS, 2),
    realRow(u"vertical-lead-radius-percent", u"value", LINKING_VERTICAL_LEAD_RADIUS_PERCENT, 25),
    realRow(u"horizontal-lead-out-radius", u"value", LINKING_HORIZONTAL_LEAD_OUT_RADIUS, 2),
    realRow(u"horizontal-lead-out-radius-percent", u"value", LINKING_HORIZONTAL_LEAD_OUT_RADIUS_PERCENT, 25),
    realRow(u"vertical-lead-out-radius", u"value", LINKING_VERTICAL_LEAD_OUT_RADIUS, 2),
    realRow(u"vertical-lead-out-radius-percent", u"value", LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT, 25),
    yesNoRow(u"lead-out", u"enabled", LINKING_LEAD_OUT_ENABLED, false),
    realRow(u"vertical-leads", u"radius", LINKING_VERTICAL_LEAD_RADIUS, 2),
    verticalLeadsRow(u"trim-passes"),
    verticalLeadsRow(u"lead-out-radius"),
    yesNoRow(u"allow-rapid-retract", u"enabled", LINKING_ALLOW_RAPID_RETRACT_ENABLED, false),
    yesNoRow(u"transition-on-surface", u"enabled", LINKING_TRANSITION_ON_SURFACE_ENABLED, false),
    yesNoRow(u"allow-3d-leads", u"enabled", LINKING_ALLOW_3D_LEADS_ENABLED, false),
    yesNoRow(u"minimum-profile-diameter", u"enabled", LINKING_MINIMUM_PROFILE_DIAMETER_ENABLED, false),
    realRow(u"minimum-profile-diameter", u"value", LINKING_MINIMUM_PROFILE_DIAMETER, 0),
    yesNoRow(u"keep-contact-within-distance", u"enabled", LINKING_KEEP_CONTACT_WITHIN_DISTANCE_ENABLED,
             false),
    realRow(u"keep-contact-within-distance", u"value", LINKING_KEEP_CONTACT_WITHIN_DISTANCE, 0),
    realRow(u"lift-height", u"value", LINKING_LIFT_HEIGHT, 0),
    realRow(u"back-feedrate", u"value", LINKING_BACK_FEEDRATE, 1000),
    wordRow(u"containment", u"mode", LINKING_CONTAINMENT_MODE, kContainmentModeTexts, CONTAINMENT_CENTER),
    realRow(u"containment", u"offset", LINKING_CONTAINMENT_OFFSET, 0),
    realRow(u"keep-tool-down", u"value", LINKING_KEEP_TOOL_DOWN, 10),
    realRow(u"maximum-ramp-stepdown", u"value", LINKING_MAXIMUM_RAMP_STEPDOWN, 2),
    realRow(u"ramp-taper-angle", u"value", LINKING_RAMP_TAPER_ANGLE, 0),
    realRow(u"contact-ramp-angle", u"value", LINKING_CONTACT_RAMP_ANGLE, 3),
    contactRampPolicyRow(),
    wordRow(u"ramping", u"style", LINKING_RAMPING_STYLE, kRampStyleTexts, RAMP_HELIX),
    realRow(u"ramping", u"angle", LINKING_RAMPING_ANGLE, 3),
    realRow(u"ramping", u"z-clearance", LINKING_RAMPING_Z_CLEARANCE, 3),
    realRow(u"ramping", u"maximum-helix-diameter", LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER, 10),
    realRow(u"ramping", u"maximum-helix-diameter-percent", LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER_PERCENT,
            100),
    realRow(u"ramping", u"minimum-profile-diameter", LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER, 0),
    realRow(u"ramping", u"minimum-profile-diameter-percent", LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT,
            50),
    realRow(u"ramping", u"maximum-zig-zag-length", LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH, 20),
    realRow(u"ramping", u"maximum-zig-zag-length-percent", LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH_PERCENT,
            200),
    realRow(u"ramping", u"maximum-zig-zag-width", LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH, 5),
    realRow(u"ramping", u"maximum-zig-zag-width-percent", LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH_PERCENT, 50),
    // Read only: older documents carry it; any text is accepted.
    SectionRow{u"direction", u"value", F::TEXT, NO_PARAMETER, NO_PARAMETER, R::NEVER, 0, nullptr, R::STOPS},
};

// Compares text and not pointers, since equal literals need not share an address.
bool sameElement(const SectionRow& a, const SectionRow& b) {
    return std::u16string_view(a.element) == b.element;
}

std::u16string valueText(const Parameters& set, const SectionRow& row) {
    switch (row.form) {
        case F::REAL:
            return toText(set.get<double>(row.writeId));
        case F::YES_NO:
            // A plain flag gives "yes" for true. A negated one gives "no" for true, because true
            // != true is false.
            return set.get<bool>(row.writeId) != row.negated ? u"yes" : u"no";
        case F::REAL_G:
            return toTextG(set.get<double>(row.writeId));
        case F::COUNT:
        case F::INTEGER:
            return toText(set.get<int>(row.writeId));
        case F::TEXT:
            return set.get<std::u16string>(row.writeId);
        case F::ENUMERATION:
            // A row's own word function comes first; the shared enumeration is used only when
            // there is none, so a row needs one of the two.
            return row.wordOf != nullptr ? row.wordOf(set, row.writeId)
                                         : row.enumeration->name(set.get<int>(row.writeId));
        // Point rows have no text of their own here; the reader only checks that their attribute
        // parses.
        case F::POINT:
            break;
    }
    return {};
}

// One parsed attribute waiting to be stored.
struct Pending {
    // The id and form come first because readSectionRows fills these two by position. Of the three
    // value fields, only the one that belongs to the form is used by store.
    ParameterID id = NO_PARAMETER;
    ValueForm form = F::REAL;
    double real = 0;
    int32_t integer = 0;
    bool flag = false;
};

void store(Parameters& set, const Pending& value) {
    switch (value.form) {
        case F::REAL:
        case F::REAL_G:
            set.set<double>(value.id, value.real);
            break;
        case F::YES_NO:
            set.set<bool>(value.id, value.flag);
            break;
        // Counts are kept as unsigned in the set, unlike plain integers and enumeration values, so
        // they need their own case.
        case F::COUNT:
            set.set<unsigned int>(value.id, static_cast<unsigned>(value.integer));
            break;
        case F::INTEGER:
        case F::ENUMERATION:
            set.set<int>(value.id, value.integer);
            break;
        // These forms carry no value in Pending, so nothing can be stored for them.
        case F::TEXT:
        case F::POINT:
            break;
    }
}

// Decides per attribute, not per element. An element disappears from the output only when none of
// its rows is written.
bool isWritten(const Parameters& set, const SectionRow& row) {
    switch (row.written) {
        case R::ALWAYS:
            return true;
        case R::NEVER:
            return false;
        case R::WHEN_LEAD_OUT:
            return set.get<bool>(ParameterID::LINKING_LEAD_OUT_ENABLED);
        case R::WHEN_FLAG:
            // The same flag is set by readSectionRows to tell whether the attribute was there, so
            // an optional attribute stays absent after a round trip.
            return set.get<bool>(row.flag);
    }
    return false;
}

// The element is attached to its parent before it is returned, and callers add attributes and
// children afterwards.
DOM::Node appendElement(const DOM::Node& document, const std::u16string& namespaceURI,
                        const DOM::Node& parent, const std::u16string& name) {
    DOM::Node element = DOM::createElement(document, name, namespaceURI);
    DOM::appendElement(parent, element);
    return element;
}

}  // namespace

// Returns the last element created, or a default node if no row was written. Callers can use it to
// add something to that element.
DOM::Node writeSectionRows(const DOM::Node& document, const Parameters& set,
                           const std::u16string& namespaceURI, const DOM::Node& parent,
                           std::span<const SectionRow> rows) {
    DOM::Node element;
    const SectionRow* elementRow = nullptr;
    for (const SectionRow& row : rows) {
        // Skipped before the element is opened, so a suppressed row neither creates an element nor
        // breaks up a group.
        if (!isWritten(set, row)) {
            continue;
        }
        // The comparison is with the row that opened the current element. Rows A, A, B give two
        // elements, but A, B, A would give three, and the reader would know only the first group
        // of A.
        if (elementRow == nullptr || !sameElement(row, *elementRow)) {
            element = appendElement(document, namespaceURI, parent, row.element);
            elementRow = &row;
        }
        // A row without a parameter still opens its element, just without the attribute.
        if (row.writeId != NO_PARAMETER) {
            DOM::setAttribute(element, row.attribute, valueText(set, row));
        }
    }
    return element;
}

DOM::Node appendSectionElement(const DOM::Node& document, const std::u16string& namespaceURI,
                               const DOM::Node& parent, const std::u16string& name) {
    return appendElement(document, namespaceURI, parent, name);
}

// Ignores the element names in the rows and takes only those written unconditionally; rows that
// depend on a flag are left out. There is no check for a missing parameter, so an unconditional
// row passed here must have one.
void writeRowAttributes(const DOM::Node& element, const Parameters& set, std::span<const SectionRow> rows) {
    for (const SectionRow& row : rows) {
        if (row.written == R::ALWAYS) {
            DOM::setAttribute(element, row.attribute, valueText(set, row));
        }
    }
}

// Works on a single element whose name selects the group of rows. A false return means nothing
// from this element has been stored, although replacements may already have been reported. A name
// without rows leaves the loop unentered and returns true.
bool readSectionRows(Parameters& set, const std::u16string& localName, const SAXAttributes& attributes,
                     std::span<const SectionRow> rows) {
    size_t first = 0;
    while (first < rows.size() && localName != rows[first].element) {
        ++first;
    }
    // Fixed capacity for one element. A row takes one entry, or two if it also records presence,
    // and entries beyond twelve are not kept, so a group added to a table must fit.
    std::array<Pending, 12> pending;
    size_t count = 0;
    // Holds the last real of this element, including one that came from a fallback. It starts at
    // 0, so a row that copies the previous value has to follow a real row.
    double lastReal = 0;
    for (size_t i = first; i < rows.size() && sameElement(rows[i], rows[first]); ++i) {
        const SectionRow& row = rows[i];
        const Validified<std::u16string> text = SAXContentHandler::getAttribute(attributes, row.attribute);
        // Checked before the test for a parameter, so a row that stores nothing can still require
        // its attribute.
        if (!text.isValid() && row.absent == R::STOPS) {
            return false;
        }
        // Presence was all that mattered for such a row. Points go on, because their text must
        // still be checked for validity.
        if (row.readId == NO_PARAMETER && row.form != F::POINT) {
            continue;
        }
        Pending value{row.readId, row.form};
        bool valid = true;
        // PREVIOUS_VALUE copies only when the attribute is missing. PREVIOUS_VALUE_OR_UNPARSABLE
        // also copies when the text is present but is no number.
        const bool copiesPrevious = (row.absent == R::PREVIOUS_VALUE && !text.isValid()) ||
                                    row.absent == R::PREVIOUS_VALUE_OR_UNPARSABLE;
        // A computed fallback wins over a copied one, and that over the row's constant. The
        // computation sees the set as it was before this element, since pending values have not
        // been stored yet. Integer forms convert the double back below.
        const double fallback = row.computeFallback != nullptr ? row.computeFallback(set)
                                : copiesPrevious               ? lastReal
                                                               : row.fallback;
        switch (row.form) {
            case F::REAL:
            case F::REAL_G:
                value.real = lastReal = parseDoubleOr(text, fallback);
                // Only a text that was present and could not be parsed is reported as replaced. A
                // missing attribute takes its fallback silently. Reals do not stop the read for
                // bad text.
                if (text.isValid() && !parseAttributeDouble(text).isValid()) {
                    ReplacedValues::number(*text, documentValueName(row.element, row.attribute), value.real);
                }
                break;
            case F::COUNT: {
                // A count the set's integer cannot hold is no count either.
                const Validified<uint32_t> count = parseValidifiedInteger(text);
                // The parser accepts the full unsigned range. For example, 3000000000 parses but
                // exceeds 2147483647, so the fallback is used and the replacement reported.
                const bool taken = count.isValid() && *count <= static_cast<uint32_t>(INT32_MAX);
                value.integer = taken ? static_cast<int32_t>(*count) : static_cast<int32_t>(fallback);
                if (text.isValid() && !taken) {
                    ReplacedValues::count(*text, documentValueName(row.element, row.attribute),
                                          value.integer);
                }
                break;
            }
            case F::INTEGER:
                value.integer = parseIntegerOr(text, static_cast<int>(fallback));
                // The text is parsed a second time only to learn whether the value above is its
                // own or the fallback.
                if (text.isValid() && !parseValidifiedSignedInteger(text).isValid()) {
                    ReplacedValues::count(*text, documentValueName(row.element, row.attribute),
                                          value.integer);
                }
                break;
            case F::YES_NO: {
                const Validified<bool> flag = parseBoolean(text, fallback != 0);
                valid = flag.isValid();
                // Computed even for an invalid word, which does no harm because the validity test
                // below leaves before the value is queued. Negation also applies to the fallback,
                // so that is given in the attribute's sense.
                value.flag = flag.getValue() != row.negated;
                break;
            }
            case F::ENUMERATION: {
                // The writer's text for a value without a word; the parameter keeps its value.
                if (text.isValid() && text->empty() && !row.emptyStops) {
                    continue;
                }
                // An empty text gets here only if the row sets emptyStops, and then the parser
                // decides about it. As when writing, the row's own function is preferred to the
                // shared enumeration.
                const Validified<int> choice = row.parseWord != nullptr
                                                   ? row.parseWord(text, static_cast<int>(fallback))
                                                   : row.enumeration->parse(text, static_cast<int>(fallback));
                valid = choice.isValid();
                value.integer = choice.getValue();
                break;
            }
            case F::POINT:
                // The coordinates are dropped; only validity counts here, plus the presence flag
                // if the row has one.
                valid = parsePoint(text, Vector3D()).isValid();
                break;
            case F::TEXT:
                break;
        }
        if (!valid) {
            // The choice is between rejecting the whole element and leaving out this one
            // attribute, whose parameter then keeps its value.
            if (row.invalidStops) {
                return false;
            }
            continue;
        }
        // Records whether the attribute was present, separately from its value. A missing
        // attribute gives false here while the fallback is still queued below.
        if (row.flag != NO_PARAMETER && count < pending.size()) {
            Pending presence{row.flag, F::YES_NO};
            presence.flag = text.isValid();
            pending[count++] = presence;
        }
        // A point row without a parameter passes the earlier test and is dropped here.
        if (row.readId != NO_PARAMETER && count < pending.size()) {
            pending[count++] = value;
        }
    }
    // Reached only when no attribute has stopped the read. Entries are stored in row order, so if
    // two name the same parameter the later one stays.
    for (size_t i = 0; i < count; ++i) {
        store(set, pending[i]);
    }
    return true;
}

// The span refers to a table with static storage and stays valid while the program runs. The
// linking table is built partly by ordinary functions, so neither getter should be used from
// another file's static initialisers, where a table might not be filled yet.
std::span<const SectionRow> getHolderRows() { return kHolderRows; }
std::span<const SectionRow> getLinkingRows() { return kLinkingRows; }

// All four numbers must be written, because readMetaElement refuses the element if one is missing.
void writeMetaSection(const DOM::Node& document, const std::u16string& namespaceURI, const DOM::Node& root) {
    const DOM::Node meta = appendElement(document, namespaceURI, root, u"meta");
    DOM::setAttribute(meta, u"major", toText(Product::getVersionMajor()));
    DOM::setAttribute(meta, u"minor", toText(Product::getVersionMinor()));
    DOM::setAttribute(meta, u"micro", toText(Product::getVersionMicro()));
    DOM::setAttribute(meta, u"build", toText(Product::getVersionBuild()));
}

// Takes its values from the set's tool description, whereas readToolElement stores type and unit
// as parameters. The two sides do not use the same fields.
void writeToolSection(const DOM::Node& document, const Parameters& set, const std::u16string& namespaceURI,
                      const DOM::Node& root) {
    const ToolSpecification& tool = set.tool;
    const DOM::Node section = appendElement(document, namespaceURI, root, u"tool");
    // The tool's word is narrow text, so it is widened as UTF-8 here and narrowed the same way
    // when read.
    DOM::setAttribute(section, u"type", toWide(toolTypeWordOrCode(tool.type), CP_UTF8));
    DOM::setAttribute(section, u"unit", unitName(tool.unit));
    appendElement(document, namespaceURI, section, u"capabilities");
    DOM::setAttribute(appendElement(document, namespaceURI, section, u"number"), u"value",
                      toText(tool.number));
    const DOM::Node tip = appendElement(document, namespaceURI, section, u"tip");
    DOM::setAttribute(tip, u"diameter", toText(tool.diameter));
    DOM::setAttribute(tip, u"corner-radius", toText(tool.cornerRadius));
    DOM::setAttribute(tip, u"taper-angle", toText(tool.taperAngle));
    // Pair deduction turns the literals into pointers, so names of different lengths still give
    // pairs of one type for the list.
    for (const auto& [name, length] :
         {std::pair{u"body", tool.bodyLength}, std::pair{u"shoulder", tool.shoulderLength},
          std::pair{u"flute", tool.fluteLength}}) {
        DOM::setAttribute(appendElement(document, namespaceURI, section, name), u"length", toText(length));
    }
}

// The rows become children of holder, which gets no attributes itself.
void writeHolderSection(const DOM::Node& document, const Parameters& set, const std::u16string& namespaceURI,
                        const DOM::Node& root) {
    writeSectionRows(document, set, namespaceURI, appendElement(document, namespaceURI, root, u"holder"),
                     kHolderRows);
}

// The unit comes from the caller and not from the tool in the set, so the caller must pass the one
// the lengths are expressed in.
void writeLinkingSection(const DOM::Node& document, const Parameters& set, int32_t unit,
                         const std::u16string& namespaceURI, const DOM::Node& root) {
    const DOM::Node linking = appendElement(document, namespaceURI, root, u"linking");
    DOM::setAttribute(linking, u"unit", unitName(unit));
    writeSectionRows(document, set, namespaceURI, linking, kLinkingRows);
}

// Checks only that the attributes exist; their values are not parsed, so any version text is
// accepted.
bool readMetaElement(const SAXAttributes& attributes) {
    for (const char16_t* name : {u"major", u"minor", u"micro", u"build"}) {
        if (!SAXContentHandler::hasAttribute(attributes, name)) {
            return false;
        }
    }
    return true;
}

bool readToolElement(Parameters& set, const SAXAttributes& attributes) {
    const Validified<std::u16string> type = SAXContentHandler::getAttribute(attributes, u"type");
    // Without a type attribute there is nothing to convert, and the code stays invalid, which the
    // test below turns into a stop.
    const Validified<int> code = type.isValid() ? parseToolType(toNarrow(*type, CP_UTF8)) : Validified<int>();
    const Validified<int> unit = parseUnit(SAXContentHandler::getAttribute(attributes, u"unit"));
    if (!code.isValid() || !unit.isValid()) {
        return false;
    }
    // Both are stored only after both were found valid, so a bad unit does not leave a new type
    // behind.
    set.set<int>(ParameterID::TOOL_TYPE, *code);
    set.set<int>(ParameterID::TOOL_UNIT, *unit);
    return true;
}

// Unknown elements below holder are accepted, as readSectionRows returns true for a name it has no
// rows for.
bool readHolderElement(ParametersContentHandler& handler, const std::u16string& localName,
                       const SAXAttributes& attributes) {
    return readSectionRows(handler.getTarget(), localName, attributes, kHolderRows);
}

bool readLinkingElement(ParametersContentHandler& handler, const std::u16string& localName,
                        const SAXAttributes& attributes) {
    // Must come before the table lookup. The table has a row for this element, but it would accept
    // the element and lose the policy text. The text is passed on undecoded, so an unknown word
    // does not stop the read here, while a missing attribute does.
    if (localName == u"retraction-policy") {
        const Validified<std::u16string> policy = SAXContentHandler::getAttribute(attributes, u"policy");
        if (!policy.isValid()) {
            return false;
        }
        handler.setRetractionPolicyText(*policy);
        return true;
    }
    return readSectionRows(handler.getTarget(), localName, attributes, kLinkingRows);
}
