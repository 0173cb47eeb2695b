#pragma once
// Canned cycles (drilling, boring, tapping, thread and bore milling, circular
// pockets, thread turning) expanded into plain moves on an NCStream. A producer
// that meets a cycle sets the members below and calls one expansion per hole;
// the tracked position carries from one expansion to the next.
//
// Every expansion answers true when every stream call succeeded. The first false
// from the stream ends it at once (moves sent stay sent, an opened group stays
// open, `position` is the end of the last accepted move). Invalid input ends it
// with false after onError with one of the NCCycleError codes, before anything
// is sent. Without a stream the first call throws NullPointerException.
//
// Heights are coordinates along the tool axis (heightOf); the bottom of a hole
// is stock - depth.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"

class NCStream;

// Kinds of cycle, named by URIs under "<namespace>/namespace/nc/cycle/".
namespace NCCycleKind {
enum : int32_t {
    NONE = 0,
    DRILLING = 1,
    COUNTER_BORING = 2,
    CHIP_BREAKING = 3,
    DEEP_DRILLING = 4,
    TAPPING = 5,
    LEFT_TAPPING = 6,
    RIGHT_TAPPING = 7,
    TAPPING_WITH_CHIP_BREAKING = 8,
    LEFT_TAPPING_WITH_CHIP_BREAKING = 9,
    RIGHT_TAPPING_WITH_CHIP_BREAKING = 10,
    REAMING = 11,
    BORING = 12,
    STOP_BORING = 13,
    FINE_BORING = 14,
    BACK_BORING = 15,
    CIRCULAR_POCKET_MILLING = 16,
    RECTANGULAR_POCKET_MILLING = 17,
    SLOT_MILLING = 18,
    CIRCULAR_SLOT_MILLING = 19,
    BORE_MILLING = 20,
    THREAD_MILLING = 21,
    LEFT_THREAD_MILLING = 22,
    PROBE = 23,
    THREAD_TURNING = 24,
    STOCK_TRANSFER = 25,
};
inline constexpr int32_t LAST = STOCK_TRANSFER;
}  // namespace NCCycleKind

// Option bits of the drilling, boring and tapping expansions.
namespace NCCycleFlags {
inline constexpr uint32_t FEED_RETRACT = 1;      // retract from the bottom at the feed
inline constexpr uint32_t STOP_SPINDLE = 2;      // stop at the bottom, restart before leaving
inline constexpr uint32_t ORIENT_AND_SHIFT = 4;  // orient the spindle and shift off the wall
inline constexpr uint32_t TAPPING = 8;           // tapping codes around the cut; retract at feed
inline constexpr uint32_t LEFT_HAND = 16;        // counter-clockwise in, clockwise at the bottom
inline constexpr uint32_t RIGHT_HAND = 32;       // clockwise in, counter-clockwise at the bottom
}  // namespace NCCycleFlags

// Machine-function codes the expansions send through NCStream::reserved4.
namespace NCMachineCode {
inline constexpr uint32_t SPINDLE_CLOCKWISE = 4;
inline constexpr uint32_t SPINDLE_COUNTER_CLOCKWISE = 5;
inline constexpr uint32_t SPINDLE_RESTART = 6;
inline constexpr uint32_t SPINDLE_STOP = 7;
inline constexpr uint32_t SPINDLE_ORIENT = 8;
inline constexpr uint32_t TAPPING_BEGIN = 12;
inline constexpr uint32_t TAPPING_END = 13;
}  // namespace NCMachineCode

// Where the milling cycles take their compensation from.
namespace NCCompensation {
enum : int32_t { COMPUTER = 0, CONTROL = 1, WEAR = 2, INVERSE_WEAR = 3 };
}

// Codes passed to NCCycle::onError just before an expansion gives up.
namespace NCCycleError {
inline constexpr int UNKNOWN_KIND = 0;
inline constexpr int TURNING_MODE = 1;
inline constexpr int PITCH = 2;
inline constexpr int STEPOVER = 3;
inline constexpr int INCREMENTAL_DEPTH = 4;
inline constexpr int DIAMETER = 5;
inline constexpr int TOO_MANY_TURNS = 7;
inline constexpr int NO_ROOM = 8;
// More pecks, pocket levels or pocket rings than NCCycle::MAXIMUM_STEPS.
inline constexpr int TOO_MANY_STEPS = 9;
}  // namespace NCCycleError

// One hole of the generic expansion.
struct NCCyclePoint {
    Vector3D position;
    Vector3D direction;  // the tool axis here, when hasDirection
    bool hasDirection = false;
    uint32_t options = 0;  // NCCycle::RETURN_TO_START_HEIGHT
};

// One named value of the generic expansion.
struct NCCycleParameter {
    static constexpr int32_t INTEGER = 1;
    static constexpr int32_t REAL = 2;
    static constexpr int32_t TEXT = 3;

    std::string name;
    int32_t kind = INTEGER;
    int32_t integerValue = 0;
    double realValue = 0;
    std::string textValue;
};

// Samples a curve for the NURBS placeholder.
class NCCycleCurve {
public:
    virtual Vector3D pointAt(double t) const = 0;

protected:
    ~NCCycleCurve() = default;
};

class NCCycle {
public:
    // The namespace every cycle URI begins with.
    static constexpr const char* NAMESPACE_BASE = "http://www.varno.example";
    // Options word: the final retract goes back to the height the tool had when
    // the expansion began (not with useDirection).
    static constexpr uint32_t RETURN_TO_START_HEIGHT = 0x10000000;
    // Bit 0 of the milling options: repeat the last pass or circle.
    static constexpr uint32_t REPEAT_PASS = 1;
    // The most pecks, pocket levels or pocket rings one expansion makes.
    static constexpr double MAXIMUM_STEPS = 100000;

    NCStream* stream = nullptr;    // receives every move; not owned
    int32_t unit = 1;              // 0 inches, 1 millimetres
    NCTool tool;                   // the milling cycles take its diameter
    int32_t axis = 2;              // principal tool axis: 0 X, 1 Y, 2 Z
    bool useDirection = false;     // the tool axis is `direction`
    Vector3D direction;            // unit tool axis while useDirection
    double shiftAngle = 0;         // radians; shift of fine and back boring
    Vector3D position;             // the tracked tool position
    bool turning = false;          // cycles in the XY plane with X as the axis
    bool emitGroups = false;       // wrap each drilling expansion in a group
    bool nativeHelix = false;      // helix as one NCStream::circular
    uint32_t maximumTurns = 1000;  // most helix turns of thread and bore milling
    bool forceComputerCompensation = false;

    NCCycle() = default;
    explicit NCCycle(NCStream* stream) : stream(stream) {}
    NCCycle(const NCCycle&) = default;
    NCCycle& operator=(const NCCycle&) = default;
    virtual ~NCCycle() = default;

    // Called with an NCCycleError code just before an expansion gives up; the
    // base ignores it.
    virtual void onError(int code);

    bool isTurning() const { return turning; }
    int32_t getAxis() const { return axis; }
    Vector3D getAxisVector() const;
    const Vector3D& getPosition() const { return position; }
    void setPosition(const Vector3D& point) { position = point; }
    // 0.125 in millimetres, 0.005 in inches: the re-approach clearance of pecking
    // and the default chip-break distance.
    double getPeckClearance() const;
    double getDefaultChipBreakDistance() const { return getPeckClearance(); }
    double heightOf(const Vector3D& point) const;
    Vector3D withHeight(const Vector3D& point, double height) const;

    // The full URI of a kind; empty for NONE and values outside the table.
    static std::string uriOf(int32_t kind);
    // The kind a URI names; NONE for anything else. Both spellings of the
    // circular pocket are read (the written one transposes two letters).
    static int32_t kindFromUri(std::string_view uri);

    // Generic expansion by URI: an unknown URI is passed on as a group holding
    // the parameters.
    bool expand(std::string_view uri, std::span<const NCCyclePoint> points,
                std::span<const NCCycleParameter> parameters);
    bool expandKind(int32_t kind, std::span<const NCCyclePoint> points,
                    std::span<const NCCycleParameter> parameters);
    // Sends one parameter by its kind; false for an unknown kind.
    bool emitParameter(const NCCycleParameter& parameter);

    // Drilling, boring and tapping at hole position P (its height is unused).
    bool drilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                  double feed, uint32_t options);
    bool counterBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                       double feed, double dwell, uint32_t options);
    bool reaming(const Vector3D& p, double clearance, double retract, double stock, double depth, double feed,
                 double dwell, uint32_t options);
    bool boring(const Vector3D& p, double clearance, double retract, double stock, double depth, double feed,
                double retractFeed, double dwell, uint32_t options);
    bool stopBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                    double feed, double dwell, uint32_t options);
    bool fineBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                    double feed, double dwell, double shift, uint32_t options);
    bool leftTapping(const Vector3D& p, double clearance, double retract, double stock, double depth,
                     double feed, uint32_t options);
    bool rightTapping(const Vector3D& p, double clearance, double retract, double stock, double depth,
                      double feed, uint32_t options);
    bool chipBreaking(const Vector3D& p, double clearance, double retract, double stock, double depth,
                      double feed, double incrementalDepth, double reduction, double minimumIncrementalDepth,
                      double accumulatedDepth, double chipBreakDistance, double dwell, double topDwell,
                      uint32_t options);
    bool deepDrilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                      double feed, double incrementalDepth, double reduction, double minimumIncrementalDepth,
                      double dwell, uint32_t options);
    bool leftTappingWithChipBreaking(const Vector3D& p, double clearance, double retract, double stock,
                                     double depth, double feed, double incrementalDepth, double reduction,
                                     double minimumIncrementalDepth, double accumulatedDepth,
                                     double chipBreakDistance, uint32_t options);
    bool rightTappingWithChipBreaking(const Vector3D& p, double clearance, double retract, double stock,
                                      double depth, double feed, double incrementalDepth, double reduction,
                                      double minimumIncrementalDepth, double accumulatedDepth,
                                      double chipBreakDistance, uint32_t options);
    bool backBoring(const Vector3D& p, double clearance, double retract, double stock, double depth,
                    double feed, double backBoreDistance, double dwell, double shift, uint32_t options);

    // The two cores behind the expansions above; `group` may be null.
    bool expandSimple(const char* group, const Vector3D& p, double clearance, double retract, double stock,
                      double depth, double feed, double dwell, double shift, uint32_t flags,
                      uint32_t options);
    bool expandPecking(const char* group, const Vector3D& p, double clearance, double retract, double stock,
                       double depth, double feed, double incrementalDepth, double reduction,
                       double minimumIncrementalDepth, double accumulatedDepth, double chipBreakDistance,
                       double dwell, double topDwell, uint32_t flags, uint32_t options);

    // Milling. direction: 0 climb, 1 conventional; compensation: NCCompensation.
    bool threadMilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                       uint32_t numberOfSteps, double stepover, double diameter, double pitch, double feed,
                       double dwell, int direction, int compensation, bool lastPoint, uint32_t options,
                       bool rightHand);
    bool threadMillingPass(const Vector3D& p, double clearance, double retract, double stock, double depth,
                           double diameter, double pitch, double feed, double dwell, int direction,
                           int compensation, bool lastPoint, uint32_t options, bool rightHand);
    bool boreMilling(const Vector3D& p, double clearance, double retract, double stock, double depth,
                     uint32_t numberOfSteps, double stepover, double diameter, double pitch, double feed,
                     int direction, int compensation, bool lastPoint, uint32_t options);
    bool boreMillingPass(const Vector3D& p, double clearance, double retract, double stock, double depth,
                         double diameter, double pitch, double feed, int direction, int compensation,
                         bool lastPoint, uint32_t options);
    bool circularPocketMilling(const Vector3D& p, double clearance, double retract, double stock,
                               double depth, double incrementalDepth, double stepover, double diameter,
                               double feed, double plungeFeed, int direction, uint32_t options);
    // One level of the pocket spiral about `center`, from the position.
    bool pocketLevel(const Vector3D& center, double stepover, double diameter, double feed, int direction,
                     uint32_t options);
    bool threadTurning(const Vector3D& p, double xClearance, double incrementalX, double incrementalZ,
                       double feed);
    // Stand-in moves for a NURBS: one linear move per unit parameter step.
    bool nurbs(const NCCycleCurve& curve, double t0, double t1, double feed, uint32_t flags);

    // Move primitives keeping the tracked position.
    bool rapidTo(const Vector3D& q);
    bool feedTo(const Vector3D& q, double feed, uint32_t flags);
    // The positioning at the start of a cycle; leaves the position unchanged.
    bool positionAt(const Vector3D& p, double height);
    bool arcCCWTo(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
                  uint32_t flags);
    bool arcCWTo(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
                 uint32_t flags);
    bool circleCCWAt(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
                     uint32_t flags);
    // A helix or plane arc from the position to `end`, counter-clockwise about
    // `normal` for a positive sweep, cut into segments of at most 270 degrees
    // beyond 355 degrees.
    bool helix(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double sweep, double feed,
               uint32_t flags);
    // helix with the counter-clockwise sweep from the position to `end`.
    bool arcTo(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
               uint32_t flags);

private:
    NCStream& out() const;
    bool code(uint32_t machineCode);
    bool dwellFor(double time);
    // A move sent without the equality test; the position follows on success.
    bool linearDirect(const Vector3D& q, double feed, uint32_t flags);
    bool rapidDirect(const Vector3D& q);
    bool beginGroupIf(const char* group);
    bool endGroupIf(const char* group);
    // The start height to return to, or `clearance`.
    double finalHeight(uint32_t options, double clearance, double startHeight) const;
    // P moved by -shift along the shift angle in the two coordinates beside the axis.
    Vector3D shifted(const Vector3D& p, double shift) const;
    // Checks a thread or bore milling pass and gives its compensation bits and
    // the tool diameter it subtracts; false (with an error code where one
    // applies) when the pass cannot run.
    bool setUpMillingPass(double pitch, int compensation, int direction, uint32_t& bits, double& toolDiameter,
                          bool& computer);
    Vector3D millingNormal(int direction) const;
    // Positions at the approach point A: clearance, retract, then a feed to stock.
    bool approach(const Vector3D& a, double clearance, double retract, double stock, double feed);
    bool leaveHole(const Vector3D& center, uint32_t options, double clearance, double startHeight,
                   bool lastPoint);
};
