/*
 * Shows the fillet switch, diameter and corner radius from the sheet's parameters and writes each
 * back as soon as the user clicks the box or leaves a field. Once the controls are bound,
 * OnInitDialog sets the reset values by unit and calls localize, which sets the texts and then has
 * updateControls fill the fields. Both refresh functions do nothing without a window, and the
 * handlers leave the parameters alone in a read-only sheet. Which controls are enabled is decided
 * in applyFilletRule, shared by the refresh and the click.
 */
#include "qor/ui/pages/common/FilletPropertyPage.h"

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/ApplicationServices.h"
#include "qor/Options.h"
#include "qor/parameters/Parameters.h"

namespace ui = platform::ui;

namespace {

const Message FILLET_TEXT_GROUP = "Toolpath fillets";
const Message FILLET_TEXT_APPLY = "Apply toolpath &fillets";
const Message FILLET_TEXT_DIAMETER = "&Diameter";
const Message FILLET_TEXT_CORNER_RADIUS = "&Corner radius";
const Message FILLET_TIP_APPLY =
    "Apply fillets to the selected geometry before the toolpath is calculated. The fillets will cover the "
    "areas which the specified fillet tool cannot reach. Use this feature to generate a toolpath with less "
    "sharp moves or to simply leave material in corners.";
const Message FILLET_TIP_DIAMETER =
    "The diameter is the diameter of the virtual tool used to calculate the filleting.";
const Message FILLET_TIP_CORNER_RADIUS =
    "The corner radius is the corner radius of the virtual tool used to calculate the filleting.";

// The edit fields take their limit as an expression, the spins as a numeric range; updateControls
// sets both, so the lower bound has to be kept equal in the two.
constexpr char16_t FILLET_NOT_NEGATIVE[] = u"value >= 0";
constexpr double FILLET_SPIN_MAXIMUM = 1000000;
// "&Reset to default" of the fields: inches, then millimetres.
constexpr double FILLET_DIAMETER_RESET[] = {0.4, 10.0};
// Same order of units as the diameters above, because OnInitDialog uses one index for both.
constexpr double FILLET_CORNER_RADIUS_RESET[] = {0.2, 5.0};
constexpr int32_t FILLET_CHECKED = static_cast<int32_t>(platform::ui::BST_CHECKED);

}  // namespace

IMPLEMENT_DYNCREATE(FilletPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(FilletPropertyPage, ParametersPropertyPage)
ON_BN_CLICKED(FilletPropertyPage::APPLY, &FilletPropertyPage::onClickedApplyFillets)
ON_EN_KILLFOCUS(FilletPropertyPage::DIAMETER, &FilletPropertyPage::onKillFocusDiameter)
ON_EN_KILLFOCUS(FilletPropertyPage::CORNER_RADIUS, &FilletPropertyPage::onKillFocusCornerRadius)
END_MESSAGE_MAP()

FilletPropertyPage::FilletPropertyPage() : ParametersPropertyPage(std::u16string_view(TEMPLATE_NAME)) {}

// Binds the controls and carries no values: updateControls fills them and the handlers store them.
void FilletPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, APPLY, apply_);
    ui::DDX_Control(exchange, DIAMETER, diameter_);
    ui::DDX_Control(exchange, DIAMETER_SPIN, diameterSpin_);
    ui::DDX_Control(exchange, CORNER_RADIUS, cornerRadius_);
    ui::DDX_Control(exchange, CORNER_RADIUS_SPIN, cornerRadiusSpin_);
}

bool FilletPropertyPage::OnInitDialog() {
    const bool initialised = ParametersPropertyPage::OnInitDialog();
    // Checked before the unit and the parameters are asked for, so a page without a sheet fails
    // here and not halfway through the filling.
    if (!hasSheet()) {
        throw NullPointerException();
    }
    // Each unit other than 0 counts as millimetres: 0 gives resets of 0.4 and 0.2, anything else
    // 10.0 and 5.0.
    const size_t unit = getUnit() == 0 ? 0 : 1;
    diameter_.pickTarget = DIAMETER_TARGET;
    diameter_.defaultValue = FILLET_DIAMETER_RESET[unit];
    cornerRadius_.pickTarget = CORNER_RADIUS_TARGET;
    cornerRadius_.defaultValue = FILLET_CORNER_RADIUS_RESET[unit];
    localize();
    return initialised;
}

void FilletPropertyPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    setItemText(GROUP, FILLET_TEXT_GROUP.getId());
    setItemText(APPLY, FILLET_TEXT_APPLY.getId());
    setItemText(DIAMETER_LABEL, FILLET_TEXT_DIAMETER.getId());
    setItemText(CORNER_RADIUS_LABEL, FILLET_TEXT_CORNER_RADIUS.getId());
    updateControls();
    // Comes after the texts are set, since the "&" marks in them are what define the keys being
    // compared.
    if (Options::options().get(&Options::Values::showDuplicateKeyAccelerators)) {
        reportDuplicateKeyAccelerators(m_hWnd);
    }
}

// Overwrites what the fields show with the stored parameters, so text typed but not yet stored by
// leaving its field is lost.
void FilletPropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    const ParameterContainer& parameters = getParameterMap();
    const bool readOnly = isReadOnly();
    const bool apply = parameters.get<bool>(ParameterID::FILLET_APPLY);
    apply_.SetCheck(apply ? 1 : 0);
    apply_.EnableWindow(!readOnly);
    const auto show = [&](mfcutil::widgets::EntityEditWidget& field, mfcutil::widgets::SpinWidget& spin,
                          ParameterID id) {
        field.constraint = FILLET_NOT_NEGATIVE;
        field.setValue(parameters.get<double>(id));
        // Read-only rather than disabled, so the number can still be selected and copied in a
        // sheet that cannot be edited.
        field.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
        spin.minimum = 0;
        spin.maximum = FILLET_SPIN_MAXIMUM;
    };
    show(cornerRadius_, cornerRadiusSpin_, ParameterID::FILLET_CORNER_RADIUS);
    show(diameter_, diameterSpin_, ParameterID::FILLET_DIAMETER);
    applyFilletRule(apply);
}

// With the box on in a read-only sheet, the fields stay enabled and the spins are off, as a spin
// would change the number. With the box off, all four are disabled. The numbers stay stored either
// way and return when the box is ticked again.
void FilletPropertyPage::applyFilletRule(bool apply) {
    const bool spins = apply && !isReadOnly();
    diameter_.EnableWindow(apply);
    diameterSpin_.EnableWindow(spins);
    cornerRadius_.EnableWindow(apply);
    cornerRadiusSpin_.EnableWindow(spins);
}

void FilletPropertyPage::onClickedApplyFillets() {
    ParameterContainer& parameters = getParameterMap();
    if (isReadOnly()) {
        return;
    }
    // A box in any state other than checked is stored as off.
    parameters.set(ParameterID::FILLET_APPLY, apply_.GetCheck() == FILLET_CHECKED);
    applyFilletRule(parameters.get<bool>(ParameterID::FILLET_APPLY));
}

// The stored diameter is passed to getValue as the number to fall back on, and its result replaces
// the parameter. While the user types, the parameter keeps its old value; this handler stores the
// new one when the focus leaves.
void FilletPropertyPage::onKillFocusDiameter() {
    ParameterContainer& parameters = getParameterMap();
    if (!isReadOnly()) {
        parameters.set(ParameterID::FILLET_DIAMETER,
                       *diameter_.getValue(parameters.get<double>(ParameterID::FILLET_DIAMETER)));
    }
}

void FilletPropertyPage::onKillFocusCornerRadius() {
    ParameterContainer& parameters = getParameterMap();
    if (!isReadOnly()) {
        parameters.set(ParameterID::FILLET_CORNER_RADIUS,
                       *cornerRadius_.getValue(parameters.get<double>(ParameterID::FILLET_CORNER_RADIUS)));
    }
}

std::optional<std::u16string> FilletPropertyPage::getToolTipText(int32_t controlId) {
    // A spin shares the tip of the field it drives. The table holds pointers to the messages, not
    // their texts, so being static it does not freeze a translation.
    static const ToolTip tips[] = {
        {APPLY, &FILLET_TIP_APPLY},
        {DIAMETER, &FILLET_TIP_DIAMETER},
        {DIAMETER_SPIN, &FILLET_TIP_DIAMETER},
        {CORNER_RADIUS, &FILLET_TIP_CORNER_RADIUS},
        {CORNER_RADIUS_SPIN, &FILLET_TIP_CORNER_RADIUS},
    };
    return findToolTip(tips, controlId);
}

namespace {

// The sheet makes its fillet page through this.
const bool filletPageRegistered = registerPage<FilletPropertyPage>(PageClass::FILLET);

}  // namespace
