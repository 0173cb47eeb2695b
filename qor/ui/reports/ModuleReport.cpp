/*
 * Lists the modules found by systemFacts() as blocks of text parted by blank lines, leaving out
 * the details that are empty.
 */
#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/system/Path.h"
#include "qor/ui/reports/SystemFacts.h"
#include "qor/ui/reports/SystemReport.h"

namespace report {
namespace {

std::u16string pointer(uint64_t address) { return toHexText(reinterpret_cast<const void*>(address)); }

}  // namespace

std::u16string getModuleInformation() {
    std::u16string out;
    for (const ModuleFacts& m : systemFacts().modules()) {
        if (!out.empty())
            out += kLineEnd;
        // The second address is the first one past the module: base 0x10000 and size 0x2000 give
        // 0x12000.
        out += reportLine(
            format(u"%1-%2 %3 (%4)", pointer(m.base), pointer(m.base + m.size), getFilename(m.path), m.size));
        out += reportLine(u"  path: " + m.path);
        if (!m.company.empty())
            out += reportLine(u"  company: " + m.company);
        if (!m.description.empty())
            out += reportLine(u"  description: " + m.description);
        if (!m.version.empty())
            out += reportLine(u"  version: " + m.version);
        out += reportLine(u"  timestamp: " + m.created.toShortText());
        // The built-in base is shown only for a module that was loaded somewhere else; otherwise
        // it would repeat the first address.
        if (m.builtInBase != m.base)
            out += reportLine(u"  built-in base address: " + pointer(m.builtInBase));
    }
    return out;
}

}  // namespace report
