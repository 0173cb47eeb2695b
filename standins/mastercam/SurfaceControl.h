#pragma once
// Test control of the host's surfaces and solids: triangle meshes as surfaces
// and as faces of solids, toolpath geometry of operations (whole entities and
// face selections with check marks), and level visibility.

#include <cstdint>
#include <functional>
#include <vector>

#include "standins/mastercam/Api.h"
#include "standins/mastercam/Records.h"

namespace mastercam::control {

// A triangle mesh: three floats a point, three point indices a triangle.
// Indices are kept as given, so a test can hand the add-in a broken mesh.
struct MeshSpec {
    std::vector<float> points;
    std::vector<int32_t> indices;
};

// A surface entity holding the mesh; its box is that of the points used.
MCHOST_API DB_LIST_ENT* addSurface(const MeshSpec& mesh, int32_t level = 0);
// A solid entity with one face a mesh (colours in order, 0 where missing).
MCHOST_API DB_LIST_ENT* addSolid(const std::vector<MeshSpec>& faces, const std::vector<int32_t>& colors = {},
                                 int32_t level = 0);
// The face tags of a solid, in order; empty for anything else.
MCHOST_API std::vector<int32_t> solidFaces(DB_LIST_ENT* solid);
// Sets the state byte of a solid (SOLID_EXCLUDED leaves it out).
MCHOST_API bool setSolidState(DB_LIST_ENT* solid, uint8_t state);

// Stores a kind-4 association of the operation to a surface or solid (check
// word 2 when `check`); answers its node.
MCHOST_API DB_LIST_ENT* addToolpathGeometry(int32_t op, DB_LIST_ENT* entity, bool check);
// Stores a face selection of the operation: faces of `solid` with their marks.
MCHOST_API DB_LIST_ENT* addFaceSelection(int32_t op, DB_LIST_ENT* solid,
                                         const std::vector<sld_face_ref>& faces);
// The faces of a face selection association; empty for anything else.
MCHOST_API std::vector<sld_face_ref> faceSelection(DB_LIST_ENT* assoc);

// Stores a kind-1 association or any other association kind of an operation
// to an entity (chain kinds aside); answers its node.
MCHOST_API DB_LIST_ENT* addAssociation(int32_t op, int16_t kind, DB_LIST_ENT* entity);
// Sets the time stamp of any entity.
MCHOST_API bool setEntityTime(DB_LIST_ENT* eptr, int32_t seconds);

MCHOST_API void setLevelVisible(int32_t level, bool visible);

// Called at the start of every triangulation of a surface or of solid faces,
// on the triangulating thread and outside the host's lock, so that a test can
// hold a triangulation there; an empty one removes it.
MCHOST_API void setTriangulationGate(std::function<void()> gate);

// The stock a stock-model operation keeps (document unit, world frame), which
// the host writes as its STL; false for an operation that is no stock model.
MCHOST_API bool setStockModelMesh(int32_t op, const MeshSpec& mesh);

}  // namespace mastercam::control
