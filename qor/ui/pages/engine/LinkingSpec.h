#pragma once
// What the linking pages add to a page table (PageSpec.h): lists of
// (value, text) items whose item values are stored, kept in the given order
// and chosen by strategy, each with its rule for a stored value no item
// stands for; pictures that show a bitmap per stored value; and the lead-out
// twins of the lead-in fields, which repeat the lead-in values while the
// lead out is not explicit. LinkingPage runs it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/locale/Message.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/Strategy.h"
#include "qor/ui/pages/engine/PageSpec.h"

struct ValueItem {
    int32_t value = 0;
    Message text{""};
};

// The items a list offers for the strategy, in the order shown.
using ValueItems = std::span<const ValueItem> (*)(Strategy::Type strategy);

// What a list does with a stored value no item stands for.
enum class MissingValue : int32_t {
    KEEP_SELECTION,  // the previous selection stays (none after a refill) and its value is stored, 0 for none
    SELECT_FALLBACK,  // the fallback's item is selected and stored
    KEEP_VALUE,       // nothing is selected and the stored value stays
};

struct ValueBitmap {
    int32_t value = 0;
    int32_t bitmap = 0;
};

// A drop-down list of (value, text) items storing the chosen item's value,
// with a picture beside it showing the value's bitmap.
struct ValueComboSpec {
    int32_t control = 0;
    ParameterID parameter{};
    ValueItems items = nullptr;
    MissingValue missing = MissingValue::KEEP_SELECTION;
    int32_t fallback = 0;
    int32_t picture = 0;  // 0 for none
    std::span<const ValueBitmap> bitmaps{};
};

// A picture showing the bitmap of an integer parameter's value; none for a
// value the map lacks.
struct PictureMap {
    int32_t picture = 0;
    ParameterID parameter{};
    std::span<const ValueBitmap> bitmaps{};
};

// A lead-in field and its lead-out twin (a percent field of a pair or a
// plain field each).
struct LeadMirror {
    int32_t leadIn = 0;
    int32_t leadOut = 0;
};

// A reset value some strategies give a field in place of the table's.
struct StrategyReset {
    int32_t control = 0;
    bool (*applies)(Strategy::Type strategy) = nullptr;
    ResetValue reset{};
};

class LinkingPage;

struct LinkingSpec {
    PageSpec page{};
    // Texts and tooltips the linking pages share: a page sets the texts of
    // its controls before its own and answers the shared tooltips of its
    // controls after its own.
    std::span<const TextSpec> sharedTexts{};
    std::span<const ToolTipSpec> sharedToolTips{};
    std::span<const StrategyReset> strategyResets{};
    std::span<const ValueComboSpec> valueCombos{};
    std::span<const PictureMap> pictures{};
    // The switch of an explicit lead out (a check box of the page table); 0
    // for none. While it is off every mirror's lead-out field takes the
    // lead-in value: on a commit of the lead-in field (or of the length of
    // its pair), on a click of the switch after the rules ran, and on every
    // refresh.
    int32_t explicitLeadOut = 0;
    std::span<const LeadMirror> mirrors{};
    // Work after the refresh that a table cannot say.
    void (*refreshed)(LinkingPage& page) = nullptr;
};

// The bitmap of the value; 0 for none.
int32_t bitmapOf(std::span<const ValueBitmap> bitmaps, int32_t value);
// What does not hold together beyond the page table: a mirror whose halves
// are no fields of the table or not of one kind, a switch that is no check box
// of the table, a list or picture bound twice or without items.
std::vector<std::string> checkLinkingSpec(const LinkingSpec& spec);

// The condition of a rule that only a read-only sheet narrows: the fields
// such a rule locks are disabled there, not only made read-only.
bool alwaysEnabled(const PageEngine& page);
