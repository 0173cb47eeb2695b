/*
 * Keeps entities as nodes in database order and lets callers read, search, store, rewrite and
 * delete them. A node's address is the handle callers hold, and its serial is the identity that
 * survives saving and loading. nodes_ owns the nodes, while index_ finds a position by address and
 * serials_ finds a node by serial, so all three must change together. The free functions that
 * reach the database lock the host and look handles up there before using them. Rewriting an
 * operation's entity through rewrite_ent_assoc also updates the matching record in
 * OperationDatabase.
 */
#include "standins/mastercam/Entities.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/OperationDatabase.h"
#include "standins/mastercam/PartFile.h"

namespace mastercam {

MCHOST_REGISTER_AREA(EntityDatabase, "entities", 10)

DB_LIST_ENT* EntityDatabase::store(const ent& record, int32_t time) {
    auto node = std::make_unique<DB_LIST_ENT>();
    node->record = record;
    node->serial = nextSerial_++;
    node->record.eptr = node.get();
    node->record.flags |= 1;
    node->record.time_stamp = time;
    DB_LIST_ENT* eptr = node.get();
    nodes_.push_back(std::move(node));
    // The iterator is kept for the node's whole life, so nodes_ must be a container whose
    // iterators survive inserting and erasing other elements.
    index_[eptr] = std::prev(nodes_.end());
    serials_[eptr->serial] = eptr;
    return eptr;
}

// The pointer is compared as a key and not dereferenced, so a null or unknown handle gives null
// instead of a bad read.
DB_LIST_ENT* EntityDatabase::find(const DB_LIST_ENT* eptr) const {
    auto found = index_.find(eptr);
    return found == index_.end() ? nullptr : found->second->get();
}

DB_LIST_ENT* EntityDatabase::findSerial(uint32_t serial) const {
    auto found = serials_.find(serial);
    return found == serials_.end() ? nullptr : found->second;
}

void EntityDatabase::erase(DB_LIST_ENT* eptr) {
    auto found = index_.find(eptr);
    if (found == index_.end()) {
        return;
    }
    // The serial has to be read before nodes_.erase destroys the node, and `found` must outlive
    // that call because it holds the position. Associations that point at the node are not
    // updated; serialOf later yields 0 for such a pointer.
    serials_.erase(eptr->serial);
    nodes_.erase(found->second);
    index_.erase(found);
}

void EntityDatabase::dropOperation(Host&, int32_t id) {
    for (DB_LIST_ENT* node = first(); node != nullptr;) {
        // Fetched before the erase, because next() can no longer find a node that has left the
        // index.
        DB_LIST_ENT* following = next(node);
        const ent& e = node->record;
        if ((e.id == ASSOC_ID && e.tp.op_idn == id) || (e.id == TEXT_ID && e.tx.op_idn == id)) {
            erase(node);
        }
        node = following;
    }
}

DB_LIST_ENT* EntityDatabase::first() const { return nodes_.empty() ? nullptr : nodes_.front().get(); }

DB_LIST_ENT* EntityDatabase::next(const DB_LIST_ENT* eptr) const {
    auto found = index_.find(eptr);
    if (found == index_.end()) {
        return nullptr;
    }
    auto following = std::next(found->second);
    return following == nodes_.end() ? nullptr : following->get();
}

uint32_t EntityDatabase::serialOf(const DB_LIST_ENT* eptr) const {
    DB_LIST_ENT* node = find(eptr);
    return node == nullptr ? 0 : node->serial;
}

void EntityDatabase::save(PartFileSection& out) const {
    std::vector<PartFileSection> items;
    for (const auto& node : nodes_) {
        PartFileSection item(out.name(), {});
        item.put("serial", node->serial);
        // Pointers are cleared in a copy, so saving leaves the live records intact.
        ent record = node->record;
        record.eptr = nullptr;  // node addresses mean nothing in another process
        if (record.id == ENT_OPERATION) {
            record.op.eptr = nullptr;
        }
        if (record.id == ASSOC_ID) {
            // Pointers of an association are kept as the serials of their nodes.
            item.put("target", serialOf(record.tp.eptr));
            item.put("header", serialOf(record.tp.header));
            record.tp.eptr = nullptr;
            record.tp.header = nullptr;
        }
        item.putRecord("record", &record, sizeof record);
        items.push_back(std::move(item));
    }
    out.put("next serial", nextSerial_);
    out.putObjects("list", items);
}

void EntityDatabase::load(const PartFileSection& in, Host&) {
    std::vector<PartFileSection> items = in.getObjects("list");
    for (const PartFileSection& item : items) {
        int64_t serial = item.getInteger("serial");
        // Serials must be unique because the association links below are resolved through them.
        // Serial 0 is excluded since it stands for no entity in "target" and "header".
        if (serial <= 0 || serial > UINT32_MAX || serials_.count(static_cast<uint32_t>(serial)) != 0) {
            item.fail("\"serial\" is not a new positive number");
        }
        auto node = std::make_unique<DB_LIST_ENT>();
        item.getRecord("record", &node->record, sizeof node->record);
        node->serial = static_cast<uint32_t>(serial);
        node->record.eptr = node.get();
        DB_LIST_ENT* eptr = node.get();
        nodes_.push_back(std::move(node));
        index_[eptr] = std::prev(nodes_.end());
        serials_[eptr->serial] = eptr;
        nextSerial_ = std::max(nextSerial_, eptr->serial + 1);
    }
    // Associations name entities anywhere in the list: resolved once all are read.
    auto resolve = [this](const PartFileSection& item, const char* key) -> DB_LIST_ENT* {
        int64_t serial = item.has(key) ? item.getInteger(key) : 0;
        if (serial == 0) {
            return nullptr;
        }
        DB_LIST_ENT* node =
            serial > 0 && serial <= UINT32_MAX ? findSerial(static_cast<uint32_t>(serial)) : nullptr;
        if (node == nullptr) {
            item.fail(std::string("\"") + key + "\" names no entity");
        }
        return node;
    };
    for (const PartFileSection& item : items) {
        // Relies on the first pass having stored a node for each item's serial.
        DB_LIST_ENT* node = findSerial(static_cast<uint32_t>(item.getInteger("serial")));
        if (node->record.id == ASSOC_ID) {
            node->record.tp.eptr = resolve(item, "target");
            node->record.tp.header = resolve(item, "header");
        }
    }
    if (in.has("next serial")) {
        int64_t next = in.getInteger("next serial");
        // The counter is only ever raised. If the highest loaded serial is 9 and the saved counter
        // is 12, the loop leaves 10 and this makes it 12, so the serials 10 and 11 of deleted
        // entities are not given out again.
        if (next > nextSerial_ && next <= UINT32_MAX) {
            nextSerial_ = static_cast<uint32_t>(next);
        }
    }
}

int get_ent_from_eptr(DB_LIST_ENT* eptr, ent* out) {
    HostLock host;
    if (host->shouldFail("get_ent_from_eptr")) {
        return -1;
    }
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(eptr);
    if (node == nullptr || out == nullptr) {
        return -1;
    }
    std::memcpy(out, &node->record, sizeof(ent));
    return 0;
}

DB_LIST_ENT* db_start() {
    HostLock host;
    return host->area<EntityDatabase>().first();
}

DB_LIST_ENT* db_next(DB_LIST_ENT* eptr) {
    HostLock host;
    return host->area<EntityDatabase>().next(eptr);
}

const ent* db_record(DB_LIST_ENT* eptr) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(eptr);
    // The pointer leads into the live node and outlasts the lock taken here. It shows later
    // rewrites and becomes invalid once the node is erased.
    return node == nullptr ? nullptr : &node->record;
}

namespace {

// From `*cur` on (inclusive), the first record `match` accepts: copied into
// `out`, `*prev` its node, `*cur` the node after it.
template <class Match>
int findRecord(DB_LIST_ENT** cur, DB_LIST_ENT** prev, ent* out, bool* found, Match match) {
    if (cur == nullptr || prev == nullptr || out == nullptr || found == nullptr) {
        return -1;
    }
    *found = false;
    HostLock host;
    auto& entities = host->area<EntityDatabase>();
    // A null or unknown `*cur` ends the search at once with `*found` false and result 0. After a
    // hit the caller may delete `*prev` and go on, but deleting the node in `*cur` would end the
    // walk early.
    for (DB_LIST_ENT* node = entities.find(*cur); node != nullptr; node = entities.next(node)) {
        if (match(node->record)) {
            std::memcpy(out, &node->record, sizeof(ent));
            *prev = node;
            *cur = entities.next(node);
            *found = true;
            return 0;
        }
    }
    *cur = nullptr;
    return 0;
}

}  // namespace

int get_ent(DB_LIST_ENT** cur, DB_LIST_ENT** prev, ent* out, int32_t flagMask, int32_t kindMask,
            bool* found) {
    return findRecord(cur, prev, out, found, [flagMask, kindMask](const ent& record) {
        // All flag bits are required but only one kind bit. Flags 5 pass mask 4, yet fail mask 6
        // because 5 & 6 is 4. A flagMask of 0 accepts any flags, while a kindMask of 0 matches
        // nothing.
        return (record.flags & flagMask) == flagMask && (record.id & kindMask) != 0;
    });
}

int store_ent(ent* record, DB_LIST_ENT** eptr) {
    HostLock host;
    // The kind tests come first, so a refused record does not reach shouldFail.
    if (record == nullptr || record->id == ASSOC_ID || record->id == ENT_OPERATION ||
        host->shouldFail("store_ent")) {
        return -1;
    }
    DB_LIST_ENT* node = host->area<EntityDatabase>().store(*record, host->now());
    // Only eptr is written back; the flag and time set in the node do not appear in the caller's
    // record.
    record->eptr = node;
    if (eptr != nullptr) {
        *eptr = node;
    }
    return 0;
}

DB_LIST_ENT* create_point_ent(const double point[3], ent* out) {
    if (point == nullptr) {
        return nullptr;
    }
    auto record = std::make_unique<ent>();
    // Every field not set below is stored as zero, including the level.
    std::memset(static_cast<void*>(record.get()), 0, sizeof(ent));
    record->id = P_ID;
    record->flags = ENT_LIVE;
    std::copy(point, point + 3, record->pt.pt);
    DB_LIST_ENT* node = nullptr;
    if (store_ent(record.get(), &node) != 0) {
        return nullptr;
    }
    if (out != nullptr) {
        // Read back from the database so that `out` also carries the eptr, flags and time given by
        // the store.
        get_ent_from_eptr(node, out);
    }
    return node;
}

int get_ent_assoc(DB_LIST_ENT** cur, DB_LIST_ENT** prev, ent* out, int mode, bool* found) {
    if (mode != 2) {
        if (found != nullptr) {
            *found = false;
        }
        return -1;
    }
    return findRecord(cur, prev, out, found, [](const ent& record) {
        return record.id == ASSOC_ID && (record.flags & ENT_LIVE) != 0;
    });
}

namespace {

// Writes `record` over its live node when `accept` allows the node's record.
template <class Accept>
int rewriteRecord(Host& host, const char* call, ent* record, Accept accept) {
    // The kind must match the live node's, so a rewrite cannot turn one kind of entity into
    // another. The node keeps its address, serial and place in the list, while the flags come from
    // `record` as given.
    if (record == nullptr || host.shouldFail(call)) {
        return -1;
    }
    DB_LIST_ENT* node = host.area<EntityDatabase>().find(record->eptr);
    if (node == nullptr || !accept(node->record) || record->id != node->record.id) {
        return -1;
    }
    // memmove allows `record` to be the node's own record, where source and destination overlap.
    std::memmove(static_cast<void*>(&node->record), record, sizeof(ent));
    node->record.eptr = node;
    node->record.time_stamp = host.now();
    return 0;
}

}  // namespace

int rewrite_ent_assoc(ent* record, bool) {
    HostLock host;
    int result = rewriteRecord(*host, "rewrite_ent_assoc", record, [](const ent& live) {
        return live.id == ASSOC_ID || live.id == ENT_OPERATION;
    });
    // An operation's entity holds a copy of its record: the live record follows it.
    if (result == 0 && record->id == ENT_OPERATION) {
        for (auto& live : host->area<OperationDatabase>().list) {
            if (live->eptr == record->eptr) {
                std::memmove(static_cast<void*>(live.get()), &record->op, sizeof(operation));
                // The copy above has overwritten the link with whatever op.eptr the caller passed.
                // It is set again in both the live operation and the entity, since the next
                // rewrite finds the operation by it.
                live->eptr = record->eptr;
                record->eptr->record.op.eptr = record->eptr;
            }
        }
    }
    return result;
}

int rewrite_ent(ent* record, int) {
    HostLock host;
    // Accepts any kind, but for an operation's entity it changes only the entity; the record in
    // OperationDatabase is left as it was.
    return rewriteRecord(*host, "rewrite_ent", record, [](const ent&) { return true; });
}

bool store_ent_assoc(ent* record, DB_LIST_ENT** eptr, int type, bool* ok) {
    HostLock host;
    // On refusal `*eptr` and the record keep their values, so callers must test the result before
    // using the node.
    bool stored =
        record != nullptr && record->id == ASSOC_ID && type == 2 && !host->shouldFail("store_ent_assoc");
    if (stored) {
        DB_LIST_ENT* node = host->area<EntityDatabase>().store(*record, host->now());
        record->eptr = node;
        if (eptr != nullptr) {
            *eptr = node;
        }
    }
    if (ok != nullptr) {
        *ok = stored;
    }
    return stored;
}

void delete_ent_assoc(ent* record, bool* deleted, bool, bool) {
    HostLock host;
    auto& entities = host->area<EntityDatabase>();
    DB_LIST_ENT* node = record == nullptr ? nullptr : entities.find(record->eptr);
    // Judged by the live node's kind, not by the id in the caller's record, so a stale copy cannot
    // delete another kind of entity.
    bool erase = node != nullptr && node->record.id == ASSOC_ID;
    if (erase) {
        // Logged before the erase because the serial is gone with the node.
        host->logCall("delete_ent_assoc " + std::to_string(node->serial));
        entities.erase(node);
    }
    if (deleted != nullptr) {
        *deleted = erase;
    }
}

void sel_bit_turn_on(ent* record, int32_t bits) {
    if (record != nullptr) {
        record->sel |= bits;
    }
}

}  // namespace mastercam
