#include "base/system/ComServices.h"

#include "base/system/SystemErrorText.h"

std::u16string getComErrorText(int32_t result) {
    uint32_t code = static_cast<uint32_t>(result);
    Validified<std::u16string> text = getSystemErrorText(code);
    // Results of facility 7 carry a system error code in their low 16 bits.
    if (!text.isValid() && (code & 0xFFFF0000u) == 0x80070000u) {
        text = getSystemErrorText(code & 0xFFFFu);
    }
    return text.valueOr(std::u16string());
}
