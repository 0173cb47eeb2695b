#pragma once
// An operation's planes and tool as a parameter set holds them. Host main
// thread only.

#include <cstdint>

#include "geometry/Vector3D.h"
#include "qor/parameters/Parameters.h"
#include "qor/tools/ToolSpecification.h"

namespace mastercam {
class Operation;
}

// A plane of the operation as a view of the set: a named plane (number above
// 0) gives its own origin and matrix; otherwise the plane's origin with the
// matrix of its system view.
Parameters::View readOperationView(int32_t planeNumber, int32_t viewNumber, const Vector3D& origin);

// The host tool of the operation's slot with the operation's spindle speed
// and feed rates.
ToolSpecification readOperationTool(const mastercam::Operation& operation);
