/*
 * Checks how a LegacyParameterRecord converts to a Parameters set, and what its blocks hold by
 * default in millimetres and inches. The central test works from two sides: a Filler writes
 * distinguishable values into a record's fields and notes which parameter should receive each,
 * then the converted set is compared with those notes in both directions. fillCommon covers the
 * part that every strategy converts, and fillBlock adds the one block belonging to the strategy
 * under test. The clock source and the MasterCam state are global to the process, so tests that
 * depend on them set them before constructing a record.
 */
#include "qor/legacy/LegacyParameterRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "base/CodePage.h"
#include "platform/os/Clock.h"
#include "qor/mastercam/MasterCam.h"

namespace {

using ID = ParameterID;

// 2^32 + 5 microseconds as a file time.
int64_t pinnedClock() { return ((int64_t{1} << 32) + 5) * 10; }

// Replaces the system time source for the lifetime of a scope. The destructor also runs when an
// ASSERT macro returns early from the test body, so the pinned time does not leak into later
// tests. Declare it before the record, since the creation time must already come from the pinned
// clock when the record takes it.
struct PinnedClock {
    PinnedClock() { platform::setSystemTimeSource(&pinnedClock); }
    ~PinnedClock() { platform::setSystemTimeSource(nullptr); }
};

// Converts a record left at its constructor's values, apart from the code page. The expected
// numbers are literals, so changing a default or the build's version numbers means changing them
// here too.
TEST(LegacyParameterRecord, DefaultRecordConvertsToThisBuildsMillimetreDefaults) {
    PinnedClock clock;
    // The host state is global and may have been loaded by another test. Without this call the
    // program number, misc values and similar fields could come from that state instead of the
    // defaults expected below.
    MasterCam::unloadState();
    LegacyParameterRecord record;
    EXPECT_EQ(record.header.codePage, getCodePage());
    // Overwriting the code page after the check above separates two things: the constructor takes
    // the page of the running system, while the conversion passes on whatever the header holds.
    // With a fixed 1252 the later expectation does not depend on the machine's own code page.
    record.header.codePage = 1252;  // as a stored record names it
    Parameters set;
    // Fatal on failure, because the expectations below would only add noise if the conversion had
    // not succeeded.
    ASSERT_TRUE(record.toParameters(set));

    EXPECT_EQ(set.get<int>(ID::STRATEGY), -1);
    EXPECT_EQ(set.get<double>(ID::LINKING_CLEARANCE_HEIGHT), 10.0);
    EXPECT_EQ(set.get<int>(ID::MAJOR), 24);
    EXPECT_EQ(set.get<int>(ID::BUILD), 32854);
    EXPECT_EQ(set.get<int>(ID::CODE_PAGE), 1252);
    // The pinned clock stands at 2^32 + 5 microseconds. Cutting that to 32 bits drops the 2^32 and
    // leaves 5, so a conversion that clamped the value, or read the upper half, would give another
    // number.
    EXPECT_EQ(set.get<int>(ID::CREATION_TIME), 5);                       // the low 32 bits
    EXPECT_FALSE(set.get<bool>(ID::LINKING_CLEARANCE_HEIGHT_ABSOLUTE));  // no constructor sets it
    EXPECT_EQ(set.tool.hostCoolant.mode, 8);
    EXPECT_EQ(set.tool.unit, UNIT_MILLIMETERS);
    // From here on the values are those of a record built without host state; the next test loads
    // a state and expects flag to be true and the program and sequence numbers to follow the host.
    EXPECT_EQ(set.programNumber, 0u);
    EXPECT_FALSE(set.miscValues.flag);
    EXPECT_EQ(set.workOffset, -1);
    // Strategy -1 reads no rest-material sub-block.
    EXPECT_EQ(set.get<int>(ID::REST_MATERIAL_SOURCE), 0);
    EXPECT_FALSE(set.get<bool>(ID::REST_MATERIAL_OPERATION_UNION));
}

// Shows that the host's numbers are taken over when the record is constructed, not when it is
// converted.
TEST(LegacyParameterRecord, TakesTheHostsNumbersWhenItsStateWasRead) {
    MasterCam::State state;
    state.programNumber = -4;
    state.sequenceStart = 100;
    state.sequenceIncrement = 2;
    state.miscIntegers[0] = 7;
    // Must come before the record is constructed, as the constructor is what picks up the loaded
    // state.
    MasterCam::loadState(state);
    LegacyParameterRecord record;
    // Unloading between construction and conversion is the point of the test: 100, 2 and 7 can
    // still arrive below only if the record keeps its own copies. It also leaves no host state
    // behind for other tests.
    MasterCam::unloadState();
    Parameters set;
    record.toParameters(set);
    // The host's number is signed and the parameter is unsigned. A plain cast of -4 would give
    // 4294967292, so the expected 0 shows that negative numbers are replaced rather than wrapped.
    EXPECT_EQ(set.programNumber, 0u);  // negative ones as 0
    EXPECT_EQ(set.sequenceStart, 100u);
    EXPECT_EQ(set.sequenceIncrement, 2u);
    EXPECT_TRUE(set.miscValues.flag);
    EXPECT_EQ(set.miscValues.integers[0], 7);
}

// Inch defaults are the millimetre ones divided by 25, never 25.4.
TEST(LegacyParameterRecord, InchBlocksDivideLengthsBy25) {
    // The constructor argument tells whether the unit is millimetres, so false asks for inches.
    // The default clearance height of 10 becomes 10 / 25 = 0.4; dividing by 25.4 would give about
    // 0.3937 and fail.
    const LegacyLinkingSettings linking(false);
    EXPECT_EQ(linking.clearanceHeight, 0.4);
    EXPECT_EQ(linking.backFeedrate, 40.0);
    EXPECT_EQ(linking.horizontalLeadSweep, 90.0);  // an angle keeps its value
    EXPECT_EQ(linking.ramping.zClearance, 0.12);
    EXPECT_EQ(LegacyFilteringSettings(false).arcMaximumRadius, 4000.0);
    EXPECT_EQ(LegacyHolderSettings(false).fanDistance, 0.8);
    const LegacyStepoverRange stepover(false);
    EXPECT_EQ(stepover.minimumStepover, 0.04);
    // EXPECT_EQ compares doubles exactly, so the default has to carry the rounding of multiplying
    // 1.8 by 0.04. The literal on the next line pins the same result including its last digit,
    // which keeps the expectation from depending on how this expression is evaluated.
    EXPECT_EQ(stepover.maximumStepover, 1.8 * 0.04);
    EXPECT_EQ(stepover.maximumStepover, 0.07200000000000001);
    EXPECT_EQ(LegacyContourBlock(false).tolerance, 0.0004);
    EXPECT_EQ(LegacyRestMaterialSettings(false).toolCutterDiameter, 0.6);
    // A negative default is scaled like the others: -0.002 corresponds to -0.05 in millimetres.
    EXPECT_EQ(LegacyDrillingBlock(false).minimumHoleDiameter, -0.002);
    EXPECT_EQ(LegacyRadialBlock(false).radiusRangeOuter, 4.0);
    const LegacyPlainBlock pocket2D = makeLegacy2DPocketBlock(false);
    // Fatal on a wrong count, so that the indexing of fields 0 and 8 below cannot run past the end
    // of a shorter list. The count also has to be updated whenever a field is added to the block.
    ASSERT_EQ(pocket2D.fields.size(), 43u);
    EXPECT_EQ(pocket2D.fields[0].value, 0.004);
    EXPECT_EQ(pocket2D.fields[8].value, 2.0);  // not a length
}

// Gives every field of a record a value of its own and remembers which
// parameter should receive it.
class Filler {
public:
    // Maps each parameter identifier to the value the conversion must produce for it. The Filler
    // methods add to it through expect(), which reports duplicates; some callers insert directly
    // where the expected value differs from the field's own.
    std::map<ID, Parameter> expected;

    // The assignment inside the argument writes the field and hands the same value to the
    // expectation, so the two cannot drift apart.
    void real(double& field, ID id) { expect(id, Parameter(field = nextReal())); }
    // For a field that the conversion writes to two parameters. The counter advances just once, so
    // both identifiers expect the identical value.
    void real(double& field, ID id, ID twin) {
        real(field, id);
        expect(twin, Parameter(field));
    }
    void flag(bool& field, ID id) { expect(id, Parameter(field = nextFlag())); }
    void flag(bool& field, ID id, ID twin) {
        flag(field, id);
        expect(twin, Parameter(field));
    }
    void integer(int32_t& field, ID id) { expect(id, Parameter(field = nextInteger())); }
    // Unsigned record fields arrive as signed 32-bit parameters. The generated values start at 100
    // and grow by one per filled field, so they stay far below the signed limit and the cast keeps
    // them unchanged.
    void natural(uint32_t& field, ID id) {
        field = static_cast<uint32_t>(nextInteger());
        expect(id, Parameter(static_cast<int32_t>(field)));
    }
    // The last letter runs from A to Z with the counter and starts over after 26 steps: counter 27
    // gives B again. Two texts are told apart as long as their counters do not differ by a
    // multiple of 26.
    void text(std::u16string& field, ID id) {
        field = u"text " + std::u16string(1, static_cast<char16_t>(u'A' + counter_++ % 26));
        expect(id, Parameter(field));
    }
    // Fields that reach no parameter still get values of their own.
    void skip(double& field) { field = nextReal(); }
    // No expectation is recorded for a skipped field, but it still uses up a counter step. If the
    // conversion read it in place of a neighbouring field, an odd number of steps away, the flag
    // would have the opposite value.
    void skip(bool& field) { field = nextFlag(); }
    void skip(int32_t& field) { field = nextInteger(); }

    // The helpers from here on fill sub-blocks that several strategies share, each with one fixed
    // set of identifiers. A block may therefore call each helper once at most; a second call would
    // be reported as a duplicate expectation.
    void depthLimit(LegacyDepthLimit& limit) {
        integer(limit.mode, ID::DEPTH_LIMIT_MODE);
        real(limit.minimum, ID::DEPTH_LIMIT);
        real(limit.maximum, ID::DEPTH_LIMIT_MAXIMUM);
    }
    void contact(LegacyContactConditions& contact) {
        flag(contact.contactOnly, ID::TOOL_CONTACT_CONDITIONS_CONTACT_ONLY);
        real(contact.slopeFrom, ID::TOOL_CONTACT_CONDITIONS_SLOPE_FROM);
        real(contact.slopeTo, ID::TOOL_CONTACT_CONDITIONS_SLOPE_TO);
    }
    // Fills the range form of the stepover. Blocks with a single stepover field expect
    // ID::STEPOVER instead and do not use this helper.
    void stepover(LegacyStepoverRange& range) {
        flag(range.legacyBool49, ID::LEGACY_BOOL_49);
        real(range.minimumStepoverPercent, ID::MINIMUM_STEPOVER_PERCENT);
        real(range.minimumStepover, ID::MINIMUM_STEPOVER);
        real(range.maximumStepoverPercent, ID::MAXIMUM_STEPOVER_PERCENT);
        real(range.maximumStepover, ID::MAXIMUM_STEPOVER);
    }
    // Expects eleven parameters, the corner radius accounting for two of them. The list of empty
    // values in ConvertsExactlyTheParametersOfItsStrategy names the same eleven identifiers, so a
    // parameter added here has to be added there as well.
    void restMaterial(LegacyRestMaterialSettings& rest) {
        integer(rest.source, ID::REST_MATERIAL_SOURCE);
        integer(rest.operationId, ID::REST_MATERIAL_OPERATION_ID);
        flag(rest.operationUnion, ID::REST_MATERIAL_OPERATION_UNION);
        flag(rest.operationPrevious, ID::REST_MATERIAL_OPERATION_PREVIOUS);
        flag(rest.operationGroup, ID::REST_MATERIAL_OPERATION_GROUP);
        text(rest.modelUrl, ID::REST_MATERIAL_MODEL_URL);
        real(rest.toolCutterDiameter, ID::REST_MATERIAL_TOOL_CUTTER_DIAMETER);
        real(rest.toolCornerRadius, ID::REST_MATERIAL_TOOL_CORNER_RADIUS, ID::LEGACY_DOUBLE_20109);
        skip(rest.spare);
        natural(rest.adjustmentMode, ID::REST_MATERIAL_ADJUSTMENT_MODE);
        real(rest.adjustment, ID::REST_MATERIAL_ADJUSTMENT);
    }
    // Takes the fields one by one because the blocks that ramp hold them directly as members, not
    // in a shared struct. These identifiers are distinct from the LINKING_RAMPING ones, which
    // fillCommon expects from the linking settings of the same record.
    void ramping(double& angle, double& zClearance, int32_t& style, bool& explicitDiameter,
                 double& diameter) {
        real(angle, ID::RAMP_ANGLE);
        real(zClearance, ID::RAMPING_Z_CLEARANCE);
        integer(style, ID::RAMPING_STYLE);
        flag(explicitDiameter, ID::RAMPING_EXPLICIT_MINIMUM_PROFILE_DIAMETER);
        real(diameter, ID::RAMPING_MINIMUM_PROFILE_DIAMETER);
    }

private:
    // Records an expectation and fails the test when the identifier already has one, since two
    // fields feeding one parameter would make the expected value ambiguous. emplace keeps the
    // first value in that case, and ADD_FAILURE is not fatal, so the run goes on and can report
    // further duplicates.
    void expect(ID id, const Parameter& value) {
        if (!expected.emplace(id, value).second) {
            ADD_FAILURE() << "the test expects identifier " << static_cast<int>(id) << " twice";
        }
    }
    // Steps of a quarter are exact in binary, so the values survive copying and an exact
    // comparison: counter 0 gives 1000.0 and counter 3 gives 1000.75. The offset of 1000 keeps
    // them apart from the block defaults checked above, other than the inch arc radius of 4000,
    // which would take 12000 steps to reach.
    double nextReal() { return 1000.0 + 0.25 * counter_++; }
    int32_t nextInteger() { return 100 + counter_++; }
    // A flag has just two values, so they alternate: flags filled directly one after the other get
    // opposite values, and swapping such a pair in the conversion shows up as a mismatch.
    bool nextFlag() { return counter_++ % 2 == 0; }
    // Shared by the real, integer, flag and text generators, so the position in the filling order
    // determines the value. Inserting a field shifts the values of those after it, which does no
    // harm because the expectations are recorded at the same moment.
    int counter_ = 0;
};

// Fills the parts converted whatever the strategy is: header, geometry, filtering, holder, tool,
// linking and the trailing global settings. Run it before fillBlock with the same Filler, so that
// a block field claiming an identifier already used here is reported as a duplicate.
void fillCommon(LegacyParameterRecord& r, Filler& f) {
    LegacyRecordHeader& h = r.header;
    f.skip(h.versionWord);
    f.integer(h.major, ID::MAJOR);
    f.integer(h.minor, ID::MINOR);
    f.natural(h.micro, ID::MICRO);
    f.natural(h.build, ID::BUILD);
    f.natural(h.legacyInt10011, ID::LEGACY_INT_10011);
    // Sets bits above the low 32 on purpose. 3 * 2^32 + 77 must arrive as 77, and the expectation
    // is inserted by hand because it differs from the value stored in the field.
    h.creationTime = (int64_t{3} << 32) + 77;
    f.expected.emplace(ID::CREATION_TIME, Parameter(int32_t{77}));
    f.natural(h.legacyInt10013, ID::LEGACY_INT_10013);
    f.skip(h.spare);
    f.natural(h.codePage, ID::CODE_PAGE);

    LegacyGeometrySettings& g = r.geometry;
    f.skip(g.spare);
    f.text(g.sourceUrl, ID::GEOMETRY_SOURCE_URL);
    f.integer(g.stlPolicy, ID::GEOMETRY_STL_POLICY);
    f.flag(g.boundariesSilhouette, ID::BOUNDARIES_SILHOUETTE);
    f.flag(g.boundariesFollowContainment, ID::BOUNDARIES_FOLLOW_CONTAINMENT);
    f.real(g.toleranceRatio, ID::GEOMETRY_TOLERANCE_RATIO);
    // One field feeds two parameters, so both identifiers must end up with the same flag.
    f.flag(g.toolpathCompensation, ID::TOOLPATH_COMPENSATION, ID::LEGACY_BOOL_64);

    LegacyFilteringSettings& a = r.filtering;
    f.flag(a.filletApply, ID::FILLET_APPLY);
    f.real(a.filletDiameter, ID::FILLET_DIAMETER);
    f.real(a.filletCornerRadius, ID::FILLET_CORNER_RADIUS);
    f.real(a.filletTaperAngle, ID::FILLET_TAPER_ANGLE);
    f.real(a.filletFluteLength, ID::FILLET_FLUTE_LENGTH);
    f.flag(a.arcCreateXY, ID::TOOLPATH_ARC_FILTERING_CREATE_XY);
    f.flag(a.arcCreateXZ, ID::TOOLPATH_ARC_FILTERING_CREATE_XZ);
    f.flag(a.arcCreateYZ, ID::TOOLPATH_ARC_FILTERING_CREATE_YZ);
    f.flag(a.arcCreateHelical, ID::TOOLPATH_ARC_FILTERING_CREATE_HELICAL);
    f.real(a.arcMinimumRadius, ID::TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS);
    f.real(a.arcMaximumRadius, ID::TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS);
    f.real(a.arcMinimumChordLength, ID::TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH);
    f.real(a.arcTolerance, ID::TOOLPATH_ARC_FILTERING_TOLERANCE);
    f.integer(a.rapidFilteringPolicy, ID::TOOLPATH_RAPID_FILTERING_POLICY);
    f.real(a.rapidHighFeedRate, ID::TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE);

    LegacyHolderSettings& k = r.holder;
    f.real(k.holderClearance, ID::HOLDER_COLLISION_HOLDER_CLEARANCE);
    f.integer(k.holderMode, ID::HOLDER_COLLISION_HOLDER_MODE);
    f.flag(k.legacyBool69, ID::LEGACY_BOOL_69);
    f.flag(k.legacyBool70, ID::LEGACY_BOOL_70);
    f.flag(k.applyTiltToAllPasses, ID::HOLDER_COLLISION_APPLY_TILT_TO_ALL_PASSES_ENABLED);
    f.flag(k.tilt4Axis, ID::HOLDER_COLLISION_TILT_4_AXIS_ENABLED);
    f.flag(k.ignoreTrimmedPaths, ID::HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED);
    f.real(k.shaftClearance, ID::HOLDER_COLLISION_SHAFT_CLEARANCE);
    f.real(k.initTiltAngle, ID::HOLDER_COLLISION_INIT_TILT_ANGLE);
    f.real(k.maxTiltAngle, ID::HOLDER_COLLISION_MAX_TILT_ANGLE);
    f.real(k.fanDistance, ID::HOLDER_COLLISION_FAN_DISTANCE);
    f.real(k.maxPathSegmentLength, ID::HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH);
    f.real(k.maxAxisChange, ID::HOLDER_COLLISION_MAX_AXIS_CHANGE);
    // The conversion yields no parameter for this field; the directions that do arrive come from
    // the strategy blocks.
    f.skip(r.defaultCuttingDirection);

    ToolSpecification& t = r.tool.tool;
    f.natural(r.tool.slot, ID::TOOL_SLOT);
    f.integer(t.type, ID::TOOL_TYPE);
    f.integer(t.unit, ID::TOOL_UNIT);
    f.real(t.diameter, ID::LEGACY_TOOL_DIAMETER);
    f.real(t.cornerRadius, ID::LEGACY_TOOL_CORNER_RADIUS);
    f.real(t.fluteLength, ID::LEGACY_TOOL_FLUTE_LENGTH);
    f.real(t.shoulderLength, ID::LEGACY_TOOL_SHOULDER_LENGTH);
    f.real(t.bodyLength, ID::LEGACY_TOOL_BODY_LENGTH);
    // real() binds to a double reference, so the value is generated in a local variable and then
    // assigned to the tool's field. The expectation is recorded from the local and must match what
    // the conversion reads back from the tool.
    double stickout = 0;
    f.real(stickout, ID::LEGACY_DOUBLE_20088);
    t.stickout = stickout;

    LegacyLinkingSettings& l = r.linking;
    f.flag(l.transitionOnSurface, ID::LINKING_TRANSITION_ON_SURFACE_ENABLED);
    f.flag(l.allow3DLeads, ID::LINKING_ALLOW_3D_LEADS_ENABLED);
    f.flag(l.allowRapidRetract, ID::LINKING_ALLOW_RAPID_RETRACT_ENABLED);
    f.flag(l.legacyBool78, ID::LEGACY_BOOL_78);
    f.flag(l.leadOutEnabled, ID::LINKING_LEAD_OUT_ENABLED);
    f.flag(l.perpendicularLeadIn, ID::LINKING_PERPENDICULAR_LEAD_IN_ENABLED);
    // The lead-out flag also decides the trimming of vertical leads. The lead-in flag above has no
    // such second parameter.
    f.flag(l.perpendicularLeadOut, ID::LINKING_PERPENDICULAR_LEAD_OUT_ENABLED,
           ID::LINKING_VERTICAL_LEADS_TRIM_PASSES);
    f.real(l.verticalLeadRadiusPercent, ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT);
    f.real(l.verticalLeadRadius, ID::LINKING_VERTICAL_LEAD_RADIUS);
    f.real(l.verticalLeadOutRadiusPercent, ID::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT);
    f.real(l.verticalLeadOutRadius, ID::LINKING_VERTICAL_LEAD_OUT_RADIUS);
    f.real(l.horizontalLeadRadiusPercent, ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT);
    f.real(l.horizontalLeadRadius, ID::LINKING_HORIZONTAL_LEAD_RADIUS);
    f.real(l.horizontalLeadOutRadiusPercent, ID::LINKING_HORIZONTAL_LEAD_OUT_RADIUS_PERCENT);
    f.real(l.horizontalLeadOutRadius, ID::LINKING_HORIZONTAL_LEAD_OUT_RADIUS);
    f.real(l.linearLeadDistancePercent, ID::LINKING_LINEAR_LEAD_DISTANCE_PERCENT);
    f.real(l.linearLeadDistance, ID::LINKING_LINEAR_LEAD_DISTANCE);
    f.real(l.linearLeadOutDistancePercent, ID::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT);
    f.real(l.linearLeadOutDistance, ID::LINKING_LINEAR_LEAD_OUT_DISTANCE);
    f.real(l.horizontalLeadSweep, ID::LINKING_HORIZONTAL_LEAD_SWEEP);
    f.real(l.horizontalLeadOutSweep, ID::LINKING_HORIZONTAL_LEAD_OUT_SWEEP);
    f.skip(l.spare);
    // The constructors leave the two absolute flags alone, as the default record test notes, so
    // filling them here is what shows that the conversion really reads them.
    f.flag(l.clearanceHeightAbsolute, ID::LINKING_CLEARANCE_HEIGHT_ABSOLUTE);
    f.real(l.clearanceHeight, ID::LINKING_CLEARANCE_HEIGHT);
    f.flag(l.retractHeightAbsolute, ID::LINKING_RETRACT_HEIGHT_ABSOLUTE);
    f.real(l.retractHeight, ID::LINKING_RETRACT_HEIGHT);
    f.real(l.safeDistance, ID::LINKING_SAFE_DISTANCE);
    f.real(l.legacyDouble20138, ID::LEGACY_DOUBLE_20138);
    f.integer(l.retractionPolicy, ID::LINKING_RETRACTION_POLICY_POLICY);
    f.natural(l.legacyInt10023, ID::LEGACY_INT_10023);
    f.integer(l.containmentMode, ID::LINKING_CONTAINMENT_MODE);
    f.real(l.containmentOffset, ID::LINKING_CONTAINMENT_OFFSET);
    f.flag(l.keepContactEnabled, ID::LINKING_KEEP_CONTACT_WITHIN_DISTANCE_ENABLED);
    f.real(l.keepContactDistance, ID::LINKING_KEEP_CONTACT_WITHIN_DISTANCE);
    f.flag(l.minimumProfileDiameterEnabled, ID::LINKING_MINIMUM_PROFILE_DIAMETER_ENABLED);
    f.real(l.minimumProfileDiameter, ID::LINKING_MINIMUM_PROFILE_DIAMETER);
    f.real(l.keepToolDown, ID::LINKING_KEEP_TOOL_DOWN);
    f.real(l.liftHeight, ID::LINKING_LIFT_HEIGHT);
    f.real(l.backFeedrate, ID::LINKING_BACK_FEEDRATE);
    f.natural(l.contactRampPolicy, ID::LINKING_CONTACT_RAMP_POLICY);
    f.real(l.contactRampAngle, ID::LINKING_CONTACT_RAMP_ANGLE);
    // The ramping settings nested in the linking settings have identifiers of their own, so they
    // can be expected next to a block's RAMP_ANGLE and RAMPING values without a clash.
    LegacyRampingSettings& m = l.ramping;
    f.integer(m.style, ID::LINKING_RAMPING_STYLE);
    f.real(m.angle, ID::LINKING_RAMPING_ANGLE);
    f.real(m.zClearance, ID::LINKING_RAMPING_Z_CLEARANCE);
    f.real(m.minimumProfileDiameterPercent, ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT);
    f.real(m.minimumProfileDiameter, ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER);
    f.real(m.maximumHelixDiameterPercent, ID::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER_PERCENT);
    f.real(m.maximumHelixDiameter, ID::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER);
    f.real(m.maximumZigZagWidthPercent, ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH_PERCENT);
    f.real(m.maximumZigZagWidth, ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH);
    f.real(m.maximumZigZagLengthPercent, ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH_PERCENT);
    f.real(m.maximumZigZagLength, ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH);
    f.real(m.maximumRampStepdown, ID::LINKING_MAXIMUM_RAMP_STEPDOWN);
    f.real(m.legacyDouble20158, ID::LEGACY_DOUBLE_20158);

    f.flag(r.globalFilteringEnabled, ID::TOOLPATH_GLOBAL_FILTERING_ENABLED);
    f.real(r.globalFilteringTolerance, ID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE);
    f.flag(r.stockToLeaveVerticalEnabled, ID::STOCK_TO_LEAVE_VERTICAL_ENABLED);
    f.real(r.stockToLeaveVertical, ID::STOCK_TO_LEAVE_VERTICAL);
}

// Fills the block of `strategy`, expecting its parameters; false when the
// strategy converts no block.
bool fillBlock(LegacyParameterRecord& r, int strategy, Filler& f) {
    // Just the block of the given strategy is filled; the others stay at their defaults. If the
    // conversion also read a foreign block, its parameters would either be unexpected or carry a
    // default instead of a generated value.
    switch (strategy) {
        case 0: {
            LegacyContourBlock& b = r.contour;
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.minimumCavityRadius, ID::MINIMUM_CAVITY_RADIUS);
            f.flag(b.linkByZLevel, ID::LINK_BY_Z_LEVEL);
            f.flag(b.spiral, ID::SPIRAL);
            f.flag(b.fitArcs, ID::FIT_ARCS);
            f.flag(b.allowUndercut, ID::ALLOW_UNDERCUT);
            f.flag(b.orderFromBottom, ID::ORDER_FROM_BOTTOM);
            f.flag(b.shallowEnabled, ID::SHALLOW_ENABLED);
            f.real(b.shallowMinimumStepdown, ID::SHALLOW_MINIMUM_STEPDOWN);
            f.real(b.shallowStepover, ID::SHALLOW_STEPOVER);
            f.real(b.shallowIgnoreDistance, ID::SHALLOW_IGNORE_DISTANCE);
            f.real(b.shallowMergeDistance, ID::SHALLOW_MERGE_DISTANCE);
            f.flag(b.shallowTrim, ID::SHALLOW_TRIM);
            f.flag(b.machineFlatAreas, ID::MACHINE_FLAT_AREAS);
            f.flag(b.singlePassFlatAreas, ID::SINGLE_PASS_FLAT_AREAS);
            f.natural(b.direction, ID::DIRECTION);
            f.contact(b.contact);
            f.stepover(b.stepover);
            f.real(b.stepdown, ID::STEPDOWN);
            f.real(b.cornerDeviation, ID::CORNER_DEVIATION);
            f.real(b.cuttingRadius, ID::CUTTING_RADIUS);
            f.depthLimit(b.depthLimit);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 1: {
            LegacyPocketBlock& b = r.pocket;
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.flag(b.linkByZLevel, ID::LINK_BY_Z_LEVEL);
            f.flag(b.linkPerCluster, ID::LINK_PER_CLUSTER);
            f.flag(b.machineFlatAreas, ID::MACHINE_FLAT_AREAS);
            f.flag(b.shallowTrim, ID::SHALLOW_TRIM);
            f.flag(b.fitArcs, ID::FIT_ARCS);
            f.flag(b.machineFromOutside, ID::MACHINE_FROM_OUTSIDE);
            f.flag(b.enableFinishing, ID::ENABLE_FINISHING);
            f.flag(b.allowUndercut, ID::ALLOW_UNDERCUT);
            f.flag(b.orderFromBottom, ID::ORDER_FROM_BOTTOM);
            f.flag(b.shallowEnabled, ID::SHALLOW_ENABLED);
            f.flag(b.enableOpeningCut, ID::ENABLE_OPENING_CUT);
            f.real(b.shallowMinimumStepdown, ID::SHALLOW_MINIMUM_STEPDOWN);
            f.real(b.shallowStepover, ID::SHALLOW_STEPOVER);
            f.real(b.minimumCavityRadius, ID::MINIMUM_CAVITY_RADIUS);
            f.real(b.finishingStepover, ID::FINISHING_STEPOVER);
            f.natural(b.finishingNumberOfSteps, ID::FINISHING_NUMBER_OF_STEPS);
            f.ramping(b.rampAngle, b.rampingZClearance, b.rampingStyle,
                      b.rampingExplicitMinimumProfileDiameter, b.rampingMinimumProfileDiameter);
            f.restMaterial(b.restMaterial);
            // The shared helper does not touch spareLength. The pocket and adaptive clearing cases
            // fill it themselves and expect no parameter from it.
            f.skip(b.restMaterial.spareLength);
            f.skip(b.spareInteger);
            f.skip(b.spareLength);
            f.natural(b.direction, ID::DIRECTION);
            f.stepover(b.stepover);
            f.real(b.stepdown, ID::STEPDOWN);
            f.real(b.cornerDeviation, ID::CORNER_DEVIATION);
            f.real(b.cuttingRadius, ID::CUTTING_RADIUS);
            f.depthLimit(b.depthLimit);
            return true;
        }
        case 2: {
            LegacyHorizontalClearingBlock& b = r.horizontalClearing;
            f.real(b.tolerance, ID::TOLERANCE);
            f.natural(b.numberOfStepdowns, ID::NUMBER_OF_STEPDOWNS);
            f.flag(b.linkByZLevel, ID::LINK_BY_Z_LEVEL);
            f.flag(b.linkPerCluster, ID::LINK_PER_CLUSTER);
            f.flag(b.isOpen, ID::IS_OPEN);
            f.flag(b.fitArcs, ID::FIT_ARCS);
            f.flag(b.allowUndercut, ID::ALLOW_UNDERCUT);
            f.flag(b.orderFromBottom, ID::ORDER_FROM_BOTTOM);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.minimumCavityRadius, ID::MINIMUM_CAVITY_RADIUS);
            f.ramping(b.rampAngle, b.rampingZClearance, b.rampingStyle,
                      b.rampingExplicitMinimumProfileDiameter, b.rampingMinimumProfileDiameter);
            f.natural(b.direction, ID::DIRECTION);
            f.stepover(b.stepover);
            f.real(b.stepdown, ID::STEPDOWN);
            f.real(b.cornerDeviation, ID::CORNER_DEVIATION);
            f.real(b.cuttingRadius, ID::CUTTING_RADIUS);
            // These four fields describe leads but reach no parameter; the lead parameters come
            // from the linking settings filled by fillCommon.
            f.skip(b.spareFlag1);
            f.skip(b.leadArcRadius);
            f.skip(b.separateLeadOut);
            f.skip(b.leadOutRadius);
            f.depthLimit(b.depthLimit);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 3: {
            LegacyScallopBlock& b = r.scallop;
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stepover, ID::STEPOVER);
            f.real(b.smoothingValue, ID::SMOOTHING_VALUE);
            f.flag(b.insideOut, ID::INSIDE_OUT);
            f.flag(b.spiral, ID::SPIRAL);
            f.flag(b.orderByDistance, ID::ORDER_BY_DISTANCE);
            f.skip(b.spare);
            f.flag(b.legacyBool47, ID::LEGACY_BOOL_47);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.shallowAngle, ID::SHALLOW_ANGLE);
            f.real(b.shallowOverlap, ID::SHALLOW_OVERLAP);
            f.flag(b.scallopShallowEnabled, ID::SCALLOP_SHALLOW_ENABLED);
            f.flag(b.addCenterPass, ID::ADD_CENTER_PASS);
            f.real(b.scallopShallowOverlap, ID::SCALLOP_SHALLOW_OVERLAP);
            f.natural(b.direction, ID::DIRECTION);
            f.contact(b.contact);
            f.depthLimit(b.depthLimit);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 4: {
            LegacyPencilBlock& b = r.pencil;
            f.contact(b.contact);
            f.depthLimit(b.depthLimit);
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.cuttingRadius, ID::CUTTING_RADIUS);
            f.real(b.overthickness, ID::OVERTHICKNESS);
            f.real(b.bitangentAngle, ID::BITANGENT_ANGLE);
            f.real(b.stepover, ID::STEPOVER);
            f.flag(b.legacyBool26, ID::LEGACY_BOOL_26);
            f.natural(b.numberOfStepovers, ID::STEPOVER_NUMBER_OF_STEPOVERS);
            f.flag(b.insideOut, ID::INSIDE_OUT);
            f.flag(b.preferClimbMilling, ID::PREFER_CLIMB_MILLING);
            f.flag(b.legacyBool56, ID::LEGACY_BOOL_56);
            f.flag(b.stepoverFullPart, ID::STEPOVER_FULL_PART);
            f.flag(b.spiral, ID::SPIRAL);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.steepAreasSlopeAngle, ID::STEEP_AREAS_SLOPE_ANGLE);
            f.real(b.stepdown, ID::STEPDOWN);
            f.real(b.upDownMillingOverlap, ID::UP_DOWN_MILLING_OVERLAP);
            f.real(b.shallowAngle, ID::SHALLOW_ANGLE);
            f.real(b.steepAreasStepover, ID::STEEP_AREAS_STEPOVER);
            f.real(b.stepoverReferenceTool, ID::STEPOVER_REFERENCE_TOOL);
            f.integer(b.steepAreasSlopeCuttingMode, ID::STEEP_AREAS_SLOPE_CUTTING_MODE);
            f.integer(b.stepoverCornerCuttingMode, ID::STEPOVER_CORNER_CUTTING_MODE);
            f.natural(b.direction, ID::DIRECTION);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 5: {
            LegacyParallelBlock& b = r.parallel;
            f.contact(b.contact);
            f.depthLimit(b.depthLimit);
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.machiningAngle, ID::MACHINING_ANGLE);
            f.flag(b.stepoverEnabled, ID::STEPOVER_ENABLED);
            f.real(b.stepover, ID::STEPOVER);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.finishingStepdown, ID::FINISHING_STEPDOWN);
            f.real(b.steepAreasMinimumStepover, ID::STEEP_AREAS_MINIMUM_STEPOVER);
            f.real(b.steepAreasMaximumStepdown, ID::STEEP_AREAS_MAXIMUM_STEPDOWN);
            f.real(b.steepAreasIgnoreDistance, ID::STEEP_AREAS_IGNORE_DISTANCE);
            f.real(b.steepAreasMergeDistance, ID::STEEP_AREAS_MERGE_DISTANCE);
            f.real(b.shallowAngle, ID::SHALLOW_ANGLE);
            f.real(b.shallowOverlap, ID::SHALLOW_OVERLAP);
            f.natural(b.finishingNumberOfSteps, ID::FINISHING_NUMBER_OF_STEPS);
            // The field lives in the strategy's block, yet its parameter belongs to the LINKING
            // group. The radial and spiral cases do the same, which is why fillCommon must not
            // expect this identifier.
            f.flag(b.connectUsingCurve, ID::LINKING_CONNECT_USING_CURVE);
            f.skip(b.spare);
            f.flag(b.allowUndercut, ID::ALLOW_UNDERCUT);
            f.flag(b.perpendicularFill, ID::PERPENDICULAR_FILL);
            f.flag(b.fitArcs, ID::FIT_ARCS);
            f.flag(b.optimizeCutOrder, ID::OPTIMIZE_CUT_ORDER);
            f.flag(b.automaticAngle, ID::AUTOMATIC_ANGLE);
            f.flag(b.steepAreasTrim, ID::STEEP_AREAS_TRIM);
            f.flag(b.steepAreasEnabled, ID::STEEP_AREAS_ENABLED);
            f.natural(b.direction, ID::DIRECTION);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 6: {
            LegacyRadialBlock& b = r.radial;
            f.contact(b.contact);
            f.depthLimit(b.depthLimit);
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stepover, ID::STEPOVER);
            f.real(b.angleRangeFrom, ID::ANGLE_RANGE_FROM);
            f.real(b.angleRangeTo, ID::ANGLE_RANGE_TO);
            f.real(b.radiusRangeInner, ID::RADIUS_RANGE_INNER);
            f.real(b.radiusRangeOuter, ID::RADIUS_RANGE_OUTER);
            f.flag(b.stepoverEnabled, ID::STEPOVER_ENABLED);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.flag(b.connectUsingCurve, ID::LINKING_CONNECT_USING_CURVE);
            f.flag(b.centerEnabled, ID::CENTER_ENABLED);
            f.flag(b.useOuterRadius, ID::USE_OUTER_RADIUS);
            f.flag(b.fitArcs, ID::FIT_ARCS);
            f.flag(b.allowUndercut, ID::ALLOW_UNDERCUT);
            f.flag(b.optimizeCutOrder, ID::OPTIMIZE_CUT_ORDER);
            f.real(b.finishingStepdown, ID::FINISHING_STEPDOWN);
            f.real(b.shallowAngle, ID::SHALLOW_ANGLE);
            f.real(b.shallowOverlap, ID::SHALLOW_OVERLAP);
            f.natural(b.finishingNumberOfSteps, ID::FINISHING_NUMBER_OF_STEPS);
            for (double& spare : b.spare) {
                f.skip(spare);
            }
            f.natural(b.direction, ID::DIRECTION);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 7: {
            LegacySpiralBlock& b = r.spiral;
            f.contact(b.contact);
            f.depthLimit(b.depthLimit);
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stepover, ID::STEPOVER);
            f.real(b.radiusRangeInner, ID::RADIUS_RANGE_INNER);
            f.real(b.radiusRangeOuter, ID::RADIUS_RANGE_OUTER);
            f.flag(b.clockwise, ID::CLOCKWISE);
            f.integer(b.legacyInt10031, ID::LEGACY_INT_10031);
            // Unlike insideOut in the other blocks, this one is not a bool but a number that the
            // conversion reduces to true or false. Using 2 instead of 1 also rules out a
            // comparison with 1, and the expectation is inserted directly because its type differs
            // from the field's.
            b.insideOut = 2;  // any value but 0
            f.expected.emplace(ID::INSIDE_OUT, Parameter(true));
            f.flag(b.stepoverEnabled, ID::STEPOVER_ENABLED);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.flag(b.connectUsingCurve, ID::LINKING_CONNECT_USING_CURVE);
            f.flag(b.centerEnabled, ID::CENTER_ENABLED);
            f.flag(b.optimizeCutOrder, ID::OPTIMIZE_CUT_ORDER);
            f.flag(b.useOuterRadius, ID::USE_OUTER_RADIUS);
            for (double& spare : b.spare) {
                f.skip(spare);
            }
            f.natural(b.direction, ID::DIRECTION);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 8: {
            LegacyAdaptiveClearingBlock& b = r.adaptiveClearing;
            f.depthLimit(b.depthLimit);
            f.real(b.tolerance, ID::TOLERANCE);
            // loadOptimal and optimalLoad are two separate fields with two separate parameters in
            // spite of their similar names. Their generated values differ by 0.25, so exchanging
            // them would be noticed.
            f.real(b.loadOptimal, ID::LOAD_OPTIMAL);
            f.real(b.optimalLoad, ID::OPTIMAL_LOAD);
            f.real(b.maximumLoad, ID::MAXIMUM_LOAD);
            f.real(b.cuttingRadius, ID::CUTTING_RADIUS);
            f.real(b.minimumCavityRadius, ID::MINIMUM_CAVITY_RADIUS);
            f.real(b.stepdownMaximum, ID::STEPDOWN_MAXIMUM);
            f.flag(b.machineFlatAreas, ID::MACHINE_FLAT_AREAS);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.flag(b.machineCavities, ID::MACHINE_CAVITIES);
            f.flag(b.machineFromOutside, ID::MACHINE_FROM_OUTSIDE);
            f.flag(b.linkByZLevel, ID::LINK_BY_Z_LEVEL);
            f.flag(b.fitArcs, ID::FIT_ARCS);
            f.flag(b.enableVolumeControl, ID::ENABLE_VOLUME_CONTROL);
            f.flag(b.rampIslands, ID::RAMP_ISLANDS);
            f.flag(b.allowUndercut, ID::ALLOW_UNDERCUT);
            f.flag(b.stepUpEnabled, ID::STEP_UP_ENABLED);
            f.real(b.stepUp, ID::STEP_UP);
            f.flag(b.scallopShallowEnabled, ID::SCALLOP_SHALLOW_ENABLED);
            f.real(b.shallowOverlap, ID::SHALLOW_OVERLAP);
            // Adaptive clearing has its own identifier for this stepdown, where the contour and
            // pocket blocks use SHALLOW_MINIMUM_STEPDOWN. The hybrid block likewise has separate
            // identifiers for its shallow stepdown and stepover.
            f.real(b.shallowMinimumStepdown, ID::ADAPTIVE_CLEARING_SHALLOW_MINIMUM_STEPDOWN);
            f.flag(b.stepUpApplyToWalls, ID::STEP_UP_APPLY_TO_WALLS);
            f.ramping(b.rampAngle, b.rampingZClearance, b.rampingStyle,
                      b.rampingExplicitMinimumProfileDiameter, b.rampingMinimumProfileDiameter);
            f.restMaterial(b.restMaterial);
            f.skip(b.restMaterial.spareLength);
            f.natural(b.direction, ID::DIRECTION);
            return true;
        }
        case 12: {
            // This block fills neither a depth limit nor rest material. The test therefore expects
            // empty rest-material parameters for strategy 12 and treats a depth limit parameter as
            // unexpected.
            LegacySwarfBlock& b = r.swarf;
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.integer(b.syncMode, ID::SYNC_MODE);
            f.flag(b.otherSide, ID::OTHER_SIDE);
            f.real(b.axialShift, ID::AXIAL_SHIFT);
            f.real(b.toolOffset, ID::TOOL_OFFSET);
            // The identifier is given by its number. Brace initialisation of an enumeration from
            // an integer needs C++17 and a fixed underlying type.
            f.integer(b.cuttingMode, ParameterID{10032});
            f.real(b.passOverlap, ID::PASS_OVERLAP);
            f.flag(b.repeatPass, ID::REPEAT_PASS);
            f.real(b.stepdownMaximum, ID::STEPDOWN_MAXIMUM);
            f.natural(b.numberOfStepdowns, ID::NUMBER_OF_STEPDOWNS);
            f.real(b.rampAngle, ID::RAMP_ANGLE);
            f.flag(b.alongTop, ID::ALONG_TOP);
            f.real(b.fanDistance, ID::FAN_DISTANCE);
            f.real(b.maximumSegmentLength, ID::MAXIMUM_SEGMENT_LENGTH);
            f.real(b.maximumToolAxisSweep, ID::MAXIMUM_TOOL_AXIS_SWEEP);
            f.natural(b.direction, ID::DIRECTION);
            return true;
        }
        case 15: {
            LegacyFacingBlock& b = r.facing;
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.machiningAngle, ID::MACHINING_ANGLE);
            f.real(b.stepdownMaximum, ID::STEPDOWN_MAXIMUM);
            f.real(b.finishingStepdown, ID::FINISHING_STEPDOWN);
            f.real(b.finishingStepover, ID::FINISHING_STEPOVER);
            f.real(b.maximumStepoverPercent, ID::FACING_MAXIMUM_STEPOVER_PERCENT);
            f.real(b.overlapAcross, ID::OVERLAP_ACROSS);
            f.real(b.overlapAlong, ID::OVERLAP_ALONG);
            f.integer(b.finishingNumberOfLevels, ID::FINISHING_NUMBER_OF_LEVELS);
            f.flag(b.trimPasses, ID::TRIM_PASSES);
            f.flag(b.evenSteps, ID::EVEN_STEPS);
            f.natural(b.cuttingMode, ID::FACING_CUTTING_MODE);
            f.natural(b.direction, ID::DIRECTION);
            f.depthLimit(b.depthLimit);
            // The facing block has rest-material settings, but the conversion passes over them.
            // The test expects source 0 and an empty model URL for strategy 15, so reading the 2
            // or the text set here would show up as a mismatch.
            b.restMaterial.source = 2;  // never read: the parameters stay empty
            b.restMaterial.modelUrl = u"facing model";
            return true;
        }
        case 16: {
            LegacyProjectBlock& b = r.project;
            f.contact(b.contact);
            f.depthLimit(b.depthLimit);
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.finishingStepover, ID::FINISHING_STEPOVER);
            f.real(b.finishingStepdown, ID::FINISHING_STEPDOWN);
            f.real(b.upDownMillingOverlap, ID::UP_DOWN_MILLING_OVERLAP);
            f.real(b.shallowAngle, ID::SHALLOW_ANGLE);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.natural(b.numberOfStepdowns, ID::NUMBER_OF_STEPDOWNS);
            f.flag(b.optimizeCutOrder, ID::OPTIMIZE_CUT_ORDER);
            f.natural(b.direction, ID::DIRECTION);
            return true;
        }
        case 18: {
            LegacyHybridBlock& b = r.hybrid;
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.finishingStepover, ID::FINISHING_STEPOVER);
            f.real(b.finishingStepdown, ID::FINISHING_STEPDOWN);
            f.real(b.machiningAngle, ID::MACHINING_ANGLE);
            f.real(b.shallowAngle, ID::SHALLOW_ANGLE);
            f.real(b.smoothingValue, ID::SMOOTHING_VALUE);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.shallowMinimumStepdown, ID::HYBRID_SHALLOW_MINIMUM_STEPDOWN);
            f.real(b.shallowStepover, ID::HYBRID_SHALLOW_STEPOVER);
            f.flag(b.fitArcs, ID::FIT_ARCS);
            f.flag(b.spiral, ID::SPIRAL);
            f.flag(b.addCenterPass, ID::ADD_CENTER_PASS);
            f.flag(b.evenSteps, ID::EVEN_STEPS);
            f.flag(b.insideOut, ID::INSIDE_OUT);
            f.flag(b.scallopShallowEnabled, ID::SCALLOP_SHALLOW_ENABLED);
            f.flag(b.machineSteepFirst, ID::MACHINE_STEEP_FIRST);
            f.flag(b.ignoreFlatAreas, ID::IGNORE_FLAT_AREAS);
            f.flag(b.orderByDepth, ID::ORDER_BY_DEPTH);
            f.natural(b.shallowStrategy, ID::SHALLOW_STRATEGY);
            f.natural(b.shallowMethod, ID::SHALLOW_METHOD);
            f.depthLimit(b.depthLimit);
            f.natural(b.direction, ID::DIRECTION);
            f.natural(b.shallowDirection, ID::SHALLOW_DIRECTION);
            f.restMaterial(b.restMaterial);
            return true;
        }
        case 21: {
            // Drilling is the one block here without a direction, so a DIRECTION parameter
            // appearing for strategy 21 would be reported as unexpected.
            LegacyDrillingBlock& b = r.drilling;
            f.real(b.tolerance, ID::TOLERANCE);
            f.real(b.stockToLeave, ID::STOCK_TO_LEAVE);
            f.real(b.minimumHoleDiameter, ID::MINIMUM_HOLE_DIAMETER);
            f.real(b.maximumHoleDiameter, ID::MAXIMUM_HOLE_DIAMETER);
            f.real(b.chamferWidth, ID::CHAMFER_WIDTH);
            f.real(b.minimumHoleDepth, ID::MINIMUM_HOLE_DEPTH);
            f.real(b.legacyDouble20021, ID::LEGACY_DOUBLE_20021);
            f.real(b.top, ID::TOP);
            f.real(b.bottom, ID::BOTTOM);
            f.real(b.breakthrough, ID::BREAKTHROUGH);
            f.skip(b.spare[0]);
            f.skip(b.spare[1]);
            f.real(b.firstPeck, ID::FIRST_PECK);
            f.real(b.subsequentPeck, ID::SUBSEQUENT_PECK);
            f.real(b.peckClearance, ID::PECK_CLEARANCE);
            f.real(b.retractAmount, ID::RETRACT_AMOUNT);
            f.real(b.dwell, ID::DWELL);
            f.real(b.shift, ID::SHIFT);
            for (int i = 0; i < 10; ++i) {
                // The ten custom parameters have consecutive identifiers: index 0 maps to 20010
                // and index 9 to 20019. The numbering must stay without gaps for this arithmetic
                // to hold.
                f.real(b.customParameters[i], static_cast<ID>(20010 + i));
            }
            f.natural(b.drillingCycle, ID::DRILLING_CYCLE);
            f.flag(b.customParametersEnabled, ID::CUSTOM_PARAMETERS_ENABLED);
            f.flag(b.bottomFromTop, ID::BOTTOM_FROM_TOP);
            f.flag(b.topFromBottom, ID::TOP_FROM_BOTTOM);
            f.flag(b.topAbsolute, ID::TOP_ABSOLUTE);
            f.flag(b.bottomAbsolute, ID::BOTTOM_ABSOLUTE);
            f.flag(b.addTipToDepth, ID::ADD_TIP_TO_DEPTH);
            f.flag(b.gougeCheckToolDiameter, ID::GOUGE_CHECK_TOOL_DIAMETER);
            f.flag(b.gougeCheckToolTip, ID::GOUGE_CHECK_TOOL_TIP);
            f.flag(b.holeDiameterFromTool, ID::HOLE_DIAMETER_FROM_TOOL);
            f.flag(b.top3D, ID::TOP_3D);
            f.restMaterial(b.restMaterial);
            f.depthLimit(b.depthLimit);
            return true;
        }
        // Reached for 9, 10, 11, 22, 23 and -1 in the list of tested strategies. Such a record
        // yields the common parameters, the strategy itself and the empty rest-material values.
        default:
            return false;
    }
}

// Strategies that read a rest-material sub-block.
bool readsRestMaterial(int strategy) {
    // Has to agree with the cases of fillBlock that call restMaterial(): 0 to 8, 18 and 21. If a
    // strategy is listed here without filling its sub-block, no expectations exist for those
    // identifiers and they are reported as unexpected.
    return (strategy >= 0 && strategy <= 8) || strategy == 18 || strategy == 21;
}

// A record whose fields all carry values of their own converts to exactly
// the parameters of the common part and the strategy's block, each with its
// own field's value (so no parameter is written twice from two fields).
TEST(LegacyParameterRecord, ConvertsExactlyTheParametersOfItsStrategy) {
    // First come the strategies with a block, then those without one. A new case in fillBlock is
    // exercised only after its number is added to this list.
    for (int strategy : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 15, 16, 18, 21, 9, 10, 11, 22, 23, -1}) {
        // Adds the strategy number to failure messages raised inside this iteration, since the
        // loop would otherwise not show which strategy failed.
        SCOPED_TRACE(strategy);
        // Record and Filler are new in each round, so neither values nor expectations of the
        // previous strategy carry over.
        LegacyParameterRecord record;
        Filler filler;
        fillCommon(record, filler);
        record.strategy = strategy;
        filler.expected.emplace(ID::STRATEGY, Parameter(int32_t{strategy}));
        const bool hasBlock = fillBlock(record, strategy, filler);
        // Compares fillBlock's answer with a separately written condition, so a case lost from the
        // switch is noticed rather than quietly tested as a strategy without a block.
        EXPECT_EQ(hasBlock, strategy >= 0 && strategy != 9 && strategy != 10 && strategy != 11 &&
                                strategy != 22 && strategy != 23);
        // The rest-material parameters are present in the set even when the strategy reads no such
        // sub-block; they then hold false, zero or an empty string. Leaving them out of the
        // expectations would make the loop below report them as unexpected.
        if (!readsRestMaterial(strategy)) {
            for (auto [id, empty] : std::initializer_list<std::pair<ID, Parameter>>{
                     {ID::REST_MATERIAL_OPERATION_UNION, Parameter(false)},
                     {ID::REST_MATERIAL_OPERATION_PREVIOUS, Parameter(false)},
                     {ID::REST_MATERIAL_OPERATION_GROUP, Parameter(false)},
                     {ID::REST_MATERIAL_ADJUSTMENT_MODE, Parameter(int32_t{0})},
                     {ID::REST_MATERIAL_SOURCE, Parameter(int32_t{0})},
                     {ID::REST_MATERIAL_OPERATION_ID, Parameter(int32_t{0})},
                     {ID::REST_MATERIAL_ADJUSTMENT, Parameter(0.0)},
                     {ID::REST_MATERIAL_TOOL_CUTTER_DIAMETER, Parameter(0.0)},
                     {ID::REST_MATERIAL_TOOL_CORNER_RADIUS, Parameter(0.0)},
                     {ID::LEGACY_DOUBLE_20109, Parameter(0.0)},
                     {ID::REST_MATERIAL_MODEL_URL, Parameter(std::u16string())}}) {
                filler.expected.emplace(id, empty);
            }
        }
        Parameters set;
        record.toParameters(set);
        // Identifiers without an expectation are collected first and reported once after the loop,
        // while wrong values are reported one by one with their identifier.
        std::vector<ID> unexpected;
        for (const auto& [id, parameter] : set) {
            const auto found = filler.expected.find(id);
            if (found == filler.expected.end()) {
                unexpected.push_back(id);
            } else {
                EXPECT_EQ(parameter, found->second) << "identifier " << static_cast<int>(id);
            }
        }
        // The streamed message is evaluated only when the expectation fails, and then the list has
        // at least one element, so front() is not called on an empty vector.
        EXPECT_TRUE(unexpected.empty())
            << "first unexpected identifier " << static_cast<int>(unexpected.front());
        // The loop above can only see parameters that exist. This second pass, from the
        // expectations to the set, finds those the conversion failed to write.
        for (const auto& [id, value] : filler.expected) {
            EXPECT_TRUE(set.contains(id)) << "missing identifier " << static_cast<int>(id);
        }
    }
}

// Covers values that land in members of the set instead of numbered parameters, and which
// fillCommon leaves alone. Two change their name on the way: operationName becomes title and
// optionFlag becomes batch.
TEST(LegacyParameterRecord, CopiesToolAndOperationFields) {
    LegacyParameterRecord record;
    record.tool = LegacyToolSlot(Parameters::createTool(UNIT_INCHES), 12);
    record.nciFileName = u"part.nci";
    record.operationName = u"Roughing";
    record.comment = u"first";
    record.sequenceStart = 5;
    record.optionFlag = true;
    record.toolView.viewNumber = 3;
    record.workOffset = 2;
    Parameters set;
    record.toParameters(set);
    EXPECT_EQ(set.toolSlot, 12u);
    EXPECT_EQ(set.tool.diameter, 0.32);
    // The tool's diameter arrives twice, as part of the copied tool and as a numbered parameter,
    // and the two must agree.
    EXPECT_EQ(set.get<double>(ID::LEGACY_TOOL_DIAMETER), 0.32);
    EXPECT_EQ(set.nciFileName, u"part.nci");
    EXPECT_EQ(set.title, u"Roughing");
    EXPECT_EQ(set.comment, u"first");
    EXPECT_EQ(set.sequenceStart, 5u);
    EXPECT_TRUE(set.batch);
    EXPECT_EQ(set.toolView.viewNumber, 3u);
    EXPECT_EQ(set.workOffset, 2);
}

// getCustomParameter counts from 1 while the array counts from 0, so number 1 reads index 0 and
// number 10 reads index 9. Filling just the two ends catches an offset error at either side, and
// the numbers right outside, 0 and 11, must give 0.0 without touching the array.
TEST(LegacyParameterRecord, DrillingCustomParametersOutsideOneToTenAreZero) {
    LegacyDrillingBlock block(true);
    block.customParameters[0] = 1.5;
    block.customParameters[9] = 9.5;
    EXPECT_EQ(block.getCustomParameter(1), 1.5);
    EXPECT_EQ(block.getCustomParameter(10), 9.5);
    EXPECT_EQ(block.getCustomParameter(0), 0.0);
    EXPECT_EQ(block.getCustomParameter(11), 0.0);
}

}  // namespace
