/*
 * Lets tests build surfaces, solids and toolpath associations in the host and read parts of them
 * back. Shapes go into SurfaceModel first, which returns numbers for meshes, bodies and face
 * lists; a zeroed entity record then carries that number and is stored in EntityDatabase with the
 * host's time. Every public function holds the host lock from start to end, and the helpers rely
 * on that. Entities passed in are looked up before use, so an unknown one gives false, an empty
 * list or an association without a target.
 */
#include "standins/mastercam/SurfaceControl.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/SurfaceModel.h"

namespace mastercam::control {

namespace {

std::unique_ptr<ent> zeroed(int32_t kind, int32_t level) {
    auto record = std::make_unique<ent>();
    // Clears every byte, padding included, so whatever a caller does not set is reliably zero in
    // the stored entity.
    std::memset(static_cast<void*>(record.get()), 0, sizeof(ent));
    record->id = kind;
    record->level = level;
    return record;
}

// One above the highest number of any kind: 3 and 7 give 8, an empty database gives 1. The caller
// must keep the lock until the entity is stored, or two entities could get the same number.
int32_t nextNumber(EntityDatabase& entities) {
    int32_t highest = 0;
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        highest = std::max(highest, node->record.number);
    }
    return highest + 1;
}

DB_LIST_ENT* storeAssociation(Host& host, int32_t op, int16_t kind, DB_LIST_ENT* entity,
                              const std::function<void(ent_assoc&)>& fill = {}) {
    auto& entities = host.area<EntityDatabase>();
    DB_LIST_ENT* target = entities.find(entity);
    auto record = zeroed(ASSOC_ID, 0);
    record->tp.op_idn = op;
    record->tp.kind = kind;
    // An unknown or null entity still yields an association, with a null eptr and a zero target
    // kind and number.
    record->tp.eptr = target;
    if (target != nullptr) {
        record->tp.target_kind = target->record.id;
        record->tp.target_number = target->record.number;
    }
    if (fill) {
        // Runs after the defaults, so a caller can replace them, as addFaceSelection does with the
        // target kind.
        fill(record->tp);
    }
    return entities.store(*record, host.now());
}

}  // namespace

DB_LIST_ENT* addSurface(const MeshSpec& spec, int32_t level) {
    HostLock host;
    auto& surfaces = host->area<SurfaceModel>();
    auto record = zeroed(SURF_ID, level);
    record->srf.mesh = surfaces.addMesh(makeMesh(spec.points, spec.indices));
    // Takes the box from the mesh just added, so the two agree from the start.
    surfaces.meshBox(record->srf.mesh, record->srf.box);
    auto& entities = host->area<EntityDatabase>();
    record->number = nextNumber(entities);
    return entities.store(*record, host->now());
}

DB_LIST_ENT* addSolid(const std::vector<MeshSpec>& faces, const std::vector<int32_t>& colors, int32_t level) {
    HostLock host;
    auto& surfaces = host->area<SurfaceModel>();
    auto record = zeroed(SOLID_ID, level);
    std::vector<int32_t> meshes;
    // Tells whether a box has been taken yet. Starting from the zeroed box instead would pull in
    // the origin: a single face from 3 to 5 would get a lower bound of 0.
    bool any = false;
    for (const MeshSpec& face : faces) {
        // Added for each face, even one without a box, so the list keeps one mesh per given face
        // in the given order.
        meshes.push_back(surfaces.addMesh(makeMesh(face.points, face.indices)));
        double box[2][3];
        if (surfaces.meshBox(meshes.back(), box)) {
            for (int k = 0; k < 3; ++k) {
                // Grows the solid's box to cover each face: x ranges 0 to 2 and 1 to 5 give 0 to
                // 5. If no face has a box, it stays zero.
                record->sld.box[0][k] = any ? std::min(record->sld.box[0][k], box[0][k]) : box[0][k];
                record->sld.box[1][k] = any ? std::max(record->sld.box[1][k], box[1][k]) : box[1][k];
            }
            any = true;
        }
    }
    record->sld.body = surfaces.addBody(meshes, colors);
    auto& entities = host->area<EntityDatabase>();
    record->number = nextNumber(entities);
    return entities.store(*record, host->now());
}

std::vector<int32_t> solidFaces(DB_LIST_ENT* solid) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(solid);
    std::vector<int32_t> tags;
    // The kind is tested before the body is read, because only a solid's record holds one.
    // Anything else leaves faces null, which ends the loop below at once.
    const std::vector<SolidFace>* faces = node != nullptr && node->record.id == SOLID_ID
                                              ? host->area<SurfaceModel>().findBody(node->record.sld.body)
                                              : nullptr;
    for (size_t i = 0; faces != nullptr && i < faces->size(); ++i) {
        tags.push_back((*faces)[i].tag);
    }
    return tags;
}

bool setSolidState(DB_LIST_ENT* solid, uint8_t state) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(solid);
    if (node == nullptr || node->record.id != SOLID_ID) {
        return false;
    }
    node->record.sld.state = state;
    return true;
}

DB_LIST_ENT* addToolpathGeometry(int32_t op, DB_LIST_ENT* entity, bool check) {
    HostLock host;
    return storeAssociation(*host, op, ASSOC_TP_GEOMETRY, entity, [check](ent_assoc& tp) {
        // Here check is stored as 2 or 0, not as 1 or 0.
        tp.check = check ? 2 : 0;
        tp.item_class = TP_CLASS_ENTITY;
    });
}

DB_LIST_ENT* addFaceSelection(int32_t op, DB_LIST_ENT* solid, const std::vector<sld_face_ref>& faces) {
    HostLock host;
    int32_t list = host->area<SurfaceModel>().addFaceList(faces);
    return storeAssociation(*host, op, ASSOC_TP_GEOMETRY, solid, [&](ent_assoc& tp) {
        tp.item_class = TP_CLASS_FACES;
        // Overrides the solid's kind set by storeAssociation; the target pointer and number still
        // name the solid.
        tp.target_kind = TP_FACES_ID;
        tp.face_count = static_cast<int16_t>(faces.size());
        tp.face_list = list;
    });
}

std::vector<sld_face_ref> faceSelection(DB_LIST_ENT* assoc) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(assoc);
    // The face list number has meaning only in an association of the faces class, so both the kind
    // and the class are tested first.
    if (node == nullptr || node->record.id != ASSOC_ID || node->record.tp.item_class != TP_CLASS_FACES) {
        return {};
    }
    const std::vector<sld_face_ref>* faces =
        host->area<SurfaceModel>().findFaceList(node->record.tp.face_list);
    // Hands out a copy, so the caller holds no pointer into the surface model after the lock is
    // gone.
    return faces != nullptr ? *faces : std::vector<sld_face_ref>();
}

DB_LIST_ENT* addAssociation(int32_t op, int16_t kind, DB_LIST_ENT* entity) {
    HostLock host;
    // Without a fill step, the class, check and face fields stay zero.
    return storeAssociation(*host, op, kind, entity);
}

bool setEntityTime(DB_LIST_ENT* eptr, int32_t seconds) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(eptr);
    if (node == nullptr) {
        return false;
    }
    // Replaces the time given when the entity was stored, which lets a test make it look older or
    // newer.
    node->record.time_stamp = seconds;
    return true;
}

}  // namespace mastercam::control
