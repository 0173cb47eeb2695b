/*
 * Gives each window message name a number: the name is case-folded one code point at a time, then
 * looked up in a table under its lock, and a name not met before takes the next number.
 */
#include "platform/os/WindowMessages.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cerrno>

namespace platform {

namespace {

// U16_NEXT yields an unpaired surrogate as itself, which goes back as one unit, so malformed names
// fold too.
std::u16string fold(std::u16string_view name) {
    std::u16string folded;
    folded.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        UChar32 c = 0;
        U16_NEXT(name.data(), i, name.size(), c);
        c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (U_IS_BMP(c)) {
            folded.push_back(static_cast<char16_t>(c));
        } else {
            folded.push_back(U16_LEAD(c));
            folded.push_back(U16_TRAIL(c));
        }
    }
    return folded;
}

}  // namespace

uint32_t WindowMessageTable::registerName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaximumMessageNameLength) {
        errno = EINVAL;
        return 0;
    }
    std::u16string key = fold(name);
    std::lock_guard<std::mutex> guard(lock_);
    auto found = numbers_.find(key);
    if (found != numbers_.end()) {
        return found->second;
    }
    // next_ stops at 0x10000; names already registered are still answered then, because the lookup
    // comes first.
    if (next_ > kLastRegisteredMessage) {
        errno = ENOMEM;
        return 0;
    }
    uint32_t number = next_++;
    numbers_.emplace(std::move(key), number);
    return number;
}

uint32_t registerWindowMessage(std::u16string_view name) {
    // Never destroyed: windows may register from static destructors of other libraries.
    static WindowMessageTable* table = new WindowMessageTable();
    return table->registerName(name);
}

}  // namespace platform
