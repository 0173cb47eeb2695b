/*
 * Lets the user choose where rest material comes from: nowhere, another operation, a model file or
 * a tool. RestMaterialPageBase holds the shared behaviour, and the two page classes pass it
 * different PageSpec tables. The stored parameters are the state: handlers write to them and
 * updateControls() then shows them again, while the rules in the tables ask the page back through
 * restPage(). The candidate list is filled once, before the base initialises the dialog, and its
 * indexes are those of the operation combo, so the two must keep the same order. The model field
 * differs, as its text is stored when it loses focus.
 */
#include "qor/ui/pages/rest/RestMaterialPropertyPage.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextConversion.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "base/locale/RecentList.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "mfcutil/widgets/ContextMenu.h"
#include "mfcutil/widgets/FileDialogs.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ErrorReports.h"
#include "qor/OperationDisplayText.h"
#include "qor/Product.h"
#include "qor/mastercam/MastercamDocument.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/ui/pages/engine/StrategyPages.h"
#include "qor/ui/pages/tables/CommonPageTables.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

// The page's tables keep names of their own: sources compile in batches.
namespace restmaterialpage {
namespace {

using P = ParameterID;

// Sources as stored.
constexpr int32_t NONE = 0;
constexpr int32_t OPERATION = 1;
constexpr int32_t MODEL = 2;
constexpr int32_t TOOL = 3;

// Rules receive just the engine, so the page is found through its sheet. Both page classes are
// tried because REST_RULES serves both pages.
const RestMaterialPageBase* restPage(const PageEngine& engine) {
    for (const PageClass pageClass : {PageClass::REST_MATERIAL, PageClass::FINISHING_REST_MATERIAL}) {
        if (auto* page = dynamic_cast<const RestMaterialPageBase*>(engine.sheet().getPage(pageClass))) {
            return page;
        }
    }
    // Neither page is in the sheet, or what is there is of another type; the rules then count as
    // not met.
    return nullptr;
}

int32_t source(const PageEngine& engine) { return engine.integer(P::REST_MATERIAL_SOURCE); }

// An earlier operation is the source and there is one to choose.
bool fromOperation(const PageEngine& engine) {
    const RestMaterialPageBase* page = restPage(engine);
    return source(engine) == OPERATION && page != nullptr && page->candidateCount() > 0;
}
// The result of restPage() needs no null test here: fromOperation() has already required a page,
// and && stops before the call otherwise.
bool fromOperations(const PageEngine& engine) {
    return fromOperation(engine) && !restPage(engine)->operationIsStock();
}
// Narrows the test once more. With a source operation that is no stock model but stands after this
// one, 1021 is enabled while 1348 and 1349 are not.
bool fromEarlierOperations(const PageEngine& engine) {
    return fromOperations(engine) && restPage(engine)->operationComesBefore();
}

// Controls open up with the stored source. For a model source with adjustment mode 0, the radios
// 1240 to 1242 are enabled, but the amount in 1244 stays disabled until mode 1 or 2 is chosen.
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

// Shared by both field tables, so a change here reaches both pages. The diameter has to be greater
// than zero, unlike the adjustment, which may be zero.
constexpr FieldSpec diameterField{.control = 1199,
                                  .spin = 1201,
                                  .parameter = P::REST_MATERIAL_TOOL_CUTTER_DIAMETER,
                                  .constraint = VALUE_POSITIVE,
                                  .range = LENGTHS,
                                  .pickTarget = 285,
                                  .reset = {0.6, 15}};
// The amount carries no sign. Whether it takes stock away or adds it is decided by the mode
// radios, hence the constraint against negative values.
constexpr FieldSpec adjustmentField{.control = 1244,
                                    .spin = 1245,
                                    .parameter = P::REST_MATERIAL_ADJUSTMENT,
                                    .constraint = VALUE_NOT_NEGATIVE,
                                    .range = LENGTHS};

const FieldSpec REST_FIELDS[] = {
    diameterField,
    lengthField(1204, 1205, P::REST_MATERIAL_TOOL_CORNER_RADIUS),
    adjustmentField,
};
// Differs from REST_FIELDS in the corner radius alone, which here also has a pick target and a
// pair of reset values.
const FieldSpec FINISHING_FIELDS[] = {
    diameterField,
    lengthField(1204, 1205, P::REST_MATERIAL_TOOL_CORNER_RADIUS, 286, {0.3, 7.5}),
    adjustmentField,
};

const CheckSpec REST_CHECKS[] = {
    {.control = 1021, .parameter = P::REST_MATERIAL_OPERATION_UNION},
    {.control = 1348, .parameter = P::REST_MATERIAL_OPERATION_PREVIOUS},
    {.control = 1349, .parameter = P::REST_MATERIAL_OPERATION_GROUP},
};

// Controls and values pair up by position: 1240 stores 0, 1241 stores 1 and 1242 stores 2. The
// rule for 1244 and showEffectiveAdjustment() both rely on 0 being "Use as computed".
const RadioGroupSpec REST_RADIOS[] = {
    {.controls = {1240, 1241, 1242}, .values = {0, 1, 2}, .parameter = P::REST_MATERIAL_ADJUSTMENT_MODE},
};

// The four arguments are the labels whose access key differs between the pages; their words are
// the same. The rest of the list is common, so a label added here appears on both pages.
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

// Just the tips for the source and the operation differ between the pages. A list such as {1199,
// 1201} gives a field and its spin button the same tip.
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
// Shares its template, checks, radios, rules and hook with REST_PAGE. The page class, fields,
// texts and tool tips are its own.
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

// Indexed by the stored source, as is SOURCE_BITMAPS: item 2, the STL file, is MODEL. The combo
// index is stored as the source unchanged, so the order here must follow the constants. The tool
// stays last because fillSourceCombo() drops it by shortening the count.
const Message SOURCE_ITEMS[] = {"Disabled", "Rest material operation", "Rest material STL file",
                                "Rest material tool"};
constexpr int32_t SOURCE_BITMAPS[] = {160, 162, 163, 164};
const Message NO_OPERATIONS = "No qualifying operations available";
const Message TREE_STRATEGY = "Strategy";
const Message TREE_COMMENT = "Comment";
const Message TREE_STOCK = "Stock to leave";
const Message MENU_SELECT = "&Select";
const Message MENU_FILL_IN = "&Fill-in tool parameters";
const Message MENU_EXPAND = "&Expand all";
const Message MENU_COLLAPSE = "&Collapse all";
const Message MENU_VIEW = "&View...";
const Message MENU_SELECT_FILE = "&Select...";
const Message MENU_RECENT = "&%1 %2";
const Message MENU_EMPTY = "Empty";
const Message MODEL_TITLE = "Select rest material stock model";
const Message FILTER_ALL = "All (*.*)";
const Message FILTER_STL = "Stereolithography (*.stl)";

// Commands of the tree menu.
constexpr uint32_t TREE_SELECT = 1;
constexpr uint32_t TREE_FILL_IN = 2;
constexpr uint32_t TREE_EXPAND = 3;
constexpr uint32_t TREE_COLLAPSE = 4;
constexpr uint32_t TREE_VIEW = 5;
// The model menu's "Select..."; its recent entries count from 1.
constexpr uint32_t MODEL_SELECT = 16993;

constexpr char16_t UI_KEY[] = u"\\ui";
constexpr char16_t DIALOG_KEY[] = u"\\ui\\parameters dialog";
// The folder is kept under UI_KEY, the list of recent models under DIALOG_KEY.
constexpr char16_t STOCK_FOLDER[] = u"stock folder";
constexpr char16_t RECENT_MODELS[] = u"recent rest material models";
// Numbers 1 to 9 are single digits, so "&%1 %2" gives each menu entry an access key of its own; a
// tenth would claim the 1 again.
constexpr uint32_t RECENT_MODEL_COUNT = 9;
constexpr double MILLIMETRES_PER_INCH = 25.4;

// The subkey is appended to the product's key as it stands, which is why UI_KEY and DIALOG_KEY
// begin with a backslash.
RegistryKey openKey(const char16_t* subkey) {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + subkey,
                             RegistryKey::kReadWrite, RegistryKey::kDefaultView);
}

// Each half of the position is read as a signed 16-bit number, because a screen left of or above
// the primary one has negative coordinates. A low word of 65526 thus becomes -10 instead of a
// point far to the right.
ui::Point lastMessagePoint() {
    const uint32_t position = ui::getMessagePos();
    return {static_cast<int16_t>(ui::loWord(position)), static_cast<int16_t>(ui::hiWord(position))};
}

// From the tool's unit to the document's (0 inches, 1 millimetres).
double unitFactor(int32_t from, int32_t to) {
    if (from == to) {
        return 1;
    }
    // The result is a factor to multiply by: 0.5 inches times 25.4 gives 12.7 millimetres, and
    // 12.7 millimetres times 1/25.4 gives 0.5 inches.
    return to == UNIT_MILLIMETERS ? MILLIMETRES_PER_INCH : 1 / MILLIMETRES_PER_INCH;
}

// Strategies whose rest material may come from a roughing tool.
bool allowsRestMaterialTool(Strategy::Type strategy) {
    // Works on the numeric strategy values, so renumbering Strategy::Type would change which
    // strategies are offered the tool.
    return (strategy >= 0 && strategy <= 8) || strategy == 16 || strategy == 18 || strategy == 22;
}

const CatchLocation HERE{u"qor/ui/pages/RestMaterialPropertyPage", 0};

}  // namespace
}  // namespace restmaterialpage

namespace rmp = restmaterialpage;

// The right clicks arrive as notifications and are mapped here; changes of the combos, the browse
// button and the model field come in through OnCommand().
BEGIN_MESSAGE_MAP(RestMaterialPageBase, StrategyPage)
ON_NOTIFY(ui::NM_RCLICK, RestMaterialPageBase::TREE, &RestMaterialPageBase::onTreeRightClick)
ON_NOTIFY(ui::NM_RCLICK, RestMaterialPageBase::MODEL, &RestMaterialPageBase::onModelRightClick)
END_MESSAGE_MAP()

RestMaterialPageBase::RestMaterialPageBase(const PageSpec& spec) : StrategyPage(spec) {}

RestMaterialPropertyPage::RestMaterialPropertyPage() : RestMaterialPageBase(rmp::REST_PAGE) {}

FinishingRestMaterialPropertyPage::FinishingRestMaterialPropertyPage()
    : RestMaterialPageBase(rmp::FINISHING_PAGE) {}

// Turns a page without parameters into an exception, so callers can use the reference unchecked.
// Some call it for that effect alone, before they open a dialog or a menu.
Parameters& RestMaterialPageBase::workingSet() const {
    Parameters* set = getParameters();
    if (set == nullptr) {
        throw NullPointerException();
    }
    return *set;
}

// Binds the members to the dialog's controls. Until this has run, the combos, the tree and the
// model field have no window to work on.
void RestMaterialPageBase::DoDataExchange(ui::CDataExchange* exchange) {
    StrategyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, SOURCE, source_);
    ui::DDX_Control(exchange, OPERATION, operation_);
    ui::DDX_Control(exchange, MODEL, model_);
    ui::DDX_Control(exchange, BROWSE_MODEL, browse_);
    ui::DDX_Control(exchange, SOURCE_PICTURE, picture_);
    ui::DDX_Control(exchange, TREE, tree_);
}

// Collects the other operations in the sheet's order, leaving out the page's own, which cannot be
// its own source. Later calls return at once, so the indexes stay valid for as long as the page
// lives.
void RestMaterialPageBase::fillCandidateOperations() {
    if (candidatesFilled_) {
        return;
    }
    if (!hasSheet()) {
        throw NullPointerException();
    }
    Parameters& set = workingSet();
    const uint32_t own = getSheet().getOperationId();
    candidates_.clear();
    for (const uint32_t id : getSheet().getOwnerOperations()) {
        if (id != own) {
            candidates_.push_back(id);
        }
    }
    // Set before the read-only exit, so a locked page fills its list once too. That exit leaves
    // the stored parameters untouched even when the source operation is gone.
    candidatesFilled_ = true;
    if (isReadOnly()) {
        return;
    }
    // An operation that has left the part can no longer be the source.
    const auto stored = static_cast<uint32_t>(set.get<int>(ParameterID::REST_MATERIAL_OPERATION_ID));
    // With candidates 3 and 5 and a stored id of 7, the id becomes 0 and an operation source
    // becomes NONE. A model or tool source is kept, as it does not depend on the operation.
    // updateControls() later puts the first candidate in place of the 0.
    if (std::find(candidates_.begin(), candidates_.end(), stored) == candidates_.end()) {
        if (set.get<int>(ParameterID::REST_MATERIAL_SOURCE) == rmp::OPERATION) {
            set.set(ParameterID::REST_MATERIAL_SOURCE, rmp::NONE);
        }
        set.set(ParameterID::REST_MATERIAL_OPERATION_ID, 0);
    }
}

bool RestMaterialPageBase::isOperationSelectionEmpty() const {
    return workingSet().get<int>(ParameterID::REST_MATERIAL_OPERATION_ID) == 0;
}

// An id of 0 means that no operation is chosen, and the test keeps an Operation from being built
// for it.
bool RestMaterialPageBase::operationIsStock() const {
    const int32_t op = workingSet().get<int>(ParameterID::REST_MATERIAL_OPERATION_ID);
    return op != 0 && mastercam::Operation(static_cast<uint32_t>(op)).isStockModel();
}

// Compares places in the sheet's list of operations, counted from 1 so that 0 can mean "not in the
// list". For the list 4, 7, 9 and own operation 9, a stored 4 gives 1 < 3 and comes before; a
// stored 12 gives 0 and does not. The chosen operation itself never counts as before itself.
bool RestMaterialPageBase::operationComesBefore() const {
    const auto op = static_cast<uint32_t>(workingSet().get<int>(ParameterID::REST_MATERIAL_OPERATION_ID));
    const std::vector<uint32_t> part = getSheet().getOwnerOperations();
    const auto position = [&part](uint32_t id) {
        const auto found = std::find(part.begin(), part.end(), id);
        return found != part.end() ? found - part.begin() + 1 : 0;
    };
    const auto own = position(getSheet().getOperationId());
    const auto other = position(op);
    return other != 0 && other < own;
}

bool RestMaterialPageBase::OnInitDialog() {
    // Comes before the base's initialisation, so that the page is first shown with the candidates
    // known and a vanished source already reset.
    fillCandidateOperations();
    const bool result = StrategyPage::OnInitDialog();
    // Needs the windows of both the field and the button, so it has to follow the base's
    // initialisation, which binds them.
    mfcutil::widgets::attachEmbeddedButton(model_.m_hWnd, browse_.m_hWnd);
    return result;
}

void RestMaterialPageBase::fillSourceCombo() {
    // Three items leave out the tool. A stored tool source then has no item, and updateControls()
    // shows an empty selection for it.
    const size_t count = rmp::allowsRestMaterialTool(getSheet().getStrategy()) ? 4 : 3;
    source_.SetCurSel(-1);
    source_.ResetContent();
    for (size_t i = 0; i < count; ++i) {
        source_.AddString(getMessageText(rmp::SOURCE_ITEMS[i]));
    }
}

// Rebuilds the texts, for instance after a change of language, and puts the same index back. The
// items follow candidates_ one for one, because the index chosen in the combo is used to look up
// the id there.
void RestMaterialPageBase::fillOperationCombo() {
    const int32_t chosen = operation_.GetCurSel();
    operation_.SetCurSel(-1);
    operation_.ResetContent();
    if (candidates_.empty()) {
        // A placeholder, not an operation. updateControls() disables the combo in this case, and
        // onOperationChanged() would turn index 0 down because the candidate list is empty.
        operation_.AddString(getMessageText(rmp::NO_OPERATIONS));
    }
    for (const uint32_t id : candidates_) {
        operation_.AddString(getOperationDisplayNameById(id, getSheet().getUnit()));
    }
    operation_.SetCurSel(chosen);
}

// The part's other operations with their strategy, comment and stock to
// leave; every item carries its operation's id.
void RestMaterialPageBase::fillTree() {
    // localize() may run more than once, and without this each run would append the operations
    // again.
    tree_.DeleteAllItems();
    const uint32_t own = getSheet().getOperationId();
    for (const uint32_t id : getSheet().getOwnerOperations()) {
        // The page's own operation is given an empty result and so drops out by the same test as
        // one whose parameters cannot be found. The tree can therefore hold fewer operations than
        // the combo.
        const Validified<Parameters> found =
            id != own ? OperationCache::findParameters(id) : Validified<Parameters>();
        if (!found.isValid()) {
            continue;
        }
        const Parameters& other = found.getValue();
        const ui::TreeItemHandle root =
            tree_.InsertItem(getOperationDisplayNameById(id, getSheet().getUnit()));
        tree_.SetItemData(root, id);
        // Strategies without a stock to leave (facing, drilling, the 2D
        // ones) show none rather than end the list there.
        std::u16string stock;
        if (other.contains(ParameterID::STOCK_TO_LEAVE)) {
            stock = toText(other.get<double>(ParameterID::STOCK_TO_LEAVE));
            // Both vertical parameters are checked for presence before they are read, since a
            // strategy may lack them. If vertical stock is enabled, values of 0.5 and 0.2 are
            // shown joined by a slash; otherwise the first stands alone.
            if (other.contains(ParameterID::STOCK_TO_LEAVE_VERTICAL_ENABLED) &&
                other.contains(ParameterID::STOCK_TO_LEAVE_VERTICAL) &&
                other.get<bool>(ParameterID::STOCK_TO_LEAVE_VERTICAL_ENABLED)) {
                stock += u"/" + toText(other.get<double>(ParameterID::STOCK_TO_LEAVE_VERTICAL));
            }
        }
        const std::u16string lines[] = {
            getMessageText(rmp::TREE_STRATEGY) + u": " +
                getStrategyDisplayName(static_cast<Strategy::Type>(other.get<int>(ParameterID::STRATEGY))),
            getMessageText(rmp::TREE_COMMENT) + u": " + other.comment,
            getMessageText(rmp::TREE_STOCK) + u": " + stock,
        };
        for (const std::u16string& line : lines) {
            // With the id on the detail lines as well, a right click on a comment acts on the same
            // operation as one on its heading.
            tree_.SetItemData(tree_.InsertItem(line, root), id);
        }
    }
}

// The operations shown; what each line says of its operation.
std::vector<std::u16string> RestMaterialPageBase::treeLines() const {
    std::vector<std::u16string> lines;
    // Walks the two levels fillTree() builds, in display order; the detail lines are told apart by
    // two leading spaces.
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

// Refills everything that holds translated text. Without a window there are no controls to fill,
// so the call does nothing.
void RestMaterialPageBase::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    fillSourceCombo();
    fillOperationCombo();
    // A failure while reading the other operations is reported and costs the tree alone; the
    // combos are already filled and the base still translates its part.
    try {
        fillTree();
    } catch (...) {
        reportCurrentException(rmp::HERE);
    }
    StrategyPage::localize();
}

// Brings the controls in line with the stored parameters. It also writes in one case: an unlocked
// page stores the operation that the combo shows, so that display and parameter agree.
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
            // An id that is not among the candidates shows the first one. For candidates 3 and 5,
            // a stored 5 gives index 1, while 0 gives index 0.
            index = found != candidates_.end() ? static_cast<int32_t>(found - candidates_.begin()) : 0;
            // Outside these cases the stored id is left alone, even if the combo shows another.
            // With candidates 3 and 5 and nothing stored, 3 is written.
            if (!locked && (op == 0 || set.get<int>(ParameterID::REST_MATERIAL_SOURCE) == rmp::OPERATION)) {
                set.set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int>(candidates_[index]));
            }
        }
        // Without candidates, index 0 is the placeholder item.
        operation_.SetCurSel(index);
        const int32_t s = set.get<int>(ParameterID::REST_MATERIAL_SOURCE);
        // A source the list lacks shows no item and is kept.
        source_.SetCurSel(s >= 0 && s < source_.GetCount() ? s : -1);
        source_.EnableWindow(!locked);
        // Choosing needs an unlocked page, the operation as source and at least one candidate; the
        // placeholder alone cannot be opened.
        operation_.EnableWindow(!locked && s == rmp::OPERATION && !candidates_.empty());
        // The field is filled from the stored value, so text that onModelKillFocus() has not
        // stored yet is replaced here.
        model_.setText(set.get<std::u16string>(ParameterID::REST_MATERIAL_MODEL_URL));
        model_.EnableWindow(!locked && s == rmp::MODEL);
        browse_.EnableWindow(!locked && s == rmp::MODEL);
        // The range test keeps an unknown stored source from reading outside the four bitmaps. The
        // tool's bitmap is still used when the combo does not offer the tool.
        bitmap_ = s >= 0 && s < 4 ? rmp::SOURCE_BITMAPS[s] : 0;
        picture_.setBitmap(bitmap_);
    } catch (const NullPointerException&) {
        // Lack of a parameter set is passed on to the caller. Other errors are reported below, and
        // the base still updates its controls.
        throw;
    } catch (...) {
        reportCurrentException(rmp::HERE);
    }
    // Comes last so that the base works with the operation id stored above; the rules read it
    // through operationIsStock() and operationComesBefore().
    StrategyPage::updateControls();
}

// The combo index is the source value itself. A negative index means nothing is selected and must
// not be stored as a source.
void RestMaterialPageBase::onSourceChanged() {
    const int32_t chosen = source_.GetCurSel();
    if (isReadOnly() || chosen < 0) {
        return;
    }
    workingSet().set(ParameterID::REST_MATERIAL_SOURCE, chosen);
    updateControls();
}

void RestMaterialPageBase::onOperationChanged() {
    const int32_t chosen = operation_.GetCurSel();
    // The upper bound matters when there are no candidates: the placeholder has index 0, which is
    // not below a size of 0.
    if (isReadOnly() || chosen < 0 || static_cast<size_t>(chosen) >= candidates_.size()) {
        return;
    }
    workingSet().set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int>(candidates_[chosen]));
    updateControls();
}

// A model beside the part is kept relative to the part's folder, so that the
// two move together; a part not saved yet has no folder to keep it against.
std::u16string RestMaterialPageBase::relativeToPart(const std::u16string& path) const {
    const std::u16string part = MastercamDocument().getFileName();
    // A path that is already relative passes through unchanged, so text set by chooseModelFile()
    // can go through here again when the field loses focus.
    if (!part.empty() && isAbsolutePath(path)) {
        return makeRelativePath(path, getFolder(part), false);
    }
    return path;
}

// Stores the model's path. Browsing and the recent list change the text alone and put the focus on
// the field, so their choice is stored when the user leaves it.
void RestMaterialPageBase::onModelKillFocus() {
    if (isReadOnly()) {
        return;
    }
    workingSet().set(ParameterID::REST_MATERIAL_MODEL_URL, relativeToPart(model_.getText()));
}

// Shows the menu for the item under the pointer; its content depends on the source. Commands that
// change parameters are disabled on a read-only page, while expanding, collapsing and viewing stay
// available.
void RestMaterialPageBase::onTreeRightClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    try {
        const Parameters& set = workingSet();
        // The notification brings no position, so it is taken from the last message. The screen
        // point is kept for the menu, and a copy is converted for the hit test.
        const ui::Point at = rmp::lastMessagePoint();
        ui::Point client = at;
        ui::screenToClient(tree_.m_hWnd, client);
        uint32_t flags = 0;
        const ui::TreeItemHandle item = tree_.HitTest(client, &flags);
        // A click on the indent or on blank space beside the text opens no menu.
        if (item == nullptr || (flags & ui::TVHT_ONITEM) == 0) {
            return;
        }
        // A right click does not move the selection by itself; this marks the item the menu will
        // act on.
        tree_.SelectItem(item);
        const auto id = static_cast<uint32_t>(tree_.GetItemData(item));
        const uint32_t locked = isReadOnly() ? mfcutil::widgets::ContextMenu::DISABLED : 0;
        const int32_t s = set.get<int>(ParameterID::REST_MATERIAL_SOURCE);
        mfcutil::widgets::ContextMenu menu;
        menu.CreatePopupMenu();
        if (s == rmp::OPERATION) {
            // The tree is refilled at each localize(), the candidates just once, so an item's
            // operation need not be a candidate. "Select" is then disabled.
            const bool candidate = std::find(candidates_.begin(), candidates_.end(), id) != candidates_.end();
            menu.appendItem(rmp::TREE_SELECT, getMessageText(rmp::MENU_SELECT), {},
                            candidate ? locked : mfcutil::widgets::ContextMenu::DISABLED);
            menu.AppendMenu(ui::MF_SEPARATOR, 0, nullptr);
        } else if (offersToolFillIn() && s == rmp::TOOL) {
            menu.appendItem(rmp::TREE_FILL_IN, getMessageText(rmp::MENU_FILL_IN), {}, locked);
            menu.AppendMenu(ui::MF_SEPARATOR, 0, nullptr);
        }
        menu.appendItem(rmp::TREE_EXPAND, getMessageText(rmp::MENU_EXPAND));
        menu.appendItem(rmp::TREE_COLLAPSE, getMessageText(rmp::MENU_COLLAPSE));
        menu.AppendMenu(ui::MF_SEPARATOR, 0, nullptr);
        menu.appendItem(rmp::TREE_VIEW, getMessageText(rmp::MENU_VIEW));
        // With TPM_RETURNCMD the choice comes back as a value and no command message is sent, so
        // the commands can be numbered from 1 without clashing with control ids.
        runTreeCommand(menu.trackAt(at, this, ui::TPM_RIGHTBUTTON | ui::TPM_RETURNCMD), id);
    } catch (...) {
        reportCurrentException(rmp::HERE);
    }
}

// Carries out a choice from the tree menu. There is no read-only test here, as the menu already
// disables the two commands that write.
void RestMaterialPageBase::runTreeCommand(uint32_t command, uint32_t id) {
    switch (command) {
        case rmp::TREE_SELECT:
            workingSet().set(ParameterID::REST_MATERIAL_OPERATION_ID, static_cast<int>(id));
            updateControls();
            break;
        case rmp::TREE_FILL_IN: {
            // The parameters are looked up again by id, and if they can no longer be found, the
            // tool fields keep their values.
            const Validified<Parameters> found = OperationCache::findParameters(id);
            if (!found.isValid()) {
                return;
            }
            const ToolSpecification& tool = found.getValue().tool;
            // The other operation's tool may be in another unit than the document. An inch tool of
            // diameter 0.5 is stored as 12.7 in a millimetre document, and its corner radius is
            // scaled by the same factor.
            const double f = rmp::unitFactor(static_cast<int32_t>(tool.unit), getSheet().getUnit());
            Parameters& set = workingSet();
            set.set(ParameterID::REST_MATERIAL_TOOL_CUTTER_DIAMETER, tool.diameter * f);
            set.set(ParameterID::REST_MATERIAL_TOOL_CORNER_RADIUS, tool.cornerRadius * f);
            updateControls();
            break;
        }
        case rmp::TREE_EXPAND:
            tree_.expandAll();
            break;
        case rmp::TREE_COLLAPSE:
            tree_.collapseAll();
            break;
        case rmp::TREE_VIEW:
            viewOperation(id);
            break;
        // Reached with 0 when the menu is closed without a choice.
        default:
            break;
    }
}

// The previous text goes to the head of the recent list, the chosen file's
// folder becomes where the dialog starts next time.
bool RestMaterialPageBase::chooseModelFile() {
    RegistryKey folderKey = rmp::openKey(rmp::UI_KEY);
    RegistryKey recentKey = rmp::openKey(rmp::DIALOG_KEY);
    RecentList recent(recentKey.getTextList(rmp::RECENT_MODELS), rmp::RECENT_MODEL_COUNT);
    mfcutil::widgets::OpenFileDialog dialog;
    // The parent is preferred as owner so that the whole sheet is blocked while the file dialog is
    // open, and not the page alone.
    dialog.owner = GetParent() != nullptr ? GetParent()->m_hWnd : m_hWnd;
    dialog.title = getMessageText(rmp::MODEL_TITLE);
    dialog.folder = folderKey.getText(std::u16string(rmp::STOCK_FOLDER)).valueOr(u"");
    dialog.addFilter(getMessageText(rmp::FILTER_ALL), u"*.*");
    dialog.addFilter(getMessageText(rmp::FILTER_STL), u"*.stl");
    // STL files are preselected although the filter for all files stands first in the list.
    dialog.selectedFilterDescription = getMessageText(rmp::FILTER_STL);
    dialog.defaultExtension = u"stl";
    // Cancelling leaves the field, the recent list and the remembered folder as they were.
    if (!dialog.run() || dialog.files.empty()) {
        return false;
    }
    // The full path is used if the dialog gives one; otherwise it is put together from the folder
    // and the first file.
    const std::u16string chosen =
        dialog.path.empty() ? combinePath(dialog.folder, dialog.files.front()) : dialog.path;
    folderKey.setText(std::u16string(rmp::STOCK_FOLDER), getFolder(chosen));
    // Has to come before the field is overwritten below, since the text added is the one being
    // replaced.
    recent.add(model_.getText());
    recentKey.setTextList(rmp::RECENT_MODELS, recent.getItems());
    model_.setText(relativeToPart(chosen));
    return true;
}

void RestMaterialPageBase::onBrowseModel() {
    // Called for its exception: without parameters no file dialog is opened.
    workingSet();
    chooseModelFile();
    // A clicked button keeps the look of the default button. This sets the plain style again, and
    // the 1 asks for a redraw.
    browse_.SendMessage(ui::BM_SETSTYLE, ui::BS_PUSHBUTTON, 1);
    // The new path is stored once the field loses the focus it is given here.
    model_.SetFocus();
}

// Offers the file dialog and the recent models. On a read-only page the entries are still listed,
// but none can be chosen.
void RestMaterialPageBase::onModelRightClick(ui::NotifyHeader*, ui::LResult* result) {
    *result = 0;
    try {
        workingSet();
        RegistryKey recentKey = rmp::openKey(rmp::DIALOG_KEY);
        RecentList recent(recentKey.getTextList(rmp::RECENT_MODELS), rmp::RECENT_MODEL_COUNT);
        const uint32_t locked = isReadOnly() ? mfcutil::widgets::ContextMenu::DISABLED : 0;
        const std::u16string shown = model_.getText();
        mfcutil::widgets::ContextMenu menu;
        menu.CreatePopupMenu();
        menu.appendItem(rmp::MODEL_SELECT, getMessageText(rmp::MENU_SELECT_FILE), {}, locked);
        menu.AppendMenu(ui::MF_SEPARATOR, 0, nullptr);
        const std::vector<std::u16string>& entries = recent.getItems();
        if (entries.empty()) {
            menu.appendItem(0, getMessageText(rmp::MENU_EMPTY), {}, mfcutil::widgets::ContextMenu::DISABLED);
        }
        size_t number = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            // The model already in the field is left out. Command ids follow the place in the
            // list, while the visible numbers run without gaps: with the second of three entries
            // shown, the others get ids 1 and 3 and are numbered 1 and 2.
            if (entries[i] != shown) {
                menu.appendItem(static_cast<uint32_t>(i + 1),
                                formatMessage(rmp::MENU_RECENT,
                                              toText(static_cast<unsigned long long>(++number)), entries[i]),
                                {}, locked);
            }
        }
        // Gives the field the focus before the menu opens, so that a path chosen from it is stored
        // when the user moves on.
        model_.SetFocus();
        const uint32_t command =
            menu.trackAt(rmp::lastMessagePoint(), this, ui::TPM_RIGHTBUTTON | ui::TPM_RETURNCMD);
        if (command == rmp::MODEL_SELECT) {
            chooseModelFile();
        } else if (command >= 1 && command <= entries.size()) {
            // Copied before the replaced text is added, because adding changes the list and the
            // index might then mean another entry.
            const std::u16string entry = recent.get(command - 1);
            recent.add(shown);
            recentKey.setTextList(rmp::RECENT_MODELS, recent.getItems());
            model_.setText(relativeToPart(entry));
        }
    } catch (...) {
        reportCurrentException(rmp::HERE);
    }
}

// Handles the controls this page manages itself and passes the other commands to the base, which
// serves the controls described in the tables.
bool RestMaterialPageBase::OnCommand(ui::WParam wParam, ui::LParam lParam) {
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
        if (id == BROWSE_MODEL && code == ui::BN_CLICKED) {
            onBrowseModel();
            return true;
        }
        if (id == MODEL && code == ui::EN_KILLFOCUS) {
            onModelKillFocus();
            return true;
        }
    } catch (...) {
        // Exceptions end here, including the one updateControls() passes on. The command counts as
        // handled, so the base does not process it a second time.
        reportCurrentException(rmp::HERE);
        return true;
    }
    return StrategyPage::OnCommand(wParam, lParam);
}

const PageSpec& restMaterialPageSpec() { return rmp::REST_PAGE; }
const PageSpec& finishingRestMaterialPageSpec() { return rmp::FINISHING_PAGE; }

namespace restmaterialpage {
namespace {

// The sheet makes both rest-material pages through these.
const bool registered = [] {
    // Runs during static initialisation and relies on both specs being defined further up in this
    // source. The returned value serves just to give the variable an initialiser.
    registerStrategyPage<RestMaterialPropertyPage>(REST_PAGE);
    registerStrategyPage<FinishingRestMaterialPropertyPage>(FINISHING_PAGE);
    return true;
}();

}  // namespace
}  // namespace restmaterialpage
