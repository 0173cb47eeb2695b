/*
 * Resolves an operation's tool plane to a matrix and an origin, then combines them into one
 * transform. The host supplies both when the set names a view, and it also recognises standard
 * orientations, whose exact matrices replace the given one while the origin is kept.
 */
#include "qor/regeneration/preparation/ToolPlaneTransform.h"

#include "geometry/Math.h"
#include "geometry/Matrix4x4.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Parameters.h"

namespace {

constexpr uint32_t TOP_VIEW = 1;
constexpr uint32_t LAST_STANDARD_VIEW = 8;

}  // namespace

Matrix4x4 getToolPlaneTransform(const Parameters& parameters) {
    const Parameters::View& plane = parameters.toolView;
    Matrix3x3 matrix = plane.matrix;
    Vector3D origin = plane.origin;
    if (plane.viewNumber != 0) {
        matrix = MasterCam::getViewMatrix(plane.viewNumber);
        origin = MasterCam::getViewOrigin(plane.viewNumber);
    }
    const uint32_t view = MasterCam::findViewNumber(matrix, false);
    if (view >= TOP_VIEW && view <= LAST_STANDARD_VIEW) {
        matrix = MasterCam::getSystemViewMatrix(static_cast<int32_t>(view));
    }
    if (view == TOP_VIEW) {
        return origin.getSquaredLength() >= Math::getSquaredEpsilon() ? Matrix4x4::translation(-origin)
                                                                      : Matrix4x4::identity();
    }
    // The right-hand factor acts first: with origin (10, 0, 0), the world point (10, 0, 0) moves
    // to zero and the rotation leaves it there.
    return Matrix4x4::fromMatrix3x3(matrix) * Matrix4x4::translation(-origin);
}
