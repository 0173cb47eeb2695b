/*
 * Converts between file system paths and "file:" URLs. Both pathToFileUrl forms pass the path
 * through resolveRelative, let urlPrefix choose the leading slashes and then append the path with
 * '/' as separator. In the other direction fileUrlToPath walks the text with one position, which
 * decodeEscapes moves past each run of escapes, and toLocalPath chooses between that and plain
 * normalising.
 */
#include "base/system/FileUrl.h"

#include <new>
#include <type_traits>

#include "base/CodePage.h"
#include "base/NativePath.h"
#include "base/TextEditing.h"
#include "base/system/Files.h"
#include "base/system/Path.h"

namespace {

// Asked about single UTF-8 bytes, so every byte from 0x80 up is escaped. '%' is not in the set
// either: a literal percent becomes "%25" and reads back as itself.
bool isUrlSafe(unsigned char c) {
    // '#' would start a fragment: a reader would cut the path there.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '!' ||
           c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == '-' ||
           c == '.' || c == ':' || c == '_';
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

template <class S>
S urlPrefix(const S& path) {
    // "/abs" joins the URL's own third slash, unless its first name would then
    // read back as a drive ("/c:x" is "file:////c:x", not "file:///c:x").
    using C = typename S::value_type;
    const char* prefix = !path.empty() && path[0] == C('/') && !hasDrive(path, 1) ? "file://" : "file:///";
    S result;
    for (const char* p = prefix; *p != 0; ++p) {
        result.push_back(C(*p));
    }
    return result;
}

// Decodes the escapes from `pos` on; false for a malformed escape or a NUL.
bool decodeEscapes(const std::u16string& url, size_t& pos, std::u16string& out) {
    // The whole run is gathered before decoding, because one character can span several escapes:
    // "%c3%a9" is the two bytes of U+00E9.
    std::string bytes;
    while (pos < url.size() && url[pos] == u'%') {
        // A digit past the end counts as -1, so a URL ending in "%4" is malformed rather than read
        // out of bounds.
        int high = pos + 1 < url.size() ? hexValue(url[pos + 1]) : -1;
        int low = pos + 2 < url.size() ? hexValue(url[pos + 2]) : -1;
        if (high < 0 || low < 0) {
            return false;
        }
        char byte = static_cast<char>(high * 16 + low);
        if (byte == 0) {
            return false;
        }
        bytes.push_back(byte);
        pos += 3;
    }
    if (isValidUTF8(bytes)) {
        out += fromUTF8(bytes);
    } else {
        // A lone "%e9" is not UTF-8 and becomes U+00E9. The cast stops a signed char from widening
        // to 0xFFE9.
        for (char byte : bytes) {
            out.push_back(static_cast<unsigned char>(byte));
        }
    }
    return true;
}

// A relative path names a file in the current folder; drive and network texts
// stay as they are.
template <class S>
S resolveRelative(const S& path) {
    using C = typename S::value_type;
    bool drive = path.size() >= 2 && path[1] == C(':');
    if (path.empty() || isAbsolutePath(path) || drive) {
        return path;
    }
    std::u16string current = getCurrentFolder();
    if (current.empty()) {
        return path;
    }
    // The branch not taken is discarded at compile time, so each text type meets only the
    // combinePath call that fits it.
    if constexpr (std::is_same_v<S, std::string>) {
        return combinePath(toUTF8(current), path);
    } else {
        return combinePath(current, path);
    }
}

}  // namespace

bool isFileUrl(const std::u16string& text) { return text.size() > 5 && startsWithIgnoreCase(text, u"file:"); }

std::u16string pathToFileUrl(const std::u16string& given, bool escape) {
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string path = resolveRelative(given);
    std::u16string url = urlPrefix(path);
    if (!escape) {
        for (char16_t c : path) {
            url.push_back(c == u'\\' ? u'/' : c);
        }
        return url;
    }
    // Separators are tested first because isUrlSafe does not accept '/', which would otherwise
    // come out as "%2f".
    for (unsigned char byte : toUTF8(path)) {
        if (byte == '\\' || byte == '/') {
            url.push_back(u'/');
        } else if (isUrlSafe(byte)) {
            url.push_back(byte);
        } else {
            url.push_back(u'%');
            url.push_back(digits[byte >> 4]);
            url.push_back(digits[byte & 15]);
        }
    }
    return url;
}

std::string pathToFileUrl(const std::string& given) {
    std::string path = resolveRelative(given);
    std::string url = urlPrefix(path);
    for (char c : path) {
        url.push_back(c == '\\' ? '/' : c);
    }
    return url;
}

Validified<std::u16string> fileUrlToPath(const std::u16string& url) {
    try {
        std::u16string path;
        size_t pos = 0;
        auto skipSlashes = [&] {
            while (pos < url.size() && url[pos] == u'/') {
                ++pos;
            }
        };
        bool fileScheme = startsWithIgnoreCase(url, u"file:///");
        if (fileScheme) {
            pos = 8;
        }
        if (url.compare(pos, 2, u"//") == 0) {
            // Two more slashes: a network path.
            path = u"\\\\";
            skipSlashes();
        } else if (fileScheme) {
            if (!hasDrive(url, pos)) {
                // The URL's third slash is the root of the path.
                path = u"/";
                skipSlashes();
            }
        }
        while (pos < url.size()) {
            char16_t c = url[pos];
            if (c == u'%') {
                if (!decodeEscapes(url, pos, path)) {
                    return {};
                }
            } else if (c == u'/') {
                path.push_back(u'/');
                // A run of slashes counts as one separator; slashes written as "%2f" go through
                // decodeEscapes and are not merged.
                skipSlashes();
            } else {
                path.push_back(c);
                ++pos;
            }
        }
        return path;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Validified<std::u16string> toLocalPath(const std::u16string& pathOrUrl) {
    if (isFileUrl(pathOrUrl)) {
        return fileUrlToPath(pathOrUrl);
    }
    return normalizePath(pathOrUrl);
}
