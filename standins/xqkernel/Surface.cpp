#include "standins/xqkernel/Surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace xqk {

Surface::Surface(Mesh corners) : inFloats_(false), mesh_(std::move(corners)) {}

Surface::Surface(std::shared_ptr<const std::vector<Vector3F>> corners)
    : inFloats_(true),
      kept_(std::move(corners)),
      floats_(kept_ ? std::span<const Vector3F>(*kept_) : std::span<const Vector3F>()) {}

Surface::Surface(std::shared_ptr<const std::vector<Vector3F>> corners, const Vector3F& minimum,
                 const Vector3F& maximum)
    : Surface(std::move(corners)) {
    boxGiven_ = true;
    hasBox_ = !floats_.empty();
    if (hasBox_) {
        minimum_ = minimum.toVector3D();
        maximum_ = maximum.toVector3D();
    }
}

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
// measured without converting millions of corners. Starting from the
// infinities, the first finite corner sets each bound and of equal values
// (0 and -0) the first stays; six independent minima and maxima keep the
// loop short.
template <class V, class T>
bool finiteBox(std::span<const V> corners, T low[3], T high[3]) {
    constexpr T kInfinity = std::numeric_limits<T>::infinity();
    T lx = kInfinity, ly = kInfinity, lz = kInfinity, hx = -kInfinity, hy = -kInfinity, hz = -kInfinity;
    for (const V& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            continue;
        }
        lx = std::min(lx, static_cast<T>(p.x));
        ly = std::min(ly, static_cast<T>(p.y));
        lz = std::min(lz, static_cast<T>(p.z));
        hx = std::max(hx, static_cast<T>(p.x));
        hy = std::max(hy, static_cast<T>(p.y));
        hz = std::max(hz, static_cast<T>(p.z));
    }
    low[0] = lx, low[1] = ly, low[2] = lz;
    high[0] = hx, high[1] = hy, high[2] = hz;
    return lx <= hx;
}

}  // namespace

bool Surface::getFiniteBox(Vector3D& minimum, Vector3D& maximum) const {
    if (boxGiven_) {
        minimum = minimum_;
        maximum = maximum_;
        return hasBox_;
    }
    std::call_once(measured_, [this] {
        // Doubles hold every float: one pair of bounds serves both.
        double low[3], high[3];
        if (inFloats_) {
            float lowF[3], highF[3];
            hasBox_ = finiteBox<Vector3F, float>(floats_, lowF, highF);
            std::copy_n(lowF, 3, low);
            std::copy_n(highF, 3, high);
        } else {
            hasBox_ = finiteBox<Vector3D, double>(std::span<const Vector3D>(mesh_), low, high);
        }
        if (hasBox_) {
            minimum_ = Vector3D(low[0], low[1], low[2]);
            maximum_ = Vector3D(high[0], high[1], high[2]);
        }
    });
    minimum = minimum_;
    maximum = maximum_;
    return hasBox_;
}

}  // namespace xqk
