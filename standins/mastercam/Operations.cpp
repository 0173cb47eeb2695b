/*
 * Holds the host's operations as live records in list order, each tied to an entity that carries a
 * copy of the record and a time stamp. operation_manager reads, writes, creates, duplicates and
 * deletes them by identifier. list_manager hands out linked lists of copies that the caller
 * releases, while GetMainOpList hands out pointers to the live records themselves. A live record
 * and the copy in its entity must both point at that entity, which insert, write and load each
 * take care of.
 */
#include "standins/mastercam/Operations.h"

#include <cstring>
#include <string>

#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/OperationDatabase.h"
#include "standins/mastercam/PartFile.h"
#include "standins/mastercam/ToolTable.h"

namespace mastercam {

MCHOST_REGISTER_AREA(OperationDatabase, "operations", 20)

TpOpMgr TpMainOpMgr;

OperationDatabase::OperationDatabase() : current(std::make_unique<operation>()) {
    std::memset(current.get(), 0, sizeof(operation));
}

// The list owns each record through its own pointer, so the answer stays valid while other
// operations come and go, and ends when this one is erased.
operation* OperationDatabase::find(int32_t id) const {
    for (const auto& record : list) {
        if (record->op_idn == id) {
            return record.get();
        }
    }
    return nullptr;
}

int OperationDatabase::indexOf(int32_t id) const {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->op_idn == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// With 1, 2 and 5 in the list the next is 6; once 5 is deleted it is 3 again. An empty list gives
// 1.
int32_t OperationDatabase::nextId() const {
    int32_t highest = 0;
    for (const auto& record : list) {
        highest = std::max(highest, record->op_idn);
    }
    return highest + 1;
}

operation* OperationDatabase::insert(Host& host, const operation& record, size_t position) {
    // Identifiers come again after a deletion, and a part whose operations were
    // removed by hand still holds their chains, texts and NCI: a new operation
    // starts with none of them.
    host.dropOperation(record.op_idn);
    auto live = std::make_unique<operation>(record);
    ent entity;
    std::memset(&entity, 0, sizeof entity);
    entity.id = ENT_OPERATION;
    // This copy still has the entity pointer of the caller's record, which may belong to another
    // operation; it is replaced once the new entity is stored.
    entity.op = record;
    live->eptr = host.area<EntityDatabase>().store(entity, host.now());
    live->eptr->record.op.eptr = live->eptr;
    // Taken before the move below empties `live`.
    operation* result = live.get();
    // A position past the end appends.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), std::move(live));
    return result;
}

void OperationDatabase::erase(Host& host, int32_t id) {
    int index = indexOf(id);
    if (index < 0) {
        return;
    }
    // Has to come first, as the entity's pointer is read from the record that the next line
    // destroys.
    host.area<EntityDatabase>().erase(list[static_cast<size_t>(index)]->eptr);
    list.erase(list.begin() + index);
    host.dropOperation(id);
}

// Call it after the last change to `live`: the entity receives the record as it is now. Without an
// entity nothing happens.
void OperationDatabase::touch(Host& host, operation& live) {
    DB_LIST_ENT* node = host.area<EntityDatabase>().find(live.eptr);
    if (node != nullptr) {
        node->record.time_stamp = host.now();
        node->record.op = live;
    }
}

void OperationDatabase::save(PartFileSection& out) const {
    std::vector<PartFileSection> items;
    for (const auto& live : list) {
        PartFileSection item(out.name(), {});
        operation record = *live;
        // A pointer means nothing in a saved part, so the entity is named by its serial number and
        // the pointer is cleared in the copy that is written.
        item.put("entity", live->eptr != nullptr ? live->eptr->serial : 0);
        record.eptr = nullptr;
        item.putRecord("record", &record, sizeof record);
        items.push_back(std::move(item));
    }
    out.putObjects("list", items);
    out.putBool("current exists", current != nullptr);
    if (current) {
        operation record = *current;
        record.eptr = nullptr;
        out.putRecord("current", &record, sizeof record);
    }
}

void OperationDatabase::load(const PartFileSection& in, Host& host) {
    // Operations are tied to entities by serial number, so the entity database must be filled
    // before this runs.
    auto& entities = host.area<EntityDatabase>();
    for (const PartFileSection& item : in.getObjects("list")) {
        auto live = std::make_unique<operation>();
        item.getRecord("record", live.get(), sizeof(operation));
        // `list` holds what was loaded so far, so the second of two operations with one identifier
        // is the one refused.
        if (live->op_idn <= 0 || find(live->op_idn) != nullptr) {
            item.fail("the operation has no identifier of its own");
        }
        int64_t serial = item.getInteger("entity");
        // The range is checked before the cast to 32 bits; 0 and anything beyond count as an
        // unknown entity.
        DB_LIST_ENT* node =
            serial > 0 && serial <= UINT32_MAX ? entities.findSerial(static_cast<uint32_t>(serial)) : nullptr;
        if (node == nullptr || node->record.id != ENT_OPERATION) {
            item.fail("\"entity\" names no operation entity");
        }
        // Both directions are joined again, since the saved record has no usable pointer.
        live->eptr = node;
        node->record.op.eptr = node;
        list.push_back(std::move(live));
    }
    if (in.has("current exists") && !in.getBool("current exists")) {
        current.reset();
    } else if (in.has("current")) {
        in.getRecord("current", current.get(), sizeof(operation));
        current->eptr = nullptr;
        // The current record borrows the entity of the live operation with its identifier, and has
        // none when there is no such operation.
        if (operation* live = find(current->op_idn)) {
            current->eptr = live->eptr;
        }
    }
}

namespace {

OperationDatabase& database(Host& host) { return host.area<OperationDatabase>(); }

bool runOperationManager(Host& host, operation* record, int code) {
    OperationDatabase& operations = database(host);
    switch (code) {
        case OPMGR_WRITE: {
            operation* live = operations.find(record->op_idn);
            if (live == nullptr) {
                return false;
            }
            // The entity belongs to the live record, so its pointer is kept across the copy
            // whatever the caller's record holds.
            DB_LIST_ENT* eptr = live->eptr;
            // The caller may pass the live record itself, having got it from GetMainOpList, and
            // then source and target overlap.
            std::memmove(static_cast<void*>(live), record, sizeof(operation));
            live->eptr = eptr;
            operations.touch(host, *live);
            return true;
        }
        case OPMGR_DELETE:
            if (operations.find(record->op_idn) == nullptr) {
                return false;
            }
            // The identifier is passed by value, so it outlives `record` when that is the live
            // record being destroyed.
            operations.erase(host, record->op_idn);
            return true;
        case OPMGR_READ: {
            const operation* live = operations.find(record->op_idn);
            if (live == nullptr) {
                return false;
            }
            std::memcpy(static_cast<void*>(record), live, sizeof(operation));
            return true;
        }
        case OPMGR_CHECK:
            // Compares addresses: a copy of the current record fails even with the same contents.
            return operations.current != nullptr && record == operations.current.get() &&
                   operations.find(record->op_idn) != nullptr;
        case OPMGR_CREATE: {
            // The identifier in the caller's record is ignored. Afterwards that record holds the
            // new identifier and entity.
            operation created = *record;
            created.op_idn = operations.nextId();
            operation* live = operations.insert(host, created, operations.list.size());
            std::memcpy(static_cast<void*>(record), live, sizeof(operation));
            return true;
        }
        case OPMGR_REFRESH:
            // Answers whether the operation exists and changes nothing.
            return operations.find(record->op_idn) != nullptr;
        case OPMGR_DUPLICATE: {
            int index = operations.indexOf(record->op_idn);
            if (index < 0) {
                return false;
            }
            // The contents come from the caller's record; the list only supplies the place.
            // Duplicating 1 in the list 1, 2, 3 gives 1, 4, 2, 3.
            operation copy = *record;
            copy.op_idn = operations.nextId();
            operation* live = operations.insert(host, copy, static_cast<size_t>(index) + 1);
            std::memcpy(static_cast<void*>(record), live, sizeof(operation));
            return true;
        }
        default:
            return false;
    }
}

// `Node` must be the type the list was built with, since each node is deleted as that type. The
// caller's pointer ends null, so a second release does nothing.
template <class Node>
void releaseList(void** list) {
    auto* node = static_cast<Node*>(*list);
    while (node != nullptr) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    *list = nullptr;
}

// Builds the linked list of copies; answers the node count.
template <class Node, class Record>
int buildList(const std::vector<const Record*>& records, void** list) {
    Node* head = nullptr;
    // Points at the link to fill next, at first the head itself, so the first node needs no case
    // of its own and the order is kept. No records give a null list.
    Node** tail = &head;
    for (const Record* record : records) {
        auto* node = new Node;
        // Copies the record over the start of the node, so a node type must begin with the
        // record's layout.
        std::memcpy(static_cast<void*>(node), record, sizeof(Record));
        node->next = nullptr;
        *tail = node;
        tail = &node->next;
    }
    *list = head;
    return static_cast<int>(records.size());
}

}  // namespace

operation* cur_op() {
    HostLock host;
    return database(*host).current.get();
}

bool operation_manager(operation* record, int code, bool* ok) {
    HostLock host;
    bool success = false;
    if (record != nullptr) {
        std::string call = "operation_manager " + std::to_string(code);
        host->logCall(call + " " + std::to_string(record->op_idn));
        // The forced failure is asked for first, so such a call is logged but changes nothing.
        success = !host->shouldFail(call) && runOperationManager(*host, record, code);
    }
    if (ok != nullptr) {
        *ok = success;
    }
    return success;
}

int list_manager(int kind, const char16_t*, int mode, void** list) {
    // -1 marks a bad argument, 0 a release, and a get answers the node count, which may also be 0.
    if (list == nullptr || (kind != LIST_OPERATIONS && kind != LIST_TOOLS)) {
        return -1;
    }
    // Needs no host lock: the nodes are the caller's copies and not part of the database.
    if (mode == LIST_RELEASE) {
        if (kind == LIST_OPERATIONS) {
            releaseList<op_list>(list);
        } else {
            releaseList<tool_list>(list);
        }
        return 0;
    }
    if (mode != LIST_GET) {
        return -1;
    }
    HostLock host;
    if (kind == LIST_OPERATIONS) {
        // Only pointers are gathered here; buildList copies the records while the lock is still
        // held.
        std::vector<const operation*> records;
        for (const auto& live : database(*host).list) {
            records.push_back(live.get());
        }
        return buildList<op_list>(records, list);
    }
    return buildList<tool_list>(host->area<ToolTable>().records(), list);
}

operation* TpOpList::OpByID(int32_t id) const {
    for (operation* record : ops) {
        if (record->op_idn == id) {
            return record;
        }
    }
    return nullptr;
}

int TpOpList::IndexByID(int32_t id) const {
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i]->op_idn == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TpOpList TpOpMgr::GetMainOpList() const {
    HostLock host;
    // The list is a snapshot but its pointers are live: changes to a record show through, later
    // operations are missing, and a deleted one leaves its pointer dangling.
    TpOpList copy;
    for (const auto& live : database(*host).list) {
        copy.ops.push_back(live.get());
    }
    return copy;
}

namespace control {

int32_t addOperation(const operation& record) {
    HostLock host;
    OperationDatabase& operations = database(*host);
    operation added = record;
    // Checked before the test for a taken identifier, so 0 itself is not refused.
    if (added.op_idn == 0) {
        added.op_idn = operations.nextId();
    }
    if (added.op_idn < 0 || operations.find(added.op_idn) != nullptr) {
        return 0;
    }
    return operations.insert(*host, added, operations.list.size())->op_idn;
}

size_t operationCount() {
    HostLock host;
    return database(*host).list.size();
}

const operation* findOperation(int32_t id) {
    HostLock host;
    return database(*host).find(id);
}

bool setOperationTime(int32_t id, int32_t seconds) {
    HostLock host;
    operation* live = database(*host).find(id);
    // The stamp is kept in the entity, not in the operation, and the next write through
    // operation_manager replaces it.
    DB_LIST_ENT* node = live != nullptr ? host->area<EntityDatabase>().find(live->eptr) : nullptr;
    if (node == nullptr) {
        return false;
    }
    node->record.time_stamp = seconds;
    return true;
}

void setCurrentOperationRecord(bool exists) {
    HostLock host;
    auto& current = database(*host).current;
    if (!exists) {
        // Restoring makes a new object, so pointers from an earlier cur_op do not become valid
        // again. A record that still exists keeps its contents.
        current.reset();
    } else if (!current) {
        current = std::make_unique<operation>();
        std::memset(current.get(), 0, sizeof(operation));
    }
}

}  // namespace control

}  // namespace mastercam
