/*
 * Offers IPv4 sockets and name lookups behind native handles, with failures told as Winsock-style
 * error numbers. A socket call turns its handle into a descriptor through the handle table, makes
 * the system call and, when that fails, translates errno into a last error kept per thread, which
 * the caller fetches afterwards. Addresses and ports cross this interface in host byte order and
 * are converted just before or after the system call. Host entry, address name and service lookups
 * report failure by their result alone and leave the last error untouched.
 */
#include "platform/os/Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/os/SystemError.h"

namespace platform {

namespace {

// Kept per thread, so a failure in one thread cannot hide another's. Successful socket calls do
// not clear it, so it has a meaning only right after a failure; resolveName does store 0 on
// success.
thread_local uint32_t lastSocketError = 0;

// Has to run straight after the failed call, before another library call can change errno.
void setErrno() { lastSocketError = systemErrorFromErrno(errno, CallKind::Socket); }

// The descriptor of a socket handle; sets "not a socket" when there is none.
int descriptorOrError(NativeHandle socket) {
    int fd = socketDescriptor(socket);
    if (fd < 0) {
        lastSocketError = kWsaEnotsock;
    }
    return fd;
}

// The descriptor of a socket handle whose object `held` keeps open for the
// call; sets "not a socket" when there is none.
int heldDescriptor(NativeHandle socket, std::shared_ptr<KernelObject>& held) {
    // The caller's `held` owns a share of the object, so it must stay in scope until the
    // descriptor has been used for the last time.
    held = lookupObject(socket);
    const int fd = held ? held->descriptor() : -1;
    if (fd < 0) {
        lastSocketError = kWsaEnotsock;
    }
    return fd;
}

// Takes both numbers in host byte order and stores them in network order: port 80 (0x0050) lies in
// memory as the bytes 00 50. The rest of the record, padding included, is zero.
sockaddr_in makeAddress(uint32_t address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(address);
    return result;
}

// Maps a getaddrinfo result to a socket error. EAI_SYSTEM means that the reason is in errno, so
// this must be called before anything else touches errno.
uint32_t lookUpError(int code) {
    switch (code) {
        case 0:
            return 0;
        case EAI_AGAIN:
            return kWsaTryAgain;
        case EAI_NONAME:
            return kWsaHostNotFound;
        // The name is known here but has no address of the wanted family, unlike EAI_NONAME above.
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return kWsaNoData;
        case EAI_MEMORY:
            return kWsaEnobufs;
        case EAI_SYSTEM:
            return systemErrorFromErrno(errno, CallKind::Socket);
        default:
            return kWsaNoRecovery;
    }
}

// Polls one descriptor for `events` until the deadline, going on after signals:
// 1 ready, 0 timed out, -1 failed; the last socket error is set unless ready.
int pollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    // The time left is worked out again in each round, so a stream of signals cannot stretch the
    // wait beyond the deadline.
    for (;;) {
        // Rounds up: with 0.4 ms left it polls for 1 ms, where rounding down would give 0 and
        // report a timeout too early.
        const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        pollfd ready{fd, events, 0};
        // A deadline already passed still polls once with 0, so a zero timeout works as a plain
        // test of readiness. The upper bound keeps the number within int, since poll takes a
        // negative timeout as waiting without end.
        const int result = ::poll(&ready, 1, left <= 0 ? 0 : left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left));
        if (result > 0) {
            // Error and hang-up conditions count as ready too, so 1 says that there is something
            // to learn from the descriptor, not that the operation succeeded.
            return 1;
        }
        if (result == 0) {
            lastSocketError = kWsaEtimedout;
            return 0;
        }
        if (errno != EINTR) {
            setErrno();
            return -1;
        }
    }
}

// Uses the steady clock, so setting the system's time neither shortens nor lengthens a wait.
std::chrono::steady_clock::time_point deadlineIn(uint32_t milliseconds) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

// The pair of numbers by which getsockopt and setsockopt address an option.
struct Level {
    int level;
    int name;
};

// Knows just the options whose value is a plain int, so that getting and setting can share one
// path for them. The linger and timeout options carry structures and are handled by the callers
// beforehand; false here ends as kWsaEnoprotoopt.
bool optionLevel(SocketOption option, Level& level) {
    switch (option) {
        case SocketOption::AcceptConnections:
            level = {SOL_SOCKET, SO_ACCEPTCONN};
            return true;
        case SocketOption::Broadcast:
            level = {SOL_SOCKET, SO_BROADCAST};
            return true;
        case SocketOption::KeepAlive:
            level = {SOL_SOCKET, SO_KEEPALIVE};
            return true;
        case SocketOption::ReuseAddress:
            level = {SOL_SOCKET, SO_REUSEADDR};
            return true;
        case SocketOption::ReceiveBuffer:
            level = {SOL_SOCKET, SO_RCVBUF};
            return true;
        case SocketOption::SendBuffer:
            level = {SOL_SOCKET, SO_SNDBUF};
            return true;
        case SocketOption::Type:
            level = {SOL_SOCKET, SO_TYPE};
            return true;
        case SocketOption::NoDelay:
            level = {IPPROTO_TCP, TCP_NODELAY};
            return true;
        default:
            return false;
    }
}

}  // namespace

uint32_t getLastSocketError() { return lastSocketError; }
void setLastSocketError(uint32_t error) { lastSocketError = error; }

// A stream socket is TCP, the other kind UDP. The close-on-exec flag is set in the same call, so a
// program started by another thread cannot inherit the descriptor in between.
NativeHandle createSocket(bool stream) {
    int fd = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setErrno();
        return nullptr;
    }
    return registerDescriptor(fd);
}

int socketDescriptor(NativeHandle socket) {
    std::shared_ptr<KernelObject> object = lookupObject(socket);
    return object ? object->descriptor() : -1;
}

// Answers the number of bytes taken, which may be fewer than `length`, or -1 with the last error
// set.
int64_t sendSocket(NativeHandle socket, const void* data, int32_t length) {
    std::shared_ptr<KernelObject> held;
    const int fd = heldDescriptor(socket, held);
    if (fd < 0) {
        return -1;
    }
    // MSG_NOSIGNAL turns a send on a broken connection into an ordinary error; without it SIGPIPE
    // would by default end the process. A negative length counts as 0, since the cast alone would
    // make it a huge size.
    ssize_t count = ::send(fd, data, static_cast<size_t>(length < 0 ? 0 : length), MSG_NOSIGNAL);
    if (count < 0) {
        setErrno();
        return -1;
    }
    return count;
}

int64_t receiveSocket(NativeHandle socket, void* buffer, int32_t capacity) {
    std::shared_ptr<KernelObject> held;
    const int fd = heldDescriptor(socket, held);
    if (fd < 0) {
        return -1;
    }
    // A result of 0 on a stream with room in the buffer means that the peer has finished sending.
    // For a datagram longer than `capacity` the excess is lost.
    ssize_t count = ::recv(fd, buffer, static_cast<size_t>(capacity < 0 ? 0 : capacity), 0);
    if (count < 0) {
        setErrno();
        return -1;
    }
    return count;
}

bool connectSocket(NativeHandle socket, uint32_t address, uint16_t port) {
    int fd = descriptorOrError(socket);
    sockaddr_in target = makeAddress(address, port);
    if (fd < 0) {
        return false;
    }
    // On a blocking socket this waits as long as the system keeps trying; connectSocketWithin puts
    // a limit on that.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        setErrno();
        return false;
    }
    return true;
}

// Makes the socket non-blocking, starts the connection, waits until it turns writable and then
// asks for the outcome. With 500 ms and a peer that never answers, connect reports EINPROGRESS,
// pollUntil answers 0 after 500 ms, and the result is false with kWsaEtimedout.
bool connectSocketWithin(NativeHandle socket, uint32_t address, uint16_t port, uint32_t milliseconds) {
    std::shared_ptr<KernelObject> held;
    const int fd = heldDescriptor(socket, held);
    if (fd < 0) {
        return false;
    }
    const auto deadline = deadlineIn(milliseconds);
    sockaddr_in target = makeAddress(address, port);
    // Connect without blocking so that an unanswered attempt ends at the deadline.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        setErrno();
        return false;
    }
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
    // EINPROGRESS alone means that the attempt goes on; another errno is its final result.
    if (!connected && errno != EINPROGRESS) {
        setErrno();
    } else if (!connected && pollUntil(fd, POLLOUT, deadline) > 0) {
        // Writable says only that the attempt has ended. SO_ERROR tells how: 0 for a connection,
        // otherwise the errno value of the failure, which is not placed in errno itself.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            setErrno();
        } else if (error != 0) {
            lastSocketError = systemErrorFromErrno(error, CallKind::Socket);
        } else {
            connected = true;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    // The saved flags are put back on success and failure alike, so the caller finds the socket in
    // its earlier blocking mode.
    return connected;
}

// Readable includes the end of a stream and, on a listening socket, a waiting connection. On false
// the last error tells a timeout (kWsaEtimedout) from a failure.
bool waitSocketReadable(NativeHandle socket, uint32_t milliseconds) {
    std::shared_ptr<KernelObject> held;
    const int fd = heldDescriptor(socket, held);
    return fd >= 0 && pollUntil(fd, POLLIN, deadlineIn(milliseconds)) > 0;
}

// Port 0 lets the system choose a free port, which getSocketName then tells; address 0 stands for
// all local interfaces.
bool bindSocket(NativeHandle socket, uint32_t address, uint16_t port) {
    int fd = descriptorOrError(socket);
    sockaddr_in local = makeAddress(address, port);
    if (fd < 0) {
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        setErrno();
        return false;
    }
    return true;
}

bool listenSocket(NativeHandle socket, int backlog) {
    int fd = descriptorOrError(socket);
    if (fd < 0) {
        return false;
    }
    if (::listen(fd, backlog) != 0) {
        setErrno();
        return false;
    }
    return true;
}

bool getSocketName(NativeHandle socket, uint32_t& address, uint16_t& port) {
    int fd = descriptorOrError(socket);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (fd < 0) {
        return false;
    }
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET) {
        setErrno();
        return false;
    }
    // Written only on success; a failed call leaves the caller's variables as they were.
    address = ntohl(local.sin_addr.s_addr);
    port = ntohs(local.sin_port);
    return true;
}

// A null result has two meanings: with `foreignFamily` false the call failed and the last error is
// set; with it true a connection was accepted but closed again because its peer is not IPv4, and
// the last error was not set for it.
NativeHandle acceptSocket(NativeHandle socket, bool& foreignFamily) {
    foreignFamily = false;
    int fd = descriptorOrError(socket);
    if (fd < 0) {
        return nullptr;
    }
    // Large enough for an address of any family, so the family can be examined before the record
    // is taken for IPv4.
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // The new descriptor does not inherit close-on-exec from the listening socket, so it is asked
    // for again.
    int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (accepted < 0) {
        setErrno();
        return nullptr;
    }
    if (peer.ss_family != AF_INET) {
        foreignFamily = true;
        ::close(accepted);
        return nullptr;
    }
    return registerDescriptor(accepted);
}

// MSG_PEEK leaves the datagram queued for the next receive. A waiting datagram of 700 bytes
// answers 700, each time until it is received.
int64_t peekDatagramSize(NativeHandle socket) {
    int fd = descriptorOrError(socket);
    if (fd < 0) {
        return -1;
    }
    // MSG_TRUNC makes the answer the datagram's real size, not the 0 bytes copied.
    ssize_t count = ::recvfrom(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC, nullptr, nullptr);
    if (count < 0) {
        setErrno();
    }
    return count;
}

bool getAvailableBytes(NativeHandle socket, uint32_t& count) {
    int fd = descriptorOrError(socket);
    int value = 0;
    if (fd < 0) {
        return false;
    }
    if (::ioctl(fd, FIONREAD, &value) != 0) {
        setErrno();
        return false;
    }
    count = static_cast<uint32_t>(value);
    return true;
}

bool getSocketOption(NativeHandle socket, SocketOption option, int32_t& value) {
    int fd = descriptorOrError(socket);
    if (fd < 0) {
        return false;
    }
    if (option == SocketOption::DontLinger) {
        uint16_t onOff = 0;
        uint16_t seconds = 0;
        if (!getSocketLinger(socket, onOff, seconds)) {
            return false;
        }
        // The option is the reverse of the linger switch: lingering off reads as 1.
        value = onOff == 0 ? 1 : 0;
        return true;
    }
    if (option == SocketOption::ReceiveTimeout || option == SocketOption::SendTimeout) {
        timeval time{};
        socklen_t length = sizeof time;
        if (::getsockopt(fd, SOL_SOCKET, option == SocketOption::ReceiveTimeout ? SO_RCVTIMEO : SO_SNDTIMEO,
                         &time, &length) != 0) {
            setErrno();
            return false;
        }
        // Seconds and microseconds become milliseconds: 2 s and 500000 µs give 2500. 0 means that
        // no timeout is set.
        value = static_cast<int32_t>(time.tv_sec * 1000 + time.tv_usec / 1000);
        return true;
    }
    Level level{};
    if (!optionLevel(option, level)) {
        lastSocketError = kWsaEnoprotoopt;
        return false;
    }
    int result = 0;
    socklen_t length = sizeof result;
    if (::getsockopt(fd, level.level, level.name, &result, &length) != 0) {
        setErrno();
        return false;
    }
    // Linux doubles a buffer size when it is set, so a ReceiveBuffer of 8192 usually reads back as
    // 16384.
    value = result;
    return true;
}

bool setSocketOption(NativeHandle socket, SocketOption option, int32_t value) {
    int fd = descriptorOrError(socket);
    if (fd < 0) {
        return false;
    }
    if (option == SocketOption::DontLinger) {
        uint16_t onOff = 0;
        uint16_t seconds = 0;
        // Reads the present linger time first, so that flipping the switch keeps the seconds.
        getSocketLinger(socket, onOff, seconds);
        return setSocketLinger(socket, value != 0 ? 0 : 1, seconds);
    }
    if (option == SocketOption::ReceiveTimeout || option == SocketOption::SendTimeout) {
        // Taken as unsigned, so -1 becomes 4294967295 ms. 2500 splits into 2 s and 500000 µs; the
        // remainder never exceeds 999000 µs, within the range timeval demands. 0 removes the
        // limit.
        uint32_t milliseconds = static_cast<uint32_t>(value);
        timeval time{static_cast<time_t>(milliseconds / 1000),
                     static_cast<suseconds_t>(milliseconds % 1000) * 1000};
        if (::setsockopt(fd, SOL_SOCKET, option == SocketOption::ReceiveTimeout ? SO_RCVTIMEO : SO_SNDTIMEO,
                         &time, sizeof time) != 0) {
            setErrno();
            return false;
        }
        return true;
    }
    Level level{};
    // Type and AcceptConnections describe the socket and can only be read, so setting them is
    // refused although optionLevel knows them.
    if (!optionLevel(option, level) || option == SocketOption::Type ||
        option == SocketOption::AcceptConnections) {
        lastSocketError = kWsaEnoprotoopt;
        return false;
    }
    int setting = value;
    if (::setsockopt(fd, level.level, level.name, &setting, sizeof setting) != 0) {
        setErrno();
        return false;
    }
    return true;
}

bool getSocketLinger(NativeHandle socket, uint16_t& onOff, uint16_t& seconds) {
    int fd = descriptorOrError(socket);
    linger record{};
    socklen_t length = sizeof record;
    if (fd < 0) {
        return false;
    }
    if (::getsockopt(fd, SOL_SOCKET, SO_LINGER, &record, &length) != 0) {
        setErrno();
        return false;
    }
    onOff = record.l_onoff != 0 ? 1 : 0;
    seconds = static_cast<uint16_t>(record.l_linger);
    return true;
}

// A nonzero `onOff` with 0 seconds makes closing a TCP socket drop unsent data and reset the
// connection.
bool setSocketLinger(NativeHandle socket, uint16_t onOff, uint16_t seconds) {
    int fd = descriptorOrError(socket);
    linger record{onOff, seconds};
    if (fd < 0) {
        return false;
    }
    if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &record, sizeof record) != 0) {
        setErrno();
        return false;
    }
    return true;
}

bool getHostName(std::string& name) {
    char buffer[1024] = {};
    // The last byte is held back and stays zero, since gethostname may leave a name that it had to
    // cut without a terminator.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        setErrno();
        return false;
    }
    name = buffer;
    return true;
}

// Answers the error as well as storing it; `result` is replaced only after a successful lookup.
uint32_t resolveName(const std::string& name, bool canonicalName, ResolvedName& result) {
    addrinfo hints{};
    hints.ai_flags = canonicalName ? AI_CANONNAME : 0;
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    uint32_t error = lookUpError(::getaddrinfo(name.c_str(), nullptr, &hints, &list));
    lastSocketError = error;
    if (error != 0) {
        return error;
    }
    result = ResolvedName();
    // getaddrinfo puts the canonical name in the first entry only, and only when asked for it.
    if (list != nullptr && list->ai_canonname != nullptr) {
        result.canonicalName = list->ai_canonname;
    }
    // The hints name no socket type, so the same address may come once per type; addresses are
    // added in list order without removing repeats.
    for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_addrlen == sizeof(sockaddr_in) && entry->ai_addr->sa_family == AF_INET) {
            result.addresses.push_back(
                ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr));
        }
    }
    if (list == nullptr) {
        result.canonicalName.clear();
    }
    ::freeaddrinfo(list);
    return 0;
}

bool lookUpHostEntry(const std::string& name, ResolvedName& result) {
    hostent entry{};
    hostent* found = nullptr;
    int error = 0;
    std::vector<char> buffer(8192);
    // ERANGE means that the buffer was too small. It doubles from 8192 up to 1 MiB, and the lookup
    // is still tried at that last size before giving up.
    while (::gethostbyname2_r(name.c_str(), AF_INET, &entry, buffer.data(), buffer.size(), &found, &error) ==
               ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    // The length of 4 is what permits copying 4 bytes per address below; an entry without an
    // address counts as not found.
    if (found == nullptr || found->h_length != 4 || found->h_addr_list == nullptr ||
        found->h_addr_list[0] == nullptr) {
        return false;
    }
    result = ResolvedName();
    result.canonicalName = found->h_name != nullptr ? found->h_name : "";
    for (char** address = found->h_addr_list; *address != nullptr; ++address) {
        uint32_t value = 0;
        // Copied rather than cast, because the bytes behind a char pointer need not be aligned for
        // a 32-bit read. The strings and addresses lie in `buffer`, so they are copied out before
        // it goes.
        std::memcpy(&value, *address, 4);
        result.addresses.push_back(ntohl(value));
    }
    return true;
}

bool lookUpAddressName(uint32_t address, std::string& name) {
    sockaddr_in target = makeAddress(address, 0);
    char host[1025] = {};
    // With no flags given, an address that has no name still succeeds and yields its numeric text,
    // so true does not prove that a host name exists.
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&target), sizeof target, host, sizeof host, nullptr, 0,
                      0) == 0) {
        name = host;
        return true;
    }
    hostent entry{};
    hostent* found = nullptr;
    int error = 0;
    std::vector<char> buffer(8192);
    // The fallback lookup also wants the address in network order.
    in_addr raw{htonl(address)};
    if (::gethostbyaddr_r(&raw, 4, AF_INET, &entry, buffer.data(), buffer.size(), &found, &error) == 0 &&
        found != nullptr && found->h_name != nullptr) {
        name = found->h_name;
        return true;
    }
    return false;
}

// Answers the port in host order, or 0 when the service is unknown. No protocol is given, so an
// entry for any protocol matches.
uint16_t lookUpServicePort(const std::string& service) {
    servent entry{};
    servent* found = nullptr;
    std::vector<char> buffer(4096);
    if (::getservbyname_r(service.c_str(), nullptr, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return 0;
    }
    return ntohs(static_cast<uint16_t>(found->s_port));
}

}  // namespace platform
