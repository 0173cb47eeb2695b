/*
 * Runs a property page from a declarative specification. The constructor makes a widget holder for
 * each control in the tables, the data exchange binds them, and initialisation sets the reset
 * values and starts the first fill. A refresh then reads the parameter set into the widgets and
 * ends in the enable and show rules. In the other direction a notification finds its holder by
 * control id, commits the entry to the set, carries it to linked controls and runs the rules
 * again. The engine's own writes pass through three store helpers that drop them on a read-only
 * sheet.
 */
#include "qor/ui/pages/engine/PageEngine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "base/FormatPrintf.h"
#include "base/Reference.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleText.h"
#include "mfcutil/widgets/ButtonWidgets.h"
#include "mfcutil/widgets/ComboWidget.h"
#include "mfcutil/widgets/EntityEditWidget.h"
#include "mfcutil/widgets/ExpressionEvaluation.h"
#include "mfcutil/widgets/OrdinalEditWidget.h"
#include "mfcutil/widgets/PictureWidget.h"
#include "mfcutil/widgets/SpinWidget.h"
#include "mfcutil/widgets/TrackingToolTip.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ApplicationServices.h"
#include "qor/ErrorReports.h"
#include "qor/Options.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/sheet/PageSet.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;
using mfcutil::widgets::CheckWidget;
using mfcutil::widgets::ComboWidget;
using mfcutil::widgets::EditWidget;
using mfcutil::widgets::EntityEditWidget;
using mfcutil::widgets::OrdinalEditWidget;
using mfcutil::widgets::PictureWidget;
using mfcutil::widgets::RadioWidget;
using mfcutil::widgets::SortedIntComboWidget;
using mfcutil::widgets::SpinWidget;

namespace {

constexpr char16_t ENGINE_SOURCE[] = u"qor/ui/pages/PageEngine";

// A whole number of the entry: truncated toward zero, held inside the range
// of the parameter rather than wrapped.
int32_t saturatedWhole(double value) {
    // The limits are tested before the cast because converting a double outside the integer's
    // range is undefined in C++. 2.9 gives 2, -2.9 gives -2 and 3000000000 gives 2147483647.
    const double whole = std::trunc(value);
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(whole);
}

}  // namespace

// ---- the widgets of the table's controls ----

struct PageEngine::Field {
    // Exactly one of the two edit widgets is made, and edit() relies on that. The entity widget
    // carries a spin as a member; the ordinal one does not, so its spin is made here, and only if
    // the specification names one.
    explicit Field(const FieldSpec& spec) : spec(spec) {
        if (spec.kind == FieldKind::ORDINAL) {
            ordinal = std::make_unique<OrdinalEditWidget>();
            if (spec.spin != 0) {
                ordinalSpin = std::make_unique<SpinWidget>();
            }
        } else {
            entity = std::make_unique<EntityEditWidget>();
        }
    }
    EditWidget& edit() const {
        return entity != nullptr ? static_cast<EditWidget&>(*entity) : static_cast<EditWidget&>(*ordinal);
    }
    // Null when the specification names no spin, even though the entity widget holds a spin
    // member: that member is then bound to no control and must not be used.
    SpinWidget* spin() const {
        if (spec.spin == 0) {
            return nullptr;
        }
        return entity != nullptr ? &entity->spin : ordinalSpin.get();
    }

    // Refers to the entry in the page's table and copies nothing, so the table must outlive the
    // engine and stay in place. The other holders do the same.
    const FieldSpec& spec;
    double before = 0;  // the parameter's value when the last commit began
    // What a percent field showed when it took the focus: left unchanged it
    // is no entry, so merely tabbing through does not round the percent.
    std::u16string focusText;
    std::unique_ptr<EntityEditWidget> entity;
    std::unique_ptr<OrdinalEditWidget> ordinal;
    std::unique_ptr<SpinWidget> ordinalSpin;
};

struct PageEngine::Check {
    explicit Check(const CheckSpec& spec) : spec(spec) {}
    const CheckSpec& spec;
    CheckWidget widget;
};

struct PageEngine::Radio {
    // One holder per button, not per group: the group supplies the parameter the buttons share,
    // and value is the number this button writes to it.
    Radio(const RadioGroupSpec& group, int32_t control, int32_t value)
        : group(group), control(control), value(value) {}
    const RadioGroupSpec& group;
    int32_t control;
    int32_t value;
    RadioWidget widget;
};

struct PageEngine::Combo {
    explicit Combo(const ComboSpec& spec) : spec(spec) { widget.keepOrder = !spec.sorted; }
    // Its items stand for values of their own, not for their positions.
    bool valued() const { return spec.sorted || !spec.values.empty(); }
    const ComboSpec& spec;
    SortedIntComboWidget widget;
    PictureWidget picture;
    // The picture last chosen by selected(), or 0 for none; pictureBitmap() answers from it.
    int32_t bitmap = 0;
};

// Each holder is allocated on its own, so the widgets inside keep their address while the vectors
// grow. That matters because windows are bound to these objects later.
PageEngine::PageEngine(ParametersPropertyPage& page, const PageSpec& spec) : page_(page), spec_(spec) {
    for (const FieldSpec& field : spec.fields) {
        fields_.push_back(std::make_unique<Field>(field));
    }
    for (const CheckSpec& check : spec.checks) {
        checks_.push_back(std::make_unique<Check>(check));
    }
    for (const RadioGroupSpec& group : spec.radioGroups) {
        // Controls and values are paired by position, so a group needs at least as many values as
        // controls.
        for (size_t i = 0; i < group.controls.size(); ++i) {
            radios_.push_back(
                std::make_unique<Radio>(group, group.controls.begin()[i], group.values.begin()[i]));
        }
    }
    for (const ComboSpec& combo : spec.combos) {
        combos_.push_back(std::make_unique<Combo>(combo));
    }
}

// Defined here because destroying the holders needs their complete types, which only this source
// file has.
PageEngine::~PageEngine() = default;

// Null means that no field has this id, which command() uses to tell the kinds of control apart.
// The pair tables are followed without such a test, so each control they name must be in the
// matching table.
PageEngine::Field* PageEngine::field(int32_t control) {
    for (const std::unique_ptr<Field>& field : fields_) {
        if (field->spec.control == control) {
            return field.get();
        }
    }
    return nullptr;
}

PageEngine::Check* PageEngine::check(int32_t control) {
    for (const std::unique_ptr<Check>& check : checks_) {
        if (check->spec.control == control) {
            return check.get();
        }
    }
    return nullptr;
}

PageEngine::Radio* PageEngine::radio(int32_t control) {
    for (const std::unique_ptr<Radio>& radio : radios_) {
        if (radio->control == control) {
            return radio.get();
        }
    }
    return nullptr;
}

PageEngine::Combo* PageEngine::combo(int32_t control) {
    for (const std::unique_ptr<Combo>& combo : combos_) {
        if (combo->spec.control == control) {
            return combo.get();
        }
    }
    return nullptr;
}

// ---- what conditions and hooks read ----

Parameters& PageEngine::parameters() const {
    // The readers and store helpers below come through here, so a page without a set ends in an
    // exception that the entry points can report.
    Parameters* set = page_.getParameters();
    if (set == nullptr) {
        throwNullPointerException();
    }
    return *set;
}

bool PageEngine::hasWindow() const { return page_.m_hWnd != nullptr; }

bool PageEngine::flag(ParameterID id) const { return parameters().get<bool>(id); }

int32_t PageEngine::integer(ParameterID id) const { return parameters().get<int>(id); }

double PageEngine::real(ParameterID id) const { return parameters().get<double>(id); }

bool PageEngine::readOnly() const { return page_.isReadOnly(); }

bool PageEngine::betaMode() const { return Options::options().getBetaMode(); }

int32_t PageEngine::unit() const { return page_.getUnit(); }

Strategy::Type PageEngine::strategy() const { return page_.getSheet().getStrategy(); }

ParametersPropertySheet& PageEngine::sheet() const { return page_.getSheet(); }

// Changes the shown text alone. The parameter keeps its value until the field is next committed.
void PageEngine::showValue(int32_t control, double value) {
    if (Field* shown = field(control); shown != nullptr && hasWindow()) {
        shown->edit().setText(toText(value));
    }
}

void PageEngine::showCheck(int32_t control, bool on) {
    if (Check* shown = check(control); shown != nullptr && hasWindow()) {
        shown->widget.SetCheck(on ? 1 : 0);
    }
}

void PageEngine::refillCombo(int32_t control) {
    if (Combo* refilled = combo(control); refilled != nullptr && hasWindow()) {
        // The false leaves an empty selection empty where the first fill would pick the first
        // item.
        fillCombo(*refilled, false);
    }
}

// Does what a user's selection does, including the combo's hook, but does not run the rules; a
// caller whose conditions depend on the choice has to see to that.
void PageEngine::storeChoice(int32_t control) {
    if (Combo* chosen = combo(control); chosen != nullptr && hasWindow()) {
        selected(*chosen);
    }
}

int32_t PageEngine::pictureBitmap(int32_t picture) const {
    for (const std::unique_ptr<Combo>& combo : combos_) {
        if (combo->spec.picture == picture) {
            return combo->bitmap;
        }
    }
    return 0;
}

// Percent fields are looked for first, since a plain store would leave the length beside them out
// of step. Other fields are stored and shown without their hook, their linked fields or the rules.
// An ordinal field is left alone because it has no entity widget.
void PageEngine::assign(int32_t control, double value) {
    for (const PercentPair& pair : spec_.percentPairs) {
        if (pair.percent == control) {
            commitPercent(pair, value);
            return;
        }
    }
    if (Field* given = field(control); given != nullptr && given->entity != nullptr) {
        store(given->spec.parameter, value);
        given->entity->setValue(value);
    }
}

// ---- writing ----

void PageEngine::store(ParameterID id, double value) {
    // A write to a read-only sheet is dropped without an error, so callers can commit and
    // redisplay without testing for it themselves.
    if (!readOnly()) {
        parameters().set<double>(id, value);
    }
}

void PageEngine::storeInteger(ParameterID id, int32_t value) {
    if (!readOnly()) {
        parameters().set<int>(id, value);
    }
}

void PageEngine::storeFlag(ParameterID id, bool value) {
    if (!readOnly()) {
        parameters().set<bool>(id, value);
    }
}

// ---- the page's operations ----

void PageEngine::exchange(ui::CDataExchange* exchange) {
    for (const std::unique_ptr<Field>& field : fields_) {
        ui::DDX_Control(exchange, field->spec.control, field->edit());
        // An id of zero in the specification means there is no such control, for spins here and
        // for pictures below, and nothing is bound for it.
        if (SpinWidget* spin = field->spin()) {
            ui::DDX_Control(exchange, field->spec.spin, *spin);
        }
    }
    for (const std::unique_ptr<Check>& check : checks_) {
        ui::DDX_Control(exchange, check->spec.control, check->widget);
    }
    for (const std::unique_ptr<Radio>& radio : radios_) {
        ui::DDX_Control(exchange, radio->control, radio->widget);
    }
    for (const std::unique_ptr<Combo>& combo : combos_) {
        ui::DDX_Control(exchange, combo->spec.control, combo->widget);
        if (combo->spec.picture != 0) {
            ui::DDX_Control(exchange, combo->spec.picture, combo->picture);
        }
    }
}

void PageEngine::initialize() {
    try {
        // Called only to find out whether there is a set. Without one the failure is reported once
        // and neither the reset values nor the texts are set.
        parameters();
    } catch (...) {
        reportCurrentException(CatchLocation{ENGINE_SOURCE, static_cast<uint32_t>(__LINE__)});
        return;
    }
    // Unit 0 takes the inch value of each reset pair, any other unit the millimetre one.
    const bool inches = unit() == 0;
    for (const std::unique_ptr<Field>& field : fields_) {
        const double reset = inches ? field->spec.reset.inches : field->spec.reset.millimetres;
        if (field->entity != nullptr) {
            field->entity->pickTarget = field->spec.pickTarget;
            field->entity->defaultValue = reset;
        } else {
            field->ordinal->pickTarget = field->spec.pickTarget;
            field->ordinal->defaultValue = saturatedWhole(reset);
        }
    }
    // Goes through the page and not through the engine's own localize, so that whatever the page
    // does when its language is set happens too.
    page_.localize();
}

void PageEngine::localize() {
    if (!hasWindow()) {
        return;
    }
    for (const TextSpec& text : spec_.texts) {
        page_.setItemText(text.control, text.text.getId());
    }
    for (const std::unique_ptr<Combo>& combo : combos_) {
        fillCombo(*combo, true);
    }
    page_.updateControls();
    // Comes last so that it meets the texts just set.
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(page_.m_hWnd);
    }
}

void PageEngine::fillCombo(Combo& combo, bool noneToFirst) {
    // Position and value are both read before setItems replaces the list, as the old selection
    // cannot be recovered afterwards.
    const int32_t kept = combo.widget.GetCurSel();
    const int32_t keptValue = combo.widget.getSelectedValue();
    // Every text the list may show is registered, not only those shown now.
    for (const Message& item : combo.spec.items) {
        item.getId();
    }
    // A list that depends on other parameters comes from its function; otherwise the fixed items
    // are shown.
    const std::span<const Message> items =
        combo.spec.itemsOf != nullptr ? combo.spec.itemsOf(*this) : combo.spec.items;
    std::vector<SortedIntComboWidget::Item> listed;
    for (size_t i = 0; i < items.size(); ++i) {
        // An item beyond the end of the values stands for its own position: three items with the
        // values 5 and 7 become 5, 7 and 2.
        const bool hasValue = i < combo.spec.values.size();
        listed.emplace_back(hasValue ? combo.spec.values[i] : static_cast<int32_t>(i),
                            getMessageText(items[i]));
    }
    combo.widget.setItems(listed);
    // An item longer than the field (a long translation) still shows whole in the open list.
    combo.widget.fitDroppedWidth();
    const auto count = static_cast<int32_t>(listed.size());
    // Lists with values find the old selection again by value, since a refill may move it. Plain
    // lists keep the position, held inside the new list: position 4 in a list that now has three
    // items becomes 2.
    if (combo.valued()) {
        combo.widget.SetCurSel(kept < 0 ? (noneToFirst && count > 0 ? 0 : -1)
                                        : combo.widget.indexOfValue(keptValue));
    } else if (kept < 0 && !noneToFirst) {
        combo.widget.SetCurSel(-1);
    } else {
        combo.widget.SetCurSel(count == 0 ? -1 : std::clamp(kept, 0, count - 1));
    }
}

void PageEngine::updateControls() {
    if (!hasWindow()) {
        return;
    }
    try {
        // Failures end here as a report, so an incomplete set does not stop whoever asked for the
        // refresh.
        refresh();
    } catch (...) {
        reportCurrentException(CatchLocation{ENGINE_SOURCE, static_cast<uint32_t>(__LINE__)});
    }
}

// Each step on its own: a parameter the set lacks leaves its own control as
// it was and the rest is shown; the first failure is passed on once all ran.
void PageEngine::refresh() {
    // Outside the guarded steps on purpose: without a set nothing can be shown, so the refresh
    // stops before it touches a widget.
    parameters();
    const bool locked = readOnly();
    std::exception_ptr failure;
    const auto step = [&](auto&& work) {
        try {
            work();
        } catch (...) {
            if (failure == nullptr) {
                failure = std::current_exception();
            }
        }
    };
    // Fields are loaded before the pairs further down, which read the texts set here and replace
    // some of them.
    for (const std::unique_ptr<Field>& field : fields_) {
        step([&] { loadField(*field); });
    }
    for (const std::unique_ptr<Check>& check : checks_) {
        check->widget.EnableWindow(!locked);
        step([&] { check->widget.SetCheck(checkedIn(check->spec) ? 1 : 0); });
    }
    for (const std::unique_ptr<Radio>& radio : radios_) {
        radio->widget.EnableWindow(!locked);
        // A stored value no button stands for checks none.
        step([&] { radio->widget.SetCheck(integer(radio->group.parameter) == radio->value ? 1 : 0); });
    }
    for (const std::unique_ptr<Combo>& combo : combos_) {
        combo->widget.EnableWindow(!locked);
        step([&] {
            const ParameterID id = combo->spec.parameters[0];
            // A flag combo has no number stored; false stands for position 0 and true for position
            // 1.
            const int32_t stored = combo->spec.flag ? (flag(id) ? 1 : 0) : integer(id);
            // A list that depends on other values is filled for the set as
            // it is now before its value is looked up in it.
            if (combo->spec.itemsOf != nullptr) {
                fillCombo(*combo, false);
            }
            // A stored value no item stands for shows no selection and is kept.
            if (combo->valued()) {
                combo->widget.SetCurSel(combo->widget.indexOfValue(stored));
            } else {
                // A plain list takes the stored number as a position, so with three items a stored
                // 3 or -1 gives no selection.
                combo->widget.SetCurSel(stored >= 0 && stored < combo->widget.GetCount() ? stored : -1);
            }
            // Updates the picture and runs the hook as a user's choice would. It also writes the
            // value back, which brings a second parameter in line with the first even on a mere
            // refresh; with no selection nothing is written.
            selected(*combo);
        });
    }
    for (const AxialStockPair& pair : spec_.axialStock) {
        step([&] { refreshAxialStock(pair); });
    }
    for (const PercentPair& pair : spec_.percentPairs) {
        // No percent is passed, so it is taken from the field loaded above. The step then puts the
        // percent sign on and works out the length again for the current tool.
        step([&] { commitPercent(pair, std::nullopt); });
    }
    // Before the rules, so that values changed by this hook count in their conditions. The ruled
    // hook comes after them and can adjust the resulting states.
    if (spec_.hooks.loaded != nullptr) {
        step([&] { spec_.hooks.loaded(*this); });
    }
    step([&] { applyRules(); });
    if (spec_.hooks.ruled != nullptr) {
        step([&] { spec_.hooks.ruled(*this); });
    }
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
}

void PageEngine::loadField(Field& field) {
    const FieldSpec& spec = field.spec;
    const bool locked = readOnly();
    switch (spec.kind) {
        case FieldKind::REAL:
        case FieldKind::PERCENT:
            field.entity->constraint = std::u16string(spec.constraint);
            field.entity->setValue(real(spec.parameter));
            break;
        case FieldKind::INTEGER:
            field.entity->constraint = std::u16string(spec.constraint);
            // Whole numbers go through the same real-valued widget; a double holds each 32-bit
            // integer exactly.
            field.entity->setValue(static_cast<double>(integer(spec.parameter)));
            break;
        case FieldKind::ORDINAL:
            field.ordinal->constraint = std::u16string(spec.constraint);
            field.ordinal->setValue(integer(spec.parameter));
            break;
    }
    // Locks typing without disabling the field. Whether it is enabled is left to the rules, which
    // run later in the refresh.
    field.edit().SendMessage(ui::EM_SETREADONLY, locked ? 1 : 0);
    if (SpinWidget* spin = field.spin()) {
        spin->minimum = spec.range.minimum;
        spin->maximum = spec.range.maximum;
        spin->EnableWindow(!locked);
    }
}

std::optional<std::u16string> PageEngine::getToolTipText(int32_t controlId) const {
    const auto answer = [&](std::span<const ToolTipSpec> tips) -> std::optional<std::u16string> {
        for (const ToolTipSpec& tip : tips) {
            if (tip.controls.contains(controlId)) {
                notifyMessageRequested(tip.text.getId());
                return std::u16string(mfcutil::widgets::toolTipTextBuffer(getMessageText(tip.text)));
            }
        }
        return std::nullopt;
    };
    // The page's own tips come before the shared ones, so a page can give a shared control a text
    // of its own. Within a table the first entry that lists the control wins.
    if (std::optional<std::u16string> own = answer(spec_.toolTips)) {
        return own;
    }
    for (const std::span<const ToolTipSpec> shared : spec_.sharedToolTips) {
        if (std::optional<std::u16string> text = answer(shared)) {
            return text;
        }
    }
    return std::nullopt;
}

// ---- handlers ----

bool PageEngine::command(int32_t controlId, uint32_t code) {
    try {
        if (Field* edited = field(controlId)) {
            if (code == ui::EN_KILLFOCUS) {
                commit(*edited);
                // Runs after the commit, since the conditions read the set and not the widgets.
                applyRules();
                return true;
            }
            if (code == ui::EN_SETFOCUS) {
                for (const PercentPair& pair : spec_.percentPairs) {
                    if (pair.percent == controlId) {
                        showPlainPercent(pair);
                        return true;
                    }
                }
            }
            return false;
        }
        if (Check* clickedCheck = check(controlId); clickedCheck != nullptr && code == ui::BN_CLICKED) {
            clicked(*clickedCheck);
            return true;
        }
        if (Radio* button = radio(controlId); button != nullptr && code == ui::BN_CLICKED) {
            chosen(*button);
            return true;
        }
        if (Combo* chosen = combo(controlId); chosen != nullptr && code == ui::CBN_SELCHANGE) {
            selected(*chosen);
            // Needed here because selected() runs no rules itself: a refresh calls it for each
            // combo and runs them once at the end. The radio and check handlers do run their own.
            applyRules();
            return true;
        }
    } catch (...) {
        reportCurrentException(CatchLocation{ENGINE_SOURCE, static_cast<uint32_t>(__LINE__)});
        // A failed handler still counts as having taken the notification. What it stored before
        // the failure stays stored.
        return true;
    }
    return false;
}

void PageEngine::spinStepped(ui::WindowHandle spin) {
    const auto id = static_cast<int32_t>(ui::getDlgCtrlId(spin));
    for (const std::unique_ptr<Field>& stepped : fields_) {
        // Fields without a spin have 0 as their spin id, so an id of 0 must not match them.
        if (stepped->spec.spin != id || stepped->spec.spin == 0) {
            continue;
        }
        try {
            // The text is tried out first because a commit falls back to the stored value when the
            // entry yields none, and that would hide a refused text before the field has checked
            // it.
            const mfcutil::widgets::ExpressionOutcome outcome = mfcutil::widgets::evaluateFieldEntry(
                stepped->edit().getText(), std::u16string(stepped->spec.constraint));
            // A stepped text the field would refuse waits for the field's own check.
            if (outcome.kind == mfcutil::widgets::ExpressionOutcome::ACCEPTED) {
                commit(*stepped);
                applyRules();
            }
        } catch (...) {
            reportCurrentException(CatchLocation{ENGINE_SOURCE, static_cast<uint32_t>(__LINE__)});
        }
        return;
    }
}

// Commits one field without its linked fields, hook or rules, which also makes it usable for the
// axial field from inside another commit. An entry that yields no value falls back to the stored
// one.
double PageEngine::commitAlone(Field& field) {
    const FieldSpec& spec = field.spec;
    switch (spec.kind) {
        case FieldKind::REAL:
        case FieldKind::PERCENT: {
            const double stored = real(spec.parameter);
            const double value = field.entity->getValue(stored).value_or(stored);
            store(spec.parameter, value);
            return value;
        }
        case FieldKind::INTEGER: {
            const auto stored = static_cast<double>(integer(spec.parameter));
            // The entry may have a fraction: 7.8 is stored as 7 and the field is rewritten to 7,
            // so it shows what the set holds.
            const int32_t value = saturatedWhole(field.entity->getValue(stored).value_or(stored));
            storeInteger(spec.parameter, value);
            field.entity->setValue(static_cast<double>(value));
            return value;
        }
        case FieldKind::ORDINAL: {
            const int32_t value = field.ordinal->evaluateExpression().value_or(integer(spec.parameter));
            storeInteger(spec.parameter, value);
            field.ordinal->setValue(value);
            return value;
        }
    }
    return 0;
}

// The field's hook runs last, when the linked fields have settled, and gets the value from before
// the commit together with the new one.
double PageEngine::commit(Field& committed) {
    const double value = commitFollowed(committed);
    if (committed.spec.then != nullptr) {
        committed.spec.then(*this, committed.before, value);
    }
    return value;
}

double PageEngine::commitFollowed(Field& committed) {
    const int32_t control = committed.spec.control;
    // Read before anything is written. The getter has to fit the parameter's type, which follows
    // from the kind of field.
    committed.before = committed.spec.kind == FieldKind::REAL || committed.spec.kind == FieldKind::PERCENT
                           ? real(committed.spec.parameter)
                           : static_cast<double>(integer(committed.spec.parameter));
    // Both halves of a percent pair are finished here and return early, so tolerance, axial stock
    // and ordered pairs listed for the same control have no effect on it.
    for (const PercentPair& pair : spec_.percentPairs) {
        if (pair.percent == control) {
            commitPercent(pair, std::nullopt);
            return real(committed.spec.parameter);
        }
        if (pair.absolute == control) {
            commitAbsolute(pair);
            return real(committed.spec.parameter);
        }
    }
    const double value = commitAlone(committed);
    if (control == spec_.toleranceField) {
        sheet().notifyToleranceChanged();
    }
    for (const AxialStockPair& pair : spec_.axialStock) {
        // While the switch is off the axial stock follows the radial one: entering 0.5 as radial
        // shows 0.5 in the axial field and stores it there as well.
        if (pair.radial == control && !flag(check(pair.check)->spec.parameter)) {
            Field& axial = *field(pair.axial);
            axial.entity->setValue(value);
            commitAlone(axial);
        }
    }
    // A bound entered past the other one brings the other one along, unless
    // that one is switched off (its field disabled): it is kept as stored.
    const auto switchedOn = [](const Field& bound) {
        return bound.entity->m_hWnd != nullptr && ui::isWindowEnabled(bound.entity->m_hWnd);
    };
    // With 2 and 10 stored, entering 12 as the lower bound moves the upper to 12, and entering 1
    // as the upper moves the lower to 1. Equal bounds are left alone. Both fields of such a pair
    // must have the entity widget.
    for (const OrderedPair& pair : spec_.orderedPairs) {
        Field& lower = *field(pair.lower);
        Field& upper = *field(pair.upper);
        if (control == pair.lower && value > real(upper.spec.parameter) && switchedOn(upper)) {
            upper.entity->setValue(value);
            store(upper.spec.parameter, value);
        } else if (control == pair.upper && real(lower.spec.parameter) > value && switchedOn(lower)) {
            lower.entity->setValue(value);
            store(lower.spec.parameter, value);
        }
    }
    return value;
}

bool PageEngine::checkedIn(const CheckSpec& check) const {
    // An integer check is on only for its exact value. With on as 1 and off as 0, a stored 2 shows
    // unchecked and remains 2 until the box is clicked.
    return check.integer ? integer(check.parameter) == check.on : flag(check.parameter);
}

void PageEngine::clicked(Check& clickedCheck) {
    const bool on = clickedCheck.widget.GetCheck() == static_cast<int32_t>(ui::BST_CHECKED);
    if (clickedCheck.spec.integer) {
        storeInteger(clickedCheck.spec.parameter, on ? clickedCheck.spec.on : clickedCheck.spec.off);
    } else {
        storeFlag(clickedCheck.spec.parameter, on);
    }
    // Comes after the store because the refresh reads the switch from the set.
    for (const AxialStockPair& pair : spec_.axialStock) {
        if (pair.check == clickedCheck.spec.control) {
            refreshAxialStock(pair);
        }
    }
    // A check marked for refresh reloads the whole page, for cases where shown values depend on
    // it; otherwise only the rules run.
    if (clickedCheck.spec.refresh) {
        page_.updateControls();
    } else {
        applyRules();
    }
    if (clickedCheck.spec.then != nullptr) {
        clickedCheck.spec.then(*this);
        // The hook may have changed parameters that the conditions read, so the rules run a second
        // time.
        applyRules();
    }
}

void PageEngine::chosen(Radio& button) {
    // Only a button that is now checked stores its value; one that is not checked must not
    // overwrite the choice of its group.
    if (button.widget.GetCheck() == static_cast<int32_t>(ui::BST_CHECKED)) {
        storeInteger(button.group.parameter, button.value);
    }
    applyRules();
}

void PageEngine::selected(Combo& chosen) {
    const int32_t index = chosen.widget.GetCurSel();
    // Position 0 stores false and any other position true.
    if (index >= 0 && chosen.spec.flag) {
        storeFlag(chosen.spec.parameters[0], index != 0);
    } else if (index >= 0) {
        const int32_t value = chosen.valued() ? chosen.widget.getSelectedValue() : index;
        storeInteger(chosen.spec.parameters[0], value);
        // A second parameter equal to the first means there is only one, so it is not written
        // twice.
        if (chosen.spec.parameters[1] != chosen.spec.parameters[0]) {
            storeInteger(chosen.spec.parameters[1], value);
        }
    }
    if (chosen.spec.picture != 0) {
        // A position without a bitmap, or no selection at all, sets 0 so the picture of the
        // previous choice does not remain.
        const bool known = index >= 0 && static_cast<size_t>(index) < chosen.spec.bitmaps.size();
        chosen.bitmap = known ? chosen.spec.bitmaps[static_cast<size_t>(index)] : 0;
        chosen.picture.setBitmap(chosen.bitmap, false);
    }
    // Also runs when nothing is selected and on each refresh, so a hook must cope with both.
    if (chosen.spec.then != nullptr) {
        chosen.spec.then(*this);
    }
}

// ---- shared behaviours ----

// The axial field shows its own stock while the switch is on and the radial
// stock while it is off, and is committed so that the set says the same.
void PageEngine::refreshAxialStock(const AxialStockPair& pair) {
    Field& radial = *field(pair.radial);
    Field& axial = *field(pair.axial);
    const bool own = flag(check(pair.check)->spec.parameter);
    // With radial 0.5, axial 0.2 and the switch off, the field shows 0.5 and the commit overwrites
    // the stored 0.2. Switching it on later therefore starts from 0.5.
    axial.entity->setValue(real(own ? axial.spec.parameter : radial.spec.parameter));
    commitAlone(axial);
}

std::optional<double> PageEngine::toolDiameter() const {
    const double diameter = parameters().tool.diameter;
    // Zero, negative, infinite and not-a-number diameters all count as no diameter, so callers may
    // divide by a result they get.
    if (std::isfinite(diameter) && diameter > 0) {
        return diameter;
    }
    return std::nullopt;
}

// The percent is stored and shown as "12.5%", the length follows from it
// and the tool. Without a diameter to take a percent of, the length stays.
void PageEngine::commitPercent(const PercentPair& pair, std::optional<double> percent) {
    Field& percentField = *field(pair.percent);
    Field& absoluteField = *field(pair.absolute);
    const double stored = real(percentField.spec.parameter);
    // An empty remembered text means the field was not entered through its focus handler, so its
    // text is read as an entry.
    const bool untouched =
        !percentField.focusText.empty() && percentField.entity->getText() == percentField.focusText;
    // The remembered text counts for one commit only; a later one must not be compared with it.
    percentField.focusText.clear();
    double value = stored;
    if (percent) {
        value = *percent;
    } else if (!untouched) {
        value = percentField.entity->getValue(stored).value_or(stored);
    }
    store(percentField.spec.parameter, value);
    percentField.entity->setValue(value);
    // A field still being edited (committed before a menu acts) keeps a plain
    // number, which it can check when it is left.
    if (ui::getFocus() != percentField.entity->m_hWnd) {
        // Rounds the display alone: 12.34 shows as 12.3% while 12.34 stays stored.
        percentField.entity->setText(formatPrintf(std::u16string_view(u"%.1f%%"), value));
    }
    if (const std::optional<double> diameter = toolDiameter()) {
        // 40 percent of a 10 diameter gives a length of 4, and a larger tool gives a longer one
        // without a new entry.
        const double length = value * *diameter / 100.0;
        store(absoluteField.spec.parameter, length);
        absoluteField.entity->setValue(length);
    } else if (lengthFollowsPercent()) {
        // The percent of no diameter: the length beside it is nothing.
        store(absoluteField.spec.parameter, 0.0);
        absoluteField.entity->setValue(0.0);
    } else {
        absoluteField.entity->setValue(real(absoluteField.spec.parameter));
    }
}

// The linking pages' lead lengths are the percent's and nothing else, also
// without a diameter; the strategy pages' halves each keep their own value then.
bool PageEngine::lengthFollowsPercent() const {
    return getPageClassInfo(spec_.pageClass).group == PageGroup::LINKING;
}

void PageEngine::commitAbsolute(const PercentPair& pair) {
    Field& absoluteField = *field(pair.absolute);
    const double stored = real(absoluteField.spec.parameter);
    const double value = absoluteField.entity->getValue(stored).value_or(stored);
    if (const std::optional<double> diameter = toolDiameter()) {
        // A length left as it was keeps its percent: dividing it again would
        // round the percent on every pass through the field.
        commitPercent(
            pair, value == stored ? real(field(pair.percent)->spec.parameter) : value / *diameter * 100.0);
        return;
    }
    // Without a diameter a length typed on a linking page is dropped: the stored percent is
    // committed again, which sets the length to 0.
    if (lengthFollowsPercent()) {
        commitPercent(pair, real(field(pair.percent)->spec.parameter));
        return;
    }
    // On the other pages the length is then kept by itself and the percent stays as it was.
    store(absoluteField.spec.parameter, value);
    absoluteField.entity->setValue(value);
}

// Entering the percent field shows the plain number to edit.
void PageEngine::showPlainPercent(const PercentPair& pair) {
    Field& percentField = *field(pair.percent);
    const std::optional<double> diameter = toolDiameter();
    // Taken from the length where there is a tool, as the stored length may have been set apart
    // from the percent: 4 on a 10 diameter shows 40.
    const double percent = diameter ? real(field(pair.absolute)->spec.parameter) / *diameter * 100.0
                                    : real(percentField.spec.parameter);
    // The same string is remembered and shown, because commitPercent later compares the two to
    // tell whether the user changed anything.
    percentField.focusText = toTextG(percent);
    percentField.entity->setText(percentField.focusText);
}

// ---- rules ----

// A condition that cannot be read (a parameter the set lacks) narrows
// nothing; its failure is passed on once every control is set.
void PageEngine::applyRules() {
    if (!hasWindow()) {
        return;
    }
    const bool locked = readOnly();
    std::exception_ptr failure;
    const auto holds = [&](auto&& condition) {
        try {
            return condition();
        } catch (...) {
            if (failure == nullptr) {
                failure = std::current_exception();
            }
            return true;
        }
    };
    // Each condition is evaluated once, up front, and kept at its rule's index, so every control
    // is judged by the same outcomes.
    std::vector<bool> outcomes;
    for (const RuleSpec& rule : spec_.rules) {
        outcomes.push_back(holds([&] { return rule.when(*this); }));
    }
    const auto enabledByRules = [&](int32_t control) {
        // Every ENABLE rule that names the control has to hold. A control that no such rule names
        // stays enabled.
        bool enabled = true;
        for (size_t i = 0; i < spec_.rules.size(); ++i) {
            if (spec_.rules[i].effect == RuleSpec::ENABLE && spec_.rules[i].controls.contains(control)) {
                enabled = enabled && outcomes[i];
            }
        }
        // A built-in rule: the axial field can be edited only while its switch is on, since it
        // otherwise repeats the radial stock.
        for (const AxialStockPair& pair : spec_.axialStock) {
            if (pair.axial == control) {
                enabled = enabled && holds([&] { return flag(check(pair.check)->spec.parameter); });
            }
        }
        return enabled;
    };
    // A rule that a read-only sheet locks disables its fields there.
    const auto lockedByRules = [&](int32_t control) {
        return locked && std::any_of(spec_.rules.begin(), spec_.rules.end(), [&](const RuleSpec& rule) {
                   return rule.lockedDisables && rule.controls.contains(control);
               });
    };
    for (const std::unique_ptr<Field>& ruled : fields_) {
        // A locked sheet alone does not disable a field, because loadField has already made it
        // read-only. Spins, checks, radios and combos have no such state and are disabled
        // outright.
        const bool enabled = enabledByRules(ruled->spec.control) && !lockedByRules(ruled->spec.control);
        ruled->edit().EnableWindow(enabled);
        if (SpinWidget* spin = ruled->spin()) {
            spin->EnableWindow(enabled && !locked);
        }
    }
    for (const std::unique_ptr<Check>& ruled : checks_) {
        ruled->widget.EnableWindow(enabledByRules(ruled->spec.control) && !locked);
    }
    for (const std::unique_ptr<Radio>& ruled : radios_) {
        ruled->widget.EnableWindow(enabledByRules(ruled->control) && !locked);
    }
    for (const std::unique_ptr<Combo>& ruled : combos_) {
        ruled->widget.EnableWindow(enabledByRules(ruled->spec.control) && !locked);
    }
    std::vector<int32_t> shown;
    std::vector<int32_t> hidden;
    for (size_t i = 0; i < spec_.rules.size(); ++i) {
        if (spec_.rules[i].effect == RuleSpec::SHOW) {
            for (const int32_t control : spec_.rules[i].controls) {
                (outcomes[i] ? shown : hidden).push_back(control);
            }
        }
    }
    // A field with a spin is shown and hidden with its spin, which takes its
    // field and label along.
    const auto rowOf = [&](int32_t control) {
        Field* withSpin = field(control);
        return withSpin != nullptr && withSpin->spin() != nullptr ? withSpin->spec.spin : control;
    };
    for (const int32_t control : shown) {
        // Hiding wins: a control named by two SHOW rules appears only if both hold.
        if (std::find(hidden.begin(), hidden.end(), control) == hidden.end()) {
            page_.showItem(rowOf(control));
        }
    }
    for (const int32_t control : hidden) {
        page_.hideItem(rowOf(control));
    }
    for (const LabelSpec& label : spec_.labels) {
        label.whenTrue.getId();  // both wordings are the page's texts, whichever shows
        label.otherwise.getId();
        // A condition that cannot be read counts as true, so the label then gets its first
        // wording.
        const bool when = holds([&] { return label.when(*this); });
        page_.setItemText(label.control, (when ? label.whenTrue : label.otherwise).getId());
    }
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
}

bool steepAreas(const PageEngine& page) { return page.flag(ParameterID::STEEP_AREAS_ENABLED); }

// The trim flag counts only while steep areas are on. The short circuit also means it is not read
// otherwise, so a set without it causes no failure in that case.
bool trimmedSteepAreas(const PageEngine& page) {
    return steepAreas(page) && page.flag(ParameterID::STEEP_AREAS_TRIM);
}
