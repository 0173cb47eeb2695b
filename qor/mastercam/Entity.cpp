/*
 * Answers questions about one host entity record through record_, which points at the caller's
 * buffer or at the copy held in owned_. A null record_ is the invalid state: getKind then answers
 * 0, and the accessors for points, lines, arcs and curves compare the kind before they touch the
 * matching part of the record. They thus need no null test of their own, as long as no kind
 * constant is 0. An entity of another kind answers zero or a zero vector.
 */
#include "qor/mastercam/Entity.h"

#include <cstring>

#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Geometry.h"

namespace mastercam {

namespace {

Vector3D toVector(const double p[3]) { return Vector3D(p[0], p[1], p[2]); }

}  // namespace

Entity::Entity(ent* record) : record_(record) {}

Entity::Entity(DB_LIST_ENT* eptr) : owned_(std::make_unique<ent>()) {
    std::memset(static_cast<void*>(owned_.get()), 0, sizeof(ent));
    // The host call answers 0 for success. After a failure the buffer is released and record_
    // keeps its null default, which is what isValid tests.
    if (get_ent_from_eptr(eptr, owned_.get()) == 0) {
        record_ = owned_.get();
    } else {
        owned_.reset();
    }
}

// Defaulted here rather than in the header because unique_ptr needs the complete ent type to
// delete it, and the header has just a forward declaration. The move assignment below needs it for
// the same reason.
Entity::~Entity() = default;
Entity::Entity(Entity&&) noexcept = default;
Entity& Entity::operator=(Entity&&) noexcept = default;

DB_LIST_ENT* Entity::getPointer() const { return record_ != nullptr ? record_->eptr : nullptr; }
int32_t Entity::getKind() const { return record_ != nullptr ? record_->id : 0; }
int32_t Entity::getFlags() const { return record_ != nullptr ? record_->flags : 0; }
int32_t Entity::getLevel() const { return record_ != nullptr ? record_->level : 0; }

Entity::Type Entity::getType() const {
    switch (getKind()) {
        case P_ID:
            return POINT;
        case L_ID:
            return LINE;
        case A_ID:
            return ARC;
        case S_ID:
            return SPLINE;
        case NB_ID:
            return NURBS;
        default:
            return OTHER;
    }
}

bool Entity::isLine() const { return getKind() == L_ID; }
bool Entity::isArc() const { return getKind() == A_ID; }

Vector3D Entity::getPoint() const { return getKind() == P_ID ? toVector(record_->pt.pt) : Vector3D(); }

Vector3D Entity::getStartPoint() const {
    return isLine() ? toVector(record_->ln.e1) : isArc() ? toVector(record_->ar.ep1) : Vector3D();
}

Vector3D Entity::getEndPoint() const {
    return isLine() ? toVector(record_->ln.e2) : isArc() ? toVector(record_->ar.ep2) : Vector3D();
}

double Entity::getRadius() const { return isArc() ? record_->ar.r : 0; }
double Entity::getSweep() const { return isArc() ? record_->ar.sw : 0; }
int16_t Entity::getView() const { return isArc() ? record_->ar.view : 0; }
Vector3D Entity::getViewCenter() const { return isArc() ? toVector(record_->ar.c) : Vector3D(); }

Vector3D Entity::getCenter() const {
    if (!isArc()) {
        return Vector3D();
    }
    // The record holds the centre in the coordinates of the arc's view, so the host turns it into
    // world coordinates with that view. getViewCenter answers the untransformed values.
    double world[3];
    view_to_world(record_->ar.c, ViewNo(record_->ar.view), world);
    return toVector(world);
}

double Entity::getStartParameter() const { return getParameterBound(false); }
double Entity::getEndParameter() const { return getParameterBound(true); }

double Entity::getParameterBound(bool end) const {
    switch (getKind()) {
        case S_ID:
            return end ? record_->sp.t1 : record_->sp.t0;
        case NB_ID: {
            // The knot at the degree starts the range, the knot at the count ends it.
            int32_t index = end ? record_->nb.count : record_->nb.degree;
            // With degree 3 and 7 control points the range runs from knots[3] to knots[7]. The
            // index comes from the record itself, so it is checked before the read, and a count or
            // degree out of range answers 0.
            return index >= 0 && index <= NURBS_MAX_POINTS + NURBS_MAX_DEGREE ? record_->nb.knots[index] : 0;
        }
        default:
            return 0;
    }
}

double Entity::getMaximumCurvature() const { return getKind() == S_ID ? record_->sp.max_curvature : 0; }
int32_t Entity::getDegree() const { return getKind() == NB_ID ? record_->nb.degree : 0; }
int32_t Entity::getControlPointCount() const { return getKind() == NB_ID ? record_->nb.count : 0; }

double Entity::getLength() const { return record_ != nullptr ? length_ent(record_).length : 0; }

Vector3D Entity::getPosition(double t) const {
    double point[3] = {0, 0, 0};
    // The null test comes first, so eval_curve is called with a record in hand; a result other
    // than 0 counts as a failure.
    if (record_ == nullptr || eval_curve(record_, 0, t, point, false) != 0) {
        return Vector3D();
    }
    return toVector(point);
}

}  // namespace mastercam
