/*
 * Each write lands in one of two containers: a tagged slot per number for integers, reals and
 * single points, or a growing list for the accumulating point numbers. The reads look the number
 * up, go by the kind found there and convert it or answer nullopt. No range is checked on writing.
 */
#include "standins/xqkernel/ParameterStore.h"

#include <cmath>
#include <limits>

namespace xqk {

void ParameterStore::setInt(int number, int value) {
    ParameterValue& v = values_[number];
    // Resetting the whole slot first clears what a write of another kind left, so an integer 3
    // written over a real 2.5 leaves real at 0.
    v = ParameterValue{};
    v.kind = ParameterKind::kInt;
    v.integer = value;
}

void ParameterStore::setDouble(int number, double value) {
    ParameterValue& v = values_[number];
    v = ParameterValue{};
    v.kind = ParameterKind::kDouble;
    v.real = value;
}

void ParameterStore::setPoint(int number, const Vector3D& point) {
    if (accumulates(number)) {
        pointLists_[number].push_back(point);
        return;
    }
    ParameterValue& v = values_[number];
    v = ParameterValue{};
    v.kind = ParameterKind::kPoint;
    v.point = point;
}

std::optional<double> ParameterStore::real(int number) const {
    auto it = values_.find(number);
    if (it == values_.end())
        return std::nullopt;
    switch (it->second.kind) {
        case ParameterKind::kInt:
            return it->second.integer;
        case ParameterKind::kDouble:
            return it->second.real;
        case ParameterKind::kPoint:
            break;
    }
    return std::nullopt;
}

std::optional<int> ParameterStore::integer(int number) const {
    auto it = values_.find(number);
    if (it == values_.end())
        return std::nullopt;
    switch (it->second.kind) {
        case ParameterKind::kInt:
            return it->second.integer;
        case ParameterKind::kDouble: {
            // A real read as an integer truncates; one outside the range is not an integer.
            double r = it->second.real;
            // NaN compares false with both limits, so isfinite has to catch it before the cast,
            // which is undefined for values int cannot hold. 3.9 gives 3, -3.9 gives -3, 3e9 gives
            // nullopt.
            if (!std::isfinite(r) || r < std::numeric_limits<int>::min() ||
                r > std::numeric_limits<int>::max())
                return std::nullopt;
            return static_cast<int>(r);
        }
        case ParameterKind::kPoint:
            break;
    }
    return std::nullopt;
}

std::optional<Vector3D> ParameterStore::point(int number) const {
    if (accumulates(number)) {
        const auto& list = points(number);
        if (list.empty())
            return std::nullopt;
        return list.back();
    }
    auto it = values_.find(number);
    if (it == values_.end() || it->second.kind != ParameterKind::kPoint)
        return std::nullopt;
    return it->second.point;
}

// Numbers without a list share one static empty vector; a reference taken before the first point
// is written therefore stays empty afterwards.
const std::vector<Vector3D>& ParameterStore::points(int number) const {
    static const std::vector<Vector3D> kNone;
    auto it = pointLists_.find(number);
    return it == pointLists_.end() ? kNone : it->second;
}

}  // namespace xqk
