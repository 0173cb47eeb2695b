#include "qor/VersionCheck.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Module.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/net/HttpFetch.h"
#include "base/net/NetSettings.h"
#include "base/net/UpdateCheck.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/InstallationIdentifier.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/ui/reports/BrowserDialog.h"

namespace {

const Message FIRST_RUN_TITLE = "Lumaro for Mastercam";

constexpr const char16_t* LAST_UPDATE_CHECK = u"last update check";
constexpr const char16_t* LATEST_KNOWN_BUILD = u"latest known build";
constexpr const char16_t* FIRST_TIME = u"first time";
constexpr int64_t MICROSECONDS_PER_HOUR = 3'600'000'000;

// The kept answer of the server and whether the question was asked.
std::mutex cacheMutex;
VersionInfo cachedAnswer;
bool versionAsked = false;

std::mutex firstRunMutex;
bool firstRunPending = true;

// The background question while it runs. The process's end waits a little
// for it: exit's teardown finalises the transfer and encryption libraries,
// and a thread still inside them would fault there.
std::mutex questionMutex;
std::condition_variable questionEnded;
bool questionRunning = false;
constexpr std::chrono::seconds kQuestionWaitAtExit{5};

void waitForQuestionAtExit() {
    std::unique_lock lock(questionMutex);
    questionEnded.wait_for(lock, kQuestionWaitAtExit, [] { return !questionRunning; });
}

FirstRunPageViewer& viewer() {
    static FirstRunPageViewer instance;
    return instance;
}

}  // namespace

std::u16string encodeQueryValue(const std::u16string& value) {
    static constexpr char16_t HEX[] = u"0123456789ABCDEF";
    std::u16string encoded;
    for (unsigned char byte : toUTF8(value)) {
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += static_cast<char16_t>(byte);
        } else {
            encoded += u'%';
            encoded += HEX[byte >> 4];
            encoded += HEX[byte & 0xF];
        }
    }
    return encoded;
}

namespace {

// The two-letter code of the user's language ("us" for United States English).
std::u16string userCountryCode() { return getCountryCode(getUserLanguage()); }

// The host installation as the query names it. The host reports no licence
// word or serial number of its own, so these stay fixed.
constexpr const char16_t* HOST_WORD = u"Mastercam";
constexpr const char16_t* HOST_SERIAL = u"0";

std::u16string versionOfRelease() {
    return format(u"%1.%2.%3", Product::getVersionMajor(), Product::getVersionMinor(),
                  Product::getVersionMicro());
}

// In the browser window over the host's main window (the context's).
void showPage(const std::u16string& title, const std::u16string& address) {
    if (viewer()) {
        viewer()(title, address);
        return;
    }
    panels::BrowserDialog browser(platform::ui::CWnd::FromHandle(MasterCam::getMainWindowHandle()));
    browser.title = title;
    browser.url = address;
    browser.DoModal();
}

// The local first-run page of the installation in the user's language, else
// the English one.
std::u16string localFirstRunPage(const std::u16string& installationFolder) {
    std::u16string path =
        combinePath(installationFolder, format(u"data/first_time_%1.html", userCountryCode()));
    if (!isFile(path)) {
        path = combinePath(installationFolder, u"data/first_time_en.html");
    }
    return pathToFileUrl(path, true);
}

}  // namespace

std::u16string getUpdateAddress(const std::u16string& page) {
    return getUpdateServerAddress() + u"/application/qor/" + page + u"?version=" +
           encodeQueryValue(Product::getVersionText()) + u"&user=" + encodeQueryValue(HOST_WORD) +
           u"&serial=" + encodeQueryValue(HOST_SERIAL) + u"&lang=" + encodeQueryValue(userCountryCode()) +
           u"&id=" + encodeQueryValue(getInstallationIdentifier());
}

namespace {

// Claims the question for the caller; false when it was asked already.
bool claimQuestion() {
    std::lock_guard lock(cacheMutex);
    if (versionAsked) {
        return false;
    }
    versionAsked = true;
    return true;
}

// The question itself, claimed beforehand, at an address made beforehand.
VersionInfo askServer(const std::u16string& address) {
    VersionInfo answer;
    // Only the web is asked: an address of another kind is never read as a file.
    if (isHttpURL(address)) {
        const Validified<VersionRecord> record = fetchVersionDocument(address);
        if (record.isValid()) {
            answer = VersionInfo{record->major, record->minor,       record->micro,
                                 record->build, record->releaseDate, true};
        }
    }
    std::lock_guard lock(cacheMutex);
    cachedAnswer = answer;
    return answer;
}

}  // namespace

VersionInfo getLatestVersion(bool cachedOnly) {
    {
        std::lock_guard lock(cacheMutex);
        if (versionAsked) {
            return cachedAnswer;
        }
        if (cachedOnly) {
            return VersionInfo();
        }
    }
    const std::u16string address = getUpdateAddress(u"getversion.php");
    if (!claimQuestion()) {
        std::lock_guard lock(cacheMutex);
        return cachedAnswer;
    }
    return askServer(address);
}

uint32_t getLatestKnownBuild() {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                        RegistryKey::kReadWrite, RegistryKey::kDefaultView);
    const VersionInfo answer = getLatestVersion(false);
    if (answer.valid) {
        const int64_t hours = DateTime::now().getValue() / MICROSECONDS_PER_HOUR;
        key.setInteger(LAST_UPDATE_CHECK, static_cast<uint32_t>(hours));
        key.setInteger(LATEST_KNOWN_BUILD, answer.build);
        return answer.build;
    }
    return std::max(key.getInteger(LATEST_KNOWN_BUILD).valueOr(0), Product::getVersionBuild());
}

bool checkFirstRun() {
    {
        std::lock_guard lock(firstRunMutex);
        if (!firstRunPending) {
            return true;
        }
        firstRunPending = false;
    }
    const std::u16string expected = getInstallationIdentifier() + u" " + versionOfRelease();
    const std::u16string stored = getSetting(Product::getRegistryKey(), FIRST_TIME,
                                             Validified<std::u16string>(u""), RegistryKey::kDefaultView)
                                      .valueOr(u"");
    if (stored == expected) {
        return true;
    }
    {
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                            RegistryKey::kWrite, RegistryKey::kDefaultView);
        key.setText(FIRST_TIME, expected);
    }
    // The host's thread never waits on the network: the page comes from the
    // server only when the background check has already found it answering.
    const bool serverAnswers = getLatestVersion(true).valid;
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throwException(NullPointerException());
    }
    const std::u16string title = getMessageText(FIRST_RUN_TITLE) + u" " + Product::getVersionText();
    showPage(title, serverAnswers ? getUpdateAddress(u"firsttime.php")
                                  : localFirstRunPage(context->installationFolder));
    return false;
}

void startUpdateCheckThread() {
    // A reference on the add-in's library, taken before the thread exists so
    // that the host cannot unload the library under it. (A program that is
    // not a loaded library has nothing to hold.)
    // The question is claimed here, before the thread runs, so that a caller
    // on the interface thread gets the answer kept (invalid while the
    // question is under way) and never asks the server itself.
    if (!claimQuestion()) {
        return;
    }
    ModuleHandle reference = loadLibrary(getModulePath(getThisModule()));
    // The transfer library starts here, so that its end-of-process cleanup is
    // registered before the wait for the question, which then runs first; so
    // does the module table the thread's release of the reference reads, made
    // by the load above at the latest.
    if (startHttpFetching()) {
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(waitForQuestionAtExit); });
    }
    {
        std::lock_guard lock(questionMutex);
        questionRunning = true;
    }
    // The settings are read here: the thread itself reads nothing of the
    // process but its own answer.
    std::thread([reference, address = getUpdateAddress(u"getversion.php")] {
        // While a thread holds an object of the library with a destructor,
        // unloading leaves the library in memory until that destructor has
        // run and the thread has left the library's code; so the reference
        // can go at once.
        struct LibraryGuard {
            // Written out (not defaulted): only a destructor that does
            // something makes the thread's object count for the library.
            ~LibraryGuard() { static_cast<void>(this); }
        };
        thread_local LibraryGuard guard;
        static_cast<void>(&guard);
        if (reference != nullptr) {
            freeLibrary(reference);
        }
        try {
            askServer(address);
        } catch (...) {
            // A failed question leaves the invalid answer kept.
        }
        // Told under the lock: a process ending meanwhile waits on it.
        std::lock_guard lock(questionMutex);
        questionRunning = false;
        questionEnded.notify_all();
    }).detach();
}

void setFirstRunPageViewer(FirstRunPageViewer viewer_) { viewer() = std::move(viewer_); }

void resetVersionCheck() {
    {
        std::lock_guard lock(cacheMutex);
        cachedAnswer = VersionInfo();
        versionAsked = false;
    }
    std::lock_guard lock(firstRunMutex);
    firstRunPending = true;
}
