#pragma once
// The strategy page of spiral machining: tolerance, stepover, stock to leave
// (also on check surfaces), the inner and (when switched on) the outer
// radius, the inside-out order, cut order, the slope range, the cutting
// direction with the shallow angle and overlap of down and up milling, and
// the depth range. Its linking (straight or curved connections) is kept as
// stored and not offered.

#include "qor/ui/pages/engine/StrategyPage.h"

class SpiralPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.spiral-page";

    SpiralPropertyPage();
};

const PageSpec& spiralPageSpec();
