#include "standins/xqkernel/Surface.h"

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

}  // namespace xqk
