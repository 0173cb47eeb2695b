#pragma once
// The toolkit's tooltip control for dialogs that keep their own.

#include "platform/ui/controls/ToolTipCtrl.h"

namespace mfcutil::widgets {

class ToolTip : public platform::ui::CToolTipCtrl {
    DECLARE_DYNAMIC(ToolTip)
};

}  // namespace mfcutil::widgets
