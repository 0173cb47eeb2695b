/*
 * Translates tools between the host's forms and ToolSpecification. Reading starts from a classic
 * record or from the assembly in a slot; both ways share the helpers for corner radius and holder
 * outline. Writing either makes a tool, through createToolX8, or changes the one in a slot,
 * through setToolX8, which first reads the present tool back to see what differs. Changes to an
 * assembly are handed to the tool system by StoreAssembly or UpdateAssembly as a last step.
 * SetHolder works apart from this, on the host's operations and holder records.
 */
#include "qor/mastercam/Tool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/CodePage.h"
#include "base/TextEditing.h"
#include "geometry/Math.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/HolderDefinition.h"
#include "qor/mastercam/MasterCam.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/ToolManager.h"
#include "standins/mastercam/ToolSystem.h"

using namespace mastercam::Cnc::Tool;

namespace {

// The tolerance for lengths: a chamfer shorter than this counts as none, and a stickout this close
// to the physical length counts as equal to it.
constexpr double kNearZero = 1e-9;

// The host fills the pointer passed in; it stays null when nothing is assigned, and callers take
// null as an empty slot.
std::shared_ptr<TlAssembly> findAssembly(uint32_t slot) {
    std::shared_ptr<TlAssembly> assembly;
    GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly);
    return assembly;
}

// Holder segments from the last to the first, each as a step to its start
// diameter and a piece over its length to its end diameter.
std::vector<ToolGeometry::Section> holderSectionsOf(const TlAssembly& assembly) {
    std::vector<ToolGeometry::Section> sections;
    if (!assembly.HasMainHolder()) {
        return sections;
    }
    const std::vector<TlHolderSegment>& segments = assembly.GetMainHolder()->GetSegments();
    // A segment of length 20 that widens from 40 to 50 becomes {0, 40} and {20, 50}. The
    // zero-length step lets the diameter jump between neighbouring segments.
    for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment) {
        sections.push_back({0, segment->startDiameter});
        sections.push_back({segment->length, segment->endDiameter});
    }
    return sections;
}

// The shaft: the outline between the shoulder and the overall length.
std::vector<ToolGeometry::Section> shaftSectionsOf(const TlToolMill& tool) {
    std::vector<ToolGeometry::Section> sections;
    TlProfile profile;
    // A nonzero answer is taken as no outline, which leaves the sections empty and makes
    // arborDiameterOf fall back on the shaft diameter.
    if (tool.GetProfile(profile) != 0) {
        return sections;
    }
    // Two cuts isolate the shaft: the first keeps what lies below the overall length, the second
    // what lies above the shoulder. With an overall length of 80 and a shoulder of 30, the outline
    // from 30 to 80 remains.
    TlProfile belowTop = profile.SplitAtYValue(tool.GetOverallLength()).first;
    if (belowTop.IsEmpty()) {
        return sections;
    }
    TlProfile shaft = belowTop.SplitAtYValue(tool.GetShoulderLength()).second;
    for (const TlProfileSegment& segment : shaft.GetProfileSegments()) {
        sections.push_back({0, segment.startDiameter});
        sections.push_back({segment.length, segment.endDiameter});
    }
    return sections;
}

// Chooses by the host's own kind code, not by a TOOL_ value. Code 14 takes the arbor diameter and
// code 12 the overall diameter, while code 10, which is in neither group, takes the shoulder
// diameter.
double shaftDiameterFor(const TlToolMill& tool) {
    int16_t code = tool.GetMCToolType();
    if (code == 14 || code == 16) {
        return tool.GetArborDiameter();
    }
    if ((code >= 1 && code <= 9) || code == 12 || code == 15 || code == 22) {
        return tool.GetOverallDiameter();
    }
    return tool.GetShoulderDiameter();
}

// The largest diameter of the shaft sections, or the shaft diameter without any.
double arborDiameterOf(const ToolSpecification& tool) {
    if (tool.shaftSections.empty()) {
        return tool.shaftDiameter;
    }
    // Zero-length steps count too, so a shaft of {0, 16} and {20, 12} gives 16 although it ends at
    // 12.
    double largest = 0;
    for (const ToolGeometry::Section& section : tool.shaftSections) {
        largest = std::max(largest, section.diameter);
    }
    return largest;
}

// The tool record's data on a host tool: texts, numbers, sizes, kind, unit.
void writeToolData(TlToolMill& target, const ToolSpecification& tool) {
    target.SetDescription(tool.description);
    target.SetToolNumber(static_cast<int32_t>(tool.number));
    target.SetDiameterOffsetNum(tool.diameterOffset);
    target.SetLengthOffsetNum(tool.lengthOffset);
    target.SetArborDiameter(arborDiameterOf(tool));
    target.SetOverallDiameter(tool.diameter);
    target.SetCornerRadius(tool.cornerRadius);
    // A kind the host has no code for keeps the host tool's own kind.
    if (const int32_t code = MasterCam::toHostToolType(tool.type); code != 0) {
        target.SetMCToolType(static_cast<int16_t>(code));
    }
    target.SetFluteCount(static_cast<int16_t>(tool.numberOfFlutes));
    // Both lengths get the body length, so a newly written tool starts with no difference between
    // them; setToolX8 later replaces only the overall length, by the stickout.
    target.SetOverallLength(tool.bodyLength);
    target.SetTruePhysicalLength(tool.bodyLength);
    target.SetShoulderLength(tool.shoulderLength);
    // The flute length too, else a tool made from a document keeps the
    // host's own cutting depth and the setup sheet shows that one.
    target.SetCuttingDepth(tool.fluteLength);
    target.SetIsMetric(tool.unit == UNIT_MILLIMETERS);
}

// The corner radius of a kind: none for a flat end mill, half the diameter
// for a ball, else the host's.
double cornerRadiusOf(int32_t type, double diameter, double hostRadius) {
    if (type == TOOL_FLAT_END_MILL) {
        return 0;
    }
    // A ball of diameter 10 gets radius 5 whatever radius the host holds.
    return type == TOOL_BALL_END_MILL ? 0.5 * diameter : hostRadius;
}

// A text field up to its first zero, trimmed.
template <class Char, size_t N>
std::basic_string<Char> trimmedText(const Char (&field)[N]) {
    size_t length = 0;
    // The bound comes first, so a field filled to its end without a zero is read whole and never
    // beyond.
    while (length < N && field[length] != 0) {
        ++length;
    }
    return trim(std::basic_string_view<Char>(field, length));
}

// The holder a classic record names in its chuck text, else its plain holder.
std::vector<ToolGeometry::Section> classicHolderSections(const mastercam::tp_tool& record) {
    const std::string chuck = trimmedText(record.chuck_text);
    const size_t start = chuck.find("$holder{");
    if (start == std::string::npos) {
        // Both measures must be usable. A holder 50 long and 40 wide then becomes the plain
        // cylinder {0, 40}, {50, 40}.
        if (Math::isPositiveProper(record.holder_len) && Math::isPositiveProper(record.holder_dia)) {
            return {{0, record.holder_dia}, {record.holder_len, record.holder_dia}};
        }
        return {};
    }
    const size_t end = chuck.find('}', start);
    // A definition that is opened but not closed gives no holder at all; the plain measures are
    // used only when the marker is absent.
    if (end == std::string::npos) {
        return {};
    }
    // The substring runs from the dollar sign through the closing brace: with start 3 and end 20
    // it has 18 characters.
    Validified<std::vector<ToolGeometry::Section>> holder =
        getHolderDefinition(chuck.substr(start, end - start + 1));
    return holder.isValid() ? *holder : std::vector<ToolGeometry::Section>{};
}

}  // namespace

// In the initializers slot is the parameter, so reading the tool does not depend on the order of
// the members. A slot without an assembly leaves a default specification.
Tool::Tool(uint32_t slot) : slot(slot), tool(getToolFromSlot(slot)) {}

// Only the specification is filled from the record; the record's own slot serves to find the
// holder and is not kept here.
Tool::Tool(const mastercam::tp_tool& record) : tool(getTool(record)) {}

// Builds a specification from a classic record. The basic fields are always read, the further ones
// only in the extended layout, and the holder comes from the assembly in the record's slot when
// there is one.
ToolSpecification Tool::getTool(const mastercam::tp_tool& record) {
    ToolSpecification spec;
    spec.type = MasterCam::toToolType(record.type);
    const double diameter = record.dia;
    spec.number = static_cast<uint32_t>(record.tool_no);
    spec.diameterOffset = record.dia_off;
    spec.lengthOffset = record.len_off;
    spec.diameter = diameter;
    spec.cuttingFeedrate = record.feed;
    spec.plungeFeedrate = record.plunge;
    spec.retractionFeedrate = record.retract;
    spec.spindleSpeed = static_cast<double>(record.rpm);
    spec.numberOfFlutes = static_cast<uint32_t>(static_cast<int32_t>(record.flutes));
    spec.threadPitch = record.thread_pitch;
    spec.material = static_cast<uint32_t>(MasterCam::toToolMaterial(record.material));
    spec.cornerRadius = cornerRadiusOf(spec.type, diameter, record.crad);
    // Kinds without a taper and negative angles give 0, and larger angles stop at 90, so 118
    // becomes 90. Reading from a slot allows up to 180 instead.
    spec.taperAngle =
        hasTaperAngle(spec.type) && record.taper_angle >= 0 ? std::min(90.0, record.taper_angle) : 0;
    spec.description = trimmedText(record.name);
    spec.hostText = toNarrow(trimmedText(record.holder_text));
    // Any nonzero profile kind marks the tool as custom, but only kind 2 with a reference brings
    // an outline with it; half the diameter is passed along as the radius.
    spec.custom = record.profile_kind != 0;
    if (record.profile_kind == 2 && record.profile_ref != 0) {
        spec.customProfile = MasterCam::getLevelProfile(record.profile_ref, diameter / 2);
        spec.profileId = record.profile_ref;
    }
    spec.unit = record.metric == 1 ? UNIT_MILLIMETERS : UNIT_INCHES;

    // In other layouts these fields are not read, and the specification keeps its defaults for
    // them.
    if (record.layout == mastercam::CLASSIC_LAYOUT_EXTENDED) {
        if ((spec.type >= TOOL_FLAT_END_MILL && spec.type <= TOOL_LOLLIPOP_MILL) || spec.type == 33) {
            // Capabilities 0, 1 and 2 become 3, 2 and 1; another value leaves the default in
            // place.
            switch (record.capability) {
                case 0:
                    spec.capabilities = 3;
                    break;
                case 1:
                    spec.capabilities = 2;
                    break;
                case 2:
                    spec.capabilities = 1;
                    break;
                default:
                    break;
            }
        }
        spec.clockwise = record.spindle_dir == 0;
        spec.minimumDiameter = record.min_dia;
        spec.maximumRadialStep = std::max(record.radial_step[0], record.radial_step[1]);
        // The axial steps are percentages of the diameter, unlike the radial ones above. Steps of
        // 50 and 25 on a diameter of 10 give 5, and a negative diameter counts as 0.
        spec.maximumAxialStep =
            std::max(record.axial_step[0], record.axial_step[1]) / 100 * std::max(diameter, 0.0);
        spec.fluteLength = record.flute_len;
        spec.shoulderLength = record.shoulder_len;
        spec.bodyLength = record.body_len;
        spec.shaftDiameter = record.shaft_dia;
        spec.productId = trimmedText(record.product_id);
    }
    // An assembly takes precedence even when it has no main holder: the sections are then empty,
    // and the record's chuck text is not consulted.
    std::shared_ptr<TlAssembly> assembly =
        record.slot > 0 ? findAssembly(static_cast<uint32_t>(record.slot)) : nullptr;
    if (assembly) {
        spec.holderSections = holderSectionsOf(*assembly);
    } else if (record.layout == mastercam::CLASSIC_LAYOUT_EXTENDED) {
        spec.holderSections = classicHolderSections(record);
    }
    return spec;
}

// Slot 0 stands for no tool and is answered without asking the host.
bool Tool::exists(uint32_t slot) { return slot != 0 && findAssembly(slot) != nullptr; }

ToolSpecification Tool::getToolFromSlot(uint32_t slot) {
    return exists(slot) ? getTool(slot) : ToolSpecification();
}

// Builds a specification from the assembly in a slot, or a default one when the slot has no
// assembly or its assembly no milling tool. Angle and tip are gathered in local variables first,
// because which of them is kept depends on the kind, decided further down.
ToolSpecification Tool::getTool(uint32_t slot) {
    traceLog(TRACE_TOOLS, "Tool::getTool(const void* nativeTool)\n");
    ToolSpecification spec;
    std::shared_ptr<TlAssembly> assembly = findAssembly(slot);
    std::shared_ptr<TlToolMill> tool = assembly ? assembly->GetMainToolMill() : nullptr;
    if (!tool) {
        return spec;
    }
    std::shared_ptr<TlOpParams> params = tool->GetOpParams();
    spec.type = MasterCam::toToolType(tool->GetMCToolType());

    mastercam::tp_tool old;
    // The classic form is made only for the description and the thread pitch, both taken from it
    // below.
    tool->ToOld(old);
    std::u16string_view oldName(old.name, std::char_traits<char16_t>::length(old.name));
    spec.clockwise = tool->GetSpindleDir() == 0;
    spec.minimumDiameter = tool->GetRequiredPilotDiameter();
    spec.description = trim(oldName);
    spec.holderSections = holderSectionsOf(*assembly);

    spec.custom = tool->GetIsCustom();
    spec.number = static_cast<uint32_t>(tool->GetToolNumber());
    spec.diameterOffset = tool->GetDiameterOffsetNum();
    spec.lengthOffset = tool->GetLengthOffsetNum();
    spec.stickout = assembly->GetStickout();
    spec.hostName = toNarrow(assembly->GetName());

    const double diameter = tool->GetOverallDiameter();
    spec.diameter = diameter;
    spec.shaftSections = shaftSectionsOf(*tool);
    spec.shaftDiameter = shaftDiameterFor(*tool);

    double angle = 0;
    double tip = 0;
    // The casts that follow are separate tests and not alternatives, so a later match replaces the
    // angle or tip set by an earlier one.
    if (const auto* endmill = dynamic_cast<const TlToolEndmill*>(tool.get())) {
        angle = spec.type == TOOL_FLAT_END_MILL ? 0 : endmill->GetTaperAngle();
        tip = endmill->GetTipDiameter();
        // Corner type 1 is a chamfered corner: a diameter of 10 with a chamfer of 1 gives a tip of
        // 8. The tip is stored at once here, since the kind-dependent code below copies it only
        // for chamfer mills, reamers and slot mills.
        if (endmill->GetCornerType() == 1) {
            angle = 45;
            tip = diameter - 2 * endmill->GetChamferLength();
            spec.tipDiameter = tip;
        }
    }
    if (const auto* slotMill = dynamic_cast<const TlToolSlotMill*>(tool.get())) {
        if (slotMill->GetChamferLength() >= kNearZero) {
            tip = diameter - 2 * slotMill->GetChamferLength();
        }
    }
    if (const auto* reamer = dynamic_cast<const TlToolReamer*>(tool.get())) {
        if (reamer->GetChamferLength() >= kNearZero) {
            tip = diameter - 2 * reamer->GetChamferLength();
        }
    }
    if (const auto* drill = dynamic_cast<const TlToolDrill*>(tool.get())) {
        angle = drill->GetTipAngle();
        std::shared_ptr<TlHolemakingOpParams> holemaking = drill->GetHolemakingOpParams();
        // The host gives pecks, clearance and chip break as percentages of the diameter: a peck of
        // 25 on a diameter of 8 becomes 2. The dwell is no length and is taken as it stands.
        const double perCent = diameter / 100;
        spec.cycleType = holemaking->GetCannedCycleType();
        spec.peck1 = perCent * holemaking->GetPeck1();
        spec.peck2 = perCent * holemaking->GetPeck2();
        spec.peckClearance = perCent * holemaking->GetPeckClear();
        spec.chipBreak = perCent * holemaking->GetChipBreak();
        spec.dwell = holemaking->GetDwell();
    }
    if (dynamic_cast<const TlToolThreading*>(tool.get()) != nullptr && tool->HasOpParams()) {
        // The parameters of a threading tool need not be the holemaking ones, so the cycle type is
        // read only when the cast succeeds.
        if (auto holemaking = std::dynamic_pointer_cast<TlHolemakingOpParams>(params)) {
            spec.cycleType = holemaking->GetCannedCycleType();
        }
    }

    spec.fluteLength = tool->GetCuttingDepth();
    spec.numberOfFlutes = static_cast<uint32_t>(static_cast<int32_t>(tool->GetFluteCount()));
    spec.bodyLength = tool->GetTruePhysicalLength();
    spec.shoulderLength = tool->GetShoulderLength();
    // The limit of 180 leaves room for drill tip angles, so 118 stays 118; kinds without a taper
    // get 0 even if an angle was gathered.
    spec.taperAngle = hasTaperAngle(spec.type) && angle >= 0 ? std::min(180.0, angle) : 0;

    // These two kinds have a fixed angle of 45, which replaces the value just stored, and their
    // corner radius keeps its default. A reamer of diameter 10 with a chamfer of 0.5 gets a tip of
    // 9.
    if (spec.type == TOOL_CHAMFER_MILL || spec.type == TOOL_REAMER) {
        spec.tipDiameter = tip;
        spec.taperAngle = 45;
    } else {
        if (spec.type == TOOL_SLOT_MILL) {
            spec.tipDiameter = tip;
        }
        spec.cornerRadius = cornerRadiusOf(spec.type, diameter, tool->GetCornerRadius());
    }
    spec.threadPitch = old.thread_pitch;

    spec.cuttingFeedrate = params->GetFeedRate();
    spec.plungeFeedrate = params->GetPlungeRate();
    spec.retractionFeedrate = params->GetRetractRate();
    spec.spindleSpeed = static_cast<double>(params->GetSpindleSpeed());

    // Channels beyond the host's list stay 0; a longer list fills the 20 there are.
    const std::vector<int16_t>& coolant = params->GetCoolant().GetCoolantSettings();
    std::copy_n(coolant.begin(), std::min(coolant.size(), spec.hostCoolant.channels.size()),
                spec.hostCoolant.channels.begin());
    spec.hostCoolant.mode = static_cast<uint16_t>(static_cast<int32_t>(tool->GetPreXCoolant()));

    spec.material = static_cast<uint32_t>(MasterCam::toToolMaterial(tool->GetToolMaterialCode()));
    spec.unit = tool->GetIsMetric() ? UNIT_MILLIMETERS : UNIT_INCHES;
    return spec;
}

// Only chooses the slot; createToolX8 does the work, as it does for createToolAt with the caller's
// slot.
uint32_t Tool::createTool(const ToolSpecification& tool) {
    int32_t slot = MasterCam::findFreeToolSlot(mastercam::Cnc::Tool::GetTlMgr(), {});
    return createToolX8(tool, static_cast<uint32_t>(slot));
}

uint32_t Tool::createToolAt(const ToolSpecification& tool, uint32_t slot) { return createToolX8(tool, slot); }

// Makes a tool in one of two ways: from the tool already in the slot, used as a pattern, or as a
// new host tool when the slot holds none. The answer is the slot the host object reports
// afterwards, so callers should use it and not assume the slot they passed.
uint32_t Tool::createToolX8(const ToolSpecification& tool, uint32_t slot) {
    traceLog(TRACE_TOOLS, "unsigned int Tool::createToolX8(const ToolSpecification& tool)\n");
    IToolSystem& system = GetToolSystem();
    std::shared_ptr<TlAssembly> existing = findAssembly(slot);
    // An assembly without a milling tool offers no pattern and is treated like an empty slot.
    if (existing && existing->GetMainToolMill()) {
        std::shared_ptr<TlAssembly> assembly =
            CreateITlAssemblyFactory().CreateAssembly(existing->GetMainToolMill());
        std::shared_ptr<TlToolMill> made = assembly->GetMainToolMill();
        writeToolData(*made, tool);
        assembly->SetMainTool(made);
        system.StoreAssembly(*assembly);
        traceLog(TRACE_TOOLS, "unsigned int Tool::createToolX8 - return assembly->GetSlot()\n");
        return static_cast<uint32_t>(assembly->GetSlot());
    }
    // A new host tool of the tool record's kind (a flat end mill for a kind
    // the host has no code for), given the same data as above.
    int32_t code = MasterCam::toHostToolType(tool.type);
    std::shared_ptr<TlToolMill> made =
        system.CreateTool(static_cast<int16_t>(code == 0 ? 10 : code), static_cast<int32_t>(slot));
    if (made->GetID() != TlID::EmptyID) {
        writeToolData(*made, tool);
        std::shared_ptr<TlAssembly> assembly = CreateITlAssemblyFactory().CreateAssembly(made);
        system.StoreAssembly(*assembly);
        // The tool's slot is what gets returned, so it is brought into line with the slot of the
        // stored assembly.
        made->SetSlot(assembly->GetSlot());
    }
    traceLog(TRACE_TOOLS, "unsigned int Tool::createTool32019 - toolPtr->GetSlot()\n");
    return static_cast<uint32_t>(made->GetSlot());
}

void Tool::setTool(uint32_t slot, const ToolSpecification& tool) {
    traceLog(TRACE_TOOLS | TRACE_OPEN, "Tool::setTool(unsigned int slot, const ToolSpecification& tool)\n");
    // The early return for an empty slot happens inside this call, so the closing trace below is
    // written in that case too.
    setToolX8(slot, tool);
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "Tool::setTool - End\n");
}

// Changes the tool in a slot in four steps: read the present state, set kind and size where they
// differ, set numbers, stickout and cutting data, then hand the assembly back. A slot without a
// milling tool is left alone, and nothing tells the caller so.
void Tool::setToolX8(uint32_t slot, const ToolSpecification& tool) {
    traceLog(TRACE_TOOLS, "Tool::setToolX8(unsigned int slot, const ToolSpecification& tool)\n");
    std::shared_ptr<TlAssembly> copy = findAssembly(slot);
    std::shared_ptr<TlToolMill> target = copy ? copy->GetMainToolMill() : nullptr;
    if (!target) {
        return;
    }
    // The kind and cutting size, in the host tool's unit; values that read back
    // unchanged are left as the host keeps them.
    const ToolSpecification current = getTool(slot);
    ToolSpecification sized = tool;
    // Sizes are compared in the host tool's unit: half an inch is held against a metric tool as
    // 12.7 and not as 0.5, which would look like a change.
    sized.setUnit(current.unit);
    const int32_t hostType = MasterCam::toHostToolType(tool.type);
    // A host code of 0 means the kind has no counterpart, so the present kind stays.
    if (tool.type != current.type && hostType != 0) {
        target->SetMCToolType(static_cast<int16_t>(hostType));
    }
    if (sized.diameter != current.diameter) {
        target->SetOverallDiameter(sized.diameter);
    }
    if (sized.cornerRadius != current.cornerRadius) {
        target->SetCornerRadius(sized.cornerRadius);
    }

    // The physical length is not changed here and serves as the reference for the flag below: with
    // 80 physical and a stickout of 60 the tool is marked as adjusted, with 80 and 80 it is not.
    const double physicalLength = target->GetTruePhysicalLength();
    const double stickout = tool.getStickout();
    copy->SetStickout(stickout);
    copy->SetName(toWide(tool.hostName));

    target->SetToolNumber(static_cast<int32_t>(tool.number));
    target->SetDiameterOffsetNum(tool.diameterOffset);
    target->SetLengthOffsetNum(tool.lengthOffset);
    target->SetOverallLength(stickout);
    target->SetIsAdjustedForStickout(std::fabs(physicalLength - stickout) > kNearZero);

    std::shared_ptr<TlOpParams> params = target->GetOpParams();
    // The host takes whole revolutions, and the fraction is dropped without rounding: 1999.9
    // becomes 1999.
    params->SetSpindleSpeed(static_cast<int32_t>(std::trunc(tool.spindleSpeed)));
    params->SetFeedRate(tool.cuttingFeedrate);
    params->SetPlungeRate(tool.plungeFeedrate);
    params->SetRetractRate(tool.retractionFeedrate);
    target->SetOpParams(params);

    // The changes are handed on from the inside out, parameters to tool, tool to assembly,
    // assembly to tool system; the update comes last so that it carries the others.
    copy->SetMainTool(target);
    GetToolSystem().UpdateAssembly(*copy, 0);
}

// An empty answer can mean an empty slot as well as an assembly without a main holder.
std::vector<ToolGeometry::Section> Tool::getHolderSections(uint32_t slot) {
    std::shared_ptr<TlAssembly> assembly = findAssembly(slot);
    return assembly ? holderSectionsOf(*assembly) : std::vector<ToolGeometry::Section>();
}

namespace {

// Two holders are the same when library, name, count, type and points agree exactly. An empty text
// equals its placeholder, so a holder without a name matches one recorded as "No name".
bool sameHolder(const mastercam::tp_holder& a, const mastercam::tp_holder& b) {
    const auto orAbsent = [](const std::u16string& text, const char16_t* absent) {
        return text.empty() ? std::u16string(absent) : text;
    };
    return orAbsent(a.library, u"No lib") == orAbsent(b.library, u"No lib") &&
           orAbsent(a.name, u"No name") == orAbsent(b.name, u"No name") && a.count == b.count &&
           a.type == b.type && a.points == b.points;
}

}  // namespace

// Determines the holder identifier for a tool and operation. The candidate is the operation's own
// identifier or, failing that, one from another operation using the same slot; it is then checked
// against the holder the assembly has now. When they match, the candidate stays and nothing is
// written; without an assembly it stays unchecked.
void Tool::SetHolder(long slot, long opid) {
    traceLog(TRACE_HOLDERS | TRACE_OPEN, "Tool::SetHolder(long slot, long opid)\n");
    mastercam::TpOpList list = mastercam::TpMainOpMgr.GetMainOpList();
    const mastercam::operation* own = list.OpByID(static_cast<int32_t>(opid));
    // An operation that is not in the list counts like one without a holder and starts the search
    // below.
    holderIdentifier = own != nullptr ? own->holder_idn : 0;
    if (holderIdentifier == 0) {
        // Another operation with the same tool may already have the holder recorded.
        traceLog(TRACE_HOLDERS, "Check for new holder already used in other operations\n");
        for (size_t i = 0; i < list.ops.size(); ++i) {
            const mastercam::operation* other = list.ops[i];
            // The first match in list order wins; the operation itself is left out, and
            // identifiers of 0 or less do not count.
            if (other->op_idn != opid && other->tl_slot == slot && other->holder_idn > 0) {
                holderIdentifier = other->holder_idn;
                // The number traced is the place in the list counted from 1, not the operation's
                // identifier.
                traceLog(TRACE_HOLDERS, "Holder found in operation %d\n", static_cast<int>(i + 1));
                break;
            }
        }
    }
    std::shared_ptr<TlAssembly> assembly = findAssembly(static_cast<uint32_t>(slot));
    if (assembly) {
        // Without a main holder the default record takes part in the comparison, so having no
        // holder is compared like any other state.
        mastercam::tp_holder current;
        if (assembly->HasMainHolder()) {
            current = mastercam::TpHolderConverter::ToOld(*assembly->GetMainHolder());
        }
        mastercam::tp_holder recorded;
        // An identifier alone is not enough: if its record cannot be fetched, the holder counts as
        // unknown and is created anew.
        const bool known = holderIdentifier != 0 && mastercam::HolderGetHolder(holderIdentifier, recorded);
        traceLog(TRACE_HOLDERS, "Check for same or new holder\n");
        if (!known || !sameHolder(current, recorded)) {
            traceLog(TRACE_HOLDERS, "Create new holder in database\n");
            holderIdentifier = mastercam::HolderCopyHolder(current);
            if (const mastercam::operation* currentOp = mastercam::cur_op()) {
                auto record = std::make_unique<mastercam::operation>(*currentOp);
                // The copy is refreshed from the host before the identifier is set, so that
                // writing it back keeps the stored state of the other fields; if the read fails,
                // nothing is written.
                if (mastercam::operation_manager(record.get(), mastercam::OPMGR_READ, nullptr)) {
                    record->holder_idn = holderIdentifier;
                    mastercam::operation_manager(record.get(), mastercam::OPMGR_WRITE, nullptr);
                }
            }
        }
    }
    traceLog(TRACE_HOLDERS | TRACE_CLOSE, "Tool::SetHolder - End\n");
}
