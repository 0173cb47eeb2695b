/*
 * Converts the host's tool assemblies and holder database to and from the JSON sections of a part
 * file. Writers and readers come in pairs that agree on key names and nesting, so a key changed on
 * one side needs the same change on the other. Saving walks down from assembly to tool and holder,
 * then to profile, operation values and segments; loading rebuilds that tree and reconciles it
 * with the classic records in the host's tool table, which must be filled first. Bad input goes to
 * the section's fail, and the code behind those checks counts on fail not returning.
 */
#include "standins/mastercam/ToolSystemJson.h"

#include <cstdio>

#include "standins/mastercam/ToolSystemArea.h"
#include "standins/mastercam/ToolTable.h"

namespace mastercam {

using namespace Cnc::Tool;

namespace {

// Two lowercase digits per byte with the leading zero kept, so byte 10 gives "0a" and 16 bytes
// give the 32 characters that getId insists on.
std::string idText(const TlID& id) {
    std::string text;
    for (uint8_t byte : id.GetBytes()) {
        // Two digits and the terminating zero that snprintf writes.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// Inverse of idText; upper-case digits are accepted too.
TlID getId(const PartFileSection& in, const std::string& key) {
    std::string text = in.getText(key);
    std::array<uint8_t, 16> bytes{};
    // Checked before the conversion because std::stoul is lenient: it skips leading blanks, takes
    // a sign and stops at the first character that is no digit, so a damaged id would turn into a
    // different one instead of being refused.
    if (text.size() != 32 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        in.fail("\"" + key + "\" is not an identifier of 32 hexadecimal digits");
    }
    // Byte i comes from characters 2i and 2i+1; byte 3, for example, is read from positions 6 and
    // 7.
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
    }
    return TlID(bytes);
}

// Part files hold text as UTF-8 while the tool system works in UTF-16; toUtf8 is the way back.
std::u16string getWide(const PartFileSection& in, const std::string& key) {
    return utf8ToUtf16(in.getText(key));
}

// The fields that tools, holders and assemblies have in common. They go into the same section as
// the specific fields, so the callers must not reuse these four keys for something else.
void putObject(PartFileSection& out, const TlObject& object) {
    out.putText("id", idText(object.GetID()));
    out.putText("name", toUtf8(object.GetName()));
    out.putText("description", toUtf8(object.GetDescription()));
    out.put("slot", object.GetSlot());
}

void getObject(const PartFileSection& in, TlObject& object) {
    object.SetID(getId(in, "id"));
    object.SetName(getWide(in, "name"));
    object.SetDescription(getWide(in, "description"));
    object.SetSlot(static_cast<int32_t>(in.getInteger("slot")));
}

// Reads through 64 bits and checks the range before narrowing: 40000 is refused here, where a bare
// cast would make it -25536.
int16_t getShort(const PartFileSection& in, const std::string& key) {
    int64_t value = in.getInteger(key);
    if (value < INT16_MIN || value > INT16_MAX) {
        in.fail("\"" + key + "\" is out of range");
    }
    return static_cast<int16_t>(value);
}

// The 32-bit counterpart of getShort: 3000000000 is refused instead of wrapping to -1294967296.
int32_t getLong(const PartFileSection& in, const std::string& key) {
    int64_t value = in.getInteger(key);
    if (value < INT32_MIN || value > INT32_MAX) {
        in.fail("\"" + key + "\" is out of range");
    }
    return static_cast<int32_t>(value);
}

void putTool(PartFileSection& out, const TlToolMill& tool) {
    putObject(out, tool);
    // getTool picks the class of the tool from this code before it reads the rest, so the code has
    // to belong to the class whose extra keys are written below.
    out.put("code", tool.GetMCToolType());
    out.putBool("metric", tool.GetIsMetric());
    out.put("number", tool.GetToolNumber());
    out.putBool("custom", tool.GetIsCustom());
    out.putReal("diameter", tool.GetOverallDiameter());
    out.putReal("arborDiameter", tool.GetArborDiameter());
    out.putReal("shoulderDiameter", tool.GetShoulderDiameter());
    out.putReal("overallLength", tool.GetOverallLength());
    out.putReal("physicalLength", tool.GetTruePhysicalLength());
    out.putReal("shoulderLength", tool.GetShoulderLength());
    out.putReal("cuttingDepth", tool.GetCuttingDepth());
    out.put("flutes", tool.GetFluteCount());
    out.put("diameterOffset", tool.GetDiameterOffsetNum());
    out.put("lengthOffset", tool.GetLengthOffsetNum());
    out.putReal("cornerRadius", tool.GetCornerRadius());
    out.put("spindleDirection", tool.GetSpindleDir());
    out.putReal("pilotDiameter", tool.GetRequiredPilotDiameter());
    out.put("coolant", tool.GetPreXCoolant());
    out.put("material", tool.GetToolMaterialCode());
    out.putReal("threadPitch", tool.GetThreadPitch());
    out.putBool("adjustedForStickout", tool.GetIsAdjustedForStickout());
    // The concrete class decides which extra keys follow; a tool of another kind gets none.
    // getTool repeats the same chain in the same order, and a class added here needs its branch
    // there.
    if (const auto* endmill = dynamic_cast<const TlToolEndmill*>(&tool)) {
        out.putReal("taperAngle", endmill->GetTaperAngle());
        out.putReal("tipDiameter", endmill->GetTipDiameter());
        out.put("cornerType", endmill->GetCornerType());
        out.putReal("chamferLength", endmill->GetChamferLength());
    } else if (const auto* reamer = dynamic_cast<const TlToolReamer*>(&tool)) {
        out.putReal("chamferLength", reamer->GetChamferLength());
    } else if (const auto* drill = dynamic_cast<const TlToolDrill*>(&tool)) {
        out.putReal("tipAngle", drill->GetTipAngle());
    }
    TlProfile profile;
    // A result other than 0 means there is no profile to store. The key is then left out, and
    // getTool leaves the new tool's profile alone.
    if (tool.GetProfile(profile) == 0) {
        std::vector<PartFileSection> segments;
        for (const TlProfileSegment& segment : profile.GetProfileSegments()) {
            PartFileSection item(out.name(), {});
            item.putReal("length", segment.length);
            item.putReal("start", segment.startDiameter);
            item.putReal("end", segment.endDiameter);
            segments.push_back(std::move(item));
        }
        out.putObjects("profile", segments);
    }
    if (tool.HasOpParams()) {
        std::shared_ptr<TlOpParams> params = tool.GetOpParams();
        PartFileSection item(out.name(), {});
        item.putReal("feed", params->GetFeedRate());
        item.putReal("plunge", params->GetPlungeRate());
        item.putReal("retract", params->GetRetractRate());
        item.put("spindleSpeed", params->GetSpindleSpeed());
        picojson::array coolant;
        for (int16_t value : params->GetCoolant().GetCoolantSettings()) {
            // Stored as a 64-bit integer, not as a double, because getOpParams tests the entries
            // with is<int64_t>.
            coolant.emplace_back(static_cast<int64_t>(value));
        }
        item.object()["coolantSettings"] = picojson::value(coolant);
        // The "cycle" key doubles as the type mark: getOpParams makes holemaking values when it
        // finds the key and plain ones otherwise. It must therefore stay out of the plain case.
        if (auto holemaking = std::dynamic_pointer_cast<TlHolemakingOpParams>(params)) {
            item.put("cycle", holemaking->GetCannedCycleType());
            item.putReal("peck1", holemaking->GetPeck1());
            item.putReal("peck2", holemaking->GetPeck2());
            item.putReal("peckClear", holemaking->GetPeckClear());
            item.putReal("chipBreak", holemaking->GetChipBreak());
            item.putReal("dwell", holemaking->GetDwell());
        }
        // A single nested object is stored as a list of one, as are the tool and the holder of an
        // assembly.
        out.putObjects("opParams", {item});
    }
}

// Creates the right class first, then fills the values both classes share through the base
// pointer.
std::shared_ptr<TlOpParams> getOpParams(const PartFileSection& in) {
    std::shared_ptr<TlOpParams> params;
    if (in.has("cycle")) {
        auto holemaking = std::make_shared<TlHolemakingOpParams>();
        holemaking->SetCannedCycleType(getLong(in, "cycle"));
        holemaking->SetPeck1(in.getReal("peck1"));
        holemaking->SetPeck2(in.getReal("peck2"));
        holemaking->SetPeckClear(in.getReal("peckClear"));
        holemaking->SetChipBreak(in.getReal("chipBreak"));
        holemaking->SetDwell(in.getReal("dwell"));
        params = holemaking;
    } else {
        params = std::make_shared<TlOpParams>();
    }
    params->SetFeedRate(in.getReal("feed"));
    params->SetPlungeRate(in.getReal("plunge"));
    params->SetRetractRate(in.getReal("retract"));
    params->SetSpindleSpeed(getLong(in, "spindleSpeed"));
    // Optional: without the key the new object keeps the coolant settings it was made with.
    if (in.has("coolantSettings")) {
        const picojson::value& list = in.object().at("coolantSettings");
        if (!list.is<picojson::array>()) {
            in.fail("\"coolantSettings\" is not a list");
        }
        for (const picojson::value& value : list.get<picojson::array>()) {
            // The type test has to come first, since get<int64_t> may not be called on a value of
            // another type. A text, a fraction such as 8.5 or a number beyond 16 bits is refused.
            if (!value.is<int64_t>() || value.get<int64_t>() < INT16_MIN ||
                value.get<int64_t>() > INT16_MAX) {
                in.fail("\"coolantSettings\" holds a value that is not a 16-bit integer");
            }
            params->GetCoolant().GetCoolantSettings().push_back(static_cast<int16_t>(value.get<int64_t>()));
        }
    }
    return params;
}

std::shared_ptr<TlToolMill> getTool(const PartFileSection& in) {
    // The class made here steers the casts below, which decide what further keys the section must
    // hold.
    std::shared_ptr<TlToolMill> tool = MakeToolForCode(getShort(in, "code"));
    getObject(in, *tool);
    tool->SetIsMetric(in.getBool("metric"));
    tool->SetToolNumber(getLong(in, "number"));
    tool->SetIsCustom(in.getBool("custom"));
    tool->SetOverallDiameter(in.getReal("diameter"));
    tool->SetArborDiameter(in.getReal("arborDiameter"));
    tool->SetShoulderDiameter(in.getReal("shoulderDiameter"));
    tool->SetOverallLength(in.getReal("overallLength"));
    tool->SetTruePhysicalLength(in.getReal("physicalLength"));
    tool->SetShoulderLength(in.getReal("shoulderLength"));
    tool->SetCuttingDepth(in.getReal("cuttingDepth"));
    tool->SetFluteCount(getShort(in, "flutes"));
    tool->SetDiameterOffsetNum(getLong(in, "diameterOffset"));
    tool->SetLengthOffsetNum(getLong(in, "lengthOffset"));
    tool->SetCornerRadius(in.getReal("cornerRadius"));
    tool->SetSpindleDir(getLong(in, "spindleDirection"));
    tool->SetRequiredPilotDiameter(in.getReal("pilotDiameter"));
    tool->SetPreXCoolant(getShort(in, "coolant"));
    tool->SetToolMaterialCode(getShort(in, "material"));
    tool->SetThreadPitch(in.getReal("threadPitch"));
    tool->SetIsAdjustedForStickout(in.getBool("adjustedForStickout"));
    if (auto endmill = std::dynamic_pointer_cast<TlToolEndmill>(tool)) {
        endmill->SetTaperAngle(in.getReal("taperAngle"));
        endmill->SetTipDiameter(in.getReal("tipDiameter"));
        endmill->SetCornerType(getLong(in, "cornerType"));
        endmill->SetChamferLength(in.getReal("chamferLength"));
    } else if (auto reamer = std::dynamic_pointer_cast<TlToolReamer>(tool)) {
        reamer->SetChamferLength(in.getReal("chamferLength"));
    } else if (auto drill = std::dynamic_pointer_cast<TlToolDrill>(tool)) {
        drill->SetTipAngle(in.getReal("tipAngle"));
    }
    std::vector<TlProfileSegment> segments;
    for (const PartFileSection& item : in.getObjects("profile")) {
        // Filled by position: length, start diameter, end diameter. The three are plain numbers,
        // so a swapped pair would still compile.
        segments.push_back({item.getReal("length"), item.getReal("start"), item.getReal("end")});
    }
    // An empty list is treated like a missing one, so no empty profile is set.
    if (!segments.empty()) {
        tool->SetProfile(TlProfile(std::move(segments)));
    }
    std::vector<PartFileSection> params = in.getObjects("opParams");
    // Set even when the section has none: the null replaces whatever operation values the factory
    // may have given the tool. Of several entries the first one counts.
    tool->SetOpParams(params.empty() ? nullptr : getOpParams(params.front()));
    return tool;
}

}  // namespace

// Passes the length along instead of relying on a terminator, so a zero character inside the text
// does not cut it short at this point.
std::string toUtf8(const std::u16string& text) { return utf16ToUtf8(text.data(), text.size()); }

// Also used for the holder nested in an assembly. The holder database of ToolSystemArea has a
// different, flatter form, written directly in save.
void putHolder(PartFileSection& out, const TlHolder& holder) {
    putObject(out, holder);
    out.putText("library", toUtf8(holder.GetLibraryName()));
    out.putBool("metric", holder.GetIsMetric());
    out.put("upperType", holder.GetUpperConnectionType());
    out.put("lowerType", holder.GetLowerConnectionType());
    out.putText("upperSize", toUtf8(holder.GetUpperConnectionSize()));
    out.putText("lowerSize", toUtf8(holder.GetLowerConnectionSize()));
    std::vector<PartFileSection> segments;
    for (const TlHolderSegment& segment : holder.GetSegments()) {
        PartFileSection item(out.name(), {});
        item.putReal("endDiameter", segment.endDiameter);
        item.putReal("startDiameter", segment.startDiameter);
        item.putReal("length", segment.length);
        segments.push_back(std::move(item));
    }
    out.putObjects("segments", segments);
}

// Reads what putHolder wrote and adds the segments in file order, which keeps the sequence of the
// holder's shape.
std::shared_ptr<TlHolder> getHolder(const PartFileSection& in) {
    auto holder = std::make_shared<TlHolder>();
    getObject(in, *holder);
    holder->SetLibraryName(getWide(in, "library"));
    holder->SetIsMetric(in.getBool("metric"));
    holder->SetUpperConnectionType(getLong(in, "upperType"));
    holder->SetLowerConnectionType(getLong(in, "lowerType"));
    holder->SetUpperConnectionSize(getWide(in, "upperSize"));
    holder->SetLowerConnectionSize(getWide(in, "lowerSize"));
    for (const PartFileSection& item : in.getObjects("segments")) {
        // AddSegment takes the end diameter before the start diameter, unlike the order used for a
        // tool's profile segments in getTool.
        holder->AddSegment(item.getReal("endDiameter"), item.getReal("startDiameter"),
                           item.getReal("length"));
    }
    return holder;
}

void putAssembly(PartFileSection& out, const TlAssembly& assembly) {
    putObject(out, assembly);
    out.putReal("stickout", assembly.GetStickout());
    out.put("machineGroup", assembly.GetMachineGroup());
    if (std::shared_ptr<TlToolMill> tool = assembly.GetMainToolMill()) {
        PartFileSection item(out.name(), {});
        putTool(item, *tool);
        out.putObjects("tool", {item});
    }
    // The holder is optional; without one the key is missing and getAssembly sets no holder.
    if (assembly.HasMainHolder()) {
        PartFileSection item(out.name(), {});
        putHolder(item, *assembly.GetMainHolder());
        out.putObjects("holder", {item});
    }
}

std::shared_ptr<TlAssembly> getAssembly(const PartFileSection& in) {
    auto assembly = std::make_shared<TlAssembly>();
    getObject(in, *assembly);
    assembly->SetStickout(in.getReal("stickout"));
    assembly->SetMachineGroup(getLong(in, "machineGroup"));
    std::vector<PartFileSection> tools = in.getObjects("tool");
    // Has to precede the call of front() below, which is undefined on an empty list. Two tools are
    // refused as well.
    if (tools.size() != 1) {
        in.fail("an assembly holds exactly one tool");
    }
    assembly->SetMainTool(getTool(tools.front()));
    std::vector<PartFileSection> holders = in.getObjects("holder");
    if (!holders.empty()) {
        assembly->SetMainHolder(getHolder(holders.front()));
    }
    return assembly;
}

void ToolSystemArea::save(PartFileSection& out) const {
    std::vector<PartFileSection> items;
    // The map's key is not written; load files the assembly under the slot stored inside it. Both
    // must be equal, or the assembly comes back in another slot. The map's order makes the output
    // ascend by slot.
    for (const auto& [slot, assembly] : assemblies) {
        PartFileSection item(out.name(), {});
        putAssembly(item, *assembly);
        items.push_back(std::move(item));
    }
    out.putObjects("assemblies", items);
    std::vector<PartFileSection> database;
    for (const auto& [id, holder] : holders) {
        PartFileSection item(out.name(), {});
        item.put("id", id);
        item.put("type", holder.type);
        item.putText("library", toUtf8(holder.library));
        item.putText("name", toUtf8(holder.name));
        picojson::array points;
        for (const auto& point : holder.points) {
            // The coordinates are laid out flat, without a list per point: (1, 2, 3) and (4, 5, 6)
            // become 1, 2, 3, 4, 5, 6. load cuts the list into threes again.
            for (double value : point) {
                points.emplace_back(value);
            }
        }
        item.object()["points"] = picojson::value(points);
        database.push_back(std::move(item));
    }
    out.putObjects("holders", database);
    out.put("nextHolderId", nextHolderId);
    out.putText("currentLibrary", toUtf8(currentLibrary));
}

// Adds to the maps without clearing them, so it expects a fresh area: an assembly already present
// would make the same slot in the file count as a duplicate. The file's assemblies must be in
// place before the classic records are compared with them.
void ToolSystemArea::load(const PartFileSection& in, Host& host) {
    for (const PartFileSection& item : in.getObjects("assemblies")) {
        std::shared_ptr<TlAssembly> assembly = getAssembly(item);
        // Slots start at 1 and hold one assembly, so slot 0, a negative slot or a second assembly
        // for slot 5 is refused rather than overwriting the first.
        if (assembly->GetSlot() < 1 || assemblies.count(assembly->GetSlot()) != 0) {
            item.fail("the assembly has no slot of its own");
        }
        assemblies[assembly->GetSlot()] = assembly;
    }
    // Classic records of a part file without assemblies stand for their tools;
    // those written before the record's later fields take them from the
    // file's assembly of their slot.
    for (auto& [slot, record] : host.area<ToolTable>().tools) {
        auto assembly = assemblies.find(slot);
        if (assembly == assemblies.end()) {
            assemblies[slot] = assemblyFromRecord(record);
        } else if (record.layout != CLASSIC_LAYOUT_EXTENDED) {
            // The record is a reference into the host's tool table, so the call works on the
            // stored entry itself. Records that have the extended layout already are left as they
            // are.
            Cnc::Tool::GetToolSystem().GetClassicRecord(*assembly->second, record);
        }
    }
    for (const PartFileSection& item : in.getObjects("holders")) {
        tp_holder holder;
        int32_t id = getLong(item, "id");
        holder.type = getShort(item, "type");
        holder.library = getWide(item, "library");
        holder.name = getWide(item, "name");
        const picojson::value* points = item.has("points") ? &item.object().at("points") : nullptr;
        // The order of the tests matters: the missing key is ruled out before the pointer is used,
        // and the type before the size is asked. Seven numbers are refused because they leave an
        // incomplete point; an empty list passes and gives a holder without points.
        if (points == nullptr || !points->is<picojson::array>() ||
            points->get<picojson::array>().size() % 3 != 0) {
            item.fail("\"points\" is not a list of point coordinates");
        }
        const picojson::array& values = points->get<picojson::array>();
        for (size_t i = 0; i < values.size(); i += 3) {
            // picojson counts its 64-bit integers as doubles too, so a coordinate written as 5
            // passes just like 5.0. The size check above keeps i + 1 and i + 2 inside the list.
            if (!values[i].is<double>() || !values[i + 1].is<double>() || !values[i + 2].is<double>()) {
                item.fail("\"points\" holds a value that is not a number");
            }
            holder.points.push_back(
                {values[i].get<double>(), values[i + 1].get<double>(), values[i + 2].get<double>()});
        }
        // The count is not in the file but derived from the points, so the two agree: six numbers
        // give two points and a count of 2.
        holder.count = static_cast<int16_t>(holder.points.size());
        // Filed under the stored id, so references by id stay valid after loading. If an id occurs
        // twice, the later holder replaces the earlier one.
        holders[id] = holder;
    }
    // Both remaining keys are optional; a section without them leaves the area's present values,
    // which in a fresh area are id 1 and an empty library name.
    if (in.has("nextHolderId")) {
        nextHolderId = getLong(in, "nextHolderId");
    }
    if (in.has("currentLibrary")) {
        currentLibrary = getWide(in, "currentLibrary");
    }
}

}  // namespace mastercam
