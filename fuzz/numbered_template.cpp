// "%1" templates: the input is the template and up to nine argument texts,
// separated by NUL bytes. The narrow and the wide family fill a UTF-8 template
// alike; the template checks read any text.

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Format.h"
#include "base/locale/MessageTemplate.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= input.size() && parts.size() < 10; ++i) {
        if (i == input.size() || input[i] == '\0') {
            parts.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::string_view text = parts.front();
    const std::vector<std::string_view> narrowArguments(parts.begin() + 1, parts.end());
    std::vector<std::u16string> wideTexts;
    for (std::string_view part : narrowArguments) {
        wideTexts.push_back(fromUTF8(part));
    }
    const std::vector<std::u16string_view> wideArguments(wideTexts.begin(), wideTexts.end());
    const std::string narrowResult =
        substituteArguments(text, narrowArguments.data(), narrowArguments.size());
    const std::u16string wideText = fromUTF8(text);
    const std::u16string wideResult =
        substituteArguments(wideText, wideArguments.data(), wideArguments.size());
    if (isValidUTF8(input)) {
        fuzz::check(fromUTF8(narrowResult) == wideResult, "the narrow and wide families fill apart");
    }
    isNumberedTemplate(text);
    if (parts.size() > 1) {
        findPrintfMismatch(wideText, wideTexts.front());
    }
    return 0;
}
