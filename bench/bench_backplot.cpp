// One animation tick of the backplot panel on a toolpath of a million moves:
// the step along the toolpath by the performance counter (which the bench
// moves on by 1 ms a tick), the tail's start in tail mode, the slider and the
// five status fields, and the host's repaint request. The reference is the
// bare locate of the same toolpath.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "nc/NCToolpath.h"
#include "platform/os/Clock.h"
#include "platform/ui/core/Constants.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/ui/manager/BackplotDialog.h"
#include "qor/ui/manager/BackplotSettings.h"
#include "standins/mastercam/SessionControl.h"

namespace {

constexpr int kMoves = 1000000;

int64_t counter = 0;
int64_t benchCounter() { return counter; }

// A zigzag of a million moves of 1 mm, 25 to a row.
void fill(NCToolpath& toolpath) {
    NCToolpath::Section& section = toolpath.sections.emplace_back();
    section.placement.setIdentity();
    section.tool.diameter = 6;
    section.spindleSpeed = 12000;
    NCToolpath::Fragment fragment;
    for (int i = 0; i <= kMoves; ++i) {
        const int row = i / 25;
        const int column = row % 2 == 0 ? i % 25 : 24 - i % 25;
        toolpath.appendMove(Vector3D(column, row, 0), 800, fragment, 2);
    }
    toolpath.addFragment(fragment);
    toolpath.buildDistanceIndex();
    toolpath.moveTo(0);
}

Global::LiveToolpath& played() {
    static Global::LiveToolpath* live = [] {
        auto* made = new Global::LiveToolpath();
        made->apply(fill);
        return made;
    }();
    return *live;
}

void BM_BackplotLocate(benchmark::State& state) {
    double length = 0;
    played().apply([&](NCToolpath& toolpath) { length = toolpath.length; });
    double distance = 0;
    for (auto _ : state) {
        played().apply([&](NCToolpath& toolpath) {
            distance = distance + 0.37 < length ? distance + 0.37 : 0;
            NCToolpath::Position position = toolpath.locate(distance);
            benchmark::DoNotOptimize(position.point);
        });
    }
}
BENCHMARK(BM_BackplotLocate);

void BM_BackplotAnimationTick(benchmark::State& state) {
    setCurrentLocale(getNativeLocale(u"Built-in"));
    platform::setPerformanceCounterSource(&benchCounter);
    panels::BackplotSettings::settings.toolpathMode = panels::BackplotSettings::MODE_TAIL;
    panels::BackplotSettings::settings.loopAnimation = true;
    // A view of 5 mm a pixel: at speed 1 a tick of 1 ms moves 1 micrometre.
    mastercam::control::setScreenUnitSize(5, 5);
    panels::BackplotDialog panel;
    if (!panel.create(nullptr)) {
        std::abort();
    }
    panel.setToolpath(&played());
    panel.SendMessage(platform::ui::WM_COMMAND, panels::BackplotDialog::START_ANIMATION, 0);
    for (auto _ : state) {
        counter += platform::kPerformanceFrequency / 1000;
        panel.animate();
    }
    double reached = 0;
    played().apply([&](NCToolpath& toolpath) { reached = toolpath.current.distance; });
    if (!(reached > 0)) {
        state.SkipWithError("the cursor did not move");
    }
    panel.destroy();
    platform::setPerformanceCounterSource(nullptr);
    state.counters["moves"] = kMoves;
}
BENCHMARK(BM_BackplotAnimationTick)->Unit(benchmark::kMicrosecond);

}  // namespace
