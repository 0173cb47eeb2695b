#pragma once
// The NC consumer that measures the axis-aligned extents of a program: the
// smallest and largest x, y and z the tool centre reaches, rapids included, with
// arcs and circles counted by their true extreme points. Every point is first
// converted into `unit` and into the frame `frame`.
//
// Set `unit` and `frame` before pushing the program: both are read when a
// context arrives, and until the first context the points are taken as they
// come (factor 1, no frame). After the producer has returned, `minimum` and
// `maximum` hold the result; a program without moves leaves both at (0, 0, 0).
// Every operation answers true.

#include "geometry/Matrix4x4.h"
#include "geometry/Unit.h"
#include "geometry/Vector3D.h"
#include "nc/NCStreamDefaultImpl.h"

class Arc3D;

class NCBoundingBox final : public NCStreamDefaultImpl {
public:
    // Rigid transform of the frame the extents are wanted in; the identity by default.
    Matrix4x4 frame = Matrix4x4::scaling(1);
    // Unit of the extents.
    int unit = UNIT_MILLIMETERS;
    Vector3D minimum;
    Vector3D maximum;

    NCBoundingBox() = default;

    // Empties the box; the unit, the frame and the conversion stay.
    bool beginDocument() override;
    // Derives the conversion: frame^-1 * (plane * (factor * p) + origin).
    bool setContext(const NCContext& context) override;
    // Both forget the position: the next move counts by its end point alone.
    bool toolChange() override;
    bool beginSection() override;
    bool rapid(const Vector3D& to, uint32_t flags) override;
    bool rapid5D(const Vector3D& to, const Vector3D& direction, uint32_t flags) override;
    bool linear(const Vector3D& to, double feed, uint32_t flags) override;
    bool linear5D(const Vector3D& to, const Vector3D& direction, double feed, uint32_t flags) override;
    bool arcCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
               uint32_t flags) override;
    bool arcCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                uint32_t flags) override;
    // Sweeps beyond a turn count every extreme point.
    bool circular(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double sweep,
                  double feed, uint32_t flags) override;
    bool circleCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                  uint32_t flags) override;
    bool circleCCW(const Vector3D& center, const Vector3D& to, const Vector3D& normal, double feed,
                   uint32_t flags) override;

    // A program point in the wanted unit and frame.
    Vector3D transformPoint(const Vector3D& p) const;
    // A program direction turned into the wanted frame (no unit, no translation).
    Vector3D transformDirection(const Vector3D& d) const;

private:
    void extend(const Vector3D& p);
    void countStraight(const Vector3D& to);
    // Converts the move, starts an empty box with its start and end, and answers
    // the converted start, centre, end and (unit) normal.
    void beginArc(const Vector3D& center, const Vector3D& to, const Vector3D& normal, Vector3D& s,
                  Vector3D& c, Vector3D& q, Vector3D& n);
    void countArc(const Arc3D& arc, bool fullCircle, const Vector3D& q);

    double unitFactor_ = 1;
    Matrix4x4 transform_ = Matrix4x4::scaling(1);
    bool positionUnset_ = true;
    bool empty_ = true;
    Vector3D position_;
};
