#pragma once
// The cutting tool record: its kind and dimensions (the geometry part) and its
// NC values, with the rules that make the values consistent, unit conversion,
// the kind predicates and the radius queries. The walk along the tool's profile
// and the measurements built on it are in geometry/ToolProfile.h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/BoundingBox3D.h"
#include "geometry/ProfileElementList.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"

// Tool kinds. 0 to 20 are the kinds that every reader produces; 22 to 26 are
// kinds whose outline comes from their profile list and 33 the custom profile.
enum ToolType : int32_t {
    TOOL_UNSPECIFIED = 0,
    TOOL_DRILL = 1,
    TOOL_CENTER_DRILL = 2,
    TOOL_SPOT_DRILL = 3,
    TOOL_BLOCK_DRILL = 4,
    TOOL_FLAT_END_MILL = 5,
    TOOL_BALL_END_MILL = 6,
    TOOL_BULL_NOSE_END_MILL = 7,
    TOOL_CHAMFER_MILL = 8,
    TOOL_FACE_MILL = 9,
    TOOL_SLOT_MILL = 10,
    TOOL_RADIUS_MILL = 11,
    TOOL_DOVETAIL_MILL = 12,
    TOOL_TAPERED_MILL = 13,
    TOOL_LOLLIPOP_MILL = 14,
    TOOL_TAP_RIGHT_HAND = 15,
    TOOL_TAP_LEFT_HAND = 16,
    TOOL_REAMER = 17,
    TOOL_BORING_BAR = 18,
    TOOL_COUNTER_BORE = 19,
    TOOL_COUNTER_SINK = 20,
    TOOL_CUSTOM_PROFILE = 33,
};

// The XML words of kinds 0 to 20; empty for every other kind.
const char* getToolTypeWord(int32_t type);

// Kind predicates. Kinds 21 to 33 have neither a taper angle nor a tip; kinds
// above 33 have both and a corner radius; of 21 to 33 only 27 has a corner radius.
bool hasCornerRadius(int32_t type);
bool hasTaperAngle(int32_t type);
bool isToolTypeWithTip(int32_t type);
bool isDrillingTool(int32_t type);
bool isMillingTool(int32_t type);
bool isUndercutTool(int32_t type);
// Flat end, chamfer and slot mills, reamers and counter sinks: the kinds whose
// tip diameter survives normalisation.
bool hasTipDiameter(int32_t type);
// Kinds 22 to 26, whose outline is their profile list.
bool isProfileDefinedTool(int32_t type);

// Parts of a tool from the tip up: 0 the cutting part up to the flute length,
// 1 the shoulder, 2 the shaft up to the holder face, 3 the holder.
enum ToolZone : int32_t { ZONE_CUTTING = 0, ZONE_SHOULDER = 1, ZONE_SHAFT = 2, ZONE_HOLDER = 3 };

struct ToolGeometry {
    // One piece of the shaft or holder outline: from the end of the previous
    // section (or the list's start) to its own diameter over its own length; a
    // section of zero length is a step in diameter.
    struct Section {
        double length = 0;
        double diameter = 0;
        bool operator==(const Section&) const = default;
    };
    // The indexable insert of the insert-carrying kinds; nothing in this system
    // fills it, but it travels with the record.
    struct Insert {
        int32_t shape = 3;
        double size = 0;
        double cornerRadius = 0;
        double thickness = 0;
        std::array<char16_t, 2> holderStyle{u'M', u'R'};
    };

    int32_t type = TOOL_UNSPECIFIED;
    double diameter = 0;
    double tipDiameter = 0;
    double cornerRadius = 0;
    double taperAngle = 0;  // degrees
    double pilotLength = 0;
    double countersinkAngle = 0;  // degrees
    double fluteLength = 0;
    double shoulderLength = 0;
    // Unset until a reader knows it; reads as the diameter while unset.
    std::optional<double> shoulderDiameter;
    double shaftDiameter = 0;
    double bodyLength = 0;
    // Distance from the tip to the holder face; reads as the body length while unset.
    std::optional<double> stickout;
    std::vector<Section> shaftSections;
    std::vector<Section> holderSections;
    ProfileElementList customProfile;  // (radius, height), tip at the origin
    Insert insert;
};

// Both section lists have the same length and every length and diameter differs
// by less than 1e-9.
bool equalPoints2D(const std::vector<ToolGeometry::Section>& a, const std::vector<ToolGeometry::Section>& b);

class ExtentVisitor;
struct BoundingCylinder;

class NCTool : public ToolGeometry {
public:
    // 1,000,000: the corner radius of a shape that does not limit it.
    static constexpr double UNLIMITED_RADIUS = 1000000.0;

    uint32_t number = 0;
    double spindleSpeed = 0;  // revolutions per minute
    bool clockwise = true;
    int32_t diameterOffset = 0;
    int32_t lengthOffset = 0;
    // 0 disabled, 1 flood, 2 mist, 3 tool, 4 air, 5 air through tool, 6 suction,
    // 7 flood mist, 8 flood tool.
    uint32_t coolant = 0;
    uint32_t material = 0;      // 0 unspecified, 1 hss, 2 ti coated, 3 carbide, 4 ceramics
    uint32_t capabilities = 3;  // bit 0 finishing, bit 1 roughing
    uint32_t numberOfFlutes = 1;
    double threadPitch = 0;
    std::u16string description;
    std::u16string manufacturer;
    std::u16string productId;
    int32_t unit = UNIT_MILLIMETERS;
    double minimumDiameter = 0;  // smallest hole the tool may enter
    double maximumAxialStep = 100;
    double maximumRadialStep = 100;
    int32_t spindleMode = 0;  // 1: constant surface speed
    double surfaceSpeed = 0;  // length per minute, in the tool's unit

    // Brings every field into range, then the geometry (normalizeGeometry).
    void normalize();
    // The geometry rules alone.
    void normalizeGeometry();
    // Converts every length to the unit and stores it.
    void setUnit(int32_t unit);
    // Multiplies every length by the factor; the unit stays. Nothing for exactly 1.
    void scale(double factor);
    // The geometry part's share of scale.
    void scaleGeometry(double factor);
    // Rebuilds the outline of a profile-defined kind after scaling. Their profile
    // list is the custom profile, which scaling already converts, so nothing is
    // left to rebuild.
    void buildProfile(bool keepHolder, bool keepShaft);

    bool isUndercutTool() const { return ::isUndercutTool(type); }
    bool hasCustomProfile() const { return !customProfile.empty(); }

    double getTipDiameter() const { return tipDiameter; }
    void setTipDiameter(double value) { tipDiameter = value; }
    double getCornerRadius() const { return cornerRadius; }
    void setCornerRadius(double value) { cornerRadius = value; }
    double getTaperAngle() const { return taperAngle; }
    void setTaperAngle(double value) { taperAngle = value; }
    double getPilotLength() const { return pilotLength; }
    void setPilotLength(double value) { pilotLength = value; }
    double getCountersinkAngle() const { return countersinkAngle; }
    void setCountersinkAngle(double value) { countersinkAngle = value; }
    double getFluteLength() const { return fluteLength; }
    void setFluteLength(double value) { fluteLength = value; }
    double getShoulderLength() const { return shoulderLength; }
    void setShoulderLength(double value) { shoulderLength = value; }
    void setShaftDiameter(double value) { shaftDiameter = value; }
    double getBodyLength() const { return bodyLength; }
    void setBodyLength(double value) { bodyLength = value; }
    // The shoulder diameter, or the diameter while it is unset.
    double getShoulderDiameter() const { return shoulderDiameter.value_or(diameter); }
    // The stickout, or the body length while it is unset.
    double getStickout() const { return stickout.value_or(bodyLength); }
    // Where the holder begins: min(stickout, body length).
    double getHolderFaceHeight() const;

    // Half the diameter for ball and lollipop mills; otherwise 0 for a negative
    // corner radius, else the smaller of the corner radius and getProfileRadius.
    double getCuttingRadius() const;
    // The largest corner radius the kind's shape admits (UNLIMITED_RADIUS for none).
    double getProfileRadius() const;
    // The corner radius for ball end, bull nose and radius mills, half the
    // diameter for lollipop mills, 0 for the rest.
    double getEffectiveCornerRadius() const;
    // The largest diameter of the shaft sections, or the shaft diameter without them.
    double getShaftDiameter() const;
    // The largest radius of the tool up to the zone.
    double getMaximumRadius(int zone) const;
    // The cutting diameter a milling cycle offsets by: the stated diameter of a
    // custom-profile tool, otherwise twice the largest radius of the profile from
    // the tip up to the shoulder length.
    double getEffectiveDiameter() const;
    // The height of the custom profile's highest point; the body length without one.
    double getProfileHeight() const;

    // Kind, unit, integers, flags, texts and thread pitch exactly, the other
    // numbers within the tolerance, sections with equalPoints2D. The shoulder
    // diameter, stickout and custom profile are not compared.
    bool isEqual(const NCTool& other, double tolerance) const;
    bool isGeometryEqual(const NCTool& other, double tolerance) const;
    // A copy cut down to the zone.
    NCTool truncateToZone(int zone) const;
    // Normalises, then widens the shaft and holder sections so that none is
    // narrower than what lies below it.
    void fitSectionsToCutter();
    // Grows the tool by a radial and an axial allowance; false (leaving the
    // normalised tool) when the grown tool would be invalid.
    bool offsetBy(double radial, double axial);
    bool hasFullCornerRadius() const;
    // Tapered, ball, bull nose or flat end mill by the dimensions.
    static int32_t classifyEndMill(double diameter, double cornerRadius, double taperAngle);
    // Slot, dovetail and lollipop mills become the plain end mill of their shape.
    void simplifyUndercutType();

    // The profile walk (ToolProfile.cpp). Flags: bit 0 leaves the outline open at
    // the top, bit 1 walks the custom profile when there is one, bit 2 walks that
    // profile's outer envelope (getProfileOutline) instead, bit 3 cuts the
    // profile's lines where they leave a zone. The part limit (0 to 3) is the last
    // zone walked.
    static constexpr int PROFILE_OPEN = 1;
    static constexpr int PROFILE_CUSTOM = 2;
    static constexpr int PROFILE_ENVELOPE = 4;
    static constexpr int PROFILE_SPLIT_AT_ZONES = 8;
    void measureProfile(ExtentVisitor& visitor, int flags, int partLimit) const;
    // (2 * largest radius, 2 * largest radius, height) up to the zone.
    Vector3D getExtents(int zone) const;
    double getMaximumRadiusBelowShoulder() const;
    double getMaximumRadiusBelow(double height) const;
    double getRadiusAtHeight(double height) const;
    double getRadiusAtShoulder() const;
    BoundingBox3D getBoundingBox(int zone) const;
    BoundingCylinder getBoundingCylinder(int zone) const;
    // The outer envelope of a profile as the rotating tool shows it: its radius
    // never decreases with height.
    static ProfileElementList getProfileOutline(const ProfileElementList& profile);
};
