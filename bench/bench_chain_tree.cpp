// The geometry page's chain tree built from the chain traversal's callbacks:
// one item per chain and three per line (the line, its start and its end
// with their coordinates), appended at the end of their parent. Rebuilt as
// the page rebuilds it (every item deleted, then built anew) at 20,000 and
// 100,000 items, into the page's own tree. Reference: the texts alone made
// into a vector, the least a builder can cost.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Format.h"
#include "base/locale/LocaleTable.h"
#include "mfcutil/widgets/MultiTreeWidget.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/Entity.h"
#include "qor/ui/pages/common/BuildTree.h"
#include "standins/mastercam/Records.h"

namespace {

namespace ui = platform::ui;

constexpr int kLinesPerChain = 20;

struct TreeFixture {
    ui::CWnd parent;
    mfcutil::widgets::MultiTreeWidget tree;

    TreeFixture() {
        static const bool registered = ui::registerClass(u"BenchChainTreeParent", ui::defWindowProcedure);
        (void)registered;
        if (!parent.CreateEx(0, u"BenchChainTreeParent", u"", ui::WS_OVERLAPPEDWINDOW, {0, 0, 400, 400},
                             nullptr, 0) ||
            !tree.Create(ui::WS_VISIBLE | ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT, {0, 0, 300, 320}, &parent,
                         1)) {
            std::abort();
        }
    }
};

// Calls the builder as the traversal does for chains of lines until `items` are made.
void build(BuildTree& builder, int64_t items, mastercam::Entity& entity) {
    mastercam::ChainManager::Chain chain;
    chain.closed = true;
    for (int64_t made = 0; made < items;) {
        chain.number += 1;
        builder.onChain(chain);
        ++made;
        for (int i = 0; i < kLinesPerChain && made < items; ++i, made += 3) {
            const double x = i * 2.5;
            builder.onLine(Vector3D(x, 1.25, -3.0), Vector3D(x + 2.5, 1.25, -3.0), entity);
        }
        builder.onChainEnd();
    }
}

void BM_BuildChainTree(benchmark::State& state) {
    getNativeLocale(u"Built-in");
    TreeFixture fixture;
    mastercam::ent record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    mastercam::Entity entity(&record);
    for (auto _ : state) {
        state.PauseTiming();
        fixture.tree.DeleteAllItems();
        state.ResumeTiming();
        BuildTree builder(&fixture.tree);
        build(builder, state.range(0), entity);
        benchmark::DoNotOptimize(builder.getChainItems().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildChainTree)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same texts pushed into a vector: the formatting of the coordinates,
// which the builder cannot avoid, and nothing of the tree.
void BM_ChainTreeTextsOnly(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::u16string> texts;
        texts.reserve(static_cast<size_t>(state.range(0)));
        for (int64_t made = 0; made < state.range(0);) {
            texts.emplace_back();
            ++made;
            for (int i = 0; i < kLinesPerChain && made < state.range(0); ++i, made += 3) {
                const double x = i * 2.5;
                texts.emplace_back(u"Line");
                texts.push_back(format(std::u16string(u"Start (%1, %2, %3)"), x, 1.25, -3.0));
                texts.push_back(format(std::u16string(u"End (%1, %2, %3)"), x + 2.5, 1.25, -3.0));
            }
        }
        benchmark::DoNotOptimize(texts.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChainTreeTextsOnly)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
