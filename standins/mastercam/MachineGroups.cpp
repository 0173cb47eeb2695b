/*
 * Keeps machine groups, machines, control definitions and the post processor path in one area of
 * the host, and answers the SDK's lookups from it. A machine's record carries a control reference,
 * which is the key under which its control definition is found. That link is not checked when
 * machines are set or loaded, so a missing definition shows only as a false answer at lookup. The
 * control functions at the end fill the same maps that the area saves to and loads from the part
 * file.
 */
#include "standins/mastercam/MachineGroups.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "standins/mastercam/Host.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/Modules.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/Symbols.h"

namespace mastercam {

namespace {

struct Control {
    nc_path_ctrl path;
    control_type type;
};

class MachineArea final : public HostArea {
public:
    std::map<int32_t, op_group> groups;
    int32_t active = 0;
    std::map<int32_t, std::unique_ptr<CCNCMachine>> machines;
    std::map<int32_t, Control> controls;
    std::u16string post;

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;
};

MCHOST_REGISTER_AREA(MachineArea, "machines", 8)

cnc_machine_type machineRecord(int32_t machineId, int32_t controlRef) {
    cnc_machine_type record;
    // Every field but the two set below stays zero. Saving keeps just the identifier and the
    // control reference, and loading rebuilds the machine through here.
    std::memset(&record, 0, sizeof record);
    record.machine_id = machineId;
    record.control_ref = controlRef;
    return record;
}

void MachineArea::save(PartFileSection& out) const {
    std::vector<PartFileSection> items;
    for (const auto& [id, group] : groups) {
        PartFileSection item(out.name(), {});
        item.putRecord("group", &group, sizeof group);
        items.push_back(std::move(item));
    }
    out.putObjects("groups", items);
    out.put("active", active);
    // The list is reused; without this the groups would be written again among the machines.
    items.clear();
    for (const auto& [id, machine] : machines) {
        cnc_machine_type record;
        // GetParams refuses only a null pointer, so the record is always filled here.
        machine->GetParams(&record);
        PartFileSection item(out.name(), {});
        item.put("machine", id);
        item.put("control", record.control_ref);
        items.push_back(std::move(item));
    }
    out.putObjects("machines", items);
    items.clear();
    for (const auto& [ref, control] : controls) {
        PartFileSection item(out.name(), {});
        item.put("control", ref);
        item.putRecord("path", &control.path, sizeof control.path);
        item.putRecord("type", &control.type, sizeof control.type);
        items.push_back(std::move(item));
    }
    out.putObjects("controls", items);
    out.putText("post", utf16ToUtf8(post.c_str(), post.size() + 1));
}

// Host::loadPartFile calls this on a freshly made host, so the maps start empty and an error
// thrown here leaves the running host as it was.
void MachineArea::load(const PartFileSection& in, Host&) {
    for (const PartFileSection& item : in.getObjects("groups")) {
        op_group group;
        item.getRecord("group", &group, sizeof group);
        // Identifier 0 stands for "no active group", so groups start at 1. A second group with the
        // same identifier is refused, while a repeated machine or control further down replaces
        // the earlier one.
        if (group.group_id < 1 || groups.count(group.group_id) != 0) {
            item.fail("\"group\" has no new group identifier");
        }
        groups[group.group_id] = group;
    }
    if (in.has("active")) {
        int64_t id = in.getInteger("active");
        if (id != 0 && groups.count(id) == 0) {
            in.fail("\"active\" names no group");
        }
        active = static_cast<int32_t>(id);
    }
    for (const PartFileSection& item : in.getObjects("machines")) {
        int64_t id = item.getInteger("machine");
        int64_t control = item.getInteger("control");
        // Checked before the casts: 2147483648 would otherwise wrap to -2147483648 and name
        // another machine.
        if (id < INT32_MIN || id > INT32_MAX || control < INT32_MIN || control > INT32_MAX) {
            item.fail("\"machine\" or \"control\" is out of range");
        }
        machines[static_cast<int32_t>(id)] = std::make_unique<CCNCMachine>(
            machineRecord(static_cast<int32_t>(id), static_cast<int32_t>(control)));
    }
    for (const PartFileSection& item : in.getObjects("controls")) {
        int64_t ref = item.getInteger("control");
        if (ref < INT32_MIN || ref > INT32_MAX) {
            item.fail("\"control\" is out of range");
        }
        Control& control = controls[static_cast<int32_t>(ref)];
        item.getRecord("path", &control.path, sizeof control.path);
        item.getRecord("type", &control.type, sizeof control.type);
    }
    if (in.has("post")) {
        post = utf8ToUtf16(in.getText("post"));
    }
}

// The area keeps ownership of the machine. The pointer outlives the lock but not the machine,
// which goes when setMachine replaces it or a part file is loaded.
CCNCMachine* OMgetOpMachine(long machineId) {
    HostLock host;
    auto& machines = host->area<MachineArea>().machines;
    auto found = machines.find(static_cast<int32_t>(machineId));
    return found == machines.end() ? nullptr : found->second.get();
}

// The function is local to this file, so it is registered under its decorated name during static
// initialisation. The host passed to the lambda is not needed, as each call looks up the installed
// one.
const bool machineLookupRegistered =
    registerHostSymbol(HOST_EXECUTABLE, "?OMgetOpMachine@@YAPAVCCNCMachine@@J@Z",
                       [](Host&) { return reinterpret_cast<void*>(&OMgetOpMachine); });

// Copies one record of the control the machine names; false when the host lacks it.
template <class Record>
bool copyFromControl(const cnc_machine_type& machine, Record Control::*field, Record* out) {
    // The member pointer selects which half of the Control is copied, so both lookups share this
    // code. On false, `out` is left untouched.
    HostLock host;
    auto& controls = host->area<MachineArea>().controls;
    auto found = controls.find(machine.control_ref);
    if (found == controls.end() || out == nullptr) {
        return false;
    }
    *out = found->second.*field;
    return true;
}

}  // namespace

// A group passed in comes straight back; null asks for the active one. The answer then points into
// the area's map, so a caller's writes change the host's state, and adding other groups does not
// move it.
op_group* GroupsMachineGroup(op_group* group) {
    if (group != nullptr) {
        return group;
    }
    HostLock host;
    MachineArea& area = host->area<MachineArea>();
    auto found = area.groups.find(area.active);
    return found == area.groups.end() ? nullptr : &found->second;
}

op_group* GroupsMachineGroupById(int32_t groupId) {
    HostLock host;
    MachineArea& area = host->area<MachineArea>();
    auto found = area.groups.find(groupId);
    return found == area.groups.end() ? nullptr : &found->second;
}

int32_t OMgetActiveMachineGroup(bool) {
    // An active identifier without a group reads as none: with active 7 and no group 7 the answer
    // is 0.
    op_group* group = GroupsMachineGroup(nullptr);
    return group != nullptr ? group->group_id : 0;
}

bool CCNCMachine::GetParams(cnc_machine_type* out) const {
    if (out == nullptr) {
        return false;
    }
    *out = params_;
    return true;
}

bool CControlInterface::GetControlNcPath(const cnc_machine_type& machine, nc_path_ctrl* out) {
    return copyFromControl(machine, &Control::path, out);
}

bool CControlInterface::GetControl(const cnc_machine_type& machine, control_type* out) {
    return copyFromControl(machine, &Control::type, out);
}

// The four arguments are ignored. The pointer is into the stored path, so it holds only until the
// path is set again or a part file is loaded; with no post processor it is an empty text, not
// null.
const char16_t* PostProcFile(void*, void*, void*, void*) {
    HostLock host;
    return host->area<MachineArea>().post.c_str();
}

int run_post_exe_dll(const char16_t* a, const char16_t* first, const char16_t* c, const char16_t* second) {
    HostLock host;
    auto text = [](const char16_t* value) {
        std::u16string wide = value != nullptr ? value : u"";
        return utf16ToUtf8(wide.c_str(), wide.size() + 1);
    };
    // Logged before the outcome is known, so failed runs show in the call log too.
    host->logCall("run_post_exe_dll \"" + text(a) + "\" \"" + text(first) + "\" \"" + text(c) + "\" \"" +
                  text(second) + "\"");
    // An empty path ends the test before shouldFail counts the call, so a fault injected for the
    // first call waits until a post processor is set. 0 means failure, 1 success.
    if (host->area<MachineArea>().post.empty() || host->shouldFail("run_post_exe_dll")) {
        return 0;
    }
    return 1;
}

namespace control {

op_group makeMachineGroup(int32_t groupId, int32_t machineId) {
    op_group group;
    std::memset(&group, 0, sizeof group);
    group.group_id = groupId;
    group.machine_id = machineId;
    return group;
}

void setMachineGroup(const op_group& group) {
    HostLock host;
    MachineArea& area = host->area<MachineArea>();
    // Assigning over an existing group keeps its place in the map, so pointers handed out earlier
    // see the new contents.
    area.groups[group.group_id] = group;
    // This also holds after setActiveMachineGroup(0): the next group set, new or replaced, becomes
    // active.
    if (area.active == 0) {
        area.active = group.group_id;
    }
}

void setActiveMachineGroup(int32_t groupId) {
    HostLock host;
    // The identifier is not checked, so a group may be made active before it is added.
    host->area<MachineArea>().active = groupId;
}

void setMachine(int32_t machineId, int32_t controlRef) {
    HostLock host;
    // The old machine object is destroyed, and pointers from OMgetOpMachine to it end with it.
    host->area<MachineArea>().machines[machineId] =
        std::make_unique<CCNCMachine>(machineRecord(machineId, controlRef));
}

void setControl(int32_t controlRef, const nc_path_ctrl& path, const control_type& type) {
    HostLock host;
    host->area<MachineArea>().controls[controlRef] = Control{path, type};
}

void setPostProcessor(const std::u16string& path) {
    HostLock host;
    host->area<MachineArea>().post = path;
}

}  // namespace control

}  // namespace mastercam
