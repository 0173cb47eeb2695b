// LegacyParameterRecord::toParameters: the record's fields into parameters.

#include "qor/legacy/LegacyParameterRecord.h"

namespace {

using ID = ParameterID;

// Typed writes by the kind of each parameter.
struct Writer {
    // Writer holds only this reference, so the Parameters object must outlive it. The methods can
    // be const and still write, because constness of the Writer does not extend to the object the
    // reference points to.
    Parameters& p;
    // The helper picked for an ID fixes the type argument of set, whatever type the record field
    // has. Changing a field's helper therefore changes the stored type, and code that reads the ID
    // as the old type has to change with it.
    void flag(ID id, bool value) const { p.set<bool>(id, value); }
    void integer(ID id, int32_t value) const { p.set<int>(id, value); }
    // A signed argument converts silently on the way in: -1 would arrive as 4294967295. Fields
    // that can be negative belong with integer().
    void natural(ID id, uint32_t value) const { p.set<unsigned int>(id, value); }
    void real(ID id, double value) const { p.set<double>(id, value); }
    void text(ID id, const std::u16string& value) const { p.set<std::u16string>(id, value); }

    // The lower bound goes to DEPTH_LIMIT, whose name does not say minimum; only the upper bound
    // has a suffix. Both bounds are written whatever the mode is, so a reader must look at
    // DEPTH_LIMIT_MODE to know how to use them.
    void depthLimit(const LegacyDepthLimit& limit) const {
        integer(ID::DEPTH_LIMIT_MODE, limit.mode);
        real(ID::DEPTH_LIMIT, limit.minimum);
        real(ID::DEPTH_LIMIT_MAXIMUM, limit.maximum);
    }
    // Shared by the contour, scallop, pencil, parallel, radial, spiral and project writers. The
    // slopes are written even when contactOnly is false.
    void contactConditions(const LegacyContactConditions& contact) const {
        flag(ID::TOOL_CONTACT_CONDITIONS_CONTACT_ONLY, contact.contactOnly);
        real(ID::TOOL_CONTACT_CONDITIONS_SLOPE_FROM, contact.slopeFrom);
        real(ID::TOOL_CONTACT_CONDITIONS_SLOPE_TO, contact.slopeTo);
    }
    // Reached only through stepping(). Each bound is stored twice, as a percentage and as an
    // absolute value, and both are copied as they stand. Neither is computed from the other, so a
    // mismatch in the record survives the conversion.
    void stepoverRange(const LegacyStepoverRange& range) const {
        flag(ID::LEGACY_BOOL_49, range.legacyBool49);
        real(ID::MINIMUM_STEPOVER_PERCENT, range.minimumStepoverPercent);
        real(ID::MINIMUM_STEPOVER, range.minimumStepover);
        real(ID::MAXIMUM_STEPOVER_PERCENT, range.maximumStepoverPercent);
        real(ID::MAXIMUM_STEPOVER, range.maximumStepover);
    }
    // Angle, clearance and diameter are all plain doubles, so a call with two of them swapped
    // still compiles. Keep the argument order in step with the one call in blockRamping().
    void ramping(double angle, double zClearance, int32_t style, bool explicitDiameter,
                 double diameter) const {
        real(ID::RAMP_ANGLE, angle);
        real(ID::RAMPING_Z_CLEARANCE, zClearance);
        integer(ID::RAMPING_STYLE, style);
        flag(ID::RAMPING_EXPLICIT_MINIMUM_PROFILE_DIAMETER, explicitDiameter);
        real(ID::RAMPING_MINIMUM_PROFILE_DIAMETER, diameter);
    }

    // The block's own ramping fields (pocket, horizontal clearing, adaptive clearing).
    template <class Block>
    void blockRamping(const Block& b) const {
        // The template needs no common base class: a block qualifies by having five members with
        // exactly these names. Renaming one in a single block breaks the build for that block
        // only.
        ramping(b.rampAngle, b.rampingZClearance, b.rampingStyle, b.rampingExplicitMinimumProfileDiameter,
                b.rampingMinimumProfileDiameter);
    }
    // The stepover range and what follows it in the contour, pocket and horizontal clearing blocks.
    template <class Block>
    void stepping(const Block& b) const {
        // Here b.stepover is a whole range structure. In the scallop, pencil, parallel, radial and
        // spiral blocks the member of the same name is a single number written to STEPOVER, so
        // those writers do not use this helper.
        stepoverRange(b.stepover);
        real(ID::STEPDOWN, b.stepdown);
        real(ID::CORNER_DEVIATION, b.cornerDeviation);
        real(ID::CUTTING_RADIUS, b.cuttingRadius);
        // Callers of stepping() get the depth limit from here and must not write it again. The
        // other writers that have a depth limit call depthLimit() themselves.
        depthLimit(b.depthLimit);
    }

    void common(const LegacyParameterRecord& r) const;
    // The pointer may be null. It is borrowed for the duration of the call and never stored.
    void restMaterial(const LegacyRestMaterialSettings* rest) const;
    void strategyBlock(const LegacyParameterRecord& r) const;

    void contour(const LegacyContourBlock& b) const;
    void pocket(const LegacyPocketBlock& b) const;
    void horizontalClearing(const LegacyHorizontalClearingBlock& b) const;
    void scallop(const LegacyScallopBlock& b) const;
    void pencil(const LegacyPencilBlock& b) const;
    void parallel(const LegacyParallelBlock& b) const;
    void radial(const LegacyRadialBlock& b) const;
    void spiral(const LegacySpiralBlock& b) const;
    void adaptiveClearing(const LegacyAdaptiveClearingBlock& b) const;
    void swarf(const LegacySwarfBlock& b) const;
    void facing(const LegacyFacingBlock& b) const;
    void project(const LegacyProjectBlock& b) const;
    void hybrid(const LegacyHybridBlock& b) const;
    void drilling(const LegacyDrillingBlock& b) const;
};

// Writes the settings that do not depend on the strategy: header, geometry, filtering, holder,
// tool and linking. It never looks at r.strategy, so these parameters are set even for a strategy
// code that has no block of its own.
void Writer::common(const LegacyParameterRecord& r) const {
    flag(ID::STOCK_TO_LEAVE_VERTICAL_ENABLED, r.stockToLeaveVerticalEnabled);

    const LegacyRecordHeader& h = r.header;
    // The casts make the change to unsigned explicit for the two version numbers that need it;
    // micro, build and the fields after them are passed without one.
    natural(ID::MAJOR, static_cast<uint32_t>(h.major));
    natural(ID::MINOR, static_cast<uint32_t>(h.minor));
    natural(ID::MICRO, h.micro);
    natural(ID::BUILD, h.build);
    natural(ID::LEGACY_INT_10011, h.legacyInt10011);
    // The time is cut to its low 32 bits and then read as signed, since the parameter is an int.
    // Values up to 2147483647 come through unchanged; 3000000000 would be stored as -1294967296,
    // so a reader has to cast back to unsigned to recover it.
    integer(ID::CREATION_TIME, static_cast<int32_t>(static_cast<uint32_t>(h.creationTime)));
    natural(ID::LEGACY_INT_10013, h.legacyInt10013);
    natural(ID::CODE_PAGE, h.codePage);

    const LegacyGeometrySettings& g = r.geometry;
    text(ID::GEOMETRY_SOURCE_URL, g.sourceUrl);
    integer(ID::GEOMETRY_STL_POLICY, g.stlPolicy);
    flag(ID::BOUNDARIES_SILHOUETTE, g.boundariesSilhouette);
    flag(ID::BOUNDARIES_FOLLOW_CONTAINMENT, g.boundariesFollowContainment);
    real(ID::GEOMETRY_TOLERANCE_RATIO, g.toleranceRatio);
    flag(ID::TOOLPATH_COMPENSATION, g.toolpathCompensation);
    // Takes the same field as TOOLPATH_COMPENSATION, so the two parameters leave this function
    // equal. A change to the source of one should be considered for the other.
    flag(ID::LEGACY_BOOL_64, g.toolpathCompensation);

    const LegacyFilteringSettings& f = r.filtering;
    flag(ID::FILLET_APPLY, f.filletApply);
    real(ID::FILLET_DIAMETER, f.filletDiameter);
    real(ID::FILLET_CORNER_RADIUS, f.filletCornerRadius);
    real(ID::FILLET_TAPER_ANGLE, f.filletTaperAngle);
    real(ID::FILLET_FLUTE_LENGTH, f.filletFluteLength);
    flag(ID::TOOLPATH_ARC_FILTERING_CREATE_XY, f.arcCreateXY);
    flag(ID::TOOLPATH_ARC_FILTERING_CREATE_XZ, f.arcCreateXZ);
    flag(ID::TOOLPATH_ARC_FILTERING_CREATE_YZ, f.arcCreateYZ);
    flag(ID::TOOLPATH_ARC_FILTERING_CREATE_HELICAL, f.arcCreateHelical);
    // The global filtering switch, and its tolerance further down, sit directly on the record and
    // not in the filtering settings, hence r instead of f.
    flag(ID::TOOLPATH_GLOBAL_FILTERING_ENABLED, r.globalFilteringEnabled);
    integer(ID::TOOLPATH_RAPID_FILTERING_POLICY, f.rapidFilteringPolicy);
    real(ID::TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS, f.arcMinimumRadius);
    real(ID::TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS, f.arcMaximumRadius);
    real(ID::TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH, f.arcMinimumChordLength);
    real(ID::TOOLPATH_ARC_FILTERING_TOLERANCE, f.arcTolerance);
    real(ID::TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE, f.rapidHighFeedRate);
    real(ID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE, r.globalFilteringTolerance);

    const LegacyHolderSettings& k = r.holder;
    real(ID::HOLDER_COLLISION_HOLDER_CLEARANCE, k.holderClearance);
    integer(ID::HOLDER_COLLISION_HOLDER_MODE, k.holderMode);
    flag(ID::LEGACY_BOOL_69, k.legacyBool69);
    flag(ID::LEGACY_BOOL_70, k.legacyBool70);
    flag(ID::HOLDER_COLLISION_APPLY_TILT_TO_ALL_PASSES_ENABLED, k.applyTiltToAllPasses);
    flag(ID::HOLDER_COLLISION_TILT_4_AXIS_ENABLED, k.tilt4Axis);
    flag(ID::HOLDER_COLLISION_IGNORE_TRIMMED_PATHS_ENABLED, k.ignoreTrimmedPaths);
    real(ID::HOLDER_COLLISION_SHAFT_CLEARANCE, k.shaftClearance);
    real(ID::HOLDER_COLLISION_INIT_TILT_ANGLE, k.initTiltAngle);
    real(ID::HOLDER_COLLISION_MAX_TILT_ANGLE, k.maxTiltAngle);
    real(ID::HOLDER_COLLISION_FAN_DISTANCE, k.fanDistance);
    real(ID::HOLDER_COLLISION_MAX_PATH_SEGMENT_LENGTH, k.maxPathSegmentLength);
    real(ID::HOLDER_COLLISION_MAX_AXIS_CHANGE, k.maxAxisChange);

    // r.tool pairs a slot number with a tool specification. The reference t is to the
    // specification alone, which is why the slot is read through r.tool. toParameters() also
    // copies both as a whole into plain members of Parameters.
    const ToolSpecification& t = r.tool.tool;
    natural(ID::TOOL_SLOT, r.tool.slot);
    integer(ID::TOOL_UNIT, t.unit);
    integer(ID::TOOL_TYPE, t.type);
    real(ID::LEGACY_TOOL_DIAMETER, t.diameter);
    real(ID::LEGACY_TOOL_CORNER_RADIUS, t.cornerRadius);
    real(ID::LEGACY_TOOL_FLUTE_LENGTH, t.fluteLength);
    real(ID::LEGACY_TOOL_SHOULDER_LENGTH, t.shoulderLength);
    real(ID::LEGACY_TOOL_BODY_LENGTH, t.bodyLength);
    // The one value in this group that comes from a call on the specification instead of a stored
    // field. It follows whatever getStickout() returns for the tool at the time of conversion.
    real(ID::LEGACY_DOUBLE_20088, t.getStickout());

    const LegacyLinkingSettings& l = r.linking;
    flag(ID::LINKING_TRANSITION_ON_SURFACE_ENABLED, l.transitionOnSurface);
    flag(ID::LINKING_ALLOW_3D_LEADS_ENABLED, l.allow3DLeads);
    flag(ID::LINKING_ALLOW_RAPID_RETRACT_ENABLED, l.allowRapidRetract);
    flag(ID::LEGACY_BOOL_78, l.legacyBool78);
    flag(ID::LINKING_LEAD_OUT_ENABLED, l.leadOutEnabled);
    flag(ID::LINKING_PERPENDICULAR_LEAD_IN_ENABLED, l.perpendicularLeadIn);
    flag(ID::LINKING_PERPENDICULAR_LEAD_OUT_ENABLED, l.perpendicularLeadOut);
    flag(ID::LINKING_VERTICAL_LEADS_TRIM_PASSES, l.perpendicularLeadOut);
    // Radii and linear distances of the leads come in pairs, percentage first and absolute value
    // second, and lead-in and lead-out have separate pairs. All are copied independently, so no
    // value falls back to its partner here.
    real(ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, l.verticalLeadRadiusPercent);
    real(ID::LINKING_VERTICAL_LEAD_RADIUS, l.verticalLeadRadius);
    real(ID::LINKING_VERTICAL_LEAD_OUT_RADIUS_PERCENT, l.verticalLeadOutRadiusPercent);
    real(ID::LINKING_VERTICAL_LEAD_OUT_RADIUS, l.verticalLeadOutRadius);
    real(ID::LINKING_HORIZONTAL_LEAD_RADIUS_PERCENT, l.horizontalLeadRadiusPercent);
    real(ID::LINKING_HORIZONTAL_LEAD_RADIUS, l.horizontalLeadRadius);
    real(ID::LINKING_HORIZONTAL_LEAD_OUT_RADIUS_PERCENT, l.horizontalLeadOutRadiusPercent);
    real(ID::LINKING_HORIZONTAL_LEAD_OUT_RADIUS, l.horizontalLeadOutRadius);
    real(ID::LINKING_LINEAR_LEAD_DISTANCE_PERCENT, l.linearLeadDistancePercent);
    real(ID::LINKING_LINEAR_LEAD_DISTANCE, l.linearLeadDistance);
    real(ID::LINKING_LINEAR_LEAD_OUT_DISTANCE_PERCENT, l.linearLeadOutDistancePercent);
    real(ID::LINKING_LINEAR_LEAD_OUT_DISTANCE, l.linearLeadOutDistance);
    real(ID::LINKING_HORIZONTAL_LEAD_SWEEP, l.horizontalLeadSweep);
    real(ID::LINKING_HORIZONTAL_LEAD_OUT_SWEEP, l.horizontalLeadOutSweep);
    // The flag says how the height that follows is meant, so the two have to be read together. The
    // height is copied without being resolved against any reference. The retract height below
    // works the same way.
    flag(ID::LINKING_CLEARANCE_HEIGHT_ABSOLUTE, l.clearanceHeightAbsolute);
    real(ID::LINKING_CLEARANCE_HEIGHT, l.clearanceHeight);
    flag(ID::LINKING_RETRACT_HEIGHT_ABSOLUTE, l.retractHeightAbsolute);
    real(ID::LINKING_RETRACT_HEIGHT, l.retractHeight);
    real(ID::LINKING_SAFE_DISTANCE, l.safeDistance);
    real(ID::LEGACY_DOUBLE_20138, l.legacyDouble20138);
    integer(ID::LINKING_RETRACTION_POLICY_POLICY, l.retractionPolicy);
    natural(ID::LEGACY_INT_10023, l.legacyInt10023);
    integer(ID::LINKING_CONTAINMENT_MODE, l.containmentMode);
    real(ID::LINKING_CONTAINMENT_OFFSET, l.containmentOffset);
    flag(ID::LINKING_KEEP_CONTACT_WITHIN_DISTANCE_ENABLED, l.keepContactEnabled);
    // Written even when the matching enabled flag is false, as is the minimum profile diameter
    // below. A nonzero value alone does not show that the feature is on.
    real(ID::LINKING_KEEP_CONTACT_WITHIN_DISTANCE, l.keepContactDistance);
    flag(ID::LINKING_MINIMUM_PROFILE_DIAMETER_ENABLED, l.minimumProfileDiameterEnabled);
    real(ID::LINKING_MINIMUM_PROFILE_DIAMETER, l.minimumProfileDiameter);
    real(ID::LINKING_KEEP_TOOL_DOWN, l.keepToolDown);
    real(ID::LINKING_LIFT_HEIGHT, l.liftHeight);
    real(ID::LINKING_BACK_FEEDRATE, l.backFeedrate);
    natural(ID::LINKING_CONTACT_RAMP_POLICY, l.contactRampPolicy);
    real(ID::LINKING_CONTACT_RAMP_ANGLE, l.contactRampAngle);

    // These ramping values belong to linking and use LINKING_ IDs. The pocket, horizontal clearing
    // and adaptive clearing blocks carry a second set, written by blockRamping() to RAMP_ANGLE and
    // the RAMPING_ IDs. For those strategies both sets end up in the result, and neither
    // overwrites the other.
    const LegacyRampingSettings& m = l.ramping;
    integer(ID::LINKING_RAMPING_STYLE, m.style);
    real(ID::LINKING_RAMPING_ANGLE, m.angle);
    real(ID::LINKING_RAMPING_Z_CLEARANCE, m.zClearance);
    real(ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER_PERCENT, m.minimumProfileDiameterPercent);
    real(ID::LINKING_RAMPING_MINIMUM_PROFILE_DIAMETER, m.minimumProfileDiameter);
    real(ID::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER_PERCENT, m.maximumHelixDiameterPercent);
    real(ID::LINKING_RAMPING_MAXIMUM_HELIX_DIAMETER, m.maximumHelixDiameter);
    real(ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH_PERCENT, m.maximumZigZagWidthPercent);
    real(ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_WIDTH, m.maximumZigZagWidth);
    real(ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH_PERCENT, m.maximumZigZagLengthPercent);
    real(ID::LINKING_RAMPING_MAXIMUM_ZIG_ZAG_LENGTH, m.maximumZigZagLength);
    real(ID::LINKING_MAXIMUM_RAMP_STEPDOWN, m.maximumRampStepdown);
    real(ID::LEGACY_DOUBLE_20158, m.legacyDouble20158);
}

// Without a sub-block (strategies that read none) every field is written empty.
void Writer::restMaterial(const LegacyRestMaterialSettings* rest) const {
    // The && stops at a null pointer before the member is read, so a missing sub-block gives
    // false. The numeric fields below do the same with a conditional and give zero.
    flag(ID::REST_MATERIAL_OPERATION_UNION, rest && rest->operationUnion);
    flag(ID::REST_MATERIAL_OPERATION_PREVIOUS, rest && rest->operationPrevious);
    flag(ID::REST_MATERIAL_OPERATION_GROUP, rest && rest->operationGroup);
    natural(ID::REST_MATERIAL_ADJUSTMENT_MODE, rest ? rest->adjustmentMode : 0);
    integer(ID::REST_MATERIAL_SOURCE, rest ? rest->source : 0);
    // The cast changes the id to the unsigned type natural() stores. Zero is also what a missing
    // sub-block produces, so the two cases look alike in the result.
    natural(ID::REST_MATERIAL_OPERATION_ID, rest ? static_cast<uint32_t>(rest->operationId) : 0);
    real(ID::REST_MATERIAL_ADJUSTMENT, rest ? rest->adjustment : 0.0);
    real(ID::REST_MATERIAL_TOOL_CUTTER_DIAMETER, rest ? rest->toolCutterDiameter : 0.0);
    real(ID::REST_MATERIAL_TOOL_CORNER_RADIUS, rest ? rest->toolCornerRadius : 0.0);
    // The corner radius is stored under two IDs, here and in the line above, and both get the same
    // fallback of 0.0.
    real(ID::LEGACY_DOUBLE_20109, rest ? rest->toolCornerRadius : 0.0);
    // Both branches must yield a string, so the empty case builds one. The result is a temporary
    // that lives until the call returns, which is long enough for the reference parameter of
    // text().
    text(ID::REST_MATERIAL_MODEL_URL, rest ? rest->modelUrl : std::u16string());
}

// Uses both shared groups, contact conditions and stepping(). The shallow-area values are written
// even if shallowEnabled is false.
void Writer::contour(const LegacyContourBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    real(ID::MINIMUM_CAVITY_RADIUS, b.minimumCavityRadius);
    flag(ID::LINK_BY_Z_LEVEL, b.linkByZLevel);
    flag(ID::SPIRAL, b.spiral);
    flag(ID::FIT_ARCS, b.fitArcs);
    flag(ID::ALLOW_UNDERCUT, b.allowUndercut);
    flag(ID::ORDER_FROM_BOTTOM, b.orderFromBottom);
    flag(ID::SHALLOW_ENABLED, b.shallowEnabled);
    real(ID::SHALLOW_MINIMUM_STEPDOWN, b.shallowMinimumStepdown);
    real(ID::SHALLOW_STEPOVER, b.shallowStepover);
    real(ID::SHALLOW_IGNORE_DISTANCE, b.shallowIgnoreDistance);
    real(ID::SHALLOW_MERGE_DISTANCE, b.shallowMergeDistance);
    flag(ID::SHALLOW_TRIM, b.shallowTrim);
    flag(ID::MACHINE_FLAT_AREAS, b.machineFlatAreas);
    flag(ID::SINGLE_PASS_FLAT_AREAS, b.singlePassFlatAreas);
    natural(ID::DIRECTION, b.direction);
    contactConditions(b.contact);
    // Adds the stepover range, stepdown, corner deviation, cutting radius and depth limit. They
    // are part of the contour block even though no line here names them.
    stepping(b);
}

// Unlike contour, this block writes no contact conditions but does write its own ramping values.
// The last two groups come from blockRamping() and stepping(), so a field that seems absent should
// be looked for there first.
void Writer::pocket(const LegacyPocketBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    flag(ID::LINK_BY_Z_LEVEL, b.linkByZLevel);
    flag(ID::LINK_PER_CLUSTER, b.linkPerCluster);
    flag(ID::MACHINE_FLAT_AREAS, b.machineFlatAreas);
    flag(ID::SHALLOW_TRIM, b.shallowTrim);
    flag(ID::FIT_ARCS, b.fitArcs);
    flag(ID::MACHINE_FROM_OUTSIDE, b.machineFromOutside);
    flag(ID::ENABLE_FINISHING, b.enableFinishing);
    flag(ID::ALLOW_UNDERCUT, b.allowUndercut);
    flag(ID::ORDER_FROM_BOTTOM, b.orderFromBottom);
    flag(ID::SHALLOW_ENABLED, b.shallowEnabled);
    flag(ID::ENABLE_OPENING_CUT, b.enableOpeningCut);
    real(ID::SHALLOW_MINIMUM_STEPDOWN, b.shallowMinimumStepdown);
    real(ID::SHALLOW_STEPOVER, b.shallowStepover);
    real(ID::MINIMUM_CAVITY_RADIUS, b.minimumCavityRadius);
    real(ID::FINISHING_STEPOVER, b.finishingStepover);
    natural(ID::FINISHING_NUMBER_OF_STEPS, b.finishingNumberOfSteps);
    blockRamping(b);
    natural(ID::DIRECTION, b.direction);
    stepping(b);
}

// Closes with the same two shared groups as pocket, so a change to blockRamping() or stepping()
// affects both strategies.
void Writer::horizontalClearing(const LegacyHorizontalClearingBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    natural(ID::NUMBER_OF_STEPDOWNS, b.numberOfStepdowns);
    flag(ID::LINK_BY_Z_LEVEL, b.linkByZLevel);
    flag(ID::LINK_PER_CLUSTER, b.linkPerCluster);
    flag(ID::IS_OPEN, b.isOpen);
    flag(ID::FIT_ARCS, b.fitArcs);
    flag(ID::ALLOW_UNDERCUT, b.allowUndercut);
    flag(ID::ORDER_FROM_BOTTOM, b.orderFromBottom);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    real(ID::MINIMUM_CAVITY_RADIUS, b.minimumCavityRadius);
    blockRamping(b);
    natural(ID::DIRECTION, b.direction);
    stepping(b);
}

void Writer::scallop(const LegacyScallopBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    // A single stepover distance, not a range, so none of the minimum and maximum stepover
    // parameters are set for this strategy.
    real(ID::STEPOVER, b.stepover);
    real(ID::SMOOTHING_VALUE, b.smoothingValue);
    flag(ID::INSIDE_OUT, b.insideOut);
    flag(ID::SPIRAL, b.spiral);
    flag(ID::ORDER_BY_DISTANCE, b.orderByDistance);
    flag(ID::LEGACY_BOOL_47, b.legacyBool47);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    real(ID::SHALLOW_ANGLE, b.shallowAngle);
    real(ID::SHALLOW_OVERLAP, b.shallowOverlap);
    flag(ID::SCALLOP_SHALLOW_ENABLED, b.scallopShallowEnabled);
    flag(ID::ADD_CENTER_PASS, b.addCenterPass);
    // SHALLOW_OVERLAP and SCALLOP_SHALLOW_OVERLAP are separate parameters with separate source
    // fields. Each must keep its own field.
    real(ID::SCALLOP_SHALLOW_OVERLAP, b.scallopShallowOverlap);
    natural(ID::DIRECTION, b.direction);
    contactConditions(b.contact);
    depthLimit(b.depthLimit);
}

// Carries several stepover-like values: STEPOVER for the passes, STEEP_AREAS_STEPOVER for steep
// areas and a count in STEPOVER_NUMBER_OF_STEPOVERS. Each has its own field and none is derived
// from the others.
void Writer::pencil(const LegacyPencilBlock& b) const {
    contactConditions(b.contact);
    depthLimit(b.depthLimit);
    real(ID::TOLERANCE, b.tolerance);
    real(ID::CUTTING_RADIUS, b.cuttingRadius);
    real(ID::OVERTHICKNESS, b.overthickness);
    real(ID::BITANGENT_ANGLE, b.bitangentAngle);
    real(ID::STEPOVER, b.stepover);
    flag(ID::LEGACY_BOOL_26, b.legacyBool26);
    natural(ID::STEPOVER_NUMBER_OF_STEPOVERS, b.numberOfStepovers);
    flag(ID::INSIDE_OUT, b.insideOut);
    flag(ID::PREFER_CLIMB_MILLING, b.preferClimbMilling);
    flag(ID::LEGACY_BOOL_56, b.legacyBool56);
    flag(ID::STEPOVER_FULL_PART, b.stepoverFullPart);
    flag(ID::SPIRAL, b.spiral);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    real(ID::STEEP_AREAS_SLOPE_ANGLE, b.steepAreasSlopeAngle);
    real(ID::STEPDOWN, b.stepdown);
    real(ID::UP_DOWN_MILLING_OVERLAP, b.upDownMillingOverlap);
    real(ID::SHALLOW_ANGLE, b.shallowAngle);
    real(ID::STEEP_AREAS_STEPOVER, b.steepAreasStepover);
    real(ID::STEPOVER_REFERENCE_TOOL, b.stepoverReferenceTool);
    // The two cutting modes are stored as signed integers, while DIRECTION just below is unsigned.
    // The helpers differ on purpose of type and should not be made uniform.
    integer(ID::STEEP_AREAS_SLOPE_CUTTING_MODE, b.steepAreasSlopeCuttingMode);
    integer(ID::STEPOVER_CORNER_CUTTING_MODE, b.stepoverCornerCuttingMode);
    natural(ID::DIRECTION, b.direction);
}

// STEPOVER_ENABLED does not gate STEPOVER: both are written as they are, and the steep-area values
// likewise do not depend on steepAreasEnabled.
void Writer::parallel(const LegacyParallelBlock& b) const {
    contactConditions(b.contact);
    depthLimit(b.depthLimit);
    real(ID::TOLERANCE, b.tolerance);
    real(ID::MACHINING_ANGLE, b.machiningAngle);
    flag(ID::STEPOVER_ENABLED, b.stepoverEnabled);
    real(ID::STEPOVER, b.stepover);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    real(ID::FINISHING_STEPDOWN, b.finishingStepdown);
    real(ID::STEEP_AREAS_MINIMUM_STEPOVER, b.steepAreasMinimumStepover);
    real(ID::STEEP_AREAS_MAXIMUM_STEPDOWN, b.steepAreasMaximumStepdown);
    real(ID::STEEP_AREAS_IGNORE_DISTANCE, b.steepAreasIgnoreDistance);
    real(ID::STEEP_AREAS_MERGE_DISTANCE, b.steepAreasMergeDistance);
    real(ID::SHALLOW_ANGLE, b.shallowAngle);
    real(ID::SHALLOW_OVERLAP, b.shallowOverlap);
    natural(ID::FINISHING_NUMBER_OF_STEPS, b.finishingNumberOfSteps);
    // A linking parameter that comes from the strategy block, because common() does not set it.
    // Only parallel, radial and spiral write it, so for other strategies this conversion leaves it
    // untouched.
    flag(ID::LINKING_CONNECT_USING_CURVE, b.connectUsingCurve);
    flag(ID::ALLOW_UNDERCUT, b.allowUndercut);
    flag(ID::PERPENDICULAR_FILL, b.perpendicularFill);
    flag(ID::FIT_ARCS, b.fitArcs);
    flag(ID::OPTIMIZE_CUT_ORDER, b.optimizeCutOrder);
    flag(ID::AUTOMATIC_ANGLE, b.automaticAngle);
    flag(ID::STEEP_AREAS_TRIM, b.steepAreasTrim);
    flag(ID::STEEP_AREAS_ENABLED, b.steepAreasEnabled);
    natural(ID::DIRECTION, b.direction);
}

// Angle and radius limits are copied as from/to and inner/outer pairs with no ordering or range
// check. A reversed pair reaches the parameters reversed.
void Writer::radial(const LegacyRadialBlock& b) const {
    contactConditions(b.contact);
    depthLimit(b.depthLimit);
    real(ID::TOLERANCE, b.tolerance);
    real(ID::STEPOVER, b.stepover);
    real(ID::ANGLE_RANGE_FROM, b.angleRangeFrom);
    real(ID::ANGLE_RANGE_TO, b.angleRangeTo);
    real(ID::RADIUS_RANGE_INNER, b.radiusRangeInner);
    real(ID::RADIUS_RANGE_OUTER, b.radiusRangeOuter);
    flag(ID::STEPOVER_ENABLED, b.stepoverEnabled);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    flag(ID::LINKING_CONNECT_USING_CURVE, b.connectUsingCurve);
    flag(ID::CENTER_ENABLED, b.centerEnabled);
    flag(ID::USE_OUTER_RADIUS, b.useOuterRadius);
    flag(ID::FIT_ARCS, b.fitArcs);
    flag(ID::ALLOW_UNDERCUT, b.allowUndercut);
    flag(ID::OPTIMIZE_CUT_ORDER, b.optimizeCutOrder);
    real(ID::FINISHING_STEPDOWN, b.finishingStepdown);
    real(ID::SHALLOW_ANGLE, b.shallowAngle);
    real(ID::SHALLOW_OVERLAP, b.shallowOverlap);
    natural(ID::FINISHING_NUMBER_OF_STEPS, b.finishingNumberOfSteps);
    natural(ID::DIRECTION, b.direction);
}

void Writer::spiral(const LegacySpiralBlock& b) const {
    contactConditions(b.contact);
    depthLimit(b.depthLimit);
    real(ID::TOLERANCE, b.tolerance);
    real(ID::STEPOVER, b.stepover);
    real(ID::RADIUS_RANGE_INNER, b.radiusRangeInner);
    real(ID::RADIUS_RANGE_OUTER, b.radiusRangeOuter);
    flag(ID::CLOCKWISE, b.clockwise);
    integer(ID::LEGACY_INT_10031, b.legacyInt10031);
    // The spiral block does not hold this as a plain yes or no, so the comparison reduces it to
    // one: 0 gives false, and any other value, such as 2, gives true. The number itself is not
    // kept.
    flag(ID::INSIDE_OUT, b.insideOut != 0);
    flag(ID::STEPOVER_ENABLED, b.stepoverEnabled);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    flag(ID::LINKING_CONNECT_USING_CURVE, b.connectUsingCurve);
    flag(ID::CENTER_ENABLED, b.centerEnabled);
    flag(ID::OPTIMIZE_CUT_ORDER, b.optimizeCutOrder);
    flag(ID::USE_OUTER_RADIUS, b.useOuterRadius);
    natural(ID::DIRECTION, b.direction);
}

// Does not use stepping(), so it writes the depth limit and cutting radius itself. Its step height
// goes to STEPDOWN_MAXIMUM, and STEPDOWN is not set for this strategy.
void Writer::adaptiveClearing(const LegacyAdaptiveClearingBlock& b) const {
    depthLimit(b.depthLimit);
    real(ID::TOLERANCE, b.tolerance);
    // LOAD_OPTIMAL and OPTIMAL_LOAD are two different parameters with two different source fields,
    // despite the near-identical names. Merging them or swapping the fields would still compile.
    real(ID::LOAD_OPTIMAL, b.loadOptimal);
    real(ID::OPTIMAL_LOAD, b.optimalLoad);
    real(ID::MAXIMUM_LOAD, b.maximumLoad);
    real(ID::CUTTING_RADIUS, b.cuttingRadius);
    real(ID::MINIMUM_CAVITY_RADIUS, b.minimumCavityRadius);
    real(ID::STEPDOWN_MAXIMUM, b.stepdownMaximum);
    flag(ID::MACHINE_FLAT_AREAS, b.machineFlatAreas);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    flag(ID::MACHINE_CAVITIES, b.machineCavities);
    flag(ID::MACHINE_FROM_OUTSIDE, b.machineFromOutside);
    flag(ID::LINK_BY_Z_LEVEL, b.linkByZLevel);
    flag(ID::FIT_ARCS, b.fitArcs);
    flag(ID::ENABLE_VOLUME_CONTROL, b.enableVolumeControl);
    flag(ID::RAMP_ISLANDS, b.rampIslands);
    flag(ID::ALLOW_UNDERCUT, b.allowUndercut);
    flag(ID::STEP_UP_ENABLED, b.stepUpEnabled);
    real(ID::STEP_UP, b.stepUp);
    flag(ID::SCALLOP_SHALLOW_ENABLED, b.scallopShallowEnabled);
    real(ID::SHALLOW_OVERLAP, b.shallowOverlap);
    // This strategy has its own ID for the shallow minimum stepdown. Contour and pocket use
    // SHALLOW_MINIMUM_STEPDOWN and hybrid uses HYBRID_SHALLOW_MINIMUM_STEPDOWN, though the block
    // member has the same name in all four.
    real(ID::ADAPTIVE_CLEARING_SHALLOW_MINIMUM_STEPDOWN, b.shallowMinimumStepdown);
    flag(ID::STEP_UP_APPLY_TO_WALLS, b.stepUpApplyToWalls);
    blockRamping(b);
    natural(ID::DIRECTION, b.direction);
}

// Swarf has no depth limit.
void Writer::swarf(const LegacySwarfBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    integer(ID::SYNC_MODE, b.syncMode);
    flag(ID::OTHER_SIDE, b.otherSide);
    real(ID::AXIAL_SHIFT, b.axialShift);
    real(ID::TOOL_OFFSET, b.toolOffset);
    integer(ID::SWARF_CUTTING_MODE, b.cuttingMode);
    real(ID::PASS_OVERLAP, b.passOverlap);
    flag(ID::REPEAT_PASS, b.repeatPass);
    real(ID::STEPDOWN_MAXIMUM, b.stepdownMaximum);
    natural(ID::NUMBER_OF_STEPDOWNS, b.numberOfStepdowns);
    // Only the angle is written here, directly, because swarf does not go through blockRamping().
    // The RAMPING_ parameters are not set for it.
    real(ID::RAMP_ANGLE, b.rampAngle);
    flag(ID::ALONG_TOP, b.alongTop);
    real(ID::FAN_DISTANCE, b.fanDistance);
    real(ID::MAXIMUM_SEGMENT_LENGTH, b.maximumSegmentLength);
    real(ID::MAXIMUM_TOOL_AXIS_SWEEP, b.maximumToolAxisSweep);
    natural(ID::DIRECTION, b.direction);
}

void Writer::facing(const LegacyFacingBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    real(ID::MACHINING_ANGLE, b.machiningAngle);
    real(ID::STEPDOWN_MAXIMUM, b.stepdownMaximum);
    real(ID::FINISHING_STEPDOWN, b.finishingStepdown);
    real(ID::FINISHING_STEPOVER, b.finishingStepover);
    real(ID::FACING_MAXIMUM_STEPOVER_PERCENT, b.maximumStepoverPercent);
    real(ID::OVERLAP_ACROSS, b.overlapAcross);
    real(ID::OVERLAP_ALONG, b.overlapAlong);
    // The number of levels is stored as a signed integer, unlike the step counts of the other
    // strategies, which go through natural(). A reader has to ask for the matching type.
    integer(ID::FINISHING_NUMBER_OF_LEVELS, b.finishingNumberOfLevels);
    flag(ID::TRIM_PASSES, b.trimPasses);
    flag(ID::EVEN_STEPS, b.evenSteps);
    // Facing and swarf each have their own cutting mode ID, and the types differ too: unsigned
    // here, signed for swarf.
    natural(ID::FACING_CUTTING_MODE, b.cuttingMode);
    natural(ID::DIRECTION, b.direction);
    depthLimit(b.depthLimit);
}

// The block has contact conditions and a depth limit, but restMaterialOf() supplies no rest
// material for this strategy, so those parameters hold the empty values.
void Writer::project(const LegacyProjectBlock& b) const {
    contactConditions(b.contact);
    depthLimit(b.depthLimit);
    real(ID::TOLERANCE, b.tolerance);
    real(ID::FINISHING_STEPOVER, b.finishingStepover);
    real(ID::FINISHING_STEPDOWN, b.finishingStepdown);
    real(ID::UP_DOWN_MILLING_OVERLAP, b.upDownMillingOverlap);
    real(ID::SHALLOW_ANGLE, b.shallowAngle);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    natural(ID::NUMBER_OF_STEPDOWNS, b.numberOfStepdowns);
    flag(ID::OPTIMIZE_CUT_ORDER, b.optimizeCutOrder);
    natural(ID::DIRECTION, b.direction);
}

void Writer::hybrid(const LegacyHybridBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    real(ID::FINISHING_STEPOVER, b.finishingStepover);
    real(ID::FINISHING_STEPDOWN, b.finishingStepdown);
    real(ID::MACHINING_ANGLE, b.machiningAngle);
    real(ID::SHALLOW_ANGLE, b.shallowAngle);
    real(ID::SMOOTHING_VALUE, b.smoothingValue);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    // The shallow stepdown and stepover go to HYBRID_ IDs, not to the SHALLOW_ ones that contour
    // and pocket fill from members of the same names.
    real(ID::HYBRID_SHALLOW_MINIMUM_STEPDOWN, b.shallowMinimumStepdown);
    real(ID::HYBRID_SHALLOW_STEPOVER, b.shallowStepover);
    flag(ID::FIT_ARCS, b.fitArcs);
    flag(ID::SPIRAL, b.spiral);
    flag(ID::ADD_CENTER_PASS, b.addCenterPass);
    flag(ID::EVEN_STEPS, b.evenSteps);
    flag(ID::INSIDE_OUT, b.insideOut);
    flag(ID::SCALLOP_SHALLOW_ENABLED, b.scallopShallowEnabled);
    flag(ID::MACHINE_STEEP_FIRST, b.machineSteepFirst);
    flag(ID::IGNORE_FLAT_AREAS, b.ignoreFlatAreas);
    flag(ID::ORDER_BY_DEPTH, b.orderByDepth);
    natural(ID::SHALLOW_STRATEGY, b.shallowStrategy);
    natural(ID::SHALLOW_METHOD, b.shallowMethod);
    depthLimit(b.depthLimit);
    natural(ID::DIRECTION, b.direction);
    // Hybrid stores a second direction for the shallow part alongside the general one.
    natural(ID::SHALLOW_DIRECTION, b.shallowDirection);
}

// The only strategy writer that sets no DIRECTION. Code that handles all strategies must not
// expect one for drilling.
void Writer::drilling(const LegacyDrillingBlock& b) const {
    real(ID::TOLERANCE, b.tolerance);
    real(ID::STOCK_TO_LEAVE, b.stockToLeave);
    real(ID::MINIMUM_HOLE_DIAMETER, b.minimumHoleDiameter);
    real(ID::MAXIMUM_HOLE_DIAMETER, b.maximumHoleDiameter);
    real(ID::CHAMFER_WIDTH, b.chamferWidth);
    real(ID::MINIMUM_HOLE_DEPTH, b.minimumHoleDepth);
    real(ID::LEGACY_DOUBLE_20021, b.legacyDouble20021);
    real(ID::TOP, b.top);
    real(ID::BOTTOM, b.bottom);
    real(ID::BREAKTHROUGH, b.breakthrough);
    real(ID::FIRST_PECK, b.firstPeck);
    real(ID::SUBSEQUENT_PECK, b.subsequentPeck);
    real(ID::PECK_CLEARANCE, b.peckClearance);
    real(ID::RETRACT_AMOUNT, b.retractAmount);
    real(ID::DWELL, b.dwell);
    real(ID::SHIFT, b.shift);
    // The index is one-based for getCustomParameter() and turned into a zero-based offset for the
    // ID: index 1 writes CUSTOM_PARAMETER_1 + 0, index 10 writes CUSTOM_PARAMETER_1 + 9. The ten
    // IDs must therefore stay consecutive in ParameterID, or values would land on other
    // parameters.
    for (int index = 1; index <= 10; ++index) {
        real(static_cast<ID>(static_cast<int32_t>(ID::CUSTOM_PARAMETER_1) + index - 1),
             b.getCustomParameter(index));
    }
    natural(ID::DRILLING_CYCLE, b.drillingCycle);
    // The ten custom values above are written whether or not this flag is set.
    flag(ID::CUSTOM_PARAMETERS_ENABLED, b.customParametersEnabled);
    flag(ID::BOTTOM_FROM_TOP, b.bottomFromTop);
    flag(ID::TOP_FROM_BOTTOM, b.topFromBottom);
    // Top and bottom each have a flag for absolute heights and another that ties them to the
    // opposite end. The heights were copied unresolved above, so these flags are needed to
    // interpret them.
    flag(ID::TOP_ABSOLUTE, b.topAbsolute);
    flag(ID::BOTTOM_ABSOLUTE, b.bottomAbsolute);
    flag(ID::ADD_TIP_TO_DEPTH, b.addTipToDepth);
    flag(ID::GOUGE_CHECK_TOOL_DIAMETER, b.gougeCheckToolDiameter);
    flag(ID::GOUGE_CHECK_TOOL_TIP, b.gougeCheckToolTip);
    flag(ID::HOLE_DIAMETER_FROM_TOOL, b.holeDiameterFromTool);
    flag(ID::TOP_3D, b.top3D);
    depthLimit(b.depthLimit);
}

// Returns a pointer into the record, valid only as long as r is, or null if the strategy has no
// rest material. Its case numbers must agree with strategyBlock(): a strategy added only there
// would convert its own fields but get empty rest material.
const LegacyRestMaterialSettings* restMaterialOf(const LegacyParameterRecord& r) {
    switch (r.strategy) {
        case 0:
            return &r.contour.restMaterial;
        case 1:
            return &r.pocket.restMaterial;
        case 2:
            return &r.horizontalClearing.restMaterial;
        case 3:
            return &r.scallop.restMaterial;
        case 4:
            return &r.pencil.restMaterial;
        case 5:
            return &r.parallel.restMaterial;
        case 6:
            return &r.radial.restMaterial;
        case 7:
            return &r.spiral.restMaterial;
        case 8:
            return &r.adaptiveClearing.restMaterial;
        case 18:
            return &r.hybrid.restMaterial;
        case 21:
            return &r.drilling.restMaterial;
        // Covers unknown codes and also 12, 15 and 16, which do have a block in strategyBlock()
        // but take no rest material from it.
        default:
            return nullptr;
    }
}

// The record has a member for each strategy block, and the code decides which single one is read.
// What the other blocks contain has no influence on the result.
void Writer::strategyBlock(const LegacyParameterRecord& r) const {
    switch (r.strategy) {
        case 0:
            contour(r.contour);
            break;
        case 1:
            pocket(r.pocket);
            break;
        case 2:
            horizontalClearing(r.horizontalClearing);
            break;
        case 3:
            scallop(r.scallop);
            break;
        case 4:
            pencil(r.pencil);
            break;
        case 5:
            parallel(r.parallel);
            break;
        case 6:
            radial(r.radial);
            break;
        case 7:
            spiral(r.spiral);
            break;
        case 8:
            adaptiveClearing(r.adaptiveClearing);
            break;
        case 12:
            swarf(r.swarf);
            break;
        case 15:
            facing(r.facing);
            break;
        case 16:
            project(r.project);
            break;
        case 18:
            hybrid(r.hybrid);
            break;
        case 21:
            drilling(r.drilling);
            break;
        default:
            break;  // no strategy parameters; the 2D blocks are never read
    }
}

}  // namespace

// Fills parameters in two ways: ID-based values through a Writer, then plain members by
// assignment. Nothing is cleared first, so values that an already used object holds for another
// strategy's IDs are not removed here. Pass a fresh object if that matters.
bool LegacyParameterRecord::toParameters(Parameters& parameters) const {
    const Writer write{parameters};
    write.common(*this);
    // Runs for every strategy, with null where there is no sub-block, so the rest material
    // parameters are always present after conversion.
    write.restMaterial(restMaterialOf(*this));
    // The raw code is stored before the block is chosen, so it is kept even when strategyBlock()
    // does not recognise it and writes nothing.
    write.integer(ID::STRATEGY, strategy);
    write.strategyBlock(*this);
    // The matching enabled flag was already set in common(). The amount is written regardless of
    // that flag.
    write.real(ID::STOCK_TO_LEAVE_VERTICAL, stockToLeaveVertical);

    // The whole specification and the slot are kept here in addition to the separate tool
    // parameters from common(). Both come from the same record fields, so a change to one route
    // should be carried over to the other.
    parameters.tool = tool.tool;
    parameters.toolSlot = tool.slot;

    parameters.nciFileName = nciFileName;
    // The names differ on the two sides: the operation name becomes the title, and optionFlag
    // below becomes batch.
    parameters.title = operationName;
    parameters.comment = comment;
    // The casts make these three numbers unsigned without a range check, so a negative value
    // wraps: -1 becomes 4294967295.
    parameters.programNumber = static_cast<uint32_t>(programNumber);
    parameters.sequenceStart = static_cast<uint32_t>(sequenceStart);
    parameters.sequenceIncrement = static_cast<uint32_t>(sequenceIncrement);
    parameters.batch = optionFlag;
    parameters.workView = workView;
    parameters.toolView = toolView;
    parameters.constructionView = constructionView;
    parameters.workOffset = workOffset;
    parameters.miscValues = miscValues;
    // No path returns false, and an unknown strategy code also ends here. The result therefore
    // does not tell a caller whether a strategy block was converted.
    return true;
}
