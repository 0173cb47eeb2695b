#pragma once
// Internal to the host library: the add-in's requests to regenerate an
// operation. The host takes a request at once and runs it after the module
// call that made it has returned, through the operation's regeneration entry
// point (ChookControl.h).

#include <cstdint>

namespace mastercam {

class Host;

// Queues the request; called with the host locked.
void requestRegeneration(Host& host, int32_t id);

}  // namespace mastercam
