/*
 * Builds the solid from the steps of a profile walk, bottom to top. Every primitive is drawn at z
 * = 0 of the current model-view matrix, and the matrix is then moved up by the step's height, so
 * drawing and moving must keep their order. The renderer holds the radius and height reached so
 * far, while the sink holds only the colour that waits for its first step.
 */
#include "qor/opengl/ToolRenderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/Math.h"
#include "geometry/NCTool.h"
#include "geometry/ToolProfile.h"
#include "qor/opengl/Primitives.h"
#include "qor/opengl/ToolArcSteps.h"

namespace {

constexpr double kEps = 1e-9;

void sectionColour(int zone, float alpha) {
    switch (zone) {
        case ZONE_CUTTING:
            glColor4f(25 / 255.0f, 25 / 255.0f, 200 / 255.0f, alpha);
            break;
        case ZONE_SHOULDER:
            glColor4f(25 / 255.0f, 150 / 255.0f, 25 / 255.0f, alpha);
            break;
        case ZONE_SHAFT:
            glColor4f(140 / 255.0f, 140 / 255.0f, 0, alpha);
            break;
        default:
            glColor4f(0.25f, 0.25f, 0.5f, alpha);
            break;
    }
}

// Turns the walk's steps into bands, rings and arcs.
class SolidSink : public ProfileVisitor {
public:
    explicit SolidSink(ToolRenderer& renderer) : renderer(renderer) {}

    void setZone(int zone) override {
        // The shaft's and holder's colour waits for their first step: a ring that
        // faces up keeps the colour below it, one that faces down takes theirs.
        if (zone >= ZONE_SHAFT) {
            pending = zone;
        } else {
            pending = -1;
            sectionColour(zone, renderer.alpha);
        }
    }

    bool jumpTo(double x) override {
        double& r = renderer.radius;
        if (-kEps < r - x && r - x < kEps)
            return true;
        const bool facingUp = r > x;
        if (!facingUp)
            applyPending();
        if (renderer.closeSteps) {
            // A ring with no inner radius is drawn as a disc. The larger radius is the outer one
            // whichever way the step goes.
            if (r >= kEps)
                OpenGL::drawAnnulus(std::min(r, x), std::max(r, x), renderer.slices, facingUp);
            else
                OpenGL::drawDisc(x, renderer.slices, facingUp);
        }
        applyPending();
        // The radius moves even when no ring is drawn, as the next band starts from it.
        r = x;
        return true;
    }

    bool riseTo(double y) override {
        applyPending();
        const double h = y - renderer.height;
        if (h >= kEps) {
            OpenGL::drawTruncatedCone(renderer.radius, renderer.radius, h, renderer.slices, 1);
            up(h);
        }
        return true;
    }

    bool lineBy(double x, double d) override {
        applyPending();
        if (x < kEps && d < kEps)
            return true;
        // A flat line draws its ring only with closeSteps; without it just the radius changes.
        if (d >= kEps || renderer.closeSteps) {
            OpenGL::drawTruncatedCone(renderer.radius, x, d, renderer.slices, 1);
            up(d);
        }
        renderer.radius = x;
        return true;
    }

    bool arc(double R, double sweep, double start, bool ccw) override {
        applyPending();
        if (R < kEps || sweep < kEps)
            return true;
        // At least five segments, however coarse the tolerance or short the arc.
        const uint32_t n = std::max(toolArcSegments(R, sweep, renderer.chordTolerance), 5u);
        const double sign = ccw ? 1 : -1;
        const double r0 = renderer.radius - R * std::cos(start);
        // Heights here are relative to the arc's start, since the matrix already stands there. For
        // R = 5 from the axis with start = -pi/2, z0 is -5, so z runs from 0 to 5 over a
        // counter-clockwise quarter turn.
        const double z0 = R * std::sin(start);
        for (uint32_t i = 0; i < renderer.slices; ++i) {
            glBegin(GL_QUAD_STRIP);
            const double t0 = 2 * std::numbers::pi * i / renderer.slices;
            const double t1 = 2 * std::numbers::pi * (i + 1) / renderer.slices;
            for (uint32_t j = 0; j <= n; ++j) {
                const double phi = start + sign * j * sweep / n;
                const double rho = r0 + R * std::cos(phi);
                const double z = R * std::sin(phi) - z0;
                for (double th : {t0, t1}) {
                    // A counter-clockwise arc has its normals pointing away from the arc's centre;
                    // for a clockwise one the sign turns them towards it.
                    glNormal3d(sign * std::cos(th) * std::cos(phi), sign * std::sin(th) * std::cos(phi),
                               sign * std::sin(phi));
                    glVertex3d(rho * std::cos(th), rho * std::sin(th), z);
                }
            }
            glEnd();
        }
        const double end = start + sign * sweep;
        renderer.radius = r0 + R * std::cos(end);
        up(R * std::sin(end) - z0);
        return true;
    }

private:
    void applyPending() {
        if (pending >= 0)
            sectionColour(pending, renderer.alpha);
        pending = -1;
    }
    void up(double dz) {
        // Matrix and height change together, so height stays the distance moved since the caller's
        // starting value.
        glTranslated(0, 0, dz);
        renderer.height += dz;
    }

    ToolRenderer& renderer;
    int pending = -1;
};

}  // namespace

void ToolRenderer::draw(const NCTool& tool, int flags, int lastSection) {
    // A new sink for each draw carries over no waiting colour; radius and height stay in the
    // renderer and do carry over.
    SolidSink sink(*this);
    ProfileWalker(tool, sink).walk(flags, lastSection);
}
