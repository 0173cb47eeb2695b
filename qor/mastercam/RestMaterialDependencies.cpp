/*
 * Follows rest-material links from one operation to the next and records the first link that
 * breaks the chain. check asks getSources for the direct sources, marks them as visited and, when
 * recursive, descends into them. The visited set, the missing-source flag and the conflict pair
 * are shared by the whole descent and not reset between calls, so a fresh object is needed for an
 * independent check.
 */
#include "qor/mastercam/RestMaterialDependencies.h"

#include "base/Reference.h"
#include "base/Validified.h"
#include "qor/parameters/Parameters.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/tools/Document.h"

namespace {

// The rest-material source kind whose chains are followed further.
constexpr int32_t FOLLOWED_SOURCE = 1;

bool isStockModel(uint32_t operation) { return mastercam::Operation(operation).isStockModel(); }

}  // namespace

RestMaterialDependencies::RestMaterialDependencies(const Document* document, int32_t target)
    : document_(document), target_(target), operations_(OperationCache::getIds()) {}

// The document is needed only here, so a null one goes unnoticed until a "previous" operation has
// its place in the list compared.
uint32_t RestMaterialDependencies::getPosition(uint32_t operation) const {
    if (document_ == nullptr) {
        throwNullPointerException();
    }
    return static_cast<uint32_t>(document_->getOperationIndex(operation));
}

// Answers false so that check can record the conflict and return in one statement.
bool RestMaterialDependencies::fail(uint32_t operation, uint32_t source) {
    conflictOperation_ = static_cast<int32_t>(operation);
    conflictSource_ = static_cast<int32_t>(source);
    return false;
}

std::list<uint32_t> RestMaterialDependencies::getSources(uint32_t operation) {
    if (!OperationCache::contains(operation)) {
        return {};
    }
    const Validified<Parameters> parameters = OperationCache::findParameters(operation);
    if (!parameters.isValid()) {
        // Unreadable parameters give no sources here; when the operation is itself a source, check
        // reports them one level up.
        return {};
    }
    const auto source = static_cast<uint32_t>(parameters->get<int>(Parameters::REST_MATERIAL_OPERATION_ID));
    if (source == 0) {
        missingSource_ = true;
        return {};
    }
    std::list<uint32_t> sources = {source};
    if (isStockModel(source) || !parameters->get<bool>(Parameters::REST_MATERIAL_OPERATION_PREVIOUS)) {
        return sources;
    }
    const uint32_t own = getPosition(operation);
    const uint32_t sourcePosition = getPosition(source);
    // Earlier operations are added only when the named source stands before the operation itself.
    // With the source at position 2 and the operation at 4, those at 0 and 1 join the list, while
    // the one at 3 does not.
    if (sourcePosition >= own || operations_.empty()) {
        return sources;
    }
    for (uint32_t earlier : operations_) {
        if (!visited_.contains(earlier) && getPosition(earlier) < sourcePosition && !isStockModel(earlier)) {
            sources.push_back(earlier);
        }
    }
    return sources;
}

bool RestMaterialDependencies::check(uint32_t operation, bool recursive) {
    const std::list<uint32_t> sources = getSources(operation);
    if (missingSource_) {
        return fail(operation, 0);
    }
    for (uint32_t source : sources) {
        // The target is compared before the visited test and is never inserted, so a chain leading
        // back to it is reported as a conflict and not skipped.
        if (source == static_cast<uint32_t>(target_)) {
            return fail(operation, source);
        }
        // Skipping a source already reached ends loops that do not pass through the target, and
        // keeps shared sources from being followed twice.
        if (!visited_.insert(source).second) {
            continue;
        }
        if (!OperationCache::contains(source)) {
            continue;  // a stock model, or no operation of the add-in: the chain ends here
        }
        const Validified<Parameters> parameters = OperationCache::findParameters(source);
        if (!parameters.isValid()) {
            return fail(operation, source);
        }
        if (recursive && parameters->get<int>(Parameters::REST_MATERIAL_SOURCE) == FOLLOWED_SOURCE &&
            !check(source, true)) {
            // The deeper call has already recorded its conflict pair, so it is passed up without
            // being overwritten.
            return false;
        }
    }
    return true;
}

bool isRestMaterialSource(const Document* document, uint32_t operation) {
    for (uint32_t id : OperationCache::getIds()) {
        // A new object for each operation starts with an empty visited set. The verdict of check
        // is not used: what counts is whether the chain reached the operation.
        RestMaterialDependencies dependencies(document, static_cast<int32_t>(id));
        dependencies.check(id, true);
        if (dependencies.isVisited(operation)) {
            return true;
        }
    }
    return false;
}
