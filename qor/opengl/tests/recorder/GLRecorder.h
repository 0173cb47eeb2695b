#pragma once
// Records the OpenGL calls of the code under test in place of a renderer: each
// glBegin ... glEnd as one primitive with its vertices and their normals.

#include <cstdint>
#include <vector>

#include "geometry/Vector3D.h"

namespace glrecorder {

struct RecordedVertex {
    Vector3D position;
    Vector3D normal;
};

struct RecordedPrimitive {
    uint32_t mode = 0;
    std::vector<RecordedVertex> vertices;
    bool ended = false;
    // The colour and the model-view translation when the primitive began.
    float colour[4] = {1, 1, 1, 1};
    Vector3D translation;

    // The lowest and highest z of its vertices, translation included.
    double bottom() const;
    double top() const;
};

// What was drawn since the last clear.
const std::vector<RecordedPrimitive>& primitives();
void clear();

}  // namespace glrecorder
