#pragma once
// The strategy page of morph machining, whose passes morph between guide
// curves: tolerance, smoothing, stepdown, the stepover, axial stock to
// leave, the first stepover, even steps, the spiral, the cutting mode, the
// direction, finishing passes and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class MorphPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.morph-page";

    MorphPropertyPage();
};

const PageSpec& morphPageSpec();
