/*
 * Defines the gl functions that drawing code calls, so that linking it in place of an OpenGL
 * library turns drawing into data. Colour, normal and translation calls update file-wide state;
 * glBegin copies colour and translation into a new primitive, and each vertex takes the normal
 * current at that moment.
 */
#include "GLRecorder.h"

#include <GL/gl.h>

#include <algorithm>

namespace glrecorder {
namespace {

std::vector<RecordedPrimitive> recorded;
Vector3D currentNormal(0, 0, 1);
float currentColour[4] = {1, 1, 1, 1};
Vector3D currentTranslation;

}  // namespace

// The reference is to the live list: a later glBegin or clear invalidates references to its
// elements.
const std::vector<RecordedPrimitive>& primitives() { return recorded; }

// Restores the drawing state too, so a colour or translation cannot leak into the next test.
void clear() {
    recorded.clear();
    currentNormal = Vector3D(0, 0, 1);
    currentTranslation = Vector3D();
    for (float& c : currentColour)
        c = 1;
}

double RecordedPrimitive::bottom() const {
    // Without vertices the result is the translation's z alone.
    double z = vertices.empty() ? 0 : vertices[0].position.z;
    for (const auto& v : vertices)
        z = std::min(z, v.position.z);
    return z + translation.z;
}

double RecordedPrimitive::top() const {
    double z = vertices.empty() ? 0 : vertices[0].position.z;
    for (const auto& v : vertices)
        z = std::max(z, v.position.z);
    return z + translation.z;
}

}  // namespace glrecorder

using glrecorder::recorded;

extern "C" {

void glBegin(GLenum mode) {
    glrecorder::RecordedPrimitive p;
    p.mode = mode;
    std::copy(glrecorder::currentColour, glrecorder::currentColour + 4, p.colour);
    p.translation = glrecorder::currentTranslation;
    recorded.push_back(p);
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    glrecorder::currentColour[0] = r;
    glrecorder::currentColour[1] = g;
    glrecorder::currentColour[2] = b;
    glrecorder::currentColour[3] = a;
}

// Translations add up until clear.
void glTranslated(GLdouble x, GLdouble y, GLdouble z) { glrecorder::currentTranslation += Vector3D(x, y, z); }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { glVertex3d(x, y, z); }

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
