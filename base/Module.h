#pragma once
// Modules of the process: the host program and every library mapped into it,
// this library among them. A module handle is the base address of a module's
// image; null means no module. Nothing here throws: failures answer null, 0 or
// an empty text, and only freeLibrary reports a system error code.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/DateTime.h"

using ModuleHandle = void*;

struct LoadedModule {
    ModuleHandle module = nullptr;
    std::u16string path;
};

// Loads a library by path, or by bare name through the loader's search; null on
// failure. "kernel32.dll" and "ntdll.dll" give the built-in system modules.
ModuleHandle loadLibrary(const std::u16string& path);
// Why the calling thread's last loadLibrary failed, as the loader tells it;
// empty after a load that succeeded.
std::u16string getLoadLibraryFailure();
// Gives back one load: 0, or the system error code (6 for a handle that
// loadLibrary did not give out).
uint32_t freeLibrary(ModuleHandle module);

// The host program.
ModuleHandle getMainModule();
// A loaded module by file name, or by full path when the name holds a '/';
// null when no such module is loaded.
ModuleHandle getModule(const std::u16string& name);
// The module that holds this code, found once and kept.
ModuleHandle getThisModule();
// The module whose image holds the address; null when none does.
ModuleHandle getModuleContaining(const void* address);

// An entry point the module defines; null for a null module or name.
void* getProcAddress(ModuleHandle module, const char* name);
// An entry point of the host program's global scope; null for a null name.
void* getProcAddressInMain(const char* name);

// The full path of a module's file (the host program's for null); empty when
// the handle is not a module.
std::u16string getModulePath(ModuleHandle module);

// The bytes from the address to the end of the image that holds it; 0 when no
// image does.
uint64_t getImageRegionSize(const void* address);

// The link time stamp of a PE image; 0 when the image is not one. A module
// handle is read over its mapped headers, so the modules of this system (ELF
// images) answer 0; the span form reads an image held in memory.
DateTime getModuleTimestamp(ModuleHandle module);
DateTime getModuleTimestamp(std::span<const uint8_t> image);

// The ImageBase field of a PE image's optional header (PE32 or PE32+); 0 when
// the image is not one, has no optional header or one of another kind.
uint64_t getPreferredImageBase(ModuleHandle module);
uint64_t getPreferredImageBase(std::span<const uint8_t> image);

// Every module mapped in the process, in ascending address order.
std::vector<LoadedModule> listLoadedModules();
