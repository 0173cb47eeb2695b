#pragma once
// The last stage of the toolpath side: turns ToolpathStream calls into an NC
// program on an NCStream. It adds what the toolpath side does not carry: a feed
// per movement type, the START and END marks of cutting chains (types 2, 3 and
// 15), the NEW_PASS mark, the compensation bits, one section around each
// toolpath, comments, and rapid arcs as runs of rapids.
//
// One move is held back until the next call shows whether it ends a cutting
// chain. Every operation answers the answer of the last NCStream call it makes,
// or true when it makes none. The binder calls neither beginDocument nor
// endDocument: its creator does that on the chain's final consumer. Without a
// target every operation with something to send throws NullPointerException.

#include <cstdint>

#include "geometry/Vector3D.h"
#include "nc/ToolpathStream.h"

class NCStream;

class ToolpathToNCStreamBinder final : public ToolpathStream {
public:
    // The move held back. kind: 0 straight, 1 five-axis, 2 arc (counter-clockwise
    // about `normal`); `direction` only for five-axis moves, `center` and `normal`
    // only for arcs.
    struct PendingMove {
        int kind = 0;
        int type = 0;
        Vector3D to;
        Vector3D direction;
        Vector3D center;
        Vector3D normal;
    };

    // Settings, set by the creator before the first call. Not owned.
    NCStream* target = nullptr;
    // Chord tolerance of rapid arcs; 0 or less, or NaN, gives the finest bounded
    // run of rapids.
    double arcTolerance = 0;
    // begin() announces the feed of types 1 to 14 as float parameters.
    bool announceFeeds = false;
    double leadInFeed = 0;         // type 1
    double transitionFeed = 0;     // type 4
    double rampFeed = 0;           // types 7 to 10
    double helixRampFeed = 0;      // type 6
    double finishCuttingFeed = 0;  // type 14
    double defaultFeed = 0;        // types 2, 3, 12, 13 and any value outside 1 to 15
    double type15Feed = 0;         // type 15
    double directFeed = 0;         // type 5
    double predrillFeed = 0;       // type 11
    // Swaps the meaning of "left" and "right" of the radius-compensation parameter.
    bool reverseCompensationSide = false;
    // 0, NCMoveFlags::COMPENSATION_LEFT or COMPENSATION_RIGHT: added to feed moves
    // and to the rapids of rapid arcs.
    uint32_t compensationFlags = 0;

    ToolpathToNCStreamBinder() = default;
    explicit ToolpathToNCStreamBinder(NCStream* target) : target(target) {}

    // The feed of a movement type by the settings above.
    double feedFor(int type) const;

    // Re-arms the section and forgets a held move and the cutting chain; the
    // last position, the compensation and a pending new-pass mark survive.
    bool begin() override;
    bool toolChange() override;
    // Sends the held move; the next emitted move carries NEW_PASS.
    bool beginPass() override;
    bool dwell(double seconds) override;
    bool move(const Vector3D& to, int type) override;
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, int type) override;
    bool move5D(const Vector3D& to, const Vector3D& direction, int type) override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setFloatParameter(const char* name, double value) override;
    // "comment" becomes a comment; the radius-compensation parameter sets the
    // compensation ("center", "left", "right"; any other text is refused and
    // changes nothing) and sends nothing.
    bool setStringParameter(const char* name, const char* value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool reserved15(uint32_t code) override;
    // Sends the held move and closes the section (opening it first when the
    // toolpath sent nothing).
    bool end() override;

    bool holdsMove() const { return holdsMove_; }
    const PendingMove& getPendingMove() const { return pendingMove_; }
    const Vector3D& getLastPosition() const { return lastPosition_; }

private:
    NCStream& next() const;
    bool submit(const PendingMove& move);
    bool emitHeldMove();
    bool openSectionIfPending();
    bool emitPendingMove(bool nextIsCutting);
    bool sendRapidArc(const PendingMove& move);

    bool newPassPending_ = false;
    bool inCuttingChain_ = false;
    PendingMove pendingMove_;
    bool holdsMove_ = false;
    bool sectionPending_ = true;
    // End of the last move sent: the start of a rapid arc.
    Vector3D lastPosition_;
};

// Name of the string parameter that sets the radius compensation of the binder.
inline constexpr const char* RADIUS_COMPENSATION_PARAMETER =
    "http://www.varno.example/namespace/nc/parameter/radius-compensation";
