#pragma once
// The strategy page of parallel finishing: tolerance, stepover, stock to
// leave (also on check surfaces), stepdown and number of steps, the machining
// angle (or an automatic one) with perpendicular fill, the slope range, the
// linking direction with the shallow angle and overlap of down and up
// milling, extra passes in steep areas, undercuts, cut order, the extension
// of the passes and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class ParallelPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.parallel-page";

    ParallelPropertyPage();
};

const PageSpec& parallelPageSpec();
