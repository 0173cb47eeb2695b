#pragma once
// A number field with a range its owner sets: leaving it with a number
// outside the range reports the range and keeps the focus there; leaving it
// with text that is no number puts back what it showed when it got the focus
// (before any refused entry).

#include <optional>
#include <string>

#include "mfcutil/widgets/EditWidget.h"

namespace mfcutil::widgets {

class FloatEditWidget : public EditWidget {
public:
    // The trimmed text read as a number; within 1e-9 of zero gives 0.
    std::optional<double> getValue() const;
    // None while the field shows `current` ("%g"), else getValue.
    std::optional<double> getChangedValue(double current) const;
    bool showsValue(double value) const;
    // Clamped into [minimum, maximum], kept as the current value and shown in its canonical text.
    void setValue(double value);
    void setValue(std::optional<double> value);

    std::optional<double> currentValue() const { return current_; }
    const std::u16string& focusText() const { return focusText_; }

    // True after leaving with a number in range, false after an unreadable entry.
    bool accepted = false;
    bool minimumInclusive = true;
    bool maximumInclusive = true;
    double minimum = 0.0;
    double maximum = 0.0;

protected:
    bool onSetFocus();
    bool onKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    bool inRange(double value) const;
    std::u16string rangeMessage() const;

    std::optional<double> current_;
    std::u16string focusText_;
    bool refused_ = false;  // the last entry was out of range
};

}  // namespace mfcutil::widgets
