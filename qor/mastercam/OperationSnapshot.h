#pragma once
// The host attributes of one operation copied at one moment on the host's
// thread. Whatever runs later, possibly on a worker thread, takes the
// operation's identity and geometry context from the snapshot instead of the
// record, which may have changed or gone by then. A plain value: it holds no
// handle on the record and copies member by member.

#include <cstdint>
#include <string>

#include "base/DateTime.h"
#include "geometry/Matrix3x3.h"
#include "geometry/Vector3D.h"

namespace mastercam {
class Operation;
}

class OperationSnapshot {
public:
    // Reads every field from the handle, on the host's thread. An empty handle
    // (an identifier the table lacks) gives the defaults below with `valid` false.
    explicit OperationSnapshot(mastercam::Operation operation);

    bool valid = false;
    bool dirty = false;
    bool stockModel = false;  // host operation type 139
    uint32_t id = 0;
    uint32_t index = 0;        // 1-based position in the host's list
    int32_t toolUnit = 0;      // 0 inches, 1 millimetres
    Vector3D toolPlaneOrigin;  // zero when the record carries no tool plane
    int32_t toolPlaneViewNumber = 1;
    int32_t toolPlaneNumber = 1;  // 0 when the record carries no tool plane
    Matrix3x3 toolPlaneMatrix;    // the identity when the record carries no tool plane
    std::string nciFileName;
    int32_t toolSlot = 0;  // 0 none
    int32_t toolType = 0;
    int32_t groupId = 0;
    DateTime modificationTime;  // 0 when the host entity cannot be read
    double maximumStock = 0;
};
