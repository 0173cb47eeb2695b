#pragma once
// Douglas-Peucker thinning of a sampled polyline: the ends stay, and so does
// every point that lies farther than the tolerance from the chord between the
// points kept on either side of it.

#include <cstddef>
#include <utility>
#include <vector>

namespace xqk::cam {

// `deviation(a, b, p)` answers the distance of p from the chord a-b.
template <class Point, class Deviation>
std::vector<Point> thinPolyline(const std::vector<Point>& in, double tolerance, Deviation deviation) {
    if (in.size() <= 2) {
        return in;
    }
    std::vector<char> keep(in.size(), 0);
    keep.front() = keep.back() = 1;
    std::vector<std::pair<size_t, size_t>> stack{{0, in.size() - 1}};
    while (!stack.empty()) {
        auto [i, j] = stack.back();
        stack.pop_back();
        size_t worst = 0;
        double worstDeviation = tolerance;
        for (size_t k = i + 1; k < j; ++k) {
            double d = deviation(in[i], in[j], in[k]);
            if (d > worstDeviation) {
                worstDeviation = d;
                worst = k;
            }
        }
        if (worst) {
            keep[worst] = 1;
            stack.push_back({i, worst});
            stack.push_back({worst, j});
        }
    }
    std::vector<Point> out;
    for (size_t k = 0; k < in.size(); ++k) {
        if (keep[k]) {
            out.push_back(in[k]);
        }
    }
    return out;
}

}  // namespace xqk::cam
