/*
 * Turns the binary NCI records of one operation into calls on an NC stream. playNci reads the
 * operation's section, seeds a Player with the tool of the operation's record, then hands it the
 * records in order. The player keeps the current tool, position and canned cycle between records,
 * so their order matters: tool records take effect in the stream at the next section opening, and
 * a repeated cycle needs the cycle before it. Sections open on the first motion or tool change and
 * close at the next tool change or at the end. The first failure stops the play with its reason in
 * the error text.
 */
#include "standins/mastercam/qorhost/NciProgram.h"

#include <cmath>

#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"
#include "nc/NCCycle.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStream.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/NciArc.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/ToolSystem.h"

namespace qorhost {

namespace {

using mastercam::nci_bin;

// Compared with == in fiveAxis, which works because -2 has an exact floating-point form.
constexpr double kRapidFeed = -2.0;

Vector3D vector(const double p[3]) { return Vector3D(p[0], p[1], p[2]); }

// Good for one play: the section, cycle and position state is not reset at the end.
class Player {
public:
    Player(NCStream& stream, std::string& error) : stream_(stream), error_(error) {}

    // The tool of the operation's record, until a tool record of the NCI names one.
    void setTool(int32_t number, double diameter, double cornerRadius, double spindleSpeed) {
        // Changes only tool_; the stream learns of it when openSection next passes the tool on.
        tool_.number = static_cast<uint32_t>(number);
        tool_.diameter = diameter;
        tool_.cornerRadius = cornerRadius;
        tool_.spindleSpeed = spindleSpeed;
        tool_.type = shapeOf(diameter, cornerRadius);
    }

    // Flute, shoulder, shaft diameter and body, as the tool dimensions record has them.
    void setDimensions(const double (&values)[6]) {
        // Only the first four of the six values are used.
        tool_.fluteLength = values[0];
        tool_.shoulderLength = values[1];
        tool_.shaftDiameter = values[2];
        tool_.bodyLength = values[3];
    }

    // Reads the records one at a time: a record is 6 KB whole, while the
    // host keeps a move in a few dozen bytes.
    bool play(mastercam::CBnciReadWrite& records, size_t count) {
        // A failure after this point leaves the stream with a begun document and no endDocument,
        // so output from a failed play is incomplete.
        if (!stream_.beginDocument()) {
            return refused();
        }
        for (size_t i = 0; i < count; ++i) {
            const nci_bin& record = *records[i];
            if (record.section != 0) {
                error_ = "the NCI is not milling NCI";
                return false;
            }
            if (!step(record)) {
                return false;
            }
        }
        // No section is open if the records held neither motion nor tool change; ending one then
        // would be unbalanced.
        if (sectionOpen_ && !stream_.endSection()) {
            return refused();
        }
        return stream_.endDocument() || refused();
    }

private:
    // Always answers false, so callers can write "ok || refused()" and set the reason in the same
    // expression.
    bool refused() {
        error_ = "the NC stream refused a move";
        return false;
    }

    bool check(bool ok) { return ok || refused(); }

    bool openSection() {
        // Repeated calls are harmless, which lets the motion records ask for a section without
        // knowing whether a tool change came first.
        if (sectionOpen_) {
            return true;
        }
        // The host keeps NCI in the document's unit.
        NCContext context;
        context.unit = mastercam::IsEnglish() ? UNIT_INCHES : UNIT_MILLIMETERS;
        // The tool's lengths are in the same unit as the moves, so both get the document's unit
        // before the stream sees them.
        tool_.unit = context.unit;
        if (!stream_.setContext(context) || !stream_.setTool(tool_) || !stream_.beginSection()) {
            return refused();
        }
        sectionOpen_ = true;
        return true;
    }

    // The shape the host draws: a ball when the corner is half the diameter.
    static int32_t shapeOf(double diameter, double cornerRadius) {
        if (cornerRadius <= 0) {
            return TOOL_FLAT_END_MILL;
        }
        // The tolerance absorbs rounding in the doubling. Diameter 10 with corner 5 gives 10 >= 10
        // - 1e-9, a ball; corner 2 gives 4, a bull nose.
        return 2 * cornerRadius >= diameter - 1e-9 ? TOOL_BALL_END_MILL : TOOL_BULL_NOSE_END_MILL;
    }

    bool step(const nci_bin& record) {
        switch (record.code) {
            case mastercam::NCI_TOOL:
                // The tool record's speed is not taken from here: the present one is passed back
                // in, and the tool change record sets it.
                setTool(record.tool.number, record.tool.diameter, record.tool.corner_radius,
                        tool_.spindleSpeed);
                return true;
            case mastercam::NCI_TOOL_DIMENSIONS:
                setDimensions(record.tool_dimensions.values);
                return true;
            case mastercam::NCI_TOOL_CHANGE_FIRST:
            case mastercam::NCI_TOOL_CHANGE:
                // The sign of the speed carries the direction: -3000 becomes 3000 turning
                // counterclockwise, while zero counts as clockwise.
                tool_.spindleSpeed = std::fabs(static_cast<double>(record.tool_change.spindle_speed));
                tool_.clockwise = record.tool_change.spindle_speed >= 0;
                // The first tool change finds no open section and only opens one. Later ones must
                // close the old section before toolChange, and clear the flag so that openSection
                // sends the new tool.
                if (sectionOpen_) {
                    if (!stream_.endSection() || !stream_.toolChange()) {
                        return refused();
                    }
                    sectionOpen_ = false;
                }
                return openSection();
            case mastercam::NCI_RAPID:
                if (!openSection()) {
                    return false;
                }
                position_ = vector(record.move.end);
                return check(stream_.rapid(position_, 0));
            case mastercam::NCI_LINEAR:
                if (!openSection()) {
                    return false;
                }
                position_ = vector(record.move.end);
                return check(stream_.linear(position_, record.move.feed, 0));
            case mastercam::NCI_ARC_CW:
            case mastercam::NCI_ARC_CCW:
                return openSection() && arc(record);
            case mastercam::NCI_CYCLE:
                // Kept whole because a repeat record brings only its own hole, start, third height
                // and feed; the first two heights still come from here.
                cycle_ = record.cycle;
                cycleOpen_ = true;
                return openSection() &&
                       drill(vector(cycle_.hole), cycle_.start[2], cycle_.heights[2], cycle_.feed);
            case mastercam::NCI_CYCLE_REPEAT:
                if (!cycleOpen_) {
                    error_ = "a repeated cycle without its cycle";
                    return false;
                }
                // No openSection is needed: the cycle opened one, and a tool change in between
                // opens its successor at once.
                return drill(vector(record.cycle_repeat.hole), record.cycle_repeat.start[2],
                             record.cycle_repeat.third_height, record.cycle_repeat.feed);
            case mastercam::NCI_CYCLE_END:
            case mastercam::NCI_CANCEL_CYCLE:
                // From here a repeat is refused until another cycle record arrives.
                cycleOpen_ = false;
                return true;
            case mastercam::NCI_FIVE_AXIS:
                return openSection() && fiveAxis(record.five_axis);
            default:
                return true;  // records that carry no motion
        }
    }

    bool arc(const nci_bin& record) {
        const mastercam::nci_arc& arc = record.arc;
        const auto [end, center, normal] = mastercam::nciArcInSpace(arc);
        const bool clockwise = record.code == mastercam::NCI_ARC_CW;
        const uint32_t flags = 0;
        // A full circle is told by the record's flag, not by comparing end points, and goes to the
        // stream's own circle calls.
        const bool ok = arc.full_circle != 0
                            ? (clockwise ? stream_.circleCW(center, end, normal, arc.feed, flags)
                                         : stream_.circleCCW(center, end, normal, arc.feed, flags))
                            : (clockwise ? stream_.arcCW(center, end, normal, arc.feed, flags)
                                         : stream_.arcCCW(center, end, normal, arc.feed, flags));
        position_ = end;
        return check(ok);
    }

    // A feed of -2 marks a rapid; the axis runs from the tip through the
    // point one unit up it.
    bool fiveAxis(const mastercam::nci_five_axis& move) {
        position_ = vector(move.tip);
        // Normalizing removes rounding in the two stored points. Tip (0, 0, 10) and second point
        // (0, 0, 11) give the axis (0, 0, 1).
        const Vector3D axis = (vector(move.tip_plus_axis) - position_).normalized();
        return check(move.feed == kRapidFeed ? stream_.rapid5D(position_, axis, 0)
                                             : stream_.linear5D(position_, axis, move.feed, 0));
    }

    // Every canned cycle is drilled as a plain drilling motion: the host
    // program only shows where the tool goes.
    bool drill(const Vector3D& hole, double start, double third, double feed) {
        // Clearance and top are found as distances below the start, so a repeat at another start
        // height shifts both. With heights 50 and 5, third height 0 and start 50, clearance is 5
        // and top 0; a hole at -20 is then 20 deep. A repeat starting at 60 has clearance 15 and
        // top 10.
        const double clearance = start - (cycle_.heights[0] - cycle_.heights[1]);
        const double top = start - (cycle_.heights[0] - third);
        const double depth = top - hole.z;
        NCCycle expansion(&stream_);
        // The expansion begins where the last move ended, so motions must keep position_ current;
        // its final position is taken back below for the next record.
        expansion.position = position_;
        expansion.tool = tool_;
        if (!expansion.drilling(hole, start, clearance, top, depth, feed, 0)) {
            error_ = "a drilling cycle cannot be expanded";
            return false;
        }
        position_ = expansion.position;
        return true;
    }

    NCStream& stream_;
    std::string& error_;
    NCTool tool_;
    Vector3D position_;
    mastercam::nci_cycle cycle_{};
    bool cycleOpen_ = false;
    bool sectionOpen_ = false;
};

}  // namespace

// A count of zero or less fails before the stream is touched. If the operation's record is not
// found, the play still goes on with the tool the NCI names.
bool playNci(int32_t operationId, NCStream& stream, std::string& error) {
    mastercam::CBnciReadWrite records;
    records.SetBnciFilePtr(mastercam::pNciBinFileClass());
    const int count = records.ReadSection(operationId, true, 0);
    if (count <= 0) {
        error = "the operation has no NCI";
        return false;
    }
    Player player(stream, error);
    if (const mastercam::operation* operation = mastercam::control::findOperation(operationId)) {
        player.setTool(operation->tool.tool_no, operation->tool.dia, operation->tool.crad,
                       operation->tool.rpm);
        // A record of the plain layout has no lengths: the tool in its slot has.
        mastercam::operation copy = *operation;
        // The slot's tool is written into the copy, leaving the host's record alone. The layout is
        // tested again afterwards because the lengths can be read only if the copy now has the
        // extended layout. Number, diameter, corner and speed were already taken from the original
        // record.
        if (copy.tool.layout != mastercam::CLASSIC_LAYOUT_EXTENDED && copy.tl_slot > 0) {
            mastercam::Cnc::Tool::GetToolSystem().WriteToolToOperation(copy.tl_slot, copy);
        }
        if (copy.tool.layout == mastercam::CLASSIC_LAYOUT_EXTENDED) {
            const mastercam::tp_tool& tool = copy.tool;
            player.setDimensions({tool.flute_len, tool.shoulder_len, tool.shaft_dia, tool.body_len, 0, 0});
        }
    }
    return player.play(records, static_cast<size_t>(count));
}

}  // namespace qorhost
