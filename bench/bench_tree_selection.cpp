// The multiple-selection tree on a large chain tree (one chain item and three
// items per curve, all expanded): one step of a rubber band that moves over
// the rows in view, and selecting and clearing every item, at 20,000 and
// 100,000 items. Reference: one walk over the visible items with a look-up
// in a hash map, the least any of these can cost.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mfcutil/widgets/MultiTreeWidget.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"

namespace {

namespace ui = platform::ui;
using mfcutil::widgets::MultiTreeWidget;

struct Fixture {
    ui::CWnd parent;
    MultiTreeWidget tree;

    explicit Fixture(int64_t items) {
        static const bool registered = ui::registerClass(u"BenchTreeParent", ui::defWindowProcedure);
        (void)registered;
        if (!parent.CreateEx(0, u"BenchTreeParent", u"", ui::WS_OVERLAPPEDWINDOW, {0, 0, 400, 400}, nullptr,
                             0) ||
            !tree.Create(ui::WS_VISIBLE | ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT, {0, 0, 300, 320}, &parent,
                         1)) {
            std::abort();
        }
        for (int64_t made = 0; made < items;) {
            const ui::TreeItemHandle chain = insert(u"Chain", ui::TVI_ROOT);
            ++made;
            for (int i = 0; i < 20 && made < items; ++i) {
                const ui::TreeItemHandle curve = insert(u"Line", chain);
                insert(u"Start 0.000, 0.000, 0.000", curve);
                insert(u"End 10.000, 0.000, 0.000", curve);
                made += 3;
            }
        }
    }
    // Inserted open, as the chain tree shows its items.
    ui::TreeItemHandle insert(std::u16string text, ui::TreeItemHandle under) {
        ui::TreeInsert insert;
        insert.parent = under;
        insert.insertAfter = ui::TVI_LAST;
        insert.item.mask = ui::TVIF_TEXT | ui::TVIF_STATE;
        insert.item.text = text.data();
        insert.item.state = ui::TVIS_EXPANDED;
        insert.item.stateMask = ui::TVIS_EXPANDED;
        return tree.InsertItem(insert);
    }
};

void BM_BandUpdate(benchmark::State& state) {
    Fixture fixture(state.range(0));
    std::vector<ui::TreeItemHandle> preselected;
    int step = 0;
    for (auto _ : state) {
        // The band grows and shrinks over the rows in view, as a drag does.
        const int32_t bottom = 20 + (step++ % 16) * 16;
        fixture.tree.updateBandSelection({10, 4, 200, bottom}, 0, preselected);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BandUpdate)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndClear(benchmark::State& state) {
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        fixture.tree.selectAll(true);
        fixture.tree.selectAll(false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_SelectAllAndClear)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectedItems(benchmark::State& state) {
    Fixture fixture(state.range(0));
    fixture.tree.selectAll(true);
    std::vector<ui::TreeItemHandle> items;
    for (auto _ : state) {
        fixture.tree.getSelectedItems(items);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectedItems)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The reference walk: the visible items and a hash look-up each.
void BM_ReferenceWalk(benchmark::State& state) {
    Fixture fixture(state.range(0));
    std::unordered_map<ui::TreeItemHandle, bool> flags;
    for (ui::TreeItemHandle item = fixture.tree.GetRootItem(); item != nullptr;
         item = fixture.tree.GetNextVisibleItem(item)) {
        flags[item] = false;
    }
    for (auto _ : state) {
        size_t set = 0;
        for (ui::TreeItemHandle item = fixture.tree.GetRootItem(); item != nullptr;
             item = fixture.tree.GetNextVisibleItem(item)) {
            set += flags.find(item)->second ? 1 : 0;
        }
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReferenceWalk)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
