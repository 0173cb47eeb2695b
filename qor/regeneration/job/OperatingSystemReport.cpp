// The operating-system lines of a regeneration's environment report: a note
// when a debugger is attached, the system's name and service pack, and the
// advice to install a service pack on the old generations that need one.

#include <cstdint>
#include <string>

#include "base/Format.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/CrashReport.h"
#include "base/system/OperatingSystem.h"
#include "base/system/WindowsVersion.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message OPERATING_SYSTEM("Operating system: %1");

struct ServicePackAdvice {
    int32_t generation;
    uint32_t servicePackBelow;
    Message warning;
};

// Generations 2, 3 and 4 are NT 4.0, 2000 and XP.
constexpr ServicePackAdvice kAdvice[] = {
    {2, 6, Message("Please upgrade operating system to service pack 6a.")},
    {3, 3, Message("Please upgrade operating system to service pack 3 or later.")},
    {4, 1, Message("Please upgrade operating system to service pack 1 or later.")},
};

}  // namespace

void Regenerate::reportOperatingSystem() {
    if (isDebuggerPresent()) {
        addDebugMessage(u"Debugger attached.");
    }
    const uint64_t servicePack = getServicePackVersion();
    const auto major = static_cast<uint32_t>(servicePack >> 32);
    const auto minor = static_cast<uint32_t>(servicePack & 0xFFFFFFFFu);
    const std::u16string name = getWindowsName();
    log.write(format(u"Operating system: %1 Service Pack %2.%3", name, major, minor));

    // The generation of the same record the name and service pack come from.
    const OperatingSystemRecord system = getOperatingSystemRecord();
    const int32_t generation = classifyWindowsVersion(system.version, system.levels);
    for (const ServicePackAdvice& advice : kAdvice) {
        if (advice.generation == generation && major < advice.servicePackBelow) {
            addInformationMessage(formatMessage(OPERATING_SYSTEM, name), 0);
            addWarningMessage(getMessageText(advice.warning));
            return;
        }
    }
}
