#include "base/locale/LanguageRules.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

namespace {

// The ICU locale name of an LCID; empty when ICU does not know the identifier.
std::string icuLocaleName(uint32_t languageIdentifier) {
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uloc_getLocaleForLCID(languageIdentifier, name, sizeof name, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) {
        return std::string();
    }
    return std::string(name, static_cast<std::size_t>(length));
}

// One collator per identifier, opened on first use and kept: opening is costly,
// and comparing through a shared collator is safe from any thread.
class CollatorCache {
public:
    ~CollatorCache() {
        for (auto& entry : collators_) {
            if (entry.second != nullptr) {
                ucol_close(entry.second);
            }
        }
    }

    const UCollator* get(uint32_t languageIdentifier) {
        std::lock_guard guard(lock_);
        auto found = collators_.find(languageIdentifier);
        if (found != collators_.end()) {
            return found->second;
        }
        UCollator* collator = nullptr;
        std::string name = icuLocaleName(languageIdentifier);
        if (!name.empty()) {
            UErrorCode status = U_ZERO_ERROR;
            collator = ucol_open(name.c_str(), &status);
            if (U_FAILURE(status)) {
                collator = nullptr;
            } else {
                // Secondary strength: case is ignored, accents are not.
                ucol_setStrength(collator, UCOL_SECONDARY);
            }
        }
        collators_.emplace(languageIdentifier, collator);
        return collator;
    }

private:
    std::mutex lock_;
    std::map<uint32_t, UCollator*> collators_;
};

CollatorCache& collatorCache() {
    static CollatorCache cache;
    return cache;
}

}  // namespace

int32_t compareIgnoreCaseByLanguage(uint32_t languageIdentifier, std::u16string_view a,
                                    std::u16string_view b) {
    if (a.size() > INT32_MAX || b.size() > INT32_MAX) {
        return 0;
    }
    const UCollator* collator = collatorCache().get(languageIdentifier);
    if (collator == nullptr) {
        return 0;
    }
    // The collation ignores U+0000; it counts as a character that sorts before
    // all others, so the texts are compared piece by piece between them.
    for (;;) {
        size_t endA = std::min(a.find(u'\0'), a.size());
        size_t endB = std::min(b.find(u'\0'), b.size());
        switch (ucol_strcoll(collator, a.data(), static_cast<int32_t>(endA), b.data(),
                             static_cast<int32_t>(endB))) {
            case UCOL_LESS:
                return -1;
            case UCOL_GREATER:
                return 1;
            default:
                break;
        }
        if (endA == a.size() || endB == b.size()) {
            return endA == a.size() ? (endB == b.size() ? 0 : -1) : 1;
        }
        a.remove_prefix(endA + 1);
        b.remove_prefix(endB + 1);
    }
}

Validified<std::u16string> toLowerCaseByLanguage(uint32_t languageIdentifier, std::u16string_view text) {
    if (collatorCache().get(languageIdentifier) == nullptr) {
        return {};
    }
    std::size_t end = text.find(u'\0');
    if (end == std::u16string_view::npos) {
        end = text.size();
    }
    std::u16string lower;
    lower.reserve(end);
    std::size_t i = 0;
    while (i < end) {
        UChar32 c;
        U16_NEXT(text.data(), i, end, c);
        c = u_tolower(c);
        if (U_IS_BMP(c)) {
            lower.push_back(static_cast<char16_t>(c));
        } else {
            lower.push_back(U16_LEAD(c));
            lower.push_back(U16_TRAIL(c));
        }
    }
    return lower;
}
