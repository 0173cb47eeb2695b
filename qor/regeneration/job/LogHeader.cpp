// The environment at the head of an operation's log, and the list of loaded
// modules after a native failure.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/HostNames.h"
#include "base/Memory.h"
#include "base/Module.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/system/Files.h"
#include "base/system/OperatingSystem.h"
#include "base/system/Process.h"
#include "base/system/ProcessorInformation.h"
#include "base/system/Volume.h"
#include "platform/os/Modules.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message initializing("Initializing ");

std::u16string yesNo(bool value) { return value ? u"yes" : u"no"; }

std::u16string number(double value) { return toText(value); }

// Writes the matrix row by row as "[[a, b, c], [d, e, f], [g, h, i]]". The accessor takes the
// column first, so swapping the arguments would log the transpose.
std::u16string matrixText(const Matrix3x3& m) {
    std::u16string text = u"[";
    for (int row = 0; row < 3; ++row) {
        text += row == 0 ? u"[" : u", [";
        for (int column = 0; column < 3; ++column) {
            text += (column == 0 ? u"" : u", ") + number(m.get(column, row));
        }
        text += u"]";
    }
    return text + u"]";
}

std::u16string pointText(const Vector3D& p) {
    return u"[" + number(p.x) + u", " + number(p.y) + u", " + number(p.z) + u"]";
}

// The processor's family, model and stepping as the identification leaf gives them.
std::u16string processorIdentifier() {
    // Without this leaf there is nothing to decode; the empty result makes writeLogHeader leave
    // the line out.
    if (!isCpuidLeafSupported(1)) {
        return {};
    }
    const uint32_t eax = queryCpuid(1).eax;
    // Family, model and stepping are four-bit fields of eax. For 0x906EA the family is 6, the low
    // model digit 0xE and the stepping 0xA; the extended model 9 makes the model 0x9E, so the text
    // reads "x86 Family 6 Model 158 Stepping 10".
    uint32_t family = (eax >> 8) & 0xf;
    uint32_t model = (eax >> 4) & 0xf;
    if (family == 0xf) {
        // The extended family counts only when the base field is full: 0x800F11 gives 15 + 8 = 23.
        family += (eax >> 20) & 0xff;
    }
    // Tested after the addition above, so that extended families pass too. Shifting by 12 rather
    // than 16 leaves the extended model in the upper four bits, ready to be joined to the lower
    // ones.
    if (family == 0x6 || family >= 0xf) {
        model |= (eax >> 12) & 0xf0;
    }
    return u"x86 Family " + toText(family) + u" Model " + toText(model) + u" Stepping " + toText(eax & 0xf);
}

}  // namespace

// Reads `parameters`, `snapshot` and `paths` as they stand at the call, so they have to be filled
// in before it. Most lines go straight to `log`; the strategy announcement and the two notes on
// the construction view go through the message methods instead.
void Regenerate::writeLogHeader() {
    log.write(u"VARNO - " + Product::getTitle() + u" " + Product::getVersionText());
    log.write(u"Mastercam is running from path: " + getLongPath(getModulePath(nullptr)));
    log.write(u"C-hook is running from url: " + getLongPath(getModulePath(getThisModule())));
    const DateTime now = DateTime::now().toLocal();
    char clock[64];
    // Day and month come first and are not padded, so 5 March 2024 at 9:07:02 reads "5-3-2024
    // 9:07:02 (local time)".
    std::snprintf(clock, sizeof clock, "%u-%u-%04u %u:%02u:%02u (local time)", now.getDay(), now.getMonth(),
                  now.getYear(), now.getHour(), now.getMinute(), now.getSecond());
    log.write(std::string_view(clock));
    log.write(u"Domain name: " + getDomainName());
    log.write(u"Machine name: " + getHostName());
    log.write(u"Administrator: " + yesNo(isAdministrator()));
    const uint32_t codePage = getCodePage();
    const std::u16string codePageName = getCodePageName(codePage);
    log.write(u"Code-page: " + toText(codePage) + (codePageName.empty() ? u"" : u" (" + codePageName + u")"));
    log.write(u"Mastercam version " + MasterCam::getVersionString());
    // A job without a strategy parameter is logged as NONE; the value is used again below for the
    // description in the announcement.
    const auto strategy = parameters.contains(ParameterID::STRATEGY)
                              ? parameters.get<Strategy::Type>(ParameterID::STRATEGY)
                              : Strategy::NONE;
    const char* key = getStrategyKeyName(strategy);
    // The key name may be null, and a std::string must not be built from a null pointer.
    log.write("Strategy: " + std::string(key != nullptr ? key : ""));
    log.write(u"Geometry file: '" + getLongPath(MasterCam::getGeometryFileName()) + u"'");
    log.write("NCI file: '" + snapshot.nciFileName + "'");
    const MemoryStatusRecord memory = getMemoryStatus();
    log.write(u"Physical memory: total:" + toText(memory.totalPhysical) + u" available:" +
              toText(memory.availablePhysical));
    log.write(u"Virtual memory: total:" + toText(memory.totalVirtual) + u" available:" +
              toText(memory.availableVirtual));
    log.write(u"Number of processors: " + toText(getNumberOfProcessors()));
    log.write(u"Active processors: " + toHexText(getNumberOfActiveProcessors(), HEX_PREFIX | HEX_PAD));
    // A frequency of 0 counts as unknown and drops the line, as do an empty identifier and an
    // empty vendor below.
    if (const uint32_t megahertz = getProcessorMegahertz(); megahertz != 0) {
        log.write(u"Frequency: " + toText(megahertz) + u"MHz");
    }
    if (const std::u16string identifier = processorIdentifier(); !identifier.empty()) {
        log.write(u"Processor identifier: " + identifier);
    }
    if (const std::string vendor = getProcessorVendor(); !vendor.empty()) {
        log.write("Processor vendor: " + vendor);
    }
    log.write(u"System affinity: " + toHexText(getSystemAffinityMask(), HEX_PREFIX | HEX_PAD));
    log.write(u"Process affinity: " +
              toHexText(Process::getCurrent().getAffinityMask(), HEX_PREFIX | HEX_PAD));
    log.write(u"Mastercam folder: '" + getLongPath(paths.moduleFolder) + u"'");
    log.write(u"Intermediate folder: '" + getLongPath(paths.intermediateFolder) + u"'");
    log.write(u"Stereolithography file: '" + getLongPath(paths.partPath) + u"'");
    log.write(u"Toolpath cache file: '" + getLongPath(paths.cachePath) + u"'");
    log.write(u"Intermediate folder: fixed: " + yesNo(isFixedDrive(paths.intermediateFolder)));
    log.write(u"Intermediate folder: free bytes: " + toText(getFreeDiskSpace(paths.intermediateFolder)));
    log.write(u"Intermediate folder: total bytes: " + toText(getTotalDiskSpace(paths.intermediateFolder)));
    // The 0 is the logOnly argument, so this line is shown to the user as well as logged, unlike
    // the plain log lines around it.
    addInformationMessage(getMessageTextPlus(initializing.getId(), getStrategyDescription(strategy)), 0);
    log.write(u"Tool view rotation: " + matrixText(parameters.toolView.matrix));
    log.write(u"Tool view origin: " + pointText(parameters.toolView.origin));
    log.write(u"Construction view rotation: " + matrixText(parameters.constructionView.matrix));
    const Vector3D& origin = parameters.constructionView.origin;
    // Compares the squared length, which saves the root: 1e-18 stands for a distance of 1e-9.
    // Rounding noise such as 1e-10 squares to 1e-20 and raises no message.
    if (origin.x * origin.x + origin.y * origin.y + origin.z * origin.z >= 1e-18) {
        addDebugMessage(u"Construction origin (" + pointText(origin) + u") ignored.");
    }
    if (parameters.constructionView.planeNumber != 1) {
        addDebugMessage(u"Construction plane (#" + toText(parameters.constructionView.planeNumber) +
                        u") ignored.");
    }
}

// Writes one line per module, with the path first and then the address and size in hexadecimal.
void Regenerate::logModules() {
    for (const platform::ModuleInfo& module : platform::listModules()) {
        // Holds the numbers only; the path is joined on as a string, so its length does not matter
        // here. With two 16-digit values the text takes 11 + 16 + 8 + 16 = 51 characters and a
        // terminator, which fits. The width of 8 is a minimum, so longer addresses are printed in
        // full.
        char line[64];
        std::snprintf(line, sizeof line, " address:0x%08" PRIxPTR " size:0x%08" PRIx64,
                      reinterpret_cast<uintptr_t>(module.base), static_cast<uint64_t>(module.size));
        log.write("Module: " + module.path + line);
    }
}
