// The plane blocks of an operation record: tool plane, construction plane and WCS.

#include <cstring>

#include "geometry/Matrix3x3.h"
#include "geometry/Vector3D.h"
#include "standins/mastercam/Geometry.h"
#include "standins/mastercam/Planes.h"
#include "standins/mastercam/Records.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"

namespace mastercam {

namespace {

// Only the value 1 counts as set; a block holding some other number reads as unset in the getters
// below.
bool isSet(const op_plane& block) { return block.set == 1; }

// While the flag is off the stored origin is not consulted, so numbers left over in an unset block
// stay hidden behind the zero vector.
Vector3D originOf(const op_plane* block) {
    if (block == nullptr || !isSet(*block)) {
        return Vector3D();
    }
    return Vector3D(block->origin[0], block->origin[1], block->origin[2]);
}

Matrix3x3 matrixOf(const op_plane* block) {
    Matrix3x3 matrix;
    if (block != nullptr && isSet(*block)) {
        // A raw byte copy sized by the destination, so the block's matrix must keep the element
        // type and order of `Matrix3x3::m`.
        std::memcpy(matrix.m, block->m, sizeof matrix.m);
    }
    return matrix;
}

int operationViewNo(const op_plane& block) {
    return Cnc::Globals::Planes::GetPlanes().GetOperationViewNo(block);
}

// Number, origin and matrix are copied into the block, so it holds the plane as it was at this
// call.
void setByNumber(op_plane* block, int32_t planeNumber) {
    if (block == nullptr) {
        return;
    }
    view_ent plane;
    if (MasterCam::findViewInGroup(planeNumber, plane)) {
        block->set = 1;
        block->plane_number = plane.plane_number;
        std::memcpy(block->origin, plane.origin, sizeof block->origin);
        std::memcpy(block->m, plane.m, sizeof block->m);
    } else {
        // An unknown number leaves the block unset with number and origin zeroed. The matrix keeps
        // its old values, which `matrixOf` ignores as long as the flag is 0.
        block->set = 0;
        block->plane_number = 0;
        std::memset(block->origin, 0, sizeof block->origin);
    }
}

// The origin is not touched: a block that moves from a named plane to a system view keeps that
// plane's origin until `setOrigin` replaces it.
void setBySystemView(op_plane* block, int32_t view) {
    if (block != nullptr) {
        block->plane_number = 0;
        // View 0 switches the block off, though its matrix is still requested; view 3 gives flag
        // 1, plane number 0 and the matrix of view 3.
        block->set = view != 0 ? 1 : 0;
        get_view_matrix(view, block->m);
    }
}

void setOrigin(op_plane* block, const Vector3D& origin) {
    if (block != nullptr) {
        block->origin[0] = origin.x;
        block->origin[1] = origin.y;
        block->origin[2] = origin.z;
    }
}

// Changes the flag alone, so switching it on exposes whatever number, origin and matrix the block
// last held.
void setFlag(op_plane* block, bool set) {
    if (block != nullptr) {
        block->set = set ? 1 : 0;
    }
}

// The member pointer lets one set of helpers serve all three blocks. An empty handle yields null,
// which the setters ignore and the readers turn into defaults.
op_plane* blockOf(operation* record, op_plane operation::*field) {
    return record != nullptr ? &(record->*field) : nullptr;
}

}  // namespace

bool Operation::isToolPlaneSet() const { return record_ && isSet(record_->tool_plane); }
// An empty handle answers 1, an unset block 0, and a set block its stored number, which is 0 after
// a choice by system view.
int32_t Operation::getToolPlaneNumber() const {
    return !record_ ? 1 : isSet(record_->tool_plane) ? record_->tool_plane.plane_number : 0;
}
int32_t Operation::getToolPlaneViewNumber() const {
    return isToolPlaneSet() ? operationViewNo(record_->tool_plane) : 1;
}
Vector3D Operation::getToolPlaneOrigin() const { return originOf(blockOf(record_, &operation::tool_plane)); }
Matrix3x3 Operation::getToolPlaneMatrix() const { return matrixOf(blockOf(record_, &operation::tool_plane)); }

bool Operation::isConstructionPlaneSet() const { return record_ && isSet(record_->construction_plane); }
int32_t Operation::getConstructionPlaneNumber() const {
    return isConstructionPlaneSet() ? record_->construction_plane.plane_number : 0;
}
// An empty handle gives 0; with a record the answer is at least 1, since an unset block or a host
// answer of 0 or less becomes 1.
int32_t Operation::getConstructionPlaneViewNumber() const {
    if (!record_) {
        return 0;
    }
    int view = isConstructionPlaneSet() ? operationViewNo(record_->construction_plane) : 0;
    return view > 0 ? view : 1;
}
Vector3D Operation::getConstructionPlaneOrigin() const {
    return originOf(blockOf(record_, &operation::construction_plane));
}
Matrix3x3 Operation::getConstructionPlaneMatrix() const {
    return matrixOf(blockOf(record_, &operation::construction_plane));
}

bool Operation::isWcsSet() const { return record_ && isSet(record_->wcs); }
int32_t Operation::getWcsNumber() const {
    return !record_ ? 1 : isSet(record_->wcs) ? record_->wcs.plane_number : 0;
}
// Unlike the construction plane's getter, this one answers 1 for an empty handle too.
int32_t Operation::getWcsViewNumber() const {
    int view = isWcsSet() ? operationViewNo(record_->wcs) : 0;
    return view > 0 ? view : 1;
}
Vector3D Operation::getWcsOrigin() const { return originOf(blockOf(record_, &operation::wcs)); }

// The offset lives in the tool plane block and counts only while that block is set; otherwise the
// answer is -1.
int32_t Operation::getWorkOffset() const { return isToolPlaneSet() ? record_->tool_plane.work_offset : -1; }
void Operation::setWorkOffset(int32_t offset) {
    // The field is 16 bits wide: 40000 would wrap to -25536, so values outside -1 to 32767 are
    // dropped without notice. The block's flag is not checked or raised here.
    if (record_ && offset >= -1 && offset <= INT16_MAX) {
        record_->tool_plane.work_offset = static_cast<int16_t>(offset);
    }
}

// An unset tool plane counts as top, as does one the host resolves to view 1; an empty handle does
// not.
bool Operation::isToolPlaneTop() const {
    return record_ && (!isSet(record_->tool_plane) || operationViewNo(record_->tool_plane) == 1);
}

void Operation::setToolPlaneByNumber(int32_t planeNumber) {
    setByNumber(blockOf(record_, &operation::tool_plane), planeNumber);
}
void Operation::setToolPlaneBySystemView(int32_t view) {
    setBySystemView(blockOf(record_, &operation::tool_plane), view);
}
void Operation::setToolPlaneOrigin(const Vector3D& origin) {
    setOrigin(blockOf(record_, &operation::tool_plane), origin);
}
void Operation::setToolPlaneSet(bool set) { setFlag(blockOf(record_, &operation::tool_plane), set); }
void Operation::setConstructionPlaneByNumber(int32_t planeNumber) {
    setByNumber(blockOf(record_, &operation::construction_plane), planeNumber);
}
void Operation::setConstructionPlaneBySystemView(int32_t view) {
    setBySystemView(blockOf(record_, &operation::construction_plane), view);
}
void Operation::setConstructionPlaneOrigin(const Vector3D& origin) {
    setOrigin(blockOf(record_, &operation::construction_plane), origin);
}
void Operation::setConstructionPlaneSet(bool set) {
    setFlag(blockOf(record_, &operation::construction_plane), set);
}
void Operation::setWcsByNumber(int32_t planeNumber) {
    setByNumber(blockOf(record_, &operation::wcs), planeNumber);
}
void Operation::setWcsBySystemView(int32_t view) { setBySystemView(blockOf(record_, &operation::wcs), view); }
// Storing an origin does not raise the flag: on an unset block `getWcsOrigin` still answers zero
// until `setWcsSet(true)` or a nonzero system view switches it on.
void Operation::setWcsOrigin(const Vector3D& origin) { setOrigin(blockOf(record_, &operation::wcs), origin); }
void Operation::setWcsSet(bool set) { setFlag(blockOf(record_, &operation::wcs), set); }

}  // namespace mastercam
