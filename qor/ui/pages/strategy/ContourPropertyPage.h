#pragma once
// The strategy page of contour machining: tolerance, stock to leave (also on
// check surfaces), stepdown, the smallest cutting and cavity radii, the
// ordering switches, the cutting direction, the slope range, extra levels in
// shallow areas, flat areas (with the next tool), the extension of the
// toolpath and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class ContourPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.contour-page";

    ContourPropertyPage();
};

const PageSpec& contourPageSpec();
