/*
 * Answers questions about a page's tables: which control ids the page binds, and which entry
 * belongs to a given id.
 */
#include "qor/ui/pages/PageSpec.h"

// Lists ids table by table. A spin or picture of 0 means there is none and is left out.
std::vector<int32_t> boundControls(const PageSpec& spec) {
    std::vector<int32_t> out;
    for (const FieldSpec& field : spec.fields) {
        out.push_back(field.control);
        if (field.spin != 0) {
            out.push_back(field.spin);
        }
    }
    for (const CheckSpec& check : spec.checks) {
        out.push_back(check.control);
    }
    for (const RadioGroupSpec& group : spec.radioGroups) {
        out.insert(out.end(), group.controls.begin(), group.controls.end());
    }
    for (const ComboSpec& combo : spec.combos) {
        out.push_back(combo.control);
        if (combo.picture != 0) {
            out.push_back(combo.picture);
        }
    }
    return out;
}

// Returns the first match, or null when the table has no such control. The pointer leads into the
// spec's own table, so it must not outlive it; findCheck and findCombo work alike.
const FieldSpec* findField(const PageSpec& spec, int32_t control) {
    for (const FieldSpec& field : spec.fields) {
        if (field.control == control) {
            return &field;
        }
    }
    return nullptr;
}

const CheckSpec* findCheck(const PageSpec& spec, int32_t control) {
    for (const CheckSpec& check : spec.checks) {
        if (check.control == control) {
            return &check;
        }
    }
    return nullptr;
}

const ComboSpec* findCombo(const PageSpec& spec, int32_t control) {
    for (const ComboSpec& combo : spec.combos) {
        if (combo.control == control) {
            return &combo;
        }
    }
    return nullptr;
}
