#pragma once
// Test control of the host's entity database and geometry: entities of every
// curve kind, raw records, flags, and the view table.

#include <array>
#include <cstdint>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

struct Xyz {
    double x = 0;
    double y = 0;
    double z = 0;
};

// Stores a copy of `record` as a new live entity at the end of the database
// (its node and time stamp are set); answers the node.
MCHOST_API DB_LIST_ENT* addEntity(const ent& record);
MCHOST_API DB_LIST_ENT* addPoint(const Xyz& position, int32_t level = 0);
MCHOST_API DB_LIST_ENT* addLine(const Xyz& start, const Xyz& end, int32_t level = 0);
// An arc in the plane of `view`: centre in view coordinates, angles in
// radians; its end points are computed and stored in world coordinates.
MCHOST_API DB_LIST_ENT* addArc(const Xyz& center, double radius, double startAngle, double sweep,
                               int16_t view = 1, int32_t level = 0);
// A spline over [t0, t1] made of cubic Bezier pieces (four control points
// each); null for no pieces or more than the record holds.
MCHOST_API DB_LIST_ENT* addSpline(double t0, double t1, const std::vector<std::array<Xyz, 4>>& pieces,
                                  double maximumCurvature, int32_t level = 0);
// A NURBS curve; empty weights mean 1. Null when degree, counts, knots (not
// decreasing, count + degree + 1 of them) or weights (positive) do not fit.
MCHOST_API DB_LIST_ENT* addNurbs(int32_t degree, const std::vector<Xyz>& points,
                                 const std::vector<double>& knots, const std::vector<double>& weights = {},
                                 int32_t level = 0);
// Removes any entity; false for an unknown node.
MCHOST_API bool removeEntity(DB_LIST_ENT* eptr);
// Sets the flag word of an entity; false for an unknown node.
MCHOST_API bool setEntityFlags(DB_LIST_ENT* eptr, int32_t flags);
// The live record of a node, or null.
MCHOST_API const ent* findEntity(DB_LIST_ENT* eptr);
MCHOST_API size_t entityCount();

// Defines or replaces a view (matrix rows in order, origin in world
// coordinates); removing one makes the host lack it.
MCHOST_API void setView(int16_t view, const std::array<double, 9>& matrix,
                        const std::array<double, 3>& origin = {});
MCHOST_API void removeView(int16_t view);

}  // namespace mastercam::control
