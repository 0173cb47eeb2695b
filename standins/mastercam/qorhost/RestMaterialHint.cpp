#include "standins/mastercam/qorhost/RestMaterialHint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/CodePage.h"
#include "geometry/FacetStream.h"
#include "geometry/STLFile.h"
#include "standins/mastercam/MachineGroups.h"
#include "standins/mastercam/OperationControl.h"

namespace qorhost {

namespace {

// The strategies that clear levels from the top of what they are told is there.
constexpr const char* kRoughings[] = {"parallel roughing", "adaptive clearing", "pocket"};
// A stock top this little above the part's is the part's own top.
constexpr double kTopTolerance = 0.01;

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

std::string restMaterialHint(const std::string& strategy, int32_t operation, const std::string& partStl) {
    if (std::find(std::begin(kRoughings), std::end(kRoughings), strategy) == std::end(kRoughings)) {
        return {};
    }
    const mastercam::operation* record = mastercam::control::findOperation(operation);
    if (record == nullptr || record->rest_kind != 0 || record->rest_source != 0) {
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
    if (!(stockTop > part.top + kTopTolerance)) {
        return {};
    }
    char text[256];
    std::snprintf(
        text, sizeof text,
        "without rest material the kernel knows nothing of the stock: the roughing starts at the "
        "part's top (Z %g), not the stock's (Z %g); choose rest material to clear the stock above it",
        part.top, stockTop);
    return text;
}

}  // namespace qorhost
