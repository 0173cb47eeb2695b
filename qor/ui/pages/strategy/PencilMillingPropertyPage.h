#pragma once
// The strategy page of pencil milling: tolerance, the smallest cutting
// radius, stock to leave (also on check surfaces), the overthickness and the
// bitangent angle that find the pencil seeds, the cutting direction with the
// shallow angle and overlap of down and up milling, undercuts, the offsets
// around the seeds (full part, spiral, stepover, number of stepovers or the
// reference tool they follow from, corner cutting mode, center passes), the
// slope range, the passes in steep areas and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class PencilMillingPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.pencil-page";

    PencilMillingPropertyPage();
};

const PageSpec& pencilMillingPageSpec();
