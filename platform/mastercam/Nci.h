#pragma once
// The host's binary NCI file: one file holding the NCI of every operation of
// the part as sections of records, reached through the host's file object.

#include <cstdint>
#include <vector>

#include "platform/mastercam/Api.h"
#include "platform/mastercam/Records.h"

namespace mastercam {

// Actions of nci_manager.
enum : int16_t {
    NCI_APPEND = 1,  // append a control record to the operation's section
    NCI_START = 3,   // with record NCI_CLEAR: start or clear the operation's section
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
// empties (or starts) the section, NCI_APPEND adds the record; actions 2, 10,
// 11, 12 and 17 are accepted without effect. Sets `*ok` (when given): false for
// an unknown operation or action, a missing record or file object, or a call
// a test made fail. `position` receives the file position when given.
MCHOST_API void nci_manager(int32_t id, int16_t action, nci_bin* record, int64_t* position, bool* ok);

// Reads the records of an operation's section.
class MCHOST_API CBnciReadWrite {
public:
    void SetBnciFilePtr(SysFile* file) { file_ = file; }
    // The number of records of the operation's section (0 when it has none).
    // The two switches are not used.
    int ReadSection(int32_t id, bool flag, int mode);
    // A record read by ReadSection, with its position; null beyond the last.
    const nci_bin* operator[](size_t index) const;

private:
    SysFile* file_ = nullptr;
    std::vector<nci_bin> records_;
};

}  // namespace mastercam
