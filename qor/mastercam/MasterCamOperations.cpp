// The host operations seen from the add-in: session state, look-ups over the
// host's list, and the life cycle of operations.

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationTable.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/ToolSystem.h"

using mastercam::operation;

namespace {

// The session belongs to the host, not to a thread: workers read it too.
std::atomic<uint32_t> currentOperationId{0};
// Stored as a plain number and cast back to Unit in getUnit; millimetres hold until startSession
// asks the host.
std::atomic<int32_t> sessionUnit{UNIT_MILLIMETERS};
std::atomic<bool> sessionActive{false};
// A default id equals that of no running thread, so isMainThread is false everywhere until
// beginSession has run.
std::atomic<std::thread::id> hostThread{};

std::unique_ptr<operation> zeroedRecord(uint32_t id) {
    auto record = std::make_unique<operation>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(operation));
    record->op_idn = static_cast<int32_t>(id);
    return record;
}

// ok starts as false, so a host call that leaves it alone counts as a failure.
bool callOperationManager(operation* record, int code) {
    bool ok = false;
    mastercam::operation_manager(record, code, &ok);
    return ok;
}

// Runs `visit` over a list_manager copy of every operation, then releases it.
template <class Visit>
void forEachListedCopy(Visit visit) {
    void* list = nullptr;
    mastercam::list_manager(mastercam::LIST_OPERATIONS, u"", mastercam::LIST_GET, &list);
    for (auto* node = static_cast<mastercam::op_list*>(list); node != nullptr; node = node->next) {
        visit(node->op);
    }
    // The copies end here, so a visitor may keep ids but not references to the records.
    mastercam::list_manager(mastercam::LIST_OPERATIONS, u"", mastercam::LIST_RELEASE, &list);
}

// Resets the table, the current id and the unit, but leaves the host thread and the active flag
// alone; initialize can thus refresh a running session.
void startSession() {
    MasterCam::reloadOperations();
    currentOperationId = 0;
    sessionUnit = mastercam::IsMetric()    ? UNIT_MILLIMETERS
                  : mastercam::IsEnglish() ? UNIT_INCHES
                                           : UNIT_MILLIMETERS;
}

}  // namespace

MiscValues MasterCam::getHostMiscValues() {
    const mastercam::host_globals& globals = mastercam::globals();
    MiscValues values;
    values.flag = true;
    for (int i = 0; i < 10; ++i) {
        // The host's arrays count from 1: its entries 1 to 10 become 0 to 9 here.
        values.integers[i] = globals.misc_integers[i + 1];
        values.reals[i] = globals.misc_reals[i + 1];
    }
    return values;
}

// Has to run on the host's main thread, because the calling thread is the one isMainThread
// compares with from then on. The program and sequence numbers and the misc values are taken from
// the host's globals and loaded as state before startSession resets the rest.
bool MasterCam::beginSession() {
    hostThread = std::this_thread::get_id();
    sessionActive = true;
    const mastercam::host_globals& globals = mastercam::globals();
    State state;
    state.programNumber = globals.program_number;
    state.sequenceStart = globals.seq_num;
    state.sequenceIncrement = globals.seq_num_inc;
    MiscValues misc = getHostMiscValues();
    state.miscIntegers = misc.integers;
    state.miscReals = misc.reals;
    loadState(state);
    startSession();
    return true;
}

void MasterCam::initialize() { startSession(); }

// The flag drops before the state goes, so a worker that polls isSessionActive can see the end of
// the session first. Thread id, unit and current id keep their last values.
void MasterCam::invalidateSession() {
    sessionActive = false;
    unloadState();
}

bool MasterCam::isSessionActive() { return sessionActive; }
bool MasterCam::isMainThread() { return hostThread.load() == std::this_thread::get_id(); }
Unit MasterCam::getUnit() { return static_cast<Unit>(sessionUnit.load()); }
uint32_t MasterCam::getCurrentOperationId() { return currentOperationId; }

void MasterCam::reloadOperations() { mastercam::OperationTable::getInstance().reload(); }

// Takes the id from the host's current record only if the main list still knows it; a leftover id
// of a deleted operation resets ours to 0.
bool MasterCam::updateCurrentOperation() {
    const operation* current = mastercam::cur_op();
    if (current != nullptr && current->op_idn != 0 &&
        operationExists(static_cast<uint32_t>(current->op_idn))) {
        currentOperationId = static_cast<uint32_t>(current->op_idn);
        return true;
    }
    currentOperationId = 0;
    return false;
}

// Both look-ups come before the first write, so on failure the host's record and our id stay as
// they were.
bool MasterCam::setCurrentOperation(uint32_t id) {
    mastercam::OperationTable::Entry* entry =
        id != 0 ? mastercam::OperationTable::getInstance().find(id) : nullptr;
    operation* current = mastercam::cur_op();
    if (entry == nullptr || current == nullptr) {
        return false;
    }
    // A byte copy of the whole record: pointers in it, such as eptr, are shared with the table's
    // entry, not duplicated.
    std::memcpy(static_cast<void*>(current), entry->record.get(), sizeof(operation));
    currentOperationId = id;
    return true;
}

mastercam::Operation MasterCam::getCurrentOperationRecord() {
    return mastercam::Operation(mastercam::cur_op());
}

void MasterCam::clearCurrentOperationRecord() {
    if (operation* current = mastercam::cur_op()) {
        std::memset(static_cast<void*>(current), 0, sizeof(operation));
    }
}

std::vector<uint32_t> MasterCam::getOperationIds() {
    return getOperationIds(mastercam::TpMainOpMgr.GetMainOpList());
}

std::vector<uint32_t> MasterCam::getOperationIds(const mastercam::TpOpList& list) {
    std::vector<uint32_t> ids;
    for (const operation* record : list.ops) {
        ids.push_back(static_cast<uint32_t>(record->op_idn));
    }
    return ids;
}

bool MasterCam::containsOperation(const mastercam::TpOpList& list, uint32_t id) {
    return list.OpByID(static_cast<int32_t>(id)) != nullptr;
}

bool MasterCam::operationExists(uint32_t id) {
    return id != 0 && containsOperation(mastercam::TpMainOpMgr.GetMainOpList(), id);
}

std::vector<uint32_t> MasterCam::getSelectedOperationIds() {
    std::vector<uint32_t> ids;
    forEachListedCopy([&](const operation& record) {
        if (record.selected == 1) {
            ids.push_back(static_cast<uint32_t>(record.op_idn));
        }
    });
    return ids;
}

bool MasterCam::hasSelectedOperation() { return !getSelectedOperationIds().empty(); }
bool MasterCam::hasSeveralSelectedOperations() { return getSelectedOperationIds().size() > 1; }

// Reads the record from the host by id instead of using the table, so the answer does not depend
// on the last reload.
bool MasterCam::isHookOperation(uint32_t id) {
    if (id == 0) {
        return false;
    }
    std::unique_ptr<operation> record = zeroedRecord(id);
    return callOperationManager(record.get(), mastercam::OPMGR_READ) &&
           record->opcode == mastercam::OP_TYPE_CHOOK;
}

bool MasterCam::isMultiThreadable(uint32_t id) {
    operation* live = mastercam::TpMainOpMgr.GetMainOpList().OpByID(static_cast<int32_t>(id));
    return live != nullptr &&
           !mastercam::Operation(live).getHookName(mastercam::HOOK_MULTI_THREADABLE).empty();
}

mastercam::DB_LIST_ENT* MasterCam::getOperationEntity(uint32_t id) {
    const operation* live = mastercam::TpMainOpMgr.GetMainOpList().OpByID(static_cast<int32_t>(id));
    return live != nullptr ? live->eptr : nullptr;
}

// Uses just the id: the comparison is between the table and the live list, not with the record
// passed in.
bool MasterCam::isOperationChanged(const mastercam::Operation& operation) {
    return isOperationChanged(operation.getId());
}

// Compares the table's copy byte for byte with the live record, so a change in any field counts,
// and padding as well. An operation known to only one side reports false.
bool MasterCam::isOperationChanged(uint32_t id) {
    mastercam::OperationTable::Entry* entry =
        id != 0 ? mastercam::OperationTable::getInstance().find(id) : nullptr;
    const operation* live = mastercam::TpMainOpMgr.GetMainOpList().OpByID(static_cast<int32_t>(id));
    return entry != nullptr && live != nullptr &&
           std::memcmp(entry->record.get(), live, sizeof(operation)) != 0;
}

// The host assigns the id: the record goes in with 0 and the new number is read back from it.
uint32_t MasterCam::Operation::create() {
    std::unique_ptr<operation> record = zeroedRecord(0);
    record->opcode = mastercam::OP_TYPE_CHOOK;
    bool ok = callOperationManager(record.get(), mastercam::OPMGR_CREATE);
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "unsigned int MasterCam::Operation::create()\n");
    // Success needs both the flag and an id of at least 1, since 0 stands for no operation in
    // these methods.
    if (!ok || record->op_idn < 1) {
        return 0;
    }
    auto id = static_cast<uint32_t>(record->op_idn);
    mastercam::OperationTable::getInstance().add(id);
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "\n");
    return id;
}

uint32_t MasterCam::Operation::duplicate(uint32_t id) {
    mastercam::OperationTable::Entry* entry =
        id != 0 ? mastercam::OperationTable::getInstance().find(id) : nullptr;
    if (entry == nullptr) {
        return 0;
    }
    auto copy = std::make_unique<operation>(*entry->record);
    return callOperationManager(copy.get(), mastercam::OPMGR_DUPLICATE) ? static_cast<uint32_t>(copy->op_idn)
                                                                        : 0;
}

bool MasterCam::Operation::remove(uint32_t id) {
    if (id == 0) {
        return false;
    }
    // The associations go first, while the operation they are looked up by still exists; the
    // result reports the deletion of the operation alone.
    removeAssociations(id);
    return mastercam::OperationTable::getInstance().deleteOperation(id);
}

void MasterCam::removeAssociations(uint32_t id) {
    if (id == 0) {
        return;
    }
    mastercam::AssociationIterator associations(static_cast<int32_t>(id), mastercam::ENT_LIVE);
    while (mastercam::ent* record = associations.next()) {
        bool deleted = false;
        mastercam::delete_ent_assoc(record, &deleted, true, false);
    }
}

// Puts the table's record into the host's current one before the call; without an entry or a
// current record it still asks the host, which then works with what is there. Unlike
// setCurrentOperation it leaves currentOperationId unchanged.
bool MasterCam::Operation::regenerateNCI(uint32_t id) {
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "MasterCam -> MasterCam::Operation::regenerateNCI()\n");
    if (id == 0) {
        traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "MasterCam::Operation::regenerateNCI() - return false\n");
        return false;
    }
    mastercam::OperationTable::Entry* entry = mastercam::OperationTable::getInstance().find(id);
    operation* current = mastercam::cur_op();
    if (entry != nullptr && current != nullptr) {
        std::memcpy(static_cast<void*>(current), entry->record.get(), sizeof(operation));
    }
    auto request = std::make_unique<mastercam::nci_bin>();
    std::memset(static_cast<void*>(request.get()), 0, sizeof(mastercam::nci_bin));
    bool ok = false;
    mastercam::nci_manager(static_cast<int32_t>(id), mastercam::NCI_REGENERATE, request.get(), nullptr, &ok);
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE,
             "MasterCam::Operation::regenerateNCI() - return success == TRUE\n");
    return ok;
}

bool MasterCam::flush(const mastercam::Operation& operation) {
    if (operation.isEmpty() || operation.getId() == 0) {
        return false;
    }
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "MasterCam::flush(mastercam::Operation operation)\n");
    // The host is written first and the table follows only on success, so a refused record is not
    // carried over into the table's entry.
    bool ok = callOperationManager(operation.getRecord(), mastercam::OPMGR_WRITE);
    if (ok) {
        mastercam::OperationTable::Entry* entry =
            mastercam::OperationTable::getInstance().find(operation.getId());
        if (entry != nullptr && entry->record.get() != operation.getRecord()) {
            // Skipped when the operation wraps the entry's own record, as memcpy onto itself is
            // undefined. The type is spelled with its namespace because the parameter hides the
            // short name: sizeof(operation) would measure the wrapper.
            std::memcpy(static_cast<void*>(entry->record.get()), operation.getRecord(),
                        sizeof(mastercam::operation));
        }
    }
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, ok ? "return true\n" : "return false\n");
    return ok;
}

void MasterCam::setOperationDirty(uint32_t id) { mastercam::Operation(id).setDirty(); }

bool MasterCam::checkCurrentOperation() {
    operation* current = mastercam::cur_op();
    return current != nullptr && callOperationManager(current, mastercam::OPMGR_CHECK);
}

void MasterCam::updateOperation(uint32_t id) {
    if (id != 0) {
        callOperationManager(zeroedRecord(id).get(), mastercam::OPMGR_REFRESH);
    }
}

void MasterCam::unselectAllOperations() {
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "MasterCam::unselectAllOperations()\n");
    forEachListedCopy([](operation& record) {
        if (record.selected == 1) {
            record.selected = 0;
            // The change is made on a copy and reaches the operation only through this write.
            callOperationManager(&record, mastercam::OPMGR_WRITE);
        }
    });
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "\n");
}

void MasterCam::updateToolOfOperations(int32_t slot) {
    traceLog(TRACE_TOOLS, "MasterCam::updateToolOfOperations\n");
    forEachListedCopy([slot](operation& record) {
        if (record.tl_slot == slot) {
            callOperationManager(&record, mastercam::OPMGR_REFRESH);
        }
    });
}

void MasterCam::detachToolFromOperations(int32_t slot) {
    traceLog(TRACE_TOOLS | TRACE_OPEN, "MasterCam::detachToolFromOperations(unsigned int slot)\n");
    // Works on the live records, not on list copies, so the slot changes in the list at once and
    // the stored entity is brought in line afterwards.
    for (operation* live : mastercam::TpMainOpMgr.GetMainOpList().ops) {
        if (live->tl_slot != slot) {
            continue;
        }
        live->tl_slot = 0;
        auto entity = std::make_unique<mastercam::ent>();
        // 0 means the entity was read. Otherwise the live record still loses its tool, but nothing
        // is rewritten.
        if (mastercam::get_ent_from_eptr(live->eptr, entity.get()) == 0) {
            std::memcpy(static_cast<void*>(&entity->op), live, sizeof(operation));
            mastercam::rewrite_ent_assoc(entity.get(), false);
        }
    }
    traceLog(TRACE_TOOLS | TRACE_CLOSE, "MasterCam::detachToolFromOperations - End\n");
}

void MasterCam::copyToolToOperations(int32_t slot, int16_t skipCode) {
    using namespace mastercam::Cnc::Tool;
    std::shared_ptr<TlAssembly> assembly;
    mastercam::tp_tool classic;
    if (!GetToolSystem().GetAssemblyBySlot(slot, assembly) ||
        !GetToolSystem().GetClassicRecord(*assembly, classic)) {
        return;
    }
    forEachListedCopy([&](operation& record) {
        // Every operation the host or the add-in creates carries code 0, so a
        // skip code of 0 skips nothing: only a caller's own code marks operations out.
        if ((skipCode != 0 && record.comment_code == skipCode) || record.tl_slot != slot) {
            return;
        }
        // A fresh copy for each operation: the tool's data come from the tool system, while feed,
        // plunge, retract, rpm_extra and coolant stay as the operation had them. With a tool feed
        // of 300 and an operation feed of 250, the operation keeps 250.
        mastercam::tp_tool tool = classic;
        tool.feed = record.tool.feed;
        tool.plunge = record.tool.plunge;
        tool.retract = record.tool.retract;
        tool.rpm_extra = record.tool.rpm_extra;
        tool.coolant = record.tool.coolant;
        record.tool = tool;
        if (callOperationManager(&record, mastercam::OPMGR_WRITE)) {
            callOperationManager(&record, mastercam::OPMGR_REFRESH);
        }
    });
    traceLog(TRACE_TOOLS, "\n");
}

namespace {

// Host codes 1 to 20 by tool type 0 to 20 (0 has no code).
constexpr int32_t kHostCodes[21] = {0, 3, 1, 2, 20, 10, 11, 19, 12, 13, 14, 15, 16, 17, 18, 4, 5, 6, 7, 8, 9};

}  // namespace

// Searches the table backwards, from code to type: 10 is found at index 5, so the type is 5. The
// search starts at 1, so host code 0 and unknown codes both end at 0.
int32_t MasterCam::toToolType(int32_t hostCode) {
    for (int32_t type = 1; type <= 20; ++type) {
        if (kHostCodes[type] == hostCode) {
            return type;
        }
    }
    return 0;
}

// Codes 2 and 3 change places, 1 and 4 stay, and the rest become 0.
int32_t MasterCam::toToolMaterial(int32_t hostCode) {
    switch (hostCode) {
        case 1:
            return 1;
        case 2:
            return 3;
        case 3:
            return 2;
        case 4:
            return 4;
        default:
            return 0;
    }
}

// The range test guards the table index; type 5 gives code 10, and toToolType turns it back into
// 5.
int32_t MasterCam::toHostToolType(int32_t type) { return type >= 0 && type <= 20 ? kHostCodes[type] : 0; }
