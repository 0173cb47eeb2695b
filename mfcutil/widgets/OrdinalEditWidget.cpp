/*
 * Turns what was typed into a whole-number field into a plain decimal number when the focus
 * leaves, or reports it and takes the focus back. The focus handler reads the text, evaluates it
 * against the constraint, narrows the result to 32 bits and hands it to setValue, which keeps the
 * stored text and the shown text equal. evaluateExpression narrows in the same way but applies no
 * constraint and changes nothing.
 */
#include "mfcutil/widgets/OrdinalEditWidget.h"

#include <cmath>

#include "base/TextConversion.h"
#include "mfcutil/widgets/ExpressionEvaluation.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Windows.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

BEGIN_MESSAGE_MAP(OrdinalEditWidget, EditWidget)
ON_CONTROL_REFLECT_EX(platform::ui::EN_KILLFOCUS, &OrdinalEditWidget::onKillFocus)
END_MESSAGE_MAP()

namespace {

// The number truncated toward zero, when that is a signed 32-bit number.
std::optional<int32_t> truncateToInt32(double value) {
    // Truncated before the range test, so 2147483647.9 is accepted as 2147483647 while
    // 2147483648.0 is refused.
    const double whole = std::trunc(value);
    // Compared as doubles: both bounds are exact, and NaN fails both.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        return std::nullopt;
    }
    return static_cast<int32_t>(whole);
}

}  // namespace

std::optional<int32_t> OrdinalEditWidget::evaluateExpression() const {
    const std::optional<double> number = evaluateEntryNumber(getText());
    return number ? truncateToInt32(*number) : std::nullopt;
}

void OrdinalEditWidget::setValue(int32_t value) {
    valueText_ = toText(value);
    setText(valueText_);
}

void OrdinalEditWidget::setValue(std::optional<int32_t> value) {
    if (value) {
        setValue(*value);
    } else {
        valueText_.clear();
        clear();
    }
}

// True ends the reflected notification here; false lets the parent page receive it as well.
bool OrdinalEditWidget::onKillFocus() {
    // The message box and setFocus below move the focus themselves; losses during that time must
    // not start a second report.
    if (FocusComingBack::now()) {
        return true;
    }
    if ((GetStyle() & ui::ES_READONLY) != 0) {
        return false;
    }
    const std::u16string text = getText();
    ExpressionOutcome outcome = evaluateFieldEntry(text, constraint);
    std::optional<int32_t> number;
    if (outcome.kind == ExpressionOutcome::ACCEPTED) {
        number = truncateToInt32(outcome.value);
        // Beyond the 32-bit range there is no whole number to show.
        if (!number) {
            // The changed kind makes the error path below describe the entry as no number.
            outcome.kind = ExpressionOutcome::NOT_A_NUMBER;
        }
    }
    if (number) {
        setValue(*number);
        return false;
    }
    FocusComingBack back;
    showErrorMessage(ui::getParent(m_hWnd), badEntryCaption(),
                     badEntryText(outcome, text, constraint, true, false));
    ui::setFocus(m_hWnd);
    return true;
}

}  // namespace mfcutil::widgets
