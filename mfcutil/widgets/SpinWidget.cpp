/*
 * Steps the number in a buddy field when an arrow is pressed. The control's notification reaches
 * onDeltaPosition, which passes the buddy's text through steppedText and writes the result back.
 * The text itself is the only store of the value, and its decimals set the size of the step.
 */
#include "mfcutil/widgets/SpinWidget.h"

#include "base/TextConversion.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Indexed by the count of decimals, 0 to 12; steppedText must check that bound before it reads.
constexpr double kPowersOfTen[13] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

}  // namespace

BEGIN_MESSAGE_MAP(SpinWidget, platform::ui::CSpinButtonCtrl)
ON_NOTIFY_REFLECT(platform::ui::UDN_DELTAPOS, &SpinWidget::onDeltaPosition)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

int SpinWidget::countDecimals(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        ++i;
    }
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    while (i < text.size() && !isDigit(text[i])) {
        ++i;
    }
    int decimals = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++decimals;
    }
    return decimals;
}

// Only the sign of delta counts, not its size. "1.25" with a delta of -1 has two decimals, so it
// steps by 0.01 to "1.26". With a maximum of 1, "5.0" becomes "1.0" whichever arrow is pressed.
std::optional<std::u16string> SpinWidget::steppedText(std::u16string_view text, int32_t delta) const {
    const Validified<double> value = parseDouble(text);
    if (!value.isValid()) {
        return std::nullopt;
    }
    const int decimals = countDecimals(text);
    const double step = decimals <= 12 ? 1.0 / kPowersOfTen[decimals] : 1.0;
    // The default range runs from 100 down to 0, so the up arrow's delta is negative.
    double stepped = value.getValue() + (delta > 0 ? -step : delta < 0 ? step : 0.0);
    if (stepped < minimum) {
        stepped = minimum;
    } else if (stepped > maximum) {
        stepped = maximum;
    }
    return toTextFixed(stepped, static_cast<unsigned>(decimals));
}

// Text that does not parse stays untouched in the field. The result of 0 lets the control carry on
// with its own position change.
void SpinWidget::onDeltaPosition(ui::NotifyHeader* header, ui::LResult* result) {
    const auto* change = reinterpret_cast<const ui::NotifyUpDown*>(header);
    if (ui::CWnd* buddy = GetBuddy(); buddy != nullptr && change != nullptr) {
        if (const std::optional<std::u16string> text = steppedText(buddy->GetWindowText(), change->delta)) {
            buddy->SetWindowText(*text);
        }
    }
    // Back to the middle so the position never runs into the ends of its range.
    SetPos(5);
    *result = 0;
}

void SpinWidget::OnShowWindow(bool show, uint32_t status) {
    CSpinButtonCtrl::OnShowWindow(show, status);
    const uint32_t command = show ? ui::SW_SHOW : ui::SW_HIDE;
    if (ui::CWnd* buddy = GetBuddy()) {
        buddy->ShowWindow(command);
    }
    // The label is found by z-order, two windows before the spin, so label, field and spin must
    // follow each other directly in that order.
    const ui::WindowHandle before = ui::getWindow(m_hWnd, ui::GW_HWNDPREV);
    if (const ui::WindowHandle label = before != nullptr ? ui::getWindow(before, ui::GW_HWNDPREV) : nullptr) {
        ui::showWindow(label, command);
    }
}

void SpinWidget::enableWithBuddy(bool enable) {
    EnableWindow(enable);
    if (ui::CWnd* buddy = GetBuddy()) {
        buddy->EnableWindow(enable);
    }
}

}  // namespace mfcutil::widgets
