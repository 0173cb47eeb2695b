#pragma once
// Test control of the host's named planes and active planes.

#include <array>
#include <cstdint>
#include <string>

#include "standins/mastercam/Api.h"

namespace mastercam::control {

// Adds or replaces the named plane `number` (1 or more) at the end of the
// part's list; it is also defined as view `displayNumber` when that is above 8.
MCHOST_API void addPlane(int16_t number, const std::array<double, 9>& matrix,
                         const std::array<double, 3>& origin, int16_t displayNumber,
                         const std::u16string& name);
MCHOST_API void removePlane(int16_t number);

// Makes a named plane (planeNumber 1 or more) or, with planeNumber 0, the
// standard view `view` the active plane of a type (0, 1 or 3), with its
// active origin switch and origin.
MCHOST_API void setActivePlane(int type, int16_t planeNumber, int16_t view, bool originOn = false,
                               const std::array<double, 3>& origin = {});

}  // namespace mastercam::control
