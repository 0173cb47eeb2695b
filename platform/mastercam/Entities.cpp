/*
 * Stores the host's entity records, finds them by node address or serial number, and writes them
 * to and reads them from part files. nodes_ owns the records while index_ and serials_ refer to
 * them, so adding or erasing an entity must update all three. Callers outside get a copy of a
 * record through get_ent_from_eptr.
 */
#include "platform/mastercam/Entities.h"

#include <cstring>
#include <string>

#include "platform/mastercam/EntityDatabase.h"
#include "platform/mastercam/PartFile.h"

namespace mastercam {

MCHOST_REGISTER_AREA(EntityDatabase, "entities", 10)

DB_LIST_ENT* EntityDatabase::store(const ent& record, int32_t time) {
    auto node = std::make_unique<DB_LIST_ENT>();
    // Copied first, so that the address, flag and time set below replace what the caller's record
    // held.
    node->record = record;
    node->serial = nextSerial_++;
    node->record.eptr = node.get();
    node->record.flags |= 1;
    node->record.time_stamp = time;
    DB_LIST_ENT* eptr = node.get();
    nodes_.push_back(std::move(node));
    // erase uses this iterator later, so it must stay valid while other nodes come and go.
    index_[eptr] = std::prev(nodes_.end());
    serials_[eptr->serial] = eptr;
    return eptr;
}

DB_LIST_ENT* EntityDatabase::find(const DB_LIST_ENT* eptr) const {
    // The address is only compared, never followed, so a pointer to an erased entity gives null.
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
    // Reads the serial from the node, so it must come before the node is freed.
    serials_.erase(eptr->serial);
    nodes_.erase(found->second);
    index_.erase(found);
}

void EntityDatabase::save(PartFileSection& out) const {
    std::vector<PartFileSection> items;
    for (const auto& node : nodes_) {
        PartFileSection item(out.name(), {});
        item.put("serial", node->serial);
        // A copy, so that clearing the addresses leaves the live record intact.
        ent record = node->record;
        record.eptr = nullptr;  // node addresses mean nothing in another process
        if (record.id == ENT_OPERATION) {
            record.op.eptr = nullptr;
        }
        item.putRecord("record", &record, sizeof record);
        items.push_back(std::move(item));
    }
    out.put("next serial", nextSerial_);
    out.putObjects("list", items);
}

void EntityDatabase::load(const PartFileSection& in, Host&) {
    for (const PartFileSection& item : in.getObjects("list")) {
        int64_t serial = item.getInteger("serial");
        // The range is checked before the cast; otherwise 4294967297 would pass as 1.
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
        // Loading serials 3 and 7 leaves 8 as the next one.
        nextSerial_ = std::max(nextSerial_, eptr->serial + 1);
    }
    if (in.has("next serial")) {
        int64_t next = in.getInteger("next serial");
        // Only ever raises the number: with 7 as the highest serial and 12 saved, the next is 12,
        // so serials of erased entities aren't used again.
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
    // On failure the caller's record stays untouched.
    if (node == nullptr || out == nullptr) {
        return -1;
    }
    std::memcpy(out, &node->record, sizeof(ent));
    return 0;
}

}  // namespace mastercam
