/*
 * Answers questions about loaded modules by walking the dynamic loader's list afresh, so that no
 * stale copy of it is kept. The walk turns program headers into page-aligned bases and sizes, and
 * look-ups by base search that result. Loading and freeing share a locked table that ties a base
 * to its loader handle and load count, while the reason for a failed load is kept for each thread.
 * Loads, frees and symbol look-ups try the built-in system modules first.
 */
#include "platform/os/Modules.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/os/SystemError.h"
#include "platform/os/SystemModule.h"

namespace platform {

namespace {

// Why the thread's last loadModule failed.
thread_local std::string lastLoadFailure;

struct Segments {
    ModuleInfo info;
    // Counted from the page-aligned base; stays 0 when the first segment is not readable.
    size_t headerSize = 0;
};

uintptr_t pageSize() {
    static const uintptr_t size = uintptr_t(::sysconf(_SC_PAGESIZE));
    return size;
}

std::string programPath() {
    std::string path(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error, so a result that fills the buffer is taken as
    // cut and dropped.
    if (length <= 0 || size_t(length) >= path.size()) {
        return {};
    }
    path.resize(size_t(length));
    return path;
}

// The kernel's virtual library has no file; it is no module of ours.
bool isVirtualLibrary(uintptr_t base) { return base != 0 && base == ::getauxval(AT_SYSINFO_EHDR); }

// Called by dl_iterate_phdr for each object, with the result vector as `data`. It answers 0 even
// for objects it skips, since any other value would end the walk.
int collect(struct dl_phdr_info* object, size_t, void* data) {
    auto& found = *static_cast<std::vector<Segments>*>(data);
    const ElfW(Phdr)* first = nullptr;
    uintptr_t end = 0;
    for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) {
            continue;
        }
        if (first == nullptr || segment.p_vaddr < first->p_vaddr) {
            first = &segment;
        }
        end = std::max<uintptr_t>(end, object->dlpi_addr + segment.p_vaddr + segment.p_memsz);
    }
    if (first == nullptr) {
        return 0;
    }
    // The base is rounded down and the end up to whole pages. With 4 KiB pages, a first byte at
    // 0x11234 and an end at 0x13010 give base 0x11000, end 0x14000 and size 0x3000.
    uintptr_t mask = pageSize() - 1;
    uintptr_t base = (object->dlpi_addr + first->p_vaddr) & ~mask;
    if (isVirtualLibrary(base)) {
        return 0;
    }
    Segments entry;
    entry.info.base = reinterpret_cast<void*>(base);
    entry.info.size = ((end + mask) & ~mask) - base;
    if (object->dlpi_name != nullptr) {
        entry.info.path = object->dlpi_name;
    }
    // The file size is used, not the memory size, so that the count ends with the bytes that come
    // from the file. Without read permission it stays 0, and moduleHeaderBytes then gives an empty
    // span instead of one that faults when read.
    if ((first->p_flags & PF_R) != 0) {
        entry.headerSize = object->dlpi_addr + first->p_vaddr + first->p_filesz - base;
    }
    found.push_back(std::move(entry));
    return 0;
}

std::vector<Segments> collectModules() {
    std::vector<Segments> found;
    ::dl_iterate_phdr(&collect, &found);
    // The program comes first and is the one without a name.
    for (Segments& entry : found) {
        if (entry.info.path.empty()) {
            entry.info.path = programPath();
            break;
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Segments& a, const Segments& b) { return a.info.base < b.info.base; });
    return found;
}

bool findSegments(const void* base, Segments& segments) {
    if (base == nullptr) {
        return false;
    }
    for (Segments& entry : collectModules()) {
        if (entry.info.base == base) {
            segments = std::move(entry);
            return true;
        }
    }
    return false;
}

// Libraries loaded through loadModule: base -> loader handle and load count.
struct Loaded {
    void* handle;
    size_t count;
};
struct LoadedTable {
    std::mutex mutex;
    std::map<void*, Loaded> entries;
};
// Built on first use, which the language makes safe when several threads arrive at once.
LoadedTable& loadedTable() {
    static LoadedTable table;
    return table;
}

}  // namespace

std::vector<ModuleInfo> listModules() {
    std::vector<ModuleInfo> modules;
    for (Segments& entry : collectModules()) {
        modules.push_back(std::move(entry.info));
    }
    return modules;
}

bool findModule(const void* base, ModuleInfo& info) {
    Segments segments;
    if (!findSegments(base, segments)) {
        return false;
    }
    info = std::move(segments.info);
    return true;
}

void* programModule() {
    // Walks the loader's list itself instead of calling collectModules, which fills in the
    // program's path and so removes the empty name that marks the program here.
    std::vector<Segments> found;
    ::dl_iterate_phdr(&collect, &found);
    for (const Segments& entry : found) {
        if (entry.info.path.empty()) {
            return entry.info.base;
        }
    }
    return nullptr;
}

void* moduleContaining(const void* address) {
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fbase == nullptr ||
        isVirtualLibrary(reinterpret_cast<uintptr_t>(info.dli_fbase))) {
        return nullptr;
    }
    return info.dli_fbase;
}

const std::string& moduleLoadFailure() { return lastLoadFailure; }

void* loadModule(const std::string& path) {
    lastLoadFailure.clear();
    // Built-in modules are answered before the name is checked and never enter the table, so
    // freeModule accepts them without counting.
    if (void* system = findSystemModule(path); system != nullptr) {
        return system;
    }
    // A null character inside the name would cut it short in c_str() and load some other file.
    if (path.empty() || path.find('\0') != std::string::npos) {
        lastLoadFailure = "not a file name";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail the load here instead of at its first call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        lastLoadFailure = reason != nullptr ? reason : "the loader gave no reason";
        return nullptr;
    }
    struct link_map* map = nullptr;
    void* base = nullptr;
    // The dynamic section (l_ld) lies inside the object's own segments, so the module containing
    // it gives the mapped base. The link map's l_addr would not do: it is only a displacement, 0
    // for a program at fixed addresses.
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_ld != nullptr) {
        base = moduleContaining(map->l_ld);
    }
    if (base == nullptr) {
        ::dlclose(handle);
        lastLoadFailure = "the loaded object has no image";
        return nullptr;
    }
    // The loader gives the same handle for each load of an object and counts them.
    LoadedTable& table = loadedTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // An existing entry is left as it is and only its count rises, so two loads of a library give
    // a count of 2 and take two calls of freeModule to undo.
    ++table.entries.try_emplace(base, Loaded{handle, 0}).first->second.count;
    return base;
}

uint32_t freeModule(void* base) {
    if (isSystemModule(base)) {
        return kErrorSuccess;
    }
    void* handle = nullptr;
    {
        LoadedTable& table = loadedTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto entry = table.entries.find(base);
        if (entry == table.entries.end()) {
            return kErrorInvalidHandle;
        }
        // The handle is copied out so that dlclose runs after the lock is released: a library's
        // destructors may call back into this table, and its mutex cannot be locked twice by one
        // thread.
        handle = entry->second.handle;
        if (--entry->second.count == 0) {
            table.entries.erase(entry);
        }
    }
    ::dlclose(handle);
    return kErrorSuccess;
}

void* findProcedure(void* base, const char* name) {
    if (isSystemModule(base)) {
        return findSystemProcedure(base, name);
    }
    Segments segments;
    if (name == nullptr || !findSegments(base, segments)) {
        return nullptr;
    }
    // A handle of our own on the mapped object, to search its symbols.
    void* handle = base == programModule() ? ::dlopen(nullptr, RTLD_LAZY)
                                           : ::dlopen(segments.info.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    // RTLD_NOLOAD answers null instead of loading the file when the object is no longer mapped, so
    // a look-up does not bring a library in.
    if (handle == nullptr) {
        return nullptr;
    }
    void* address = ::dlsym(handle, name);
    ::dlclose(handle);
    // The search also runs through the object's dependencies; only its own definitions count.
    if (address == nullptr || moduleContaining(address) != base) {
        return nullptr;
    }
    return address;
}

// loadModule opens libraries with RTLD_LOCAL, which does not add them to the scope searched here.
void* findGlobalProcedure(const char* name) {
    return name == nullptr ? nullptr : ::dlsym(RTLD_DEFAULT, name);
}

std::span<const uint8_t> moduleHeaderBytes(const void* base) {
    Segments segments;
    if (!findSegments(base, segments)) {
        return {};
    }
    // The span points into the mapped module and owns nothing, so it must not be used after the
    // module is unloaded.
    return {static_cast<const uint8_t*>(base), segments.headerSize};
}

}  // namespace platform
