#pragma once
// IPv4 sockets and name look-ups. A socket is a descriptor in the handle table,
// so descriptor 0 is an ordinary socket and a closed handle fails cleanly.
// Failures set the calling thread's last socket error, a socket error code of
// SystemError.h (10035, 10038 ...) or a name look-up code (11001 ...).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/HandleTable.h"

namespace platform {

// Name look-up codes.
inline constexpr uint32_t kWsaHostNotFound = 11001;
inline constexpr uint32_t kWsaTryAgain = 11002;
inline constexpr uint32_t kWsaNoRecovery = 11003;
inline constexpr uint32_t kWsaNoData = 11004;

uint32_t getLastSocketError();
void setLastSocketError(uint32_t error);

// A new stream (TCP) or datagram (UDP) socket; null on failure.
NativeHandle createSocket(bool stream);
// The descriptor behind a socket handle; -1 when the handle names none.
int socketDescriptor(NativeHandle socket);

// Transfers answer the count, or -1 with the last socket error set. Sends never
// raise a signal when the peer has gone.
int64_t sendSocket(NativeHandle socket, const void* data, int32_t length);
int64_t receiveSocket(NativeHandle socket, void* buffer, int32_t capacity);

// Addresses and ports in host byte order.
bool connectSocket(NativeHandle socket, uint32_t address, uint16_t port);
// Connects, giving up after `milliseconds` (10060, timed out); the socket's
// blocking mode is the same afterwards.
bool connectSocketWithin(NativeHandle socket, uint32_t address, uint16_t port, uint32_t milliseconds);
// Waits at most `milliseconds` until a receive would not block (data, or the
// peer's end): true then; false on time-out (10060) or failure.
bool waitSocketReadable(NativeHandle socket, uint32_t milliseconds);
bool bindSocket(NativeHandle socket, uint32_t address, uint16_t port);
bool listenSocket(NativeHandle socket, int backlog);
// The local address of a bound socket.
bool getSocketName(NativeHandle socket, uint32_t& address, uint16_t& port);
// An accepted connection, or null; a peer of another family is closed and
// answers null with `foreignFamily` set.
NativeHandle acceptSocket(NativeHandle socket, bool& foreignFamily);
// The size of the next datagram without taking it; -1 on failure.
int64_t peekDatagramSize(NativeHandle socket);
// Bytes that can be read without blocking; false on failure.
bool getAvailableBytes(NativeHandle socket, uint32_t& count);

enum class SocketOption {
    AcceptConnections,
    Broadcast,
    DontLinger,  // the negation of the linger record's on/off
    KeepAlive,
    ReuseAddress,
    ReceiveBuffer,
    SendBuffer,
    Type,            // 1 stream, 2 datagram
    MaxMessageSize,  // no such limit here: always fails
    NoDelay,
    ReceiveTimeout,  // milliseconds
    SendTimeout,     // milliseconds
};
bool getSocketOption(NativeHandle socket, SocketOption option, int32_t& value);
bool setSocketOption(NativeHandle socket, SocketOption option, int32_t value);
bool getSocketLinger(NativeHandle socket, uint16_t& onOff, uint16_t& seconds);
bool setSocketLinger(NativeHandle socket, uint16_t onOff, uint16_t seconds);

// The machine's host name; false when it cannot be read.
bool getHostName(std::string& name);

struct ResolvedName {
    std::string canonicalName;        // of the first entry, when asked for
    std::vector<uint32_t> addresses;  // IPv4, host byte order, in the resolver's order
};
// Looks the name up for IPv4 addresses (and the canonical name); 0, or a name
// look-up code (11002 when the resolver asks to try again), also set as the
// last socket error.
uint32_t resolveName(const std::string& name, bool canonicalName, ResolvedName& result);
// The host-entry look-up: the official name and every address; false when none.
bool lookUpHostEntry(const std::string& name, ResolvedName& result);
// The host name of an address by reverse look-up; false when there is none.
bool lookUpAddressName(uint32_t address, std::string& name);
// The port of a service name (any protocol), host byte order; 0 when unknown.
uint16_t lookUpServicePort(const std::string& service);

}  // namespace platform
