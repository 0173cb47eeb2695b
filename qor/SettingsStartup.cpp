#include "qor/SettingsStartup.h"

#include <atomic>

#include "base/Diagnostics.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleFile.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/FileUrl.h"
#include "base/system/Files.h"
#include "base/system/LocaleFolder.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ApplicationDialog.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/tools/ToolLibrary.h"
#include "qor/ui/preferences/KeyboardShortcuts.h"

namespace {

const Message NOT_REGISTERED = "Message '%1' has not been registered.";

// The texts of this part of the add-in, registered together before any
// locale file is read; every other record registers its text when first used,
// and a locale file's translation finds it by its text.
const Message* const OWN_MESSAGES[] = {&NOT_REGISTERED};

std::atomic<bool> settingsStarted{false};

// Reports a text asked for by an id no record registered.
class MessageNotRegisteredListener final : public LocaleListener {
public:
    void messageNotRegistered(const uint32_t& id) override {
        logWarning(format(getMessageText(NOT_REGISTERED), getMessageText(id)));
    }
};

MessageNotRegisteredListener notRegisteredListener;

Validified<std::u16string> readSetting(const char16_t* name) {
    return getSetting(Product::getRegistryKey(), name, Validified<std::u16string>(), RegistryKey::k64BitView);
}

void loadLocales(const Validified<std::u16string>& installationFolder,
                 const Validified<std::u16string>& localeFolder) {
    std::u16string folder = localeFolder.valueOr(u"locales");
    if (installationFolder.isValid()) {
        folder = combinePath(*installationFolder, folder);
    }
    loadLocaleFolder(folder);
}

// The locale "locale name" names, else one read from "locale path", else the
// first whose country is that of the user's language; the built-in one stays
// current when none matches.
void chooseLocale(const Validified<std::u16string>& localeFolder) {
    const Validified<std::u16string> name = readSetting(u"locale name");
    const Validified<std::u16string> path = readSetting(u"locale path");
    if (name.isValid()) {
        if (Locale* locale = findLocale(*name)) {
            setCurrentLocale(locale);
            return;
        }
        if (path.isValid()) {
            const std::u16string file = localeFolder.isValid() ? combinePath(*localeFolder, *path) : *path;
            Locale* locale = nullptr;
            try {
                locale = loadLocale(file);
            } catch (const Exception&) {
                locale = nullptr;
            }
            if (locale != nullptr) {
                setCurrentLocale(locale);
                return;
            }
        }
    }
    selectLocaleForLanguage(getUserLanguage());
}

void loadToolLibrary() {
    const Validified<std::u16string> folder = readSetting(u"tool library folder");
    const Validified<std::u16string> url = readSetting(u"tool library url");
    if (!url.isValid()) {
        return;
    }
    std::u16string location = *url;
    if (folder.isValid() && isFileUrl(location)) {
        const std::u16string local = toLocalPath(location).valueOr(u"");
        if (!local.empty()) {
            const std::u16string joined = combinePath(*folder, local);
            // A missing local file is not even attempted.
            if (!isFile(joined)) {
                return;
            }
            location = pathToFileUrl(joined, true);
        }
    }
    try {
        ToolLibrary library;
        if (library.load(location)) {
            library.sort(static_cast<int32_t>(Options::options().get(&Options::Values::sortToolsByField)));
            currentToolLibrary() = library;
        }
    } catch (const Exception&) {
        // An unreadable library leaves the shared one as it was.
    }
}

}  // namespace

ToolLibrary& currentToolLibrary() {
    static ToolLibrary library;
    return library;
}

void initializeSettings() {
    // Set first: a step that throws is not tried again by a later call.
    if (settingsStarted.exchange(true)) {
        return;
    }
    setProperty(kRegistryPathProperty, Product::getRegistryKey());
    setThreadName(kCurrentThreadId, "ui");
    Options::options().load();

    Locale* builtIn = getNativeLocale(u"Built-in");
    setCurrentLocale(builtIn);
    builtIn->setCountry(u"en");
    registerMessages(OWN_MESSAGES, std::size(OWN_MESSAGES));

    const Validified<std::u16string> localeFolder = readSetting(u"locale folder");
    const Validified<std::u16string> installationFolder = readSetting(u"installation folder");
    if (installationFolder.isValid() && isFolder(*installationFolder)) {
        setProperty(kModuleFolderProperty, *installationFolder);
    }
    loadLocales(installationFolder, localeFolder);
    chooseLocale(localeFolder);
    loadToolLibrary();
    addLocaleListener(&notRegisteredListener);
    // The toolkit asks the preferences for shortcut texts and for how Alt
    // plus a letter shared by several controls behaves.
    installAcceleratorText();
    mfcutil::widgets::ApplicationDialog::setCyclePreference(
        [] { return Options::options().get(&Options::Values::cycleOnAccelerator); });
}

void resetSettingsStartup() {
    removeLocaleListener(&notRegisteredListener);
    settingsStarted = false;
}
