/*
 * Loads, edits and removes the chains of an operation through the host's chain manager. The work
 * goes through runChainManager, which packs one request and reports whether the host accepted it.
 * Chains exist both as association records on entities and in the chain manager, so removal deals
 * with the records first and then with the manager. The public members of Boundary do nothing
 * unless onHostThread agrees, and they hold a CurrentOperationScope around their chain manager
 * calls.
 */
#include "qor/mastercam/Boundary.h"

#include <atomic>

#include "base/Exception.h"
#include "standins/mastercam/Chains.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Operations.h"
#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/CurrentOperationScope.h"
#include "qor/mastercam/HostThread.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationTable.h"

namespace mastercam {

// `chains` may be null when the caller does not want the list; otherwise it receives the host's
// list, or null after a refusal.
bool runChainManager(uint32_t operationId, int16_t mode, uint32_t first, uint32_t last, CHAIN** chains) {
    chain_manager_info info{};
    info.op_idn = static_cast<int32_t>(operationId);
    info.mode = mode;
    info.first_chain = static_cast<int32_t>(first);
    info.last_chain = static_cast<int32_t>(last);
    bool ok = false;
    chain_manager(&info, 0, &ok, 0);
    if (chains != nullptr) {
        *chains = ok ? info.chains : nullptr;
    }
    return ok;
}

// The host's variable is looked up under two decorated names, the second only if the first is not
// found. With neither present nothing changes.
void allowSolidChains() {
    void* variable = findSymbol(u"MCGeomSld.dll", "?allow_solid_chains@@3DA");
    if (variable == nullptr) {
        variable = findSymbol(u"MCGeomSld.dll", "?allow_solid_chains@@3_NA");
    }
    if (variable != nullptr) {
        *static_cast<bool*>(variable) = true;
    }
}

namespace {

// Deletes the operation's chain header and member records (of chain `number`,
// or of every chain when `all`).
void deleteChainRecords(uint32_t operationId, bool all, uint32_t number) {
    // With `all` set, `number` is ignored. Associations of other kinds stay untouched.
    AssociationIterator associations(static_cast<int32_t>(operationId), ENT_LIVE);
    while (ent* record = associations.next()) {
        bool chainRecord = record->tp.kind == ASSOC_CHAIN_HEADER || record->tp.kind == ASSOC_CHAIN_MEMBER;
        if (chainRecord && (all || record->tp.chain_number == number)) {
            bool deleted = false;
            delete_ent_assoc(record, &deleted, true, false);
        }
    }
}

std::atomic<bool> getChainsReported{false};
std::atomic<bool> removeReported{false};
std::atomic<bool> removeChainsReported{false};

}  // namespace

// Answers 2 off the host thread, for an empty operation or for id 0, and otherwise 0, whatever the
// chain manager replies.
int Boundary::getChains(const Operation& operation) {
    if (!onHostThread(getChainsReported, u"Boundary::getChains()", QOR_SOURCE_LOCATION()) ||
        operation.isEmpty() || operation.getId() == 0) {
        return 2;
    }
    uint32_t id = operation.getId();
    CurrentOperationScope scope(operation.getRecord());
    chain_switches().chain_ent_mask = 398;
    chain_switches().chain_mode_default = 1;
    CHAIN* chains = nullptr;
    // This first load only finds out whether chains exist: with a list the host is asked to edit,
    // without one to create. The load at the end follows either way.
    runChainManager(id, CHAIN_MODE_LOAD, 0, 0, &chains);
    allowSolidChains();
    runChainManager(id, chains != nullptr ? CHAIN_MODE_EDIT : CHAIN_MODE_NEW);
    runChainManager(id, CHAIN_MODE_LOAD);
    return 0;
}

// True means that the operation was found and the requests were made; the host's answers do not
// enter into it.
bool Boundary::remove(uint32_t operationId, uint32_t number) {
    if (!onHostThread(removeReported, u"Boundary::remove()", QOR_SOURCE_LOCATION())) {
        return false;
    }
    Operation operation(operationId);
    if (operation.isEmpty()) {
        return false;
    }
    deleteChainRecords(operationId, false, number);
    CurrentOperationScope scope(operation.getRecord());
    runChainManager(operationId, CHAIN_MODE_REMOVE, number, number);
    runChainManager(operationId, CHAIN_MODE_LOAD);
    return true;
}

void Boundary::removeChains(const Operation& operation) {
    if (!onHostThread(removeChainsReported, u"Boundary::removeChains()", QOR_SOURCE_LOCATION()) ||
        operation.isEmpty() || operation.getId() == 0) {
        return;
    }
    uint32_t id = operation.getId();
    deleteChainRecords(id, true, 0);
    {
        // The inner block ends the scope before chain_word is reset in the operation's record.
        CurrentOperationScope scope(operation.getRecord());
        runChainManager(id, CHAIN_MODE_REMOVE);
    }
    operation.getRecord()->chain_word = 0;
}

// Removal comes first, so that getChains starts in the mode for new chains when none are left. For
// id 0 removeChains returns without effect and getChains answers 2.
int rechain(const Operation& operation) {
    if (operation.isEmpty()) {
        return 2;
    }
    Boundary::removeChains(operation);
    return Boundary::getChains(operation);
}

}  // namespace mastercam
