#pragma once
// Operations on polygons and polylines held as a contiguous array of points and a
// count. Unless an operation says otherwise the array is a closed polygon: its
// edges run from each point to the next and from the last point back to the first
// (the closing edge). Repeated points are not removed beforehand.

#include <utility>
#include <vector>

#include "geometry/BoundingBox2D.h"
#include "geometry/Line2D.h"
#include "geometry/Vector2D.h"
#include "geometry/Vector3D.h"

// Half the sum of cross(p_k, p_k+1) over all edges: positive for counter-clockwise
// polygons, 0 for fewer than 3 points.
double getSignedArea(const Vector2D* points, unsigned n);
double getArea(const Vector2D* points, unsigned n);

// Drops the points that the simplified polygon passes within the tolerance of (every
// input point stays within the tolerance of the result, and corners stay), closes the
// polyline by repeating the first point and merges a straight run across the seam.
void simplifyClosedPolyline(std::vector<Vector2D>& points, double tolerance);

// Even-odd test; a point on an edge line takes the answer of the other edges.
bool isInside(const Vector2D& p, const Vector2D* points, unsigned n);
// Upward edges with p strictly left count +1, downward edges with p strictly right -1.
int getWindingNumber(const Vector2D& p, const Vector2D* points, unsigned n);
// The angle the edges subtend at p: about ±2pi inside, about 0 outside.
double getWindingAngle(const Vector2D& p, const Vector2D* points, unsigned n);
// cross(b - a, c - a): positive when c lies left of a -> b.
double orientation(const Vector2D& a, const Vector2D& b, const Vector2D& c);

// The edge nearest to p: k for the edge p_k-1 -> p_k, n for the closing edge; 0 for
// fewer than 3 points. Ties keep the earlier edge, the closing edge being first.
unsigned getClosestEdge(const Vector2D& p, const Vector2D* points, unsigned n);
// The distance from p to the nearest edge segment (to the point itself for n = 1).
double getDistance(const Vector2D& p, const Vector2D* points, unsigned n);
// How many edge segments the unbounded line crosses (parallel edges never count,
// degenerate edges always count).
int countLineCrossings(const Vector2D* points, unsigned n, const Line2D& line);
int countLineCrossings(const std::vector<Vector2D>& points, const Line2D& line);
// Crossings of the line through p in the direction (e, pi) with every polygon of the set.
int countCrossingsInSet(const std::vector<std::vector<Vector2D>>& polygons, const Vector2D& p);
// (minimum, maximum) parameter on the line of its crossings with the unbounded edge
// lines; (0, 0) when there are none.
std::pair<double, double> getLineParameterRange(const Vector2D* points, unsigned n, const Line2D& line);
// True when the segment meets no edge; false for fewer than 2 points.
bool crossesNoEdge(const Vector2D* points, unsigned n, const Line2D& segment);
// True when an edge of a meets an edge of b; false when either is empty.
bool polygonsIntersect(const Vector2D* a, unsigned na, const Vector2D* b, unsigned nb);
// The smallest distance between the two polygons' outlines: 0 when two edges meet, -1
// when either is empty; otherwise every vertex of each is measured against every edge of
// the other, closing edges included.
double getDistanceBetween(const Vector2D* a, unsigned na, const Vector2D* b, unsigned nb);

// Whether two edges without a common end point intersect; zero-length edges are skipped.
bool isSelfIntersecting(const Vector2D* points, unsigned n);
bool isSimple(const Vector2D* points, unsigned n);
// True when the polygon turns both ways (zero turns ignored).
bool isNonConvex(const Vector2D* points, unsigned n);
// False for repeated consecutive points or an exactly zero turn at p_0 .. p_n-2; with
// explicitlyClosed the last point must equal the first, and the turn at p_0 is taken
// from the last real edge p_n-2 -> p_n-1.
bool cornersAreProper(const Vector2D* points, unsigned n, bool explicitlyClosed);
// Whether an edge runs exactly back along the previous one.
bool hasReversal(const Vector2D* points, unsigned n);
// Whether an edge is exactly parallel to the previous one (either way).
bool hasZeroTurn(const Vector2D* points, unsigned n);

// The sum of the edge lengths, the closing edge last; the second form adds it first.
double getPerimeter(const Vector2D* points, unsigned n);
double getPerimeterClosingFirst(const Vector2D* points, unsigned n);
// The largest distance between two points.
double getDiameter(const Vector2D* points, unsigned n);
// The area centroid (undefined for zero area); the point itself or the midpoint for
// one or two points, (0, 0) for none.
Vector2D getCentroid(const Vector2D* points, unsigned n);
// The extent of the points; all zeros for none.
BoundingBox2D getBoundingBox(const Vector2D* points, unsigned n);

// Removes every point exactly equal to the point kept before it.
void removeDuplicates(std::vector<Vector2D>& points);
// Keeps the first point and then each point farther than the distance from the last kept one.
void removeCloserThan(std::vector<Vector2D>& points, double distance);
void scale(std::vector<Vector2D>& points, double factor);
void reverse(std::vector<Vector2D>& points);
// Affine map by a 2 x 4 matrix: x' = m0 . (x, y, z, 1), y' = m1 . (x, y, z, 1); the
// planar form uses one z for every point.
std::vector<Vector2D> transformPoints(const Vector2D* points, unsigned n, double z,
                                      const double matrix[2][4]);
std::vector<Vector2D> transformPoints(const Vector3D* points, unsigned n, const double matrix[2][4]);

// States of the edge walks. A walk visits the edges between distinct consecutive
// points and then the closing edge (unless the last visited point is the first one).
struct WindingAngleState {
    Vector2D point;
    double angle = 0;
    explicit WindingAngleState(const Vector2D& point) : point(point) {}
};

// The first edge only sets the direction; later edges are compared with it.
struct ReversalState {
    Vector2D direction{1e19, -1e19};
    bool found = false;
    bool hasDirection = false;
};

struct ZeroTurnState {
    Vector2D direction{1e19, -1e19};
    bool found = false;
    bool hasDirection = false;
};

struct PerimeterState {
    double length = 0;
};

// Each walk returns false for fewer than 2 points, when every point equals the first,
// and when a detector stopped early; otherwise true.
bool walkEdges(const Vector2D* points, unsigned n, WindingAngleState& state);
bool walkEdges(const Vector2D* points, unsigned n, ReversalState& state);
bool walkEdges(const Vector2D* points, unsigned n, ZeroTurnState& state);
bool walkEdges(const Vector2D* points, unsigned n, PerimeterState& state);
