#pragma once
// The host's chain manager: the chains of an operation as host chain lists,
// the interactive chaining (scripted by tests) and the removal of chains, with
// the switches chaining reads.

#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Modules.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// Modes of chain_manager.
enum : int16_t {
    CHAIN_MODE_EDIT = 0,    // the user edits the operation's chains
    CHAIN_MODE_REMOVE = 2,  // remove chains first_chain..last_chain (0..0: all)
    CHAIN_MODE_NEW = 6,     // the user chains geometry for an operation without chains
    CHAIN_MODE_LOAD = 10,   // load the operation's chains into info->chains
};

// Runs the chain manager on `info` (its operation and mode); `*ok` (when
// given) is set to the host's success. Mode 10 points info->chains at the
// operation's list, which stays the host's until the next load of the same
// operation. An unknown operation or mode fails. The short arguments are not used.
MCHOST_API void chain_manager(chain_manager_info* info, int16_t a, bool* ok, int16_t b);

// Switches the chaining reads: the entity kinds it offers and its default mode.
struct chain_settings {
    int16_t chain_ent_mask;
    int16_t chain_mode_default;
};
MCHOST_API chain_settings& chain_switches();

}  // namespace mastercam
