#pragma once
// An IPv4 socket held by a counted Handle: copies share the socket, the last
// one to go closes it. Sends and receives throw the IOException family; every
// other operation answers false, 0 or null when the socket is not open.

#include <cstdint>
#include <string>

#include "base/Handle.h"
#include "base/Validified.h"

// The system's socket value: a descriptor, or kInvalidSocket.
using NativeSocket = int64_t;
inline constexpr NativeSocket kInvalidSocket = -1;

// Address and port in host byte order (192.168.1.10 has 192 as its most significant byte).
struct SocketAddress {
    uint32_t address = 0;
    uint16_t port = 0;
    bool operator==(const SocketAddress&) const = default;
};

class Socket {
public:
    class SocketHandleImpl : public Handle::HandleImpl {
    public:
        explicit SocketHandleImpl(Handle::Native native) : HandleImpl(native) {}
        ~SocketHandleImpl() override;
        uint32_t close() override;
        Handle duplicate(bool inheritable, uint32_t& error) override;
    };

    Socket() = default;
    ~Socket();
    Socket(const Socket&) = default;
    Socket& operator=(const Socket&) = default;

    // False, changing nothing, when the socket is open already or cannot be made.
    bool create(bool stream);
    // Closes the socket now, for every copy, and empties this Socket.
    void close();
    bool isOpen() const;
    NativeSocket getNativeSocket() const;

    // Bytes the system accepted; 0 when it would block. Throws EndOfStreamException
    // when the connection is shut down, IOTimedOutException (10060) on a time-out
    // and IOException with the socket error code otherwise.
    int64_t send(const void* data, size_t length);
    // Bytes received; 0 when the peer closed the connection. Throws as send.
    int64_t receive(void* buffer, size_t capacity);

    bool listen(int backlog);
    bool connect(const SocketAddress& address);
    // Gives up after the time-out; the socket keeps its blocking mode.
    bool connect(const SocketAddress& address, uint32_t timeoutMilliseconds);
    // True once a receive would not block; false on time-out or failure.
    bool waitReadable(uint32_t timeoutMilliseconds);
    // A new Socket owned by the caller, or null.
    Socket* accept();
    // Event selection needs an event that the system signals on socket readiness,
    // which this system does not offer: selectEvents makes the event and answers false.
    bool selectEvents();
    bool deselectEvents();
    int64_t getPendingDatagramSize();
    uint32_t getAvailableBytes();
    bool isListening();
    bool isBroadcast();
    bool isLingering();
    void setLingering(bool lingering);
    uint16_t getLingerTime();
    void setLingerTime(uint16_t seconds);
    bool isKeepAlive();
    void setKeepAlive(bool keepAlive);
    bool isReuseAddress();
    void setReuseAddress(bool reuse);
    uint32_t getReceiveBufferSize();
    void setReceiveBufferSize(uint32_t bytes);
    uint32_t getSendBufferSize();
    void setSendBufferSize(uint32_t bytes);
    bool isStream();
    uint32_t getMaxMessageSize();
    bool isNoDelay();
    void setNoDelay(bool noDelay);
    void setReceiveTimeout(uint32_t milliseconds);
    void setSendTimeout(uint32_t milliseconds);
    void addBytesRead(uint64_t count);
    void addBytesWritten(uint64_t count);

    const Handle& getHandle() const { return socket_; }

private:
    [[noreturn]] void raise(uint32_t error) const;

    Handle socket_;
    Handle event_;
};

uint32_t getLastSocketError();

uint16_t swapByteOrder16(uint16_t value);
uint32_t swapByteOrder32(uint32_t value);
uint64_t swapByteOrder64(uint64_t value);

// "a.b.c.d" or "a.b.c.d:port". A missing digit or separator throws ParseException;
// a number out of range gives an invalid result.
Validified<SocketAddress> parseSocketAddress(const std::string& text, uint16_t defaultPort);
