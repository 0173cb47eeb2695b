#include "standins/xqkernel/Surface.h"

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

bool Surface::getFiniteBox(Vector3D& minimum, Vector3D& maximum) const {
    std::call_once(measured_, [this] {
        for (size_t i = 0; i < size(); ++i) {
            const Vector3D p = corner(i);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                continue;
            }
            minimum_ = hasBox_ ? Vector3D::minimum(minimum_, p) : p;
            maximum_ = hasBox_ ? Vector3D::maximum(maximum_, p) : p;
            hasBox_ = true;
        }
    });
    minimum = minimum_;
    maximum = maximum_;
    return hasBox_;
}

}  // namespace xqk
