#pragma once
// A host entity as chain listeners read it: a handle on one entity record,
// either around a buffer the caller owns or owning a copy read from the
// database. Accessors read the record; only getCenter, getLength and
// getPosition ask the host.

#include <cstdint>
#include <memory>

#include "geometry/Vector3D.h"

namespace mastercam {

struct ent;
struct DB_LIST_ENT;

class Entity {
public:
    // Entity types as getType answers them.
    enum Type : int { OTHER = 0, POINT = 1, LINE = 2, ARC = 3, SPLINE = 4, NURBS = 5 };

    // Around `record`, which the caller owns and keeps alive.
    explicit Entity(ent* record);
    // A zeroed copy filled from the database; invalid when the read fails.
    explicit Entity(DB_LIST_ENT* eptr);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    Entity(Entity&&) noexcept;
    Entity& operator=(Entity&&) noexcept;

    bool isValid() const { return record_ != nullptr; }
    ent* getRecord() const { return record_; }
    // The record's own database pointer.
    DB_LIST_ENT* getPointer() const;
    // The host's kind word, the flag word and the level.
    int32_t getKind() const;
    int32_t getFlags() const;
    int32_t getLevel() const;

    Type getType() const;
    bool isLine() const;
    bool isArc() const;
    Vector3D getPoint() const;
    // A line's or an arc's first and second end point.
    Vector3D getStartPoint() const;
    Vector3D getEndPoint() const;
    double getRadius() const;
    // An arc's signed sweep (radians).
    double getSweep() const;
    int16_t getView() const;
    // An arc's centre in the coordinates of its view, as the record holds it.
    Vector3D getViewCenter() const;
    // An arc's centre in world coordinates.
    Vector3D getCenter() const;
    // A spline's or NURBS curve's parameter range.
    double getStartParameter() const;
    double getEndParameter() const;
    double getMaximumCurvature() const;
    int32_t getDegree() const;
    int32_t getControlPointCount() const;
    double getLength() const;
    // The point at curve parameter t; (0, 0, 0) when the host cannot evaluate it.
    Vector3D getPosition(double t) const;

private:
    double getParameterBound(bool end) const;

    ent* record_ = nullptr;
    std::unique_ptr<ent> owned_;
};

}  // namespace mastercam
