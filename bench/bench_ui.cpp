// The window system's hot paths: sends to a trivial procedure (same thread
// and from a worker), posting and pumping, and looking a window up by its
// handle among few or many windows, beside a plain indirect call; and
// filling a tree view: 100,000 items appended at the end, at the top level
// or under one parent, each through the tree's window procedure.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"

namespace {

using namespace platform::ui;

LResult trivial(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return message == WM_USER ? static_cast<LResult>(wParam + 1)
                              : defWindowProcedure(window, message, wParam, lParam);
}

WindowHandle makeWindow() {
    static const bool registered = registerClass(u"BenchWindow", trivial);
    (void)registered;
    const WindowHandle window = createWindow(0, u"BenchWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
    if (window == nullptr) {
        std::abort();
    }
    return window;
}

// The reference: the same procedure called through a pointer.
void BM_IndirectCall(benchmark::State& state) {
    WindowProcedure volatile procedure = trivial;
    WParam i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(procedure(nullptr, WM_USER, ++i, 0));
    }
}
BENCHMARK(BM_IndirectCall);

// 1 M sends to a window of the same thread.
void BM_SendMessage(benchmark::State& state) {
    const WindowHandle window = makeWindow();
    WParam i = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000000; ++k) {
            benchmark::DoNotOptimize(sendMessage(window, WM_USER, ++i));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    destroyWindow(window);
}
BENCHMARK(BM_SendMessage)->Unit(benchmark::kMillisecond);

// A send to a window of another thread, answered as that thread takes its
// messages: one round trip per iteration.
void BM_SendToOtherThread(benchmark::State& state) {
    std::atomic<WindowHandle> window{nullptr};
    std::thread owner([&] {
        window = makeWindow();
        Message message;
        while (getMessage(message)) {
            dispatchMessage(message);
        }
        destroyWindow(window);
    });
    while (window.load() == nullptr) {
        std::this_thread::yield();
    }
    WParam i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sendMessage(window, WM_USER, ++i));
    }
    postThreadMessage(getWindowThreadId(window), WM_QUIT);
    owner.join();
}
BENCHMARK(BM_SendToOtherThread);

// Post then pump, batches of 1,000.
void BM_PostAndPump(benchmark::State& state) {
    const WindowHandle window = makeWindow();
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            postMessage(window, WM_USER, static_cast<WParam>(k));
        }
        pumpPending();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    destroyWindow(window);
}
BENCHMARK(BM_PostAndPump);

// Looking a window up by handle (reading an attribute) costs the same among 10 or 100,000 windows.
void BM_LookUpByHandle(benchmark::State& state) {
    std::vector<WindowHandle> windows;
    for (int64_t k = 0; k < state.range(0); ++k) {
        windows.push_back(makeWindow());
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(getWindowLongPtr(windows[i], GWLP_USERDATA));
        i = (i + 7919) % windows.size();
    }
    for (WindowHandle w : windows) {
        destroyWindow(w);
    }
}
BENCHMARK(BM_LookUpByHandle)->Arg(10)->Arg(1000)->Arg(100000);

// Appending 100,000 items at the end: range 0 at the top level, 1 under one parent.
void BM_TreeAppend100k(benchmark::State& state) {
    constexpr int kItems = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        const WindowHandle tree = createWindow(0, WC_TREEVIEW, u"", WS_POPUP, 0, 0, 200, 400, nullptr, 0);
        const TreeItemHandle parent =
            state.range(0) == 0 ? TVI_ROOT : insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"parent");
        state.ResumeTiming();
        for (int k = 0; k < kItems; ++k) {
            benchmark::DoNotOptimize(insertTreeItem(tree, parent, TVI_LAST, u"Chain 12345", k));
        }
        state.PauseTiming();
        if (sendMessage(tree, TVM_GETCOUNT) < kItems) {
            std::abort();
        }
        destroyWindow(tree);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_TreeAppend100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
