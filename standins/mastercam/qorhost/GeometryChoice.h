#pragma once
// What the host program gives an operation it creates through the add-in:
// chosen on the operation's geometry page as a user would, while the page's
// sheet is open. Strategies that machine surfaces take every surface and
// solid of the part; the 2D strategies take a closed chain of the part (one
// that its operations use); morph takes two guide curves, the first two curves
// of the part outside its closed chains, each chained open and typed by the
// page; swarf takes the part's walls (surfaces that stand steeper than 60
// degrees everywhere) as its drive surfaces; drilling takes the surfaces and
// solids and the part's points as drill points, drilled 5 units deep below
// each point as typed on its drilling page.

#include <string>
#include <vector>

#include "platform/ui/core/Types.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/Records.h"

namespace qorhost {

// What kind of geometry the strategy (a name of --op) is given.
enum class GeometryKind { SURFACES, CHAIN, GUIDE_CURVES, WALLS, DRILL_POINTS };
GeometryKind geometryKindOf(const std::string& strategy);

// The part's walls: its live surfaces whose every triangle stands steeper than
// 60 degrees, in database order.
std::vector<mastercam::DB_LIST_ENT*> partWalls();

// Morph's guide curves: the first two curves (lines, arcs, splines, NURBS) of
// the part that no closed chain holds, each an untyped open chain of its own;
// none when the part has fewer.
std::vector<mastercam::control::ChainSpec> partGuideCurves();

// On the interface thread, with the sheet shown: opens its "Geometry" tab,
// answers the host's selection or chaining the page asks for, and types a
// drilling's points as drill points and its depth on the "Drilling" tab. False when the part has nothing to
// give or the page did not take it; the sheet stays open.
bool chooseGeometry(platform::ui::WindowHandle sheet, const std::string& strategy);

}  // namespace qorhost
