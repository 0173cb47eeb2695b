/*
 * Brings an operation's two change flags up to date before a regeneration. A differing link flag
 * or a missing regeneration time sets both at once; otherwise the geometry is queried only for
 * flags that are present and still false, so a flag already true stays true until something else
 * clears it.
 */
#include "base/DateTime.h"
#include "qor/Options.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/parameters/Parameters.h"

namespace {

// The value the export writes into the operation's link flag.
constexpr ParameterID kLinkFlagEntry{10013};

}  // namespace

void Parameters::updateGeometryChanges(uint32_t operationId, const DateTime& lastRegeneration,
                                       uint64_t seenInSecond) {
    const ParameterID surfaces = ParameterID::SURFACES_MODIFIED;
    const ParameterID chains = ParameterID::CHAINS_CHANGED;
    // A set without the entry throws std::out_of_range. Never regenerated:
    // everything counts as changed.
    if (getInteger(kLinkFlagEntry) != mastercam::Operation(operationId).getLinkFlag() ||
        lastRegeneration.getValue() <= 0) {
        set(surfaces, true);
        set(chains, true);
        return;
    }
    const bool assumeUnmodifiedSolids = Options::options().getAssumeUnmodifiedSolids();
    const bool hasSurfaces = contains(surfaces);
    const bool hasChains = contains(chains);
    // With both flags open, one query answers for both.
    if (hasSurfaces && hasChains && !get<bool>(surfaces) && !get<bool>(chains)) {
        const int mask = mastercam::Geometry::getChangedGeometry(operationId, lastRegeneration,
                                                                 assumeUnmodifiedSolids, seenInSecond);
        // A mask holding only CHANGED_CHAINS sets chains to true and writes surfaces as false,
        // which it already was; a zero mask leaves the set untouched.
        if (mask != 0) {
            set(chains, (mask & mastercam::Geometry::CHANGED_CHAINS) != 0);
            set(surfaces, (mask & mastercam::Geometry::CHANGED_SURFACES) != 0);
        }
    } else if (hasSurfaces && !get<bool>(surfaces)) {
        // Reached when the chains entry is absent or already true, so only surfaces are left to
        // ask about.
        if (mastercam::Geometry::areSurfacesChangedSince(operationId, lastRegeneration,
                                                         assumeUnmodifiedSolids, seenInSecond)) {
            set(surfaces, true);
        }
    } else if (hasChains && !get<bool>(chains)) {
        if (mastercam::Geometry::areChainsChangedSince(operationId, lastRegeneration, seenInSecond)) {
            set(chains, true);
        }
    }
}
