#pragma once
// The host's binary NCI file: one file holding the NCI of every operation of
// the part as sections of records, reached through the host's file object.
//
// In the file a section is a 28-byte header followed by its records; a record
// is kept without its trailing zeros (a move needs far fewer than its 6,368
// bytes) and read back whole. Positions are byte offsets in that file: an
// operation's NCI start is its section header, its NCI end the byte after its
// last record, both set when the section is closed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// Actions of nci_manager.
enum : int16_t {
    NCI_APPEND = 1,         // append a control record to the operation's section
    NCI_START = 3,          // with record NCI_CLEAR: start (or clear) the section, "in process"
    NCI_CLOSE_SECTION = 4,  // with record NCI_CLOSE: append it and close the section
    NCI_APPEND_MOVE = 5,    // append the start block's first move
    NCI_REGENERATE = 8,     // ask for the operation to be regenerated
};

// The host's NCI file object: a position in the file.
class MCHOST_API SysFile {
public:
    int64_t GetPosition64() const { return position_; }
    void SetPosition64(int64_t position) { position_ = position; }

private:
    int64_t position_ = 0;
};

// The NCI file object; null when the host has none. The C runtime's "fseek"
// of "msvcr100.dll" positions it when given as the stream.
MCHOST_API SysFile* pNciBinFileClass();
using FseekFunction = int (*)(void* stream, long offset, int origin);

// Runs `action` with `record` for operation `id`: NCI_START with NCI_CLEAR
// starts the section (emptied, in process; one in process stays as it is) and,
// when the record's kind is OP_TYPE_CHOOK and the section is empty, writes the
// operation's tool block into it (NCI_TOOL_COMMENT and NCI_TOOL_CHUCK when the
// tool has such texts, NCI_TOOL, NCI_TOOL_DIMENSIONS for a record of the
// extended layout, NCI_TOOL_CHANGE, all from the operation's record); NCI_APPEND and
// NCI_APPEND_MOVE add the record (starting the section when it has none);
// NCI_CLOSE_SECTION with NCI_CLOSE adds the record, ends "in process" and sets
// the NCI start and end of every operation with a section; NCI_REGENERATE,
// 2, 10, 11, 12 and 17 are accepted without effect. Appended records take the
// operation's identifier. Sets `*ok` (when given): false for an unknown
// operation or action, a missing record or file object, closing a section not
// in process, or a call a test made fail. `position` receives the appended
// record's position, else the file position, when given.
MCHOST_API void nci_manager(int32_t id, int16_t action, nci_bin* record, int64_t* position, bool* ok);

// Appends a record to the section of the record's operation, starting the
// section as NCI_START does when it is not in process; `file` must be the NCI
// file object. Sets `*ok` (when given): false for an unknown operation, another
// file, a missing record or a call a test made fail.
MCHOST_API void bnci_write_to_disk(SysFile* file, nci_bin* record, bool* ok);

// Above 0 while the operation's section is being written (started and not yet
// closed), else 0. The switch is not used.
MCHOST_API int OperationInProcess(int32_t id, bool flag);

// Reads the records of an operation's section.
class MCHOST_API CBnciReadWrite {
public:
    void SetBnciFilePtr(SysFile* file) { file_ = file; }
    // The number of records of the operation's section (0 when it has none),
    // taken as the section is now. The two switches are not used.
    int ReadSection(int32_t id, bool flag, int mode);
    // Record `index` of the last ReadSection, whole and with its position;
    // null beyond the last. The record stays valid until the next call.
    const nci_bin* operator[](size_t index);

private:
    SysFile* file_ = nullptr;
    std::vector<uint8_t> bytes_;   // the section's stored records
    std::vector<size_t> offsets_;  // where each record lies in bytes_
    int64_t firstPosition_ = 0;    // file position of bytes_[0]
    nci_bin record_{};
};

}  // namespace mastercam
