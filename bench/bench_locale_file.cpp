// Reading a locale file of about 2,300 messages, as start-up does for every file
// of the locale folder, beside a parse of the same file that collects nothing
// (the parser's share of the cost), and writing the same locale back.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/CodePage.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleContentHandler.h"
#include "base/locale/LocaleFile.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "base/xml/ComInitializer.h"
#include "base/xml/SAXXMLReader.h"

namespace {

constexpr int kMessages = 2300;

std::string englishText(int i) {
    switch (i % 4) {
        case 0:
            return "Unable to open the file '%1' (entry " + std::to_string(i) + ").";
        case 1:
            return "Stepover " + std::to_string(i);
        case 2:
            return "The tool %1 is too short for the depth %2 of operation " + std::to_string(i) + ".";
        default:
            return "Cancel " + std::to_string(i);
    }
}

std::string translation(int i) {
    switch (i % 4) {
        case 0:
            return "Die Datei '%1' kann nicht geöffnet werden (Eintrag " + std::to_string(i) + ").";
        case 1:
            return "Zustellung " + std::to_string(i);
        case 2:
            return "Das Werkzeug %1 ist für die Tiefe %2 der Operation " + std::to_string(i) + " zu kurz.";
        default:
            return "Abbrechen " + std::to_string(i);
    }
}

// Registers the program's texts and writes the file once per process.
const std::u16string& localeFile() {
    static const std::u16string path = [] {
        Locale* native = getNativeLocale(u"Built-in");
        native->setCountry(u"en");
        setCurrentLocale(native);
        for (int i = 0; i < kMessages; ++i) {
            registerFileMessage(englishText(i));
        }
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("qor-bench-locale-" + std::to_string(getpid()) + ".xml");
        std::ofstream out(file, std::ios::binary);
        out << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<?xml-stylesheet type='text/xsl' href='locale.xsl'?>\n"
               "<locale xmlns=\"http://www.varno.example/xml/2008/locale\">\n"
               "  <description>Deutsch</description>\n  <country>de</country>\n  <meta/>\n";
        for (int i = 0; i < kMessages; ++i) {
            out << "  <message name=\"" << englishText(i) << "\">" << translation(i) << "</message>\n";
        }
        out << "</locale>\n";
        return fromUTF8(file.string());
    }();
    return path;
}

struct Cleanup {
    ~Cleanup() { std::filesystem::remove(toUTF8(localeFile())); }
};

void BM_LoadLocale(benchmark::State& state) {
    const std::u16string& path = localeFile();
    static Cleanup cleanup;  // after the path, so it goes before it
    for (auto _ : state) {
        Locale* locale = loadLocale(path);
        benchmark::DoNotOptimize(locale);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_LoadLocale)->Unit(benchmark::kMicrosecond);

// Reference: the same file through the same parser with a handler that keeps nothing.
void BM_ParseOnly(benchmark::State& state) {
    const std::u16string& path = localeFile();
    ComInitializer com;
    for (auto _ : state) {
        SAXXMLReader reader;
        reader.putContentHandler(Reference<SAXContentHandlerImpl>(new SAXContentHandlerImpl()));
        benchmark::DoNotOptimize(reader.parseURL(path));
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);

// The parse with the locale file's own handler: what is collected before the
// texts are matched and the locale is updated.
void BM_ParseAndCollect(benchmark::State& state) {
    const std::u16string& path = localeFile();
    ComInitializer com;
    for (auto _ : state) {
        SAXXMLReader reader;
        Reference<LocaleContentHandler> handler(new LocaleContentHandler());
        reader.putContentHandler(handler);
        benchmark::DoNotOptimize(reader.parseURL(path));
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ParseAndCollect)->Unit(benchmark::kMicrosecond);

void BM_SaveLocale(benchmark::State& state) {
    const std::u16string& path = localeFile();
    Locale* locale = loadLocale(path);
    const std::u16string out = path + u".out.xml";
    for (auto _ : state) {
        benchmark::DoNotOptimize(saveLocale(locale, out, LOCALE_WRITE_FILE_TEXTS));
    }
    std::filesystem::remove(toUTF8(out));
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SaveLocale)->Unit(benchmark::kMicrosecond);

}  // namespace
