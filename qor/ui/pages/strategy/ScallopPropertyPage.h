#pragma once
// The strategy page of scallop finishing: tolerance, stepover, the smoothing
// of the corners (a value or automatic), stock to leave (also on check
// surfaces), machining by boundaries with its smoothing tolerance, the
// ordering and linking switches, an optional number of stepovers, the slope
// range, the cutting direction with the shallow angle and overlap of down
// and up milling, and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class ScallopPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.surface-finishing-page";

    ScallopPropertyPage();
};

const PageSpec& scallopPageSpec();
