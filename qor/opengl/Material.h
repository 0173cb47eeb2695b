#pragma once
// The surface colours OpenGL lights a solid with.

struct Material {
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    // 0..1; OpenGL gets 128 times it.
    double shininess = 0;

    // Sets the material of both faces on the current context.
    void apply() const;
};
