/*
 * Keeps byte copies of the host's operation records in a map keyed by operation identifier.
 * Reloading rebuilds the whole map, while adding refreshes a single entry from the live list. Both
 * free the old copies, so a pointer obtained from a lookup must not be kept across them.
 */
#include "qor/mastercam/OperationTable.h"

#include <cstring>
#include <new>

#include "standins/mastercam/Operations.h"

namespace mastercam {

OperationTable& OperationTable::getInstance() {
    static OperationTable table;
    return table;
}

OperationTable::Entry OperationTable::copyOf(const operation& live) {
    Entry entry;
    entry.record.reset(new (std::nothrow) operation);
    if (entry.record) {
        // A shallow copy: pointers inside the record still refer to what the host's record points
        // to.
        std::memcpy(static_cast<void*>(entry.record.get()), &live, sizeof(operation));
        entry.entity = live.eptr;
    }
    return entry;
}

void OperationTable::reload() {
    entries_.clear();
    for (const operation* live : TpMainOpMgr.GetMainOpList().ops) {
        Entry entry = copyOf(*live);
        if (entry.record) {  // an allocation failure skips the record
            entries_[static_cast<uint32_t>(live->op_idn)] = std::move(entry);
        }
    }
}

void OperationTable::add(uint32_t id) {
    if (id == 0) {
        return;
    }
    // Erased before the lookup, so a missing live record or a failed allocation leaves no stale
    // copy behind.
    entries_.erase(id);
    const operation* live = TpMainOpMgr.GetMainOpList().OpByID(static_cast<int32_t>(id));
    if (live == nullptr) {
        return;
    }
    Entry entry = copyOf(*live);
    if (entry.record) {
        entries_[id] = std::move(entry);
    }
}

void OperationTable::erase(uint32_t id) { entries_.erase(id); }

bool OperationTable::deleteOperation(uint32_t id) {
    if (id == 0) {
        return false;
    }
    // The copy goes first and stays gone even if the host reports failure; `add` or `reload`
    // brings it back.
    erase(id);
    operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.op_idn = static_cast<int32_t>(id);
    bool ok = false;
    operation_manager(&record, OPMGR_DELETE, &ok);
    return ok;
}

OperationTable::Entry* OperationTable::find(uint32_t id) {
    auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace mastercam
