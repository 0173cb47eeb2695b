/*
 * Stamps a regeneration with its time and associations, and drops cached results while keeping the
 * times.
 */
#include "qor/mastercam/OperationCacheEntry.h"

#include "qor/mastercam/OperationGeometry.h"

void OperationCacheEntry::stampRegeneration() {
    regenerationTime = DateTime::now();
    // Uses the regenerationTime set just above, so the order matters.
    associationsOfSecond = mastercam::Geometry::getAssociationsOfSecond(operationId, regenerationTime);
}

void OperationCacheEntry::reset() {
    parameters = Parameters();
    parametersCached = false;
    kernelWarnings.clear();
    stlTolerance = 0;
    restData = 0;
    partStamp = FileStamp();
    cacheStamp = FileStamp();
    stlBox = BoundingBox3D();
    stockBox = BoundingBox3D();
    flatZLevels.clear();
}
