#pragma once
// The strategy page of pocket machining, clearing by concentric offset
// profiles level by level: tolerance and smoothing, stock to leave (also on
// check surfaces), stepdown, the smallest cutting and cavity radii, the
// ordering and undercut switches, the stepover range, the cutting direction,
// finishing passes, extra levels in shallow areas and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class ContourClearingPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.contour-clearing-page";

    ContourClearingPropertyPage();
};

const PageSpec& contourClearingPageSpec();
