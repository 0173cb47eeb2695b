// The translation editor's costs as a translator meets them: opening the
// editor on a locale (the rows of every message sorted and the list filled
// from empty), choosing another locale, and one find-next keystroke over all
// rows, for a program of 5,000 messages and for a locale file of 100,000.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/Message.h"
#include "platform/ui/core/Windows.h"
#include "qor/Product.h"
#include "qor/ui/preferences/LocalizationDialog.h"

namespace {

// Registers file messages until the program has `count` of them; messages
// stay for the process, so the benchmarks run from the smaller count up.
void growMessagesTo(uint32_t count) {
    for (uint32_t i = getNextMessageId(); i < count; ++i) {
        registerFileMessage("Translated message number " + std::to_string(i) + " of the benchmark");
    }
}

// An editor open on a locale that translates every other message.
class OpenEditor {
public:
    explicit OpenEditor(uint32_t messages) {
        ::setenv("QOR_HOME", qorbench::scratchFolder().c_str(), 1);
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        growMessagesTo(messages);
        Locale* locale = findOrCreateLocale(u"Benchmark");
        for (uint32_t id = 1; id < getNextMessageId(); id += 2) {
            locale->setMessage(id, u"Übersetzt");
        }
        if (!dialog.Create(panels::LocalizationDialog::TEMPLATE_NAME, nullptr)) {
            std::abort();
        }
    }
    ~OpenEditor() { dialog.DestroyWindow(); }

    panels::LocalizationDialog dialog;
};

// The editor opened afresh on the locale: its rows sorted, the list filled
// from empty.
void openEditor(benchmark::State& state) {
    OpenEditor editor(static_cast<uint32_t>(state.range(0)));
    editor.dialog.DestroyWindow();
    setCurrentLocale(findLocale(u"Benchmark"));
    for (auto _ : state) {
        panels::LocalizationDialog dialog;
        if (!dialog.Create(panels::LocalizationDialog::TEMPLATE_NAME, nullptr)) {
            std::abort();
        }
        benchmark::DoNotOptimize(dialog.rows().size());
        state.counters["rows"] = static_cast<double>(dialog.rows().size());
        dialog.DestroyWindow();
    }
    setCurrentLocale(getNativeLocale(u"Built-in"));
}

// Another locale chosen in the open editor: the rows made again and the list redrawn.
void selectLocale(benchmark::State& state) {
    OpenEditor editor(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        editor.dialog.selectLocale(u"Built-in");
        editor.dialog.selectLocale(u"Benchmark");
        benchmark::DoNotOptimize(editor.dialog.rows().size());
    }
    state.counters["rows"] = static_cast<double>(editor.dialog.rows().size());
}

void findNext(benchmark::State& state) {
    OpenEditor editor(static_cast<uint32_t>(state.range(0)));
    editor.dialog.selectLocale(u"Benchmark");
    // A text no message holds: one keystroke searches every row.
    platform::ui::setWindowText(
        platform::ui::getDlgItem(editor.dialog.m_hWnd, panels::LocalizationDialog::FIND),
        u"nowhere to be found");
    for (auto _ : state) {
        editor.dialog.findNext();
    }
    state.counters["rows"] = static_cast<double>(editor.dialog.rows().size());
}

}  // namespace

// The smaller program first: messages, once registered, stay.
BENCHMARK(openEditor)->Name("BM_OpenEditor/5000")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(selectLocale)->Name("BM_SelectLocale/5000")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(findNext)->Name("BM_FindNextKeystroke/5000")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(openEditor)->Name("BM_OpenEditor/100000")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(selectLocale)->Name("BM_SelectLocale/100000")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(findNext)->Name("BM_FindNextKeystroke/100000")->Arg(100000)->Unit(benchmark::kMillisecond);
