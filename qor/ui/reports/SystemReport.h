#pragma once
// The system information report: a plain text describing the machine and the
// process for support — operating system, processors, memory, displays and
// OpenGL, drives, network, regional settings and loaded modules. Every line
// ends with CR LF; a section is its title, 79 "=", its lines and three line ends.

#include <cstdint>
#include <string>

namespace report {

inline constexpr char16_t kLineEnd[] = u"\r\n";

// A line of the report: the text and the line end.
inline std::u16string reportLine(const std::u16string& text) { return text + kLineEnd; }
// The report's fixed texts of a yes/no value.
inline const char16_t* yesNo(bool value) { return value ? u"yes" : u"no"; }

std::u16string buildSystemReport();

std::u16string getOperatingSystemInformation();
std::u16string getMemoryInformationText();
std::u16string getDriveInformation();
std::u16string getNetworkInformation();
std::u16string getRegionalInformation();
// "Processors" (ProcessorReport.cpp), "Graphics Adapter" (DisplayReport.cpp),
// "Modules" (ModuleReport.cpp).
std::u16string getProcessorInformation();
std::u16string formatByteRate(uint64_t bytesPerSecond);
std::u16string getDisplayInformation();
std::u16string getModuleInformation();

// The report file as the main menu's command writes it: the header (product
// title and version, the host's version, when it was made) and the report in
// the legacy code page, as "system-report.txt" in the "Lumaro" folder of the
// user's private temporary folder, put in place whole. The file's path, or empty
// with `error` set to the message to show.
std::string writeSystemReport(const std::u16string& productTitle, const std::u16string& versionText,
                              const std::u16string& hostVersion, std::u16string& error);

}  // namespace report
