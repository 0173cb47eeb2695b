/*
 * Pushes the kernel's computed segments through a regeneration's stream operations, between one
 * begin and one end. Each segment's movement kind is translated through a fixed table, then its
 * geometry kind selects a move, an arc or a five-axis move. In a drilling operation the straight
 * moves of the drilling kind are counted in fours, and the count decides which of them become
 * moves and which only switch the cycle. The announcement step is shared with other replays and
 * supplies the status that the loop updates.
 */
#include "qor/regeneration/output/ToolpathReplay.h"

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "geometry/Vector3D.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCParameterNames.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message GENERATING_NCI("Generating NCI");
constexpr Message GENERATING_NCI_STATUS("Generating NCI.");

// The kernel's kind of the moves of a drilling cycle, four to a hole, in a
// drilling operation. Every other strategy's lead-outs come in the same kind:
// there they are moves like any other.
constexpr int32_t DRILLING_KIND = 13;
// Geometry kinds of a segment.
constexpr int32_t ARC = 2;
constexpr int32_t FIVE_AXIS_RAPID = 3;
constexpr int32_t FIVE_AXIS_FEED = 4;
// Arc planes and the direction that turns counter-clockwise about the plane's axis.
constexpr int32_t PLANE_XY = 0;
constexpr int32_t PLANE_XZ = 2;
constexpr int32_t COUNTER_CLOCKWISE = 3;

// An absent parameter counts as zero, so the drilling cycle is written with its full set of
// values.
double parameterOrZero(const Parameters& parameters, ParameterID id) {
    return parameters.contains(id) ? parameters.get<double>(id) : 0.0;
}

// The sign of the normal carries the turning direction: in the XZ plane direction 3 gives (0, 1,
// 0), any other direction (0, -1, 0). A plane that is neither XY nor XZ gets a normal along X.
Vector3D arcNormal(const KernelUtility::ToolpathSegment& segment) {
    const double sense = segment.direction == COUNTER_CLOCKWISE ? 1.0 : -1.0;
    if (segment.plane == PLANE_XY) {
        return Vector3D(0, 0, sense);
    }
    if (segment.plane == PLANE_XZ) {
        return Vector3D(0, sense, 0);
    }
    return Vector3D(sense, 0, 0);
}

}  // namespace

int KernelSegmentReplay::toMovementType(int32_t kind) {
    static constexpr int kTypes[] = {
        MovementType::CUTTING,      MovementType::CUTTING,     MovementType::UNNAMED_CUTTING,
        MovementType::RAPID,        MovementType::LEAD_IN,     MovementType::TRANSITION,
        MovementType::PROFILE_RAMP, MovementType::ZIGZAG_RAMP, MovementType::RAMP,
        MovementType::DIRECT,       MovementType::HELIX_RAMP,  MovementType::PREDRILL,
        MovementType::EXTENDED,     MovementType::LEAD_OUT,
    };
    // The table has 14 entries, so this bound must change together with it. A kind outside 0 to 13
    // counts as cutting.
    if (kind < 0 || kind > 13) {
        return MovementType::CUTTING;
    }
    return kTypes[kind];
}

KernelStatus ToolpathReplay::announce(Regenerate& regeneration) {
    regeneration.addInformationMessage(getMessageText(GENERATING_NCI), 0);
    // This is a local copy, so changes reach the regeneration only through setStatus. Fields not
    // set here keep their current values.
    KernelStatus status = regeneration.getStatus();
    status.progress = 0;
    status.lines[0] = getMessageText(GENERATING_NCI_STATUS);
    status.lines[1] = status.lines[0];
    regeneration.setStatus(status);
    return status;
}

void KernelSegmentReplay::replay(Regenerate& regeneration) {
    namespace name = NCParameterName;
    KernelStatus status = announce(regeneration);

    regeneration.begin();
    const Parameters& parameters = regeneration.parameters;
    const size_t count = segments_.size();
    int previousType = -1;
    int32_t drillingStep = 0;
    bool firstHole = true;
    // The presence test comes first, so a parameter set without a strategy counts as not drilling.
    const bool drilling = parameters.contains(ParameterID::STRATEGY) &&
                          parameters.get<int>(ParameterID::STRATEGY) == Strategy::DRILLING;
    for (size_t i = 0; i < count; ++i) {
        const KernelUtility::ToolpathSegment& segment = segments_[i];
        status.progress = static_cast<double>(i) / static_cast<double>(count);
        regeneration.setStatus(status);

        const int type = toMovementType(segment.moveKind);
        const Vector3D point(segment.x, segment.y, segment.z);
        // One triple with two meanings: the centre of an arc, or the tool direction of a five-axis
        // move.
        const Vector3D vector(segment.cx, segment.cy, segment.cz);
        if (i == 0 && type != MovementType::RAPID) {
            regeneration.setIntegerParameter(name::MOVEMENT_TYPE, MovementType::RAPID);
            regeneration.move(point, MovementType::RAPID);
        }
        // The first segment writes its type even after the rapid above. A toolpath starting with
        // kind 0 therefore gives RAPID, a rapid to the point, CUTTING, and then a cutting move to
        // the same point.
        if (i == 0 || type != previousType) {
            regeneration.setIntegerParameter(name::MOVEMENT_TYPE, type);
        }
        previousType = type;

        if (segment.type == 0 || segment.type == 1) {
            // Other moves in a drilling operation pass straight through and do not advance the
            // step count.
            if (!drilling || segment.moveKind != DRILLING_KIND) {
                regeneration.move(point, type);
                continue;
            }
            switch (++drillingStep) {
                case 1:
                    // Only the first hole is approached with a move of its own; for later holes
                    // step 1 emits nothing. Two holes of four segments thus give three moves:
                    // steps 1 and 2 of the first hole and step 2 of the second.
                    if (firstHole) {
                        regeneration.setFloatParameter(name::FIRST_HOLE_Z, segment.z);
                        regeneration.move(point, type);
                        firstHole = false;
                    }
                    break;
                case 2:
                    // The cycle's values and its switch go out ahead of the move, so they are
                    // already set when the stream receives the hole's point.
                    regeneration.setFloatParameter(name::DWELL,
                                                   parameterOrZero(parameters, ParameterID::DWELL));
                    regeneration.setFloatParameter(name::SHIFT,
                                                   parameterOrZero(parameters, ParameterID::SHIFT));
                    regeneration.setFloatParameter(name::FIRST_PECK,
                                                   parameterOrZero(parameters, ParameterID::FIRST_PECK));
                    regeneration.setFloatParameter(name::SUBSEQUENT_PECK,
                                                   parameterOrZero(parameters, ParameterID::SUBSEQUENT_PECK));
                    regeneration.setFloatParameter(name::PECK_CLEARANCE,
                                                   parameterOrZero(parameters, ParameterID::PECK_CLEARANCE));
                    regeneration.setFloatParameter(name::RETRACT_AMOUNT,
                                                   parameterOrZero(parameters, ParameterID::RETRACT_AMOUNT));
                    regeneration.setIntegerParameter(name::DRILLING_CYCLE,
                                                     parameters.contains(ParameterID::DRILLING_CYCLE)
                                                         ? parameters.get<int>(ParameterID::DRILLING_CYCLE)
                                                         : 0);
                    regeneration.setIntegerParameter(name::ENABLE_DRILLING_CYCLE, 1);
                    regeneration.move(point, type);
                    break;
                case 4:
                    // Step 4 emits no move. Resetting the count makes the next drilling segment
                    // step 1 of a new hole, so the scheme relies on complete groups of four.
                    regeneration.setIntegerParameter(name::ENABLE_DRILLING_CYCLE, 0);
                    drillingStep = 0;
                    break;
                default:
                    break;
            }
        } else if (segment.type == ARC) {
            regeneration.arc(vector, point, arcNormal(segment), type);
        } else if (segment.type == FIVE_AXIS_RAPID || segment.type == FIVE_AXIS_FEED) {
            regeneration.move5D(point, vector, type);
        }
    }
    regeneration.end();
}
