/*
 * Loads a surface's four colours and scaled shininess into OpenGL's lighting state, where they
 * stay for later drawing until replaced.
 */
#include "qor/opengl/Material.h"

#include <GL/gl.h>

void Material::apply() const {
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, static_cast<GLfloat>(shininess * 128));
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}
