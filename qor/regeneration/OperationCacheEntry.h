#pragma once
// One operation's record in the part-file cache: when it was last regenerated,
// the parameter set its cached toolpath was made with, and what is known of the
// part STL file and the toolpath cache file written for it.

#include <cstdint>
#include <vector>

#include "base/DateTime.h"
#include "base/system/OperatingSystem.h"
#include "geometry/BoundingBox3D.h"
#include "qor/parameters/Parameters.h"

struct OperationCacheEntry {
    uint32_t operationId = 0;
    DateTime regenerationTime;  // 0: never
    // The last two timing values of the last successful regeneration.
    int64_t durations[2] = {0, 0};
    // The set of the last successful run, when parametersCached is set.
    Parameters parameters;
    bool parametersCached = false;
    double stlTolerance = 0;  // 0 while no STL file is recorded
    FileStamp partStamp;
    FileStamp cacheStamp;
    // Box of the recorded STL facets, tool-plane millimetres.
    BoundingBox3D stlBox;
    // Heights of the horizontal facets of the recorded STL.
    std::vector<double> flatZLevels;

    OperationCacheEntry() = default;
    explicit OperationCacheEntry(uint32_t id) : operationId(id) {}

    // Forgets the cached set and everything recorded about the files; the
    // identifier, the regeneration time and the durations stay.
    void reset();
};
