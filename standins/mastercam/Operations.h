#pragma once
// The host's operation database as the add-in calls it: the main operation
// list, the current-operation record, the operation manager and the list
// manager. Records are copied whole; the live records stay the host's.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// Codes of operation_manager.
enum : int {
    OPMGR_WRITE = 2,       // write the record over the live one with its identifier
    OPMGR_DELETE = 4,      // delete the operation with the record's identifier
    OPMGR_READ = 5,        // read the live record with the record's identifier
    OPMGR_CHECK = 6,       // check the current-operation record
    OPMGR_CREATE = 11,     // add the record as a new operation; its identifier is placed into it
    OPMGR_REFRESH = 21,    // accept an operation the add-in has changed
    OPMGR_DUPLICATE = 22,  // add a copy of the record; the copy's identifier is placed into it
};

// Kinds and modes of list_manager.
enum : int { LIST_OPERATIONS = 1, LIST_TOOLS = 3, LIST_GET = 0, LIST_RELEASE = 1 };

// The host's current-operation record; null when the host has none.
MCHOST_API operation* cur_op();

// Runs `code` on `record`; sets `*ok` (when given) to the host's success and
// answers it. A null record or an unknown code fails.
MCHOST_API bool operation_manager(operation* record, int code, bool* ok);

// Mode LIST_GET: stores in `*list` a singly linked list of copies (op_list
// for kind 1, tool_list for kind 3, null when empty) and answers the number of
// nodes. Mode LIST_RELEASE frees the list in `*list` and empties it. Answers
// -1 for an unknown kind or mode. `name` is not used.
MCHOST_API int list_manager(int kind, const char16_t* name, int mode, void** list);

// A copy of the main operation list: pointers to the live records in
// operation-manager order, valid until the host's list changes.
class MCHOST_API TpOpList {
public:
    std::vector<operation*> ops;

    // The live record with the identifier, or null.
    operation* OpByID(int32_t id) const;
    // Its 0-based position, or -1.
    int IndexByID(int32_t id) const;
    size_t size() const { return ops.size(); }
};

class MCHOST_API TpOpMgr {
public:
    TpOpList GetMainOpList() const;
};

MCHOST_API extern TpOpMgr TpMainOpMgr;

}  // namespace mastercam
