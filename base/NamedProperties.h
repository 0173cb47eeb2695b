#pragma once
// Process-wide named properties: Variant values under key texts (URIs in the
// maker's namespace), through which a program that embeds the library hands it
// a few settings. Keys compare code unit by code unit. The store is guarded by
// processMutex, so a thread that holds it may read and write properties too.
// Before the store is built and after it is torn down, reads answer as for an
// absent key and writes are ignored.

#include <string>

#include "base/Variant.h"

// The keys in use.
inline constexpr char16_t kRegistryPathProperty[] =
    u"http://www.varno.example/namespace/utility/ui/registry-path";
inline constexpr char16_t kApplicationIconProperty[] =
    u"http://www.varno.example/namespace/utility/ui/application-icon";
inline constexpr char16_t kModuleFolderProperty[] =
    u"http://www.varno.example/namespace/utility/module-folder";
inline constexpr char16_t kVendorUrlProperty[] = u"http://www.varno.example/namespace/utility/vendor-url";
inline constexpr char16_t kFormalNameProperty[] = u"http://www.varno.example/namespace/utility/formal-name";
inline constexpr char16_t kVersionProperty[] = u"http://www.varno.example/namespace/utility/version";

// A copy of the stored value; an unspecified (type 0) Variant when absent.
Variant getProperty(const std::u16string& key);
// The stored value as wide text; empty when absent.
std::u16string getPropertyText(const std::u16string& key);
// Stores the text as a wide-text Variant, replacing any value under the key.
void setProperty(const std::u16string& key, const std::u16string& value);
