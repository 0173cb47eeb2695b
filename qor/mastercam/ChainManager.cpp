/*
 * Walks the chains of an operation for a listener, and reads or rewrites single chain headers.
 * traverse loads the host's chain lists, then a Traversal runs firstPass over the association
 * records, holding each chain in pending_ until its members are collected, and secondPass over the
 * host's lists for chains whose headers are not in handledChains_. A false from the listener or a
 * failed read of a record ends the walk at once. The functions that take a header pointer read the
 * record afresh and go on only if it is a live chain header.
 */
#include "qor/mastercam/ChainManager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "standins/mastercam/Chains.h"
#include "standins/mastercam/Entities.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/Entity.h"

namespace mastercam {

namespace {

constexpr char kRoleLetters[] = "MSCUTHORABIZ";  // types 1 to 12

int typeOfLetter(char letter) {
    // strchr also finds the terminating zero, so without the test a zero letter would give 13. 'T'
    // stands at index 4 and gives 5.
    const char* found = letter == 0 ? nullptr : std::strchr(kRoleLetters, letter);
    return found == nullptr ? 0 : static_cast<int>(found - kRoleLetters) + 1;
}

// A zeroed record buffer on the heap (records are 12 KB).
std::unique_ptr<ent> zeroedRecord() {
    auto record = std::make_unique<ent>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(ent));
    return record;
}

// Reads `eptr` into a zeroed `buffer`; false when the host cannot.
bool readRecord(DB_LIST_ENT* eptr, ent& buffer) {
    std::memset(static_cast<void*>(&buffer), 0, sizeof(ent));
    return get_ent_from_eptr(eptr, &buffer) == 0;
}

bool isLiveHeader(const ent& record) {
    return record.id == ASSOC_ID && (record.flags & ENT_LIVE) != 0 && record.tp.kind == ASSOC_CHAIN_HEADER;
}

// The header's text up to its first zero, at most 80 characters.
std::u16string headerName(const ent& header) {
    const char16_t* text = header.tp.name;
    return std::u16string(text, std::find(text, text + 80, u'\0'));
}

// The chain of a header record as the first pass starts it.
ChainManager::Chain chainOfHeader(const ent& header) {
    ChainManager::Chain chain;
    chain.number = header.tp.chain_number;
    chain.entityCount = header.tp.entity_count;
    chain.name = headerName(header);
    chain.header = header.eptr;
    chain.point = header.tp.point == 1;
    // A point chain is reported as not closed even when its record says closed, and its reserved
    // words stay 0.
    chain.closed = header.tp.closed == 1 && !chain.point;
    if (!chain.point) {
        chain.reserved1 = header.tp.reserved_words[0];
        chain.reserved2 = header.tp.reserved_words[1];
    }
    return chain;
}

// The kinds the first pass reports. One member of another kind leaves its whole chain to the
// second pass.
bool isSupportedMember(const ent& record) {
    return record.id == P_ID || record.id == L_ID || record.id == A_ID || record.id == S_ID ||
           record.id == NB_ID;
}

bool returnFalse() {
    traceLog(TRACE_CHAINS | TRACE_CLOSE, "ChainManager::traverse() - Return false\n");
    return false;
}

// One traversal: its buffers, the chains the first pass reported and the listener.
class Traversal {
public:
    Traversal(uint32_t operationId, ChainManager::ChainManagerListener& listener)
        : operationId_(operationId), listener_(listener), buffer_(zeroedRecord()) {}

    bool firstPass();
    bool secondPass(CHAIN* hostChains);

private:
    bool flush();
    bool reportMember(DB_LIST_ENT* eptr, bool reversed);
    bool isHandled(DB_LIST_ENT* header) const {
        return std::any_of(handledChains_.begin(), handledChains_.end(),
                           [header](const ChainManager::Chain& c) { return c.header == header; });
    }
    // The chain number and header of a host chain, read from its first member's
    // association record; false when it has no member or a read fails.
    bool readHostChain(const CHAIN& chain, ent& association, ent& header);

    uint32_t operationId_;
    ChainManager::ChainManagerListener& listener_;
    // Holds one entity at a time: flush and reportMember both read into it, so each read replaces
    // the member before.
    std::unique_ptr<ent> buffer_;
    // The chain whose header firstPass has met but not yet reported; a null header means there is
    // none.
    ChainManager::Chain pending_;
    std::vector<ChainManager::ChainEntity> chainEntities_;
    std::vector<ChainManager::Chain> handledChains_;
};

bool Traversal::reportMember(DB_LIST_ENT* eptr, bool reversed) {
    if (!readRecord(eptr, *buffer_)) {
        return false;
    }
    // The entity is built on the shared buffer, so a listener should take what it needs before it
    // returns: the next member is read into the same place.
    Entity entity(buffer_.get());
    traceLog(TRACE_CHAINS, "if (!listener->onEntity(i->reversed, &entity)) \n");
    return listener_.onEntity(reversed, entity);
}

// Reports the pending chain, if there is one, and empties the pending state. A chain without
// members still gets onChain and onChainEnd. An unsupported chain is dropped here without a call
// to the listener and is not noted as handled, which is what lets secondPass pick it up.
bool Traversal::flush() {
    if (pending_.header == nullptr) {
        return true;
    }
    bool supported = true;
    // All members are checked before onChain, so the listener never receives the first half of a
    // chain that turns out to be unsupported. They are read again for the report because the
    // buffer keeps only the last one.
    for (const auto& member : chainEntities_) {
        if (!readRecord(member.eptr, *buffer_)) {
            return false;
        }
        supported = supported && isSupportedMember(*buffer_);
    }
    if (supported) {
        traceLog(TRACE_CHAINS, "handledChains.push_back(chain)\n");
        handledChains_.push_back(pending_);
        if (!listener_.onChain(pending_)) {
            return false;
        }
        for (const auto& member : chainEntities_) {
            if (!reportMember(member.eptr, member.reversed)) {
                return false;
            }
        }
        traceLog(TRACE_CHAINS, "if (!listener->onChainEnd()) \n");
        if (!listener_.onChainEnd()) {
            return false;
        }
    }
    pending_ = ChainManager::Chain();
    chainEntities_.clear();
    return true;
}

// A chain has no end record: the next header, or the end of the records, shows that it is
// complete. Members count only when they carry the number of the pending chain, so they must come
// after their header and before the next one.
bool Traversal::firstPass() {
    AssociationIterator associations(static_cast<int32_t>(operationId_), ENT_LIVE);
    while (ent* record = associations.next()) {
        if (record->tp.kind == ASSOC_CHAIN_HEADER) {
            // Copied before flush, which reads other records and runs the listener, so that
            // nothing is taken from the iterator's record after those calls.
            ChainManager::Chain next = chainOfHeader(*record);
            if (!flush()) {
                return false;
            }
            traceLog(TRACE_CHAINS, "new chain\n");
            pending_ = std::move(next);
            // flush returns early when no chain is pending and then clears nothing, so members
            // numbered 0 that came before the first header are discarded here.
            chainEntities_.clear();
        } else if (record->tp.kind == ASSOC_CHAIN_MEMBER && record->tp.chain_number == pending_.number) {
            traceLog(TRACE_CHAINS,
                     "chainEntities.push_back(ChainEntity(reversed, associatedEntity->u.tp.eptr))\n");
            chainEntities_.push_back({record->tp.reversed == 1, record->tp.eptr});
        }
    }
    // The last chain has no header after it to trigger its report.
    return flush();
}

bool Traversal::readHostChain(const CHAIN& chain, ent& association, ent& header) {
    return chain.start != nullptr && readRecord(chain.start->assoc, association) &&
           readRecord(association.tp.header, header);
}

// Gathers the host's chains by chain number, then reports each group the first pass did not. The
// map makes the order ascending by number, while chains of one number keep the host's order. Host
// chains numbered 3, 1, 3 give chain 1 alone, then a group record for 3 with two chains inside it.
// A null list reports nothing and counts as success.
bool Traversal::secondPass(CHAIN* hostChains) {
    struct Group {
        ChainManager::Chain chain;
        std::vector<CHAIN*> hostChains;
    };
    std::map<uint32_t, Group> groups;
    auto association = zeroedRecord();
    auto header = zeroedRecord();
    for (CHAIN* chain = hostChains; chain != nullptr; chain = chain->next) {
        if (!readHostChain(*chain, *association, *header)) {
            return false;
        }
        // Only the first host chain of a number fills in the group's number, name and header;
        // later ones are just added to its list.
        auto [entry, added] = groups.try_emplace(association->tp.chain_number);
        if (added) {
            entry->second.chain.number = header->tp.chain_number;
            entry->second.chain.name = headerName(*header);
            entry->second.chain.header = association->tp.header;
        }
        entry->second.hostChains.push_back(chain);
    }
    for (auto& [number, group] : groups) {
        // A chain the first pass reported is known by its header, whatever its name.
        if (isHandled(group.chain.header)) {
            continue;
        }
        const size_t n = group.hostChains.size();
        // Several host chains under one number are bracketed: onChain for the group, a full
        // onChain to onChainEnd for each inner chain, then one more onChainEnd. A listener that
        // counts open chains must expect this nesting.
        if (n >= 2) {
            ChainManager::Chain outer = group.chain;
            outer.point = false;
            outer.group = true;
            if (!listener_.onChain(outer)) {
                return false;
            }
        }
        for (CHAIN* hostChain : group.hostChains) {
            // Read again because both buffers were last filled for some other chain, in the
            // grouping loop or the previous round.
            if (!readHostChain(*hostChain, *association, *header)) {
                return false;
            }
            if (association->id != ASSOC_ID) {
                continue;
            }
            ChainManager::Chain chain;
            chain.number = header->tp.chain_number;
            // Inside a group the name is on the group record, so the inner chains carry a fixed
            // one.
            chain.name = n == 1 ? headerName(*header) : u"Chain";
            chain.header = association->tp.header;
            chain.closed = hostChain->closed != 0;
            if (!listener_.onChain(chain)) {
                return false;
            }
            for (CHAIN_ENT* member = hostChain->start; member != nullptr; member = member->next) {
                if (!reportMember(member->e_ptr, member->dir != 0)) {
                    return false;
                }
            }
            if (!listener_.onChainEnd()) {
                return false;
            }
        }
        if (n >= 2 && !listener_.onChainEnd()) {
            return false;
        }
    }
    return true;
}

// Null when the host reports failure; traverse then has only the chains of the first pass to
// report.
CHAIN* loadHostChains(uint32_t operationId) {
    chain_manager_info info{};
    info.op_idn = static_cast<int32_t>(operationId);
    info.mode = CHAIN_MODE_LOAD;
    bool ok = false;
    chain_manager(&info, 0, &ok, 0);
    return ok ? info.chains : nullptr;
}

// Reads a live chain header into `record`; false for anything else.
bool readLiveHeader(DB_LIST_ENT* header, ent& record) {
    return readRecord(header, record) && isLiveHeader(record);
}

}  // namespace

// Reads the header at the time of the call, so a role changed since the traversal is seen.
int ChainManager::Chain::getType() const {
    auto record = zeroedRecord();
    return readLiveHeader(header, *record) ? typeOfLetter(record->tp.role) : 0;
}

bool ChainManager::traverse(ChainManagerListener* listener) {
    traceLog(TRACE_CHAINS | TRACE_OPEN,
             "ChainManager -> ChainManager::traverse(ChainManagerListener* listener)\n");
    if (listener == nullptr) {
        return returnFalse();
    }
    traceLog(TRACE_CHAINS, "partial linearization\n");
    CHAIN* hostChains = loadHostChains(operationId_);
    Traversal traversal(operationId_, *listener);
    // The second pass depends on the handledChains_ that the first one fills, and is not run when
    // the first one fails.
    if (!traversal.firstPass() || !traversal.secondPass(hostChains)) {
        return returnFalse();
    }
    traceLog(TRACE_CHAINS | TRACE_CLOSE, "ChainManager::traverse() - return true;\n\n");
    return true;
}

// Differs from getType in two cases: 'P' gives 2, the same as 'S', where getType gives 0, and an
// unlisted letter gives 1, the same as 'M'. So 0 here can only mean that the pointer is not a live
// chain header.
int ChainManager::getTreeType(DB_LIST_ENT* header) {
    auto record = zeroedRecord();
    if (!readLiveHeader(header, *record)) {
        return 0;
    }
    char letter = record->tp.role;
    if (letter == 'P') {
        return 2;
    }
    int type = typeOfLetter(letter);
    return type == 0 ? 1 : type;
}

void ChainManager::setType(DB_LIST_ENT* header, int type) {
    auto record = zeroedRecord();
    if (!readLiveHeader(header, *record)) {
        return;
    }
    // Type 2 takes index 1, 'S', and type 12 takes index 11, 'Z'. Type 1 also ends at 'M', through
    // the fallback.
    record->tp.role = type >= 2 && type <= 12 ? kRoleLetters[type - 1] : 'M';
    rewrite_ent_assoc(record.get(), false);
}

bool ChainManager::rename(DB_LIST_ENT* header, const std::u16string& name) {
    auto record = zeroedRecord();
    if (!readLiveHeader(header, *record)) {
        return false;
    }
    // Without clearing, a shorter name would keep the tail of the old one: "Drill" over "Contour"
    // would read "Drillur".
    std::fill(std::begin(record->tp.name), std::end(record->tp.name), u'\0');
    // Stopping at 79 leaves a zero within the 80 characters that headerName searches.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 79), record->tp.name);
    // A refused write is reported, not taken for a renamed chain.
    return rewrite_ent_assoc(record.get(), false) == 0;
}

// Relies on members following their header in the database: the last header met is taken as the
// member's chain, without comparing chain numbers. An entity with a null pointer matches no
// member, and the first match wins when several chains hold the entity.
DB_LIST_ENT* ChainManager::findChainOf(uint32_t operationId, const Entity& entity) {
    DB_LIST_ENT* target = entity.getPointer();
    DB_LIST_ENT* header = nullptr;
    AssociationIterator associations(static_cast<int32_t>(operationId), ENT_LIVE);
    while (ent* record = associations.next()) {
        if (record->tp.kind == ASSOC_CHAIN_HEADER) {
            header = record->eptr;
        } else if (record->tp.kind == ASSOC_CHAIN_MEMBER && target != nullptr && record->tp.eptr == target) {
            return header;
        }
    }
    return nullptr;
}

void ChainManager::selectChainEntities(uint32_t operationId, int32_t bits) {
    // A buffer of its own, since record belongs to the iterator that is still running.
    auto entity = zeroedRecord();
    AssociationIterator associations(static_cast<int32_t>(operationId), ENT_LIVE);
    while (ent* record = associations.next()) {
        // A member whose entity cannot be read is skipped, and the others are still marked.
        if (record->tp.kind == ASSOC_CHAIN_MEMBER && readRecord(record->tp.eptr, *entity)) {
            sel_bit_turn_on(entity.get(), bits);
            rewrite_ent(entity.get(), 0);
        }
    }
}

// The load is run for its effect in the host; the list it returns is not used.
void ChainManager::reloadChains(uint32_t operationId) { loadHostChains(operationId); }

void ChainManager::dumpChains(uint32_t operationId) {
    class NiceDumper final : public ChainManagerListener {};
    NiceDumper dumper;
    ChainManager(operationId).traverse(&dumper);
}

// The defaults go on, so a listener overrides only the calls it cares about. One that overrides
// onEntity itself, as Boundary3DGenerator does, no longer gets the calls by kind unless it makes
// them.
bool ChainManager::ChainManagerListener::onChain(const Chain&) { return true; }
bool ChainManager::ChainManagerListener::onChainEnd() { return true; }
bool ChainManager::ChainManagerListener::onPoint(const Vector3D&, Entity&) { return true; }
bool ChainManager::ChainManagerListener::onLine(const Vector3D&, const Vector3D&, Entity&) { return true; }
bool ChainManager::ChainManagerListener::onEntityReserved(const Vector3D&, const Vector3D&) { return true; }
bool ChainManager::ChainManagerListener::onArc(const Vector3D&, const Vector3D&, const Vector3D&, double,
                                               Entity&) {
    return true;
}
bool ChainManager::ChainManagerListener::onSpline(const Vector3D&, const Vector3D&, Entity&) { return true; }
bool ChainManager::ChainManagerListener::onNurbs(const Vector3D&, const Vector3D&, Entity&) { return true; }
bool ChainManager::ChainManagerListener::onOther(Entity&) { return true; }

bool ChainManager::ChainManagerListener::onEntity(bool reversed, Entity& entity) {
    traceLog(
        TRACE_CHAINS | TRACE_OPEN,
        "ChainManager - > ChainManager::ChainManagerListener::onEntity(bool reversed, Entity _entity)\n");
    bool answer = true;
    // Puts the end points in traversal order: a reversed line from A to B is reported as B to A.
    auto ends = [reversed](Vector3D start, Vector3D end) {
        if (reversed) {
            std::swap(start, end);
        }
        return std::pair(start, end);
    };
    switch (entity.getKind()) {
        case P_ID:
            traceLog(TRACE_CHAINS, "case P_ID\n");
            answer = onPoint(entity.getPoint(), entity);
            break;
        case L_ID: {
            traceLog(TRACE_CHAINS, "case L_ID\n");
            auto [start, end] = ends(entity.getStartPoint(), entity.getEndPoint());
            answer = onLine(start, end, entity);
            break;
        }
        case A_ID: {
            traceLog(TRACE_CHAINS, "case A_ID\n");
            auto [start, end] = ends(entity.getStartPoint(), entity.getEndPoint());
            // Reversal swaps the ends and negates the sweep, which together describe the same arc
            // run backwards; the centre stays as it is.
            answer = onArc(entity.getViewCenter(), start, end,
                           reversed ? -entity.getSweep() : entity.getSweep(), entity);
            break;
        }
        case S_ID:
        case NB_ID: {
            traceLog(TRACE_CHAINS, entity.getKind() == S_ID ? "case S_ID\n" : "case NB_ID\n");
            double a = entity.getStartParameter();
            double b = entity.getEndParameter();
            // The parameters are swapped before the positions are taken, so start and end already
            // come out in traversal order.
            if (reversed) {
                std::swap(a, b);
            }
            Vector3D start = entity.getPosition(a);
            Vector3D end = entity.getPosition(b);
            answer = entity.getKind() == S_ID ? onSpline(start, end, entity) : onNurbs(start, end, entity);
            break;
        }
        // A solid reaches no callback, not even onOther, and the walk goes on.
        case SOLID_ID:
            traceLog(TRACE_CHAINS, "case SOLID_ID\n");
            break;
        default:
            traceLog(TRACE_CHAINS, "case default\n");
            answer = onOther(entity);
            break;
    }
    traceLog(TRACE_CHAINS | TRACE_CLOSE,
             answer ? "ChainManager - > ChainManager::ChainManagerListener::onEntity() - return true\n"
                    : "ChainManager - > ChainManager::ChainManagerListener::onEntity() - return false\n");
    return answer;
}

}  // namespace mastercam
