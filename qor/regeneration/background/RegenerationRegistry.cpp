#include "qor/regeneration/background/RegenerationRegistry.h"

#include <map>
#include <mutex>

namespace {

// A session may end on the host's worker while the interface thread looks an
// entry up: one lock serves both.
std::mutex registryMutex;
std::map<uint32_t, Regenerate*> operationRegenerations;

}  // namespace

void registerRegeneration(uint32_t operationId, Regenerate& regeneration) {
    std::lock_guard lock(registryMutex);
    operationRegenerations.emplace(operationId, &regeneration);
}

void unregisterRegeneration(uint32_t operationId, const Regenerate& regeneration) {
    std::lock_guard lock(registryMutex);
    const auto found = operationRegenerations.find(operationId);
    if (found != operationRegenerations.end() && found->second == &regeneration) {
        operationRegenerations.erase(found);
    }
}

bool withRegeneration(uint32_t operationId, const std::function<void(Regenerate&)>& action) {
    std::lock_guard lock(registryMutex);
    const auto found = operationRegenerations.find(operationId);
    if (found == operationRegenerations.end()) {
        return false;
    }
    action(*found->second);
    return true;
}
