#pragma once
// The registry: two hives of keys holding typed values, kept in readable text
// files. HKEY_CURRENT_USER lives in "$QOR_HOME/user.registry" (QOR_HOME defaults
// to $XDG_CONFIG_HOME/qor), HKEY_LOCAL_MACHINE in
// "$QOR_MACHINE_HOME/machine.registry" (default /var/lib/qor); the folders are
// looked up again after each change of the environment (Environment.h).
// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes.
//
// Key and value names compare without case (simple case folding) and keep the
// case they were created with. A value is a type number and raw bytes; texts
// are UTF-16LE bytes. Subkeys enumerate in case-insensitive name order, values
// in creation order.
//
// Views: a handle opened with kKeyWow64_32Key sees HKEY_LOCAL_MACHINE\Software\X
// at HKEY_LOCAL_MACHINE\Software\WOW6432Node\X; the default and the 64-bit view
// are the same tree, and the user's hive is the same in every view.
//
// Each handle keeps the rights it was opened with. A change takes a lock file
// beside the hive (shared by every process), reloads the hive when the file
// changed, applies itself, writes a temporary file, syncs it and renames it over
// the hive; reads reload when the file changed. A hive file that cannot be read
// whole is kept as it is: reads see what could be read, changes answer 1009.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/HandleTable.h"

namespace platform {

using RegistryHandle = NativeHandle;

// The predefined roots; closing them does nothing.
inline RegistryHandle const kHkeyClassesRoot = reinterpret_cast<RegistryHandle>(uintptr_t{0x80000000});
inline RegistryHandle const kHkeyCurrentUser = reinterpret_cast<RegistryHandle>(uintptr_t{0x80000001});
inline RegistryHandle const kHkeyLocalMachine = reinterpret_cast<RegistryHandle>(uintptr_t{0x80000002});

// Rights and view flags of an access mask.
inline constexpr uint32_t kKeyQueryValue = 0x0001;
inline constexpr uint32_t kKeySetValue = 0x0002;
inline constexpr uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr uint32_t kKeyNotify = 0x0010;
inline constexpr uint32_t kKeyWow64_64Key = 0x0100;
inline constexpr uint32_t kKeyWow64_32Key = 0x0200;
inline constexpr uint32_t kKeyDelete = 0x10000;
inline constexpr uint32_t kKeyRead = 0x20019;
inline constexpr uint32_t kKeyWrite = 0x20006;
inline constexpr uint32_t kKeyAllAccess = 0xF003F;

// Value types.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// Errors besides 2 (no such value or key), 5 (access denied), 6 (not a key
// handle) and 87 (a bad name).
inline constexpr uint32_t kErrorNoMoreItems = 259;
inline constexpr uint32_t kErrorBadDatabase = 1009;
inline constexpr uint32_t kErrorKeyDeleted = 1018;

// Longest key name (one path element) and value name, in UTF-16 units.
inline constexpr size_t kMaximumKeyNameLength = 255;
// Deepest key below a hive's root, in levels; a deeper path is refused with 87.
inline constexpr size_t kMaximumKeyDepth = 512;
inline constexpr size_t kMaximumValueNameLength = 16383;

namespace registry {

bool isPredefinedKey(RegistryHandle key);

// Opens the key at `path` below `parent` (elements separated by '\'; empty
// elements are skipped), creating every missing level. `created` tells whether
// the key itself was new. Creating needs the right to create under the parent;
// a predefined root has every right.
uint32_t createKey(RegistryHandle parent, std::u16string_view path, uint32_t access, RegistryHandle& key,
                   bool* created = nullptr);
// Opens an existing key; 2 when it does not exist.
uint32_t openKey(RegistryHandle parent, std::u16string_view path, uint32_t access, RegistryHandle& key);
// 0, or 6 for a handle that is not an open key; a predefined root answers 0.
uint32_t closeKey(RegistryHandle key);

// The type and bytes of a value (the empty name is the key's default value).
uint32_t queryValue(RegistryHandle key, std::u16string_view name, uint32_t& type, std::vector<uint8_t>& data);
// What createKey, queryValue and closeKey answer in turn for the value `name` of
// the key at `path` below `parent` (the key is made when missing, as createKey
// makes it), in one look at the hive and without a handle.
uint32_t queryValueAt(RegistryHandle parent, std::u16string_view path, uint32_t access,
                      std::u16string_view name, uint32_t& type, std::vector<uint8_t>& data);
// The type and byte count only.
uint32_t queryValueInfo(RegistryHandle key, std::u16string_view name, uint32_t& type, size_t& size);
uint32_t setValue(RegistryHandle key, std::u16string_view name, uint32_t type, const void* data, size_t size);
uint32_t deleteValue(RegistryHandle key, std::u16string_view name);

// The name at an index; kErrorNoMoreItems past the last one.
uint32_t enumerateValue(RegistryHandle key, uint32_t index, std::u16string& name);
uint32_t enumerateSubKey(RegistryHandle key, uint32_t index, std::u16string& name);
// Every name at once, in enumeration order.
uint32_t listValueNames(RegistryHandle key, std::vector<std::u16string>& names);
uint32_t listSubKeys(RegistryHandle key, std::vector<std::u16string>& names);

// Deletes the key at `path` below `parent`, which must have no subkeys (5
// otherwise); `viewFlags` chooses the view as in an access mask.
uint32_t deleteKey(RegistryHandle parent, std::u16string_view path, uint32_t viewFlags);
// Deletes all subkeys and values of the key at `path` below `key` (the key
// itself when the path is empty), keeping that key.
uint32_t deleteTree(RegistryHandle key, std::u16string_view path);

// The time of the last change of the key's values or subkeys, in microseconds
// since 1601-01-01 UTC.
uint32_t queryLastWriteTime(RegistryHandle key, int64_t& microseconds);

// Makes a predefined root stand for another open key, for the whole process,
// until it is given back its own key with a null replacement. The replacement's
// handle may be closed afterwards. 0, or 6 when `predefined` is no predefined
// root or `replacement` no open key.
uint32_t overridePredefinedKey(RegistryHandle predefined, RegistryHandle replacement);

// Whether keys may be created under HKEY_LOCAL_MACHINE (and the hive opened for
// writing); on by default. Answers the previous setting.
bool setMachineHiveWritable(bool writable);

// The folder of the machine's hive, which holds the machine's other settings
// files too: $QOR_MACHINE_HOME, else /var/lib/qor.
std::string machineSettingsFolder();

// Simple case folding of a name, as names are compared.
std::u16string foldName(std::u16string_view name);

}  // namespace registry
}  // namespace platform
