/*
 * Answers questions about the geometry attached to an operation by walking the host's database.
 * The Geometry queries on an operation go through forEachAssociation or, for surfaces and solids,
 * anySurfaceAssociation, which also reads the entity an association points to. The change checks
 * compare the stamps of associations and targets with a given time, helped by a fingerprint of the
 * associations made in that same second, taken earlier by getAssociationsOfSecond. Other methods
 * walk the entities themselves to list, measure, count or mark them. One process-wide map of solid
 * times carries state between calls of isSolidNewer, getSolidTime and setSolidTime.
 */
#include "qor/mastercam/OperationGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "base/DateTime.h"
#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/EntityIterator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationGeometryDetail.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Selection.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/Surfaces.h"

namespace mastercam {

namespace detail {

// A null pointer answers false without a host call; the host's answer 0 means the record was read.
bool readEntity(DB_LIST_ENT* eptr, ent& out) { return eptr != nullptr && get_ent_from_eptr(eptr, &out) == 0; }

bool isExcludedSolid(const ent& record) {
    return record.id == SOLID_ID && record.sld.state == SOLID_EXCLUDED;
}

// Not the opposite of isExcludedSolid: a surface or a point fails both tests.
bool isUsableSolid(const ent& record) { return record.id == SOLID_ID && record.sld.state != SOLID_EXCLUDED; }

std::unique_ptr<ent> zeroedRecord() {
    auto record = std::make_unique<ent>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof(ent));
    return record;
}

std::vector<ent_tp> getToolpathItems(uint32_t op) {
    ent_tp* items = nullptr;
    int32_t count = 0;
    bool ok = false;
    auto buffer = zeroedRecord();
    tp_get_all(static_cast<int32_t>(op), buffer.get(), &items, &count, &ok, true);
    std::vector<ent_tp> result;
    if (ok && items != nullptr && count > 0) {
        result.assign(items, items + count);
    }
    // The array the host allocated is released here, so it is copied first and freed on each path;
    // freeing null does nothing.
    std::free(items);
    return result;
}

std::vector<sld_face_ref> getItemFaces(const ent_tp& item) {
    int count = sld_toolp_surf_id_to_arr(&item, nullptr, 0);
    std::vector<sld_face_ref> faces(count > 0 ? static_cast<size_t>(count) : 0);
    if (!faces.empty()) {
        int copied = sld_toolp_surf_id_to_arr(&item, faces.data(), count);
        // The second answer sets the length, held within the buffer: with room for 5, an answer of
        // 3 keeps 3, -1 keeps none and 7 keeps 5.
        faces.resize(static_cast<size_t>(std::clamp(copied, 0, count)));
    }
    return faces;
}

bool isFaceSelection(const ent_tp& item) {
    return item.item_class == TP_CLASS_FACES && item.role == ASSOC_TP_GEOMETRY &&
           (item.ent_kind == SURF_ID || item.ent_kind == TP_FACES_ID) && item.face_count > 0;
}

}  // namespace detail

using namespace detail;

namespace {

// Calls `visit` (record) for each association of the operation, database
// order; a false answer stops the walk.
template <class Visit>
void forEachAssociation(uint32_t op, Visit visit) {
    AssociationIterator associations(static_cast<int32_t>(op), ENT_LIVE);
    while (ent* record = associations.next()) {
        if (!visit(*record)) {
            return;
        }
    }
}

// Whether any kind-4 association of the operation passes `test` (record, target;
// target null when it cannot be read).
template <class Test>
bool anySurfaceAssociation(uint32_t op, Test test) {
    bool found = false;
    // One buffer serves every target, so a test must copy what it needs beyond its own call.
    auto target = zeroedRecord();
    forEachAssociation(op, [&](const ent& record) {
        if (record.tp.kind != ASSOC_TP_GEOMETRY) {
            return true;
        }
        const ent* read = readEntity(record.tp.eptr, *target) ? target.get() : nullptr;
        found = test(record, read);
        // A test that answers false throughout makes this a full walk, which countSolids and
        // isSolidNewer use to see each surface association.
        return !found;
    });
    return found;
}

// A host time stamp as the microseconds of a DateTime.
int64_t toMicroseconds(int32_t seconds) { return DateTime::fromSecondsSince1970(seconds).getValue(); }

constexpr int64_t kHostStampSecond = 1000000;

// For a time of 100.4 s, a stamp of 101 passes and a stamp of 100 does not, although the
// association may have been made at 100.9; stampedInSecondOf catches that case.
bool stampedAfterSecondOf(const ent& assoc, const DateTime& time) {
    return toMicroseconds(assoc.time_stamp) > time.getValue();
}

// True when the time falls in the second that starts at the stamp: for 100.4 s, stamp 100 gives
// 100.0 <= 100.4 < 101.0, while stamps 99 and 101 fail.
bool stampedInSecondOf(const ent& assoc, const DateTime& time) {
    const int64_t stamp = toMicroseconds(assoc.time_stamp);
    return stamp <= time.getValue() && stamp + kHostStampSecond > time.getValue();
}

uint64_t mix(uint64_t hash, uint64_t value) {
    // splitmix64's finaliser over the running hash and the value.
    uint64_t z = hash ^ (value + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Whether an association counts as made since `time`: stamped in a later
// second, or in that second while the associations of the second are no
// longer those seen at `time`.
class AssociationTimes {
public:
    // Compares the fingerprints once for all associations. A seenInSecond of 0 skips the
    // comparison and leaves secondAsSeen_ false; 0 is also what getAssociationsOfSecond gives for
    // a second without associations, so one found in it now counts as newer.
    AssociationTimes(uint32_t op, const DateTime& time, uint64_t seenInSecond)
        : time_(time),
          secondAsSeen_(seenInSecond != 0 && Geometry::getAssociationsOfSecond(op, time) == seenInSecond) {}

    // With a time of 100.4 s, stamp 101 is newer, stamp 99 is not, and stamp 100 is newer only
    // when the second's associations are not confirmed to be those seen.
    bool isNewer(const ent& assoc) const {
        return stampedAfterSecondOf(assoc, time_) || (!secondAsSeen_ && stampedInSecondOf(assoc, time_));
    }

private:
    DateTime time_;
    bool secondAsSeen_;
};

// The target's stamp is compared with the association's, not with the given time. An unreadable
// target counts as unchanged unless the association itself is newer, and a usable solid counts as
// changed on each call unless assumeUnmodifiedSolids is set.
bool isSurfaceChanged(const ent& assoc, const ent* target, const AssociationTimes& times,
                      bool assumeUnmodifiedSolids) {
    if (times.isNewer(assoc)) {
        return true;
    }
    if (target == nullptr) {
        return false;
    }
    return (!assumeUnmodifiedSolids && isUsableSolid(*target)) || target->time_stamp > assoc.time_stamp;
}

bool isChainChanged(const ent& assoc, const ent* target, const AssociationTimes& times) {
    return times.isNewer(assoc) || (target != nullptr && target->time_stamp > assoc.time_stamp);
}

// The newest solid time seen, under the solid kind.
std::map<uint32_t, uint32_t>& solidTimes() {
    // Nothing locks this map, so its users must stay on one thread.
    static std::map<uint32_t, uint32_t> times;
    return times;
}

void storeBox(const double box[2][3], BoundingBox3D& result, bool& set) {
    BoundingBox3D b(Vector3D(box[0][0], box[0][1], box[0][2]), Vector3D(box[1][0], box[1][1], box[1][2]));
    // The first box is assigned, not merged, so that the extent of a default BoundingBox3D never
    // enters the result.
    if (set) {
        result.extend(b);
    } else {
        result = b;
        set = true;
    }
}

}  // namespace

std::vector<int32_t> Geometry::getSurfaceNumbers(uint32_t op) {
    std::vector<int32_t> numbers;
    forEachAssociation(op, [&](const ent& record) {
        if (record.tp.kind == ASSOC_TP_GEOMETRY) {
            numbers.push_back(record.tp.target_number);
        }
        return true;
    });
    return numbers;
}

std::vector<int32_t> Geometry::getSurfaceNumbers(uint32_t op, bool check) {
    std::vector<int32_t> numbers;
    forEachAssociation(op, [&](const ent& record) {
        // The bit of value 2 in check separates the two lists: a check of 3 belongs to the list
        // for true, a check of 1 to the list for false.
        if (record.tp.kind == ASSOC_TP_GEOMETRY && ((record.tp.check & 2) != 0) == check) {
            numbers.push_back(record.tp.target_number);
        }
        return true;
    });
    return numbers;
}

std::vector<DB_LIST_ENT*> Geometry::getPointPointers(uint32_t op) {
    std::vector<DB_LIST_ENT*> pointers;
    pointers.reserve(256);
    forEachAssociation(op, [&](const ent& record) {
        if (record.tp.kind == ASSOC_ENTITY) {
            pointers.push_back(record.tp.eptr);
        }
        return true;
    });
    return pointers;
}

std::vector<Vector3D> Geometry::getPoints(uint32_t op) {
    std::vector<Vector3D> points;
    points.reserve(256);
    auto target = zeroedRecord();
    for (DB_LIST_ENT* pointer : getPointPointers(op)) {
        // Unreadable targets and entities other than points are dropped, so positions here need
        // not line up with those of getPointPointers.
        if (readEntity(pointer, *target) && target->id == P_ID) {
            points.emplace_back(target->pt.pt[0], target->pt.pt[1], target->pt.pt[2]);
        }
    }
    return points;
}

Vector3D Geometry::getPointPosition(DB_LIST_ENT* pointer) {
    auto target = zeroedRecord();
    if (!readEntity(pointer, *target) || target->id != P_ID) {
        return Vector3D();
    }
    return Vector3D(target->pt.pt[0], target->pt.pt[1], target->pt.pt[2]);
}

uint32_t Geometry::countAssociations(uint32_t op) {
    uint32_t count = 0;
    if (op != 0) {
        forEachAssociation(op, [&](const ent&) { return ++count, true; });
    }
    return count;
}

// Counts associations rather than distinct solids, and includes the excluded solids that hasSolids
// passes over.
uint32_t Geometry::countSolids(uint32_t op) {
    uint32_t count = 0;
    anySurfaceAssociation(op, [&](const ent&, const ent* target) {
        count += target != nullptr && target->id == SOLID_ID ? 1 : 0;
        return false;
    });
    return count;
}

bool Geometry::hasSurfaceAssociations(uint32_t op) {
    bool found = false;
    forEachAssociation(op, [&](const ent& record) { return !(found = record.tp.kind == ASSOC_TP_GEOMETRY); });
    return found;
}

bool Geometry::hasSolids(uint32_t op) {
    return anySurfaceAssociation(op,
                                 [](const ent&, const ent* t) { return t != nullptr && isUsableSolid(*t); });
}

bool Geometry::hasSurfaceGeometry(uint32_t op) {
    return anySurfaceAssociation(
        op, [](const ent&, const ent* t) { return t != nullptr && (t->id == SURF_ID || isUsableSolid(*t)); });
}

// Looks at the association alone, so a target that cannot be read still counts.
bool Geometry::hasCheckSurfaces(uint32_t op) {
    return anySurfaceAssociation(op, [](const ent& r, const ent*) { return (r.tp.check & 2) != 0; });
}

bool Geometry::hasDriveSurfaces(uint32_t op) {
    return anySurfaceAssociation(op, [](const ent& r, const ent*) { return (r.tp.check & 2) == 0; });
}

// Also true for an operation without surface associations, and an unreadable target does not make
// it false.
bool Geometry::areSurfacesLive(uint32_t op) {
    return !anySurfaceAssociation(
        op, [](const ent&, const ent* t) { return t != nullptr && (t->flags & ENT_LIVE) == 0; });
}

BoundingBox3D Geometry::getBoundingBox(uint32_t op) {
    BoundingBox3D box;
    bool set = false;
    auto target = zeroedRecord();
    forEachAssociation(op, [&](const ent& record) {
        // Associations of each kind are taken, not only the surface ones, and excluded solids add
        // their box as well.
        if (readEntity(record.tp.eptr, *target)) {
            if (target->id == SURF_ID) {
                storeBox(target->srf.box, box, set);
            } else if (target->id == SOLID_ID) {
                storeBox(target->sld.box, box, set);
            }
        }
        return true;
    });
    return box;
}

uint64_t Geometry::getAssociationsOfSecond(uint32_t op, const DateTime& time) {
    uint64_t hash = 0;
    uint64_t count = 0;
    forEachAssociation(op, [&](const ent& record) {
        if (stampedInSecondOf(record, time)) {
            // Pointers enter the fingerprint, so it can be compared only with one taken in the
            // same process.
            hash = mix(hash, reinterpret_cast<uintptr_t>(record.eptr));
            hash = mix(hash, reinterpret_cast<uintptr_t>(record.tp.eptr));
            // Kind goes in the upper half and check in the lower, so kind 4 with check 2 gives
            // 0x400000002; the unsigned casts keep a negative value from spreading into other
            // bits.
            hash = mix(hash, static_cast<uint64_t>(static_cast<uint16_t>(record.tp.kind)) << 32 |
                                 static_cast<uint32_t>(record.tp.check));
            hash = mix(hash, static_cast<uint32_t>(record.time_stamp));
            ++count;
        }
        return true;
    });
    // Setting the lowest bit keeps a real fingerprint from being 0, the value reserved for a
    // second without associations.
    return count == 0 ? 0 : mix(hash, count) | 1;
}

bool Geometry::areSurfacesChangedSince(uint32_t op, const DateTime& time, bool assumeUnmodifiedSolids,
                                       uint64_t seenInSecond) {
    const AssociationTimes times(op, time, seenInSecond);
    return anySurfaceAssociation(op, [&](const ent& record, const ent* target) {
        return isSurfaceChanged(record, target, times, assumeUnmodifiedSolids);
    });
}

bool Geometry::areChainsChangedSince(uint32_t op, const DateTime& time, uint64_t seenInSecond) {
    const AssociationTimes times(op, time, seenInSecond);
    bool changed = false;
    auto target = zeroedRecord();
    forEachAssociation(op, [&](const ent& record) {
        if (record.tp.kind == ASSOC_CHAIN_MEMBER) {
            changed =
                isChainChanged(record, readEntity(record.tp.eptr, *target) ? target.get() : nullptr, times);
        }
        return !changed;
    });
    return changed;
}

int Geometry::getChangedGeometry(uint32_t op, const DateTime& time, bool assumeUnmodifiedSolids,
                                 uint64_t seenInSecond) {
    const AssociationTimes times(op, time, seenInSecond);
    int changed = 0;
    auto target = zeroedRecord();
    forEachAssociation(op, [&](const ent& record) {
        const int bit = record.tp.kind == ASSOC_CHAIN_MEMBER  ? CHANGED_CHAINS
                        : record.tp.kind == ASSOC_TP_GEOMETRY ? CHANGED_SURFACES
                                                              : 0;
        if (bit == 0 || (changed & bit) != 0) {
            return true;
        }
        const ent* read = readEntity(record.tp.eptr, *target) ? target.get() : nullptr;
        if (bit == CHANGED_CHAINS ? isChainChanged(record, read, times)
                                  : isSurfaceChanged(record, read, times, assumeUnmodifiedSolids)) {
            changed |= bit;
        }
        // Goes on until both bits are set, so one walk answers what areChainsChangedSince and
        // areSurfacesChangedSince would find in two.
        return changed != (CHANGED_CHAINS | CHANGED_SURFACES);
    });
    return changed;
}

bool Geometry::isSolidNewer(uint32_t op) {
    std::vector<uint32_t> times;
    anySurfaceAssociation(op, [&](const ent&, const ent* target) {
        if (target != nullptr && isUsableSolid(*target)) {
            times.push_back(static_cast<uint32_t>(target->time_stamp));
        }
        return false;
    });
    if (times.empty()) {
        return false;
    }
    std::map<uint32_t, uint32_t>& seen = solidTimes();
    auto newest = seen.find(SOLID_ID);
    if (newest == seen.end()) {
        seen[SOLID_ID] = times.back();
        return false;
    }
    // A true answer moves the stored time forward, so asking again with unchanged solids answers
    // false.
    if (newest->second < times.front()) {
        newest->second = times.front();
        return true;
    }
    return false;
}

std::vector<int32_t> Geometry::getAllSurfaceNumbers() {
    std::vector<int32_t> numbers;
    EntityIterator entities(ENT_LIVE, SURF_ID | SOLID_ID);
    while (const ent* record = entities.next()) {
        numbers.push_back(record->number);
    }
    return numbers;
}

std::vector<int32_t> Geometry::getSelectedSurfaceNumbers() {
    constexpr size_t kRoom = 32768;
    std::vector<int32_t> numbers;
    EntityIterator entities(ENT_LIVE, SURF_ID | SOLID_ID);
    while (const ent* record = entities.next()) {
        // Once kRoom numbers are held the walk goes on, but further selected entities are left
        // out.
        if ((record->sel & SEL_BIT_SELECTED) != 0 && numbers.size() < kRoom) {
            numbers.push_back(record->number);
        }
    }
    return numbers;
}

std::vector<DB_LIST_ENT*> Geometry::getSelectedSolids() {
    std::vector<DB_LIST_ENT*> solids;
    EntityIterator entities(ENT_LIVE, SOLID_ID);
    while (const ent* record = entities.next()) {
        if ((record->sel & SEL_BIT_SELECTED) != 0) {
            solids.push_back(record->eptr);
        }
    }
    return solids;
}

BoundingBox3D Geometry::getSelectedBoundingBox() {
    BoundingBox3D box;
    bool set = false;
    EntityIterator entities(SEL_BIT_SELECTED, SURF_ID | SOLID_ID);
    while (const ent* record = entities.next()) {
        // The kind mask admits surfaces and solids only, so what is not a surface has a solid's
        // box.
        storeBox(record->id == SURF_ID ? record->srf.box : record->sld.box, box, set);
    }
    return box;
}

uint32_t Geometry::countVisibleFaces() {
    uint32_t count = 0;
    EntityIterator entities(ENT_LIVE, SURF_ID | SOLID_ID);
    std::vector<int32_t> faces;
    while (const ent* record = entities.next()) {
        if (!is_level_visible(record->level)) {
            continue;
        }
        // A surface counts as one face and a solid as the faces of its body: two surfaces and a
        // six-faced solid on visible levels give 8.
        if (record->id == SURF_ID) {
            ++count;
        } else if (PSBodyAskFaces(record->sld.body, &faces) > 0) {
            count += static_cast<uint32_t>(faces.size());
        }
    }
    return count;
}

uint32_t Geometry::selectAllOfKind(int32_t kinds, bool clearFirst) {
    if (clearFirst) {
        set_clr_sel_bits(0, SEL_BIT_SELECTED, 0, SEL_BIT_SELECTED, 0x1F1FFF, true, false);
    }
    uint32_t count = 0;
    EntityIterator entities(ENT_LIVE, kinds);
    while (const ent* record = entities.next()) {
        // The iterator's record is read-only here, so the bit is set in a copy and the copy
        // written.
        ent copy = *record;
        sel_bit_turn_on(&copy, SEL_BIT_SELECTED);
        count += write_ent_sel(&copy) == 0 ? 1 : 0;
    }
    return count;
}

void Geometry::clearSelectionBits(int32_t bits) {
    EntityIterator entities(ENT_LIVE, SURF_ID | SOLID_ID);
    while (const ent* record = entities.next()) {
        if ((record->sel & bits) != 0) {
            ent copy = *record;
            copy.sel &= ~bits;
            write_ent_sel(&copy);
        }
    }
}

void Geometry::clearAllSelection() {
    set_clr_sel_bits(0, SEL_BIT_SELECTED, 0, SEL_BIT_SELECTED, -1, false, false);
}

// Keeps the order and duplicates of from: 4, 2, 4, 7 without 2 gives 4, 4, 7.
std::vector<int32_t> Geometry::difference(const std::vector<int32_t>& from,
                                          const std::vector<int32_t>& without) {
    std::set<int32_t> skip(without.begin(), without.end());
    std::vector<int32_t> result;
    std::copy_if(from.begin(), from.end(), std::back_inserter(result),
                 [&](int32_t n) { return skip.count(n) == 0; });
    return result;
}

std::vector<int32_t> Geometry::unite(const std::vector<int32_t>& first, const std::vector<int32_t>& second) {
    std::set<int32_t> seen;
    std::vector<int32_t> result;
    for (const std::vector<int32_t>* list : {&first, &second}) {
        // insert answers true only for a number not met before, so 3, 1, 3 united with 1, 5 gives
        // 3, 1, 5.
        std::copy_if(list->begin(), list->end(), std::back_inserter(result),
                     [&](int32_t n) { return seen.insert(n).second; });
    }
    return result;
}

uint32_t Geometry::getSolidTime(uint32_t key) {
    // find, unlike the index operator, adds no entry for an unknown key; the 0 answered then looks
    // the same as a stored 0.
    auto found = solidTimes().find(key);
    return found != solidTimes().end() ? found->second : 0;
}

void Geometry::setSolidTime(uint32_t key, uint32_t time) { solidTimes()[key] = time; }

}  // namespace mastercam
