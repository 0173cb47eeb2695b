#include "base/TextScanner.h"

#include <locale.h>

#include <cerrno>
#include <cstdlib>

#include "base/Exception.h"

namespace {

// The "C" locale, made once and kept for the life of the process.
locale_t cLocale() {
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

double TextScanner::readDouble() {
    locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(nullptr)) {
        throwException(MemoryException(u"Failed to allocate memory."));
    }
    char* stop = nullptr;
    errno = 0;
    double value = ::strtod_l(cursor, &stop, locale);
    if (stop == cursor || (value == 0.0 && errno == ERANGE)) {
        throwException(ParseException());
    }
    cursor = stop;
    return value;
}
