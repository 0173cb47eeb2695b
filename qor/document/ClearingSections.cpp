/*
 * Describes, as tables of rows, how the parameters of six machining strategies are laid out in XML
 * elements and attributes. A row ties an element and attribute to a parameter, with a value form
 * and a fallback, and one table serves both writing and reading unless a row is marked for one
 * direction. Each strategy joins shared blocks with its own rows on first use and keeps the result
 * for the process. The list at the end pairs each strategy with its element name, handler state
 * and table function. Adaptive clearing adds a reader of its own, which stores straight into the
 * Parameters set.
 */
#include "qor/document/ClearingSections.h"

#include "base/xml/SAXContentHandler.h"
#include "qor/document/EnumerationTexts.h"
#include "qor/document/ParametersContentHandler.h"
#include "qor/document/ReplacedValues.h"
#include "qor/document/StrategyBlocks.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

using enum ParameterID;
using H = ParametersContentHandler;
using R = SectionRow;

// The position in the array is the number stored in the parameter: 0 is "single-pass" and 7 is
// "morph-spiral". Moving an entry would change the meaning of numbers already held in parameter
// sets, and adding one needs the count in the table below raised as well.
const char16_t* const kSwarfCuttingModes[] = {u"single-pass", u"spiral",           u"from-bottom",
                                              u"from-top",    u"trim-from-bottom", u"trim-from-top",
                                              u"morph",       u"morph-spiral"};
const char16_t* const kSwarfSyncModes[] = {u"manual", u"by-entity", u"shortest-distance", u"constant-slope",
                                           u"automatic"};
// Values outside the tables are written as "single-pass" and "automatic".
const EnumerationTable kSwarfCuttingModeTexts{kSwarfCuttingModes, 8, 0};
// The 5 is the number of words and the 4 is the index used for a number outside the table, here
// "automatic".
const EnumerationTable kSwarfSyncModeTexts{kSwarfSyncModes, 5, 4};

// A cutting mode the table lacks is read as "single-pass".
Validified<int> parseSwarfCuttingMode(const Validified<std::u16string>& text, int fallback) {
    // The fallback is handed on to the table's parser; the replacement by 0 below happens only
    // when that parser rejects the text.
    const Validified<int> mode = kSwarfCuttingModeTexts.parse(text, fallback);
    // Both branches give a valid result, so an unknown word never fails here. A text such as
    // "zigzag" becomes 0, which is written back as "single-pass".
    return mode.isValid() ? mode : Validified<int>(0);
}

// Builds the rows of the `shallow` element for contour and pocket, which differ in fallbacks and
// in the attributes they have. Contour passes 0, 0 and true; pocket passes 0.2, 1 and false, and
// so has no distance attributes. Adaptive clearing does not use this, because its `shallow`
// element maps to other parameters.
SectionRows shallowRows(double minimumStepdown, double stepover, bool distances) {
    SectionRows rows = {
        yesNoRow(u"shallow", u"enabled", SHALLOW_ENABLED, false),
        yesNoRow(u"shallow", u"trim", SHALLOW_TRIM, false),
        realRow(u"shallow", u"minimum-stepdown", SHALLOW_MINIMUM_STEPDOWN, minimumStepdown),
        realRow(u"shallow", u"stepover", SHALLOW_STEPOVER, stepover),
    };
    if (distances) {
        rows.push_back(realRow(u"shallow", u"ignore-distance", SHALLOW_IGNORE_DISTANCE, 0));
        rows.push_back(realRow(u"shallow", u"merge-distance", SHALLOW_MERGE_DISTANCE, 0));
    }
    return rows;
}

// Written from the linking section's ramping, read into the strategy's own.
SectionRow rampingStyleRow() {
    // The two parameters differ on purpose of the row: LINKING_RAMPING_STYLE supplies the written
    // word, while RAMPING_STYLE receives the one read. Code that changes only one of them will not
    // see the change in the other direction.
    return readInto(
        emptyWordStops(wordRow(u"ramping", u"style", LINKING_RAMPING_STYLE, kRampStyleTexts, RAMP_HELIX)),
        RAMPING_STYLE);
}
// Angle and clearance are separate rows, not one block, because pocket lists the angle first and
// horizontal clearing lists the clearance first.
SectionRow rampingAngleRow() {
    return readInto(realRow(u"ramping", u"angle", LINKING_RAMPING_ANGLE, 2), RAMP_ANGLE);
}
SectionRow rampingZClearanceRow() {
    return readInto(realRow(u"ramping", u"z-clearance", LINKING_RAMPING_Z_CLEARANCE, 3), RAMPING_Z_CLEARANCE);
}
SectionRows rampingProfileRows() {
    return {
        readInto(yesNoRow(u"ramping", u"explicit-minimum-profile-diameter",
                          LINKING_MINIMUM_PROFILE_DIAMETER_ENABLED, false),
                 RAMPING_EXPLICIT_MINIMUM_PROFILE_DIAMETER),
        readInto(realRow(u"ramping", u"minimum-profile-diameter", LINKING_MINIMUM_PROFILE_DIAMETER, 0),
                 RAMPING_MINIMUM_PROFILE_DIAMETER),
    };
}

// Only the fallback of the maximum varies: pocket passes 45, horizontal clearing passes 20, which
// equals the fixed fallback of the minimum. Contour does not use these rows; it keeps its two
// percentages in elements of their own.
SectionRows stepoverPercentRows(double maximumFallback) {
    return {
        realRow(u"stepover", u"minimum-percent", MINIMUM_STEPOVER_PERCENT, 20),
        realRow(u"stepover", u"maximum-percent", MAXIMUM_STEPOVER_PERCENT, maximumFallback),
    };
}

const SectionRows& contourRows() {
    // Built once, on the first call, and then shared, so the returned reference stays good for the
    // rest of the process. The initialization of a local static is thread-safe, so two threads may
    // make the first call together.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        {realRow(u"cutting-radius", u"minimum", CUTTING_RADIUS_MINIMUM, 1)},
        stockToLeaveBlock(0),
        stockToLeaveCheckBlock(0),
        {
            directionRow(Strategy::CONTOUR),
            realValue(u"stepdown", STEPDOWN, 1),
            yesNoValue(u"link-by-z-level", LINK_BY_Z_LEVEL, false),
            yesNoValue(u"spiral", SPIRAL, false),
            yesNoValue(u"fit-arcs", FIT_ARCS, true),
            yesNoValue(u"machine-flat-areas", MACHINE_FLAT_AREAS, false),
            yesNoValue(u"allow-undercut", ALLOW_UNDERCUT, false),
            yesNoValue(u"single-pass-flat-areas", SINGLE_PASS_FLAT_AREAS, false),
            yesNoValue(u"order-from-bottom", ORDER_FROM_BOTTOM, false),
            yesNoValue(u"use-next-tool", USE_NEXT_TOOL, false),
            realValue(u"next-cutter-diameter", NEXT_CUTTER_DIAMETER, 0),
            realValue(u"next-cutter-corner-radius", NEXT_CUTTER_CORNER_RADIUS, 0),
            realValue(u"corner-deviation", CORNER_DEVIATION, 0),
            realValue(u"minimum-stepover-percent", MINIMUM_STEPOVER_PERCENT, 20),
            realValue(u"minimum-cavity-radius", MINIMUM_CAVITY_RADIUS, 0),
            realValue(u"maximum-stepover-percent", MAXIMUM_STEPOVER_PERCENT, 45),
        },
        toolContactConditionsBlock(),
        depthLimitBlock(),
        shallowRows(0, 0, true),
        restMaterialBlock(),
        // Older documents carry a ramping of their own; it is accepted and dropped.
        readOnlyRows({realRow(u"ramping", u"angle", NO_PARAMETER, 2),
                      realRow(u"ramping", u"z-clearance", NO_PARAMETER, 3)}),
    });
    return rows;
}

// The fallbacks belong to the strategy, not to the parameter: MACHINE_FLAT_AREAS falls back to yes
// here and to no in contour, and the tolerance to 0.1 here against 0.01 there. Copying a row
// between tables therefore needs a look at its last argument.
const SectionRows& pocketRows() {
    static const SectionRows rows = joinRows({
        toleranceBlock(0.1),
        {directionRow(Strategy::POCKET)},
        stockToLeaveBlock(0.5),
        stockToLeaveCheckBlock(0.5),
        {
            yesNoValue(u"link-by-z-level", LINK_BY_Z_LEVEL, false),
            yesNoValue(u"link-per-cluster", LINK_PER_CLUSTER, false),
            yesNoValue(u"machine-flat-areas", MACHINE_FLAT_AREAS, true),
            yesNoValue(u"machine-from-outside", MACHINE_FROM_OUTSIDE, false),
            yesNoValue(u"fit-arcs", FIT_ARCS, true),
            yesNoValue(u"allow-undercut", ALLOW_UNDERCUT, false),
            yesNoValue(u"order-from-bottom", ORDER_FROM_BOTTOM, false),
            yesNoValue(u"enable-opening-cut", ENABLE_OPENING_CUT, false),
            yesNoValue(u"enable-finishing", ENABLE_FINISHING, false),
            realValue(u"finishing-stepover", FINISHING_STEPOVER, 1),
            countRow(u"finishing-number-of-steps", u"value", FINISHING_NUMBER_OF_STEPS, 1),
            realValue(u"minimum-cavity-radius", MINIMUM_CAVITY_RADIUS, 0),
            realValue(u"corner-deviation", CORNER_DEVIATION, 0),
            realRow(u"cutting-radius", u"minimum", CUTTING_RADIUS_MINIMUM, 1),
            realValue(u"stepdown", STEPDOWN, 1),
        },
        stepoverPercentRows(45),
        depthLimitBlock(),
        shallowRows(0.2, 1, false),
        {rampingStyleRow(), rampingAngleRow(), rampingZClearanceRow()},
        rampingProfileRows(),
        restMaterialBlock(),
    });
    return rows;
}

// The horizontal lead radii of the linking section, written again here; what
// is read here replaces what the linking section stored.
SectionRows contourLinkingRows(const char16_t* element) {
    // The lead-out radius depends on LINKING_LEAD_OUT_ENABLED when written, so a document may lack
    // the attribute. That is why this row also sets its own handling of an absent value, where the
    // lead radius keeps what realRow gives it.
    SectionRow leadOut = realRow(element, u"lead-out-radius", LINKING_HORIZONTAL_LEAD_OUT_RADIUS, 5);
    leadOut.written = R::WHEN_FLAG;
    leadOut.flag = LINKING_LEAD_OUT_ENABLED;
    leadOut.absent = R::PREVIOUS_VALUE;
    return {realRow(element, u"lead-radius", LINKING_HORIZONTAL_LEAD_RADIUS, 5), leadOut};
}

const SectionRows& horizontalClearingRows() {
    // This row is changed before the table is built because it needs the REAL_G form, unlike the
    // same element in the other tables. The local is made again on each call, but only the first
    // call's copy goes into the static table.
    SectionRow cavityRadius = realValue(u"minimum-cavity-radius", MINIMUM_CAVITY_RADIUS, 0);
    cavityRadius.form = ValueForm::REAL_G;
    // The lead radii appear under two element names that feed the same parameters.
    // `contour-linking` is written and read; `contour-class-linking` is only read, so a document
    // that has it is accepted, and saving it again gives the first name.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        stockToLeaveBlock(0),
        stockToLeaveCheckBlock(0),
        {
            directionRow(Strategy::HORIZONTAL_CLEARING),
            realValue(u"corner-deviation", CORNER_DEVIATION, 0),
            realRow(u"cutting-radius", u"minimum", CUTTING_RADIUS_MINIMUM, 0),
            realValue(u"stepdown", STEPDOWN, 1),
            countRow(u"number-of-stepdowns", u"value", NUMBER_OF_STEPDOWNS, 0),
            cavityRadius,
            yesNoValue(u"order-from-bottom", ORDER_FROM_BOTTOM, false),
            yesNoValue(u"link-by-z-level", LINK_BY_Z_LEVEL, false),
            yesNoValue(u"link-per-cluster", LINK_PER_CLUSTER, false),
            yesNoValue(u"is-open", IS_OPEN, false),
            yesNoValue(u"fit-arcs", FIT_ARCS, true),
            yesNoValue(u"allow-undercut", ALLOW_UNDERCUT, false),
        },
        stepoverPercentRows(20),
        contourLinkingRows(u"contour-linking"),
        readOnlyRows(contourLinkingRows(u"contour-class-linking")),
        depthLimitBlock(),
        {rampingStyleRow(), rampingZClearanceRow(), rampingAngleRow()},
        rampingProfileRows(),
        restMaterialBlock(),
    });
    return rows;
}

const SectionRows& adaptiveClearingRows() {
    // The element has no parameter behind it for writing or for reading, so a number found in a
    // document does not reach the set.
    SectionRow retractSteps = countRow(u"retract-steps", u"number", NO_PARAMETER, 0);
    retractSteps.readId = NO_PARAMETER;
    // MAXIMUM_STEPDOWN has two rows on the `stepdown` element: `value` is only read, `maximum` is
    // also written, so a saved document carries `maximum` alone. The `ramping` rows at the end are
    // likewise read into the strategy's parameters but not written in this section.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.1),
        stockToLeaveBlock(0.5),
        stockToLeaveCheckBlock(0.5),
        {
            yesNoValue(u"link-by-z-level", LINK_BY_Z_LEVEL, false),
            yesNoValue(u"machine-cavities", MACHINE_CAVITIES, true),
            yesNoValue(u"allow-undercut", ALLOW_UNDERCUT, false),
            yesNoValue(u"fit-arcs", FIT_ARCS, true),
            yesNoValue(u"enable-volume-control", ENABLE_VOLUME_CONTROL, false),
            yesNoValue(u"from-outside", MACHINE_FROM_OUTSIDE, false),
            yesNoValue(u"ramp-islands", RAMP_ISLANDS, false),
            directionRow(Strategy::ADAPTIVE_CLEARING),
            realRow(u"load", u"optimal", LOAD_OPTIMAL, 25),
            // Read by readAdaptiveClearingSpecial.
            realRow(u"step-up", u"value", STEP_UP, 1),
            yesNoRow(u"step-up", u"apply-to-walls", STEP_UP_APPLY_TO_WALLS, false),
            yesNoRow(u"step-up", u"enabled", STEP_UP_ENABLED, false),
            realRow(u"cutting-radius", u"minimum", CUTTING_RADIUS_MINIMUM, 1),
            realValue(u"maximum-load", MAXIMUM_LOAD, 1),
            realValue(u"minimum-cavity-radius", MINIMUM_CAVITY_RADIUS, 0),
            retractSteps,
            readOnly(realRow(u"stepdown", u"value", MAXIMUM_STEPDOWN, 1)),
            realRow(u"stepdown", u"maximum", MAXIMUM_STEPDOWN, 1),
            yesNoRow(u"stepdown", u"flat-machining", MACHINE_FLAT_AREAS, false),
            yesNoRow(u"shallow", u"enabled", SHALLOW, false),
            realRow(u"shallow", u"minimum-stepdown", ADAPTIVE_CLEARING_SHALLOW_MINIMUM_STEPDOWN, 0),
            realRow(u"shallow", u"maximum-stepover", SHALLOW_OVERLAP, 0),
        },
        depthLimitBlock(),
        restMaterialBlock(),
        readOnlyRows({realRow(u"ramping", u"z-clearance", RAMPING_Z_CLEARANCE, 3),
                      realRow(u"ramping", u"angle", RAMP_ANGLE, 2)}),
    });
    return rows;
}

// Reads a present yes-no attribute into `id`; an absent one changes nothing.
bool readPresentFlag(Parameters& set, const SAXAttributes& attributes, const char16_t* name, ParameterID id) {
    // The returned bool tells success, not the value of the flag: true for an absent attribute and
    // for one that was stored, false only for a text that parseBoolean rejects. In that last case
    // the parameter is left as it was.
    const Validified<std::u16string> text = SAXContentHandler::getAttribute(attributes, name);
    if (!text.isValid()) {
        return true;
    }
    const Validified<bool> flag = parseBoolean(text, false);
    if (!flag.isValid()) {
        return false;
    }
    set.set<bool>(id, *flag);
    return true;
}

// `step-up` and `stepdown` store each attribute as it is read, and an absent
// attribute keeps its parameter.
std::optional<bool> readAdaptiveClearingSpecial(Parameters& set, const std::u16string& localName,
                                                const SAXAttributes& attributes) {
    // The result has three states: true for an element read here, false for a bad flag, and no
    // value for any element this reader does not handle. A new element needs its own branch before
    // the final return.
    if (localName == u"step-up") {
        // The flags are read in order and the first bad one ends the reading. With a good
        // `enabled` and a bad `apply-to-walls`, STEP_UP_ENABLED is already stored when false is
        // returned, and STEP_UP is not touched.
        if (!readPresentFlag(set, attributes, u"enabled", STEP_UP_ENABLED) ||
            !readPresentFlag(set, attributes, u"apply-to-walls", STEP_UP_APPLY_TO_WALLS)) {
            return false;
        }
        const Validified<std::u16string> value = SAXContentHandler::getAttribute(attributes, u"value");
        if (value.isValid()) {
            set.set<double>(STEP_UP, readNumber(value, 1, u"step-up", u"value"));
        }
        return true;
    }
    if (localName == u"stepdown") {
        // Unlike `maximum` below, `value` is read with no check that it is present, with 1 as the
        // fallback handed to readNumber. MAXIMUM_STEPDOWN is thus assigned for every `stepdown`
        // element.
        set.set<double>(MAXIMUM_STEPDOWN, readNumber(SAXContentHandler::getAttribute(attributes, u"value"), 1,
                                                     localName, u"value"));
        const Validified<std::u16string> maximum = SAXContentHandler::getAttribute(attributes, u"maximum");
        // This must come after `value`, because both go to the same parameter and the later one
        // wins: value 2 with maximum 1.5 leaves 1.5, and value 2 alone leaves 2.
        if (maximum.isValid()) {
            set.set<double>(MAXIMUM_STEPDOWN, readNumber(maximum, 1, localName, u"maximum"));
        }
        return readPresentFlag(set, attributes, u"flat-machining", MACHINE_FLAT_AREAS);
    }
    // No value means "not handled", which is different from false; returning false here would
    // report every other element of the section as bad.
    return std::nullopt;
}

const SectionRows& facingRows() {
    // Some elements store into parameters with other names: `maximum-stepover` uses
    // FINISHING_STEPOVER, which pocket writes as `finishing-stepover`, while the percentage has a
    // facing parameter of its own. The check stock block is accepted when read but not written.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        stockToLeaveBlock(0, R::ALWAYS),
        readOnlyRows(stockToLeaveCheckBlock(0)),
        {
            realValue(u"machining-angle", MACHINING_ANGLE, 0),
            directionRow(Strategy::FACING),
            required(wordRow(u"cutting-mode", u"value", FACING_CUTTING_MODE, kFacingCuttingModeTexts, 0)),
            realValue(u"maximum-stepdown", MAXIMUM_STEPDOWN, 1),
            realValue(u"maximum-stepover", FINISHING_STEPOVER, 1),
            realValue(u"maximum-stepover-percent", FACING_MAXIMUM_STEPOVER_PERCENT, 50),
            realValue(u"finishing-stepdown", FINISHING_STEPDOWN, 0),
            countRow(u"finishing-number-of-levels", u"value", FINISHING_NUMBER_OF_LEVELS, 0),
            realValue(u"overlap-across", OVERLAP_ACROSS, 0),
            realValue(u"overlap-along", OVERLAP_ALONG, 0),
            yesNoValue(u"trim-passes", TRIM_PASSES, false),
            yesNoValue(u"even-steps", EVEN_STEPS, false),
        },
        depthLimitBlock(),
    });
    return rows;
}

const SectionRows& swarfRows() {
    SectionRow syncMode = wordRow(u"sync-mode", u"value", SYNC_MODE, kSwarfSyncModeTexts, 0);
    syncMode.readId = NO_PARAMETER;  // written for the reader of the file, never read back
    // The row is required, yet its parser is replaced below, so a word that is present but unknown
    // still gives mode 0.
    SectionRow cuttingMode =
        required(wordRow(u"cutting-mode", u"value", SWARF_CUTTING_MODE, kSwarfCuttingModeTexts, 0));
    cuttingMode.parseWord = parseSwarfCuttingMode;
    // Spelled out field by field, with the INTEGER form and a fallback of 10, where pocket uses
    // countRow with 1 for the same parameter under another element name. The parameter stands
    // twice because writing and reading each have their own id.
    SectionRow numberOfSteps{u"number-of-steps",
                             u"value",
                             ValueForm::INTEGER,
                             FINISHING_NUMBER_OF_STEPS,
                             FINISHING_NUMBER_OF_STEPS,
                             R::ALWAYS,
                             10};
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        stockToLeaveBlock(0),
        stockToLeaveCheckBlock(0),
        {
            yesNoValue(u"other-side", OTHER_SIDE, false),
            syncMode,
            realValue(u"axial-shift", AXIAL_SHIFT, 0),
            realValue(u"tool-offset", TOOL_OFFSET, 0),
            cuttingMode,
            realValue(u"maximum-stepdown", MAXIMUM_STEPDOWN, 1),
            numberOfSteps,
            realValue(u"ramp-angle", RAMP_ANGLE, 2),
            yesNoValue(u"along-top", ALONG_TOP, false),
            realValue(u"pass-overlap", PASS_OVERLAP, 0),
            yesNoValue(u"repeat-pass", REPEAT_PASS, false),
            realValue(u"fan-distance", FAN_DISTANCE, 100),
            realValue(u"maximum-segment-length", MAXIMUM_SEGMENT_LENGTH, 5),
            realValue(u"maximum-tool-axis-sweep", MAXIMUM_TOOL_AXIS_SWEEP, 5),
        },
    });
    return rows;
}

// The tables are given as functions, so none is built until its section is first needed. A new
// strategy of this group needs an entry here to be found through getClearingSections; the last
// field is left out unless the strategy has a special reader.
const StrategySection kClearingSections[] = {
    {Strategy::CONTOUR, u"contour", H::CONTOUR, contourRows},
    {Strategy::POCKET, u"pocket", H::POCKET, pocketRows},
    {Strategy::HORIZONTAL_CLEARING, u"horizontal-clearing", H::HORIZONTAL_CLEARING, horizontalClearingRows},
    {Strategy::ADAPTIVE_CLEARING, u"adaptive-clearing", H::ADAPTIVE_CLEARING, adaptiveClearingRows,
     readAdaptiveClearingSpecial},
    {Strategy::FACING, u"facing", H::FACING, facingRows},
    {Strategy::SWARF, u"swarf", H::SWARF, swarfRows},
};

}  // namespace

// The span only views the static array above: the caller owns nothing, and the view stays valid
// while the program runs.
std::span<const StrategySection> getClearingSections() { return kClearingSections; }
