/*
 * Keeps one program-wide list of page tables and answers questions from it. Registration adds a
 * table and passes the page's factory on; the lookups work on a copy of the list, and the pick
 * targets are derived afresh from the tables' fields on each call. Tables are held by pointer, so
 * each must outlive every use of the list.
 */
#include "qor/ui/pages/engine/StrategyPages.h"

#include <algorithm>
#include <mutex>

#include "base/locale/Message.h"

namespace {

struct SpecRegistry {
    std::mutex mutex;
    std::vector<const PageSpec*> specs;
};

// Built on first use, so a registration run by another unit's constant finds it ready whatever
// order the units are initialized in.
SpecRegistry& specRegistry() {
    static SpecRegistry registry;
    return registry;
}

}  // namespace

void registerStrategyPage(const PageSpec& spec, PageFactory factory) {
    {
        SpecRegistry& registry = specRegistry();
        std::lock_guard lock(registry.mutex);
        registry.specs.push_back(&spec);
    }
    // The mutex is already released here, so the factory registration runs outside the lock.
    registerPageFactory(spec.pageClass, std::move(factory));
}

std::vector<const PageSpec*> registeredPageSpecs() {
    SpecRegistry& registry = specRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.specs;
}

const PageSpec* findPageSpec(PageClass pageClass) {
    for (const PageSpec* spec : registeredPageSpecs()) {
        if (spec->pageClass == pageClass) {
            return spec;
        }
    }
    return nullptr;
}

std::vector<PagePickTarget> pagePickTargets() {
    std::vector<PagePickTarget> targets;
    for (const PageSpec* spec : registeredPageSpecs()) {
        for (const FieldSpec& field : spec->fields) {
            if (field.pickTarget != NO_PICK_TARGET) {
                // ORDINAL counts as an integer too, so a picked 3.7 is stored as 3.
                const bool integer = field.kind == FieldKind::INTEGER || field.kind == FieldKind::ORDINAL;
                targets.push_back({field.pickTarget, field.parameter, integer, spec->pageClass});
            }
        }
    }
    std::sort(targets.begin(), targets.end(),
              [](const PagePickTarget& a, const PagePickTarget& b) { return a.target < b.target; });
    return targets;
}

// Gives the first match; when fields share a target, the unstable sort leaves open which one that
// is.
std::optional<PagePickTarget> findPagePickTarget(int32_t target) {
    for (const PagePickTarget& known : pagePickTargets()) {
        if (known.target == target) {
            return known;
        }
    }
    return std::nullopt;
}

std::vector<const Message*> pageMessages(const PageSpec& spec) {
    std::vector<const Message*> messages;
    for (const TextSpec& text : spec.texts) {
        messages.push_back(&text.text);
    }
    for (const ComboSpec& combo : spec.combos) {
        for (const Message& item : combo.items) {
            messages.push_back(&item);
        }
    }
    for (const LabelSpec& label : spec.labels) {
        messages.push_back(&label.whenTrue);
        messages.push_back(&label.otherwise);
    }
    for (const ToolTipSpec& tip : spec.toolTips) {
        messages.push_back(&tip.text);
    }
    for (const std::span<const ToolTipSpec> shared : spec.sharedToolTips) {
        for (const ToolTipSpec& tip : shared) {
            messages.push_back(&tip.text);
        }
    }
    return messages;
}
