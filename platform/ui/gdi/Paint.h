#pragma once
// Painting: a window needs painting from its creation and after each
// invalidation; updating a window sends WM_PAINT to it and to each visible
// descendant that needs it, parents first. Nothing paints by itself: modal
// runs update their dialog each time the queue runs dry, and callers update
// the windows they show.

#include "platform/ui/core/Types.h"

namespace platform::ui {

// Marks the window as needing paint (the rectangle is not tracked apart).
bool invalidateRect(WindowHandle window, const Rect* rect = nullptr, bool erase = true);
bool validateRect(WindowHandle window, const Rect* rect = nullptr);
// Whether WM_PAINT would come for the window.
bool needsPaint(WindowHandle window);
// Paints the window and its descendants that need it; false for an invalid window.
bool updateWindow(WindowHandle window);

}  // namespace platform::ui
