#pragma once
// Test control of the host's tool system: what the user does in the next run
// of the tool editor, the holder editor, the tool-library file dialogs and the
// pick of a library tool. Without a queued script the user cancels.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/ToolSystem.h"

namespace mastercam::control {

// The script edits the tool (or the holder); its answer is the editor's.
MCHOST_API void queueToolEditor(std::function<bool(Cnc::Tool::TlToolMill&)> script);
MCHOST_API void queueHolderEditor(std::function<bool(Cnc::Tool::TlHolder&)> script);
// The script sets the path the user picks (leaving it as it is: cancelled).
MCHOST_API void queueLibraryBrowser(std::function<void(std::u16string&)> script);
// The script answers the index of the library tool the user picks among
// `count`, or a negative number to cancel.
MCHOST_API void queueLibraryToolPick(std::function<int(size_t count)> script);
MCHOST_API size_t pendingToolSystemScripts();
// Tool system ids drawn from an engine of this seed, the same in every run;
// nullopt draws them at random again.
MCHOST_API void setToolIdSeed(std::optional<uint64_t> seed);

}  // namespace mastercam::control
