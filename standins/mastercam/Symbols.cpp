/*
 * Resolves a module and name pair to an address by running the resolver registered for it against
 * the current host. Resolvers sit in one map for the whole program, while removals are kept in an
 * area of the host, so hiding a name never unregisters it. A look-up takes both into account under
 * the host lock.
 */
#include "standins/mastercam/Symbols.h"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/Modules.h"

namespace mastercam {

namespace {

using SymbolKey = std::pair<std::u16string, std::string>;

// Built on first use, so a registration made while another source file's statics are being
// initialised still finds a constructed map.
std::map<SymbolKey, void* (*)(Host&)>& registry() {
    static std::map<SymbolKey, void* (*)(Host&)> symbols;
    return symbols;
}

// Names a test removed; not part of a part file.
class SymbolArea final : public HostArea {
public:
    std::set<SymbolKey> removed;
    std::set<std::u16string> removedModules;

    void save(PartFileSection&) const override {}
    void load(const PartFileSection&, Host&) override {}
    bool inPartFile() const override { return false; }
};

MCHOST_REGISTER_AREA(SymbolArea, "symbols", 100)

}  // namespace

// A second registration of the same module and name replaces the first.
bool registerHostSymbol(const char16_t* module, const char* name, void* (*resolve)(Host&)) {
    registry()[SymbolKey(module, name)] = resolve;
    return true;
}

void* findSymbol(const char16_t* module, const char* name) {
    if (module == nullptr || name == nullptr) {
        return nullptr;
    }
    HostLock host;
    SymbolKey key(module, name);
    const auto& area = host->area<SymbolArea>();
    auto found = registry().find(key);
    if (found == registry().end() || area.removed.count(key) != 0 ||
        area.removedModules.count(key.first) != 0) {
        return nullptr;
    }
    return found->second(*host);
}

namespace control {

// An empty name hides the whole module, including names registered later, because findSymbol tests
// the module separately.
void removeSymbol(const std::u16string& module, const std::string& name) {
    HostLock host;
    auto& area = host->area<SymbolArea>();
    if (name.empty()) {
        area.removedModules.insert(module);
    } else {
        area.removed.insert(SymbolKey(module, name));
    }
}

}  // namespace control

}  // namespace mastercam
