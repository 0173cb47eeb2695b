#pragma once
// The strategy page of project finishing: tolerance, stock to leave (radial
// and axial), stepdown and number of steps, cut order, the slope range, the
// linking direction with the shallow angle and overlap of down and up
// milling, and the depth range.

#include "qor/ui/pages/engine/StrategyPage.h"

class ProjectPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.project-page";

    ProjectPropertyPage();
};

const PageSpec& projectPageSpec();
