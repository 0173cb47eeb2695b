#pragma once
// Windows system error codes are the error vocabulary of the library. This is
// the one place where errno values become those codes; the answer depends on
// the kind of call, because one errno means different things to different
// calls (EEXIST is "file exists" for an exclusive create but "already exists"
// for a folder, EAGAIN is a refused lock for flock but "would block" for a
// socket).

#include <cstdint>

namespace platform {

// System error codes the library reports.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidFunction = 1;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorTooManyOpenFiles = 4;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorBrokenPipe = 109;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorCallNotImplemented = 120;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorSeekOnDevice = 132;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorBusy = 170;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameExcedRange = 206;
inline constexpr uint32_t kErrorFileTooLarge = 223;
inline constexpr uint32_t kErrorNoData = 232;
inline constexpr uint32_t kErrorPipeNotConnected = 233;
inline constexpr uint32_t kErrorWaitTimeout = 258;
inline constexpr uint32_t kErrorDirectory = 267;
inline constexpr uint32_t kErrorNotOwner = 288;
inline constexpr uint32_t kErrorOperationAborted = 995;
inline constexpr uint32_t kErrorIoDevice = 1117;
inline constexpr uint32_t kErrorCancelled = 1223;
inline constexpr uint32_t kErrorTooManyPosts = 298;
inline constexpr uint32_t kErrorTimeout = 1460;
inline constexpr uint32_t kErrorCantResolveFilename = 1921;

// Socket error codes.
inline constexpr uint32_t kWsaEintr = 10004;
inline constexpr uint32_t kWsaEbadf = 10009;
inline constexpr uint32_t kWsaEacces = 10013;
inline constexpr uint32_t kWsaEfault = 10014;
inline constexpr uint32_t kWsaEinval = 10022;
inline constexpr uint32_t kWsaEmfile = 10024;
inline constexpr uint32_t kWsaEwouldblock = 10035;
inline constexpr uint32_t kWsaEinprogress = 10036;
inline constexpr uint32_t kWsaEalready = 10037;
inline constexpr uint32_t kWsaEnotsock = 10038;
inline constexpr uint32_t kWsaEdestaddrreq = 10039;
inline constexpr uint32_t kWsaEmsgsize = 10040;
inline constexpr uint32_t kWsaEprototype = 10041;
inline constexpr uint32_t kWsaEnoprotoopt = 10042;
inline constexpr uint32_t kWsaEprotonosupport = 10043;
inline constexpr uint32_t kWsaEsocktnosupport = 10044;
inline constexpr uint32_t kWsaEopnotsupp = 10045;
inline constexpr uint32_t kWsaEpfnosupport = 10046;
inline constexpr uint32_t kWsaEafnosupport = 10047;
inline constexpr uint32_t kWsaEaddrinuse = 10048;
inline constexpr uint32_t kWsaEaddrnotavail = 10049;
inline constexpr uint32_t kWsaEnetdown = 10050;
inline constexpr uint32_t kWsaEnetunreach = 10051;
inline constexpr uint32_t kWsaEnetreset = 10052;
inline constexpr uint32_t kWsaEconnaborted = 10053;
inline constexpr uint32_t kWsaEconnreset = 10054;
inline constexpr uint32_t kWsaEnobufs = 10055;
inline constexpr uint32_t kWsaEisconn = 10056;
inline constexpr uint32_t kWsaEnotconn = 10057;
inline constexpr uint32_t kWsaEshutdown = 10058;
inline constexpr uint32_t kWsaEtimedout = 10060;
inline constexpr uint32_t kWsaEconnrefused = 10061;
inline constexpr uint32_t kWsaEloop = 10062;
inline constexpr uint32_t kWsaEnametoolong = 10063;
inline constexpr uint32_t kWsaEhostdown = 10064;
inline constexpr uint32_t kWsaEhostunreach = 10065;

// What the failed call was doing.
enum class CallKind {
    Generic,
    OpenFile,      // opening something that must exist
    CreateFile,    // creating a file (exclusively, or opening it with create)
    CreateFolder,  // making a folder
    RemoveFolder,  // removing a folder
    DeleteFile,    // unlinking a file
    Rename,        // renaming or moving
    Read,
    Write,
    Seek,
    Lock,       // a whole-file lock that stands for a share mode (refusal: sharing violation)
    LockRange,  // a byte-range lock (refusal: lock violation)
    Close,
    Socket,  // any socket call, name look-ups excepted
};

// The system error code for errno `errnoValue` after a call of kind `kind`;
// 0 for 0. An errno the table does not know answers 31 (general failure).
uint32_t systemErrorFromErrno(int errnoValue, CallKind kind = CallKind::Generic);

// As above, and tells "file not found" (2) from "path not found" (3) for ENOENT
// by looking whether the folder that would hold `path` exists.
uint32_t systemErrorForPath(int errnoValue, CallKind kind, const char* path);

// As above, and tells a descriptor that is open but lacks the access (5) from
// one that is not open at all (6) for EBADF.
uint32_t systemErrorForDescriptor(int errnoValue, CallKind kind, int fd);

}  // namespace platform
