/*
 * Checks what a Parameters set holds after construction, copy, move and addDefaults. A set
 * combines a table of entries keyed by ID with plain fields such as the tool, the coolant and the
 * host's numbers. Sets built from a strategy and a unit are compared with getBuiltInParameters or
 * with each other, the creation time taken out first. The host's numbers come from a MasterCam
 * state, which has to be loaded while the set is constructed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/Parameters.h"
#include "qor/mastercam/MasterCam.h"

namespace {

using ID = ParameterID;

// The entries of two sets without the creation time.
ParameterContainer::Entries withoutTime(const Parameters& set) {
    ParameterContainer::Entries entries = set.getEntries();
    // Two sets built at different moments may carry different times, which would make an equality
    // check fail by chance. The erase works on the local copy, so the set itself keeps its entry.
    entries.erase(ID::CREATION_TIME);
    return entries;
}

TEST(ParametersTest, DefaultSetHasNoEntries) {
    Parameters set;
    EXPECT_TRUE(set.empty());
    // An absent entry throws instead of answering a default, while the plain fields checked below
    // have values without any entry.
    EXPECT_THROW(set.get<int>(ID::STRATEGY), std::out_of_range);
    EXPECT_EQ(set.tool.unit, UNIT_MILLIMETERS);
    EXPECT_EQ(set.tool.diameter, 8.0);
    EXPECT_EQ(set.coolant.mode, 8);
    EXPECT_EQ(set.workOffset, -1);
    EXPECT_TRUE(set.secondOption);
    EXPECT_FALSE(set.batch);
    EXPECT_EQ(set.workView.planeNumber, 1u);
    EXPECT_EQ(set.toolView.viewNumber, 0u);
}

TEST(ParametersTest, NewSetIsTheBuiltInSetWithTheSetsOwnEntries) {
    for (Strategy::Type strategy :
         {Strategy::CONTOUR, Strategy::PENCIL, Strategy::CONTOUR_2D, Strategy::HYBRID}) {
        for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            Parameters set(strategy, unit);
            ParameterContainer builtIn = getBuiltInParameters(strategy, unit);
            ParameterContainer::Entries expected = builtIn.getEntries();
            expected.erase(ID::CREATION_TIME);
            // The set writes the vertical stock to leave itself, so the 2D
            // strategies, which have no list of their own, have it too; every
            // other entry it writes has the built-in value.
            expected.emplace(ID{20112}, Parameter(0.0));
            // emplace adds 20112 only where the built-in list lacks it, so a strategy that lists
            // it is compared with its own built-in value.
            EXPECT_EQ(withoutTime(set), expected) << strategy << " " << unit;
            EXPECT_EQ(set.get<Strategy::Type>(ID::STRATEGY), strategy);
            EXPECT_EQ(set.get<double>(ID{20096}), strategy == Strategy::PENCIL ? 1.0 / 3.0 : 0.5);
            EXPECT_EQ(set.getSurfaceSource(), 0);
            EXPECT_EQ(set.tool.unit, unit);
        }
    }
}

TEST(ParametersTest, ToolDefaultsByUnit) {
    struct Case {
        Unit unit;
        double diameter, cornerRadius, flute, shoulder, body;
    };
    // The inch sizes are a table of their own, not converted millimetres: 8 mm would be about
    // 0.315 in, but the default is 0.32. The comparisons are exact, so computing one unit from the
    // other would fail here.
    for (Case c : {Case{UNIT_INCHES, 0.32, 0.16, 1.0, 1.6, 2.0}, Case{UNIT_MILLIMETERS, 8, 4, 25, 40, 50}}) {
        ToolSpecification tool = Parameters(Strategy::CONTOUR, c.unit).tool;
        EXPECT_EQ(tool.diameter, c.diameter);
        EXPECT_EQ(tool.shaftDiameter, c.diameter);
        EXPECT_EQ(tool.cornerRadius, c.cornerRadius);
        EXPECT_EQ(tool.fluteLength, c.flute);
        EXPECT_EQ(tool.shoulderLength, c.shoulder);
        EXPECT_EQ(tool.bodyLength, c.body);
        EXPECT_EQ(tool.type, TOOL_UNSPECIFIED);
        EXPECT_EQ(tool.number, 1u);
        EXPECT_EQ(tool.diameterOffset, 1);
        EXPECT_EQ(tool.lengthOffset, 1);
        EXPECT_EQ(tool.numberOfFlutes, 1u);
        EXPECT_EQ(tool.capabilities, 3u);
    }
    // A bare specification starts as a bull nose end mill, unlike the tool of a set built from a
    // strategy, whose type is unspecified.
    EXPECT_EQ(ToolSpecification().type, TOOL_BULL_NOSE_END_MILL);
}

TEST(ParametersTest, TwoSetsDifferOnlyInTheirCreationTime) {
    Parameters first(Strategy::RADIAL, UNIT_INCHES);
    Parameters second(Strategy::RADIAL, UNIT_INCHES);
    EXPECT_EQ(withoutTime(first), withoutTime(second));
    // withoutTime hides this entry from the comparison above, so its presence is checked
    // separately; at throws if it is missing.
    EXPECT_EQ(first.getEntries().at(ID::CREATION_TIME).kind, Parameter::INTEGER);
}

TEST(ParametersTest, HostNumbersOnlyInsideAHookCall) {
    // Drops a state that earlier code in the process may have left loaded, so that the zeros below
    // come from having none.
    MasterCam::unloadState();
    Parameters outside(Strategy::CONTOUR, UNIT_MILLIMETERS);
    EXPECT_EQ(outside.programNumber, 0u);
    EXPECT_EQ(outside.sequenceStart, 0u);
    EXPECT_EQ(outside.sequenceIncrement, 0u);
    EXPECT_EQ(outside.miscValues, MiscValues());

    MasterCam::State state;
    state.programNumber = -5;  // a negative host number reads 0
    state.sequenceStart = 100;
    state.sequenceIncrement = 2;
    state.miscIntegers[9] = 7;
    state.miscReals[0] = 1.5;
    MasterCam::loadState(state);
    Parameters inside(Strategy::CONTOUR, UNIT_MILLIMETERS);
    Parameters empty;
    // Unloading before the checks shows that both constructors copied the numbers: 100 and 2 are
    // still there, and -5 has become 0.
    MasterCam::unloadState();
    for (const Parameters* set : {&inside, &empty}) {
        EXPECT_EQ(set->programNumber, 0u);
        EXPECT_EQ(set->sequenceStart, 100u);
        EXPECT_EQ(set->sequenceIncrement, 2u);
        EXPECT_TRUE(set->miscValues.flag);
        EXPECT_EQ(set->miscValues.integers[9], 7);
        EXPECT_EQ(set->miscValues.reals[0], 1.5);
        EXPECT_EQ(set->coolant, Coolant());
    }
}

TEST(ParametersTest, MoveTakesEntriesToolAndTexts) {
    Parameters set(Strategy::SPIRAL, UNIT_INCHES);
    set.title = u"Spiral 1";
    set.comment = u"comment";
    set.nciFileName = u"/tmp/a.nci";
    set.tool.description = u"8 mm bull nose";
    set.programNumber = 12;
    set.toolSlot = 3;
    const Parameters copy = set;
    EXPECT_EQ(copy.clone()->getEntries(), set.getEntries());

    Parameters moved(std::move(set));
    // The test demands more than the standard does for a moved-from string, whose content is
    // unspecified: texts and entries must be empty.
    EXPECT_TRUE(set.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(set.title.empty());
    EXPECT_TRUE(set.comment.empty());
    EXPECT_TRUE(set.nciFileName.empty());
    EXPECT_TRUE(set.tool.description.empty());
    EXPECT_EQ(set.programNumber, 12u);  // other fields are copied
    EXPECT_EQ(set.toolSlot, 3u);
    EXPECT_EQ(moved.getEntries(), copy.getEntries());
    EXPECT_EQ(moved.title, u"Spiral 1");
    EXPECT_EQ(moved.tool.description, u"8 mm bull nose");

    // A moved-from set can be assigned to again.
    set = std::move(moved);
    EXPECT_EQ(set.getEntries(), copy.getEntries());
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
}

TEST(ParametersTest, AddDefaultsKeepsOrOverwrites) {
    Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    set.set(ID{20075}, 0.5);
    set.set(ID{12}, std::u16string(u"other kind"));
    // Without overwriting, an entry stays even if its kind differs from the default's: 12 remains
    // a text. With overwriting, 20075 goes from 0.5 back to 0.01 and 12 is a bool again.
    set.addDefaults(Strategy::CONTOUR, UNIT_MILLIMETERS, false);
    EXPECT_EQ(set.get<double>(ID{20075}), 0.5);
    EXPECT_EQ(set.getEntries().at(ID{12}).kind, Parameter::TEXT);
    set.addDefaults(Strategy::CONTOUR, UNIT_MILLIMETERS, true);
    EXPECT_EQ(set.get<double>(ID{20075}), 0.01);
    EXPECT_TRUE(set.get<bool>(ID{12}));
}

}  // namespace
