#include "qor/tests/KernelTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "geometry/Vector3D.h"
#include "qor/KernelUtility.h"

namespace qortest {

void writeHemisphere(const std::filesystem::path& path, double radius) {
    std::ofstream out(path);
    out.precision(17);
    out << "solid hemisphere\n";
    auto facet = [&out](const Vector3D& a, const Vector3D& b, const Vector3D& c) {
        out << " facet normal 0 0 1\n  outer loop\n";
        for (const Vector3D* v : {&a, &b, &c}) {
            out << "   vertex " << v->x << ' ' << v->y << ' ' << v->z << '\n';
        }
        out << "  endloop\n endfacet\n";
    };
    const int around = 96;
    const int up = 48;
    auto sphere = [radius](int ring, int step) {
        double polar = std::numbers::pi / 2 * ring / up;
        double azimuth = 2 * std::numbers::pi * step / around;
        return Vector3D(radius * std::sin(polar) * std::cos(azimuth),
                        radius * std::sin(polar) * std::sin(azimuth), radius * std::cos(polar));
    };
    auto plate = [radius](int step) {
        double azimuth = 2 * std::numbers::pi * step / around;
        double c = std::cos(azimuth);
        double s = std::sin(azimuth);
        double scale = 1.5 * radius / std::max(std::fabs(c), std::fabs(s));
        return Vector3D(c * scale, s * scale, 0);
    };
    for (int step = 0; step < around; ++step) {
        for (int ring = 0; ring < up; ++ring) {
            facet(sphere(ring, step), sphere(ring + 1, step), sphere(ring + 1, step + 1));
            facet(sphere(ring, step), sphere(ring + 1, step + 1), sphere(ring, step + 1));
        }
        facet(sphere(up, step), plate(step), plate(step + 1));
        facet(sphere(up, step), plate(step + 1), sphere(up, step + 1));
    }
    out << "endsolid hemisphere\n";
}

int32_t waitWhileComputing(KernelUtility::Kernel& kernel) {
    int32_t state = KernelUtility::KernelGeneratingToolpath;
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        KernelUtility::getState(kernel, state);
        if (state < KernelUtility::KernelGeneratingToolpath) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state;
}

}  // namespace qortest
