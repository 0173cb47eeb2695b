/*
 * Turns the steps of a tool's profile walk into lines in the plane y = 0, mirrored about the axis.
 * The sink keeps no position of its own: a step starts at the renderer's radius and height and
 * leaves its end point there for the next one. draw resets neither field, so both must hold the
 * walk's starting point beforehand.
 */
#include "qor/opengl/ToolOutlineRenderer.h"

#include <GL/gl.h>

#include <cmath>

#include "geometry/NCTool.h"
#include "geometry/ToolProfile.h"
#include "qor/opengl/ToolArcSteps.h"

namespace {

constexpr double kOutlineEps = 1e-9;

// One line, its own glBegin/glEnd block.
void line(double x0, double z0, double x1, double z1) {
    glBegin(GL_LINES);
    glVertex3f(static_cast<float>(x0), 0, static_cast<float>(z0));
    glVertex3f(static_cast<float>(x1), 0, static_cast<float>(z1));
    glEnd();
}

class OutlineSink : public ProfileVisitor {
public:
    explicit OutlineSink(ToolOutlineRenderer& renderer) : o(renderer) {}

    bool jumpTo(double x) override {
        const double r = o.radius;
        if (-kOutlineEps < r - x && r - x < kOutlineEps)
            return true;
        if (r >= kOutlineEps) {
            line(-r, o.height, -x, o.height);
            line(r, o.height, x, o.height);
        } else {
            // From the axis the two halves would meet at x = 0, so one line spans both.
            line(-x, o.height, x, o.height);
        }
        o.radius = x;
        return true;
    }

    bool riseTo(double y) override {
        const double h = y - o.height;
        if (h >= kOutlineEps) {
            line(-o.radius, o.height, -o.radius, o.height + h);
            line(o.radius, o.height, o.radius, o.height + h);
            o.height += h;
        }
        return true;
    }

    bool lineBy(double x, double d) override {
        if (x < kOutlineEps && d < kOutlineEps)
            return true;
        // x is the end radius itself, while d is a rise from the current height.
        line(-o.radius, o.height, -x, o.height + d);
        line(o.radius, o.height, x, o.height + d);
        o.radius = x;
        o.height += d;
        return true;
    }

    bool arc(double R, double sweep, double start, bool ccw) override {
        if (R < kOutlineEps || sweep < kOutlineEps)
            return true;
        const uint32_t n = toolArcSegments(R, sweep, o.chordTolerance);
        const double sign = ccw ? 1 : -1;
        // The centre follows from the current point, which lies on the arc at the angle start.
        // From radius 0 and height 0 with R = 5 and start = -pi/2 the centre is (0, 5), and a
        // counter-clockwise quarter turn ends at radius 5, height 5.
        const double r0 = o.radius - R * std::cos(start);
        const double z0 = o.height - R * std::sin(start);
        for (double side : {-1.0, 1.0}) {
            glBegin(GL_LINE_STRIP);
            for (uint32_t j = 0; j <= n; ++j) {
                const double phi = start + sign * j * sweep / n;
                glVertex3f(static_cast<float>(side * (r0 + R * std::cos(phi))), 0,
                           static_cast<float>(z0 + R * std::sin(phi)));
            }
            glEnd();
        }
        const double end = start + sign * sweep;
        o.radius = r0 + R * std::cos(end);
        o.height = z0 + R * std::sin(end);
        return true;
    }

private:
    ToolOutlineRenderer& o;
};

}  // namespace

void ToolOutlineRenderer::draw(const NCTool& tool, int flags, int lastSection) {
    OutlineSink sink(*this);
    ProfileWalker(tool, sink).walk(flags, lastSection);
}
