/*
 * Wraps the platform's socket calls in an object that holds a counted handle. Set-up calls and
 * queries test for an open socket first and answer false, 0 or null without one. send and receive
 * go straight to the platform, turn its last socket error into an exception through raise, and add
 * the bytes moved to counters on the shared handle, so copies feed the same totals. The option
 * accessors go through platform option calls, where a failed read looks like a default value.
 * parseSocketAddress stands apart and touches no socket.
 */
#include "base/net/Socket.h"

#include <climits>

#include "base/Exception.h"
#include "platform/os/Sockets.h"
#include "platform/os/SyncObjects.h"
#include "platform/os/SystemError.h"

namespace {

constexpr size_t kMaxTransfer = INT32_MAX;

// The platform calls take a signed 32-bit length, so a longer request is shortened, not refused:
// 3000000000 becomes 2147483647. Callers must therefore go by the returned count and loop, as
// Smtp::sendText does.
int32_t cut(size_t length) { return static_cast<int32_t>(length > kMaxTransfer ? kMaxTransfer : length); }

}  // namespace

// Closing has to happen here, because once this destructor is done the base class can no longer
// reach this override of close.
Socket::SocketHandleImpl::~SocketHandleImpl() { close(); }

uint32_t Socket::SocketHandleImpl::close() {
    if (native_ == nullptr) {
        return 0;
    }
    Handle::Native old = native_;
    // Emptied before the system call, so a second close finds null and answers 0, and a handle
    // value whose close failed is not closed again.
    native_ = nullptr;
    uint32_t error = platform::closeHandle(old);
    if (error != 0) {
        // Whatever the system's error was, the caller sees "not a socket", both as the result and
        // as the last socket error.
        platform::setLastSocketError(platform::kWsaEnotsock);
        return platform::kWsaEnotsock;
    }
    return 0;
}

Handle Socket::SocketHandleImpl::duplicate(bool inheritable, uint32_t& error) {
    error = 0;
    // An empty socket gives an empty Handle with error 0, so callers have to test the Handle and
    // not just the error.
    if (native_ == nullptr) {
        return Handle();
    }
    Handle::Native copy = nullptr;
    error = platform::duplicateHandle(native_, inheritable, copy);
    return error == 0 ? Handle::adopt(new SocketHandleImpl(copy)) : Handle();
}

// Gives up only this object's share of the handles; a copy elsewhere keeps the socket open, which
// close would not.
Socket::~Socket() {
    event_.release();
    socket_.release();
}

bool Socket::create(bool stream) {
    if (isOpen()) {
        return false;
    }
    Handle::Native native = platform::createSocket(stream);
    if (native == nullptr) {
        return false;
    }
    socket_ = Handle::adopt(new SocketHandleImpl(native));
    return true;
}

void Socket::close() {
    if (isOpen()) {
        socket_.close();
    }
}

bool Socket::isOpen() const { return socket_.isOpen(); }

NativeSocket Socket::getNativeSocket() const {
    return isOpen() ? platform::socketDescriptor(socket_.get()) : kInvalidSocket;
}

// The cases need no break because throwException does not return; the [[noreturn]] on this method
// depends on that too, as send and receive have no return after calling it.
void Socket::raise(uint32_t error) const {
    switch (error) {
        case platform::kWsaEshutdown:
            throwException(EndOfStreamException());
        case platform::kWsaEtimedout: {
            IOTimedOutException timedOut;
            timedOut.setSystemError(error);
            throwException(timedOut);
        }
        default:
            throwException(IOException(error));
    }
}

int64_t Socket::send(const void* data, size_t length) {
    int64_t count = platform::sendSocket(socket_.get(), data, cut(length));
    if (count >= 0) {
        addBytesWritten(static_cast<uint64_t>(count));
        return count;
    }
    uint32_t error = platform::getLastSocketError();
    // A socket that would block answers 0 and does not throw; Smtp::sendText takes that as a
    // failed send.
    if (error == platform::kWsaEwouldblock) {
        return 0;
    }
    raise(error);
}

int64_t Socket::receive(void* buffer, size_t capacity) {
    int64_t count = platform::receiveSocket(socket_.get(), buffer, cut(capacity));
    if (count >= 0) {
        addBytesRead(static_cast<uint64_t>(count));
        return count;
    }
    uint32_t error = platform::getLastSocketError();
    // Would-block gives the same 0 as a closed connection. Waiting with waitReadable first, as
    // Smtp::readLine does, keeps the two apart.
    if (error == platform::kWsaEwouldblock) {
        return 0;
    }
    raise(error);
}

bool Socket::listen(int backlog) { return isOpen() && platform::listenSocket(socket_.get(), backlog); }

bool Socket::connect(const SocketAddress& address) {
    return isOpen() && platform::connectSocket(socket_.get(), address.address, address.port);
}

bool Socket::connect(const SocketAddress& address, uint32_t timeoutMilliseconds) {
    return isOpen() &&
           platform::connectSocketWithin(socket_.get(), address.address, address.port, timeoutMilliseconds);
}

bool Socket::waitReadable(uint32_t timeoutMilliseconds) {
    return isOpen() && platform::waitSocketReadable(socket_.get(), timeoutMilliseconds);
}

Socket* Socket::accept() {
    if (!isOpen()) {
        return nullptr;
    }
    bool foreignFamily = false;
    Handle::Native native = platform::acceptSocket(socket_.get(), foreignFamily);
    if (native == nullptr) {
        return nullptr;
    }
    Socket* accepted = new Socket();
    accepted->socket_ = Handle::adopt(new SocketHandleImpl(native));
    return accepted;
}

bool Socket::selectEvents() {
    if (!isOpen() || event_.isOpen()) {
        return false;
    }
    Handle::Native event = platform::createEvent(true, false);
    if (event == nullptr) {
        return false;
    }
    // The event stays open although the answer is false. A second call then stops at the check
    // above, without setting the last error again, until deselectEvents releases the event.
    event_ = Handle::make(event);
    platform::setLastSocketError(platform::kWsaEopnotsupp);
    return false;
}

bool Socket::deselectEvents() {
    if (!event_.isOpen()) {
        return false;
    }
    event_.release();
    return true;
}

int64_t Socket::getPendingDatagramSize() {
    if (!isOpen()) {
        return 0;
    }
    int64_t count = platform::peekDatagramSize(socket_.get());
    // A failed peek is reported as 0, just like an empty datagram.
    return count < 0 ? 0 : count;
}

uint32_t Socket::getAvailableBytes() {
    uint32_t count = 0;
    return isOpen() && platform::getAvailableBytes(socket_.get(), count) ? count : 0;
}

namespace {

// Answers 0 for a closed socket or a failed query, so the yes-or-no options read as false and the
// sizes as 0 in those cases.
int32_t readOption(const Handle& socket, platform::SocketOption option) {
    int32_t value = 0;
    if (!socket.isOpen() || !platform::getSocketOption(socket.get(), option, value)) {
        return 0;
    }
    return value;
}

void writeOption(const Handle& socket, platform::SocketOption option, int32_t value) {
    if (socket.isOpen()) {
        platform::setSocketOption(socket.get(), option, value);
    }
}

}  // namespace

bool Socket::isListening() { return readOption(socket_, platform::SocketOption::AcceptConnections) != 0; }
bool Socket::isBroadcast() { return readOption(socket_, platform::SocketOption::Broadcast) != 0; }

// Does not use readOption: the option is the reverse of the answer, so the 0 which that helper
// gives on failure would be read as lingering.
bool Socket::isLingering() {
    int32_t value = 0;
    return isOpen() && platform::getSocketOption(socket_.get(), platform::SocketOption::DontLinger, value) &&
           value == 0;
}

void Socket::setLingering(bool lingering) {
    // The option says "don't linger", hence the negation: true writes 0.
    writeOption(socket_, platform::SocketOption::DontLinger, !lingering);
}

uint16_t Socket::getLingerTime() {
    uint16_t onOff = 0;
    uint16_t seconds = 0;
    return isOpen() && platform::getSocketLinger(socket_.get(), onOff, seconds) ? seconds : 0;
}

void Socket::setLingerTime(uint16_t seconds) {
    if (isOpen()) {
        // The 1 switches lingering on along with the time, even for 0 seconds, which by socket
        // convention makes closing drop unsent data.
        platform::setSocketLinger(socket_.get(), 1, seconds);
    }
}

bool Socket::isKeepAlive() { return readOption(socket_, platform::SocketOption::KeepAlive) != 0; }
void Socket::setKeepAlive(bool keepAlive) {
    writeOption(socket_, platform::SocketOption::KeepAlive, keepAlive);
}
bool Socket::isReuseAddress() { return readOption(socket_, platform::SocketOption::ReuseAddress) != 0; }
void Socket::setReuseAddress(bool reuse) {
    writeOption(socket_, platform::SocketOption::ReuseAddress, reuse);
}

uint32_t Socket::getReceiveBufferSize() {
    return static_cast<uint32_t>(readOption(socket_, platform::SocketOption::ReceiveBuffer));
}
void Socket::setReceiveBufferSize(uint32_t bytes) {
    writeOption(socket_, platform::SocketOption::ReceiveBuffer, static_cast<int32_t>(bytes));
}
uint32_t Socket::getSendBufferSize() {
    return static_cast<uint32_t>(readOption(socket_, platform::SocketOption::SendBuffer));
}
void Socket::setSendBufferSize(uint32_t bytes) {
    writeOption(socket_, platform::SocketOption::SendBuffer, static_cast<int32_t>(bytes));
}
// A closed socket reads as 0 and so counts as not a stream.
bool Socket::isStream() { return readOption(socket_, platform::SocketOption::Type) == 1; }
uint32_t Socket::getMaxMessageSize() {
    return static_cast<uint32_t>(readOption(socket_, platform::SocketOption::MaxMessageSize));
}
bool Socket::isNoDelay() { return readOption(socket_, platform::SocketOption::NoDelay) != 0; }
void Socket::setNoDelay(bool noDelay) { writeOption(socket_, platform::SocketOption::NoDelay, noDelay); }
void Socket::setReceiveTimeout(uint32_t milliseconds) {
    writeOption(socket_, platform::SocketOption::ReceiveTimeout, static_cast<int32_t>(milliseconds));
}
void Socket::setSendTimeout(uint32_t milliseconds) {
    writeOption(socket_, platform::SocketOption::SendTimeout, static_cast<int32_t>(milliseconds));
}

void Socket::addBytesRead(uint64_t count) {
    // The counters live in the handle's implementation; without one there is nothing to count on
    // and the call does nothing.
    if (Handle::HandleImpl* impl = socket_.getImpl()) {
        impl->bytesRead += count;
    }
}

void Socket::addBytesWritten(uint64_t count) {
    if (Handle::HandleImpl* impl = socket_.getImpl()) {
        impl->bytesWritten += count;
    }
}

uint32_t getLastSocketError() { return platform::getLastSocketError(); }

// These swap whatever the machine's own byte order is, so 0x1234 becomes 0x3412 and a second swap
// restores it.
uint16_t swapByteOrder16(uint16_t value) { return __builtin_bswap16(value); }
uint32_t swapByteOrder32(uint32_t value) { return __builtin_bswap32(value); }
uint64_t swapByteOrder64(uint64_t value) { return __builtin_bswap64(value); }

Validified<SocketAddress> parseSocketAddress(const std::string& text, uint16_t defaultPort) {
    size_t position = 0;
    // Reads one run of digits at position and moves past it, throwing when no digit is there.
    auto number = [&]() {
        if (position >= text.size() || text[position] < '0' || text[position] > '9') {
            throwException(ParseException());
        }
        uint64_t value = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
            value = value * 10 + static_cast<uint64_t>(text[position] - '0');
            if (value > 0xFFFFFFFFu) {
                // Pinning the value keeps a digit run of any length from overflowing: the next
                // digit makes it ten times as large, still within 64 bits, and it is pinned again.
                value = 0x100000000u;  // stays out of every range
            }
            ++position;
        }
        return value;
    };
    uint64_t parts[4] = {};
    bool inRange = true;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (position >= text.size() || text[position] != '.') {
                throwException(ParseException());
            }
            ++position;
        }
        parts[i] = number();
        inRange = inRange && parts[i] <= 255;
    }
    if (!inRange) {
        return {};
    }
    SocketAddress result;
    result.address = static_cast<uint32_t>(parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3]);
    result.port = defaultPort;
    if (position < text.size()) {
        if (text[position] != ':') {
            throwException(ParseException());
        }
        ++position;
        uint64_t port = number();
        // Port 0 passes here, unlike in Smtp::splitServer; 65536 and above give an invalid result.
        if (port > 65535) {
            return {};
        }
        result.port = static_cast<uint16_t>(port);
    }
    return result;
}
