/*
 * Turns facts about the machine into the report text and writes that text to a temporary file.
 * Each section function here reads systemFacts(), formats the values as lines and returns them,
 * keeping no state of its own. buildSystemReport walks a table that pairs titles with section
 * functions and joins their results. writeSystemReport puts a header in front, converts the whole
 * to narrow text and replaces the file, telling of failure through an empty path and a message.
 */
#include "qor/ui/reports/SystemReport.h"

#include <cstdio>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/system/Files.h"
#include "base/system/Path.h"
#include "base/system/TempFiles.h"
#include "qor/ui/reports/SystemFacts.h"

namespace report {
namespace {

std::u16string rule(size_t width) { return std::u16string(width, u'='); }

}  // namespace

std::u16string getOperatingSystemInformation() {
    const SystemFacts& f = systemFacts();
    const uint64_t pack = f.servicePack();
    std::u16string out;
    out += reportLine(format(u"Operating system: %1", f.systemName()));
    out += reportLine(format(u"Version: %1", f.versionText()));
    // The two halves of one 64-bit value: the shift yields the major number and the cast drops the
    // upper half to leave the minor. 0x0000000200000001 prints as "2.1".
    out += reportLine(
        format(u"Service pack: %1.%2", static_cast<uint32_t>(pack >> 32), static_cast<uint32_t>(pack)));
    out += reportLine(format(u"Terminal server installed: %1", yesNo(f.terminalServer())));
    out += reportLine(format(u"Running in compatibility mode: %1", yesNo(f.compatibilityMode())));
    out += reportLine(format(u"Administrator: %1", yesNo(f.administrator())));
    out += reportLine(format(u"Firewall enabled: %1", yesNo(f.firewallEnabled())));
    out += reportLine(format(u"Language: %1", toHexText(f.systemLanguage(), HEX_PREFIX | HEX_PAD)));
    out += reportLine(format(u"Is language enabled: %1", yesNo(f.languageEnabled())));
    return out;
}

std::u16string getMemoryInformationText() {
    // One reading serves all four lines, so the free and total figures belong to the same moment.
    const MemoryInformation m = systemFacts().memory();
    std::u16string out;
    // The shift divides by 1024 and rounds down: 1,048,576 gives 1024kb, and 1023 gives 0kb.
    out += reportLine(format(u"Physical memory: %1kb", m.totalPhysical >> 10));
    out += reportLine(format(u"Free memory: %1kb", m.availablePhysical >> 10));
    out += reportLine(format(u"Paging file: %1kb", m.totalPageFile >> 10));
    out += reportLine(format(u"Free paging file: %1kb", m.availablePageFile >> 10));
    return out;
}

std::u16string getDriveInformation() {
    std::u16string out;
    for (const DriveFacts& d : systemFacts().fixedDrives()) {
        // The empty line goes between drives, not before the first. With no fixed drives the text
        // stays empty.
        if (!out.empty())
            out += kLineEnd;
        out += reportLine(format(u"Drive %1", d.root));
        out += reportLine(format(u"Serial number: %1", toHexText(d.serialNumber, HEX_PAD)));
        out += reportLine(format(u"File system: %1", d.fileSystem));
        out += reportLine(format(u"Total space: %1", d.totalBytes));
        out += reportLine(format(u"Free space: %1", d.freeBytes));
    }
    return out;
}

std::u16string getNetworkInformation() {
    const SystemFacts& f = systemFacts();
    std::u16string out;
    out += reportLine(format(u"Machine name: %1", f.hostName()));
    out += reportLine(format(u"Domain name: %1", f.domainName()));
    out += reportLine(format(u"IP address: %1", f.hostAddress()));
    return out;
}

std::u16string getRegionalInformation() {
    const SystemFacts& f = systemFacts();
    std::u16string out =
        reportLine(format(u"User language: %1", toHexText(f.userLanguage(), HEX_PREFIX | HEX_PAD)));
    // Microseconds to whole minutes. The sign is that of UTC minus local time, so a zone five and
    // a half hours ahead has a bias of -19,800,000,000, which gives -330 and prints as "-05:30".
    const int64_t minutes = f.timeZoneBias() / 60000000;
    // The sign is printed separately, so the division and remainder below must work on a
    // non-negative number; otherwise both parts could carry a minus.
    const uint64_t magnitude = minutes < 0 ? uint64_t(-minutes) : uint64_t(minutes);
    char text[64];
    std::snprintf(text, sizeof text, "Time Zone: %c%02u:%02u", minutes < 0 ? '-' : '+',
                  static_cast<unsigned>(magnitude / 60), static_cast<unsigned>(magnitude % 60));
    out += reportLine(toWideASCII(text));
    return out;
}

std::u16string buildSystemReport() {
    struct Section {
        const char16_t* title;
        std::u16string (*collect)();
    };
    // The order of the rows is the order in the report. A new section needs a row here and a
    // function without arguments that returns finished lines.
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
        report += reportLine(s.title);
        report += reportLine(rule(79));
        report += s.collect();
        report += kLineEnd;
        report += kLineEnd;
        report += kLineEnd;
    }
    return report;
}

// Success is told by a non-empty return value alone: `error` is set on failure and otherwise left
// as the caller passed it.
std::string writeSystemReport(const std::u16string& productTitle, const std::u16string& versionText,
                              const std::u16string& hostVersion, std::u16string& error) {
    // Read once, so that the long text and the local time below describe the same instant.
    const DateTime now = DateTime::now();
    std::u16string header;
    header += reportLine(u"Lumaro for Mastercam System Report");
    header += reportLine(rule(48));
    header += kLineEnd;
    header += reportLine(u"Report generated on " + now.toLongText() + u" (local time " +
                         now.toLocal().toShortTimeText() + u")");
    // The first line end is made a string because two character arrays cannot be joined with +.
    header += std::u16string(kLineEnd) + kLineEnd + kLineEnd;
    header += reportLine(u"Mastercam");
    header += reportLine(rule(79));
    header += kLineEnd;
    header += reportLine(u"LMRX version: " + productTitle + u" " + versionText);
    header += reportLine(u"Mastercam version: " + hostVersion);
    header += std::u16string(kLineEnd) + kLineEnd + kLineEnd;
    // The report is gathered in full before any folder or file is touched, so a failure below
    // costs only the finished text.
    const std::string text = toNarrow(header + buildSystemReport());

    // The user's own private temporary folder: another user cannot plant a link there.
    const std::u16string temp = getTempFolder();
    // An empty temporary path stays empty instead of being combined into a bare relative folder
    // name. The check below then stops before preparePrivateFolder is called.
    const std::u16string folder = temp.empty() ? temp : combinePath(temp, u"Lumaro");
    if (folder.empty() || preparePrivateFolder(folder) != 0) {
        error = u"Failed to create temporary folder.";
        return {};
    }
    const std::u16string path = combinePath(folder, u"system-report.txt");
    // Mode 0600 lets only the owner read and write the file, which describes the user's machine in
    // detail.
    if (replaceFile(path, text, 0600) != 0) {
        error = u"Failed to create report.";
        return {};
    }
    return toUTF8(path);
}

}  // namespace report
