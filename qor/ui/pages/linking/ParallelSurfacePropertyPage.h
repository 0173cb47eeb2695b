#pragma once
// The linking page of parallel, radial, spiral and project machining:
// retraction, the lead radius, sweep and linear lead in and out with
// perpendicular leads and an explicit lead out, and the transitions.

#include "qor/ui/pages/engine/LinkingPage.h"

class ParallelSurfacePropertyPage final : public LinkingPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.surface-parallel-page";

    ParallelSurfacePropertyPage();
};

const LinkingSpec& parallelSurfacePageSpec();
