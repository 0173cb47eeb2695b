// Checks before any STL is written: that the installation is sound and that
// the files the operation names (the stock model of rest material, the
// external part STL) exist and can be read as STL.

#include <string>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Module.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "base/xml/DOM.h"
#include "geometry/BinarySTLReader.h"
#include "qor/ApplicationContext.h"
#include "qor/ApplicationRegistration.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Parameters.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message IMAGE_UPDATED("The installation image has been updated.");
constexpr Message IMAGE_NOT_VALID("The installation image at '%1' is not valid.");
constexpr Message HOOK_NOT_INSTALLED("The C-hook is not properly installed (please reinstall).");
constexpr Message REINSTALL("Reinstall by running the repair utility found in the installation folder '%1'.");
constexpr Message STOCK_MODEL_MISSING("The stock model '%1' does not exist.");
constexpr Message STOCK_MODEL_INVALID("The stock model '%1' is not valid.");
constexpr Message EXTERNAL_STL_MISSING("The external stereolithography file '%1' does not exist.");
constexpr Message EXTERNAL_STL_INVALID("The external stereolithography file '%1' is not valid.");

constexpr int32_t REST_FROM_MODEL = 2;

}  // namespace

void Regenerate::checkInstallation() {
    // Whether XML documents can be made is only a diagnostic for the log.
    try {
        DOM::Node document;
        log.write(format(u"DOM document working: %1", DOM::createDocument(document) ? u"yes" : u"no"));
    } catch (...) {
        log.warning(std::u16string_view(u"Failed to create dom document."));
    }

    // An installation records its folder in the setting, and the host's copy
    // of the library is compared with the image there. Without the setting the
    // library runs from the folder it was built or copied into, which stands
    // for the installation folder as it does for the context: there is no
    // image to compare with.
    const Validified<std::u16string> setting =
        getSetting(Product::getRegistryKey(), u"installation folder", Validified<std::u16string>(),
                   RegistryKey::kDefaultView);
    const ApplicationContext* context = ApplicationContext::getInstance();
    const Validified<std::u16string> folder =
        setting.isValid()    ? setting
        : context != nullptr ? Validified<std::u16string>(context->installationFolder)
                             : Validified<std::u16string>(getFolder(getModulePath(getThisModule())));
    if (setting.isValid() && context != nullptr) {
        switch (compareInstalledHook()) {
            case InstalledHook::DIFFERENT:
                addWarningMessage(getMessageText(IMAGE_UPDATED));
                if (Options::options().getShowHints()) {
                    addHintMessage(formatMessage(REINSTALL, *folder));
                }
                break;
            case InstalledHook::IMAGE_MISSING:
                addErrorMessage(formatMessage(IMAGE_NOT_VALID, *folder));
                break;
            case InstalledHook::SAME:
                break;
        }
    }
    if (!folder.isValid() || !isFolder(*folder)) {
        addWarningMessage(getMessageText(HOOK_NOT_INSTALLED));
        if (Options::options().getShowHints()) {
            addHintMessage(formatMessage(REINSTALL, folder.valueOr(std::u16string())));
        }
    }
}

void Regenerate::checkInputFiles() {
    if (parameters.getInteger(ParameterID::REST_MATERIAL_SOURCE) == REST_FROM_MODEL) {
        std::u16string path = parameters.get<std::u16string>(ParameterID::REST_MATERIAL_MODEL_URL);
        if (!path.empty()) {
            // A relative model path is taken from the part file's folder.
            path = combinePath(getFolder(MasterCam::getGeometryFileName()), path);
        }
        if (!isFile(path)) {
            addErrorMessage(formatMessage(STOCK_MODEL_MISSING, pathToFileUrl(path, false)));
        } else if (!hasSTLHeader(path)) {
            addErrorMessage(formatMessage(STOCK_MODEL_INVALID, pathToFileUrl(path, false)));
        }
    }
    if (parameters.getInteger(ParameterID::GEOMETRY_STL_POLICY) == Parameters::STL_EXTERNAL) {
        if (!isFile(paths.partPath)) {
            addErrorMessage(formatMessage(EXTERNAL_STL_MISSING, paths.partPath));
        } else if (!hasSTLHeader(paths.partPath)) {
            addErrorMessage(formatMessage(EXTERNAL_STL_INVALID, pathToFileUrl(paths.partPath, false)));
        }
    }
}

void Regenerate::failWithNativeException(const std::u16string& text) {
    flags.nativeFailure.store(true, std::memory_order_release);
    addErrorMessage(text);
    abort();
}
