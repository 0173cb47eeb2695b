#include "standins/xqkernel/Surface.h"

#include <algorithm>
#include <cmath>

namespace xqk {

Surface::Surface(Mesh corners) : inFloats_(false), mesh_(std::move(corners)) {}

Surface::Surface(std::shared_ptr<const std::vector<Vector3F>> corners)
    : inFloats_(true),
      kept_(std::move(corners)),
      floats_(kept_ ? std::span<const Vector3F>(*kept_) : std::span<const Vector3F>()) {}

const Mesh& Surface::mesh() const {
    if (inFloats_) {
        std::call_once(made_, [this] {
            mesh_.reserve(floats_.size());
            for (const Vector3F& c : floats_) {
                mesh_.push_back(c.toVector3D());
            }
        });
    }
    return mesh_;
}

namespace {

// The box of the finite points in `corners`, in their own precision: a float
// compares as the double it converts to, so the box is the same either way,
// measured without converting millions of corners.
template <class V, class T>
bool finiteBox(std::span<const V> corners, T low[3], T high[3]) {
    bool any = false;
    for (const V& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            continue;
        }
        const T c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            low[k] = any ? std::min(low[k], c[k]) : c[k];
            high[k] = any ? std::max(high[k], c[k]) : c[k];
        }
        any = true;
    }
    return any;
}

}  // namespace

bool Surface::getFiniteBox(Vector3D& minimum, Vector3D& maximum) const {
    std::call_once(measured_, [this] {
        if (inFloats_) {
            float low[3] = {}, high[3] = {};
            hasBox_ = finiteBox<Vector3F, float>(floats_, low, high);
            minimum_ = Vector3D(low[0], low[1], low[2]);
            maximum_ = Vector3D(high[0], high[1], high[2]);
        } else {
            double low[3] = {}, high[3] = {};
            hasBox_ = finiteBox<Vector3D, double>(std::span<const Vector3D>(mesh_), low, high);
            minimum_ = Vector3D(low[0], low[1], low[2]);
            maximum_ = Vector3D(high[0], high[1], high[2]);
        }
    });
    minimum = minimum_;
    maximum = maximum_;
    return hasBox_;
}

}  // namespace xqk
