/*
 * Wraps registry key handles in a move-only owner and reads settings that fall back from the
 * user's hive to the machine's and then to a default. Opening a key turns an access code and a
 * view into one mask, checked against a cached Windows generation, before the platform layer is
 * called. Reads fetch raw bytes with a type and decode them through shared helpers, so a key's
 * getters and the one-shot settings read follow the same rules. Narrow-string overloads convert
 * their arguments and forward to the wide ones, except the binary read, which works the other way
 * round. Methods of a null key return early without touching the platform layer.
 */
#include "base/system/Registry.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "base/CodePage.h"
#include "base/system/WindowsVersion.h"
#include "platform/os/SystemError.h"

namespace registry = platform::registry;

namespace {

// The generation, asked on first use; 0 means not asked yet.
std::atomic<int32_t> cachedGeneration{0};

// Two threads may both see 0 and both ask, each storing its own answer. Relaxed order is enough
// because the number guards no other data.
int32_t windowsGeneration() {
    int32_t generation = cachedGeneration.load(std::memory_order_relaxed);
    if (generation == 0) {
        generation = getWindowsVersion();
        cachedGeneration.store(generation, std::memory_order_relaxed);
    }
    return generation;
}

// Write access alone carries no read right, so a key that is both read and written needs
// kReadWrite. An unknown code gives no rights at all, yet the open is still attempted.
uint32_t accessMask(RegistryKey::Access access) {
    switch (access) {
        case RegistryKey::kRead:
            return platform::kKeyRead;
        case RegistryKey::kWrite:
            return platform::kKeyWrite;
        case RegistryKey::kReadWrite:
            return platform::kKeyRead | platform::kKeyWrite;
        default:
            return 0;
    }
}

// The default view and unknown codes add no flag, which leaves the choice of view to the system.
uint32_t viewFlag(RegistryKey::View view) {
    switch (view) {
        case RegistryKey::k32BitView:
            return platform::kKeyWow64_32Key;
        case RegistryKey::k64BitView:
            return platform::kKeyWow64_64Key;
        default:
            return 0;
    }
}

// The mask for an open, or false when the view cannot be had on this system.
bool maskFor(uint32_t rights, RegistryKey::View view, uint32_t& mask) {
    int32_t generation = windowsGeneration();
    // Below generation 4 the view flags are not used. There the 32-bit view is refused, while the
    // 64-bit view passes and is treated like the default one.
    if (view != RegistryKey::kDefaultView && view != RegistryKey::k64BitView && generation < 4) {
        return false;
    }
    // With generation 3 a 64-bit read gives just kKeyRead; with generation 4 it gives kKeyRead |
    // kKeyWow64_64Key.
    mask = rights | (generation >= 4 ? viewFlag(view) : 0);
    return true;
}

// Common path of open, openSubKey and deleteTree. The null test on the parent covers both an
// unknown root number and a subkey asked of a null key.
RegistryKey createUnder(platform::RegistryHandle parent, const std::u16string& path, uint32_t rights,
                        RegistryKey::View view) {
    uint32_t mask = 0;
    if (parent == nullptr || !maskFor(rights, view, mask)) {
        return RegistryKey();
    }
    platform::RegistryHandle key = nullptr;
    if (registry::createKey(parent, path, mask, key) != 0) {
        return RegistryKey();
    }
    // The returned object now owns the handle and closes it in its destructor.
    return RegistryKey(key);
}

// The narrow overloads convert through this one function, so a name written and later read as
// narrow text meets the same conversion.
std::u16string wide(const std::string& text) { return toWide(text); }

// The value's text by the reading rule of getText.
Validified<std::u16string> textOf(uint32_t type, const std::vector<uint8_t>& data) {
    if (type != platform::kRegSz && type != platform::kRegExpandSz) {
        return {};
    }
    // Rounds up so that an odd last byte still makes a character: 5 bytes give 3 units, the last
    // one with a high byte of 0.
    size_t units = (data.size() + 1) / 2;
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i) {
        uint8_t high = 2 * i + 1 < data.size() ? data[2 * i + 1] : 0;
        // Units are stored low byte first and put together by hand, so the result does not depend
        // on the machine's byte order or on the alignment of the data.
        text[i] = char16_t(data[2 * i] | (high << 8));
    }
    // Only a terminating NUL is dropped: a value written without one keeps its
    // last character.
    if (!text.empty() && text.back() == u'\0') {
        // Just one NUL goes: the bytes 41 00 00 00 give "A", and 41 00 42 00 give "AB" untouched.
        // Further NULs at the end stay in the text.
        text.pop_back();
    }
    return text;
}

// The value's number by the reading rule of getInteger.
Validified<uint32_t> integerOf(uint32_t type, const std::vector<uint8_t>& data) {
    // A number value is read into a 4-byte buffer; one of another size does not fit.
    if (type != platform::kRegDword || data.size() > 4) {
        return {};
    }
    // Starts at 0 because a value shorter than 4 bytes fills only the first ones: on a
    // little-endian machine the bytes 34 12 give 0x1234.
    uint32_t value = 0;
    std::memcpy(&value, data.data(), data.size());
    return value;
}

// Not 0 is true.
Validified<bool> booleanOf(const Validified<uint32_t>& number) {
    // An invalid number stays invalid instead of becoming false, so callers can tell a missing
    // value from a stored 0.
    if (!number.isValid()) {
        return {};
    }
    return *number != 0;
}

// A setting's value under one root: what opening the key for reading, reading
// the value and closing the key would give, in one look at the hive (false
// when the key or the value cannot be had).
bool readSetting(RegistryKey::Root root, const std::u16string& path, const std::u16string& name,
                 RegistryKey::View view, uint32_t& type, std::vector<uint8_t>& data) {
    // The mask is filled by maskFor before the query uses it, which the order of the &&
    // guarantees. An unavailable view therefore counts as a missing value.
    uint32_t mask = 0;
    return maskFor(platform::kKeyRead, view, mask) &&
           registry::queryValueAt(RegistryKey::getRootHandle(root), path, mask, name, type, data) == 0;
}

// The first root of user (default view) and machine (given view) whose value
// `read` accepts, else the default.
template <class T, class Read>
Validified<T> settingOf(const std::u16string& path, const std::u16string& name,
                        const Validified<T>& defaultValue, RegistryKey::View view, Read read) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // The caller's view applies to the machine root alone; the user root is read in the default
    // view.
    for (auto [root, rootView] : {std::pair{RegistryKey::kCurrentUser, RegistryKey::kDefaultView},
                                  std::pair{RegistryKey::kLocalMachine, view}}) {
        if (readSetting(root, path, name, rootView, type, data)) {
            // A value that exists but does not decode, such as a number where text is wanted, does
            // not end the search; the machine's value is tried next. A user's stored 0 does
            // decode, so it wins over a machine's 1.
            Validified<T> value = read(type, data);
            if (value.isValid()) {
                return value;
            }
        }
    }
    return defaultValue;
}

// Inverse of textOf: low byte first with one NUL at the end, so "A" becomes 41 00 00 00.
std::vector<uint8_t> bytesOf(const std::u16string& text) {
    std::vector<uint8_t> data;
    data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        data.push_back(uint8_t(c & 0xFF));
        data.push_back(uint8_t(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

}  // namespace

// Affects masks computed from now on; keys already open keep theirs. isCompatibilityModeActive
// does not look at this number.
void setRegistryWindowsVersion(int32_t generation) { cachedGeneration.store(generation); }

// The source is left null, so its destructor closes nothing and the handle has one owner.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    // Without this test a self-assignment would close the very key it is meant to keep.
    if (this != &other) {
        // The key held so far is released first, otherwise its handle would leak.
        close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

RegistryKey RegistryKey::open(Root root, const std::u16string& path, Access access, View view) {
    return createUnder(getRootHandle(root), path, accessMask(access), view);
}

RegistryKey RegistryKey::open(Root root, const std::string& path, Access access, View view) {
    return open(root, wide(path), access, view);
}

bool RegistryKey::open(RegistryKey& holder, Root root, const std::u16string& path, Access access, View view) {
    // A holder in use is refused rather than replaced, so its open key survives the call. Close it
    // first to reuse it.
    if (!holder.isNull()) {
        return false;
    }
    // A failed open assigns a null key, so the holder can be tried again.
    holder = open(root, path, access, view);
    return !holder.isNull();
}

// The path is relative to this key, and the new key has its own handle, closed independently of
// this one.
RegistryKey RegistryKey::openSubKey(const std::u16string& path, Access access, View view) const {
    return createUnder(handle_, path, accessMask(access), view);
}

uint32_t RegistryKey::close() {
    // The member is cleared before anything else, so a second close, or the destructor after an
    // explicit close, finds null and returns 0. A predefined root is dropped in the same way
    // without being closed.
    platform::RegistryHandle handle = std::exchange(handle_, nullptr);
    if (handle == nullptr || registry::isPredefinedKey(handle)) {
        return 0;
    }
    return registry::closeKey(handle);
}

platform::RegistryHandle RegistryKey::getRootHandle(Root root) {
    switch (root) {
        case kLocalMachine:
            return platform::kHkeyLocalMachine;
        case kCurrentUser:
            return platform::kHkeyCurrentUser;
        case kClassesRoot:
            return platform::kHkeyClassesRoot;
        default:
            return nullptr;
    }
}

// Asks for type and size without fetching the data, which is all the has and is checks need.
uint32_t RegistryKey::queryInfo(const std::u16string& name, uint32_t& type, size_t& size) const {
    if (handle_ == nullptr) {
        return platform::kErrorInvalidHandle;
    }
    return registry::queryValueInfo(handle_, name, type, size);
}

Validified<uint32_t> RegistryKey::getInteger(const std::u16string& name) const {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A null key, a failed query and a value of the wrong type all end as the same invalid result.
    if (handle_ == nullptr || registry::queryValue(handle_, name, type, data) != 0) {
        return {};
    }
    return integerOf(type, data);
}

Validified<uint32_t> RegistryKey::getInteger(const std::string& name) const { return getInteger(wide(name)); }

Validified<bool> RegistryKey::getBoolean(const std::u16string& name) const {
    return booleanOf(getInteger(name));
}

uint32_t RegistryKey::setInteger(const std::u16string& name, uint32_t value) {
    if (handle_ == nullptr) {
        return platform::kErrorInvalidHandle;
    }
    return registry::setValue(handle_, name, platform::kRegDword, &value, sizeof value);
}

uint32_t RegistryKey::setInteger(const std::string& name, uint32_t value) {
    return setInteger(wide(name), value);
}

Validified<std::u16string> RegistryKey::getText(const std::u16string& name) const {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (handle_ == nullptr || registry::queryValue(handle_, name, type, data) != 0) {
        return {};
    }
    return textOf(type, data);
}

Validified<std::string> RegistryKey::getText(const std::string& name) const {
    Validified<std::u16string> text = getText(wide(name));
    if (!text.isValid()) {
        return {};
    }
    return toNarrow(*text);
}

uint32_t RegistryKey::setText(const std::u16string& name, const std::u16string& text) {
    if (handle_ == nullptr) {
        return platform::kErrorInvalidHandle;
    }
    // The stored size counts the terminating NUL: "A" is written as 4 bytes.
    std::vector<uint8_t> data = bytesOf(text);
    return registry::setValue(handle_, name, platform::kRegSz, data.data(), data.size());
}

uint32_t RegistryKey::setText(const std::string& name, const std::string& text) {
    return setText(wide(name), wide(text));
}

std::vector<std::u16string> RegistryKey::getTextList(const std::u16string& name) const {
    std::vector<std::u16string> list;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (handle_ == nullptr || registry::queryValue(handle_, name, type, data) != 0 ||
        type != platform::kRegMultiSz) {
        return list;
    }
    size_t units = (data.size() + 1) / 2;
    // Decodes like textOf, with a missing last high byte taken as 0. The index must be below
    // units, which is why both callers test that first.
    auto unitAt = [&](size_t i) {
        uint8_t high = 2 * i + 1 < data.size() ? data[2 * i + 1] : 0;
        return char16_t(data[2 * i] | (high << 8));
    };
    size_t i = 0;
    // Each round collects one text up to its NUL. The units A, NUL, B, NUL, NUL give "A", then
    // "B", then an empty item that stops the loop.
    while (i < units) {
        std::u16string item;
        while (i < units && unitAt(i) != u'\0') {
            item.push_back(unitAt(i++));
        }
        // A last text without its NUL is kept; the first empty text ends the list.
        if (item.empty()) {
            break;
        }
        list.push_back(std::move(item));
        // Steps over the NUL that ended the item; after an unterminated last text it merely moves
        // past the end.
        ++i;
    }
    return list;
}

void RegistryKey::setTextList(const std::u16string& name, const std::vector<std::u16string>& list) {
    if (handle_ == nullptr) {
        return;
    }
    std::vector<uint8_t> data;
    for (const auto& item : list) {
        // bytesOf supplies each item's own NUL, and the extra one after the loop closes the list:
        // {"A", "B"} takes 4 + 4 + 2 = 10 bytes.
        std::vector<uint8_t> bytes = bytesOf(item);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    data.push_back(0);
    data.push_back(0);
    registry::setValue(handle_, name, platform::kRegMultiSz, data.data(), data.size());
}

uint32_t RegistryKey::deleteValue(const std::u16string& name) {
    if (handle_ == nullptr) {
        return platform::kErrorInvalidHandle;
    }
    return registry::deleteValue(handle_, name);
}

uint32_t RegistryKey::deleteValue(const std::string& name) { return deleteValue(wide(name)); }

std::vector<std::u16string> RegistryKey::getValueNames() const {
    std::vector<std::u16string> names;
    if (handle_ != nullptr) {
        // The result code is not passed on, so the caller gets whatever names the listing filled
        // in.
        registry::listValueNames(handle_, names);
    }
    return names;
}

std::vector<std::u16string> RegistryKey::getSubKeyNames() const {
    std::vector<std::u16string> names;
    if (handle_ != nullptr) {
        registry::listSubKeys(handle_, names);
    }
    return names;
}

bool RegistryKey::hasDefaultValue() const { return hasValue(std::u16string()); }

bool RegistryKey::hasValue(const std::u16string& name) const {
    uint32_t type = 0;
    size_t size = 0;
    return queryInfo(name, type, size) == 0;
}

bool RegistryKey::hasValue(const std::string& name) const { return hasValue(wide(name)); }

// Two types are accepted because text comes in a plain and an expandable kind; checks for a single
// type pass it twice.
bool RegistryKey::hasValueOfType(const std::u16string& name, uint32_t type, uint32_t otherType) const {
    uint32_t found = 0;
    size_t size = 0;
    return queryInfo(name, found, size) == 0 && (found == type || found == otherType);
}

bool RegistryKey::isTextValue(const std::u16string& name) const {
    return hasValueOfType(name, platform::kRegSz, platform::kRegExpandSz);
}

bool RegistryKey::isTextValue(const std::string& name) const { return isTextValue(wide(name)); }

// Looks at the type alone. getInteger also demands at most 4 bytes, so its result still has to be
// tested.
bool RegistryKey::isIntegerValue(const std::u16string& name) const {
    return hasValueOfType(name, platform::kRegDword, platform::kRegDword);
}

bool RegistryKey::isIntegerValue(const std::string& name) const { return isIntegerValue(wide(name)); }

bool RegistryKey::isBinaryValue(const std::u16string& name) const {
    return hasValueOfType(name, platform::kRegBinary, platform::kRegBinary);
}

bool RegistryKey::isBinaryValue(const std::string& name) const { return isBinaryValue(wide(name)); }

bool RegistryKey::isTextListValue(const std::u16string& name) const {
    return hasValueOfType(name, platform::kRegMultiSz, platform::kRegMultiSz);
}

bool RegistryKey::isTextListValue(const std::string& name) const { return isTextListValue(wide(name)); }

std::vector<uint8_t> RegistryKey::getBinary(const std::string& name) const {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (handle_ == nullptr || registry::queryValue(handle_, wide(name), type, data) != 0 ||
        type != platform::kRegBinary) {
        // A stored value of zero length gives the same empty result as a failure; hasValue tells
        // them apart.
        return {};
    }
    return data;
}

size_t RegistryKey::getBinary(const std::string& name, void* buffer, size_t capacity) const {
    std::vector<uint8_t> data = getBinary(name);
    // Nothing is cut to fit: a 10-byte value with a capacity of 8 returns 0 and leaves the buffer
    // as it was.
    if (data.empty() || data.size() > capacity || buffer == nullptr) {
        return 0;
    }
    std::memcpy(buffer, data.data(), data.size());
    return data.size();
}

uint32_t RegistryKey::setBinary(const std::u16string& name, const void* bytes, size_t count) {
    if (handle_ == nullptr) {
        return platform::kErrorInvalidHandle;
    }
    return registry::setValue(handle_, name, platform::kRegBinary, bytes, count);
}

uint32_t RegistryKey::setBinary(const std::string& name, const void* bytes, size_t count) {
    return setBinary(wide(name), bytes, count);
}

uint32_t RegistryKey::setReflection(bool) { return 0; }

DateTime RegistryKey::getLastWriteTime() const {
    // Worked out once, on the first call for any key, and kept for the life of the process.
    static const bool compatibilityMode = isCompatibilityModeActive();
    int64_t time = 0;
    if (compatibilityMode || handle_ == nullptr || registry::queryLastWriteTime(handle_, time) != 0) {
        return DateTime(0);
    }
    return DateTime(time);
}

bool RegistryKey::exists(Root root, const std::u16string& path, View view) {
    platform::RegistryHandle parent = getRootHandle(root);
    uint32_t mask = 0;
    if (parent == nullptr || !maskFor(platform::kKeyRead, view, mask)) {
        return false;
    }
    platform::RegistryHandle key = nullptr;
    // Uses openKey, where open goes through createKey, so asking about a missing path leaves no
    // key behind.
    if (registry::openKey(parent, path, mask, key) != 0) {
        return false;
    }
    // The raw handle has no RegistryKey around it here, so it must be closed by hand.
    registry::closeKey(key);
    return true;
}

bool RegistryKey::exists(Root root, const std::string& path, View view) {
    return exists(root, wide(path), view);
}

uint32_t RegistryKey::deleteKey(Root root, const std::u16string& path, View view) {
    platform::RegistryHandle parent = getRootHandle(root);
    if (parent == nullptr) {
        return platform::kErrorInvalidHandle;
    }
    // The key is named by root and path, not by an open handle, and the view flag picks which
    // view's key is deleted.
    return registry::deleteKey(parent, path, viewFlag(view));
}

uint32_t RegistryKey::deleteKey(Root root, const std::string& path, View view) {
    return deleteKey(root, wide(path), view);
}

uint32_t RegistryKey::deleteTree(Root root, const std::u16string& path, View view) {
    // The contents go first because deleteKey takes only a key without subkeys. That step needs
    // the delete right on top of read and write.
    RegistryKey key = createUnder(getRootHandle(root), path,
                                  platform::kKeyRead | platform::kKeyWrite | platform::kKeyDelete, view);
    if (!key.isNull()) {
        registry::deleteTree(key.handle_, std::u16string());
    }
    // Gives up this handle before the key itself is deleted by path; the destructor then has
    // nothing left to close.
    key.close();
    platform::RegistryHandle parent = getRootHandle(root);
    if (parent == nullptr) {
        return platform::kErrorInvalidHandle;
    }
    // The answer is the code of this last step; the result of emptying the key is not reported
    // separately.
    return registry::deleteKey(parent, path, viewFlag(view));
}

// Compares the version the process is told with the real one, asking both on each call.
bool isCompatibilityModeActive() { return getReportedWindowsVersion() < getWindowsVersion(); }

Validified<std::u16string> getSetting(const std::u16string& path, const std::u16string& name,
                                      const Validified<std::u16string>& defaultValue,
                                      RegistryKey::View view) {
    return settingOf(path, name, defaultValue, view, textOf);
}

Validified<std::string> getSetting(const std::string& path, const std::string& name,
                                   const Validified<std::string>& defaultValue, RegistryKey::View view) {
    // An invalid default is passed down so that an invalid result can only mean that no value was
    // found. The caller's narrow default is then returned as it is, without a trip through wide
    // text.
    Validified<std::u16string> text = getSetting(wide(path), wide(name), Validified<std::u16string>(), view);
    if (!text.isValid()) {
        return defaultValue;
    }
    return toNarrow(*text);
}

Validified<bool> getSetting(const std::u16string& path, const std::u16string& name,
                            const Validified<bool>& defaultValue, RegistryKey::View view) {
    // Text such as "1" is not accepted as a boolean: it decodes as invalid, and the search moves
    // on to the next root or the default.
    return settingOf(path, name, defaultValue, view, [](uint32_t type, const std::vector<uint8_t>& data) {
        return booleanOf(integerOf(type, data));
    });
}
