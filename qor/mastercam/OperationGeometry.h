#pragma once
// An operation's drive and check geometry in the host: its association
// records (kind 4: surfaces and solids, kind 1: single entities, kind 21: its
// own entity) and its toolpath-geometry items (whole entities and faces of
// solids). Counting, comparing with times, boxes, adding and removing, the
// assignment of solid faces, selection, and the collectors the triangulation
// reads. Host user-interface thread only.

#include <cstdint>
#include <vector>

#include "geometry/BoundingBox3D.h"
#include "geometry/Vector3D.h"

class DateTime;

namespace mastercam {

struct ent;
struct ent_tp;
struct DB_LIST_ENT;

class Geometry {
public:
    // Bits of getChangedGeometry.
    static constexpr int CHANGED_CHAINS = 1;
    static constexpr int CHANGED_SURFACES = 2;

    // Queries on one operation, over its association records in database order.
    static std::vector<int32_t> getSurfaceNumbers(uint32_t op);
    // Only the check (or only the drive) surfaces and solids.
    static std::vector<int32_t> getSurfaceNumbers(uint32_t op, bool check);
    // The entities of the operation's single-entity associations, and the
    // positions of those that are points.
    static std::vector<DB_LIST_ENT*> getPointPointers(uint32_t op);
    static std::vector<Vector3D> getPoints(uint32_t op);
    // The position of a point entity; (0, 0, 0) for anything else.
    static Vector3D getPointPosition(DB_LIST_ENT* pointer);
    static uint32_t countAssociations(uint32_t op);
    static uint32_t countSolids(uint32_t op);
    static bool hasSurfaceAssociations(uint32_t op);
    static bool hasSolids(uint32_t op);
    static bool hasSurfaceGeometry(uint32_t op);
    static bool hasCheckSurfaces(uint32_t op);
    static bool hasDriveSurfaces(uint32_t op);
    static bool areSurfacesLive(uint32_t op);
    // The box of the operation's surfaces and solids in host coordinates; all
    // zero when it has none.
    static BoundingBox3D getBoundingBox(uint32_t op);
    // The host stamps associations in whole seconds, so one stamped in the
    // second of `time` may have been made before that time or after it. A
    // fingerprint of the operation's associations stamped in that second,
    // taken at `time`, tells them apart later: 0 when there are none.
    static uint64_t getAssociationsOfSecond(uint32_t op, const DateTime& time);
    // Changed since `time`: an association stamped after its second, or in
    // its second unless the associations of that second are still those of
    // `seenInSecond` (getAssociationsOfSecond taken at `time`), or a target
    // written after its association.
    static bool areSurfacesChangedSince(uint32_t op, const DateTime& time, bool assumeUnmodifiedSolids,
                                        uint64_t seenInSecond = 0);
    static bool areChainsChangedSince(uint32_t op, const DateTime& time, uint64_t seenInSecond = 0);
    // CHANGED_CHAINS | CHANGED_SURFACES as far as found.
    static int getChangedGeometry(uint32_t op, const DateTime& time, bool assumeUnmodifiedSolids,
                                  uint64_t seenInSecond = 0);
    // Whether the operation's first solid is newer than the newest solid seen
    // before (remembered per process).
    static bool isSolidNewer(uint32_t op);

    // Queries on the whole database.
    static std::vector<int32_t> getAllSurfaceNumbers();
    static std::vector<int32_t> getSelectedSurfaceNumbers();
    static std::vector<DB_LIST_ENT*> getSelectedSolids();
    static BoundingBox3D getSelectedBoundingBox();
    static uint32_t countVisibleFaces();
    // Selects every live entity whose kind shares a bit with `kinds` (clearing
    // every selection first when asked); answers how many.
    static uint32_t selectAllOfKind(int32_t kinds, bool clearFirst);
    static void clearSelectionBits(int32_t bits);
    static void clearAllSelection();

    // Changes.
    static bool attachSurfaces(uint32_t op, const std::vector<int32_t>& numbers, bool check,
                               bool visibleOnly);
    // Every live surface and solid whose flag word holds all `requiredFlags`
    // and none of `excludedFlags` (on a visible level when asked) as drive
    // geometry; false at an excluded solid or a refused store, which ends it.
    static bool attachAllSurfacesAndSolids(uint32_t op, int32_t requiredFlags, int32_t excludedFlags,
                                           bool visibleOnly);
    // A single-entity association to the entity, and to a new point entity.
    static bool attachEntity(uint32_t op, DB_LIST_ENT* pointer);
    static bool attachPoint(uint32_t op, const Vector3D& position);
    static void removeSurfaceAssociations(uint32_t op);
    // Only the check (or only the drive) surface associations.
    static void removeSurfaceAssociations(uint32_t op, bool check);
    // The surface associations whose targets are surfaces or solids with
    // one of the numbers; the second form whatever the target's kind.
    static void removeSurfacesByNumbers(uint32_t op, const std::vector<int32_t>& numbers);
    static void removeAssociationsByNumbers(uint32_t op, const std::vector<int32_t>& numbers);
    // Deletes one association record; false when it is not a live one.
    static bool deleteAssociation(DB_LIST_ENT* pointer);
    // Adds op's surfaces to the current operation, and removes them from it.
    static void addSurfacesOf(uint32_t op);
    static void removeSurfacesOf(uint32_t op);
    static bool attachSurfacesWithSolids(uint32_t op, const std::vector<int32_t>& numbers, bool check,
                                         bool visibleOnly);

    // Solid faces: every face of every solid assigned to the operation (the
    // count, -1 on failure, 0 without solids), and a face list assigned.
    static int32_t selectAllSolidFaces(uint32_t op);
    static bool setToolpathSolidFaces(uint32_t op, const std::vector<int32_t>& faces, bool replace);
    // Assigns every solid face of the colour to the operation: the count, 0
    // when no face has it, -1 when the assignment fails.
    static int32_t selectFacesByColor(int32_t color, uint32_t op);
    // The solid faces of the colour; answers their count.
    static int32_t getFacesByColor(std::vector<int32_t>& faces, int32_t color);
    // Makes `items` the operation's toolpath geometry.
    static bool assignToolpathGeometry(uint32_t op, const std::vector<ent_tp>& items, bool replace);

    // Selection display: shows the operation's drive (or check) surfaces as
    // the only selected ones, and turns selection bits on or off on all of them.
    static void highlightSurfaces(uint32_t op, bool check);
    static void setSurfaceSelectionBits(uint32_t op, int32_t bits);
    static void clearSurfaceSelectionBits(uint32_t op, int32_t bits);
    // The host's surface manager on the operation: 0 when it reports done, else 2.
    static int runSurfaceManager(uint32_t op);

    // Collectors of the triangulation. Records are whole host entity records.
    static bool collectOperationSurfaces(uint32_t op, std::vector<ent>& driveSurfaces,
                                         std::vector<ent>& checkSurfaces, std::vector<ent>& driveSolids,
                                         std::vector<ent>& checkSolids, bool closeTemporaryFiles);
    static void collectOperationGeometry(uint32_t op, std::vector<ent>& driveEntities,
                                         std::vector<ent>& checkEntities, std::vector<int32_t>& driveFaces,
                                         std::vector<int32_t>& checkFaces);

    // The numbers of `from` that `without` lacks, order kept.
    static std::vector<int32_t> difference(const std::vector<int32_t>& from,
                                           const std::vector<int32_t>& without);
    // The numbers of both lists without repeats, in order of first appearance.
    static std::vector<int32_t> unite(const std::vector<int32_t>& first, const std::vector<int32_t>& second);
    // The newest solid time remembered under a key (0 when none), and its replacement.
    static uint32_t getSolidTime(uint32_t key);
    static void setSolidTime(uint32_t key, uint32_t time);
};

}  // namespace mastercam
