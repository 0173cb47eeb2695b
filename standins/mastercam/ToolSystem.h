#pragma once
// The host's tool system: tool assemblies in numbered slots, each holding a
// typed mill tool with its operation parameters and profile and an optional
// holder; the holder database of the operations; factories. Look-ups hand out
// copies, so a caller never shares an object the tool system keeps; changes
// come back through the store and update calls. Every call takes the host's
// lock, so worker threads may look tools up while the interface edits them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

class CWnd;

namespace Cnc::Tool {

// A 16-byte identifier; all zero is the empty one.
class MCHOST_API TlID {
public:
    TlID() = default;
    explicit TlID(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

    static const TlID EmptyID;
    // A fresh random identifier.
    static TlID New();

    const std::array<uint8_t, 16>& GetBytes() const { return bytes_; }
    bool operator==(const TlID&) const = default;

private:
    std::array<uint8_t, 16> bytes_{};
};

class MCHOST_API TlObject {
public:
    virtual ~TlObject();

    const TlID& GetID() const { return id_; }
    void SetID(const TlID& id) { id_ = id; }
    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    const std::u16string& GetDescription() const { return description_; }
    void SetDescription(const std::u16string& text) { description_ = text; }
    // The tool slot the object belongs to; 0 when none.
    int32_t GetSlot() const { return slot_; }
    void SetSlot(int32_t slot) { slot_ = slot; }
    // Gives the object (and what it holds) fresh identifiers.
    virtual void ResetIDs() { id_ = TlID::New(); }

protected:
    TlObject() : id_(TlID::New()) {}
    TlObject(const TlObject&) = default;
    TlObject& operator=(const TlObject&) = default;

private:
    TlID id_;
    std::u16string name_;
    std::u16string description_;
    int32_t slot_ = 0;
};

// One piece of a tool outline from below: its length and the diameters at its
// lower and upper end.
struct TlProfileSegment {
    double length = 0;
    double startDiameter = 0;
    double endDiameter = 0;
};

class MCHOST_API TlProfile {
public:
    TlProfile() = default;
    explicit TlProfile(std::vector<TlProfileSegment> segments) : segments_(std::move(segments)) {}

    bool IsEmpty() const { return segments_.empty(); }
    const std::vector<TlProfileSegment>& GetProfileSegments() const { return segments_; }
    // The outline below the height `y` and the outline above it (heights
    // measured from the tip); a segment across `y` is cut with its diameter
    // interpolated.
    std::pair<TlProfile, TlProfile> SplitAtYValue(double y) const;

private:
    std::vector<TlProfileSegment> segments_;
};

class MCHOST_API TlAssemblyItem : public TlObject {
public:
    ~TlAssemblyItem() override;

    bool GetIsMetric() const { return metric_; }
    void SetIsMetric(bool metric) { metric_ = metric; }
    // The item's outline: status 0 and the profile, or a non-zero status.
    virtual int GetProfile(TlProfile& profile) const;

protected:
    TlAssemblyItem() = default;
    TlAssemblyItem(const TlAssemblyItem&) = default;
    TlAssemblyItem& operator=(const TlAssemblyItem&) = default;

private:
    bool metric_ = false;
};

class MCHOST_API TlCoolant {
public:
    std::vector<int16_t>& GetCoolantSettings() { return settings_; }
    const std::vector<int16_t>& GetCoolantSettings() const { return settings_; }

private:
    std::vector<int16_t> settings_;
};

class MCHOST_API TlOpParams {
public:
    TlOpParams() = default;
    virtual ~TlOpParams();
    virtual std::shared_ptr<TlOpParams> Clone() const {
        return std::shared_ptr<TlOpParams>(new TlOpParams(*this));
    }

    double GetFeedRate() const { return feed_; }
    void SetFeedRate(double value) { feed_ = value; }
    double GetPlungeRate() const { return plunge_; }
    void SetPlungeRate(double value) { plunge_ = value; }
    double GetRetractRate() const { return retract_; }
    void SetRetractRate(double value) { retract_ = value; }
    int32_t GetSpindleSpeed() const { return spindle_; }
    void SetSpindleSpeed(int32_t value) { spindle_ = value; }
    TlCoolant& GetCoolant() { return coolant_; }
    const TlCoolant& GetCoolant() const { return coolant_; }

protected:
    TlOpParams(const TlOpParams&) = default;
    TlOpParams& operator=(const TlOpParams&) = default;

private:
    double feed_ = 0;
    double plunge_ = 0;
    double retract_ = 0;
    int32_t spindle_ = 0;
    TlCoolant coolant_;
};

// Operation parameters of hole-making tools: the canned cycle and its pecks
// (in percent of the tool's diameter).
class MCHOST_API TlHolemakingOpParams final : public TlOpParams {
public:
    TlHolemakingOpParams() = default;
    std::shared_ptr<TlOpParams> Clone() const override {
        return std::make_shared<TlHolemakingOpParams>(*this);
    }

    int32_t GetCannedCycleType() const { return cycle_; }
    void SetCannedCycleType(int32_t value) { cycle_ = value; }
    double GetPeck1() const { return peck1_; }
    void SetPeck1(double value) { peck1_ = value; }
    double GetPeck2() const { return peck2_; }
    void SetPeck2(double value) { peck2_ = value; }
    double GetPeckClear() const { return peckClear_; }
    void SetPeckClear(double value) { peckClear_ = value; }
    double GetChipBreak() const { return chipBreak_; }
    void SetChipBreak(double value) { chipBreak_ = value; }
    double GetDwell() const { return dwell_; }
    void SetDwell(double value) { dwell_ = value; }

private:
    int32_t cycle_ = 0;
    double peck1_ = 0;
    double peck2_ = 0;
    double peckClear_ = 0;
    double chipBreak_ = 0;
    double dwell_ = 0;
};

class MCHOST_API TlTool : public TlAssemblyItem {
public:
    ~TlTool() override;

    int32_t GetToolNumber() const { return number_; }
    void SetToolNumber(int32_t number) { number_ = number; }
    bool GetIsCustom() const { return custom_; }
    void SetIsCustom(bool custom) { custom_ = custom; }

protected:
    TlTool() = default;
    TlTool(const TlTool&) = default;
    TlTool& operator=(const TlTool&) = default;

private:
    int32_t number_ = 0;
    bool custom_ = false;
};

// A milling tool. Its kind is its class below and its host code.
class MCHOST_API TlToolMill : public TlTool {
public:
    TlToolMill() = default;
    ~TlToolMill() override;
    virtual std::shared_ptr<TlToolMill> Clone() const;

    int16_t GetMCToolType() const { return code_; }
    void SetMCToolType(int16_t code) { code_ = code; }
    double GetOverallDiameter() const { return diameter_; }
    void SetOverallDiameter(double value) { diameter_ = value; }
    double GetArborDiameter() const { return arbor_; }
    void SetArborDiameter(double value) { arbor_ = value; }
    double GetShoulderDiameter() const { return shoulderDiameter_; }
    void SetShoulderDiameter(double value) { shoulderDiameter_ = value; }
    double GetOverallLength() const { return overallLength_; }
    void SetOverallLength(double value) { overallLength_ = value; }
    double GetTruePhysicalLength() const { return physicalLength_; }
    void SetTruePhysicalLength(double value) { physicalLength_ = value; }
    double GetShoulderLength() const { return shoulderLength_; }
    void SetShoulderLength(double value) { shoulderLength_ = value; }
    double GetCuttingDepth() const { return cuttingDepth_; }
    void SetCuttingDepth(double value) { cuttingDepth_ = value; }
    int16_t GetFluteCount() const { return flutes_; }
    void SetFluteCount(int16_t value) { flutes_ = value; }
    int32_t GetDiameterOffsetNum() const { return diameterOffset_; }
    void SetDiameterOffsetNum(int32_t value) { diameterOffset_ = value; }
    int32_t GetLengthOffsetNum() const { return lengthOffset_; }
    void SetLengthOffsetNum(int32_t value) { lengthOffset_ = value; }
    double GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(double value) { cornerRadius_ = value; }
    // 0 clockwise.
    int32_t GetSpindleDir() const { return spindleDir_; }
    void SetSpindleDir(int32_t value) { spindleDir_ = value; }
    double GetRequiredPilotDiameter() const { return pilotDiameter_; }
    void SetRequiredPilotDiameter(double value) { pilotDiameter_ = value; }
    int16_t GetPreXCoolant() const { return coolant_; }
    void SetPreXCoolant(int16_t value) { coolant_ = value; }
    // 1 hss, 2 carbide, 3 ti coated, 4 ceramics.
    int16_t GetToolMaterialCode() const { return material_; }
    void SetToolMaterialCode(int16_t value) { material_ = value; }
    double GetThreadPitch() const { return threadPitch_; }
    void SetThreadPitch(double value) { threadPitch_ = value; }
    bool GetIsAdjustedForStickout() const { return adjusted_; }
    void SetIsAdjustedForStickout(bool value) { adjusted_ = value; }

    bool HasOpParams() const { return opParams_ != nullptr; }
    // A copy of the operation parameters (empty ones when the tool has none).
    std::shared_ptr<TlOpParams> GetOpParams() const;
    void SetOpParams(const std::shared_ptr<TlOpParams>& params);

    // An outline set by the tool's designer replaces the one made of its sizes.
    void SetProfile(const TlProfile& profile) { profile_ = std::make_shared<TlProfile>(profile); }
    int GetProfile(TlProfile& profile) const override;

    // The tool's classic record (every field the record has; slot 0).
    void ToOld(tp_tool& record) const;

protected:
    TlToolMill(const TlToolMill& other);
    TlToolMill& operator=(const TlToolMill&) = delete;

private:
    int16_t code_ = 10;
    double diameter_ = 0;
    double arbor_ = 0;
    double shoulderDiameter_ = 0;
    double overallLength_ = 0;
    double physicalLength_ = 0;
    double shoulderLength_ = 0;
    double cuttingDepth_ = 0;
    int16_t flutes_ = 0;
    int32_t diameterOffset_ = 0;
    int32_t lengthOffset_ = 0;
    double cornerRadius_ = 0;
    int32_t spindleDir_ = 0;
    double pilotDiameter_ = 0;
    int16_t coolant_ = 0;
    int16_t material_ = 0;
    double threadPitch_ = 0;
    bool adjusted_ = false;
    std::shared_ptr<TlOpParams> opParams_;
    std::shared_ptr<TlProfile> profile_;
};

class MCHOST_API TlToolEndmill : public TlToolMill {
public:
    TlToolEndmill() = default;
    ~TlToolEndmill() override;
    std::shared_ptr<TlToolMill> Clone() const override;

    double GetTaperAngle() const { return taperAngle_; }
    void SetTaperAngle(double value) { taperAngle_ = value; }
    double GetTipDiameter() const { return tipDiameter_; }
    void SetTipDiameter(double value) { tipDiameter_ = value; }
    // 1 a chamfered corner.
    int32_t GetCornerType() const { return cornerType_; }
    void SetCornerType(int32_t value) { cornerType_ = value; }
    double GetChamferLength() const { return chamfer_; }
    void SetChamferLength(double value) { chamfer_ = value; }

protected:
    TlToolEndmill(const TlToolEndmill&) = default;

private:
    double taperAngle_ = 0;
    double tipDiameter_ = 0;
    int32_t cornerType_ = 0;
    double chamfer_ = 0;
};

class MCHOST_API TlToolSlotMill final : public TlToolEndmill {
public:
    TlToolSlotMill() = default;
    ~TlToolSlotMill() override;
    std::shared_ptr<TlToolMill> Clone() const override;

private:
    TlToolSlotMill(const TlToolSlotMill&) = default;
};

class MCHOST_API TlToolReamer final : public TlToolMill {
public:
    TlToolReamer() = default;
    ~TlToolReamer() override;
    std::shared_ptr<TlToolMill> Clone() const override;

    double GetChamferLength() const { return chamfer_; }
    void SetChamferLength(double value) { chamfer_ = value; }

private:
    TlToolReamer(const TlToolReamer&) = default;
    double chamfer_ = 0;
};

// Drills carry hole-making operation parameters.
class MCHOST_API TlToolDrill final : public TlToolMill {
public:
    TlToolDrill();
    ~TlToolDrill() override;
    std::shared_ptr<TlToolMill> Clone() const override;

    double GetTipAngle() const { return tipAngle_; }
    void SetTipAngle(double value) { tipAngle_ = value; }
    std::shared_ptr<TlHolemakingOpParams> GetHolemakingOpParams() const;

private:
    TlToolDrill(const TlToolDrill&) = default;
    double tipAngle_ = 118;
};

class MCHOST_API TlToolThreading final : public TlToolMill {
public:
    TlToolThreading() = default;
    ~TlToolThreading() override;
    std::shared_ptr<TlToolMill> Clone() const override;

private:
    TlToolThreading(const TlToolThreading&) = default;
};

// A mill tool of the class that the host code names: drills (1 to 3), taps
// (4, 5), reamers (6), slot mills (14), end mills for every other code.
MCHOST_API std::shared_ptr<TlToolMill> MakeToolForCode(int16_t code);

// One piece of a holder: the diameter at its end, the diameter at its start
// and its length.
struct TlHolderSegment {
    double endDiameter = 0;
    double startDiameter = 0;
    double length = 0;
    bool operator==(const TlHolderSegment&) const = default;
};

class MCHOST_API TlHolder final : public TlAssemblyItem {
public:
    TlHolder() = default;
    ~TlHolder() override;
    std::shared_ptr<TlHolder> Clone() const { return std::shared_ptr<TlHolder>(new TlHolder(*this)); }

    const std::vector<TlHolderSegment>& GetSegments() const { return segments_; }
    void AddSegment(double endDiameter, double startDiameter, double length);
    void ClearSegments() { segments_.clear(); }
    const std::u16string& GetLibraryName() const { return library_; }
    void SetLibraryName(const std::u16string& name) { library_ = name; }
    int32_t GetUpperConnectionType() const { return upperType_; }
    void SetUpperConnectionType(int32_t value) { upperType_ = value; }
    int32_t GetLowerConnectionType() const { return lowerType_; }
    void SetLowerConnectionType(int32_t value) { lowerType_ = value; }
    const std::u16string& GetUpperConnectionSize() const { return upperSize_; }
    void SetUpperConnectionSize(const std::u16string& value) { upperSize_ = value; }
    const std::u16string& GetLowerConnectionSize() const { return lowerSize_; }
    void SetLowerConnectionSize(const std::u16string& value) { lowerSize_ = value; }

private:
    TlHolder(const TlHolder&) = default;

    std::vector<TlHolderSegment> segments_;
    std::u16string library_;
    int32_t upperType_ = 0;
    int32_t lowerType_ = 0;
    std::u16string upperSize_;
    std::u16string lowerSize_;
};

class MCHOST_API TlAssembly final : public TlObject {
public:
    TlAssembly() = default;
    ~TlAssembly() override;
    // A deep copy: the copy shares no tool or holder with this assembly.
    std::shared_ptr<TlAssembly> Clone() const;
    void ResetIDs() override;

    // The main tool as a mill tool; null when the assembly has none.
    std::shared_ptr<TlToolMill> GetMainToolMill() const { return tool_; }
    void SetMainTool(const std::shared_ptr<TlToolMill>& tool) { tool_ = tool; }
    bool HasMainHolder() const { return holder_ != nullptr; }
    std::shared_ptr<TlHolder> GetMainHolder() const { return holder_; }
    void SetMainHolder(const std::shared_ptr<TlHolder>& holder) { holder_ = holder; }
    double GetStickout() const { return stickout_; }
    void SetStickout(double value) { stickout_ = value; }
    // The main tool's number; -1 without a main tool.
    int32_t GetToolNumber() const { return tool_ ? tool_->GetToolNumber() : -1; }
    void SetToolNumber(int32_t number);
    int32_t GetMachineGroup() const { return machineGroup_; }
    void SetMachineGroup(int32_t group) { machineGroup_ = group; }

private:
    TlAssembly(const TlAssembly&) = default;

    std::shared_ptr<TlToolMill> tool_;
    std::shared_ptr<TlHolder> holder_;
    double stickout_ = 0;
    int32_t machineGroup_ = 0;
};

class MCHOST_API ITlAssemblyFactory {
public:
    // A new assembly (fresh identifier, no slot) holding a copy of `tool`.
    std::shared_ptr<TlAssembly> CreateAssembly(const std::shared_ptr<TlToolMill>& tool) const;
};

class MCHOST_API ITlAssemblyItemFactory {
public:
    std::shared_ptr<TlHolder> CreateHolder() const;
};

MCHOST_API ITlAssemblyFactory CreateITlAssemblyFactory();
MCHOST_API ITlAssemblyItemFactory CreateITlAssemblyItemFactory();

class MCHOST_API IToolSystem {
public:
    // A copy of the assembly in the slot; false (and `assembly` reset) when
    // the slot holds none.
    bool GetAssemblyBySlot(int32_t slot, std::shared_ptr<TlAssembly>& assembly) const;
    // Copies of every assembly, in slot order.
    std::vector<std::shared_ptr<TlAssembly>> GetAllAssemblies() const;
    // Stores a copy of the assembly as a new tool: in the slot it names when
    // that slot is free, else in the first free slot; the assembly's (and its
    // tool's) slot is set. Answers the slot, 0 when refused.
    int32_t StoreAssembly(TlAssembly& assembly);
    // Replaces the assembly in its slot with a copy; false when the slot
    // holds none. The second argument is not used.
    bool UpdateAssembly(TlAssembly& assembly, int flags);
    // A new host tool of the code, made with the host's defaults, in the slot
    // (the first free one for 0); an empty identifier when refused.
    std::shared_ptr<TlToolMill> CreateTool(int16_t code, int32_t slot);
    // Deletes the tool in the slot: 0 done, 1 refused.
    int DeleteTool(int32_t slot, int a, int b, int c);
    // The host's tool dialog on `tool`; true when the user accepts.
    bool EditTool(std::shared_ptr<TlToolMill>& tool, int a, int b, int c);
    void OpenToolManager(int a, int b);
    // The host's holder editor making a new holder; true when accepted.
    bool NewHolder(std::shared_ptr<TlHolder>& holder);
    // The host's holder editor on `holder`; true when accepted.
    bool EditHolder(std::shared_ptr<TlHolder>& holder);
    // Gives the tools with the number a copy of the holder; false when none has it.
    bool AssignHolderToTool(const TlHolder& holder, int32_t toolNumber);
    // The assembly's classic record (main tool, slot and holder text).
    bool GetClassicRecord(const TlAssembly& assembly, tp_tool& record) const;
    // Writes the slot's tool into the operation record's tool block and slot.
    bool WriteToolToOperation(int32_t slot, operation& record) const;
};

MCHOST_API IToolSystem& GetToolSystem();

}  // namespace Cnc::Tool

// The holder database: the holders operations refer to by identifier.
struct tp_holder {
    int16_t type = 0;
    int16_t count = 0;  // number of points
    std::u16string library;
    std::u16string name;
    std::vector<std::array<double, 3>> points;
};

class MCHOST_API TpHolderConverter {
public:
    static tp_holder ToOld(const Cnc::Tool::TlHolder& holder);
};

// The database holder with the identifier; false when there is none.
MCHOST_API bool HolderGetHolder(int32_t id, tp_holder& holder);
// Adds a copy of the holder to the database; answers its identifier (above 0).
MCHOST_API int32_t HolderCopyHolder(const tp_holder& holder);

}  // namespace mastercam
