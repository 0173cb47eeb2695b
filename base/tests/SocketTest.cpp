/*
 * Tests the socket class, the address parser and the host name look-ups over real loopback
 * connections. Most connection tests follow one path: a Listener takes a free port, a client
 * connects to it, accept() returns the server's end, and data or a close passes between the two.
 * Accepted sockets are owned by the caller, so the tests hold them in a unique_ptr or delete them.
 * The tests also separate the ways a call can fail: some throw, while others answer false, null or
 * 0 and leave the reason in the last socket error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/Exception.h"
#include "base/HostNames.h"
#include "base/net/Socket.h"
#include "platform/os/Sockets.h"
#include "platform/os/SystemError.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A listening socket on 127.0.0.1 and a free port.
struct Listener {
    Socket socket;
    uint16_t port = 0;
    // The port is read back after binding to port 0 and is known before the socket starts to
    // listen. The checks use EXPECT because ASSERT returns from the function, which a constructor
    // doesn't allow.
    Listener() {
        EXPECT_TRUE(socket.create(true));
        EXPECT_TRUE(platform::bindSocket(socket.getHandle().get(), kLoopback, 0));
        uint32_t address = 0;
        EXPECT_TRUE(platform::getSocketName(socket.getHandle().get(), address, port));
        EXPECT_TRUE(socket.listen(4));
    }
};

TEST(SocketAddressTest, ParsesTheDottedFormWithAndWithoutAPort) {
    Validified<SocketAddress> plain = parseSocketAddress("192.168.1.10", 25);
    ASSERT_TRUE(plain.isValid());
    // 192, 168, 1 and 10 are C0, A8, 01 and 0A in hexadecimal, and the port is the default passed
    // in because the text names none.
    EXPECT_EQ(plain->address, 0xC0A8010Au);
    EXPECT_EQ(plain->port, 25);
    Validified<SocketAddress> withPort = parseSocketAddress("192.168.1.10:8080", 25);
    ASSERT_TRUE(withPort.isValid());
    EXPECT_EQ(withPort->port, 8080);
    EXPECT_EQ(withPort->address >> 24, 192u);
    EXPECT_TRUE(parseSocketAddress("1.2.3.4:80x", 25).isValid());  // after the port nothing is looked at

    // Text of the right shape with a number out of range gives an invalid result, even when the
    // number would overflow an integer. Text of the wrong shape, below, throws instead, so callers
    // have to handle both.
    EXPECT_FALSE(parseSocketAddress("300.1.1.1", 25).isValid());
    EXPECT_FALSE(parseSocketAddress("192.168.1.10:70000", 25).isValid());
    EXPECT_FALSE(parseSocketAddress("1.2.3.99999999999999999999", 25).isValid());
    for (const char* text : {"192.168.1", "192.168.1.10;25", "", "a.b.c.d", "1.2.3.4:", "1..2.3"}) {
        EXPECT_THROW(parseSocketAddress(text, 25), ParseException) << text;
    }
}

TEST(SocketTest, ByteOrderSwaps) {
    EXPECT_EQ(swapByteOrder16(0x1234), 0x3412);
    EXPECT_EQ(swapByteOrder32(0x12345678u), 0x78563412u);
    EXPECT_EQ(swapByteOrder64(0x0102030405060708ull), 0x0807060504030201ull);
}

TEST(SocketTest, CreateOnceCloseAndCreateAgain) {
    Socket socket;
    EXPECT_FALSE(socket.isOpen());
    EXPECT_EQ(socket.getNativeSocket(), kInvalidSocket);
    ASSERT_TRUE(socket.create(true));
    NativeSocket first = socket.getNativeSocket();
    // A second create() on an open socket is refused. It changes neither the descriptor nor the
    // kind, so the socket is still a stream although a datagram socket was asked for.
    EXPECT_FALSE(socket.create(false));
    EXPECT_EQ(socket.getNativeSocket(), first);
    EXPECT_TRUE(socket.isStream());

    // Copies share one handle, so closing through the original closes the copy as well.
    Socket copy = socket;
    socket.close();
    EXPECT_FALSE(socket.isOpen());
    EXPECT_FALSE(copy.isOpen());  // the copy keeps a closed handle
    EXPECT_TRUE(socket.create(false));
    EXPECT_FALSE(socket.isStream());
}

TEST(SocketTest, DescriptorZeroIsAnOrdinarySocket) {
    // Keeps the real standard input so it can be put back. Once 0 is closed, the next descriptor
    // the system hands out is 0, being the lowest free one, and code that takes 0 for "no socket"
    // would fail here.
    int saved = ::dup(0);
    ASSERT_GE(saved, 0);
    ::close(0);  // as when standard input is closed
    {
        // The sockets live in an inner scope so that they have released descriptor 0 before
        // standard input returns to it.
        Listener listener;
        Socket client;
        ASSERT_TRUE(client.create(true));
        EXPECT_TRUE(client.isOpen());
        EXPECT_TRUE(listener.socket.getNativeSocket() == 0 || client.getNativeSocket() == 0);
        ASSERT_TRUE(client.connect(SocketAddress{kLoopback, listener.port}));
        std::unique_ptr<Socket> server(listener.socket.accept());
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(client.send("ok", 2), 2);
    }
    ASSERT_EQ(::dup2(saved, 0), 0);
    ::close(saved);
}

TEST(SocketTest, OperationsOnASocketNeverCreated) {
    Socket socket;
    char byte = 'x';
    // Sending is the call that throws on a socket never created. The queries and the other
    // operations below answer null, false or 0.
    try {
        socket.send(&byte, 1);
        FAIL();
    } catch (const IOException& e) {
        EXPECT_EQ(e.getSystemError(), platform::kWsaEnotsock);
    }
    EXPECT_EQ(socket.accept(), nullptr);
    EXPECT_FALSE(socket.listen(1));
    EXPECT_FALSE(socket.isKeepAlive());
    EXPECT_EQ(socket.getReceiveBufferSize(), 0u);
    EXPECT_FALSE(socket.deselectEvents());
}

TEST(SocketTest, LoopbackConnectionSendsAndReceives) {
    Listener listener;
    Socket client;
    ASSERT_TRUE(client.create(true));
    ASSERT_TRUE(client.connect(SocketAddress{kLoopback, listener.port}));
    std::unique_ptr<Socket> server(listener.socket.accept());
    ASSERT_NE(server, nullptr);

    const char message[] = "HELO there\r\n";
    // One less than the array size, which leaves out the terminating zero: 12 bytes.
    EXPECT_EQ(client.send(message, sizeof message - 1), static_cast<int64_t>(sizeof message - 1));
    char buffer[64] = {};
    int64_t total = 0;
    // A stream may deliver the message in several parts, so the loop adds up the counts and
    // continues behind what it has. The buffer starts as zeros, which ends the text for the
    // comparison as a string.
    while (total < static_cast<int64_t>(sizeof message - 1)) {
        int64_t count = server->receive(buffer + total, sizeof buffer - static_cast<size_t>(total));
        ASSERT_GT(count, 0);
        total += count;
    }
    EXPECT_STREQ(buffer, message);
    EXPECT_EQ(client.getHandle().getImpl()->bytesWritten, sizeof message - 1);
    EXPECT_EQ(server->getHandle().getImpl()->bytesRead, sizeof message - 1);

    // The peer closes: a receive answers 0 without counting or throwing.
    client.close();
    EXPECT_EQ(server->receive(buffer, sizeof buffer), 0);
    EXPECT_EQ(server->getHandle().getImpl()->bytesRead, sizeof message - 1);
}

TEST(SocketTest, SendAfterThePeerClosedThrowsInsteadOfKillingTheProcess) {
    Listener listener;
    Socket client;
    ASSERT_TRUE(client.create(true));
    ASSERT_TRUE(client.connect(SocketAddress{kLoopback, listener.port}));
    delete listener.socket.accept();  // the last copy closes the accepted socket
    char block[4096] = {};
    bool thrown = false;
    // The first sends can succeed, because the data is only queued locally and the peer's reset
    // takes time to come back. The loop therefore repeats until one throws, with a limit so that
    // it can't run for ever.
    for (int i = 0; i < 1000 && !thrown; ++i) {
        try {
            client.send(block, sizeof block);
        } catch (const IOException& e) {
            thrown = true;
            uint32_t code = e.getSystemError();
            // Which error appears depends on timing: a send may meet the reset itself or a
            // connection already shut down. Either is accepted.
            bool shutDown = dynamic_cast<const EndOfStreamException*>(&e) != nullptr;
            EXPECT_TRUE(shutDown || code == platform::kWsaEconnreset) << code;
        }
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(client.isOpen());  // the caller decides when to close
}

TEST(SocketTest, OptionsReadBackWhatWasSet) {
    Socket socket;
    ASSERT_TRUE(socket.create(true));
    EXPECT_FALSE(socket.isLingering());
    // Setting a time also turns lingering on; no separate call is needed.
    socket.setLingerTime(10);
    EXPECT_TRUE(socket.isLingering());
    EXPECT_EQ(socket.getLingerTime(), 10);
    socket.setLingering(false);
    EXPECT_FALSE(socket.isLingering());
    socket.setKeepAlive(true);
    EXPECT_TRUE(socket.isKeepAlive());
    socket.setReuseAddress(true);
    EXPECT_TRUE(socket.isReuseAddress());
    socket.setNoDelay(true);
    EXPECT_TRUE(socket.isNoDelay());
    socket.setReceiveBufferSize(65536);
    // At least, not exactly: the system may grant more than was asked, and Linux doubles the
    // value.
    EXPECT_GE(socket.getReceiveBufferSize(), 65536u);
    EXPECT_FALSE(socket.isListening());
    EXPECT_FALSE(socket.isBroadcast());
    EXPECT_EQ(socket.getMaxMessageSize(), 0u);
    EXPECT_FALSE(socket.selectEvents());
    EXPECT_TRUE(socket.deselectEvents());
}

TEST(SocketTest, TimedConnectAndReadableWait) {
    Listener listener;
    Socket client;
    ASSERT_TRUE(client.create(true));
    ASSERT_TRUE(client.connect(SocketAddress{kLoopback, listener.port}, 2000));
    std::unique_ptr<Socket> server(listener.socket.accept());
    ASSERT_NE(server, nullptr);
    // Nothing sent: the wait ends at its time-out, as "timed out".
    EXPECT_FALSE(client.waitReadable(20));
    EXPECT_EQ(platform::getLastSocketError(), platform::kWsaEtimedout);
    // Waiting doesn't consume the byte. It is still there for the receive after the server has
    // closed, and only the receive after that sees the end.
    ASSERT_EQ(server->send("x", 1), 1);
    EXPECT_TRUE(client.waitReadable(2000));
    // A peer that has gone is readable too: the receive then sees the end.
    server->close();
    char byte = 0;
    ASSERT_EQ(client.receive(&byte, 1), 1);
    EXPECT_TRUE(client.waitReadable(2000));
    EXPECT_EQ(client.receive(&byte, 1), 0);
    // The socket stays blocking after a timed connect.
    client.close();
    ASSERT_TRUE(client.create(true));
    // Nobody accepts this second connection. It completes in the listener's queue and stays
    // silent, which is what the timed receive needs.
    ASSERT_TRUE(client.connect(SocketAddress{kLoopback, listener.port}, 2000));
    client.setReceiveTimeout(20);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.receive(&byte, 1), 0);
    // A socket left non-blocking by the timed connect would also answer 0, but at once. The
    // elapsed time tells the two apart, with 15 instead of 20 to allow for coarse timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

TEST(SocketTest, TimedConnectToAClosedPortIsRefused) {
    uint16_t port = 0;
    {
        // The listener closes at the end of this scope, and its port is then used as one that
        // refuses connections.
        Listener gone;  // a port that was free a moment ago and has no listener now
        port = gone.port;
    }
    Socket client;
    ASSERT_TRUE(client.create(true));
    EXPECT_FALSE(client.connect(SocketAddress{kLoopback, port}, 2000));
    EXPECT_EQ(platform::getLastSocketError(), platform::kWsaEconnrefused);
    // With no socket behind it, both timed calls answer false at once instead of throwing.
    Socket never;
    EXPECT_FALSE(never.connect(SocketAddress{kLoopback, port}, 2000));
    EXPECT_FALSE(never.waitReadable(0));
}

TEST(SocketTest, ReceiveTimeOutAnswersZeroAsWouldBlock) {
    Listener listener;
    Socket client;
    ASSERT_TRUE(client.create(true));
    ASSERT_TRUE(client.connect(SocketAddress{kLoopback, listener.port}));
    client.setReceiveTimeout(20);
    char byte = 0;
    // A receive time-out ends the call as "would block", which answers 0.
    EXPECT_EQ(client.receive(&byte, 1), 0);
}

TEST(SocketTest, DatagramSizeAndAvailableBytes) {
    Socket receiver;
    ASSERT_TRUE(receiver.create(false));
    ASSERT_TRUE(platform::bindSocket(receiver.getHandle().get(), kLoopback, 0));
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(platform::getSocketName(receiver.getHandle().get(), address, port));
    Socket sender;
    ASSERT_TRUE(sender.create(false));
    // Connecting a datagram socket only fixes its peer, so that send() needs no address. Nothing
    // has to be accepted on the other side.
    ASSERT_TRUE(sender.connect(SocketAddress{kLoopback, port}));
    EXPECT_EQ(sender.send("12345", 5), 5);
    // Asking for the size leaves the datagram in the queue, so the next call still counts its 5
    // bytes.
    EXPECT_EQ(receiver.getPendingDatagramSize(), 5);
    EXPECT_EQ(receiver.getAvailableBytes(), 5u);
}

TEST(HostNameTest, LocalNamesAndLookUps) {
    EXPECT_FALSE(getLocalHostName().empty());
    EXPECT_EQ(resolveHostAddress("localhost"), kLoopback);
    EXPECT_EQ(getHostAddressText("127.0.0.1"), "127.0.0.1");
    // Names ending in ".invalid" are reserved and never resolve. A failed look-up gives address 0
    // or an empty text, not an exception.
    EXPECT_EQ(resolveHostAddress("no-such-host.invalid"), 0u);
    EXPECT_EQ(getHostAddressText("no-such-host.invalid"), "");
    HostEntry entry = resolveHost("localhost");
    EXPECT_EQ(entry.address, kLoopback);
    EXPECT_FALSE(entry.name.empty());
    EXPECT_EQ(resolveHost("no-such-host.invalid").address, 0u);
    EXPECT_FALSE(getCanonicalHostName("localhost").empty());
    EXPECT_EQ(getServicePort("smtp"), 25);
    EXPECT_EQ(getServicePort("no-such-service"), 0);
    std::string local = getLocalAddressText();
    // A machine without a network may have no local address, so an empty text is accepted. If
    // there is one, it must be a real address and not the wildcard.
    if (!local.empty()) {
        EXPECT_NE(local, "0.0.0.0");
    }
    std::u16string domain = getDomainName();
    EXPECT_EQ(domain.find(u' '), std::u16string::npos);
}

}  // namespace
