// printf-style templates, as translators edit them: the first byte gives the
// number of arguments, the next bytes their kinds, the rest is the template.
// An ASCII template formats alike in the narrow and the wide family; the
// template checks read any text.

#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/FormatPrintf.h"
#include "base/locale/MessageTemplate.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The integers end in an ASCII letter in their low 16 bits, so that "%c" of
// one is the same character in both families.
PrintfArgument argument(uint8_t kind) {
    static const char narrowText[] = "text";
    static const char16_t wideText[] = u"wide";
    switch (kind % 11) {
        case 0:
            return PrintfArgument(int32_t{-65471});
        case 1:
            return PrintfArgument(uint32_t{3999989826u});
        case 2:
            return PrintfArgument(int64_t{-8589934525});
        case 3:
            return PrintfArgument(uint64_t{18000000000000000068u});
        case 4:
            return PrintfArgument(3.25);
        case 5:
            return PrintfArgument(-1e300);
        case 6:
            return PrintfArgument(narrowText);
        case 7:
            return PrintfArgument(wideText);
        case 8:
            return PrintfArgument('c');
        case 9:
            return PrintfArgument(u'w');
        default:
            return PrintfArgument(static_cast<const char*>(nullptr));
    }
}

bool isASCII(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t count = std::min<size_t>(data[0] % 8, size - 1);
    std::vector<PrintfArgument> arguments;
    for (size_t i = 0; i < count; ++i) {
        arguments.push_back(argument(data[1 + i]));
    }
    const std::string_view narrow = fuzz::text(data + 1 + count, size - 1 - count);
    const std::u16string wide = fromUTF8(narrow);
    const std::string narrowResult = formatPrintfArguments(narrow, arguments);
    const std::u16string wideResult = formatPrintfArguments(std::u16string_view(wide), arguments);
    fuzz::check(narrowResult.size() <= 4096 && wideResult.size() <= 4095, "a result beyond its limit");
    // "%c" of a byte above 0x7F is a byte in one family and a code unit in the
    // other, so only results that are UTF-8 compare.
    if (isASCII(narrow) && isValidUTF8(narrowResult) && narrowResult.size() < 4095 &&
        wideResult.size() < 4095) {
        fuzz::check(fromUTF8(narrowResult) == wideResult, "the narrow and wide families format apart");
    }
    isPrintfTemplate(narrow);
    findPrintfMismatch(wide, wide);
    return 0;
}
