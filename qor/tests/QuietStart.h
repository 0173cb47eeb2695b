#pragma once
// Settings under which the add-in's first entry of a test neither asks an
// update server nor shows the first-run page: no update server address, and
// the first-run value of this installation and version already recorded. For
// tests that pass the entries' gates; call inside a test's own settings folder
// (qortest::TempFolder).

#include "base/Format.h"
#include "base/system/InstallationIdentifier.h"
#include "base/system/Registry.h"
#include "qor/Product.h"

namespace qortest {

inline void prepareQuietStart() {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                        RegistryKey::kWrite, RegistryKey::kDefaultView);
    key.setText(u"UpdateServer", u"");
    key.setText(u"first time", getInstallationIdentifier() + u" " +
                                   format(u"%1.%2.%3", Product::getVersionMajor(), Product::getVersionMinor(),
                                          Product::getVersionMicro()));
}

}  // namespace qortest
