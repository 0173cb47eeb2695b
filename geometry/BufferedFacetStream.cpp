/*
 * Gathers facets in a block of fixed capacity and hands them to the target stream in batches, in
 * the order they arrived. addBox feeds addTriangle, which fills the block, while addFacets copies
 * small runs into it and passes larger ones straight on. fill_ marks the next free slot and limit_
 * the end of the block. Call end or flush after the last facet, since a partly filled block
 * otherwise stays here.
 */
#include "geometry/BufferedFacetStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/TriangleNormal.h"

Vector3D triangleNormal(const Vector3D& a, const Vector3D& b, const Vector3D& c) {
    const double p[3][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
    double n[3];
    triangleCross(p[0], p[1], p[2], n);
    toUnitNormal(n);
    return Vector3D(n[0], n[1], n[2]);
}

BufferedFacetStream::BufferedFacetStream(FacetStream* target, size_t capacity)
    : FacetStreamFilter(target), capacity_(std::max<size_t>(capacity, 1)) {
    // fill_ and limit_ point into this storage, so it must not be resized afterwards. A capacity
    // of at least 1 guarantees addTriangle a free slot after a flush.
    buffer_.resize(capacity_ * sizeof(Facet));
    fill_ = block();
    limit_ = block() + capacity_;
}

bool BufferedFacetStream::flush() {
    size_t count = getBufferedCount();
    if (count == 0) {
        target();  // an empty target still throws
        return true;
    }
    // The block is marked empty before the target is called, so a batch the target refuses is
    // dropped and not sent again.
    fill_ = block();
    return target().addFacets(block(), count);
}

bool BufferedFacetStream::addFacets(const Facet* facets, size_t count) {
    // A run that would fill the block exactly is not copied. With capacity 100 and 90 held, 9
    // facets are stored, but 10 cause the 90 to be sent first, to keep the order, and then the 10
    // directly.
    if (count < size_t(limit_ - fill_)) {
        std::memcpy(fill_, facets, count * sizeof(Facet));
        fill_ += count;
        return true;
    }
    if (fill_ != block() && !flush()) {
        return false;
    }
    return target().addFacets(facets, count);
}

bool BufferedFacetStream::end() {
    // When the remaining facets are refused, the target's end is not called.
    if (fill_ != block() && !flush()) {
        return false;
    }
    return target().end();
}

bool BufferedFacetStream::addTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c) {
    // A full block is sent only when the next triangle arrives, not when its last slot is filled.
    if (fill_ == limit_ && !flush()) {
        return false;
    }
    // The normal is computed from the double coordinates, before they are rounded to float.
    Vector3D n = triangleNormal(a, b, c);
    float normal[3] = {float(n.x), float(n.y), float(n.z)};
    float p0[3] = {float(a.x), float(a.y), float(a.z)};
    float p1[3] = {float(b.x), float(b.y), float(b.z)};
    float p2[3] = {float(c.x), float(c.y), float(c.z)};
    (fill_++)->set(normal, p0, p1, p2);
    return true;
}

bool BufferedFacetStream::addBox(const BoundingBox3D& box) {
    double x0 = box.minimum.x, y0 = box.minimum.y, z0 = box.minimum.z;
    double x1 = box.maximum.x, y1 = box.maximum.y, z1 = box.maximum.z;
    // Corners run counter-clockwise seen from outside, provided minimum <= maximum on each axis.
    const Vector3D triangles[12][3] = {
        // top
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}},
        {{x0, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        // front
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}},
        {{x0, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        // right
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}},
        {{x1, y0, z0}, {x1, y1, z1}, {x1, y0, z1}},
        // back
        {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}},
        {{x1, y1, z0}, {x0, y1, z1}, {x1, y1, z1}},
        // left
        {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}},
        {{x0, y1, z0}, {x0, y0, z1}, {x0, y1, z1}},
        // bottom
        {{x0, y0, z0}, {x1, y1, z0}, {x1, y0, z0}},
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},
    };
    // A box may straddle two batches, and a failure leaves its earlier triangles already stored or
    // sent.
    for (const auto& t : triangles) {
        if (!addTriangle(t[0], t[1], t[2])) {
            return false;
        }
    }
    return true;
}
