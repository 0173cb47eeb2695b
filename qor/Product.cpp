#include "qor/Product.h"

#include "base/TextConversion.h"

std::u16string Product::getTitle() { return u"Lumaro for Mastercam"; }

std::u16string Product::getVersionText() {
    return toText(getVersionMajor()) + u"." + toText(getVersionMinor()) + u"." + toText(getVersionMicro()) +
           u"." + toText(getVersionBuild());
}

uint32_t Product::getVersionMajor() { return QOR_PRODUCT_VERSION_MAJOR; }
uint32_t Product::getVersionMinor() { return QOR_PRODUCT_VERSION_MINOR; }
uint32_t Product::getVersionMicro() { return QOR_PRODUCT_VERSION_MICRO; }
uint32_t Product::getVersionBuild() { return QOR_PRODUCT_VERSION_BUILD; }

std::u16string Product::getRegistryKey() { return u"Software\\VARNO Integration\\Lumaro for Mastercam"; }
