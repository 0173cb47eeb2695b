// The functions the host finds by name in the add-in's library. Each catches
// everything: nothing thrown may cross into the host.

#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/SettingsStartup.h"
#include "qor/VersionCheck.h"
#include "qor/entry/BackplotEntries.h"
#include "qor/entry/FailureReporting.h"
#include "qor/entry/FunctionTable.h"
#include "qor/entry/HookDispatcher.h"
#include "qor/entry/ToolpathGenerator.h"
#include "qor/mastercam/HostMessage.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/PartFileCache.h"
#include "qor/ui/manager/AboutDialog.h"
#include "standins/mastercam/MachineGroups.h"

#define QOR_HOOK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const Message BEING_INITIALIZED = "This operation is currently being initialized by the user.";

// The entry unit named in failure reports.
constexpr const char16_t* ENTRY_UNIT = u"qor/entry/HookExports";
#define QOR_CATCH_LOCATION() (CatchLocation{ENTRY_UNIT, static_cast<uint32_t>(__LINE__)})

// The result of a command that answers 3 when the first gate refuses.
constexpr int REFUSED = 3;

// The gates of the commands: the first gate, then the first-run check.
bool passGates() { return initializeHook() && checkFirstRun(); }

// The session ends after a hook unless the library is resident, so that the
// next entry starts it afresh.
void endHookSession() {
    if (Global::residentReferences == 0) {
        MasterCam::invalidateSession();
    }
}

// A menu command's body: 3 when the first gate refuses, else 0, every
// failure reported through the reporter slot.
template <class Work>
int runCommand(Work work, uint32_t line) {
    try {
        if (!initializeHook()) {
            return REFUSED;
        }
        if (!checkFirstRun()) {
            return 0;
        }
        work();
    } catch (...) {
        try {
            reportCurrentException(CatchLocation{ENTRY_UNIT, line});
        } catch (...) {
        }
    }
    return 0;
}

// An operation hook through the dispatcher: the dispatcher's result, true
// when a gate refused, false when something escaped.
bool runHook(HookEntry kind, bool gated) {
    try {
        if (!gated) {
            MasterCam::beginSession();
        } else if (!passGates()) {
            return true;
        }
        const bool result = dispatchHook(kind);
        endHookSession();
        return result;
    } catch (...) {
        try {
            reportCurrentException(QOR_CATCH_LOCATION());
        } catch (...) {
        }
    }
    return false;
}

// The backplot and verify commands reach the operations without the dispatcher.
void refreshOperations() {
    OperationCache::refresh();
    MasterCam::reloadOperations();
}

}  // namespace

QOR_HOOK_EXPORT int m_main() {
    try {
        // The host is asked for its active machine group first; the answer is not needed.
        mastercam::OMgetActiveMachineGroup(false);
        if (passGates() && !openingHook) {
            dispatchHook(HookEntry::MainMenu);
            endHookSession();
        }
    } catch (...) {
        try {
            reportCurrentException(QOR_CATCH_LOCATION());
        } catch (...) {
        }
    }
    return 0;
}

QOR_HOOK_EXPORT int m_about() {
    return runCommand([] { panels::AboutDialog().DoModal(); }, __LINE__);
}

QOR_HOOK_EXPORT int m_backplot() {
    return runCommand(
        [] {
            refreshOperations();
            backplotEntry();
        },
        __LINE__);
}

QOR_HOOK_EXPORT int m_verify() {
    return runCommand(
        [] {
            refreshOperations();
            verifyEntry();
        },
        __LINE__);
}

// One creation command per strategy; the 2D contour's makes a 2D contour
// operation like its sisters.
#define QOR_CREATE_EXPORT(name, strategy)                                                  \
    QOR_HOOK_EXPORT int m_create_##name() {                                                \
        return runCommand([] { ToolpathGenerator::createOperation(strategy); }, __LINE__); \
    }
QOR_CREATE_EXPORT(contour, Strategy::CONTOUR)
QOR_CREATE_EXPORT(pocket, Strategy::POCKET)
QOR_CREATE_EXPORT(horizontal_clearing, Strategy::HORIZONTAL_CLEARING)
QOR_CREATE_EXPORT(scallop, Strategy::SCALLOP)
QOR_CREATE_EXPORT(pencil, Strategy::PENCIL)
QOR_CREATE_EXPORT(parallel, Strategy::PARALLEL)
QOR_CREATE_EXPORT(radial, Strategy::RADIAL)
QOR_CREATE_EXPORT(spiral, Strategy::SPIRAL)
QOR_CREATE_EXPORT(adaptive_clearing, Strategy::ADAPTIVE_CLEARING)
QOR_CREATE_EXPORT(adaptive_clearing_2d, Strategy::ADAPTIVE_CLEARING_2D)
QOR_CREATE_EXPORT(pocket_2d, Strategy::POCKET_2D)
QOR_CREATE_EXPORT(swarf, Strategy::SWARF)
QOR_CREATE_EXPORT(drilling, Strategy::DRILLING)
QOR_CREATE_EXPORT(parallel_roughing, Strategy::PARALLEL_ROUGHING)
QOR_CREATE_EXPORT(morph, Strategy::MORPH)
QOR_CREATE_EXPORT(contour_2d, Strategy::CONTOUR_2D)

// The import of a parameters document the user picks as a new operation,
// edited in its sheet as a created one is.
QOR_HOOK_EXPORT int m_import_parameters() {
    return runCommand([] { ToolpathGenerator::importOperation(0); }, __LINE__);
}

QOR_HOOK_EXPORT int m_notify(int message) {
    try {
        ensureApplicationContext();
        // A new or another part: the cached parameter sets and the part's
        // regeneration records belong to the old one.
        if (message == 3 || message == 6) {
            OperationCache::clear();
            if (PartFileCache* cache = PartFileCache::getInstance()) {
                cache->forgetPartFile();
            }
        }
    } catch (...) {
        try {
            reportCurrentException(QOR_CATCH_LOCATION());
        } catch (...) {
        }
    }
    return 0;
}

QOR_HOOK_EXPORT int m_version(int version) { return version >= 2400 && version <= 2499 ? version : 2400; }

QOR_HOOK_EXPORT int hook_parameters() { return runHook(HookEntry::Parameters, true) ? 0 : 1; }

QOR_HOOK_EXPORT int hook_tool() {
    runHook(HookEntry::ToolPage, true);
    return 0;
}

QOR_HOOK_EXPORT int hook_geometry() {
    runHook(HookEntry::GeometryPage, true);
    return 0;
}

QOR_HOOK_EXPORT int hook_regenerate() { return runHook(HookEntry::Regenerate, false) ? 0 : 1; }

QOR_HOOK_EXPORT int hook_init() {
    try {
        MasterCam::beginSession();
        ensureApplicationContext();
        showHostMessage(getMessageText(BEING_INITIALIZED), Product::getTitle());
    } catch (...) {
        try {
            reportCurrentException(QOR_CATCH_LOCATION());
        } catch (...) {
        }
    }
    return 0;
}

// The one way other programs in the host's process reach the add-in's plain functions.
QOR_HOOK_EXPORT void* get_function(const char* name) { return functiontable::getFunction(name); }

// The preferences as the settings start-up reads them, whichever entry comes first.
QOR_HOOK_EXPORT int is_multi_threadable() {
    try {
        initializeSettings();
    } catch (...) {
        try {
            reportCurrentException(QOR_CATCH_LOCATION());
        } catch (...) {
        }
    }
    return Options::options().getAllowMultiThreading() ? 0 : 3;
}

QOR_HOOK_EXPORT int is_no_tool() { return 3; }

// The host passes a flag to set; a null pointer is left alone.
QOR_HOOK_EXPORT void hook_nci_left(void*, char* flag) {
    if (flag != nullptr) {
        *flag = 1;
    }
}

QOR_HOOK_EXPORT void hook_nci_right(void*, char* flag) {
    if (flag != nullptr) {
        *flag = 1;
    }
}

QOR_HOOK_EXPORT void update(void*, char* flag) {
    if (flag != nullptr) {
        *flag = 1;
    }
}
