/*
 * Looks up controls in a page table and checks that the table holds together. The lookups are
 * linear scans over the spec's spans and change nothing. checkPageSpec builds on them: it flattens
 * the table into one sorted id list, then tests the behaviours, combos, labels and rules against
 * that list and the lookups, gathering texts instead of stopping at the first fault.
 */
#include "qor/ui/pages/engine/PageSpec.h"

#include <algorithm>

// Duplicates are kept on purpose, since checkPageSpec finds double bindings by them. Spins and
// pictures with id 0 mean none and are left out, otherwise two fields without a spin would count
// as a clash on 0.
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

// The first match wins. The pointer goes into the table's own array, so it is valid only as long
// as that array.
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

std::vector<std::string> checkPageSpec(const PageSpec& spec) {
    std::vector<std::string> faults;
    const auto fault = [&](int32_t control, const std::string& what) {
        faults.push_back(std::to_string(control) + " " + what);
    };
    // Sorting puts equal ids side by side for the loop below and is also what the binary_search in
    // the rules check relies on. Ids 5, 7, 5 become 5, 5, 7 and give one fault; an id bound three
    // times gives two.
    std::vector<int32_t> bound = boundControls(spec);
    std::sort(bound.begin(), bound.end());
    for (size_t i = 1; i < bound.size(); ++i) {
        if (bound[i] == bound[i - 1]) {
            fault(bound[i], "is bound twice");
        }
    }
    const auto field = [&](int32_t control, const char* role) {
        if (findField(spec, control) == nullptr) {
            fault(control, std::string(role) + " is no field of the table");
        }
    };
    for (const AxialStockPair& pair : spec.axialStock) {
        field(pair.radial, "a radial stock");
        field(pair.axial, "an axial stock");
        if (findCheck(spec, pair.check) == nullptr) {
            fault(pair.check, "an axial stock's switch is no check box of the table");
        }
    }
    for (const PercentPair& pair : spec.percentPairs) {
        const FieldSpec* percent = findField(spec, pair.percent);
        if (percent == nullptr || percent->kind != FieldKind::PERCENT) {
            fault(pair.percent, "a percent is no percent field of the table");
        }
        const FieldSpec* absolute = findField(spec, pair.absolute);
        if (absolute == nullptr || absolute->kind != FieldKind::REAL) {
            fault(pair.absolute, "a length is no real field of the table");
        }
    }
    // The reverse of the loop above: that one starts from the pairs, this one finds PERCENT fields
    // that no pair names.
    for (const FieldSpec& percent : spec.fields) {
        const bool paired =
            std::any_of(spec.percentPairs.begin(), spec.percentPairs.end(),
                        [&](const PercentPair& pair) { return pair.percent == percent.control; });
        if (percent.kind == FieldKind::PERCENT && !paired) {
            fault(percent.control, "is a percent field without its length");
        }
    }
    for (const OrderedPair& pair : spec.orderedPairs) {
        field(pair.lower, "a lower bound");
        field(pair.upper, "an upper bound");
    }
    if (spec.toleranceField != 0) {
        field(spec.toleranceField, "the tolerance");
    }
    for (const RadioGroupSpec& group : spec.radioGroups) {
        if (group.values.size() != group.controls.size()) {
            fault(*group.controls.begin(), "starts radio buttons without a value each");
        }
    }
    for (const ComboSpec& combo : spec.combos) {
        // With itemsOf the list shown varies with the working set, so its length can't be compared
        // here. Empty values are fine, as the index itself is stored; three items with two values
        // are a fault.
        if (!combo.values.empty() && combo.itemsOf == nullptr && combo.values.size() != combo.items.size()) {
            fault(combo.control, "is a combo without a value for each item");
        }
        // A switch stores only whether an item other than the first is chosen, which leaves no
        // room for values or a sorted order.
        if (combo.flag && (combo.sorted || !combo.values.empty())) {
            fault(combo.control, "is a switch that stores values");
        }
    }
    for (const LabelSpec& label : spec.labels) {
        if (label.when == nullptr) {
            fault(label.control, "is a label without its condition");
        }
    }
    for (const RuleSpec& rule : spec.rules) {
        // A rule may show or hide a label; it enables only what the table binds.
        for (const int32_t control : rule.controls) {
            if (rule.effect == RuleSpec::ENABLE && !std::binary_search(bound.begin(), bound.end(), control)) {
                fault(control, "is enabled by a rule but not bound by the table");
            }
        }
        if (rule.when == nullptr) {
            // A rule without controls has no id to report, so 0 stands in.
            fault(rule.controls.size() != 0 ? *rule.controls.begin() : 0, "is ruled without a condition");
        }
    }
    return faults;
}
