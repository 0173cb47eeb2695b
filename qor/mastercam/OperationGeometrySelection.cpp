// The operation geometry as the user sees it: solid faces chosen by colour,
// the operation's surfaces shown as the selection, and the host's surface
// manager.

#include <vector>

#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/OperationGeometryDetail.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Selection.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/Surfaces.h"

namespace mastercam {

using namespace detail;

namespace {

// Selects the solid faces of the colour; answers them. A colour the host's
// table does not hold selects none.
std::vector<int32_t> facesOfColor(int32_t color) {
    std::vector<int32_t> faces;
    sel_mask_type mask{};
    if (color < 0 || static_cast<size_t>(color) >= std::size(mask.colors)) {
        return faces;
    }
    mask.use_color = true;
    mask.colors[color] = true;
    mask.kind_mask = SOLID_ID;
    sld_select_faces_by_color(mask, false);
    sld_add_all_color_sel(&faces, false);
    return faces;
}

// Turns bits on or off on every target of the operation's surface
// associations that `pick` (check word) takes. Only the selection word is
// written: a whole rewrite would stamp the surfaces as changed, and the
// operation would count its geometry as modified after mere display.
template <class Pick>
void changeTargetBits(uint32_t op, int32_t bits, bool on, Pick pick) {
    std::vector<DB_LIST_ENT*> targets;
    AssociationIterator associations(static_cast<int32_t>(op), ENT_LIVE);
    while (ent* record = associations.next()) {
        if (record->tp.kind == ASSOC_TP_GEOMETRY && pick(record->tp.check)) {
            targets.push_back(record->tp.eptr);
        }
    }
    auto target = zeroedRecord();
    for (DB_LIST_ENT* eptr : targets) {
        if (!readEntity(eptr, *target)) {
            continue;
        }
        if (on) {
            sel_bit_turn_on(target.get(), bits);
        } else {
            target->sel &= ~bits;
        }
        write_ent_sel(target.get());
    }
}

void clearHighlight() { set_clr_sel_bits(0, SEL_BIT_SELECTED, 0, SEL_BIT_SELECTED, -1, false, false); }

}  // namespace

int32_t Geometry::selectFacesByColor(int32_t color, uint32_t op) {
    const std::vector<int32_t> faces = facesOfColor(color);
    if (faces.empty()) {
        return 0;
    }
    return setToolpathSolidFaces(op, faces, true) ? static_cast<int32_t>(faces.size()) : -1;
}

int32_t Geometry::getFacesByColor(std::vector<int32_t>& faces, int32_t color) {
    faces = facesOfColor(color);
    return static_cast<int32_t>(faces.size());
}

void Geometry::highlightSurfaces(uint32_t op, bool check) {
    clearHighlight();
    changeTargetBits(op, SEL_BIT_SELECTED, true,
                     [check](int16_t word) { return ((word & 2) != 0) == check; });
    repaint_graphics();
}

void Geometry::setSurfaceSelectionBits(uint32_t op, int32_t bits) {
    changeTargetBits(op, bits, true, [](int16_t) { return true; });
}

void Geometry::clearSurfaceSelectionBits(uint32_t op, int32_t bits) {
    changeTargetBits(op, bits, false, [](int16_t) { return true; });
}

int Geometry::runSurfaceManager(uint32_t op) {
    bool done = false;
    surface_manager(static_cast<int32_t>(op), nullptr, 19, 2, &done);
    MasterCam::clearPrompt();
    clearHighlight();
    repaint_graphics();
    return done ? 0 : 2;
}

}  // namespace mastercam
