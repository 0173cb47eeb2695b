/*
 * Pins down how parameter sets and tools are compared and how parameter containers are merged,
 * updated and read. The comparison tests start from a known set or tool, change one thing in a
 * copy and check the verdict, which for sets is equal, different or different only for NC. The
 * container tests build small containers by hand, so that each identifier stands for one
 * situation, such as present on one side only or stored with another kind. No state is shared
 * between the tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "qor/parameters/ParameterComparison.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/ValidationResult.h"

namespace {

using ID = ParameterID;

// Each row makes one change, and its verdict shows how much that change matters. A tool's speeds,
// number and coolant count as NC differences, while its shape and unit make the sets different.
// The tool's description, the work offset and the operation's own coolant do not count at all.
TEST(ParameterComparisonTest, ChangesOfOneSideAndTheirResult) {
    struct Case {
        const char* name;
        std::function<void(Parameters&)> change;
        ComparisonResult expected;
    };
    // The two tolerance rows bracket the limit for real numbers: a shift of 5e-9 still counts as
    // equal, one of 2e-8 does not. The row for the misc real uses 5e-9 as well. A new row must set
    // a value the starting set does not already hold, or it tests nothing.
    const Case cases[] = {
        {"nothing", [](Parameters&) {}, PARAMETERS_EQUAL},
        {"version and creation time",
         [](Parameters& set) {
             // All five are changed in one row, so a single one that the comparison took into
             // account would make it fail.
             for (ID id : {ID::MAJOR, ID::MINOR, ID::MICRO, ID::BUILD, ID::CREATION_TIME}) {
                 set.set(id, 12345);
             }
         },
         PARAMETERS_EQUAL},
        {"tolerance by 5e-9", [](Parameters& set) { set.set(ID{20075}, set.get<double>(ID{20075}) + 5e-9); },
         PARAMETERS_EQUAL},
        {"tolerance by 2e-8", [](Parameters& set) { set.set(ID{20075}, set.get<double>(ID{20075}) + 2e-8); },
         PARAMETERS_DIFFERENT},
        {"boolean", [](Parameters& set) { set.set(ID{68}, false); }, PARAMETERS_DIFFERENT},
        {"text", [](Parameters& set) { set.set(ID{30000}, std::u16string(u"x")); }, PARAMETERS_DIFFERENT},
        {"kind", [](Parameters& set) { set.replace(ID{68}, Parameter(1.0)); }, PARAMETERS_DIFFERENT},
        {"tool spindle speed", [](Parameters& set) { set.tool.spindleSpeed = 1000; },
         PARAMETERS_NC_DIFFERENT},
        {"tool number", [](Parameters& set) { set.tool.number = 7; }, PARAMETERS_NC_DIFFERENT},
        {"tool feed rate", [](Parameters& set) { set.tool.cuttingFeedrate = 500; }, PARAMETERS_NC_DIFFERENT},
        {"tool description", [](Parameters& set) { set.tool.description = u"mill"; }, PARAMETERS_EQUAL},
        {"tool corner radius", [](Parameters& set) { set.tool.cornerRadius = 3; }, PARAMETERS_DIFFERENT},
        {"tool unit", [](Parameters& set) { set.tool.unit = UNIT_INCHES; }, PARAMETERS_DIFFERENT},
        {"tool holder",
         [](Parameters& set) {
             // One added section is enough: the lists are compared too, not just the tool's single
             // values.
             set.tool.holderSections.push_back({10, 20});
         },
         PARAMETERS_DIFFERENT},
        {"tool shaft section",
         [](Parameters& set) {
             set.tool.shaftSections.push_back({10, 9});
         },
         PARAMETERS_DIFFERENT},
        {"tool coolant channel", [](Parameters& set) { set.tool.hostCoolant.channels[3] = 1; },
         PARAMETERS_NC_DIFFERENT},
        {"tool coolant mode", [](Parameters& set) { set.tool.hostCoolant.mode = 1; },
         PARAMETERS_NC_DIFFERENT},
        {"misc flag", [](Parameters& set) { set.miscValues.flag = true; }, PARAMETERS_NC_DIFFERENT},
        {"misc real by 5e-9", [](Parameters& set) { set.miscValues.reals[9] = 5e-9; }, PARAMETERS_EQUAL},
        {"misc integer", [](Parameters& set) { set.miscValues.integers[0] = 1; }, PARAMETERS_NC_DIFFERENT},
        {"work view origin", [](Parameters& set) { set.workView.origin.x = 1; }, PARAMETERS_EQUAL},
        {"work offset", [](Parameters& set) { set.workOffset = 3; }, PARAMETERS_EQUAL},
        {"tool view origin", [](Parameters& set) { set.toolView.origin.z = 1; }, PARAMETERS_DIFFERENT},
        {"construction view plane", [](Parameters& set) { set.constructionView.planeNumber = 2; },
         PARAMETERS_DIFFERENT},
        {"second option", [](Parameters& set) { set.secondOption = false; }, PARAMETERS_DIFFERENT},
        {"operation coolant", [](Parameters& set) { set.coolant.mode = 1; }, PARAMETERS_EQUAL},
    };
    // The unit matters to the row that sets the tool to inches, which is a change only against a
    // millimetre tool.
    const Parameters first(Strategy::POCKET, UNIT_MILLIMETERS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row keeps the changes from piling up.
        Parameters second = first;
        c.change(second);
        EXPECT_EQ(compareParameters(first, second), c.expected);
    }
}

// The comparison is not symmetric: it goes through the entries of its second argument and looks
// for each in the first. Callers must therefore mind the order of the arguments.
TEST(ParameterComparisonTest, OnlyTheSecondSetsEntriesAreLookedAt) {
    const Parameters first(Strategy::SCALLOP, UNIT_INCHES);
    Parameters later(Strategy::SCALLOP, UNIT_INCHES);
    // The two sets are built one after the other and might carry the same creation time, so adding
    // 1 makes sure that they differ.
    later.set(ID::CREATION_TIME, later.get<int>(ID::CREATION_TIME) + 1);
    EXPECT_EQ(compareParameters(first, later), PARAMETERS_EQUAL);

    Parameters withExtra = first;
    withExtra.set(ID{113}, true);
    EXPECT_EQ(compareParameters(first, withExtra), PARAMETERS_DIFFERENT);
    // The same two sets swapped: entry 113 is now only in the first set, so nothing asks for it
    // and the result is equal.
    EXPECT_EQ(compareParameters(withExtra, first), PARAMETERS_EQUAL);
}

// Unlike compareParameters(), isSameTool() has no middle verdict, so a feed rate or a coolant
// change alone already makes it another tool. Each value in the table has to differ from what
// createTool() gives for millimetres.
TEST(ParameterComparisonTest, SameToolNamesEveryField) {
    const ToolSpecification tool = Parameters::createTool(UNIT_MILLIMETERS);
    const std::function<void(ToolSpecification&)> changes[] = {
        [](ToolSpecification& t) { t.type = TOOL_FLAT_END_MILL; },
        [](ToolSpecification& t) { t.capabilities = 1; },
        [](ToolSpecification& t) { t.manufacturer = u"m"; },
        [](ToolSpecification& t) { t.productId = u"p"; },
        [](ToolSpecification& t) { t.diameterOffset = 2; },
        [](ToolSpecification& t) { t.lengthOffset = 2; },
        [](ToolSpecification& t) { t.taperAngle = 1; },
        [](ToolSpecification& t) { t.bodyLength = 51; },
        [](ToolSpecification& t) { t.numberOfFlutes = 4; },
        [](ToolSpecification& t) { t.retractionFeedrate = 1; },
        [](ToolSpecification& t) { t.plungeFeedrate = 1; },
        [](ToolSpecification& t) { t.pilotLength = 1; },
        [](ToolSpecification& t) { t.hostName = "assembly"; },
        [](ToolSpecification& t) { t.coolant = 1; },
        [](ToolSpecification& t) { t.material = 3; },
    };
    EXPECT_TRUE(isSameTool(tool, tool));
    for (size_t i = 0; i < std::size(changes); ++i) {
        ToolSpecification other = tool;
        changes[i](other);
        // The changes carry no names, so the index printed on failure is what points to the row.
        EXPECT_FALSE(isSameTool(tool, other)) << i;
    }
    ToolSpecification close = tool;
    // Real numbers get a tolerance here as well: a diameter off by 5e-9 is still the same tool.
    close.diameter += 5e-9;
    EXPECT_TRUE(isSameTool(tool, close));
}

// Identifier 20075 is text in the target and a real number in the source, 3 is only in the target
// and 4 only in the source. That covers a clash of kinds and an entry missing on either side.
TEST(ParameterComparisonTest, MergeKeepsOrOverwritesWhateverTheKinds) {
    ParameterContainer target;
    target.set(ID{20075}, std::u16string(u"old"));
    target.set(ID{3}, true);
    ParameterContainer source;
    source.set(ID{20075}, 0.5);
    source.set(ID{4}, true);
    // Without overwriting, the text under 20075 stays and only 4 is added, which makes three
    // entries: 3, 4 and 20075.
    target.merge(source, false);
    EXPECT_EQ(target.getEntries().at(ID{20075}), Parameter(std::u16string(u"old")));
    EXPECT_EQ(target.getEntries().at(ID{4}), Parameter(true));
    EXPECT_EQ(target.size(), 3u);
    // With overwriting, 20075 takes the source's value and its kind, going from text to 0.5. Entry
    // 3, which the source lacks, survives.
    target.merge(source, true);
    EXPECT_EQ(target.getEntries().at(ID{20075}), Parameter(0.5));
    EXPECT_EQ(target.getEntries().at(ID{3}), Parameter(true));
}

// The keys container only says which identifiers to copy and of which kind; its own values, such
// as 1.0 for 20075, do not reach the target.
TEST(ParameterComparisonTest, UpdateCopiesTheKeysIdentifiersByTheKeysKinds) {
    ParameterContainer keys;
    keys.set(ID{30000}, std::u16string(u"key"));
    keys.set(ID{20075}, 1.0);
    keys.set(ID{10019}, 1);
    keys.set(ID{7}, true);  // the source lacks it
    ParameterContainer source;
    source.set(ID{30000}, std::u16string());
    source.set(ID{20075}, 0.25);
    source.set(ID{10019}, 2);
    source.set(ID{8}, true);  // not a key
    ParameterContainer target;
    target.set(ID{30000}, std::u16string(u"target"));
    target.set(ID{9}, true);
    target.update(source, keys);
    // Comparing the whole map also proves what must be absent: 7, a key the source lacks, is not
    // created, and 8, which is no key, is not copied. Entry 9 was in the target alone and stays.
    ParameterContainer::Entries expected = {{ID{9}, Parameter(true)},
                                            {ID{10019}, Parameter(int32_t{2})},
                                            {ID{20075}, Parameter(0.25)},
                                            {ID{30000}, Parameter(std::u16string())}};
    EXPECT_EQ(target.getEntries(), expected);
}

TEST(ParameterComparisonTest, GetIntegerReadsAnyIdentifier) {
    ParameterContainer set;
    // Stores an integer under an identifier that holds a real number in the other tests, to show
    // that the read goes by the stored value and not by the identifier's usual kind.
    set.replace(ID{20075}, Parameter(int32_t{5}));
    set.set(ID{10019}, 3);
    EXPECT_EQ(set.getInteger(ID{20075}), 5);
    EXPECT_EQ(set.getInteger(ID{10019}), 3);
    // An absent identifier throws; there is no default such as 0 to fall back on.
    EXPECT_THROW(set.getInteger(ID{10020}), std::out_of_range);
}

// Each percentage is applied to the argument and written to its partner entry: 40 percent of 10
// puts 4.0 in 20041, and 25 percent puts 2.5 in 20156. The old values 1.0 and 0.0 are overwritten.
TEST(ParameterComparisonTest, AbsoluteValuesFromPercentages) {
    Parameters set;
    set.set(ID{20042}, 40.0);
    set.set(ID{20041}, 1.0);
    set.set(ID{20027}, 50.0);  // its length 20026 is absent
    set.set(ID{20155}, 25.0);
    set.set(ID{20156}, 0.0);
    set.updateAbsoluteValues(10);
    EXPECT_EQ(set.get<double>(ID{20041}), 4.0);
    // A percentage whose length is absent does not create it, so the set still has the five
    // entries it began with.
    EXPECT_FALSE(set.contains(ID{20026}));
    EXPECT_EQ(set.get<double>(ID{20156}), 2.5);
    EXPECT_EQ(set.size(), 5u);
}

// A valid result carries no text, so a message is there only when something has to be said.
TEST(ParameterComparisonTest, ValidResultHasNoMessage) {
    const ValidationResult result = makeValidResult();
    EXPECT_TRUE(result.valid);
    EXPECT_TRUE(result.message.empty());
}

}  // namespace
