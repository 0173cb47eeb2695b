#include "qor/legacy/LegacyRecordImport.h"

#include <cstring>
#include <vector>

#include "geometry/Unit.h"
#include "qor/Product.h"
#include "qor/kernel/TraceLog.h"
#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordDecoding.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"

namespace {

// Arrangements of the data area: 0 the current one; 1 to 3 earlier ones that
// all begin with the same piece, so a header reads alike through each.
constexpr int kCurrentArrangement = 0;
constexpr int kPreviousArrangement = 1;
constexpr int kLegacy1Arrangement = 2;
constexpr int kLegacy2Arrangement = 3;

// The builds from which each arrangement was written, newest first.
constexpr uint32_t kFirstBuildOfCurrent = 30982;
constexpr uint32_t kFirstBuildOfPrevious = 30964;
constexpr uint32_t kFirstBuildOfLegacy1 = 137;
// Records from this build on are in the current layout already.
constexpr uint32_t kFirstBuildOfCurrentLayout = 31657;

constexpr size_t kStrategyOffset = 40;

bool hasTag(const LegacyImage& image) {
    return std::memcmp(image.data(), kLegacyRecordTag, sizeof kLegacyRecordTag) == 0;
}

// The operation's data area through the host binding.
class OperationDataArea final : public LegacyDataArea {
public:
    explicit OperationDataArea(const mastercam::Operation& operation) : operation_(operation) {}
    bool read(void* buffer, size_t size, int arrangement) const override {
        return operation_.readMetaInformation(buffer, size, arrangement);
    }

private:
    const mastercam::Operation& operation_;
};

}  // namespace

LegacyHeader decodeLegacyHeader(const uint8_t (&header)[16]) {
    LegacyHeader values{};
    values.value24 = header[9] | (header[10] << 8u) | (header[11] << 16u);
    values.major = header[12];
    values.minor = header[13];
    values.micro = header[14];
    values.build = values.major >= 2 ? header[8] * 256u + header[15] : header[15];
    return values;
}

LegacyReadPlan getLegacyReadPlan(uint32_t build) {
    const int layout = findLegacyLayout(build);
    if (layout < 0 || build >= kFirstBuildOfCurrentLayout || build >= Product::getVersionBuild()) {
        return {};
    }
    LegacyReadPlan plan;
    plan.size = getLegacyLayouts()[layout].size;
    if (build >= kFirstBuildOfCurrent) {
        plan.arrangement = kCurrentArrangement;
    } else if (build >= kFirstBuildOfPrevious) {
        // Too small for these layouts: such records are not read, rather than
        // read from an arrangement nobody knows they used.
        plan.arrangement = kPreviousArrangement;
    } else if (build >= kFirstBuildOfLegacy1) {
        plan.arrangement = kLegacy1Arrangement;
    } else {
        plan.arrangement = kLegacy2Arrangement;
    }
    return plan;
}

bool isLegacyStrategy(int32_t strategy) { return strategy >= 0 && strategy <= 23; }

bool readLegacyImage(const LegacyDataArea& area, bool metric, LegacyImage& image) {
    if (!area.read(image.data(), image.size(), kCurrentArrangement)) {
        return false;
    }
    if (!hasTag(image)) {
        bool read = false;
        for (int arrangement = kPreviousArrangement; arrangement <= kLegacy2Arrangement && !read;
             ++arrangement) {
            read = area.read(image.data(), image.size(), arrangement);
        }
        // The caller saw the tag before, but the bytes are checked, not trusted.
        if (!read || !hasTag(image)) {
            return false;
        }
    }
    uint8_t header[16];
    std::memcpy(header, image.data(), sizeof header);
    const uint32_t build = decodeLegacyHeader(header).build;
    if (build < kLegacyFirstBuild) {
        return false;
    }
    const LegacyReadPlan plan = getLegacyReadPlan(build);
    if (plan.size == 0) {
        return true;
    }
    std::vector<uint8_t> layout(plan.size);
    if (!area.read(layout.data(), layout.size(), plan.arrangement) ||
        !migrateLegacyImage(layout, build, metric) || layout.size() != image.size()) {
        return false;
    }
    std::memcpy(image.data(), layout.data(), image.size());
    return true;
}

bool importLegacyRecord(LegacyParameterRecord& record, const LegacyDataArea& area,
                        const mastercam::Operation& operation, bool metric) {
    LegacyImage image{};
    if (!readLegacyImage(area, metric, image) || !isLegacyStrategy(image[kStrategyOffset])) {
        return false;
    }
    decodeLegacyRecord(record, image, operation, metric);
    return true;
}

bool importFromOperation(LegacyParameterRecord& record, uint32_t operationId) {
    traceLog(TRACE_OPEN, "importFromOperation\n");
    if (operationId == 0) {
        return false;
    }
    const mastercam::Operation operation(operationId);
    if (operation.isEmpty() || !operation.isHookOperation()) {
        return false;
    }
    return importLegacyRecord(record, OperationDataArea(operation), operation,
                              MasterCam::getUnit() == UNIT_MILLIMETERS);
}
