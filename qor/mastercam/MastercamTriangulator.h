#pragma once
// Turns one operation's drive and check geometry into coloured triangles: the
// host's solid modeller (faces) or surface library (surfaces) triangulates
// within the tolerance, every corner is transformed, each triangle gets its
// unit normal and colour (1 drive, 0 check), and the facets reach the stream
// through a buffer of 862. Meanwhile the box of the geometry in host
// coordinates and the heights of its flat faces are gathered.
//
// Built, configured (operation, tolerance, transforms, switches) and run once
// by its owner, on the host's user-interface thread. Derived classes report
// errors, completion and progress; here the four reports do nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/BoundingBox3D.h"
#include "geometry/Matrix4x4.h"

class ColorFacetStream;
class FacetStream;
class BufferedColorFacetStream;

namespace mastercam {
struct ent;
}

// A run of triangles: nine doubles each (three corners), or, with indices,
// three indices each into the points `corners` holds, three doubles a point.
struct CornerSpan {
    const double* corners;
    size_t count;
    const int32_t* indices = nullptr;

    // The corner `i` (0 to 3 * count) of the run.
    const double* corner(size_t i) const {
        return corners + 3 * (indices != nullptr ? static_cast<size_t>(indices[i]) : i);
    }
};

class MastercamTriangulator {
public:
    MastercamTriangulator();
    virtual ~MastercamTriangulator();
    MastercamTriangulator(const MastercamTriangulator&) = delete;
    MastercamTriangulator& operator=(const MastercamTriangulator&) = delete;

    // 0 when at least one triangle went to the stream and every step
    // succeeded; 2 when isCancelled answered true after a surface or face
    // (the stream is left unended); 1 otherwise (no stream, a refused begin
    // or end, a failed triangulation, no triangle at all).
    int triangulate(ColorFacetStream* stream);
    // The same into a colourless stream.
    int triangulate(FacetStream* stream);

    // One surface or one solid face into the buffered stream of a run.
    bool triangulateSurface(const mastercam::ent* record, bool check);
    bool triangulateSolidFace(int32_t tag, bool check);
    // The same, counting the item into `done` and reporting progress of `total`.
    bool triangulateSurface(const mastercam::ent* record, bool check, uint32_t& done, uint32_t total);
    bool triangulateSolidFace(int32_t tag, bool check, uint32_t& done, uint32_t total);

    // The box of everything triangulated in host coordinates; all zero
    // before the first triangle.
    const BoundingBox3D& getBoundingBox() const { return boundingBox_; }

    uint32_t operationId = 0;
    bool noCompletionReport = false;
    double tolerance = 0;
    // Every corner P becomes secondTransform * (firstTransform * P).
    Matrix4x4 firstTransform = Matrix4x4::identity();
    Matrix4x4 secondTransform = Matrix4x4::identity();
    // Heights of flat faces, each more than tolerance * 0.001 from the others.
    std::vector<double> zLevels;
    // Surfaces and faces that gave no triangle.
    uint32_t emptyCount = 0;
    bool skipDrive = false;
    bool skipCheck = false;

protected:
    virtual void reportError(const std::u16string& message);
    virtual void reportCompletion(const BoundingBox3D& box, uint32_t driveCount);
    virtual void finish();
    virtual void reportProgress(uint32_t done, uint32_t total);
    // Asked after each surface or face: true stops the run. Here never.
    virtual bool isCancelled();

private:
    bool runSurfaceRoad();
    bool runFaceRoad();
    // Widens the box by one item's box; false (reported) when a coordinate is
    // beyond 1e12 in magnitude or not a number.
    bool takeBox(const BoundingBox3D& box, const std::u16string& invalidMessage);
    // Facets of one item's triangles (at least one) and its flatness.
    bool addTriangles(const std::vector<CornerSpan>& spans, bool check);

    BoundingBox3D boundingBox_;
    bool boxSet_ = false;
    Matrix4x4 transform_;
    BufferedColorFacetStream* buffer_ = nullptr;
    bool cancelled_ = false;
};
