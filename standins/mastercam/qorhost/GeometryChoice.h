#pragma once
// What the host program gives an operation it creates through the add-in:
// chosen on the operation's geometry page as a user would, while the page's
// sheet is open. Strategies that machine surfaces take every surface and
// solid of the part; the 2D strategies take a closed chain of the part (one
// that its operations use); drilling takes the surfaces and solids and the
// part's points as drill points, drilled 5 units deep below each point as
// typed on its drilling page.

#include <string>

#include "platform/ui/core/Types.h"

namespace qorhost {

// What kind of geometry the strategy (a name of --op) is given.
enum class GeometryKind { SURFACES, CHAIN, DRILL_POINTS };
GeometryKind geometryKindOf(const std::string& strategy);

// On the interface thread, with the sheet shown: opens its "Geometry" tab,
// answers the host's selection or chaining the page asks for, and types a
// drilling's points as drill points and its depth on the "Drilling" tab. False when the part has nothing to give
// or the page did not take it; the sheet stays open.
bool chooseGeometry(platform::ui::WindowHandle sheet, const std::string& strategy);

}  // namespace qorhost
