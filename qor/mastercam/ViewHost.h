#pragma once
// The host's planes and views as the add-in sees them: the origin and matrix of
// a named plane, and the view number of a matrix. The host binding installs
// its implementation; with none installed the answers are those for a number
// the host does not know.

#include <cstdint>

class Matrix3x3;
class Vector3D;

class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The origin of the named plane; zero when the host does not know the number.
    virtual Vector3D getViewOrigin(uint32_t planeNumber) const = 0;
    // The matrix of the named plane; the identity when the host does not know the number.
    virtual Matrix3x3 getViewMatrix(uint32_t planeNumber) const = 0;
    // The standard or host view (1 top upwards) whose matrix is nearest to the
    // given one when it is near enough; otherwise, when create is true, the view
    // the host finds or creates for it; otherwise 0.
    virtual uint32_t findViewNumber(const Matrix3x3& matrix, bool create) = 0;
};

// The views as the host's own planes and view table answer them.
ViewHost& getHostViewHost();
