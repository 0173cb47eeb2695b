/*
 * Reads and loads fixed-function OpenGL state and does the arithmetic between object space and
 * window pixels. The queries act on whatever context is current on the calling thread, while the
 * overloads that take matrices and a viewport are pure arithmetic and need none. Projecting
 * applies projection times model-view and divides by w; unprojecting runs the inverse of the same
 * product.
 */
#include "qor/opengl/OpenGLState.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace OpenGL {
namespace {

// OpenGL's element 12, for example, is column 3, row 0: the x translation.
Matrix4x4 fromColumns(const GLdouble gl[16]) {
    Matrix4x4 m;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            m.set(column, row, gl[4 * column + row]);
    return m;
}

void toColumns(const Matrix4x4& m, GLdouble gl[16]) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            gl[4 * column + row] = m.get(column, row);
}

Matrix4x4 readMatrix(GLenum name) {
    GLdouble gl[16] = {};
    glGetDoublev(name, gl);
    return fromColumns(gl);
}

// Replaces the top of the chosen stack and leaves the matrix mode on it, so later matrix calls act
// on that stack too.
void loadMatrix(GLenum mode, const Matrix4x4& matrix) {
    GLdouble gl[16];
    toColumns(matrix, gl);
    glMatrixMode(mode);
    glLoadMatrixd(gl);
}

// The homogeneous image of (x, y, z, w).
std::array<double, 4> apply(const Matrix4x4& m, double x, double y, double z, double w) {
    std::array<double, 4> out;
    for (int row = 0; row < 4; ++row)
        out[row] = m.get(0, row) * x + m.get(1, row) * y + m.get(2, row) * z + m.get(3, row) * w;
    return out;
}

std::array<double, 3> normalisedDevice(const Vector3D& p, const Matrix4x4& combined) {
    auto h = apply(combined, p.x, p.y, p.z, 1);
    // A w of 0 would divide by zero; such a point keeps its undivided coordinates.
    const double w = h[3] != 0 ? h[3] : 1;
    return {h[0] / w, h[1] / w, h[2] / w};
}

std::string text(GLenum name) {
    const GLubyte* value = glGetString(name);
    return value ? reinterpret_cast<const char*>(value) : std::string();
}

}  // namespace

Matrix4x4 getModelViewMatrix() { return readMatrix(GL_MODELVIEW_MATRIX); }
Matrix4x4 getProjectionMatrix() { return readMatrix(GL_PROJECTION_MATRIX); }
void loadModelViewMatrix(const Matrix4x4& matrix) { loadMatrix(GL_MODELVIEW, matrix); }
void loadProjectionMatrix(const Matrix4x4& matrix) { loadMatrix(GL_PROJECTION, matrix); }

Viewport getViewport() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return Viewport{v[0], v[1], static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3])};
}

std::array<double, 4> getViewportBounds() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {double(v[0]), double(v[1]), double(v[0]) + v[2], double(v[1]) + v[3]};
}

bool getBoolean(uint32_t name) {
    GLboolean value = GL_FALSE;
    // The query writes as many values as the name has, so only names with a single value fit this
    // one variable.
    glGetBooleanv(name, &value);
    return value != GL_FALSE;
}

std::string getVendor() { return platform::ui::wglGetCurrentContext() ? text(GL_VENDOR) : std::string(); }
std::string getVersion() { return platform::ui::wglGetCurrentContext() ? text(GL_VERSION) : std::string(); }

platform::ui::WglProc getProcAddress(const char* name) { return platform::ui::wglGetProcAddress(name); }

std::string getExtensionsString(platform::ui::DeviceContextHandle dc) {
    if (dc) {
        // wglGetProcAddress finds extension functions only while a context is current. Without one
        // the code falls through to the last line, which then gives an empty text.
        if (auto proc = getProcAddress("wglGetExtensionsStringARB")) {
            const char* value = reinterpret_cast<platform::ui::WglGetExtensionsStringARB>(proc)(dc);
            return value ? value : "";
        }
    }
    return platform::ui::wglGetCurrentContext() ? text(GL_EXTENSIONS) : std::string();
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        // The last word may have no blank after it; find then gives npos, and the minimum turns
        // that into the end of the text. "A  B" gives the words at 0 to 1 and 3 to 4.
        const size_t end = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

std::vector<std::string> getExtensions(platform::ui::DeviceContextHandle dc) {
    return splitWords(getExtensionsString(dc));
}

// Compares whole words, since a plain text search would also find GL_EXT_texture inside
// GL_EXT_texture3D. The text is fetched and split afresh on each call.
bool hasExtension(platform::ui::DeviceContextHandle dc, const std::string& name) {
    for (const std::string& word : getExtensions(dc))
        if (word == name)
            return true;
    return false;
}

const char* errorName(uint32_t code) {
    switch (code) {
        case 0x500:
            return "invalid enumeration";
        case 0x501:
            return "invalid value";
        case 0x502:
            return "invalid operation";
        case 0x503:
            return "stack overflow";
        case 0x504:
            return "stack underflow";
        case 0x505:
            return "out of memory";
        default:
            return "unspecified";
    }
}

bool checkGLError(std::string* name) {
    // glGetError also clears the flag it returns, so asking twice does not report the same error
    // twice. `name` is left untouched when there is no error.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR)
        return true;
    if (name)
        *name = errorName(code);
    return false;
}

Vector3D getViewDirection() {
    GLdouble m[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The negated third row of the model-view matrix, which is the eye's -z axis taken back to
    // object space. An identity matrix gives (0, 0, -1).
    const Vector3D direction(-m[2], -m[6], -m[10]);
    const double squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    if (squared < 1e-18)
        return Vector3D(0, 0, 1);
    return direction * (1 / std::sqrt(squared));
}

// With a viewport of 800 x 600 at the origin, device point (0, 0, 0) lands on pixel (400, 300) at
// depth 0.5, and device y = 1 lands on row 0.
Vector3D projectToWindow(const Vector3D& point, const Matrix4x4& combined, const Viewport& viewport) {
    const auto ndc = normalisedDevice(point, combined);
    const double width = viewport.width;
    const double height = viewport.height;
    return Vector3D((ndc[0] + 1) * width / 2 + viewport.x, height - (ndc[1] + 1) * height / 2 + viewport.y,
                    (ndc[2] + 1) / 2);
}

Vector3D projectToWindow(const Vector3D& point, const Matrix4x4& modelView, const Matrix4x4& projection,
                         const Viewport& viewport) {
    return projectToWindow(point, projection * modelView, viewport);
}

Vector3D projectToWindow(const Vector3D& point, const Matrix4x4& modelView, const Matrix4x4& projection,
                         const std::array<double, 4>& bounds) {
    const auto ndc = normalisedDevice(point, projection * modelView);
    const double width = bounds[2] - bounds[0];
    const double height = bounds[3] - bounds[1];
    return Vector3D((ndc[0] + 1) * width / 2 + bounds[0],
                    (height - 1) - (ndc[1] + 1) * height / 2 + bounds[1], (ndc[2] + 1) / 2);
}

Vector3D unProject(const Vector3D& window, const Matrix4x4& modelView, const Matrix4x4& projection,
                   const Viewport& viewport) {
    const double x = (window.x - viewport.x) * 2 / viewport.width - 1;
    const double y = (window.y - viewport.y) * 2 / viewport.height - 1;
    const double z = window.z * 2 - 1;
    const auto h = apply((projection * modelView).inverse(), x, y, z, 1);
    if (h[3] == 0)
        return Vector3D(h[0], h[1], h[2]);
    return Vector3D(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
}

std::pair<Vector3D, Vector3D> windowLine(double x, double y, const Matrix4x4& modelView,
                                         const Matrix4x4& projection, const Viewport& viewport) {
    // unProject counts y upwards: row 100 of a viewport 600 high becomes 500.
    const double flipped = double(viewport.height) - y;
    return {unProject(Vector3D(x, flipped, 0), modelView, projection, viewport),
            unProject(Vector3D(x, flipped, 1), modelView, projection, viewport)};
}

std::pair<Vector3D, Vector3D> windowLine(double x, double y) {
    return windowLine(x, y, getModelViewMatrix(), getProjectionMatrix(), getViewport());
}

// (x, y) is the rectangle's centre with y upwards, and the result goes to the left of the
// projection matrix. For x = 200, width 10 and a viewport 800 wide at 0, the scale is 80 and the
// shift 40, so the centre, device x = -0.5, moves to 0. An empty rectangle gives the identity.
Matrix4x4 pickMatrix(double x, double y, double width, double height, const Viewport& viewport) {
    Matrix4x4 m = Matrix4x4::identity();
    if (width <= 0 || height <= 0)
        return m;
    m.set(0, 0, viewport.width / width);
    m.set(1, 1, viewport.height / height);
    m.set(3, 0, (2 * (viewport.x - x) + viewport.width) / width);
    m.set(3, 1, (2 * (viewport.y - y) + viewport.height) / height);
    return m;
}

}  // namespace OpenGL
