/*
 * Shows the toolpath output parameters in a dialog page and writes the user's changes back to the
 * sheet's parameters. OnInitDialog gives the number fields their settings, localize fills the
 * texts and the policy list, and updateControls copies the stored parameters into the controls.
 * From then on the handlers carry data the other way: a click, a new selection or a lost focus
 * stores a value through editableParameters, which answers null on a read-only sheet. Where a
 * setting governs another control, the handler and updateControls share one apply or show method,
 * so both paths leave the controls in the same state.
 */
#include "qor/ui/pages/common/ToolpathPropertyPage.h"

#include <array>
#include <utility>

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"

namespace ui = platform::ui;

namespace {

// An ampersand marks the next letter as the control's keyboard accelerator, so a translation may
// move it. With the option showDuplicateKeyAccelerators set, localize has letters used twice
// reported.
const Message TOOLPATH_TEXT_ARC_FILTERING = "Arc filtering";
const Message TOOLPATH_TEXT_XY_ARCS = "Allow &XY-plane arcs";
const Message TOOLPATH_TEXT_XZ_ARCS = "Allow X&Z-plane arcs";
const Message TOOLPATH_TEXT_YZ_ARCS = "Allow &YZ-plane arcs";
const Message TOOLPATH_TEXT_HELICAL_ARCS = "Allow &helical arcs";
const Message TOOLPATH_TEXT_MINIMUM_RADIUS = "Mi&nimum radius";
const Message TOOLPATH_TEXT_MAXIMUM_RADIUS = "&Maximum radius";
const Message TOOLPATH_TEXT_MINIMUM_CHORD_LENGTH = "Minimum &chord length";
const Message TOOLPATH_TEXT_LINEARIZATION_TOLERANCE = "&Linearization tolerance";
const Message TOOLPATH_TEXT_ARC_FITTING = "Arc fitting";
const Message TOOLPATH_TEXT_AUTOMATIC = "Automatic";
const Message TOOLPATH_TEXT_MANUAL = "Manual";
const Message TOOLPATH_TEXT_DISABLED = "Disabled";
const Message TOOLPATH_TEXT_MAXIMUM_ERROR = "Maximum error";
const Message TOOLPATH_TEXT_RAPID_FILTERING = "Rapid filtering";
const Message TOOLPATH_TEXT_FILTERING_POLICY = "&Filtering policy";
const Message TOOLPATH_TEXT_HIGH_FEED_RATE = "&High feedrate";
const Message TOOLPATH_TEXT_MISCELLANEOUS = "Miscellaneous settings";
const Message TOOLPATH_TEXT_SETTINGS = "&Settings...";
const Message TOOLPATH_TEXT_COMPENSATION = "Depth compensation";
const Message TOOLPATH_TEXT_TOOL_CENTER = "Tool &center";
const Message TOOLPATH_TEXT_TOOL_TIP = "Tool &tip";

// The policies by their stored value.
const Message TOOLPATH_POLICY_PRESERVE = "Preserve rapid movement";
const Message TOOLPATH_POLICY_PRESERVE_Z_AND_XY = "Preserve Z-axis and X-Y-plane rapid movement";
const Message TOOLPATH_POLICY_PRESERVE_Z = "Preserve vertical rapid movement";
const Message TOOLPATH_POLICY_PRESERVE_XY = "Preserve horizontal rapid movement";
const Message TOOLPATH_POLICY_PRESERVE_ONE_AXIS = "Preserve one axis rapid movement";
const Message TOOLPATH_POLICY_MAP_ALL = "Map to high feed cutting";
// The position in this table is the stored number: localize adds the entries in this order and
// onSelChangeFilteringPolicy stores the list index. Choosing "Preserve vertical rapid movement"
// stores 2. Reordering or inserting entries would change the meaning of parameters already saved,
// and applyPolicyRule relies on entry 0 being the one that preserves rapid moves.
const Message* const TOOLPATH_POLICIES[] = {
    &TOOLPATH_POLICY_PRESERVE,    &TOOLPATH_POLICY_PRESERVE_Z_AND_XY, &TOOLPATH_POLICY_PRESERVE_Z,
    &TOOLPATH_POLICY_PRESERVE_XY, &TOOLPATH_POLICY_PRESERVE_ONE_AXIS, &TOOLPATH_POLICY_MAP_ALL,
};

// Tips are kept apart from getToolTipText so that a number field and its spin can point to the
// same message.
const Message TOOLPATH_TIP_POLICY =
    "This option selects the rapid filtering policy. You have to use rapid filtering if the CNC machine does "
    "not synchronize the 3-axes during rapid moves.";
const Message TOOLPATH_TIP_XY_ARCS =
    "This flag specifies whether or not arcs in the XY-plane should be preserved or linearized.";
const Message TOOLPATH_TIP_XZ_ARCS =
    "This flag specifies whether or not arcs in the XZ-plane should be preserved or linearized.";
const Message TOOLPATH_TIP_YZ_ARCS =
    "This flag specifies whether or not arcs in the YZ-plane should be preserved or linearized.";
const Message TOOLPATH_TIP_HELICAL_ARCS =
    "This flag specifies whether or not helical arcs should be preserved or linearized.";
const Message TOOLPATH_TIP_HIGH_FEED_RATE =
    "High feedrate used for mapping rapid moves to cutting moves. This should be higher than the normal "
    "cutting feedrate because the cutter is really not used for cutting.";
const Message TOOLPATH_TIP_TOOL_TIP = "Compensate toolpath to tip of tool.";
const Message TOOLPATH_TIP_TOOL_CENTER = "Compensate toolpath to center of tool.";
const Message TOOLPATH_TIP_MINIMUM_RADIUS = "The minimum radius allowed for arcs.";
const Message TOOLPATH_TIP_MAXIMUM_RADIUS = "The maximum radius allowed for arcs.";
const Message TOOLPATH_TIP_MINIMUM_CHORD_LENGTH =
    "The minimum chord length allowed for arcs. It is very important that this value is higher than the "
    "resolution of the CNC machine. This should normally be handled by the post processor but this may not "
    "be the case.";
const Message TOOLPATH_TIP_LINEARIZATION_TOLERANCE =
    "The linearization tolerance used to convert arcs into linear moves. This value should be small enough "
    "to "
    "give a smooth move. The machining tolerance is independent from this value.";
const Message TOOLPATH_TIP_SETTINGS = "Click to enter customized parameters for the post processor.";
const Message TOOLPATH_TIP_MAXIMUM_ERROR =
    "The arc fitting tolerance. Choose the value with care such that no upstands are produced. A value "
    "around 25% more than the machining tolerance normally gives the desired result.";
const Message TOOLPATH_TIP_AUTOMATIC = "Part of machining tolerance is used for filtering.";
const Message TOOLPATH_TIP_MANUAL = "Filtering is applied with provided tolerance.";
const Message TOOLPATH_TIP_DISABLED = "Filtering is disabled.";

// Arc fitting modes.
constexpr int32_t TOOLPATH_FITTING_DISABLED = 0;
// These numbers are what the arc fitting parameter holds, so they have to keep their values. Each
// belongs to one radio button; another number, such as 3, checks none of the three.
constexpr int32_t TOOLPATH_FITTING_AUTOMATIC = 1;
constexpr int32_t TOOLPATH_FITTING_MANUAL = 2;

// Upper end for the six spins alike, whatever the unit or quantity; updateControls pairs it with a
// lower end of 0.
constexpr double TOOLPATH_SPIN_MAXIMUM = 1000000;
// Constraints are handed to the edit fields as text, with the entered number called value. This
// one admits 0, which the radius and chord limits use; the tolerances and the feed rate take the
// strict form below.
constexpr char16_t TOOLPATH_NOT_NEGATIVE[] = u"value >= 0";
constexpr char16_t TOOLPATH_POSITIVE[] = u"value > 0";
// GetCheck answers a plain integer, so the constant is cast once here and the handlers compare
// like with like.
constexpr int32_t TOOLPATH_CHECKED = static_cast<int32_t>(platform::ui::BST_CHECKED);

// The six number fields in the order the page commits the focused one before
// its defaults menu: parameter, pick target, "&Reset to default" in inches and
// millimetres, constraint.
struct ToolpathField {
    // Read by updateControls and written by storeField, so a field shows and stores the same
    // parameter.
    ParameterID parameter;
    int32_t target;
    // Index 0 is inches, index 1 millimetres. The pairs are round numbers for each unit and not
    // exact conversions: 0.002 inch would be 0.0508 mm, yet the millimetre default is 0.05.
    // Converting one into the other would therefore give different defaults.
    double reset[2];
    // Points to one of the constant texts above, which last as long as the program; the table owns
    // nothing.
    const char16_t* constraint;
};
// Row i describes pair i of numberFields, and the focus handlers pass these row numbers to
// storeField. A row that is moved or added has to be matched in both places, or a field would show
// and overwrite another field's parameter.
constexpr ToolpathField TOOLPATH_FIELDS[] = {
    {ParameterID::TOOLPATH_ARC_FILTERING_MINIMUM_RADIUS, 293, {0.002, 0.05}, TOOLPATH_NOT_NEGATIVE},
    {ParameterID::TOOLPATH_ARC_FILTERING_MAXIMUM_RADIUS, 294, {4000, 100000}, TOOLPATH_NOT_NEGATIVE},
    {ParameterID::TOOLPATH_ARC_FILTERING_MINIMUM_CHORD_LENGTH, 295, {0.002, 0.05}, TOOLPATH_NOT_NEGATIVE},
    {ParameterID::TOOLPATH_ARC_FILTERING_TOLERANCE, 296, {0.0004, 0.01}, TOOLPATH_POSITIVE},
    {ParameterID::TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE, 297, {0, 0}, TOOLPATH_POSITIVE},
    {ParameterID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE, 298, {0.0004, 0.01}, TOOLPATH_POSITIVE},
};

}  // namespace

// Lets the framework create the page from its runtime class, which is why the constructor has to
// work without arguments.
IMPLEMENT_DYNCREATE(ToolpathPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(ToolpathPropertyPage, ParametersPropertyPage)
ON_BN_CLICKED(ToolpathPropertyPage::CREATE_XY_ARCS, &ToolpathPropertyPage::onClickedCreateXYArcs)
ON_BN_CLICKED(ToolpathPropertyPage::CREATE_XZ_ARCS, &ToolpathPropertyPage::onClickedCreateXZArcs)
ON_BN_CLICKED(ToolpathPropertyPage::CREATE_YZ_ARCS, &ToolpathPropertyPage::onClickedCreateYZArcs)
ON_BN_CLICKED(ToolpathPropertyPage::CREATE_HELICAL_ARCS, &ToolpathPropertyPage::onClickedCreateHelicalArcs)
ON_BN_CLICKED(ToolpathPropertyPage::MANUAL_ARC_TOLERANCE, &ToolpathPropertyPage::onClickedManualArcTolerance)
ON_EN_KILLFOCUS(ToolpathPropertyPage::MINIMUM_RADIUS, &ToolpathPropertyPage::onKillFocusMinimumRadius)
ON_EN_KILLFOCUS(ToolpathPropertyPage::MAXIMUM_RADIUS, &ToolpathPropertyPage::onKillFocusMaximumRadius)
ON_EN_KILLFOCUS(ToolpathPropertyPage::MINIMUM_CHORD_LENGTH,
                &ToolpathPropertyPage::onKillFocusMinimumChordLength)
ON_EN_KILLFOCUS(ToolpathPropertyPage::LINEARIZATION_TOLERANCE,
                &ToolpathPropertyPage::onKillFocusLinearizationTolerance)
ON_EN_KILLFOCUS(ToolpathPropertyPage::HIGH_FEED_RATE, &ToolpathPropertyPage::onKillFocusHighFeedRate)
ON_EN_KILLFOCUS(ToolpathPropertyPage::MAXIMUM_ERROR, &ToolpathPropertyPage::onKillFocusMaximumError)
ON_CBN_SELCHANGE(ToolpathPropertyPage::FILTERING_POLICY, &ToolpathPropertyPage::onSelChangeFilteringPolicy)
ON_BN_CLICKED(ToolpathPropertyPage::SETTINGS, &ToolpathPropertyPage::onClickedSettings)
ON_BN_CLICKED(ToolpathPropertyPage::ARC_FITTING_AUTOMATIC,
              &ToolpathPropertyPage::onClickedArcFittingAutomatic)
ON_BN_CLICKED(ToolpathPropertyPage::ARC_FITTING_MANUAL, &ToolpathPropertyPage::onClickedArcFittingManual)
ON_BN_CLICKED(ToolpathPropertyPage::ARC_FITTING_DISABLED, &ToolpathPropertyPage::onClickedArcFittingDisabled)
ON_BN_CLICKED(ToolpathPropertyPage::TOOL_CENTER, &ToolpathPropertyPage::onClickedToolCenter)
ON_BN_CLICKED(ToolpathPropertyPage::TOOL_TIP, &ToolpathPropertyPage::onClickedToolTip)
END_MESSAGE_MAP()

ToolpathPropertyPage::ToolpathPropertyPage() : ParametersPropertyPage(std::u16string_view(TEMPLATE_NAME)) {}

// Ties the control windows to the members; no parameter value passes through here, that is the
// work of updateControls and the handlers. A member left out would have no window, and the calls
// made on it later would not reach the control.
void ToolpathPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, CREATE_YZ_ARCS, createYZArcs_);
    ui::DDX_Control(exchange, CREATE_XZ_ARCS, createXZArcs_);
    ui::DDX_Control(exchange, CREATE_XY_ARCS, createXYArcs_);
    ui::DDX_Control(exchange, CREATE_HELICAL_ARCS, createHelicalArcs_);
    ui::DDX_Control(exchange, MANUAL_ARC_TOLERANCE, manualArcTolerance_);
    ui::DDX_Control(exchange, FILTERING_POLICY, filteringPolicy_);
    ui::DDX_Control(exchange, HIGH_FEED_RATE, highFeedRate_);
    ui::DDX_Control(exchange, HIGH_FEED_RATE_SPIN, highFeedRateSpin_);
    ui::DDX_Control(exchange, LINEARIZATION_TOLERANCE, linearizationTolerance_);
    ui::DDX_Control(exchange, LINEARIZATION_TOLERANCE_SPIN, linearizationToleranceSpin_);
    ui::DDX_Control(exchange, MINIMUM_RADIUS, minimumRadius_);
    ui::DDX_Control(exchange, MINIMUM_RADIUS_SPIN, minimumRadiusSpin_);
    ui::DDX_Control(exchange, MAXIMUM_RADIUS, maximumRadius_);
    ui::DDX_Control(exchange, MAXIMUM_RADIUS_SPIN, maximumRadiusSpin_);
    ui::DDX_Control(exchange, MINIMUM_CHORD_LENGTH, minimumChordLength_);
    ui::DDX_Control(exchange, MINIMUM_CHORD_LENGTH_SPIN, minimumChordLengthSpin_);
    ui::DDX_Control(exchange, SETTINGS, settings_);
    ui::DDX_Control(exchange, MAXIMUM_ERROR_SPIN, maximumErrorSpin_);
    ui::DDX_Control(exchange, MAXIMUM_ERROR, maximumError_);
    ui::DDX_Control(exchange, ARC_FITTING_AUTOMATIC, arcFittingAutomatic_);
    ui::DDX_Control(exchange, ARC_FITTING_MANUAL, arcFittingManual_);
    ui::DDX_Control(exchange, ARC_FITTING_DISABLED, arcFittingDisabled_);
    ui::DDX_Control(exchange, TOOL_CENTER, toolCenter_);
    ui::DDX_Control(exchange, TOOL_TIP, toolTip_);
    ui::DDX_Control(exchange, COMPENSATION_PICTURE, compensationPicture_);
}

// Gathers pointers to the page's own members anew on each call, so the result is good for as long
// as the page lives. The array length of 6 has to agree with the rows of TOOLPATH_FIELDS, because
// callers use one index for both.
std::array<std::pair<mfcutil::widgets::EntityEditWidget*, mfcutil::widgets::SpinWidget*>, 6>
ToolpathPropertyPage::numberFields() {
    // The outer two braces belong to std::array and the plain array inside it, the third opens the
    // first pair.
    return {{{&minimumRadius_, &minimumRadiusSpin_},
             {&maximumRadius_, &maximumRadiusSpin_},
             {&minimumChordLength_, &minimumChordLengthSpin_},
             {&linearizationTolerance_, &linearizationToleranceSpin_},
             {&highFeedRate_, &highFeedRateSpin_},
             {&maximumError_, &maximumErrorSpin_}}};
}

// The base goes first, so the controls are bound to their members before the fields are
// configured. Its answer is passed on unchanged, since the dialog uses it to decide about the
// initial focus.
bool ToolpathPropertyPage::OnInitDialog() {
    const bool initialised = ParametersPropertyPage::OnInitDialog();
    // Tested before the unit and the parameters are asked for, so a page without a sheet ends in a
    // clear exception at this point.
    if (!hasSheet()) {
        throw NullPointerException();
    }
    // A unit of 0 selects the inch column; other values select millimetres. For the minimum radius
    // that means 0.002 or 0.05 as the default.
    const size_t unit = getUnit() == 0 ? 0 : 1;
    const auto fields = numberFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // Pick target, default and constraint are set while the dialog opens and left alone by
        // updateControls, which refreshes values and enabled states. The defaults thus follow the
        // unit in force at this moment.
        fields[i].first->pickTarget = TOOLPATH_FIELDS[i].target;
        fields[i].first->defaultValue = TOOLPATH_FIELDS[i].reset[unit];
        fields[i].first->constraint = TOOLPATH_FIELDS[i].constraint;
    }
    // Fills the policy list and then refreshes the page, so the stored policy has entries to be
    // matched against.
    localize();
    return initialised;
}

// Can run again at any time while the window exists: texts are replaced, and the policy list is
// emptied before it is refilled, so no entry appears twice.
void ToolpathPropertyPage::localize() {
    // Without a window there is nothing to label. Nothing is lost by leaving, because OnInitDialog
    // calls this method once the window is there.
    if (m_hWnd == nullptr) {
        return;
    }
    // Labels and group boxes have no members of their own, so texts are set by control id. The
    // table holds pointers to the messages above and copies none of them.
    const std::pair<int32_t, const Message*> texts[] = {
        {ARC_FILTERING_GROUP, &TOOLPATH_TEXT_ARC_FILTERING},
        {CREATE_XY_ARCS, &TOOLPATH_TEXT_XY_ARCS},
        {CREATE_XZ_ARCS, &TOOLPATH_TEXT_XZ_ARCS},
        {CREATE_YZ_ARCS, &TOOLPATH_TEXT_YZ_ARCS},
        {CREATE_HELICAL_ARCS, &TOOLPATH_TEXT_HELICAL_ARCS},
        {MINIMUM_RADIUS_LABEL, &TOOLPATH_TEXT_MINIMUM_RADIUS},
        {MAXIMUM_RADIUS_LABEL, &TOOLPATH_TEXT_MAXIMUM_RADIUS},
        {MINIMUM_CHORD_LENGTH_LABEL, &TOOLPATH_TEXT_MINIMUM_CHORD_LENGTH},
        {LINEARIZATION_TOLERANCE_LABEL, &TOOLPATH_TEXT_LINEARIZATION_TOLERANCE},
        {ARC_FITTING_GROUP, &TOOLPATH_TEXT_ARC_FITTING},
        {ARC_FITTING_AUTOMATIC, &TOOLPATH_TEXT_AUTOMATIC},
        {ARC_FITTING_MANUAL, &TOOLPATH_TEXT_MANUAL},
        {ARC_FITTING_DISABLED, &TOOLPATH_TEXT_DISABLED},
        {MAXIMUM_ERROR_LABEL, &TOOLPATH_TEXT_MAXIMUM_ERROR},
        {RAPID_FILTERING_GROUP, &TOOLPATH_TEXT_RAPID_FILTERING},
        {FILTERING_POLICY_LABEL, &TOOLPATH_TEXT_FILTERING_POLICY},
        {HIGH_FEED_RATE_LABEL, &TOOLPATH_TEXT_HIGH_FEED_RATE},
        {MISCELLANEOUS_GROUP, &TOOLPATH_TEXT_MISCELLANEOUS},
        {SETTINGS, &TOOLPATH_TEXT_SETTINGS},
        {COMPENSATION_GROUP, &TOOLPATH_TEXT_COMPENSATION},
        {TOOL_CENTER, &TOOLPATH_TEXT_TOOL_CENTER},
        {TOOL_TIP, &TOOLPATH_TEXT_TOOL_TIP},
    };
    for (const auto& [id, text] : texts) {
        setItemText(id, text->getId());
    }
    // Read before the list is emptied, because ResetContent drops the selection along with the
    // entries. The index still means the same policy afterwards, as the order of the entries does
    // not depend on the language; -1 for no selection is restored as -1.
    const int32_t selected = filteringPolicy_.GetCurSel();
    filteringPolicy_.SetCurSel(-1);
    filteringPolicy_.ResetContent();
    // The entries have to stay in the order they are added, so the combo box must not have the
    // sorting style. A sorted list would make the index differ from the stored policy number.
    for (const Message* policy : TOOLPATH_POLICIES) {
        filteringPolicy_.AddString(getMessageText(*policy));
    }
    filteringPolicy_.SetCurSel(selected);
    // Has to follow the refill: updateControls compares the stored policy with the number of
    // entries, and against an empty list no policy would be in range.
    updateControls();
    // Done last, so that the check sees the accelerators of the texts just set.
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
}

// Data flows one way here, from the parameters to the controls. Setting a check mark or a
// selection from code sends no click or selection change message, so the handlers do not run and
// store what is being shown. General enabling by read-only state comes first, and the three rules
// then narrow it, so a rule must stay behind the statements that enable its controls.
void ToolpathPropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    const ParameterContainer& parameters = getParameterMap();
    const bool readOnly = isReadOnly();
    const std::pair<mfcutil::widgets::CheckWidget*, ParameterID> planes[] = {
        {&createXYArcs_, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XY},
        {&createXZArcs_, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XZ},
        {&createYZArcs_, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_YZ},
        {&createHelicalArcs_, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_HELICAL},
    };
    for (const auto& [box, id] : planes) {
        // The parameter says that arcs are linearized, the box that they are allowed: a stored
        // true gives 0, an empty box, and a stored false gives 1.
        box->SetCheck(parameters.get<bool>(id) ? 0 : 1);
        box->EnableWindow(!readOnly);
    }
    const auto fields = numberFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        auto& [field, spin] = fields[i];
        field->setValue(parameters.get<double>(TOOLPATH_FIELDS[i].parameter));
        // The edit field is made read-only instead of disabled, so its number can still be
        // selected and copied. Its spin has no such state and is disabled below.
        field->SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
        spin->minimum = 0;
        spin->maximum = TOOLPATH_SPIN_MAXIMUM;
        spin->EnableWindow(!readOnly);
    }
    const bool manual = parameters.get<bool>(ParameterID::TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE);
    manualArcTolerance_.SetCheck(manual ? 1 : 0);
    manualArcTolerance_.EnableWindow(!readOnly);
    // Comes after the loop, which has enabled the linearization spin for every editable sheet; the
    // rule switches it off again while the tolerance is not manual.
    applyManualToleranceRule(manual);

    const int32_t policy = parameters.getInteger(ParameterID::TOOLPATH_RAPID_FILTERING_POLICY);
    // With six entries the numbers 0 to 5 select one; a stored 6 or -2 shows an empty selection
    // instead of a wrong policy.
    filteringPolicy_.SetCurSel(policy >= 0 && policy < filteringPolicy_.GetCount() ? policy : -1);
    filteringPolicy_.EnableWindow(!readOnly);
    filteringPolicy_.fitDroppedWidth();
    // Takes the stored number and not the selection, so a policy outside the list, being different
    // from 0, leaves the feed rate enabled.
    applyPolicyRule(policy);

    settings_.EnableWindow(!readOnly);

    const bool tip = parameters.get<bool>(ParameterID::TOOLPATH_COMPENSATION);
    toolCenter_.EnableWindow(!readOnly);
    toolTip_.EnableWindow(!readOnly);
    // Sets both radio buttons and the picture from the one flag.
    showCompensation(tip);

    const int32_t mode = parameters.getInteger(ParameterID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE);
    arcFittingAutomatic_.SetCheck(mode == TOOLPATH_FITTING_AUTOMATIC ? 1 : 0);
    arcFittingManual_.SetCheck(mode == TOOLPATH_FITTING_MANUAL ? 1 : 0);
    arcFittingDisabled_.SetCheck(mode == TOOLPATH_FITTING_DISABLED ? 1 : 0);
    for (mfcutil::widgets::RadioWidget* radio :
         {&arcFittingAutomatic_, &arcFittingManual_, &arcFittingDisabled_}) {
        radio->EnableWindow(!readOnly);
    }
    // Last for the same reason as the other rules: it overrides what the field loop did to the
    // maximum error spin. An unknown mode such as 3 disables the field as well.
    applyArcFittingRule(mode);
}

// The field itself is enabled on a read-only sheet too when the tolerance is manual, since
// EM_SETREADONLY already prevents typing. The spin would still change the number, so it needs both
// conditions. The next two rules are built the same way.
void ToolpathPropertyPage::applyManualToleranceRule(bool manual) {
    linearizationTolerance_.EnableWindow(manual);
    linearizationToleranceSpin_.EnableWindow(manual && !isReadOnly());
}

// Policy 0 keeps rapid moves as they are and has no use for a feed rate. The other policies map at
// least some of them to cutting moves, so the feed rate becomes available.
void ToolpathPropertyPage::applyPolicyRule(int32_t policy) {
    highFeedRate_.EnableWindow(policy != 0);
    highFeedRateSpin_.EnableWindow(policy != 0 && !isReadOnly());
}

// The maximum error counts in manual mode alone; automatic and disabled both grey it out.
void ToolpathPropertyPage::applyArcFittingRule(int32_t mode) {
    maximumError_.EnableWindow(mode == TOOLPATH_FITTING_MANUAL);
    maximumErrorSpin_.EnableWindow(mode == TOOLPATH_FITTING_MANUAL && !isReadOnly());
}

// Both buttons are set explicitly, one to the negation of the other, so that they and the picture
// cannot disagree, whichever caller comes here.
void ToolpathPropertyPage::showCompensation(bool tip) {
    toolCenter_.SetCheck(tip ? 0 : 1);
    toolTip_.SetCheck(tip ? 1 : 0);
    compensationPicture_.setBitmap(tip ? TOOL_TIP_BITMAP : TOOL_CENTER_BITMAP, false);
}

// The parameters are fetched before the read-only test, so a failure in fetching them shows on a
// read-only sheet as well. The pointer refers to the sheet's own container; handlers use it within
// the call and do not keep or delete it.
ParameterContainer* ToolpathPropertyPage::editableParameters() const {
    ParameterContainer& parameters = getParameterMap();
    return isReadOnly() ? nullptr : &parameters;
}

// Turns the box back into its parameter, the reverse of what updateControls does: a checked box
// stores false, anything else stores true. It reads the box after the click, so the new state is
// what gets stored.
void ToolpathPropertyPage::storeLinearized(ParameterID id, const mfcutil::widgets::CheckWidget& box) {
    if (ParameterContainer* parameters = editableParameters()) {
        parameters->set(id, box.GetCheck() != TOOLPATH_CHECKED);
    }
}

void ToolpathPropertyPage::onClickedCreateXYArcs() {
    storeLinearized(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XY, createXYArcs_);
}
void ToolpathPropertyPage::onClickedCreateXZArcs() {
    storeLinearized(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XZ, createXZArcs_);
}
void ToolpathPropertyPage::onClickedCreateYZArcs() {
    storeLinearized(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_YZ, createYZArcs_);
}
void ToolpathPropertyPage::onClickedCreateHelicalArcs() {
    storeLinearized(ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_HELICAL, createHelicalArcs_);
}

// Unlike the plane boxes, this one is stored without negation. The rule is fed from the value read
// back, so the tolerance field follows what the container really holds.
void ToolpathPropertyPage::onClickedManualArcTolerance() {
    if (ParameterContainer* parameters = editableParameters()) {
        const ParameterID id = ParameterID::TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE;
        parameters->set(id, manualArcTolerance_.GetCheck() == TOOLPATH_CHECKED);
        applyManualToleranceRule(parameters->get<bool>(id));
    }
}

// The index picks both the table row and the widget and must be 0 to 5. getValue is handed the
// number stored so far and its result is dereferenced untested, so it has to deliver a value in
// this call.
void ToolpathPropertyPage::storeField(size_t index) {
    if (ParameterContainer* parameters = editableParameters()) {
        const ParameterID id = TOOLPATH_FIELDS[index].parameter;
        parameters->set(id, *numberFields()[index].first->getValue(parameters->get<double>(id)));
    }
}

// The arguments are rows of TOOLPATH_FIELDS, from 0 for the minimum radius to 5 for the maximum
// error. Values are stored when the focus leaves the field, not with each key typed.
void ToolpathPropertyPage::onKillFocusMinimumRadius() { storeField(0); }
void ToolpathPropertyPage::onKillFocusMaximumRadius() { storeField(1); }
void ToolpathPropertyPage::onKillFocusMinimumChordLength() { storeField(2); }
void ToolpathPropertyPage::onKillFocusLinearizationTolerance() { storeField(3); }
void ToolpathPropertyPage::onKillFocusHighFeedRate() { storeField(4); }
void ToolpathPropertyPage::onKillFocusMaximumError() { storeField(5); }

// The list index is the policy number and is stored as it is. Picking the last entry stores 5 and
// enables the feed rate; picking the first stores 0 and disables it.
void ToolpathPropertyPage::onSelChangeFilteringPolicy() {
    if (ParameterContainer* parameters = editableParameters()) {
        const ParameterID id = ParameterID::TOOLPATH_RAPID_FILTERING_POLICY;
        parameters->set<int>(id, filteringPolicy_.GetCurSel());
        applyPolicyRule(parameters->getInteger(id));
    }
}

// The host's dialog of the values handed to the post processor; what it
// leaves is kept, whichever button closed it.
void ToolpathPropertyPage::onClickedSettings() {
    // The miscellaneous values are a member of the working set and not a parameter with an id, so
    // this handler does without editableParameters and tests for read-only itself.
    Parameters& parameters = getSheet().getWorkingSet();
    if (!isReadOnly()) {
        parameters.miscValues = MasterCam::editMiscValues(parameters.miscValues);
    }
}

// Leaves the radio buttons alone and updates the maximum error controls, which depend on the mode.
void ToolpathPropertyPage::storeArcFittingMode(int32_t mode) {
    if (ParameterContainer* parameters = editableParameters()) {
        const ParameterID id = ParameterID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE;
        parameters->set<int>(id, mode);
        applyArcFittingRule(parameters->getInteger(id));
    }
}

void ToolpathPropertyPage::onClickedArcFittingAutomatic() { storeArcFittingMode(TOOLPATH_FITTING_AUTOMATIC); }
void ToolpathPropertyPage::onClickedArcFittingManual() { storeArcFittingMode(TOOLPATH_FITTING_MANUAL); }
void ToolpathPropertyPage::onClickedArcFittingDisabled() { storeArcFittingMode(TOOLPATH_FITTING_DISABLED); }

// The picture has to change with the choice, so the display is renewed here, after storing. On a
// read-only sheet neither happens.
void ToolpathPropertyPage::storeCompensation(bool tip) {
    if (ParameterContainer* parameters = editableParameters()) {
        parameters->set(ParameterID::TOOLPATH_COMPENSATION, tip);
        showCompensation(tip);
    }
}

// The stored flag means compensation to the tip, hence false for the centre.
void ToolpathPropertyPage::onClickedToolCenter() { storeCompensation(false); }
void ToolpathPropertyPage::onClickedToolTip() { storeCompensation(true); }

std::optional<std::u16string> ToolpathPropertyPage::getToolTipText(int32_t controlId) {
    // Built on the first call and kept. It can hold plain pointers because the messages have
    // static storage. Fields with a spin are listed under both ids, so the tip is the same over
    // either part.
    static const ToolTip tips[] = {
        {FILTERING_POLICY, &TOOLPATH_TIP_POLICY},
        {CREATE_XY_ARCS, &TOOLPATH_TIP_XY_ARCS},
        {CREATE_XZ_ARCS, &TOOLPATH_TIP_XZ_ARCS},
        {CREATE_YZ_ARCS, &TOOLPATH_TIP_YZ_ARCS},
        {CREATE_HELICAL_ARCS, &TOOLPATH_TIP_HELICAL_ARCS},
        {HIGH_FEED_RATE, &TOOLPATH_TIP_HIGH_FEED_RATE},
        {HIGH_FEED_RATE_SPIN, &TOOLPATH_TIP_HIGH_FEED_RATE},
        {TOOL_TIP, &TOOLPATH_TIP_TOOL_TIP},
        {TOOL_CENTER, &TOOLPATH_TIP_TOOL_CENTER},
        {MINIMUM_RADIUS, &TOOLPATH_TIP_MINIMUM_RADIUS},
        {MINIMUM_RADIUS_SPIN, &TOOLPATH_TIP_MINIMUM_RADIUS},
        {MAXIMUM_RADIUS, &TOOLPATH_TIP_MAXIMUM_RADIUS},
        {MAXIMUM_RADIUS_SPIN, &TOOLPATH_TIP_MAXIMUM_RADIUS},
        {MINIMUM_CHORD_LENGTH, &TOOLPATH_TIP_MINIMUM_CHORD_LENGTH},
        {MINIMUM_CHORD_LENGTH_SPIN, &TOOLPATH_TIP_MINIMUM_CHORD_LENGTH},
        {LINEARIZATION_TOLERANCE, &TOOLPATH_TIP_LINEARIZATION_TOLERANCE},
        {LINEARIZATION_TOLERANCE_SPIN, &TOOLPATH_TIP_LINEARIZATION_TOLERANCE},
        {SETTINGS, &TOOLPATH_TIP_SETTINGS},
        {MAXIMUM_ERROR, &TOOLPATH_TIP_MAXIMUM_ERROR},
        {MAXIMUM_ERROR_SPIN, &TOOLPATH_TIP_MAXIMUM_ERROR},
        {ARC_FITTING_AUTOMATIC, &TOOLPATH_TIP_AUTOMATIC},
        {ARC_FITTING_MANUAL, &TOOLPATH_TIP_MANUAL},
        {ARC_FITTING_DISABLED, &TOOLPATH_TIP_DISABLED},
    };
    return findToolTip(tips, controlId);
}

namespace {

// The sheet makes its toolpath page through this.
const bool toolpathPageRegistered = registerPage<ToolpathPropertyPage>(PageClass::TOOLPATH);

}  // namespace
