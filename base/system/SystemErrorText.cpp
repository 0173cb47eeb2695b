/*
 * Turns numeric system error codes into a short name, a full message or a one-line description,
 * all read from one constant table. Both lookups share a binary search, which depends on the rows
 * staying in order of their codes. A code may have a row but no short name, and the description
 * then falls back to the bare number. The last two functions supply such codes from the calling
 * thread's errno, translated by the platform layer.
 */
#include "base/system/SystemErrorText.h"

#include <cerrno>

#include "base/TextConversion.h"
#include "platform/os/SystemError.h"

namespace {

// The strings are literals and the table is constant, so a row can be handed out by address and
// nothing has to be freed.
struct ErrorEntry {
    // Has to be larger than the code of the row before; a row out of order may never be found by
    // findError().
    uint32_t code;
    const char16_t* name;  // null: the code has no short name
    // Set in every row, so getSystemErrorText() uses it without a null test. The line end is not
    // part of it but is appended on reading.
    const char16_t* text;
};

// Sorted by code.
constexpr ErrorEntry kErrors[] = {
    {1, nullptr, u"The function is not valid for this object."},
    {2, u"file not found", u"The file does not exist."},
    {3, u"path not found", u"A folder on the path does not exist."},
    {4, nullptr, u"Too many files are open."},
    {5, u"access denied", u"Access is denied."},
    {6, u"invalid handle", u"The handle is not valid."},
    {8, u"not enough memory", u"There is not enough memory to complete the operation."},
    {14, u"out of memory", u"The system ran out of memory."},
    {17, nullptr, u"The file cannot be moved to another volume."},
    {19, nullptr, u"The medium is write-protected."},
    {29, nullptr, u"The device could not be written to."},
    {30, nullptr, u"The device could not be read from."},
    {31, nullptr, u"A device attached to the system failed."},
    {32, u"sharing violation", u"The file is in use by another process."},
    {33, u"file locked", u"Part of the file is locked by another process."},
    {38, nullptr, u"The end of the file was reached."},
    {50, nullptr, u"The request is not supported."},
    {53, nullptr, u"The network path was not found."},
    {80, u"file exists", u"The file exists."},
    {87, u"invalid parameter", u"The parameter is not valid."},
    {109, nullptr, u"The pipe has been ended."},
    {112, u"disk is full", u"There is not enough space on the disk."},
    {120, nullptr, u"This function is not supported on this system."},
    {122, u"insufficient buffer", u"The data area passed to a system call is too small."},
    {123, nullptr, u"The file name, folder name or volume label syntax is not valid."},
    {126, u"module not found", u"The module could not be found."},
    {127, u"function not found", u"The function could not be found."},
    {131, u"negative seek", u"The file pointer cannot be moved before the beginning of the file."},
    {132, nullptr, u"The file pointer cannot be set on this device or file."},
    {145, nullptr, u"The folder is not empty."},
    {170, u"resource is busy", u"The requested resource is in use."},
    {183, u"filesystem entry already exists", u"A file or folder of that name already exists."},
    {206, nullptr, u"The file name or extension is too long."},
    {214, u"too many modules", u"Too many dynamic-link modules are attached to this program."},
    {223, nullptr, u"The file size exceeds the limit allowed."},
    {232, nullptr, u"The pipe is being closed."},
    {258, nullptr, u"The wait operation timed out."},
    {267, nullptr, u"The folder name is not valid."},
    {288, nullptr, u"The caller does not own the mutex it tried to release."},
    {298, nullptr, u"Too many posts were made to a semaphore."},
    {303, u"delete pending", u"The file is being deleted."},
    {995, u"operation aborted", u"The operation was aborted."},
    {998, u"invalid access to memory", u"Invalid access to a memory location."},
    {1001, u"stack overflow", u"The recursion was too deep; the stack overflowed."},
    {1004, u"invalid flags", u"The flags are not valid."},
    {1117, nullptr, u"The request could not be performed because of a device error."},
    {1157, u"library not found", u"A library needed to run this program could not be found."},
    {1223, nullptr, u"The operation was cancelled by the user."},
    {1316, u"user exists", u"The user already exists."},
    {1318, u"group exists", u"The group already exists."},
    {1460, nullptr, u"The operation returned because the time-out period expired."},
    {1921, nullptr, u"The name of the file cannot be resolved by the system."},
    {10004, nullptr, u"A blocking operation was interrupted."},
    {10009, nullptr, u"The socket handle is not valid."},
    {10013, nullptr, u"Access to the socket is forbidden by its access permissions."},
    {10014, nullptr, u"The system detected an invalid pointer address in a socket call."},
    {10022, nullptr, u"An invalid argument was supplied to a socket call."},
    {10024, nullptr, u"Too many sockets are open."},
    {10035, nullptr, u"A non-blocking socket operation could not be completed immediately."},
    {10036, nullptr, u"A blocking socket operation is in progress."},
    {10037, nullptr, u"An operation is already in progress on a non-blocking socket."},
    {10038, nullptr, u"The operation was attempted on something that is not a socket."},
    {10039, nullptr, u"A destination address is required."},
    {10040, nullptr, u"The message is larger than the socket buffer or a limit."},
    {10041, nullptr, u"The protocol does not support the socket type."},
    {10042, nullptr, u"The option or level is not supported by the socket."},
    {10043, nullptr, u"The protocol is not supported."},
    {10044, nullptr, u"The socket type is not supported by this address family."},
    {10045, nullptr, u"The operation is not supported for this kind of socket."},
    {10046, nullptr, u"The protocol family is not supported."},
    {10047, nullptr, u"The address family is not supported by the protocol."},
    {10048, nullptr, u"The address is already in use."},
    {10049, nullptr, u"The requested address is not valid here."},
    {10050, nullptr, u"The network is down."},
    {10051, nullptr, u"The network cannot be reached."},
    {10052, nullptr, u"The connection was dropped by a network reset."},
    {10053, nullptr, u"The connection was aborted on this machine."},
    {10054, nullptr, u"The connection was reset by the remote host."},
    {10055, nullptr, u"No buffer space is available for the socket operation."},
    {10056, nullptr, u"The socket is already connected."},
    {10057, nullptr, u"The socket is not connected."},
    {10058, nullptr, u"The socket was shut down; no further data can be sent."},
    {10060, nullptr, u"The connection attempt timed out."},
    {10061, nullptr, u"The connection was refused by the remote host."},
    {10062, nullptr, u"The name cannot be translated."},
    {10063, nullptr, u"The name is too long."},
    {10064, nullptr, u"The remote host is down."},
    {10065, nullptr, u"The remote host cannot be reached."},
};

// Lower-bound search: narrows the half-open range from low to high down to the first row whose
// code is not below the wanted one, then tests that row for equality. For 7, which has no row, it
// stops at the row for 8 and gives null.
const ErrorEntry* findError(uint32_t code) {
    size_t low = 0;
    size_t high = sizeof(kErrors) / sizeof(kErrors[0]);
    while (low < high) {
        // Rounds down and so stays below high, which means the row read next exists.
        size_t mid = (low + high) / 2;
        if (kErrors[mid].code < code) {
            low = mid + 1;
        } else {
            // Row mid may itself be the match, so it must not be skipped with mid - 1. The range
            // still shrinks, because mid is below high.
            high = mid;
        }
    }
    // The bound is tested first: for a code such as 20000 low ends one past the last row, which
    // must not be read.
    return low < sizeof(kErrors) / sizeof(kErrors[0]) && kErrors[low].code == code ? &kErrors[low] : nullptr;
}

}  // namespace

Validified<std::u16string> getErrorName(uint32_t code) {
    const ErrorEntry* entry = findError(code);
    // Two different cases end here: code 7 has no row, and code 4 has a row with a null name, from
    // which a string must not be built.
    if (entry == nullptr || entry->name == nullptr) {
        return {};
    }
    return std::u16string(entry->name);
}

Validified<std::u16string> getSystemErrorText(uint32_t code) {
    const ErrorEntry* entry = findError(code);
    if (entry == nullptr) {
        return {};
    }
    // Code 2 gives "The file does not exist." plus the two line-end characters, which a caller has
    // to strip before placing the message inside a line.
    return std::u16string(entry->text) + u"\r\n";
}

// Has an answer for unknown codes too: 5 gives "access denied - system error 5", while 4 (no name)
// and 7 (no row) give "system error 4" and "system error 7".
std::u16string describeSystemError(uint32_t code) {
    Validified<std::u16string> name = getErrorName(code);
    std::u16string text = u"system error " + toText(code);
    return name.isValid() ? *name + u" - " + text : text;
}

// Has to be called directly after the failed call, since later library calls may overwrite errno.
uint32_t getLastError() { return platform::systemErrorFromErrno(errno); }

// The argument is evaluated before errno is read, so the call to be judged can stand inside the
// parentheses. For true errno is not consulted, because successful calls may leave an older error
// in it.
uint32_t getErrorCodeOf(bool result) { return result ? 0 : getLastError(); }
