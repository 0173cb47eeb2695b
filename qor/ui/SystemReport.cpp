/*
 * Collects the machine's facts as text and writes them, under a header, to a report file in the
 * user's temporary folder. Each get function formats one section from systemFacts().
 * buildSystemReport joins the sections through a table of titles and functions, and
 * writeSystemReport puts the header before them and stores the result. Only the writing step
 * reports failure, by an empty path and an error text.
 */
#include "qor/ui/SystemReport.h"

#include <cstdio>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/system/TempFiles.h"
#include "platform/os/FileSystem.h"
#include "qor/ui/SystemFacts.h"

namespace report {
namespace {

std::u16string line(const std::u16string& text) { return text + kLineEnd; }

const char16_t* yesNo(bool value) { return value ? u"yes" : u"no"; }

std::u16string rule(size_t width) { return std::u16string(width, u'='); }

}  // namespace

std::u16string getOperatingSystemInformation() {
    const SystemFacts& f = systemFacts();
    const uint64_t pack = f.servicePack();
    std::u16string out;
    out += line(format(u"Operating system: %1", f.systemName()));
    out += line(format(u"Version: %1", f.versionText()));
    // The service pack is packed into 64 bits, major number in the upper half and minor in the
    // lower: 0x0000000200000001 prints 2.1.
    out +=
        line(format(u"Service pack: %1.%2", static_cast<uint32_t>(pack >> 32), static_cast<uint32_t>(pack)));
    out += line(format(u"Terminal server installed: %1", yesNo(f.terminalServer())));
    out += line(format(u"Running in compatibility mode: %1", yesNo(f.compatibilityMode())));
    out += line(format(u"Administrator: %1", yesNo(f.administrator())));
    out += line(format(u"Firewall enabled: %1", yesNo(f.firewallEnabled())));
    out += line(format(u"Language: %1", toHexText(f.systemLanguage(), HEX_PREFIX | HEX_PAD)));
    out += line(format(u"Is language enabled: %1", yesNo(f.languageEnabled())));
    return out;
}

std::u16string getMemoryInformationText() {
    const MemoryInformation m = systemFacts().memory();
    std::u16string out;
    // Shifting by 10 divides by 1024 and drops the remainder, so 8589934592 bytes print as
    // 8388608kb.
    out += line(format(u"Physical memory: %1kb", m.totalPhysical >> 10));
    out += line(format(u"Free memory: %1kb", m.availablePhysical >> 10));
    out += line(format(u"Paging file: %1kb", m.totalPageFile >> 10));
    out += line(format(u"Free paging file: %1kb", m.availablePageFile >> 10));
    return out;
}

std::u16string getDriveInformation() {
    std::u16string out;
    for (const DriveFacts& d : systemFacts().fixedDrives()) {
        if (!out.empty())
            out += kLineEnd;
        out += line(format(u"Drive %1", d.root));
        out += line(format(u"Serial number: %1", toHexText(d.serialNumber, HEX_PAD)));
        out += line(format(u"File system: %1", d.fileSystem));
        out += line(format(u"Total space: %1", d.totalBytes));
        out += line(format(u"Free space: %1", d.freeBytes));
    }
    return out;
}

std::u16string getNetworkInformation() {
    const SystemFacts& f = systemFacts();
    std::u16string out;
    out += line(format(u"Machine name: %1", f.hostName()));
    out += line(format(u"Domain name: %1", f.domainName()));
    out += line(format(u"IP address: %1", f.hostAddress()));
    return out;
}

std::u16string getRegionalInformation() {
    const SystemFacts& f = systemFacts();
    std::u16string out =
        line(format(u"User language: %1", toHexText(f.userLanguage(), HEX_PREFIX | HEX_PAD)));
    // The bias is in microseconds, 60000000 to the minute: 19800000000 gives 330 minutes. Seconds
    // are dropped.
    const int64_t minutes = f.timeZoneBias() / 60000000;
    // The sign is printed on its own, so hours and minutes are split from the magnitude. Otherwise
    // -210 would give a negative remainder; this way it prints -03:30, and 330 prints +05:30.
    const uint64_t magnitude = minutes < 0 ? uint64_t(-minutes) : uint64_t(minutes);
    char text[64];
    std::snprintf(text, sizeof text, "Time Zone: %c%02u:%02u", minutes < 0 ? '-' : '+',
                  static_cast<unsigned>(magnitude / 60), static_cast<unsigned>(magnitude % 60));
    out += line(toWideASCII(text));
    return out;
}

std::u16string buildSystemReport() {
    struct Section {
        const char16_t* title;
        std::u16string (*collect)();
    };
    // The order of the rows is the order in the report. A new section needs a row here and a
    // function that takes nothing and returns complete lines.
    static constexpr Section sections[] = {
        {u"Operating System", getOperatingSystemInformation},
        {u"Processors", getProcessorInformation},
        {u"Memory", getMemoryInformationText},
        {u"Graphics Adapter", getDisplayInformation},
        {u"File System", getDriveInformation},
        {u"Networking", getNetworkInformation},
        {u"Regional Settings", getRegionalInformation},
        {u"Modules", getModuleInformation},
    };
    std::u16string report;
    for (const Section& s : sections) {
        report += line(s.title);
        report += line(rule(79));
        report += s.collect();
        report += kLineEnd;
        report += kLineEnd;
        report += kLineEnd;
    }
    return report;
}

// Returns the path of the written file. On failure the path is empty and error says why; on
// success error is left as it was.
std::string writeSystemReport(const std::u16string& productTitle, const std::u16string& versionText,
                              const std::u16string& hostVersion, std::u16string& error) {
    // Read once, so that the report's time and the local time beside it describe the same moment.
    const DateTime now = DateTime::now();
    std::u16string header;
    header += line(u"Lumaro for Mastercam System Report");
    header += line(rule(48));
    header += kLineEnd;
    header += line(u"Report generated on " + now.toLongText() + u" (local time " +
                   now.toLocal().toShortTimeText() + u")");
    header += std::u16string(kLineEnd) + kLineEnd + kLineEnd;
    header += line(u"Mastercam");
    header += line(rule(79));
    header += kLineEnd;
    header += line(u"LMRX version: " + productTitle + u" " + versionText);
    header += line(u"Mastercam version: " + hostVersion);
    header += std::u16string(kLineEnd) + kLineEnd + kLineEnd;
    const std::string text = toNarrow(header + buildSystemReport());

    // The user's own private temporary folder: another user cannot plant a link there.
    const std::u16string temp = getTempFolder();
    // An empty temp stays empty, so the test below catches it instead of a folder being made at
    // the root. A slash is added only where temp lacks one: "/tmp" and "/tmp/" lead to the same
    // folder.
    const std::u16string folder = temp.empty() ? temp : temp + (temp.back() == u'/' ? u"" : u"/") + u"Lumaro";
    if (folder.empty() || preparePrivateFolder(folder) != 0) {
        error = u"Failed to create temporary folder.";
        return {};
    }
    const std::string path = toUTF8(folder) + "/system-report.txt";
    // The name is fixed, so a new report takes the place of the last one. Mode 0600 lets only the
    // owner read and write it.
    if (platform::replaceFile(path, text, 0600) != 0) {
        error = u"Failed to create report.";
        return {};
    }
    return path;
}

}  // namespace report
