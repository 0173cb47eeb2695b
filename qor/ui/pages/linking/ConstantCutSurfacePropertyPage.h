#pragma once
// The linking page of adaptive clearing: retraction, every lead in and out
// with an explicit lead out, the transitions with lift height and back
// feedrate, and the ramping fields with the ramp stepdown and taper angle.

#include "qor/ui/pages/engine/LinkingPage.h"

class ConstantCutSurfacePropertyPage final : public LinkingPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.surface-constant-cut-page";

    ConstantCutSurfacePropertyPage();
};

const LinkingSpec& constantCutSurfacePageSpec();
