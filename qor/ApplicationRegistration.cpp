#include "qor/ApplicationRegistration.h"

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"

namespace {

const ApplicationContext& requireContext() {
    const ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throwException(NullPointerException());
    }
    return *context;
}

}  // namespace

bool registerApplication(const std::function<void()>& showMainMenu) {
    {
        RegistryKey company = RegistryKey::open(RegistryKey::kCurrentUser, Product::getCompanyKey(),
                                                RegistryKey::kWrite, RegistryKey::kDefaultView);
        company.setText(u"", Product::getCompanyName());
        company.setText(u"url", Product::getCompanyWebAddress());
        RegistryKey product = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                                RegistryKey::kReadWrite, RegistryKey::kDefaultView);
        product.setText(u"application", Product::getTitle());
        product.setText(u"version", Product::getVersionText());
        // The value's name ends in a blank: earlier versions wrote it so.
        product.setText(u"description ", u"Add-on for CNC Software Mastercam");
        product.setText(u"url", Product::getWebSite());
        product.setText(u"last run", DateTime::now().toLocal().toLongText());
        requireContext().getTemporaryFolder();
    }
    if (showMainMenu) {
        showMainMenu();
    }
    return true;
}

InstalledHook compareInstalledHook() {
    const ApplicationContext& context = requireContext();
    // One add-in library serves every host release here: the installer copies
    // the installation's image under its own name into the host's C-hook folder.
    const std::u16string source = combinePath(context.installationFolder, HOOK_MODULE_FILE_NAME);
    // The file the host loads for the add-in, in its C-hook folder.
    const std::u16string target = combinePath(MasterCam::getChookPrefix(), HOOK_MODULE_FILE_NAME);
    if (!isFile(source)) {
        return InstalledHook::IMAGE_MISSING;
    }
    if (!isFile(target)) {
        return InstalledHook::DIFFERENT;
    }
    // A time or size that cannot be read counts as 0.
    auto time = [](const std::u16string& path) {
        const auto [value, error] = getModificationTime(path);
        return error == 0 ? value.getValue() : 0;
    };
    auto size = [](const std::u16string& path) {
        const auto [value, error] = getFileSize(path);
        return error == 0 ? value : 0;
    };
    if (time(source) != time(target) || size(source) != size(target)) {
        return InstalledHook::DIFFERENT;
    }
    return InstalledHook::SAME;
}
