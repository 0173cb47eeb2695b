#pragma once
// The host's machine groups: the active group with its machine, the control
// definition the machine names, and the post processor.

#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// The group `group` points at, or the active group when it is null; null when
// there is none. The record stays the host's until the groups change.
MCHOST_API op_group* GroupsMachineGroup(op_group* group);
// The group of an identifier, as an operation's record names it; null for an
// identifier the host has no group of. The record stays the host's until the
// groups change.
MCHOST_API op_group* GroupsMachineGroupById(int32_t groupId);
// The active group's identifier, 0 when there is none. The flag is not used.
MCHOST_API int32_t OMgetActiveMachineGroup(bool flag);

// A machine definition of the host.
class MCHOST_API CCNCMachine {
public:
    explicit CCNCMachine(const cnc_machine_type& params) : params_(params) {}
    // Copies the machine's record into `out`; false for null.
    bool GetParams(cnc_machine_type* out) const;

private:
    cnc_machine_type params_;
};

// The machine of a machine identifier, reached in the host executable by its
// decorated name "?OMgetOpMachine@@YAPAVCCNCMachine@@J@Z"; null for an
// unknown identifier.
using OMgetOpMachineFunction = CCNCMachine* (*)(long machineId);

// The control definition a machine's record names.
class MCHOST_API CControlInterface {
public:
    // False (out untouched) when the machine names no control the host has.
    static bool GetControlNcPath(const cnc_machine_type& machine, nc_path_ctrl* out);
    static bool GetControl(const cnc_machine_type& machine, control_type* out);
};

// The post processor file of the active group; an empty text when none is
// set. The arguments are not used.
MCHOST_API const char16_t* PostProcFile(void* a, void* b, void* c, void* d);
// Runs the post processor (recorded in the call log); 1 when it ran, 0 when
// no post processor is set or a test made it fail.
MCHOST_API int run_post_exe_dll(const char16_t* a, const char16_t* first, const char16_t* c,
                                const char16_t* second);

}  // namespace mastercam
