#pragma once
// The host's interactive chaining for one operation: chain geometry for it,
// remove one chain or all of them. The host's chain manager works on its
// current-operation record, so each call lends the operation's record to it
// and takes the host's changes back. Host main thread only: on another thread
// each call does nothing and reports an assertion failure (once per process).

#include <cstdint>

namespace mastercam {

class Operation;
struct CHAIN;

class Boundary {
public:
    // 0 when the chain manager ran (edit mode when the operation has chains,
    // new-chain mode otherwise); 2 when it did not (another thread, an empty
    // handle or identifier 0).
    static int getChains(const Operation& operation);
    // Removes chain `number` of the operation; false when it is not found (or
    // on another thread).
    static bool remove(uint32_t operationId, uint32_t number);
    // Removes every chain of the operation.
    static void removeChains(const Operation& operation);
};

// Removes every chain, then chains anew; 2 at once for an empty handle.
int rechain(const Operation& operation);

// Runs the host's chain manager in `mode` on the operation (chains first to
// last for a removal); a load puts the first chain into `*chains`. Whether
// the host reported success.
bool runChainManager(uint32_t operationId, int16_t mode, uint32_t first = 0, uint32_t last = 0,
                     CHAIN** chains = nullptr);

// Lets the host chain solids: its switch lives in the solids library under
// one of two decorated names, and is left alone when neither is found.
void allowSolidChains();

}  // namespace mastercam
