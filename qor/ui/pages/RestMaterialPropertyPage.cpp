/*
 * Lets the user choose where an operation's rest material comes from: nowhere, another operation,
 * an STL file or a tool. Two pages share one base class and differ only in their tables, which
 * cover the plain fields, checks, radios and rules. The base class itself handles the source list,
 * operation list, model path, picture and tree. Candidates must be gathered before the operation
 * list is filled. After that, the list handlers write a choice into the parameter set and call
 * updateControls, which brings the controls back in line with the set.
 */
#include "qor/ui/pages/RestMaterialPropertyPage.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Path.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/OperationDisplayText.h"
#include "qor/mastercam/MastercamDocument.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/regeneration/FailureReporting.h"
#include "qor/ui/pages/StrategyPages.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

// The page's tables keep names of their own: sources compile in batches.
namespace restmaterialpage {
namespace {

using P = ParameterID;

// Sources as stored.
constexpr int32_t NONE = 0;
// These numbers are also the positions in SOURCE_ITEMS and SOURCE_BITMAPS, and onSourceChanged
// stores the list index as it is. Changing one order without the others would make stored sources
// mean something else.
constexpr int32_t OPERATION = 1;
constexpr int32_t MODEL = 2;
constexpr int32_t TOOL = 3;

// Rules receive only the engine, so the page is looked up through its sheet. Both page classes are
// tried, and the result is null when the sheet has neither.
const RestMaterialPageBase* restPage(const PageEngine& engine) {
    for (const PageClass pageClass : {PageClass::REST_MATERIAL, PageClass::FINISHING_REST_MATERIAL}) {
        if (auto* page = dynamic_cast<const RestMaterialPageBase*>(engine.sheet().getPage(pageClass))) {
            return page;
        }
    }
    return nullptr;
}

int32_t source(const PageEngine& engine) { return engine.integer(P::REST_MATERIAL_SOURCE); }

// An earlier operation is the source and there is one to choose.
bool fromOperation(const PageEngine& engine) {
    const RestMaterialPageBase* page = restPage(engine);
    return source(engine) == OPERATION && page != nullptr && page->candidateCount() > 0;
}
bool fromOperations(const PageEngine& engine) {
    // fromOperation has already proved that the page exists, so restPage is used here without
    // another null test.
    return fromOperation(engine) && !restPage(engine)->operationIsStock();
}
bool fromEarlierOperations(const PageEngine& engine) {
    // Each of the three conditions narrows the one before: an operation is the source, it is no
    // stock model, and it stands earlier in the part.
    return fromOperations(engine) && restPage(engine)->operationComesBefore();
}

// The rules follow the conditions above. With a source chosen and adjustment mode 0, for instance,
// the three radio buttons are enabled but the offset field 1244 is not; mode 1 or 2 enables it
// too.
const RuleSpec REST_RULES[] = {
    {RuleSpec::ENABLE, {1199, 1204}, [](const PageEngine& engine) { return source(engine) == TOOL; }},
    {RuleSpec::ENABLE, {1021}, fromOperations},
    {RuleSpec::ENABLE, {1348, 1349}, fromEarlierOperations},
    {RuleSpec::ENABLE, {1240, 1241, 1242}, [](const PageEngine& engine) { return source(engine) != NONE; }},
    {RuleSpec::ENABLE,
     {1244},
     [](const PageEngine& engine) {
         return source(engine) != NONE && engine.integer(P::REST_MATERIAL_ADJUSTMENT_MODE) != 0;
     }},
};

// Used as computed, the material is adjusted by nothing: the field shows 0
// and keeps the stored offset.
void showEffectiveAdjustment(PageEngine& engine) {
    if (engine.integer(P::REST_MATERIAL_ADJUSTMENT_MODE) == 0) {
        engine.showValue(1244, 0);
    }
}

// Used in the field tables of both pages, so a change here reaches both.
constexpr FieldSpec diameterField{.control = 1199,
                                  .spin = 1201,
                                  .parameter = P::REST_MATERIAL_TOOL_CUTTER_DIAMETER,
                                  .constraint = VALUE_POSITIVE,
                                  .range = LENGTHS,
                                  .pickTarget = 285,
                                  .reset = {0.6, 15}};
constexpr FieldSpec adjustmentField{.control = 1244,
                                    .spin = 1245,
                                    .parameter = P::REST_MATERIAL_ADJUSTMENT,
                                    .constraint = VALUE_NOT_NEGATIVE,
                                    .range = LENGTHS};

const FieldSpec REST_FIELDS[] = {
    diameterField,
    {.control = 1204,
     .spin = 1205,
     .parameter = P::REST_MATERIAL_TOOL_CORNER_RADIUS,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS},
    adjustmentField,
};
// Differs from REST_FIELDS only in the corner radius, which here also has a pick target and reset
// values.
const FieldSpec FINISHING_FIELDS[] = {
    diameterField,
    {.control = 1204,
     .spin = 1205,
     .parameter = P::REST_MATERIAL_TOOL_CORNER_RADIUS,
     .constraint = VALUE_NOT_NEGATIVE,
     .range = LENGTHS,
     .pickTarget = 286,
     .reset = {0.3, 7.5}},
    adjustmentField,
};

const CheckSpec REST_CHECKS[] = {
    {.control = 1021, .parameter = P::REST_MATERIAL_OPERATION_UNION},
    {.control = 1348, .parameter = P::REST_MATERIAL_OPERATION_PREVIOUS},
    {.control = 1349, .parameter = P::REST_MATERIAL_OPERATION_GROUP},
};

// Controls and values pair up by position: 1240 stores 0 (as computed), 1241 stores 1 (reduce) and
// 1242 stores 2 (increase). The rules and showEffectiveAdjustment rely on 0 meaning no adjustment.
const RadioGroupSpec REST_RADIOS[] = {
    {.controls = {1240, 1241, 1242}, .values = {0, 1, 2}, .parameter = P::REST_MATERIAL_ADJUSTMENT_MODE},
};

// Holds the texts common to both pages; the four arguments are the labels whose access key, the
// letter after the ampersand, differs between them. A label added here has to avoid the letters
// used in both sets.
#define QOR_REST_TEXTS(source, operation, diameter, radius)                                        \
    {1206, "Rest material"}, {1183, source}, {1184, operation},                                    \
        {1021, "&Union of all dependent operations"}, {1348, "Include all &previous operations"},  \
        {1349, "Only include operations within the same group"}, {1185, "Rest material STL file"}, \
        {1197, diameter}, {1203, radius}, {1207, "Adjustments"}, {1240, "Us&e as computed"},       \
        {1241, "&Reduce stock"}, {1242, "&Increase stock"}, {                                      \
        1246, "&Adjustment"                                                                        \
    }

const TextSpec REST_TEXTS[] = {
    QOR_REST_TEXTS("&Rest material source", "Rest material &operation", "&Diameter", "&Corner radius")};
const TextSpec FINISHING_TEXTS[] = {
    QOR_REST_TEXTS("Rest material &source", "Rest material o&peration", "Diam&eter", "Corner radi&us")};

#undef QOR_REST_TEXTS

// Only the tips for source and operation differ between the pages. An entry with two ids gives a
// field and its spin button the same tip.
#define QOR_REST_TOOL_TIPS(sourceTip, operationTip)                                                        \
    {{1085}, sourceTip}, {{1086}, operationTip},                                                           \
        {{1021},                                                                                           \
         "Enable this option to select the combined rest material of all dependent operations. If this "   \
         "option "                                                                                         \
         "is disabled only the rest material for the explicitly given operation will be used."},           \
        {{1348},                                                                                           \
         "Enable this switch to include all the QOR operations listed in the operation manager above and " \
         "including the specified rest material operation. The rest material operation must precede this " \
         "operation in the operation manager when this switch is enabled."},                               \
        {{1349}, "Enable this switch to only include operations that are in the same group."},             \
        {{1196}, "The rest material stock model. Right-click to select file from disk."},                  \
        {{1199, 1201}, "The cutter diameter of the roughing tool."},                                       \
        {{1204, 1205}, "The corner radius of the roughing tool."},                                         \
        {{1240}, "Machines the rest material without adjustment."},                                        \
        {{1241}, "Prevents small cusps of material from being machined."},                                 \
        {{1244, 1245}, "The offset to expand or reduce the rest material."}, {                             \
        {1323}, "The other QOR operations."                                                                \
    }

const ToolTipSpec REST_TOOL_TIPS[] = {
    QOR_REST_TOOL_TIPS("The rest material source.", "The roughing operation.")};
const ToolTipSpec FINISHING_TOOL_TIPS[] = {QOR_REST_TOOL_TIPS(
    "The rest material source. Using a rest area calculation based on the tool definition rather than the "
    "operation will usually give more smooth results.",
    "The previous operation.")};

#undef QOR_REST_TOOL_TIPS

const PageSpec REST_PAGE{
    .pageClass = PageClass::REST_MATERIAL,
    .base = PageBase::PLAIN,
    .templateName = RestMaterialPageBase::TEMPLATE_NAME,
    .fields = REST_FIELDS,
    .checks = REST_CHECKS,
    .radioGroups = REST_RADIOS,
    .texts = REST_TEXTS,
    .toolTips = REST_TOOL_TIPS,
    .rules = REST_RULES,
    .hooks = {.ruled = showEffectiveAdjustment},
};
// Shares template, checks, radios, rules and hook with REST_PAGE; the page class, fields, texts
// and tips are its own.
const PageSpec FINISHING_PAGE{
    .pageClass = PageClass::FINISHING_REST_MATERIAL,
    .base = PageBase::PLAIN,
    .templateName = RestMaterialPageBase::TEMPLATE_NAME,
    .fields = FINISHING_FIELDS,
    .checks = REST_CHECKS,
    .radioGroups = REST_RADIOS,
    .texts = FINISHING_TEXTS,
    .toolTips = FINISHING_TOOL_TIPS,
    .rules = REST_RULES,
    .hooks = {.ruled = showEffectiveAdjustment},
};

// The tool stands last so that fillSourceCombo can leave it out by stopping after three items,
// without moving the positions of the others.
const Message SOURCE_ITEMS[] = {"Disabled", "Rest material operation", "Rest material STL file",
                                "Rest material tool"};
constexpr int32_t SOURCE_BITMAPS[] = {160, 162, 163, 164};
const Message NO_OPERATIONS = "No qualifying operations available";
const Message TREE_STRATEGY = "Strategy";
const Message TREE_COMMENT = "Comment";
const Message TREE_STOCK = "Stock to leave";

// Strategies whose rest material may come from a roughing tool.
bool allowsRestMaterialTool(Strategy::Type strategy) {
    // Tested by number: strategy 8 is offered the tool as a source, strategy 9 is not. A
    // renumbering of Strategy::Type has to be followed here.
    return (strategy >= 0 && strategy <= 8) || strategy == 16 || strategy == 18 || strategy == 22;
}

const CatchLocation HERE{u"qor/ui/pages/RestMaterialPropertyPage", 0};

}  // namespace
}  // namespace restmaterialpage

namespace rmp = restmaterialpage;

RestMaterialPageBase::RestMaterialPageBase(const PageSpec& spec) : StrategyPage(spec) {}

RestMaterialPropertyPage::RestMaterialPropertyPage() : RestMaterialPageBase(rmp::REST_PAGE) {}

FinishingRestMaterialPropertyPage::FinishingRestMaterialPropertyPage()
    : RestMaterialPageBase(rmp::FINISHING_PAGE) {}

// Turns a missing parameter set into an exception, so callers can use the reference without a test
// of their own.
Parameters& RestMaterialPageBase::workingSet() const {
    Parameters* set = getParameters();
    if (set == nullptr) {
        throw NullPointerException();
    }
    return *set;
}

// Binds the controls that the page's tables do not list and that this class fills itself.
void RestMaterialPageBase::DoDataExchange(ui::CDataExchange* exchange) {
    StrategyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, SOURCE, source_);
    ui::DDX_Control(exchange, OPERATION, operation_);
    ui::DDX_Control(exchange, MODEL, model_);
    ui::DDX_Control(exchange, SOURCE_PICTURE, picture_);
    ui::DDX_Control(exchange, TREE, tree_);
}

void RestMaterialPageBase::fillCandidateOperations() {
    // The list is built once per page. Later calls return here and leave both the list and the
    // stored choice alone.
    if (candidatesFilled_) {
        return;
    }
    if (!hasSheet()) {
        throw NullPointerException();
    }
    // Fetched before anything is changed: if the set is missing, the exception leaves
    // candidatesFilled_ false and a later call tries again.
    Parameters& set = workingSet();
    const uint32_t own = getSheet().getOperationId();
    candidates_.clear();
    for (const uint32_t id : getSheet().getOwnerOperations()) {
        // An operation cannot be its own source. The others keep the order in which the sheet
        // gives them, and that order is also the order of the combo.
        if (id != own) {
            candidates_.push_back(id);
        }
    }
    candidatesFilled_ = true;
    // A read-only page still gets its list, but the repair below would write to the set.
    if (isReadOnly()) {
        return;
    }
    // An operation that has left the part can no longer be the source.
    const auto stored = static_cast<uint32_t>(set.get<int>(ParameterID::REST_MATERIAL_OPERATION_ID));
    // With candidates 4 and 9, a stored id of 7 and the operation as source, both source and id
    // become 0. With an STL file as source only the id is cleared, since the source does not
    // depend on it.
    if (std::find(candidates_.begin(), candidates_.end(), stored) == candidates_.end()) {
        if (set.get<int>(ParameterID::REST_MATERIAL_SOURCE) == rmp::OPERATION) {
            set.set(ParameterID::REST_MATERIAL_SOURCE, rmp::NONE);
        }
        set.set(ParameterID::REST_MATERIAL_OPERATION_ID, 0);
    }
}

bool RestMaterialPageBase::operationIsStock() const {
    const int32_t op = workingSet().get<int>(ParameterID::REST_MATERIAL_OPERATION_ID);
    // An id of 0 means that no operation is chosen, and it is ruled out before an Operation is
    // made from it.
    return op != 0 && mastercam::Operation(static_cast<uint32_t>(op)).isStockModel();
}

bool RestMaterialPageBase::operationComesBefore() const {
    const auto op = static_cast<uint32_t>(workingSet().get<int>(ParameterID::REST_MATERIAL_OPERATION_ID));
    const std::vector<uint32_t> part = getSheet().getOwnerOperations();
    // Positions count from 1 so that 0 can mean "not in the part".
    const auto position = [&part](uint32_t id) {
        const auto found = std::find(part.begin(), part.end(), id);
        return found != part.end() ? found - part.begin() + 1 : 0;
    };
    const auto own = position(getSheet().getOperationId());
    const auto other = position(op);
    // In a part with operations 12, 15 and 20, own operation 20 is at 3 and source 12 at 1, so the
    // answer is true. It is false if the source is missing (0), is the own operation, or comes
    // later; it is also false if the own operation is missing, as no position is below 0.
    return other != 0 && other < own;
}

bool RestMaterialPageBase::OnInitDialog() {
    // Done before the base class sets up the page, so that the candidates are there for any
    // filling or updating that follows from it.
    fillCandidateOperations();
    return StrategyPage::OnInitDialog();
}

void RestMaterialPageBase::fillSourceCombo() {
    const size_t count = rmp::allowsRestMaterialTool(getSheet().getStrategy()) ? 4 : 3;
    // Leaves the list without a selection; updateControls selects the stored source again.
    source_.SetCurSel(-1);
    source_.ResetContent();
    for (size_t i = 0; i < count; ++i) {
        source_.AddString(getMessageText(rmp::SOURCE_ITEMS[i]));
    }
}

void RestMaterialPageBase::fillOperationCombo() {
    // Read before the list is emptied. The index still fits afterwards because the candidates keep
    // their order and only their names may change with the language.
    const int32_t chosen = operation_.GetCurSel();
    operation_.SetCurSel(-1);
    operation_.ResetContent();
    // With no candidates the list holds a single notice. onOperationChanged does not take it for
    // an operation, because its index 0 is not below the candidate count of 0.
    if (candidates_.empty()) {
        operation_.AddString(getMessageText(rmp::NO_OPERATIONS));
    }
    for (const uint32_t id : candidates_) {
        operation_.AddString(getOperationDisplayNameById(id));
    }
    operation_.SetCurSel(chosen);
}

// The part's other operations with their strategy, comment and stock to
// leave; every item carries its operation's id.
void RestMaterialPageBase::fillTree() {
    tree_.DeleteAllItems();
    const uint32_t own = getSheet().getOperationId();
    for (const uint32_t id : getSheet().getOwnerOperations()) {
        // The own operation gets an invalid result without a lookup, so the one test below skips
        // it together with operations whose parameters cannot be found.
        const Validified<Parameters> found =
            id != own ? OperationCache::findParameters(id) : Validified<Parameters>();
        if (!found.isValid()) {
            continue;
        }
        const Parameters& other = found.getValue();
        const ui::TreeItemHandle root = tree_.InsertItem(getOperationDisplayNameById(id));
        tree_.SetItemData(root, id);
        // One value when a single stock to leave applies to the operation; with the vertical one
        // enabled, both are shown, joined by a slash.
        std::u16string stock = toText(other.get<double>(ParameterID::STOCK_TO_LEAVE));
        if (other.get<bool>(ParameterID::STOCK_TO_LEAVE_VERTICAL_ENABLED)) {
            stock += u"/" + toText(other.get<double>(ParameterID::STOCK_TO_LEAVE_VERTICAL));
        }
        const std::u16string lines[] = {
            getMessageText(rmp::TREE_STRATEGY) + u": " +
                getStrategyDisplayName(static_cast<Strategy::Type>(other.get<int>(ParameterID::STRATEGY))),
            getMessageText(rmp::TREE_COMMENT) + u": " + other.comment,
            getMessageText(rmp::TREE_STOCK) + u": " + stock,
        };
        for (const std::u16string& line : lines) {
            tree_.SetItemData(tree_.InsertItem(line, root), id);
        }
    }
}

// The operations shown; what each line says of its operation.
std::vector<std::u16string> RestMaterialPageBase::treeLines() const {
    std::vector<std::u16string> lines;
    // Walks the two levels that fillTree builds: each operation, then its detail lines indented by
    // two spaces. A null handle ends either loop, so an empty tree gives an empty result.
    for (ui::TreeItemHandle root = tree_.GetRootItem(); root != nullptr;
         root = tree_.GetNextSiblingItem(root)) {
        lines.push_back(tree_.GetItemText(root));
        for (ui::TreeItemHandle child = tree_.GetChildItem(root); child != nullptr;
             child = tree_.GetNextSiblingItem(child)) {
            lines.push_back(u"  " + tree_.GetItemText(child));
        }
    }
    return lines;
}

void RestMaterialPageBase::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    fillSourceCombo();
    fillOperationCombo();
    // Filling the tree reads the parameters of other operations. A failure there is reported and
    // goes no further, so the page still gets its own texts from the base class.
    try {
        fillTree();
    } catch (...) {
        reportCurrentException(rmp::HERE);
    }
    StrategyPage::localize();
}

void RestMaterialPageBase::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    try {
        Parameters& set = workingSet();
        const bool locked = isReadOnly();
        // The combo shows the stored operation; with the operation as source
        // the stored one is always the one shown.
        int32_t index = 0;
        if (!candidates_.empty()) {
            const auto op = static_cast<uint32_t>(set.get<int>(ParameterID::REST_MATERIAL_OPERATION_ID));
            const auto found = std::find(candidates_.begin(), candidates_.end(), op);
            // An id that is not among the candidates shows the first one.
            index = found != candidates_.end() ? static_cast<int32_t>(found - candidates_.begin()) : 0;
            // Writes the shown candidate back in two cases. A stored 0 is replaced whatever the
            // source, so with candidates 4 and 9 it becomes 4 and a later switch to the operation
            // source finds one ready. With the operation already as source, any other id is
            // brought in line with the combo. A read-only page shows the candidate without storing
            // it.
            if (!locked && (op == 0 || set.get<int>(ParameterID::REST_MATERIAL_SOURCE) == rmp::OPERATION)) {
                set.set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int>(candidates_[index]));
            }
        }
        operation_.SetCurSel(index);
        // Source 3 in a list of only three items selects nothing, while the stored 3 stays in the
        // set.
        const int32_t s = set.get<int>(ParameterID::REST_MATERIAL_SOURCE);
        // A source the list lacks shows no item and is kept.
        source_.SetCurSel(s >= 0 && s < source_.GetCount() ? s : -1);
        source_.EnableWindow(!locked);
        // Without candidates the combo holds only the notice, so it stays disabled even when the
        // operation is the source.
        operation_.EnableWindow(!locked && s == rmp::OPERATION && !candidates_.empty());
        model_.setText(set.get<std::u16string>(ParameterID::REST_MATERIAL_MODEL_URL));
        model_.EnableWindow(!locked && s == rmp::MODEL);
        if (ui::CWnd* browse = GetDlgItem(1056)) {
            browse->EnableWindow(!locked && s == rmp::MODEL);
        }
        // Checked against the four bitmaps and not against the list, so a tool source that the
        // list leaves out still has its picture. Other values give 0.
        bitmap_ = s >= 0 && s < 4 ? rmp::SOURCE_BITMAPS[s] : 0;
        picture_.setBitmap(bitmap_);
    } catch (const NullPointerException&) {
        // A missing parameter set is passed on to the caller. Other failures are reported, and the
        // page still goes through the base class's update.
        throw;
    } catch (...) {
        reportCurrentException(rmp::HERE);
    }
    // Comes last, so that the base class works with the source and operation id as corrected
    // above.
    StrategyPage::updateControls();
}

void RestMaterialPageBase::onSourceChanged() {
    const int32_t chosen = source_.GetCurSel();
    if (isReadOnly() || chosen < 0) {
        return;
    }
    // The index can be stored directly because the list follows the numbering of the sources and
    // is shortened only at its end.
    workingSet().set(ParameterID::REST_MATERIAL_SOURCE, chosen);
    // Besides enabling the right controls, this may store a candidate as the operation when the
    // source has just become an operation.
    updateControls();
}

void RestMaterialPageBase::onOperationChanged() {
    const int32_t chosen = operation_.GetCurSel();
    // The size test also turns away the notice shown when there are no candidates.
    if (isReadOnly() || chosen < 0 || static_cast<size_t>(chosen) >= candidates_.size()) {
        return;
    }
    workingSet().set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int>(candidates_[chosen]));
    updateControls();
}

// A model beside the part is kept relative to the part's folder, so that the
// two move together; a part not saved yet has no folder to keep it against.
void RestMaterialPageBase::onModelKillFocus() {
    if (isReadOnly()) {
        return;
    }
    std::u16string text = model_.getText();
    const std::u16string part = MastercamDocument().getFileName();
    // Only an absolute path is rewritten; a relative or empty text is stored as typed.
    if (!part.empty() && isAbsolutePath(text)) {
        text = makeRelativePath(text, getFolder(part), false);
    }
    // The field itself is not rewritten here. It shows the stored form once updateControls next
    // runs.
    workingSet().set(ParameterID::REST_MATERIAL_MODEL_URL, text);
}

bool RestMaterialPageBase::OnCommand(ui::WParam wParam, ui::LParam lParam) {
    // A command message carries the control id in the low word of wParam and the notification code
    // in the high word.
    const auto id = static_cast<int32_t>(ui::loWord(wParam));
    const uint16_t code = ui::hiWord(wParam);
    try {
        if (id == SOURCE && code == ui::CBN_SELCHANGE) {
            onSourceChanged();
            return true;
        }
        if (id == OPERATION && code == ui::CBN_SELCHANGE) {
            onOperationChanged();
            return true;
        }
        if (id == MODEL && code == ui::EN_KILLFOCUS) {
            onModelKillFocus();
            return true;
        }
    } catch (...) {
        // Exceptions from the handlers, including the NullPointerException that updateControls
        // passes on, stop here and do not travel into the window procedure. The command counts as
        // handled even so.
        reportCurrentException(rmp::HERE);
        return true;
    }
    // Whatever is not one of the three notifications above goes on to the table-driven controls of
    // the base class.
    return StrategyPage::OnCommand(wParam, lParam);
}

const PageSpec& restMaterialPageSpec() { return rmp::REST_PAGE; }
const PageSpec& finishingRestMaterialPageSpec() { return rmp::FINISHING_PAGE; }

namespace restmaterialpage {
namespace {

// The sheet makes both rest-material pages through these.
const bool registered = [] {
    // Runs during static initialisation. Both specs are defined earlier in this same source file,
    // so they are initialised before they are handed over; moving this block above them would
    // break that.
    registerStrategyPage<RestMaterialPropertyPage>(REST_PAGE);
    registerStrategyPage<FinishingRestMaterialPropertyPage>(FINISHING_PAGE);
    return true;
}();

}  // namespace
}  // namespace restmaterialpage
