#pragma once
// The slider of the dialogs; it adds nothing to the control.

#include "platform/ui/controls/ControlObjects.h"

namespace mfcutil::widgets {

class SliderWidget : public platform::ui::CSliderCtrl {};

}  // namespace mfcutil::widgets
