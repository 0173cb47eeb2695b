// Code-page text: UTF-8 reads alike through both roads and round-trips when
// valid; single-byte code pages give back the bytes they decoded; cuts stay
// inside the text and never split a character.

#include <string>

#include "base/CodePage.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::text(data, size);
    const std::u16string wide = fromUTF8(bytes);
    fuzz::check(toWide(bytes, CP_UTF8) == wide && toWide(bytes) == wide, "UTF-8 reads apart by road");
    fuzz::check(fromUTF8(toUTF8(wide)) == wide, "UTF-16 does not survive UTF-8");
    const bool valid = isValidUTF8(bytes);
    if (valid) {
        fuzz::check(toUTF8(wide) == bytes, "valid UTF-8 does not survive UTF-16");
    }
    fuzz::check(fromUTF8Or1252(bytes) == (valid ? wide : toWide(bytes, CP_WINDOWS_1252)),
                "a file's text read by the wrong code page");
    fuzz::check(toWideASCII(bytes).size() == bytes.size(), "ASCII reading changed the length");

    // 1255 and 1258 are left out: their converters compose a letter and a following mark.
    for (uint32_t codePage : {1250u, 1251u, 1252u, 1253u, 1254u, 1256u, 1257u, 874u, 437u, 850u}) {
        const std::u16string decoded = toWide(bytes, codePage);
        if (decoded.find(u'\uFFFD') == std::u16string::npos) {
            fuzz::check(toNarrow(decoded, codePage) == bytes,
                        "a single-byte code page does not give its bytes back");
        }
    }
    for (uint32_t codePage : {1255u, 1258u, 932u, 936u, 949u, 950u, 54936u}) {
        toNarrow(toWide(bytes, codePage), codePage);
    }
    toNarrow(wide, CP_WINDOWS_1252);

    for (uint32_t codePage : {CP_UTF8, 932u, 1252u}) {
        const size_t limit = size / 2;
        const std::string cut = cutToByteLimit(bytes, limit, codePage);
        fuzz::check(cut.size() <= limit && bytes.substr(0, cut.size()) == cut, "a cut outside the text");
        if (codePage == CP_UTF8 && valid) {
            fuzz::check(isValidUTF8(cut), "a cut split a character");
        }
    }
    return 0;
}
