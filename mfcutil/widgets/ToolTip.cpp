/*
 * Gives ToolTip its run-time class record, with CToolTipCtrl as base.
 */
#include "mfcutil/widgets/ToolTip.h"

namespace mfcutil::widgets {

using platform::ui::CToolTipCtrl;
IMPLEMENT_DYNAMIC(ToolTip, CToolTipCtrl)

}  // namespace mfcutil::widgets
