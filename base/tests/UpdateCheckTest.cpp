/*
 * Exercises the fetching and parsing of version and date-time documents over real HTTP connections
 * to a loopback server, and in places from local files. A test sets the next answer on the
 * responder, fetches its address, and looks at the result or at the request line the server saw.
 * fetchVersionDocument yields a Validified record, while fetchDocument fills a content handler
 * supplied by the test and returns whether the answer was accepted. The answer has to be set
 * before the fetch, because the responder keeps only the latest one. The last test drives the same
 * path through addresses and codes stored in the registry.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>

#include "base/CodePage.h"
#include "base/net/DateTimeContentHandler.h"
#include "base/net/NetSettings.h"
#include "base/net/UpdateCheck.h"
#include "base/net/VersionContentHandler.h"
#include "base/system/Registry.h"
#include "base/tests/LoopbackServer.h"
#include "testsupport/TestEnvironment.h"

namespace {

// Answers every request with the response set last and records the request line.
class HttpResponder {
public:
    HttpResponder()
        : server_([this](int fd) {
              // Reading stops at the blank line that ends the request headers. That is enough for
              // GET requests, which carry no body here.
              const std::string request = qortest::LoopbackServer::readUntil(fd, "\r\n\r\n");
              std::string answer;
              {
                  // The lock covers only the exchange of strings with the test. Sending happens
                  // after it is released, so a slow transfer does not hold up answer() or
                  // requestLine().
                  std::lock_guard<std::mutex> lock(mutex_);
                  // Without a line break find() returns npos, and the whole request is kept.
                  requestLine_ = request.substr(0, request.find("\r\n"));
                  answer = response_;
              }
              qortest::LoopbackServer::sendText(fd, answer);
          }) {}

    // Content-Length is taken from the body, so a test need not keep the two in step. Each entry
    // in extraHeaders must end with its own line break, because the Connection header follows
    // directly. Closing after each answer makes a further fetch open a new connection, which is
    // what connections() is compared against.
    void answer(const std::string& body, const std::string& status = "200 OK",
                const std::string& extraHeaders = "") {
        std::lock_guard<std::mutex> lock(mutex_);
        response_ = "HTTP/1.1 " + status +
                    "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                    extraHeaders + "Connection: close\r\n\r\n" + body;
    }
    std::u16string url(const std::string& path = "/application/qor/getversion.php") const {
        return fromUTF8("http://127.0.0.1:" + std::to_string(server_.port()) + path);
    }
    std::string requestLine() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requestLine_;
    }
    int connections() const { return server_.connections(); }
    uint16_t port() const { return server_.port(); }

private:
    std::mutex mutex_;
    std::string response_;
    std::string requestLine_;
    // Has to stay the last member. Members are built in order of declaration and destroyed in
    // reverse, so the mutex and strings used by the handler exist before the server starts and
    // until it is gone.
    qortest::LoopbackServer server_;
};

const char* const kLatest =
    "<?xml version=\"1.0\"?>\n"
    "<answer xmlns=\"http://www.varno.example/xml/version\">\n"
    "  <version product=\"qor\" version=\"24.0\"/>\n"
    "  <details><release major=\"24\" minor=\"0\" micro=\"0\" build=\"32854\"/></details>\n"
    "  <date day=\"1\" month=\"2\" year=\"2023\"/>\n"
    "</answer>\n";

TEST(UpdateCheck, VersionDocumentsOverHttp) {
    HttpResponder server;
    // An ordinary answer with release notes: some 1.7 KB.
    std::string withNotes = kLatest;
    std::string notes = "  <notes>";
    // Each round adds 49 characters to the initial 9, so the loop ends after 33 rounds with 1626
    // characters. The escaped ampersand makes the parser resolve an entity many times within one
    // text.
    while (notes.size() < 1600) {
        notes += "Faster roughing &amp; finishing; fewer retracts. ";
    }
    withNotes.insert(withNotes.find("</answer>"), notes + "</notes>\n");
    struct Case {
        const char* name;
        std::string body;
        bool valid;
        // Compared only for valid documents. The values are major, minor, micro, build and date; a
        // document without a date element leaves the date at 0.
        VersionRecord record;
    };
    // The root name does not matter, and an empty root is valid with an empty record. A release or
    // date element that is present must be complete, and its numbers must consist of digits alone:
    // a sign, blank or letter rejects the whole document. 4294967296 is 2^32, one more than 32
    // bits can hold. Release with a capital R is an unknown element, so its unusable major is
    // never looked at.
    const Case cases[] = {
        {"latest", kLatest, true, {24, 0, 0, 32854, DateTime::fromDate(1, 2, 2023)}},
        {"empty root", "<answer/>", true, {}},
        {"release only",
         "<a><release major=\"1\" minor=\"2\" micro=\"3\" build=\"4\"/></a>",
         true,
         {1, 2, 3, 4, 0}},
        {"later release wins",
         "<a><release major=\"1\" minor=\"2\" micro=\"3\" build=\"4\"/>"
         "<release major=\"5\" minor=\"6\" micro=\"7\" build=\"8\"/></a>",
         true,
         {5, 6, 7, 8, 0}},
        {"letter in build",
         "<a><release major=\"24\" minor=\"0\" micro=\"0\" build=\"328a4\"/></a>",
         false,
         {}},
        {"minus in build", "<a><release major=\"24\" minor=\"0\" micro=\"0\" build=\"-1\"/></a>", false, {}},
        {"blank in build", "<a><release major=\"24\" minor=\"0\" micro=\"0\" build=\" 1\"/></a>", false, {}},
        {"build beyond 32 bits",
         "<a><release major=\"1\" minor=\"0\" micro=\"0\" build=\"4294967296\"/></a>",
         false,
         {}},
        {"missing micro", "<a><release major=\"24\" minor=\"0\" build=\"1\"/></a>", false, {}},
        {"date without year", "<a><date day=\"1\" month=\"2\"/></a>", false, {}},
        {"version without its text",
         "<a><version product=\"qor\"/>"
         "</a>",
         false,
         {}},
        {"element names keep their case", "<a><Release major=\"x\"/></a>", true, {}},
        {"malformed", "<answer><release major=\"1\"", false, {}},
        {"not XML", "Service temporarily unavailable", false, {}},
        {"with release notes", withNotes, true, {24, 0, 0, 32854, DateTime::fromDate(1, 2, 2023)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(c.body);
        Validified<VersionRecord> result = fetchVersionDocument(server.url());
        // Stops the test on a mismatch, so that the record is not read from an invalid result.
        ASSERT_EQ(result.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*result, c.record);
        }
    }
    server.answer(kLatest);
    EXPECT_TRUE(
        fetchVersionDocument(server.url("/application/qor/getversion.php?version=24&id=ABCDE")).isValid());
    // The query has to reach the server unchanged, including the ampersand between its parameters.
    EXPECT_EQ(server.requestLine(), "GET /application/qor/getversion.php?version=24&id=ABCDE HTTP/1.1");
}

TEST(UpdateCheck, FailedTransfersAnswerInvalid) {
    HttpResponder server;
    // Both this body and the next are well-formed XML, so the status alone has to make the result
    // invalid.
    server.answer("<html>not here</html>", "404 Not Found");
    EXPECT_FALSE(fetchVersionDocument(server.url()).isValid());
    server.answer(kLatest, "500 Internal Server Error");
    EXPECT_FALSE(fetchVersionDocument(server.url()).isValid());
    // A redirect may not leave the scheme of the address.
    server.answer("", "302 Found", "Location: ftp://127.0.0.1/version.xml\r\n");
    EXPECT_FALSE(fetchVersionDocument(server.url()).isValid());
    server.answer("", "302 Found", "Location: file:///etc/hostname\r\n");
    EXPECT_FALSE(fetchVersionDocument(server.url()).isValid());
    // An answer beyond the size cap is not read.
    std::string huge = "<answer>" + std::string(2 << 20, ' ') + "</answer>";
    server.answer(huge);
    EXPECT_FALSE(fetchVersionDocument(server.url()).isValid());

    // A port nobody listens on: take a free one and close it again.
    uint16_t closedPort = 0;
    {
        // The inner block destroys the server before the fetch below, while closedPort keeps its
        // number.
        qortest::LoopbackServer gone([](int) {});
        closedPort = gone.port();
    }
    EXPECT_FALSE(fetchVersionDocument(fromUTF8("http://127.0.0.1:" + std::to_string(closedPort) + "/v.php"))
                     .isValid());
    // Other schemes are not fetched.
    EXPECT_FALSE(fetchVersionDocument(u"ftp://127.0.0.1/version.xml").isValid());
}

TEST(UpdateCheck, AnExternalEntityReadsNoLocalFile) {
    qortest::TempFolder folder;
    const std::string secretPath = (folder / "secret.txt").string();
    const std::string secretURL = qortest::fileURL(folder / "secret.txt");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything could read it.
    std::ofstream(secretPath) << "classified";
    HttpResponder server;
    const std::string general = "<!ENTITY secret SYSTEM \"" + secretURL + "\">\n";
    const std::string parameter = "<!ENTITY % remote SYSTEM \"" + secretURL + "\"> %remote;\n";
    // The first round declares only a general entity, used inside the note. The second adds a
    // parameter entity that is expanded within the DTD itself. Both point at the same local file.
    for (const std::string& subset : {general, general + parameter}) {
        server.answer("<?xml version=\"1.0\"?>\n<!DOCTYPE answer [\n" + subset +
                      "]>\n<answer><note>before &secret; after</note>"
                      "<release major=\"1\" minor=\"0\" micro=\"0\" build=\"7\"/></answer>");
        VersionContentHandler handler;
        const bool read = fetchDocument(server.url(), handler);
        // This check applies to both rounds. Whether the document with the parameter entity is
        // accepted as a whole is left open; its notes just must not contain the file's text.
        for (const std::u16string& note : handler.getNotes()) {
            EXPECT_EQ(note.find(u"classified"), std::u16string::npos);
        }
        if (subset == general) {
            // The entity is skipped and the rest of the answer is read.
            EXPECT_TRUE(read);
            // The release element stands behind the entity reference, so its build number shows
            // that parsing went on.
            EXPECT_EQ(handler.getBuild(), 7u);
            ASSERT_EQ(handler.getNotes().size(), 1u);
        }
    }
}

TEST(UpdateCheck, NotesFromALocalFile) {
    qortest::TempFolder folder;
    const std::string path = (folder / "version.xml").string();
    // The empty note element adds no entry, which is why three note elements give two notes. Text
    // outside a note is dropped as well: "stray text" and "between" are cleared by the start of
    // the element that follows them.
    std::ofstream(path) << "<answer>stray text<note>First</note>between<note/>"
                           "<note>Second <b>bold</b> end</note><release major=\"2\" minor=\"1\" micro=\"0\" "
                           "build=\"9\"/>tail</answer>";
    VersionContentHandler handler;
    ASSERT_TRUE(fetchDocument(fromUTF8(path), handler));
    // Each element start empties the text, so only what follows the last start reaches a note.
    ASSERT_EQ(handler.getNotes().size(), 2u);
    EXPECT_EQ(handler.getNotes()[0], u"First");
    EXPECT_EQ(handler.getNotes()[1], u"bold end");

    // A file URL and a plain path are both accepted when given as the address itself, unlike the
    // redirect to a file URL, which is refused.
    Validified<VersionRecord> record = fetchVersionDocument(fromUTF8(qortest::fileURL(path)));
    ASSERT_TRUE(record.isValid());
    EXPECT_EQ(record->build, 9u);
    EXPECT_FALSE(fetchVersionDocument(fromUTF8((folder / "missing.xml").string())).isValid());
}

TEST(UpdateCheck, FetchLiftsTheOfflineChoiceForItsOwnDuration) {
    HttpResponder server;
    server.answer(kLatest);
    for (bool offline : {true, false}) {
        SCOPED_TRACE(offline);
        ASSERT_TRUE(setInternetOffline(offline));
        const int before = server.connections();
        EXPECT_TRUE(fetchVersionDocument(server.url()).isValid());
        // The counter proves that a real transfer took place even while the offline choice was
        // set.
        EXPECT_EQ(server.connections(), before + 1);
        EXPECT_EQ(isInternetOffline(), offline);
    }
    ASSERT_TRUE(setInternetOffline(true));
    // The choice must also come back after a failed transfer, not just after a successful one.
    EXPECT_FALSE(fetchVersionDocument(u"http://127.0.0.1:1/none").isValid());
    EXPECT_TRUE(isInternetOffline());
    setInternetOffline(false);
    EXPECT_FALSE(isInternetOffline());
}

TEST(UpdateCheck, DateTimeAnswers) {
    HttpResponder server;
    const std::string good =
        "day=\"1\" month=\"2\" year=\"2023\" hour=\"13\" minutes=\"5\" seconds=\"30\" "
        "authentication=\"K7q2Zp9w\" version=\"1.0\"";
    // Builds a document of one empty element. Name and namespace can be replaced to test that both
    // are checked.
    auto now = [](const std::string& attributes, const char* name = "now",
                  const char* ns = "http://www.varno.example/xml/2004/datetime/1.0") {
        return std::string("<") + name + " xmlns=\"" + ns + "\" " + attributes + "/>";
    };
    struct Case {
        const char* name;
        std::string body;
        bool valid;
    };
    std::string missingSeconds = good;
    // The 13 characters include the trailing blank, so the remaining attributes stay well-formed.
    missingSeconds.replace(missingSeconds.find("seconds=\"30\" "), 13, "");
    std::string newerVersion = good;
    newerVersion.replace(newerVersion.find("\"1.0\""), 5, "\"1.1\"");
    std::string wrongCode = good;
    // Differs from the right code only in the case of its last letter, so the comparison has to be
    // case-sensitive.
    wrongCode.replace(wrongCode.find("K7q2Zp9w"), 8, "K7q2Zp9W");
    const Case cases[] = {
        {"right", now(good), true},
        {"version 1.1", now(newerVersion), false},
        {"wrong code", now(wrongCode), false},
        {"missing seconds", now(missingSeconds), false},
        {"foreign element", "<time>" + now(good) + "</time>", false},
        {"other namespace", now(good, "now", "http://www.varno.example/xml/2004/datetime/2.0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(c.body);
        // A new handler for each case keeps a time read earlier from passing for the current one.
        DateTimeContentHandler handler(u"K7q2Zp9w");
        ASSERT_EQ(fetchDocument(server.url("/datetime.php?q"), handler), c.valid);
        if (c.valid) {
            // The time of day is added in microseconds: 13:05:30 is 785 minutes and 30 seconds, or
            // 47130 seconds, which gives 47130000000. The LL suffix moves that product to 64 bits.
            EXPECT_EQ(handler.getTime(),
                      DateTime::fromDate(1, 2, 2023).getValue() + ((13 * 60 + 5) * 60 + 30) * 1000000LL);
        }
    }
    // Without a configured code no answer is taken, not even one with an empty code.
    std::string emptyCode = good;
    emptyCode.replace(emptyCode.find("K7q2Zp9w"), 8, "");
    server.answer(now(emptyCode));
    DateTimeContentHandler unset(u"");
    EXPECT_FALSE(fetchDocument(server.url("/datetime.php?q"), unset));
}

TEST(UpdateCheck, DateTimeServiceFromTheSettings) {
    qortest::TempFolder folder;
    // The defaults have to be read before the key is written below; they hold only while neither
    // value is stored.
    EXPECT_EQ(getUpdateServerAddress(), u"https://update.varno.example");
    EXPECT_EQ(getDateTimeAnswerCode(), u"");

    HttpResponder server;
    server.answer(
        "<now xmlns=\"http://www.varno.example/xml/2004/datetime/1.0\" day=\"1\" month=\"2\" "
        "year=\"2023\" hour=\"13\" minutes=\"5\" seconds=\"30\" authentication=\"K7q2Zp9w\" "
        "version=\"1.0\"/>");
    // Without a configured code the answer is not taken.
    RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\VARNO Integration\\Lumaro for Mastercam",
                          RegistryKey::kWrite, 0);
    // A return value of 0 means the value was stored. The address ends in a slash, yet the request
    // line checked at the end has just one before datetime.php.
    ASSERT_EQ(
        key.setText(u"UpdateServer", fromUTF8("http://127.0.0.1:" + std::to_string(server.port()) + "/")),
        0u);
    EXPECT_FALSE(fetchServerDateTime(u"lang=en").isValid());
    // Only the code changes between the two fetches, so the second success shows that it is read
    // anew for each call.
    ASSERT_EQ(key.setText(u"DateTimeAnswerCode", u"K7q2Zp9w"), 0u);
    Validified<DateTime> time = fetchServerDateTime(u"lang=en");
    ASSERT_TRUE(time.isValid());
    EXPECT_EQ(*time, DateTime::fromDate(1, 2, 2023).getValue() + ((13 * 60 + 5) * 60 + 30) * 1000000LL);
    EXPECT_EQ(server.requestLine(), "GET /datetime.php?lang=en HTTP/1.1");
}

}  // namespace
