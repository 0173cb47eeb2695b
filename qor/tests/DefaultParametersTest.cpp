/*
 * Stores default parameter sets in the registry key of a unit and loads them back, checking what a
 * load gives when the stored text is absent, damaged or made for another unit or strategy. A set
 * goes through saveDefaultParameters into a text value named after its strategy, and
 * loadDefaultParameters reads that value over the built-in set. Some tests put text into the key
 * directly through defaultsKey, to reach states that a save would not produce. Every test makes
 * its TempFolder first, and the first test counts on finding no defaults key at that point.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/system/Registry.h"
#include "base/xml/DOM.h"
#include "platform/os/Environment.h"
#include "qor/document/DefaultParameters.h"
#include "qor/document/ParametersDocument.h"
#include "qor/parameters/Parameters.h"
#include "testsupport/TestEnvironment.h"
#include "qor/tests/DefaultsKey.h"

namespace {

using enum ParameterID;


// The entries of two sets apart from the time each was made.
void expectSameEntries(Parameters expected, Parameters actual) {
    // Both sets come in by value, so erasing here leaves the caller's sets as they were. The tool
    // and the comment are members beside the entries, which is why callers check those on their
    // own.
    expected.erase(CREATION_TIME);
    actual.erase(CREATION_TIME);
    EXPECT_EQ(expected.getEntries(), actual.getEntries());
}

// The key is absent before the load and there after it, so the load itself must have created it.
// Nothing is stored under it yet, so the entries and the tool have to equal those of a freshly
// built set.
TEST(DefaultParametersTest, FirstLoadCreatesTheKeyAndGivesTheBuiltInsWithTheirComment) {
    qortest::TempFolder folder;
    EXPECT_EQ(u"Software\\VARNO Integration\\Lumaro for Mastercam\\defaults\\millimeters",
              getDefaultsKeyPath(UNIT_MILLIMETERS));
    EXPECT_FALSE(RegistryKey::exists(RegistryKey::kCurrentUser, getDefaultsKeyPath(UNIT_MILLIMETERS), 0));
    const Parameters loaded = loadDefaultParameters(Strategy::SCALLOP, UNIT_MILLIMETERS);
    EXPECT_TRUE(RegistryKey::exists(RegistryKey::kCurrentUser, getDefaultsKeyPath(UNIT_MILLIMETERS), 0));
    EXPECT_EQ(u"QOR", loaded.comment);
    expectSameEntries(Parameters(Strategy::SCALLOP, UNIT_MILLIMETERS), loaded);
    EXPECT_EQ(Parameters(Strategy::SCALLOP, UNIT_MILLIMETERS).tool.diameter, loaded.tool.diameter);
}

// Both units are saved before either is loaded. If they shared a key, the millimetre save would
// overwrite the inch one, and the inch load would give 7.5 instead of 0.125.
TEST(DefaultParametersTest, EachUnitKeepsItsOwnValue) {
    qortest::TempFolder folder;
    for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        Parameters set(Strategy::CONTOUR, unit);
        set.set<double>(LINKING_SAFE_DISTANCE, unit == UNIT_INCHES ? 0.125 : 7.5);
        set.set<bool>(FILLET_APPLY, unit == UNIT_INCHES);
        // The comment and the program number are plain members, not entries set by ParameterID, so
        // they show that the stored document carries more than the entries.
        set.comment = u"mine";
        set.programNumber = 5;
        ASSERT_TRUE(saveDefaultParameters(set, unit));
        // The stored text is the document's text form.
        EXPECT_EQ(DOM::getXML(createParametersDocument(set, unit)),
                  *defaultsKey(unit).getText(u"contour strategy"));
    }
    for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        const Parameters loaded = loadDefaultParameters(Strategy::CONTOUR, unit);
        EXPECT_EQ(unit == UNIT_INCHES ? 0.125 : 7.5, loaded.get<double>(LINKING_SAFE_DISTANCE));
        EXPECT_EQ(unit == UNIT_INCHES, loaded.get<bool>(FILLET_APPLY));
        EXPECT_EQ(u"mine", loaded.comment);
        EXPECT_EQ(5u, loaded.programNumber);
    }
}

// Each case overwrites the same value and is judged by one number: 33 means the holder part of the
// text was used, the built-in distance means it was not.
TEST(DefaultParametersTest, StoredTextsThatDoNotFitFallBackToTheBuiltIns) {
    qortest::TempFolder folder;
    // The root element is left open here; the cases that use it add their own content and the
    // closing tag.
    const std::string root = "<parameters xmlns='http://www.varno.example/xml/2003/qor-parameters/1.0'>";
    const std::string holder = "<holder><collision-fan-distance value='33'/></holder>";
    struct Case {
        const char* what;
        std::string text;
        double fanDistance;  // what the load gives
    };
    // Taken from a fresh set rather than written as a number, so the table follows the built-in
    // value should it change.
    const double builtIn =
        Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS).get<double>(HOLDER_COLLISION_FAN_DISTANCE);
    // Several rows carry the same holder and differ in what follows it. With no linking element,
    // or one without a unit, the 33 read before it stays; with unit='inches' the same holder is
    // dropped and the built-in distance comes back.
    const Case cases[] = {
        {"another kind of document", "<settings><holder/></settings>", builtIn},
        {"not XML", "holder", builtIn},
        // Everything before the failure is kept, the rest is built in.
        {"no linking", root + holder + "</parameters>", 33},
        // A document of the other unit is not used at all: its lengths would come in unconverted.
        {"inch document", root + holder + "<linking unit='inches'/></parameters>", builtIn},
        {"linking without a unit", root + holder + "<linking/></parameters>", 33},
        // A document of another strategy is not used at all.
        {"pocket document",
         root + holder +
             "<linking unit='millimeters'><retraction-policy policy='full'/></linking>"
             "<pocket unit='millimeters'/></parameters>",
         builtIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0u, defaultsKey(UNIT_MILLIMETERS).setText(u"contour strategy", fromUTF8(c.text)));
        const Parameters loaded = loadDefaultParameters(Strategy::CONTOUR, UNIT_MILLIMETERS);
        EXPECT_EQ(c.fanDistance, loaded.get<double>(HOLDER_COLLISION_FAN_DISTANCE));
        // These hold for every row: however far the reading got, the set is a complete contour
        // set, with the safe distance present even where the text had no linking element.
        EXPECT_EQ(Strategy::CONTOUR, loaded.get<Strategy::Type>(STRATEGY));
        EXPECT_EQ(u"QOR", loaded.comment);
        EXPECT_TRUE(loaded.contains(LINKING_SAFE_DISTANCE));
    }
}

// A millimetre document loaded as an inch default used to give an inch set
// holding millimetre lengths.
TEST(DefaultParametersTest, ADocumentOfTheOtherUnitGivesTheBuiltIns) {
    // The text is copied from one key to the other with setText, because saving through
    // saveDefaultParameters would write a document that fits its key. The first round puts a
    // millimetre text under the inch key; the second saves an inch set over it and copies that to
    // the millimetre key.
    qortest::TempFolder folder;
    for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
        const Unit other = unit == UNIT_INCHES ? UNIT_MILLIMETERS : UNIT_INCHES;
        ASSERT_TRUE(saveDefaultParameters(Parameters(Strategy::POCKET, other), other));
        ASSERT_EQ(0u, defaultsKey(unit).setText(u"pocket strategy",
                                                *defaultsKey(other).getText(u"pocket strategy")));
        const Parameters loaded = loadDefaultParameters(Strategy::POCKET, unit);
        const Parameters builtIn(Strategy::POCKET, unit);
        expectSameEntries(builtIn, loaded);
        EXPECT_EQ(builtIn.tool.diameter, loaded.tool.diameter);
        EXPECT_EQ(u"QOR", loaded.comment);
    }
}

// The value name comes from the STRATEGY entry inside the set, as saveDefaultParameters is given
// just the set and the unit.
TEST(DefaultParametersTest, ValueNamesFollowTheSetsStrategy) {
    qortest::TempFolder folder;
    Parameters contour2d(Strategy::CONTOUR_2D, UNIT_INCHES);
    contour2d.set<double>(LINKING_SAFE_DISTANCE, 0.75);
    ASSERT_TRUE(saveDefaultParameters(contour2d, UNIT_INCHES));
    EXPECT_TRUE(defaultsKey(UNIT_INCHES).getText(u"2d contour strategy").isValid());
    const Parameters loaded = loadDefaultParameters(Strategy::CONTOUR_2D, UNIT_INCHES);
    EXPECT_EQ(Strategy::CONTOUR_2D, loaded.get<Strategy::Type>(STRATEGY));
    EXPECT_EQ(0.75, loaded.get<double>(LINKING_SAFE_DISTANCE));

    // A strategy without a name lands in the key's unnamed value.
    Parameters unnamed(Strategy::CONTOUR_2D, UNIT_INCHES);
    // The entry is overwritten as a plain integer, which leaves a set that is otherwise complete
    // but whose strategy number has no name.
    unnamed.set<int>(STRATEGY, 13);
    ASSERT_TRUE(saveDefaultParameters(unnamed, UNIT_INCHES));
    EXPECT_TRUE(defaultsKey(UNIT_INCHES).hasDefaultValue());
}

TEST(DefaultParametersTest, SaveAnswersFalseWhenNothingWasStored) {
    qortest::TempFolder folder;
    // No document for a set without entries.
    EXPECT_FALSE(saveDefaultParameters(Parameters(), UNIT_INCHES));
    EXPECT_TRUE(defaultsKey(UNIT_INCHES).getValueNames().empty());

    // A settings folder that cannot be written.
    std::ofstream(folder / "blocked") << "a file where the folder should be";
    // The stream above is a temporary, so the file is written and closed by now. With a plain file
    // at the path QOR_HOME names, no settings folder can be made there.
    const std::string home = (folder / "blocked").string();
    ::setenv("QOR_HOME", home.c_str(), 1);
    // Must follow setenv and come before the save, so that the platform layer takes notice of the
    // changed QOR_HOME.
    platform::environmentChanged();
    EXPECT_FALSE(saveDefaultParameters(Parameters(Strategy::CONTOUR, UNIT_INCHES), UNIT_INCHES));
    // Loading still gives the built-ins.
    EXPECT_EQ(u"QOR", loadDefaultParameters(Strategy::CONTOUR, UNIT_INCHES).comment);
}

}  // namespace
