/*
 * Decides from the operation's type, and for type 16 also from the strategy in its stored
 * parameters, whether its path is a compensated one.
 */
#include "qor/mastercam/CompensatedOperation.h"

#include <string>
#include <vector>

#include "qor/mastercam/Operation.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/Strategy.h"

namespace {

constexpr int32_t kCompensatedHostOperation = 1;
constexpr int32_t kHookOperation = 16;

}  // namespace

bool isCompensatedOperation(uint32_t operationId) {
    const int32_t type = mastercam::Operation(operationId).getType();
    if (type == kCompensatedHostOperation) {
        return true;
    }
    if (type != kHookOperation) {
        return false;
    }
    Parameters parameters;
    std::vector<std::u16string> warnings;
    // Parameters that do not load, and an exception while loading or reading the strategy, both
    // answer false, so neither reaches the caller; warnings are dropped.
    try {
        if (!Parameters::loadFromOperation(operationId, parameters, warnings)) {
            return false;
        }
        const int32_t strategy = parameters.get<int>(Parameters::STRATEGY);
        return strategy == Strategy::CONTOUR_2D || strategy == Strategy::POCKET_2D;
    } catch (...) {
        return false;
    }
}
