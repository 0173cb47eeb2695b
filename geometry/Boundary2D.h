#pragma once
// A planar contour: an ordered run of line and arc entities at one height (`depth`).
// Lists of these values are handed to the toolpath kernel in memory, so the layout
// of the contour (32 bytes) and of its entities (64 bytes) is fixed.
//
// An arc runs from `start` to `end` about `center`, clockwise when `clockwise` is set.
// Its sweep, measured in its direction, lies in [0, 2pi): an arc whose start equals its
// end has sweep 0 except for the bounding box and the ranges, which take it as a full
// circle. Consecutive entities normally meet, but nothing checks it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/BoundingBox2D.h"
#include "geometry/BoundingBox3D.h"
#include "geometry/Vector2D.h"

class Boundary2D {
public:
    enum Type : int32_t { LINE = 0, ARC = 1 };

    struct Entity {
        // Bits 0-30 of the type word: the signed type; bit 31: a marker that the
        // factories set and that nothing here reads.
        int32_t type : 31 = LINE;
        uint32_t flag : 1 = 0;
        Vector2D start;
        Vector2D end;
        // (0, 0) for lines.
        Vector2D center;
        bool clockwise = false;

        bool isLine() const { return type == LINE; }
        bool isArc() const { return type == ARC; }
        // Swaps the end points; an arc also changes direction.
        void reverse();
        // A line's length, or the radius at the start times the sweep of an arc.
        double getLength() const;
    };

    double depth = 0;
    std::vector<Entity> entities;

    explicit Boundary2D(double depth = 0) : depth(depth) {}

    static Entity getLine(const Vector2D& start, const Vector2D& end);
    static Entity getArc(const Vector2D& start, const Vector2D& end, const Vector2D& center, bool clockwise);

    void add(const Entity& entity) { entities.push_back(entity); }
    // Removes the entities; the depth stays.
    void clear() { entities.clear(); }
    unsigned getNumberOfEntities() const { return static_cast<unsigned>(entities.size()); }
    double getDepth() const { return depth; }
    bool hasArcs() const;

    // Whether the last end meets the first start: within the tolerance when it is
    // positive, exactly otherwise. An empty contour and a single line are never closed.
    bool isClosed(double tolerance) const;
    // Half the sum of cross(E_i, E_i+1) over the entities' end points: arcs count as
    // chords; 0 for fewer than 3 entities.
    double getSignedArea() const;
    // Signed area at least 0.
    bool isCCW() const;

    // The point at parameter t (0 start, 1 end) of an entity; (0, 0) for an index out of
    // range. Entity 0 of a closed contour, when it is a line, starts at the last end.
    Vector2D getPoint(unsigned index, double t) const;
    // The unit direction of travel at the same place; (0, 0) for an index out of range
    // or a zero radius.
    Vector2D getTangent(unsigned index, double t) const;

    // The box of the end points and of the axis extremes that lie on the arcs; all
    // zeros for an empty contour.
    BoundingBox2D getBoundingBox() const;
    // The same box at the contour's depth.
    BoundingBox3D getBoundingBox3D() const;
    // (minimum, maximum) of x, of y, or of the projection on a unit direction; (0, 0)
    // for an empty contour.
    std::pair<double, double> getRangeX() const;
    std::pair<double, double> getRangeY() const;
    std::pair<double, double> getRange(const Vector2D& direction) const;
    // (minimum, maximum) of y over the end points and the arcs' top and bottom points
    // whose x lies in [xMin, xMax]; (0, 0) when none does.
    std::pair<double, double> getRangeYInWindow(double xMin, double xMax) const;
    // The first start and every end (arcs become chords), simplified as a closed polyline.
    std::vector<Vector2D> toPolygon(double tolerance) const;

    // With at least 2 entities whose last end differs from the first start: appends a
    // line from the last end to the first start.
    void close();
    // The same test, but the last end is moved onto the first start instead.
    void snapClosure();
    // Multiplies every point (and arc centre); an exactly closed contour stays exactly
    // closed. A factor of exactly 1 changes nothing.
    void scale(double factor);
    // Reverses the order of the entities and each entity.
    void reverse();

    // Whether the first start of the other contour lies inside this one (winding test;
    // arcs that pass around the point count the long way, a single arc whose start is
    // its end is a full circle). A point on the outline gets the same answer whichever
    // way the contour runs. An empty contour contains nothing and an empty other contour is
    // contained by nothing; nor is a point when it or a start point is not finite.
    bool contains(const Boundary2D& other) const;
    // The turn at the lowest start point (lowest y, then lowest x, then the last of equal
    // points); false for fewer than 2 entities and for a zero turn.
    bool isCCWAtLowestVertex() const;

    // Editing. Translations and mirrors keep exact closure as `scale` does.
    void translate(const Vector2D& offset);
    void mirrorX();
    void mirrorY();
    void swapXY();
    // Rotates the run so that entity `index` comes first; nothing unless 0 < index < count.
    void setStart(unsigned index);
    // Removes n entities from `first` on; the run after them comes first. n = 0 rotates
    // to `first`; a range reaching the end truncates.
    void removeRange(unsigned first, unsigned n);
    // Keeps n consecutive entities from `index` on, wrapping past the end.
    void keepRange(unsigned index, unsigned n);
    // Appends copies of the other contour's entities, joined by a gap line when the
    // ends differ. The depth stays.
    void append(const Boundary2D& other);
    // Splits lines and arcs where they cross the x axis; true when anything was split.
    bool splitAtXAxis();
    // Replaces every arc by chords whose height stays within the tolerance (at most
    // 65536 chords per arc).
    void linearize(double tolerance);
};

static_assert(sizeof(Boundary2D::Entity) == 64, "the kernel reads 64-byte entities");
static_assert(offsetof(Boundary2D::Entity, start) == 8);
static_assert(offsetof(Boundary2D::Entity, end) == 24);
static_assert(offsetof(Boundary2D::Entity, center) == 40);
static_assert(offsetof(Boundary2D::Entity, clockwise) == 56);
static_assert(sizeof(Boundary2D) == 32, "the kernel reads 32-byte contours");
static_assert(offsetof(Boundary2D, entities) == 8);
static_assert(sizeof(std::vector<Boundary2D::Entity>) == 3 * sizeof(void*),
              "the entity array is three pointers: first, one past the last, end of storage");
