/*
 * Runs the SMTP client against a small scripted server on the loopback interface and compares what
 * the client sent, byte for byte, with what it should have sent. FakeSmtpServer gets each command
 * line, records it, and answers with pieces from a function the test supplies, so a test can
 * split, refuse, withhold or cut off a reply. A typical test starts the server, fills in the
 * mail's fields, connects, sends, disconnects and then reads the transcript. The transcript is
 * shared with the server's session and guarded by a mutex. Time-outs, refused greetings, failed
 * connections and line breaks inside addresses and headers have tests of their own.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Base64.h"
#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/HostNames.h"
#include "base/net/Smtp.h"
#include "base/tests/LoopbackServer.h"
#include "platform/os/Clock.h"
#include "testsupport/TestEnvironment.h"

namespace {

using qortest::LoopbackServer;

// A scripted SMTP server: answers each command line with the pieces `reply`
// gives (each piece its own TCP segment), takes the message after DATA up to
// the terminating dot, and records every byte the client sent.
class FakeSmtpServer {
public:
    using Reply = std::function<std::vector<std::string>(const std::string& line)>;
    // A reply piece that makes the server close the connection instead.
    static constexpr const char* kHangUp = "<hang up>";

    // The defaults describe a polite server: a 220 greeting and a positive answer to each command.
    // With `silent` set, neither the greeting nor the reply function is used.
    explicit FakeSmtpServer(Reply reply = standardReply,
                            std::vector<std::string> greeting = {"220 fake ESMTP\r\n"}, bool silent = false)
        : reply_(std::move(reply)),
          greeting_(std::move(greeting)),
          silent_(silent),
          server_([this](int fd) { session(fd); }) {}

    // Looks only at the first four characters, so MAIL and RCPT both fall through to "250 ok".
    // Tests that change one answer call this for the remaining commands.
    static std::vector<std::string> standardReply(const std::string& line) {
        const std::string verb = line.substr(0, 4);
        if (verb == "EHLO") {
            return {"250-fake greets you\r\n250-SIZE 10000000\r\n250 HELP\r\n"};
        }
        if (verb == "DATA") {
            return {"354 end with <CRLF>.<CRLF>\r\n"};
        }
        if (verb == "QUIT") {
            return {"221 bye\r\n"};
        }
        return {"250 ok\r\n"};
    }

    uint16_t port() const { return server_.port(); }
    std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
    // Returns a copy made under the lock, because the session may still be adding to the text
    // while a test reads it.
    std::string transcript() {
        std::lock_guard<std::mutex> lock(mutex_);
        return transcript_;
    }

private:
    void record(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        transcript_ += text;
    }
    // The next line from the client (with its CR LF), empty when it stops sending.
    std::string nextLine(int fd, std::string& pending, const std::string& end = "\r\n") {
        // One read can bring more than was asked for, so the bytes after the terminator stay in
        // `pending` and are searched before the socket is read again. If "DATA\r\nDATE: x" has
        // arrived, the first call returns "DATA\r\n" and leaves "DATE: x" for the message.
        size_t at = pending.find(end);
        if (at == std::string::npos) {
            pending += LoopbackServer::readUntil(fd, end, 5000);
            at = pending.find(end);
        }
        // No terminator came before the peer stopped or the wait ran out. The partial text is
        // handed over once and `pending` is emptied, so a following call with nothing new returns
        // an empty string, which ends the session.
        if (at == std::string::npos) {
            std::string rest = std::move(pending);
            pending.clear();
            return rest;
        }
        std::string line = pending.substr(0, at + end.size());
        pending.erase(0, at + end.size());
        return line;
    }
    // Serves one connection from greeting to QUIT. The loop ends on QUIT, on a hang-up piece or
    // when the client sends nothing more.
    void session(int fd) {
        if (silent_) {
            // Holds the connection open without a word until the client gives up.
            LoopbackServer::readUntil(fd, "never", 5000);
            return;
        }
        for (const std::string& piece : greeting_) {
            LoopbackServer::sendPiece(fd, piece);
        }
        std::string pending;
        for (;;) {
            const std::string line = nextLine(fd, pending);
            if (line.empty()) {
                return;
            }
            // Recorded before the answer goes out, so a client that has seen the reply to a
            // command can rely on that command being in the transcript.
            record(line);
            const std::vector<std::string> reply = reply_(line);
            for (const std::string& piece : reply) {
                // Pieces listed before this one have already been sent, so a script can answer
                // properly first and then drop the connection.
                if (piece == kHangUp) {
                    return;
                }
                LoopbackServer::sendPiece(fd, piece);
            }
            // The message is taken only if the script's own answer began with 354. When DATA is
            // refused, the client goes on with commands, and reading up to a dot would swallow its
            // QUIT.
            if (line == "DATA\r\n" && !reply.empty() && reply.front().rfind("354", 0) == 0) {
                // The terminator is five bytes, a dot alone between two line ends. It is recorded
                // with the message, so tests can see exactly where the client ended it.
                const std::string message = nextLine(fd, pending, "\r\n.\r\n");
                record(message);
                LoopbackServer::sendPiece(fd, "250 queued\r\n");
            }
            if (line == "QUIT\r\n") {
                return;
            }
        }
    }

    Reply reply_;
    std::vector<std::string> greeting_;
    bool silent_;
    std::mutex mutex_;
    std::string transcript_;
    // Declared last on purpose of order: members are built in declaration order and destroyed in
    // reverse, so the reply function, the mutex and the transcript exist before a session can
    // start and outlive the server object.
    LoopbackServer server_;
};

// 3 March 2026 07:05:09 UTC.
int64_t fixedClock() {
    // The time of day is 7 * 60 + 5 = 425 minutes, or 25509 seconds with the 9 added. It is scaled
    // to microseconds to match the date value, and the final factor of 10 turns the sum into units
    // of 100 nanoseconds.
    return (DateTime::fromDate(3, 3, 2026).getValue() + ((7 * 60 + 5) * 60 + 9) * 1000000LL) * 10;
}

// Replaces the system clock for the length of a scope. A failed ASSERT returns from the test
// early, and the destructor still removes the fixed time then, so later tests don't inherit it.
class ScopedFixedClock {
public:
    ScopedFixedClock() { platform::setSystemTimeSource(fixedClock); }
    ~ScopedFixedClock() { platform::setSystemTimeSource(nullptr); }
};

// Held as a std::string so that the literals around it in the expected texts can be joined with +.
const std::string kBoundary = Smtp::BOUNDARY;

// Pins the whole conversation, so any change in header order, spacing or line ends shows up here.
// The fixed clock is needed because the DATE line is part of the comparison.
TEST(Smtp, GoldenTranscriptWithCcBccAndAttachments) {
    ScopedFixedClock clock;
    qortest::TempFolder folder;
    const std::filesystem::path attachment = folder / "data.bin";
    {
        // The inner scope closes the file, which flushes its 100 bytes before the mail reads it.
        std::ofstream out(attachment, std::ios::binary);
        for (int i = 0; i < 100; ++i) {
            out.put(static_cast<char>(i));
        }
    }
    const std::filesystem::path large = folder / "large.bin";
    { std::ofstream(large, std::ios::binary); }
    // Gives the file its size without writing any data. At exactly the limit the attachment
    // already counts as too large: the expected text has its part headers but no content.
    std::filesystem::resize_file(large, Smtp::kAttachmentSizeLimit);

    FakeSmtpServer server;
    {
        // The mail lives in its own scope because the transcript is compared with a QUIT at the
        // end, and no explicit disconnect is made here.
        Smtp mail;
        mail.sender = "robot@shop.example";
        mail.from = "Robot <robot@shop.example>";
        mail.to = {{"first@shop.example", ""}, {"ann@shop.example", "Ann"}};
        mail.cc = {{"carl@shop.example", "Carl"}};
        // This recipient appears in the expected text as a RCPT TO command but in no header, which
        // is what keeps a blind copy blind.
        mail.bcc = {{"boss@shop.example", "Boss"}};
        mail.subject = "Job done";
        mail.mailer = "qor";
        mail.replyTo = "desk@shop.example";
        // Two lines begin with a dot. Each gets one more on the way out: "." becomes ".." and
        // "..and more" becomes "...and more". Without that, the lone dot would end the message
        // after "Hello".
        mail.body = "Hello\n.\nAll done.\n..and more";
        // The missing file leaves no trace in the expected text, not even part headers, and
        // doesn't make the send fail.
        mail.attachments = {fromUTF8(attachment.string()), fromUTF8((folder / "missing.bin").string()),
                            fromUTF8(large.string())};
        ASSERT_TRUE(mail.connect("127.0.0.1", server.port()));
        EXPECT_TRUE(mail.isConnected());
        // A second connect on a connected client answers false and sends nothing.
        EXPECT_FALSE(mail.connect("127.0.0.1", server.port()));
        ASSERT_TRUE(mail.send());
        // The destructor says goodbye.
    }
    std::string bytes(100, '\0');
    for (int i = 0; i < 100; ++i) {
        bytes[i] = static_cast<char>(i);
    }
    const std::string encoded = encodeBase64(bytes.data(), bytes.size());
    // 100 bytes are 33 groups of three and one byte over, so 34 groups of four characters, 136 in
    // all. The expected text breaks them into a line of 76 and a line of 60.
    ASSERT_EQ(encoded.size(), 136u);
    // Recipients are announced in the order to, cc, bcc. An address without a name is written in
    // angle brackets alone, and one with a name has the name directly in front of the bracket.
    const std::string expected =
        "EHLO Generic SMTP\r\n"
        "MAIL FROM:<robot@shop.example>\r\n"
        "RCPT TO:<first@shop.example>\r\n"
        "RCPT TO:<ann@shop.example>\r\n"
        "RCPT TO:<carl@shop.example>\r\n"
        "RCPT TO:<boss@shop.example>\r\n"
        "DATA\r\n"
        "DATE:  3 Mar 2026 07:05:09 UT\r\n"
        "From: Robot <robot@shop.example>\r\n"
        "To: <first@shop.example>,Ann<ann@shop.example>\r\n"
        "Cc: Carl<carl@shop.example>\r\n"
        "Subject: Job done\r\n"
        "X-Mailer: qor\r\n"
        "Reply-To: desk@shop.example\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-type: multipart/mixed;\r\n"
        " boundary=\"" +
        kBoundary +
        "\"\r\n"
        "\r\n"
        "--" +
        kBoundary +
        "\r\n"
        "Content-Type: text/plain; charset=US-ASCII\r\n"
        "\r\n"
        "Hello\r\n..\r\nAll done.\r\n...and more\r\n"
        "--" +
        kBoundary +
        "\r\n"
        "Content-Type: application/octet-stream\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n"
        " filename=\"data.bin\"\r\n"
        "\r\n" +
        encoded.substr(0, 76) + "\r\n" + encoded.substr(76) +
        "\r\n"
        "--" +
        kBoundary +
        "\r\n"
        "Content-Type: application/octet-stream\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n"
        " filename=\"large.bin\"\r\n"
        "\r\n"
        "--" +
        kBoundary +
        "--\r\n"
        ".\r\n"
        "QUIT\r\n";
    EXPECT_EQ(server.transcript(), expected);
}

TEST(Smtp, RepliesAreReadWholeHoweverTheyArrive) {
    // Each piece is its own TCP segment: a code split after two digits, a
    // multi-line reply whose last line comes later.
    FakeSmtpServer server(
        [](const std::string& line) -> std::vector<std::string> {
            // The first piece ends inside the second line of the reply. The client must wait for
            // "250 " with a space, since a hyphen after the code means that more lines follow.
            if (line.rfind("EHLO", 0) == 0) {
                return {"250-fake\r\n250-", "PIPELINING\r\n", "250 HELP\r\n"};
            }
            if (line.rfind("MAIL", 0) == 0) {
                return {"25", "0 ok\r\n"};
            }
            return FakeSmtpServer::standardReply(line);
        },
        {"22", "0 fake\r\n"});
    Smtp mail;
    mail.heloName = "cam.shop.example";
    mail.sender = "robot@shop.example";
    mail.to = {{"first@shop.example", ""}};
    mail.body = ".";
    // The port in the host text is the one that counts here; the separate port argument is 0.
    ASSERT_TRUE(mail.connect(server.host(), 0));
    ASSERT_TRUE(mail.send());
    EXPECT_TRUE(mail.disconnect());
    // The first call ended the connection, so the second has nothing to close and answers false.
    EXPECT_FALSE(mail.disconnect());
    const std::string transcript = server.transcript();
    EXPECT_EQ(transcript.rfind("EHLO cam.shop.example\r\n", 0), 0u);
    // A body of one dot does not end the message early.
    EXPECT_NE(transcript.find("\r\n\r\n..\r\n--" + kBoundary + "--\r\n.\r\n"), std::string::npos);
}

TEST(Smtp, RefusedCommandsEndTheSend) {
    struct Case {
        const char* name;
        FakeSmtpServer::Reply reply;
        const char* lastCommand;
    };
    // Builds a script that changes the answer to commands starting with `prefix` and leaves the
    // others standard. Both values are captured by copy, because the returned function is used
    // after this call has ended.
    auto refuse = [](const char* prefix, std::vector<std::string> answer) {
        return [prefix, answer](const std::string& line) {
            return line.rfind(prefix, 0) == 0 ? answer : FakeSmtpServer::standardReply(line);
        };
    };
    // The refused recipient is the second of two, so one refusal is enough to stop the send even
    // after another was accepted. In the continuation case the last line decides: 250 on the first
    // line doesn't outweigh 550 on the final one. For DATA, a 250 counts as a refusal, since only
    // the go-ahead for the message will do.
    const Case cases[] = {
        {"refused recipient", refuse("RCPT TO:<ann@", {"550 no such user\r\n"}),
         "RCPT TO:<ann@shop.example>\r\n"},
        {"continuation then refusal", refuse("MAIL", {"250-ok\r\n550 not you\r\n"}),
         "MAIL FROM:<robot@shop.example>\r\n"},
        {"data refused", refuse("DATA", {"250 ok\r\n"}), "DATA\r\n"},
        {"no code", refuse("MAIL", {"ok\r\n"}), "MAIL FROM:<robot@shop.example>\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSmtpServer server(c.reply);
        Smtp mail;
        mail.sender = "robot@shop.example";
        mail.to = {{"first@shop.example", ""}, {"ann@shop.example", "Ann"}};
        ASSERT_TRUE(mail.connect(server.host(), 0));
        EXPECT_FALSE(mail.send());
        // A refusal ends the send but not the connection, so the client can still say QUIT.
        EXPECT_TRUE(mail.disconnect());
        const std::string transcript = server.transcript();
        // Requiring QUIT directly after the refused command shows that nothing was sent in
        // between, neither a further recipient nor any of the message.
        const std::string tail = std::string(c.lastCommand) + "QUIT\r\n";
        ASSERT_GE(transcript.size(), tail.size());
        EXPECT_EQ(transcript.substr(transcript.size() - tail.size()), tail);
    }
}

TEST(Smtp, ASilentServerEndsAtTheReplyTimeOut) {
    // The server accepts the connection but sends no greeting, so the wait for the first reply is
    // what runs out, inside connect().
    FakeSmtpServer server(FakeSmtpServer::standardReply, {}, true);
    Smtp mail;
    mail.setReplyTimeout(200000);
    try {
        mail.connect(server.host(), 0);
        FAIL() << "connect returned";
    } catch (const IOTimedOutException& timedOut) {
        EXPECT_EQ(timedOut.getSystemError(), 10060u);
    }
    // The exception leaves the client without a connection, not half connected.
    EXPECT_FALSE(mail.isConnected());
}

// A server that answers every reply in time but never finishes the exchange
// holds the client no longer than the exchange's time.
TEST(Smtp, TheExchangeEndsAtItsTimeOutWhateverEachReplyTakes) {
    FakeSmtpServer server([](const std::string& line) -> std::vector<std::string> {
        if (line.rfind("MAIL", 0) == 0) {
            return {};  // keeps the client waiting for the reply
        }
        return FakeSmtpServer::standardReply(line);
    });
    Smtp mail;
    // The reply time-out is far longer than the exchange time-out of 300000, so if the wait ends
    // soon, it can only be the exchange limit that ended it.
    mail.setReplyTimeout(3600000000);
    mail.setExchangeTimeout(300000);
    mail.sender = "robot@shop.example";
    mail.to = {{"first@shop.example", ""}};
    ASSERT_TRUE(mail.connect(server.host(), 0));
    try {
        mail.send();
        FAIL() << "send returned";
    } catch (const IOTimedOutException& timedOut) {
        EXPECT_EQ(timedOut.getSystemError(), 10060u);
    }
    // Unlike a time-out while connecting, one during the send leaves the connection in place for
    // the caller to end.
    EXPECT_TRUE(mail.disconnect());
}

// A greeting other than 220 is a server that does not offer its service: the
// connection is refused before the client says anything.
TEST(Smtp, AGreetingOtherThan220RefusesTheConnection) {
    // The last greeting has no code at all and must be refused just like the two with an error
    // code.
    for (const char* greeting : {"554 no service here\r\n", "421 too busy\r\n", "hello\r\n"}) {
        SCOPED_TRACE(greeting);
        FakeSmtpServer server(FakeSmtpServer::standardReply, {greeting});
        Smtp mail;
        mail.setReplyTimeout(2000000);
        EXPECT_FALSE(mail.connect(server.host(), 0));
        EXPECT_FALSE(mail.isConnected());
        EXPECT_FALSE(mail.disconnect());
        // The empty transcript shows that the client sent neither EHLO nor QUIT to a server that
        // turned it away.
        EXPECT_EQ(server.transcript(), "");
    }
}

TEST(Smtp, AnUnansweredConnectionEndsAtTheConnectTimeOut) {
    // A listener that never accepts and whose queue is full drops further attempts.
    LoopbackServer probe([](int) {});
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // The socket was bound with port 0, which lets the system pick a free one. Reading the name
    // back gives the port to connect to.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a connect that finds the queue full would otherwise hold up the
        // test itself.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    Smtp mail;
    mail.setConnectTimeout(300000);
    // Needed for the case where the system does take the connection: nobody will ever send a
    // greeting, and this limit ends that wait.
    mail.setReplyTimeout(300000);
    bool connected = true;
    try {
        connected = mail.connect("127.0.0.1:" + std::to_string(ntohs(address.sin_port)), 0);
    } catch (const IOTimedOutException&) {
        // The system took the connection after all; the greeting then timed out.
        connected = false;
    }
    EXPECT_FALSE(connected);
    // Closed only now, because the fillers must hold their places in the queue while the mail is
    // trying to connect.
    for (int filler : fillers) {
        ::close(filler);
    }
    ::close(listener);
}

TEST(Smtp, InjectionAttemptsAreRefused) {
    // Each pair has one bad address, in the sender or in the recipient. A line feed or a carriage
    // return alone is enough to refuse it, and so is a stray angle bracket, because the address is
    // placed between brackets in the command.
    const std::vector<std::pair<std::string, std::string>> unsafe = {
        {"robot@shop.example>\r\nRCPT TO:<relay@evil.example", "first@shop.example"},
        {"robot@shop.example\nDATA", "first@shop.example"},
        {"robot@shop.example", "first@shop.example>\r\nRCPT TO:<relay@evil.example"},
        {"robot@shop.example", "first@shop.example\r"},
        {"robot@shop.example", "<first@shop.example"},
    };
    for (const auto& [sender, recipient] : unsafe) {
        SCOPED_TRACE(sender + " / " + recipient);
        FakeSmtpServer server;
        Smtp mail;
        mail.sender = sender;
        mail.to = {{recipient, ""}};
        ASSERT_TRUE(mail.connect(server.host(), 0));
        EXPECT_FALSE(mail.send());
        EXPECT_TRUE(mail.disconnect());
        // No MAIL FROM appears even when only the recipient is bad, so the addresses are checked
        // before the first command of the send goes out.
        EXPECT_EQ(server.transcript(), "EHLO Generic SMTP\r\nQUIT\r\n");
    }

    // Header values stay on their line; bare line ends in the body become CR LF
    // before dots are doubled, so no line of the body can end the message.
    ScopedFixedClock clock;
    FakeSmtpServer server;
    Smtp mail;
    mail.heloName = "cam\r\nMAIL FROM:<x@evil.example>";
    mail.sender = "robot@shop.example";
    mail.to = {{"first@shop.example", "Ann\r\nBcc: spy@evil.example"}};
    mail.subject = "Done\r\nBcc: spy@evil.example";
    mail.from = "Robot\n<robot@shop.example>";
    // Mixes all three kinds of line end. The lines are "a", ".", "b", "." and "c", and both dots
    // are doubled only because a bare CR or LF counts as a line end too.
    mail.body = "a\r.\rb\n.\r\nc\r\n";
    ASSERT_TRUE(mail.connect(server.host(), 0));
    ASSERT_TRUE(mail.send());
    EXPECT_TRUE(mail.disconnect());
    const std::string transcript = server.transcript();
    EXPECT_EQ(
        transcript.rfind("EHLO cam MAIL FROM:<x@evil.example>\r\nMAIL FROM:<robot@shop.example>\r\n", 0), 0u);
    EXPECT_NE(transcript.find("\r\nTo: Ann Bcc: spy@evil.example<first@shop.example>\r\n"),
              std::string::npos);
    EXPECT_NE(transcript.find("\r\nSubject: Done Bcc: spy@evil.example\r\n"), std::string::npos);
    EXPECT_NE(transcript.find("\r\nFrom: Robot <robot@shop.example>\r\n"), std::string::npos);
    // The text "Bcc:" is still in the message, but never at the start of a line, so it isn't a
    // header.
    EXPECT_EQ(transcript.find("\r\nBcc:"), std::string::npos);
    // The body already ended with a line break and gets another before the boundary, which is why
    // an empty line follows "c".
    EXPECT_NE(transcript.find("\r\n\r\na\r\n..\r\nb\r\n..\r\nc\r\n\r\n--" + kBoundary + "--\r\n.\r\n"),
              std::string::npos);
}

TEST(Smtp, ConnectionFailuresAnswerFalse) {
    Smtp notConnected;
    EXPECT_FALSE(notConnected.disconnect());

    uint16_t closedPort = 0;
    {
        // The port was in use a moment ago and loses its listener at the end of this scope, so
        // connecting to it should be refused.
        LoopbackServer gone([](int) {});
        closedPort = gone.port();
    }
    // A refused port, a name that can't be resolved, and port texts that are zero, above 65535 or
    // not a number. For each of them connect() answers false and throws nothing.
    for (const std::string& host :
         {"127.0.0.1:" + std::to_string(closedPort), std::string("name.invalid"), std::string("127.0.0.1:0"),
          std::string("127.0.0.1:65536"), std::string("127.0.0.1:x")}) {
        SCOPED_TRACE(host);
        Smtp mail;
        mail.setConnectTimeout(2000000);
        EXPECT_FALSE(mail.connect(host, 2525));
        EXPECT_FALSE(mail.isConnected());
    }
    // Port 0 stands for the "smtp" service.
    EXPECT_EQ(getServicePort("smtp"), 25);
}

TEST(Smtp, AServerThatHasGoneStillDisconnects) {
    FakeSmtpServer server([](const std::string& line) -> std::vector<std::string> {
        std::vector<std::string> reply = FakeSmtpServer::standardReply(line);
        if (line.rfind("EHLO", 0) == 0) {
            // The hang-up comes after the complete EHLO reply, so connect() succeeds and the
            // connection is lost only afterwards.
            reply.push_back(FakeSmtpServer::kHangUp);
        }
        return reply;
    });
    Smtp mail;
    mail.setReplyTimeout(2000000);
    ASSERT_TRUE(mail.connect(server.host(), 0));
    // Gives the server's close time to arrive, so that the disconnect meets a connection that has
    // already ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(mail.disconnect());
    EXPECT_FALSE(mail.isConnected());
}

}  // namespace
