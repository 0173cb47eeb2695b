/*
 * Checks a number field when the focus leaves it and either takes the entry, restores the earlier
 * text or reports the range and takes the focus back. Gaining the focus saves the text to restore,
 * and losing it decides the outcome. The refused_ flag links the two, so that a return after a
 * refusal does not save the refused text. Values set by the program are clamped into the range
 * instead of being refused.
 */
#include "mfcutil/widgets/FloatEditWidget.h"

#include <cmath>

#include "base/TextConversion.h"
#include "base/TextEditing.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"

namespace mfcutil::widgets {

namespace ui = platform::ui;

namespace {

Message OUT_OF_RANGE("Out of range");
Message BOTH_INCLUSIVE("The value must be greater than or equal to %1 and less than or equal to %2.");
Message MINIMUM_INCLUSIVE("The value must be greater than or equal to %1 and less than %2.");
Message MAXIMUM_INCLUSIVE("The value must be greater than %1 and less than or equal to %2.");
Message BOTH_EXCLUSIVE("The value must be greater than %1 and less than %2.");

}  // namespace

BEGIN_MESSAGE_MAP(FloatEditWidget, EditWidget)
ON_CONTROL_REFLECT_EX(platform::ui::EN_SETFOCUS, &FloatEditWidget::onSetFocus)
ON_CONTROL_REFLECT_EX(platform::ui::EN_KILLFOCUS, &FloatEditWidget::onKillFocus)
END_MESSAGE_MAP()

std::optional<double> FloatEditWidget::getValue() const {
    const Validified<double> value = parseDouble(trim(getText()));
    if (!value.isValid()) {
        return std::nullopt;
    }
    // Takes tiny remainders of arithmetic to a plain 0: 5e-10 gives 0, while 1e-9 itself is kept.
    return std::fabs(value.getValue()) < 1e-9 ? 0.0 : value.getValue();
}

std::optional<double> FloatEditWidget::getChangedValue(double current) const {
    // Spares the caller a loss of digits: 0.123456789 shows as "0.123457", and reading that back
    // would look like a change the user never made.
    return showsValue(current) ? std::nullopt : getValue();
}

bool FloatEditWidget::showsValue(double value) const { return getText() == toTextG(value); }

void FloatEditWidget::setValue(double value) {
    // Until the owner sets a range both bounds are 0, so every number is clamped to 0; set the
    // bounds first. NaN compares false both ways and passes unclamped.
    if (value < minimum) {
        value = minimum;
    } else if (value > maximum) {
        value = maximum;
    }
    current_ = value;
    setText(toText(value));
}

void FloatEditWidget::setValue(std::optional<double> value) {
    current_ = value;
    if (value) {
        // The other overload replaces current_ with the clamped value, so it can differ from the
        // argument.
        setValue(*value);
    } else {
        clear();
    }
}

bool FloatEditWidget::inRange(double value) const {
    // A value that is not a number compares false both ways: out of range.
    const bool aboveMinimum = minimumInclusive ? value >= minimum : value > minimum;
    const bool belowMaximum = maximumInclusive ? value <= maximum : value < maximum;
    return aboveMinimum && belowMaximum;
}

// The bounds are shown as whole numbers.
std::u16string FloatEditWidget::rangeMessage() const {
    const Message& message = minimumInclusive ? (maximumInclusive ? BOTH_INCLUSIVE : MINIMUM_INCLUSIVE)
                                              : (maximumInclusive ? MAXIMUM_INCLUSIVE : BOTH_EXCLUSIVE);
    return formatMessage(message, toTextFixed(minimum, 0), toTextFixed(maximum, 0));
}

bool FloatEditWidget::onSetFocus() {
    // Back after a refused entry (the message box, the focus put back), the
    // text to restore stays the one from before that entry.
    if (!refused_) {
        focusText_ = trim(getText());
    }
    return false;  // the parent hears it as well
}

bool FloatEditWidget::onKillFocus() {
    const std::u16string text = trim(getText());
    const Validified<double> value = parseDouble(text);
    // Set before the message box opens, because the focus coming back runs onSetFocus, which reads
    // it. With a range of 0 to 10 and "5" at first, entering "50" and then "abc" restores "5", not
    // "50".
    refused_ = value.isValid() && !inRange(value.getValue());
    if (!value.isValid()) {
        setText(focusText_);
        accepted = false;
    } else if (inRange(value.getValue())) {
        // The accepted text becomes the one to restore, and the field shows it trimmed.
        focusText_ = text;
        current_ = value.getValue();
        setText(text);
        accepted = true;
    } else {
        // The refused text stays in the field for correction; current_, focusText_ and accepted
        // keep what they held before.
        showErrorMessage(m_hWnd, getMessageText(OUT_OF_RANGE), rangeMessage());
        ui::setFocus(m_hWnd);
    }
    return false;
}

}  // namespace mfcutil::widgets
