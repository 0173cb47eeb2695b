/*
 * Translates between the field's text and a uint32_t, with both readers going through one parse
 * and the optional setter clearing the field for no value.
 */
#include "mfcutil/widgets/UnsignedIntEditWidget.h"

#include "base/TextConversion.h"

namespace mfcutil::widgets {

std::optional<uint32_t> UnsignedIntEditWidget::getValue() const {
    const Validified<uint32_t> value = parseUInt32(getText());
    return value.isValid() ? std::optional<uint32_t>(value.getValue()) : std::nullopt;
}

// A typed 0 counts as a value; the fallback serves only text that does not parse.
uint32_t UnsignedIntEditWidget::getValue(uint32_t fallback) const { return getValue().value_or(fallback); }

void UnsignedIntEditWidget::setValue(uint32_t value) { setText(toText(value)); }

void UnsignedIntEditWidget::setValue(std::optional<uint32_t> value) {
    if (value) {
        setValue(*value);
    } else {
        clear();
    }
}

}  // namespace mfcutil::widgets
