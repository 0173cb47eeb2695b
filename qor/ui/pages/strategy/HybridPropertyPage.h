#pragma once
// The strategy page of hybrid finishing: contour passes in the steep areas
// and a second strategy (scallop or parallel) in the shallow ones. Tolerance,
// stock to leave (also on check surfaces), spirals, steep-first ordering and
// undercuts; the steep region's stepdown and direction with extra levels in
// shallow areas, ordering by depth and flat areas (ignored, or reached by a
// next tool); the slope range; the shallow region's strategy, method,
// stepover, angles, direction, smoothing, overlap and switches; perpendicular
// fill; the pencil passes; and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class HybridPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.hybrid-page";

    HybridPropertyPage();
};

const PageSpec& hybridPageSpec();
