/*
 * Expands a machining cycle, given by URI, points and named parameters, into plain moves on the
 * next stream. The URI becomes a kind, the parameters are read into one set of values with
 * defaults, the heights are put in order, and each point is then handed to the expansion for that
 * kind. The axis state set up by expandKind decides how the height helpers measure, so it must be
 * in place before they run. A refused call on the stream ends the expansion with false, and what
 * was already sent stays sent.
 */
#include "nc/NCCycle.h"

#include <algorithm>

#include "geometry/Math.h"
#include "nc/NCStream.h"
#include "nc/StreamTarget.h"

namespace {

constexpr const char* CYCLE_PATH = "/namespace/nc/cycle";

// Path names by kind, as written; index 0 is NONE.
constexpr const char* KIND_NAMES[NCCycleKind::LAST + 1] = {
    "",
    "drilling",
    "counter-boring",
    "chip-breaking",
    "deep-drilling",
    "tapping",
    "left-tapping",
    "right-tapping",
    "tapping-with-chip-breaking",
    "left-tapping-with-chip-breaking",
    "right-tapping-with-chip-breaking",
    "reaming",
    "boring",
    "stop-boring",
    "fine-boring",
    "back-boring",
    // Stored documents hold this spelling; kindFromUri reads both.
    "ciruclar-pocket-milling",
    "rectangular-pocket-milling",
    "slot-milling",
    "circular-slot-milling",
    "bore-milling",
    "thread-milling",
    "left-thread-milling",
    "probe",
    "thread-turning",
    "stock-transfer",
};

// Names read besides the written ones.
struct Alias {
    // Aliases work for reading only: uriOf writes from KIND_NAMES, so a cycle read under an alias
    // is written back under the other spelling.
    const char* name;
    int32_t kind;
};
constexpr Alias ALIASES[] = {
    {"circular-pocket-milling", NCCycleKind::CIRCULAR_POCKET_MILLING},
    {"right-thread-milling", NCCycleKind::THREAD_MILLING},
};

}  // namespace

// Ignores the error code; expandKind reports a kind outside the range here and then answers false.
void NCCycle::onError(int) {}

// Answers the current point's direction when directions are in use, otherwise the unit vector
// along the coordinate that `axis` selects.
Vector3D NCCycle::getAxisVector() const {
    if (useDirection)
        return direction;
    Vector3D v;
    v[axis] = 1;
    return v;
}

double NCCycle::getPeckClearance() const { return unit == 1 ? 0.125 : 0.005; }

// The height is the signed distance along the direction, which holds only for a unit vector, or
// simply the coordinate on `axis`.
double NCCycle::heightOf(const Vector3D& point) const {
    return useDirection ? direction.dot(point) : point[axis];
}

Vector3D NCCycle::withHeight(const Vector3D& point, double height) const {
    // Moves the point along the direction by the missing height and keeps its sideways place. With
    // direction (0, 0, 1), point (3, 4, 2) and height 10 it adds 8 along z and gives (3, 4, 10). A
    // direction that is not of unit length would miss the height.
    if (useDirection)
        return point + direction * (height - heightOf(point));
    Vector3D q = point;
    q[axis] = height;
    return q;
}

std::string NCCycle::uriOf(int32_t kind) {
    if (kind <= NCCycleKind::NONE || kind > NCCycleKind::LAST)
        return std::string();
    // The kind indexes the name table directly, so the table must keep the order of the
    // NCCycleKind values.
    return std::string(NAMESPACE_BASE) + CYCLE_PATH + "/" + KIND_NAMES[kind];
}

int32_t NCCycle::kindFromUri(std::string_view uri) {
    std::string prefix = std::string(NAMESPACE_BASE) + CYCLE_PATH + "/";
    // The length is checked first, so a short URI is turned away before the prefix is compared.
    if (uri.size() < prefix.size() || uri.substr(0, prefix.size()) != prefix)
        return NCCycleKind::NONE;
    std::string_view name = uri.substr(prefix.size());
    // Starts at 1 because slot 0 belongs to NONE and is not a readable name.
    for (int32_t kind = 1; kind <= NCCycleKind::LAST; ++kind) {
        if (name == KIND_NAMES[kind])
            return kind;
    }
    for (const Alias& alias : ALIASES) {
        if (name == alias.name)
            return alias.kind;
    }
    return NCCycleKind::NONE;
}

NCStream& NCCycle::out() const { return requireNextStream(stream); }

bool NCCycle::code(uint32_t machineCode) { return out().reserved4(machineCode); }

// A time below the epsilon, zero and negative ones included, counts as done and sends nothing.
bool NCCycle::dwellFor(double time) { return time < Math::getEpsilon() || out().dwell(time, 0); }

bool NCCycle::linearDirect(const Vector3D& q, double feed, uint32_t flags) {
    if (!out().linear(q, feed, flags))
        return false;
    // The position follows only an accepted move, so after a refusal it still names the last point
    // the stream took.
    position = q;
    return true;
}

bool NCCycle::rapidDirect(const Vector3D& q) {
    if (!out().rapid(q, 0))
        return false;
    position = q;
    return true;
}

bool NCCycle::beginGroupIf(const char* group) {
    // Answers true without a call when groups are off or no name is given. endGroupIf makes the
    // same test, so both must see the same `emitGroups` and the same kind of group pointer to stay
    // balanced.
    return !(emitGroups && group != nullptr) || out().beginGroup(group);
}

bool NCCycle::endGroupIf(const char* group) { return !(emitGroups && group != nullptr) || out().endGroup(); }

double NCCycle::finalHeight(uint32_t options, double clearance, double startHeight) const {
    // The start height is used only when the option asks for it and the cycle runs along the fixed
    // axis; with point directions the answer is the clearance.
    return (options & RETURN_TO_START_HEIGHT) != 0 && !useDirection ? startHeight : clearance;
}

bool NCCycle::rapidTo(const Vector3D& q) { return q == position || rapidDirect(q); }

bool NCCycle::feedTo(const Vector3D& q, double feed, uint32_t flags) {
    // A move to the current position is dropped only when it has no flags, since flags would
    // otherwise never reach the stream.
    return (q == position && flags == 0) || linearDirect(q, feed, flags);
}

// Splits the approach so that sideways travel happens at the higher of the current and the wanted
// height. It writes to the stream directly and leaves `position` as it was, so the tests below
// compare against the height before the first rapid.
bool NCCycle::positionAt(const Vector3D& p, double h) {
    NCStream& s = out();
    // With point directions one five-axis rapid goes straight to p, and h is not used.
    if (useDirection)
        return s.rapid5D(p, getAxisVector(), 0);
    if (turning) {
        // In turning, x plays the part of the height and y is the sideways coordinate.
        double x = position.x;
        if (x > h && !s.rapid(Vector3D(x, p.y, 0), 0))
            return false;
        if (h > x && !s.rapid(Vector3D(h, position.y, 0), 0))
            return false;
        return s.rapid(Vector3D(h, p.y, 0), 0);
    }
    // From height 5 to 2 the tool crosses to p at 5 and then drops to 2; from 1 to 10 it first
    // rises in place to 10 and then crosses. Equal heights need just the last rapid.
    double g = heightOf(position);
    if (g > h && !s.rapid(withHeight(p, g), 0))
        return false;
    if (h > g && !s.rapid(withHeight(position, h), 0))
        return false;
    return s.rapid(withHeight(p, h), 0);
}

bool NCCycle::arcCCWTo(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
                       uint32_t flags) {
    if (!out().arcCCW(center, end, normal, feed, flags))
        return false;
    position = end;
    return true;
}

bool NCCycle::arcCWTo(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
                      uint32_t flags) {
    if (!out().arcCW(center, end, normal, feed, flags))
        return false;
    position = end;
    return true;
}

bool NCCycle::circleCCWAt(const Vector3D& center, const Vector3D& end, const Vector3D& normal, double feed,
                          uint32_t flags) {
    if (!out().circleCCW(center, end, normal, feed, flags))
        return false;
    position = end;
    return true;
}

bool NCCycle::emitParameter(const NCCycleParameter& parameter) {
    const char* name = parameter.name.c_str();
    switch (parameter.kind) {
        case NCCycleParameter::INTEGER:
            return out().setIntegerParameter(name, parameter.integerValue);
        case NCCycleParameter::REAL:
            return out().setFloatParameter(name, parameter.realValue);
        case NCCycleParameter::TEXT:
            return out().setStringParameter(name, parameter.textValue.c_str());
        default:
            // A parameter of another kind cannot be sent, and the false makes expand give up.
            return false;
    }
}

bool NCCycle::expand(std::string_view uri, std::span<const NCCyclePoint> points,
                     std::span<const NCCycleParameter> parameters) {
    int32_t kind = kindFromUri(uri);
    if (kind == NCCycleKind::NONE) {
        // The view need not end in a null character, so it is copied before c_str is taken.
        std::string group(uri);
        if (!out().beginGroup(group.c_str()))
            return false;
        // An unrecognised cycle has its parameters passed on inside a group named by its URI.
        // expandKind still runs afterwards with NONE: it answers true without points, and false
        // once there are some.
        for (const NCCycleParameter& parameter : parameters) {
            if (!emitParameter(parameter))
                return false;
        }
        if (!out().endGroup())
            return false;
    }
    return expandKind(kind, points, parameters);
}

namespace {

// The values of the generic expansion, with their defaults.
struct CycleValues {
    double clearance = 0;
    // The two flags tell a height given as 0 from one that was not given, because a missing height
    // falls back to another one in expandKind.
    bool hasRetract = false;
    double retract = 0;
    bool hasStock = false;
    double stock = 0;
    double depth = 0;
    double feedrate = 0;
    double plungeFeedrate = 0;
    double dwell = 0;
    double dwellTop = 0;
    double incrementalDepth = 0;
    double incrementalDepthReduction = 0;
    double minimumIncrementalDepth = 0;
    double accumulatedDepth = 0;
    double chipBreakDistance = 0;
    double shift = 0;
    double diameter = 0;
    double pitch = 0;
    bool rightHand = true;
    int direction = 0;
    double backBoreDistance = 0;
    int32_t numberOfSteps = 1;
    double stepover = 0;
    bool repeatPass = false;
    int compensation = NCCompensation::COMPUTER;
    double incrementalX = 0;
    double incrementalZ = 0;
};

struct RealField {
    const char* name;
    double CycleValues::*field;
};
// Maps each name to the member it fills, so a further plain real value needs a member and a row
// here. The retract and stock heights are read separately because they also set a flag.
constexpr RealField REAL_FIELDS[] = {
    {"clearance", &CycleValues::clearance},
    {"depth", &CycleValues::depth},
    {"feedrate", &CycleValues::feedrate},
    {"plungeFeedrate", &CycleValues::plungeFeedrate},
    {"dwell", &CycleValues::dwell},
    {"dwellTop", &CycleValues::dwellTop},
    {"incrementalDepth", &CycleValues::incrementalDepth},
    {"incrementalDepthReduction", &CycleValues::incrementalDepthReduction},
    {"minimumIncrementalDepth", &CycleValues::minimumIncrementalDepth},
    {"accumulatedDepth", &CycleValues::accumulatedDepth},
    {"chipBreakDistance", &CycleValues::chipBreakDistance},
    {"shift", &CycleValues::shift},
    {"diameter", &CycleValues::diameter},
    {"pitch", &CycleValues::pitch},
    {"backBoreDistance", &CycleValues::backBoreDistance},
    {"stepover", &CycleValues::stepover},
    {"incrementalX", &CycleValues::incrementalX},
    {"incrementalZ", &CycleValues::incrementalZ},
};

// Reads one parameter into the values; false for a recognised name of the
// wrong kind or an unusable value. Unknown names are ignored.
bool readParameter(const NCCycleParameter& p, CycleValues& v) {
    const std::string& name = p.name;
    auto isReal = p.kind == NCCycleParameter::REAL;
    for (const RealField& field : REAL_FIELDS) {
        if (name == field.name) {
            if (!isReal)
                return false;
            // A name that occurs twice keeps its last value.
            v.*field.field = p.realValue;
            return true;
        }
    }
    if (name == "retract" || name == "stock") {
        if (!isReal)
            return false;
        bool isRetract = name == "retract";
        (isRetract ? v.hasRetract : v.hasStock) = true;
        (isRetract ? v.retract : v.stock) = p.realValue;
        return true;
    }
    // For these names just the kind is checked; the value is not stored.
    if (name == "retractFeedrate" || name == "shiftOrientation")
        return isReal;
    if (name == "dwellBeforeRetract")
        return p.kind == NCCycleParameter::INTEGER;
    if (name == "numberOfSteps" || name == "repeatPass") {
        if (p.kind != NCCycleParameter::INTEGER)
            return false;
        if (name == "repeatPass") {
            v.repeatPass = p.integerValue != 0;
            return true;
        }
        v.numberOfSteps = p.integerValue;
        // Refusing negatives here protects the later cast to an unsigned count, where -1 would
        // become 4294967295 steps.
        return p.integerValue >= 0;
    }
    if (name == "threading" || name == "direction" || name == "compensation") {
        if (p.kind != NCCycleParameter::TEXT)
            return false;
        const std::string& text = p.textValue;
        if (name == "threading") {
            // Every text but "left" means right-handed, whereas an unknown direction or
            // compensation refuses the cycle.
            v.rightHand = text != "left";
            return true;
        }
        if (name == "direction") {
            if (text != "climb" && text != "conventional")
                return false;
            v.direction = text == "climb" ? 0 : 1;
            return true;
        }
        // The index of the matching text is stored as the compensation, so the order of this list
        // carries meaning.
        static constexpr const char* MODES[] = {"computer", "control", "wear", "inverseWear"};
        for (int mode = 0; mode < 4; ++mode) {
            if (text == MODES[mode]) {
                v.compensation = mode;
                return true;
            }
        }
        return false;
    }
    return true;
}

// Gives the cycle's URI with "/expanded" appended, which for drilling ends in
// "cycle/drilling/expanded".
std::string expandedGroup(int32_t kind) { return NCCycle::uriOf(kind) + "/expanded"; }

}  // namespace

bool NCCycle::expandKind(int32_t kind, std::span<const NCCyclePoint> points,
                         std::span<const NCCycleParameter> parameters) {
    // Without points the answer is true before parameters or kind are looked at, so a bad
    // parameter goes unnoticed here.
    if (points.empty())
        return true;
    CycleValues v;
    for (const NCCycleParameter& parameter : parameters) {
        if (!readParameter(parameter, v))
            return false;
    }
    // Missing heights fall back in a chain, stock to retract and retract to clearance, and the
    // maxima then ensure stock <= ret <= clr. Clearance 5 and retract 2 give stock 2, ret 2, clr
    // 5; clearance 2, retract 1 and stock 3 give ret 3 and clr 3.
    double retract = v.hasRetract ? v.retract : v.clearance;
    double stock = v.hasStock ? v.stock : retract;
    double ret = std::max(stock, retract);
    double clr = std::max(ret, v.clearance);

    bool anyDirection = false;
    for (const NCCyclePoint& point : points)
        anyDirection = anyDirection || point.hasDirection;
    // getAxisVector answers `direction` while the flag is set, so it is cleared first; otherwise a
    // direction left from the previous cycle would be read back instead of the fixed axis.
    useDirection = false;
    direction = getAxisVector();
    useDirection = anyDirection;

    // NONE lies inside this range, so it passes without onError and is refused by the switch
    // instead.
    if (kind < NCCycleKind::NONE || kind > NCCycleKind::LAST) {
        onError(NCCycleError::UNKNOWN_KIND);
        return false;
    }
    bool toolLeftHand = tool.type == TOOL_TAP_LEFT_HAND;
    uint32_t repeat = v.repeatPass ? REPEAT_PASS : 0;
    const uint32_t LEFT_TAP = NCCycleFlags::FEED_RETRACT | NCCycleFlags::TAPPING | NCCycleFlags::LEFT_HAND;
    const uint32_t RIGHT_TAP = NCCycleFlags::FEED_RETRACT | NCCycleFlags::TAPPING | NCCycleFlags::RIGHT_HAND;

    for (size_t i = 0; i < points.size(); ++i) {
        const NCCyclePoint& point = points[i];
        if (anyDirection)
            direction = point.direction;
        const Vector3D& p = point.position;
        uint32_t opt = point.options;
        // For milling kinds the repeatPass parameter replaces the point's own REPEAT_PASS bit: a
        // point carrying the bit loses it when the parameter is false. The other kinds get the
        // point's options untouched.
        uint32_t millingOptions = (opt & ~REPEAT_PASS) | repeat;
        bool last = i + 1 == points.size();
        // The group kind is passed separately because some cycles are expanded under another
        // cycle's name. The string is a local so that its characters outlive the call that uses
        // them.
        auto simple = [&](int32_t groupKind, double dwell, double shift, uint32_t flags) {
            std::string group = expandedGroup(groupKind);
            return expandSimple(group.c_str(), p, clr, ret, stock, v.depth, v.feedrate, dwell, shift, flags,
                                opt);
        };
        auto pecking = [&](int32_t groupKind, double accumulated, double chipBreak, double dwell,
                           double topDwell, uint32_t flags) {
            std::string group = expandedGroup(groupKind);
            return expandPecking(group.c_str(), p, clr, ret, stock, v.depth, v.feedrate, v.incrementalDepth,
                                 v.incrementalDepthReduction, v.minimumIncrementalDepth, accumulated,
                                 chipBreak, dwell, topDwell, flags, opt);
        };
        bool ok = false;
        switch (kind) {
            case NCCycleKind::DRILLING:
            case NCCycleKind::PROBE:
                // Probing is expanded as drilling and under its group name; a dwell parameter has
                // no effect on either.
                ok = simple(NCCycleKind::DRILLING, 0, 0, 0);
                break;
            case NCCycleKind::COUNTER_BORING:
                ok = simple(kind, v.dwell, 0, 0);
                break;
            case NCCycleKind::CHIP_BREAKING:
                ok = pecking(kind, v.accumulatedDepth, v.chipBreakDistance, v.dwell, v.dwellTop, 0);
                break;
            case NCCycleKind::DEEP_DRILLING:
                // Fixed values take the place of accumulatedDepth, chipBreakDistance and dwellTop,
                // so those parameters do not influence deep drilling.
                ok = pecking(kind, 0, -1, v.dwell, 0, 0);
                break;
            case NCCycleKind::TAPPING:
                // Plain tapping takes its hand from the tool type, and the group name follows that
                // choice.
                ok = toolLeftHand ? simple(NCCycleKind::LEFT_TAPPING, 0, 0, LEFT_TAP)
                                  : simple(NCCycleKind::RIGHT_TAPPING, 0, 0, RIGHT_TAP);
                break;
            case NCCycleKind::LEFT_TAPPING:
                ok = simple(kind, 0, 0, LEFT_TAP);
                break;
            case NCCycleKind::RIGHT_TAPPING:
                ok = simple(kind, 0, 0, RIGHT_TAP);
                break;
            case NCCycleKind::TAPPING_WITH_CHIP_BREAKING:
            case NCCycleKind::LEFT_TAPPING_WITH_CHIP_BREAKING:
            case NCCycleKind::RIGHT_TAPPING_WITH_CHIP_BREAKING: {
                // The named kinds fix the hand and only the general one asks the tool. Unlike
                // plain tapping, the group keeps the name of the requested kind.
                bool left = kind == NCCycleKind::LEFT_TAPPING_WITH_CHIP_BREAKING ||
                            (kind == NCCycleKind::TAPPING_WITH_CHIP_BREAKING && toolLeftHand);
                ok =
                    pecking(kind, v.accumulatedDepth, v.chipBreakDistance, 0, 0, left ? LEFT_TAP : RIGHT_TAP);
                break;
            }
            case NCCycleKind::REAMING:
                ok = simple(kind, 0, 0, NCCycleFlags::FEED_RETRACT);
                break;
            case NCCycleKind::BORING:
                ok = simple(kind, v.dwell, 0, NCCycleFlags::FEED_RETRACT);
                break;
            case NCCycleKind::STOP_BORING:
                // Shares the drilling group but adds the dwell and the spindle stop.
                ok = simple(NCCycleKind::DRILLING, v.dwell, 0, NCCycleFlags::STOP_SPINDLE);
                break;
            case NCCycleKind::FINE_BORING:
                ok = simple(kind, v.dwell, v.shift,
                            NCCycleFlags::STOP_SPINDLE | NCCycleFlags::ORIENT_AND_SHIFT);
                break;
            case NCCycleKind::BACK_BORING:
                ok = backBoring(p, clr, ret, stock, v.depth, v.feedrate, v.backBoreDistance, v.dwell, v.shift,
                                opt);
                break;
            case NCCycleKind::CIRCULAR_POCKET_MILLING:
                ok = circularPocketMilling(p, clr, ret, stock, v.depth, v.incrementalDepth, v.stepover,
                                           v.diameter, v.feedrate, v.plungeFeedrate, v.direction,
                                           millingOptions);
                break;
            case NCCycleKind::BORE_MILLING:
                // Only bore and thread milling are told which point is the last one.
                ok = boreMilling(p, clr, ret, stock, v.depth, static_cast<uint32_t>(v.numberOfSteps),
                                 v.stepover, v.diameter, v.pitch, v.feedrate, v.direction, v.compensation,
                                 last, millingOptions);
                break;
            case NCCycleKind::THREAD_MILLING:
            case NCCycleKind::LEFT_THREAD_MILLING:
                ok = threadMilling(p, clr, ret, stock, v.depth, static_cast<uint32_t>(v.numberOfSteps),
                                   v.stepover, v.diameter, v.pitch, v.feedrate, v.dwell, v.direction,
                                   v.compensation, last, millingOptions,
                                   kind == NCCycleKind::THREAD_MILLING && v.rightHand);
                break;
            case NCCycleKind::THREAD_TURNING:
                ok = threadTurning(p, clr, v.incrementalX, v.incrementalZ, v.pitch);
                break;
            case NCCycleKind::STOCK_TRANSFER:
                // Leaves at the first point with success and sends no move; the parameters have
                // still been checked.
                return true;
            default:  // none, rectangular pocket, slots
                return false;
        }
        if (!ok)
            return false;
    }
    return true;
}
