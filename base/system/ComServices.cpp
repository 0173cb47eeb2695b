/*
 * Turns result codes of failed COM calls into readable text and lets the user decide whether a
 * failure counts. Both public functions share one lookup and differ in what they give when it
 * finds nothing: an empty text or a fixed phrase.
 */
#include "base/system/ComServices.h"

#include "base/FormatPrintf.h"
#include "base/system/SystemErrorText.h"
#include "platform/os/ComApartment.h"
#include "platform/os/Desktop.h"

namespace {

// MB_OKCANCEL | MB_ICONERROR | MB_SYSTEMMODAL
constexpr uint32_t kFailureBoxStyle = 0x1011;

Validified<std::u16string> systemTextOf(int32_t result) {
    uint32_t code = static_cast<uint32_t>(result);
    Validified<std::u16string> text = getSystemErrorText(code);
    // Results of facility 7 carry a system error code in their low 16 bits.
    if (!text.isValid() && (code & 0xFFFF0000u) == 0x80070000u) {
        // For 0x80070005 the upper half matches 0x8007, so the lookup is repeated with 5.
        text = getSystemErrorText(code & 0xFFFFu);
    }
    return text;
}

}  // namespace

std::u16string getComErrorText(int32_t result) { return systemTextOf(result).valueOr(std::u16string()); }

int32_t reportComFailure(int32_t result, std::u16string_view file, uint32_t line, std::u16string_view call) {
    const std::u16string explanation = systemTextOf(result).valueOr(u"Unknown error");
    const std::u16string message =
        formatPrintf(u"Call:\t%s\nCode:\t0x%X\nFile:\t%s:%u\n\n%s\n\nChoose cancel to ignore failure.", call,
                     static_cast<uint32_t>(result), file, line, explanation);
    // Any answer but Cancel, including a box that failed to show, keeps the failure.
    if (platform::showMessageBox(message, u"COM invocation failed", kFailureBoxStyle) ==
        platform::kIdCancel) {
        return platform::S_OK;
    }
    return result;
}
