/*
 * Imitates loadable modules with constant tables: a module lists its procedures, and a procedure
 * yields a function address. Callers get an opaque handle from findSystemModule, pass it to
 * findSystemProcedure and cast the result back to the function's real type. The tables never
 * change, so look-ups need no lock. getComputerNameEx is both a public function and one of the
 * table entries.
 */
#include "platform/os/SystemModule.h"

#include "platform/os/MemoryStatus.h"
#include "platform/os/ObjectTypes.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <span>

namespace platform {

namespace {

// Addresses are handed out through a function so that the tables are
// constant-initialised and usable from any static initialiser.
struct Procedure {
    const char* name;
    void* (*address)();
};

// A cast from function to void* is not allowed in a constant expression, but the address of an
// instantiation of this template is, so the tables hold that and the cast waits until the call.
template <auto function>
void* addressOf() {
    return reinterpret_cast<void*>(function);
}

struct SystemModule {
    const char* fileName;
    std::span<const Procedure> procedures;
};

// Names are matched with exact case, unlike module names. The signature is lost in void*, so
// changing a listed function's parameters breaks callers without a compile error.
constexpr Procedure kernel32Procedures[] = {
    {"GlobalMemoryStatusEx", &addressOf<&queryMemoryStatus>},
    {"GetComputerNameExW", &addressOf<&getComputerNameEx>},
};

constexpr Procedure ntdllProcedures[] = {
    {"NtQueryObject", &addressOf<&queryObjectTypeName>},
};

// The addresses of these elements are the module handles, so they must stay valid for the life of
// the program.
constexpr SystemModule systemModules[] = {
    {"kernel32.dll", kernel32Procedures},
    {"ntdll.dll", ntdllProcedures},
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, whatever the locale: 'K' (75) becomes 'k' (107).
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Host names are ASCII (international names travel in their ASCII form).
std::u16string widenHostName(std::string_view text) {
    std::u16string wide;
    // Read as unsigned, since a negative char would pass the test for ASCII. Replacement is per
    // byte, so a two-byte UTF-8 character becomes two U+FFFD.
    for (unsigned char c : text) {
        wide.push_back(c < 0x80 ? char16_t(c) : u'\uFFFD');
    }
    return wide;
}

}  // namespace

bool getComputerNameEx(uint32_t format, std::u16string& name) {
    if (format != kComputerNameDnsHostname && format != kComputerNameDnsDomain &&
        format != kComputerNameDnsFullyQualified && format != kComputerNamePhysicalDnsHostname &&
        format != kComputerNamePhysicalDnsDomain && format != kComputerNamePhysicalDnsFullyQualified) {
        return false;
    }
    char host[256] = {};
    // The last byte is held back and stays zero, because gethostname need not terminate a name it
    // cuts short.
    if (::gethostname(host, sizeof host - 1) != 0) {
        return false;
    }
    std::string fullName = host;
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    struct addrinfo* found = nullptr;
    // A failed look-up is no error; the plain host name then stands as the full name.
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0) {
        if (found != nullptr && found->ai_canonname != nullptr && found->ai_canonname[0] != '\0') {
            fullName = found->ai_canonname;
        }
        ::freeaddrinfo(found);
    }
    // The canonical name belongs to the host only when it starts with the host's own label.
    std::string_view label(host, std::strcspn(host, "."));
    std::string_view full(fullName);
    // For host "web", "web.example" is accepted, while "web2.example" fails the dot test and
    // "localhost" the prefix test.
    if (full.substr(0, label.size()) != label || (full.size() > label.size() && full[label.size()] != '.')) {
        full = host;
    }
    std::string_view domain;
    // "web.example" gives the domain "example"; without a dot it stays empty and the call still
    // succeeds.
    if (size_t dot = full.find('.'); dot != std::string_view::npos) {
        domain = full.substr(dot + 1);
    }
    switch (format) {
        case kComputerNameDnsHostname:
        case kComputerNamePhysicalDnsHostname:
            name = widenHostName(label);
            break;
        case kComputerNameDnsDomain:
        case kComputerNamePhysicalDnsDomain:
            name = widenHostName(domain);
            break;
        default:
            name = widenHostName(full);
            break;
    }
    return true;
}

void* findSystemModule(std::string_view name) {
    for (const SystemModule& module : systemModules) {
        if (equalsIgnoringCase(name, module.fileName)) {
            return const_cast<SystemModule*>(&module);
        }
    }
    return nullptr;
}

bool isSystemModule(const void* module) {
    for (const SystemModule& candidate : systemModules) {
        // Compares addresses without reading through the pointer, so null or a foreign handle
        // simply answers false.
        if (module == &candidate) {
            return true;
        }
    }
    return false;
}

void* findSystemProcedure(const void* module, const char* name) {
    // Must come before the cast below, which is valid only for an element of systemModules.
    if (!isSystemModule(module) || name == nullptr) {
        return nullptr;
    }
    for (const Procedure& procedure : static_cast<const SystemModule*>(module)->procedures) {
        if (std::strcmp(procedure.name, name) == 0) {
            return procedure.address();
        }
    }
    return nullptr;
}

}  // namespace platform
