#pragma once
// The misc values of an operation: ten integers and ten reals that the post
// processor reads. A zeroed record (flag false) stands for no values.

#include <array>
#include <cstdint>

struct MiscValues {
    bool flag = false;
    std::array<int32_t, 10> integers{};
    std::array<double, 10> reals{};

    bool operator==(const MiscValues&) const = default;
};
