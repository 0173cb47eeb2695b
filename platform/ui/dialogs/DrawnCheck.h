#pragma once
// Checks of a dialog as it is drawn: whether its texts fit their controls
// (labels, check boxes, radio buttons, push buttons, group captions and the
// longest item of each combo box and list box, measured in each control's
// font against the room its face leaves for text, a combo box's items
// against its list where that is set wider), and whether its pictures show
// something.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/core/Types.h"

namespace platform::ui {

// One text for each shown control (the window's and its shown descendants')
// whose text does not fit: its class, id, text and the sizes needed and
// given in pixels. Empty when all fit.
std::vector<std::string> overflowingTexts(WindowHandle window);

// One text for each shown picture control (a static with SS_BITMAP or
// SS_ICON) and each shown window of one of `previewClasses` whose pixels in
// a picture of `window` (WM_PRINT) are all of one colour. Empty when every
// one shows something.
std::vector<std::string> blankPictures(WindowHandle window,
                                       const std::vector<std::u16string>& previewClasses);

}  // namespace platform::ui
