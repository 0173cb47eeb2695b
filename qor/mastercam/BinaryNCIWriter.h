#pragma once
// The last stage of a regeneration's NC stream chain: writes the toolpath of
// one operation as the host's binary NCI records into that operation's NCI.
//
// The host wants a start block before the first move, arcs only in the three
// principal planes (other arcs go out as chords), one cycle record per drilled
// hole, five-axis moves as tool-axis records and a closing block. Every move
// needs an open section. A host write that is refused makes the operation
// answer false and leaves the writer's state as it was; no exception leaves
// the writer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/NCStreamDefaultImpl.h"

namespace mastercam {

struct nci_bin;

class BinaryNCIWriter final : public NCStreamDefaultImpl {
public:
    // The chord tolerance used while none above 0 is set: 0.01 mm.
    static constexpr double DEFAULT_CHORD_TOLERANCE_MM = 0.01;
    // The most chords one arc becomes.
    static constexpr int MAXIMUM_CHORDS = 1000000;

    explicit BinaryNCIWriter(int32_t operationId);
    ~BinaryNCIWriter();
    BinaryNCIWriter(const BinaryNCIWriter&) = delete;
    BinaryNCIWriter& operator=(const BinaryNCIWriter&) = delete;

    // A parameter record of the start block; numbers below 10000 make the
    // start block fail when it reaches them. The text is written narrow, cut
    // to 79 bytes at a character boundary.
    void addParameter(int32_t number, const std::u16string& text);
    // Maximum chord deviation of arcs outside the principal planes, in the
    // document's unit; 0, negative or NaN means the default.
    void setChordTolerance(double tolerance) { chordTolerance_ = tolerance; }
    // Chooses the mark of five-axis feed moves outside a cut (42 on, 22 off).
    void setFiveAxisMarking(bool on) { fiveAxisMarking_ = on; }

    bool beginDocument() override;
    bool setFloatParameter(const char* name, double value) override;
    bool setIntegerParameter(const char* name, int value) override;
    bool setContext(const NCContext& context) override;
    bool setTool(const NCTool& tool) override;
    bool toolChange() override;
    bool beginSection() override;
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
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;
    bool endDocument() override;

    // The host's movement code for a MovementType value.
    static int32_t hostMovementCode(int movementType);
    // Writes one parameter record through the NCI manager; false below 10000
    // or when the host refuses it.
    bool writeParameterRecord(int32_t number, const std::string& text);

    // The values of one drilling cycle record.
    struct CycleValues {
        double dwell = 0.0;
        double shift = 0.0;
        double firstPeck = 0.0;
        double subsequentPeck = 0.0;
        double peckClearance = 0.0;
        double retractAmount = 0.0;
    };
    // Cycle records written one by one rather than through a pending cycle.
    // Each needs an open section and writes the start block when it is still
    // due. The closing record of a cycle, its start and end marks taken as a
    // feed move takes them:
    bool writeCycleEnd(uint32_t flags);
    // a cycle at `hole` with the given values, starting from the current
    // position at the first-hole height:
    bool writeCycle(const Vector3D& hole, double feed, const CycleValues& values);
    // the same with the values the float parameters set.
    bool writeCycle(const Vector3D& hole, double feed);

    // The kind of every entity of the operation's chains in traversal order:
    // "point", "line", "arc", "spline (parametric)", "spline (nurbs)",
    // "surface", "curve on surface", or "unspecified entity N" with the kind.
    static std::vector<std::string> nameChainEntities(uint32_t operationId);

private:
    nci_bin& prepare(int16_t code);
    bool write(nci_bin& record);
    bool send(int16_t action, nci_bin& record);
    int16_t compensationCode(uint32_t flags, int32_t& state) const;
    // Asks the host to start the operation's NCI; the answer is not needed.
    bool startNci();
    // The host's start block; its rapid to `point` is the toolpath's way to
    // its first move, written once.
    bool writeStartBlock(const Vector3D& point);
    bool startMove(const Vector3D& target);
    bool writeMove(int16_t code, const Vector3D& to, double feed, uint32_t flags);
    bool writeFiveAxis(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags,
                       bool isRapid);
    bool writeDrillingCycle(const Vector3D& hole, double feed);
    CycleValues storedCycleValues() const;
    bool writeCycleRecord(const Vector3D& hole, double feed, const CycleValues& values,
                          const Vector3D& start);
    bool arc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed, uint32_t flags,
             bool counterClockwise);
    bool writeMovementType();
    double cycleValue(const char* name) const;

    int32_t operationId_;
    bool fiveAxisMarking_ = true;
    double chordTolerance_ = 0.0;
    Vector3D position_;
    double firstHoleHeight_ = 0.0;
    bool sectionOpen_ = false;
    bool startBlockPending_ = true;
    NCContext context_;
    NCTool tool_;
    double positioningFeed_ = 0.0;
    int32_t compensationState_ = 0;
    double lastFeed_;
    bool insideCut_ = false;
    std::vector<std::pair<int32_t, std::string>> parameters_;
    bool cyclePending_ = false;
    std::map<std::string, double, std::less<>> cycleValues_;
    int32_t cycleType_ = 0;
    int32_t movementCode_ = 0;
    std::unique_ptr<nci_bin> record_;  // zero beyond the bytes prepare clears
};

}  // namespace mastercam
