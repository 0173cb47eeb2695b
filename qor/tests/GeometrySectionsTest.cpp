/*
 * Checks how the geometry, boundaries, fillet, toolpath and misc values of a parameter set become
 * document text and come back from it. Writing goes through writtenDocument, whose text is
 * searched for fragments; reading goes through readParametersFromText for a whole document or
 * readSections for a few elements. Together the tests fix the spelling and order of the output,
 * the value an absent attribute gets, the words that make a read return false and the handling of
 * misc indices. Each test builds its own Parameters, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "qor/document/EnumerationTexts.h"
#include "qor/tests/DocumentTestSupport.h"

namespace {

using enum ParameterID;
using qortest::readSections;
using qortest::writtenDocument;

// The text is compared literally, so attribute order, number format and the lack of space between
// elements are all part of what is fixed here. A new attribute in one of these sections has to be
// added to the expected string.
TEST(GeometrySectionsTest, BuiltInSetWritesTheFourSectionsInOrder) {
    const Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    const std::string text = writtenDocument(set, UNIT_MILLIMETERS);
    // After the linking and contour sections.
    const size_t geometry = text.find("<geometry");
    // An assertion rather than an expectation, because a position of npos would make the substr
    // below throw std::out_of_range.
    ASSERT_NE(std::string::npos, text.find("</contour><geometry"));
    // The compared piece ends at the first misc-integer, before toolpath is closed, since the misc
    // values are children of toolpath. The arc attributes say what is created while the parameters
    // say what is disabled: a disable flag of false appears as "yes".
    EXPECT_EQ(
        "<geometry stl-policy=\"overwrite\" tolerance-ratio=\"0.5\"/>"
        "<boundaries silhouette=\"no\" follow-containment=\"no\"/>"
        "<fillet apply=\"no\" diameter=\"10\" corner-radius=\"5\" taper-angle=\"0\" flute-length=\"10\"/>"
        "<toolpath compensation=\"tip\"><arc-filtering create-xy=\"yes\" create-xz=\"yes\" create-yz=\"yes\" "
        "create-helical=\"no\" minimum-radius=\"0.05\" maximum-radius=\"100000\" "
        "minimum-chord-length=\"0.05\" tolerance=\"0.01\" arc-fitting-mode=\"automatic\" "
        "manual-arc-tolerance=\"no\"/><rapid-filtering policy=\"preserve\" high-feed-rate=\"0\"/>"
        "<global-filtering enabled=\"no\" tolerance=\"0.01\"/>",
        text.substr(geometry, text.find("<misc-integer") - geometry));
    // Index 1 must follow index 0 directly, and below, real 9 must be the last child of toolpath
    // with the operation element right after it.
    EXPECT_NE(std::string::npos, text.find("<misc-integer name=\"0\" value=\"0\"/><misc-integer name=\"1\""));
    EXPECT_NE(std::string::npos, text.find("<misc-real name=\"9\" value=\"0\"/></toolpath><operation"));
}

// Values such as the ratio 0.25 and the taper angle 2.5 differ from the 0.5 and 0 that reading
// falls back to, so an attribute lost on the way shows up as a difference.
TEST(GeometrySectionsTest, ValuesRoundTripAndTheArcFlagsAreNegated) {
    Parameters set(Strategy::POCKET, UNIT_INCHES);
    set.set<int>(GEOMETRY_STL_POLICY, STL_POLICY_REUSE);
    set.set<double>(GEOMETRY_TOLERANCE_RATIO, 0.25);
    // The ampersand has to be escaped in the XML and restored on reading, while the space passes
    // through unchanged.
    set.set<std::u16string>(GEOMETRY_SOURCE_URL, u"/parts/a b&c.stl");
    set.set<bool>(BOUNDARIES_SILHOUETTE, true);
    set.set<bool>(FILLET_APPLY, true);
    set.set<double>(FILLET_TAPER_ANGLE, 2.5);
    // The flag is written as a word: false gives "center" and true gives "tip".
    set.set<bool>(TOOLPATH_COMPENSATION, false);
    // Disabling XY must come out as create-xy="no" and leaving XZ enabled as create-xz="yes";
    // reading has to negate again to restore the stored flags.
    set.set<bool>(TOOLPATH_ARC_FILTERING_DISABLE_XY, true);
    set.set<bool>(TOOLPATH_ARC_FILTERING_DISABLE_XZ, false);
    set.set<bool>(TOOLPATH_ARC_FILTERING_DISABLE_HELICAL, true);
    set.set<int>(TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, ARC_FITTING_EVEN_POINT_DISTRIBUTION);
    set.set<int>(TOOLPATH_RAPID_FILTERING_POLICY, RAPID_MAP_ALL);
    set.set<double>(TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE, 250);
    set.set<bool>(TOOLPATH_GLOBAL_FILTERING_ENABLED, true);
    // The integers run from -30 to 33, with index 3 giving 3 * 7 - 30 = -9. The reals run from
    // -0.5 to 0.625 in eighths, which binary floating point holds exactly, so the exact comparison
    // after the round trip is fair.
    for (int i = 0; i < 10; ++i) {
        set.miscValues.integers[i] = i * 7 - 30;
        set.miscValues.reals[i] = i * 0.125 - 0.5;
    }
    const std::string text = writtenDocument(set, UNIT_INCHES);
    // With a source set, geometry is no longer a self-closing element: it gets a child and a
    // closing tag.
    EXPECT_NE(std::string::npos, text.find("<geometry stl-policy=\"reuse\" tolerance-ratio=\"0.25\">"
                                           "<source url=\"/parts/a b&amp;c.stl\"/></geometry>"));
    EXPECT_NE(std::string::npos,
              text.find("<toolpath compensation=\"center\"><arc-filtering create-xy=\"no\" "
                        "create-xz=\"yes\" create-yz=\"yes\" create-helical=\"no\""));
    EXPECT_NE(std::string::npos, text.find("<misc-integer name=\"3\" value=\"-9\"/>"));

    // Starts from a default set, not from a copy of the written one, so the values set above have
    // to arrive through the text.
    Parameters target;
    ASSERT_TRUE(readParametersFromText(fromUTF8(text), UNIT_INCHES, target));
    // The list is kept by hand and also names parameters left unset above, such as
    // FILLET_DIAMETER, which must survive the trip too. A parameter added to these sections is not
    // compared until it is listed here.
    for (ParameterID id : {GEOMETRY_STL_POLICY,
                           GEOMETRY_TOLERANCE_RATIO,
                           GEOMETRY_SOURCE_URL,
                           BOUNDARIES_SILHOUETTE,
                           BOUNDARIES_FOLLOW_CONTAINMENT,
                           FILLET_APPLY,
                           FILLET_DIAMETER,
                           FILLET_CORNER_RADIUS,
                           FILLET_TAPER_ANGLE,
                           FILLET_FLUTE_LENGTH,
                           TOOLPATH_COMPENSATION,
                           TOOLPATH_ARC_FILTERING_DISABLE_XY,
                           TOOLPATH_ARC_FILTERING_DISABLE_XZ,
                           TOOLPATH_ARC_FILTERING_DISABLE_YZ,
                           TOOLPATH_ARC_FILTERING_DISABLE_HELICAL,
                           TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS,
                           TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS,
                           TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH,
                           TOOLPATH_ARC_FILTERING_TOLERANCE,
                           TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE,
                           TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE,
                           TOOLPATH_RAPID_FILTERING_POLICY,
                           TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE,
                           TOOLPATH_GLOBAL_FILTERING_ENABLED,
                           TOOLPATH_GLOBAL_FILTERING_TOLERANCE}) {
        // The number after the comparison tells which identifier differs, since the loop carries
        // on after a mismatch.
        EXPECT_EQ(set.getEntries().at(id), target.getEntries().at(id)) << static_cast<int>(id);
    }
    EXPECT_EQ(set.miscValues.integers, target.miscValues.integers);
    EXPECT_EQ(set.miscValues.reals, target.miscValues.reals);

    // Without a source the element is left out and reading keeps the text.
    set.set<std::u16string>(GEOMETRY_SOURCE_URL, u"");
    const std::string bare = writtenDocument(set, UNIT_INCHES);
    EXPECT_EQ(std::string::npos, bare.find("<source"));
    // Reads into the same target on purpose: it still holds the address from the first read, and
    // the check below shows that a missing source element does not clear it.
    ASSERT_TRUE(readParametersFromText(fromUTF8(bare), UNIT_INCHES, target));
    EXPECT_EQ(u"/parts/a b&c.stl", target.get<std::u16string>(GEOMETRY_SOURCE_URL));
}

// An element that is present resets its parameters even where its attributes are missing. A number
// that cannot be used, such as 'x' or 'nan', counts as missing, and unknown child elements are
// passed over without failing the read.
TEST(GeometrySectionsTest, AbsentAttributesReadTheFixedDefaults) {
    Parameters target(Strategy::PARALLEL, UNIT_INCHES);
    // A value other than the default, so that the check for STL_POLICY_OVERWRITE proves the bare
    // geometry element replaced it.
    target.set<int>(GEOMETRY_STL_POLICY, STL_POLICY_EXTERNAL);
    ASSERT_TRUE(readSections(
        "<geometry tolerance-ratio='x'><other/></geometry><boundaries/><fillet diameter='nan'><x/></fillet>"
        "<toolpath><arc-filtering/><rapid-filtering policy='map "
        "all'/><global-filtering/><future/></toolpath>",
        target));
    EXPECT_EQ(STL_POLICY_OVERWRITE, target.get<int>(GEOMETRY_STL_POLICY));
    EXPECT_EQ(0.5, target.get<double>(GEOMETRY_TOLERANCE_RATIO));
    EXPECT_FALSE(target.get<bool>(BOUNDARIES_SILHOUETTE));
    EXPECT_FALSE(target.get<bool>(BOUNDARIES_FOLLOW_CONTAINMENT));
    // The default for reading is not the built-in value: a fillet element without "apply" reads as
    // applied, whereas the built-in set writes apply="no".
    EXPECT_TRUE(target.get<bool>(FILLET_APPLY));
    EXPECT_EQ(10, target.get<double>(FILLET_DIAMETER));
    EXPECT_EQ(5, target.get<double>(FILLET_CORNER_RADIUS));
    EXPECT_EQ(0, target.get<double>(FILLET_TAPER_ANGLE));
    EXPECT_EQ(10, target.get<double>(FILLET_FLUTE_LENGTH));
    EXPECT_TRUE(target.get<bool>(TOOLPATH_COMPENSATION));
    // Missing create attributes read as "yes" for the three planes, hence disabled is false; for
    // helical arcs the fallback is "no", hence disabled is true.
    EXPECT_FALSE(target.get<bool>(TOOLPATH_ARC_FILTERING_DISABLE_XY));
    EXPECT_FALSE(target.get<bool>(TOOLPATH_ARC_FILTERING_DISABLE_XZ));
    EXPECT_FALSE(target.get<bool>(TOOLPATH_ARC_FILTERING_DISABLE_YZ));
    EXPECT_TRUE(target.get<bool>(TOOLPATH_ARC_FILTERING_DISABLE_HELICAL));
    EXPECT_FALSE(target.get<bool>(TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE));
    EXPECT_EQ(0.05, target.get<double>(TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS));
    EXPECT_EQ(100000, target.get<double>(TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS));
    EXPECT_EQ(0.05, target.get<double>(TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH));
    EXPECT_EQ(0.01, target.get<double>(TOOLPATH_ARC_FILTERING_TOLERANCE));
    EXPECT_EQ(ARC_FITTING_AUTOMATIC, target.get<int>(TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE));
    // The policy is spelled out in the input because rapid-filtering has no fallback for it;
    // without the attribute the read fails, as the next test shows.
    EXPECT_EQ(RAPID_MAP_ALL, target.get<int>(TOOLPATH_RAPID_FILTERING_POLICY));
    EXPECT_EQ(0, target.get<double>(TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE));
    EXPECT_FALSE(target.get<bool>(TOOLPATH_GLOBAL_FILTERING_ENABLED));
    EXPECT_EQ(0.01, target.get<double>(TOOLPATH_GLOBAL_FILTERING_TOLERANCE));
}

// Unlike a bad number, a bad word fails the read. An element's words must all be understood before
// its values are stored: in the first case the ratio 0.1 is valid, yet it must not be kept beside
// the unknown policy 'copy'.
TEST(GeometrySectionsTest, WordsThatNameNothingStopTheReadAndStoreNothingOfTheirElement) {
    struct Case {
        const char* sections;
        ParameterID untouched;  // an identifier the failing element would have stored
    };
    // The words are matched by case and in one spelling, so 'Yes', 'Tip', 'true', '1' and the
    // empty string are all refused. A source without its url and a rapid-filtering without its
    // policy fail in the same way.
    const Case cases[] = {
        {"<geometry stl-policy='copy' tolerance-ratio='0.1'/>", GEOMETRY_TOLERANCE_RATIO},
        {"<geometry><source/></geometry>", GEOMETRY_SOURCE_URL},
        {"<boundaries silhouette='yes' follow-containment='true'/>", BOUNDARIES_SILHOUETTE},
        {"<fillet apply='Yes' diameter='3'/>", FILLET_DIAMETER},
        {"<toolpath compensation='Tip'/>", TOOLPATH_COMPENSATION},
        {"<toolpath><arc-filtering create-xy='no' minimum-radius='3' manual-arc-tolerance='1'/></toolpath>",
         TOOLPATH_ARC_FILTERING_DISABLE_XY},
        {"<toolpath><arc-filtering tolerance='3' arc-fitting-mode='on'/></toolpath>",
         TOOLPATH_ARC_FILTERING_TOLERANCE},
        {"<toolpath><rapid-filtering high-feed-rate='5'/></toolpath>",
         TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE},
        {"<toolpath><rapid-filtering policy='fast' high-feed-rate='5'/></toolpath>",
         TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE},
        {"<toolpath><global-filtering enabled='' tolerance='3'/></toolpath>",
         TOOLPATH_GLOBAL_FILTERING_TOLERANCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections);
        // A fresh set for each case, so that nothing stored by one case can hide or cause a
        // failure in the next.
        const Parameters start(Strategy::CONTOUR, UNIT_MILLIMETERS);
        Parameters target = start;
        EXPECT_FALSE(readSections(c.sections, target));
        EXPECT_EQ(start.getEntries().at(c.untouched), target.getEntries().at(c.untouched));
    }
    // The counterpart to the 'Tip' case: a known word is stored, which shows that the attribute
    // itself is accepted.
    Parameters target(Strategy::CONTOUR, UNIT_MILLIMETERS);
    EXPECT_TRUE(readSections("<toolpath compensation='center'/>", target));
    EXPECT_FALSE(target.get<bool>(TOOLPATH_COMPENSATION));
}

TEST(GeometrySectionsTest, MiscValuesNeedAnIndexAndAValue) {
    struct Case {
        const char* element;
        bool reads;
    };
    // A value may carry a sign, an index may not be negative. Integers refuse a fraction, reals
    // refuse infinity, and leaving out either attribute fails the read.
    const Case cases[] = {
        {"<misc-integer name='3' value='-7'/>", true},
        {"<misc-integer name='3' value='+12'/>", true},
        {"<misc-real name='4' value='-2.5'/>", true},
        {"<misc-integer name='-3' value='1'/>", false},
        {"<misc-integer name='3'/>", false},
        {"<misc-integer value='1'/>", false},
        {"<misc-integer name='3' value='1.5'/>", false},
        {"<misc-real name='x' value='1'/>", false},
        {"<misc-real name='4' value='inf'/>", false},
        {"<misc-real name='4'/>", false},
        // Beyond the ten entries: skipped, the read goes on.
        {"<misc-integer name='10' value='5'/>", true},
        {"<misc-real name='4294967295' value='5'/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Parameters target;
        // The misc elements are recognised as children of toolpath, so each one is wrapped before
        // it is read.
        EXPECT_EQ(c.reads, readSections(std::string("<toolpath>") + c.element + "</toolpath>", target));
    }
    // The 9 at index 0 is not mentioned in the text and must stay, which shows that reading does
    // not clear the array first.
    Parameters target;
    target.miscValues.integers[0] = 9;
    // Index 3 comes twice, and the later +8 replaces the -7. Index 12 is skipped without keeping
    // the elements after it from being read.
    ASSERT_TRUE(
        readSections("<toolpath><misc-integer name='3' value='-7'/><misc-integer name='12' value='5'/>"
                     "<misc-real name='9' value='0.125'/><misc-integer name='3' value='+8'/></toolpath>",
                     target));
    const std::array<int32_t, 10> integers = {9, 0, 0, 8, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(integers, target.miscValues.integers);
    EXPECT_EQ(0.125, target.miscValues.reals[9]);
}

}  // namespace
