// Message lookup (the path of every user-visible text) on one and eight
// threads, and format() beside plain string concatenation of the same parts.

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

#include "base/Format.h"
#include "base/TextConversion.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"

namespace {

// Times the fetching of a registered message's text and the building of texts from parts, each
// beside a hand-written reference that yields a comparable string. Every loop builds a fresh
// string and hands it to DoNotOptimize, so the work can't be dropped as unused. The lookup needs a
// current locale, which is set up before its timed loop starts; the formatting pairs don't set
// one.
const Message kLookupText{"Unable to open the file '%1'."};

Locale* setUpLocale() {
    // Initialisation of a function-local static runs once: when eight benchmark threads arrive
    // together, one sets the locale and the others wait for it.
    static Locale* locale = [] {
        Locale* native = getNativeLocale(u"Built-in");
        native->setCountry(u"en");
        setCurrentLocale(native);
        return native;
    }();
    return locale;
}

// Record id (one atomic load) and a copy of the text under the localization lock.
void BM_MessageLookup(benchmark::State& state) {
    setUpLocale();
    for (auto _ : state) {
        std::u16string text = getMessageText(kLookupText.getId());
        benchmark::DoNotOptimize(text);
    }
}
// Wall-clock time, because CPU time would leave out what a thread spends blocked on a lock.
BENCHMARK(BM_MessageLookup)->Threads(1)->Threads(8)->UseRealTime();

// Reference: an uncontended mutex and a copy of a text of the same length.
void BM_MutexAndCopy(benchmark::State& state) {
    // Static so that all threads of a run share one mutex; a plain local would give each its own.
    static std::mutex lock;
    // 29 is the length of kLookupText, counting '%1' as two characters.
    static const std::u16string source(29, u'x');
    for (auto _ : state) {
        std::lock_guard guard(lock);
        // Declared after the guard, so the copy is both made and destroyed while the mutex is
        // held.
        std::u16string text = source;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MutexAndCopy)->Threads(1)->Threads(8)->UseRealTime();

const std::u16string kPath = u"/home/user/parts/housing-top.stl";

void BM_FormatWide(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string text = format(u"Unable to open the file '%1' (%2 bytes).", kPath, 123456);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatWide);

void BM_ConcatenateWide(benchmark::State& state) {
    for (auto _ : state) {
        // The first + creates a string; the later ones can append to that temporary's buffer.
        std::u16string text = u"Unable to open the file '" + kPath + u"' (" + toText(123456) + u" bytes).";
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ConcatenateWide);

void BM_FormatWideSixDoubles(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string text = format(u"Bounding box of stock: (%1, %2, %3) -> (%4, %5, %6).", -12.5, -30.0,
                                     0.0, 112.5, 30.0, 42.25);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatWideSixDoubles);

void BM_ConcatenateWideSixDoubles(benchmark::State& state) {
    for (auto _ : state) {
        // Each toTextG call returns its own text, six per iteration, before the pieces are joined.
        std::u16string text = u"Bounding box of stock: (" + toTextG(-12.5) + u", " + toTextG(-30.0) + u", " +
                              toTextG(0.0) + u") -> (" + toTextG(112.5) + u", " + toTextG(30.0) + u", " +
                              toTextG(42.25) + u").";
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ConcatenateWideSixDoubles);

void BM_FormatNarrow(benchmark::State& state) {
    // Built outside the loop, so only its insertion into the result is timed.
    const std::string name = "housing-top";
    for (auto _ : state) {
        std::string text = format("Operation %1 - %2", 17, name);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatNarrow);

void BM_ConcatenateNarrow(benchmark::State& state) {
    const std::string name = "housing-top";
    for (auto _ : state) {
        std::string text = "Operation " + toNarrowText(17) + " - " + name;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ConcatenateNarrow);

}  // namespace
