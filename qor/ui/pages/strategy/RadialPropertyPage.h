#pragma once
// The strategy page of radial machining: tolerance, stepover at the outer
// radius, stock to leave (also on check surfaces), stepdown and number of
// steps, the sector's angles, the inner and (when switched on) the outer
// radius, the slope range, undercuts, cut order, the cutting direction with
// the shallow angle and overlap of down and up milling, the step-along bands,
// the extension of the passes and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class RadialPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.radial-page";

    RadialPropertyPage();
};

const PageSpec& radialPageSpec();
