/*
 * Keeps the chains of operations in two forms that must agree: host chains in ChainArea, and
 * header and member association records in EntityDatabase. storeChain writes both forms under one
 * new chain number and removeChains takes both away. chain_manager is the entry point that loads,
 * removes or edits an operation's chains; an edit takes its outcome from a queue that
 * queueChaining fills. Loading builds a linked CHAIN list inside the area and hands out a pointer
 * into it. The part file stores entity nodes as serial numbers, so entities must be present before
 * chains are loaded.
 */
#include "standins/mastercam/Chains.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/OperationDatabase.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/Symbols.h"

namespace mastercam {

namespace {

// entity is the chained geometry and assoc the member record stored for it. Both nodes belong to
// EntityDatabase; nothing is freed through these pointers.
struct HostChainMember {
    DB_LIST_ENT* entity = nullptr;
    DB_LIST_ENT* assoc = nullptr;
    bool reversed = false;
};

// One run of connected members. Several of these may share op and number, one for each part of a
// ChainSpec, so the pair does not identify a single entry.
struct HostChain {
    int32_t op = 0;
    uint32_t number = 0;
    bool closed = false;
    std::vector<HostChainMember> members;
};

// One operation's chain list as mode 10 hands it out.
struct LoadedList {
    // The entries of chains point into members and both vectors are linked internally, so a copy
    // would still point into its source. Hand a list on by moving it.
    std::vector<CHAIN> chains;
    std::vector<CHAIN_ENT> members;
};

// The chain state of one host. Queued answers and loaded lists are left out of save, so they do
// not travel with a part file.
class ChainArea final : public HostArea {
public:
    std::vector<HostChain> chains;  // every operation's, in the order they were made
    std::deque<control::ChainingAnswer> answers;
    chain_settings switches{142, 1};
    // The registered symbol hands out the address of this bool, so it has to stay a plain bool at
    // a fixed place in the area.
    bool allowSolidChains = false;
    // Keyed by operation. Map entries keep their address, so loading one operation leaves the
    // pointers handed out for another valid.
    std::map<int32_t, LoadedList> loaded;

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;
    // The chain records go with the operation's associations.
    void dropOperation(Host&, int32_t id) override {
        chains.erase(
            std::remove_if(chains.begin(), chains.end(), [id](const HostChain& c) { return c.op == id; }),
            chains.end());
    }
};

MCHOST_REGISTER_AREA(ChainArea, "chains", 25)

const bool solidSwitchRegistered = registerHostSymbol(
    u"MCGeomSld.dll", "?allow_solid_chains@@3_NA",
    [](Host& host) { return static_cast<void*>(&host.area<ChainArea>().allowSolidChains); });

// Pointers mean nothing in a file, so each member's two nodes are written as the serials that load
// looks up again.
void ChainArea::save(PartFileSection& out) const {
    const auto& entities = out.save().host.area<EntityDatabase>();
    std::vector<PartFileSection> items;
    for (const HostChain& chain : chains) {
        PartFileSection item(out.name(), {});
        item.put("operation", chain.op);
        item.put("number", chain.number);
        item.putBool("closed", chain.closed);
        std::vector<PartFileSection> members;
        for (const HostChainMember& member : chain.members) {
            PartFileSection m(out.name(), {});
            m.put("entity", entities.serialOf(member.entity));
            m.put("association", entities.serialOf(member.assoc));
            m.putBool("reversed", member.reversed);
            members.push_back(std::move(m));
        }
        item.putObjects("members", members);
        items.push_back(std::move(item));
    }
    out.putObjects("list", items);
    out.put("entity mask", switches.chain_ent_mask);
    out.put("mode default", switches.chain_mode_default);
    out.putBool("solid chains", allowSolidChains);
}

void ChainArea::load(const PartFileSection& in, Host& host) {
    const auto& entities = host.area<EntityDatabase>();
    // Turns a stored serial back into its node. 0 stands for no node and gives null; another value
    // that finds no entity is reported through fail.
    auto node = [&entities](const PartFileSection& item, const char* key) {
        int64_t serial = item.getInteger(key);
        // The range is checked before the cast, since 4294967297 would otherwise shrink to 1 and
        // find an unrelated entity.
        DB_LIST_ENT* found =
            serial > 0 && serial <= UINT32_MAX ? entities.findSerial(static_cast<uint32_t>(serial)) : nullptr;
        if (found == nullptr && serial != 0) {
            item.fail(std::string("\"") + key + "\" names no entity");
        }
        return found;
    };
    for (const PartFileSection& item : in.getObjects("list")) {
        HostChain chain;
        int64_t op = item.getInteger("operation");
        int64_t number = item.getInteger("number");
        // The values are read as 64 bits so that this check sees them whole before they are
        // narrowed. Operation ids start at 1, while a chain number of 0 is accepted.
        if (op <= 0 || op > INT32_MAX || number < 0 || number > UINT32_MAX) {
            item.fail("\"operation\" or \"number\" is out of range");
        }
        chain.op = static_cast<int32_t>(op);
        chain.number = static_cast<uint32_t>(number);
        chain.closed = item.getBool("closed");
        for (const PartFileSection& m : item.getObjects("members")) {
            chain.members.push_back({node(m, "entity"), node(m, "association"), m.getBool("reversed")});
        }
        chains.push_back(std::move(chain));
    }
    // Reads a switch that the section may lack; a missing key keeps the value passed in. A value
    // such as 40000 is reported, because it does not fit in an int16_t, whose highest value is
    // 32767.
    auto shortValue = [&in](const char* key, int16_t fallback) {
        if (!in.has(key)) {
            return fallback;
        }
        int64_t value = in.getInteger(key);
        if (value < INT16_MIN || value > INT16_MAX) {
            in.fail(std::string("\"") + key + "\" is out of range");
        }
        return static_cast<int16_t>(value);
    };
    switches.chain_ent_mask = shortValue("entity mask", switches.chain_ent_mask);
    switches.chain_mode_default = shortValue("mode default", switches.chain_mode_default);
    if (in.has("solid chains")) {
        allowSolidChains = in.getBool("solid chains");
    }
}

// The whole record is cleared first, so fields that the caller does not set hold zero instead of
// leftover memory. The caller fills in the rest and stores it.
std::unique_ptr<ent> zeroedAssociation(int32_t opId, int16_t kind, uint32_t number) {
    auto record = std::make_unique<ent>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(ent));
    record->id = ASSOC_ID;
    record->tp.op_idn = opId;
    record->tp.kind = kind;
    record->tp.chain_number = number;
    return record;
}

// The next chain number of an operation: above every number its records and host chains use.
uint32_t nextChainNumber(Host& host, int32_t opId) {
    // Starting from 0 makes the first chain of an operation number 1. With numbers 1 and 3 in use
    // the answer is 4; the gap at 2 is not filled.
    uint32_t highest = 0;
    auto& entities = host.area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        const ent& e = node->record;
        if (e.id == ASSOC_ID && e.tp.op_idn == opId &&
            (e.tp.kind == ASSOC_CHAIN_HEADER || e.tp.kind == ASSOC_CHAIN_MEMBER)) {
            highest = std::max(highest, e.tp.chain_number);
        }
    }
    // Both forms are searched because they can differ: a spec without parts leaves a header record
    // but no host chain.
    for (const HostChain& chain : host.area<ChainArea>().chains) {
        if (chain.op == opId) {
            highest = std::max(highest, chain.number);
        }
    }
    return highest + 1;
}

// Stores one header record, one member record for each member and one host chain for each part,
// all under the same number. Parts of 4 and 2 members give an entity_count of 6, six member
// records and two host chains. The operation id is not checked here; callers do that first.
DB_LIST_ENT* storeChain(Host& host, int32_t opId, const control::ChainSpec& spec) {
    auto& entities = host.area<EntityDatabase>();
    // The members are checked and counted before anything is stored, so an unknown entity answers
    // null without leaving half a chain behind.
    int32_t count = 0;
    for (const auto& part : spec.parts) {
        for (const auto& member : part.members) {
            if (entities.find(member.entity) == nullptr) {
                return nullptr;
            }
            ++count;
        }
    }
    uint32_t number = nextChainNumber(host, opId);
    auto header = zeroedAssociation(opId, ASSOC_CHAIN_HEADER, number);
    header->tp.role = spec.role;
    header->tp.entity_count = count;
    header->tp.closed = spec.closed ? 1 : 0;
    header->tp.point = spec.point ? 1 : 0;
    // Only the first 80 characters are copied. A shorter name is followed by the zeros of the
    // cleared record.
    std::copy_n(spec.name.begin(), std::min<size_t>(spec.name.size(), 80), header->tp.name);
    // The header is stored before its members because each member record points back to the
    // header's node.
    DB_LIST_ENT* headerNode = entities.store(*header, host.now());
    for (const auto& part : spec.parts) {
        HostChain chain{opId, number, part.closed, {}};
        for (const auto& member : part.members) {
            auto record = zeroedAssociation(opId, ASSOC_CHAIN_MEMBER, number);
            // The member record repeats the target's kind and number beside the pointer, as they
            // are at this moment; a later change to the entity does not reach them.
            const ent& target = entities.find(member.entity)->record;
            record->tp.reversed = member.reversed ? 1 : 0;
            record->tp.eptr = member.entity;
            record->tp.header = headerNode;
            record->tp.target_kind = target.id;
            record->tp.target_number = target.number;
            chain.members.push_back({member.entity, entities.store(*record, host.now()), member.reversed});
        }
        host.area<ChainArea>().chains.push_back(std::move(chain));
    }
    return headerNode;
}

// Removes the operation's chains numbered first..last (0..0: all): host chains
// and their header and member records.
void removeChains(Host& host, int32_t opId, uint32_t first, uint32_t last) {
    // 0..0 means the whole operation. Otherwise both ends are included: 2..3 removes chains 2 and
    // 3 and leaves 1 and 4.
    bool all = first == 0 && last == 0;
    auto inRange = [&](uint32_t number) { return all || (number >= first && number <= last); };
    auto& chains = host.area<ChainArea>().chains;
    chains.erase(std::remove_if(chains.begin(), chains.end(),
                                [&](const HostChain& c) { return c.op == opId && inRange(c.number); }),
                 chains.end());
    auto& entities = host.area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr;) {
        // The next node is fetched before the erase, since the walk cannot go on from a node that
        // has been removed.
        DB_LIST_ENT* following = entities.next(node);
        const ent& e = node->record;
        if (e.id == ASSOC_ID && e.tp.op_idn == opId &&
            (e.tp.kind == ASSOC_CHAIN_HEADER || e.tp.kind == ASSOC_CHAIN_MEMBER) &&
            inRange(e.tp.chain_number)) {
            entities.erase(node);
        }
        node = following;
    }
}

// Builds the operation's linked list in two passes: the first counts, the second fills and links.
// Answers the first chain, or null when the operation has none, which chain_manager still reports
// as success.
CHAIN* loadChains(Host& host, int32_t opId) {
    LoadedList list;
    const auto& chains = host.area<ChainArea>().chains;
    size_t memberCount = 0;
    size_t chainCount = 0;
    for (const HostChain& chain : chains) {
        if (chain.op == opId) {
            ++chainCount;
            memberCount += chain.members.size();
        }
    }
    // Sized once, so the links stay valid.
    list.chains.resize(chainCount);
    list.members.resize(memberCount);
    // c counts chains and m counts members across all the operation's chains. For chains of 3 and
    // 2 members the first starts at members[0] and the second at members[3]; members[2] and
    // members[4] end their chains with a null link.
    size_t c = 0;
    size_t m = 0;
    for (const HostChain& chain : chains) {
        if (chain.op != opId) {
            continue;
        }
        CHAIN& out = list.chains[c];
        out.closed = chain.closed ? 1 : 0;
        out.next = c + 1 < chainCount ? &list.chains[c + 1] : nullptr;
        // An empty chain gets a null start. Taking the address of members[m] would give it the
        // next chain's first member or run past the end.
        out.start = chain.members.empty() ? nullptr : &list.members[m];
        for (size_t i = 0; i < chain.members.size(); ++i, ++m) {
            list.members[m] = CHAIN_ENT{chain.members[i].entity, chain.members[i].assoc,
                                        static_cast<int16_t>(chain.members[i].reversed ? 1 : 0),
                                        i + 1 < chain.members.size() ? &list.members[m + 1] : nullptr};
        }
        ++c;
    }
    // Moving the vectors hands over their buffers, so the links set above stay valid. The
    // operation's previous list is released here, and pointers from its earlier load end with it.
    LoadedList& kept = host.area<ChainArea>().loaded[opId];
    kept = std::move(list);
    return kept.chains.empty() ? nullptr : kept.chains.data();
}

}  // namespace

// Answers the area's own switches, not a copy: what a caller writes here is what the next chaining
// logs and the part file saves.
chain_settings& chain_switches() { return Host::current().area<ChainArea>().switches; }

void chain_manager(chain_manager_info* info, int16_t, bool* ok, int16_t) {
    HostLock host;
    // Stays false for null info, an unknown operation and an unknown mode. Of these, only the
    // unknown mode still reaches the call log.
    bool done = false;
    if (info != nullptr && host->area<OperationDatabase>().find(info->op_idn) != nullptr) {
        auto& area = host->area<ChainArea>();
        std::string line =
            "chain_manager " + std::to_string(info->op_idn) + " mode " + std::to_string(info->mode);
        // May be null, as no operation need be current; the log line then shows 0.
        operation* current = host->area<OperationDatabase>().current.get();
        switch (info->mode) {
            case CHAIN_MODE_LOAD:
                info->chains = loadChains(*host, info->op_idn);
                done = true;
                break;
            case CHAIN_MODE_REMOVE:
                line +=
                    " chains " + std::to_string(info->first_chain) + ".." + std::to_string(info->last_chain);
                removeChains(*host, info->op_idn, static_cast<uint32_t>(info->first_chain),
                             static_cast<uint32_t>(info->last_chain));
                done = true;
                break;
            case CHAIN_MODE_EDIT:
            case CHAIN_MODE_NEW: {
                // The log line takes the switches as they are before the answer is applied, so it
                // shows the settings that the caller prepared for this chaining.
                line += " current " + std::to_string(current != nullptr ? current->op_idn : 0) + " mask " +
                        std::to_string(area.switches.chain_ent_mask) + " default " +
                        std::to_string(area.switches.chain_mode_default) + " solids " +
                        (area.allowSolidChains ? "1" : "0");
                // Each chaining uses up one answer, oldest first. With none queued, nothing
                // changes and the current operation is not marked dirty, yet the call succeeds.
                if (!area.answers.empty()) {
                    control::ChainingAnswer answer = std::move(area.answers.front());
                    area.answers.pop_front();
                    if (!answer.keepExisting) {
                        // The removal comes before the new chains are stored because it affects
                        // their numbers. For an operation with chains 1 and 2, an added chain
                        // becomes 3 when they are kept and 1 when they are removed.
                        removeChains(*host, info->op_idn, 0, 0);
                    }
                    for (const control::ChainSpec& chain : answer.chains) {
                        storeChain(*host, info->op_idn, chain);
                    }
                    // The chaining edits the current operation: it now needs regenerating.
                    if (current != nullptr) {
                        // Set for a used answer even when it adds no chains.
                        current->dirty = 1;
                    }
                }
                done = true;
                break;
            }
            default:
                break;
        }
        host->logCall(line);
    }
    if (ok != nullptr) {
        *ok = done;
    }
}

namespace control {

// The closed flag goes both to the header and to the single host chain. point keeps its default of
// false.
ChainSpec makeChain(std::vector<ChainMember> members, bool closed, std::u16string name, char role) {
    ChainSpec spec;
    spec.name = std::move(name);
    spec.role = role;
    spec.closed = closed;
    spec.parts.push_back(HostChainSpec{std::move(members), closed});
    return spec;
}

DB_LIST_ENT* addChain(int32_t opId, const ChainSpec& chain) {
    HostLock host;
    // storeChain would write records for whatever id it is given, so an unknown operation has to
    // be turned away here.
    if (host->area<OperationDatabase>().find(opId) == nullptr) {
        return nullptr;
    }
    return storeChain(*host, opId, chain);
}

std::vector<uint32_t> hostChainNumbers(int32_t opId) {
    HostLock host;
    std::vector<uint32_t> numbers;
    for (const HostChain& chain : host->area<ChainArea>().chains) {
        if (chain.op == opId) {
            // A chain of several parts lists its number once for each part, so a number can appear
            // more than once.
            numbers.push_back(chain.number);
        }
    }
    return numbers;
}

void queueChaining(const ChainingAnswer& answer) {
    HostLock host;
    // The answer is copied, but its members still point to entity nodes, which must exist when the
    // chaining uses them.
    host->area<ChainArea>().answers.push_back(answer);
}

size_t pendingChainings() {
    HostLock host;
    return host->area<ChainArea>().answers.size();
}

bool solidChainsAllowed() {
    HostLock host;
    return host->area<ChainArea>().allowSolidChains;
}

void setSolidChainsAllowed(bool allowed) {
    HostLock host;
    // This is the same bool that the registered symbol points to, so a module holding that pointer
    // sees the change.
    host->area<ChainArea>().allowSolidChains = allowed;
}

}  // namespace control

}  // namespace mastercam
