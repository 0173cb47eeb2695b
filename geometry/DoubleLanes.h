#pragma once
// Two doubles side by side, one value in each lane: GCC and Clang turn their
// arithmetic into single SSE2 instructions, each lane computing exactly what
// a double alone would, so that two triangles, cells or records are worked
// out at once with the bits of one at a time.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using DoubleLanes = double __attribute__((vector_size(16)));
// What comparing two lanes gives: all ones in each lane where it holds.
using LaneMask = int64_t __attribute__((vector_size(16)));

inline DoubleLanes laneSquareRoot(DoubleLanes x) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(x);
#else
    return DoubleLanes{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}
