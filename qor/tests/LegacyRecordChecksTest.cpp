// Validation, warnings and comparison of legacy records, and the small record
// operations beside them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/Diagnostics.h"
#include "base/locale/LocaleTable.h"
#include "geometry/Unit.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordChecks.h"

namespace {

using Texts = std::vector<std::u16string>;

// A flat end mill of 10 mm with 20 mm flutes: a contour record with it
// passes every check and raises no warning.
ToolSpecification flatEndMill() {
    // The lengths rise from flute 20 to shoulder 25 to body 40, the order the tool check demands,
    // and the retraction feed lies above the cutting feed, which keeps the feedrate warning quiet.
    // Many expected values below derive from the diameter of 10 and the flutes of 20, so changing
    // either shifts their limits.
    ToolSpecification tool;
    tool.type = 5;
    tool.unit = UNIT_MILLIMETERS;
    tool.diameter = 10;
    tool.fluteLength = 20;
    tool.shoulderLength = 25;
    tool.bodyLength = 40;
    tool.spindleSpeed = 10000;
    tool.cuttingFeedrate = 1000;
    tool.plungeFeedrate = 500;
    tool.retractionFeedrate = 2000;
    return tool;
}

// Only the strategy and the tool are set; the rest keeps the record's defaults, which have to pass
// the checks. A test then changes one thing and can put the result down to that change.
LegacyParameterRecord contourRecord() {
    LegacyParameterRecord record;
    record.strategy = 0;
    record.tool.tool = flatEndMill();
    return record;
}

class LegacyRecordChecksTest : public ::testing::Test {
protected:
    // The tests compare whole message texts, so the built-in locale is requested before each of
    // them.
    void SetUp() override { getNativeLocale(u"Built-in"); }
};

TEST_F(LegacyRecordChecksTest, ASoundRecordPasses) {
    EXPECT_TRUE(contourRecord().validate().valid);
    // A valid result carries an empty message, which later tests rely on when they check the
    // message alone.
    EXPECT_EQ(contourRecord().validate().message, u"");
    EXPECT_EQ(contourRecord().getWarnings(UNIT_MILLIMETERS), Texts{});
}

// The tool is judged first: a record with faults of its own still answers
// with the tool's.
TEST_F(LegacyRecordChecksTest, TheToolIsJudgedFirst) {
    // Three faults are planted at once and repaired one at a time. Validation stops at the first
    // fault it meets, so the message moves from the tool to the linking distance and then to the
    // contour's own tolerance.
    LegacyParameterRecord record = contourRecord();
    record.contour.tolerance = 0;
    record.linking.safeDistance = -1;
    record.tool.tool.diameter = 0;
    EXPECT_EQ(record.validate().message, u"Cutter diameter must be greater than 0.");
    record.tool.tool.diameter = 10;
    // A negative safe distance is reported under the name of the feed height, and before the
    // strategy's block is looked at.
    EXPECT_EQ(record.validate().message, u"The feed height must be greater than 0.");
    record.linking.safeDistance = 0;  // 0 passes
    EXPECT_EQ(record.validate().message, u"The tolerance must be greater than 0.");
}

// Corner radius limits: the flank of a tapered tool leaves room for a larger
// corner; flat and spherical end mills have no limit.
TEST_F(LegacyRecordChecksTest, CornerRadiusLimitFollowsTheTaper) {
    // The limit is the cutter radius times sqrt((1 + sin t) / (1 - sin t)) for a taper angle t.
    // With radius 5 and 10 degrees the sine is 0.17365, the root 1.19175 and the limit 5.95877.
    // Without taper the root is 1 and the limit is the radius itself.
    const double tapered = 5 * std::sqrt((1 + std::sin(10 * M_PI / 180)) / (1 - std::sin(10 * M_PI / 180)));
    EXPECT_NEAR(tapered, 5.95876796, 1e-8);
    struct Case {
        int type;
        double taper, corner;
        bool valid;
    };
    // Type 7 is the one with a limit here. A corner exactly at the limit has to pass and one 1e-6
    // above it has to fail, so the check leaves no slack of that size. Types 5 and 6 accept 7
    // although the radius is 5.
    for (const Case& c : {Case{7, 10, tapered, true}, Case{7, 10, tapered + 1e-6, false}, Case{7, 0, 5, true},
                          Case{7, 0, 5.01, false}, Case{5, 0, 7, true}, Case{6, 0, 7, true}}) {
        ToolSpecification tool = flatEndMill();
        tool.type = c.type;
        tool.taperAngle = c.taper;
        tool.cornerRadius = c.corner;
        const ValidationResult result = validateLegacyTool(tool);
        EXPECT_EQ(result.valid, c.valid) << c.type << " taper " << c.taper << " corner " << c.corner;
        if (!c.valid) {
            // Searching backwards from position 0 makes this a test of the beginning only; the
            // limit printed after it is left uncompared.
            EXPECT_EQ(result.message.rfind(u"The corner radius must be less than or equal to ", 0), 0u);
        }
    }
}

TEST_F(LegacyRecordChecksTest, ToolChecksInOrder) {
    struct Case {
        std::function<void(ToolSpecification&)> change;
        std::u16string message;
    };
    // Each change breaks one rule of the sound tool: shoulder 19 falls below the flutes' 20, body
    // 24 below the shoulder's 25. The NaN row guards the form of the check: every ordered
    // comparison with NaN is false, so a test for "less than or equal to 0" would let it through,
    // while demanding "greater than 0" rejects it.
    const Case cases[] = {
        {[](ToolSpecification& t) { t.diameter = -1; }, u"Cutter diameter must be greater than 0."},
        {[](ToolSpecification& t) { t.fluteLength = 0; }, u"The flute length must be greater than 0."},
        {[](ToolSpecification& t) { t.shoulderLength = 19; },
         u"The shoulder length must be greater than or equal to the flute length."},
        {[](ToolSpecification& t) { t.bodyLength = 24; },
         u"The body length must be greater than or equal to the shoulder length."},
        {[](ToolSpecification& t) { t.fluteLength = std::nan(""); },
         u"The flute length must be greater than 0."},
    };
    for (const Case& c : cases) {
        // A fresh tool for each case keeps one change from leaking into the next.
        ToolSpecification tool = flatEndMill();
        c.change(tool);
        EXPECT_EQ(validateLegacyTool(tool).message, c.message);
    }
}

// Limits that pass exactly at their bound; the texts show one percent sign.
TEST_F(LegacyRecordChecksTest, BoundsPassExactlyAtTheirLimit) {
    struct Case {
        const char* name;
        std::function<void(LegacyParameterRecord&)> change;
        std::u16string message;  // empty: valid
    };
    // The returned lambda outlives this call, so it captures the two bounds by value; references
    // to the parameters would dangle by the time the case runs.
    const auto pocket = [](double minimum, double maximum) {
        return [=](LegacyParameterRecord& r) {
            r.strategy = 1;
            r.pocket.stepover.legacyBool49 = true;
            r.pocket.stepover.minimumStepover = minimum;
            r.pocket.stepover.maximumStepover = maximum;
        };
    };
    // The load is judged against the cutter diameter: with 10 mm, 7.5 is exactly 75% and passes,
    // 7.6 is 76% and fails.
    const auto adaptive = [](double load) {
        return [=](LegacyParameterRecord& r) {
            r.strategy = 8;
            r.adaptiveClearing.optimalLoad = load;
        };
    };
    // Both ends of the ratio's range are excluded, so 0 and 1 fail alike.
    const auto ratio = [](double value) {
        return [=](LegacyParameterRecord& r) { r.geometry.toleranceRatio = value; };
    };
    // Negative stock may reach as deep as the flutes are long. With 20 mm flutes -20 passes and
    // -20.5 fails, and the limit in the message comes from the tool.
    const auto stock = [](double value) {
        return [=](LegacyParameterRecord& r) { r.contour.stockToLeave = value; };
    };
    // A row breaks at most one rule. In the third stepover row, 1.5 lies below the minimum of 2
    // but also below twice that minimum, so only the ordering of the two can be reported.
    const Case cases[] = {
        {"maximum twice the minimum", pocket(1, 2), u""},
        {"maximum above twice the minimum", pocket(1, 2.000001),
         u"The maximum stepover must be less than or equal to twice the minimum stepover."},
        {"minimum above maximum", pocket(2, 1.5),
         u"The minimum stepover must be less than or equal to the maximum stepover."},
        {"load at three quarters", adaptive(7.5), u""},
        {"load above three quarters", adaptive(7.6), u"The optimal load must be less than or equal to 75%."},
        {"ratio 0", ratio(0), u"The geometry tolerance ratio must be greater than 0% and less than 100%."},
        {"ratio 1", ratio(1), u"The geometry tolerance ratio must be greater than 0% and less than 100%."},
        {"stock at the flute length", stock(-20), u""},
        {"stock below the flute length", stock(-20.5),
         u"The stock to leave must be greater than or equal to -20."},
    };
    for (const Case& c : cases) {
        LegacyParameterRecord record = contourRecord();
        record.linking.safeDistance = 30;
        c.change(record);
        const ValidationResult result = record.validate();
        EXPECT_EQ(result.message, c.message) << c.name;
        // The expected message doubles as the verdict: an empty one means the record must be
        // valid.
        EXPECT_EQ(result.valid, c.message.empty()) << c.name;
    }
}

TEST_F(LegacyRecordChecksTest, TwoDimensionalStrategiesCheckTheirRampAndWalls) {
    LegacyParameterRecord record = contourRecord();
    // Strategy 11 reads the 2D pocket block, so the faults below go there and the contour block
    // plays no part.
    record.strategy = 11;
    record.linking.retractHeight = 5;
    // The upper bound is excluded, so exactly 90 degrees fails.
    record.pocket2D.maximumRampAngle = 90;
    EXPECT_EQ(record.validate().message,
              u"The maximum ramp angle must be greater than 0 and less than 90 degrees.");
    record.pocket2D.maximumRampAngle = 5;
    // A tool without taper never asks the walls to follow it.
    record.pocket2D.wallTaperAngle = 3;
    // The walls taper by 3 degrees while the tool has no taper, and the record passes. Once the
    // tool tapers by 2 degrees the two angles have to agree, and 3 against 2 is reported.
    record.pocket2D.roundedWalls = true;
    EXPECT_EQ(record.validate().message, u"");
    record.tool.tool.type = 7;
    record.tool.tool.taperAngle = 2;
    EXPECT_EQ(record.validate().message.rfind(
                  u"The wall taper angle must be identical to the tool taper angle 2", 0),
              0u);
    record.tool.tool.taperAngle = 0;
    // Top of stock now equals the retract height of 5. The comparison is strict, so equal heights
    // fail. The tool's taper was set back to 0 first because the wall message would otherwise
    // still stand.
    record.pocket2D.topOfStock = 5;
    EXPECT_EQ(record.validate().message, u"The retract height must be greater than top of stock.");
}

TEST_F(LegacyRecordChecksTest, UnhandledStrategiesAreJudgedOnTheCommonChecks) {
    LegacyParameterRecord record = contourRecord();
    // Strategy 21 has a block of its own, but record validation does not look into it: a zero
    // tolerance there passes, and only a direct call to the drilling check reports it.
    record.strategy = 21;
    record.drilling.tolerance = 0;  // the drilling check is not part of the record's
    EXPECT_TRUE(record.validate().valid);
    EXPECT_EQ(validateLegacyDrilling(record.drilling).message, u"The tolerance must be greater than 0.");
    // Filtering belongs to the common checks, so its fault is found for this strategy as well.
    record.filtering.arcTolerance = 0;
    EXPECT_EQ(record.validate().message, u"The arc linearization tolerance must be greater than 0.");
}

// Warnings, each in its place of the fixed order.
TEST_F(LegacyRecordChecksTest, SafeDistanceAgainstNegativeStock) {
    const std::u16string negative = u"The safe distance does not make up for the negative stock to leave.";
    const std::u16string zero = u"The safe distance is 0.";
    struct Case {
        int strategy;
        double stock, safeDistance;
        Texts expected;
    };
    // For a contour the safe distance has to cover the negative stock: 0.5 against -0.5 just does,
    // 0.4 does not. When the distance is 0 as well, only the stock warning appears, not both. The
    // last row shows that strategy 8 raises no warning for a distance of 0.
    const Case cases[] = {
        {0, -0.5, 0.5, {}}, {0, -0.5, 0.4, {negative}}, {0, -0.5, 0, {negative}}, {0, 0, 0, {zero}},
        {8, 0, 0, {}},
    };
    for (const Case& c : cases) {
        LegacyParameterRecord record = contourRecord();
        record.strategy = c.strategy;
        // The stock goes into both blocks so that a row works for either strategy.
        record.contour.stockToLeave = c.stock;
        record.adaptiveClearing.stockToLeave = c.stock;
        record.adaptiveClearing.tolerance = 0.01;
        record.linking.safeDistance = c.safeDistance;
        EXPECT_EQ(record.getWarnings(UNIT_MILLIMETERS), c.expected)
            << c.strategy << " stock " << c.stock << " safe " << c.safeDistance;
    }
}

// The record's lengths are in inches here: the limit is a thousandth of a
// millimetre in inches, and the millimetre tool is judged in inches.
TEST_F(LegacyRecordChecksTest, WarningsJudgeTheToolInTheRecordsUnit) {
    LegacyParameterRecord record = contourRecord();
    record.linking.safeDistance = 0.08;
    // The tool's 20 mm flutes are 20 / 25.4 = 0.787 in. Comparing 0.7 with the unconverted 20
    // would also stay silent, so the later step to 0.8 is what proves the conversion.
    record.contour.stepdown = 0.7;  // below the flutes' 0.787 in
    record.contour.tolerance = 0.0004;
    // A thousandth of a millimetre is about 0.0000394 in. The radius of 0.00004 lies just above
    // that and raises nothing; the chord length of 0.00003 lies below and is warned about.
    record.filtering.arcMinimumRadius = 0.00004;
    record.filtering.arcMinimumChordLength = 0.00003;
    record.filtering.rapidFilteringPolicy = 5;
    record.filtering.rapidHighFeedRate = 39;  // the cutting feed is 1000 mm, 39.37 in
    EXPECT_EQ(record.getWarnings(UNIT_INCHES),
              (Texts{u"The minimum chord length for arcs seems to be too low.",
                     u"High feedrate is less than the cutting feedrate."}));
    record.contour.stepdown = 0.8;  // above the flutes' 0.787 in
    // Only the first text is compared: the stepdown warning comes ahead of the two from the
    // filtering block.
    EXPECT_EQ(record.getWarnings(UNIT_INCHES).front(),
              u"The stepdown is greater than or equal to the flute length.");
}

TEST_F(LegacyRecordChecksTest, WarningsBeginWithTheStoredTools) {
    LegacyParameterRecord record = contourRecord();
    // Each of these settings triggers one warning: a holder section with a diameter but no length,
    // a cutting feed of 3000 above the retraction feed of 2000, and a rest tool of 8 mm under the
    // 10 mm cutter. The comparison covers the order of the texts too.
    record.tool.tool.holderSections = {{0, 20}};
    record.tool.tool.cuttingFeedrate = 3000;
    record.contour.restMaterial.source = 3;
    record.contour.restMaterial.toolCutterDiameter = 8;
    const Texts warnings = record.getWarnings(UNIT_MILLIMETERS);
    EXPECT_EQ(warnings,
              (Texts{u"The holder diameter is set without a holder length.",
                     u"The cutting feedrate is higher than the retraction feedrate.",
                     u"The cutter diameter of the tool used to calculate the remaining stock is smaller "
                     u"than the cutter diameter of tool used to machine the remaining stock."}));
}

// Comparison levels: 3 nothing differs, 2 only the NC output, 1 linking,
// 0 the toolpath.
TEST_F(LegacyRecordChecksTest, CompareFindsTheLevelOfADifference) {
    // Rows expecting 3 after a real change pin down what the comparison passes over, such as the
    // ramping values, the contour's direction and the work view. Adding such a field to the
    // comparison changes the level and has to be matched here.
    struct Case {
        const char* name;
        std::function<void(LegacyParameterRecord&)> change;
        int32_t level;
    };
    // Precision differs by field. The arc tolerance has slack, so 1e-9 goes unnoticed and 1e-7
    // counts, while the tool plane's origin is exact and 1e-12 already gives 0. The header value
    // is compared without its two lowest bits: 3 is binary 11 and vanishes, 4 is binary 100 and
    // counts. Depth limits do not count while they are switched off, nor do blocks of other
    // strategies.
    const Case cases[] = {
        {"nothing", [](LegacyParameterRecord&) {}, 3},
        {"arc tolerance by 1e-9", [](LegacyParameterRecord& r) { r.filtering.arcTolerance += 1e-9; }, 3},
        {"arc tolerance by 1e-7", [](LegacyParameterRecord& r) { r.filtering.arcTolerance += 1e-7; }, 2},
        {"spindle speed", [](LegacyParameterRecord& r) { r.tool.tool.spindleSpeed = 9000; }, 2},
        {"cutter diameter", [](LegacyParameterRecord& r) { r.tool.tool.diameter = 12; }, 0},
        {"safe distance", [](LegacyParameterRecord& r) { r.linking.safeDistance = 3; }, 1},
        {"containment offset", [](LegacyParameterRecord& r) { r.linking.containmentOffset = 1; }, 0},
        {"contact ramp angle", [](LegacyParameterRecord& r) { r.linking.contactRampAngle = 7; }, 3},
        {"lead percentage", [](LegacyParameterRecord& r) { r.linking.verticalLeadRadiusPercent = 70; }, 3},
        {"ramping", [](LegacyParameterRecord& r) { r.linking.ramping.angle = 7; }, 3},
        {"strategy", [](LegacyParameterRecord& r) { r.strategy = 3; }, 0},
        {"contour stepdown", [](LegacyParameterRecord& r) { r.contour.stepdown = 2; }, 0},
        {"contour direction", [](LegacyParameterRecord& r) { r.contour.direction = 2; }, 3},
        {"contour shallow trim", [](LegacyParameterRecord& r) { r.contour.shallowTrim = true; }, 3},
        {"contour rest model",
         [](LegacyParameterRecord& r) { r.contour.restMaterial.modelUrl.push_back(u'm'); }, 0},
        {"depth while off", [](LegacyParameterRecord& r) { r.contour.depthLimit.minimum = 4; }, 3},
        {"another strategy's block", [](LegacyParameterRecord& r) { r.pocket.tolerance = 1; }, 3},
        {"holder clearance", [](LegacyParameterRecord& r) { r.holder.holderClearance = 1; }, 0},
        {"record value's low bits", [](LegacyParameterRecord& r) { r.header.spare = 3; }, 3},
        {"record value's other bits", [](LegacyParameterRecord& r) { r.header.spare = 4; }, 0},
        {"tool plane origin", [](LegacyParameterRecord& r) { r.toolView.origin = Vector3D(0, 0, 1e-12); }, 0},
        {"work view", [](LegacyParameterRecord& r) { r.workView.origin = Vector3D(0, 0, 1); }, 3},
        {"program number", [](LegacyParameterRecord& r) { r.programNumber = 7; }, 2},
        {"program number at level 1",
         [](LegacyParameterRecord& r) {
             // Two differences at once: the program number alone would give 2 and the safe
             // distance alone 1. The lower level wins, since it stands for the larger share of
             // work to repeat.
             r.programNumber = 7;
             r.linking.safeDistance = 3;
         },
         1},
        {"misc values", [](LegacyParameterRecord& r) { r.miscValues.integers[3] = 1; }, 2},
    };
    for (const Case& c : cases) {
        const LegacyParameterRecord a = contourRecord();
        // The copy is taken before the change, so the two records differ in that change alone.
        LegacyParameterRecord b = a;
        c.change(b);
        EXPECT_EQ(LegacyParameterRecord::compare(a, b), c.level) << c.name;
    }
}

// Every block compares field by field, the facing, project, hybrid and swarf
// blocks too; a 2D contour is always generated again.
TEST_F(LegacyRecordChecksTest, EveryStrategyComparesItsBlock) {
    struct Case {
        int strategy;
        std::function<void(LegacyParameterRecord&)> change;
    };
    // Strategy 10 is left out of this table because it gives 0 even for equal records, which the
    // first expectation in the loop would reject; it is checked separately below.
    const Case cases[] = {
        {1, [](LegacyParameterRecord& r) { r.pocket.shallowStepover += 1e-12; }},  // exact
        {2, [](LegacyParameterRecord& r) { r.horizontalClearing.leadOutRadius = 3; }},
        {3, [](LegacyParameterRecord& r) { r.scallop.smoothingValue = 1; }},
        {4, [](LegacyParameterRecord& r) { r.pencil.bitangentAngle = 100; }},
        {5, [](LegacyParameterRecord& r) { r.parallel.machiningAngle = 45; }},
        {6, [](LegacyParameterRecord& r) { r.radial.direction = 0; }},
        {7, [](LegacyParameterRecord& r) { r.spiral.radiusRangeOuter = 50; }},
        {8, [](LegacyParameterRecord& r) { r.adaptiveClearing.tolerance += 1e-12; }},  // exact
        {9, [](LegacyParameterRecord& r) { r.adaptiveClearing2D.wallTaperAngle = 2; }},
        {11, [](LegacyParameterRecord& r) { r.pocket2D.finishingPasses = 2; }},
        {12, [](LegacyParameterRecord& r) { r.swarf.axialShift = 1; }},
        {15, [](LegacyParameterRecord& r) { r.facing.overlapAlong = 1; }},
        {16, [](LegacyParameterRecord& r) { r.project.finishingStepover = 3; }},
        {18, [](LegacyParameterRecord& r) { r.hybrid.shallowAngle = 30; }},
    };
    for (const Case& c : cases) {
        LegacyParameterRecord a = contourRecord();
        a.strategy = c.strategy;
        LegacyParameterRecord b = a;
        // Equal records have to reach 3 first; otherwise a 0 after the change would prove nothing.
        EXPECT_EQ(LegacyParameterRecord::compare(a, b), 3) << c.strategy;
        c.change(b);
        EXPECT_EQ(LegacyParameterRecord::compare(a, b), 0) << c.strategy;
    }
    LegacyParameterRecord contour2D = contourRecord();
    contour2D.strategy = 10;
    // The record is compared with itself and still gives 0, so a caller cannot take 0 as proof
    // that some field differs.
    EXPECT_EQ(LegacyParameterRecord::compare(contour2D, contour2D), 0);

    // Noted exceptions: the adaptive load percentage and the pocket's 686 value.
    LegacyParameterRecord a = contourRecord();
    a.strategy = 8;
    LegacyParameterRecord b = a;
    // Neither the load percentage nor the ramp angle of the adaptive block counts, so the level
    // stays 3 with both changed.
    b.adaptiveClearing.loadOptimal = 80;
    b.adaptiveClearing.rampAngle = 9;
    EXPECT_EQ(LegacyParameterRecord::compare(a, b), 3);
    // Switching both records to strategy 11 also takes the adaptive differences left in `b` out of
    // the comparison, so the answer depends on the 2D pocket block alone.
    a.strategy = b.strategy = 11;
    b.pocket2D.keptValue686 = 5;
    EXPECT_EQ(LegacyParameterRecord::compare(a, b), 3);
}

TEST_F(LegacyRecordChecksTest, DirectionsAStrategyOffers) {
    struct Case {
        int32_t strategy, direction;
        bool valid;
    };
    // The allowed values depend on the strategy: 2 is valid for strategy 0 but not for strategy 2,
    // and 4 is valid for strategy 16. Strategies 12, 15 and -1 refuse even 0, and a negative
    // direction is refused too, so a value has to be checked again whenever the strategy changes.
    for (const Case& c : {Case{0, 2, true}, Case{0, 3, false}, Case{2, 1, true}, Case{2, 2, false},
                          Case{16, 4, true}, Case{3, 5, false}, Case{11, 1, true}, Case{12, 0, false},
                          Case{15, 0, false}, Case{-1, 0, false}, Case{1, -1, false}}) {
        EXPECT_EQ(isValidLegacyDirection(c.strategy, c.direction), c.valid)
            << c.strategy << " " << c.direction;
    }
}

TEST_F(LegacyRecordChecksTest, DroppingTheOperationAsRestSource) {
    LegacyParameterRecord pocket = contourRecord();
    pocket.strategy = 1;
    // Source 1 stands for an operation as the origin of the rest material; dropping it sets the
    // source to 0.
    pocket.pocket.restMaterial.source = 1;
    pocket.dropOperationRestMaterial();
    EXPECT_EQ(pocket.pocket.restMaterial.source, 0);

    LegacyParameterRecord horizontal = contourRecord();
    horizontal.strategy = 2;
    // Horizontal clearing is left as it is: its source stays 1 after the call, so callers cannot
    // assume that the operation source is gone for each strategy.
    horizontal.horizontalClearing.restMaterial.source = 1;
    horizontal.dropOperationRestMaterial();
    EXPECT_EQ(horizontal.horizontalClearing.restMaterial.source, 1);

    LegacyParameterRecord scallop = contourRecord();
    scallop.strategy = 3;
    // Only source 1 is replaced; a scallop with source 2 keeps it.
    scallop.scallop.restMaterial.source = 2;
    scallop.dropOperationRestMaterial();
    EXPECT_EQ(scallop.scallop.restMaterial.source, 2);
}

}  // namespace
