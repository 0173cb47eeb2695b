#pragma once
// Queries of the OpenGL context current on the calling thread, and the
// projections between object space and window pixels. Window y grows
// downwards, OpenGL's upwards.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Matrix4x4.h"
#include "geometry/Vector3D.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gl/Wgl.h"
#include "qor/opengl/Viewport.h"

namespace OpenGL {

// The matrices as transforms (rows and columns as written on paper); OpenGL
// keeps them column by column.
Matrix4x4 getModelViewMatrix();
Matrix4x4 getProjectionMatrix();
void loadModelViewMatrix(const Matrix4x4& matrix);
void loadProjectionMatrix(const Matrix4x4& matrix);

Viewport getViewport();
// (minimum x, minimum y, maximum x, maximum y).
std::array<double, 4> getViewportBounds();
bool getBoolean(uint32_t name);

// Empty when no context is current.
std::string getVendor();
std::string getVersion();
platform::ui::WglProc getProcAddress(const char* name);
// The device's WGL extensions when a DC is given and the context offers them,
// otherwise the renderer's GL_EXTENSIONS (empty when there is none).
std::string getExtensionsString(platform::ui::DeviceContextHandle dc);
// The words of the extension text; runs of blanks give no empty words.
std::vector<std::string> getExtensions(platform::ui::DeviceContextHandle dc);
bool hasExtension(platform::ui::DeviceContextHandle dc, const std::string& name);
// The blank-separated words of a text.
std::vector<std::string> splitWords(const std::string& text);
// True when OpenGL reports no error; otherwise false, with the error's name in
// `name` when given.
bool checkGLError(std::string* name = nullptr);
// The name of an OpenGL error code.
const char* errorName(uint32_t code);
// The viewing direction in object coordinates; (0, 0, 1) for a degenerate matrix.
Vector3D getViewDirection();

// Window pixel (x, y) and depth 0..1 of an object point.
Vector3D projectToWindow(const Vector3D& point, const Matrix4x4& modelView, const Matrix4x4& projection,
                         const Viewport& viewport);
// The same with the viewport as bounds; y is measured from height - 1.
Vector3D projectToWindow(const Vector3D& point, const Matrix4x4& modelView, const Matrix4x4& projection,
                         const std::array<double, 4>& viewportBounds);
// The same with projection x model-view given as one matrix.
Vector3D projectToWindow(const Vector3D& point, const Matrix4x4& combined, const Viewport& viewport);
// The object point of an OpenGL window point (y upwards) with its depth.
Vector3D unProject(const Vector3D& window, const Matrix4x4& modelView, const Matrix4x4& projection,
                   const Viewport& viewport);
// The object-space line through a window pixel (y downwards): its points at
// depth 0 and 1, for the current or the given matrices and viewport.
std::pair<Vector3D, Vector3D> windowLine(double x, double y);
std::pair<Vector3D, Vector3D> windowLine(double x, double y, const Matrix4x4& modelView,
                                         const Matrix4x4& projection, const Viewport& viewport);
// The matrix that maps a window rectangle onto the whole viewport.
Matrix4x4 pickMatrix(double x, double y, double width, double height, const Viewport& viewport);

}  // namespace OpenGL
