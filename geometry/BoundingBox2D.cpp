/*
 * Maps points between a rectangle and the square [-1, 1] x [-1, 1], names its corners, grows it
 * and prints it. The two mappings undo each other: in a box from x = 10 to 20, x = 15 maps to 0
 * and 0 maps back to 15.
 */
#include "geometry/BoundingBox2D.h"

#include <algorithm>

Vector2D BoundingBox2D::toUnitSquare(const Vector2D& p) const {
    return Vector2D(2 * (p.x - minimum.x) / (maximum.x - minimum.x) - 1,
                    2 * (p.y - minimum.y) / (maximum.y - minimum.y) - 1);
}

Vector2D BoundingBox2D::fromUnitSquare(const Vector2D& q) const {
    return Vector2D((maximum.x - minimum.x) * (q.x + 1) * 0.5 + minimum.x,
                    (maximum.y - minimum.y) * (q.y + 1) * 0.5 + minimum.y);
}

// The indices run counter-clockwise from the minimum corner when the box is ordered.
Vector2D BoundingBox2D::getCorner(int index) const {
    switch (index) {
        case 1:
            return Vector2D(maximum.x, minimum.y);
        case 2:
            return maximum;
        case 3:
            return Vector2D(minimum.x, maximum.y);
        default:
            return minimum;
    }
}

void BoundingBox2D::include(const Vector2D& p) {
    // One branch per axis is enough while minimum <= maximum, as no coordinate can then lie beyond
    // both sides. An inverted box would have just one side moved by its first point.
    if (p.x < minimum.x) {
        minimum.x = p.x;
    } else if (p.x > maximum.x) {
        maximum.x = p.x;
    }
    if (p.y < minimum.y) {
        minimum.y = p.y;
    } else if (p.y > maximum.y) {
        maximum.y = p.y;
    }
}

void BoundingBox2D::include(const BoundingBox2D& box) {
    minimum.x = std::min(minimum.x, box.minimum.x);
    minimum.y = std::min(minimum.y, box.minimum.y);
    maximum.x = std::max(maximum.x, box.maximum.x);
    maximum.y = std::max(maximum.y, box.maximum.y);
}

std::u16string BoundingBox2D::toString() const {
    return u"(" + minimum.toString() + u"->" + maximum.toString() + u")";
}
