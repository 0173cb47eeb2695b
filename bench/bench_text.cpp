// Text conversions in MB/s (of input) beside glibc iconv converting the same
// text between the same encodings, plus the "%g" number text beside snprintf.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <bit>
#include <cstdio>
#include <string>

#include "base/CodePage.h"
#include "base/TextConversion.h"

namespace {

// About 1 MB of text of three kinds: English, German (a few two-byte
// characters) and Japanese (three bytes per character in UTF-8).
std::u16string sampleText(int kind) {
    // The benchmark argument selects the line: 0 is English, 1 German, and any other value falls
    // through to Japanese.
    const char16_t* line =
        kind == 0   ? u"The quick brown fox jumps over the lazy dog; tool 12 at 0.25 mm stepover.\n"
        : kind == 1 ? u"Gr\u00fc\u00dfe aus M\u00fcnchen: Fr\u00e4ser \u00d8 12 mm, "
                      u"Zustellung 0,25 mm, Vorschub 1200 mm/min \u2013 fertig.\n"
                    : u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8\u3067\u3059\u3002"
                      u"\u5de5\u5177\u5f84 12 mm\u3001\u52a0\u5de5\u5e45 0.25 mm\u3002\n";
    std::u16string text;
    // Whole lines are appended until there are at least 524,288 UTF-16 units, about 1 MiB, so no
    // character is cut at the end. In UTF-8 the English text is half that size, one byte per unit.
    while (text.size() < (1u << 19)) {
        text += line;
    }
    return text;
}

// Indexed by the same argument that selects the sample text, so the order must match it and the
// argument must stay within 0 to 2.
const char* const kKindNames[] = {"english", "german", "japanese"};

// Naming the byte order matches the in-memory char16_t text and keeps iconv from writing a byte
// order mark, as it would for plain "UTF-16".
const char* wideEncoding() { return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"; }

// Converts with iconv into an output buffer made once for the worst case, so
// that the reference measures the conversion and not the zero-filling of
// megabytes on every call.
size_t iconvConvert(iconv_t cd, const char* data, size_t size, std::string& out) {
    // Null buffers put the descriptor back into its initial state, since one descriptor is reused
    // for every pass.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const pointer to its input but only reads the bytes, so the cast does not
    // lead to a write.
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    char* o = out.data();
    size_t outLeft = out.size();
    // Moves both pointers forward and counts both remainders down. Conversion stops at the first
    // character the target encoding lacks or when the output is full, so callers must pass
    // representable text and a buffer for the worst case.
    iconv(cd, &in, &inLeft, &o, &outLeft);
    // The string keeps its full size; only this many bytes at its front belong to the result.
    return out.size() - outLeft;
}

// Call it after the timing loop, when the iteration count is final. The byte count is that of one
// pass's input, so the two directions of a conversion are rated against different sizes for the
// same text.
void setup(benchmark::State& state, size_t inputBytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputBytes));
    state.SetLabel(kKindNames[state.range(0)]);
}

void BM_toUTF8(benchmark::State& state) {
    std::u16string text = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(toUTF8(text));
    }
    // The size counts UTF-16 units, and each is two bytes.
    setup(state, text.size() * 2);
}

void BM_iconv_UTF16_to_UTF8(benchmark::State& state) {
    std::u16string text = sampleText(static_cast<int>(state.range(0)));
    iconv_t cd = iconv_open("UTF-8", wideEncoding());
    // Three bytes per unit is the worst case: U+65E5 is one unit and takes three bytes, while a
    // surrogate pair is two units and takes four.
    std::string output(text.size() * 3, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            iconvConvert(cd, reinterpret_cast<const char*>(text.data()), text.size() * 2, output));
    }
    iconv_close(cd);
    setup(state, text.size() * 2);
}

void BM_fromUTF8(benchmark::State& state) {
    // The input is converted before the loop, so this step is not timed.
    std::string text = toUTF8(sampleText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fromUTF8(text));
    }
    setup(state, text.size());
}

void BM_iconv_UTF8_to_UTF16(benchmark::State& state) {
    std::string text = toUTF8(sampleText(static_cast<int>(state.range(0))));
    iconv_t cd = iconv_open(wideEncoding(), "UTF-8");
    // One UTF-8 byte yields at most one UTF-16 unit, so two output bytes per input byte always
    // suffice; a three-byte character uses two of its six.
    std::string output(text.size() * 2, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(iconvConvert(cd, text.data(), text.size(), output));
    }
    iconv_close(cd);
    setup(state, text.size());
}

// toNarrow and toWide in the process's code page (UTF-8) and in Windows-1252.
void BM_toNarrow(benchmark::State& state) {
    std::u16string text = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(toNarrow(text));
    }
    setup(state, text.size() * 2);
}

void BM_toWide(benchmark::State& state) {
    std::string text = toNarrow(sampleText(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(toWide(text));
    }
    setup(state, text.size());
}

void BM_toNarrow1252(benchmark::State& state) {
    std::u16string text = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(toNarrow(text, 1252));
    }
    setup(state, text.size() * 2);
}

void BM_iconv_UTF16_to_CP1252(benchmark::State& state) {
    std::u16string text = sampleText(static_cast<int>(state.range(0)));
    iconv_t cd = iconv_open("CP1252", wideEncoding());
    // Windows-1252 has one byte per character, so the result fills at most half of this buffer.
    std::string output(text.size() * 2, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            iconvConvert(cd, reinterpret_cast<const char*>(text.data()), text.size() * 2, output));
    }
    iconv_close(cd);
    setup(state, text.size() * 2);
}

void BM_toWide1252(benchmark::State& state) {
    // Each character becomes one byte here, so the input size equals the number of characters and
    // the rate is per single-byte character.
    std::string text = toNarrow(sampleText(static_cast<int>(state.range(0))), 1252);
    for (auto _ : state) {
        benchmark::DoNotOptimize(toWide(text, 1252));
    }
    setup(state, text.size());
}

void BM_iconv_CP1252_to_UTF16(benchmark::State& state) {
    std::string text = toNarrow(sampleText(static_cast<int>(state.range(0))), 1252);
    iconv_t cd = iconv_open(wideEncoding(), "CP1252");
    // An exact fit: every input byte turns into one two-byte unit.
    std::string output(text.size() * 2, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(iconvConvert(cd, text.data(), text.size(), output));
    }
    iconv_close(cd);
    setup(state, text.size());
}

// Code pages without a table of their own go through iconv.
void BM_toNarrow932(benchmark::State& state) {
    std::u16string text = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(toNarrow(text, 932));
    }
    setup(state, text.size() * 2);
}

void BM_iconv_UTF16_to_CP932(benchmark::State& state) {
    std::u16string text = sampleText(static_cast<int>(state.range(0)));
    iconv_t cd = iconv_open("CP932", wideEncoding());
    // Code page 932 needs at most two bytes for a character, so this holds the worst case.
    std::string output(text.size() * 2, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            iconvConvert(cd, reinterpret_cast<const char*>(text.data()), text.size() * 2, output));
    }
    iconv_close(cd);
    setup(state, text.size() * 2);
}

void BM_toWide932(benchmark::State& state) {
    std::string text = toNarrow(sampleText(static_cast<int>(state.range(0))), 932);
    for (auto _ : state) {
        benchmark::DoNotOptimize(toWide(text, 932));
    }
    setup(state, text.size());
}

void BM_iconv_CP932_to_UTF16(benchmark::State& state) {
    std::string text = toNarrow(sampleText(static_cast<int>(state.range(0))), 932);
    iconv_t cd = iconv_open(wideEncoding(), "CP932");
    // A single-byte character gives one unit and a double-byte character also gives one, so two
    // output bytes per input byte are enough.
    std::string output(text.size() * 2, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(iconvConvert(cd, text.data(), text.size(), output));
    }
    iconv_close(cd);
    setup(state, text.size());
}

// The "%g" text of numbers, as messages write them.
const double kNumbers[] = {0.25, 123456789.0, -1.5e-7, 42.0, 3.14159265358979, 1e300, 0.001, 7.0};

void BM_toTextG(benchmark::State& state) {
    for (auto _ : state) {
        for (double value : kNumbers) {
            benchmark::DoNotOptimize(toTextG(value));
        }
    }
    // Items are single numbers, eight per pass, so the rate compares directly with the snprintf
    // benchmark.
    state.SetItemsProcessed(state.iterations() * std::size(kNumbers));
}

void BM_snprintf_g_widened(benchmark::State& state) {
    for (auto _ : state) {
        for (double value : kNumbers) {
            // Far more room than "%g" needs: it keeps six significant digits and switches to an
            // exponent, so 1e300 becomes "1e+300" and 123456789 becomes "1.23457e+08". Nothing is
            // cut off, and the returned length is the length in the buffer.
            char buffer[350];
            int length = std::snprintf(buffer, sizeof(buffer), "%g", value);
            // The range constructor widens char by char, which is exact for the ASCII text "%g"
            // produces here.
            benchmark::DoNotOptimize(std::u16string(buffer, buffer + length));
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kNumbers));
}

}  // namespace

// DenseRange includes both ends, so 0 to 2 runs all three languages.
BENCHMARK(BM_toUTF8)->DenseRange(0, 2);
BENCHMARK(BM_iconv_UTF16_to_UTF8)->DenseRange(0, 2);
BENCHMARK(BM_fromUTF8)->DenseRange(0, 2);
BENCHMARK(BM_iconv_UTF8_to_UTF16)->DenseRange(0, 2);
BENCHMARK(BM_toNarrow)->DenseRange(0, 2);
BENCHMARK(BM_toWide)->DenseRange(0, 2);
// Only English and German: Windows-1252 has the umlauts, the sharp s and the en dash, but no
// Japanese characters.
BENCHMARK(BM_toNarrow1252)->DenseRange(0, 1);
BENCHMARK(BM_iconv_UTF16_to_CP1252)->DenseRange(0, 1);
BENCHMARK(BM_toWide1252)->DenseRange(0, 1);
BENCHMARK(BM_iconv_CP1252_to_UTF16)->DenseRange(0, 1);
// Only the Japanese text: code page 932 lacks the German umlauts and the sharp s.
BENCHMARK(BM_toNarrow932)->Arg(2);
BENCHMARK(BM_iconv_UTF16_to_CP932)->Arg(2);
BENCHMARK(BM_toWide932)->Arg(2);
BENCHMARK(BM_iconv_CP932_to_UTF16)->Arg(2);
BENCHMARK(BM_toTextG);
BENCHMARK(BM_snprintf_g_widened);
