#include "qor/entry/HookDispatcher.h"

#include <array>
#include <new>
#include <set>
#include <utility>

#include "base/CodePage.h"
#include "base/Format.h"
#include "base/Module.h"
#include "base/Thread.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Files.h"
#include "platform/ui/core/DispatchErrors.h"
#include "qor/ApplicationContext.h"
#include "qor/ApplicationRegistration.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/entry/FailureReporting.h"
#include "qor/entry/MainMenu.h"
#include "qor/entry/ParametersDialog.h"
#include "qor/entry/RegenerationHandOver.h"
#include "qor/mastercam/HookParameters.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "standins/mastercam/Dialogs.h"

int32_t Global::hookDepth = 0;
uint32_t Global::residentReferences = 0;
bool openingHook = false;

namespace {

const Message ALREADY_RUNNING = "The C-hook is already running.";
const Message ALREADY_RUNNING_FROM = "The C-hook is already running from '%1'.";
const Message VERSION_CONFLICT = "The C-hook is not compatible with version %1.%2 of Mastercam.";
const Message VERSION_CONFLICT_CAPTION = "Version conflict";
const Message EXCEPTION_CAPTION = "Exception";
const Message UNEXPECTED_EXCEPTION = "Unexpected exception occured.";

constexpr int32_t THREAD_PRIORITY_HIGHEST = 2;

std::array<HookWork, 6> hookWork;
std::set<uint32_t> editedOperations;

HookWork& workOf(HookEntry kind) { return hookWork.at(static_cast<size_t>(kind)); }

// The parameters dialog opened on the page of the tool or geometry hook; once
// it wrote the operation, the host's current record takes the table's copy.
bool openParametersPage(HookEntry kind, uint32_t operationId, const Parameters& loaded) {
    Parameters copy = loaded;
    Options::options().setPreviousDialogPage(kind == HookEntry::ToolPage ? u"tool" : u"geometry");
    if (parametersDialog(mastercam::Operation(operationId), &copy, false) != 0) {
        MasterCam::setCurrentOperation(operationId);
    }
    return true;
}

// Installed work first; without it the parameters entry (kind 2) and the
// dialog on its page (kinds 3 and 4). The main menu has no work of its own here.
bool runWork(HookEntry kind, uint32_t operationId, const Parameters* loaded = nullptr) {
    if (const HookWork& work = workOf(kind)) {
        return work(operationId);
    }
    switch (kind) {
        case HookEntry::Parameters:
            return parametersEntry();
        case HookEntry::ToolPage:
        case HookEntry::GeometryPage:
            return loaded != nullptr && openParametersPage(kind, operationId, *loaded);
        default:
            return false;
    }
}

// The failure of an entry's work in the error box "Exception".
void showWorkFailure() {
    std::u16string text;
    try {
        throw;
    } catch (const Exception& exception) {
        text = dynamic_cast<const NativeException*>(&exception) != nullptr
                   ? exception.getMessage()
                   : getMessageText(UNEXPECTED_EXCEPTION);
    } catch (const std::bad_alloc& exception) {
        text = format(u"Memory allocation exception: %1", toWide(exception.what()));
    } catch (...) {
        text = getMessageText(UNEXPECTED_EXCEPTION);
    }
    showHostMessage(text, getMessageText(EXCEPTION_CAPTION));
}

// Undoes on scope exit what the dispatcher set up on the way in.
class DispatchScope {
public:
    DispatchScope() : previousNewHandler_(std::set_new_handler(&outOfMemoryNewHandler)) {
        ++Global::hookDepth;
    }
    ~DispatchScope() {
        // Only the lock this entry took goes, and not when the library became
        // resident during the run: then it keeps the lock for the process.
        if (lockTaken_ && Global::residentReferences == 0) {
            if (mastercam::CWnd* window = MasterCam::getMainWindow()) {
                window->RemoveProp(getModuleLockProperty().c_str());
            }
        }
        --Global::hookDepth;
        std::set_new_handler(previousNewHandler_);
        if (mastercam::CWnd* window = MasterCam::getMainWindow()) {
            window->EnableWindow(true);
        }
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    void lockTaken() { lockTaken_ = true; }

private:
    std::new_handler previousNewHandler_;
    bool lockTaken_ = false;
};

// The editing mark of the parameters entry, cleared however the work ends.
// (The add-in never changes the process's current folder, so there is no
// folder to give back.)
class OperationWorkScope {
public:
    OperationWorkScope(HookEntry kind, uint32_t operationId)
        : operationId_(operationId), editing_(kind == HookEntry::Parameters) {
        if (editing_) {
            markEditing(operationId_);
        }
    }
    ~OperationWorkScope() {
        if (editing_) {
            clearEditing(operationId_);
        }
    }
    OperationWorkScope(const OperationWorkScope&) = delete;
    OperationWorkScope& operator=(const OperationWorkScope&) = delete;

private:
    uint32_t operationId_;
    bool editing_;
};

// The modeless sheets (views, finished regenerations) close when an entry
// that found a current operation ends.
struct CloseSheetsScope {
    CloseSheetsScope() = default;
    ~CloseSheetsScope() { closeAllParametersSheets(); }
    CloseSheetsScope(const CloseSheetsScope&) = delete;
    CloseSheetsScope& operator=(const CloseSheetsScope&) = delete;
};

bool runOperationWork(HookEntry kind) {
    if (!MasterCam::updateCurrentOperation()) {
        return false;
    }
    const CloseSheetsScope closeSheets;
    const uint32_t id = MasterCam::getCurrentOperationId();
    OperationWorkScope scope(kind, id);
    const mastercam::Operation operation(id);
    if (operation.isEmpty() || MasterCam::getCurrentOperationRecord().isEmpty()) {
        return false;
    }
    if (kind == HookEntry::Parameters) {
        return runWork(kind, id);
    }
    Validified<Parameters> parameters;
    if (!loadHookParameters(parameters, id).isValid()) {
        return false;
    }
    if (kind == HookEntry::Regenerate) {
        return handOverRegeneration(operation);
    }
    // The dialog's own answer is not the entry's: kinds 3 and 4 answer true once it ran.
    runWork(kind, id, &*parameters);
    return true;
}

}  // namespace

void ensureApplicationContext() {
    initializeSettings();
    ApplicationContext::initialize();
    installParametersSheets();
    if (getErrorReporter() == &defaultErrorReporter) {
        setErrorReporter(&showErrorReport);
    }
    // What a dialog's handler lets out reaches the same reporters; the dialog stays open.
    platform::ui::setDispatchErrorReporter(&reportDispatchedException);
}

bool initializeHook() {
    initializeSettings();
    MasterCam::beginSession();
    ensureApplicationContext();
    if (Global::hookDepth != 0) {
        showHostMessage(getMessageText(ALREADY_RUNNING), Product::getTitle());
        return false;
    }
    return true;
}

bool dispatchHook(HookEntry kind) {
    bool result = false;
    try {
        initializeSettings();
        ScopedThreadPriority priority(THREAD_PRIORITY_HIGHEST);
        DispatchScope scope;
        ensureApplicationContext();
        if (kind == HookEntry::MainMenu) {
            keepModuleResident();
        }
        if (MasterCam::getMajorVersion() < 9) {
            showHostMessage(format(getMessageText(VERSION_CONFLICT), MasterCam::getMajorVersion(),
                                   MasterCam::getMinorVersion()),
                            getMessageText(VERSION_CONFLICT_CAPTION));
            return false;
        }
        if (Global::residentReferences == 0) {
            mastercam::CWnd* window = MasterCam::getMainWindow();
            const std::u16string property = getModuleLockProperty();
            if (window != nullptr && window->GetProp(property.c_str()) != 0) {
                reportModuleLocked();
                return false;
            }
            if (window != nullptr &&
                window->SetProp(property.c_str(), reinterpret_cast<uintptr_t>(getThisModule()))) {
                scope.lockTaken();
            }
        }
        keepModuleResident();
        OperationCache::refresh();
        MasterCam::reloadOperations();
        try {
            if (kind == HookEntry::MainMenu) {
                // The main menu, unless other work was installed in its place.
                registerApplication([kind] {
                    if (workOf(kind)) {
                        runWork(kind, 0);
                    } else {
                        showMainMenu();
                    }
                });
                MasterCam::clearCurrentOperationRecord();
            } else {
                result = runOperationWork(kind);
            }
        } catch (...) {
            showWorkFailure();
        }
    } catch (...) {
        // Failures around the work (context, operation tables) are reported
        // like the work's own; the scopes have set everything back.
        try {
            showWorkFailure();
        } catch (...) {
        }
    }
    return result;
}

bool keepModuleResident() {
    if (!Options::options().getKeepModuleResident() || Global::residentReferences != 0) {
        return true;
    }
    ModuleHandle self = getThisModule();
    ModuleHandle loaded = loadLibrary(getModulePath(self));
    if (loaded == nullptr) {
        return false;
    }
    if (loaded != self) {
        freeLibrary(loaded);
        return false;
    }
    ++Global::residentReferences;
    return true;
}

std::u16string getModuleLockProperty() { return Product::getNamespaceUri(u"qor/module-lock"); }

void reportModuleLocked() {
    mastercam::CWnd* window = MasterCam::getMainWindow();
    const uintptr_t holder = window != nullptr ? window->GetProp(getModuleLockProperty().c_str()) : 0;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the property holds a module handle
    const std::u16string path = getLongPath(getModulePath(reinterpret_cast<ModuleHandle>(holder)));
    showHostMessage(format(getMessageText(ALREADY_RUNNING_FROM), path), Product::getTitle());
}

void markEditing(uint32_t operationId) { editedOperations.insert(operationId); }
void clearEditing(uint32_t operationId) { editedOperations.erase(operationId); }
bool isEditing(uint32_t operationId) { return editedOperations.contains(operationId); }

HookWork setHookWork(HookEntry kind, HookWork work) { return std::exchange(workOf(kind), std::move(work)); }
