#pragma once
// The strategy page of facing, whose passes face an area at an angle in the
// XY-plane: tolerance, machining angle, stepdown, axial stock to leave, the
// facing pattern, the stepover, trimming and even steps, finishing levels,
// the overlap across and along the passes, the direction and the depth
// range.

#include "qor/ui/pages/engine/StrategyPage.h"

class FacingPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.facing-page";

    FacingPropertyPage();
};

const PageSpec& facingPageSpec();
