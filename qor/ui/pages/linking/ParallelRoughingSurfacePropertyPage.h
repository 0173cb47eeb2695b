#pragma once
// The linking page of parallel roughing: retraction, the maximum transition
// distance, and ramping by plunging or zig zag with its ramp angle.

#include "qor/ui/pages/engine/LinkingPage.h"

class ParallelRoughingSurfacePropertyPage final : public LinkingPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.surface-parallel-roughing-page";

    ParallelRoughingSurfacePropertyPage();
};

const LinkingSpec& parallelRoughingSurfacePageSpec();
