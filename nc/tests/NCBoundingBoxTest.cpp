/*
 * Runs short programs through NCBoundingBox and checks the box that comes out, mostly from a table
 * of named cases. Each case gets a new box and its moves are sent after beginDocument. The table
 * covers which points of an arc count, what a section start or tool change does to the known
 * position, and how a context converts coordinates. Two further tests cover state that outlives or
 * precedes a document: the frame, and the conversion set by a context.
 */
#include "nc/NCBoundingBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/Math.h"
#include "geometry/NCContext.h"

namespace {

const Vector3D origin(0, 0, 0);
const Vector3D up(0, 0, 1);
const double pi = Math::getPi();

// One row of the table; the expected corners are in the box's own coordinates, after any
// conversion.
struct BoxCase {
    std::string name;
    std::function<void(NCBoundingBox&)> program;  // after beginDocument
    Vector3D minimum;
    Vector3D maximum;
};

NCContext inchContext() {
    NCContext context;
    context.unit = UNIT_INCHES;
    return context;
}

// The first row fixes the result for no moves: both corners are zero.
const std::vector<BoxCase> cases = {
    {"empty program", [](NCBoundingBox&) {}, origin, origin},
    {"rapids count",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(0, 0, 50), 0);
         b.linear(Vector3D(10, 0, 0), 100, 0);
     },
     Vector3D(0, 0, 0), Vector3D(10, 0, 50)},
    {"quarter arc counter-clockwise",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(10, 0, 0), 0);
         b.arcCCW(origin, Vector3D(0, 10, 0), up, 100, 0);
     },
     Vector3D(0, 0, 0), Vector3D(10, 10, 0)},
    {"three-quarter arc clockwise",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(10, 0, 0), 0);
         // Clockwise from +X to +Y is the long way round, 270 degrees over -Y and -X, so both
         // negative extremes count.
         b.arcCW(origin, Vector3D(0, 10, 0), up, 100, 0);
     },
     Vector3D(-10, -10, 0), Vector3D(10, 10, 0)},
    {"full circle",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(5, 0, 0), 0);
         b.circleCW(origin, Vector3D(5, 0, 0), up, 100, 0);
     },
     Vector3D(-5, -5, 0), Vector3D(5, 5, 0)},
    {"circular beyond a turn counts every extreme",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(10, 0, 0), 0);
         // 3 pi is one and a half turns. The end points alone lie on the X axis, so the Y extremes
         // must come from the sweep.
         b.circular(origin, Vector3D(-10, 0, 0), up, 3 * pi, 100, 0);
     },
     Vector3D(-10, -10, 0), Vector3D(10, 10, 0)},
    {"circular with a negative sweep turns clockwise",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(10, 0, 0), 0);
         b.circular(origin, Vector3D(0, -10, 0), up, -pi / 2, 100, 0);
     },
     Vector3D(0, -10, 0), Vector3D(10, 0, 0)},
    {"helix rise counts through the end point only",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(10, 0, 0), 0);
         b.arcCCW(origin, Vector3D(-10, 0, 4), up, 100, 0);
     },
     Vector3D(-10, 0, 0), Vector3D(10, 10, 4)},
    {"arc in the XZ plane",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(10, 0, 0), 0);
         // Counter-clockwise about -Y turns +X towards +Z, so the half circle peaks at (0,0,10).
         b.arcCCW(origin, Vector3D(-10, 0, 0), Vector3D(0, -1, 0), 100, 0);
     },
     Vector3D(-10, 0, 0), Vector3D(10, 0, 10)},
    {"arc after a section start counts its end point alone",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(20, 0, 0), 0);
         // beginSection drops the position but keeps the box. Without a start point the arc has no
         // known sweep, so just (0,10,0) joins the earlier (20,0,0).
         b.beginSection();
         b.arcCW(origin, Vector3D(0, 10, 0), up, 100, 0);
     },
     Vector3D(0, 0, 0), Vector3D(20, 10, 0)},
    {"a tool change forgets the position",
     [](NCBoundingBox& b) {
         b.rapid(Vector3D(1, 1, 1), 0);
         b.toolChange();
         b.linear(Vector3D(2, 2, 2), 100, 0);
     },
     Vector3D(1, 1, 1), Vector3D(2, 2, 2)},
    {"inch context into millimetres",
     [](NCBoundingBox& b) {
         b.setContext(inchContext());
         b.rapid(Vector3D(1, 0, 0), 0);
     },
     Vector3D(25.4, 0, 0), Vector3D(25.4, 0, 0)},
    {"context origin is added unscaled after the plane",
     [](NCBoundingBox& b) {
         NCContext context = inchContext();
         context.origin = Vector3D(0, 0, 5);
         // The quarter turn takes (1,0,0) to (0,1,0), inches make that 25.4, and the origin's 5 is
         // added as it stands, not as 127.
         context.plane = Matrix3x3::rotation(up, pi / 2);
         b.setContext(context);
         b.rapid(Vector3D(1, 0, 0), 0);
     },
     Vector3D(0, 25.4, 5), Vector3D(0, 25.4, 5)},
};

TEST(NCBoundingBox, Extents) {
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        NCBoundingBox box;
        EXPECT_TRUE(box.beginDocument());
        c.program(box);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.minimum[k], box.minimum[k], 1e-9) << "axis " << k;
            EXPECT_NEAR(c.maximum[k], box.maximum[k], 1e-9) << "axis " << k;
        }
    }
}

TEST(NCBoundingBox, FrameAppliesFromTheFirstContext) {
    NCBoundingBox box;
    // The frame is applied as its inverse: once a context is set, the point (100,0,0) comes out at
    // zero. Directions are not shifted by it.
    box.frame = Matrix4x4::translation(Vector3D(100, 0, 0));
    box.beginDocument();
    box.rapid(Vector3D(100, 0, 0), 0);  // no context yet: taken as it comes
    EXPECT_EQ(Vector3D(100, 0, 0), box.maximum);
    box.beginDocument();
    box.setContext(NCContext());
    box.rapid(Vector3D(100, 0, 0), 0);
    EXPECT_EQ(Vector3D(0, 0, 0), box.minimum);
    EXPECT_EQ(Vector3D(0, 0, 0), box.maximum);
    EXPECT_EQ(Vector3D(0, 0, 1), box.transformDirection(up));
}

TEST(NCBoundingBox, BeginDocumentEmptiesButKeepsTheConversion) {
    NCBoundingBox box;
    box.beginDocument();
    box.setContext(inchContext());
    box.rapid(Vector3D(2, 2, 2), 0);
    box.beginDocument();
    EXPECT_EQ(Vector3D(), box.maximum);
    // Still read as inches although the new document set no context. Both corners equal this
    // point, so the first point replaces the empty box's zeros instead of widening them.
    box.rapid(Vector3D(-1, 0, 0), 0);
    EXPECT_EQ(Vector3D(-25.4, 0, 0), box.minimum);
    EXPECT_EQ(Vector3D(-25.4, 0, 0), box.maximum);
}

}  // namespace
