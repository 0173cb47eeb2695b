#pragma once
// Registry keys and the settings read of the whole system: a setting is the
// current user's value, else the machine's, else a default. Nothing here throws
// on a registry failure: a key that fails to open is null, reads of it are
// invalid or empty, writes answer the system error code.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Validified.h"
#include "platform/os/RegistryStore.h"

class RegistryKey {
public:
    using Root = int32_t;
    static constexpr Root kLocalMachine = 0;
    static constexpr Root kCurrentUser = 1;
    static constexpr Root kClassesRoot = 2;

    using Access = int32_t;
    static constexpr Access kRead = 0;
    static constexpr Access kWrite = 1;
    static constexpr Access kReadWrite = 2;

    using View = int32_t;
    static constexpr View kDefaultView = 0;
    static constexpr View k32BitView = 1;
    static constexpr View k64BitView = 2;

    RegistryKey() = default;
    // Takes over an open key handle (or a predefined root, which is never closed).
    explicit RegistryKey(platform::RegistryHandle handle) : handle_(handle) {}
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() { close(); }

    // Opens the key, creating it when it is missing and the caller may create
    // it there (whatever access is asked for); a null key on failure.
    static RegistryKey open(Root root, const std::u16string& path, Access access, View view);
    static RegistryKey open(Root root, const std::string& path, Access access, View view);
    // The same into a holder; false when the holder already holds a key or the
    // key did not open.
    static bool open(RegistryKey& holder, Root root, const std::u16string& path, Access access, View view);
    RegistryKey openSubKey(const std::u16string& path, Access access, View view) const;
    // Closes the key unless it is a predefined root; the error code.
    uint32_t close();

    bool isNull() const { return handle_ == nullptr; }
    platform::RegistryHandle getHandle() const { return handle_; }

    Validified<uint32_t> getInteger(const std::u16string& name) const;
    Validified<uint32_t> getInteger(const std::string& name) const;
    // True when the stored number is not 0.
    Validified<bool> getBoolean(const std::u16string& name) const;
    uint32_t setInteger(const std::u16string& name, uint32_t value);
    uint32_t setInteger(const std::string& name, uint32_t value);

    // A text or expandable text value, as stored. A terminating NUL is dropped;
    // a value stored without one keeps all of its characters.
    Validified<std::u16string> getText(const std::u16string& name) const;
    Validified<std::string> getText(const std::string& name) const;
    uint32_t setText(const std::u16string& name, const std::u16string& text);
    uint32_t setText(const std::string& name, const std::string& text);

    // The texts of a text-list value up to the first empty one; empty on any failure.
    std::vector<std::u16string> getTextList(const std::u16string& name) const;
    void setTextList(const std::u16string& name, const std::vector<std::u16string>& list);

    uint32_t deleteValue(const std::u16string& name);
    uint32_t deleteValue(const std::string& name);

    std::vector<std::u16string> getValueNames() const;
    std::vector<std::u16string> getSubKeyNames() const;

    bool hasDefaultValue() const;
    bool hasValue(const std::u16string& name) const;
    bool hasValue(const std::string& name) const;
    bool isTextValue(const std::u16string& name) const;
    bool isTextValue(const std::string& name) const;
    bool isIntegerValue(const std::u16string& name) const;
    bool isIntegerValue(const std::string& name) const;
    bool isBinaryValue(const std::u16string& name) const;
    bool isBinaryValue(const std::string& name) const;
    bool isTextListValue(const std::u16string& name) const;
    bool isTextListValue(const std::string& name) const;

    // The bytes of a binary value; empty for another type or on failure.
    std::vector<uint8_t> getBinary(const std::string& name) const;
    // Into the caller's buffer when it fits: the byte count, else 0.
    size_t getBinary(const std::string& name, void* buffer, size_t capacity) const;
    uint32_t setBinary(const std::u16string& name, const void* bytes, size_t count);
    uint32_t setBinary(const std::string& name, const void* bytes, size_t count);

    // Registry reflection does not exist here: 0.
    uint32_t setReflection(bool enable);
    // The key's last change; 0 on failure or while the compatibility mode is active.
    DateTime getLastWriteTime() const;

    // Whether the key opens for reading, without creating anything.
    static bool exists(Root root, const std::u16string& path, View view);
    static bool exists(Root root, const std::string& path, View view);
    // Deletes a key that has no subkeys; the error code.
    static uint32_t deleteKey(Root root, const std::string& path, View view);
    static uint32_t deleteKey(Root root, const std::u16string& path, View view);
    // Deletes a key with all its subkeys and values; the error code.
    static uint32_t deleteTree(Root root, const std::u16string& path, View view);
    // The predefined handle of a root; null for another number.
    static platform::RegistryHandle getRootHandle(Root root);

private:
    uint32_t queryInfo(const std::u16string& name, uint32_t& type, size_t& size) const;
    bool hasValueOfType(const std::u16string& name, uint32_t type, uint32_t otherType) const;

    platform::RegistryHandle handle_ = nullptr;
};

// The value's text from the current user's key (default view), else from the
// machine's key in the given view, else the default unchanged.
Validified<std::u16string> getSetting(const std::u16string& path, const std::u16string& name,
                                      const Validified<std::u16string>& defaultValue, RegistryKey::View view);
Validified<std::string> getSetting(const std::string& path, const std::string& name,
                                   const Validified<std::string>& defaultValue, RegistryKey::View view);
// The same for a number value read as a boolean (not 0 is true).
Validified<bool> getSetting(const std::u16string& path, const std::u16string& name,
                            const Validified<bool>& defaultValue, RegistryKey::View view);

// True when the process reports an older Windows than it runs on; never here.
bool isCompatibilityModeActive();

// The Windows generation the registry layer keeps (asked on first use); a
// test sets another one, and 0 makes the layer ask again.
void setRegistryWindowsVersion(int32_t generation);
