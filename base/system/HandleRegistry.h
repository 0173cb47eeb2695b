#pragma once
// A process-wide register of native handles for finding handle errors: holders
// register a handle when they take it and unregister it when they let it go,
// saying whether they closed it. Handles that are not valid, closed twice, or
// let go by their last holder without being closed are findings: each is
// described for the debug trace, and when the property kHandleErrorModeProperty
// holds exactly "debug", the register breaks into an attached debugger.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/os/HandleTable.h"

inline constexpr char16_t kHandleErrorModeProperty[] =
    u"http://www.varno.example/namespace/utility/handle-manager/error-mode";

// The type name of the object a handle names, from the system module's object
// query: "Event", "Mutant", "Semaphore", "Thread", "File"; "unspecified" when
// the query does not know it. Throws NotSupportedException when the system
// module offers no object query.
std::u16string getHandleObjectTypeName(platform::NativeHandle handle);

bool isValidHandle(platform::NativeHandle handle);
bool isInheritableHandle(platform::NativeHandle handle);
// Handles cannot be protected from closing here: true for every valid handle.
bool isClosableHandle(platform::NativeHandle handle);
// 0 character device, 1 disk file, 2 pipe or socket, 3 anything else.
uint32_t getHandleFileType(platform::NativeHandle handle);

// Breaks into the debugger when the error-mode property is exactly "debug";
// answers whether it did.
bool applyHandleErrorMode();

class HandleRegistry {
public:
    // The one register of the process.
    static HandleRegistry& instance();

    // Counts one more registration; the pseudo handles are ignored. Always true.
    bool registerHandle(platform::NativeHandle handle);
    // Counts one registration less and checks the handle; false when it was not registered.
    bool unregisterHandle(platform::NativeHandle handle, bool closed);
    // Describes every registered handle for the debug trace.
    void dump();

    // Registrations of a handle (0 when it has no entry), and the findings so far.
    int32_t getCount(platform::NativeHandle handle);
    uint32_t getFindingCount();

private:
    struct Entry {
        int32_t count = 0;
        bool closed = false;
    };
    void report(platform::NativeHandle handle, int32_t count, const char* finding);

    std::mutex lock_;
    std::map<platform::NativeHandle, Entry> entries_;
    uint32_t findings_ = 0;
};
