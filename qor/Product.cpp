/*
 * Answers with constants compiled into the add-in, except for getSetting and getSupportAddress,
 * which look in the current user's registry first. The texts are built anew at each call and
 * nothing is cached, so a changed setting shows at the next call.
 */
#include "qor/Product.h"

#include "base/TextConversion.h"
#include "base/Validified.h"
#include "base/system/Registry.h"

std::u16string Product::getTitle() { return u"Lumaro for Mastercam"; }

std::u16string Product::getVersionText() {
    return toText(getVersionMajor()) + u"." + toText(getVersionMinor()) + u"." + toText(getVersionMicro()) +
           u"." + toText(getVersionBuild());
}

uint32_t Product::getVersionMajor() { return QOR_PRODUCT_VERSION_MAJOR; }
uint32_t Product::getVersionMinor() { return QOR_PRODUCT_VERSION_MINOR; }
uint32_t Product::getVersionMicro() { return QOR_PRODUCT_VERSION_MICRO; }
uint32_t Product::getVersionBuild() { return QOR_PRODUCT_VERSION_BUILD; }

// Written out in full, not built from getCompanyKey, so a change to the maker's part has to be
// made in both. Settings already stored under the old path would no longer be found.
std::u16string Product::getRegistryKey() { return u"Software\\VARNO Integration\\Lumaro for Mastercam"; }

std::u16string Product::getCompanyKey() { return u"Software\\VARNO Integration"; }
std::u16string Product::getCompanyName() { return u"VARNO Integration"; }
// The hosts are placeholders of the reserved ".example" domain until the
// maker's addresses are settled; the paths are the product's own.
std::u16string Product::getCompanyWebAddress() { return u"http://www.varno.example"; }
std::u16string Product::getWebSite() { return u"http://www.lumaro.example"; }
std::u16string Product::getDownloadUrl() { return u"https://download.lumaro.example/lumaro/download/qor/"; }

std::u16string Product::getNamespaceUri(const std::u16string& area) {
    // These addresses serve as identifiers, so changing the maker's web address changes every
    // namespace built here.
    return getCompanyWebAddress() + u"/namespace/" + area;
}

std::u16string Product::getSupportAddress() {
    return getSetting(u"SupportAddress", u"support@varno.example");
}

std::u16string Product::getSetting(const char16_t* name, const char16_t* fallback) {
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, getRegistryKey(), RegistryKey::kRead,
                                              RegistryKey::kDefaultView);
    const Validified<std::u16string> value = key.isNull() ? Validified<std::u16string>() : key.getText(name);
    // A key that did not open, a missing value and an empty text all end in the fallback.
    return value.isValid() && !value.getValue().empty() ? value.getValue() : std::u16string(fallback);
}
