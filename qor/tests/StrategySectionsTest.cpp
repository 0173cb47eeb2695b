/*
 * Checks how the strategy section of a parameters document is read into a Parameters set and how
 * it is written from one. Two table-driven tests first spoil the values of a target set and then
 * read a section into it, so that a match shows the reader stored the value and an unchanged value
 * shows it kept its hands off. Two more tests go the other way: they fill a set, look for exact
 * fragments in the written section, and mostly read the whole document back to see what survives.
 * The helpers at the top carry the typed access and the cutting of the section out of the text.
 * The tests share constant tables but no sets, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"
#include "qor/tests/DocumentTags.h"

namespace {

using enum ParameterID;

// Left open on purpose: read() adds the closing tag after the sections. Single quotes in the XML
// spare the escapes in the literals.
const std::string kRoot = "<parameters xmlns='http://www.varno.example/xml/2003/qor-parameters/1.0'>";
// Goes ahead of the strategy section in the texts the tests build, the same order in which the
// writer puts the two.
const std::string kLinking = "<linking unit='millimeters'><retraction-policy policy='full'/></linking>";

// A value stored under an identifier; yes-no as 1 and 0.
struct Stored {
    // Decides by its place in the enumeration whether the value is stored and fetched as bool, int
    // or double.
    ParameterID id;
    // A double holds the counts used here exactly, 1000000 among them, so they can be compared
    // without a tolerance.
    double value;
};
using StoredList = std::vector<Stored>;

// Copies the entries in order, so the result does not depend on the temporary lists passed in.
// Duplicates are not removed: an identifier listed twice with different values would be checked
// against both, and one of the checks would fail.
StoredList join(std::initializer_list<StoredList> lists) {
    StoredList all;
    for (const StoredList& list : lists) {
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

// There is no lower bound: whatever stands at or before BOOL_END_INDEX counts as yes-no. This
// holds as long as the booleans come first in the enumeration, so a new parameter has to be placed
// within the range of its type.
bool isBoolean(ParameterID id) { return static_cast<int32_t>(id) <= static_cast<int32_t>(BOOL_END_INDEX); }
bool isInteger(ParameterID id) {
    return ParameterContainer::between(INTEGER_START_INDEX, id, INTEGER_END_INDEX);
}

// The branches meet in double, so true becomes 1 and false 0, which is how the tables spell them.
// An identifier outside the boolean and integer ranges is fetched as a double.
double valueOf(const Parameters& set, ParameterID id) {
    return isBoolean(id) ? set.get<bool>(id) : isInteger(id) ? set.get<int>(id) : set.get<double>(id);
}

// Stores a value other than `value`, so that reading must store it again.
void poison(Parameters& set, ParameterID id, double value) {
    // The type has to be chosen just as valueOf chooses it, or the value put in here could not be
    // fetched again for the comparison.
    if (isBoolean(id)) {
        // An expected 0 is spoilt to true and anything else to false, the one other value a yes-no
        // can have.
        set.set<bool>(id, value == 0);
    } else if (isInteger(id)) {
        // An expected 5 becomes 8. Small fallbacks such as 0, 1 or 3 move to 3, 4 and 6, which
        // differ from the expected value in every case.
        set.set<int>(id, static_cast<int>(value) + 3);
    } else {
        // An expected 0.01 becomes 1000.51, far from the fallbacks in the tables, so a forgotten
        // store shows up plainly in the failure message.
        set.set<double>(id, value + 1000.5);
    }
}

// Compares doubles exactly: a number read from text must come out as the same double as the
// literal in the table. EXPECT goes on after a mismatch, so one run lists all wrong identifiers of
// a case; they appear as numbers because the enumeration has no text form here.
void expectStored(const Parameters& set, const StoredList& stored) {
    for (const Stored& s : stored) {
        EXPECT_EQ(s.value, valueOf(set, s.id)) << "identifier " << static_cast<int32_t>(s.id);
    }
}

// Gives the whole document, not just the strategy section, as UTF-8 so that the searches can work
// on plain std::string. sectionOf and bareSection cut their part out of it.
std::string written(const Parameters& set) {
    return toUTF8(DOM::getXML(createParametersDocument(set, UNIT_MILLIMETERS)));
}

// The result says whether the document was accepted. The target is filled in place and is not put
// back when the answer is false: values stored before the refusal stay, and the rule table counts
// on seeing them.
bool read(const std::string& sections, Parameters& target) {
    return readParametersFromText(fromUTF8(kRoot + sections + "</parameters>"), UNIT_MILLIMETERS, target);
}

// The strategy section of the built-in set's document with every attribute
// dropped but the unit and the words a section cannot do without.
std::string bareSection(Strategy::Type strategy) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    // Without an identifier the writer leaves `operation` out of the rest-material block, and its
    // fallbacks would go untested. The 5 itself never reaches the reader, since the attribute is
    // dropped below; the expected identifier is 0.
    set.set<int>(REST_MATERIAL_OPERATION_ID, 5);  // so that `operation` is there
    const std::string text = written(set);
    // The 10 is the length of "</linking>", so the cut starts right behind the closing tag. The
    // section ends where "<geometry" begins, which ties this to the writer's order of linking,
    // strategy section, geometry.
    const size_t start = text.find("</linking>") + 10;
    std::string section = text.substr(start, text.find("<geometry") - start);
    // These are element names, not attribute names. A missing word makes the read fail for some of
    // them, as the rows for `<shallow-method/>` in hybrid and `<cutting-mode/>` in swarf show, so
    // their attributes have to stay if the rest of the section is to be read at all.
    static const std::set<std::string> required = {"direction",       "cutting-mode",     "shallow-direction",
                                                   "steep-direction", "shallow-strategy", "shallow-method"};
    std::string bare;
    for (DocumentTag tag : scanTags(section)) {
        // `bare` is empty just for the first tag, the section element itself, which thereby keeps
        // its unit. Tags nested deeper, such as those inside rest-material, are stripped like the
        // others but stay in place, so their fallbacks are exercised too.
        if (!bare.empty() && !required.contains(tag.name)) {
            tag.attributes.clear();
        }
        // The text is put together from the tags alone, closing tags included, so the nesting of
        // the written section is preserved.
        bare += tag.text();
    }
    return bare;
}

StoredList tolerance(double v) { return {{TOLERANCE, v}}; }
// With no `vertical` attribute the flag is cleared and the vertical stock takes the horizontal
// value, hence the same `v` twice. The value depends on the strategy: 0.5 for pocket and adaptive
// clearing, 0.01 for parallel, parallel roughing, radial and spiral, and 0 for the rest of the
// table.
StoredList stock(double v) {
    return {
        {HORIZONTAL_STOCK_TO_LEAVE, v}, {VERTICAL_STOCK_TO_LEAVE_ENABLED, 0}, {VERTICAL_STOCK_TO_LEAVE, v}};
}
// The same rule for the check surfaces, which have their own three parameters. In the table a
// strategy uses the same fallback here as for its stock.
StoredList stockCheck(double v) {
    return {{HORIZONTAL_STOCK_TO_LEAVE_CHECK, v},
            {VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED, 0},
            {VERTICAL_STOCK_TO_LEAVE_CHECK, v}};
}
// Expected of all strategies in the table but swarf. Mode 0 goes with both limits at 0, so a bare
// `depth-limit` resets the earlier limits as well as the mode.
StoredList depthLimit() {
    return {{DEPTH_LIMIT_MODE, 0}, {DEPTH_LIMIT_MINIMUM, 0}, {DEPTH_LIMIT_MAXIMUM, 0}};
}
// Fallbacks that leave the slope range at its full width, 0 to 90, with contact-only on.
// Strategies whose rows leave this list out, pocket for one, are not checked for these parameters.
StoredList contact() {
    return {{TOOL_CONTACT_CONDITIONS_CONTACT_ONLY, 1},
            {TOOL_CONTACT_CONDITIONS_SLOPE_FROM, 0},
            {TOOL_CONTACT_CONDITIONS_SLOPE_TO, 90}};
}
// Covers the block and its nested elements, each bare: the source falls back to 0, the operation
// to identifier 0 with union on, the tool to diameter 15 with a corner radius of half that, 7.5,
// and the adjustment to mode 1 with 0.5. Facing, swarf and project go without this list.
StoredList restMaterial() {
    return {{REST_MATERIAL_SOURCE, 0},
            {REST_MATERIAL_OPERATION_ID, 0},
            {REST_MATERIAL_OPERATION_UNION, 1},
            {REST_MATERIAL_OPERATION_PREVIOUS, 0},
            {REST_MATERIAL_OPERATION_GROUP, 0},
            {REST_MATERIAL_TOOL_CUTTER_DIAMETER, 15},
            {REST_MATERIAL_TOOL_CORNER_RADIUS, 7.5},
            {REST_MATERIAL_TOOL_STOCK_TO_LEAVE, 0.5},
            {REST_MATERIAL_ADJUSTMENT_MODE, 1},
            {REST_MATERIAL_ADJUSTMENT_VALUE, 0.5}};
}
// Shared by parallel and parallel roughing, where a bare `steep-areas` clears everything. Pencil
// has an element of the same name with other parameters and fallbacks, a slope angle of 60 for
// example, so its row spells them out instead of calling this.
StoredList steepAreas() {
    return {{STEEP_AREAS_ENABLED, 0},          {STEEP_AREAS_TRIM, 0},
            {STEEP_AREAS_MAXIMUM_STEPDOWN, 0}, {STEEP_AREAS_MINIMUM_STEPOVER, 0},
            {STEEP_AREAS_IGNORE_DISTANCE, 0},  {STEEP_AREAS_MERGE_DISTANCE, 0}};
}

// One strategy with the values its section must leave behind when the elements carry no
// attributes. The list need not name everything the section stores; what is missing from it is
// simply not checked.
struct AbsentCase {
    Strategy::Type strategy;
    // Put in just before the closing tag of the section. Empty when the written section already
    // has all the elements the row is about.
    std::string readerOnly;  // elements the writer never writes, appended bare
    StoredList stored;
};

// What each section stores for its elements without attributes.
const std::vector<AbsentCase>& absentCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Fallbacks belong to a section, not to a parameter: CUTTING_RADIUS_MINIMUM falls back
    // to 1 in contour but to 0 in horizontal clearing, and MAXIMUM_STEPOVER_PERCENT to 45 in
    // pocket but to 20 in horizontal clearing. A bare `ramping` likewise stores an angle of 2 and
    // a clearance of 3 in adaptive clearing, while the contour row expects nothing from it. Check
    // a changed fallback against the row of its own strategy, not against a neighbour.
    static const std::vector<AbsentCase> cases = {
        {Strategy::CONTOUR, "<ramping/>",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               contact(),
               depthLimit(),
               restMaterial(),
               {{CUTTING_RADIUS_MINIMUM, 1},
                {STEPDOWN, 1},
                {LINK_BY_Z_LEVEL, 0},
                {SPIRAL, 0},
                {FIT_ARCS, 1},
                {MACHINE_FLAT_AREAS, 0},
                {ALLOW_UNDERCUT, 0},
                {SINGLE_PASS_FLAT_AREAS, 0},
                {ORDER_FROM_BOTTOM, 0},
                {USE_NEXT_TOOL, 0},
                {NEXT_CUTTER_DIAMETER, 0},
                {NEXT_CUTTER_CORNER_RADIUS, 0},
                {CORNER_DEVIATION, 0},
                {MINIMUM_STEPOVER_PERCENT, 20},
                {MINIMUM_CAVITY_RADIUS, 0},
                {MAXIMUM_STEPOVER_PERCENT, 45},
                {SHALLOW_ENABLED, 0},
                {SHALLOW_TRIM, 0},
                {SHALLOW_MINIMUM_STEPDOWN, 0},
                {SHALLOW_STEPOVER, 0},
                {SHALLOW_IGNORE_DISTANCE, 0},
                {SHALLOW_MERGE_DISTANCE, 0}}})},
        {Strategy::POCKET, "",
         join({tolerance(0.1),
               stock(0.5),
               stockCheck(0.5),
               depthLimit(),
               restMaterial(),
               {{LINK_BY_Z_LEVEL, 0},
                {LINK_PER_CLUSTER, 0},
                {MACHINE_FLAT_AREAS, 1},
                {MACHINE_FROM_OUTSIDE, 0},
                {FIT_ARCS, 1},
                {ALLOW_UNDERCUT, 0},
                {ORDER_FROM_BOTTOM, 0},
                {ENABLE_OPENING_CUT, 0},
                {ENABLE_FINISHING, 0},
                {FINISHING_STEPOVER, 1},
                {FINISHING_NUMBER_OF_STEPS, 1},
                {MINIMUM_CAVITY_RADIUS, 0},
                {CORNER_DEVIATION, 0},
                {CUTTING_RADIUS_MINIMUM, 1},
                {STEPDOWN, 1},
                {MINIMUM_STEPOVER_PERCENT, 20},
                {MAXIMUM_STEPOVER_PERCENT, 45},
                {SHALLOW_ENABLED, 0},
                {SHALLOW_TRIM, 0},
                {SHALLOW_MINIMUM_STEPDOWN, 0.2},
                {SHALLOW_STEPOVER, 1},
                {RAMPING_STYLE, 1},
                {RAMP_ANGLE, 2},
                {RAMPING_Z_CLEARANCE, 3},
                {RAMPING_EXPLICIT_MINIMUM_PROFILE_DIAMETER, 0},
                {RAMPING_MINIMUM_PROFILE_DIAMETER, 0}}})},
        {Strategy::HORIZONTAL_CLEARING, "",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               depthLimit(),
               restMaterial(),
               {{CORNER_DEVIATION, 0},
                {CUTTING_RADIUS_MINIMUM, 0},
                {STEPDOWN, 1},
                {NUMBER_OF_STEPDOWNS, 0},
                {MINIMUM_CAVITY_RADIUS, 0},
                {ORDER_FROM_BOTTOM, 0},
                {LINK_BY_Z_LEVEL, 0},
                {LINK_PER_CLUSTER, 0},
                {IS_OPEN, 0},
                {FIT_ARCS, 1},
                {ALLOW_UNDERCUT, 0},
                {MINIMUM_STEPOVER_PERCENT, 20},
                {MAXIMUM_STEPOVER_PERCENT, 20},
                {LINKING_HORIZONTAL_LEAD_RADIUS, 5},
                {LINKING_LEAD_OUT_ENABLED, 0},
                {LINKING_HORIZONTAL_LEAD_OUT_RADIUS, 5},
                {RAMPING_STYLE, 1},
                {RAMPING_Z_CLEARANCE, 3},
                {RAMP_ANGLE, 2},
                {RAMPING_EXPLICIT_MINIMUM_PROFILE_DIAMETER, 0},
                {RAMPING_MINIMUM_PROFILE_DIAMETER, 0}}})},
        {Strategy::SCALLOP, "",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               contact(),
               depthLimit(),
               restMaterial(),
               {{STEPOVER, 1},
                {SMOOTHING_VALUE, 0},
                {SHALLOW_ANGLE, 0},
                {SHALLOW_OVERLAP, 0},
                {INSIDE_OUT, 0},
                {SPIRAL, 0},
                {AUTOMATIC_SMOOTHING, 1},
                {ADD_CENTER_PASS, 0},
                {ORDER_BY_DISTANCE, 0},
                {SHALLOW, 1},
                {SCALLOP_SHALLOW_OVERLAP, 1}}})},
        {Strategy::FACING, "<stock-to-leave-check/>",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               depthLimit(),
               {{MACHINING_ANGLE, 0},
                {MAXIMUM_STEPDOWN, 1},
                {FINISHING_STEPOVER, 1},
                {FACING_MAXIMUM_STEPOVER_PERCENT, 50},
                {FINISHING_STEPDOWN, 0},
                {FINISHING_NUMBER_OF_LEVELS, 0},
                {OVERLAP_ACROSS, 0},
                {OVERLAP_ALONG, 0},
                {TRIM_PASSES, 0},
                {EVEN_STEPS, 0}}})},
        {Strategy::PARALLEL, "",
         join({tolerance(0.01),
               stock(0.01),
               stockCheck(0.01),
               contact(),
               depthLimit(),
               restMaterial(),
               steepAreas(),
               {{MACHINING_ANGLE, 0},
                {PERPENDICULAR_FILL_ANGLE, 0},
                {FINISHING_STEPDOWN, 0},
                {FINISHING_NUMBER_OF_STEPS, 0},
                {SHALLOW_ANGLE, 0},
                {SHALLOW_OVERLAP, 0},
                {AUTOMATIC_ANGLE, 0},
                {FIT_ARCS, 0},
                {PERPENDICULAR_FILL, 0},
                {ALLOW_UNDERCUT, 0},
                {OPTIMIZE_CUT_ORDER, 1},
                {STEPOVER, 1},
                {LINKING_CONNECT_USING_CURVE, 1}}})},
        {Strategy::PARALLEL_ROUGHING, "<automatic-angle/><allow-negative-z/><finishing-stepdown/>",
         join({tolerance(0.01),
               stock(0.01),
               stockCheck(0.01),
               contact(),
               depthLimit(),
               restMaterial(),
               steepAreas(),
               {{MACHINING_ANGLE, 0},
                {STEPOVER, 1},
                {MAXIMUM_STEPDOWN, 1},
                {SHALLOW_ANGLE, 0},
                {SHALLOW_OVERLAP, 0},
                {ALLOW_POSITIVE_Z, 0},
                {ALLOW_UNDERCUT, 0},
                {OPTIMIZE_CUT_ORDER, 1},
                {AUTOMATIC_ANGLE, 0},
                {ALLOW_NEGATIVE_Z, 0},
                {FINISHING_STEPDOWN, 0}}})},
        {Strategy::RADIAL, "",
         join({tolerance(0.01),
               stock(0.01),
               stockCheck(0.01),
               contact(),
               depthLimit(),
               restMaterial(),
               {{FINISHING_STEPDOWN, 0},
                {STEP_ALONG_LENGTH, 0},
                {FINISHING_NUMBER_OF_STEPS, 0},
                {SHALLOW_ANGLE, 0},
                {SHALLOW_OVERLAP, 1},
                {ALLOW_UNDERCUT, 0},
                {FIT_ARCS, 0},
                {OPTIMIZE_CUT_ORDER, 1},
                {USE_OUTER_RADIUS, 0},
                {ANGLE_RANGE_FROM, 0},
                {ANGLE_RANGE_TO, 360},
                {RADIUS_RANGE_INNER, 0},
                {RADIUS_RANGE_OUTER, 100},
                {STEPOVER, 1},
                {CENTER_ENABLED, 0},
                {LINKING_CONNECT_USING_CURVE, 1}}})},
        {Strategy::SPIRAL, "",
         join({tolerance(0.01),
               stock(0.01),
               stockCheck(0.01),
               contact(),
               depthLimit(),
               restMaterial(),
               {{RADIUS_RANGE_INNER, 0},
                {RADIUS_RANGE_OUTER, 100},
                {CLOCKWISE, 1},
                {INSIDE_OUT, 1},
                {OPTIMIZE_CUT_ORDER, 1},
                {USE_OUTER_RADIUS, 0},
                {STEPOVER, 1},
                {CENTER_ENABLED, 0},
                {LINKING_CONNECT_USING_CURVE, 1}}})},
        {Strategy::PENCIL, "",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               contact(),
               depthLimit(),
               restMaterial(),
               {{CUTTING_RADIUS_MINIMUM, 0},
                {OVERTHICKNESS, 0},
                {BITANGENT_ANGLE, 165},
                {STEPOVER, 1},
                {STEPOVER_FULL_PART, 0},
                {SPIRAL, 0},
                {STEPOVER_NUMBER_OF_STEPOVERS, 0},
                {STEPOVER_REFERENCE_TOOL, 12},
                {STEPOVER_CORNER_CUTTING_MODE, 0},
                {STEEP_AREAS_SLOPE_ANGLE, 60},
                {STEEP_AREAS_STEPOVER, 1},
                {STEPDOWN, 0.5},
                {STEEP_AREAS_SLOPE_CUTTING_MODE, 0},
                {SHALLOW_ANGLE, 60},
                {UP_DOWN_MILLING_OVERLAP, 1},
                {ADD_CENTER_PASS, 0},
                {INSIDE_OUT, 0},
                {PREFER_CLIMB_MILLING, 1}}})},
        {Strategy::ADAPTIVE_CLEARING, "<ramping/>",
         join({tolerance(0.1),
               stock(0.5),
               stockCheck(0.5),
               depthLimit(),
               restMaterial(),
               {{LINK_BY_Z_LEVEL, 0},
                {MACHINE_CAVITIES, 1},
                {ALLOW_UNDERCUT, 0},
                {FIT_ARCS, 1},
                {ENABLE_VOLUME_CONTROL, 0},
                {MACHINE_FROM_OUTSIDE, 0},
                {RAMP_ISLANDS, 0},
                {LOAD_OPTIMAL, 25},
                {CUTTING_RADIUS_MINIMUM, 1},
                {MAXIMUM_LOAD, 1},
                {MINIMUM_CAVITY_RADIUS, 0},
                {MAXIMUM_STEPDOWN, 1},
                {SHALLOW, 0},
                {ADAPTIVE_CLEARING_SHALLOW_MINIMUM_STEPDOWN, 0},
                {SHALLOW_OVERLAP, 0},
                {RAMPING_Z_CLEARANCE, 3},
                {RAMP_ANGLE, 2}}})},
        {Strategy::HYBRID, "",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               depthLimit(),
               restMaterial(),
               {{FINISHING_STEPDOWN, 1},
                {FINISHING_STEPOVER, 1},
                {SHALLOW_ANGLE, 45},
                {SHALLOW_OVERLAP, 0},
                {MACHINING_ANGLE, 0},
                {SMOOTHING_VALUE, 0},
                {NEXT_CUTTER_DIAMETER, 0},
                {NEXT_CUTTER_CORNER_RADIUS, 0},
                {PERPENDICULAR_FILL_ANGLE, 22.5},
                {SHALLOW, 0},
                {HYBRID_SHALLOW_MINIMUM_STEPDOWN, 1},
                {HYBRID_SHALLOW_STEPOVER, 1},
                {SPIRAL, 0},
                {AUTOMATIC_SMOOTHING, 1},
                {FIT_ARCS, 1},
                {ADD_CENTER_PASS, 0},
                {INSIDE_OUT, 0},
                {MACHINE_STEEP_FIRST, 1},
                {ORDER_BY_DEPTH, 0},
                {PERPENDICULAR_FILL, 0},
                {IGNORE_FLAT_AREAS, 0},
                {USE_NEXT_TOOL, 0}}})},
        {Strategy::SWARF, "",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               {{OTHER_SIDE, 0},
                {AXIAL_SHIFT, 0},
                {TOOL_OFFSET, 0},
                {MAXIMUM_STEPDOWN, 1},
                {FINISHING_NUMBER_OF_STEPS, 10},
                {RAMP_ANGLE, 2},
                {ALONG_TOP, 0},
                {PASS_OVERLAP, 0},
                {REPEAT_PASS, 0},
                {FAN_DISTANCE, 100},
                {MAXIMUM_SEGMENT_LENGTH, 5},
                {MAXIMUM_TOOL_AXIS_SWEEP, 5}}})},
        {Strategy::PROJECT, "",
         join({tolerance(0.01),
               stock(0),
               stockCheck(0),
               contact(),
               depthLimit(),
               {{SHALLOW_ANGLE, 0},
                {UP_DOWN_MILLING_OVERLAP, 0},
                {FINISHING_STEPDOWN, 0},
                {NUMBER_OF_STEPDOWNS, 0},
                {OPTIMIZE_CUT_ORDER, 1}}})},
    };
    return cases;
}

// Writes the built-in set of a strategy, strips the attributes, and reads the rest into a spoilt
// set of another strategy. A listed value can match afterwards only if the reader wrote the
// fallback itself; leaving a parameter alone because its attribute is absent would fail.
TEST(StrategySectionsTest, ElementsWithoutAttributesStoreTheirFallbacks) {
    for (const AbsentCase& c : absentCases()) {
        SCOPED_TRACE("strategy " + std::to_string(c.strategy));
        std::string section = bareSection(c.strategy);
        // The last "</" in the text starts the section's own closing tag, so the extra elements
        // become its last children. Searching from the front would land inside the first nested
        // element that is closed separately.
        section.insert(section.rfind("</"), c.readerOnly);
        // The target must start with a strategy other than the one read, or the check of STRATEGY
        // at the end would prove nothing. Morph serves for the rows above; the switch to contour
        // is there for a row about morph itself.
        Parameters target(c.strategy == Strategy::MORPH ? Strategy::CONTOUR : Strategy::MORPH,
                          UNIT_MILLIMETERS);
        // Has to come before the read. The target may by chance already hold the expected
        // fallback, for instance a tolerance of 0.01, and the test would then pass without
        // anything being stored.
        for (const Stored& s : c.stored) {
            poison(target, s.id, s.value);
        }
        // ASSERT leaves the test function, so a refused section also ends the loop over the
        // strategies after it. The section is printed because it is generated and appears nowhere
        // in the source.
        ASSERT_TRUE(read(kLinking + section, target)) << section;
        expectStored(target, c.stored);
        // The strategy comes from the name of the section element; no attribute or separate
        // element states it.
        EXPECT_EQ(c.strategy, target.get<int>(STRATEGY));
    }
}

// One body for a section, with what the read must answer, what it must store and what it must
// leave alone. An identifier belongs in one of the two lists, not in both, since they ask for
// opposite outcomes.
struct RuleCase {
    // The bare element name. The test writes the opening and closing tags around the body and adds
    // the unit.
    std::string section;
    std::string body;
    // False means that the whole read is refused, not that nothing was stored: `stored` and `kept`
    // are checked in either case.
    bool reads;
    StoredList stored;              // stored, also when the read fails later
    std::vector<ParameterID> kept;  // left as they were
};

// The sections' own rules: elements read together or not at all, attributes
// stored as they come, words kept or refused, values read into other
// parameters.
TEST(StrategySectionsTest, SpecialRulesOfTheSections) {
    // In these rows an unreadable number takes its fallback and reading goes on, while an unknown
    // word or a yes-no spelt 'Yes', 'on' or 'true' ends the read where the section evaluates it.
    // So `<number-of-steps value='3.5'/>` in swarf stores 10 and succeeds, but `<repeat-pass
    // value='1'/>` fails. An empty word differs from a missing one: hybrid accepts
    // `<shallow-method value=''/>` and keeps the parameter, yet refuses `<shallow-method/>`. Order
    // shows in failures: adaptive clearing's `stepdown` has stored its maximum, 1, before 'Yes' is
    // refused, whereas pencil's `stepover` stores nothing if one of its words is bad.
    const RuleCase cases[] = {
        // Adaptive clearing: `stepdown` takes `value`, then `maximum`; `step-up` keeps what is absent.
        {"adaptive-clearing", "<stepdown/>", true, {{MAXIMUM_STEPDOWN, 1}}, {MACHINE_FLAT_AREAS}},
        {"adaptive-clearing", "<stepdown value='4'/>", true, {{MAXIMUM_STEPDOWN, 4}}, {}},
        {"adaptive-clearing",
         "<stepdown value='4' maximum='6' flat-machining='yes'/>",
         true,
         {{MAXIMUM_STEPDOWN, 6}, {MACHINE_FLAT_AREAS, 1}},
         {}},
        {"adaptive-clearing",
         "<stepdown maximum='x' flat-machining='Yes'/>",
         false,
         {{MAXIMUM_STEPDOWN, 1}},
         {MACHINE_FLAT_AREAS}},
        {"adaptive-clearing", "<step-up/>", true, {}, {STEP_UP, STEP_UP_APPLY_TO_WALLS, STEP_UP_ENABLED}},
        {"adaptive-clearing", "<step-up value='2.5'/>", true, {{STEP_UP, 2.5}}, {STEP_UP_ENABLED}},
        {"adaptive-clearing",
         "<step-up value='x' apply-to-walls='no' enabled='yes'/>",
         true,
         {{STEP_UP, 1}, {STEP_UP_APPLY_TO_WALLS, 0}, {STEP_UP_ENABLED, 1}},
         {}},
        {"adaptive-clearing",
         "<step-up enabled='on' apply-to-walls='yes' value='3'/>",
         false,
         {},
         {STEP_UP, STEP_UP_APPLY_TO_WALLS, STEP_UP_ENABLED}},
        {"adaptive-clearing",
         "<step-up enabled='yes' apply-to-walls='on' value='3'/>",
         false,
         {{STEP_UP_ENABLED, 1}},
         {STEP_UP, STEP_UP_APPLY_TO_WALLS}},
        {"adaptive-clearing", "<retract-steps number='x'/><retract-steps number='5'/>", true, {}, {}},
        {"adaptive-clearing",
         "<shallow enabled='YES' minimum-stepdown='3'/>",
         false,
         {},
         {SHALLOW, ADAPTIVE_CLEARING_SHALLOW_MINIMUM_STEPDOWN}},
        {"adaptive-clearing",
         "<rest-material source='model'><model url='file:///m/a%20b.stl'/></rest-material>",
         true,
         {{REST_MATERIAL_SOURCE, 2}},
         {}},
        // Hybrid: the next cutter by its radius, shallow words refused or kept.
        {"hybrid", "<next-cutter-radius value='2.5'/>", true, {{NEXT_CUTTER_DIAMETER, 5}}, {}},
        {"hybrid",
         "<next-cutter-radius value='2.5'/><next-cutter-diameter value='3'/>",
         true,
         {{NEXT_CUTTER_DIAMETER, 3}},
         {}},
        {"hybrid",
         "<shallow-strategy value='scallop'/><shallow-method value='fixed direction'/>",
         true,
         {{SHALLOW_STRATEGY, 3}, {SHALLOW_METHOD, 1}},
         {}},
        {"hybrid",
         "<shallow-method value=''/><shallow-direction value=''/>",
         true,
         {},
         {SHALLOW_METHOD, SHALLOW_DIRECTION}},
        {"hybrid", "<shallow-direction value='both ways'/>", true, {{SHALLOW_DIRECTION, 2}}, {}},
        {"hybrid", "<shallow-method value='closed '/>", false, {}, {SHALLOW_METHOD}},
        {"hybrid", "<shallow-direction value='down'/>", false, {}, {SHALLOW_DIRECTION}},
        {"hybrid", "<shallow-strategy/>", false, {}, {SHALLOW_STRATEGY}},
        {"hybrid", "<shallow-method/>", false, {}, {SHALLOW_METHOD}},
        {"hybrid", "<shallow-strategy value='pencil'/>", false, {}, {SHALLOW_STRATEGY}},
        {"hybrid",
         "<machine-steep-first/><shallow/>",
         true,
         {{MACHINE_STEEP_FIRST, 1},
          {SHALLOW, 0},
          {HYBRID_SHALLOW_MINIMUM_STEPDOWN, 1},
          {HYBRID_SHALLOW_STEPOVER, 1}},
         {}},
        // Swarf: its own words, the sync mode never read, the number of steps as an integer.
        {"swarf", "<cutting-mode value='helical'/>", true, {{SWARF_CUTTING_MODE, 0}}, {}},
        {"swarf",
         "<cutting-mode value='morph-spiral'/><sync-mode value='by-entity'/>",
         true,
         {{SWARF_CUTTING_MODE, 7}},
         {SYNC_MODE}},
        {"swarf", "<cutting-mode/>", false, {}, {SWARF_CUTTING_MODE}},
        {"swarf", "<number-of-steps value='3'/>", true, {{FINISHING_NUMBER_OF_STEPS, 3}}, {}},
        {"swarf", "<number-of-steps value='3.5'/>", true, {{FINISHING_NUMBER_OF_STEPS, 10}}, {}},
        {"swarf",
         "<number-of-steps value=''/><other-side/>",
         true,
         {{FINISHING_NUMBER_OF_STEPS, 10}, {OTHER_SIDE, 0}},
         {}},
        {"swarf", "<repeat-pass value='1'/>", false, {}, {REPEAT_PASS}},
        {"swarf",
         "<rest-material source='operation'><operation id='4'/></rest-material>",
         true,
         {},
         {REST_MATERIAL_SOURCE, REST_MATERIAL_OPERATION_ID}},
        // Radial and spiral: the centre's position is checked and dropped.
        {"radial", "<center enabled='yes' position='(1, 2, 3)'/>", true, {{CENTER_ENABLED, 1}}, {}},
        {"radial", "<center enabled='yes' position='1, 2, 3'/>", false, {}, {CENTER_ENABLED}},
        {"spiral", "<center enabled='no'/>", true, {{CENTER_ENABLED, 0}}, {}},
        {"spiral", "<center enabled='yes' position='(1, 2)'/>", false, {}, {CENTER_ENABLED}},
        {"spiral", "<center enabled='true' position='(1, 2, 3)'/>", false, {}, {CENTER_ENABLED}},
        {"spiral", "<direction value='up'/><direction/>", true, {}, {DIRECTION}},
        // Pencil: `stepover` and `steep-areas` are stored whole or not at all.
        {"pencil",
         "<stepover/><steep-areas/>",
         true,
         {{STEPOVER, 1},
          {STEPOVER_FULL_PART, 0},
          {SPIRAL, 0},
          {STEPOVER_NUMBER_OF_STEPOVERS, 0},
          {STEPOVER_REFERENCE_TOOL, 12},
          {STEPOVER_CORNER_CUTTING_MODE, 0},
          {STEEP_AREAS_SLOPE_ANGLE, 60},
          {STEEP_AREAS_STEPOVER, 1},
          {STEPDOWN, 0.5},
          {STEEP_AREAS_SLOPE_CUTTING_MODE, 0}},
         {}},
        {"pencil",
         "<stepover value='3' full-part='true'/>",
         false,
         {},
         {STEPOVER, STEPOVER_FULL_PART, SPIRAL, STEPOVER_NUMBER_OF_STEPOVERS, STEPOVER_REFERENCE_TOOL,
          STEPOVER_CORNER_CUTTING_MODE}},
        {"pencil",
         "<stepover value='3' corner-cutting-mode='sharp'/>",
         false,
         {},
         {STEPOVER, STEPOVER_CORNER_CUTTING_MODE}},
        {"pencil",
         "<steep-areas slope-angle='30' slope-cutting-mode='pocket'/>",
         true,
         {{STEEP_AREAS_SLOPE_ANGLE, 30}, {STEEP_AREAS_SLOPE_CUTTING_MODE, 1}},
         {}},
        {"pencil",
         "<steep-areas slope-angle='30' slope-cutting-mode='Pocket'/>",
         false,
         {},
         {STEEP_AREAS_SLOPE_ANGLE, STEEP_AREAS_SLOPE_CUTTING_MODE, STEPDOWN}},
        {"pencil",
         "<stepover number-of-stepovers='-2'/><linking connect-using-curve='x'/>",
         true,
         {{STEPOVER_NUMBER_OF_STEPOVERS, 0}},
         {LINKING_CONNECT_USING_CURVE}},
        {"pencil",
         "<steep-direction value='other way'/><direction value='up'/>",
         true,
         {{STEEP_DIRECTION, 1}, {DIRECTION, 4}},
         {}},
        {"pencil", "<shallow-direction/>", false, {}, {SHALLOW_DIRECTION}},
        // Presence flags and the vertical stock.
        {"contour",
         "<stock-to-leave value='0.25'/>",
         true,
         {{HORIZONTAL_STOCK_TO_LEAVE, 0.25},
          {VERTICAL_STOCK_TO_LEAVE_ENABLED, 0},
          {VERTICAL_STOCK_TO_LEAVE, 0.25}},
         {}},
        {"contour",
         "<stock-to-leave value='0.25' vertical='0.5'/>",
         true,
         {{VERTICAL_STOCK_TO_LEAVE_ENABLED, 1}, {VERTICAL_STOCK_TO_LEAVE, 0.5}},
         {}},
        {"contour",
         "<stock-to-leave-check value='0.25' vertical='nan'/>",
         true,
         {{VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED, 1}, {VERTICAL_STOCK_TO_LEAVE_CHECK, 0.25}},
         {}},
        {"contour", "<shallow enabled='YES'/>", false, {}, {SHALLOW_ENABLED, SHALLOW_TRIM}},
        // The empty word the writer gives for a value without one keeps the parameter.
        {"contour",
         "<direction value=''/><depth-limit mode='' minimum='2'/>",
         true,
         {{DEPTH_LIMIT_MINIMUM, 2}},
         {DIRECTION, DEPTH_LIMIT_MODE}},
        {"contour", "<ramping angle='9' z-clearance='9'/>", true, {}, {RAMP_ANGLE, RAMPING_Z_CLEARANCE}},
        {"project",
         "<shallow-overlap value='0.3'/>",
         true,
         {{UP_DOWN_MILLING_OVERLAP, 0.3}},
         {SHALLOW_OVERLAP}},
        {"project",
         "<finishing-number-of-levels value='-1'/><direction value='up'/>",
         true,
         {{NUMBER_OF_STEPDOWNS, 0}, {DIRECTION, 4}},
         {}},
        {"project", "<direction value='climb'/>", false, {}, {DIRECTION}},
        {"project", "<optimize-cut-order value='true'/>", false, {}, {OPTIMIZE_CUT_ORDER}},
        // Horizontal clearing: the lead radii override linking's; ramping into the strategy's own.
        {"horizontal-clearing",
         "<contour-linking lead-radius='3'/>",
         true,
         {{LINKING_HORIZONTAL_LEAD_RADIUS, 3},
          {LINKING_LEAD_OUT_ENABLED, 0},
          {LINKING_HORIZONTAL_LEAD_OUT_RADIUS, 3}},
         {}},
        {"horizontal-clearing",
         "<contour-class-linking lead-radius='3' lead-out-radius='x'/>",
         true,
         {{LINKING_HORIZONTAL_LEAD_RADIUS, 3},
          {LINKING_LEAD_OUT_ENABLED, 1},
          {LINKING_HORIZONTAL_LEAD_OUT_RADIUS, 5}},
         {}},
        {"horizontal-clearing",
         "<ramping style='zigzag' angle='4'/>",
         true,
         {{RAMPING_STYLE, 2}, {RAMP_ANGLE, 4}},
         {LINKING_RAMPING_STYLE, LINKING_RAMPING_ANGLE}},
        {"horizontal-clearing", "<ramping style='Helix' angle='4'/>", false, {}, {RAMPING_STYLE, RAMP_ANGLE}},
        {"horizontal-clearing", "<number-of-stepdowns value='3.0'/>", true, {{NUMBER_OF_STEPDOWNS, 0}}, {}},
        {"horizontal-clearing", "<direction value='both ways'/>", false, {}, {DIRECTION}},
        {"pocket",
         "<ramping explicit-minimum-profile-diameter='maybe'/>",
         false,
         {},
         {RAMPING_STYLE, RAMPING_EXPLICIT_MINIMUM_PROFILE_DIAMETER}},
        {"pocket", "<finishing-number-of-steps value='2.5'/>", true, {{FINISHING_NUMBER_OF_STEPS, 1}}, {}},
        // Facing: required words; parallel roughing reads its own.
        {"facing", "<cutting-mode/>", false, {}, {FACING_CUTTING_MODE}},
        {"facing", "<cutting-mode value='spiral'/>", false, {}, {FACING_CUTTING_MODE}},
        {"facing",
         "<finishing-number-of-levels value='1000000'/><rest-material source='x'/>",
         true,
         {{FINISHING_NUMBER_OF_LEVELS, 1000000}},
         {REST_MATERIAL_SOURCE}},
        {"parallel-roughing",
         "<cutting-mode value='allow plunges'/><allow-negative-z value='yes'/>",
         true,
         {{CUTTING_MODE, 2}, {ALLOW_NEGATIVE_Z, 1}},
         {}},
        {"parallel-roughing", "<allow-positive-z value='Yes'/>", false, {}, {ALLOW_POSITIVE_Z}},
        {"parallel",
         "<steep-areas trim='true' maximum-stepdown='4'/>",
         false,
         {},
         {STEEP_AREAS_TRIM, STEEP_AREAS_MAXIMUM_STEPDOWN}},
        {"parallel",
         "<steep-areas maximum-stepdown='x'><steep-areas enabled='bad'/></steep-areas>",
         true,
         {{STEEP_AREAS_MAXIMUM_STEPDOWN, 0}},
         {}},
        {"parallel", "<stepover enabled='maybe' value='2'/>", true, {{STEPOVER, 2}}, {STEPOVER_ENABLED}},
        // Rest material: every source word, a model url, unknown children skipped.
        {"scallop",
         "<rest-material source='model'><model url='file:///r/a%2541%20%C3%A9.stl'/><x/></rest-material>",
         true,
         {{REST_MATERIAL_SOURCE, 2}},
         {}},
        {"scallop", "<rest-material source='mesh'/>", false, {}, {REST_MATERIAL_SOURCE}},
        {"scallop",
         "<rest-material><model url='file:///r/%zz'/></rest-material>",
         false,
         {{REST_MATERIAL_SOURCE, 0}},
         {REST_MATERIAL_MODEL_URL}},
        {"scallop", "<rest-material><model/></rest-material>", false, {}, {REST_MATERIAL_MODEL_URL}},
        {"scallop",
         "<rest-material><model url='http://host/m.stl'/></rest-material>",
         false,
         {},
         {REST_MATERIAL_MODEL_URL}},
        {"scallop",
         "<rest-material source='tool'><tool cutter-diameter='6' corner-radius='1' stock-to-leave='0.2'/>"
         "<adjustment mode='machine' value='0.3'/><operation id='-1' union='no'/></rest-material>",
         true,
         {{REST_MATERIAL_SOURCE, 3},
          {REST_MATERIAL_TOOL_CUTTER_DIAMETER, 6},
          {REST_MATERIAL_TOOL_CORNER_RADIUS, 1},
          {REST_MATERIAL_TOOL_STOCK_TO_LEAVE, 0.2},
          {REST_MATERIAL_ADJUSTMENT_MODE, 2},
          {REST_MATERIAL_ADJUSTMENT_VALUE, 0.3},
          {REST_MATERIAL_OPERATION_ID, 0},
          {REST_MATERIAL_OPERATION_UNION, 0}},
         {}},
        {"scallop",
         "<rest-material source='none'><adjustment mode='Computed'/></rest-material>",
         false,
         {{REST_MATERIAL_SOURCE, 0}},
         {REST_MATERIAL_ADJUSTMENT_MODE}},
        {"scallop", "<shallow enabled='Yes'/>", false, {}, {SHALLOW, SCALLOP_SHALLOW_OVERLAP}},
        {"scallop",
         "<direction value='down'/><direction value='conventional'/>",
         false,
         {{DIRECTION, 3}},
         {}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.section + ": " + c.body);
        // A fresh set for each row, so nothing carries over from the row before. No row is about
        // morph, so the parameters looked at come from a section of another strategy than the
        // target's.
        Parameters target(Strategy::MORPH, UNIT_MILLIMETERS);
        for (const Stored& s : c.stored) {
            // Done for refused sections too: there a match proves that the reader had got past
            // this value before it gave up.
            poison(target, s.id, s.value);
        }
        // Holds the values as they are right before the read. They are fetched back from the set
        // and not calculated, so the later comparison does not depend on how poison changes them.
        std::map<ParameterID, double> before;
        for (ParameterID id : c.kept) {
            // The morph set need not contain every parameter of the other strategies. One that is
            // missing gets a 0 first, so that valueOf has something to fetch; poison then stores
            // it again in the type its identifier calls for.
            if (!target.contains(id)) {
                target.set<int>(id, 0);
            }
            // Moves the value away from where it stood, an integer 0 to 3 for example. Without
            // this a reader that wrongly stored a default equal to the old value would go
            // unnoticed.
            poison(target, id, valueOf(target, id));
            before[id] = valueOf(target, id);
        }
        // EXPECT and not ASSERT, because the two checks below matter just as much when the section
        // is refused. For the first row the text between linking and the end of the root is
        // `<adaptive-clearing unit='millimeters'><stepdown/></adaptive-clearing>`.
        EXPECT_EQ(c.reads,
                  read(kLinking + "<" + c.section + " unit='millimeters'>" + c.body + "</" + c.section + ">",
                       target));
        expectStored(target, c.stored);
        // Compares with the snapshot, so even a store of the usual fallback into one of these
        // parameters counts as an error.
        for (const auto& [id, value] : before) {
            EXPECT_EQ(value, valueOf(target, id)) << "identifier " << static_cast<int32_t>(id);
        }
    }
}

// Makes the same cut as bareSection, from behind "</linking>" up to "<geometry", but for a set the
// caller has filled, and with all attributes left in place.
std::string sectionOf(const Parameters& set) {
    const std::string text = written(set);
    const size_t start = text.find("</linking>") + 10;
    return text.substr(start, text.find("<geometry") - start);
}

// A plain search, so the fragment has to match to the letter, including the order of attributes
// and the double quotes of the writer. A fragment that spans two elements also proves that they
// follow each other directly.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Looks at the writer where a number has to become a word or a particular number form, including
// values that no word exists for, and reads several of the documents back to show which values
// return and which are changed on the way.
TEST(StrategySectionsTest, WriterWordsAndForms) {
    // Hybrid: the method's texts follow the shallow strategy.
    for (const auto& [strategy, method, strategyText, methodText] :
         {std::tuple{3, 1, "scallop", "trim"}, std::tuple{5, 0, "parallel", "automatic direction"},
          std::tuple{7, 1, "scallop", ""}}) {
        // The method's text depends on both numbers: method 1 under strategy 3 is "trim", method 0
        // under strategy 5 is "automatic direction". Strategy 7 has no word of its own; it is
        // written as "scallop", with an empty word for the method.
        Parameters set(Strategy::HYBRID, UNIT_MILLIMETERS);
        set.set<int>(SHALLOW_STRATEGY, strategy);
        set.set<int>(SHALLOW_METHOD, method);
        const std::string section = sectionOf(set);
        // Both elements are in one fragment, so the method must directly follow the strategy it is
        // interpreted by.
        EXPECT_TRUE(contains(section, "<shallow-strategy value=\"" + std::string(strategyText) +
                                          "\"/><shallow-method value=\"" + methodText + "\"/>"))
            << section;
        Parameters target(Strategy::HYBRID, UNIT_MILLIMETERS);
        // Set to 0 so that the outcome can be told apart: in the first case the 1 has to come from
        // the text, in the third the empty word has to leave this 0 in place.
        target.set<int>(SHALLOW_METHOD, 0);
        ASSERT_TRUE(readParametersFromText(fromUTF8(written(set)), UNIT_MILLIMETERS, target));
        // Strategy 7 went out as "scallop" and so returns as 3, the number of that word. A value
        // outside the table does not survive the round trip.
        EXPECT_EQ(strategy == 7 ? 3 : strategy, target.get<int>(SHALLOW_STRATEGY));
        // In the third case the set held method 1, but an empty word was written; the reader keeps
        // what the target has, which is the 0 from above.
        EXPECT_EQ(strategy == 7 ? 0 : method, target.get<int>(SHALLOW_METHOD));
    }

    // Swarf: values outside its tables.
    Parameters swarf(Strategy::SWARF, UNIT_MILLIMETERS);
    // Neither 9 nor the 7 below has a word in the swarf tables. The writer must still give a word
    // the element can carry: "single-pass" for the cutting mode and "automatic" for the sync mode.
    swarf.set<int>(SWARF_CUTTING_MODE, 9);
    swarf.set<int>(SYNC_MODE, 7);
    EXPECT_TRUE(contains(sectionOf(swarf), "<sync-mode value=\"automatic\"/>"));
    EXPECT_TRUE(contains(sectionOf(swarf), "<cutting-mode value=\"single-pass\"/>"));

    // Counts in integer form; six digits where the "%g" form is asked for.
    Parameters pocket(Strategy::POCKET, UNIT_MILLIMETERS);
    // A million is the smallest power of ten that "%g" turns into exponent form, 1e+06. The count
    // must appear with all its digits, and the read below has to bring back the same number.
    pocket.set<int>(FINISHING_NUMBER_OF_STEPS, 1000000);
    EXPECT_TRUE(contains(sectionOf(pocket), "<finishing-number-of-steps value=\"1000000\"/>"));
    Parameters target(Strategy::POCKET, UNIT_MILLIMETERS);
    ASSERT_TRUE(readParametersFromText(fromUTF8(written(pocket)), UNIT_MILLIMETERS, target));
    EXPECT_EQ(1000000, target.get<int>(FINISHING_NUMBER_OF_STEPS));
    Parameters clearing(Strategy::HORIZONTAL_CLEARING, UNIT_MILLIMETERS);
    // The writer passes a negative count through unchanged, but the reader does not accept it:
    // after the round trip the count is 0.
    clearing.set<int>(NUMBER_OF_STEPDOWNS, -3);
    // With six significant digits 1234567.8 becomes 1.23457e+06 and is read back as 1234570. The
    // loss is expected here, so do not compare such values with the original after a round trip.
    clearing.set<double>(MINIMUM_CAVITY_RADIUS, 1234567.8);
    EXPECT_TRUE(contains(sectionOf(clearing), "<number-of-stepdowns value=\"-3\"/>"));
    EXPECT_TRUE(contains(sectionOf(clearing), "<minimum-cavity-radius value=\"1.23457e+06\"/>"));
    // Reuses the pocket target from above; the document names its own strategy, so a set of
    // another one may receive it.
    ASSERT_TRUE(readParametersFromText(fromUTF8(written(clearing)), UNIT_MILLIMETERS, target));
    EXPECT_EQ(0, target.get<int>(NUMBER_OF_STEPDOWNS));
    EXPECT_EQ(1234570, target.get<double>(MINIMUM_CAVITY_RADIUS));
    Parameters pencil(Strategy::PENCIL, UNIT_MILLIMETERS);
    // The six digits count from the first that is not zero, and the last is rounded: 0.12345678
    // gives 0.123457.
    pencil.set<double>(STEPOVER_REFERENCE_TOOL, 0.12345678);
    EXPECT_TRUE(contains(sectionOf(pencil), "reference-tool=\"0.123457\""));
}

// Covers attributes and elements whose presence depends on another parameter, and what the reader
// makes of their absence. Since presence itself sets flags on reading, writing one attribute too
// many changes the set that comes back.
TEST(StrategySectionsTest, ConditionalAttributesAndTheRestMaterialBlock) {
    // Vertical stock only while enabled, except in facing and project.
    for (Strategy::Type strategy : {Strategy::CONTOUR, Strategy::FACING, Strategy::PROJECT}) {
        Parameters set(strategy, UNIT_MILLIMETERS);
        // Both flags are off while the vertical stock has a value of its own, 0.75, unlike the
        // horizontal 0. That separates strategies that look at the flag from those that write the
        // value regardless.
        set.set<bool>(VERTICAL_STOCK_TO_LEAVE_ENABLED, false);
        set.set<bool>(VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED, false);
        set.set<double>(VERTICAL_STOCK_TO_LEAVE, 0.75);
        const std::string section = sectionOf(set);
        const bool always = strategy != Strategy::CONTOUR;
        // For contour the comparison is with false, so the same line demands that the attribute is
        // missing there and present in facing and project.
        EXPECT_EQ(always, contains(section, "<stock-to-leave value=\"0\" vertical=\"0.75\"/>")) << section;
        // The fragment stops before the value, because only the presence of the attribute is in
        // question. Project writes it for the check stock as well; facing does not, as it has no
        // such element at all, which the next check confirms.
        EXPECT_EQ(strategy == Strategy::PROJECT,
                  contains(section, "<stock-to-leave-check value=\"0\" vertical="));
        EXPECT_EQ(strategy != Strategy::FACING, contains(section, "<stock-to-leave-check"));
        Parameters target(strategy, UNIT_MILLIMETERS);
        ASSERT_TRUE(readParametersFromText(fromUTF8(written(set)), UNIT_MILLIMETERS, target));
        // The flag is not written itself; the reader derives it from the attribute. Facing and
        // project therefore come back with it on although it was off, while contour stays off.
        EXPECT_EQ(always, target.get<bool>(VERTICAL_STOCK_TO_LEAVE_ENABLED));
        // Contour loses the 0.75: without the attribute the vertical stock takes the horizontal
        // value, which is 0.
        EXPECT_EQ(always ? 0.75 : 0, target.get<double>(VERTICAL_STOCK_TO_LEAVE));
        EXPECT_EQ(strategy == Strategy::PROJECT, target.get<bool>(VERTICAL_STOCK_TO_LEAVE_CHECK_ENABLED));
    }

    // No operation element without an operation; a model path with a per-cent
    // sign, blanks and accents comes back whole; "computed" writes no value.
    Parameters set(Strategy::SCALLOP, UNIT_MILLIMETERS);
    // Source 2 is written as "model", so the block must carry the model's address.
    set.set<int>(REST_MATERIAL_SOURCE, 2);
    set.set<int>(REST_MATERIAL_OPERATION_ID, 0);
    // The path contains a literal "%41", which is also the escape for the letter A. The writer has
    // to turn its per-cent sign into %25, or the path would come back as "aA". The accented letter
    // is escaped as its two UTF-8 bytes, c3 and a9.
    set.set<std::u16string>(REST_MATERIAL_MODEL_URL, u"/models/a%41 b\u00e9.stl");
    set.set<int>(REST_MATERIAL_ADJUSTMENT_MODE, 0);
    // A value that must not show up in the text: in mode 0, "computed", the writer puts 0 in its
    // place.
    set.set<double>(REST_MATERIAL_ADJUSTMENT_VALUE, 0.3);
    const std::string section = sectionOf(set);
    // The whole block is one fragment, which also proves that no `operation` stands between the
    // elements and that the three come in this order.
    EXPECT_TRUE(
        contains(section,
                 "<rest-material source=\"model\"><model url=\"file:///models/a%2541%20b%c3%a9.stl\"/>"
                 "<tool cutter-diameter=\"15\" corner-radius=\"7.5\"/>"
                 "<adjustment mode=\"computed\" value=\"0\"/></rest-material>"))
        << section;
    Parameters target(Strategy::SCALLOP, UNIT_MILLIMETERS);
    // Identifier 0 produced no `operation` element, so nothing in the text touches this parameter
    // and the 8 has to survive. Reading does not clear what a document leaves out.
    target.set<int>(REST_MATERIAL_OPERATION_ID, 8);
    ASSERT_TRUE(readParametersFromText(fromUTF8(written(set)), UNIT_MILLIMETERS, target));
    EXPECT_EQ(u"/models/a%41 b\u00e9.stl", target.get<std::u16string>(REST_MATERIAL_MODEL_URL));
    EXPECT_EQ(2, target.get<int>(REST_MATERIAL_SOURCE));
    EXPECT_EQ(8, target.get<int>(REST_MATERIAL_OPERATION_ID));
    // This is the 0 from the text. The 0.3 is gone, and the fallback for a missing value would
    // have been 0.5.
    EXPECT_EQ(0, target.get<double>(REST_MATERIAL_ADJUSTMENT_VALUE));

    // The horizontal-clearing lead-out radius only with lead-out.
    Parameters clearing(Strategy::HORIZONTAL_CLEARING, UNIT_MILLIMETERS);
    // The fragment ends in "/>", so the radius must be the last attribute of its element.
    // Switching lead-out off below removes it although the radius of 4 is still in the set; on
    // reading, a missing attribute means no lead-out and makes the lead-out radius equal to the
    // lead radius.
    clearing.set<bool>(LINKING_LEAD_OUT_ENABLED, true);
    clearing.set<double>(LINKING_HORIZONTAL_LEAD_OUT_RADIUS, 4);
    EXPECT_TRUE(contains(sectionOf(clearing), "lead-out-radius=\"4\"/>"));
    clearing.set<bool>(LINKING_LEAD_OUT_ENABLED, false);
    EXPECT_FALSE(contains(sectionOf(clearing), "lead-out-radius"));
}

}  // namespace
