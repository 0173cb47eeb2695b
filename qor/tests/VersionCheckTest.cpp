/*
 * Checks how the latest version is asked from an update server, how the answer and the build
 * number are kept, and which page a first run shows. A test starts a small HTTP server on the
 * loopback address, writes that address into the product's registry key, calls the version
 * functions and then compares results, registry values, received request lines and the pages
 * handed to a recording viewer. The answer is kept for the whole process, so the fixture resets it
 * around each test, and a test that plays several starts resets it between them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/locale/LocaleTable.h"
#include "base/system/FileUrl.h"
#include "base/system/InstallationIdentifier.h"
#include "base/system/Registry.h"
#include "base/tests/LoopbackServer.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/VersionCheck.h"
#include "standins/mastercam/HostControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// The page's address as the add-in hands it to the browser: escaped.
std::string fileUrl(const std::filesystem::path& path) {
    return toUTF8(pathToFileUrl(fromUTF8(path.string()), true));
}

// The build is pasted in as text, so a test can also pass something like "12a" to get a
// well-formed document whose build is not a number. Version 24.1 and the date of 3 April 2024 are
// fixed.
std::string versionDocument(const std::string& build) {
    return "<?xml version=\"1.0\"?>\n"
           "<answer xmlns=\"http://www.varno.example/xml/version\">\n"
           "  <version product=\"qor\" version=\"24.1\"/>\n"
           "  <details><release major=\"24\" minor=\"1\" micro=\"0\" build=\"" +
           build +
           "\"/></details>\n"
           "  <date day=\"3\" month=\"4\" year=\"2024\"/>\n"
           "</answer>\n";
}

// Answers every request with the status and body set last, and keeps the
// request lines it was sent.
class UpdateServer {
public:
    UpdateServer()
        : server_([this](int fd) {
              // Reading stops at the blank line that ends the HTTP headers, which is the whole of
              // a GET request without a body.
              const std::string request = qortest::LoopbackServer::readUntil(fd, "\r\n\r\n");
              std::string answer;
              {
                  // Status and body are read under one lock, so a reply never mixes two answer()
                  // calls. The lock is released before sending, so a slow client cannot hold up
                  // answer() or requests().
                  std::lock_guard lock(mutex_);
                  requests_.push_back(request.substr(0, request.find("\r\n")));
                  answer = "HTTP/1.1 " + status_ +
                           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body_.size()) +
                           "\r\nConnection: close\r\n\r\n" + body_;
              }
              qortest::LoopbackServer::sendText(fd, answer);
          }) {}

    void answer(const std::string& body, const std::string& status = "200 OK") {
        std::lock_guard lock(mutex_);
        body_ = body;
        status_ = status;
    }
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::u16string address() const { return fromUTF8("http://127.0.0.1:" + std::to_string(server_.port())); }

private:
    std::mutex mutex_;
    std::string body_;
    std::string status_ = "200 OK";
    std::vector<std::string> requests_;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the mutex,
    // texts and list that the handler uses exist before the server starts and outlive it.
    qortest::LoopbackServer server_;
};

RegistryKey productKey() {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kReadWrite,
                             RegistryKey::kDefaultView);
}

void useServer(const std::u16string& address) { productKey().setText(u"UpdateServer", address); }

// An address on which nothing listens.
std::u16string closedAddress() {
    uint16_t port = 0;
    {
        // The probe is used only to obtain a port number. It is destroyed at the end of this
        // block, so its port is closed again before the address is handed out.
        qortest::LoopbackServer probe([](int) {});
        port = probe.port();
    }
    return fromUTF8("http://127.0.0.1:" + std::to_string(port));
}

class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        resetVersionCheck();
        // Pages are recorded as "title | address" instead of being opened. The lambda holds the
        // fixture's this pointer, so TearDown has to take the viewer out again.
        setFirstRunPageViewer([this](const std::u16string& title, const std::u16string& address) {
            shown.push_back(toUTF8(title) + " | " + toUTF8(address));
        });
        // The user's language decides the query's "lang" and the local page.
        const char* old = std::getenv("LC_ALL");
        // The text is copied because the setenv below may invalidate the pointer from getenv. The
        // flag tells an unset variable from an empty one, so TearDown can restore either state.
        savedLanguage = old != nullptr ? old : "";
        hadLanguage = old != nullptr;
        ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    void TearDown() override {
        if (hadLanguage) {
            ::setenv("LC_ALL", savedLanguage.c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
        setFirstRunPageViewer({});
        resetVersionCheck();
        ApplicationContext::destroy();
    }
    // The query every address of this installation carries.
    static std::string query() {
        // The "de" follows from the de_DE.UTF-8 that SetUp puts into LC_ALL; a different language
        // there would change every expected address.
        return "version=24.0.0.32854&user=Mastercam&serial=0&lang=de&id=" +
               toUTF8(getInstallationIdentifier());
    }
    // The registry value is written first and the context is then destroyed and created anew, so
    // that the new context starts with this folder already set. The data folder is created empty;
    // a test adds the pages it needs.
    void installAt(const fs::path& installation) {
        fs::create_directories(installation / "data");
        productKey().setText(u"installation folder", fromUTF8(installation.string()));
        ApplicationContext::destroy();
        ApplicationContext::create();
    }

    qortest::TempFolder folder;
    mastercam::control::HostScope host;
    std::vector<std::string> shown;
    std::string savedLanguage;
    bool hadLanguage = false;
};

}  // namespace

TEST_F(VersionCheckTest, OneQuestionPerProcessAtTheUpdateServersPath) {
    UpdateServer server;
    server.answer(versionDocument("33000"));
    useServer(server.address());

    // With true the function answers only from what is already kept: nothing is known yet, so the
    // answer is invalid and no request goes out. With false it may ask the server.
    EXPECT_FALSE(getLatestVersion(true).valid);
    EXPECT_TRUE(server.requests().empty());

    const VersionInfo first = getLatestVersion(false);
    const VersionInfo second = getLatestVersion(false);
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.major, 24u);
    EXPECT_EQ(first.minor, 1u);
    EXPECT_EQ(first.build, 33000u);
    EXPECT_EQ(first.releaseDate, DateTime::fromDate(3, 4, 2024));
    EXPECT_TRUE(second.valid);
    EXPECT_TRUE(getLatestVersion(true).valid);
    // Of the calls above, only the first with false reached the server; the second one and the
    // later call with true were served from the kept answer.
    EXPECT_EQ(server.requests(),
              std::vector<std::string>{"GET /application/qor/getversion.php?" + query() + " HTTP/1.1"});
}

TEST_F(VersionCheckTest, QueryValuesArePercentEncoded) {
    useServer(u"https://update.example");
    const std::u16string address = getUpdateAddress(u"firsttime.php");
    EXPECT_EQ(toUTF8(address), "https://update.example/application/qor/firsttime.php?" + query());
    struct Case {
        std::u16string value;
        std::u16string encoded;
    };
    // Letters, digits and "-", ".", "_", "~" pass unchanged, and a space becomes %20, not a plus
    // sign. Other characters are encoded byte by byte from UTF-8: U+00E9 is the two bytes C3 A9
    // and so gives %C3%A9.
    const Case cases[] = {
        {u"24.0.0.32854", u"24.0.0.32854"}, {u"AB-cd_e~f", u"AB-cd_e~f"}, {u"a b&c=d", u"a%20b%26c%3Dd"},
        {u"x/y?#", u"x%2Fy%3F%23"},         {u"\u00e9", u"%C3%A9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeQueryValue(c.value), c.encoded) << toUTF8(c.value);
    }
}

// Every failure keeps an invalid answer; none of them is asked twice.
TEST_F(VersionCheckTest, FailuresGiveAnInvalidAnswer) {
    UpdateServer server;
    struct Case {
        const char* what;
        std::string status;
        std::string body;
        bool closedPort;
    };
    // The first and last rows carry a valid document, so only the 404 status or the refused
    // connection can make the answer invalid.
    const Case cases[] = {
        {"not found", "404 Not Found", versionDocument("33000"), false},
        {"malformed body", "200 OK", "<answer><release major=", false},
        {"build not a number", "200 OK", versionDocument("12a"), false},
        {"nothing listens", "200 OK", versionDocument("33000"), true},
    };
    for (const Case& c : cases) {
        resetVersionCheck();
        server.answer(c.body, c.status);
        useServer(c.closedPort ? closedAddress() : server.address());
        EXPECT_FALSE(getLatestVersion(false).valid) << c.what;
        EXPECT_FALSE(getLatestVersion(false).valid) << c.what;
    }
    // Four cases with two calls each give three requests: the closed port never reaches this
    // server, and the second call of each other case is answered from the kept failure.
    EXPECT_EQ(server.requests().size(), 3u);
    // An address that is not on the web is never read as a file.
    resetVersionCheck();
    // A valid document is placed at the very path that the address plus
    // "/application/qor/getversion.php" would name, so reading the address as a folder would yield
    // a valid answer and fail the test.
    const fs::path local = folder.path() / "application" / "qor";
    fs::create_directories(local);
    std::ofstream(local / "getversion.php") << versionDocument("33000");
    useServer(fromUTF8(folder.path().string()));
    EXPECT_FALSE(getLatestVersion(false).valid);
}

TEST_F(VersionCheckTest, LatestKnownBuild) {
    UpdateServer server;
    struct Case {
        const char* what;
        bool serverAnswers;
        uint32_t stored;  // 0: none stored
        uint32_t expected;
        uint32_t storedAfter;
    };
    // Without an answer the result is the larger of the stored build and the running build 32854,
    // and the registry stays as it was. An answer wins even when it is lower: 33000 replaces the
    // stored 40000.
    const Case cases[] = {
        {"server down, older build stored", false, 30000, 32854, 30000},
        {"server down, newer build stored", false, 40000, 40000, 40000},
        {"server down, nothing stored", false, 0, 32854, 0},
        {"the server's answer is stored", true, 40000, 33000, 33000},
    };
    for (const Case& c : cases) {
        resetVersionCheck();
        // Both values are removed first, so that no row sees what an earlier one left behind.
        productKey().deleteValue(u"latest known build");
        productKey().deleteValue(u"last update check");
        if (c.stored != 0) {
            productKey().setInteger(u"latest known build", c.stored);
        }
        server.answer(versionDocument("33000"));
        useServer(c.serverAnswers ? server.address() : closedAddress());
        // Dividing by 3'600'000'000 turns microseconds into whole hours, the unit in which the
        // check time is stored.
        const int64_t hourBefore = DateTime::now().getValue() / 3'600'000'000;
        EXPECT_EQ(getLatestKnownBuild(), c.expected) << c.what;
        EXPECT_EQ(productKey().getInteger(u"latest known build").valueOr(0), c.storedAfter) << c.what;
        const Validified<uint32_t> checked = productKey().getInteger(u"last update check");
        // The time of the check is written only when the server answered, so a failed attempt
        // leaves no value.
        EXPECT_EQ(checked.isValid(), c.serverAnswers) << c.what;
        if (checked.isValid()) {
            EXPECT_GE(*checked, static_cast<uint32_t>(hourBefore));
            // One more hour is allowed because the clock may pass a full hour between the two
            // readings.
            EXPECT_LE(*checked, static_cast<uint32_t>(hourBefore + 1));
        }
    }
}

TEST_F(VersionCheckTest, FirstRunShowsThePageOnceForANewVersion) {
    UpdateServer server;
    server.answer(versionDocument("33000"));
    useServer(server.address());
    installAt(folder.path() / "installation");
    // The stored value is the installation identifier and the version without its build: 24.0.0,
    // not 24.0.0.32854. Another build of the same version therefore does not bring the page back.
    const std::string expectedValue = toUTF8(getInstallationIdentifier()) + " 24.0.0";

    // The background check has found the server answering.
    ASSERT_TRUE(getLatestVersion(false).valid);
    // checkFirstRun returns false when it shows the page and true when there is nothing to show.
    // The valid answer kept just before is what makes it choose the server's page over the local
    // one.
    EXPECT_FALSE(checkFirstRun());
    EXPECT_EQ(toUTF8(productKey().getText(u"first time").valueOr(u"")), expectedValue);
    EXPECT_EQ(shown,
              std::vector<std::string>{"Lumaro for Mastercam 24.0.0.32854 | " + toUTF8(server.address()) +
                                       "/application/qor/firsttime.php?" + query()});
    // Never a second page in the same process, even had the value not been written.
    productKey().deleteValue(u"first time");
    EXPECT_TRUE(checkFirstRun());
    EXPECT_EQ(shown.size(), 1u);

    // A later start with the value of this version (any build of it) shows nothing.
    resetVersionCheck();
    productKey().setText(u"first time", fromUTF8(expectedValue));
    EXPECT_TRUE(checkFirstRun());
    EXPECT_EQ(shown.size(), 1u);
    // One for an earlier version shows the page again.
    resetVersionCheck();
    productKey().setText(u"first time", fromUTF8(toUTF8(getInstallationIdentifier()) + " 23.2.0"));
    EXPECT_FALSE(checkFirstRun());
    EXPECT_EQ(shown.size(), 2u);
}

// Without an answer the page of the installation is shown, in the user's
// language when there is one, else in English.
TEST_F(VersionCheckTest, FirstRunWithoutTheServerShowsTheLocalPage) {
    useServer(closedAddress());
    const fs::path installation = folder.path() / "installation";
    installAt(installation);
    std::ofstream(installation / "data" / "first_time_de.html") << "<html/>";
    EXPECT_FALSE(checkFirstRun());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "Lumaro for Mastercam 24.0.0.32854 | " + fileUrl(installation / "data" / "first_time_de.html"));

    resetVersionCheck();
    productKey().deleteValue(u"first time");
    // Only the German page ever existed here. With it gone the English address is expected
    // although no such file was created, so the fallback does not depend on the file being there.
    fs::remove(installation / "data" / "first_time_de.html");
    EXPECT_FALSE(checkFirstRun());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1],
              "Lumaro for Mastercam 24.0.0.32854 | " + fileUrl(installation / "data" / "first_time_en.html"));
}

// The gate runs on the host's thread and never asks the server itself: before
// the background check has an answer it shows the installation's page.
TEST_F(VersionCheckTest, FirstRunNeverAsksTheServer) {
    UpdateServer server;
    server.answer(versionDocument("33000"));
    useServer(server.address());
    const fs::path installation = folder.path() / "installation";
    installAt(installation);
    EXPECT_FALSE(checkFirstRun());
    EXPECT_EQ(shown, std::vector<std::string>{"Lumaro for Mastercam 24.0.0.32854 | " +
                                              fileUrl(installation / "data" / "first_time_en.html")});
    // The server was running and ready to answer, so an empty list shows that checkFirstRun used
    // only the kept state.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(VersionCheckTest, InitializeAsksTheServerOnceInTheBackground) {
    UpdateServer server;
    server.answer(versionDocument("33000"));
    useServer(server.address());
    ApplicationContext::initialize();
    ApplicationContext::initialize();
    // The question is the background thread's from the start: a caller on this
    // thread gets the kept answer instead of asking the server again.
    getLatestVersion(false);
    // Polling with true sends no request of its own and so cannot disturb the count below. The
    // limit of 20 seconds makes a missing answer fail the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!getLatestVersion(true).valid && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(getLatestVersion(false).valid);
    // Two initialize calls and the direct calls with false together may cause only one request.
    EXPECT_EQ(server.requests().size(), 1u);
}
