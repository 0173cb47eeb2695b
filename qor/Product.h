#pragma once
// The add-in's fixed identity: title, registry keys, web addresses, version
// and the name of its library. Every part of the add-in takes them from here.

#include <cstdint>
#include <string>

class Product {
public:
    static std::u16string getTitle();
    // "major.minor.micro.build".
    static std::u16string getVersionText();
    static uint32_t getVersionMajor();
    static uint32_t getVersionMinor();
    static uint32_t getVersionMicro();
    static uint32_t getVersionBuild();
    // The key below a hive under which every setting of the add-in lives.
    static std::u16string getRegistryKey();
    // The maker's key below a hive, and the maker's name (its default value).
    static std::u16string getCompanyKey();
    static std::u16string getCompanyName();
    // Web addresses, each without a trailing "/": callers add paths that begin
    // with one. The maker's address prefixes every namespace URI of the add-in.
    static std::u16string getCompanyWebAddress();
    static std::u16string getWebSite();
    static std::u16string getDownloadUrl();
    // The maker's address followed by "/namespace/" and the area, e.g. "qor".
    static std::u16string getNamespaceUri(const std::u16string& area);
    // The address for support and bug reports: the setting "SupportAddress"
    // when it is set, else the maker's own.
    static std::u16string getSupportAddress();
    // The current user's text setting of the add-in (under the key above);
    // `fallback` when it is not set or empty.
    static std::u16string getSetting(const char16_t* name, const char16_t* fallback);
};

// The logical file name of the add-in library: operations created by the
// add-in name it as their owner, and stored records keep it.
constexpr const char16_t* HOOK_FILE_NAME = u"qor.dll";
// The file the host's C-hook folder holds under that logical name; the
// add-in's own checks of its library's name compare with this one.
constexpr const char16_t* HOOK_MODULE_FILE_NAME = u"qorhook.so";
