#pragma once
// The numbered parameters of one kernel operation, kept as they were written:
// integers, reals and points by number, the points written to the position
// numbers in the order given, and the fixed Z levels.

#include <map>
#include <optional>
#include <vector>

#include "geometry/Vector3D.h"
#include "standins/xqkernel/XQKernelParameters.h"

namespace xqk {

enum class ParameterKind { kInt, kDouble, kPoint };

struct ParameterValue {
    ParameterKind kind = ParameterKind::kInt;
    int integer = 0;
    double real = 0;
    Vector3D point;
};

class ParameterStore {
public:
    static bool accumulates(int number) {
        return number == param::kEntryPoints || number == param::kPredrillPoints ||
               number == param::kCentrePoints;
    }

    void setInt(int number, int value);
    void setDouble(int number, double value);
    // Appends for the accumulating numbers, else replaces.
    void setPoint(int number, const Vector3D& point);
    void setZLevels(std::vector<double> levels) { zLevels_ = std::move(levels); }

    bool has(int number) const { return values_.count(number) != 0; }
    // A number written as an integer or a real, read as the other kind where asked.
    std::optional<double> real(int number) const;
    std::optional<int> integer(int number) const;
    double real(int number, double fallback) const { return real(number).value_or(fallback); }
    int integer(int number, int fallback) const { return integer(number).value_or(fallback); }
    bool flag(int number) const { return integer(number, 0) != 0; }
    std::optional<Vector3D> point(int number) const;
    // Every point written to an accumulating number, in order.
    const std::vector<Vector3D>& points(int number) const;

    const std::map<int, ParameterValue>& values() const { return values_; }
    const std::map<int, std::vector<Vector3D>>& pointLists() const { return pointLists_; }
    const std::vector<double>& zLevels() const { return zLevels_; }

private:
    std::map<int, ParameterValue> values_;
    std::map<int, std::vector<Vector3D>> pointLists_;
    std::vector<double> zLevels_;
};

}  // namespace xqk
