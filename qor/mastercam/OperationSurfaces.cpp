// An operation's surfaces and solids as the geometry page shows and edits
// them: counted by kind, chosen by the user in the graphics, taken from
// another operation, removed.

#include <algorithm>
#include <vector>

#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/OperationGeometryDetail.h"
#include "standins/mastercam/Records.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/Surfaces.h"

namespace {

using mastercam::ent_tp;
using mastercam::Geometry;

// The numbers of the operation's whole surfaces, drive or check.
std::vector<int32_t> surfaceNumbersOf(uint32_t op, bool check) {
    std::vector<int32_t> numbers;
    for (const ent_tp& item : mastercam::detail::getToolpathItems(op)) {
        if (item.role == mastercam::ASSOC_TP_GEOMETRY && item.item_class != mastercam::TP_CLASS_FACES &&
            item.ent_kind == mastercam::SURF_ID && (item.flag != 0) == check) {
            numbers.push_back(item.ent_number);
        }
    }
    return numbers;
}

// The faces of every solid the operation holds faces of.
std::vector<int32_t> solidFacesOf(uint32_t op) {
    std::vector<int32_t> faces;
    for (const ent_tp& item : mastercam::detail::getToolpathItems(op)) {
        if (mastercam::detail::isFaceSelection(item)) {
            for (const mastercam::sld_face_ref& face : mastercam::detail::getItemFaces(item)) {
                faces.push_back(face.tag);
            }
        }
    }
    return faces;
}

// Assigning solid faces lets the host drop the operation's whole surfaces:
// those it dropped are attached again as they were.
void assignFacesKeepingSurfaces(uint32_t op, const std::vector<int32_t>& faces, bool replace) {
    const std::vector<int32_t> drive = surfaceNumbersOf(op, false);
    const std::vector<int32_t> check = surfaceNumbersOf(op, true);
    Geometry::setToolpathSolidFaces(op, faces, replace);
    Geometry::attachSurfaces(op, Geometry::difference(drive, surfaceNumbersOf(op, false)), false, false);
    Geometry::attachSurfaces(op, Geometry::difference(check, surfaceNumbersOf(op, true)), true, false);
}

}  // namespace

MasterCam::GeometryCounts MasterCam::getOperationSurfaces(uint32_t id) {
    GeometryCounts counts;
    for (const ent_tp& item : mastercam::detail::getToolpathItems(id)) {
        if (item.role != mastercam::ASSOC_TP_GEOMETRY) {
            continue;
        }
        if (item.item_class == mastercam::TP_CLASS_FACES) {
            // A solid is drive or check geometry by the marks of its faces.
            bool drive = false;
            bool check = false;
            for (const mastercam::sld_face_ref& face : mastercam::detail::getItemFaces(item)) {
                (face.check != 0 ? check : drive) = true;
            }
            counts.driveSolids += drive ? 1 : 0;
            counts.checkSolids += check ? 1 : 0;
        } else if (item.ent_kind == mastercam::SURF_ID) {
            ++(item.flag != 0 ? counts.checkSurfaces : counts.driveSurfaces);
        } else if (item.ent_kind == mastercam::SOLID_ID) {
            ++(item.flag != 0 ? counts.checkSolids : counts.driveSolids);
        }
    }
    return counts;
}

uint32_t MasterCam::countVisibleSurfaces() { return Geometry::countVisibleFaces(); }

int MasterCam::selectSurfaces(uint32_t id) {
    if (id == 0) {
        return 2;
    }
    Geometry::clearAllSelection();
    int result = 2;
    if (mastercam::select_ents(u"", mastercam::SURF_ID | mastercam::SOLID_ID, 0)) {
        // Read before the face assignment, which selects solids of its own.
        const std::vector<int32_t> numbers = Geometry::getSelectedSurfaceNumbers();
        std::vector<int32_t> faces;
        std::vector<int32_t> solidFaces;
        for (mastercam::DB_LIST_ENT* solid : Geometry::getSelectedSolids()) {
            if (mastercam::PSSolidAskFaces(solid, &solidFaces) > 0) {
                faces.insert(faces.end(), solidFaces.begin(), solidFaces.end());
            }
        }
        Geometry::removeSurfaceAssociations(id);
        if (!faces.empty()) {
            Geometry::setToolpathSolidFaces(id, faces, true);
        }
        Geometry::attachSurfaces(id, numbers, false, false);
        result = 0;
    }
    Geometry::clearAllSelection();
    mastercam::repaint_graphics();
    return result;
}

MasterCam::GeometryCounts MasterCam::Operation::removeSurfaces(uint32_t id) {
    Geometry::removeSurfaceAssociations(id);
    return getOperationSurfaces(id);
}

void MasterCam::Operation::addSurfacesOf(uint32_t id, uint32_t source) {
    if (id == 0 || source == 0 || id == source) {
        return;
    }
    const std::vector<int32_t> faces = solidFacesOf(source);
    if (!faces.empty()) {
        assignFacesKeepingSurfaces(id, faces, false);
    }
    std::vector<int32_t> own = surfaceNumbersOf(id, false);
    const std::vector<int32_t> check = surfaceNumbersOf(id, true);
    own.insert(own.end(), check.begin(), check.end());
    Geometry::attachSurfaces(id, Geometry::difference(Geometry::getSurfaceNumbers(source), own), false,
                             false);
    Geometry::clearAllSelection();
}

bool MasterCam::Operation::hasSurfaces(uint32_t id) { return Geometry::hasSurfaceAssociations(id); }
