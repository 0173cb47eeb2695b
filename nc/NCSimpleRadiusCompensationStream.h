#pragma once
// Cutter radius compensation in the XY plane on the way to the next stream.
// Moves whose flags ask for the left or right side are shifted sideways by the
// compensation radius, arcs radially; outside corners between compensated moves
// get a connecting arc about the programmed corner, inside corners end both
// moves where their compensated paths cross (when they cross within both; else
// the next move starts at its own compensated start). Full circles, flat or
// helical, are kept. Every move leaves with the compensation bits cleared.
//
// To fit the end of one move to the start of the next, compensated moves are held
// in a ring of two entities. Structure operations write held moves out first;
// dwells and line numbers queue behind them; comments and machine codes pass at
// once (they may overtake held moves). A false from the next stream ends the
// operation; entities not yet sent stay held. `circular` is not supported and
// answers false.

#include <array>
#include <cstdint>
#include <map>

#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/FilterNCStream.h"

class NCSimpleRadiusCompensationStream final : public FilterNCStream {
public:
    // Where the radius comes from.
    enum CompensationMode : int32_t {
        TOOL_RADIUS = 0,     // half the diameter of the current tool
        OFFSET_TABLE = 1,    // half the diameter of offsetTable[offsetKey]
        EXPLICIT_RADIUS = 2  // explicitRadius
    };
    enum EntityKind : int32_t { LINE = 0, ARC = 1, DWELL = 2 };

    // One held move.
    struct CompensationEntity {
        bool skip = false;  // kept for the geometry, never sent (inside-corner connectors)
        uint32_t lineNumber = 0;
        EntityKind kind = LINE;
        bool rapid = false;
        bool fullCircle = false;
        bool counterClockwise = false;  // seen from +Z
        double feed = 0;                // the time of a DWELL
        Vector3D start;
        Vector3D end;
        Vector3D center;
        uint32_t flags = 0;  // as received; compensation bits cleared when sent
    };

    // Parameters the filter reads (and forwards).
    static constexpr const char* OFFSET_PARAMETER =
        "http://www.varno.example/namespace/nc/radius-compensation/offset";
    static constexpr const char* ADDITIONAL_OFFSET_PARAMETER =
        "http://www.varno.example/namespace/nc/radius-compensation/additional-offset";
    static constexpr const char* TOOL_PARAMETER =
        "http://www.varno.example/namespace/nc/radius-compensation/tool";

    explicit NCSimpleRadiusCompensationStream(NCStream* next) : FilterNCStream(next) {}

    // Tools by offset number for OFFSET_TABLE; a missing key falls back to the
    // current tool. Filled by the creator.
    std::map<uint32_t, NCTool> offsetTable;

    bool reserved0(uintptr_t value) override;
    bool reserved1(uintptr_t value) override;
    bool setRadiusCompensationActive(bool active) override;
    bool setRadiusCompensationSide(int side) override;
    bool beginDocument() override;
    bool setFloatParameter(const char* name, double value) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setWideStringParameter(const char* name, const char16_t* value) override;
    bool setStringParameter(const char* name, const char* value) override;
    bool reserved15(uintptr_t first, uintptr_t second) override;
    bool setContext(const NCContext& context) override;
    bool setTool(const NCTool& tool) override;
    bool toolChange() override;
    bool beginSection() override;
    bool beginGroup(const char* id) override;
    bool endGroup() override;
    bool endSection() override;
    bool dwell(double time, uint32_t flags) override;
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;
    bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                  double feed, uint32_t flags) override;
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;
    bool reserved36() override;
    bool lineNumber(uint32_t number) override;
    bool endDocument() override;

    // The compensation in effect: side 0 off, 1 left, 2 right.
    bool isActive() const { return active; }
    int getSide() const { return side; }
    double getRadius() const { return radius; }
    // Entities held, 0 to 2.
    uint32_t getHeldCount() const { return count; }

private:
    enum class ArcOperation { ARC_CW, ARC_CCW, CIRCLE_CW, CIRCLE_CCW };

    void computeOffset();
    double toolRadius(const NCTool& tool) const;
    bool move(const Vector3D& to, double feed, uint32_t flags, bool isRapid);
    bool arc(ArcOperation operation, const Vector3D& center, const Vector3D& to, const Vector3D& normal,
             double feed, uint32_t flags);
    // The first move after the section start counts as already reached.
    void takePosition(const Vector3D& to);
    // Writes the held moves out before a move that passes uncompensated.
    bool passThrough(const Vector3D& to);
    // Switches compensation off for a move without a request, then as passThrough.
    bool switchOff(const Vector3D& to);
    bool addEntity(CompensationEntity e);
    // At an inside corner, ends the held entity and starts e (compensated) where
    // their paths cross; false when they do not cross within both.
    bool trimInsideCorner(CompensationEntity& e);
    bool insertConnector(const CompensationEntity& e, const Vector3D& offset, bool counterClockwise,
                         bool skip);
    void dropEntity(const CompensationEntity& e);
    bool emitEntity(const CompensationEntity& e);
    bool emitOldest();
    bool flush();
    // Stores into the next slot; the caller made room.
    void store(const CompensationEntity& e);
    bool makeRoom();
    CompensationEntity& lastStored();

    CompensationMode mode = TOOL_RADIUS;
    double explicitRadius = 0;
    uint32_t offsetKey = 0;
    double additionalOffset = 0;
    bool positionUnknown = true;
    bool requestedActive = false;
    int requestedSide = 0;
    NCContext context;
    NCTool tool;
    bool pendingStart = false;
    Vector3D lastInput;
    Vector3D lastOutput;
    double lastDirectionX = 0;
    double lastDirectionY = 0;
    bool active = false;
    int side = 0;
    double radius = 0;
    // Both slots exist from construction, so a move before beginDocument is held
    // like any other.
    std::array<CompensationEntity, 2> ring;
    uint32_t writePosition = 0;
    uint32_t readPosition = 0;
    uint32_t count = 0;
    uint32_t pendingLineNumber = 0;
    uint32_t lastLineNumber = 0;
    Vector3D lastEmitted;
};
