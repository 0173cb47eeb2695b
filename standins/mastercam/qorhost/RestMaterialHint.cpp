#include "standins/mastercam/qorhost/RestMaterialHint.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/CodePage.h"
#include "base/system/TempFiles.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/SAXContentHandler.h"
#include "base/xml/SAXReader.h"
#include "geometry/FacetStream.h"
#include "geometry/STLFile.h"
#include "standins/mastercam/ChookControl.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/MachineGroups.h"

namespace qorhost {

namespace {

// The strategies that clear levels from the top of what they are told is there.
constexpr const char* kRoughings[] = {"parallel roughing", "adaptive clearing", "pocket"};
// A stock top this little above the part's (in millimetres) is the part's own top.
constexpr double kTopTolerance = 0.01;
constexpr double kMillimetresPerInch = 25.4;
// The add-in's export that writes an operation's parameters document: int
// (operation, path, error buffer, its size), 0 when written.
using WriteOperationParameters = int(uint32_t, const char*, char*, size_t);

// The source of the first rest-material element of a parameters document.
class RestSource final : public SAXContentHandler {
public:
    bool startElement(const std::u16string&, const std::u16string& localName, const std::u16string&,
                      const SAXAttributes& attributes) override {
        if (!found && localName == u"rest-material") {
            found = true;
            source = toUTF8(std::u16string(attributes.getValue(attributes.getIndexFromName(u"", u"source"))));
        }
        return true;
    }
    bool found = false;
    std::string source;
};

// The rest-material source of the add-in's own set for the operation, read
// from the parameters document the loaded add-in `module` writes of it: "none"
// without rest material, "" when the add-in cannot tell. A strategy without
// the choice has no rest-material element and counts as "none".
std::string addinRestSource(const std::string& module, int32_t operation) {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return {};
    }
    auto* write = reinterpret_cast<WriteOperationParameters*>(dlsym(handle, "write_operation_parameters"));
    const std::u16string folder = getTempFolder();
    const std::u16string name = folder.empty() ? std::u16string() : makeTemporaryName(folder, u"rest");
    int answer = 1;
    if (write != nullptr && !name.empty()) {
        const std::string path = toUTF8(name);
        char error[512] = "";
        mastercam::control::runOnInterfaceThread(
            [&] { answer = write(static_cast<uint32_t>(operation), path.c_str(), error, sizeof error); });
    }
    dlclose(handle);
    if (answer != 0) {
        return {};
    }
    RestSource rest;
    try {
        ComInitializer com;
        SAXReader reader;
        if (com.isInitialized() && reader.create()) {
            reader.setContentHandler(rest);
            reader.parseURL(name);
        }
    } catch (...) {
        rest.found = false;
    }
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(toUTF8(name)), ignored);
    return rest.found ? rest.source : std::string("none");
}

class HighestPoint final : public FacetStream {
public:
    bool begin() override { return true; }
    bool addFacets(const Facet* facets, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            for (const FacetVertex& v : facets[i].vertices) {
                top = std::max(top, static_cast<double>(v.position[2]));
            }
        }
        return true;
    }
    bool end() override { return true; }

    double top = -HUGE_VAL;
};

}  // namespace

std::string restMaterialHint(const std::string& strategy, const std::string& module, int32_t operation,
                             const std::string& partStl) {
    if (std::find(std::begin(kRoughings), std::end(kRoughings), strategy) == std::end(kRoughings)) {
        return {};
    }
    // The add-in's own set tells, not the host's record: a rest-material model
    // leaves the record without a source operation.
    if (addinRestSource(module, operation) != "none") {
        return {};
    }
    const mastercam::op_group* group = mastercam::GroupsMachineGroup(nullptr);
    if (group == nullptr || group->stock_kind != mastercam::STOCK_BOX) {
        return {};
    }
    double stockTop = -HUGE_VAL;
    for (const auto& point : group->outline) {
        stockTop = std::max(stockTop, point[2]);
    }
    HighestPoint part;
    try {
        if (!readSTLFile(part, fromUTF8(partStl))) {
            return {};
        }
    } catch (...) {
        return {};  // an unreadable part gives no hint
    }
    // The kernel's part is in millimetres, the stock in the part's unit.
    const double scale = mastercam::IsEnglish() ? 1 / kMillimetresPerInch : 1.0;
    const double partTop = part.top * scale;
    if (!(stockTop > partTop + kTopTolerance * scale)) {
        return {};
    }
    char text[256];
    std::snprintf(
        text, sizeof text,
        "without rest material the kernel knows nothing of the stock: the roughing starts at the "
        "part's top (Z %g), not the stock's (Z %g); choose rest material to clear the stock above it",
        partTop, stockTop);
    return text;
}

}  // namespace qorhost
