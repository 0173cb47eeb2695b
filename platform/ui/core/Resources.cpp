/*
 * Stores resources and dialog templates per module in ordered maps and finds them by a case-folded
 * key. Modules are created on demand by resourceModule, filled by addResource and
 * addDialogTemplates, and searched through findInChain, with the calling thread's current module
 * ahead of the rest. One registry lock guards the modules and the fault list, while the current
 * module is thread-local and needs none. Look-ups copy the value out under the lock, so a caller's
 * copy is unaffected by a later replacement.
 */
#include "platform/ui/core/Resources.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/ui/dialogs/DialogTemplate.h"

namespace platform::ui {

namespace {

// Folds ASCII letters only; other characters must match exactly.
char16_t lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string folded(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = lowered(c);
    }
    return out;
}

// Types and text names are kept folded; numbers stand apart from texts.
using Key = std::tuple<std::u16string, uint32_t, std::u16string>;

// The number 5 gives id 5 with empty text, while the text "5" gives id 0 with text "5", so the two
// do not collide.
Key keyOf(std::u16string_view type, const ResourceName& name) {
    return {folded(type), name.id, folded(name.text)};
}

constexpr std::u16string_view kDialogType = u"DIALOG";

}  // namespace

struct ResourceModuleTag {
    std::u16string name;
    std::map<Key, std::string> data;
    std::map<Key, DialogTemplate> dialogs;
    // Points at entries of `dialogs`; map nodes stay put as others are added, and nothing here
    // erases them.
    std::vector<const DialogTemplate*> dialogOrder;
};

namespace {

struct Registry {
    std::mutex lock;
    std::deque<ResourceModuleTag> modules;  // stable addresses
    std::vector<std::string> faults;
};

Registry& registry() {
    static Registry* instance = new Registry();  // outlives every static user
    return *instance;
}

thread_local ResourceModule tCurrent = nullptr;

// The caller must hold the registry lock, since this walks the module list without taking it. The
// current module is visited first and skipped in the later walk, so no module is asked twice.
template <typename Visit>
bool inChain(Visit&& visit) {
    Registry& r = registry();
    if (tCurrent != nullptr && visit(*tCurrent)) {
        return true;
    }
    for (ResourceModuleTag& module : r.modules) {
        if (&module != tCurrent && visit(module)) {
            return true;
        }
    }
    return false;
}

// The value under `key` in the first module of the chain whose table has it.
template <typename Value>
bool findInChain(std::map<Key, Value> ResourceModuleTag::*table, const Key& key, Value& value) {
    std::lock_guard<std::mutex> guard(registry().lock);
    return inChain([&](ResourceModuleTag& module) {
        const auto it = (module.*table).find(key);
        if (it == (module.*table).end()) {
            return false;
        }
        value = it->second;
        return true;
    });
}

}  // namespace

ResourceModule resourceModule(std::u16string_view name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (ResourceModuleTag& module : r.modules) {
        // The comparison ignores ASCII case, and the spelling from the first call is the one kept.
        if (folded(module.name) == folded(name)) {
            return &module;
        }
    }
    r.modules.emplace_back();
    r.modules.back().name = std::u16string(name);
    return &r.modules.back();
}

std::u16string resourceModuleName(ResourceModule module) {
    std::lock_guard<std::mutex> guard(registry().lock);
    return module != nullptr ? module->name : std::u16string();
}

// The module must not be null here, unlike in findModuleResource.
void addResource(ResourceModule module, std::u16string_view type, const ResourceName& name,
                 std::string bytes) {
    std::lock_guard<std::mutex> guard(registry().lock);
    module->data[keyOf(type, name)] = std::move(bytes);
}

bool findResource(std::u16string_view type, const ResourceName& name, std::string& bytes) {
    return findInChain(&ResourceModuleTag::data, keyOf(type, name), bytes);
}

bool findModuleResource(ResourceModule module, std::u16string_view type, const ResourceName& name,
                        std::string& bytes) {
    if (module == nullptr) {
        return findResource(type, name, bytes);
    }
    std::lock_guard<std::mutex> guard(registry().lock);
    const auto it = module->data.find(keyOf(type, name));
    if (it == module->data.end()) {
        return false;
    }
    bytes = it->second;
    return true;
}

void addDialogTemplates(ResourceModule module, std::string_view text, std::string_view source) {
    // Parsed before the lock is taken, so look-ups on other threads do not wait for it.
    DialogTemplateParse parse = parseDialogTemplates(text, source);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!parse.error.empty()) {
        r.faults.push_back(parse.error);
        return;
    }
    for (DialogTemplate& dialog : parse.dialogs) {
        // One record under its name and, when it has one, its number.
        const Key primary =
            dialog.name.empty() ? keyOf(kDialogType, dialog.id) : keyOf(kDialogType, dialog.name);
        const bool fresh = module->dialogs.find(primary) == module->dialogs.end();
        // From here on the name and number are read from `kept`, as `dialog` has been moved from.
        DialogTemplate& kept = module->dialogs[primary] = std::move(dialog);
        if (!kept.name.empty() && kept.id != 0) {
            // A template named "Find" with number 120 is stored under ("dialog", 0, "find") and
            // again, as a separate copy, under ("dialog", 120, "").
            module->dialogs[keyOf(kDialogType, kept.id)] = kept;
        }
        // Only the primary entry is listed, and only when new, so a template with both a name and
        // a number is listed once and a replacement keeps its old place.
        if (fresh) {
            module->dialogOrder.push_back(&kept);
        }
    }
}

std::vector<std::string> dialogTemplateFaults() {
    std::lock_guard<std::mutex> guard(registry().lock);
    return registry().faults;
}

bool findDialogTemplate(const ResourceName& name, DialogTemplate& dialog) {
    return findInChain(&ResourceModuleTag::dialogs, keyOf(kDialogType, name), dialog);
}

std::vector<DialogTemplate> allDialogTemplates() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<DialogTemplate> all;
    for (const ResourceModuleTag& module : r.modules) {
        for (const DialogTemplate* dialog : module.dialogOrder) {
            all.push_back(*dialog);
        }
    }
    return all;
}

ResourceModule currentResourceModule() { return tCurrent; }

// Hands back the old module so that ResourceModuleGuard can restore it, which lets guards nest.
ResourceModule setCurrentResourceModule(ResourceModule module) {
    const ResourceModule previous = tCurrent;
    tCurrent = module;
    return previous;
}

}  // namespace platform::ui
