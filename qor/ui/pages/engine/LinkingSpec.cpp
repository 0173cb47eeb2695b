/*
 * Looks up bitmaps by value and checks a linking table for entries that do not fit together. The
 * check gathers every fault it finds as text led by the control's number, starting with those of
 * the page table, and an empty result means none was found.
 */
#include "qor/ui/pages/engine/LinkingSpec.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qor/ui/pages/engine/PageEngine.h"

int32_t bitmapOf(std::span<const ValueBitmap> bitmaps, int32_t value) {
    for (const ValueBitmap& known : bitmaps) {
        if (known.value == value) {
            return known.bitmap;
        }
    }
    return 0;
}

bool alwaysEnabled(const PageEngine&) { return true; }

std::vector<std::string> checkLinkingSpec(const LinkingSpec& spec) {
    std::vector<std::string> faults = checkPageSpec(spec.page);
    const auto fault = [&](int32_t control, const std::string& what) {
        faults.push_back(std::to_string(control) + " " + what);
    };
    std::vector<int32_t> bound = boundControls(spec.page);
    for (const ValueComboSpec& combo : spec.valueCombos) {
        bound.push_back(combo.control);
        if (combo.picture != 0) {
            bound.push_back(combo.picture);
        }
        if (combo.items == nullptr) {
            fault(combo.control, "is a list without items");
        }
    }
    for (const PictureMap& picture : spec.pictures) {
        bound.push_back(picture.picture);
    }
    // Sorting puts equal controls side by side, so comparing neighbours finds the repeats. A
    // control bound three times is reported twice.
    std::sort(bound.begin(), bound.end());
    for (size_t i = 1; i < bound.size(); ++i) {
        if (bound[i] == bound[i - 1]) {
            fault(bound[i], "is bound twice");
        }
    }
    const auto isPercent = [&](int32_t control) {
        return std::any_of(spec.page.percentPairs.begin(), spec.page.percentPairs.end(),
                           [&](const PercentPair& pair) { return pair.percent == control; });
    };
    // Mirroring copies the bare number, so a percent paired with a plain field would turn 50
    // percent into a length of 50. The kinds are compared only once both fields are known to
    // exist.
    for (const LeadMirror& mirror : spec.mirrors) {
        if (findField(spec.page, mirror.leadIn) == nullptr ||
            findField(spec.page, mirror.leadOut) == nullptr) {
            fault(mirror.leadIn, "mirrors a field the table does not bind");
        } else if (isPercent(mirror.leadIn) != isPercent(mirror.leadOut)) {
            fault(mirror.leadIn, "mirrors a field of another kind");
        }
    }
    // LinkingPage reads the switch's parameter without testing the lookup, so an unbound switch
    // must be caught here.
    if (spec.explicitLeadOut != 0 && findCheck(spec.page, spec.explicitLeadOut) == nullptr) {
        fault(spec.explicitLeadOut, "switches the lead out but is no check box of the table");
    }
    return faults;
}
