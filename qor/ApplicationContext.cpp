#include "qor/ApplicationContext.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "base/CodePage.h"
#include "base/Module.h"
#include "base/Mutex.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "base/system/TempFiles.h"
#include "mfcutil/widgets/MultiTreeWidget.h"
#include "mfcutil/widgets/ScriptEngine.h"
#include "qor/ErrorReports.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/SettingsStartup.h"
#include "qor/VersionCheck.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MastercamDocument.h"
#include "standins/mastercam/Dialogs.h"

namespace {

const Message FAILED_TO_LOAD_MODULE =
    "Failed to load required module. Please reinstall Lumaro for Mastercam.";

// The context is published with release and read with acquire, so a thread
// that finds it sees it whole; creation and removal are serialised.
std::mutex instanceMutex;
std::unique_ptr<ApplicationContext> instance;
std::atomic<ApplicationContext*> published{nullptr};

// Guards the kernel folders a test may replace, and the fallback folders.
std::mutex kernelFoldersMutex;
std::vector<std::u16string>& fallbackKernelFolders() {
    static std::vector<std::u16string> folders;
    return folders;
}

// The engine's own start unless a test put another in its place.
ApplicationContext::ScriptEngineStart& scriptEngineStart() {
    static ApplicationContext::ScriptEngineStart start = initializeScriptEngine;
    return start;
}
// Whether the script engine was started (or tried) in this process.
bool scriptEngineTried = false;

// Earlier versions made the product folder open to everyone's reading: a
// real folder (not a link) is closed to group and others; whether it is the
// user's own is left to the check that follows.
bool closeToOthers(const std::u16string& folder) {
    const std::filesystem::path path(toUTF8(folder));
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
        return false;
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return !error;
}

std::u16string readInstallationFolder() {
    const Validified<std::u16string> setting =
        getSetting(Product::getRegistryKey(), u"installation folder", Validified<std::u16string>(),
                   RegistryKey::k64BitView);
    return setting.isValid() ? *setting : getFolder(getModulePath(getThisModule()));
}

// Once per process: the engine's own start, when its unit installed one. A
// failure is told in a box without an owner, as no context exists yet.
void startScriptEngine() {
    if (scriptEngineTried || !scriptEngineStart()) {
        return;
    }
    scriptEngineTried = true;
    bool started = false;
    try {
        started = scriptEngineStart()();
    } catch (...) {
        started = false;
    }
    if (!started) {
        mastercam::MessageBoxOk(nullptr, getMessageText(FAILED_TO_LOAD_MODULE).c_str(),
                                Product::getTitle().c_str());
    }
}

// A failure in a handler of the multiple-selection tree reaches the add-in's
// error reporter; the tree's catch block calls this, so nothing may escape.
void reportTreeFailure(const char* where) {
    try {
        reportCurrentException(CatchLocation{fromUTF8(where), 0});
    } catch (...) {
    }
}

}  // namespace

ApplicationContext::ApplicationContext(std::u16string folder) : installationFolder(std::move(folder)) {
    // The named mutex of the original only marks that the add-in runs; nothing
    // waits on it or tests it, so it has no counterpart here.
    startScriptEngine();
    mfcutil::widgets::MultiTreeWidget::setFailureReporter(&reportTreeFailure);
}

ApplicationContext* ApplicationContext::getInstance() { return published.load(std::memory_order_acquire); }

ApplicationContext& ApplicationContext::createLocked() {
    if (!instance) {
        instance.reset(new ApplicationContext(readInstallationFolder()));
        published.store(instance.get(), std::memory_order_release);
    }
    return *instance;
}

void ApplicationContext::initialize() {
    if (getInstance() != nullptr) {
        return;
    }
    MutexLock processLock(processMutex);
    initializeSettings();
    std::lock_guard lock(instanceMutex);
    if (!instance) {
        createLocked();
        startUpdateCheckThread();
    }
}

ApplicationContext& ApplicationContext::create() {
    std::lock_guard lock(instanceMutex);
    return createLocked();
}

void ApplicationContext::destroy() {
    std::lock_guard lock(instanceMutex);
    published.store(nullptr, std::memory_order_release);
    instance.reset();
}

void ApplicationContext::setScriptEngineStart(ScriptEngineStart start) {
    scriptEngineStart() = start ? std::move(start) : initializeScriptEngine;
    scriptEngineTried = false;
}

std::vector<std::u16string> ApplicationContext::getKernelFolders() const {
    {
        std::lock_guard lock(kernelFoldersMutex);
        if (kernelFoldersSet_) {
            return kernelFolders_;
        }
    }
    const Options::Values options = Options::options().get();
    std::vector<std::u16string> candidates;
    if (options.betaMode && options.kernelFolderSelection != 0) {
        switch (options.kernelFolderSelection) {
            case 2:
                candidates.push_back(options.kernelFolderTwo);
                break;
            case 3:
                candidates.push_back(options.kernelFolderThree);
                break;
            default:
                candidates.push_back(options.kernelFolderOne);
                break;
        }
    }
    candidates.push_back(installationFolder);
    {
        std::lock_guard lock(kernelFoldersMutex);
        const std::vector<std::u16string>& fallback = fallbackKernelFolders();
        candidates.insert(candidates.end(), fallback.begin(), fallback.end());
    }
    std::vector<std::u16string> folders;
    for (const std::u16string& folder : candidates) {
        if (isAbsolutePath(folder) && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

void ApplicationContext::setFallbackKernelFolders(std::vector<std::u16string> folders) {
    std::lock_guard lock(kernelFoldersMutex);
    fallbackKernelFolders() = std::move(folders);
}

void ApplicationContext::setKernelFolders(std::vector<std::u16string> folders) {
    std::lock_guard lock(kernelFoldersMutex);
    kernelFolders_ = std::move(folders);
    kernelFoldersSet_ = true;
}

std::u16string ApplicationContext::getTemporaryFolder() const {
    std::u16string option = Options::options().getIntermediateFolder();
    std::u16string system = getTempFolder();
    if (system.empty()) {
        // Never fall back on the current folder.
        return isAbsolutePath(option) ? option : std::u16string();
    }
    std::u16string product = combinePath(system, u"Lumaro");
    // Private to the user like the folder it stands in; one that fails the
    // checks (a link, another user's) is not used.
    if (preparePrivateFolder(product) != 0 &&
        !(closeToOthers(product) && preparePrivateFolder(product) == 0)) {
        return isAbsolutePath(option) ? option : std::u16string();
    }
    return combinePath(product, option);
}

const Document* ApplicationContext::getDocument() const {
    static const MastercamDocument document;
    return &document;
}

mastercam::CWnd* ApplicationContext::getMainWindow() const { return MasterCam::getMainWindow(); }

void logError(const std::u16string&) {}
void logInformation(const std::u16string&) {}
void logWarning(const std::u16string&) {}
