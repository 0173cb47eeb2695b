#pragma once
// The general linking page: retraction heights and policy, the lead in and
// lead out moves, the transitions between passes with the contact ramp, and
// the ramping into material; what it shows follows the strategy and the
// ramping style (LinkingLayout). Every strategy without a linking page of
// its own uses it.

#include "qor/ui/pages/engine/LinkingPage.h"

class SurfacePropertyPage final : public LinkingPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.surface-page";

    SurfacePropertyPage();
};

const LinkingSpec& surfacePageSpec();
