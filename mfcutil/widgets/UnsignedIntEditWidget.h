#pragma once
// A field for unsigned whole numbers.

#include <cstdint>
#include <optional>

#include "mfcutil/widgets/EditWidget.h"

namespace mfcutil::widgets {

class UnsignedIntEditWidget : public EditWidget {
public:
    // None for an empty text, any character but a decimal digit (blanks
    // too) or a number above 4294967295.
    std::optional<uint32_t> getValue() const;
    uint32_t getValue(uint32_t fallback) const;
    void setValue(uint32_t value);
    // An empty text for no value.
    void setValue(std::optional<uint32_t> value);
};

}  // namespace mfcutil::widgets
