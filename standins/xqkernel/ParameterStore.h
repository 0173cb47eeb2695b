/*
 * Holds what the setters were given and leaves interpretation to the reads. Integers, reals and
 * single points share one map, where the last write to a number wins whatever its kind;
 * accumulating points live in a second map and the Z levels in a plain list. The typed reads
 * answer nullopt for a number that is unwritten or cannot be read as asked, and the overloads with
 * a fallback build on them.
 */
#pragma once
// The numbered parameters of one kernel operation, kept as they were written:
// integers, reals and points by number, the points written to the position
// numbers in the order given, and the fixed Z levels.

#include <map>
#include <optional>
#include <vector>

#include "geometry/Vector3D.h"

namespace xqk {

// Parameter numbers the kernel reads.
namespace param {
inline constexpr int kToolType = 0;
inline constexpr int kCutterRadius = 1;
inline constexpr int kCornerRadius = 2;
inline constexpr int kFluteLength = 3;
inline constexpr int kTaperAngle = 4;
inline constexpr int kTolerance = 5;
inline constexpr int kMillingType = 6;
inline constexpr int kRadialStock = 7;
inline constexpr int kAxialStock = 8;
inline constexpr int kStartDepth = 9;
inline constexpr int kEndDepth = 10;
inline constexpr int kBoundaryOffset = 11;
inline constexpr int kCuttingRadius = 12;
inline constexpr int kRoughingMinStepover = 13;
// The 2D strategies take this as their stepover when it is above 0, then 18 when that is above 0,
// then the cutter radius.
inline constexpr int kRoughingMaxStepover = 14;
inline constexpr int kCornerDeviation = 16;
inline constexpr int kFinishingMinStepover = 17;
inline constexpr int kFinishingMaxStepover = 18;
inline constexpr int kOffsetDirection = 21;
inline constexpr int kMaxStepdown = 25;
inline constexpr int kFinishStepdown = 26;
inline constexpr int kNumFinishLevels = 27;
inline constexpr int kSlopeFrom = 30;
inline constexpr int kSlopeTo = 31;
inline constexpr int kMachineFromInside = 35;
inline constexpr int kLeadInHorizontalRadius = 39;
inline constexpr int kLeadInHorizontalSweep = 40;
inline constexpr int kLeadInVerticalRadius = 41;
inline constexpr int kLeadInLinearDistance = 42;
inline constexpr int kLeadInPerpendicular = 43;
inline constexpr int kLeadOutHorizontalRadius = 44;
inline constexpr int kLeadOutHorizontalSweep = 45;
inline constexpr int kLeadOutVerticalRadius = 46;
inline constexpr int kLeadOutLinearDistance = 47;
inline constexpr int kLeadOutPerpendicular = 48;
inline constexpr int kRampType = 49;
inline constexpr int kRampMinDiameter = 50;
inline constexpr int kRampMaxAngle = 51;
inline constexpr int kRampMaxStepdown = 52;
inline constexpr int kRampHeight = 53;
inline constexpr int kRampHelixMaxDiameter = 55;
inline constexpr int kRetractType = 60;
inline constexpr int kFeedHeight = 61;
inline constexpr int kRetractHeight = 62;
inline constexpr int kClearanceHeight = 63;
inline constexpr int kRapidRetract = 64;
inline constexpr int kMaxStaydownDistance = 66;
inline constexpr int kSafeDistance = 70;
inline constexpr int kMachiningAngle = 101;
inline constexpr int kFitArcs = 128;
inline constexpr int kStlTolerance = 130;
inline constexpr int kExtensionDistance = 131;
inline constexpr int kLinearizationType = 136;
inline constexpr int kCuttingMode = 137;
inline constexpr int kRestOffset = 143;
inline constexpr int kOverthickness = 157;
inline constexpr int kArcTolerance = 170;
inline constexpr int kKeepToolDown = 180;
inline constexpr int kHoleMinRadius = 200;
inline constexpr int kHoleMaxRadius = 201;
inline constexpr int kDrillBottom = 203;
// When set, the 2D strategies cut between the start and end depths, the higher being the top
// whichever way round they were written, and add the axial stock to the lower. Start 0, end -10
// and stock 0.5 give a top of 0 and a bottom of -9.5.
inline constexpr int kDepthLimits = 204;
inline constexpr int kDrillTop = 211;
inline constexpr int kDrillBottomType = 212;
inline constexpr int kDrillTopType = 214;
inline constexpr int kAddTipToDepth = 215;

// Point numbers whose points accumulate.
inline constexpr int kEntryPoints = 0;
// The point numbers 0, 1 and 6 are also the numbers of the tool type, cutter radius and milling
// type. They do not collide because accumulating points are kept in a map of their own.
inline constexpr int kPredrillPoints = 1;
inline constexpr int kCentrePoints = 6;
}  // namespace param

enum class ParameterKind { kInt, kDouble, kPoint };

// Only the member that `kind` names carries the written value; the setters leave the others at
// their defaults, so read `kind` first.
struct ParameterValue {
    ParameterKind kind = ParameterKind::kInt;
    int integer = 0;
    double real = 0;
    Vector3D point;
};

class ParameterStore {
public:
    // Both setPoint and point ask this to pick the container, so they cannot disagree. A new
    // accumulating number has to be added here as well as to `param`, or each point written to it
    // replaces the one before.
    static bool accumulates(int number) {
        return number == param::kEntryPoints || number == param::kPredrillPoints ||
               number == param::kCentrePoints;
    }

    void setInt(int number, int value);
    void setDouble(int number, double value);
    // Appends for the accumulating numbers, else replaces.
    void setPoint(int number, const Vector3D& point);
    // Replaces the whole list and keeps the order given, without sorting or removing duplicates.
    void setZLevels(std::vector<double> levels) { zLevels_ = std::move(levels); }

    // Looks at single values only: after setPoint(0, ...) alone, has(0) is still false and
    // points(0) has to be asked instead.
    bool has(int number) const { return values_.count(number) != 0; }
    // A number written as an integer or a real, read as the other kind where asked.
    std::optional<double> real(int number) const;
    std::optional<int> integer(int number) const;
    // The fallback also stands in for a number that holds a point, so getting it back does not
    // prove the number was unwritten.
    double real(int number, double fallback) const { return real(number).value_or(fallback); }
    int integer(int number, int fallback) const { return integer(number).value_or(fallback); }
    // Goes through the truncating integer read, so a real 0.5 counts as false and a real 1.0 as
    // true.
    bool flag(int number) const { return integer(number, 0) != 0; }
    std::optional<Vector3D> point(int number) const;
    // Every point written to an accumulating number, in order.
    const std::vector<Vector3D>& points(int number) const;

    const std::map<int, ParameterValue>& values() const { return values_; }
    const std::map<int, std::vector<Vector3D>>& pointLists() const { return pointLists_; }
    const std::vector<double>& zLevels() const { return zLevels_; }

private:
    std::map<int, ParameterValue> values_;
    // Filled by setPoint for accumulating numbers only; a number gets its entry with its first
    // point, so no list in here is empty.
    std::map<int, std::vector<Vector3D>> pointLists_;
    std::vector<double> zLevels_;
};

}  // namespace xqk
