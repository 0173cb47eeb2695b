/*
 * Draws round shapes in OpenGL immediate mode: surfaces as quad strips and triangle fans with
 * normals, circles and spokes as bare lines. Several public functions only fix the centre, sweep
 * or plane axes and hand over to a shared helper; annulus, cone, sphere and torus send their own
 * vertices. Nothing here sets colours or matrices, so the caller's current state applies. Drawing
 * needs a current context and must not be called between glBegin and glEnd, because the shapes
 * open their own primitives. Angles are in radians.
 */
#include "qor/opengl/Primitives.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/Matrix3x3.h"

namespace OpenGL {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Radii below this draw nothing where a primitive would degenerate.
constexpr double kSmallestRadius = 1e-9;

// glEnd is issued however the drawing between is left.
class Primitive {
public:
    // glBegin does not nest, so one object must be gone before the next is made; loops that need a
    // strip per pass declare it inside their body.
    explicit Primitive(GLenum mode) { glBegin(mode); }
    ~Primitive() { glEnd(); }
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;
};

void vertex(const Vector3D& p) { glVertex3d(p.x, p.y, p.z); }

// A column of the frame: its first two are the axes of the normal's plane.
Vector3D axis(const Matrix3x3& frame, int column) {
    return Vector3D(frame.get(column, 0), frame.get(column, 1), frame.get(column, 2));
}

// Draws the wall alone, without end caps, in bands from z0 upwards. `sweep` is measured from +x.
void cone(double r0, double r1, double z0, double height, double sweep, uint32_t slices, uint32_t stacks) {
    if (!slices || !stacks)
        return;
    Primitive strip(GL_QUAD_STRIP);
    // A band that narrows upwards leans its normals up.
    const double phi = kPi / 2 - std::atan2(r0 - r1, height);
    // These equal (r0 - r1) / L and height / L, with L the slant length. From radius 3 to 0 over a
    // height of 4, L is 5 and they are 0.6 and 0.8.
    const double axial = std::cos(phi);
    const double radial = std::sin(phi);
    for (uint32_t i = 0; i < stacks; ++i) {
        // Weighted means of the end radii: for 4 to 1 in 3 bands, band 1 runs from 3 to 2. A
        // band's top has the same weights as the next one's bottom, so their radii meet.
        const double rb = ((stacks - i) * r0 + i * r1) / stacks;
        const double rt = ((stacks - i - 1) * r0 + (i + 1) * r1) / stacks;
        const double zb = z0 + i * height / stacks;
        const double zt = zb + height / stacks;
        glNormal3d(radial, 0, axial);
        glVertex3d(rt, 0, zt);
        glNormal3d(radial, 0, axial);
        glVertex3d(rb, 0, zb);
        for (uint32_t j = 1; j <= slices; ++j) {
            const double theta = j * sweep / slices;
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            glNormal3d(c * radial, s * radial, axial);
            glVertex3d(rt * c, rt * s, zt);
            glNormal3d(c * radial, s * radial, axial);
            glVertex3d(rb * c, rb * s, zb);
        }
    }
}

void disc(const Vector3D& centre, double radius, double sweep, uint32_t slices, bool facingUp) {
    if (!slices)
        return;
    Primitive fan(GL_TRIANGLE_FAN);
    // Mirroring x reverses the winding, so the front face follows the normal. A quarter sweep
    // facing down therefore covers negative x and positive y.
    const double mirror = facingUp ? 1 : -1;
    glNormal3d(0, 0, mirror);
    glVertex3d(centre.x, centre.y, centre.z);
    for (uint32_t i = 0; i <= slices; ++i) {
        const double angle = i * sweep / slices;
        glVertex3d(centre.x + mirror * radius * std::cos(angle), centre.y + radius * std::sin(angle),
                   centre.z);
    }
}

void circle(const Vector3D& centre, const Vector3D& u, const Vector3D& v, double radius, double tolerance) {
    const uint32_t n = circlePointCount(radius, tolerance);
    if (!n)
        return;
    Primitive loop(GL_LINE_LOOP);
    for (uint32_t i = 0; i < n; ++i) {
        const double angle = kTwoPi * i / n;
        vertex(centre + u * (radius * std::cos(angle)) + v * (radius * std::sin(angle)));
    }
}

void spokes(const Vector3D& centre, const Vector3D& u, const Vector3D& v, double radius, uint32_t count,
            double startAngle) {
    if (!count)
        return;
    Primitive lines(GL_LINES);
    for (uint32_t i = 0; i < count; ++i) {
        const double angle = startAngle + kTwoPi * i / count;
        vertex(centre);
        vertex(centre + u * (radius * std::cos(angle)) + v * (radius * std::sin(angle)));
    }
}

// A point of the sphere at a longitude around +Y and a latitude towards +Y.
Vector3D onSphere(double longitude, double latitude) {
    return Vector3D(std::cos(latitude) * std::cos(longitude), std::sin(latitude),
                    std::cos(latitude) * std::sin(longitude));
}

// `unit` serves both as the normal and as the offset direction, so it must have length 1.
void sphereVertex(const Vector3D& centre, double radius, const Vector3D& unit) {
    glNormal3d(unit.x, unit.y, unit.z);
    vertex(centre + unit * radius);
}

}  // namespace

void drawTruncatedCone(double r0, double r1, double height, uint32_t slices, uint32_t stacks) {
    cone(r0, r1, 0, height, kTwoPi, slices, stacks);
}

void drawTruncatedConeAt(double r0, double r1, double z0, double height, uint32_t slices, uint32_t stacks) {
    cone(r0, r1, z0, height, kTwoPi, slices, stacks);
}

void drawTruncatedConeSector(double r0, double r1, double z0, double height, double sweep, uint32_t slices,
                             uint32_t stacks) {
    cone(r0, r1, z0, height, sweep, slices, stacks);
}

void drawDisc(double radius, uint32_t slices, bool facingUp) {
    disc(Vector3D(0, 0, 0), radius, kTwoPi, slices, facingUp);
}

void drawDiscAt(const Vector3D& centre, double radius, uint32_t slices, bool facingUp) {
    disc(centre, radius, kTwoPi, slices, facingUp);
}

void drawDiscSector(double radius, double sweep, uint32_t slices, bool facingUp) {
    disc(Vector3D(0, 0, 0), radius, sweep, slices, facingUp);
}

void drawAnnulus(double inner, double outer, uint32_t slices, bool facingUp) {
    if (!slices)
        return;
    Primitive strip(GL_QUAD_STRIP);
    glNormal3d(0, 0, facingUp ? 1 : -1);
    // Swapping the edges reverses the winding, so the front face looks the way the normal points.
    const double first = facingUp ? inner : outer;
    const double second = facingUp ? outer : inner;
    for (uint32_t i = 0; i <= slices; ++i) {
        const double angle = kTwoPi * i / slices;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        glVertex3d(first * c, first * s, 0);
        glVertex3d(second * c, second * s, 0);
    }
}

void drawCone(double radius, double height, uint32_t slices) {
    if (!slices)
        return;
    Primitive fan(GL_TRIANGLE_FAN);
    const double length = std::hypot(radius, height);
    // The normal of the slant: radius 3 and height 4 give 0.8 outwards and 0.6 upwards. With both
    // zero there is no slant, and the guards avoid a division by zero.
    const double radial = length > 0 ? height / length : 0;
    const double axial = length > 0 ? radius / length : 1;
    glNormal3d(0, 0, 1);
    glVertex3d(0, 0, height);
    for (uint32_t i = 0; i <= slices; ++i) {
        const double angle = kTwoPi * (i % slices) / slices;  // closes on the first point
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        glNormal3d(c * radial, s * radial, axial);
        glVertex3d(radius * c, radius * s, 0);
    }
}

uint32_t circlePointCount(double radius, double tolerance) {
    // Written as negations so that NaN is refused too.
    if (!(radius > tolerance) || !(tolerance > 0))
        return 0;
    // A chord of a circle cut into n parts strays from the arc by radius * (1 - cos(pi / n)); this
    // solves for n and takes one more than the whole part. Radius 10 and tolerance 0.1 give pi /
    // 0.1415 = 22.2, so 23 points; the least is 3. When tolerance / radius is too small to change
    // 1, the quotient is infinite, and only the cap makes the conversion to an integer defined.
    const double count = 1 + std::trunc(kPi / std::acos(1 - tolerance / radius));
    // A tolerance far below the radius would ask for more points than a screen shows.
    return static_cast<uint32_t>(std::min(count, 1e6));
}

void drawCircle(const Vector3D& centre, const Vector3D& normal, double radius, double tolerance) {
    const Matrix3x3 frame = Matrix3x3::fromNormal(normal);
    circle(centre, axis(frame, 0), axis(frame, 1), radius, tolerance);
}

void drawCircleXY(const Vector3D& centre, double radius, double tolerance) {
    circle(centre, Vector3D(1, 0, 0), Vector3D(0, 1, 0), radius, tolerance);
}

void drawSpokes(const Vector3D& centre, const Vector3D& normal, double radius, uint32_t count,
                double startAngle) {
    // The axes come from the normal just as in drawCircle, so angle 0 points at that circle's
    // first point for the same centre, normal and radius.
    const Matrix3x3 frame = Matrix3x3::fromNormal(normal);
    spokes(centre, axis(frame, 0), axis(frame, 1), radius, count, startAngle);
}

void drawSpokesXY(const Vector3D& centre, double radius, uint32_t count, double startAngle) {
    spokes(centre, Vector3D(1, 0, 0), Vector3D(0, 1, 0), radius, count, startAngle);
}

void drawSphere(const Vector3D& centre, double radius, uint32_t slices) {
    if (radius < kSmallestRadius)
        return;
    // Four slices give two bands, with points at latitudes -90, 0 and 90 degrees; a single band
    // would join pole to pole and enclose nothing.
    slices = std::max(slices, 4u);
    const uint32_t bands = slices / 2;
    for (uint32_t i = 0; i < slices; ++i) {
        const double l0 = kTwoPi * i / slices;
        const double l1 = kTwoPi * (i + 1) / slices;
        Primitive strip(GL_QUAD_STRIP);
        for (uint32_t j = 0; j <= bands; ++j) {
            const double latitude = -kPi / 2 + kPi * j / bands;
            sphereVertex(centre, radius, onSphere(l0, latitude));
            sphereVertex(centre, radius, onSphere(l1, latitude));
        }
    }
}

void drawSpherePatch(const Vector3D& centre, double radius, uint32_t slices, double longitude0,
                     double longitude1, double latitude0, double latitude1) {
    if (radius < kSmallestRadius || slices < 2)
        return;
    const uint32_t bands = slices / 2;
    for (uint32_t j = 0; j < bands; ++j) {
        // Latitudes 0 to pi / 2 with 8 slices make 4 bands of pi / 8 each. The upper latitude of
        // one band is the lower one of the next, so they join.
        const double a0 = latitude0 + (latitude1 - latitude0) * j / bands;
        const double a1 = latitude0 + (latitude1 - latitude0) * (j + 1) / bands;
        Primitive strip(GL_QUAD_STRIP);
        for (uint32_t i = 0; i <= slices; ++i) {
            const double longitude = longitude0 + (longitude1 - longitude0) * i / slices;
            sphereVertex(centre, radius, onSphere(longitude, a1));
            sphereVertex(centre, radius, onSphere(longitude, a0));
        }
    }
}

void drawTorus(const Vector3D& centre, double tubeRadius, double ringRadius, uint32_t slices) {
    if (tubeRadius < kSmallestRadius)
        return;
    slices = std::max(slices, 4u);
    for (uint32_t i = 0; i < slices; ++i) {
        Primitive strip(GL_QUAD_STRIP);
        for (uint32_t j = 0; j <= slices; ++j) {
            const double tube = kTwoPi * j / slices;
            for (uint32_t k : {i, i + 1}) {
                const double ring = kTwoPi * k / slices;
                const Vector3D normal(std::cos(tube) * std::cos(ring), std::cos(tube) * std::sin(ring),
                                      std::sin(tube));
                // The ring lies in the plane through the centre at right angles to z. Ring radius
                // 5 and tube radius 1 put the vertices between 4 and 6 from the torus's axis.
                const Vector3D axis(std::cos(ring) * ringRadius, std::sin(ring) * ringRadius, 0);
                glNormal3d(normal.x, normal.y, normal.z);
                vertex(centre + axis + normal * tubeRadius);
            }
        }
    }
}

}  // namespace OpenGL
