/*
 * Keeps a stored tool under its slot in two tables: as a typed assembly in ToolSystemArea and as a
 * flat tp_tool record in ToolTable. IToolSystem clones assemblies on the way in and out and writes
 * both tables through ToolSystemArea::place, while control::setTool starts from a record and
 * builds the assembly with assemblyFromRecord. A new tool goes through CreateTool, then into an
 * assembly, then to StoreAssembly, which settles the slot and adds feeds to a tool whose
 * identifier CreateTool remembered. The tables are used under the host lock; the identifier
 * generator has its own mutex.
 */
#include "standins/mastercam/ToolSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>

#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/ToolControl.h"
#include "standins/mastercam/ToolSystemArea.h"
#include "standins/mastercam/ToolSystemControl.h"
#include "standins/mastercam/ToolTable.h"

namespace mastercam {

MCHOST_REGISTER_AREA(ToolSystemArea, "toolsystem", 16)

namespace Cnc::Tool {

namespace {

ToolSystemArea& toolArea(Host& host) { return host.area<ToolSystemArea>(); }

// The host's feeds for a tool it made, stored without any: a surface speed of
// 150 m/min on its diameter (at most 20,000 rpm) and a chip of a hundredth
// of the diameter per flute (0.01 to 0.15 mm), plunging at a quarter of the
// feed and retracting at twice it. A tool without a usable diameter keeps none.
void giveNewToolFeeds(TlAssembly& assembly) {
    std::shared_ptr<TlToolMill> tool = assembly.GetMainToolMill();
    std::shared_ptr<TlOpParams> params = tool->GetOpParams();
    if (params->GetSpindleSpeed() != 0 || params->GetFeedRate() != 0 || params->GetPlungeRate() != 0 ||
        params->GetRetractRate() != 0) {
        return;
    }
    const double millimetres = tool->GetIsMetric() ? 1.0 : 25.4;
    const double diameter = tool->GetOverallDiameter() * millimetres;
    // The finite test is needed because a NaN makes both comparisons false and would slip through;
    // the lower limit also keeps the division below away from zero.
    if (!std::isfinite(diameter) || diameter < 0.01 || diameter > 10000) {
        return;
    }
    constexpr double kPi = 3.14159265358979323846;
    // For 10 mm and 4 flutes, 150000 / 31.416 is 4774.6, rounded to 4770 rpm; the chip is 0.1 mm,
    // so the feed is 4770 * 4 * 0.1 = 1908 mm/min, the plunge 477 and the retract 3816. The speed
    // limit takes hold below about 2.39 mm.
    const double rpm = std::round(std::min(150000 / (kPi * diameter), 20000.0) / 10) * 10;
    const double chip = std::clamp(diameter / 100, 0.01, 0.15);
    // A flute count of zero or less counts as one. The division turns the feed back into inches
    // for a tool that is not metric.
    const double feed = rpm * std::max<int16_t>(tool->GetFluteCount(), 1) * chip / millimetres;
    params->SetSpindleSpeed(static_cast<int32_t>(rpm));
    params->SetFeedRate(feed);
    params->SetPlungeRate(feed / 4);
    params->SetRetractRate(feed * 2);
    // GetOpParams gave a copy, so the values must be set back. They go onto a clone because the
    // assembly only points at its tool, and another owner of that object would otherwise see it
    // change.
    std::shared_ptr<TlToolMill> fed = tool->Clone();
    fed->SetOpParams(params);
    assembly.SetMainTool(fed);
}

// Runs the next queued script of an editor on a copy of `object`; the copy
// replaces the object when the script accepts. No script: cancelled.
template <class Object, class Queue>
bool runEditor(Host& host, Queue& queue, const char* name, std::shared_ptr<Object>& object) {
    host.logCall(std::string(name) + (queue.empty() ? " cancelled" : " scripted"));
    if (queue.empty()) {
        return false;
    }
    auto script = std::move(queue.front());
    // The script leaves the queue before it runs, so it is used up even when it declines, and the
    // next call gets the next one.
    queue.pop_front();
    std::shared_ptr<Object> copy = object->Clone();
    if (!script(*copy)) {
        return false;
    }
    object = copy;
    return true;
}

void copyText(char16_t* target, size_t capacity, const std::u16string& text) {
    // The capacity must be at least 1, as one unit is kept for the terminator: with a capacity of
    // 4, "abcde" is stored as "abc" and a zero. The fill clears the whole rest, so no old text
    // stays behind.
    size_t length = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), length, target);
    std::fill(target + length, target + capacity, u'\0');
}

}  // namespace

const TlID TlID::EmptyID;

namespace {

// The ids' engine once a seed is given (control::setToolIdSeed), shared by every thread.
struct SeededIds {
    std::mutex mutex;
    std::optional<std::mt19937_64> engine;
};

SeededIds& seededIds() {
    static SeededIds ids;
    return ids;
}

}  // namespace

TlID TlID::New() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::array<uint64_t, 2> words{};
    {
        SeededIds& seeded = seededIds();
        // Taken even without a seed, because the test for an engine reads shared state. It is held
        // across both draws, so the two words of a seeded identifier are neighbours in the
        // sequence.
        std::lock_guard lock(seeded.mutex);
        for (uint64_t& word : words) {
            word = seeded.engine ? (*seeded.engine)() : engine();
        }
    }
    std::array<uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return TlID(bytes);
}

TlObject::~TlObject() = default;
TlAssemblyItem::~TlAssemblyItem() = default;
TlOpParams::~TlOpParams() = default;
TlTool::~TlTool() = default;
TlToolMill::~TlToolMill() = default;
TlToolEndmill::~TlToolEndmill() = default;
TlToolSlotMill::~TlToolSlotMill() = default;
TlToolReamer::~TlToolReamer() = default;
TlToolDrill::~TlToolDrill() = default;
TlToolThreading::~TlToolThreading() = default;
TlHolder::~TlHolder() = default;
TlAssembly::~TlAssembly() = default;

std::pair<TlProfile, TlProfile> TlProfile::SplitAtYValue(double y) const {
    std::vector<TlProfileSegment> below;
    std::vector<TlProfileSegment> above;
    double bottom = 0;
    for (const TlProfileSegment& segment : segments_) {
        double top = bottom + segment.length;
        // A segment that ends exactly at y goes below and one that starts there goes above, so no
        // piece of length zero is cut. When y is at or beyond the full height, the upper outline
        // stays empty.
        if (top <= y) {
            below.push_back(segment);
        } else if (bottom >= y) {
            above.push_back(segment);
        } else {
            // Here bottom < y < top, so the length is not zero. A segment of length 10 from
            // diameter 6 to 10, starting at 0 and cut at y = 4, has the share 0.4 and the middle
            // 7.6: 4 long from 6 to 7.6, then 6 long from 7.6 to 10.
            double share = (y - bottom) / segment.length;
            double middle = segment.startDiameter + share * (segment.endDiameter - segment.startDiameter);
            below.push_back({y - bottom, segment.startDiameter, middle});
            above.push_back({top - y, middle, segment.endDiameter});
        }
        bottom = top;
    }
    return {TlProfile(std::move(below)), TlProfile(std::move(above))};
}

int TlAssemblyItem::GetProfile(TlProfile& profile) const {
    profile = TlProfile();
    return 1;
}

// A new field must be added to this list, or clones silently lose it. The parameters and the
// profile are cloned rather than shared, so a change to one tool does not reach its copy; the base
// part carries the identifier over, so a clone has the same one.
TlToolMill::TlToolMill(const TlToolMill& other)
    : TlTool(other),
      code_(other.code_),
      diameter_(other.diameter_),
      arbor_(other.arbor_),
      shoulderDiameter_(other.shoulderDiameter_),
      overallLength_(other.overallLength_),
      physicalLength_(other.physicalLength_),
      shoulderLength_(other.shoulderLength_),
      cuttingDepth_(other.cuttingDepth_),
      flutes_(other.flutes_),
      diameterOffset_(other.diameterOffset_),
      lengthOffset_(other.lengthOffset_),
      cornerRadius_(other.cornerRadius_),
      spindleDir_(other.spindleDir_),
      pilotDiameter_(other.pilotDiameter_),
      coolant_(other.coolant_),
      material_(other.material_),
      threadPitch_(other.threadPitch_),
      adjusted_(other.adjusted_),
      opParams_(other.opParams_ ? other.opParams_->Clone() : nullptr),
      profile_(other.profile_ ? std::make_shared<TlProfile>(*other.profile_) : nullptr) {}

// The classes derived from this one override Clone with their own constructors; without that, a
// copy made through a base pointer would lose the derived type and its fields.
std::shared_ptr<TlToolMill> TlToolMill::Clone() const {
    return std::shared_ptr<TlToolMill>(new TlToolMill(*this));
}

std::shared_ptr<TlOpParams> TlToolMill::GetOpParams() const {
    // Edits to the result reach the tool only through SetOpParams. Clone is virtual, so
    // hole-making parameters keep their type.
    return opParams_ ? opParams_->Clone() : std::make_shared<TlOpParams>();
}

void TlToolMill::SetOpParams(const std::shared_ptr<TlOpParams>& params) {
    opParams_ = params ? params->Clone() : nullptr;
}

int TlToolMill::GetProfile(TlProfile& profile) const {
    // A stored outline wins even when it has no segments, and the status is then still 0.
    if (profile_) {
        profile = *profile_;
        return 0;
    }
    // Cutting part, shoulder and arbor, each up to its own length.
    std::vector<TlProfileSegment> segments;
    double height = 0;
    const auto addUpTo = [&](double length, double diameter) {
        // A length that does not rise above the current height adds no segment. Lengths 25, 30 and
        // 75 give segments of 25, 5 and 45; with a shoulder of 20 instead of 30 they would be 25
        // and 50.
        if (length > height) {
            segments.push_back({length - height, diameter, diameter});
            height = length;
        }
    };
    addUpTo(cuttingDepth_, diameter_);
    addUpTo(shoulderLength_, shoulderDiameter_);
    addUpTo(overallLength_, arbor_);
    profile = TlProfile(std::move(segments));
    return profile.IsEmpty() ? 1 : 0;
}

void TlToolMill::ToOld(tp_tool& record) const {
    // Clears the slot and whatever else is not set below, so the caller may pass an unfilled
    // record.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.tool_no = GetToolNumber();
    record.type = code_;
    record.flutes = flutes_;
    record.material = material_;
    record.coolant = coolant_;
    record.metric = GetIsMetric() ? 1 : 0;
    record.profile_kind = GetIsCustom() ? 1 : 0;
    record.dia_off = diameterOffset_;
    record.len_off = lengthOffset_;
    record.dia = diameter_;
    record.crad = cornerRadius_;
    record.thread_pitch = threadPitch_;
    if (const auto* endmill = dynamic_cast<const TlToolEndmill*>(this)) {
        record.taper_angle = endmill->GetTaperAngle();
    }
    std::shared_ptr<TlOpParams> params = GetOpParams();
    record.feed = params->GetFeedRate();
    record.plunge = params->GetPlungeRate();
    record.retract = params->GetRetractRate();
    record.rpm = params->GetSpindleSpeed();
    copyText(record.name, std::size(record.name), GetDescription());
    // The tool system keeps no capability and no step limits: the record says
    // both kinds of cut and no limit below the whole diameter.
    record.layout = CLASSIC_LAYOUT_EXTENDED;
    record.spindle_dir = static_cast<int16_t>(spindleDir_);
    record.min_dia = pilotDiameter_;
    record.radial_step[0] = 100;
    record.axial_step[0] = 100;
    record.flute_len = cuttingDepth_;
    record.shoulder_len = shoulderLength_;
    // The record gets the physical length and not the overall one; on the way back
    // assemblyFromRecord gives this value to both.
    record.body_len = physicalLength_;
    record.shaft_dia = arbor_;
}

std::shared_ptr<TlToolMill> TlToolEndmill::Clone() const {
    return std::shared_ptr<TlToolMill>(new TlToolEndmill(*this));
}

std::shared_ptr<TlToolMill> TlToolSlotMill::Clone() const {
    return std::shared_ptr<TlToolMill>(new TlToolSlotMill(*this));
}

std::shared_ptr<TlToolMill> TlToolReamer::Clone() const {
    return std::shared_ptr<TlToolMill>(new TlToolReamer(*this));
}

TlToolDrill::TlToolDrill() { SetOpParams(std::make_shared<TlHolemakingOpParams>()); }

std::shared_ptr<TlToolMill> TlToolDrill::Clone() const {
    return std::shared_ptr<TlToolMill>(new TlToolDrill(*this));
}

std::shared_ptr<TlHolemakingOpParams> TlToolDrill::GetHolemakingOpParams() const {
    auto params = std::dynamic_pointer_cast<TlHolemakingOpParams>(GetOpParams());
    return params ? params : std::make_shared<TlHolemakingOpParams>();
}

std::shared_ptr<TlToolMill> TlToolThreading::Clone() const {
    return std::shared_ptr<TlToolMill>(new TlToolThreading(*this));
}

std::shared_ptr<TlToolMill> MakeToolForCode(int16_t code) {
    std::shared_ptr<TlToolMill> tool;
    if (code >= 1 && code <= 3) {
        tool = std::make_shared<TlToolDrill>();
    } else if (code == 4 || code == 5) {
        tool = std::make_shared<TlToolThreading>();
        tool->SetOpParams(std::make_shared<TlHolemakingOpParams>());
    } else if (code == 6) {
        tool = std::make_shared<TlToolReamer>();
    } else if (code == 14) {
        tool = std::make_shared<TlToolSlotMill>();
    } else {
        tool = std::make_shared<TlToolEndmill>();
    }
    tool->SetMCToolType(code);
    return tool;
}

void TlHolder::AddSegment(double endDiameter, double startDiameter, double length) {
    // The end diameter comes first and the length last, unlike in TlProfileSegment, which starts
    // with the length; three doubles in the wrong order would compile all the same.
    segments_.push_back({endDiameter, startDiameter, length});
}

std::shared_ptr<TlAssembly> TlAssembly::Clone() const {
    auto copy = std::shared_ptr<TlAssembly>(new TlAssembly(*this));
    copy->tool_ = tool_ ? tool_->Clone() : nullptr;
    copy->holder_ = holder_ ? holder_->Clone() : nullptr;
    return copy;
}

void TlAssembly::ResetIDs() {
    TlObject::ResetIDs();
    if (tool_) {
        tool_->ResetIDs();
    }
    if (holder_) {
        holder_->ResetIDs();
    }
}

void TlAssembly::SetToolNumber(int32_t number) {
    if (tool_) {
        tool_->SetToolNumber(number);
    }
}

std::shared_ptr<TlAssembly> ITlAssemblyFactory::CreateAssembly(
    const std::shared_ptr<TlToolMill>& tool) const {
    auto assembly = std::make_shared<TlAssembly>();
    if (tool) {
        // The clone keeps the tool's identifier, by which StoreAssembly recognises a tool from
        // CreateTool.
        assembly->SetMainTool(tool->Clone());
        assembly->SetSlot(tool->GetSlot());
        assembly->SetStickout(tool->GetOverallLength());
    }
    return assembly;
}

std::shared_ptr<TlHolder> ITlAssemblyItemFactory::CreateHolder() const {
    return std::make_shared<TlHolder>();
}

ITlAssemblyFactory CreateITlAssemblyFactory() { return ITlAssemblyFactory(); }
ITlAssemblyItemFactory CreateITlAssemblyItemFactory() { return ITlAssemblyItemFactory(); }

bool IToolSystem::GetAssemblyBySlot(int32_t slot, std::shared_ptr<TlAssembly>& assembly) const {
    HostLock host;
    auto& assemblies = toolArea(*host).assemblies;
    auto found = assemblies.find(slot);
    assembly = found == assemblies.end() ? nullptr : found->second->Clone();
    return assembly != nullptr;
}

std::vector<std::shared_ptr<TlAssembly>> IToolSystem::GetAllAssemblies() const {
    HostLock host;
    std::vector<std::shared_ptr<TlAssembly>> result;
    for (const auto& [slot, assembly] : toolArea(*host).assemblies) {
        result.push_back(assembly->Clone());
    }
    return result;
}

int32_t IToolSystem::StoreAssembly(TlAssembly& assembly) {
    // A tool made without a machine group joins the active one, as the
    // host's new tools do.
    if (assembly.GetMachineGroup() == 0) {
        // Asked before this function takes the host lock. The group stays on the caller's assembly
        // even when the store is refused below.
        assembly.SetMachineGroup(OMgetActiveMachineGroup(false));
    }
    HostLock host;
    host->logCall("StoreAssembly");
    if (host->shouldFail("StoreAssembly") || !assembly.GetMainToolMill()) {
        return 0;
    }
    ToolSystemArea& area = toolArea(*host);
    int32_t slot = assembly.GetSlot();
    // A slot is free only when neither table uses it. Asking for slot 2 while 1, 2 and 4 are in
    // use gives 3.
    if (slot < 1 || area.assemblies.count(slot) != 0 || host->area<ToolTable>().tools.count(slot) != 0) {
        slot = area.firstFreeSlot(*host);
    }
    assembly.SetSlot(slot);
    std::vector<TlID>& created = area.createdTools;
    // A tool is new when its identifier is in the list; the entry is taken off, so the feeds are
    // not filled in again later. This must come before place, which writes the stored copy and the
    // record from the assembly.
    if (const auto made = std::find(created.begin(), created.end(), assembly.GetMainToolMill()->GetID());
        made != created.end()) {
        created.erase(made);
        giveNewToolFeeds(assembly);
    }
    area.place(*host, assembly);
    return slot;
}

bool IToolSystem::UpdateAssembly(TlAssembly& assembly, int) {
    HostLock host;
    host->logCall("UpdateAssembly " + std::to_string(assembly.GetSlot()));
    ToolSystemArea& area = toolArea(*host);
    if (host->shouldFail("UpdateAssembly") || area.assemblies.count(assembly.GetSlot()) == 0 ||
        !assembly.GetMainToolMill()) {
        return false;
    }
    area.place(*host, assembly);
    return true;
}

std::shared_ptr<TlToolMill> IToolSystem::CreateTool(int16_t code, int32_t slot) {
    HostLock host;
    host->logCall("CreateTool " + std::to_string(code));
    std::shared_ptr<TlToolMill> tool = MakeToolForCode(code);
    // A refused tool is still an object, so callers must test the identifier and not the pointer.
    if (host->shouldFail("CreateTool")) {
        tool->SetID(TlID::EmptyID);
        return tool;
    }
    // The host's defaults for a new tool.
    tool->SetOverallDiameter(10);
    tool->SetArborDiameter(10);
    tool->SetShoulderDiameter(10);
    tool->SetCuttingDepth(25);
    tool->SetShoulderLength(30);
    tool->SetOverallLength(75);
    tool->SetTruePhysicalLength(75);
    tool->SetFluteCount(4);
    tool->SetIsMetric(true);
    tool->SetToolNumber(1);
    ToolSystemArea& area = toolArea(*host);
    bool taken = area.assemblies.count(slot) != 0 || host->area<ToolTable>().tools.count(slot) != 0;
    // The slot is only proposed, not reserved: two tools created in a row can name the same one,
    // and StoreAssembly chooses again if it is taken by then.
    tool->SetSlot(slot < 1 || taken ? area.firstFreeSlot(*host) : slot);
    // Marks the tool for feeds in StoreAssembly; giving it a fresh identifier before that breaks
    // the link.
    area.createdTools.push_back(tool->GetID());
    return tool;
}

int IToolSystem::DeleteTool(int32_t slot, int, int, int) {
    HostLock host;
    host->logCall("DeleteTool " + std::to_string(slot));
    ToolSystemArea& area = toolArea(*host);
    if (host->shouldFail("DeleteTool") || area.assemblies.count(slot) == 0) {
        return 1;
    }
    area.remove(*host, slot);
    return 0;
}

bool IToolSystem::EditTool(std::shared_ptr<TlToolMill>& tool, int, int, int) {
    HostLock host;
    return tool && runEditor(*host, toolArea(*host).toolEditor, "EditTool", tool);
}

void IToolSystem::OpenToolManager(int, int) {
    HostLock host;
    host->logCall("OpenToolManager");
}

bool IToolSystem::NewHolder(std::shared_ptr<TlHolder>& holder) {
    HostLock host;
    std::shared_ptr<TlHolder> made = std::make_shared<TlHolder>();
    // Shares its script queue with EditHolder, so scripts are used in the order of the calls to
    // both.
    if (!runEditor(*host, toolArea(*host).holderEditor, "NewHolder", made)) {
        return false;
    }
    holder = made;
    return true;
}

bool IToolSystem::EditHolder(std::shared_ptr<TlHolder>& holder) {
    HostLock host;
    return holder && runEditor(*host, toolArea(*host).holderEditor, "EditHolder", holder);
}

bool IToolSystem::AssignHolderToTool(const TlHolder& holder, int32_t toolNumber) {
    HostLock host;
    host->logCall("AssignHolderToTool " + std::to_string(toolNumber));
    ToolSystemArea& area = toolArea(*host);
    bool assigned = false;
    for (auto& [slot, stored] : area.assemblies) {
        if (stored->GetToolNumber() == toolNumber) {
            std::shared_ptr<TlAssembly> copy = stored->Clone();
            copy->SetMainHolder(holder.Clone());
            // The copy goes under the slot that is being visited, so no key is added during the
            // loop, and its record is rebuilt as well.
            area.place(*host, *copy);
            assigned = true;
        }
    }
    return assigned;
}

bool IToolSystem::GetClassicRecord(const TlAssembly& assembly, tp_tool& record) const {
    std::shared_ptr<TlToolMill> tool = assembly.GetMainToolMill();
    if (!tool) {
        return false;
    }
    tool->ToOld(record);
    // Must follow ToOld, which clears the whole record, slot included.
    record.slot = assembly.GetSlot();
    return true;
}

bool IToolSystem::WriteToolToOperation(int32_t slot, operation& record) const {
    std::shared_ptr<TlAssembly> assembly;
    // An empty slot leaves the operation as it was, since nothing is written before the look-up
    // succeeds.
    if (!GetAssemblyBySlot(slot, assembly) || !GetClassicRecord(*assembly, record.tool)) {
        return false;
    }
    record.tl_slot = slot;
    return true;
}

IToolSystem& GetToolSystem() {
    static IToolSystem system;
    return system;
}

}  // namespace Cnc::Tool

using namespace Cnc::Tool;

int32_t ToolSystemArea::firstFreeSlot(Host& host) const {
    const auto& records = host.area<ToolTable>().tools;
    int32_t slot = 1;
    while (assemblies.count(slot) != 0 || records.count(slot) != 0) {
        ++slot;
    }
    return slot;
}

void ToolSystemArea::place(Host& host, const TlAssembly& assembly) {
    std::shared_ptr<TlAssembly> copy = assembly.Clone();
    // The assembly must have a main tool. Slot numbers are set on the copy's tool and holder so
    // that they agree with the key it is stored under.
    copy->GetMainToolMill()->SetSlot(copy->GetSlot());
    if (copy->HasMainHolder()) {
        copy->GetMainHolder()->SetSlot(copy->GetSlot());
    }
    tp_tool record;
    GetToolSystem().GetClassicRecord(*copy, record);
    // Record and assembly come from the same copy, which keeps the two tables in step.
    host.area<ToolTable>().tools[copy->GetSlot()] = record;
    assemblies[copy->GetSlot()] = copy;
}

void ToolSystemArea::remove(Host& host, int32_t slot) {
    assemblies.erase(slot);
    host.area<ToolTable>().tools.erase(slot);
}

std::shared_ptr<TlAssembly> assemblyFromRecord(const tp_tool& record) {
    std::shared_ptr<TlToolMill> tool = MakeToolForCode(record.type);
    tool->SetToolNumber(record.tool_no);
    tool->SetFluteCount(record.flutes);
    tool->SetToolMaterialCode(record.material);
    tool->SetPreXCoolant(record.coolant);
    tool->SetIsMetric(record.metric == 1);
    tool->SetIsCustom(record.profile_kind != 0);
    tool->SetDiameterOffsetNum(record.dia_off);
    tool->SetLengthOffsetNum(record.len_off);
    tool->SetOverallDiameter(record.dia);
    tool->SetArborDiameter(record.dia);
    tool->SetShoulderDiameter(record.dia);
    tool->SetCornerRadius(record.crad);
    tool->SetThreadPitch(record.thread_pitch);
    if (auto endmill = std::dynamic_pointer_cast<TlToolEndmill>(tool)) {
        endmill->SetTaperAngle(record.taper_angle);
    }
    std::shared_ptr<TlOpParams> params = tool->GetOpParams();
    params->SetFeedRate(record.feed);
    params->SetPlungeRate(record.plunge);
    params->SetRetractRate(record.retract);
    params->SetSpindleSpeed(record.rpm);
    tool->SetOpParams(params);
    // Without the extended layout the lengths stay 0, so GetProfile finds no outline and the
    // stickout is 0.
    if (record.layout == CLASSIC_LAYOUT_EXTENDED) {
        tool->SetSpindleDir(record.spindle_dir);
        tool->SetRequiredPilotDiameter(record.min_dia);
        tool->SetCuttingDepth(record.flute_len);
        tool->SetShoulderLength(record.shoulder_len);
        tool->SetOverallLength(record.body_len);
        tool->SetTruePhysicalLength(record.body_len);
        tool->SetArborDiameter(record.shaft_dia);
    }
    size_t length = 0;
    // A name that fills the array has no terminator, so the length is bounded by its size.
    while (length < std::size(record.name) && record.name[length] != u'\0') {
        ++length;
    }
    tool->SetDescription(std::u16string(record.name, length));
    tool->SetSlot(record.slot);
    auto assembly = CreateITlAssemblyFactory().CreateAssembly(tool);
    assembly->SetSlot(record.slot);
    return assembly;
}

namespace control {

bool setTool(const tp_tool& tool) {
    if (tool.slot < 1) {
        return false;
    }
    HostLock host;
    host->area<ToolSystemArea>().assemblies[tool.slot] = assemblyFromRecord(tool);
    // The record is stored as given and not rebuilt from the assembly, so values the typed tool
    // does not keep survive until place next writes the slot.
    host->area<ToolTable>().tools[tool.slot] = tool;
    return true;
}

bool removeTool(int32_t slot) {
    HostLock host;
    host->area<ToolSystemArea>().assemblies.erase(slot);
    return host->area<ToolTable>().tools.erase(slot) != 0;
}

}  // namespace control

tp_holder TpHolderConverter::ToOld(const TlHolder& holder) {
    tp_holder old;
    old.library = holder.GetLibraryName();
    old.name = holder.GetName();
    for (const TlHolderSegment& segment : holder.GetSegments()) {
        old.points.push_back({segment.endDiameter, segment.startDiameter, segment.length});
    }
    old.count = static_cast<int16_t>(old.points.size());
    return old;
}

bool HolderGetHolder(int32_t id, tp_holder& holder) {
    HostLock host;
    const auto& holders = host->area<ToolSystemArea>().holders;
    auto found = holders.find(id);
    if (found == holders.end()) {
        return false;
    }
    holder = found->second;
    return true;
}

int32_t HolderCopyHolder(const tp_holder& holder) {
    HostLock host;
    ToolSystemArea& area = host->area<ToolSystemArea>();
    // The counter moves on with each call, so copying the same holder twice gives two entries.
    int32_t id = area.nextHolderId++;
    area.holders[id] = holder;
    host->logCall("HolderCopyHolder " + std::to_string(id));
    return id;
}

namespace control {

void setToolIdSeed(std::optional<uint64_t> seed) {
    Cnc::Tool::SeededIds& seeded = Cnc::Tool::seededIds();
    std::lock_guard lock(seeded.mutex);
    // Without a seed the engine stays empty and TlID::New goes back to the random engine of each
    // thread. The same seed again restarts the sequence, so earlier identifiers come up once more.
    seeded.engine.reset();
    if (seed) {
        seeded.engine.emplace(*seed);
    }
}

}  // namespace control

}  // namespace mastercam
