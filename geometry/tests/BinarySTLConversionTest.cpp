// The binary STL reader converts records in batches; the reference below is the
// record-by-record conversion it replaced. Facets and box must be bit-identical.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/BinarySTLReader.h"
#include "geometry/tests/FacetTestSupport.h"

using facettest::MemoryInput;
using facettest::RecordingSink;

namespace {

struct Conversion {
    bool ok = true;
    std::vector<Facet> facets;
    double minimum[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double maximum[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

float wordAt(const std::string& bytes, size_t at, bool swap) {
    uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    if (swap) {
        word = __builtin_bswap32(word);
    }
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// One record at a time, in double, as the reader did before.
Conversion referenceConversion(const std::string& records, double factor, bool swap, bool recompute) {
    Conversion result;
    for (size_t at = 0; at + 50 <= records.size(); at += 50) {
        double position[3][3];
        float stored[3][3];
        bool finite = true;
        for (int v = 0; v < 3; ++v) {
            for (int c = 0; c < 3; ++c) {
                double value = double(wordAt(records, at + 12 + 12 * v + 4 * c, swap)) * factor;
                finite &= std::fabs(value) <= FLT_MAX;
                position[v][c] = value;
                stored[v][c] = float(value);
                result.minimum[c] = value < result.minimum[c] ? value : result.minimum[c];
                result.maximum[c] = value > result.maximum[c] ? value : result.maximum[c];
            }
        }
        if (!finite) {
            result.ok = false;
            return result;
        }
        double n[3];
        if (recompute) {
            double e1[3], e2[3];
            for (int c = 0; c < 3; ++c) {
                e1[c] = position[1][c] - position[0][c];
                e2[c] = position[2][c] - position[0][c];
            }
            n[0] = e1[1] * e2[2] - e1[2] * e2[1];
            n[1] = e1[2] * e2[0] - e1[0] * e2[2];
            n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        } else {
            for (int c = 0; c < 3; ++c) {
                n[c] = wordAt(records, at + 4 * c, swap);
            }
        }
        double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        float normal[3] = {0, 0, 1};
        if (squared >= 1e-18 && squared <= DBL_MAX) {
            double inverse = 1.0 / std::sqrt(squared);
            for (int c = 0; c < 3; ++c) {
                normal[c] = float(n[c] * inverse);
            }
        }
        Facet facet;
        facet.set(normal, stored[0], stored[1], stored[2]);
        result.facets.push_back(facet);
    }
    // A box wider than 1e30 in x or y is taken for a damaged file.
    for (int c = 0; c < 2; ++c) {
        result.ok &= result.minimum[c] >= -1e30 && result.maximum[c] <= 1e30;
    }
    return result;
}

::testing::AssertionResult sameBits(const void* a, const void* b, size_t size) {
    if (std::memcmp(a, b, size) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the bytes differ";
}

// Reads the records through the reader in source reads of `chunk` bytes and
// compares outcome, facets and box with the reference, bit for bit.
void readAsReference(const std::string& records, size_t count, double factor, bool swap, bool recompute,
                     size_t chunk, bool& ok) {
    Conversion expected = referenceConversion(records, factor, swap, recompute);
    std::string header(80, ' ');
    uint32_t declared = uint32_t(count);
    header.append(reinterpret_cast<const char*>(&declared), 4);

    RecordingSink sink;
    STLFileInfo info;
    info.target = &sink;
    info.scale = factor;
    info.swapBytes = swap;
    info.recomputeNormals = recompute;
    MemoryInput in(header + records, chunk);
    ok = readBinarySTL(info, in);
    ASSERT_EQ(ok, expected.ok);
    if (!ok) {
        return;
    }
    ASSERT_EQ(sink.facets.size(), expected.facets.size());
    EXPECT_TRUE(sameBits(sink.facets.data(), expected.facets.data(), expected.facets.size() * sizeof(Facet)));
    const double box[6] = {info.boundingBox.minimum.x, info.boundingBox.minimum.y,
                           info.boundingBox.minimum.z, info.boundingBox.maximum.x,
                           info.boundingBox.maximum.y, info.boundingBox.maximum.z};
    BoundingBox3D reference(Vector3D(expected.minimum[0], expected.minimum[1], expected.minimum[2]),
                            Vector3D(expected.maximum[0], expected.maximum[1], expected.maximum[2]));
    const double referenceBox[6] = {reference.minimum.x, reference.minimum.y, reference.minimum.z,
                                    reference.maximum.x, reference.maximum.y, reference.maximum.z};
    EXPECT_TRUE(sameBits(box, referenceBox, sizeof box));
}

// Random records around every case: ordinary and degenerate triangles, signed
// zeros, tiny and huge values, normals of any length (zero, infinite, not a
// number); some files with a value that does not stay finite once scaled.
TEST(BinarySTLConversionTest, BatchesGiveTheRecordByRecordResults) {
    std::mt19937 random(2512);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_int_distribution<int> pick(0, 99);
    const float specials[] = {0.0f,
                              -0.0f,
                              1e-30f,
                              -1e-30f,
                              3e38f,
                              -3e38f,
                              FLT_MAX,
                              FLT_MIN,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    int failures = 0;
    for (int round = 0; round < 40; ++round) {
        bool swap = round % 2 == 1;
        bool recompute = round % 4 < 2;
        double factor = round % 3 == 0 ? 1.0 : (round % 3 == 1 ? 25.4 : 1e-3);
        size_t count = 1 + size_t(round) * 97 % 1500;
        std::string records;
        for (size_t r = 0; r < count; ++r) {
            for (int k = 0; k < 12; ++k) {
                float value = unit(random) * 1000;
                int p = pick(random);
                // Positions turn special rarely, so that most files read through.
                if ((k < 3 && p < 10) || (round % 5 == 4 && p == 0)) {
                    value = specials[size_t(pick(random)) % std::size(specials)];
                } else if (p < 3) {
                    value = 0.0f;
                } else if (p < 5) {
                    value = -0.0f;
                }
                uint32_t word;
                std::memcpy(&word, &value, 4);
                if (swap) {
                    word = __builtin_bswap32(word);
                }
                records.append(reinterpret_cast<const char*>(&word), 4);
            }
            records.append(2, '\0');
        }
        SCOPED_TRACE("round " + std::to_string(round));
        bool ok = false;
        readAsReference(records, count, factor, swap, recompute, 7000, ok);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        if (!ok) {
            ++failures;
        }
    }
    // Both outcomes occur.
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, 40);
}

// Boxes that end on zeros: which of 0 and -0 stays depends on the order the
// records are folded in, so counts around the reader's batches and blocks,
// odd and even, in small and large source reads.
TEST(BinarySTLConversionTest, BoxesEndingOnZerosKeepTheFirstZero) {
    std::mt19937 random(2513);
    std::uniform_int_distribution<int> pick(0, 9);
    const size_t counts[] = {1, 2, 3, 127, 255, 256, 257, 511, 513, 1309, 1310, 1311, 2621};
    const size_t chunks[] = {7000, 65536};
    for (size_t count : counts) {
        for (int round = 0; round < 4; ++round) {
            // Zeros of either sign and one more value, positive for the
            // minimum to end on a zero and negative for the maximum.
            const float other = round % 2 == 0 ? 1.0f : -1.0f;
            std::string records;
            for (size_t r = 0; r < count; ++r) {
                for (int k = 0; k < 12; ++k) {
                    int p = pick(random);
                    float value = p < 4 ? 0.0f : p < 8 ? -0.0f : other;
                    records.append(reinterpret_cast<const char*>(&value), 4);
                }
                records.append(2, '\0');
            }
            SCOPED_TRACE(std::to_string(count) + " records, round " + std::to_string(round));
            bool ok = false;
            readAsReference(records, count, 1.0, false, round < 2, chunks[size_t(round) % 2], ok);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            EXPECT_TRUE(ok);
        }
    }
}

}  // namespace
