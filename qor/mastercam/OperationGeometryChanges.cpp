// Changes to an operation's geometry: surface associations added and removed,
// solid faces assigned, and the collectors of the triangulation.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/EntityIterator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometry.h"
#include "qor/mastercam/OperationGeometryDetail.h"
#include "qor/mastercam/OperationTable.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Selection.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/Surfaces.h"

namespace mastercam {

using namespace detail;

namespace {

// The work mark of toolpath-geometry items while they are assigned.
constexpr int16_t kMark = 4;

// The mark is one bit of the item's flag word, so it shares that word with the check flag. Strip
// it before the flag is stored or tested as a check value.
bool isMarked(const ent_tp& item) { return (item.flag & kMark) != 0; }
void setMark(ent_tp& item, bool on) {
    item.flag = static_cast<int16_t>(on ? item.flag | kMark : item.flag & ~kMark);
}

// Stores the record as a new association and reports the host's verdict. The flag starts false, so
// a call that never sets it counts as a failure. The pointer to the stored record is not handed
// back.
bool storeAssociation(ent& record) {
    bool ok = false;
    DB_LIST_ENT* eptr = nullptr;
    store_ent_assoc(&record, &eptr, 2, &ok);
    return ok;
}

// An association record of the operation, of the kind, to `target`.
std::unique_ptr<ent> associationTo(uint32_t op, int16_t kind, const ent& target) {
    // Starting from a zeroed record leaves the fields not set here, such as the check value and
    // the face list, at zero. The target must be a record already read or created, since its kind,
    // number and pointer are all copied from it.
    auto record = zeroedRecord();
    record->id = ASSOC_ID;
    record->tp.op_idn = static_cast<int32_t>(op);
    record->tp.kind = kind;
    record->tp.item_class = TP_CLASS_ENTITY;
    record->tp.target_kind = target.id;
    record->tp.target_number = target.number;
    record->tp.eptr = target.eptr;
    return record;
}

// A kind-4 association record of the operation to `target`.
std::unique_ptr<ent> surfaceAssociation(uint32_t op, const ent& target, bool check) {
    auto record = associationTo(op, ASSOC_TP_GEOMETRY, target);
    // Bit 2 marks check geometry and 0 means drive. removeSurfaceAssociations with a check
    // argument tests the same bit, so the two must stay in step.
    record->tp.check = check ? 2 : 0;
    return record;
}

// Deletes the associations of the operation that `select` picks.
template <class Select>
void deleteAssociations(uint32_t op, Select select) {
    // Matches are gathered first and deleted after the walk, so no record is removed from the list
    // while the iterator is still moving along it. The pointer kept is the association's own, not
    // that of its target in tp.eptr.
    std::vector<DB_LIST_ENT*> doomed;
    AssociationIterator associations(static_cast<int32_t>(op), ENT_LIVE);
    while (ent* record = associations.next()) {
        if (select(*record)) {
            doomed.push_back(record->eptr);
        }
    }
    // One record serves for all the deletions. Only its pointer is filled in, so the pointer alone
    // tells the host which association is meant.
    auto record = zeroedRecord();
    for (DB_LIST_ENT* eptr : doomed) {
        record->eptr = eptr;
        bool deleted = false;
        delete_ent_assoc(record.get(), &deleted, true, false);
    }
}

uint32_t currentOperationId() { return MasterCam::getCurrentOperationRecord().getId(); }

void clearSelection() { set_clr_sel_bits(0, SEL_BIT_SELECTED, 0, SEL_BIT_SELECTED, -1, false, false); }

// The operation's own entity, read; null when it cannot be read.
std::unique_ptr<ent> readOperationEntity(uint32_t op) {
    // The kind is checked as well as the read, so a pointer that leads to some other entity also
    // gives null and callers never write operation fields into a foreign record.
    auto record = zeroedRecord();
    return readEntity(MasterCam::getOperationEntity(op), *record) && record->id == ENT_OPERATION
               ? std::move(record)
               : nullptr;
}

// Marks the operation dirty, writes its entity and refreshes the table's copy.
bool writeOperationEntity(uint32_t op, ent& entity) {
    // The host's rewrite answers 0 for success. The table's copy is refreshed even when the write
    // fails; the result tells the caller only about the write.
    entity.op.dirty = 1;
    bool written = rewrite_ent_assoc(&entity, false) == 0;
    OperationTable::getInstance().add(op);
    return written;
}

}  // namespace

bool Geometry::attachSurfaces(uint32_t op, const std::vector<int32_t>& numbers, bool check,
                              bool visibleOnly) {
    // A set makes repeated numbers harmless: {7, 7, 9} attaches surfaces 7 and 9 once each.
    // Numbers that match no live surface are passed over without failing. Associations the
    // operation already has are not looked at, so callers that must avoid a second one pass a
    // difference.
    std::set<int32_t> wanted(numbers.begin(), numbers.end());
    std::vector<const ent*> targets;
    EntityIterator entities(ENT_LIVE, SURF_ID);
    while (const ent* record = entities.next()) {
        if (record->id == SURF_ID && wanted.count(record->number) != 0 &&
            (!visibleOnly || is_level_visible(record->level))) {
            targets.push_back(record);
        }
    }
    // Stored after the walk: storing appends to the list being walked.
    for (const ent* target : targets) {
        if (!storeAssociation(*surfaceAssociation(op, *target, check))) {
            return false;
        }
    }
    return true;
}

bool Geometry::attachAllSurfacesAndSolids(uint32_t op, int32_t requiredFlags, int32_t excludedFlags,
                                          bool visibleOnly) {
    // Whole records are copied here because they are used after the walk, when storing has begun
    // to add to the database.
    std::vector<ent> targets;
    EntityIterator entities(ENT_LIVE, SURF_ID | SOLID_ID);
    while (const ent* record = entities.next()) {
        if ((record->flags & requiredFlags) == requiredFlags && (record->flags & excludedFlags) == 0 &&
            (!visibleOnly || is_level_visible(record->level))) {
            targets.push_back(*record);
        }
    }
    for (const ent& target : targets) {
        // The exclusion test runs just before each store, not while collecting. Targets ahead of
        // an excluded solid are therefore already attached when false is returned, and nothing is
        // rolled back.
        if (isExcludedSolid(target) || !storeAssociation(*surfaceAssociation(op, target, false))) {
            return false;
        }
    }
    return true;
}

bool Geometry::attachEntity(uint32_t op, DB_LIST_ENT* pointer) {
    auto target = zeroedRecord();
    return readEntity(pointer, *target) && storeAssociation(*associationTo(op, ASSOC_ENTITY, *target));
}

bool Geometry::attachPoint(uint32_t op, const Vector3D& position) {
    const double point[3] = {position.x, position.y, position.z};
    auto target = zeroedRecord();
    // The point must exist before it can be associated: create_point_ent fills the target record,
    // and associationTo copies the kind, number and pointer from it.
    return create_point_ent(point, target.get()) != nullptr &&
           storeAssociation(*associationTo(op, ASSOC_ENTITY, *target));
}

void Geometry::removeSurfaceAssociations(uint32_t op) {
    deleteAssociations(op, [](const ent& r) { return r.tp.kind == ASSOC_TP_GEOMETRY; });
}

void Geometry::removeSurfaceAssociations(uint32_t op, bool check) {
    deleteAssociations(op, [check](const ent& r) {
        // Only bit 2 decides, whatever else the check value holds: 0 counts as drive, while 2 and
        // 6 both count as check.
        return r.tp.kind == ASSOC_TP_GEOMETRY && ((r.tp.check & 2) != 0) == check;
    });
}

void Geometry::removeAssociationsByNumbers(uint32_t op, const std::vector<int32_t>& numbers) {
    std::set<int32_t> doomed(numbers.begin(), numbers.end());
    deleteAssociations(op, [&](const ent& r) {
        return r.tp.kind == ASSOC_TP_GEOMETRY && doomed.count(r.tp.target_number) != 0;
    });
}

bool Geometry::deleteAssociation(DB_LIST_ENT* pointer) {
    auto record = zeroedRecord();
    // The pointer may come from anywhere, so the kind is verified before the delete; a pointer to
    // a surface, for example, gives false and leaves the surface alone.
    if (!readEntity(pointer, *record) || record->id != ASSOC_ID) {
        return false;
    }
    bool deleted = false;
    delete_ent_assoc(record.get(), &deleted, true, false);
    return deleted;
}

void Geometry::removeSurfacesByNumbers(uint32_t op, const std::vector<int32_t>& numbers) {
    std::set<int32_t> doomed(numbers.begin(), numbers.end());
    auto target = zeroedRecord();
    deleteAssociations(op, [&](const ent& r) {
        // The cheap tests on the association come first and the target is read only for a matching
        // number. An association whose target can no longer be read is kept here, whereas
        // removeAssociationsByNumbers goes by the stored number and removes it too.
        return r.tp.kind == ASSOC_TP_GEOMETRY && doomed.count(r.tp.target_number) != 0 &&
               readEntity(r.tp.eptr, *target) && (target->id == SURF_ID || target->id == SOLID_ID);
    });
}

void Geometry::addSurfacesOf(uint32_t op) {
    const uint32_t current = currentOperationId();
    // Taken before the solid faces are assigned, because that step stores and deletes associations
    // of the current operation. If op has surfaces 3, 5 and 8 and the current operation has 5,
    // only 3 and 8 are attached.
    std::vector<int32_t> numbers = difference(getSurfaceNumbers(op), getSurfaceNumbers(current));
    selectAllSolidFaces(current);
    attachSurfaces(current, numbers, false, false);
    // selectAllSolidFaces leaves every live solid selected, so the selection is cleared once the
    // geometry is in place.
    clearSelection();
}

void Geometry::removeSurfacesOf(uint32_t op) {
    removeSurfacesByNumbers(currentOperationId(), getSurfaceNumbers(op));
}

bool Geometry::attachSurfacesWithSolids(uint32_t op, const std::vector<int32_t>& numbers, bool check,
                                        bool visibleOnly) {
    const int32_t faces = selectAllSolidFaces(op);
    attachSurfaces(op, numbers, check, visibleOnly);
    clearSelection();
    return faces != 0;
}

int32_t Geometry::selectAllSolidFaces(uint32_t op) {
    // Selecting the solids clears whatever was selected before, and that earlier selection is not
    // restored. Callers in this file clear the remaining selection themselves.
    if (op == 0 || selectAllOfKind(SOLID_ID, true) == 0) {
        return 0;
    }
    std::vector<int32_t> faces;
    std::vector<int32_t> solidFaces;
    for (DB_LIST_ENT* solid : getSelectedSolids()) {
        if (PSSolidAskFaces(solid, &solidFaces) > 0) {
            faces.insert(faces.end(), solidFaces.begin(), solidFaces.end());
        }
    }
    if (faces.empty()) {
        return 0;
    }
    return setToolpathSolidFaces(op, faces, true) ? static_cast<int32_t>(faces.size()) : -1;
}

bool Geometry::setToolpathSolidFaces(uint32_t op, const std::vector<int32_t>& faces, bool replace) {
    if (faces.empty() || op == 0) {
        return false;
    }
    sld_selectAllEnabled();
    std::vector<ent_tp> assignments;
    // The existing solid assignments are taken out into the list before the edit starts and given
    // back after it completes, if the host reported any.
    const bool reported = ResetSolidToolpathAssignments(assignments);
    if (!sld_start_toolP_surf_edit(static_cast<int32_t>(op), replace ? 0 : 4)) {
        return false;
    }
    // The face count is 16-bit: longer lists go in runs, so no face is lost.
    int32_t zero = 0;
    // With 70000 faces the runs hold 32767, 32767 and 4466. All of them belong to one edit, which
    // is completed only after the last run.
    for (size_t first = 0; first < faces.size(); first += INT16_MAX) {
        const auto count = static_cast<int16_t>(std::min<size_t>(INT16_MAX, faces.size() - first));
        std::vector<int32_t> run(faces.begin() + static_cast<std::ptrdiff_t>(first),
                                 faces.begin() + static_cast<std::ptrdiff_t>(first) + count);
        sld_prep_face_for_slice(0, &zero, count, run.data(), 0);
        sld_sel_selected_solid_surfs(true, false);
    }
    sld_complete_toolP_surf_edit();
    if (reported) {
        ReassignSolidToolpathAssignments(assignments, true);
    }
    // The host's own list for the operation is read back after the edit, so what gets assigned is
    // what the host made of the faces, not the face tags passed in. A count of zero or less gives
    // an empty list.
    const ent_tp* list = GetTpSurfList(static_cast<int32_t>(op));
    const int count = msurf_ent_count(list);
    std::vector<ent_tp> items(count > 0 ? static_cast<size_t>(count) : 0);
    for (size_t i = 0; i < items.size(); ++i) {
        std::memset(&items[i], 0, sizeof(ent_tp));
        items[i] = list[i];
    }
    return assignToolpathGeometry(op, items, replace);
}

bool Geometry::assignToolpathGeometry(uint32_t op, const std::vector<ent_tp>& newItems, bool) {
    std::unique_ptr<ent> entity = readOperationEntity(op);
    if (!entity) {
        return false;
    }
    bool result = true;
    // This snapshot is taken before anything is stored. It is what later tells the old
    // associations of a solid from the new ones, so it must not be read again further down.
    std::vector<ent_tp> existing = getToolpathItems(op);
    std::vector<ent_tp> items = newItems;
    for (ent_tp& item : existing) {
        if (item.ent_kind == SOLID_ID && item.role == ASSOC_TP_GEOMETRY) {
            setMark(item, false);
        }
    }
    for (ent_tp& item : items) {
        if (item.ent_kind != SOLID_ID) {
            setMark(item, false);
        }
        // Items are matched by entity pointer, and the mark means different things by kind. On an
        // existing solid it says "replaced, delete the old one"; on a new item that is not a solid
        // it says "already associated, do not store again".
        auto same = std::find_if(existing.begin(), existing.end(),
                                 [&item](const ent_tp& other) { return other.eptr == item.eptr; });
        if (same == existing.end()) {
            continue;
        }
        if (same->ent_kind == SOLID_ID) {
            setMark(*same, true);
        } else {
            setMark(item, true);
            setMark(*same, false);
        }
    }
    for (const ent_tp& item : items) {
        // Solids are stored again even when already assigned, since their face lists may differ.
        // Example: with a link count of 3, solid A and surface S assigned, and a new list of A, S
        // and T, S is skipped, A and T raise the count to 5, and deleting the old A brings it to
        // 4.
        if (item.ent_kind != SOLID_ID && isMarked(item)) {
            continue;
        }
        auto record = zeroedRecord();
        record->id = ASSOC_ID;
        record->tp.op_idn = static_cast<int32_t>(op);
        record->tp.kind = item.role;
        record->tp.item_class = item.item_class;
        record->tp.target_kind = item.ent_kind;
        record->tp.target_number = item.ent_number;
        record->tp.eptr = item.eptr;
        // The work mark is taken off so that it never reaches the database as part of the check
        // value.
        record->tp.check = static_cast<int16_t>(item.flag & ~kMark);
        record->tp.face_count = item.face_count;
        record->tp.face_list = item.face_list;
        if (storeAssociation(*record)) {
            ++entity->op.link_flag;
        } else {
            result = false;
        }
    }
    // The write stands before the old result in the condition, so it runs even after a failed
    // store; the failure is still remembered.
    result = writeOperationEntity(op, *entity) && result;

    std::vector<ent_tp> replacedSolids;
    std::copy_if(existing.begin(), existing.end(), std::back_inserter(replacedSolids),
                 [](const ent_tp& item) { return item.ent_kind == SOLID_ID && isMarked(item); });
    DeleteToolpathEntities(replacedSolids, false);
    // The count is held at zero or above, as more items may be deleted than the count had
    // recorded.
    entity->op.link_flag = std::max(0, entity->op.link_flag - static_cast<int32_t>(replacedSolids.size()));
    result = writeOperationEntity(op, *entity) && result;

    // Surfaces and face items that the new list lacks are dropped. Whole solids are not: one
    // missing from the new list keeps its association.
    std::vector<ent_tp> stale;
    std::copy_if(existing.begin(), existing.end(), std::back_inserter(stale), [&items](const ent_tp& item) {
        return item.role == ASSOC_TP_GEOMETRY && (item.ent_kind == SURF_ID || item.ent_kind == TP_FACES_ID) &&
               !isMarked(item) && std::none_of(items.begin(), items.end(), [&item](const ent_tp& n) {
                   return n.eptr == item.eptr;
               });
    });
    if (!stale.empty()) {
        DeleteToolpathEntities(stale, false);
        // The entity is read afresh after this deletion, so the write below does not put the
        // earlier copy back. An unreadable entity makes the result false.
        entity = readOperationEntity(op);
        result = entity && writeOperationEntity(op, *entity) && result;
    }
    return result;
}

bool Geometry::collectOperationSurfaces(uint32_t op, std::vector<ent>& driveSurfaces,
                                        std::vector<ent>& checkSurfaces, std::vector<ent>& driveSolids,
                                        std::vector<ent>& checkSolids, bool closeTemporaryFiles) {
    // Temporary files left open by earlier work are closed first, so the solid surfaces read below
    // come from a file written by this call.
    sld_close_chain_temp_file();
    sld_close_surf_temp_file();
    std::map<int32_t, bool> faces;  // face tag to its check mark
    bool opened = false;
    auto record = zeroedRecord();
    for (const ent_tp& item : getToolpathItems(op)) {
        if (isFaceSelection(item)) {
            // The file receives the surfaces of all solids, so it is written once, at the first
            // face selection, and not at all for an operation without faces.
            if (!opened) {
                sld_all_solid_surfs_to_temp_file(false);
                opened = true;
            }
            for (const sld_face_ref& face : getItemFaces(item)) {
                // A face listed twice keeps the check mark of its last appearance and is delivered
                // once per matching surface in the file.
                faces[face.tag] = face.check != 0;
            }
        } else if (item.role == ASSOC_TP_GEOMETRY && readEntity(item.eptr, *record)) {
            const bool check = item.flag != 0;
            if (record->id == SOLID_ID) {
                (check ? checkSolids : driveSolids).push_back(*record);
            } else if (record->id == SURF_ID) {
                (check ? checkSurfaces : driveSurfaces).push_back(*record);
            }
        }
    }
    if (!faces.empty()) {
        sld_get_temp_file_pos();
        sld_rewind_temp_file();
        bool ok = false;
        surface_manager(static_cast<int32_t>(op), nullptr, 18, 0, &ok);
        int32_t solid = 0;
        int32_t tag = 0;
        while (read_next_solid_surf_from_temp_file_with_solid_info(record.get(), &solid, &tag)) {
            // The file also holds faces that are not assigned, hence the lookup. With tag 12 as
            // drive and 15 as check, surfaces tagged 12, 13 and 15 go to drive, nowhere and check.
            // They join the surface lists, not the solid lists.
            auto found = faces.find(tag);
            if (found != faces.end()) {
                (found->second ? checkSurfaces : driveSurfaces).push_back(*record);
            }
        }
        sld_rewind_temp_file();
    }
    if (closeTemporaryFiles) {
        sld_close_chain_temp_file();
        sld_close_surf_temp_file();
    }
    return true;
}

void Geometry::collectOperationGeometry(uint32_t op, std::vector<ent>& driveEntities,
                                        std::vector<ent>& checkEntities, std::vector<int32_t>& driveFaces,
                                        std::vector<int32_t>& checkFaces) {
    // Faces are delivered as bare tags here, so no temporary file is needed, and surfaces and
    // solids share one list. Results are appended; the caller's lists are not emptied, and
    // repeated faces are kept.
    auto record = zeroedRecord();
    for (const ent_tp& item : getToolpathItems(op)) {
        if (isFaceSelection(item)) {
            for (const sld_face_ref& face : getItemFaces(item)) {
                (face.check != 0 ? checkFaces : driveFaces).push_back(face.tag);
            }
        } else if (item.role == ASSOC_TP_GEOMETRY && readEntity(item.eptr, *record) &&
                   (record->id == SURF_ID || record->id == SOLID_ID)) {
            (item.flag != 0 ? checkEntities : driveEntities).push_back(*record);
        }
    }
}

}  // namespace mastercam

MasterCam::SurfaceCounts MasterCam::countOperationSurfaces(uint32_t op) {
    using namespace mastercam;
    SurfaceCounts counts;
    // Each selected face counts as one surface, but a solid assigned as a whole counts as nothing.
    // Two drive surfaces plus a face item with three drive faces and one check face give drive 5
    // and check 1.
    for (const ent_tp& item : getToolpathItems(op)) {
        if (item.item_class == TP_CLASS_FACES) {
            for (const sld_face_ref& face : getItemFaces(item)) {
                ++(face.check != 0 ? counts.check : counts.drive);
            }
        } else if (item.role == ASSOC_TP_GEOMETRY && item.ent_kind == SURF_ID) {
            ++(item.flag != 0 ? counts.check : counts.drive);
        }
    }
    return counts;
}

bool MasterCam::Operation::ensureAssociation(const mastercam::Operation& operation) {
    using namespace mastercam;
    const uint32_t id = operation.getId();
    if (operation.isEmpty() || id == 0) {
        return false;
    }
    // A link flag other than zero is taken as proof of the link and spares the walk through the
    // associations.
    if (operation.getLinkFlag() != 0) {
        return true;
    }
    bool linked = false;
    AssociationIterator associations(static_cast<int32_t>(id), ENT_LIVE);
    while (ent* record = associations.next()) {
        if (record->tp.kind == ASSOC_OPERATION_LINK) {
            linked = true;
            break;
        }
    }
    if (!linked) {
        // The link is an association of the operation to its own entity, so that entity must be
        // readable first. On failure the link flag stays unset and a later call tries again.
        auto entity = zeroedRecord();
        if (!readEntity(MasterCam::getOperationEntity(id), *entity)) {
            return false;
        }
        auto record = zeroedRecord();
        record->id = ASSOC_ID;
        record->tp.op_idn = static_cast<int32_t>(id);
        record->tp.kind = ASSOC_OPERATION_LINK;
        record->tp.target_kind = entity->id;
        record->tp.target_number = entity->number;
        record->tp.eptr = entity->eptr;
        if (!storeAssociation(*record)) {
            return false;
        }
    }
    // The setter is called on a copy because the argument is const. It is reached for a link found
    // as well as for one just stored.
    mastercam::Operation(operation).setLinkFlag(1);
    return true;
}

MasterCam::SurfaceCounts MasterCam::Operation::updateSurfaces(uint32_t op, bool check) {
    using mastercam::Geometry;
    Geometry::removeSurfaceAssociations(op);
    const uint32_t current = mastercam::currentOperationId();
    std::vector<int32_t> all = Geometry::getAllSurfaceNumbers();
    // Read after the removal above, so when op is the current operation its deleted surfaces no
    // longer count as its own and can be attached again with the new check value.
    std::vector<int32_t> own = Geometry::getSurfaceNumbers(current);
    std::sort(all.begin(), all.end());
    std::sort(own.begin(), own.end());
    const int32_t faces = Geometry::selectAllSolidFaces(current);
    // Only surfaces on visible levels are attached, so those on hidden levels that were removed
    // above do not come back.
    Geometry::attachSurfaces(current, Geometry::difference(all, own), check, true);
    mastercam::clearSelection();
    if (faces != 0) {
        clearPrompt();
    }
    return countOperationSurfaces(op);
}
