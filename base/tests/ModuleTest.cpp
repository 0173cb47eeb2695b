/*
 * Checks the module queries against the live process, taking expected answers from elsewhere: the
 * /proc/self/exe link, addresses of known functions and a search of the module list. A module
 * handle is the base address of its image, which lets the tests move between addresses, handles,
 * paths and sizes and compare the results. System modules such as kernel32.dll are different: they
 * answer entry point lookups but have no file or header. Since the loaded images are ELF, the PE
 * header readers are tested on blocks assembled in memory.
 */
#include <gnu/libc-version.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/Memory.h"
#include "base/Module.h"
#include "base/SystemLibraries.h"

namespace {

// Its address serves as a known code address inside the program's image.
int functionInThisProgram() { return 8; }

// Resolves the link to the real file, the form in which module paths are reported.
std::u16string programPath() { return fromUTF8(std::filesystem::canonical("/proc/self/exe").string()); }

// Matches the start of the file name, so "libc.so.6" is found whatever its folder, while
// "libcap.so" and "libc++.so" are not. Returns null when nothing matches, which callers must check
// first.
ModuleHandle libcModule() {
    for (const LoadedModule& module : listLoadedModules()) {
        std::filesystem::path path(toUTF8(module.path));
        if (path.filename().string().rfind("libc.so", 0) == 0) {
            return module.module;
        }
    }
    return nullptr;
}

TEST(Module, ThisModuleIsTheProgramThatHoldsThisCode) {
    ModuleHandle self = getThisModule();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(getThisModule(), self);
    EXPECT_EQ(getModuleContaining(reinterpret_cast<const void*>(&functionInThisProgram)), self);
    // Code and writable data lie in different segments of the image, yet both must lead to the
    // same handle.
    static int dataInThisProgram = 0;
    EXPECT_EQ(getModuleContaining(&dataInThisProgram), self);
    // The library is linked into this test program, so its module is the main one.
    EXPECT_EQ(getMainModule(), self);
    EXPECT_EQ(getModulePath(self), programPath());
    // A null handle stands for the main program here, not for a failed lookup.
    EXPECT_EQ(getModulePath(nullptr), programPath());
    std::filesystem::path folder = std::filesystem::path(toUTF8(getModulePath(self))).parent_path();
    EXPECT_EQ(folder, std::filesystem::canonical(QOR_BINARY_DIR "/base"));
    // The module starts with its ELF header.
    EXPECT_EQ(std::memcmp(self,
                          "\x7F"
                          "ELF",
                          4),
              0);
}

TEST(Module, AddressesOutsideEveryModuleHaveNone) {
    // Covers a small heap block, a large one and the stack, since a lookup that merely took the
    // nearest module below an address would wrongly claim some of them.
    auto small = std::make_unique<int>(1);
    auto large = std::make_unique<char[]>(8 << 20);  // mapped on its own
    int onStack = 0;
    EXPECT_EQ(getModuleContaining(small.get()), nullptr);
    EXPECT_EQ(getModuleContaining(large.get()), nullptr);
    EXPECT_EQ(getModuleContaining(&onStack), nullptr);
    EXPECT_EQ(getModuleContaining(nullptr), nullptr);
    EXPECT_EQ(getImageRegionSize(large.get()), 0u);
    EXPECT_EQ(getModulePath(reinterpret_cast<ModuleHandle>(large.get())), u"");
    // An address inside a module is not its handle.
    auto inside = reinterpret_cast<ModuleHandle>(reinterpret_cast<uintptr_t>(getThisModule()) + 16);
    // The address lies 16 bytes into the image, so it belongs to the module, but only the exact
    // base is accepted as a handle.
    EXPECT_EQ(getModulePath(inside), u"");
}

TEST(Module, ListHoldsEachModuleOnceInAddressOrder) {
    std::vector<LoadedModule> modules = listLoadedModules();
    ASSERT_GE(modules.size(), 3u);
    for (size_t i = 1; i < modules.size(); ++i) {
        // Strictly rising handles prove both the order and that no module is listed twice.
        EXPECT_LT(modules[i - 1].module, modules[i].module);
    }
    auto program = std::find_if(modules.begin(), modules.end(),
                                [](const LoadedModule& m) { return m.module == getThisModule(); });
    ASSERT_NE(program, modules.end());
    EXPECT_EQ(program->path, programPath());
    ModuleHandle libc = libcModule();
    ASSERT_NE(libc, nullptr);
    EXPECT_EQ(getModuleContaining(reinterpret_cast<const void*>(&gnu_get_libc_version)), libc);
    // Each entry must survive the round trip: its handle leads back to itself as an address, and
    // to the listed path as a module.
    for (const LoadedModule& module : modules) {
        EXPECT_FALSE(module.path.empty());
        EXPECT_EQ(getModuleContaining(module.module), module.module) << toUTF8(module.path);
        EXPECT_EQ(getModulePath(module.module), module.path);
        EXPECT_GT(getImageRegionSize(module.module), 0u);
    }
}

TEST(Module, FoundByFileNameOrPath) {
    ModuleHandle libc = libcModule();
    ASSERT_NE(libc, nullptr);
    std::u16string path = getModulePath(libc);
    EXPECT_EQ(getModule(path), libc);
    // The part after the last slash, for instance "libc.so.6", is enough to find the module.
    EXPECT_EQ(getModule(path.substr(path.rfind(u'/') + 1)), libc);
    EXPECT_EQ(getModule(programPath()), getMainModule());
    EXPECT_EQ(getModule(u"base_tests"), getMainModule());
    EXPECT_EQ(getModule(u"no-such-library.so"), nullptr);
    // A name with a folder has to match as a whole path; the familiar file name at its end does
    // not help.
    EXPECT_EQ(getModule(u"/no/such/libc.so.6"), nullptr);
    EXPECT_EQ(getModule(u""), nullptr);
}

// The size is counted from the given address to the end of the image, not from the base. An
// address 0x1000 bytes past the base therefore reports 0x1000 bytes less than the handle does, and
// adding the offset back gives the whole. Null gives 0.
TEST(Module, ImageRegionSizeRunsToTheImageEnd) {
    ModuleHandle self = getThisModule();
    uint64_t whole = getImageRegionSize(self);
    auto code = reinterpret_cast<uintptr_t>(&functionInThisProgram);
    uint64_t fromCode = getImageRegionSize(reinterpret_cast<const void*>(code));
    EXPECT_EQ(whole, fromCode + (code - reinterpret_cast<uintptr_t>(self)));
    // Images are mapped in whole pages, so the total is a multiple of 4096.
    EXPECT_EQ(whole % 4096, 0u);
    EXPECT_EQ(getImageRegionSize(nullptr), 0u);
}

TEST(Module, EntryPoints) {
    ModuleHandle libc = libcModule();
    ASSERT_NE(libc, nullptr);
    // A function of libc alone (the sanitizers replace some common ones).
    void* versionAddress = getProcAddress(libc, "gnu_get_libc_version");
    EXPECT_EQ(versionAddress, reinterpret_cast<void*>(&gnu_get_libc_version));
    EXPECT_EQ(getModuleContaining(versionAddress), libc);
    EXPECT_EQ(getProcAddress(libc, "no_such_entry_point"), nullptr);
    EXPECT_EQ(getProcAddress(libc, nullptr), nullptr);
    EXPECT_EQ(getProcAddress(nullptr, "gnu_get_libc_version"), nullptr);
    // Defined by libc, not by the program, so the program's module does not answer it.
    EXPECT_EQ(getProcAddress(getMainModule(), "gnu_get_libc_version"), nullptr);
    // Unlike the lookup in one module, this search reaches the libraries loaded with the program,
    // so it finds the libc function.
    EXPECT_EQ(getProcAddressInMain("gnu_get_libc_version"), versionAddress);
    EXPECT_EQ(getProcAddressInMain("no_such_entry_point"), nullptr);
    EXPECT_EQ(getProcAddressInMain(nullptr), nullptr);
    int notAModule = 0;
    EXPECT_EQ(getProcAddress(&notAModule, "gnu_get_libc_version"), nullptr);
}

// Loads are counted per library: the second load returns the same handle, and two frees succeed
// with 0. The third finds no load left to give back and returns 6. By then the handle is only
// passed as a number, since the image may be gone.
TEST(Module, LoadAndFreeALibrary) {
    std::u16string hook = fromUTF8(std::filesystem::canonical(QOR_HOOK_FILE).string());
    ModuleHandle first = loadLibrary(hook);
    ASSERT_NE(first, nullptr);
    ModuleHandle second = loadLibrary(hook);
    EXPECT_EQ(second, first);
    EXPECT_EQ(getModulePath(first), hook);
    EXPECT_EQ(getModule(hook), first);
    EXPECT_EQ(getModuleTimestamp(first), 0);  // an ELF image
    EXPECT_EQ(freeLibrary(first), 0u);
    EXPECT_EQ(freeLibrary(second), 0u);
    EXPECT_EQ(freeLibrary(first), 6u);  // every load given back

    EXPECT_EQ(loadLibrary(u"/no/such/library.so"), nullptr);
    EXPECT_EQ(loadLibrary(u""), nullptr);
    int notAModule = 0;
    // Only handles obtained from loadLibrary can be freed, so a stray address and the main program
    // are refused with the same code.
    EXPECT_EQ(freeLibrary(&notAModule), 6u);
    EXPECT_EQ(freeLibrary(getMainModule()), 6u);
}

TEST(Module, SystemModules) {
    ModuleHandle kernel32 = loadLibrary(u"kernel32.dll");
    ModuleHandle ntdll = loadLibrary(u"ntdll.dll");
    ASSERT_NE(kernel32, nullptr);
    ASSERT_NE(ntdll, nullptr);
    EXPECT_NE(kernel32, ntdll);
    // The library's start-up loaded the same two.
    EXPECT_EQ(kernel32Module, kernel32);
    EXPECT_EQ(ntdllModule, ntdll);
    // System module names are found regardless of letter case.
    EXPECT_EQ(getModule(u"KERNEL32.DLL"), kernel32);
    EXPECT_NE(getProcAddress(kernel32, "GetComputerNameExW"), nullptr);
    // A lookup of a function the module does not offer gives null, so callers must test the result
    // before calling it. Entry points also belong to one module: ntdll does not answer for a
    // kernel32 function.
    EXPECT_EQ(getProcAddress(kernel32, "GetNativeSystemInfo"), nullptr);
    EXPECT_EQ(getProcAddress(ntdll, "GetComputerNameExW"), nullptr);
    // The memory status query answers through the look-up.
    auto query =
        reinterpret_cast<GlobalMemoryStatusExFunction>(getProcAddress(kernel32, "GlobalMemoryStatusEx"));
    ASSERT_NE(query, nullptr);
    MemoryStatusRecord status = getMemoryStatus(query);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_GT(status.availableVirtual, 0u);
    // Not images: no file, no header, not in the module list.
    EXPECT_EQ(getModulePath(kernel32), u"");
    EXPECT_EQ(getModuleTimestamp(kernel32), 0);
    EXPECT_EQ(getPreferredImageBase(kernel32), 0u);
    for (const LoadedModule& module : listLoadedModules()) {
        EXPECT_NE(module.module, kernel32);
    }
    // Gives back the two loads made at the start of this test.
    EXPECT_EQ(freeLibrary(kernel32), 0u);
    EXPECT_EQ(freeLibrary(ntdll), 0u);
}

// A PE header block: "MZ", the header offset at 60, "PE\0\0", the file header
// and the start of an optional header.
struct PeBlock {
    // 0x80 bytes up to the PE header, 4 for the signature, 20 for the file header and 32 of the
    // optional header: 184 bytes, just enough to reach the end of the image base.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(0x80 + 24 + 32, 0);
    // Offsets are counted from the header at 0x80: the file header follows the signature at 0x84,
    // its stamp is at 0x88, and the optional header starts at 0x98.
    PeBlock(uint16_t magic, uint64_t imageBase, uint32_t stamp) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
        put(60, 0x80, 4);
        std::memcpy(bytes.data() + 0x80, "PE\0\0", 4);
        put(0x84, 0x8664, 2);  // machine
        put(0x86, 1, 2);       // sections
        put(0x88, stamp, 4);
        put(0x94, magic == 0x10B ? 0xE0 : 0xF0, 2);  // optional header size
        put(0x98, magic, 2);
        // The 32-bit layout keeps a 4-byte base at offset 28 and the 64-bit layout an 8-byte base
        // at 24. Both end at offset 32, the last byte of the block.
        if (magic == 0x10B) {
            put(0x98 + 28, imageBase, 4);
        } else {
            put(0x98 + 24, imageBase, 8);
        }
    }
    // Writes the low byte first, as PE files store numbers: put(60, 0x80, 4) gives 80 00 00 00.
    // The caller keeps at + count within the block, as nothing here checks it.
    void put(size_t at, uint64_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
        }
    }
};

TEST(Module, LinkStampAndPreferredBaseOfPeImages) {
    // Timestamps count microseconds and 1970 has this value, so a link stamp of s seconds becomes
    // s * 1000000 + epoch1970. A stamp of 0 is thus still distinct from the plain 0 that means no
    // header.
    constexpr int64_t epoch1970 = 11644473600000000;
    PeBlock pe64(0x20B, 0x140000000, 0);
    EXPECT_EQ(getModuleTimestamp(pe64.bytes), epoch1970);
    EXPECT_EQ(getPreferredImageBase(pe64.bytes), 0x140000000u);

    PeBlock pe32(0x10B, 0x400000, 1700000000);
    // 1700000000 seconds give 1700000000000000 + 11644473600000000 = 13344473600000000.
    EXPECT_EQ(getModuleTimestamp(pe32.bytes), 1700000000 * int64_t(1000000) + epoch1970);
    EXPECT_EQ(getPreferredImageBase(pe32.bytes), 0x400000u);
    // The largest stamp stays in range.
    PeBlock late(0x10B, 0x400000, 0xFFFFFFFF);
    // The product is about 4.3e15, so it has to be computed in 64 bits.
    EXPECT_EQ(getModuleTimestamp(late.bytes), 0xFFFFFFFF * int64_t(1000000) + epoch1970);

    struct Case {
        const char* what;
        size_t at;
        uint64_t value;
        int count;
        bool stampKept;
    };
    // Each case spoils one field of a valid block. The stamp sits in the file header, so damage to
    // the optional header costs only the image base, while a bad signature or offset costs both.
    // The offset 0xFFFFFFFE catches 32-bit sums that wrap: adding 4 would give 2, which looks like
    // a position inside the block.
    const Case damaged[] = {
        {"not MZ", 0, 'E', 1, false},
        {"no PE signature", 0x81, 'X', 1, false},
        {"header offset past the end", 60, 0x1000, 4, false},
        {"header offset near 4 GB", 60, 0xFFFFFFFE, 4, false},
        {"no optional header", 0x94, 0, 2, true},
        {"ROM optional header", 0x98, 0x107, 2, true},
    };
    for (const Case& c : damaged) {
        PeBlock block(0x20B, 0x140000000, 7);
        block.put(c.at, c.value, c.count);
        EXPECT_EQ(getModuleTimestamp(block.bytes), c.stampKept ? 7 * 1000000 + epoch1970 : 0) << c.what;
        EXPECT_EQ(getPreferredImageBase(block.bytes), 0u) << c.what;
    }

    // Every cut, each in a buffer of exactly its size: the answer is right or 0.
    for (size_t cut = 0; cut <= pe64.bytes.size(); ++cut) {
        std::vector<uint8_t> part(pe64.bytes.begin(), pe64.bytes.begin() + long(cut));
        int64_t stamp = getModuleTimestamp(part).getValue();
        uint64_t base = getPreferredImageBase(part);
        // The stamp in pe64 is 0, so a right answer is exactly epoch1970.
        EXPECT_TRUE(stamp == 0 || stamp == epoch1970) << cut;
        EXPECT_TRUE(base == 0 || base == 0x140000000u) << cut;
    }
    EXPECT_EQ(getModuleTimestamp(std::span<const uint8_t>()), 0);

    // Loaded modules here are ELF images, and null is no image.
    EXPECT_EQ(getModuleTimestamp(getThisModule()), 0);
    EXPECT_EQ(getPreferredImageBase(getThisModule()), 0u);
    EXPECT_EQ(getModuleTimestamp(nullptr), 0);
    EXPECT_EQ(getPreferredImageBase(nullptr), 0u);
}

}  // namespace
