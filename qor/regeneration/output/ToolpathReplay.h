#pragma once
// What a regeneration's output to NCI replays once its NC chain stands: the
// kernel's computed segments, or a toolpath recorded earlier. A replay pushes
// the whole toolpath, begin to end, into the regeneration's own stream
// operations (so the live display and the checks apply) and keeps its status
// up to date as it goes. It ignores the answers of the stream operations: a
// failure shows as an error message and the failed flag, and the replay runs
// to its end so that the NCI is always closed.

#include <cstdint>
#include <vector>

class Regenerate;
struct KernelStatus;
namespace KernelUtility {
struct ToolpathSegment;
}

class ToolpathReplay {
public:
    virtual ~ToolpathReplay() = default;
    // Nothing to replay: the chain then sees neither begin nor end.
    virtual bool isEmpty() const = 0;
    virtual void replay(Regenerate& regeneration) = 0;

protected:
    // Announces "Generating NCI" and sets the status to its start; the status
    // the replay then keeps up to date.
    static KernelStatus announce(Regenerate& regeneration);
};

// The kernel's segments, in millimetres, as a computation left them.
class KernelSegmentReplay final : public ToolpathReplay {
public:
    explicit KernelSegmentReplay(const std::vector<KernelUtility::ToolpathSegment>& segments)
        : segments_(segments) {}

    bool isEmpty() const override { return segments_.empty(); }
    // Announces "Generating NCI", then per segment: the status, the
    // "movement-type" parameter where the type changes (a rapid to the first
    // point when the toolpath starts with a feed move), the move, arc or
    // five-axis move, and for drilling (four segments per hole) the cycle's
    // parameters in place of some of the moves.
    void replay(Regenerate& regeneration) override;

    // The MovementType of a kernel movement kind.
    static int toMovementType(int32_t kind);

private:
    const std::vector<KernelUtility::ToolpathSegment>& segments_;
};
