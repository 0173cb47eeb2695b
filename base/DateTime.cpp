/*
 * Converts a count of microseconds since 1601 to and from calendar fields, locale texts, local
 * time and clock readings. Calendar work goes through toFields, which rejects values outside the
 * file-time range, so the getters and text builders share one range check. The locale texts all
 * come from localeForm, which lets ICU format the fields in UTC. Shifting to local time is a
 * separate step that callers take first, because the text functions never apply a zone themselves.
 */
#include "base/DateTime.h"

#include <fmt/format.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uloc.h>

#include <chrono>
#include <limits>
#include <memory>

#include "base/CodePage.h"
#include "base/LocaleHooks.h"
#include "platform/os/Clock.h"

namespace {

constexpr int64_t kMicrosecondsPerDay = 86400LL * 1000000;
constexpr int64_t kUnixEpoch = DateTime::kUnixEpoch;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochDays = kUnixEpoch / kMicrosecondsPerDay;
// The largest value whose file time still fits in 63 bits.
constexpr int64_t kLastValid = std::numeric_limits<int64_t>::max() / 10;

struct Fields {
    uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The calendar fields of a value, as the system's file-time conversion gives
// them; false outside the range it accepts.
bool toFields(int64_t value, Fields& fields) {
    // Nothing is written to the fields before this check passes, so a rejected value leaves them
    // as the caller set them.
    if (value < 0 || value > kLastValid) {
        return false;
    }
    int64_t days = value / kMicrosecondsPerDay;
    int64_t seconds = value % kMicrosecondsPerDay / 1000000;
    // sys_days counts from 1970 while the value counts from 1601, hence the shift by
    // kUnixEpochDays, which is 11,644,473,600,000,000 / 86,400,000,000 = 134,774 days.
    std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days - kUnixEpochDays}}};
    fields.year = static_cast<uint32_t>(static_cast<int>(date.year()));
    fields.month = static_cast<unsigned>(date.month());
    fields.day = static_cast<unsigned>(date.day());
    fields.hour = static_cast<uint32_t>(seconds / 3600);
    fields.minute = static_cast<uint32_t>(seconds / 60 % 60);
    fields.second = static_cast<uint32_t>(seconds % 60);
    return true;
}

// Ignores the success flag on purpose of the defaults: a value out of range yields all zeros,
// which the getters pass on.
Fields fieldsOf(int64_t value) {
    Fields fields;
    toFields(value, fields);
    return fields;
}

enum class Form { LongDate, ShortDate, ShortTime, Time };

// Rewrites a two-letter year field ("yy") of a pattern as the full year, the
// way the system's short dates show it; quoted literals stay as they are.
icu::UnicodeString withFullYear(const icu::UnicodeString& pattern) {
    icu::UnicodeString result;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length();) {
        char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            // A doubled quote, which stands for a literal apostrophe, flips the flag twice and so
            // leaves the state as it was.
            quoted = !quoted;
        }
        if (!quoted && c == u'y') {
            int32_t end = i;
            while (end < pattern.length() && pattern.charAt(end) == u'y') {
                ++end;
            }
            // In ICU patterns a single "y" prints the year in full, so "M/d/yy" becomes "M/d/y".
            // Runs of any other length, such as "yyyy", are copied unchanged.
            result.append(end - i == 2 ? icu::UnicodeString(u"y") : pattern.tempSubString(i, end - i));
            i = end;
            continue;
        }
        result.append(c);
        ++i;
    }
    return result;
}

// One locale form of a value's fields (shown as they stand, in no time zone);
// empty when the language is unknown or the value has no calendar fields.
std::u16string localeForm(int64_t value, Form form) {
    Fields fields;
    if (!toFields(value, fields)) {
        return {};
    }
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLocaleForLCID(currentLanguageIdentifier(), name, sizeof(name), &status);
    if (U_FAILURE(status) || name[0] == '\0') {
        return {};
    }
    icu::Locale locale(name);
    std::unique_ptr<icu::DateFormat> format;
    switch (form) {
        case Form::LongDate:
            format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
            break;
        case Form::ShortDate:
            format.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
            break;
        case Form::ShortTime:
            format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
            break;
        case Form::Time:
            format.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
            break;
    }
    // The cast also yields null for a null pointer, so this one check covers both a factory that
    // failed and a formatter without an editable pattern.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (simple == nullptr) {
        return {};
    }
    if (form == Form::ShortDate) {
        icu::UnicodeString pattern;
        simple->applyPattern(withFullYear(simple->toPattern(pattern)));
    }
    // The value already stands in the clock it should be shown in. With ICU's default zone the
    // text would be shifted by the local offset, a second time for values from toLocal. The
    // formatter takes ownership of the zone.
    simple->adoptTimeZone(icu::TimeZone::createTimeZone(u"Etc/UTC"));
    icu::UnicodeString text;
    // ICU dates are milliseconds since 1970, so the epoch is moved first and the microseconds are
    // then divided by 1000.
    simple->format(static_cast<UDate>((value - kUnixEpoch) / 1000), text);
    std::u16string result(text.getBuffer(), static_cast<size_t>(text.length()));
    // The system writes a plain blank before the day period where newer
    // locale data has a narrow no-break space.
    for (char16_t& c : result) {
        if (c == u'\u202F') {
            c = u' ';
        }
    }
    // The system's buffer holds 255 characters and a terminator.
    return result.size() < 256 ? result : std::u16string();
}

}  // namespace

DateTime DateTime::fromSecondsSince1970(int64_t seconds) {
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max();
    // Taking the epoch off before dividing leaves room for adding it back in the return below: up
    // to 9,211,727,563,254 seconds the sum still fits in 64 bits.
    constexpr int64_t kHighest = (kLimit - kUnixEpoch) / 1000000;
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min() / 1000000 - kUnixEpoch / 1000000 + 1;
    if (seconds > kHighest) {
        return DateTime(kLimit);
    }
    if (seconds < kLowest) {
        return DateTime(std::numeric_limits<int64_t>::min());
    }
    return DateTime(seconds * 1000000 + kUnixEpoch);
}

DateTime DateTime::now() { return fromFileTime(platform::systemTimeAsFileTime()); }

DateTime DateTime::fromDate(uint32_t day, uint32_t month, uint32_t year) {
    uint16_t d = static_cast<uint16_t>(day), m = static_cast<uint16_t>(month),
             y = static_cast<uint16_t>(year);
    if (y < 1601 || y > 30827) {
        return DateTime(0);
    }
    std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    // Catches days such as 30 February, which the conversion to sys_days would otherwise carry
    // over into March.
    if (!date.ok()) {
        return DateTime(0);
    }
    // For 5 March 2024 this is 19,787 days since 1970 plus 134,774, giving 154,561 days since
    // 1601.
    int64_t days = std::chrono::sys_days{date}.time_since_epoch().count() + kUnixEpochDays;
    return DateTime(days * kMicrosecondsPerDay);
}

uint32_t DateTime::getYear() const { return fieldsOf(value_).year; }
uint32_t DateTime::getMonth() const { return fieldsOf(value_).month; }
uint32_t DateTime::getDay() const { return fieldsOf(value_).day; }
uint32_t DateTime::getHour() const { return fieldsOf(value_).hour; }
uint32_t DateTime::getMinute() const { return fieldsOf(value_).minute; }
uint32_t DateTime::getSecond() const { return fieldsOf(value_).second; }

DateTime DateTime::toLocal() const { return DateTime(toLocalMicroseconds(value_)); }

std::u16string DateTime::toLongDateText() const { return localeForm(value_, Form::LongDate); }
std::u16string DateTime::toShortTimeText() const { return localeForm(value_, Form::ShortTime); }
std::u16string DateTime::toTimeText() const { return localeForm(value_, Form::Time); }
std::u16string DateTime::toShortText() const {
    return localeForm(value_, Form::ShortDate) + u" " + toShortTimeText();
}
std::u16string DateTime::toLongText() const { return toLongDateText() + u" " + toTimeText(); }

int64_t currentTimeMicroseconds() {
    uint64_t fileTime = static_cast<uint64_t>(platform::systemTimeAsFileTime());
    uint64_t high = fileTime & 0xFFFFFFFF00000000ULL;
    uint64_t low = fileTime & 0xFFFFFFFFULL;
    // Each half drops its own remainder. A file time of 4,294,967,300 splits into 4,294,967,296
    // and 4, giving 429,496,729 + 0, while dividing it whole gives 429,496,730.
    return static_cast<int64_t>(high / 10 + low / 10);
}

int64_t toLocalMicroseconds(int64_t microseconds) {
    int64_t sinceUnix = microseconds - kUnixEpoch;
    // Division truncates toward zero, so a negative remainder takes one more second off to round
    // down: 1 microsecond before 1970 belongs to second -1, not 0.
    int64_t seconds = sinceUnix / 1000000 - (sinceUnix % 1000000 < 0 ? 1 : 0);
    int64_t offset = 0;
    // The range is tested first, so the zone lookup runs only for values that have calendar
    // fields. When either test fails the input comes back unshifted, and the caller gets no sign
    // of it.
    if (microseconds < 0 || microseconds > kLastValid || !platform::localOffsetAt(seconds, offset)) {
        return microseconds;
    }
    return microseconds + offset * 1000000;
}

int64_t getTimeZoneBias() {
    int64_t offsetSeconds = 0;
    if (!platform::standardOffset(offsetSeconds)) {
        return 0;
    }
    // Minutes times 60 in 32 bits, widened, then times 1,000,000.
    int32_t biasMinutes = static_cast<int32_t>(-offsetSeconds / 60);
    // An offset of 3,600 seconds gives -60 minutes, then -3,600 seconds, and a result of
    // -3,600,000,000. Any part of the offset below a whole minute has been dropped by now.
    int32_t biasSeconds = biasMinutes * 60;
    return static_cast<int64_t>(biasSeconds) * 1000000;
}

int64_t performanceFrequency = platform::kPerformanceFrequency;

int64_t qpcToMicroseconds(int64_t reading, int64_t frequency) {
    if (frequency == 0) {
        // Avoids a division by zero; the result is then simply the reading times 1,000,000.
        frequency = 1;
    }
    // The largest 64-bit value divided by 1,000,000, rounded down: a reading of greater magnitude
    // could overflow the multiplication. The double path beyond it has only 53 bits of precision,
    // so its low digits may be off.
    constexpr int64_t kLargestExact = 9223372036854LL;
    if (reading <= kLargestExact && reading >= -kLargestExact) {
        return reading * 1000000 / frequency;
    }
    return static_cast<int64_t>(static_cast<double>(reading) * 1000000.0 / static_cast<double>(frequency));
}

int64_t getQPCMicroseconds() {
    return qpcToMicroseconds(platform::performanceCounter(), performanceFrequency);
}

std::u16string toDateText(DateTime value) {
    // A value without calendar fields is written as "0-0-0000", since fieldsOf then returns zeros.
    Fields f = fieldsOf(value);
    return toWideASCII(fmt::format("{}-{}-{:04}", f.day, f.month, f.year));
}

std::u16string localDateText() { return toDateText(DateTime::now().toLocal()); }

std::u16string localTimeText() {
    // The clock is read once for all three fields, so they cannot come from different instants, as
    // separate reads around a full minute could.
    Fields f = fieldsOf(DateTime::now().toLocal());
    return toWideASCII(fmt::format("{}:{:02}:{:02}", f.hour, f.minute, f.second));
}

std::u16string toDurationText(int64_t microseconds) {
    uint64_t seconds = static_cast<uint64_t>(microseconds) / 1000000;
    // The hours are written as a 32-bit unsigned number.
    auto hours = static_cast<uint32_t>(seconds / 3600);
    // For 90,061,000,000 microseconds there are 90,061 seconds: 25 hours, then 1501 % 60 = 1
    // minute and 1 second, written "25:01:01".
    return toWideASCII(fmt::format("{}:{:02}:{:02}", hours, seconds / 60 % 60, seconds % 60));
}
