/*
 * Describes the document sections of eight finishing strategies as data. Each strategy has a
 * function that joins shared blocks and its own rows into one list, where a row ties an element
 * and attribute name to a parameter, a value form and usually a default. The lists are built on
 * first use and kept in function-local statics, so later calls return the same object. The table
 * at the end links strategy, element name, handler constant and row function, and
 * getFinishingSections hands it out. Hybrid is the only one that adds reading code of its own.
 */
#include "qor/document/FinishingSections.h"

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

const SectionRows& scallopRows() {
    // The language guarantees that this list is built once, even when threads meet here, and
    // callers may keep the returned reference. Two overlaps must not be confused: the element
    // `shallow-overlap` belongs to SHALLOW_OVERLAP, the `overlap` attribute of `shallow` to
    // SCALLOP_SHALLOW_OVERLAP.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        stockToLeaveBlock(0),
        stockToLeaveCheckBlock(0),
        {
            directionRow(Strategy::SCALLOP),
            realValue(u"stepover", STEPOVER, 1),
            realValue(u"smoothing-value", SMOOTHING_VALUE, 0),
            realValue(u"shallow-angle", SHALLOW_ANGLE, 0),
            realValue(u"shallow-overlap", SHALLOW_OVERLAP, 0),
            yesNoValue(u"inside-out", INSIDE_OUT, false),
            yesNoValue(u"spiral", SPIRAL, false),
            yesNoValue(u"automatic-smoothing", AUTOMATIC_SMOOTHING, true),
            yesNoValue(u"add-center-pass", ADD_CENTER_PASS, false),
            yesNoValue(u"order-by-distance", ORDER_BY_DISTANCE, false),
        },
        toolContactConditionsBlock(),
        {
            yesNoRow(u"shallow", u"enabled", SHALLOW, true),
            realRow(u"shallow", u"overlap", SCALLOP_SHALLOW_OVERLAP, 1),
        },
        depthLimitBlock(),
        restMaterialBlock(),
    });
    return rows;
}

// Stored only when both yes-no attributes are words.
SectionRows steepAreasRows() {
    // Shared by parallel and parallel roughing, so a change here alters both sections. Pencil has
    // a `steep-areas` element too, but with other attributes and parameters, and lists its own
    // rows.
    return {
        yesNoRow(u"steep-areas", u"enabled", STEEP_AREAS_ENABLED, false),
        yesNoRow(u"steep-areas", u"trim", STEEP_AREAS_TRIM, false),
        realRow(u"steep-areas", u"maximum-stepdown", STEEP_AREAS_MAXIMUM_STEPDOWN, 0),
        realRow(u"steep-areas", u"minimum-stepover", STEEP_AREAS_MINIMUM_STEPOVER, 0),
        realRow(u"steep-areas", u"ignore-distance", STEEP_AREAS_IGNORE_DISTANCE, 0),
        realRow(u"steep-areas", u"merge-distance", STEEP_AREAS_MERGE_DISTANCE, 0),
    };
}

// The section's own `linking` child, not the linking section.
SectionRows connectRows() {
    // Parallel uses this directly, radial and spiral through centredPassRows. Parallel roughing
    // leaves it out.
    return {yesNoRow(u"linking", u"connect-using-curve", LINKING_CONNECT_USING_CURVE, true)};
}

SectionRows centerRows() {
    return {
        yesNoRow(u"center", u"enabled", CENTER_ENABLED, false),
        // Checked on reading and dropped.
        readOnly(SectionRow{u"center", u"position", ValueForm::POINT, NO_PARAMETER, NO_PARAMETER}),
    };
}

SectionRows radiusRangeRows() {
    // Radial and spiral share these rows and with them the default range from 0 to 100.
    return {
        realRow(u"radius-range", u"inner", RADIUS_RANGE_INNER, 0),
        realRow(u"radius-range", u"outer", RADIUS_RANGE_OUTER, 100),
    };
}

// The rows that radial and spiral end with: passes about a centre.
SectionRows centredPassRows() {
    // Both callers rely on this list for their stepover and stock rows, so they must not add those
    // again. The stock blocks are given 0.01 here, where scallop, pencil and hybrid give 0.
    return joinRows({
        stockToLeaveBlock(0.01),
        stockToLeaveCheckBlock(0.01),
        {realValue(u"stepover", STEPOVER, 1)},
        centerRows(),
        toolContactConditionsBlock(),
        depthLimitBlock(),
        connectRows(),
        restMaterialBlock(),
    });
}

const SectionRows& parallelRows() {
    // This local row is built on each call, but only the first call's copy enters the static list.
    // It must therefore be complete before the list is initialised.
    SectionRow stepoverEnabled = yesNoRow(u"stepover", u"enabled", STEPOVER_ENABLED, false);
    stepoverEnabled.readId = NO_PARAMETER;  // written for the reader of the file, never read back
    // The stepover row stands next to the changed `enabled` row because both concern the element
    // `stepover`, the first only written, the second also read.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        {
            directionRow(Strategy::PARALLEL),
            realValue(u"machining-angle", MACHINING_ANGLE, 0),
            realValue(u"perpendicular-fill-angle", PERPENDICULAR_FILL_ANGLE, 0),
            realValue(u"finishing-stepdown", FINISHING_STEPDOWN, 0),
            countRow(u"finishing-number-of-steps", u"value", FINISHING_NUMBER_OF_STEPS, 0),
            realValue(u"shallow-angle", SHALLOW_ANGLE, 0),
            realValue(u"shallow-overlap", SHALLOW_OVERLAP, 0),
        },
        steepAreasRows(),
        {
            yesNoValue(u"automatic-angle", AUTOMATIC_ANGLE, false),
            yesNoValue(u"fit-arcs", FIT_ARCS, false),
            yesNoValue(u"perpendicular-fill", PERPENDICULAR_FILL, false),
            yesNoValue(u"allow-undercut", ALLOW_UNDERCUT, false),
            yesNoValue(u"optimize-cut-order", OPTIMIZE_CUT_ORDER, true),
        },
        stockToLeaveBlock(0.01),
        stockToLeaveCheckBlock(0.01),
        {stepoverEnabled, realValue(u"stepover", STEPOVER, 1)},
        toolContactConditionsBlock(),
        depthLimitBlock(),
        connectRows(),
        restMaterialBlock(),
    });
    return rows;
}

const SectionRows& parallelRoughingRows() {
    // PARALLEL_ROUGHING has no case in directionTable, so a direction row for it would find no
    // texts to write or accept; that is why the parallel strategy is named. The element `stepdown`
    // means MAXIMUM_STEPDOWN here, but FINISHING_STEPDOWN in hybrid. The read-only rows at the end
    // keep three elements readable that this section does not write.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        {
            // The parallel strategy's directions, in writing as in reading.
            directionRow(Strategy::PARALLEL),
            required(wordRow(u"cutting-mode", u"value", CUTTING_MODE, kParallelRoughingCuttingModeTexts, 0)),
            realValue(u"machining-angle", MACHINING_ANGLE, 0),
            realValue(u"stepover", STEPOVER, 1),
            realValue(u"stepdown", MAXIMUM_STEPDOWN, 1),
            realValue(u"shallow-angle", SHALLOW_ANGLE, 0),
            realValue(u"shallow-overlap", SHALLOW_OVERLAP, 0),
        },
        steepAreasRows(),
        {
            yesNoValue(u"allow-positive-z", ALLOW_POSITIVE_Z, false),
            yesNoValue(u"allow-undercut", ALLOW_UNDERCUT, false),
            yesNoValue(u"optimize-cut-order", OPTIMIZE_CUT_ORDER, true),
        },
        stockToLeaveBlock(0.01),
        stockToLeaveCheckBlock(0.01),
        toolContactConditionsBlock(),
        depthLimitBlock(),
        restMaterialBlock(),
        readOnlyRows({
            yesNoValue(u"automatic-angle", AUTOMATIC_ANGLE, false),
            yesNoValue(u"allow-negative-z", ALLOW_NEGATIVE_Z, false),
            realValue(u"finishing-stepdown", FINISHING_STEPDOWN, 0),
        }),
    });
    return rows;
}

const SectionRows& radialRows() {
    // The default angle range from 0 to 360 is a full turn. SHALLOW_OVERLAP has the default 1 here
    // and 0 in the other sections that use it, so these rows cannot simply be exchanged with those
    // of parallel.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        {
            directionRow(Strategy::RADIAL),
            realValue(u"finishing-stepdown", FINISHING_STEPDOWN, 0),
            realValue(u"step-along-length", STEP_ALONG_LENGTH, 0),
            countRow(u"finishing-number-of-steps", u"value", FINISHING_NUMBER_OF_STEPS, 0),
            realValue(u"shallow-angle", SHALLOW_ANGLE, 0),
            realValue(u"shallow-overlap", SHALLOW_OVERLAP, 1),
            yesNoValue(u"allow-undercut", ALLOW_UNDERCUT, false),
            yesNoValue(u"fit-arcs", FIT_ARCS, false),
            yesNoValue(u"optimize-cut-order", OPTIMIZE_CUT_ORDER, true),
            yesNoValue(u"use-outer-radius", USE_OUTER_RADIUS, false),
            realRow(u"angle-range", u"from", ANGLE_RANGE_FROM, 0),
            realRow(u"angle-range", u"to", ANGLE_RANGE_TO, 360),
        },
        radiusRangeRows(),
        centredPassRows(),
    });
    return rows;
}

const SectionRows& spiralRows() {
    // There is no direction row: `clockwise` and `inside-out` describe the path instead.
    // INSIDE_OUT defaults to true here, but to false in scallop, pencil and hybrid.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        radiusRangeRows(),
        {
            yesNoValue(u"clockwise", CLOCKWISE, true),
            yesNoValue(u"inside-out", INSIDE_OUT, true),
            yesNoValue(u"optimize-cut-order", OPTIMIZE_CUT_ORDER, true),
            yesNoValue(u"use-outer-radius", USE_OUTER_RADIUS, false),
        },
        centredPassRows(),
    });
    return rows;
}

const SectionRows& pencilRows() {
    SectionRow referenceTool = realRow(u"stepover", u"reference-tool", STEPOVER_REFERENCE_TOOL, 12);
    // Only the number form differs from what realRow sets up. The change has to come before the
    // list below copies the row.
    referenceTool.form = ValueForm::REAL_G;
    // Pencil writes two directions, shallow and steep, each with its own element and parameter.
    // The plain direction row at the end is read-only, so a document that has it can be read
    // although it is not written. Some parameters sit in other places than in scallop: SPIRAL is
    // an attribute of `stepover`, and SHALLOW_ANGLE belongs to `up-down-milling` with the default
    // 60.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        {
            directionRow(Strategy::PENCIL, SHALLOW_DIRECTION, u"shallow-direction"),
            directionRow(Strategy::PENCIL, STEEP_DIRECTION, u"steep-direction"),
            realRow(u"cutting-radius", u"minimum", CUTTING_RADIUS_MINIMUM, 0),
            realValue(u"overthickness", OVERTHICKNESS, 0),
            realValue(u"bitangent-angle", BITANGENT_ANGLE, 165),
        },
        stockToLeaveBlock(0),
        stockToLeaveCheckBlock(0),
        {
            realRow(u"stepover", u"value", STEPOVER, 1),
            yesNoRow(u"stepover", u"full-part", STEPOVER_FULL_PART, false),
            yesNoRow(u"stepover", u"spiral", SPIRAL, false),
            countRow(u"stepover", u"number-of-stepovers", STEPOVER_NUMBER_OF_STEPOVERS, 0),
            referenceTool,
            wordRow(u"stepover", u"corner-cutting-mode", STEPOVER_CORNER_CUTTING_MODE,
                    kCornerCuttingModeTexts, CORNER_NORMAL),
            realRow(u"steep-areas", u"slope-angle", STEEP_AREAS_SLOPE_ANGLE, 60),
            realRow(u"steep-areas", u"stepover", STEEP_AREAS_STEPOVER, 1),
            realRow(u"steep-areas", u"stepdown", STEPDOWN, 0.5),
            wordRow(u"steep-areas", u"slope-cutting-mode", STEEP_AREAS_SLOPE_CUTTING_MODE,
                    kSlopeCuttingModeTexts, SLOPE_DISABLED),
            realRow(u"up-down-milling", u"shallow-angle", SHALLOW_ANGLE, 60),
            realRow(u"up-down-milling", u"overlap", UP_DOWN_MILLING_OVERLAP, 1),
            yesNoValue(u"add-center-pass", ADD_CENTER_PASS, false),
            yesNoValue(u"inside-out", INSIDE_OUT, false),
            yesNoValue(u"prefer-climb-milling", PREFER_CLIMB_MILLING, true),
        },
        toolContactConditionsBlock(),
        depthLimitBlock(),
        restMaterialBlock(),
        {readOnly(directionRow(Strategy::PENCIL))},
    });
    return rows;
}

// Has the form that a row's `wordOf` needs: it gets the whole parameter set and the row's
// identifier, and fetches the value itself.
std::u16string shallowStrategyWord(const Parameters& set, ParameterID id) {
    return shallowStrategyName(set.get<Strategy::Type>(id));
}

std::u16string shallowMethodWord(const Parameters& set, ParameterID id) {
    // The word depends on two parameters, which is why the whole set is passed in. With method 1
    // the result is "trim" when SHALLOW_STRATEGY is scallop and "fixed direction" when it is
    // parallel; the strategy must be right before the method is written.
    return shallowMethodName(set.get<Strategy::Type>(SHALLOW_STRATEGY), set.get<int>(id));
}

const SectionRows& hybridRows() {
    // This row carries its own pair of functions instead of an EnumerationTable, because the
    // stored value is a Strategy number and not an index from 0. The two functions must stay
    // inverse to each other: "parallel" is read as Strategy::PARALLEL and written from it.
    SectionRow shallowStrategy{u"shallow-strategy", u"value",  ValueForm::ENUMERATION, SHALLOW_STRATEGY,
                               SHALLOW_STRATEGY,    R::ALWAYS, Strategy::SCALLOP};
    shallowStrategy.absent = R::STOPS;
    shallowStrategy.wordOf = shallowStrategyWord;
    shallowStrategy.parseWord = parseShallowStrategy;
    // The texts of both shallow strategies are read, whatever the order of the elements.
    SectionRow shallowMethod{u"shallow-method", u"value", ValueForm::ENUMERATION, SHALLOW_METHOD,
                             SHALLOW_METHOD};
    shallowMethod.absent = R::STOPS;
    shallowMethod.wordOf = shallowMethodWord;
    // Gives only 0 or 1 for a known text and does not compare it with the strategy, so the word
    // written later follows SHALLOW_STRATEGY and not the text that was read.
    shallowMethod.parseWord = parseShallowMethod;
    // Several names differ from their parameters: `stepdown` is FINISHING_STEPDOWN, `stepover` is
    // FINISHING_STEPOVER and `center-line` is ADD_CENTER_PASS. Both next-cutter size elements name
    // NEXT_CUTTER_DIAMETER; the radius one is read-only, so only the diameter is written.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        stockToLeaveBlock(0),
        stockToLeaveCheckBlock(0),
        {
            directionRow(Strategy::HYBRID),
            realValue(u"stepdown", FINISHING_STEPDOWN, 1),
            realValue(u"stepover", FINISHING_STEPOVER, 1),
            required(wordRow(u"shallow-direction", u"value", SHALLOW_DIRECTION, kShallowDirectionTexts, 0)),
            shallowStrategy,
            shallowMethod,
            realValue(u"shallow-angle", SHALLOW_ANGLE, 45),
            realValue(u"shallow-overlap", SHALLOW_OVERLAP, 0),
            realValue(u"machining-angle", MACHINING_ANGLE, 0),
            realValue(u"smoothing-value", SMOOTHING_VALUE, 0),
            realValue(u"next-cutter-diameter", NEXT_CUTTER_DIAMETER, 0),
            // Read by readHybridSpecial.
            readOnly(realValue(u"next-cutter-radius", NEXT_CUTTER_DIAMETER, 0)),
            realValue(u"next-cutter-corner-radius", NEXT_CUTTER_CORNER_RADIUS, 0),
            realValue(u"perpendicular-fill-angle", PERPENDICULAR_FILL_ANGLE, 22.5),
            yesNoRow(u"shallow", u"enabled", SHALLOW, false),
            realRow(u"shallow", u"minimum-stepdown", HYBRID_SHALLOW_MINIMUM_STEPDOWN, 1),
            realRow(u"shallow", u"stepover", HYBRID_SHALLOW_STEPOVER, 1),
            yesNoValue(u"spiral", SPIRAL, false),
            yesNoValue(u"automatic-smoothing", AUTOMATIC_SMOOTHING, true),
            yesNoValue(u"fit-arcs", FIT_ARCS, true),
            yesNoValue(u"center-line", ADD_CENTER_PASS, false),
            yesNoValue(u"inside-out", INSIDE_OUT, false),
            yesNoValue(u"machine-steep-first", MACHINE_STEEP_FIRST, true),
            yesNoValue(u"order-by-depth", ORDER_BY_DEPTH, false),
            yesNoValue(u"perpendicular-fill", PERPENDICULAR_FILL, false),
            yesNoValue(u"ignore-flat-areas", IGNORE_FLAT_AREAS, false),
            yesNoValue(u"use-next-tool", USE_NEXT_TOOL, false),
        },
        depthLimitBlock(),
        restMaterialBlock(),
    });
    return rows;
}

// `next-cutter-radius` gives the next cutter by its radius.
std::optional<bool> readHybridSpecial(Parameters& set, const std::u16string& localName,
                                      const SAXAttributes& attributes) {
    // The empty result says that the element is not one for this function, as opposed to true for
    // an element it has dealt with.
    if (localName != u"next-cutter-radius") {
        return std::nullopt;
    }
    // A radius of 5 is stored as a diameter of 10. The plain row for this element names the same
    // parameter without doubling, so the conversion has to happen here.
    set.set<double>(
        NEXT_CUTTER_DIAMETER,
        readNumber(SAXContentHandler::getAttribute(attributes, u"value"), 0, localName, u"value") * 2.0);
    return true;
}

const SectionRows& projectRows() {
    // Two elements lead to parameters their names do not suggest: `shallow-overlap` is
    // UP_DOWN_MILLING_OVERLAP, which pencil also uses, and `finishing-number-of-levels` is
    // NUMBER_OF_STEPDOWNS. Project passes R::ALWAYS to its stock blocks, which the other sections
    // do not, and it is the only one of the eight without the rest material block.
    static const SectionRows rows = joinRows({
        toleranceBlock(0.01),
        stockToLeaveBlock(0, R::ALWAYS),
        stockToLeaveCheckBlock(0, R::ALWAYS),
        {
            directionRow(Strategy::PROJECT),
            realValue(u"shallow-angle", SHALLOW_ANGLE, 0),
            realValue(u"shallow-overlap", UP_DOWN_MILLING_OVERLAP, 0),
            realValue(u"finishing-stepdown", FINISHING_STEPDOWN, 0),
            countRow(u"finishing-number-of-levels", u"value", NUMBER_OF_STEPDOWNS, 0),
            yesNoValue(u"optimize-cut-order", OPTIMIZE_CUT_ORDER, true),
        },
        toolContactConditionsBlock(),
        depthLimitBlock(),
    });
    return rows;
}

// The row functions are stored, not called, so no list is built until someone asks for it. A new
// strategy needs its entry here as well as a row function. The fifth member is given only for
// hybrid and keeps its default in the other entries.
const StrategySection kFinishingSections[] = {
    {Strategy::SCALLOP, u"scallop", H::SCALLOP, scallopRows},
    {Strategy::PARALLEL, u"parallel", H::PARALLEL, parallelRows},
    {Strategy::PARALLEL_ROUGHING, u"parallel-roughing", H::PARALLEL_ROUGHING, parallelRoughingRows},
    {Strategy::RADIAL, u"radial", H::RADIAL, radialRows},
    {Strategy::SPIRAL, u"spiral", H::SPIRAL, spiralRows},
    {Strategy::PENCIL, u"pencil", H::PENCIL, pencilRows},
    {Strategy::HYBRID, u"hybrid", H::HYBRID, hybridRows, readHybridSpecial},
    {Strategy::PROJECT, u"project", H::PROJECT, projectRows},
};

}  // namespace

// The span refers to the static array and owns nothing, so it can be copied freely and stays
// usable while the program runs.
std::span<const StrategySection> getFinishingSections() { return kFinishingSections; }
