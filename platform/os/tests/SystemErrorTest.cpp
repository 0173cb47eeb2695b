/*
 * Checks how errno values become numeric system error codes, where the kind of call helps to
 * choose the code. One test walks a table of pairs through systemErrorFromErrno. The other
 * provokes real failures on files, locks, descriptors and sockets, and passes on the errno they
 * leave. Where errno and kind are not enough, the path or the descriptor is handed over as well.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os/SystemError.h"
#include "testsupport/TestEnvironment.h"

using platform::CallKind;
using platform::systemErrorFromErrno;

namespace {

struct Row {
    int errnoValue;
    CallKind kind;
    uint32_t expected;
};

TEST(SystemError, TableByKindOfCall) {
    // One errno may need several answers: EPIPE is 109 for a write but 10058 on a socket, and
    // EEXIST is 80 for a new file but 183 for a new folder. EAGAIN and EWOULDBLOCK are the same
    // number on Linux, so there the kind alone separates 32 for Lock from 33 for LockRange.
    const Row rows[] = {
        {0, CallKind::Generic, 0},
        {ENOENT, CallKind::OpenFile, 2},
        {ENOENT, CallKind::CreateFile, 3},
        {ENOENT, CallKind::CreateFolder, 3},
        {ENOTDIR, CallKind::OpenFile, 3},
        {ENOTDIR, CallKind::RemoveFolder, 267},
        {EEXIST, CallKind::CreateFile, 80},
        {EEXIST, CallKind::CreateFolder, 183},
        {EEXIST, CallKind::Rename, 183},
        {ENOTEMPTY, CallKind::RemoveFolder, 145},
        {EACCES, CallKind::OpenFile, 5},
        {EPERM, CallKind::DeleteFile, 5},
        {EISDIR, CallKind::DeleteFile, 5},
        {EBADF, CallKind::Write, 5},
        {EBADF, CallKind::Read, 5},
        {EBADF, CallKind::Close, 6},
        {EBADF, CallKind::Generic, 6},
        {EWOULDBLOCK, CallKind::Lock, 32},
        {EACCES, CallKind::Lock, 32},
        {EAGAIN, CallKind::LockRange, 33},
        {EPIPE, CallKind::Write, 109},
        {ENOSPC, CallKind::Write, 112},
        {EROFS, CallKind::CreateFile, 19},
        {EMFILE, CallKind::OpenFile, 4},
        {ENOMEM, CallKind::Generic, 8},
        {EINVAL, CallKind::Generic, 87},
        {EINVAL, CallKind::Seek, 131},
        {ESPIPE, CallKind::Seek, 132},
        {ENAMETOOLONG, CallKind::OpenFile, 206},
        {ELOOP, CallKind::OpenFile, 1921},
        {EXDEV, CallKind::Rename, 17},
        {ETIMEDOUT, CallKind::Generic, 1460},
        {EIO, CallKind::Read, 30},
        {EIO, CallKind::Write, 29},
        {EWOULDBLOCK, CallKind::Socket, 10035},
        {ENOTSOCK, CallKind::Socket, 10038},
        {ENOTSOCK, CallKind::Generic, 10038},
        {ECONNRESET, CallKind::Socket, 10054},
        {EPIPE, CallKind::Socket, 10058},
        {ESHUTDOWN, CallKind::Socket, 10058},
        {ETIMEDOUT, CallKind::Socket, 10060},
        {ECONNREFUSED, CallKind::Socket, 10061},
        {EADDRINUSE, CallKind::Socket, 10048},
        {EHOSTUNREACH, CallKind::Socket, 10065},
        {EINTR, CallKind::Socket, 10004},
        {EINVAL, CallKind::Socket, 10022},
        {ENOTCONN, CallKind::Socket, 10057},
        {EINPROGRESS, CallKind::Socket, 10036},
        {4095, CallKind::Generic, 31},
    };
    for (const Row& row : rows) {
        // The expected code alone would not tell which row failed, so the message names both
        // inputs.
        EXPECT_EQ(systemErrorFromErrno(row.errnoValue, row.kind), row.expected)
            << "errno " << row.errnoValue << " kind " << static_cast<int>(row.kind);
    }
}

// The same answers for the errno values that real calls leave behind.
TEST(SystemError, RealCallsGiveTheCodesOfTheirKind) {
    qortest::TempFolder temp;
    std::string missingFile = (temp / "missing.txt").string();
    std::string missingFolder = (temp / "no-such-folder" / "file.txt").string();

    ASSERT_EQ(::open(missingFile.c_str(), O_RDONLY), -1);
    // errno must be used straight after the failing call, because a later call may overwrite it.
    EXPECT_EQ(platform::systemErrorForPath(errno, CallKind::OpenFile, missingFile.c_str()), 2u);
    // This open leaves ENOENT just like the one before it. Only the path shows the difference: the
    // folder exists for the first, giving 2, and is missing for the second, giving 3.
    ASSERT_EQ(::open(missingFolder.c_str(), O_RDONLY), -1);
    EXPECT_EQ(platform::systemErrorForPath(errno, CallKind::OpenFile, missingFolder.c_str()), 3u);

    std::string file = (temp / "file.txt").string();
    int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    // O_EXCL makes the second create fail with EEXIST instead of opening the file that is already
    // there.
    ASSERT_EQ(::open(file.c_str(), O_CREAT | O_EXCL | O_RDWR, 0644), -1);
    EXPECT_EQ(systemErrorFromErrno(errno, CallKind::CreateFile), 80u);
    ASSERT_EQ(::mkdir(temp.path().c_str(), 0700), -1);
    EXPECT_EQ(systemErrorFromErrno(errno, CallKind::CreateFolder), 183u);

    // Another open file description holding the lock refuses ours.
    int other = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // LOCK_NB matters here: without it the second flock would block for ever, as this same thread
    // holds the first lock.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(systemErrorFromErrno(errno, CallKind::Lock), 32u);

    char byte = 'x';
    // The descriptor is open but read-only, so the write fails with EBADF and counts as refused
    // access, 5.
    ASSERT_EQ(::write(other, &byte, 1), -1);
    EXPECT_EQ(platform::systemErrorForDescriptor(errno, CallKind::Write, other), 5u);
    ::close(other);
    // The same errno now comes from a closed descriptor and must give 6. Nothing may open a
    // descriptor between the close and this write, or the number could be in use again.
    ASSERT_EQ(::write(other, &byte, 1), -1);
    EXPECT_EQ(platform::systemErrorForDescriptor(errno, CallKind::Write, other), 6u);
    ::close(fd);

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    // With the peer closed the send fails with EPIPE; MSG_NOSIGNAL keeps SIGPIPE from ending the
    // test program.
    ASSERT_EQ(::send(pair[0], &byte, 1, MSG_NOSIGNAL), -1);
    EXPECT_EQ(systemErrorFromErrno(errno, CallKind::Socket), 10058u);
    ::close(pair[0]);

    // What a write on a pipe whose reader left answers (without raising SIGPIPE).
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    ASSERT_EQ(::send(pair[0], &byte, 1, MSG_NOSIGNAL), -1);
    EXPECT_EQ(systemErrorFromErrno(errno, CallKind::Write), 109u);
    ::close(pair[0]);
}

}  // namespace
