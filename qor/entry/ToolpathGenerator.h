#pragma once
// New operations of the add-in: an empty C-hook operation of the host, named
// for the add-in's entry points, filled with a parameter set (the strategy's
// initial one, or one given or imported), edited in the parameters dialog and
// then kept, with a regeneration request when the user asked for a toolpath,
// or deleted again. Host interface thread only; nothing is thrown.

#include <cstdint>

#include "qor/parameters/Strategy.h"

class Parameters;

class ToolpathGenerator {
public:
    ToolpathGenerator() = delete;

    // A new operation of the strategy; true when it was created and kept.
    static bool createOperation(Strategy::Type strategy) noexcept;
    // An operation from a copy of `parameters`: a new one for identifier 0,
    // else the given one; drive surfaces copied from `surfaceSource` (0 none).
    // The identifier kept, or 0. A set without its strategy is refused.
    static uint32_t createOperationFromParameters(const Parameters& parameters, uint32_t operationId,
                                                  uint32_t surfaceSource) noexcept;
    // An operation from a parameters document the user picks, read in the
    // document unit; 0 when the user cancels or the document is refused.
    static uint32_t importOperation(uint32_t operationId) noexcept;
};
