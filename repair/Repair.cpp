#include "repair/Repair.h"

#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "repair/CommandLine.h"
#include "repair/FirewallMode.h"
#include "repair/InstallationRun.h"
#include "repair/RepairConsole.h"

namespace {

const WideMessage kBuiltInLocaleName(u"Built-in");

// The tool's texts are never translated; the built-in locale exists and is
// current from the start all the same, as everything below expects one.
struct BuiltInLocale {
    BuiltInLocale() {
        Locale* locale = getNativeLocale(kBuiltInLocaleName.getText());
        setCurrentLocale(locale);
        locale->setCountry(u"en");
        const WideMessage* const records[] = {&kBuiltInLocaleName};
        registerWideMessages(records, 1);
    }
};

const BuiltInLocale builtInLocale;

}  // namespace

int repairMain(const std::vector<std::string>& arguments, RepairConsole& console) {
    const std::optional<RepairOptions> options = parseCommandLine(arguments);
    if (!options) {
        return 1;
    }
    if (options->help) {
        console.printAlways(repairUsageText());
        return 0;
    }
    if (options->configureFirewall) {
        return runFirewallMode(options->firewallProgram, options->firewallName, console);
    }
    console.setVerbose(options->verbose);
    return runInstallation(*options, console) ? 0 : 1;
}
