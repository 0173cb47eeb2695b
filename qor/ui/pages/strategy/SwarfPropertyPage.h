#pragma once
// The strategy page of swarf machining, which cuts with the side of the tool
// between a lower and an upper guide curve: tolerance, stock to leave (also
// on check surfaces), the side and direction, the axial passes (cutting
// mode, stepdowns, offsets at the bottom and top), the radial passes, the
// pass overlap, the limits on the tool axis and the 5-axis or 4-axis
// toolpath. The page stands on the plain page base: it has no depth block.

#include "qor/ui/pages/engine/StrategyPage.h"

class SwarfPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.swarf-page";

    SwarfPropertyPage();
};

const PageSpec& swarfPageSpec();
