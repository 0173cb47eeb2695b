#pragma once
// The strategy page of drilling: how holes are found in the geometry (the
// diameter window, chamfer width, minimum depth, 3D top), the heights that
// bound each hole (top, bottom and breakthrough, how top and bottom are
// measured, the tool's tip added), the gouge check of the final toolpath,
// the tolerance and the five-axis option with its maximum angle.

#include "qor/ui/pages/engine/StrategyPage.h"

class DrillingPropertyPage final : public StrategyPage {
public:
    static constexpr char16_t TEMPLATE_NAME[] = u"qor.dialog.drilling-page";

    DrillingPropertyPage();
};

const PageSpec& drillingPageSpec();
