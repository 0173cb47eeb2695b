/*
 * Builds kernel operations for tests, feeds them geometry and copies their results into standard
 * containers, all through the kernel's C functions. An operation is passed around as the plain int
 * from createOperation, and the helpers keep no state of their own between calls. A test makes an
 * operation, gives it an STL file or contours, and after the computation polls the state and reads
 * passes and messages. The two STL writers produce the part files such a test can load.
 */
#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <locale>
#include <thread>

#include "testsupport/WideText.h"

namespace xqk::test {

std::vector<PassCopy> readPasses(int operation) {
    std::vector<PassCopy> passes;
    unsigned n = getNumberOfOutputPasses(operation);
    for (unsigned i = 0; i < n; ++i) {
        XQPass pass{};
        // A pass that can't be fetched is skipped, so the result may hold fewer entries than n and
        // its indices need not match the kernel's.
        if (getOutputPass(operation, i, &pass) != XQ_KERNEL_STATUS_OK)
            continue;
        passes.push_back({pass.kind, std::vector<XQSegment>(pass.segments, pass.segments + pass.count)});
    }
    return passes;
}

std::vector<std::string> readMessages(int operation, bool errors) {
    std::vector<std::string> texts;
    char buffer[1024];
    // The first status other than OK ends the loop, so this relies on each successful call moving
    // on to the next message.
    while ((errors ? getError : getWarning)(operation, buffer, sizeof buffer) == XQ_KERNEL_STATUS_OK)
        texts.emplace_back(buffer);
    return texts;
}

std::vector<double> zValues(const std::vector<PassCopy>& passes) {
    std::vector<double> z;
    for (const PassCopy& p : passes)
        for (const XQSegment& s : p.segments)
            z.push_back(s.z);
    return z;
}

// The path's UTF-8 decoded: a byte of its own per letter would make
// "\xc3\xa9" two other letters.
std::u16string widen(const std::filesystem::path& path) { return qortest::wide(path); }

void writeTriangleSTL(const std::filesystem::path& path) {
    std::ofstream out(path);
    out << "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 10 0 0\n   vertex 0 10 0\n"
           "  endloop\n endfacet\nendsolid t\n";
}

int makeDrilling(int count) {
    int op = createOperation(35, "TEST", 4, 0, 0);
    setParameterInt(op, 0, 4);
    setParameterDouble(op, 1, 3.0);
    setParameterDouble(op, 5, 0.01);
    setParameterDouble(op, 62, 10.0);
    setParameterDouble(op, 63, 50.0);
    setParameterDouble(op, 203, -5.0);
    for (int i = 0; i < count; ++i)
        setParameterPoint3D(op, 1, 10.0 * i, 0, 0);
    return op;
}

// Reads the state at least once, even with ms at 0. After a timeout the returned status is the
// last one read and can still be a computing one, so callers must check it.
int waitWhileComputing(int operation, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    XQState state{};
    do {
        getOperationState(operation, &state);
        if (state.status < XQ_PROCESSING_STATUS_GENERATING)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (std::chrono::steady_clock::now() < end);
    return state.status;
}

void writeDome(const std::filesystem::path& path) {
    std::ofstream out(path);
    out.imbue(std::locale::classic());  // STL numbers have a "." whatever the locale
    out << "solid dome\n";
    auto facet = [&](double a[3], double b[3], double c[3]) {
        out << " facet normal 0 0 1\n  outer loop\n";
        for (double* v : {a, b, c}) {
            out << "   vertex " << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
        }
        out << "  endloop\n endfacet\n";
    };
    const int segments = 96, rings = 24;
    out.precision(17);
    auto dome = [&](int ring, int segment, double* v) {
        // Multiplying from the left keeps this in floating point; ring / rings alone would be an
        // integer division. Ring 0 is the top at Z 10, ring 24 the rim at radius 10.
        double polar = M_PI / 2 * ring / rings, azimuth = 2 * M_PI * segment / segments;
        v[0] = 10 * std::sin(polar) * std::cos(azimuth);
        v[1] = 10 * std::sin(polar) * std::sin(azimuth);
        v[2] = 10 * std::cos(polar);
    };
    auto plate = [&](int segment, double* v) {
        double a = 2 * M_PI * segment / segments, c = std::cos(a), s = std::sin(a);
        // Stretches the unit direction until its larger coordinate is 15, which puts the point on
        // the square's edge. Segment 12 is 45 degrees: 15 / 0.7071 = 21.21 gives the corner (15,
        // 15).
        double scale = 15 / std::max(std::fabs(c), std::fabs(s));
        v[0] = c * scale, v[1] = s * scale, v[2] = 0;
    };
    for (int s = 0; s < segments; ++s) {
        double a[3], b[3], c[3], d[3];
        for (int r = 0; r < rings; ++r) {
            dome(r, s, a), dome(r + 1, s, b), dome(r + 1, s + 1, c), dome(r, s + 1, d);
            facet(a, b, c), facet(a, c, d);
        }
        // Joins the dome's rim to the square's edge, with the same counter-clockwise order seen
        // from above as the dome's facets.
        dome(rings, s, a), plate(s, b), plate(s + 1, c), dome(rings, s + 1, d);
        facet(a, b, c), facet(a, c, d);
    }
    out << "endsolid dome\n";
}

int makeOperation(int strategy, std::initializer_list<std::pair<int, double>> reals,
                  std::initializer_list<std::pair<int, int>> ints) {
    int op = createOperation(strategy, "TEST", 4, 0, 0);
    for (auto [n, v] : reals) {
        setParameterDouble(op, n, v);
    }
    for (auto [n, v] : ints) {
        setParameterInt(op, n, v);
    }
    return op;
}

void loadPart(int op, const std::filesystem::path& stl) {
    // The length passed on counts UTF-16 units, not bytes.
    std::u16string path = widen(stl);
    loadSTL(op, XQ_INPUT_SURFACE_TYPE_ORIGINAL, path.data(), static_cast<int>(path.size()));
}

void addSquare(int op, double x0, double y0, double x1, double y1, bool ccw, int type) {
    // The first corner is repeated to close the contour, so reversing keeps the same start point.
    // The order is counter-clockwise only if x0 < x1 and y0 < y1.
    std::vector<std::pair<double, double>> corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    if (!ccw) {
        std::reverse(corners.begin(), corners.end());
    }
    std::vector<XQSegment> segments;
    for (auto [x, y] : corners) {
        segments.push_back({XQ_TYPE_LINE, 0, x, y, 0, 0, 0, 0});
    }
    XQContour contour{segments.data(), static_cast<uint32_t>(segments.size()), -1, 0, 0};
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(addInputContour(op, type, &contour, 0.01), XQ_KERNEL_STATUS_OK);
}

std::set<int> kinds(const std::vector<PassCopy>& passes) {
    std::set<int> found;
    for (const PassCopy& p : passes) {
        found.insert(p.kind);
    }
    return found;
}

std::string verifyText(int op) {
    // Zeroed so that a failure without any text written reads as an empty string.
    char buffer[1024] = {};
    return verifyParameters(op, buffer, sizeof buffer) == 0 ? std::string() : std::string(buffer);
}

}  // namespace xqk::test
