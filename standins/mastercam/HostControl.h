#pragma once
// Test control of the CAM host stand-in: a fresh host per test, the part file,
// the clock, the call log and injected faults. Each area of the host adds its
// own control header below. Production code never includes this.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/NciControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/PartFileError.h"
#include "standins/mastercam/PlanesControl.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "standins/mastercam/ToolControl.h"
#include "standins/mastercam/ToolSystemControl.h"
#include "standins/mastercam/ToolpathObjectControl.h"

namespace mastercam {
class Host;
}

namespace mastercam::control {

// Installs a fresh host for its lifetime and puts the previous one back after.
class MCHOST_API HostScope {
public:
    HostScope();
    ~HostScope();
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    std::unique_ptr<Host> previous_;
};

// Saves the whole host state as one part file; throws PartFileError when the
// file cannot be written.
MCHOST_API void savePartFile(const std::string& path);
// Replaces the host state with the part file's; throws PartFileError (state
// unchanged) when the file cannot be read or is not a host state.
MCHOST_API void loadPartFile(const std::string& path);

// Fixes the clock of time stamps (seconds since 1970); nullopt runs the clock.
MCHOST_API void setTime(std::optional<int32_t> seconds);

// Makes the n-th call of `call` from now on fail ("operation_manager 2" is a
// write, "get_ent_from_eptr" an entity read ...).
MCHOST_API void injectFault(const std::string& call, int nth = 1);

// The calls logged since the host was made or the log cleared.
MCHOST_API std::vector<std::string> calls();
MCHOST_API void clearCalls();

}  // namespace mastercam::control
