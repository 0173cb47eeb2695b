#pragma once
// The linking page of facing and morph machining: retraction, the lead radius
// and linear lead in and out with an explicit lead out, and the transitions
// (keep down, maximum transition distance, contact ramp policy).

#include "qor/ui/pages/engine/LinkingPage.h"

class FacingSurfacePropertyPage final : public LinkingPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.surface-facing-page";

    FacingSurfacePropertyPage();
};

const LinkingSpec& facingSurfacePageSpec();
