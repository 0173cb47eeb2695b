/*
 * Lets the user choose a drilling cycle and enter its values, with names taken from the post
 * processor where it supplies them. Most of the page is described by constant tables that the
 * StrategyPage base works through; the class adds the cycle list, the labels and the title.
 * OnInitDialog reads the post's records into labels_, and the list, the enabling rules and the
 * labels all look up their texts and flags there. The stored cycle number links these parts, so
 * updateControls and onSelectCycle settle it before the base refreshes the page and runs the
 * rules.
 */
#include "qor/ui/pages/drilling/DrillingCyclePropertyPage.h"

#include <algorithm>
#include <array>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ErrorReports.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/ui/pages/engine/StrategyPages.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

// The page's tables keep names of their own: sources compile in batches.
namespace drillingcyclepage {
namespace {

using P = ParameterID;

// Holds what the sixteen value rows have in common, the constraint and the range, so a row names
// just its control, spin and parameter.
constexpr FieldSpec cycleValue(int32_t control, int32_t spin, ParameterID parameter) {
    return {.control = control,
            .spin = spin,
            .parameter = parameter,
            .constraint = VALUE_NOT_NEGATIVE,
            .range = LENGTHS};
}

// The six values in their order, then the ten custom parameters. Nothing is
// picked into them.
const FieldSpec CYCLE_FIELDS[] = {
    cycleValue(1720, 1721, P::FIRST_PECK),
    cycleValue(1552, 1553, P::SUBSEQUENT_PECK),
    cycleValue(1717, 1718, P::PECK_CLEARANCE),
    cycleValue(1548, 1549, P::RETRACT_AMOUNT),
    cycleValue(1714, 1715, P::DWELL),
    cycleValue(1545, 1546, P::SHIFT),
    cycleValue(1711, 1712, P::CUSTOM_PARAMETER_1),
    cycleValue(1708, 1709, P::CUSTOM_PARAMETER_2),
    cycleValue(1705, 1706, P::CUSTOM_PARAMETER_3),
    cycleValue(1702, 1703, P::CUSTOM_PARAMETER_4),
    cycleValue(1699, 1700, P::CUSTOM_PARAMETER_5),
    cycleValue(1542, 1543, P::CUSTOM_PARAMETER_6),
    cycleValue(1539, 1540, P::CUSTOM_PARAMETER_7),
    cycleValue(1536, 1537, P::CUSTOM_PARAMETER_8),
    cycleValue(1533, 1534, P::CUSTOM_PARAMETER_9),
    cycleValue(1530, 1531, P::CUSTOM_PARAMETER_10),
};

const CheckSpec CYCLE_CHECKS[] = {
    {.control = 1226, .parameter = P::CUSTOM_PARAMETERS_ENABLED},
};

const TextSpec CYCLE_TEXTS[] = {
    {1696, "Cycles"},
    {1697, "Custom"},
    {1226, "Custom parameters"},
};

const ToolTipSpec CYCLE_TOOL_TIPS[] = {
    {{1722}, "Drilling cycle."},
    {{1226}, "Enable custom parameters."},
};

// The position is the stored cycle number, counted from 0, so the numbers in the names run one
// ahead: "Custom cycle 9" is stored as 8. The order must stay as it is for saved parameters to
// keep their meaning.
const Message CYCLE_NAMES[] = {
    "Drill/Counterbore", "Peck Drill",      "Chip Break",      "Tap",
    "Bore #1",           "Bore #2",         "Misc. #1",        "Misc. #2",
    "Custom cycle 9",    "Custom cycle 10", "Custom cycle 11", "Custom cycle 12",
    "Custom cycle 13",   "Custom cycle 14", "Custom cycle 15", "Custom cycle 16",
    "Custom cycle 17",   "Custom cycle 18", "Custom cycle 19", "Custom cycle 20",
};

// The value fields' labels, with their texts while the post names them not.
struct ValueLabel {
    int32_t label;
    int32_t field;
    Message text;
    // A pointer to member, so one loop can fetch the matching label from whichever post record is
    // current.
    DrillCycleLabels::Label DrillCycleLabels::*post;
};
// Has the order of the first six CYCLE_FIELDS and of the valueShown rules, which use the same
// index. Entry 0 is also treated specially when labels are written.
const ValueLabel VALUE_LABELS[DrillingCyclePropertyPage::VALUE_COUNT] = {
    {1719, 1720, "First Peck", &DrillCycleLabels::firstPeck},
    {1550, 1552, "Subsequent Peck", &DrillCycleLabels::subsequentPeck},
    {1716, 1717, "Peck Clearance", &DrillCycleLabels::peckClearance},
    {1547, 1548, "Retract Amount", &DrillCycleLabels::retractAmount},
    {1713, 1714, "Dwell", &DrillCycleLabels::dwell},
    {1544, 1545, "Shift", &DrillCycleLabels::shift},
};

// Rules and hooks receive just the engine, so the page is found through its sheet. The result is
// null when the sheet has no such page.
const DrillingCyclePropertyPage* cyclePage(const PageEngine& engine) {
    return dynamic_cast<const DrillingCyclePropertyPage*>(engine.sheet().getPage(PageClass::DRILLING_CYCLE));
}

// A rule calls a function that takes nothing but the engine, so the value's index has to be a
// template argument. Without a page the value counts as shown and stays enabled.
template <size_t value>
bool valueShown(const PageEngine& engine) {
    const DrillingCyclePropertyPage* page = cyclePage(engine);
    return page == nullptr || page->valueShown(value);
}

bool customEnabled(const PageEngine& engine) { return engine.flag(P::CUSTOM_PARAMETERS_ENABLED); }

const RuleSpec CYCLE_RULES[] = {
    {RuleSpec::ENABLE, {1720}, valueShown<0>},
    {RuleSpec::ENABLE, {1552}, valueShown<1>},
    {RuleSpec::ENABLE, {1717}, valueShown<2>},
    {RuleSpec::ENABLE, {1548}, valueShown<3>},
    {RuleSpec::ENABLE, {1714}, valueShown<4>},
    {RuleSpec::ENABLE, {1545}, valueShown<5>},
    {RuleSpec::ENABLE, {1711, 1708, 1705, 1702, 1699, 1542, 1539, 1536, 1533, 1530}, customEnabled},
};

// After the rules: the stored cycle's labels, and its name as the title
// while the title is still a cycle's name.
void labelCycle(PageEngine& engine) {
    // The lookup gives a const page, but the labels and perhaps the title are changed here.
    // Passing false marks a refresh, which spares a title typed by the user.
    if (auto* page = const_cast<DrillingCyclePropertyPage*>(cyclePage(engine))) {
        page->applyCycleLabels(false);
    }
}

const PageSpec CYCLE_PAGE{
    .pageClass = PageClass::DRILLING_CYCLE,
    .base = PageBase::PLAIN,
    .templateName = DrillingCyclePropertyPage::TEMPLATE_NAME,
    .fields = CYCLE_FIELDS,
    .checks = CYCLE_CHECKS,
    .texts = CYCLE_TEXTS,
    .toolTips = CYCLE_TOOL_TIPS,
    .rules = CYCLE_RULES,
    .hooks = {.ruled = labelCycle},
};

}  // namespace
}  // namespace drillingcyclepage

namespace dcp = drillingcyclepage;

// Turns a missing parameter set into an exception, so callers can use the reference without
// testing it.
Parameters& DrillingCyclePropertyPage::workingSet() const {
    Parameters* set = getParameters();
    if (set == nullptr) {
        throw NullPointerException();
    }
    return *set;
}

// Set before the list is first filled, so the cycles stay in the order of their numbers.
DrillingCyclePropertyPage::DrillingCyclePropertyPage() : StrategyPage(dcp::CYCLE_PAGE) {
    cycles_.keepOrder = true;
}

void DrillingCyclePropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    StrategyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, CYCLE_LIST, cycles_);
}

bool DrillingCyclePropertyPage::OnInitDialog() {
    // The post is read once, when the page is first shown; a missing or
    // unreadable one leaves the built-in names and every value offered.
    labels_.clear();
    try {
        readDrillCycleLabels(MasterCam::getPostProcessorFileName(), labels_);
    } catch (...) {
        // Reading may fail after some records were added; clearing again prevents a page labelled
        // from half a post. The error is reported and the dialog still opens.
        labels_.clear();
        reportCurrentException(
            CatchLocation{u"qor/ui/pages/DrillingCyclePropertyPage", static_cast<uint32_t>(__LINE__)});
    }
    return StrategyPage::OnInitDialog();
}

void DrillingCyclePropertyPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    // The list is filled before the base localizes, so the cycles are there for the refresh that
    // selects one.
    fillCycleCombo();
    StrategyPage::localize();
}

void DrillingCyclePropertyPage::fillCycleCombo() {
    if (m_hWnd == nullptr) {
        return;
    }
    // Remembered by cycle number and not by position or text, as the texts may change with the
    // refill.
    const int32_t chosen = cycles_.getSelectedValue();
    std::vector<mfcutil::widgets::SortedIntComboWidget::Item> items;
    for (size_t i = 0; i < std::size(dcp::CYCLE_NAMES); ++i) {
        const int32_t cycle = static_cast<int32_t>(i);
        // Posts are written in their desktop's code page (Windows-1252 for Western
        // languages) unless they hold valid UTF-8.
        const DrillCycleLabels* post = findLabels(cycle);
        // A description from the post wins if it is not empty. Cycle 3 without a record or with an
        // empty description appears as "Tap" in the current language.
        items.emplace_back(cycle, post != nullptr && !post->description.text.empty()
                                      ? fromUTF8Or1252(post->description.text)
                                      : getMessageText(dcp::CYCLE_NAMES[i]));
    }
    // The selection is cleared before and after the exchange, so what is chosen at the end comes
    // from selectValue alone.
    cycles_.SetCurSel(-1);
    cycles_.setItems(items);
    cycles_.SetCurSel(-1);
    cycles_.selectValue(chosen);
}

// Searches from the back, so the last of several records for one cycle counts. The pointer leads
// into labels_ and becomes invalid when that list changes.
const DrillCycleLabels* DrillingCyclePropertyPage::findLabels(int32_t cycle) const {
    const auto found =
        std::find_if(labels_.rbegin(), labels_.rend(),
                     [cycle](const DrillCycleLabels& record) { return record.cycle == cycle; });
    return found != labels_.rend() ? &*found : nullptr;
}

// Without a record for the cycle every value is offered. With one, a value must be both named and
// marked as shown. The index must be below VALUE_COUNT.
bool DrillingCyclePropertyPage::valueShown(size_t value) const {
    const DrillCycleLabels* post = findLabels(engine().integer(ParameterID::DRILLING_CYCLE));
    // A value the post's element does not name is one the post ignores.
    if (post == nullptr) {
        return true;
    }
    const DrillCycleLabels::Label& label = post->*dcp::VALUE_LABELS[value].post;
    return label.named && label.shown;
}

std::vector<std::u16string> DrillingCyclePropertyPage::cycleTexts() const {
    std::vector<std::u16string> texts;
    for (int32_t i = 0; i < cycles_.GetCount(); ++i) {
        texts.push_back(cycles_.getItemText(i));
    }
    return texts;
}

void DrillingCyclePropertyPage::applyCycleLabels(bool chosen) {
    // Without post records the method leaves both labels and title untouched.
    if (m_hWnd == nullptr || labels_.empty()) {
        return;
    }
    const DrillCycleLabels* post = findLabels(engine().integer(ParameterID::DRILLING_CYCLE));
    for (size_t i = 0; i < VALUE_COUNT; ++i) {
        const dcp::ValueLabel& value = dcp::VALUE_LABELS[i];
        const DrillCycleLabels::Label* label = post != nullptr ? &(post->*value.post) : nullptr;
        std::u16string text;
        // A value the post does not show gets an empty label, next to the field its rule disables.
        // With no record for the cycle the built-in text appears.
        if (label == nullptr || (label->named && label->shown)) {
            // The post's own text names the first peck only.
            text = i == 0 && label != nullptr && !label->text.empty() ? fromUTF8Or1252(label->text)
                                                                      : getMessageText(value.text);
        }
        setItemTextIfChanged(value.label, text);
    }
    if (post == nullptr || isReadOnly()) {
        return;
    }
    // A title the user typed stays through a refresh; a cycle's name (the
    // post's or the built-in one), or none, follows the cycle.
    const std::u16string shown = cycles_.getText();
    std::u16string& title = workingSet().title;
    // Names from the list and the built-in ones both count, so a title set under another post is
    // still recognised if it was a built-in name. On a refresh "Tap" is replaced by the current
    // cycle's name, while "Flange holes" stays; an explicit choice replaces either.
    std::vector<std::u16string> names = cycleTexts();
    for (const Message& name : dcp::CYCLE_NAMES) {
        names.push_back(getMessageText(name));
    }
    if (chosen || title.empty() || std::find(names.begin(), names.end(), title) != names.end()) {
        title = shown;
    }
}

void DrillingCyclePropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    try {
        // The list shows the stored cycle; one it does not hold gives way to
        // the entry still chosen.
        const int32_t stored = workingSet().get<int>(ParameterID::DRILLING_CYCLE);
        // Settles the cycle before the base runs the rules, which read it. If 25 is stored and the
        // list stands at 3, an editable sheet gets 3; a read-only one keeps 25.
        if (cycles_.indexOfValue(stored) >= 0) {
            cycles_.selectValue(stored);
        } else if (!isReadOnly()) {
            workingSet().set(ParameterID::DRILLING_CYCLE, cycles_.getSelectedValue());
        }
        cycles_.EnableWindow(!isReadOnly());
    } catch (const NullPointerException&) {
        // A missing parameter set is passed on to the caller. Other errors are reported, and the
        // rest of the page is still refreshed.
        throw;
    } catch (...) {
        reportCurrentException(
            CatchLocation{u"qor/ui/pages/DrillingCyclePropertyPage", static_cast<uint32_t>(__LINE__)});
    }
    StrategyPage::updateControls();
}

void DrillingCyclePropertyPage::onSelectCycle() {
    if (isReadOnly()) {
        return;
    }
    workingSet().set(ParameterID::DRILLING_CYCLE, cycles_.getSelectedValue());
    // Takes the new cycle's name as title, even over a typed one, if the post has a record for it.
    // The base refresh afterwards runs the rules for the new cycle; the list needs no update, as
    // it already shows the choice.
    applyCycleLabels(true);
    StrategyPage::updateControls();
}

bool DrillingCyclePropertyPage::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    // The low word carries the control id, the high word the notification. Exceptions are reported
    // here and do not travel on into the message dispatch, and the command counts as handled even
    // then.
    if (ui::loWord(wParam) == CYCLE_LIST && ui::hiWord(wParam) == ui::CBN_SELCHANGE) {
        try {
            onSelectCycle();
        } catch (...) {
            reportCurrentException(
                CatchLocation{u"qor/ui/pages/DrillingCyclePropertyPage", static_cast<uint32_t>(__LINE__)});
        }
        return true;
    }
    return StrategyPage::OnCommand(wParam, lParam);
}

const PageSpec& drillingCyclePageSpec() { return dcp::CYCLE_PAGE; }

namespace drillingcyclepage {
namespace {

// The sheet makes the cycle page through this.
const bool registered = [] {
    // Runs during static initialisation; the constant exists just to trigger it. CYCLE_PAGE is
    // defined earlier in the same source, so it is ready by then.
    registerStrategyPage<DrillingCyclePropertyPage>(CYCLE_PAGE);
    return true;
}();

}  // namespace
}  // namespace drillingcyclepage
