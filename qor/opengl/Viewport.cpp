#include "qor/opengl/Viewport.h"

#include <GL/gl.h>

#include "base/Format.h"

std::u16string Viewport::toString() const {
    const auto right = static_cast<int64_t>(x) + width;
    const auto bottom = static_cast<int64_t>(y) + height;
    return format(u"((%1, %2) -> (%3, %4))", int64_t{x}, int64_t{y}, right, bottom);
}

void Viewport::applyTile(const Viewport& full) const {
    if (!width || !height || !full.width || !full.height)
        return;
    const double sx = double(full.width) / width;
    const double sy = double(full.height) / height;
    // The tile's centre in the full viewport's device coordinates goes to the origin.
    const double cx = ((x + width / 2.0) - (full.x + full.width / 2.0)) * 2 / full.width;
    const double cy = ((y + height / 2.0) - (full.y + full.height / 2.0)) * 2 / full.height;
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLdouble current[16];
    glGetDoublev(mode == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX, current);
    // Column-major S then T applied after the current matrix: (T S) M.
    GLdouble tile[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, -cx * sx, -cy * sy, 0, 1};
    glLoadMatrixd(tile);
    glMultMatrixd(current);
}
