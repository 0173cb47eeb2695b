#pragma once
// Tooltip services: one process-wide tracking tooltip that the code fills and
// places itself next to the mouse pointer, and the shared text buffer through
// which dialogs answer their tooltip controls' requests for text.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/ui/core/Types.h"

namespace mfcutil::widgets {

class TrackingToolTip {
public:
    TrackingToolTip() = delete;

    // Creates the tooltip window for the owner; false when the tool cannot be added.
    static bool create(platform::ui::WindowHandle owner, void* instance);
    static void setMaxWidth(int32_t pixels);
    static bool hasText(const std::u16string& text);
    // At most 1023 characters are kept.
    static void setText(const std::u16string& text);
    // Activates or ends tracking, only when that changes anything.
    static void show(bool shown);
    // Moves the tip's corner to the screen point unless it is there already;
    // false when there is no tooltip to move.
    static bool moveTo(platform::ui::Point point);
    // Puts the tip right of and below the point, or above, or left of it,
    // whichever first lies wholly on the desktop.
    static bool placeNear(platform::ui::Point point, int32_t offset);
    static std::pair<int32_t, int32_t> getSize();
    static bool isAt(platform::ui::Point point);
    static platform::ui::WindowHandle window();
};

// Copies at most 1023 characters into the one shared buffer and answers it; the
// answer holds until the next call.
const char16_t* toolTipTextBuffer(const std::u16string& text);

}  // namespace mfcutil::widgets
