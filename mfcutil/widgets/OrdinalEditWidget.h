#pragma once
// The whole-number fields of the parameter pages: an entry is evaluated as a
// script expression when the field loses the focus, truncated toward zero
// and tested against the field's constraint; a bad entry is reported and the
// focus goes back, so the page hears of the focus loss only after a good one.
// Its right-click menu is the edit control's own.

#include <cstdint>
#include <optional>
#include <string>

#include "mfcutil/widgets/EditWidget.h"

namespace mfcutil::widgets {

class OrdinalEditWidget : public EditWidget {
public:
    static constexpr int32_t NO_TARGET = -1;

    OrdinalEditWidget() = default;
    explicit OrdinalEditWidget(int32_t pickTarget) : pickTarget(pickTarget) {}
    OrdinalEditWidget(int32_t pickTarget, std::optional<int32_t> defaultValue)
        : pickTarget(pickTarget), defaultValue(defaultValue) {}

    // The entry's number truncated toward zero; none when it does not
    // evaluate or lies outside the 32-bit range. Shows nothing.
    std::optional<int32_t> evaluateExpression() const;
    // Shows the number in decimal; no value empties the field.
    void setValue(int32_t value);
    void setValue(std::optional<int32_t> value);
    const std::u16string& valueText() const { return valueText_; }

    // Kept for the page; the field itself uses neither.
    int32_t pickTarget = NO_TARGET;
    std::optional<int32_t> defaultValue = 0;
    // A script over `value`; empty for none.
    std::u16string constraint;

protected:
    bool onKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    std::u16string valueText_;
};

}  // namespace mfcutil::widgets
