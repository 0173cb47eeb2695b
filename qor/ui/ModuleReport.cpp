/*
 * Lists the modules systemFacts() reports, a block for each with a blank line between, and leaves
 * out version details that are empty.
 */
#include "base/Format.h"
#include "base/TextConversion.h"
#include "qor/ui/SystemFacts.h"
#include "qor/ui/SystemReport.h"

namespace report {
namespace {

std::u16string line(const std::u16string& text) { return text + kLineEnd; }

std::u16string pointer(uint64_t address) { return toHexText(reinterpret_cast<const void*>(address)); }

// Gives the part after the last slash, "/usr/lib/libm.so" becoming "libm.so"; a path without a
// slash is returned whole.
std::u16string fileName(const std::u16string& path) {
    const auto slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::u16string getModuleInformation() {
    std::u16string out;
    for (const ModuleFacts& m : systemFacts().modules()) {
        if (!out.empty())
            out += kLineEnd;
        // The second address is the first one past the module: base 0x1000 and size 0x200 end at
        // 0x1200.
        out += line(
            format(u"%1-%2 %3 (%4)", pointer(m.base), pointer(m.base + m.size), fileName(m.path), m.size));
        out += line(u"  path: " + m.path);
        if (!m.company.empty())
            out += line(u"  company: " + m.company);
        if (!m.description.empty())
            out += line(u"  description: " + m.description);
        if (!m.version.empty())
            out += line(u"  version: " + m.version);
        out += line(u"  timestamp: " + m.created.toShortText());
        // Shown only for a module whose actual base differs from its built-in one.
        if (m.builtInBase != m.base)
            out += line(u"  built-in base address: " + pointer(m.builtInBase));
    }
    return out;
}

}  // namespace report
