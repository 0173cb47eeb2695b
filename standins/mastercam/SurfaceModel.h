#pragma once
// The host's surface and solid model: triangle meshes, the faces of solid
// bodies, the face lists of face selections, the face edit in progress, the
// solid-surface temporary file and the triangulators' output space. Internal
// to the host library.
//
// Mesh positions are single precision, as in the STL files a part file keeps
// them in, so meshes survive a save and a load unchanged.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/os/LargeMemory.h"
#include "standins/mastercam/Host.h"
#include "standins/mastercam/Records.h"

namespace mastercam {

// In large memory: a mesh of millions of triangles is read in a few page
// faults.
struct Mesh {
    std::vector<float, platform::LargeAllocator<float>> points;       // x, y, z a point
    std::vector<int32_t, platform::LargeAllocator<int32_t>> indices;  // three a triangle

    size_t triangleCount() const { return indices.size() / 3; }
    size_t pointCount() const { return points.size() / 3; }
};

// A mesh of the points and indices a caller holds.
inline Mesh makeMesh(const std::vector<float>& points, const std::vector<int32_t>& indices) {
    return {{points.begin(), points.end()}, {indices.begin(), indices.end()}};
}

struct SolidFace {
    int32_t tag = 0;
    int32_t color = 0;
    int32_t mesh = 0;
};

class SurfaceModel final : public HostArea {
public:
    // Adds a mesh; answers its number.
    int32_t addMesh(Mesh mesh);
    const Mesh* findMesh(int32_t number) const;
    // The box of the points a mesh's triangles use; false when it has none.
    bool meshBox(int32_t number, double box[2][3]) const;

    // A new body with one face per mesh (colours in order); answers its tag.
    int32_t addBody(const std::vector<int32_t>& meshes, const std::vector<int32_t>& colors);
    const std::vector<SolidFace>* findBody(int32_t body) const;
    const SolidFace* findFace(int32_t tag) const;
    // The body a face belongs to, 0 for an unknown face.
    int32_t bodyOfFace(int32_t tag) const;

    int32_t addFaceList(std::vector<sld_face_ref> faces);
    std::vector<sld_face_ref>* findFaceList(int32_t number);

    // The face edit in progress (operation 0: none).
    struct Edit {
        int32_t op = 0;
        int mode = 0;
        std::vector<int32_t> prepared;
        std::vector<int32_t> taken;
    } edit;
    std::map<int32_t, std::vector<ent_tp>> surfaceLists;  // per operation, from the last completed edit

    struct TempSurface {
        int32_t solidNumber;
        int32_t tag;
        int32_t mesh;
    };
    std::vector<int32_t> colorSelection;  // faces of the last selection by colour

    std::vector<TempSurface> tempFile;
    bool tempOpen = false;
    size_t tempPosition = 0;

    // The last triangulation's points, in large memory: a part's surface
    // triangulated again takes the pages of the time before.
    std::vector<double, platform::LargeAllocator<double>> polyPoints;

    void save(PartFileSection& out) const override;
    void load(const PartFileSection& in, Host& host) override;
    void dropOperation(Host&, int32_t id) override {
        surfaceLists.erase(id);
        if (edit.op == id) {
            edit = Edit();
        }
    }

private:
    std::map<int32_t, Mesh> meshes_;
    std::map<int32_t, std::vector<SolidFace>> bodies_;
    std::map<int32_t, int32_t> faceBodies_;  // face tag to body
    std::map<int32_t, std::vector<sld_face_ref>> faceLists_;
    int32_t nextMesh_ = 1;
    int32_t nextTag_ = 1;
    int32_t nextFaceList_ = 1;
};

}  // namespace mastercam
