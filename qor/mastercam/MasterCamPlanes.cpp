// The host's views and planes seen from the add-in: the standard view table,
// named planes, the host's active planes and the tool-plane dialog.

#include <cstring>
#include <memory>

#include "base/Format.h"
#include "base/locale/Message.h"
#include "base/locale/MessageFormat.h"
#include "standins/mastercam/Chains.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Geometry.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Planes.h"
#include "qor/mastercam/CurrentOperationScope.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationPlanes.h"
#include "qor/mastercam/ViewHost.h"

using mastercam::view_ent;

namespace {

// The numbers in these texts are the view numbers 1 to 8, and getSystemViewName picks by view - 1,
// so the texts and the order of its array have to change together.
Message topName{"top #1"};
Message frontName{"front #2"};
Message backName{"back #3"};
Message bottomName{"bottom #4"};
Message rightName{"right side #5"};
Message leftName{"left side #6"};
Message isometricName{"isometric #7"};
Message axonometricName{"axonometric #8"};
// For views outside 1 to 8; namedViewName serves plane numbers that findView does not know.
Message systemViewName{"System view #%1"};
Message namedViewName{"Named view #%1"};

Matrix3x3 matrixOf(const double m[9]) {
    Matrix3x3 matrix;
    std::memcpy(matrix.m, m, sizeof matrix.m);
    return matrix;
}

Matrix3x3 rows(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    const double m[9] = {a, b, c, d, e, f, g, h, i};
    return matrixOf(m);
}

// The active plane of a host plane type, converted.
view_ent activePlane(int type) {
    view_ent record;
    // Without an active plane the record stays all zero, and callers read plane_number 0 as no
    // named plane.
    std::memset(&record, 0, sizeof record);
    std::shared_ptr<const mastercam::Plane> plane =
        mastercam::Cnc::Globals::Planes::GetPlanes().GetActivePlane(type, false);
    if (plane != nullptr) {
        plane->Convert(&record);
    }
    return record;
}

// Three cases: an origin that is switched off gives the zero vector, a named plane gives that
// plane's own origin, and otherwise the host is asked for the active origin.
Vector3D activeOrigin(int type) {
    mastercam::MastercamPlanes planes = mastercam::Cnc::Globals::Planes::GetPlanes();
    if (planes.ActiveOriginIsOn(type) != 1) {
        return Vector3D();
    }
    view_ent plane = activePlane(type);
    if (plane.plane_number >= 1) {
        return MasterCam::getViewOrigin(static_cast<uint32_t>(plane.plane_number));
    }
    double point[3] = {0, 0, 0};
    planes.GetActiveOrigin_p_3d(type, point, false);
    return Vector3D(point[0], point[1], point[2]);
}

int32_t activeViewNumber(int type) {
    int view = mastercam::Cnc::Globals::Planes::GetPlanes().GetActiveViewNo(type);
    return view < 1 ? 1 : view;
}

// The standard views and named planes of the host.
class HostViewHost final : public ViewHost {
public:
    Vector3D getViewOrigin(uint32_t planeNumber) const override {
        view_ent plane;
        if (!findPlane(planeNumber, plane)) {
            return Vector3D();
        }
        return Vector3D(plane.origin[0], plane.origin[1], plane.origin[2]);
    }

    Matrix3x3 getViewMatrix(uint32_t planeNumber) const override {
        view_ent plane;
        return findPlane(planeNumber, plane) ? matrixOf(plane.m) : Matrix3x3();
    }

    // Picks the nearest view, not the first one close enough. When none lies within the limit, the
    // host is asked to find or make one only if create is set; 0 means nothing fits.
    uint32_t findViewNumber(const Matrix3x3& matrix, bool create) override {
        uint32_t best = 1;
        double bestDistance = matrix.getSquaredDistance(MasterCam::getSystemViewMatrix(1));
        double m[9];
        // The host is probed from view 2 up, and the first number it does not know ends the scan.
        // m itself is not compared, since getSystemViewMatrix supplies the matrix, with its fixed
        // values for 2 to 6.
        for (int32_t view = 2; mastercam::get_view_matrix(view, m) == 1; ++view) {
            double distance = matrix.getSquaredDistance(MasterCam::getSystemViewMatrix(view));
            if (distance < bestDistance) {
                best = static_cast<uint32_t>(view);
                bestDistance = distance;
            }
        }
        // The limit applies to the squared distance, so it stands for a distance of about 0.032.
        if (bestDistance < 0.001) {
            return best;
        }
        if (!create) {
            return 0;
        }
        int view = 0;
        bool found = false;
        mastercam::find_view_m(matrix.m, &view, create, &found);
        return found && view > 0 ? static_cast<uint32_t>(view) : 0;
    }

private:
    static bool findPlane(uint32_t planeNumber, view_ent& plane) {
        // Tested before the cast: 4294967295 would otherwise turn into -1 and be searched for.
        return planeNumber <= INT16_MAX && MasterCam::findView(static_cast<int32_t>(planeNumber), plane);
    }
};

// The setters of one plane block.
struct PlaneSetters {
    // For each plane applyPlane calls one of these first two, by number or by view, and in both
    // cases origin and set.
    void (mastercam::Operation::*byNumber)(int32_t);
    void (mastercam::Operation::*bySystemView)(int32_t);
    void (mastercam::Operation::*origin)(const Vector3D&);
    void (mastercam::Operation::*set)(bool);
};

// Edits one plane block of the lent record from the settings: origin, then
// the named plane or the view, then whether it is set.
void applyPlane(mastercam::Operation& lent, const PlaneSetters& setters,
                const OperationPlanes::Plane& plane) {
    (lent.*setters.origin)(plane.origin);
    // Plane number 0 means no named plane, so the view number is used. The set flag below also
    // turns on for a nonzero origin, a named plane or a view other than 0 and 1; the unsigned cast
    // makes a negative view such as -1 count too.
    if (plane.planeNumber != 0) {
        (lent.*setters.byNumber)(plane.planeNumber);
    } else {
        (lent.*setters.bySystemView)(plane.viewNumber);
    }
    (lent.*setters.set)(plane.set || plane.origin.isNonZero() || plane.planeNumber != 0 ||
                        static_cast<uint32_t>(plane.viewNumber) > 1);
}

using ToolPlaneDialog = mastercam::ToolPlaneDlgFunction;

// The host's tool-plane dialog under the first of its decorated names found.
ToolPlaneDialog findToolPlaneDialog() {
    static const char* const names[] = {"?ToolPlaneDlg@@YAHPEAVCWnd@@D@Z", "?ToolPlaneDlg@@YAHPAVCWnd@@D@Z",
                                        "?ToolPlaneDlg@@YAHPEAVCWnd@@_N@Z"};
    for (const char* name : names) {
        void* symbol = mastercam::findSymbol(u"MCMill.dll", name);
        if (symbol != nullptr) {
            return reinterpret_cast<ToolPlaneDialog>(symbol);
        }
    }
    return nullptr;
}

}  // namespace

ViewHost& getHostViewHost() {
    static HostViewHost host;
    return host;
}

// Views 0 to 6 are answered without the host. Another number that the host does not know gives the
// same matrix as view 1, so isViewDefined is the way to tell them apart.
Matrix3x3 MasterCam::getSystemViewMatrix(int32_t view) {
    switch (view) {
        case 0:
        case 1:
            return Matrix3x3();
        case 2:
            // In each of these fixed views the third row is the cross product of the first two:
            // here (1, 0, 0) x (0, 0, 1) = (0, -1, 0). A changed row has to keep this, or the view
            // becomes left-handed.
            return rows(1, 0, 0, 0, 0, 1, 0, -1, 0);
        case 3:
            return rows(-1, 0, 0, 0, 0, 1, 0, 1, 0);
        case 4:
            return rows(-1, 0, 0, 0, 1, 0, 0, 0, -1);
        case 5:
            return rows(0, 1, 0, 0, 0, 1, 1, 0, 0);
        case 6:
            return rows(0, -1, 0, 0, 0, 1, -1, 0, 0);
        default: {
            double m[9];
            return mastercam::get_view_matrix(view, m) == 1 ? matrixOf(m) : Matrix3x3();
        }
    }
}

std::u16string MasterCam::getSystemViewName(int32_t view) {
    static const Message* const names[] = {&topName,   &frontName, &backName,      &bottomName,
                                           &rightName, &leftName,  &isometricName, &axonometricName};
    if (view >= 1 && view <= 8) {
        return formatMessage(*names[view - 1]);
    }
    return formatMessage(systemViewName, static_cast<uint32_t>(view));
}

// Converts the planes one by one until the number matches; out is written only on a match, so
// callers must not read it after false.
bool MasterCam::findView(int32_t planeNumber, view_ent& out) {
    for (const auto& plane : mastercam::Cnc::Globals::Planes::GetPlanes().GetPlanes(false)) {
        view_ent record;
        plane->Convert(&record);
        if (record.plane_number == planeNumber) {
            out = record;
            return true;
        }
    }
    return false;
}

bool MasterCam::findViewInGroup(int32_t planeNumber, view_ent& out) {
    getActiveMachineGroup();
    return findView(planeNumber, out);
}

std::u16string MasterCam::getViewName(int32_t planeNumber) {
    view_ent plane;
    if (findView(planeNumber, plane)) {
        size_t length = 0;
        while (length < std::size(plane.name) && plane.name[length] != 0) {
            ++length;
        }
        // Shows the plane's display number, not the number searched for: plane 7 named Side with
        // display number 12 reads "Side #12", while an unknown 7 reads "Named view #7".
        return format(std::u16string_view(u"%1 #%2"), std::u16string(plane.name, length),
                      static_cast<int32_t>(plane.display_number));
    }
    return formatMessage(namedViewName, planeNumber);
}

bool MasterCam::isNamedPlane(int32_t planeNumber) {
    view_ent plane;
    return findView(planeNumber, plane);
}

bool MasterCam::isViewDefined(int32_t view) {
    double m[9];
    return mastercam::get_view_matrix(view, m) == 1;
}

int32_t MasterCam::getActiveConstructionPlaneNumber() {
    return activePlane(mastercam::PLANE_CONSTRUCTION).plane_number;
}
int32_t MasterCam::getActiveToolPlaneNumber() { return activePlane(mastercam::PLANE_TOOL).plane_number; }
Vector3D MasterCam::getActiveConstructionPlaneOrigin() { return activeOrigin(mastercam::PLANE_CONSTRUCTION); }
Vector3D MasterCam::getActiveToolPlaneOrigin() { return activeOrigin(mastercam::PLANE_TOOL); }
int32_t MasterCam::getActiveConstructionViewNumber() {
    return activeViewNumber(mastercam::PLANE_CONSTRUCTION);
}
int32_t MasterCam::getActiveToolViewNumber() { return activeViewNumber(mastercam::PLANE_TOOL); }

bool MasterCam::isWcsNamedPlane() { return activePlane(mastercam::PLANE_WCS).plane_number > 0; }

int32_t MasterCam::getActiveWcsNumber() {
    return isWcsNamedPlane() ? activePlane(mastercam::PLANE_WCS).plane_number : 0;
}

// Only a named plane supplies an origin here; the active origin that activeOrigin would ask the
// host for is not consulted.
Vector3D MasterCam::getActiveWcsOrigin() {
    return isWcsNamedPlane() ? getViewOrigin(static_cast<uint32_t>(getActiveWcsNumber())) : Vector3D();
}

// Gives the plane's display number; 1 stands both for no named plane and for a display number of 1
// or below.
int32_t MasterCam::getActiveWcsViewNumber() {
    view_ent plane = activePlane(mastercam::PLANE_WCS);
    return plane.plane_number > 0 && plane.display_number > 1 ? plane.display_number : 1;
}

// Lends the host's current record to the dialog: the settings are written into it, the dialog
// edits it, and the result is read back. With no current record, no dialog function or a result
// other than 1, the caller gets its own planes back unchanged.
OperationPlanes MasterCam::editOperationPlanes(mastercam::CWnd* parent, const OperationPlanes& planes) {
    mastercam::operation* current = mastercam::cur_op();
    if (current == nullptr) {
        return planes;
    }
    // The host's record comes back as it was, whatever the dialog does.
    mastercam::SavedCurrentOperation saved;
    using mastercam::Operation;
    Operation lent(current);
    applyPlane(lent,
               {&Operation::setWcsByNumber, &Operation::setWcsBySystemView, &Operation::setWcsOrigin,
                &Operation::setWcsSet},
               planes.wcs);
    // Comes after applyPlane, so the setters above cannot overwrite it; the settings' own offset
    // goes in through setWorkOffset further down.
    current->wcs.work_offset = -1;
    applyPlane(lent,
               {&Operation::setToolPlaneByNumber, &Operation::setToolPlaneBySystemView,
                &Operation::setToolPlaneOrigin, &Operation::setToolPlaneSet},
               planes.toolPlane);
    lent.setWorkOffset(planes.workOffset);
    applyPlane(lent,
               {&Operation::setConstructionPlaneByNumber, &Operation::setConstructionPlaneBySystemView,
                &Operation::setConstructionPlaneOrigin, &Operation::setConstructionPlaneSet},
               planes.constructionPlane);
    current->construction_plane.work_offset = -1;

    ToolPlaneDialog dialog = findToolPlaneDialog();
    if (dialog == nullptr || dialog(parent, 1) != 1) {
        return planes;
    }
    // Read while the record still holds the edited values: saved puts the old ones back when the
    // function returns, and lent would then show those.
    OperationPlanes edited;
    edited.toolPlane = {lent.isToolPlaneSet(), lent.getToolPlaneOrigin(), lent.getToolPlaneNumber(),
                        lent.getToolPlaneViewNumber()};
    edited.constructionPlane = {lent.isConstructionPlaneSet(), lent.getConstructionPlaneOrigin(),
                                lent.getConstructionPlaneNumber(), lent.getConstructionPlaneViewNumber()};
    edited.wcs = {lent.isWcsSet(), lent.getWcsOrigin(), lent.getWcsNumber(), lent.getWcsViewNumber()};
    edited.workOffset = lent.getWorkOffset();
    return edited;
}
