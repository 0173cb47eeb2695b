#include "standins/mastercam/Surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>

#include "standins/mastercam/EntityDatabase.h"
#include "standins/mastercam/SurfaceControl.h"
#include "standins/mastercam/SurfaceModel.h"

namespace mastercam {

ISldPMTriangleStorage::~ISldPMTriangleStorage() = default;

int32_t SurfaceModel::addMesh(Mesh mesh) {
    int32_t number = nextMesh_++;
    meshes_[number] = std::move(mesh);
    return number;
}

const Mesh* SurfaceModel::findMesh(int32_t number) const {
    auto found = meshes_.find(number);
    return found == meshes_.end() ? nullptr : &found->second;
}

bool SurfaceModel::meshBox(int32_t number, double box[2][3]) const {
    const Mesh* mesh = findMesh(number);
    bool any = false;
    for (size_t i = 0; mesh != nullptr && i < mesh->indices.size(); ++i) {
        int32_t index = mesh->indices[i];
        if (index < 0 || static_cast<size_t>(index) >= mesh->pointCount()) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            double v = mesh->points[3 * static_cast<size_t>(index) + static_cast<size_t>(k)];
            box[0][k] = any ? std::min(box[0][k], v) : v;
            box[1][k] = any ? std::max(box[1][k], v) : v;
        }
        any = true;
    }
    return any;
}

int32_t SurfaceModel::addBody(const std::vector<int32_t>& meshes, const std::vector<int32_t>& colors) {
    int32_t body = nextTag_++;
    std::vector<SolidFace>& faces = bodies_[body];
    for (size_t i = 0; i < meshes.size(); ++i) {
        SolidFace face;
        face.tag = nextTag_++;
        face.color = i < colors.size() ? colors[i] : 0;
        face.mesh = meshes[i];
        faces.push_back(face);
        faceBodies_[face.tag] = body;
    }
    return body;
}

const std::vector<SolidFace>* SurfaceModel::findBody(int32_t body) const {
    auto found = bodies_.find(body);
    return found == bodies_.end() ? nullptr : &found->second;
}

const SolidFace* SurfaceModel::findFace(int32_t tag) const {
    const std::vector<SolidFace>* faces = findBody(bodyOfFace(tag));
    if (faces == nullptr) {
        return nullptr;
    }
    auto found =
        std::find_if(faces->begin(), faces->end(), [tag](const SolidFace& f) { return f.tag == tag; });
    return found == faces->end() ? nullptr : &*found;
}

int32_t SurfaceModel::bodyOfFace(int32_t tag) const {
    auto found = faceBodies_.find(tag);
    return found == faceBodies_.end() ? 0 : found->second;
}

int32_t SurfaceModel::addFaceList(std::vector<sld_face_ref> faces) {
    int32_t number = nextFaceList_++;
    faceLists_[number] = std::move(faces);
    return number;
}

std::vector<sld_face_ref>* SurfaceModel::findFaceList(int32_t number) {
    auto found = faceLists_.find(number);
    return found == faceLists_.end() ? nullptr : &found->second;
}

namespace {

SurfaceModel& model(Host& host) { return host.area<SurfaceModel>(); }

// The live solid whose body is `body`, or null.
DB_LIST_ENT* solidOfBody(Host& host, int32_t body) {
    auto& entities = host.area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        if (node->record.id == SOLID_ID && (node->record.flags & ENT_LIVE) != 0 &&
            node->record.sld.body == body) {
            return node;
        }
    }
    return nullptr;
}

ent_tp itemOf(const ent& assoc) {
    ent_tp item;
    std::memset(&item, 0, sizeof item);
    item.assoc = assoc.eptr;
    item.op_idn = assoc.tp.op_idn;
    item.item_class = assoc.tp.item_class == TP_CLASS_FACES ? TP_CLASS_FACES : TP_CLASS_ENTITY;
    item.role = assoc.tp.kind;
    item.ent_kind = assoc.tp.target_kind;
    item.ent_number = assoc.tp.target_number;
    item.eptr = assoc.tp.eptr;
    item.face_count = assoc.tp.face_count;
    item.flag = assoc.tp.check;
    item.face_list = assoc.tp.face_list;
    return item;
}

// The operation's face selection of `solid`, or null.
DB_LIST_ENT* faceSelectionOf(Host& host, int32_t op, DB_LIST_ENT* solid) {
    auto& entities = host.area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        const ent& r = node->record;
        if (r.id == ASSOC_ID && r.tp.op_idn == op && r.tp.kind == ASSOC_TP_GEOMETRY &&
            r.tp.item_class == TP_CLASS_FACES && r.tp.eptr == solid) {
            return node;
        }
    }
    return nullptr;
}

}  // namespace

void tp_get_all(int32_t op_idn, ent*, ent_tp** items, int32_t* count, bool* ok, bool) {
    HostLock host;
    bool fail = items == nullptr || count == nullptr || host->shouldFail("tp_get_all");
    if (ok != nullptr) {
        *ok = !fail;
    }
    if (fail) {
        return;
    }
    std::vector<ent_tp> found;
    auto& entities = host->area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        const ent& r = node->record;
        if (r.id == ASSOC_ID && (r.flags & ENT_LIVE) != 0 && r.tp.op_idn == op_idn &&
            (r.tp.kind == ASSOC_ENTITY || r.tp.kind == ASSOC_TP_GEOMETRY)) {
            found.push_back(itemOf(r));
        }
    }
    *count = static_cast<int32_t>(found.size());
    *items = nullptr;
    if (!found.empty()) {
        *items = static_cast<ent_tp*>(std::malloc(found.size() * sizeof(ent_tp)));
        if (*items == nullptr) {
            *count = 0;
            if (ok != nullptr) {
                *ok = false;
            }
            return;
        }
        std::memcpy(*items, found.data(), found.size() * sizeof(ent_tp));
    }
}

const ent_tp* GetTpSurfList(int32_t op_idn) {
    HostLock host;
    auto& lists = model(*host).surfaceLists;
    auto found = lists.find(op_idn);
    return found == lists.end() || found->second.empty() ? nullptr : found->second.data();
}

int msurf_ent_count(const ent_tp* list) {
    HostLock host;
    for (const auto& [op, items] : model(*host).surfaceLists) {
        if (list != nullptr && items.data() == list) {
            return static_cast<int>(items.size());
        }
    }
    return 0;
}

void DeleteToolpathEntities(const std::vector<ent_tp>& items, bool) {
    HostLock host;
    auto& entities = host->area<EntityDatabase>();
    for (const ent_tp& item : items) {
        DB_LIST_ENT* node = entities.find(item.assoc);
        if (node != nullptr && node->record.id == ASSOC_ID) {
            host->logCall("DeleteToolpathEntities " + std::to_string(node->serial));
            entities.erase(node);
        }
    }
}

bool ResetSolidToolpathAssignments(std::vector<ent_tp>& items) {
    HostLock host;
    host->logCall("ResetSolidToolpathAssignments");
    items.clear();
    auto& entities = host->area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        const ent& r = node->record;
        if (r.id == ASSOC_ID && r.tp.kind == ASSOC_TP_GEOMETRY && r.tp.item_class == TP_CLASS_FACES) {
            items.push_back(itemOf(r));
        }
    }
    return !items.empty();
}

void ReassignSolidToolpathAssignments(std::vector<ent_tp>&, bool) {
    HostLock host;
    host->logCall("ReassignSolidToolpathAssignments");
}

void sld_selectAllEnabled() {
    HostLock host;
    host->logCall("sld_selectAllEnabled");
}

bool sld_start_toolP_surf_edit(int32_t op_idn, int mode) {
    HostLock host;
    host->logCall("sld_start_toolP_surf_edit " + std::to_string(op_idn) + " " + std::to_string(mode));
    SurfaceModel::Edit& edit = model(*host).edit;
    edit = SurfaceModel::Edit();
    if (op_idn == 0 || (mode != 0 && mode != 4) || host->shouldFail("sld_start_toolP_surf_edit")) {
        return false;
    }
    edit.op = op_idn;
    edit.mode = mode;
    return true;
}

void sld_prep_face_for_slice(int, int32_t*, int16_t count, const int32_t* faces, int) {
    HostLock host;
    SurfaceModel::Edit& edit = model(*host).edit;
    edit.prepared.clear();
    for (int16_t i = 0; faces != nullptr && i < count; ++i) {
        edit.prepared.push_back(faces[i]);
    }
}

void sld_sel_selected_solid_surfs(bool, bool) {
    HostLock host;
    SurfaceModel& surfaces = model(*host);
    for (int32_t tag : surfaces.edit.prepared) {
        if (surfaces.findFace(tag) != nullptr &&
            std::find(surfaces.edit.taken.begin(), surfaces.edit.taken.end(), tag) ==
                surfaces.edit.taken.end()) {
            surfaces.edit.taken.push_back(tag);
        }
    }
    surfaces.edit.prepared.clear();
}

bool sld_complete_toolP_surf_edit() {
    HostLock host;
    SurfaceModel& surfaces = model(*host);
    SurfaceModel::Edit edit = std::move(surfaces.edit);
    surfaces.edit = SurfaceModel::Edit();
    if (edit.op == 0) {
        return false;
    }
    host->logCall("sld_complete_toolP_surf_edit " + std::to_string(edit.op));
    // The taken faces by solid, solids in the order first met.
    std::vector<std::pair<DB_LIST_ENT*, std::vector<int32_t>>> bySolid;
    for (int32_t tag : edit.taken) {
        DB_LIST_ENT* solid = solidOfBody(*host, surfaces.bodyOfFace(tag));
        if (solid == nullptr) {
            continue;
        }
        auto group =
            std::find_if(bySolid.begin(), bySolid.end(), [solid](const auto& g) { return g.first == solid; });
        if (group == bySolid.end()) {
            bySolid.emplace_back(solid, std::vector<int32_t>());
            group = std::prev(bySolid.end());
        }
        group->second.push_back(tag);
    }
    // Adding keeps every face selection the operation has.
    if (edit.mode == 4) {
        auto& entities = host->area<EntityDatabase>();
        for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
            const ent& r = node->record;
            if (r.id == ASSOC_ID && r.tp.op_idn == edit.op && r.tp.kind == ASSOC_TP_GEOMETRY &&
                r.tp.item_class == TP_CLASS_FACES &&
                std::none_of(bySolid.begin(), bySolid.end(),
                             [&r](const auto& g) { return g.first == r.tp.eptr; })) {
                bySolid.emplace_back(r.tp.eptr, std::vector<int32_t>());
            }
        }
    }
    std::vector<ent_tp> items;
    for (auto& [solid, tags] : bySolid) {
        DB_LIST_ENT* existing = faceSelectionOf(*host, edit.op, solid);
        std::vector<sld_face_ref>* list =
            existing != nullptr ? surfaces.findFaceList(existing->record.tp.face_list) : nullptr;
        std::vector<sld_face_ref> faces;
        if (edit.mode == 4 && list != nullptr) {
            faces = *list;
        }
        for (int32_t tag : tags) {
            if (std::none_of(faces.begin(), faces.end(),
                             [tag](const sld_face_ref& f) { return f.tag == tag; })) {
                faces.push_back(sld_face_ref{tag, 0, 0});
            }
        }
        ent_tp item;
        std::memset(&item, 0, sizeof item);
        item.op_idn = edit.op;
        item.item_class = TP_CLASS_FACES;
        item.role = ASSOC_TP_GEOMETRY;
        item.ent_kind = TP_FACES_ID;
        item.ent_number = solid->record.number;
        item.eptr = solid;
        item.face_count = static_cast<int16_t>(std::min<size_t>(faces.size(), INT16_MAX));
        if (list != nullptr) {
            // The operation's selection of this solid is edited in place.
            *list = std::move(faces);
            existing->record.tp.face_count = item.face_count;
            existing->record.time_stamp = host->now();
            item.assoc = existing;
            item.face_list = existing->record.tp.face_list;
        } else {
            item.face_list = surfaces.addFaceList(std::move(faces));
        }
        items.push_back(item);
    }
    surfaces.surfaceLists[edit.op] = std::move(items);
    return true;
}

int sld_toolp_surf_id_to_arr(const ent_tp* item, sld_face_ref* faces, int capacity) {
    HostLock host;
    if (item == nullptr || item->item_class != TP_CLASS_FACES) {
        return -1;
    }
    const std::vector<sld_face_ref>* list = model(*host).findFaceList(item->face_list);
    if (list == nullptr) {
        return -1;
    }
    int count = static_cast<int>(list->size());
    if (faces != nullptr && capacity > 0) {
        std::copy_n(list->begin(), std::min(count, capacity), faces);
    }
    return count;
}

int PSBodyAskFaces(int32_t body, std::vector<int32_t>* faces) {
    HostLock host;
    const std::vector<SolidFace>* found = model(*host).findBody(body);
    if (found == nullptr || faces == nullptr) {
        return -1;
    }
    faces->clear();
    for (const SolidFace& face : *found) {
        faces->push_back(face.tag);
    }
    return static_cast<int>(faces->size());
}

int PSSolidAskFaces(DB_LIST_ENT* solid, std::vector<int32_t>* faces) {
    HostLock host;
    DB_LIST_ENT* node = host->area<EntityDatabase>().find(solid);
    if (node == nullptr || node->record.id != SOLID_ID) {
        return -1;
    }
    return PSBodyAskFaces(node->record.sld.body, faces);
}

int sld_select_faces_by_color(const sel_mask_type& mask, bool) {
    HostLock host;
    host->logCall("sld_select_faces_by_color");
    SurfaceModel& surfaces = model(*host);
    surfaces.colorSelection.clear();
    auto& entities = host->area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        const ent& r = node->record;
        const std::vector<SolidFace>* faces =
            r.id == SOLID_ID && (r.id & mask.kind_mask) != 0 && (r.flags & ENT_LIVE) != 0
                ? surfaces.findBody(r.sld.body)
                : nullptr;
        for (size_t i = 0; faces != nullptr && i < faces->size(); ++i) {
            const int32_t color = (*faces)[i].color;
            const bool enabled =
                color >= 0 && static_cast<size_t>(color) < std::size(mask.colors) && mask.colors[color];
            if (!mask.use_color || enabled) {
                surfaces.colorSelection.push_back((*faces)[i].tag);
            }
        }
    }
    return static_cast<int>(surfaces.colorSelection.size());
}

int sld_add_all_color_sel(std::vector<int32_t>* faces, bool) {
    HostLock host;
    if (faces == nullptr) {
        return -1;
    }
    *faces = model(*host).colorSelection;
    return static_cast<int>(faces->size());
}

int sld_all_solid_surfs_to_temp_file(bool) {
    HostLock host;
    SurfaceModel& surfaces = model(*host);
    host->logCall("sld_all_solid_surfs_to_temp_file");
    surfaces.tempFile.clear();
    auto& entities = host->area<EntityDatabase>();
    for (DB_LIST_ENT* node = entities.first(); node != nullptr; node = entities.next(node)) {
        const ent& r = node->record;
        const std::vector<SolidFace>* faces =
            r.id == SOLID_ID && (r.flags & ENT_LIVE) != 0 ? surfaces.findBody(r.sld.body) : nullptr;
        for (size_t i = 0; faces != nullptr && i < faces->size(); ++i) {
            surfaces.tempFile.push_back({r.number, (*faces)[i].tag, (*faces)[i].mesh});
        }
    }
    surfaces.tempOpen = true;
    surfaces.tempPosition = 0;
    return static_cast<int>(surfaces.tempFile.size());
}

int32_t sld_get_temp_file_pos() {
    HostLock host;
    return static_cast<int32_t>(model(*host).tempPosition);
}

void sld_rewind_temp_file() {
    HostLock host;
    model(*host).tempPosition = 0;
}

bool read_next_solid_surf_from_temp_file_with_solid_info(ent* surface, int32_t* solid_number,
                                                         int32_t* face_tag) {
    HostLock host;
    SurfaceModel& surfaces = model(*host);
    if (surface == nullptr || !surfaces.tempOpen || surfaces.tempPosition >= surfaces.tempFile.size()) {
        return false;
    }
    const SurfaceModel::TempSurface& next = surfaces.tempFile[surfaces.tempPosition++];
    std::memset(static_cast<void*>(surface), 0, sizeof(ent));
    surface->id = SURF_ID;
    surface->flags = ENT_LIVE;
    surface->srf.mesh = next.mesh;
    surface->srf.solid_number = next.solidNumber;
    surface->srf.face_tag = next.tag;
    surfaces.meshBox(next.mesh, surface->srf.box);
    if (solid_number != nullptr) {
        *solid_number = next.solidNumber;
    }
    if (face_tag != nullptr) {
        *face_tag = next.tag;
    }
    return true;
}

int sld_count_temp_file() {
    HostLock host;
    const SurfaceModel& surfaces = model(*host);
    return surfaces.tempOpen ? static_cast<int>(surfaces.tempFile.size()) : 0;
}

void sld_close_surf_temp_file() {
    HostLock host;
    SurfaceModel& surfaces = model(*host);
    surfaces.tempFile.clear();
    surfaces.tempOpen = false;
    surfaces.tempPosition = 0;
}

void sld_close_chain_temp_file() {
    HostLock host;
    host->logCall("sld_close_chain_temp_file");
}

void surface_manager(int32_t op_idn, void*, int mode, int sub, bool* ok) {
    HostLock host;
    host->logCall("surface_manager " + std::to_string(op_idn) + " " + std::to_string(mode) + " " +
                  std::to_string(sub));
    bool done = !host->shouldFail("surface_manager");
    if (ok != nullptr) {
        *ok = done;
    }
}

void init_poly_space(int) {
    HostLock host;
    SurfaceModel& surfaces = model(*host);
    // Given back, not just emptied: the last surface's points can be many,
    // and their pages serve the next large buffer.
    surfaces.polyPoints = {};
}

namespace {

std::mutex triangulationGateMutex;
std::function<void()> triangulationGate;

// A test's hold on the triangulation, outside the host's lock.
void passTriangulationGate() {
    std::function<void()> gate;
    {
        std::lock_guard lock(triangulationGateMutex);
        gate = triangulationGate;
    }
    if (gate) {
        gate();
    }
}

}  // namespace

void control::setTriangulationGate(std::function<void()> gate) {
    std::lock_guard lock(triangulationGateMutex);
    triangulationGate = std::move(gate);
}

int generate_surf_triangles(const ent* surface, double, const int32_t** indices, const double** points,
                            int32_t* point_count) {
    passTriangulationGate();
    HostLock host;
    SurfaceModel& surfaces = model(*host);
    const Mesh* mesh =
        surface != nullptr && surface->id == SURF_ID ? surfaces.findMesh(surface->srf.mesh) : nullptr;
    if (mesh == nullptr || indices == nullptr || points == nullptr || point_count == nullptr ||
        host->shouldFail("generate_surf_triangles")) {
        return -1;
    }
    // The indices are the mesh's own, which is neither changed nor removed
    // while the model lives: only the points need a copy, as doubles.
    surfaces.polyPoints.assign(mesh->points.begin(), mesh->points.end());
    *indices = mesh->indices.data();
    *points = surfaces.polyPoints.data();
    *point_count = static_cast<int32_t>(mesh->pointCount());
    return static_cast<int>(mesh->triangleCount());
}

bool PsGenerateTriangles(const std::vector<int32_t>& faces, double, const double*,
                         ISldPMTriangleStorage* storage) {
    passTriangulationGate();
    HostLock host;
    if (storage == nullptr || host->shouldFail("PsGenerateTriangles")) {
        return false;
    }
    SurfaceModel& surfaces = model(*host);
    for (int32_t tag : faces) {
        const SolidFace* face = surfaces.findFace(tag);
        const Mesh* mesh = face != nullptr ? surfaces.findMesh(face->mesh) : nullptr;
        if (mesh == nullptr) {
            return false;
        }
        const size_t pointCount = mesh->pointCount();
        for (size_t t = 0; t < mesh->triangleCount(); ++t) {
            sld_triangle triangle;
            for (size_t c = 0; c < 3; ++c) {
                const int32_t index = mesh->indices[3 * t + c];
                if (index < 0 || static_cast<size_t>(index) >= pointCount) {
                    return false;
                }
                const float* p = &mesh->points[3 * static_cast<size_t>(index)];
                triangle.pt[c][0] = p[0];
                triangle.pt[c][1] = p[1];
                triangle.pt[c][2] = p[2];
            }
            storage->AddTriangle(triangle);
        }
    }
    return true;
}

}  // namespace mastercam
