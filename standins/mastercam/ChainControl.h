#pragma once
// Test control of the host's chains: chains seeded for an operation (header
// and member association records with the host's chain lists), the answers of
// the interactive chaining, the chaining switches and the symbol table.

#include <cstdint>
#include <string>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

struct ChainMember {
    DB_LIST_ENT* entity = nullptr;
    bool reversed = false;
};

// One host chain: members in order.
struct HostChainSpec {
    std::vector<ChainMember> members;
    bool closed = false;
};

// A chain of an operation: one header under a new chain number and the
// members of every part; each part is one host chain under that number.
struct ChainSpec {
    std::u16string name;  // at most 80 characters are kept
    char role = 'M';
    bool closed = false;
    bool point = false;
    std::vector<HostChainSpec> parts;
};

// A chain of one host chain.
MCHOST_API ChainSpec makeChain(std::vector<ChainMember> members, bool closed, std::u16string name = u"",
                               char role = 'M');

// Adds the chain to the operation; answers its header's node, null for an
// unknown operation or a member that is no entity.
MCHOST_API DB_LIST_ENT* addChain(int32_t opId, const ChainSpec& chain);
// Host chains of the operation, by chain number in list order.
MCHOST_API std::vector<uint32_t> hostChainNumbers(int32_t opId);

// What the user does in the next interactive chaining (modes 0 and 6): the
// chains added, after removing the operation's chains when keepExisting is
// false. Without a queued answer the user closes the manager unchanged.
struct ChainingAnswer {
    bool keepExisting = true;
    std::vector<ChainSpec> chains;
};
MCHOST_API void queueChaining(const ChainingAnswer& answer);
MCHOST_API size_t pendingChainings();

// Whether the host's solid-chaining switch is on.
MCHOST_API bool solidChainsAllowed();
MCHOST_API void setSolidChainsAllowed(bool allowed);

// Removes a name from the host's symbol table; an empty name removes the
// whole module.
MCHOST_API void removeSymbol(const std::u16string& module, const std::string& name);

}  // namespace mastercam::control
