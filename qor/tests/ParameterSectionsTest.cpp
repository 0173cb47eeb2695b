/*
 * Checks how the tool, holder and linking sections of a parameter set are turned into XML and read
 * back. A test fills a Parameters set, written() gives the document as UTF-8, and element() cuts
 * one section out for comparison; hand-written fragments go through read() or readLinking()
 * instead. An absent element leaves the target as it was, a holder or linking element without a
 * usable number gets a default, and a word outside its table can stop the read with false. Targets
 * are often reused, so the order of the reads within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/xml/DOM.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"

namespace {

using enum ParameterID;

const std::string kRoot = "<parameters xmlns='http://www.varno.example/xml/2003/qor-parameters/1.0'>";
// Ends each hand-written linking section here; the policy "full" reads as 2.
const std::string kPolicy = "<retraction-policy policy='full'/>";

// The unit is that of the document and is independent of the tool's own unit.
std::string written(const Parameters& set, int32_t unit) {
    return toUTF8(DOM::getXML(createParametersDocument(set, unit)));
}

// Cuts from the first tag that begins with name to the end of the next closing tag of that name,
// or gives an empty string when no tag begins so. It needs an element with a separate closing tag,
// so it fits the sections but not their self-closed children.
std::string element(const std::string& text, const std::string& name) {
    const size_t start = text.find("<" + name);
    const std::string end = "</" + name + ">";
    return start == std::string::npos ? "" : text.substr(start, text.find(end, start) + end.size() - start);
}

// Wraps the sections in the root, which kRoot leaves open, and passes on the reader's answer.
// Entries already in target remain unless an element replaces them.
bool read(const std::string& sections, Parameters& target, int32_t unit = UNIT_MILLIMETERS) {
    return readParametersFromText(fromUTF8(kRoot + sections + "</parameters>"), unit, target);
}

// Places body before the policy element, so the fragment under test is the first thing in the
// section. The millimeters match the default unit of read().
bool readLinking(const std::string& body, Parameters& target) {
    return read("<linking unit='millimeters'>" + body + kPolicy + "</linking>", target);
}

// The writer takes the sizes from the tool record, while the reader fills the TOOL_TYPE and
// TOOL_UNIT entries and leaves the record's diameter at its default. The document is in
// millimeters and the tool in inches to show that the two units are independent.
TEST(ParameterSectionsTest, ToolIsWrittenFromTheToolRecordAndOnlyTypeAndUnitAreRead) {
    Parameters set(Strategy::POCKET, UNIT_MILLIMETERS);
    set.tool.type = TOOL_FLAT_END_MILL;
    set.tool.unit = UNIT_INCHES;
    set.tool.number = 12;
    set.tool.diameter = 0.5;
    set.tool.cornerRadius = 0;
    // Seven digits, to show the rounding to six significant ones: 1234567 becomes 1.23457e+06.
    set.tool.taperAngle = 1234567;
    set.tool.bodyLength = 3;
    set.tool.shoulderLength = 2.25;
    // A value this tiny is written as a plain 0, not as 1e-10.
    set.tool.fluteLength = 1e-10;
    const std::string text = written(set, UNIT_MILLIMETERS);
    EXPECT_EQ(
        "<tool type=\"flat end mill\" unit=\"inches\"><capabilities/><number value=\"12\"/>"
        "<tip diameter=\"0.5\" corner-radius=\"0\" taper-angle=\"1.23457e+06\"/><body length=\"3\"/>"
        "<shoulder length=\"2.25\"/><flute length=\"0\"/></tool>",
        element(text, "tool"));

    // The tool's unit is stored, not compared with the document's.
    Parameters target;
    ASSERT_TRUE(readParametersFromText(fromUTF8(text), UNIT_MILLIMETERS, target));
    EXPECT_EQ(TOOL_FLAT_END_MILL, target.get<int>(TOOL_TYPE));
    EXPECT_EQ(UNIT_INCHES, target.get<int>(TOOL_UNIT));
    EXPECT_EQ(target.tool.diameter, Parameters().tool.diameter);

    // Older words; extra children and unreadable sizes are never looked at.
    EXPECT_TRUE(
        read("<meta major='a' minor='' micro='0' build='next'/><tool type='flat mill' unit='millimeters'>"
             "<tip diameter='wide'/><extra/></tool><linking unit='millimeters'>" +
                 kPolicy + "</linking>",
             target));
    // "flat mill" gives the same code as the "flat end mill" that the writer uses. The unit entry
    // has changed from inches, so the second read did replace it, and the unreadable version
    // numbers of the meta element did not stop the read.
    EXPECT_EQ(TOOL_FLAT_END_MILL, target.get<int>(TOOL_TYPE));
    EXPECT_EQ(UNIT_MILLIMETERS, target.get<int>(TOOL_UNIT));

    // A custom profile has no word: its code goes and comes back.
    set.tool.type = TOOL_CUSTOM_PROFILE;
    const std::string custom = written(set, UNIT_MILLIMETERS);
    EXPECT_NE(element(custom, "tool").find("<tool type=\"33\" unit=\"inches\">"), std::string::npos);
    Parameters back;
    ASSERT_TRUE(readParametersFromText(fromUTF8(custom), UNIT_MILLIMETERS, back));
    EXPECT_EQ(TOOL_CUSTOM_PROFILE, back.get<int>(TOOL_TYPE));
}

// The holder clearance is the first real in the list; the 1.125 expected in the text below depends
// on this order.
const ParameterID kHolderIds[] = {
    HOLDER_COLLISION_HOLDER_MODE,
    HOLDER_COLLISION_HOLDER_CLEARANCE,
    HOLDER_COLLISION_SHAFT_CLEARANCE,
    HOLDER_COLLISION_INIT_TILT_ANGLE,
    HOLDER_COLLISION_MAX_TILT_ANGLE,
    HOLDER_COLLISION_FAN_DISTANCE,
    HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH,
    HOLDER_COLLISION_MAX_AXIS_CHANGE,
    HOLDER_COLLISION_TILT_4_AXIS_ENABLED,
    HOLDER_COLLISION_TRY_TO_MAINTAIN_TILT_ANGLE_ENABLED,
    HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED,
    HOLDER_COLLISION_APPLY_TILT_TO_ALL_PASSES_ENABLED,
};

TEST(ParameterSectionsTest, HolderRoundTripsAndReadsItsDefaults) {
    Parameters set(Strategy::PARALLEL, UNIT_INCHES);
    set.set<int>(HOLDER_COLLISION_HOLDER_MODE, 6);
    // Each real becomes one more than the last, from 1.125 up to 7.125. These have four
    // significant digits and are exact in binary, so what is read back can be compared with plain
    // equality.
    double value = 0.125;
    for (ParameterID id : kHolderIds) {
        if (id >= FLOATING_POINT_START_INDEX) {
            set.set<double>(id, value += 1);
        } else if (id <= BOOL_END_INDEX) {
            // Inverted, so the text has to carry the changed flag and not the built-in one. The
            // integer mode matches neither branch and stays 6.
            set.set<bool>(id, !set.get<bool>(id));
        }
    }
    const std::string text = written(set, UNIT_INCHES);
    EXPECT_EQ(0u, element(text, "holder")
                      .find("<holder><collision-holder-mode value=\"check-pull-away\"/>"
                            "<collision-holder-clearance value=\"1.125\"/>"));
    Parameters target;
    ASSERT_TRUE(readParametersFromText(fromUTF8(text), UNIT_INCHES, target));
    for (ParameterID id : kHolderIds) {
        // at() throws when an entry is missing altogether, which fails the test as well.
        EXPECT_EQ(set.getEntries().at(id), target.getEntries().at(id)) << static_cast<int>(id);
    }

    // A mode outside the table is written "ignore" and reads back as 0.
    set.set<int>(HOLDER_COLLISION_HOLDER_MODE, 9);
    // target still holds 6 from the read before, so the 0 has to come from the word "ignore".
    ASSERT_TRUE(readParametersFromText(fromUTF8(written(set, UNIT_INCHES)), UNIT_INCHES, target));
    EXPECT_EQ(0, target.get<int>(HOLDER_COLLISION_HOLDER_MODE));

    // Elements without usable attributes store the defaults; absent elements change nothing.
    Parameters defaults;
    // The fragment has no fan distance element, so this 7 has to survive the read.
    defaults.set<double>(HOLDER_COLLISION_FAN_DISTANCE, 7);
    ASSERT_TRUE(
        read("<holder><collision-holder-mode/><collision-holder-clearance value='x'/>"
             "<collision-shaft-clearance/><collision-init-tilt-angle value='nan'/>"
             "<collision-max-tilt-angle value='steep'/><collision-max-path-segment-length/>"
             "<collision-max-axis-change value='inf'/><collision-tilt-4-axis/><other/></holder>"
             "<holder/><linking unit='millimeters'>" +
                 kPolicy + "</linking>",
             defaults));
    // A missing attribute, an unreadable text, nan and inf are treated alike and store a fixed
    // default: "nan" gives 0 for the initial tilt, "inf" gives 3 for the axis change. The empty
    // second holder element resets nothing, and an unknown child is passed over.
    EXPECT_EQ(0, defaults.get<int>(HOLDER_COLLISION_HOLDER_MODE));
    EXPECT_EQ(0.5, defaults.get<double>(HOLDER_COLLISION_HOLDER_CLEARANCE));
    EXPECT_EQ(0.25, defaults.get<double>(HOLDER_COLLISION_SHAFT_CLEARANCE));
    EXPECT_EQ(0, defaults.get<double>(HOLDER_COLLISION_INIT_TILT_ANGLE));
    EXPECT_EQ(60, defaults.get<double>(HOLDER_COLLISION_MAX_TILT_ANGLE));
    EXPECT_EQ(7, defaults.get<double>(HOLDER_COLLISION_FAN_DISTANCE));
    EXPECT_EQ(1, defaults.get<double>(HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH));
    EXPECT_EQ(3, defaults.get<double>(HOLDER_COLLISION_MAX_AXIS_CHANGE));
    EXPECT_FALSE(defaults.get<bool>(HOLDER_COLLISION_TILT_4_AXIS_ENABLED));
    EXPECT_EQ(0u, defaults.getEntries().count(HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED));
}

// The linking parameters as the section lists them.
std::vector<ParameterID> linkingIds() {
    std::vector<ParameterID> ids = {LINKING_TRANSITION_ON_SURFACE_ENABLED,
                                    LINKING_ALLOW_3D_LEADS_ENABLED,
                                    LINKING_ALLOW_RAPID_RETRACT_ENABLED,
                                    LINKING_LEAD_OUT_ENABLED,
                                    LINKING_PERPENDICULAR_LEAD_IN_ENABLED,
                                    LINKING_PERPENDICULAR_LEAD_OUT_ENABLED,
                                    LINKING_VERTICAL_LEADS_TRIM_PASSES,
                                    LINKING_CLEARANCE_HEIGHT_ABSOLUTE,
                                    LINKING_RETRACT_HEIGHT_ABSOLUTE,
                                    LINKING_KEEP_CONTACT_WITHIN_DISTANCE_ENABLED,
                                    LINKING_MINIMUM_PROFILE_DIAMETER_ENABLED,
                                    LINKING_RETRACTION_POLICY,
                                    LINKING_CONTAINMENT_MODE,
                                    LINKING_CONTACT_RAMP_POLICY,
                                    LINKING_RAMPING_STYLE};
    // Yields 35 identifiers, 20138 being left out; the taper angle added below makes it 36 reals.
    for (int id = 20122; id <= 20157; ++id) {
        if (id != 20138) {
            ids.push_back(ParameterID{id});
        }
    }
    ids.push_back(LINKING_RAMP_TAPER_ANGLE);
    return ids;
}

// Covers both units with lead-out on and off, since that flag decides whether the vertical leads
// carry a lead-out radius of their own.
TEST(ParameterSectionsTest, LinkingRoundTripsInBothUnits) {
    for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        for (bool leadOut : {false, true}) {
            SCOPED_TRACE(testing::Message() << "unit " << unit << " lead-out " << leadOut);
            Parameters set(Strategy::CONTOUR, unit);
            double value = 0.5;
            int choice = 0;
            for (ParameterID id : linkingIds()) {
                if (id >= FLOATING_POINT_START_INDEX) {
                    // Growing by half each time keeps the values distinct, from 0.75 up to about
                    // 1.09 million, so two swapped attributes would show.
                    set.set<double>(id, value *= 1.5);
                } else if (id >= INTEGER_START_INDEX) {
                    // Gives 1, 2, 0, 1 in list order, values that have to survive the way through
                    // their words.
                    set.set<int>(id, ++choice % 3);
                } else {
                    set.set<bool>(id, !set.get<bool>(id));
                }
            }
            // Set after the loop, which inverts this flag along with the others.
            set.set<bool>(LINKING_LEAD_OUT_ENABLED, leadOut);
            // Reals keep six significant digits.
            set.set<double>(LINKING_BACK_FEEDRATE, 1234.5);
            const std::string text = written(set, unit);
            // The equals sign matters: element names such as horizontal-lead-out-radius contain
            // the same text, but not as an attribute.
            EXPECT_EQ(leadOut, text.find("lead-out-radius=") != std::string::npos);

            Parameters target(Strategy::CONTOUR, unit);
            ASSERT_TRUE(readParametersFromText(fromUTF8(text), unit, target));
            for (ParameterID id : linkingIds()) {
                const Parameter& expected = set.getEntries().at(id);
                const Parameter& actual = target.getEntries().at(id);
                if (id == LINKING_VERTICAL_LEAD_OUT_RADIUS && !leadOut) {
                    // Without a lead-out radius the reader takes the lead radius for both. The
                    // comparison is exact, which holds while the lead radius has at most six
                    // significant digits: the loop's fourth real, 2.53125, still does, but the
                    // fifth, 3.796875, does not.
                    EXPECT_EQ(set.get<double>(LINKING_VERTICAL_LEAD_RADIUS), actual.realValue);
                } else if (expected.kind == Parameter::REAL) {
                    // Rounding to six significant digits moves a value by at most half a unit of
                    // the last digit: 5e-6 of a number just above 1, and relatively less when the
                    // leading digits are larger.
                    EXPECT_NEAR(expected.realValue, actual.realValue, 5e-6 * std::abs(expected.realValue))
                        << static_cast<int>(id);
                } else {
                    EXPECT_EQ(expected, actual) << static_cast<int>(id);
                }
            }
            // What is read back writes the same text again (without lead-out, the lead-out
            // radius has become the lead radius).
            if (leadOut) {
                EXPECT_EQ(element(text, "linking"), element(written(target, unit), "linking"));
            }
        }
    }
}

TEST(ParameterSectionsTest, LinkingWritesItsElementsInOrder) {
    const std::string text = element(written(Parameters(Strategy::POCKET, UNIT_MILLIMETERS), 1), "linking");
    std::vector<std::string> names;
    // Starts at 1 to pass over the linking tag itself and stops at the first closing tag. The
    // children are self-closed, so that one is the section's own end. A name runs up to the next
    // blank, slash or bracket.
    for (size_t at = text.find('<', 1); at != std::string::npos && text[at + 1] != '/';
         at = text.find('<', at + 1)) {
        names.push_back(text.substr(at + 1, text.find_first_of(" />", at) - at - 1));
    }
    const std::vector<std::string> expected = {"clearance-height",
                                               "retract-height",
                                               "safe-distance",
                                               "retraction-policy",
                                               "perpendicular-lead-in",
                                               "perpendicular-lead-out",
                                               "horizontal-lead-sweep",
                                               "horizontal-lead-out-sweep",
                                               "linear-lead-distance",
                                               "linear-lead-distance-percent",
                                               "linear-lead-out-distance",
                                               "linear-lead-out-distance-percent",
                                               "horizontal-lead-radius",
                                               "horizontal-lead-radius-percent",
                                               "vertical-lead-radius",
                                               "vertical-lead-radius-percent",
                                               "horizontal-lead-out-radius",
                                               "horizontal-lead-out-radius-percent",
                                               "vertical-lead-out-radius",
                                               "vertical-lead-out-radius-percent",
                                               "lead-out",
                                               "vertical-leads",
                                               "allow-rapid-retract",
                                               "transition-on-surface",
                                               "allow-3d-leads",
                                               "minimum-profile-diameter",
                                               "keep-contact-within-distance",
                                               "lift-height",
                                               "back-feedrate",
                                               "containment",
                                               "keep-tool-down",
                                               "maximum-ramp-stepdown",
                                               "ramp-taper-angle",
                                               "contact-ramp-angle",
                                               "contact-ramp-policy",
                                               "ramping"};
    EXPECT_EQ(expected, names);
    EXPECT_EQ(0u, text.find("<linking unit=\"millimeters\"><clearance-height absolute=\""));
    EXPECT_NE(std::string::npos, text.find("<ramping style=\""));
}

TEST(ParameterSectionsTest, LinkingElementsStoreTogetherOrNotAtAll) {
    Parameters target;
    // The default for an empty contact ramp policy follows the strategy already stored in target:
    // 2 for SWARF here, 1 for POCKET further down. The strategy therefore has to be set before the
    // read.
    target.set<int>(STRATEGY, Strategy::SWARF);
    ASSERT_TRUE(
        readLinking("<clearance-height value='12.5'/><retract-height absolute='yes' value='x'/>"
                    "<contact-ramp-policy/><ramping/><containment offset='1.5'/>"
                    "<direction value='anything'/><unknown/><vertical-leads radius='4' trim-passes='maybe'/>",
                    target));
    // The flag and the value of a height fall back separately: a missing flag gives false and an
    // unreadable value gives 5, while the other attribute of the element is kept.
    EXPECT_EQ(12.5, target.get<double>(LINKING_CLEARANCE_HEIGHT));
    EXPECT_FALSE(target.get<bool>(LINKING_CLEARANCE_HEIGHT_ABSOLUTE));
    EXPECT_TRUE(target.get<bool>(LINKING_RETRACT_HEIGHT_ABSOLUTE));
    EXPECT_EQ(5, target.get<double>(LINKING_RETRACT_HEIGHT));
    EXPECT_EQ(2, target.get<int>(LINKING_CONTACT_RAMP_POLICY));
    EXPECT_EQ(0, target.get<int>(LINKING_CONTAINMENT_MODE));
    EXPECT_EQ(1.5, target.get<double>(LINKING_CONTAINMENT_OFFSET));
    // A trim-passes text that is neither word is dropped; the rest of the element is stored.
    EXPECT_EQ(0u, target.getEntries().count(LINKING_VERTICAL_LEADS_TRIM_PASSES));
    EXPECT_EQ(4, target.get<double>(LINKING_VERTICAL_LEAD_RADIUS));
    EXPECT_EQ(4, target.get<double>(LINKING_VERTICAL_LEAD_OUT_RADIUS));
    const std::pair<ParameterID, double> ramping[] = {
        {LINKING_RAMPING_ANGLE, 3},
        {LINKING_RAMPING_Z_CLEARANCE, 3},
        {LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER, 10},
        {LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER_PERCENT, 100},
        {LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER, 0},
        {LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT, 50},
        {LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH, 20},
        {LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH_PERCENT, 200},
        {LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH, 5},
        {LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH_PERCENT, 50},
    };
    EXPECT_EQ(1, target.get<int>(LINKING_RAMPING_STYLE));
    for (const auto& [id, expected] : ramping) {
        EXPECT_EQ(expected, target.get<double>(id)) << static_cast<int>(id);
    }
    EXPECT_EQ(2, target.get<int>(LINKING_RETRACTION_POLICY));

    // Just the strategy changes before the next read; the policy entry still holds 2 until that
    // read stores 1.
    target.set<int>(STRATEGY, Strategy::POCKET);
    ASSERT_TRUE(
        readLinking("<contact-ramp-policy/><vertical-leads radius='4' lead-out-radius='wide'/>", target));
    EXPECT_EQ(1, target.get<int>(LINKING_CONTACT_RAMP_POLICY));
    // A present but unreadable lead-out radius gives the default 2, unlike an absent one, which
    // took the lead radius of 4 above.
    EXPECT_EQ(2, target.get<double>(LINKING_VERTICAL_LEAD_OUT_RADIUS));

    // Rejected elements store nothing of themselves.
    const char* const stops[] = {
        "<clearance-height absolute='true' value='99'/>",
        "<ramping style='spiral' angle='99'/>",
        "<containment mode='Inside' offset='99'/>",
        "<contact-ramp-policy value='arc'/>",
        "<retraction-policy/>",
        "<direction/>",
        "<lead-out enabled='on'/>",
    };
    // target keeps the entries of the reads above. Each stop comes first in its section, so
    // nothing ahead of it can have been stored and the entire map has to stay equal; a 99 in it
    // would reveal a half-stored element.
    for (const char* stop : stops) {
        SCOPED_TRACE(stop);
        Parameters before = target;
        EXPECT_FALSE(readLinking(stop, target));
        EXPECT_EQ(before.getEntries(), target.getEntries());
    }
}

}  // namespace

// The words whose writers always have one: an empty text names no value and
// stops the read as any other text outside the table does.
TEST(ParameterSectionsTest, AnEmptyWordStopsTheReadWhereTheWriterAlwaysWritesOne) {
    const std::string text = written(Parameters(Strategy::POCKET, UNIT_MILLIMETERS), UNIT_MILLIMETERS);
    Parameters whole;
    // Shows that the unchanged text is accepted, so a failure below is due to the emptied word.
    ASSERT_TRUE(readParametersFromText(fromUTF8(text), UNIT_MILLIMETERS, whole));
    const struct {
        const char* after;  // the word's first place after this text
        const char* word;
    } cases[] = {
        {"", "<collision-holder-mode value=\"ignore\""}, {"", "stl-policy=\"overwrite\""},
        {"", "arc-fitting-mode=\"automatic\""},          {"", "<rapid-filtering policy=\"preserve\""},
        {"", "<rest-material source=\"none\""},          {"<pocket ", "<ramping style=\"helix\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        std::string changed = text;
        // An empty "after" matches at 0, so the search covers the whole text. The ramping case
        // needs its lead-in because the linking section has a ramping element too. If the lead-in
        // is missing, the search starts at npos and finds nothing, which the next line reports.
        const size_t at = changed.find(c.word, changed.find(c.after));
        ASSERT_NE(at, std::string::npos);
        const size_t open = changed.find('"', at);
        // Removes what stands between the quotes but keeps the attribute. Leaving the attribute
        // out is a different case: a holder mode element without one reads as 0 above.
        changed.erase(open + 1, changed.find('"', open + 1) - open - 1);
        Parameters target;
        EXPECT_FALSE(readParametersFromText(fromUTF8(changed), UNIT_MILLIMETERS, target));
    }
}
