#pragma once
// The modules of the process over the dynamic loader: the program and every
// shared object mapped into it. A module is named by its base, the address of
// its first mapped byte (where its ELF header lies). The built-in system modules
// (SystemModule.h) load, free and answer look-ups here as well.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct ModuleInfo {
    void* base = nullptr;
    size_t size = 0;   // from the base to the end of the last segment, in whole pages
    std::string path;  // absolute for the program and for libraries found by search
};

// Every mapped module but the kernel's virtual one, in ascending base order.
std::vector<ModuleInfo> listModules();

// The module with that base; false when there is none.
bool findModule(const void* base, ModuleInfo& info);

// The program's module.
void* programModule();

// The base of the module whose segments hold the address; null when none does.
void* moduleContaining(const void* address);

// Loads a library by path or bare name (the loader's search applies) and
// answers its base, or the built-in module of that name; null on failure.
// Every successful load counts: freeModule gives one back.
void* loadModule(const std::string& path);
// Why the calling thread's last loadModule failed (the loader's text); empty
// after a load that succeeded.
const std::string& moduleLoadFailure();
// 0, or 6 for a base that loadModule did not give out.
uint32_t freeModule(void* base);

// The address of an exported symbol defined in that module; null when the
// module does not define it.
void* findProcedure(void* base, const char* name);
// The first definition of the name in the program's global scope (the program,
// then the libraries it was linked with).
void* findGlobalProcedure(const char* name);

// The bytes of a module's first segment, which begins at the base and holds
// its file headers; empty for anything that is not a module base.
std::span<const uint8_t> moduleHeaderBytes(const void* base);

}  // namespace platform
