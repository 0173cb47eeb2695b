/*
 * Converts between UTF-16 and narrow text along three routes, chosen by code page number in
 * toNarrow and toWide: own code for UTF-8, a small table for Windows-1252, and iconv for the rest.
 * The own routes size their output for the worst case, write through a raw pointer and trim at the
 * end, while the iconv routes grow the output on demand. Malformed input is replaced and
 * conversion goes on after it. The iconv converters are kept per thread and reset each time they
 * are fetched, so a conversion must finish with one before the same converter is fetched again.
 */
#include "base/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '_';

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Code that picks a route goes through here first, so that 0 is treated as the process's page and
// never reaches iconv as a number.
uint32_t resolve(uint32_t codePage) { return codePage == CP_ACP ? getCodePage() : codePage; }

// ---------------------------------------------------------------- UTF-8

// Length of the well-formed UTF-8 sequence at s[0..n) (n > 0, s[0] >= 0x80), or
// the negated length of its maximal invalid subpart (at least 1 byte).
inline int sequenceLength(const unsigned char* s, size_t n) {
    unsigned char b0 = s[0];
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return n >= 2 && isContinuation(s[1]) ? 2 : -1;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // After E0 a second byte below A0 would be an overlong form of something under U+0800;
        // after ED one above 9F would encode a surrogate.
        unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        if (n < 2 || s[1] < lo || s[1] > hi) {
            return -1;
        }
        // E2 82 followed by 41 answers -2: the two bytes form one invalid piece, and 41 is then
        // read as a character of its own.
        return n >= 3 && isContinuation(s[2]) ? 3 : -2;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        // After F0 a second byte below 90 would encode a value under U+10000, and after F4 one
        // above 8F a value over U+10FFFF.
        unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (n < 2 || s[1] < lo || s[1] > hi) {
            return -1;
        }
        if (n < 3 || !isContinuation(s[2])) {
            return -2;
        }
        return n >= 4 && isContinuation(s[3]) ? 4 : -3;
    }
    // Reached by a stray continuation byte, by C0 and C1, which could only start overlong forms,
    // and by F5 and above.
    return -1;
}

// Copies ASCII while 8 bytes at a time are all below 0x80; answers how many were copied.
inline size_t copyAsciiRun(const unsigned char* s, size_t n, char16_t* out) {
    size_t i = 0;
    while (n - i >= 8) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        // The mask picks the top bit of each of the eight bytes, so byte order does not matter. A
        // block with any such bit is left uncopied, as are the last bytes when fewer than 8
        // remain; the caller takes those singly.
        if (word & 0x8080808080808080ull) {
            break;
        }
        for (int k = 0; k < 8; ++k) {
            out[i + k] = s[i + k];
        }
        i += 8;
    }
    return i;
}

// ---------------------------------------------------------------- Windows-1252

// Bytes 0x80..0x9F; the five bytes that have no character map to the C1 controls, as Windows does.
constexpr char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a code unit in Windows-1252, or 0 when it has none (U+0000 is handled by the caller).
inline unsigned char byteOf1252(char16_t c) {
    // In these ranges the byte value equals the code unit, so only the 32 table entries need a
    // search; U+20AC is found at index 0 and gives 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (k1252High[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return 0;
}

std::u16string wideFrom1252(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    char16_t* o = out.data();
    for (unsigned char b : text) {
        *o++ = (b >= 0x80 && b <= 0x9F) ? k1252High[b - 0x80] : char16_t(b);
    }
    return out;
}

std::string narrowTo1252(std::u16string_view text) {
    std::string out(text.size(), '\0');
    char* o = out.data();
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
        char16_t c = *p++;
        // Handled apart because a 0 from byteOf1252 means that there is no such byte.
        if (c == 0) {
            *o++ = 0;
            continue;
        }
        unsigned char b = byteOf1252(c);
        if (b == 0) {
            b = kDefaultChar;
            // The low half is consumed as well, so a surrogate pair yields one '_' and the result
            // can be shorter than the input, hence the resize at the end.
            if (isHighSurrogate(c) && p < end && isLowSurrogate(*p)) {
                ++p;
            }
        }
        *o++ = static_cast<char>(b);
    }
    out.resize(o - out.data());
    return out;
}

// ---------------------------------------------------------------- iconv

const char* wideEncoding() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// iconv's name of a code page number.
std::string iconvName(uint32_t codePage) {
    switch (codePage) {
        case 20127:
            return "ASCII";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 20932:
        case 51932:
            return "EUC-JP";
        case 51949:
            return "EUC-KR";
        case 54936:
            return "GB18030";
        case 10000:
            return "MACINTOSH";
        default:
            break;
    }
    if (codePage >= 28591 && codePage <= 28599) {
        // 28592 gives ISO-8859-2; the two pages tested next, 28603 and 28605, give ISO-8859-13 and
        // ISO-8859-15 by the same subtraction.
        return "ISO-8859-" + std::to_string(codePage - 28590);
    }
    if (codePage == 28603 || codePage == 28605) {
        return "ISO-8859-" + std::to_string(codePage - 28590);
    }
    return "CP" + std::to_string(codePage);
}

// One converter per code page and direction for each thread (iconv_t is not thread-safe).
class IconvCache {
public:
    ~IconvCache() {
        for (auto& entry : entries_) {
            if (entry.cd != invalid()) {
                iconv_close(entry.cd);
            }
        }
    }

    // A converter in its initial state, or invalid() when iconv does not know the code page.
    iconv_t get(uint32_t codePage, bool toWide) {
        for (auto& entry : entries_) {
            if (entry.codePage == codePage && entry.toWide == toWide) {
                if (entry.cd != invalid()) {
                    // Clears any shift state or held character that the previous conversion left
                    // in the cached converter.
                    iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);
                }
                return entry.cd;
            }
        }
        std::string name = iconvName(codePage);
        // The wide side is named with an explicit byte order, so iconv writes no byte order mark
        // into the result.
        iconv_t cd =
            toWide ? iconv_open(wideEncoding(), name.c_str()) : iconv_open(name.c_str(), wideEncoding());
        // Failed opens are stored too, so an unknown code page is not looked up again on this
        // thread.
        entries_.push_back(Entry{codePage, toWide, cd});
        return cd;
    }

    // iconv_open signals failure with this value, not with a null pointer.
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    struct Entry {
        uint32_t codePage;
        bool toWide;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

iconv_t converter(uint32_t codePage, bool toWide) {
    // The cache is built on a thread's first use and closes its converters when that thread ends.
    thread_local IconvCache cache;
    return cache.get(codePage, toWide);
}

std::string narrowByIconv(std::u16string_view text, uint32_t codePage) {
    iconv_t cd = converter(codePage, false);
    if (cd == IconvCache::invalid()) {
        return {};
    }
    // Two bytes per code unit first, doubled whenever the output does not fit.
    std::string out(text.size() * 2, '\0');
    size_t used = 0;
    auto grow = [&] { out.resize(out.size() * 2 + 16); };
    // iconv takes a non-const pointer to its input but does not modify the text.
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(char16_t);
    while (inLeft > 0) {
        char* o = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t result = iconv(cd, &in, &inLeft, &o, &outLeft);
        // Updated before the result is examined, because iconv may have converted part of the text
        // before it stopped; in and inLeft have moved on in step.
        used = o - out.data();
        if (result != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // A character the code page lacks (EILSEQ) or a lone high surrogate at the end (EINVAL).
        if (used == out.size()) {
            grow();
        }
        out[used++] = kDefaultChar;
        const char16_t* unit = reinterpret_cast<const char16_t*>(in);
        // The pair D83D DE00 is skipped as 4 bytes for one '_', while a lone surrogate or any
        // other unit is skipped as 2.
        size_t skip = inLeft >= 4 && isHighSurrogate(unit[0]) && isLowSurrogate(unit[1]) ? 4 : 2;
        skip = std::min(skip, inLeft);
        in += skip;
        inLeft -= skip;
    }
    // Return a stateful encoding to its initial shift state.
    for (;;) {
        char* o = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t result = iconv(cd, nullptr, nullptr, &o, &outLeft);
        used = o - out.data();
        if (result == static_cast<size_t>(-1) && errno == E2BIG) {
            grow();
            continue;
        }
        break;
    }
    out.resize(used);
    return out;
}

std::u16string wideByIconv(std::string_view text, uint32_t codePage) {
    iconv_t cd = converter(codePage, true);
    if (cd == IconvCache::invalid()) {
        return {};
    }
    // A first guess of one unit per byte plus one; E2BIG enlarges it.
    std::u16string out(text.size() + 1, u'\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t used = 0;  // in code units
    // The decoders that compose a letter with a following mark (Vietnamese,
    // Hebrew) hold the last letter back until the next byte or a flush comes.
    auto flush = [&] {
        for (;;) {
            // Recomputed on every pass, since a resize may move the string's storage.
            char* o = reinterpret_cast<char*>(out.data() + used);
            size_t outLeft = (out.size() - used) * sizeof(char16_t);
            size_t result = iconv(cd, nullptr, nullptr, &o, &outLeft);
            used = (o - reinterpret_cast<char*>(out.data())) / sizeof(char16_t);
            if (result == static_cast<size_t>(-1) && errno == E2BIG) {
                out.resize(out.size() * 2 + 8);
                continue;
            }
            break;
        }
    };
    while (inLeft > 0) {
        char* o = reinterpret_cast<char*>(out.data() + used);
        size_t outLeft = (out.size() - used) * sizeof(char16_t);
        size_t result = iconv(cd, &in, &inLeft, &o, &outLeft);
        used = (o - reinterpret_cast<char*>(out.data())) / sizeof(char16_t);
        if (result != static_cast<size_t>(-1)) {
            // Success means that all the input was taken in, so only the final flush is left.
            break;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + 8);
            continue;
        }
        flush();  // a held letter comes before the replacement
        if (used == out.size()) {
            out.resize(out.size() * 2 + 8);
        }
        out[used++] = kReplacement;
        // An incomplete sequence ends the text, and so does an invalid one
        // some decoders (Korean's) report after taking the last bytes in.
        if (errno == EINVAL || inLeft == 0) {
            break;
        }
        // Only one byte is dropped after an invalid sequence, and decoding resumes at the next,
        // which may begin a valid character.
        ++in;
        --inLeft;
    }
    flush();
    out.resize(used);
    return out;
}

// Bytes of `text` up to `limit` that end on a character boundary of an iconv code page.
size_t boundaryByIconv(std::string_view text, size_t limit, uint32_t codePage) {
    // Decodes the first `limit` bytes just to see how far iconv gets; the decoded text is thrown
    // away.
    iconv_t cd = converter(codePage, true);
    if (cd == IconvCache::invalid()) {
        return limit;
    }
    char16_t buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = limit;
    while (inLeft > 0) {
        char* o = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            // Only the scratch buffer is full; the next pass starts it over while the input
            // position is kept.
            continue;
        }
        if (errno == EINVAL) {  // the limit falls inside a character
            // With a limit of 5 whose last byte is the first half of a two-byte character, inLeft
            // is 1 and the cut falls at 4.
            return limit - inLeft;
        }
        if (inLeft == 0) {  // an invalid sequence reported once the bytes were taken in
            break;
        }
        ++in;  // an invalid byte counts as one character
        --inLeft;
    }
    return limit;
}

}  // namespace

uint32_t getCodePage() { return CP_UTF8; }

std::string toUTF8(std::u16string_view text) {
    std::string out;
    if (text.empty()) {
        return out;
    }
    // Three bytes per unit is the worst case: a single unit needs at most 3, and a surrogate pair
    // needs 4 for its two units.
    out.resize(text.size() * 3);
    unsigned char* o = reinterpret_cast<unsigned char*>(out.data());
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    while (p < end) {
        while (end - p >= 4) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // Zero only when all four units are below 0x80, so each of them fits in one byte.
            if (word & 0xFF80FF80FF80FF80ull) {
                break;
            }
            o[0] = static_cast<unsigned char>(p[0]);
            o[1] = static_cast<unsigned char>(p[1]);
            o[2] = static_cast<unsigned char>(p[2]);
            o[3] = static_cast<unsigned char>(p[3]);
            o += 4;
            p += 4;
        }
        // The fast loop may have used up the text, and reading *p would then run past the end.
        if (p == end) {
            break;
        }
        char32_t c = *p++;
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (isHighSurrogate(c) && p < end && isLowSurrogate(*p)) {
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            // A surrogate that reaches this branch has no partner; encoding it as it stands would
            // give ill-formed UTF-8.
            if (isHighSurrogate(c) || isLowSurrogate(c)) {
                c = kReplacement;
            }
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(o - reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::u16string fromUTF8(std::string_view text) {
    std::u16string out;
    fromUTF8(text, out);
    return out;
}

void fromUTF8(std::string_view text, std::u16string& out) {
    // Never more units than bytes; the string keeps its storage for the next text.
    out.resize(text.size());
    if (text.empty()) {
        return;
    }
    char16_t* o = out.data();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        size_t run = copyAsciiRun(s + i, n - i, o);
        i += run;
        o += run;
        if (i == n) {
            break;
        }
        unsigned char b0 = s[i];
        // Takes the ASCII bytes that copyAsciiRun left, either ahead of a non-ASCII byte in the
        // same block of eight or in a short tail.
        if (b0 < 0x80) {
            *o++ = b0;
            ++i;
            continue;
        }
        int length = sequenceLength(s + i, n - i);
        switch (length) {
            case 2:
                *o++ = char16_t(((b0 & 0x1F) << 6) | (s[i + 1] & 0x3F));
                break;
            case 3:
                *o++ = char16_t(((b0 & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
                break;
            case 4: {
                char32_t c = (char32_t(b0 & 0x07) << 18) | (char32_t(s[i + 1] & 0x3F) << 12) |
                             (char32_t(s[i + 2] & 0x3F) << 6) | char32_t(s[i + 3] & 0x3F);
                // F0 9F 98 80 decodes to 0x1F600; less 0x10000 that is 0xF600, whose upper part
                // 0x3D and lower ten bits 0x200 give D83D DE00.
                c -= 0x10000;
                *o++ = char16_t(0xD800 + (c >> 10));
                *o++ = char16_t(0xDC00 + (c & 0x3FF));
                break;
            }
            default:
                *o++ = kReplacement;
                // The negative length counts the bytes of the invalid piece, so E2 82 at the end
                // of the text becomes one U+FFFD and i moves on by 2.
                length = -length;
                break;
        }
        i += length;
    }
    out.resize(o - out.data());
}

bool isValidUTF8(std::string_view text) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // The same eight-byte test as in copyAsciiRun, without the copying. An empty text passes
        // as valid.
        while (n - i >= 8) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ull) {
                break;
            }
            i += 8;
        }
        if (i == n) {
            break;
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        int length = sequenceLength(s + i, n - i);
        if (length < 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::u16string fromUTF8Or1252(std::string_view bytes) {
    // A single invalid sequence sends the whole text to Windows-1252: 63 61 66 E9 ends in a
    // cut-off sequence, so it is read as "café".
    return isValidUTF8(bytes) ? fromUTF8(bytes) : wideFrom1252(bytes);
}

bool isKnownCodePage(uint32_t codePage) {
    const uint32_t page = resolve(codePage);
    if (page == CP_UTF8 || page == CP_WINDOWS_1252) {
        return true;
    }
    // Both directions are opened because iconv may support only one; the converters stay cached
    // for the conversions that follow.
    return converter(page, true) != IconvCache::invalid() && converter(page, false) != IconvCache::invalid();
}

namespace {

// UTF-8 holds every character but a lone surrogate, which becomes the
// default character like any other character a code page lacks.
std::string narrowToUTF8(std::u16string_view text) {
    std::u16string mended;  // a copy only when something is replaced
    for (size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i;
        } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
            // An empty `mended` means that nothing has been replaced yet, which is unambiguous
            // because the loop body runs only for a text with at least one unit.
            if (mended.empty()) {
                mended = text;
            }
            // One unit replaces one unit, so the index i fits both texts. Doing this ahead of
            // toUTF8 matters, since that function would turn the lone surrogate into U+FFFD
            // instead.
            mended[i] = static_cast<char16_t>(kDefaultChar);
        }
    }
    return toUTF8(mended.empty() ? text : std::u16string_view(mended));
}

}  // namespace

std::string toNarrow(std::u16string_view text, uint32_t codePage) {
    if (text.empty()) {
        return {};
    }
    switch (resolve(codePage)) {
        case CP_UTF8:
            return narrowToUTF8(text);
        case CP_WINDOWS_1252:
            return narrowTo1252(text);
        default:
            return narrowByIconv(text, resolve(codePage));
    }
}

std::u16string toWide(std::string_view text, uint32_t codePage) {
    if (text.empty()) {
        return {};
    }
    switch (resolve(codePage)) {
        case CP_UTF8:
            return fromUTF8(text);
        case CP_WINDOWS_1252:
            return wideFrom1252(text);
        default:
            return wideByIconv(text, resolve(codePage));
    }
}

std::u16string toWideASCII(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        out[i] = b < 0x80 ? char16_t(b) : u'\0';
    }
    return out;
}

std::u16string toWideASCII(const char* text) {
    // The null test must come first, as a string_view cannot be built from a null pointer.
    return text == nullptr ? std::u16string() : toWideASCII(std::string_view(text));
}

std::string cutToByteLimit(std::string_view text, size_t limit, uint32_t codePage) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    uint32_t page = resolve(codePage);
    size_t cut = limit;
    if (page == CP_UTF8) {
        // Step back to the lead byte of the character that the limit falls into, if it is cut.
        const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
        // Three steps back are enough, because the lead byte of a four-byte character that the
        // limit cuts is at most 3 bytes before it.
        for (size_t back = 1; back <= 3 && back <= limit; ++back) {
            size_t start = limit - back;
            if (isContinuation(s[start])) {
                continue;
            }
            // Measured against the whole text, not the limit, so that the bytes beyond the cut
            // count. For 61 C3 A9 with limit 2, C3 is 1 back and has length 2, so the cut moves to
            // 1.
            int length = s[start] >= 0x80 ? sequenceLength(s + start, text.size() - start) : 1;
            // An invalid sequence has a negative length, so it never moves the cut.
            if (length > static_cast<int>(back)) {
                cut = start;
            }
            break;
        }
    } else if (page != CP_WINDOWS_1252) {
        cut = boundaryByIconv(text, limit, page);
    }
    return std::string(text.substr(0, cut));
}
