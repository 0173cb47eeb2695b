#include "base/NamedProperties.h"

#include <map>

#include "base/Mutex.h"

namespace {

// True only while the store exists; a plain flag, readable before the store is
// built and after it is torn down. Read and written under processMutex.
constinit bool alive = false;

// Built after processMutex and torn down before it (see its priority).
struct PropertyStore {
    PropertyStore() {
        MutexLock lock(processMutex);
        alive = true;
    }
    ~PropertyStore() {
        MutexLock lock(processMutex);
        alive = false;
        properties.clear();
    }

    std::map<std::u16string, Variant> properties;
};

__attribute__((init_priority(1001))) PropertyStore store;

}  // namespace

Variant getProperty(const std::u16string& key) {
    MutexLock lock(processMutex);
    if (!alive) {
        return Variant();
    }
    auto found = store.properties.find(key);
    return found != store.properties.end() ? found->second : Variant();
}

std::u16string getPropertyText(const std::u16string& key) {
    MutexLock lock(processMutex);
    if (!alive) {
        return {};
    }
    auto found = store.properties.find(key);
    return found != store.properties.end() ? found->second.toWideText() : std::u16string();
}

void setProperty(const std::u16string& key, const std::u16string& value) {
    MutexLock lock(processMutex);
    if (!alive) {
        return;
    }
    Variant text(value);
    auto found = store.properties.find(key);
    if (found == store.properties.end()) {
        store.properties.emplace(key, std::move(text));
    } else {
        found->second = std::move(text);
    }
}
