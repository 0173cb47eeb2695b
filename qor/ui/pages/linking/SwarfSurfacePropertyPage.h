#pragma once
// The linking page of swarf machining: retraction, the vertical and
// horizontal lead radii, sweeps and linear leads in and out with
// perpendicular leads and an explicit lead out, and the transitions with a
// contact ramp that offers no curve.

#include "qor/ui/pages/engine/LinkingPage.h"

class SwarfSurfacePropertyPage final : public LinkingPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.surface-swarf-page";

    SwarfSurfacePropertyPage();
};

const LinkingSpec& swarfSurfacePageSpec();
