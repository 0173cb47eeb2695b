/*
 * Runs the OpenGL helpers against a context that draws into an off-screen bitmap, reading back
 * matrices, viewport, error and material state. Each fixture test gets a fresh context, made
 * current before the body and deleted after it. The projection tests pass their matrices and
 * viewport as arguments, while the others set GL state first and read it back through the helpers.
 * The last test skips the fixture because it needs no context to be current.
 */
#include "qor/opengl/OpenGLState.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "qor/opengl/Material.h"
#include "qor/opengl/OffscreenBitmap.h"

namespace {

using namespace platform::ui;

// A 64 x 48 picture with a current OpenGL context for the test's length.
class OpenGLStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(picture.create(nullptr, {64, 48}, 24));
        PixelFormatDescriptor request;
        request.flags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
        request.colorBits = 24;
        request.depthBits = 24;
        // The bitmap's device context must have its pixel format before wglCreateContext, which
        // makes a context for the format already set there.
        ASSERT_TRUE(setPixelFormat(picture.dc, choosePixelFormat(picture.dc, request), &request));
        context = wglCreateContext(picture.dc);
        ASSERT_TRUE(wglMakeCurrent(picture.dc, context));
    }
    void TearDown() override {
        // The context is released before it is deleted, so no later test finds it current.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        resetWglExtensions();
    }
    OffscreenBitmap picture;
    GLContextHandle context = nullptr;
};

void expectNear(const Vector3D& a, const Vector3D& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(OpenGLStateTest, MatricesReadAndLoadAsTransforms) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, 3);
    const Matrix4x4 modelView = OpenGL::getModelViewMatrix();
    // The translation sits in column 3. Matrix indices are column first, then row, so set(3, 2, v)
    // elsewhere in these tests sets the z translation.
    expectNear(modelView.column3(), Vector3D(1, 2, 3), 0);
    // Moving the view does not turn it, so the direction is still down the negative z axis.
    expectNear(OpenGL::getViewDirection(), Vector3D(0, 0, -1), 0);
    Matrix4x4 projection = Matrix4x4::identity();
    projection.set(3, 2, 0.5);
    OpenGL::loadProjectionMatrix(projection);
    EXPECT_EQ(OpenGL::getProjectionMatrix().get(3, 2), 0.5);
    OpenGL::loadModelViewMatrix(Matrix4x4());  // all zero
    // A zero matrix holds no direction to normalise; the expected answer is the fixed fallback +z,
    // not a NaN.
    expectNear(OpenGL::getViewDirection(), Vector3D(0, 0, 1), 0);
    glViewport(3, 4, 50, 40);
    EXPECT_EQ(OpenGL::getViewport(), (Viewport{3, 4, 50, 40}));
    // Bounds are corners, not sizes: 3 + 50 = 53 and 4 + 40 = 44.
    EXPECT_EQ(OpenGL::getViewportBounds(), (std::array<double, 4>{3, 4, 53, 44}));
    EXPECT_EQ(OpenGL::getViewport().toString(), u"((3, 4) -> (53, 44))");
}

TEST_F(OpenGLStateTest, ProjectionAndItsInverseMeet) {
    // A perspective frustum and a turned, moved view.
    Matrix4x4 projection;
    // Near, far and the half width and height of the near plane, giving x and y scales of 1 / 0.5
    // = 2 and 1 / 0.4 = 2.5.
    const double n = 1, f = 100, r = 0.5, t = 0.4;
    projection.set(0, 0, n / r);
    projection.set(1, 1, n / t);
    projection.set(2, 2, -(f + n) / (f - n));
    projection.set(3, 2, -2 * f * n / (f - n));
    projection.set(2, 3, -1);
    Matrix4x4 modelView = Matrix4x4::fromMatrix3x3(Matrix3x3::fromNormal(Vector3D(1, 2, 3)));
    modelView.set(3, 2, -20);
    const Viewport viewport{5, 7, 640, 480};
    for (const Vector3D& p : {Vector3D(0, 0, 0), Vector3D(1.5, -2, 0.25), Vector3D(-3, 4, 5)}) {
        const Vector3D window = OpenGL::projectToWindow(p, modelView, projection, viewport);
        // The window's y grows downwards; the inverse takes OpenGL's.
        const Vector3D glWindow(window.x, viewport.height - window.y + 2 * viewport.y, window.z);
        expectNear(OpenGL::unProject(glWindow, modelView, projection, viewport), p, 1e-9);
        // windowLine flips y by the height alone, so twice the viewport's y (14 here) comes off
        // first. Both ways then reach the same OpenGL y: 480 - (y - 14) = 494 - y.
        const auto line =
            OpenGL::windowLine(window.x, window.y - 2 * viewport.y, modelView, projection, viewport);
        const Vector3D along = line.second - line.first;
        const Vector3D toPoint = p - line.first;
        // The cross product divided by the line's length is the point's distance from the line.
        EXPECT_NEAR(along.cross(toPoint).getLength() / along.getLength(), 0, 1e-6);
    }
    // The bounds form measures y from height - 1.
    const Vector3D fromBounds = OpenGL::projectToWindow(Vector3D(0, 0, 0), modelView, projection,
                                                        std::array<double, 4>{5, 7, 645, 487});
    const Vector3D fromViewport = OpenGL::projectToWindow(Vector3D(0, 0, 0), modelView, projection, viewport);
    EXPECT_NEAR(fromBounds.y, fromViewport.y - 1, 1e-9);
    EXPECT_NEAR(fromBounds.x, fromViewport.x, 1e-9);
}

TEST_F(OpenGLStateTest, APickMatrixMapsItsRectangleOntoTheViewport) {
    const Viewport viewport{0, 0, 200, 100};
    const Matrix4x4 pick = OpenGL::pickMatrix(150, 25, 10, 10, viewport);
    // The scale is viewport size over rectangle size: 200 / 10 = 20 and 100 / 10 = 10. The offsets
    // below come to -10 and 5, so the centre, at (0.5, -0.5) in clip space, goes to 20 * 0.5 - 10
    // = 0 and 10 * -0.5 + 5 = 0.
    EXPECT_EQ(pick.get(0, 0), 20);
    EXPECT_EQ(pick.get(1, 1), 10);
    EXPECT_EQ(pick.get(3, 0), (2 * (0 - 150.0) + 200) / 10);
    EXPECT_EQ(pick.get(3, 1), (2 * (0 - 25.0) + 100) / 10);
    // The rectangle's centre (window 150, 25) lands in the viewport's centre.
    const Vector3D centre = OpenGL::projectToWindow(Vector3D(0.5, -0.5, 0), pick, viewport);
    EXPECT_NEAR(centre.x, 100, 1e-9);
    EXPECT_NEAR(centre.y, 50, 1e-9);
}

TEST_F(OpenGLStateTest, ExtensionsAreWholeWords) {
    EXPECT_FALSE(OpenGL::getExtensionsString(nullptr).empty());  // the renderer's GL_EXTENSIONS
    // Repeated and trailing spaces must not produce empty names, and a name that merely begins
    // with the one asked for must not match it.
    setWglExtensions("GL_ARB_multisample_x   WGL_ARB_extensions_string ", {});
    EXPECT_EQ(OpenGL::getExtensions(picture.dc),
              (std::vector<std::string>{"GL_ARB_multisample_x", "WGL_ARB_extensions_string"}));
    EXPECT_FALSE(OpenGL::hasExtension(picture.dc, "GL_ARB_multisample"));
    EXPECT_TRUE(OpenGL::hasExtension(picture.dc, "GL_ARB_multisample_x"));
    EXPECT_FALSE(OpenGL::getVendor().empty());
    EXPECT_FALSE(OpenGL::getVersion().empty());
}

TEST_F(OpenGLStateTest, ErrorsAreNamed) {
    std::string name;
    EXPECT_TRUE(OpenGL::checkGLError(&name));
    glEnable(0x1234);
    EXPECT_FALSE(OpenGL::checkGLError(&name));
    EXPECT_EQ(name, "invalid enumeration");
    // Reading an error clears it, so the second check finds none.
    EXPECT_TRUE(OpenGL::checkGLError());
    for (auto [code, text] : {std::pair{0x501u, "invalid value"},
                              {0x502u, "invalid operation"},
                              {0x503u, "stack overflow"},
                              {0x504u, "stack underflow"},
                              {0x505u, "out of memory"},
                              {0x506u, "unspecified"}})
        EXPECT_STREQ(OpenGL::errorName(code), text);
}

TEST_F(OpenGLStateTest, AMaterialSetsBothFaces) {
    Material material;
    material.diffuse[0] = 0.5f;
    material.shininess = 0.4;
    material.apply();
    GLfloat value[4] = {};
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, value);
    EXPECT_FLOAT_EQ(value[0], 0.5f);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, value);
    // Shininess is a fraction of OpenGL's maximum of 128: 0.4 * 128 = 51.2. Reading one value from
    // the back and the other from the front covers both faces.
    EXPECT_FLOAT_EQ(value[0], 51.2f);
}

TEST(OpenGLStateWithoutContext, TextsAreEmpty) {
    EXPECT_EQ(OpenGL::getVendor(), "");
    EXPECT_EQ(OpenGL::getExtensionsString(nullptr), "");
    EXPECT_EQ(OpenGL::getProcAddress("glClear"), nullptr);
}

}  // namespace
