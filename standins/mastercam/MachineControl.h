#pragma once
// Test control of the host's machine groups, machines, controls and post processor.

#include <cstdint>
#include <string>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

// A zeroed group record (box stock, machine kind 0) for the identifier.
MCHOST_API op_group makeMachineGroup(int32_t groupId, int32_t machineId);
// Adds or replaces the group its group_id names; the first group added
// becomes the active one.
MCHOST_API void setMachineGroup(const op_group& group);
// Makes a group active; 0 leaves the host without an active group.
MCHOST_API void setActiveMachineGroup(int32_t groupId);
// Adds or replaces a machine whose record names a control reference.
MCHOST_API void setMachine(int32_t machineId, int32_t controlRef);
// Adds or replaces a control definition.
MCHOST_API void setControl(int32_t controlRef, const nc_path_ctrl& path, const control_type& type);
MCHOST_API void setPostProcessor(const std::u16string& path);

}  // namespace mastercam::control
