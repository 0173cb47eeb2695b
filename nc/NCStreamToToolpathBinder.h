#pragma once
// The NC consumer that stores a program in memory as an NCToolpath: one section
// per beginSection with its tool, context and placement, fragments of moves
// split by pass and movement type, arcs as chords within chordTolerance, and a
// context with axis substitution unrolled onto its rotary axis.
//
// The creator sets `unit` to the document unit and chordTolerance (with its
// square) to 0.01 mm in that unit, drives one document through the binder and
// then moves `toolpath` out. Comments, parameters, groups, tool changes, line
// numbers and compensation switches leave no trace.

#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/NCStreamDefaultImpl.h"
#include "nc/NCToolpath.h"

class Arc3D;

class NCStreamToToolpathBinder final : public NCStreamDefaultImpl {
public:
    // Unit of the stored toolpath; every section is scaled into it.
    int unit = 1;
    // Largest distance between an arc and its chords, in `unit`, and its square
    // (used by the subdivision of mapped moves).
    double chordTolerance = 1.0;
    double chordToleranceSquared = 1.0;
    // Tool and context of the next section.
    NCTool tool;
    NCContext context;
    // The current context substitutes a rotary axis.
    bool axisSubstitution = false;
    // A cutting move was stored since beginDocument.
    bool hasCuttingMoves = false;
    // Between a move flagged START and one flagged END.
    bool inCuttingChain = false;
    NCToolpath::Fragment fragment;
    // End of the last stored move in NC coordinates; (+inf, +inf, +inf) for none.
    Vector3D lastPosition;
    // lastPosition mapped (axis substitution only).
    Vector3D lastMappedPosition;
    NCToolpath toolpath;

    NCStreamToToolpathBinder();

    bool beginDocument() override;
    bool setContext(const NCContext& context) override;
    bool setTool(const NCTool& tool) override;
    bool beginSection() override;
    bool endSection() override;
    bool dwell(double time, uint32_t flags) override;
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;
    bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                  double feed, uint32_t flags) override;
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;
    // Not supported: they close the fragment on a new pass as moves do, then refuse.
    bool reserved33(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                    uint32_t flags) override;
    bool reserved34(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d,
                    uint32_t flags) override;
    bool reserved35(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& d, double e,
                    uint32_t flags) override;
    bool endDocument() override;

    // The machine point of an NC point under axis substitution.
    Vector3D map(const Vector3D& p) const;

private:
    void beginMove(uint32_t flags);
    void closeFragment();
    int classifyFeedMove(uint32_t flags, const Vector3D& to);
    void storeMove(int type, const Vector3D& to, float feed);
    void storeArc(const Arc3D& arc, const Vector3D& to, double feed, uint32_t flags);
    void mappedMove(const Vector3D& p, float feed, int moveFlags);
    void subdivide(const Vector3D& p, float feed, int moveFlags, int depth);
    void appendMapped(const Vector3D& p, const Vector3D& mapped, float feed, int moveFlags);
};
