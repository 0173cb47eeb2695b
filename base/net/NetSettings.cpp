/*
 * Reads two text settings through one helper, which falls back to a default given by the caller,
 * and tidies the server address before handing it out.
 */
#include "base/net/NetSettings.h"

#include "base/system/Registry.h"

namespace {

// The product's key; the installer may leave machine-wide values under the same path.
const std::u16string kProductKey = u"Software\\VARNO Integration\\Lumaro for Mastercam";
constexpr RegistryKey::View kMachineView = 2;

std::u16string readSetting(const char16_t* name, const char16_t* defaultValue) {
    return getSetting(kProductKey, name, Validified<std::u16string>(defaultValue), kMachineView)
        .valueOr(defaultValue);
}

}  // namespace

std::u16string getUpdateServerAddress() {
    std::u16string address = readSetting(u"UpdateServer", kDefaultUpdateServerAddress);
    // Takes off every trailing slash, so "a//" becomes "a"; a value made only of slashes ends up
    // empty, not as the default.
    while (!address.empty() && address.back() == u'/') {
        address.pop_back();
    }
    return address;
}

std::u16string getDateTimeAnswerCode() { return readSetting(u"DateTimeAnswerCode", u""); }
