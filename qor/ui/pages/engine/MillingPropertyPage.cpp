/*
 * Shows the two cutting-depth limits and their on/off box on a property page and writes the user's
 * edits straight into the sheet's parameter set. A refresh reads the stored mode and both depths
 * into the widgets, then one rule decides what is enabled; a click on the box stores the mode and
 * runs the same rule again. Leaving a depth field stores that depth and moves the other one if the
 * two have crossed. The data exchange must have bound the widgets before a refresh touches them.
 */
#include "qor/ui/pages/engine/MillingPropertyPage.h"

#include "base/Exception.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/MessageMap.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "qor/parameters/Parameters.h"

namespace ui = platform::ui;

namespace {

const Message MILLING_DEPTH_GROUP = "Cutting depth";
const Message MILLING_CONFINE_DEPTH = "Confine depth";
// In a Windows dialog label the ampersand makes the next letter the access key: n here and x for
// the maximum, so the two labels do not compete for the m they share.
const Message MILLING_MINIMUM_DEPTH = "Mi&nimum depth";
const Message MILLING_MAXIMUM_DEPTH = "Ma&ximum depth";
// Depths are Z-levels, so the minimum depth is the numerically larger bound. With limits of -1 and
// -5 the minimum depth is -1, hence a tip that speaks of the maximum level.
const Message MILLING_TIP_MINIMUM_DEPTH = "The maximum cutting Z-level in the tool view.";
const Message MILLING_TIP_MAXIMUM_DEPTH = "The minimum cutting Z-level in the tool view.";
const Message MILLING_TIP_CONFINE_DEPTH = "Activate to specify depth limits for the toolpath.";

constexpr int32_t MILLING_CHECKED = static_cast<int32_t>(platform::ui::BST_CHECKED);

}  // namespace

// Creation by runtime class goes through the default constructor, which is why that one exists
// beside the two that take a template.
IMPLEMENT_DYNCREATE(MillingPropertyPage, ParametersPropertyPage)

BEGIN_MESSAGE_MAP(MillingPropertyPage, ParametersPropertyPage)
// A page on the plain base binds none of the block and may give its ids to
// controls of its own: their notifications pass on to the page.
QOR_MESSAGE_ENTRY(platform::ui::WM_COMMAND, platform::ui::BN_CLICKED, MillingPropertyPage::CONFINE_DEPTH,
                  MillingPropertyPage::CONFINE_DEPTH, if (self_.confineDepth_.m_hWnd == nullptr) return false;
                  self_.onClickedConfineDepth(); return true;)
QOR_MESSAGE_ENTRY(platform::ui::WM_COMMAND, platform::ui::EN_KILLFOCUS, MillingPropertyPage::MINIMUM_DEPTH,
                  MillingPropertyPage::MINIMUM_DEPTH, if (self_.minimumDepth_.m_hWnd == nullptr) return false;
                  self_.onKillFocusMinimumDepth(); return true;)
QOR_MESSAGE_ENTRY(platform::ui::WM_COMMAND, platform::ui::EN_KILLFOCUS, MillingPropertyPage::MAXIMUM_DEPTH,
                  MillingPropertyPage::MAXIMUM_DEPTH, if (self_.maximumDepth_.m_hWnd == nullptr) return false;
                  self_.onKillFocusMaximumDepth(); return true;)
END_MESSAGE_MAP()

MillingPropertyPage::MillingPropertyPage() = default;

MillingPropertyPage::MillingPropertyPage(uint32_t templateId) : ParametersPropertyPage(templateId) {}

MillingPropertyPage::MillingPropertyPage(std::u16string_view templateName)
    : ParametersPropertyPage(templateName) {}

// Binding gives each widget its m_hWnd, the handle the message map entries test before they take a
// notification.
void MillingPropertyPage::DoDataExchange(ui::CDataExchange* exchange) {
    ParametersPropertyPage::DoDataExchange(exchange);
    ui::DDX_Control(exchange, CONFINE_DEPTH, confineDepth_);
    ui::DDX_Control(exchange, MINIMUM_DEPTH, minimumDepth_);
    ui::DDX_Control(exchange, MINIMUM_DEPTH_SPIN, minimumDepthSpin_);
    ui::DDX_Control(exchange, MAXIMUM_DEPTH, maximumDepth_);
    ui::DDX_Control(exchange, MAXIMUM_DEPTH_SPIN, maximumDepthSpin_);
}

bool MillingPropertyPage::OnInitDialog() {
    const bool initialised = ParametersPropertyPage::OnInitDialog();
    if (!hasSheet()) {
        throw NullPointerException();
    }
    minimumDepth_.pickTarget = MINIMUM_DEPTH_TARGET;
    minimumDepth_.defaultValue = 0.0;
    maximumDepth_.pickTarget = MAXIMUM_DEPTH_TARGET;
    maximumDepth_.defaultValue = 0.0;
    // The qualified call bypasses virtual dispatch: a leaf's override of localize, which may need
    // things the leaf has yet to set up, is not entered from here.
    MillingPropertyPage::localize();
    return initialised;
}

void MillingPropertyPage::localize() {
    if (m_hWnd == nullptr) {
        return;
    }
    setItemText(DEPTH_GROUP, MILLING_DEPTH_GROUP.getId());
    setItemText(CONFINE_DEPTH, MILLING_CONFINE_DEPTH.getId());
    setItemText(MINIMUM_DEPTH_LABEL, MILLING_MINIMUM_DEPTH.getId());
    setItemText(MAXIMUM_DEPTH_LABEL, MILLING_MAXIMUM_DEPTH.getId());
}

void MillingPropertyPage::updateControls() {
    if (m_hWnd == nullptr) {
        return;
    }
    if (getParameters() == nullptr) {
        throw NullPointerException();
    }
    const ParameterContainer& parameters = getParameterMap();
    const bool readOnly = isReadOnly();
    const int32_t mode = parameters.getInteger(ParameterID::DEPTH_LIMIT_MODE);
    // Each non-zero mode shows as checked, so 2 looks like 1 here. Setting the check by code sends
    // no click notification, so nothing is stored.
    confineDepth_.SetCheck(mode != 0 ? 1 : 0);
    confineDepth_.EnableWindow(!readOnly);
    const auto show = [&](mfcutil::widgets::EntityEditWidget& field, mfcutil::widgets::SpinWidget& spin,
                          ParameterID id) {
        field.setValue(parameters.get<double>(id));
        // Read-only rather than disabled, so the depth can still be selected and copied in a
        // locked sheet.
        field.SendMessage(ui::EM_SETREADONLY, readOnly ? 1 : 0);
        spin.minimum = -DEPTH_LIMIT;
        spin.maximum = DEPTH_LIMIT;
    };
    show(minimumDepth_, minimumDepthSpin_, ParameterID::DEPTH_LIMIT_MINIMUM);
    show(maximumDepth_, maximumDepthSpin_, ParameterID::DEPTH_LIMIT_MAXIMUM);
    // Comes last and takes the mode already read, so the enabled state matches the values just
    // shown.
    applyDepthRule(mode);
}

// With mode 2 in a read-only sheet confined is true and editable false: both fields stay enabled
// but refuse typing, and both spins are disabled. With mode 0 all four are disabled.
void MillingPropertyPage::applyDepthRule(int32_t mode) {
    const bool confined = mode != 0;
    const bool editable = confined && !isReadOnly();
    minimumDepth_.EnableWindow(confined);
    maximumDepth_.EnableWindow(confined);
    minimumDepthSpin_.EnableWindow(editable);
    maximumDepthSpin_.EnableWindow(editable);
}

void MillingPropertyPage::onClickedConfineDepth() {
    ParameterContainer& parameters = getParameterMap();
    if (isReadOnly()) {
        return;
    }
    parameters.set<int>(ParameterID::DEPTH_LIMIT_MODE, confineDepth_.GetCheck() == MILLING_CHECKED ? 1 : 0);
    // Reads the mode back from the set instead of reusing the box, so the enabled state follows
    // what is stored.
    applyDepthRule(parameters.getInteger(ParameterID::DEPTH_LIMIT_MODE));
}

// A minimum below the maximum brings the maximum up to it; the maximum is
// stored at once, so what the field shows is what the operation keeps.
void MillingPropertyPage::onKillFocusMinimumDepth() {
    ParameterContainer& parameters = getParameterMap();
    if (isReadOnly()) {
        return;
    }
    const double minimum = *minimumDepth_.getValue(parameters.get<double>(ParameterID::DEPTH_LIMIT_MINIMUM));
    parameters.set(ParameterID::DEPTH_LIMIT_MINIMUM, minimum);
    // With -2 and -10 stored, entering -15 as the minimum finds -10 > -15 and moves the maximum to
    // -15. Entering -10 leaves the maximum alone, as equal bounds are allowed.
    if (parameters.get<double>(ParameterID::DEPTH_LIMIT_MAXIMUM) > minimum) {
        parameters.set(ParameterID::DEPTH_LIMIT_MAXIMUM, minimum);
        maximumDepth_.setValue(minimum);
    }
}

// The mirror case, which keeps the minimum numerically at or above the maximum. With a minimum of
// 0, entering 3 as the maximum moves the minimum to 3 in both the set and its field.
void MillingPropertyPage::onKillFocusMaximumDepth() {
    ParameterContainer& parameters = getParameterMap();
    if (isReadOnly()) {
        return;
    }
    const double maximum = *maximumDepth_.getValue(parameters.get<double>(ParameterID::DEPTH_LIMIT_MAXIMUM));
    parameters.set(ParameterID::DEPTH_LIMIT_MAXIMUM, maximum);
    if (maximum > parameters.get<double>(ParameterID::DEPTH_LIMIT_MINIMUM)) {
        parameters.set(ParameterID::DEPTH_LIMIT_MINIMUM, maximum);
        minimumDepth_.setValue(maximum);
    }
}

// A field and its spin share one text. The table points at the file's message constants, which
// last as long as the program, so it can be built once and kept.
std::optional<std::u16string> MillingPropertyPage::getToolTipText(int32_t controlId) {
    static const ToolTip tips[] = {
        {MINIMUM_DEPTH, &MILLING_TIP_MINIMUM_DEPTH}, {MINIMUM_DEPTH_SPIN, &MILLING_TIP_MINIMUM_DEPTH},
        {MAXIMUM_DEPTH, &MILLING_TIP_MAXIMUM_DEPTH}, {MAXIMUM_DEPTH_SPIN, &MILLING_TIP_MAXIMUM_DEPTH},
        {CONFINE_DEPTH, &MILLING_TIP_CONFINE_DEPTH},
    };
    return findToolTip(tips, controlId);
}
