/*
 * Checks the notice a finished run sends by e-mail, against small mail servers on the local
 * machine. The fixture saves the shared options, fills in a sender, a recipient and a minimum time
 * of zero, and puts the old options back afterwards. A test points the options at its server,
 * makes a scripted run and calls send, which returns the run's warnings. What went out is then
 * read from the server's transcript, message and connection count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/CodePage.h"
#include "base/HostNames.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/MailServer.h"
#include "qor/tests/ScriptedKernel.h"
#include "testsupport/TestEnvironment.h"

namespace {

using qortest::LoopbackServer;
using qortest::MailServer;
using Texts = std::vector<std::u16string>;

class CompletionEmailTest : public HostApplicationTest {
protected:
    void SetUp() override {
        HostApplicationTest::SetUp();
        // The copy must be taken before anything is changed, since TearDown writes it back to
        // options that other tests also use.
        saved = Options::options().get();
        Options::Values values = saved;
        values.sendEmailOnCompletion = true;
        // With a minimum of zero, even a run that has just started qualifies for a notice.
        values.emailMinimumCompletionTime = 0;
        values.senderOfEmail = u"cam@shop.example";
        values.recipientOfEmail = u"programmer@shop.example";
        Options::options().set(values);
    }
    void TearDown() override {
        Options::options().set(saved);
        HostApplicationTest::TearDown();
    }
    void setServer(const std::string& server) {
        Options::options().set(&Options::Values::smtpServer, fromUTF8(server));
    }

    std::unique_ptr<ScriptedRun> makeRun() {
        auto run = std::make_unique<ScriptedRun>(OperationSnapshot(operation()));
        run->clock.startTime = DateTime::now();
        // The time-out for a reply is in microseconds, so this is 0.3 seconds, which keeps the
        // test with a silent server short.
        run->clock.mailTimeout = 300000;
        return run;
    }
    // The run's warnings after sending; the answer is always true.
    Texts send(ScriptedRun& run) {
        // Sending answers true even when the mail fails: a problem shows only as a warning, never
        // as an error or a failed run, and this is checked for each send.
        EXPECT_TRUE(run.sendCompletionEmail());
        EXPECT_FALSE(run.hasFailed());
        EXPECT_TRUE(messageTexts(run, MESSAGE_ERROR).empty());
        return messageTexts(run, MESSAGE_WARNING);
    }

    Options::Values saved;
};

}  // namespace

TEST_F(CompletionEmailTest, NoticeGoesOutInOrderWithTheOperationAndTheHost) {
    MailServer server;
    setServer(server.address());
    qortest::TempFolder home;
    std::unique_ptr<ScriptedRun> run = makeRun();
    const std::string logPath = (home / "qor.log").string();
    ASSERT_TRUE(run->log.open(fromUTF8(logPath), false));
    EXPECT_EQ(send(*run), Texts{});
    // The log is closed before it is read back below, so that what was written is in the file.
    run->log.close();

    const std::vector<std::string> transcript = server.transcript();
    // The transcript holds the commands and the dot that ends the message. The text of the mail is
    // kept apart and read through message().
    ASSERT_EQ(transcript.size(), 6u);
    // Only the start is compared, because the name that follows the greeting depends on the
    // machine.
    EXPECT_TRUE(transcript[0].starts_with("EHLO "));
    EXPECT_EQ(transcript[1], "MAIL FROM:<cam@shop.example>");
    EXPECT_EQ(transcript[2], "RCPT TO:<programmer@shop.example>");
    EXPECT_EQ(transcript[3], "DATA");
    EXPECT_EQ(transcript[4], ".");
    EXPECT_EQ(transcript[5], "QUIT");
    const std::string message = server.message();
    EXPECT_NE(message.find("Subject: " + toUTF8(Product::getTitle()) + "\r\n"), std::string::npos);
    EXPECT_NE(message.find("To: <programmer@shop.example>\r\n"), std::string::npos);
    const std::string body = "Operation " + std::to_string(run->snapshot.index) + " has completed on host " +
                             getLocalHostName() + ".";
    EXPECT_NE(message.find(body), std::string::npos) << message;

    std::ifstream in(logPath);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Sending e-mail to programmer@shop.example through " + server.address() + "."),
              std::string::npos)
        << log;
}

TEST_F(CompletionEmailTest, ProblemsAreWarningsAndNeverStopTheRun) {
    // A port nothing listens on: bound once, then given up.
    std::string closedPort;
    {
        // The server lives only within this block. Once it is gone its port refuses connections,
        // which gives the first case a known failure.
        LoopbackServer gone([](int) {});
        closedPort = "127.0.0.1:" + std::to_string(gone.port());
    }
    // This server answers as usual up to the recipient, so the failure comes after the connection
    // was made and the warning names the recipient as well as the server.
    MailServer refusing([](const std::string& command) {
        return command.starts_with("RCPT") ? std::string("550 no such user\r\n")
                                           : MailServer::standard(command);
    });
    const std::u16string refusingServer = fromUTF8(refusing.address());
    struct Case {
        const char* name;
        std::string server;
        std::u16string sender;
        Texts warnings;
    };
    // The warning tells how far the sending got: no connection, no delivery, or settings that
    // cannot be used at all. A line break in the sender would end the MAIL FROM line and begin
    // another command, and a bracket would close the address early, so both are turned down before
    // connecting.
    const std::vector<Case> cases = {
        {"a refused connection", closedPort, u"cam@shop.example",
         Texts{u"Failed to connect to SMTP server " + fromUTF8(closedPort) + u"."}},
        {"a refused recipient", refusing.address(), u"cam@shop.example",
         Texts{u"Failed to deliver e-mail to programmer@shop.example through SMTP server " + refusingServer +
               u"."}},
        {"no server", "", u"cam@shop.example", Texts{u"Failed to deliver notification by e-mail."}},
        {"a sender with a line break", refusing.address(), u"cam@shop.example\r\nRCPT TO:<x@y>",
         Texts{u"Failed to deliver notification by e-mail."}},
        {"a sender with a bracket", refusing.address(), u"cam@shop.example>",
         Texts{u"Failed to deliver notification by e-mail."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setServer(c.server);
        Options::options().set(&Options::Values::senderOfEmail, c.sender);
        // The cases share one server whose count keeps growing, so only the change during this
        // case says anything.
        const int before = refusing.connections();
        std::unique_ptr<ScriptedRun> run = makeRun();
        EXPECT_EQ(send(*run), c.warnings);
        // An address that is not usable never reaches the server.
        if (c.warnings.front().starts_with(u"Failed to deliver notification")) {
            EXPECT_EQ(refusing.connections(), before);
        }
    }
}

TEST_F(CompletionEmailTest, SilentServerEndsWithinTheTimeOut) {
    // The connection succeeds but no reply comes, so the reply time-out of 0.3 seconds has to end
    // the wait. The limit of 10 seconds below is generous, to allow for a slow machine.
    MailServer server(MailServer::standard, true);
    setServer(server.address());
    std::unique_ptr<ScriptedRun> run = makeRun();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(send(*run), Texts{u"Failed to deliver e-mail to programmer@shop.example through SMTP server " +
                                fromUTF8(server.address()) + u"."});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST_F(CompletionEmailTest, OnlyRunsThatTookTheMinimumWholeMinutesSendANotice) {
    MailServer server;
    setServer(server.address());
    // The minimum is in minutes, while the durations below are in microseconds.
    Options::options().set(&Options::Values::emailMinimumCompletionTime, 5u);
    const int64_t minute = 60000000;
    struct Case {
        int64_t took;
        bool on;
        // The number of new connections this case should add, not the total so far.
        int connections;
    };
    // 4:59 counts as 4 minutes.
    const Case cases[] = {
        {5 * minute - 1000000, true, 0}, {5 * minute + 1000000, true, 1}, {60 * minute, false, 0}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.took);
        Options::options().set(&Options::Values::sendEmailOnCompletion, c.on);
        std::unique_ptr<ScriptedRun> run = makeRun();
        // The start is moved back instead of waiting, so the run appears to have taken this long.
        run->clock.startTime = DateTime(DateTime::now().getValue() - c.took);
        // Leaving the notice out is not a problem to report, so there are no warnings in any of
        // the cases.
        EXPECT_EQ(send(*run), Texts{});
        expected += c.connections;
        // The server may count a connection a moment after send returns, so this waits up to 100
        // times 10 ms, one second, for the expected total.
        for (int i = 0; i < 100 && server.connections() < expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(server.connections(), expected);
    }
}

// One deadline bounds the whole exchange: a server that answers every line
// well within the reply time-out, but slowly, gets no message once it is up.
TEST_F(CompletionEmailTest, TheWholeExchangeEndsAtItsDeadline) {
    MailServer slow([](const std::string& command) {
        // Each command is answered after 0.3 seconds. With a deadline of 0.5 seconds the first
        // reply is in time, but the second would come at about 0.6 seconds, before the message
        // itself has been sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return MailServer::standard(command);
    });
    setServer(slow.address());
    const struct {
        const char* name;
        int64_t deadline;  // microseconds
        Texts warnings;
    } cases[] = {
        {"a deadline longer than the exchange", 3600000000, Texts{}},
        {"a deadline shorter than the exchange", 500000,
         Texts{u"Failed to deliver e-mail to programmer@shop.example through SMTP server " +
               fromUTF8(slow.address()) + u"."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedRun> run = makeRun();
        // The 0.3 seconds set by makeRun would be as short as the server's own delay. One hour
        // leaves the deadline as the only limit that can end the exchange.
        run->clock.mailTimeout = 3600000000;  // no single reply is late
        run->clock.mailDeadline = c.deadline;
        EXPECT_EQ(send(*run), c.warnings);
    }
    // The transcript covers both runs. A lone dot marks the end of a message, so counting the dots
    // counts the messages that were sent in full.
    const std::vector<std::string> transcript = slow.transcript();
    EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "."), 1) << "only the first message went out";
}
