/*
 * Works on the text of paths, in wide and narrow strings alike: the templates hold the rules, and
 * the public overloads pick the character type. Both separators are read everywhere and '/' is
 * written, except that two leading backslashes mark a network text and survive normalising.
 * Joining rests on normalising, which drops trailing separators so that exactly one can be put
 * between the parts. Relative paths come from normalising both texts, splitting them into
 * components, dropping the shared front and joining the rest, so splitting and joining must agree
 * on what a root looks like. Names such as ".." are not resolved but treated like other names.
 */
#include "base/system/Path.h"

#include <algorithm>

#include "base/NativePath.h"

namespace {

template <class C>
bool isSeparator(C c) {
    return c == C('/') || c == C('\\');
}

// Changes A to Z only and leaves every other character alone, so the comparisons built on it do
// not depend on a locale.
template <class C>
C lowerAscii(C c) {
    return (c >= C('A') && c <= C('Z')) ? C(c - C('A') + C('a')) : c;
}

// `upperDrive` false keeps the letter of a leading "x:" as given: a name that
// joins a folder is a file name, and on disk "e:" is not "E:".
template <class S>
S normalizeT(const S& path, bool upperDrive = true) {
    using C = typename S::value_type;
    S result;
    if (path.empty()) {
        return result;
    }
    result.reserve(path.size());
    size_t i = 0;
    if (path[0] == C('\\') && path.size() > 1 && path[1] == C('\\')) {
        // A network text keeps its two backslashes.
        result.append(2, C('\\'));
        // Further separators after the first two are skipped, so four leading backslashes before a
        // server name come out as two. Two leading forward slashes do not reach this branch: "//a"
        // becomes "/a".
        i = 2;
        while (i < path.size() && isSeparator(path[i])) {
            ++i;
        }
    } else if (isSeparator(path[0])) {
        // The root separator is written at once instead of being left pending, since a pending one
        // is lost when no name follows; "/" alone must stay "/".
        result.push_back(C('/'));
        while (i < path.size() && isSeparator(path[i])) {
            ++i;
        }
    } else if (hasDrive(path)) {
        C letter = path[0];
        if (upperDrive && letter >= C('a') && letter <= C('z')) {
            letter = C(letter - C('a') + C('A'));
        }
        result.push_back(letter);
        result.push_back(C(':'));
        i = 2;
    }
    // A separator is only remembered here and written when another character follows. That turns a
    // run into one '/' and drops a trailing one: "a\\b//" gives "a/b", and "c:/" gives "C:".
    bool pending = false;
    for (; i < path.size(); ++i) {
        if (isSeparator(path[i])) {
            pending = true;
            continue;
        }
        if (pending) {
            result.push_back(C('/'));
            pending = false;
        }
        result.push_back(path[i]);
    }
    return result;
}

template <class S>
bool isAbsoluteT(const S& path) {
    if (path.empty()) {
        return false;
    }
    if (isSeparator(path[0])) {
        return true;  // '\' is read as '/', so "\a" names the same file as "/a"
    }
    // A drive alone is not enough: "C:/a" is absolute, while "C:a" and "C:" are not, because no
    // separator stands at index 2.
    return path.size() >= 3 && hasDrive(path) && isSeparator(path[2]);
}

// An absolute second path replaces the first, and when either part is empty the other comes back
// as given, not normalised. Otherwise both are normalised first, so "C:/" shrinks to "C:" and
// joining it with "x" gives "C:/x", with no doubled separator.
template <class S>
S combineT(const S& first, const S& second) {
    using C = typename S::value_type;
    if (isAbsoluteT(second) || first.empty()) {
        return second;
    }
    if (second.empty()) {
        return first;
    }
    S a = normalizeT(first);
    S b = normalizeT(second, false);
    // A root ("/" or "\\") already ends with a separator.
    bool aEnds = !a.empty() && isSeparator(a.back());
    bool bStarts = !b.empty() && isSeparator(b.front());
    if (aEnds && bStarts) {
        return a + b.substr(1);
    }
    if (aEnds || bStarts) {
        return a + b;
    }
    return a + C('/') + b;
}

template <class S>
size_t findLastSeparatorT(const S& path) {
    // The index is tested before it is lowered, so position 0 is still examined and an empty path
    // is never indexed, although size_t cannot go below zero.
    for (size_t i = path.size(); i-- > 0;) {
        if (isSeparator(path[i])) {
            return i;
        }
    }
    return S::npos;
}

// The result is never empty: "a/b" gives "a", a bare name or an empty path gives ".", and "C:a"
// gives "C:".
template <class S>
S getFolderT(const S& path) {
    using C = typename S::value_type;
    size_t i = findLastSeparatorT(path);
    if (i != S::npos) {
        if (i == 0) {
            return S(1, C('/'));  // the root folder, of "/a" and "\a" alike
        }
        // Keeps the separator of a drive root: the folder of "C:/a" is "C:/", since "C:" alone
        // would not count as absolute.
        if (i == 2 && hasDrive(path)) {
            return path.substr(0, 3);
        }
        return path.substr(0, i);
    }
    if (hasDrive(path)) {
        return path.substr(0, 2);
    }
    return S(1, C('.'));
}

// Takes what follows the last separator, so a path ending in one gives an empty name. Without a
// separator the drive is cut off: "C:a" gives "a".
template <class S>
S getFilenameT(const S& path) {
    size_t i = findLastSeparatorT(path);
    if (i != S::npos) {
        return path.substr(i + 1);
    }
    if (hasDrive(path)) {
        return path.substr(2);
    }
    return path;
}

// The dot belongs to the result: "a.txt" gives ".txt". Without a dot the result is empty.
template <class S>
S getExtensionT(const S& path) {
    size_t dot = path.rfind(typename S::value_type('.'));
    return dot == S::npos ? S() : path.substr(dot);
}

template <class S>
S removeExtensionT(const S& path) {
    size_t dot = path.rfind(typename S::value_type('.'));
    return dot == S::npos ? path : path.substr(0, dot);
}

// The extension is passed without its dot, which is added here: "a.txt" with "bak" gives "a.bak".
// Text from getExtension already has a dot and would end up with two. An empty extension just
// removes the old one.
template <class S>
S replaceExtensionT(const S& path, const S& extension) {
    S result = removeExtensionT(path);
    if (!extension.empty()) {
        result.push_back(typename S::value_type('.'));
        result += extension;
    }
    return result;
}

template <class S>
bool endsWithIgnoreCaseT(const S& text, const S& suffix) {
    // This must come before the subtraction below, which would wrap round for a suffix longer than
    // the text. An empty suffix matches every text.
    if (suffix.size() > text.size()) {
        return false;
    }
    size_t offset = text.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (lowerAscii(text[offset + i]) != lowerAscii(suffix[i])) {
            return false;
        }
    }
    return true;
}

// Separators are not in this set because it is applied to whole paths. The colon is, so a caller
// has to step over a drive before testing.
bool isInvalidPathChar(char16_t c) {
    return c == u'"' || c == u'*' || c == u':' || c == u'<' || c == u'>' || c == u'?' || c == u'|';
}

}  // namespace

std::u16string normalizePath(const std::u16string& path) { return normalizeT(path); }
std::string normalizePath(const std::string& path) { return normalizeT(path); }
bool isAbsolutePath(const std::u16string& path) { return isAbsoluteT(path); }
bool isAbsolutePath(const std::string& path) { return isAbsoluteT(path); }

// Only backslashes count, and a third character other than a backslash must follow. Normalising
// keeps the leading pair, so the test also works on normalised text.
bool isUNCPath(const std::u16string& path) {
    return path.size() > 2 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'\\';
}

// The root, if there is one, becomes the first component: "/a/b" gives "/", "a", "b", and "C:/a"
// gives "C:", "a". Empty names between or after separators are dropped, and an empty path gives no
// components.
std::vector<std::u16string> splitPath(const std::u16string& path) {
    std::vector<std::u16string> components;
    size_t i = 0;
    if (path.empty()) {
        return components;
    }
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
        // "\\server" is the root of a network text; its name compares exactly.
        size_t end = 2;
        while (end < path.size() && !isSeparator(path[end])) {
            ++end;
        }
        components.push_back(path.substr(0, end));
        i = end;
    } else if (isSeparator(path[0])) {
        components.push_back(u"/");
        i = 1;
    } else if (hasDrive(path) && (path.size() == 2 || isSeparator(path[2]))) {
        components.push_back(path.substr(0, 2));
        i = 2;
    }
    // A drive-relative text ("P:x") keeps its first name with the drive, so
    // joining the components gives it back unchanged.
    while (i < path.size()) {
        size_t end = i;
        while (end < path.size() && !isSeparator(path[end])) {
            ++end;
        }
        if (end > i) {
            components.push_back(path.substr(i, end - i));
        }
        i = end + 1;
    }
    return components;
}

// Folds the components from left to right, starting from an empty text, so the first is taken as
// it stands. An absolute component further on would discard everything before it. No components
// give an empty text.
std::u16string joinPath(const std::vector<std::u16string>& components) {
    std::u16string result;
    for (const auto& component : components) {
        result = combineT(result, component);
    }
    return result;
}

std::u16string combinePath(const std::u16string& first, const std::u16string& second) {
    return combineT(first, second);
}
std::string combinePath(const std::string& first, const std::string& second) {
    return combineT(first, second);
}

Validified<std::u16string> combinePath(const Validified<std::u16string>& first,
                                       const Validified<std::u16string>& second) {
    // An invalid part is ignored in favour of the other one; if both are invalid, the result is
    // the second and so invalid too.
    if (!first.isValid()) {
        return second;
    }
    if (!second.isValid()) {
        return first;
    }
    return combineT(*first, *second);
}

// Target "C:/a/b/c" with base "C:/a/d" shares "C:" and "a"; one base component is left, so the
// result is "../b/c". Equal paths give an empty text. Whenever no relative form is made, the
// normalised target comes back, not the text as passed.
std::u16string makeRelativePath(const std::u16string& target, const std::u16string& base, bool onlyBelow) {
    std::u16string t = normalizePath(target);
    if (t.empty()) {
        return t;
    }
    std::u16string b = normalizePath(base);
    if (isUNCPath(t) && !isUNCPath(b)) {
        return t;
    }
    std::vector<std::u16string> tc = splitPath(t);
    std::vector<std::u16string> bc = splitPath(b);
    // Different roots have no relative path between them. Two relative paths must likewise share
    // their first name. Normalising has already put the drive letters in upper case, so "c:" and
    // "C:" match here.
    if (tc.empty() || bc.empty() || tc[0] != bc[0]) {
        return t;
    }
    // Folder names compare exactly: the file system tells case apart.
    size_t common = 0;
    while (common < tc.size() && common < bc.size() && tc[common] == bc[common]) {
        ++common;
    }
    // A component of the base left unmatched means the target is not inside it, and the result
    // would need "..".
    if (onlyBelow && common < bc.size()) {
        return t;
    }
    // One ".." for each base component beyond the shared ones; the loop above stops at the base's
    // size, so the subtraction cannot wrap.
    std::vector<std::u16string> parts(bc.size() - common, u"..");
    parts.insert(parts.end(), tc.begin() + static_cast<ptrdiff_t>(common), tc.end());
    return joinPath(parts);
}

std::u16string getFolder(const std::u16string& path) { return getFolderT(path); }
std::string getFolder(const std::string& path) { return getFolderT(path); }
std::u16string getFilename(const std::u16string& path) { return getFilenameT(path); }
std::string getFilename(const std::string& path) { return getFilenameT(path); }
size_t findLastSeparator(const std::u16string& path) { return findLastSeparatorT(path); }
size_t findLastSeparator(const std::string& path) { return findLastSeparatorT(path); }
std::u16string getExtension(const std::u16string& path) { return getExtensionT(path); }
std::string getExtension(const std::string& path) { return getExtensionT(path); }
std::u16string removeExtension(const std::u16string& path) { return removeExtensionT(path); }
std::string removeExtension(const std::string& path) { return removeExtensionT(path); }
std::u16string replaceExtension(const std::u16string& path, const std::u16string& extension) {
    return replaceExtensionT(path, extension);
}
std::string replaceExtension(const std::string& path, const std::string& extension) {
    return replaceExtensionT(path, extension);
}
// The file name is taken first so that a dot in a folder name does not count: "a.b/c" gives "c",
// and "a.b/c.txt" does too.
std::u16string getBaseName(const std::u16string& path) { return removeExtensionT(getFilenameT(path)); }
std::string getBaseName(const std::string& path) { return removeExtensionT(getFilenameT(path)); }
bool endsWithIgnoreCase(const std::u16string& text, const std::u16string& suffix) {
    return endsWithIgnoreCaseT(text, suffix);
}
bool endsWithIgnoreCase(const std::string& text, const std::string& suffix) {
    return endsWithIgnoreCaseT(text, suffix);
}

// Unlike normalizePath, this keeps a trailing separator, leaves the drive letter alone and reduces
// the two leading backslashes of a network text to one '/'.
std::u16string collapseSeparators(const std::u16string& path) {
    std::u16string result;
    result.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (isSeparator(path[i])) {
            if (i == 0 || !isSeparator(path[i - 1])) {
                result.push_back(u'/');
            }
        } else {
            result.push_back(path[i]);
        }
    }
    return result;
}

bool isValidPath(const std::u16string& path) {
    size_t i = 0;
    if (path.size() >= 3 && isSeparator(path[0]) && isSeparator(path[1])) {
        // The server name of a network text.
        for (i = 2; i < path.size() && !isSeparator(path[i]); ++i) {
            if (isInvalidPathChar(path[i])) {
                return false;
            }
        }
    } else if (path.size() >= 3 && hasDrive(path) && isSeparator(path[2])) {
        // Steps over the drive's colon, which the loop below would refuse. A colon anywhere else
        // fails, so "C:a" and "C:" are invalid, while an empty path passes.
        i = 3;
    }
    for (; i < path.size(); ++i) {
        if (isInvalidPathChar(path[i])) {
            return false;
        }
    }
    return true;
}

bool isValidFileName(const char16_t* name) {
    if (name == nullptr || *name == 0) {
        return false;
    }
    std::u16string text(name);
    if (text.size() > 260) {
        return false;
    }
    bool onlyDots = true;
    for (char16_t c : text) {
        if (c < 32 || c == u'"' || c == u'*' || c == u'/' || c == u':' || c == u'<' || c == u'>' ||
            c == u'?' || c == u'\\' || c == u'|') {
            return false;
        }
        onlyDots = onlyDots && c == u'.';
    }
    // Refuses "." and "..", which name folders, along with longer runs of dots.
    if (onlyDots) {
        return false;
    }
    // Device names are reserved whatever extension follows, so only the part before the first dot
    // is compared: "CON.txt" is refused as "con". Without a dot, the whole name is taken.
    std::u16string base = text.substr(0, text.find(u'.'));
    for (auto& c : base) {
        c = lowerAscii(c);
    }
    if (base == u"aux" || base == u"con" || base == u"nul" || base == u"prn" || base == u"clock$") {
        return false;
    }
    // The length test limits this to a single digit: "com1" is refused, "com10" is not.
    if (base.size() == 4 && (base.compare(0, 3, u"com") == 0 || base.compare(0, 3, u"lpt") == 0) &&
        base[3] >= u'0' && base[3] <= u'9') {
        return false;
    }
    return true;
}

// Characters are dropped, not replaced: "a/b:c" gives "abc". The result can be empty or a device
// name, which isValidFileName refuses.
std::u16string removeInvalidFileNameChars(const std::u16string& text) {
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (c != u'"' && c != u'*' && c != u'/' && c != u':' && c != u'<' && c != u'>' && c != u'\\' &&
            c != u'|') {
            result.push_back(c);
        }
    }
    return result;
}
