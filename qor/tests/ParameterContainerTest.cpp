/*
 * Exercises a keyed store whose identifiers fall into four numeric ranges, for booleans, integers,
 * reals and texts, and the helpers that fill it with defaults. Tests write through set(), then
 * look either through the typed get(), which checks the identifier's range, or through
 * getEntries(), which shows the stored kind directly. A recorder installed as the assertion
 * handler turns failed range checks into lists to compare, so it has to exist before the calls it
 * observes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/ParameterDefinitions.h"

namespace {

using ID = ParameterID;

// Collects the failed range assertions while it lives.
class AssertionRecorder : public AssertionHandler {
public:
    // Keeps the handler installed before, so the destructor can put it back; recorders therefore
    // have to end in the reverse order of their creation, as scoped objects do.
    AssertionRecorder() { previous_ = setAssertionHandler(this); }
    ~AssertionRecorder() override { setAssertionHandler(previous_); }
    // Copies both strings, so the lists stay valid after the call, and adds to both, so equal
    // indexes describe the same assertion.
    int report(const char16_t* text, const SourceLocation& location) override {
        texts.emplace_back(text);
        files.emplace_back(location.file);
        return 0;
    }
    std::vector<std::u16string> texts;
    std::vector<std::u16string> files;

private:
    AssertionHandler* previous_;
};

// Compared character for character with the reported text: rewording the asserted condition fails
// the tests below.
const char16_t* const boolRange =
    u"between((unsigned short)BOOL_START_INDEX, (unsigned short)id, (unsigned short)BOOL_END_INDEX)";
const char16_t* const integerRange =
    u"between((unsigned short)INTEGER_START_INDEX, (unsigned short)id, (unsigned short)INTEGER_END_INDEX)";
const char16_t* const realRange =
    u"between((unsigned short)FLOATING_POINT_START_INDEX, (unsigned short)id, (unsigned short)"
    u"FLOATING_POINT_END_INDEX)";
const char16_t* const textRange =
    u"between((unsigned short)STRING_START_INDEX, (unsigned short)id, (unsigned short)STRING_END_INDEX)";

TEST(ParameterContainerTest, RangesAndTheirEnds) {
    struct Case {
        ID start, end;
        int count;
    };
    // With 114 booleans starting at 0 the last identifier is 113. An identifier of -1 reads as
    // 65535 in 16 bits, far beyond that end.
    for (Case c : {Case{ID::BOOL_START_INDEX, ID::BOOL_END_INDEX, 114},
                   Case{ID::INTEGER_START_INDEX, ID::INTEGER_END_INDEX, 56},
                   Case{ID::FLOATING_POINT_START_INDEX, ID::FLOATING_POINT_END_INDEX, 173},
                   Case{ID::STRING_START_INDEX, ID::STRING_END_INDEX, 5}}) {
        auto start = static_cast<int>(c.start);
        EXPECT_EQ(static_cast<int>(c.end) - start + 1, c.count);
        EXPECT_TRUE(ParameterContainer::between(c.start, c.start, c.end));
        EXPECT_TRUE(ParameterContainer::between(c.start, c.end, c.end));
        EXPECT_FALSE(ParameterContainer::between(c.start, ID{static_cast<int>(c.end) + 1}, c.end));
        // The unsigned subtraction keeps identifiers below the start out.
        EXPECT_FALSE(ParameterContainer::between(c.start, ID{start - 1}, c.end));
    }
    // Identifiers are taken as 16 bits: 65536 reads as 0.
    EXPECT_TRUE(ParameterContainer::between(ID::BOOL_START_INDEX, ID{65536}, ID::BOOL_END_INDEX));
}

// A lookup that inserted a default, as operator[] of std::map does, would raise the size above the
// single entry stored first.
TEST(ParameterContainerTest, ReadingAMissingIdentifierThrowsAndChangesNothing) {
    ParameterContainer container;
    container.set(ID{20075}, 0.01);
    try {
        container.get<int>(ID::STRATEGY);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
    EXPECT_THROW(container.get<bool>(ID{5}), std::out_of_range);
    EXPECT_THROW(container.get<std::u16string>(ID{30000}), std::out_of_range);
    EXPECT_EQ(container.size(), 1u);
}

// The range check comes before the lookup: a failed one reports and answers a fixed value per
// type, even where the map holds an entry. 9999 and 10056 lie just outside the 56 integer
// identifiers 10000 to 10055.
TEST(ParameterContainerTest, ReadsOutsideTheirRangeAssertAndAnswerTheFallback) {
    ParameterContainer container;
    container.set(ID{114}, std::u16string(u"x"));  // present, yet never looked at
    // Installed after the write above, so the list holds just the six reads that follow.
    AssertionRecorder recorder;
    EXPECT_FALSE(container.get<bool>(ID{114}));
    EXPECT_EQ(container.get<int>(ID{9999}), 0);
    EXPECT_EQ(container.get<Strategy::Type>(ID{20000}), Strategy::NONE);
    EXPECT_EQ(container.get<Unit>(ID{10056}), UNIT_MILLIMETERS);
    EXPECT_EQ(container.get<double>(ID{20173}), 0.0);
    EXPECT_EQ(container.get<std::u16string>(ID{114}), u"");
    // Strategy and Unit are read as integers, so their checks report the integer range.
    EXPECT_EQ(recorder.texts, (std::vector<std::u16string>{boolRange, integerRange, integerRange,
                                                           integerRange, realRange, textRange}));
    EXPECT_EQ(recorder.files[0], u"qor/ParameterContainer");
}

// An int or unsigned argument takes the kind of the identifier's range, whereas bool and double
// keep their own kind and assert when the range differs, as 10005 and 7 show.
TEST(ParameterContainerTest, WritersStoreTheKindOfTheRange) {
    ParameterContainer container;
    AssertionRecorder recorder;
    container.set(ID{20075}, 3);                    // an int into a real: 3.0
    container.set(ID{20080}, 4294967295u);          // unsigned, not -1
    container.set(ID{10001}, 4294967295u);          // -1 in an integer entry
    container.set(ID{42}, 7);                       // an int into a boolean: false
    container.set(ID::STRATEGY, Strategy::HYBRID);  // enumerations as int
    EXPECT_TRUE(recorder.texts.empty());

    EXPECT_EQ(container.get<double>(ID{20075}), 3.0);
    EXPECT_EQ(container.getEntries().at(ID{20075}).kind, Parameter::REAL);
    EXPECT_EQ(container.get<double>(ID{20080}), 4294967295.0);
    EXPECT_EQ(container.get<int>(ID{10001}), -1);
    // A default Parameter is a boolean false, so the 7 was not turned into true.
    EXPECT_EQ(container.getEntries().at(ID{42}), Parameter());
    EXPECT_EQ(container.get<Strategy::Type>(ID::STRATEGY), Strategy::HYBRID);

    // Out of range writes assert but still store.
    container.set(ID{10005}, true);
    container.set(ID{7}, 2.5);
    EXPECT_EQ(recorder.texts, (std::vector<std::u16string>{boolRange, realRange}));
    EXPECT_EQ(container.getEntries().at(ID{10005}), Parameter(true));
    EXPECT_EQ(container.getEntries().at(ID{7}), Parameter(2.5));
}

// Parameter keeps its flag, integer, real and text side by side; setting just the real and the
// kind would leave the old text behind.
TEST(ParameterContainerTest, ReplacingAnEntryReplacesAllItsFields) {
    ParameterContainer container;
    container.set(ID{20001}, std::u16string(u"text"));
    container.set(ID{20001}, 2.0);
    EXPECT_EQ(container.getEntries().at(ID{20001}), Parameter(2.0));
    EXPECT_TRUE(container.getEntries().at(ID{20001}).text.empty());
}

TEST(ParameterContainerTest, IterationIsInAscendingOrderAndMoveEmptiesTheSource) {
    ParameterContainer container;
    container.set(ID{30001}, std::u16string(u"a"));
    container.set(ID{20005}, 1.0);
    container.set(ID{10003}, 1);
    container.set(ID{3}, true);
    std::vector<int> order;
    for (const auto& [id, parameter] : container) {
        order.push_back(static_cast<int>(id));
    }
    EXPECT_EQ(order, (std::vector<int>{3, 10003, 20005, 30001}));

    // Taken before the move, as the reference for what the moved-to container must hold.
    ParameterContainer copy = container;
    ParameterContainer moved = std::move(container);
    // The standard leaves a moved-from map valid but unspecified; here the source is required to
    // be empty.
    EXPECT_TRUE(container.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.getEntries(), copy.getEntries());
    container = std::move(moved);
    EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(container.size(), 4u);
}

TEST(ParameterContainerTest, ParameterConstructorsSetOneFieldAndTheKind) {
    EXPECT_EQ(Parameter(true).kind, Parameter::BOOLEAN);
    EXPECT_EQ(Parameter(5).integerValue, 5);
    EXPECT_EQ(Parameter(Strategy::MORPH), Parameter(23));
    EXPECT_EQ(Parameter(Strategy::MORPH).kind, Parameter::INTEGER);
    EXPECT_EQ(Parameter(0.5).realValue, 0.5);
    EXPECT_EQ(Parameter(std::u16string(u"t")).kind, Parameter::TEXT);
    Parameter none;
    EXPECT_FALSE(none.flag);
    EXPECT_EQ(none.kind, Parameter::BOOLEAN);
}

TEST(ParameterDefinitionsTest, UnitSelectionAndDirection) {
    EXPECT_EQ(selectByUnit(UNIT_INCHES, 0.04, 1.0), 0.04);
    EXPECT_EQ(selectByUnit(UNIT_MILLIMETERS, 0.04, 1.0), 1.0);
    EXPECT_EQ(selectByUnit(static_cast<Unit>(2), 0.04, 1.0), 1.0);  // any other unit is millimetres
    EXPECT_EQ(toUnit(0.0, UNIT_INCHES), 0.0);
    // The factor is a round 1/25, not 1/25.4: 100000 gives 4000. An unknown unit leaves the value
    // alone.
    EXPECT_EQ(toUnit(1.0, UNIT_INCHES), 0.04);
    EXPECT_EQ(toUnit(100000.0, UNIT_INCHES), 4000.0);
    EXPECT_EQ(toUnit(1.0, static_cast<Unit>(-1)), 1.0);

    // Runs past the ten listed values on both sides; the others, -1 and 25 included, must answer
    // 0.
    for (int value = -1; value <= 25; ++value) {
        int expected = 0;
        if (value == 0 || value == 1 || value == 2 || value == 8 || value == 9 || value == 10 ||
            value == 11 || value == 18) {
            expected = 1;
        } else if (value == 5 || value == 6) {
            expected = 2;
        }
        EXPECT_EQ(getDefaultDirection(static_cast<Strategy::Type>(value)), expected) << value;
    }
}

TEST(ParameterDefinitionsTest, AListKeepsTheFirstEntryOfAnIdentifier) {
    const DefaultEntry entries[] = {
        {ID{20075}, Parameter(0.01)}, {ID{12}, Parameter(true)}, {ID{20075}, Parameter(0.5)}};
    // The second 20075 entry is dropped, so three entries give a size of 2 and 0.01 wins over 0.5.
    ParameterContainer container = toContainer(entries);
    EXPECT_EQ(container.size(), 2u);
    EXPECT_EQ(container.get<double>(ID{20075}), 0.01);
    EXPECT_TRUE(toContainer({}).empty());
}

}  // namespace
