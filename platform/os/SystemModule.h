#pragma once
// The built-in system modules "kernel32.dll" and "ntdll.dll". The library keeps
// their handles and looks functions up in them by name, falling back to answers
// of its own when a name misses. A name is found only where this system has the
// function's meaning:
//   kernel32.dll  "GlobalMemoryStatusEx"  bool (*)(MemoryStatus&)    queryMemoryStatus (MemoryStatus.h)
//                 "GetComputerNameExW"    GetComputerNameExFunction  host and domain names
//   ntdll.dll     "NtQueryObject"         QueryObjectTypeNameFunction  queryObjectTypeName (ObjectTypes.h)
// Every other name misses. The handles are addresses of tables inside this
// library, never the start of a loaded image.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Name forms of getComputerNameEx (the numbers callers pass).
inline constexpr uint32_t kComputerNameDnsHostname = 1;
inline constexpr uint32_t kComputerNameDnsDomain = 2;
inline constexpr uint32_t kComputerNameDnsFullyQualified = 3;
inline constexpr uint32_t kComputerNamePhysicalDnsHostname = 5;
inline constexpr uint32_t kComputerNamePhysicalDnsDomain = 6;
inline constexpr uint32_t kComputerNamePhysicalDnsFullyQualified = 7;

// The machine's name in the given form: the host name (its first label), the
// DNS domain (empty when there is none) or both joined by a dot, from the host
// name and its canonical name through getaddrinfo. The physical forms answer as
// the plain ones. False for any other form (there are no NetBIOS names here).
bool getComputerNameEx(uint32_t format, std::u16string& name);
using GetComputerNameExFunction = bool (*)(uint32_t format, std::u16string& name);

// The handle of a built-in module by its file name (ASCII case ignored); null
// for any other name.
void* findSystemModule(std::string_view name);
bool isSystemModule(const void* module);

// The function of that name in a built-in module; null when the module lacks it.
void* findSystemProcedure(const void* module, const char* name);

}  // namespace platform
