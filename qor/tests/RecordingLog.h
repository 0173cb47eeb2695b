#pragma once
// The log a recording stand-in library keeps of the calls made into it: one
// line per call, added under a lock; the tests read and clear it through the
// library's own functions. Numbers are written in the "C" locale, whatever
// the process's locale is.

#include <locale.h>
#include <cstdio>
#include <mutex>
#include <string>

class RecordingLog {
public:
    // A printf format with its arguments; without arguments the text as it stands.
    template <class... Arguments>
    void add(const char* format, Arguments... arguments) {
        locale_t previous = uselocale(cLocale());
        char line[256];
        if constexpr (sizeof...(Arguments) == 0) {
            std::snprintf(line, sizeof line, "%s", format);
        } else {
            std::snprintf(line, sizeof line, format, arguments...);
        }
        uselocale(previous);
        std::lock_guard guard(mutex_);
        text_ += line;
    }
    // Valid until the next add or clear.
    const char* text() const { return text_.c_str(); }
    void clear() {
        std::lock_guard guard(mutex_);
        text_.clear();
    }

private:
    static locale_t cLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }

    std::mutex mutex_;
    std::string text_;
};
