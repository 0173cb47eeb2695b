/*
 * Checks the tool record and the free functions around it by building small records, running one
 * operation and comparing fields with values worked out by hand. The tests share no mutable state,
 * and makeTool gives many of them a record with just a kind and a diameter set. Normalising and
 * unit changes work in place, so those tests read the same record afterwards. The radius queries
 * run on records that were not normalised, so they show what the getters derive from the raw
 * fields. Exact comparison is used where the arithmetic has no rounding to hide, and a tolerance
 * where a sine, cosine or conversion factor enters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/NCTool.h"

namespace {

using Section = ToolGeometry::Section;

TEST(NCToolTest, NewRecordDefaults) {
    NCTool tool;
    EXPECT_EQ(TOOL_UNSPECIFIED, tool.type);
    EXPECT_EQ(UNIT_MILLIMETERS, tool.unit);
    EXPECT_EQ(1u, tool.numberOfFlutes);
    EXPECT_EQ(3u, tool.capabilities);
    EXPECT_TRUE(tool.clockwise);
    EXPECT_EQ(100, tool.maximumAxialStep);
    EXPECT_EQ(100, tool.maximumRadialStep);
    EXPECT_EQ(0, tool.diameter);
    EXPECT_EQ(0u, tool.coolant);
    EXPECT_EQ(3, tool.insert.shape);
    EXPECT_EQ(u'M', tool.insert.holderStyle[0]);
    EXPECT_EQ(u'R', tool.insert.holderStyle[1]);
    EXPECT_TRUE(tool.shaftSections.empty() && tool.holderSections.empty() && tool.customProfile.empty());

    // Unset shoulder diameter and stickout read as the current diameter and body length.
    EXPECT_FALSE(tool.shoulderDiameter.has_value());
    EXPECT_FALSE(tool.stickout.has_value());
    // The diameter and body length are set after construction, so the getters must work out their
    // fallback on each call; a value copied when the record was built would still be the old one.
    tool.diameter = 8;
    tool.bodyLength = 40;
    EXPECT_EQ(8, tool.getShoulderDiameter());
    EXPECT_EQ(40, tool.getStickout());
    // The holder face sits at the smaller of body length and stickout: 40 while the stickout is
    // unset, min(40, 25) = 25, then min(40, 70) = 40.
    EXPECT_EQ(40, tool.getHolderFaceHeight());
    tool.stickout = 25;
    EXPECT_EQ(25, tool.getHolderFaceHeight());
    tool.stickout = 70;
    EXPECT_EQ(40, tool.getHolderFaceHeight());
}

// Changing the copy's vectors and text must leave the source alone. A copy that shared its storage
// would show 9 and 7 in the first record instead of 20 and 5.
TEST(NCToolTest, CopiesAreDeep) {
    NCTool a;
    a.shaftSections = {{0, 20}, {30, 20}};
    a.customProfile = {ProfileElement(0, 0), ProfileElement(5, 5)};
    a.description = u"cutter";
    NCTool b = a;
    b.shaftSections[0].diameter = 9;
    b.customProfile[1].x = 7;
    b.description += u"!";
    EXPECT_EQ(20, a.shaftSections[0].diameter);
    EXPECT_EQ(5, a.customProfile[1].x);
    EXPECT_EQ(u"cutter", a.description);
    // Assigning through a reference to the same record makes this a self-assignment, which must
    // not clear the vectors before reading them.
    NCTool& self = b;
    b = self;
    EXPECT_EQ(9, b.shaftSections[0].diameter);
}

// The row index is the numeric kind and the column is the predicate, in the order listed below.
// Row 6, "Y---Y-", says that kind 6 has a corner radius and is a milling tool and nothing else.
// Renumbering the kinds or inserting one in the middle therefore breaks this table as well as the
// words checked after it.
TEST(NCToolTest, KindPredicates) {
    // hasCornerRadius, hasTaperAngle, isToolTypeWithTip, isDrillingTool, isMillingTool, isUndercutTool
    const char* table[21] = {
        "YYY---", "-Y-Y--", "-Y-Y--", "-Y-Y--", "YYYY--", "-Y--Y-", "Y---Y-",
        "Y-Y-Y-", "YYY-Y-", "YYY-Y-", "Y-Y-YY", "Y-Y-Y-", "YYY-YY", "YYY-Y-",
        "Y---YY", "YYYY--", "YYYY--", "---Y--", "YYYY-Y", "---Y--", "YYYY--",
    };
    for (int kind = 0; kind <= 20; ++kind) {
        SCOPED_TRACE(kind);
        const char* row = table[kind];
        EXPECT_EQ(row[0] == 'Y', hasCornerRadius(kind));
        EXPECT_EQ(row[1] == 'Y', hasTaperAngle(kind));
        EXPECT_EQ(row[2] == 'Y', isToolTypeWithTip(kind));
        EXPECT_EQ(row[3] == 'Y', isDrillingTool(kind));
        EXPECT_EQ(row[4] == 'Y', isMillingTool(kind));
        EXPECT_EQ(row[5] == 'Y', isUndercutTool(kind));
        // The tip diameter has no column in the table; the kinds that carry one are spelled out
        // here.
        EXPECT_EQ(kind == 5 || kind == 8 || kind == 10 || kind == 17 || kind == 20, hasTipDiameter(kind));
    }
    EXPECT_STREQ("ball end mill", getToolTypeWord(6));
    EXPECT_STREQ("counter sink", getToolTypeWord(20));
    // Kinds without a word give an empty string, both above the named ones and below zero, so an
    // unchecked kind must not index past the word list.
    EXPECT_STREQ("", getToolTypeWord(33));
    EXPECT_STREQ("", getToolTypeWord(-1));

    // Kinds above 20: 21 to 33 have no taper and no tip, and of them only 27 a
    // corner radius; kinds above 33 have all three.
    for (int kind = 21; kind <= 36; ++kind) {
        // The range ends at 36 to cover both sides of the step between 33 and 34, where the
        // answers flip from no to yes.
        SCOPED_TRACE(kind);
        EXPECT_EQ(kind > 33, hasTaperAngle(kind));
        EXPECT_EQ(kind > 33, isToolTypeWithTip(kind));
        EXPECT_EQ(kind > 33 || kind == 27, hasCornerRadius(kind));
        EXPECT_EQ(kind >= 22 && kind <= 26, isProfileDefinedTool(kind));
    }
    // Negative kinds must fail the six predicates. The smallest 32-bit value is included because
    // range tricks such as subtracting from the kind would overflow there.
    for (int kind : {-1, std::numeric_limits<int32_t>::min()}) {
        EXPECT_FALSE(hasCornerRadius(kind) || hasTaperAngle(kind) || isToolTypeWithTip(kind) ||
                     isDrillingTool(kind) || isMillingTool(kind) || isUndercutTool(kind));
    }
}

// Fields other than the kind and diameter keep the defaults of a new record, so the unit is
// millimetres and the optional lengths are unset.
NCTool makeTool(int32_t type, double diameter) {
    NCTool tool;
    tool.type = type;
    tool.diameter = diameter;
    return tool;
}

TEST(NCToolTest, NormalizeGeometry) {
    // The corner radius of a ball is not free: 2 is replaced by half the diameter, 5. The flute
    // must hold the whole ball, so 3 rises to 5, and the shoulder and body follow because neither
    // may end below the zone before it.
    NCTool ball = makeTool(TOOL_BALL_END_MILL, 10);
    ball.cornerRadius = 2;
    ball.fluteLength = 3;
    ball.normalizeGeometry();
    EXPECT_EQ(5, ball.cornerRadius);
    EXPECT_EQ(5, ball.fluteLength);
    EXPECT_EQ(5, ball.shoulderLength);
    EXPECT_EQ(5, ball.bodyLength);

    // A plain drill has no tip diameter and no pilot, so both are cleared. Its angle is a full
    // point angle and is capped at 180.
    NCTool drill = makeTool(TOOL_DRILL, 10);
    drill.tipDiameter = 4;
    drill.taperAngle = 200;
    drill.pilotLength = 3;
    drill.normalizeGeometry();
    EXPECT_EQ(0, drill.tipDiameter);
    EXPECT_EQ(180, drill.taperAngle);
    EXPECT_EQ(0, drill.pilotLength);

    // The tip cannot be wider than the tool, so 12 becomes 10. Once tip and diameter are equal
    // there is no slope between them, and the angle is expected to be 0.
    NCTool chamfer = makeTool(TOOL_CHAMFER_MILL, 10);
    chamfer.tipDiameter = 12;
    chamfer.taperAngle = 45;
    chamfer.normalizeGeometry();
    EXPECT_EQ(10, chamfer.tipDiameter);
    EXPECT_EQ(0, chamfer.taperAngle);

    // Here the angle is measured to the side, so the cap is 90 and not the 180 of a drill point.
    NCTool tapered = makeTool(TOOL_TAPERED_MILL, 10);
    tapered.taperAngle = 95;
    tapered.normalizeGeometry();
    EXPECT_EQ(90, tapered.taperAngle);

    // A ball end mill takes no taper, so even an angle within range is dropped.
    NCTool ballTaper = makeTool(TOOL_BALL_END_MILL, 10);
    ballTaper.taperAngle = 5;
    ballTaper.normalizeGeometry();
    EXPECT_EQ(0, ballTaper.taperAngle);

    // The corner radius is clamped at both ends: -1 rises to 0, and 7 falls to 5. The record is
    // normalised twice, which also shows that a second pass works on an already normalised record.
    NCTool bull = makeTool(TOOL_BULL_NOSE_END_MILL, 10);
    bull.cornerRadius = -1;
    bull.normalizeGeometry();
    EXPECT_EQ(0, bull.cornerRadius);
    bull.cornerRadius = 7;  // at most the profile radius, half the diameter
    bull.normalizeGeometry();
    EXPECT_EQ(5, bull.cornerRadius);

    // A negative diameter becomes 0, and a flat end mill loses any corner radius it was given.
    NCTool flat = makeTool(TOOL_FLAT_END_MILL, -3);
    flat.cornerRadius = 1;
    flat.tipDiameter = 1e-10;
    flat.normalizeGeometry();
    EXPECT_EQ(0, flat.diameter);
    EXPECT_EQ(0, flat.cornerRadius);
    EXPECT_EQ(0, flat.tipDiameter);

    // The corner's height on a tapered kind: r * (1 - sin taper).
    NCTool corner = makeTool(TOOL_TAPERED_MILL, 10);
    corner.taperAngle = 30;
    corner.cornerRadius = 2;
    corner.normalizeGeometry();
    // With r = 2 and a taper of 30 degrees the corner is 2 * (1 - 0.5) = 1 high, and the flute
    // length, which was never set, is raised to that.
    EXPECT_DOUBLE_EQ(1, corner.fluteLength);

    // The centre drill keeps its pilot; its angles are point angles.
    NCTool center = makeTool(TOOL_CENTER_DRILL, 10);
    center.tipDiameter = 3;
    center.pilotLength = -2;
    center.countersinkAngle = 181;
    // An angle this small counts as zero. The centre drill does keep its taper field, so the 0
    // below comes from the tolerance and not from clearing an unsupported field.
    center.taperAngle = 1e-10;
    center.normalizeGeometry();
    EXPECT_EQ(3, center.tipDiameter);
    EXPECT_EQ(0, center.pilotLength);
    EXPECT_EQ(180, center.countersinkAngle);
    EXPECT_EQ(0, center.taperAngle);
}

// Runs the same sections through several kinds, because the effect on the plain shaft diameter
// depends on whether the kind is an undercut tool.
TEST(NCToolTest, NormalizeShaftSections) {
    for (int32_t type :
         {TOOL_FLAT_END_MILL, TOOL_SLOT_MILL, TOOL_DOVETAIL_MILL, TOOL_LOLLIPOP_MILL, TOOL_BORING_BAR}) {
        SCOPED_TRACE(type);
        NCTool tool = makeTool(type, 10);
        tool.shaftDiameter = 8;
        // The second entry repeats the first and is dropped. The third has the same diameter but
        // another length, so it stays.
        tool.shaftSections = {{0, 20}, {0, 20}, {30, 20}};
        // The first two entries differ by 1e-10 in length and count as one. The negative diameter
        // of the last is raised to 0, and the entry itself is kept.
        tool.holderSections = {{0, 40}, {1e-10, 40}, {20, -1}};
        tool.normalizeGeometry();
        ASSERT_EQ(2u, tool.shaftSections.size());
        EXPECT_EQ((Section{0, 20}), tool.shaftSections[0]);
        EXPECT_EQ((Section{30, 20}), tool.shaftSections[1]);
        // An undercut tool may have a shaft thinner than its sections and keeps 8; for the other
        // kinds the value is raised to the section diameter, 20.
        EXPECT_EQ(isUndercutTool(type) ? 8 : 20, tool.shaftDiameter);
        ASSERT_EQ(2u, tool.holderSections.size());
        EXPECT_EQ((Section{20, 0}), tool.holderSections[1]);
    }
}

TEST(NCToolTest, NormalizeNCValues) {
    NCTool tool;
    tool.spindleSpeed = -5;
    tool.threadPitch = -1;
    // NaN compares false with every number, so a clamp written only as "less than zero" would let
    // it through. It must come out as 0.
    tool.minimumDiameter = std::nan("");
    tool.maximumAxialStep = 150;
    // The two step limits stay within 0 to 100: 150 is cut to 100 and -2 raised to 0.
    tool.maximumRadialStep = -2;
    // The coolant value is passed through unchanged; normalize() does not restrict it.
    tool.coolant = 8;
    tool.normalize();
    EXPECT_EQ(0, tool.spindleSpeed);
    EXPECT_EQ(0, tool.threadPitch);
    EXPECT_EQ(0, tool.minimumDiameter);
    EXPECT_EQ(100, tool.maximumAxialStep);
    EXPECT_EQ(0, tool.maximumRadialStep);
    EXPECT_EQ(8u, tool.coolant);
}

// The factor is 25.4 for lengths, wherever they are stored: plain fields, set optionals, sections
// and profile points. Angles and step limits are not lengths and must keep their numbers.
TEST(NCToolTest, InchesToMillimetres) {
    NCTool tool = makeTool(TOOL_DRILL, 0.5);
    tool.unit = UNIT_INCHES;
    tool.taperAngle = 118;
    tool.fluteLength = 1;
    tool.threadPitch = 0.1;
    tool.minimumDiameter = 0.25;
    tool.stickout = 2;
    tool.shaftSections = {{1, 0.5}};
    // The last argument is the arc centre's y. It has to be scaled with the point itself, or the
    // arc would no longer fit its ends.
    tool.customProfile = {ProfileElement(0, 0), ProfileElement(1, 1, 0, 1)};
    tool.maximumAxialStep = 50;
    tool.setUnit(UNIT_MILLIMETERS);
    EXPECT_EQ(UNIT_MILLIMETERS, tool.unit);
    EXPECT_DOUBLE_EQ(12.7, tool.diameter);
    EXPECT_EQ(118, tool.taperAngle);
    EXPECT_DOUBLE_EQ(25.4, tool.fluteLength);
    EXPECT_DOUBLE_EQ(2.54, tool.threadPitch);
    EXPECT_DOUBLE_EQ(6.35, tool.minimumDiameter);
    EXPECT_DOUBLE_EQ(50.8, *tool.stickout);
    EXPECT_FALSE(tool.shoulderDiameter.has_value());  // unset stays unset
    // The shoulder diameter still follows the diameter after conversion, 0.5 * 25.4 = 12.7,
    // because the unset optional was not filled in.
    EXPECT_DOUBLE_EQ(12.7, tool.getShoulderDiameter());
    EXPECT_DOUBLE_EQ(25.4, tool.shaftSections[0].length);
    EXPECT_DOUBLE_EQ(25.4, tool.customProfile[1].x);
    EXPECT_DOUBLE_EQ(25.4, tool.customProfile[1].centerY);
    EXPECT_EQ(50, tool.maximumAxialStep);

    // Setting the unit a record already has must not scale it again, so the comparison is exact.
    NCTool same = tool;
    same.setUnit(UNIT_MILLIMETERS);
    EXPECT_EQ(tool.diameter, same.diameter);
    tool.setUnit(UNIT_INCHES);
    // The way back divides out 25.4 in floating point, which may miss 0.5 by a last digit; hence
    // the tolerance.
    EXPECT_NEAR(0.5, tool.diameter, 1e-15);

    // scale() multiplies lengths, including a set optional, 3 * 2 = 6, but leaves the unit alone.
    // setUnit() is the call that changes both.
    NCTool scaled = makeTool(TOOL_FLAT_END_MILL, 4);
    scaled.shoulderDiameter = 3;
    scaled.scale(2);
    EXPECT_EQ(8, scaled.diameter);
    EXPECT_EQ(6, *scaled.shoulderDiameter);
    EXPECT_EQ(UNIT_MILLIMETERS, scaled.unit);
}

TEST(NCToolTest, ProfileRadius) {
    NCTool tapered = makeTool(TOOL_TAPERED_MILL, 10);
    tapered.taperAngle = 10;
    // For a taper t the radius is r * (1 + sin t) / cos t with r half the diameter: 5 * 1.1736 /
    // 0.9848 = 5.9588. At 90 degrees the cosine vanishes, and the query returns its unlimited
    // value instead of dividing.
    EXPECT_NEAR(5.9588, tapered.getProfileRadius(), 1e-4);
    tapered.taperAngle = 90;
    EXPECT_EQ(NCTool::UNLIMITED_RADIUS, tapered.getProfileRadius());

    struct Case {
        int32_t type;
        double taper;
        double tip;
        double expected;
    };
    const double s45 = std::sin(M_PI / 4);
    const double c45 = std::cos(M_PI / 4);
    // In the sloped chamfer row the half tip is 2 and the remaining width 5 - 2 = 3. The first
    // term is 2 * 1.7071 / 0.7071 = 4.83 and the second 3 * 1.7071 / 0.5 = 10.24, so the tip is
    // the tighter limit. The countersink's 90 is a point angle, so its half, 45, enters and gives
    // 5 / 0.7071 = 7.07.
    Case cases[] = {
        {TOOL_UNSPECIFIED, 0, 0, NCTool::UNLIMITED_RADIUS},
        {TOOL_DRILL, 118, 0, 0},
        {TOOL_FLAT_END_MILL, 0, 0, 0},
        {TOOL_BALL_END_MILL, 0, 0, 5},
        {TOOL_LOLLIPOP_MILL, 0, 0, 5},
        {TOOL_CHAMFER_MILL, 0, 4, 2},
        {TOOL_CHAMFER_MILL, 45, 4, std::min(2 * (1 + s45) / c45, 3 * (1 + s45) / (s45 * c45))},
        {TOOL_FACE_MILL, 0, 0, 5},
        {TOOL_FACE_MILL, 30, 0, 0},
        {TOOL_COUNTER_SINK, 90, 0, 5 / c45},
        {TOOL_TAP_RIGHT_HAND, 200, 0, NCTool::UNLIMITED_RADIUS},  // flat point: cos 90 is not 0 in doubles
        {TOOL_CUSTOM_PROFILE, 0, 0, 0},
        {40, 0, 0, NCTool::UNLIMITED_RADIUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        NCTool tool = makeTool(c.type, 10);
        tool.taperAngle = c.taper;
        tool.tipDiameter = c.tip;
        EXPECT_NEAR(c.expected, tool.getProfileRadius(), 1e-12);
    }

    // Half the shoulder length, 6 / 2 = 3, limits the slot mill here, not half the diameter, 5, or
    // half the flute length, 2.
    NCTool slot = makeTool(TOOL_SLOT_MILL, 10);
    slot.fluteLength = 4;
    slot.shoulderLength = 6;
    EXPECT_EQ(3, slot.getProfileRadius());
}

TEST(NCToolTest, RadiusQueries) {
    // The stored corner radius of 1 is ignored for this kind; both queries answer half the
    // diameter without normalising first.
    NCTool lollipop = makeTool(TOOL_LOLLIPOP_MILL, 10);
    lollipop.cornerRadius = 1;
    EXPECT_EQ(5, lollipop.getCuttingRadius());
    EXPECT_EQ(5, lollipop.getEffectiveCornerRadius());

    // The stored 2 has no effect, since a flat end mill has no corner radius. Callers should ask
    // the query and not read the field.
    NCTool flat = makeTool(TOOL_FLAT_END_MILL, 10);
    flat.cornerRadius = 2;
    EXPECT_EQ(0, flat.getCuttingRadius());
    EXPECT_EQ(0, flat.getEffectiveCornerRadius());

    // At 45 degrees the radius grows by one for each unit of height: 5 + 2 = 7 at the flute end
    // and 5 + 3 = 8 at the shoulder. The shaft gives 20 / 2 = 10, and the wider of the two holder
    // sections 50 / 2 = 25.
    NCTool tool = makeTool(TOOL_FLAT_END_MILL, 10);
    tool.taperAngle = 45;
    tool.fluteLength = 2;
    tool.shoulderLength = 3;
    tool.shaftDiameter = 20;
    tool.holderSections = {{0, 30}, {10, 50}};
    EXPECT_DOUBLE_EQ(7, tool.getMaximumRadius(ZONE_CUTTING));
    EXPECT_DOUBLE_EQ(8, tool.getMaximumRadius(ZONE_SHOULDER));
    EXPECT_DOUBLE_EQ(10, tool.getMaximumRadius(ZONE_SHAFT));
    EXPECT_DOUBLE_EQ(25, tool.getMaximumRadius(ZONE_HOLDER));
    tool.type = TOOL_CHAMFER_MILL;  // a side angle does not widen the tool
    EXPECT_EQ(5, tool.getMaximumRadius(ZONE_SHOULDER));

    // Once there are sections, the widest one decides, wherever it stands in the list; the
    // shaftDiameter of 20 set above is not used.
    tool.shaftSections = {{0, 12}, {5, 16}, {5, 14}};
    EXPECT_EQ(16, tool.getShaftDiameter());

    // For a custom profile the radius is the largest x, 6, even though a later point is narrower,
    // and the nominal diameter of 2 plays no part. Without points the height falls back to the
    // body length.
    NCTool custom = makeTool(TOOL_CUSTOM_PROFILE, 2);
    custom.customProfile = {ProfileElement(0, 0), ProfileElement(6, 1), ProfileElement(3, 9)};
    EXPECT_EQ(6, custom.getMaximumRadius(ZONE_CUTTING));
    EXPECT_EQ(9, custom.getProfileHeight());
    custom.customProfile.clear();
    custom.bodyLength = 30;
    EXPECT_EQ(30, custom.getProfileHeight());
}

TEST(NCToolTest, Equality) {
    NCTool a = makeTool(TOOL_BULL_NOSE_END_MILL, 10);
    a.cornerRadius = 1;
    a.holderSections = {{0, 30}};
    NCTool b = a;
    // Shoulder diameter, stickout and custom profile differ from here on, yet the records still
    // compare equal, so these three fields take no part. The diameter is off by 1e-7, which the
    // first tolerance accepts and the second does not.
    b.shoulderDiameter = 9;
    b.stickout = 20;
    b.customProfile = {ProfileElement(1, 1)};
    b.diameter += 1e-7;
    EXPECT_TRUE(a.isEqual(b, 1e-6));
    EXPECT_FALSE(a.isEqual(b, 1e-8));
    b.diameter = a.diameter;
    b.threadPitch = 1e-12;  // compared exactly
    EXPECT_FALSE(a.isEqual(b, 1e-6));
    // The geometry comparison leaves the thread pitch out, so it accepts what isEqual has just
    // refused.
    EXPECT_TRUE(a.isGeometryEqual(b, 1e-6));
    b.threadPitch = 0;
    // Sections are compared with a fixed limit near 1e-9 and not with the tolerance passed in: a
    // difference of 1e-9 fails even at tolerance 1, and 0.9e-9 passes even at 0.
    b.holderSections[0].diameter += 1e-9;
    EXPECT_FALSE(a.isEqual(b, 1));
    b.holderSections[0].diameter = 30 + 0.9e-9;
    EXPECT_TRUE(a.isEqual(b, 0));
    b.description = u"x";
    EXPECT_FALSE(a.isEqual(b, 1));

    EXPECT_TRUE(equalPoints2D({}, {}));
    EXPECT_FALSE(equalPoints2D({{1, 2}}, {}));
}

TEST(NCToolTest, FurtherOperations) {
    NCTool tool = makeTool(TOOL_FLAT_END_MILL, 10);
    tool.fluteLength = 20;
    tool.shoulderLength = 30;
    tool.bodyLength = 60;
    tool.shaftDiameter = 8;
    tool.holderSections = {{10, 40}};
    // The result is a new record and the source stays whole, which lets the next call start from
    // it again. Cutting at the shoulder drops shaft and holder and shortens the body from 60 to
    // 30; cutting at the flutes brings both lengths to 20.
    NCTool cut = tool.truncateToZone(ZONE_SHOULDER);
    EXPECT_TRUE(cut.holderSections.empty());
    EXPECT_EQ(0, cut.shaftDiameter);
    EXPECT_EQ(30, cut.bodyLength);
    cut = tool.truncateToZone(ZONE_CUTTING);
    EXPECT_EQ(20, cut.shoulderLength);
    EXPECT_EQ(20, cut.bodyLength);

    // Widths may not shrink going up from the cutter. The limit starts at the diameter 10, so 6
    // becomes 10, then 12 sets a new limit. The {0, 12} entry adds neither length nor width and
    // disappears, 8 becomes 12, and the holder inherits the limit, so its 4 becomes 12 too.
    NCTool fit = makeTool(TOOL_FLAT_END_MILL, 10);
    fit.shaftSections = {{0, 6}, {10, 12}, {0, 12}, {5, 8}};
    fit.holderSections = {{5, 4}};
    fit.fitSectionsToCutter();
    ASSERT_EQ(3u, fit.shaftSections.size());
    EXPECT_EQ((Section{0, 10}), fit.shaftSections[0]);
    EXPECT_EQ((Section{10, 12}), fit.shaftSections[1]);
    EXPECT_EQ((Section{5, 12}), fit.shaftSections[2]);
    EXPECT_EQ((Section{5, 12}), fit.holderSections[0]);

    NCTool grown = makeTool(TOOL_FLAT_END_MILL, 10);
    grown.fluteLength = 20;
    // The first argument moves the side and the second the length: the diameter grows by 2 * 1 to
    // 12 and the flute by 0.5. The offset rounds the sharp corner with radius 1, which turns the
    // flat kind into a bull nose.
    EXPECT_TRUE(grown.offsetBy(1, 0.5));
    EXPECT_EQ(TOOL_BULL_NOSE_END_MILL, grown.type);
    EXPECT_EQ(12, grown.diameter);
    EXPECT_EQ(1, grown.cornerRadius);
    EXPECT_EQ(20.5, grown.fluteLength);
    // The diameter would become 2 - 2 * 2 = -2, so the offset is refused and the size kept. The
    // record is still modified by normalising, so a false result does not mean it is untouched.
    NCTool shrunk = makeTool(TOOL_FLAT_END_MILL, 2);
    shrunk.spindleSpeed = -1;
    EXPECT_FALSE(shrunk.offsetBy(-2, 0));
    EXPECT_EQ(2, shrunk.diameter);
    EXPECT_EQ(0, shrunk.spindleSpeed);  // normalised all the same

    // The arguments are diameter, corner radius and taper. A taper decides before the corner
    // radius does; without one, a radius of 5.1 covers the half diameter of 5 and makes a ball.
    EXPECT_EQ(TOOL_TAPERED_MILL, NCTool::classifyEndMill(10, 1, 5));
    EXPECT_EQ(TOOL_BALL_END_MILL, NCTool::classifyEndMill(10, 5.1, 0));
    EXPECT_EQ(TOOL_BULL_NOSE_END_MILL, NCTool::classifyEndMill(10, 1, 0));
    EXPECT_EQ(TOOL_FLAT_END_MILL, NCTool::classifyEndMill(10, 0, 0));

    NCTool ball = makeTool(TOOL_BALL_END_MILL, 10);
    EXPECT_TRUE(ball.hasFullCornerRadius());
    NCTool bull = makeTool(TOOL_BULL_NOSE_END_MILL, 10);
    // A bull nose counts as full when its corner reaches half the diameter, 5, while the ball
    // above needs no stored radius at all.
    bull.cornerRadius = 5;
    EXPECT_TRUE(bull.hasFullCornerRadius());
    bull.cornerRadius = 4;
    EXPECT_FALSE(bull.hasFullCornerRadius());

    NCTool lollipop = makeTool(TOOL_LOLLIPOP_MILL, 10);
    // The ball takes its size from the corner radius, 2 * 4 = 8, and not from the old diameter of
    // 10.
    lollipop.cornerRadius = 4;
    lollipop.simplifyUndercutType();
    EXPECT_EQ(TOOL_BALL_END_MILL, lollipop.type);
    EXPECT_EQ(8, lollipop.diameter);
    NCTool dovetail = makeTool(TOOL_DOVETAIL_MILL, 10);
    // The flat end mill that replaces the dovetail has no side angle, so the 45 degrees are
    // cleared with the change of kind.
    dovetail.taperAngle = 45;
    dovetail.simplifyUndercutType();
    EXPECT_EQ(TOOL_FLAT_END_MILL, dovetail.type);
    EXPECT_EQ(0, dovetail.taperAngle);
}

}  // namespace
