#pragma once
// The host's planes: the named planes of the part, the active construction
// plane, tool plane and WCS, and the view the host sees for an operation's
// plane block. Views themselves (numbers and matrices) are in Geometry.h.

#include <memory>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// The kinds of active plane.
enum PlaneType : int { PLANE_CONSTRUCTION = 0, PLANE_TOOL = 1, PLANE_WCS = 3 };

// One plane: a named plane of the part, or a standard view standing as an
// active plane (plane number 0, display number the view).
class MCHOST_API Plane {
public:
    explicit Plane(const view_ent& record) : record_(record) {}
    // Copies the plane into `out`.
    void Convert(view_ent* out) const;

private:
    view_ent record_;
};

// The host's planes as one object; every call reads the installed host.
class MCHOST_API MastercamPlanes {
public:
    // The named planes in the part's order. The flag is not used.
    std::vector<std::shared_ptr<const Plane>> GetPlanes(bool flag) const;
    // The active plane of a type; null for another type. The flag is not used.
    std::shared_ptr<const Plane> GetActivePlane(int type, bool flag) const;
    // 1 when the type's active origin is switched on, else 0.
    int ActiveOriginIsOn(int type) const;
    // The active origin of a type (zero for another type).
    void GetActiveOrigin_p_3d(int type, double point[3], bool flag) const;
    // The view number of the type's active plane (0 for another type).
    int GetActiveViewNo(int type) const;
    // The view the host sees for an operation's plane block: a listed named
    // plane's display number, else the view whose matrix the block holds, else 0.
    int GetOperationViewNo(const op_plane& block) const;
};

namespace Cnc::Globals::Planes {
MCHOST_API MastercamPlanes GetPlanes();
}

}  // namespace mastercam
