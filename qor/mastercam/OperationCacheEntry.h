#pragma once
// One operation's record in the part-file cache: when its geometry was last
// prepared and its parameters last written back, the parameter set its cached
// toolpath was made with, what is known of the part STL file and the toolpath
// cache file written for it, and what rest material left for it.

#include <cstdint>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/system/OperatingSystem.h"
#include "geometry/BoundingBox3D.h"
#include "qor/parameters/Parameters.h"

struct OperationCacheEntry {
    uint32_t operationId = 0;
    DateTime regenerationTime;  // 0: never
    // The operation's associations stamped in the second of regenerationTime,
    // as the geometry's getAssociationsOfSecond took them then.
    uint64_t associationsOfSecond = 0;
    // The full time of the last write-back of the operation's parameters
    // (their stored stamp keeps only its low 32 bits); 0 while not known.
    DateTime updateTime;
    // The last two timing values of the last successful regeneration.
    int64_t durations[2] = {0, 0};
    // The set of the last successful run, when parametersCached is set.
    Parameters parameters;
    bool parametersCached = false;
    // The kernel's warnings about the toolpath of the last kernel run, said
    // again whenever the cached toolpath is replayed instead.
    std::vector<std::u16string> kernelWarnings;
    double stlTolerance = 0;  // 0 while no STL file is recorded
    // What rest material hands on to the kernel with the parameters.
    double restData = 0;
    FileStamp partStamp;
    FileStamp cacheStamp;
    // Box of the recorded STL facets, tool-plane millimetres.
    BoundingBox3D stlBox;
    // Box of the first rest-material stock file, millimetres.
    BoundingBox3D stockBox;
    // Heights of the horizontal facets of the recorded STL.
    std::vector<double> flatZLevels;

    OperationCacheEntry() = default;
    explicit OperationCacheEntry(uint32_t id) : operationId(id) {}

    // Stamps a regeneration now, with the operation's associations of this
    // second.
    void stampRegeneration();
    // Forgets the cached set and everything recorded about the files; the
    // identifier, the two times and the durations stay.
    void reset();
};
