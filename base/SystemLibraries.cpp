/*
 * Loads two system modules during static initialisation, through the constructor of one static
 * object, and frees them in reverse order when that object is destroyed.
 */
#include "base/SystemLibraries.h"

bool consoleControlHandler(uint32_t /*eventType*/) { return true; }

ModuleHandle ntdllModule = nullptr;
ModuleHandle kernel32Module = nullptr;

void loadSystemLibraries() {
    ntdllModule = loadLibrary(u"ntdll.dll");
    kernel32Module = loadLibrary(u"kernel32.dll");
}

void freeSystemLibraries() {
    freeLibrary(kernel32Module);
    freeLibrary(ntdllModule);
}

namespace {

struct SystemLibraries {
    SystemLibraries() { loadSystemLibraries(); }
    ~SystemLibraries() { freeSystemLibraries(); }
} systemLibraries;

}  // namespace
