// The operations whose toolpaths an operation's rest material depends on.

#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "qor/ApplicationContext.h"
#include "qor/OperationDisplayText.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/RestMaterialDependencies.h"
#include "qor/regeneration/Regenerate.h"

namespace {

constexpr Message DEPENDENCY_LOOP("Dependency-loop due to dependency of operation %1 on this operation.");
constexpr Message INVALID_DEPENDENCY("Operation %1 depends on invalid operation %2.");
constexpr Message MISSING_DEPENDENCY("Operation %1 depends on invalid operation.");
constexpr Message STOCK_MODEL_DEPENDENCY("This operation depends on stock model operation %1 (%2)");
constexpr Message UNSUPPORTED_TOOL("Dependency on operation %1 is ignored due to unsupported tool type.");
constexpr Message HOST_DEPENDENCY("This operation depends on operation %1.");
constexpr Message QOR_DEPENDENCY("This operation depends on operation %1 (%2)");
constexpr Message UNKNOWN_HOOK_OPERATION("Dependency on unknown C-hook operation %1 is ignored.");

// The rest-material source that takes the stock from earlier operations.
constexpr int32_t REST_FROM_OPERATIONS = 1;

// The tool types whose operations may count towards the rest material. Others are left out with a
// warning.
bool isDependencyToolType(int32_t type) {
    return type == TOOL_DRILL || type == TOOL_FLAT_END_MILL || type == TOOL_BALL_END_MILL ||
           type == TOOL_BULL_NOSE_END_MILL || type == TOOL_TAPERED_MILL;
}

std::u16string nameAndTool(const mastercam::Operation& operation) {
    return toWide(operation.getName()) + u" " + getOperationToolText(operation);
}

}  // namespace

// Lets the checker walk the dependencies, reports a conflict if it finds one, then filters the
// visited operations into the result in the order they were visited. Each operation taken is also
// named in an information message.
std::vector<OperationSnapshot> Regenerate::getDependencies() {
    std::vector<OperationSnapshot> result;
    // With another rest material source there are no dependencies, and the context is not needed.
    if (parameters.get<int>(Parameters::REST_MATERIAL_SOURCE) != REST_FROM_OPERATIONS) {
        return result;
    }
    ApplicationContext* context = ApplicationContext::getInstance();
    if (context == nullptr) {
        throwException(NullPointerException());
    }
    const bool sameGroupOnly = parameters.get<bool>(Parameters::REST_MATERIAL_OPERATION_GROUP);
    const bool followAll = parameters.get<bool>(Parameters::REST_MATERIAL_OPERATION_UNION);
    RestMaterialDependencies checker(context->getDocument(), static_cast<int32_t>(operationId));
    // A failed check adds one error but does not end the method: the operations visited so far
    // still go through the filter below.
    if (!checker.check(operationId, followAll)) {
        // The messages show an operation's index rather than its id.
        const auto position = [](int32_t id) {
            return mastercam::Operation(static_cast<uint32_t>(id)).getIndex();
        };
        const int32_t depending = checker.getConflictOperation();
        const int32_t offending = checker.getConflictSource();
        // A source equal to this operation closes a loop. If operation 7 depends on 9 and 9 on 7,
        // the source is 7 and the message gives the index of 9. Another non-zero source is named
        // as invalid, and 0 means there is no operation to name.
        if (offending == static_cast<int32_t>(operationId)) {
            addErrorMessage(formatMessage(DEPENDENCY_LOOP, position(depending)));
        } else if (offending != 0) {
            addErrorMessage(formatMessage(INVALID_DEPENDENCY, position(depending), position(offending)));
        } else {
            addErrorMessage(formatMessage(MISSING_DEPENDENCY, position(depending)));
        }
    }
    for (uint32_t id : checker.getVisited()) {
        const mastercam::Operation operation(id);
        // Tested first, so a stock model is taken whatever its group or tool type.
        if (operation.isStockModel()) {
            result.emplace_back(operation);
            addInformationMessage(
                formatMessage(STOCK_MODEL_DEPENDENCY, operation.getIndex(), nameAndTool(operation)), 0);
            continue;
        }
        // An operation of another group is dropped without a message, as the user's group setting
        // asks for this.
        if (sameGroupOnly && operation.getGroupId() != snapshot.groupId) {
            continue;
        }
        if (!isDependencyToolType(operation.getToolType())) {
            addWarningMessage(formatMessage(UNSUPPORTED_TOOL, getOperationDisplayName(operation)));
            continue;
        }
        // An operation of the host itself is taken directly. A hook operation is taken only if the
        // operation cache knows its id, otherwise it is left out with a warning.
        if (!operation.isHookOperation()) {
            result.emplace_back(operation);
            addInformationMessage(formatMessage(HOST_DEPENDENCY, getOperationDisplayName(operation)), 0);
        } else if (OperationCache::contains(id)) {
            result.emplace_back(operation);
            addInformationMessage(formatMessage(QOR_DEPENDENCY, operation.getIndex(), nameAndTool(operation)),
                                  0);
        } else {
            addWarningMessage(formatMessage(UNKNOWN_HOOK_OPERATION, getOperationDisplayName(operation)));
        }
    }
    return result;
}
