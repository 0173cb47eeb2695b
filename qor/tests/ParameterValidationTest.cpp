/*
 * Checks the warning texts that Parameters::validate returns for a set and a unit. Tests start
 * from makeSet, whose tool raises no warning of its own, change the entries one check reads, and
 * look for that check's text or compare a list of texts in order. Limits are tried on both sides
 * where equality matters. Strategies without a case of their own are observed through an assertion
 * handler, and sets lacking a needed entry must throw std::out_of_range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "base/locale/LocaleTable.h"
#include "qor/parameters/Parameters.h"

namespace {

using ID = ParameterID;
using Texts = std::vector<std::u16string>;

const std::u16string STEPDOWN_FLUTE = u"The stepdown is greater than or equal to the flute length.";
const std::u16string STEPDOWN_TOLERANCE = u"The stepdown is less than or equal to the tolerance.";
const std::u16string DIAMETER_TOLERANCE = u"The cutter diameter is less than or equal to the tolerance.";
const std::u16string MINIMUM_STEPOVER_TEXT =
    u"The minimum stepover is greater than or equal to the flat tip of the tool.";
const std::u16string SMOOTHING = u"The smoothing value is more than half the stepover.";
const std::u16string STEPOVER_TEXT = u"The stepover is greater than or equal to the cutter diameter.";
const std::u16string REST_TOOL =
    u"The cutter diameter of the tool used to calculate the remaining stock is smaller than the cutter "
    u"diameter "
    u"of tool used to machine the remaining stock.";
const std::u16string CLEARANCE = u"The clearance height is less than the retract height.";
const std::u16string NEGATIVE_STOCK = u"The safe distance does not make up for the negative stock to leave.";
const std::u16string NEGATIVE_VERTICAL =
    u"The safe distance does not make up for the negative vertical stock to leave.";
const std::u16string ZERO_SAFE = u"The safe distance is 0.";
const std::u16string ARC_RADIUS = u"The minimum arc radius seems to be too low.";
const std::u16string CHORD = u"The minimum chord length for arcs seems to be too low.";
const std::u16string HIGH_FEED = u"High feedrate is less than the cutting feedrate.";

// Collects assertion reports for as long as it lives. The constructor installs it and keeps the
// handler it replaces; the destructor puts that one back, so recorders must end in the reverse
// order of their creation.
class UnhandledRecorder : public AssertionHandler {
public:
    UnhandledRecorder() { previous_ = setAssertionHandler(this); }
    ~UnhandledRecorder() override { setAssertionHandler(previous_); }
    int report(const char16_t* text, const SourceLocation& location) override {
        // The file name is joined to the text so that one comparison checks both the message and
        // the place it came from.
        texts.push_back(std::u16string(text) + u" @ " + location.file);
        return 0;
    }
    Texts texts;

private:
    AssertionHandler* previous_;
};

class ParameterValidationTest : public testing::Test {
protected:
    void SetUp() override { getNativeLocale(u"Built-in"); }
};

// Looks for an exact match of the whole text, so a change in wording makes a positive check fail
// and lets a negative one pass unnoticed.
bool has(const Texts& texts, const std::u16string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A millimetre set whose tool (8 mm, corner 4, flutes 25) raises no warning of its own.
Parameters makeSet(Strategy::Type strategy, Unit unit = UNIT_MILLIMETERS) {
    Parameters set(strategy, unit);
    // A zero speed together with non-zero feedrates would add a tool warning.
    set.tool.spindleSpeed = 1000;
    // A safe distance of 0 would raise ZERO_SAFE for strategies that have this check.
    set.set(ID{20139}, 1.0);
    return set;
}

TEST_F(ParameterValidationTest, ChecksByStrategy) {
    struct Case {
        const char* name;
        Strategy::Type strategy;
        std::function<void(Parameters&)> change;
        // Refers to one of the constants above, which outlive the table.
        const std::u16string& text;
        bool expected;
    };
    // Flutes are 25 long, so a stepdown of 25 warns and 24.999 does not: equality already counts.
    // Adaptive clearing is judged by 20033, its maximum stepdown, instead of 20071, and scallop
    // ignores 20071 in this check even at 30.
    const Case cases[] = {
        {"stepdown = flutes", Strategy::CONTOUR, [](Parameters& s) { s.set(ID{20071}, 25.0); },
         STEPDOWN_FLUTE, true},
        {"stepdown below flutes", Strategy::CONTOUR, [](Parameters& s) { s.set(ID{20071}, 24.999); },
         STEPDOWN_FLUTE, false},
        {"adaptive maximum stepdown", Strategy::ADAPTIVE_CLEARING,
         [](Parameters& s) { s.set(ID{20033}, 30.0); }, STEPDOWN_FLUTE, true},
        {"scallop has no stepdown check", Strategy::SCALLOP, [](Parameters& s) { s.set(ID{20071}, 30.0); },
         STEPDOWN_FLUTE, false},
        {"tolerance = stepdown", Strategy::POCKET,
         [](Parameters& s) {
             // Stepdown and tolerance are both 0.5, since the check includes equality.
             s.set(ID{20071}, 0.5);
             s.set(ID{20075}, 0.5);
         },
         STEPDOWN_TOLERANCE, true},
        {"tolerance = diameter", Strategy::PENCIL, [](Parameters& s) { s.set(ID{20075}, 8.0); },
         DIAMETER_TOLERANCE, true},
        {"pocket minimum stepover with switch off", Strategy::POCKET,
         [](Parameters& s) {
             // With 49 off even a minimum stepover of 100, far above the tool's size, must stay
             // silent.
             s.set(ID{49}, false);
             s.set(ID{20041}, 100.0);
         },
         MINIMUM_STEPOVER_TEXT, false},
        {"pocket minimum stepover on the flat tip", Strategy::POCKET,
         [](Parameters& s) {
             s.set(ID{49}, true);
             // The tool's flat tip is 8 - 2 * 4 = 0 wide, so a minimum stepover of 0 already
             // equals it and warns.
             s.set(ID{20041}, 0.0);
         },
         MINIMUM_STEPOVER_TEXT, true},
        {"smoothing above half the stepover", Strategy::SCALLOP,
         [](Parameters& s) {
             s.set(ID{20072}, 1.0);
             // Half of the stepover 1.0 is 0.5, and 0.51 is just above it.
             s.set(ID{20065}, 0.51);
         },
         SMOOTHING, true},
        {"stepover = diameter", Strategy::RADIAL, [](Parameters& s) { s.set(ID{20072}, 8.0); }, STEPOVER_TEXT,
         true},
        {"stepover below diameter", Strategy::SPIRAL, [](Parameters& s) { s.set(ID{20072}, 7.9); }, STEPOVER_TEXT,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parameters set = makeSet(c.strategy);
        c.change(set);
        EXPECT_EQ(has(set.validate(UNIT_MILLIMETERS), c.text), c.expected);
    }
}

TEST_F(ParameterValidationTest, RestMaterialToolCheckOnlyWhereTheStrategyHasIt) {
    for (Strategy::Type strategy : {Strategy::CONTOUR, Strategy::POCKET, Strategy::HORIZONTAL_CLEARING,
                                    Strategy::SCALLOP, Strategy::PARALLEL, Strategy::ADAPTIVE_CLEARING}) {
        Parameters set = makeSet(strategy);
        // With 10017 at 3 the diameter in 20108 is compared with the 8 mm tool: 6 is smaller and
        // warns, 8 is equal and does not.
        set.set(ID{10017}, 3);
        set.set(ID{20108}, 6.0);
        // Horizontal and adaptive clearing have no such check, so the same entries must raise
        // nothing there.
        const bool expected =
            strategy != Strategy::HORIZONTAL_CLEARING && strategy != Strategy::ADAPTIVE_CLEARING;
        EXPECT_EQ(has(set.validate(UNIT_MILLIMETERS), REST_TOOL), expected) << strategy;
        set.set(ID{20108}, 8.0);
        EXPECT_FALSE(has(set.validate(UNIT_MILLIMETERS), REST_TOOL)) << strategy;
    }
}

TEST_F(ParameterValidationTest, SafeDistanceAgainstNegativeStock) {
    struct Case {
        Strategy::Type strategy;
        double stock, vertical, safeDistance;
        bool verticalSwitch;
        Texts expected;  // of the three safe-distance texts
    };
    // A safe distance of 0.3 does not cover a stock of -0.5, but 1 does. The vertical stock of -2
    // is judged only with its switch on, a negative stock and a safe distance that covers that
    // stock. So at most one text comes out: a safe distance of 0 with stock -0.5 gives
    // NEGATIVE_STOCK and not ZERO_SAFE as well.
    const Case cases[] = {
        {Strategy::CONTOUR, -0.5, 0, 0.3, false, {NEGATIVE_STOCK}},
        {Strategy::CONTOUR, -0.5, -2, 0.3, true, {NEGATIVE_STOCK}},
        {Strategy::CONTOUR, -0.5, -2, 1, true, {NEGATIVE_VERTICAL}},
        {Strategy::CONTOUR, -0.5, -2, 1, false, {}},
        {Strategy::CONTOUR, 0, -2, 1, true, {}},
        {Strategy::CONTOUR, 0, 0, 0, false, {ZERO_SAFE}},
        {Strategy::CONTOUR, -0.5, 0, 0, false, {NEGATIVE_STOCK}},
        {Strategy::ADAPTIVE_CLEARING, 0, 0, 0, false, {}},
        {Strategy::ADAPTIVE_CLEARING_2D, 0, 0, 0, false, {}},
        {Strategy::CONTOUR_2D, 0, 0, 0, false, {ZERO_SAFE}},
        {Strategy::CONTOUR_2D, -0.5, 0, 0.3, false, {}},  // no stock to leave of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.strategy << " " << c.stock << " " << c.vertical << " " << c.safeDistance);
        Parameters set = makeSet(c.strategy);
        set.set(ID{20111}, c.stock);
        set.set(ID{20112}, c.vertical);
        set.set(ID{59}, c.verticalSwitch);
        set.set(ID{20139}, c.safeDistance);
        Texts found;
        // Other checks may add texts for these sets; keeping just the three makes the exact
        // comparison independent of them.
        for (const std::u16string& text : set.validate(UNIT_MILLIMETERS)) {
            if (text == NEGATIVE_STOCK || text == NEGATIVE_VERTICAL || text == ZERO_SAFE) {
                found.push_back(text);
            }
        }
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(ParameterValidationTest, UnitsOfArcLimitsAndFeedRates) {
    Parameters set = makeSet(Strategy::PARALLEL, UNIT_INCHES);
    // In millimetres the two lengths are 0.000762 and 0.001016. One falls below the limit and the
    // other does not, which shows that the inch values are converted before they are judged.
    set.set(ID{20078}, 0.00003);
    set.set(ID{20080}, 0.00004);
    Texts texts = set.validate(UNIT_INCHES);
    EXPECT_TRUE(has(texts, ARC_RADIUS));
    EXPECT_FALSE(has(texts, CHORD));
    // Every ordering comparison with NaN is false, so a plain "less than the limit" test would let
    // it pass; it has to count as too low.
    set.set(ID{20080}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(has(set.validate(UNIT_INCHES), CHORD));

    // An inch tool's feed judged in millimetres: 40 in/min is 1016 mm/min.
    set.tool.cuttingFeedrate = 40;
    set.tool.retractionFeedrate = 40;
    set.set(ID{10019}, 1);
    // The 1015.9 is taken as it stands while the tool's 40 is multiplied by 25.4, giving 1016. So
    // 1015.9 warns and 1016.1 does not.
    set.set(ID{20082}, 1015.9);
    EXPECT_TRUE(has(set.validate(UNIT_MILLIMETERS), HIGH_FEED));
    set.set(ID{20082}, 1016.1);
    EXPECT_FALSE(has(set.validate(UNIT_MILLIMETERS), HIGH_FEED));
    // With 10019 at 0 the high feedrate is not judged, although 0 is below the cutting feedrate.
    set.set(ID{10019}, 0);
    set.set(ID{20082}, 0.0);
    EXPECT_FALSE(has(set.validate(UNIT_MILLIMETERS), HIGH_FEED));
}

TEST_F(ParameterValidationTest, ClearanceAgainstRetractWhenBothSwitchesAgree) {
    Parameters set = makeSet(Strategy::POCKET);
    // The clearance value 5 lies below the retract value 10, yet the two are compared only when 83
    // and 84 are equal, both off or both on.
    set.set(ID{20136}, 5.0);
    set.set(ID{20137}, 10.0);
    for (bool clearance : {false, true}) {
        for (bool retract : {false, true}) {
            set.set(ID{83}, clearance);
            set.set(ID{84}, retract);
            EXPECT_EQ(has(set.validate(UNIT_MILLIMETERS), CLEARANCE), clearance == retract);
        }
    }
}

TEST_F(ParameterValidationTest, ToolTextsComeFirstInTheirOrder) {
    Parameters set = makeSet(Strategy::PENCIL);
    // Unequal switches keep the clearance warning out of the list under test.
    set.set(ID{83}, true);
    set.set(ID{84}, false);
    // Zero speed with these feedrates gives the spindle text; cutting 100 and plunge 50 are both
    // above retraction 10 and give one text each.
    set.tool.spindleSpeed = 0;
    set.tool.cuttingFeedrate = 100;
    set.tool.plungeFeedrate = 50;
    set.tool.retractionFeedrate = 10;
    // The first section has a diameter without a length, the second a length without a diameter,
    // so each raises its own text.
    set.tool.holderSections = {{0, 6}, {10, 0}};  // (length, diameter)
    // The tolerance equals the 8 mm diameter. It gives the first text that does not concern the
    // tool and so marks where the tool texts end.
    set.set(ID{20075}, 8.0);
    const Texts expected = {u"The holder diameter is less than the arbor diameter.",
                            u"The holder diameter is set without a holder length.",
                            u"The holder length is set without a holder diameter.",
                            u"The spindle RPM is set to zero with non-zero feedrates.",
                            u"The cutting feedrate is higher than the retraction feedrate.",
                            u"The plunge feedrate is higher than the retraction feedrate.",
                            DIAMETER_TOLERANCE};
    Texts texts = set.validate(UNIT_MILLIMETERS);
    // Texts of later checks may follow and are cut off. Taking the smaller size keeps a short list
    // short instead of padding it with empty texts, so a missing warning shows plainly.
    texts.resize(std::min(texts.size(), expected.size()));
    EXPECT_EQ(texts, expected);

    // The tool's own check appends to the list it is given; the unchanged tool must add nothing,
    // or the other tests would start from a set that already warns.
    Texts none;
    makeSet(Strategy::CONTOUR).tool.validate(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ParameterValidationTest, OnlyUnassignedStrategiesAreReportedOnce) {
    // Must exist before the first validate call, as it sees only what is reported while it is
    // installed.
    UnhandledRecorder recorder;
    for (Strategy::Type strategy : {Strategy::CONTOUR_2D, Strategy::SWARF, Strategy::MORPH}) {
        // The returned warnings do not matter here; the recorder alone tells whether a strategy
        // was unhandled.
        makeSet(strategy).validate(UNIT_MILLIMETERS);
    }
    EXPECT_TRUE(recorder.texts.empty());
    Parameters set = makeSet(Strategy::CONTOUR_2D);
    // The number is written over the strategy entry of a finished set, so the other entries stay
    // those of a 2D contour.
    set.set(ID::STRATEGY, 13);
    set.validate(UNIT_MILLIMETERS);
    set.set(ID::STRATEGY, 24);
    set.validate(UNIT_MILLIMETERS);
    // Two validations, with 13 and then 24, leave a single report between them.
    EXPECT_EQ(recorder.texts, Texts{u"Unhandled strategy. @ qor/ParameterContainer"});
}

TEST_F(ParameterValidationTest, MissingEntryThrows) {
    EXPECT_THROW(Parameters().validate(UNIT_MILLIMETERS), std::out_of_range);
    Parameters set = makeSet(Strategy::POCKET);
    set.erase(ID{20041});
    // The switch must be on so that the pocket's minimum stepover check reaches the erased 20041.
    set.set(ID{49}, true);
    EXPECT_THROW(set.validate(UNIT_MILLIMETERS), std::out_of_range);
}

}  // namespace
