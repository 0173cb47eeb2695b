#include "GLRecorder.h"

#include <GL/gl.h>

namespace glrecorder {
namespace {

std::vector<RecordedPrimitive> recorded;
Vector3D currentNormal(0, 0, 1);

}  // namespace

const std::vector<RecordedPrimitive>& primitives() { return recorded; }

void clear() {
    recorded.clear();
    currentNormal = Vector3D(0, 0, 1);
}

}  // namespace glrecorder

using glrecorder::recorded;

extern "C" {

void glBegin(GLenum mode) { recorded.push_back({mode, {}, false}); }

void glEnd() {
    if (!recorded.empty())
        recorded.back().ended = true;
}

void glNormal3d(GLdouble x, GLdouble y, GLdouble z) { glrecorder::currentNormal = Vector3D(x, y, z); }

void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    if (!recorded.empty())
        recorded.back().vertices.push_back({Vector3D(x, y, z), glrecorder::currentNormal});
}

}  // extern "C"
