/*
 * Answers questions about loaded modules by asking the platform layer, converting between wide
 * text and UTF-8 on the way. A second group of functions parses PE headers directly: the handle
 * forms fetch a module's header bytes and pass them to the span forms, which find the file header
 * first and read fields at fixed distances from it. Each field is checked against the image's
 * length before it is read, since offsets come from the image itself.
 */
#include "base/Module.h"

#include <atomic>

#include "base/CodePage.h"
#include "platform/os/Modules.h"
#include "platform/os/SystemModule.h"

namespace {

// Never called: its address is known to lie inside this library.
void moduleMarker() {}

// Relaxed order is enough, because only the address itself is shared and no other data is
// published with it.
std::atomic<ModuleHandle> thisModule{nullptr};

// Little-endian: the bytes 50 45 00 00 (hex) give 0x00004550. The caller checks the range with
// fits first.
uint64_t read(std::span<const uint8_t> image, uint64_t offset, unsigned bytes) {
    uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        value |= uint64_t(image[offset + i]) << (8 * i);
    }
    return value;
}

bool fits(std::span<const uint8_t> image, uint64_t offset, unsigned bytes) {
    // Compares with what is left after the offset, because offset + bytes could wrap. In a
    // 102-byte image, offset 100 leaves 2, so 4 bytes do not fit. The first test keeps the
    // subtraction from going below zero.
    return offset <= image.size() && bytes <= image.size() - offset;
}

// The offset of the file header that follows the "PE\0\0" signature; 0 when the
// image does not start with "MZ" or its signature is missing.
uint64_t fileHeaderOffset(std::span<const uint8_t> image) {
    // Room for 4 bytes at 60 also proves that bytes 0 and 1 exist, so the fits test must come
    // first.
    if (!fits(image, 60, 4) || image[0] != 'M' || image[1] != 'Z') {
        return 0;
    }
    uint64_t signature = read(image, 60, 4);
    if (!fits(image, signature, 4) || read(image, signature, 4) != 0x00004550) {
        return 0;
    }
    return signature + 4;
}

}  // namespace

ModuleHandle loadLibrary(const std::u16string& path) { return platform::loadModule(toUTF8(path)); }

std::u16string getLoadLibraryFailure() { return fromUTF8(platform::moduleLoadFailure()); }

uint32_t freeLibrary(ModuleHandle module) { return platform::freeModule(module); }

ModuleHandle getMainModule() { return platform::programModule(); }

ModuleHandle getModule(const std::u16string& name) {
    std::string wanted = toUTF8(name);
    // System modules are matched before the mapped ones, so their names win over a file of the
    // same name.
    if (void* system = platform::findSystemModule(wanted); system != nullptr) {
        return system;
    }
    bool byPath = wanted.find('/') != std::string::npos;
    for (const platform::ModuleInfo& module : platform::listModules()) {
        std::string_view path = module.path;
        // For a path without '/', rfind answers npos and npos + 1 wraps to 0, which keeps the
        // whole path.
        std::string_view candidate = byPath ? path : path.substr(path.rfind('/') + 1);
        if (!wanted.empty() && candidate == wanted) {
            return module.base;
        }
    }
    return nullptr;
}

ModuleHandle getThisModule() {
    ModuleHandle module = thisModule.load(std::memory_order_relaxed);
    if (module == nullptr) {
        // Concurrent first calls find the same value.
        module = getModuleContaining(reinterpret_cast<const void*>(&moduleMarker));
        thisModule.store(module, std::memory_order_relaxed);
    }
    return module;
}

ModuleHandle getModuleContaining(const void* address) { return platform::moduleContaining(address); }

void* getProcAddress(ModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr) {
        return nullptr;
    }
    return platform::findProcedure(module, name);
}

void* getProcAddressInMain(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    return platform::findGlobalProcedure(name);
}

std::u16string getModulePath(ModuleHandle module) {
    platform::ModuleInfo info;
    if (!platform::findModule(module == nullptr ? platform::programModule() : module, info)) {
        return {};
    }
    return fromUTF8(info.path);
}

uint64_t getImageRegionSize(const void* address) {
    auto at = reinterpret_cast<uintptr_t>(address);
    for (const platform::ModuleInfo& module : platform::listModules()) {
        auto base = reinterpret_cast<uintptr_t>(module.base);
        // Subtracting after the first test avoids base + size, which could overflow. With base
        // 0x1000 and size 0x3000, the address 0x1800 lies 0x800 in and leaves 0x2800 bytes.
        if (at >= base && at - base < module.size) {
            return module.size - (at - base);
        }
    }
    return 0;
}

DateTime getModuleTimestamp(ModuleHandle module) {
    return module == nullptr ? DateTime(0) : getModuleTimestamp(platform::moduleHeaderBytes(module));
}

DateTime getModuleTimestamp(std::span<const uint8_t> image) {
    uint64_t fileHeader = fileHeaderOffset(image);
    if (fileHeader == 0 || !fits(image, fileHeader + 4, 4)) {
        return DateTime(0);
    }
    // The 32-bit stamp is read as unsigned and then widened, so values from 0x80000000 up stay
    // positive.
    int64_t seconds = int64_t(read(image, fileHeader + 4, 4));
    return DateTime::fromSecondsSince1970(seconds);
}

uint64_t getPreferredImageBase(ModuleHandle module) {
    return module == nullptr ? 0 : getPreferredImageBase(platform::moduleHeaderBytes(module));
}

uint64_t getPreferredImageBase(std::span<const uint8_t> image) {
    uint64_t fileHeader = fileHeaderOffset(image);
    if (fileHeader == 0 || !fits(image, fileHeader + 16, 2) || read(image, fileHeader + 16, 2) == 0) {
        return 0;
    }
    // The file header is 20 bytes long, and its field at 16, tested above, holds the optional
    // header's size.
    uint64_t optionalHeader = fileHeader + 20;
    if (!fits(image, optionalHeader, 2)) {
        return 0;
    }
    uint64_t magic = read(image, optionalHeader, 2);
    if (magic == 0x10B && fits(image, optionalHeader + 28, 4)) {
        return read(image, optionalHeader + 28, 4);
    }
    // PE32+ has an 8-byte base at 24, where PE32 has a 4-byte one at 28.
    if (magic == 0x20B && fits(image, optionalHeader + 24, 8)) {
        return read(image, optionalHeader + 24, 8);
    }
    return 0;
}

std::vector<LoadedModule> listLoadedModules() {
    std::vector<LoadedModule> modules;
    for (const platform::ModuleInfo& module : platform::listModules()) {
        modules.push_back({module.base, fromUTF8(module.path)});
    }
    return modules;
}
