#pragma once
// A strategy page as data: which control shows which parameter of the sheet's
// working set and how (expression fields with their constraints, spins, pick
// targets and reset values, check boxes, radio buttons, combos with their
// pictures), the texts the page sets in their order, the tooltips, the shared
// behaviours the page takes part in (axial stock pairs, percent pairs,
// ordered pairs, the tolerance notice), the rules that enable and show
// controls, and hooks for what a table cannot say. One constant table per
// page class; StrategyPage runs it.
//
// Rules are conditions over the working set and the sheet; the page narrows
// them for a read-only sheet by itself (check boxes, combos and spins are
// disabled there whatever a rule says, edit fields stay enabled but become
// read-only), so a table names only what the page's own rules say.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/locale/Message.h"
#include "qor/parameters/ParameterID.h"
#include "qor/ui/sheet/PageSet.h"

class PageEngine;

// A condition of a rule; a lambda without captures.
using Condition = bool (*)(const PageEngine& page);
// Work a table cannot say, run at a fixed point of the page's refresh or
// after a control's own handler.
using PageHook = void (*)(PageEngine& page);
// Work after a field's commit, given what its parameter held before and
// holds now (the same in a read-only sheet, which stores nothing).
using FieldHook = void (*)(PageEngine& page, double before, double after);
class Message;
// The items a combo shows now, when they depend on the working set (the
// strategy, a switch).
using ComboItems = std::span<const Message> (*)(const PageEngine& page);

// Up to a few control ids, written as a braced list in a constant table.
class ControlList {
public:
    static constexpr size_t CAPACITY = 16;
    constexpr ControlList() = default;
    constexpr ControlList(std::initializer_list<int32_t> ids) {
        for (const int32_t id : ids) {
            if (count_ == CAPACITY) {
                throw "ControlList: too many controls";  // refused at compile time in a constant table
            }
            ids_[count_++] = id;
        }
    }
    constexpr const int32_t* begin() const { return ids_.data(); }
    constexpr const int32_t* end() const { return ids_.data() + count_; }
    constexpr size_t size() const { return count_; }
    constexpr bool contains(int32_t id) const {
        for (size_t i = 0; i < count_; ++i) {
            if (ids_[i] == id) {
                return true;
            }
        }
        return false;
    }

private:
    std::array<int32_t, CAPACITY> ids_{};
    size_t count_ = 0;
};

// The values of radio buttons, written as a braced list like their controls.
using ValueList = ControlList;

// No pick target: the field offers no picking (no letters, no menu items).
inline constexpr int32_t NO_PICK_TARGET = -1;

enum class FieldKind : int32_t {
    REAL,     // a double parameter in an expression field
    INTEGER,  // an int parameter shown in an expression field, committed truncated toward zero
    ORDINAL,  // an int parameter in a whole-number field
    PERCENT,  // the percent half of a percent pair, shown as "12.5%"
};

struct SpinRange {
    double minimum = 0;
    double maximum = 1000000;
};
inline constexpr SpinRange LENGTHS{0, 1000000};
inline constexpr SpinRange OFFSETS{-1000000, 1000000};
inline constexpr SpinRange SLOPE_ANGLES{0, 90};

// Constraints many fields share, written as the fields' reports expect them.
inline constexpr std::u16string_view VALUE_POSITIVE = u"value > 0";
inline constexpr std::u16string_view VALUE_NOT_NEGATIVE = u"value >= 0";
inline constexpr std::u16string_view VALUE_SLOPE_ANGLE = u"(value >= 0) && (value <= 90)";

// What a field's "&Reset to default" shows, by the sheet's unit.
struct ResetValue {
    double inches = 0;
    double millimetres = 0;
};

struct FieldSpec {
    int32_t control = 0;
    int32_t spin = 0;  // 0 for none
    ParameterID parameter{};
    FieldKind kind = FieldKind::REAL;
    std::u16string_view constraint{};  // a script over "value"; empty accepts any number
    SpinRange range{};
    int32_t pickTarget = NO_PICK_TARGET;
    ResetValue reset{};
    // After the commit and its follow-ups (values kept consistent with others).
    FieldHook then = nullptr;
};

struct CheckSpec {
    int32_t control = 0;
    ParameterID parameter{};
    // After the write: the page's whole refresh instead of its rules alone.
    bool refresh = false;
    // Then, work beyond the page (another page of the sheet refreshed).
    PageHook then = nullptr;
    // An integer parameter instead of a bool: the box is on while it holds
    // `on`, and a click stores `on` or `off`.
    bool integer = false;
    int32_t on = 1;
    int32_t off = 0;
};

// Radio buttons that store which of them is checked as an integer
// parameter: each button its own value.
struct RadioGroupSpec {
    ControlList controls{};
    ValueList values{};  // by button
    ParameterID parameter{};
};

// A drop-down list, its items in the given order, whose choice is stored in
// one or two integer parameters (the item's index, or the value it stands
// for) or in a switch. A stored value no item stands for selects none and is
// kept. A picture beside it may show a bitmap per index.
//
// A refill of a list of indexes keeps the index (the last item when the list
// got shorter); a list of values keeps the value.
struct ComboSpec {
    int32_t control = 0;
    // The items; with `itemsOf`, every text the combo may show.
    std::span<const Message> items{};
    std::array<ParameterID, 2> parameters{};  // the second one may repeat the first
    int32_t picture = 0;                      // 0 for none
    std::span<const int32_t> bitmaps{};       // by index
    std::span<const int32_t> values{};        // by index (of the list given); none: the index itself
    // The items shown now, when they depend on the working set.
    ComboItems itemsOf = nullptr;
    // Shown in the current locale's order of their texts, case ignored; the
    // item's value, not its position, is stored.
    bool sorted = false;
    // A switch: stores whether an item other than the first is chosen.
    bool flag = false;
    // After the choice is stored (and in every refresh, after loading).
    PageHook then = nullptr;
};

// A text the page sets when its texts are applied (a label, group box or
// check box). A text of a control the template lacks is only registered.
struct TextSpec {
    int32_t control = 0;
    Message text{""};
    bool registeredOnly = false;
};
inline constexpr bool REGISTERED_ONLY = true;

// A label whose text a condition chooses; set whenever the rules apply.
struct LabelSpec {
    int32_t control = 0;
    Condition when = nullptr;
    Message whenTrue{""};
    Message otherwise{""};
};

struct ToolTipSpec {
    ControlList controls{};
    Message text{""};
};

// A switch that lets the axial stock differ from the radial one: while it is
// off the axial field shows and stores the radial value.
struct AxialStockPair {
    int32_t check = 0;
    int32_t radial = 0;
    int32_t axial = 0;
};

// One quantity in two fields: a length and the same length in percent of
// the tool's diameter. The percent is the master: every refresh computes the
// length from it and the current tool.
struct PercentPair {
    int32_t percent = 0;
    int32_t absolute = 0;
};

// Two fields whose values must not cross (lower <= upper): entering one past
// the other brings the other one along.
struct OrderedPair {
    int32_t lower = 0;
    int32_t upper = 0;
};

struct RuleSpec {
    enum Effect : int32_t { ENABLE, SHOW };
    Effect effect = ENABLE;
    ControlList controls{};
    Condition when = nullptr;
    // The fields it enables are disabled in a read-only sheet too, not only
    // made read-only.
    bool lockedDisables = false;
};

struct PageHooks {
    // After every control is loaded, before the rules.
    PageHook loaded = nullptr;
    // After the rules: texts a rule shows in place of the stored value.
    PageHook ruled = nullptr;
};

// What the page stands on: the milling base with its depth block, or the
// plain page base without it (the page's own texts may then use the block's
// label ids).
enum class PageBase : int32_t { MILLING, PLAIN };

struct PageSpec {
    PageClass pageClass{};
    PageBase base = PageBase::MILLING;
    std::u16string_view templateName{};
    std::span<const FieldSpec> fields{};
    std::span<const CheckSpec> checks{};
    std::span<const RadioGroupSpec> radioGroups{};
    std::span<const ComboSpec> combos{};
    std::span<const TextSpec> texts{};
    std::span<const ToolTipSpec> toolTips{};
    // Tooltips that several pages give alike, asked after the page's own.
    std::array<std::span<const ToolTipSpec>, 8> sharedToolTips{};
    std::span<const AxialStockPair> axialStock{};
    std::span<const PercentPair> percentPairs{};
    std::span<const OrderedPair> orderedPairs{};
    // The tolerance field, whose commit tells the sheet; 0 for none.
    int32_t toleranceField = 0;
    std::span<const RuleSpec> rules{};
    std::span<const LabelSpec> labels{};
    PageHooks hooks{};
};

// Every control the table binds (fields, their spins, checks, radio buttons,
// combos and pictures).
std::vector<int32_t> boundControls(const PageSpec& spec);
const FieldSpec* findField(const PageSpec& spec, int32_t control);
// What in the table does not hold together, one text each (empty when all
// does): a control bound twice, a behaviour naming a control the table does
// not bind as it needs (a pair's halves as fields, a switch as a check box,
// a percent half of kind PERCENT and its length), a rule that enables a
// control the table does not bind or has no condition, radio buttons without
// a value each, a combo without a value for each item, a label without its
// condition.
std::vector<std::string> checkPageSpec(const PageSpec& spec);
const CheckSpec* findCheck(const PageSpec& spec, int32_t control);
const ComboSpec* findCombo(const PageSpec& spec, int32_t control);
