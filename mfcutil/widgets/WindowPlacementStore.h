#pragma once
// A dialog's size, position and state kept from one run to the next as the
// text value "geometry" of its registry key: "((left, top), (width, height))"
// followed by " max", " min" or nothing.

#include <cstdint>

#include "platform/ui/core/Types.h"

class RegistryKey;

namespace mfcutil::widgets {

// The window's placement (a fresh record with show command SW_SHOWNORMAL when
// the window tells nothing).
platform::ui::WindowPlacement getWindowPlacement(platform::ui::WindowHandle window);
// Reads "geometry" into the record: false, with the record unchanged, when the
// value is missing or not in the format. A zero width or height reads as the
// empty rectangle at the corner; without " max" or " min" the record keeps its
// show command.
bool loadWindowPlacement(platform::ui::WindowPlacement& placement, const RegistryKey& key);
// Writes "geometry"; false (nothing written) for an empty normal rectangle.
bool storeWindowPlacement(const platform::ui::WindowPlacement& placement, RegistryKey& key);
// Sets the placement when it has a rectangle and the window a sizing border;
// otherwise only moves the window's normal rectangle to the record's corner.
bool applyWindowPlacement(const platform::ui::WindowPlacement& placement, platform::ui::WindowHandle window);
void setNormalRectangle(platform::ui::WindowPlacement& placement, int32_t left, int32_t top, int32_t right,
                        int32_t bottom);
// A rectangle of the size (each limited to the screen) centred on the primary screen.
void centerOnScreen(platform::ui::WindowPlacement& placement, int32_t width, int32_t height);

}  // namespace mfcutil::widgets
