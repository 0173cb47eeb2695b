#pragma once
// The strategy page of adaptive clearing, whose passes keep the cutter's
// load near an optimum: tolerance, the smallest cutting radius, the optimal
// load, stepping up walls, stock to leave (also on check surfaces),
// cavities, flat areas, the stepdown, the ordering and undercut switches,
// the direction, volume control, shallow areas and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class AdaptiveClearingPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.adaptive-clearing-page";

    AdaptiveClearingPropertyPage();
};

const PageSpec& adaptiveClearingPageSpec();
