#pragma once
// The transform from world coordinates into an operation's tool plane.

class Matrix4x4;
class Parameters;

// The translation by the negated plane origin, then the plane's rotation
// (rows as stored). The plane is the host view the set names, else the one
// stored in the set; a matrix of a standard view (1 to 8) is replaced by that
// view's exact matrix. For the top view only the translation is applied, and
// an origin within 1e-9 of the world origin gives the identity.
Matrix4x4 getToolPlaneTransform(const Parameters& parameters);
