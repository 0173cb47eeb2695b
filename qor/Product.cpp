#include "qor/Product.h"

uint32_t Product::getVersionMajor() { return QOR_PRODUCT_VERSION_MAJOR; }
uint32_t Product::getVersionMinor() { return QOR_PRODUCT_VERSION_MINOR; }
uint32_t Product::getVersionMicro() { return QOR_PRODUCT_VERSION_MICRO; }
uint32_t Product::getVersionBuild() { return QOR_PRODUCT_VERSION_BUILD; }
