#pragma once
// The strategy page of horizontal clearing, which clears the flat areas of
// the part level by level: tolerance and smoothing, the smallest cavity and
// cutting radii, stock to leave (also on check surfaces), the stepdowns at
// each flat area, the ordering and undercut switches, the stepover range,
// the cutting direction and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class HorizontalClearingPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.horizontal-page";

    HorizontalClearingPropertyPage();
};

const PageSpec& horizontalClearingPageSpec();
