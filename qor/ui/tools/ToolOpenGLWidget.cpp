/*
 * Draws a tool with its holder into a small OpenGL view. setGeometry() stores a normalised
 * geometry, from which frame() derives the size and proportions of the picture and band() the
 * heights of the marked zone. render() joins them: it sets up the scene, lays the translucent band
 * down first and then draws the tool over it.
 */
#include "qor/ui/tools/ToolOpenGLWidget.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/core/WindowGeometry.h"
#include "qor/opengl/ToolPicture.h"

IMPLEMENT_DYNCREATE(ToolOpenGLWidget, OpenGLWidget)

namespace {

// Lengths of tool geometry below this count as zero.
constexpr double kToolEpsilon = 1e-9;
// The margin between the client edge and the drawing, in pixels.
constexpr int32_t kViewMargin = 3;
// The share of the drawing's height (or width) the tool with its holder
// fills: the tip and the holder's top stay clear of the frame.
constexpr double kViewFill = 0.9;

}  // namespace

void ToolOpenGLWidget::setGeometry(const ToolGeometry& tool) {
    // The cast assigns only the ToolGeometry part; the other members of the NCTool keep their
    // values.
    static_cast<ToolGeometry&>(geometry) = tool;
    geometry.normalizeGeometry();
}

std::optional<ToolOpenGLWidget::Band> ToolOpenGLWidget::band(int32_t zone) const {
    const ToolGeometry& g = geometry;
    const double visibleLength = geometry.getHolderFaceHeight();
    // Bands of the tool itself are drawn only with some height.
    auto measured = [](double from, double to) -> std::optional<Band> {
        // This also drops reversed bands: a shoulder length of 30 with a holder face at 25 gives
        // no shaft band.
        if (to - from < kToolEpsilon)
            return std::nullopt;
        return Band{from, to};
    };
    switch (zone) {
        case ZONE_CORNER: {
            double height = g.cornerRadius;
            // On a tapered mill the corner ends below its full radius: radius 2 and taper angle 30
            // give 2 - 2 * cos(60°) = 1. With taper angle 0 the full radius remains.
            if (g.type == TOOL_TAPERED_MILL)
                height -= g.cornerRadius * std::cos((90 - g.taperAngle) * std::numbers::pi / 180);
            return measured(0, height);
        }
        case ZONE_FLUTE:
            return measured(0, g.fluteLength);
        case ZONE_SHOULDER:
            return measured(0, g.shoulderLength);
        case ZONE_SHAFT:
            return measured(g.shoulderLength, visibleLength);
        case ZONE_BODY:
            return measured(0, visibleLength);
        case ZONE_HOLDER: {
            // The holder is marked whenever it has sections, whatever their lengths.
            if (g.holderSections.empty())
                return std::nullopt;
            double top = visibleLength;
            for (const ToolGeometry::Section& s : g.holderSections)
                top += s.length;
            return Band{visibleLength, top};
        }
        case ZONE_HOLDER_SECTION: {
            // The negative case is tested first, because the cast would turn it into a huge index.
            if (activeSection < 0 || static_cast<size_t>(activeSection) >= g.holderSections.size())
                return std::nullopt;
            double from = visibleLength;
            // Adds up the sections below the active one: with the holder face at 40, lengths 10
            // and 20 and section 1 active, the band runs from 50 to 70.
            for (int32_t i = 0; i < activeSection; ++i)
                from += g.holderSections[static_cast<size_t>(i)].length;
            return Band{from, from + g.holderSections[static_cast<size_t>(activeSection)].length};
        }
        default:
            return std::nullopt;
    }
}

ToolOpenGLWidget::Frame ToolOpenGLWidget::frame(int32_t clientWidth, int32_t clientHeight) const {
    const Vector3D size = geometry.getExtents(ZONE_HOLDER);
    Frame f;
    f.width = size.x;
    f.height = size.z;
    // The lower limit keeps the extent above zero for an empty geometry.
    f.extent = std::max({f.width, f.height, 0.001});
    // Shrinks the longer direction: a client area of 200 by 100 gives scaleX 0.5, a square one
    // leaves both scales at 1.
    if (clientWidth > clientHeight && clientWidth > 0)
        f.scaleX = static_cast<double>(clientHeight) / clientWidth;
    else if (clientHeight > clientWidth && clientHeight > 0)
        f.scaleZ = static_cast<double>(clientWidth) / clientHeight;
    return f;
}

void ToolOpenGLWidget::render() {
    ToolPicture::clearScene();
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);

    if (!noTool) {
        platform::ui::Rect client;
        platform::ui::getClientRect(m_hWnd, client);
        const Frame f = frame(client.width(), client.height());
        // An extent of 90 gives a box of 100, leaving a tenth of it free.
        const double h = f.extent / kViewFill;
        // OpenGL rejects a negative viewport size, which a window narrower than both margins would
        // give: 4 - 6 becomes 0.
        glViewport(kViewMargin, kViewMargin, std::max(0, client.width() - 2 * kViewMargin),
                   std::max(0, client.height() - 2 * kViewMargin));
        ToolPicture::setUpScene(h);
        if (f.scaleX != 1 || f.scaleZ != 1)
            glScaled(f.scaleX, 1, f.scaleZ);
        // Moves the tool down by half its height, so that its middle lies at the centre. OpenGL
        // applies this to the vertices before the scaling above.
        glTranslated(0, 0, -f.height / 2);
        glLineWidth(1.25f);

        // Drawn first, so that a solid covers it where the two overlap.
        if (const std::optional<Band> b = band(highlightZone)) {
            glColor4d(0.1, 0.1, 0.8, 0.25);
            glBegin(GL_QUADS);
            // From -h to h the band is wider than the tool, whose width never exceeds the extent.
            glVertex3d(-h, 0, b->from);
            glVertex3d(-h, 0, b->to);
            glVertex3d(h, 0, b->to);
            glVertex3d(h, 0, b->from);
            glEnd();
        }

        glDisable(GL_BLEND);
        ToolPicture picture(geometry);
        if (solid)
            picture.drawSolid(f.width, f.height);
        else
            picture.drawOutline(f.width, f.height);
    }
    glFlush();
}
