/*
 * Answers which operations carry the add-in's parameters and hands out copies of what is cached
 * for them. A lookup tries the cached sets first; on a miss, load reads the host's record and
 * files the identifier either under the parameter sets or under the exclusions, so that a failed
 * read is not repeated. One CacheState holds everything, and each access to it takes the mutex.
 * That mutex is not recursive, so a method calls the host and the other locking methods only while
 * it does not hold it.
 */
#include "qor/mastercam/OperationCache.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "qor/NotFoundException.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/parameters/Parameters.h"

namespace {

// An identifier can stand in both parameters and excluded, as setParameters leaves excluded alone;
// the set then wins, because lookups try parameters first.
struct CacheState {
    std::set<uint32_t> excluded;
    std::map<uint32_t, Parameters> parameters;
    std::map<uint32_t, OperationCache::OperationValue> values;
    std::map<uint32_t, std::vector<QueuedMessage>> messages;
    std::vector<uint32_t> ids;
};

// The reference is unguarded, so a caller holds the mutex for as long as it uses it.
CacheState& state() {
    static CacheState cache;
    return cache;
}

using Guard = std::lock_guard<std::mutex>;

}  // namespace

std::mutex& OperationCache::getMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<uint32_t> OperationCache::getQorOperations() {
    traceLog(TRACE_OPERATIONS | TRACE_OPEN, "std::vector<unsigned int> OperationCache::getQorOperations()\n");
    std::vector<uint32_t> result;
    // getIds gives a copy, so the lock is free while contains loads sets. With identifiers 3, 5
    // and 8 and 5 excluded, the result is 3, 8.
    for (uint32_t id : getIds()) {
        if (contains(id)) {
            result.push_back(id);
        }
    }
    traceLog(TRACE_OPERATIONS | TRACE_CLOSE, "return result\n");
    return result;
}

bool OperationCache::contains(uint32_t id) {
    {
        Guard guard(getMutex());
        if (state().parameters.contains(id)) {
            return true;
        }
    }
    // The block above has released the lock, which load takes itself.
    return load(id);
}

namespace {

Validified<Parameters> findCached(uint32_t id) {
    Guard guard(OperationCache::getMutex());
    auto found = state().parameters.find(id);
    if (found == state().parameters.end()) {
        return {};
    }
    return found->second;
}

}  // namespace

Validified<Parameters> OperationCache::findParameters(uint32_t id) {
    if (id == 0) {
        return {};
    }
    Validified<Parameters> cached = findCached(id);
    // A second lookup follows only a successful load; otherwise the invalid result of the first is
    // the answer.
    if (cached.isValid() || !load(id)) {
        return cached;
    }
    return findCached(id);
}

Parameters OperationCache::getParameters(uint32_t id) {
    Validified<Parameters> parameters = findParameters(id);
    if (!parameters.isValid()) {
        QOR_THROW(NotFoundException(u"The operation #" + toText(id) + u" has no add-in parameters."));
    }
    return std::move(parameters.getValue());
}

void OperationCache::setParameters(uint32_t id, const Parameters& parameters) {
    Guard guard(getMutex());
    state().parameters.insert_or_assign(id, parameters);
}

bool OperationCache::load(uint32_t id) {
    if (id == 0) {
        return false;
    }
    {
        Guard guard(getMutex());
        if (state().excluded.contains(id)) {
            return false;
        }
    }
    // The host is read without the lock: a worker storing messages never waits on it.
    const mastercam::Operation operation(id);
    // An identifier the table lacks is not excluded, so a later call tries it again once the host
    // has it.
    if (operation.isEmpty()) {
        return false;
    }
    Parameters parameters;
    bool loaded = false;
    if (operation.isHookOperation()) {
        std::vector<std::u16string> warnings;  // not shown here
        loaded = Parameters::loadFromOperation(id, parameters, warnings);
    }
    // Only the filing needs the lock; a set stored for the identifier during the read is replaced
    // here.
    Guard guard(getMutex());
    if (!loaded) {
        state().excluded.insert(id);
        return false;
    }
    state().parameters.insert_or_assign(id, std::move(parameters));
    return true;
}

void OperationCache::erase(uint32_t id) {
    Guard guard(getMutex());
    state().parameters.erase(id);
    state().excluded.erase(id);
    state().values.erase(id);
    state().messages.erase(id);
}

void OperationCache::clear() {
    Guard guard(getMutex());
    state().parameters.clear();
    state().excluded.clear();
    state().values.clear();
}

void OperationCache::reset() {
    Guard guard(getMutex());
    // The mutex lives outside CacheState, so the guard still holds it across this assignment.
    state() = CacheState();
}

void OperationCache::refresh() {
    std::vector<uint32_t> ids = MasterCam::getOperationIds();
    std::set<uint32_t> excluded;
    for (uint32_t id : ids) {
        const mastercam::Operation operation(id);
        // Hook operations stay out of the exclusions and get loaded at their first lookup.
        if (!operation.isEmpty() && !operation.isHookOperation()) {
            excluded.insert(id);
        }
    }
    Guard guard(getMutex());
    state().ids = std::move(ids);
    state().parameters.clear();
    state().values.clear();
    state().excluded = std::move(excluded);
}

void OperationCache::update(uint32_t id) {
    const bool exists = MasterCam::operationExists(id);
    const bool hook = exists && MasterCam::isHookOperation(id);
    Guard guard(getMutex());
    CacheState& cache = state();
    auto listed = std::find(cache.ids.begin(), cache.ids.end(), id);
    // A new identifier goes to the end whatever its place in the host's list; the next refresh
    // restores the host's order.
    if (exists && listed == cache.ids.end()) {
        cache.ids.push_back(id);
    } else if (!exists && listed != cache.ids.end()) {
        cache.ids.erase(listed);
    }
    // These repeat erase instead of calling it, which would lock the held mutex again.
    cache.parameters.erase(id);
    cache.excluded.erase(id);
    cache.values.erase(id);
    cache.messages.erase(id);
    if (exists && !hook) {
        cache.excluded.insert(id);
    }
}

std::vector<uint32_t> OperationCache::getIds() {
    Guard guard(getMutex());
    return state().ids;
}

void OperationCache::appendId(uint32_t id) {
    Guard guard(getMutex());
    // No search for an equal identifier is made here, unlike in update.
    state().ids.push_back(id);
}

void OperationCache::removeId(uint32_t id) {
    Guard guard(getMutex());
    std::vector<uint32_t>& ids = state().ids;
    if (auto found = std::find(ids.begin(), ids.end(), id); found != ids.end()) {
        ids.erase(found);
    }
}

std::vector<QueuedMessage> OperationCache::getMessages(uint32_t id) {
    Guard guard(getMutex());
    auto found = state().messages.find(id);
    return found != state().messages.end() ? found->second : std::vector<QueuedMessage>{};
}

void OperationCache::setMessages(uint32_t id, std::vector<QueuedMessage> messages) {
    Guard guard(getMutex());
    state().messages.insert_or_assign(id, std::move(messages));
}

std::optional<OperationCache::OperationValue> OperationCache::findValue(uint32_t id) {
    Guard guard(getMutex());
    auto found = state().values.find(id);
    return found != state().values.end() ? std::optional<OperationValue>(found->second) : std::nullopt;
}

void OperationCache::setValue(uint32_t id, const OperationValue& value) {
    Guard guard(getMutex());
    state().values.insert_or_assign(id, value);
}
