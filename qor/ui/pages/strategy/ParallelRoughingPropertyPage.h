#pragma once
// The strategy page of parallel roughing: tolerance, stepover, stock to
// leave (also on check surfaces), stepdown, the machining angle, the cutting
// mode, the entry angle in negative Z and cuts in positive Z, undercuts, cut
// order, the linking direction, extra passes in steep areas, the extension
// of the passes and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class ParallelRoughingPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.parallel-roughing-page";

    ParallelRoughingPropertyPage();
};

const PageSpec& parallelRoughingPageSpec();
