#pragma once
// The up-down control beside a number field: each arrow steps the number in
// its buddy by one unit of the field's last decimal, clamped to [minimum,
// maximum], keeping the field's count of decimals. Showing or hiding the
// spin shows or hides its whole row (label, field and spin).

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/controls/ControlObjects.h"

namespace mfcutil::widgets {

class SpinWidget : public platform::ui::CSpinButtonCtrl {
public:
    // The owning page sets both before the spin can be pressed.
    double minimum = 0.0;
    double maximum = 1.0;

    void enableWithBuddy(bool enable);

    // The decimals of a number's text: the digits after the integer part
    // and whatever non-digits follow it ("12.345" 3, ".25" 2, "1e-3" 1).
    static int countDecimals(std::u16string_view text);
    // The stepped text of a buddy's text for the arrow's delta, or none when
    // the text is not a plain number.
    std::optional<std::u16string> steppedText(std::u16string_view text, int32_t delta) const;

protected:
    void onDeltaPosition(platform::ui::NotifyHeader* header, platform::ui::LResult* result);
    void OnShowWindow(bool show, uint32_t status);
    DECLARE_MESSAGE_MAP()
};

}  // namespace mfcutil::widgets
