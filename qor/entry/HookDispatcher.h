#pragma once
// The add-in's entries from the host: the gate of the commands, the common
// body of the menu and operation hooks (dispatchHook), and the state they
// share. Everything here runs on the host's interface thread.

#include <cstdint>
#include <functional>
#include <string>

#include "qor/SettingsStartup.h"

// The entry kinds of dispatchHook.
enum class HookEntry : int32_t {
    MainMenu = 1,
    Parameters = 2,
    ToolPage = 3,
    GeometryPage = 4,
    Regenerate = 5,
};

namespace Global {
// Dispatcher runs in progress.
extern int32_t hookDepth;
// References the library holds on itself (0 or 1).
extern uint32_t residentReferences;
}  // namespace Global

// True while the function table's "open" has the host run the add-in; the
// main menu entry then does nothing.
extern bool openingHook;

// Creates the application context when there is none, and puts the
// message-box reporter in the reporter slot while that holds the default,
// whichever entry comes first.
void ensureApplicationContext();

// The first gate of the commands: host session, application context (with the
// message-box reporter installed), and "The C-hook is already running." while
// a dispatcher run is in progress (false).
bool initializeHook();

// The common body of the hooks: priority, handlers, depth, version check,
// module lock, then the work of the entry kind; whatever happens everything is
// set back. Answers the entry's result. Never throws.
bool dispatchHook(HookEntry kind);

// Makes the library resident when "keep module resident" asks for it; true
// when it is resident or the preference is off.
bool keepModuleResident();
// Shows which copy of the add-in holds the module lock.
void reportModuleLocked();
// The module-lock property's name on the host's main window.
std::u16string getModuleLockProperty();

// Operations marked as being edited by the parameters entry.
void markEditing(uint32_t operationId);
void clearEditing(uint32_t operationId);
bool isEditing(uint32_t operationId);

// The work of the entry kinds 1 to 4 on the current operation (0 for the main
// menu) may be installed by the unit that builds it. Without installed work
// kind 1 opens the main menu, kind 2 runs the parameters entry and kinds 3 and
// 4 the parameters dialog on the tool or geometry page. Kind 5 always hands
// the regeneration over to the host.
using HookWork = std::function<bool(uint32_t operationId)>;
// Installs the work of a kind (an empty function puts back the built-in one);
// answers the previous one.
HookWork setHookWork(HookEntry kind, HookWork work);
