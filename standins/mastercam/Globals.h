#pragma once
// The host's process-wide variables that the add-in reads and writes, the
// document's unit and the host's version.

#include <cstdint>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

struct host_globals {
    char16_t chook_prefix[520];  // folder of the C-hook libraries, ending with a separator
    int32_t program_number;
    int16_t seq_num;            // sequence start
    int16_t seq_num_inc;        // sequence increment
    int32_t misc_integers[11];  // entries 1 to 10 are the current misc integers
    double misc_reals[11];      // entries 1 to 10 are the current misc reals
    uint8_t display_tool;
    uint8_t display_toolpath;
    uint8_t convert_solids_to_surfaces;  // a switch of the session, not of the document
    // The configuration's largest deviations, in the document unit, of curves
    // and of surfaces from the lines and facets that show them.
    double curve_chord_dev;
    double surf_step_chord_dev;
};

// The installed host's variables. Read and written on the host's main thread.
MCHOST_API host_globals& globals();

// The document's unit. A document that is neither metric nor English is
// possible; callers decide what that means.
MCHOST_API bool IsMetric();
MCHOST_API bool IsEnglish();

MCHOST_API version_header current_version();

// Whether the host counts an operation type as milling.
MCHOST_API int op_is_milling(int type);

}  // namespace mastercam
