/*
 * Draws a tool into a new bitmap with a temporary OpenGL context. render creates the bitmap, gives
 * its device context a pixel format, and only then creates the context and makes it current;
 * clearing, projection, light and the solid follow in that order. The tool's extents drive both
 * scales: the largest sets the visible box, the smaller of width and height sets how finely arcs
 * are cut. drawOutline is a separate step that render does not take.
 */
#include "qor/opengl/ToolPicture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/ToolProfile.h"
#include "platform/ui/gl/Wgl.h"
#include "qor/opengl/Material.h"
#include "qor/opengl/ToolArcSteps.h"
#include "qor/opengl/ToolOutlineRenderer.h"
#include "qor/opengl/ToolRenderer.h"

using namespace platform::ui;

namespace {

// The grey metal the pictures are lit as.
Material pictureMaterial() {
    Material m;
    const float ambient[4] = {0.19225f, 0.19225f, 0.19225f, 1};
    const float diffuse[4] = {0.50754f, 0.50754f, 0.50754f, 1};
    const float specular[4] = {0.508273f, 0.508273f, 0.508273f, 1};
    std::copy(ambient, ambient + 4, m.ambient);
    std::copy(diffuse, diffuse + 4, m.diffuse);
    std::copy(specular, specular + 4, m.specular);
    std::fill(m.emission, m.emission + 4, 0.0f);
    m.shininess = 0.4;
    return m;
}

// The largest radius of the drawing up to the holder.
double largestRadius(const NCTool& tool) {
    ExtentVisitor outline(ZONE_HOLDER);
    tool.measureProfile(outline, NCTool::PROFILE_OPEN, ZONE_HOLDER);
    return outline.largestRadius;
}

// Facets around the axis: as many as a full turn of the outline's largest radius takes chords.
uint32_t slicesFor(double tolerance, double radius) {
    // With radius 10 and tolerance 0.1 the step is 2 * acos(0.99) = 0.283, and 6.283 / 0.283 gives
    // 22 + 1 = 23 slices. A radius within the tolerance gives 5.
    return toolArcSegments(radius, 2 * std::numbers::pi, tolerance);
}

// Makes the remembered pair current again, or none when that fails.
class CurrentContextScope {
public:
    CurrentContextScope() : dc(wglGetCurrentDC()), context(wglGetCurrentContext()) {}
    ~CurrentContextScope() {
        if (!wglMakeCurrent(dc, context))
            wglMakeCurrent(nullptr, nullptr);
    }
    CurrentContextScope(const CurrentContextScope&) = delete;
    CurrentContextScope& operator=(const CurrentContextScope&) = delete;

private:
    DeviceContextHandle dc;
    GLContextHandle context;
};

}  // namespace

ToolPicture::ToolPicture(const NCTool& source) : tool(source) { tool.normalizeGeometry(); }

ToolPicture::Frame ToolPicture::frame() const {
    const Vector3D size = tool.getExtents(ZONE_HOLDER);
    Frame f;
    // The lower limit keeps the planes of glOrtho apart when the tool has no size.
    f.extent = std::max({size.x, size.y, size.z, 0.001});
    f.chordTolerance = std::min(std::max(size.x, size.y), size.z) / 100;
    f.slices = slicesFor(f.chordTolerance, largestRadius(tool));
    return f;
}

bool ToolPicture::render(OffscreenBitmap& picture, PictureSize size) {
    if (picture.bits)
        return false;
    // A failure after this point leaves the new bitmap in the picture, so another attempt with the
    // same object needs a release first.
    if (!picture.create(nullptr, size, 24))
        return false;
    PixelFormatDescriptor request;
    request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
    request.pixelType = PFD_TYPE_RGBA;
    request.colorBits = 24;
    request.depthBits = 32;
    request.layerType = PFD_MAIN_PLANE;
    const int format = choosePixelFormat(picture.dc, request);
    if (!format || !setPixelFormat(picture.dc, format, &request))
        return false;
    GLContextHandle context = wglCreateContext(picture.dc);
    if (!context)
        return false;
    {
        // The block ends before the context is deleted below, so the context is no longer current
        // when it goes.
        CurrentContextScope restore;
        if (!wglMakeCurrent(picture.dc, context)) {
            wglDeleteContext(context);
            return false;
        }
        glViewport(0, 0, size.width, size.height);
        clearScene();
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_POLYGON_SMOOTH);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POINT_SMOOTH);

        const Vector3D extents = tool.getExtents(ZONE_HOLDER);
        setUpScene(frame().extent);
        // A picture that is not square keeps the tool's proportions.
        if (size.height < size.width)
            glScaled(double(size.height) / size.width, 1, 1);
        // The rotation in setUpScene has turned the tool's z up the picture, so a tall picture is
        // corrected in z: at 100 by 200 pixels z shrinks to 0.5, which undoes the viewport's
        // stretch.
        if (size.width < size.height)
            glScaled(1, 1, double(size.width) / size.height);
        // Centres the tool on the box: a height of 100 then runs from -50 to 50.
        glTranslated(0, 0, -extents.z / 2);
        glLineWidth(1.25f);
        drawSolid(std::max(extents.x, extents.y), extents.z);
        glFlush();
    }
    wglDeleteContext(context);
    return true;
}

void ToolPicture::clearScene() {
    glClearDepth(1.0);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    // The scaling for pictures that are not square also changes the normals' lengths; without this
    // the lighting would change with it.
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void ToolPicture::setUpScene(double extent) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-extent / 2, extent / 2, -extent / 2, extent / 2, -extent, extent);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat position[4] = {0, 0, 1000000, 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1};
    // The position is transformed by the model-view matrix in force at this call. Set before the
    // rotation, the light stays on the viewer's side; w = 0 makes it a direction.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHT0);
    glRotated(-90, 1, 0, 0);
}

void ToolPicture::drawSolid(double width, double height) {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    pictureMaterial().apply();
    // The section colours replace only the ambient part, so diffuse and specular stay those of the
    // metal. The mode is chosen before enabling because the default one would let the current
    // colour overwrite the diffuse part too.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    glEnable(GL_COLOR_MATERIAL);
    const double tolerance = std::min(width, height) / 100;
    ToolRenderer renderer;
    renderer.closeSteps = false;
    renderer.chordTolerance = tolerance;
    renderer.slices = slicesFor(tolerance, largestRadius(tool));
    renderer.alpha = 1.0f;
    renderer.draw(tool, ToolRenderer::OPEN_TOP, ZONE_HOLDER);
    glDisable(GL_COLOR_MATERIAL);
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
}

void ToolPicture::drawOutline(double width, double height) {
    // drawSolid leaves blending off, but the alpha of 0.75 needs it, with the blend function from
    // clearScene.
    glEnable(GL_BLEND);
    glColor4d(0, 0, 0, 0.75);
    ToolOutlineRenderer outline;
    outline.chordTolerance = std::min(width, height) / 200;
    outline.draw(tool, ToolRenderer::OPEN_TOP, ZONE_HOLDER);
}
