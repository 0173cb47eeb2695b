/*
 * Checks the binary STL writer, reader and repair functions against files whose bytes are built by
 * hand. The small helpers compose a header of 80 text bytes and a 32-bit count, followed by
 * 50-byte records, and the tests compare these with what the writer put out or feed them to the
 * reader. A writer run goes from begin through an optional count and the facets to end, where the
 * count may be corrected. A read passes the facets to the target in the STLFileInfo and leaves
 * unit, scale and bounding box in that same struct, so tests that reuse one carry its settings
 * into the next read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/FileInputStream.h"
#include "base/Handle.h"
#include "base/InputStream.h"
#include "geometry/BinarySTLReader.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/FacetContainer.h"
#include "geometry/TriangleNormal.h"
#include "geometry/tests/FacetTestSupport.h"
#include "platform/os/HandleTable.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

using facettest::makeFacet;
using facettest::makeMesh;
using facettest::MemoryInput;
using facettest::MemoryOutput;
using facettest::RecordingSink;

namespace {

// Binary mode keeps every byte as stored. A file that can't be opened gives an empty string, not
// an error, so compare the content or size and don't rely on the call itself failing.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the floats in the host's byte order, bit for bit, so that -0 and not-a-number survive.
// The tests that need the other order swap the bytes afterwards.
std::string floatBytes(std::initializer_list<float> values) {
    std::string bytes;
    for (float value : values) {
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    }
    return bytes;
}

// The resize both pads short text with blanks and cuts long text at 80, so the count always lands
// at byte 80 and the first record at byte 84.
std::string header(const std::string& text, uint32_t count) {
    std::string bytes = text;
    bytes.resize(80, ' ');
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    return bytes;
}

// One record with the given normal and positions and attribute 0.
std::string record(std::initializer_list<float> normalAndPositions) {
    // Twelve floats make 48 bytes and the two zero bytes fill the record up to 50. The list length
    // isn't checked, so a caller must pass exactly twelve values.
    return floatBytes(normalAndPositions) + std::string(2, '\0');
}

// A right triangle in the plane z = 0 with its box from (x, 0, 0) to (x + 1, 1, 0). Different x
// values therefore give boxes that are easy to predict.
std::string plainRecord(float x) { return record({0, 0, 1, x, 0, 0, x + 1, 0, 0, x, 1, 0}); }

// Needs at least 84 bytes, as there is no length check. For a second file inside the same string,
// pass the substring that starts at its header.
uint32_t countOf(const std::string& bytes) {
    uint32_t count;
    std::memcpy(&count, bytes.data() + 80, 4);
    return count;
}

}  // namespace

// The output can't seek, so the declared count stays in the header although no facet follows. Its
// four bytes all differ, which makes a wrong byte order or a shifted field visible.
TEST(BinarySTLTest, HeaderTextFollowsTheOptions) {
    struct Case {
        bool strict;
        STLUnit unit;
        std::string name;
        std::string text;
    };
    // The text before the name takes 26 bytes, so only 54 of these 70 letters fit into the header.
    const std::string name70(70, 'n');
    const Case cases[] = {
        {false, kSTLUnitNone, "", "application/sla"},
        {false, kSTLUnitMillimeters, "", "application/sla;MM"},
        {false, kSTLUnitInches, "part", "application/sla;IN;part"},
        {true, kSTLUnitNone, "", "application/sla;STRICT"},
        // 96 bytes of text cut at 80, no blank at the end.
        {true, kSTLUnitInches, name70, ("application/sla;STRICT;IN;" + name70).substr(0, 80)},
    };
    for (const Case& c : cases) {
        MemoryOutput out(false);
        BinarySTLWriter writer(&out);
        writer.setStrict(c.strict);
        writer.setUnit(c.unit);
        writer.setName(c.name);
        ASSERT_TRUE(writer.begin());
        ASSERT_TRUE(writer.setFacetCount(0x01020304));
        ASSERT_TRUE(writer.end());
        EXPECT_EQ(out.bytes, header(c.text, 0x01020304)) << c.text;
    }
    // 2^32 is one more than the 32-bit field can hold, and the header then carries 0.
    uint8_t big[kBinarySTLHeaderSize];
    BinarySTLWriter().buildHeader(uint64_t(1) << 32, big);
    EXPECT_EQ(countOf(std::string(reinterpret_cast<char*>(big), sizeof big)), 0u);
}

// Plain and coloured facets go through one run. A plain record ends in two zero bytes, a coloured
// one in the first two bytes of its colour.
TEST(BinarySTLTest, RecordsCarryComputedNormalsAndColourBytes) {
    MemoryOutput out;
    BinarySTLWriter writer(&out);
    ASSERT_TRUE(writer.begin());
    Facet facet = makeFacet(0, 0, 0, 1, 0, 0, 0, 1, 0);
    facet.vertices[0].normal[0] = 9;  // stored normals are not used
    ASSERT_TRUE(writer.addFacets(&facet, 1));
    // All three points lie on the x axis, so the cross product is zero and the record gets the
    // substitute normal (0, 0, 1).
    Facet collinear = makeFacet(0, 0, 0, 1, 0, 0, 2, 0, 0);
    // The edges are (0, 0, 1) and (0, 1, 0); their cross product is (-1, 0, 0), the normal
    // expected below.
    ColorFacet coloured{0, makeFacet(0, 0, 0, 0, 0, 1, 0, 1, 0)};
    const uint8_t colour[4] = {64, 128, 255, 0};
    std::memcpy(&coloured.color, colour, 4);
    ASSERT_TRUE(writer.addFacets(&collinear, 1));
    // A late count is accepted but has no effect on the result: end writes the 3 facets really
    // sent, not 99.
    ASSERT_TRUE(static_cast<ColorFacetStream&>(writer).setFacetCount(99));  // the header is already out
    ASSERT_TRUE(writer.addColorFacets(&coloured, 1));
    ASSERT_TRUE(writer.end());

    std::string expected = header("application/sla", 3) + record({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0}) +
                           record({0, 0, 1, 0, 0, 0, 1, 0, 0, 2, 0, 0}) +
                           floatBytes({-1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}) + "\x40\x80";
    EXPECT_EQ(out.bytes, expected);
}

// A call of many facets, an odd count beyond one block, every kind of normal:
// each record as the one-facet form gives it, bit for bit.
TEST(BinarySTLTest, ManyFacetsInOneCallKeepEachRecordsNormal) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-50, 50);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two full blocks and three records more, so the writer also has to deal with a partly filled
    // last block.
    std::vector<ColorFacet> facets(2 * BinarySTLWriter::kBlockRecords + 3);
    for (size_t i = 0; i < facets.size(); ++i) {
        float p[9];
        for (float& v : p) {
            v = coordinate(random);
        }
        // The third point becomes a copy of the second, which makes the cross product exactly
        // zero. The first matching branch wins: i = 3 is collinear, i = 5 gets the not-a-number
        // and i = 6 the huge values.
        if (i % 7 == 3) {  // collinear
            p[6] = p[3];
            p[7] = p[4];
            p[8] = p[5];
        } else if (i % 11 == 5) {
            p[4] = nan;
        } else if (i % 13 == 6) {
            // The edge in x is -6e38, beyond float range but not beyond double. A normal computed
            // in float would overflow here and differ from the expected one.
            p[0] = 3e38f;
            p[3] = -3e38f;
        }
        // The multiplier is odd, so the low 16 bits differ between neighbouring facets and a
        // colour written to the wrong record shows up.
        facets[i].color = static_cast<uint32_t>(i * 2654435761u);
        facets[i].facet = makeFacet(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    }
    MemoryOutput out;
    BinarySTLWriter writer(&out);
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.addColorFacets(facets.data(), facets.size()));
    ASSERT_TRUE(writer.end());

    std::string expected = header("application/sla", static_cast<uint32_t>(facets.size()));
    for (const ColorFacet& facet : facets) {
        // Positions are widened to double before the subtraction, and the normal is narrowed to
        // float only after it has unit length. Another order of rounding could change the last
        // bit.
        double p[3][3];
        for (int v = 0; v < 3; ++v) {
            for (int c = 0; c < 3; ++c) {
                p[v][c] = facet.facet.vertices[v].position[c];
            }
        }
        double n[3];
        triangleCross(p[0], p[1], p[2], n);
        toUnitNormal(n);
        expected += floatBytes({float(n[0]), float(n[1]), float(n[2])});
        for (const FacetVertex& vertex : facet.facet.vertices) {
            expected.append(reinterpret_cast<const char*>(vertex.position), 12);
        }
        expected.append(reinterpret_cast<const char*>(&facet.color), 2);
    }
    // Compared as a bool, so a mismatch doesn't print both binary strings.
    EXPECT_TRUE(out.bytes == expected);
}

// Ten facets are announced and seven sent. The seekable file ends up with 7 in its header, while
// the pipe-like output keeps the 10 that has already gone out.
TEST(BinarySTLTest, CountIsRewrittenAtEndOnlyWhereTheOutputSeeks) {
    std::vector<Facet> mesh = makeMesh(7);
    qortest::TempFolder folder;
    BinarySTLWriter toFile(qortest::wide(folder / "part.stl"));
    toFile.setUnit(kSTLUnitMillimeters);
    ASSERT_TRUE(toFile.begin());
    ASSERT_TRUE(toFile.setFacetCount(10));
    ASSERT_TRUE(toFile.addFacets(mesh.data(), 7));
    ASSERT_TRUE(toFile.end());
    std::string file = readAll(folder / "part.stl");
    ASSERT_EQ(file.size(), 84u + 7 * 50);
    EXPECT_EQ(countOf(file), 7u);
    EXPECT_EQ(file.substr(0, 18), "application/sla;MM");

    MemoryOutput pipe(false);
    BinarySTLWriter toPipe(&pipe);
    ASSERT_TRUE(toPipe.begin());
    ASSERT_TRUE(toPipe.setFacetCount(10));
    ASSERT_TRUE(toPipe.addFacets(mesh.data(), 7));
    ASSERT_TRUE(toPipe.end());
    EXPECT_EQ(countOf(pipe.bytes), 10u);
    // Apart from the unit text and the count, both outputs must agree. The text is 15 bytes, so 65
    // blanks follow; the explicit length 4 is needed because the literal contains zero bytes.
    EXPECT_EQ(pipe.bytes,
              file.substr(0, 15) + std::string(65, ' ') + std::string("\x0a\0\0\0", 4) + file.substr(84));

    // Nothing sent: a header with count 0 on a seekable output, nothing at all otherwise.
    MemoryOutput seekable;
    BinarySTLWriter empty(&seekable);
    ASSERT_TRUE(empty.begin());
    ASSERT_TRUE(empty.end());
    EXPECT_EQ(seekable.bytes, header("application/sla", 0));
    MemoryOutput unseekable(false);
    BinarySTLWriter none(&unseekable);
    ASSERT_TRUE(none.begin());
    ASSERT_TRUE(none.end());
    EXPECT_TRUE(unseekable.bytes.empty());
}

TEST(BinarySTLTest, WriterRunsAndFailures) {
    // Two runs into one seekable stream give two whole files back to back.
    MemoryOutput out;
    BinarySTLWriter writer(&out);
    std::vector<Facet> mesh = makeMesh(5);
    ASSERT_TRUE(writer.begin());
    // A second begin is refused without disturbing the open run, which still takes its facets and
    // ends normally.
    EXPECT_FALSE(writer.begin());
    ASSERT_TRUE(writer.addFacets(mesh.data(), 2));
    ASSERT_TRUE(writer.end());
    EXPECT_FALSE(writer.end());
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.addFacets(mesh.data(), 3));
    ASSERT_TRUE(writer.end());
    ASSERT_EQ(out.bytes.size(), 84u * 2 + 50 * 5);
    EXPECT_EQ(countOf(out.bytes), 2u);
    // The second header starts after 84 + 2 * 50 = 184 bytes.
    EXPECT_EQ(countOf(out.bytes.substr(184)), 3u);
    // Rewriting the count moves the stream back into the header. The position must return to the
    // end afterwards, or the next run would overwrite the records.
    EXPECT_EQ(out.position, out.bytes.size());

    // Short writes are completed; a write that takes nothing fails the run.
    MemoryOutput trickle(false);
    trickle.accept = 7;
    BinarySTLWriter slow(&trickle);
    ASSERT_TRUE(slow.begin());
    ASSERT_TRUE(slow.addFacets(mesh.data(), 5));
    // Measured before end is called: all 334 bytes have to reach the output by the time addFacets
    // returns.
    EXPECT_EQ(trickle.bytes.size(), 84u + 5 * 50);
    trickle.accept = 0;
    EXPECT_FALSE(slow.addFacets(mesh.data(), 1));
    EXPECT_EQ(slow.getFailureText(), u"Would block.");
    // The output accepts data again, but a failed run stays failed. Going on would leave a gap in
    // the records.
    trickle.accept = 7;
    EXPECT_FALSE(slow.addFacets(mesh.data(), 1));
    EXPECT_FALSE(slow.end());

    // A failed flush at end is reported; the writer can begin again.
    MemoryOutput failing;
    failing.failFlush = true;
    BinarySTLWriter flushing(&failing);
    ASSERT_TRUE(flushing.begin());
    EXPECT_FALSE(flushing.end());
    EXPECT_TRUE(flushing.begin());

    // Without an output begin and addFacets fail, yet end answers true. With a path that can't be
    // opened, below, end answers false as well.
    BinarySTLWriter noOutput;
    EXPECT_FALSE(noOutput.begin());
    EXPECT_FALSE(noOutput.addFacets(mesh.data(), 1));
    EXPECT_TRUE(noOutput.end());

    qortest::TempFolder folder;
    BinarySTLWriter missing(qortest::wide(folder / "no" / "such" / "folder.stl"));
    EXPECT_FALSE(missing.begin());
    EXPECT_FALSE(missing.getFailureText().empty());
    EXPECT_FALSE(missing.addFacets(mesh.data(), 1));
    EXPECT_FALSE(missing.end());
}

// The writer used to truncate the old file at begin; a full disk or a writer
// that never ended left it destroyed.
TEST(BinarySTLTest, AFileNotWrittenWholeLeavesTheOldOne) {
    const std::vector<Facet> mesh = makeMesh(100);
    qortest::TempFolder folder;
    const auto path = folder / "part.stl";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before a writer touches the path.
    std::ofstream(path, std::ios::binary) << "old";
    {
        // Goes out of scope without end, and the destructor must not put the unfinished file in
        // place of the old one.
        BinarySTLWriter abandoned(qortest::wide(path));
        ASSERT_TRUE(abandoned.begin());
        ASSERT_TRUE(abandoned.addFacets(mesh.data(), mesh.size()));
    }
    EXPECT_EQ(readAll(path), "old");
    const int outcome = qortest::runOnFullDisk(
        [&] {
            BinarySTLWriter writer(qortest::wide(path));
            // The failure shows at the write or at the end, with its reason.
            if (writer.begin()) {
                writer.addFacets(mesh.data(), mesh.size());
            }
            const bool ended = writer.end();
            // Packs two checks into one number: 1 is added if end claimed success and 2 if no
            // reason was given. Only 0 means a failure that was reported with its text.
            return (ended ? 1 : 0) + (writer.getFailureText().empty() ? 2 : 0);
        },
        1024);
    EXPECT_EQ(0, outcome);
    EXPECT_EQ(readAll(path), "old");
}

// The mesh goes through the file, the container and an export, and must come back in the same
// order. Only positions are compared, since the reader computes the normals itself by default.
TEST(BinarySTLTest, WriteThenReadKeepsPositionsBitIdentical) {
    std::mt19937 random(13);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    std::vector<Facet> mesh;
    for (int i = 0; i < 3000; ++i) {
        float p[9];
        for (float& value : p) {
            value = coordinate(random);
        }
        mesh.push_back(makeFacet(p, p + 3, p + 6));
    }
    qortest::TempFolder folder;
    BinarySTLWriter writer(qortest::wide(folder / "mesh.stl"));
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.addFacets(mesh.data(), mesh.size()));
    ASSERT_TRUE(writer.end());

    PrimaryFacetContainer container;
    STLFileInfo info;
    info.target = &container;
    ASSERT_TRUE(readBinarySTL(info, qortest::wide(folder / "mesh.stl")));
    // Has to hold before the loop, which indexes the exported facets by the mesh's size.
    ASSERT_EQ(container.getFacetCount(), mesh.size());
    RecordingSink copy;
    ASSERT_TRUE(container.exportTo(copy, nullptr));
    for (size_t i = 0; i < mesh.size(); ++i) {
        ASSERT_TRUE(facettest::samePositions(copy.facets[i], mesh[i])) << i;
    }
}

TEST(BinarySTLTest, ReaderSendsTheWholeFileAndItsBox) {
    // The facet count comes from the length, not from the header (which says 5).
    std::string bytes = header("application/sla", 5);
    for (int i = 0; i < 7; ++i) {
        // x starts at 11 and the last triangle begins at 17, so the box runs from 11 to 18.
        bytes += plainRecord(float(11 + i));
    }
    MemoryInput in(bytes, 123);  // awkward read sizes
    RecordingSink sink;
    STLFileInfo info;
    info.target = &sink;
    ASSERT_TRUE(readBinarySTL(info, in));
    EXPECT_EQ(sink.calls.front(), "begin");
    // The length is 84 + 7 * 50 = 434 bytes, which gives 7 whole records.
    EXPECT_EQ(sink.calls[1], "count 7");
    EXPECT_EQ(sink.calls[sink.calls.size() - 2], "box");
    EXPECT_EQ(sink.calls.back(), "end");
    EXPECT_EQ(sink.facets.size(), 7u);
    EXPECT_EQ(sink.progressReports.front(), 0.0);
    EXPECT_EQ(sink.progressReports.back(), 1.0);
    // The box starts empty: a mesh away from the origin does not reach it.
    EXPECT_EQ(info.boundingBox.minimum, Vector3D(11, 0, 0));
    EXPECT_EQ(info.boundingBox.maximum, Vector3D(18, 1, 0));
    EXPECT_EQ(sink.box.minimum, Vector3D(11, 0, 0));

    // An unknown size reads to the end.
    MemoryInput unsized(bytes, SIZE_MAX, false);
    RecordingSink all;
    info.target = &all;
    ASSERT_TRUE(readBinarySTL(info, unsized));
    EXPECT_EQ(all.calls[1], "count 4294967295");
    EXPECT_EQ(all.facets.size(), 7u);

    MemoryInput headerOnly(header("solid x", 0));
    RecordingSink nothing;
    info.target = &nothing;
    // A box left over from earlier must not survive a read without facets; it is reset to the
    // origin.
    info.boundingBox = BoundingBox3D(Vector3D(1, 2, 3));
    ASSERT_TRUE(readBinarySTL(info, headerOnly));
    EXPECT_EQ(info.boundingBox.minimum, Vector3D());
    EXPECT_EQ(info.boundingBox.maximum, Vector3D());

    info.target = nullptr;
    EXPECT_FALSE(readBinarySTL(info, headerOnly));
}

TEST(BinarySTLTest, HeaderUnitsAndScaling) {
    struct Case {
        std::string text;
        STLUnit unit;
        bool strict;
    };
    // Words after the prefix are read in turn, with blanks and tabs skipped, and a later unit
    // overrides an earlier one. The first unknown word ends the scan, so the IN after part-1
    // doesn't count.
    const Case cases[] = {
        {"application/sla;IN", kSTLUnitInches, false},
        {"application/sla;MM;IN", kSTLUnitInches, false},
        {"application/sla; \tSTRICT;MM;part", kSTLUnitMillimeters, true},
        {"application/sla; part-1;IN", kSTLUnitNone, false},
        {"application/slaIN", kSTLUnitNone, false},
        {"solid;IN", kSTLUnitNone, false},
    };
    for (const Case& c : cases) {
        MemoryInput in(header(c.text, 1) + plainRecord(2));
        RecordingSink sink;
        STLFileInfo info;
        info.target = &sink;
        info.useHeaderUnit = true;
        // A unit found in the header replaces this scale and isn't multiplied with it. For x = 2,
        // inches give 50.8, millimeters 2, and a header without a unit falls back to 2 * 3 = 6.
        info.scale = 3;
        ASSERT_TRUE(readBinarySTL(info, in)) << c.text;
        EXPECT_EQ(info.unit, c.unit) << c.text;
        EXPECT_EQ(info.strict, c.strict) << c.text;
        float expected = c.unit == kSTLUnitInches        ? float(2 * 25.4)
                         : c.unit == kSTLUnitMillimeters ? 2.0f
                                                         : 6.0f;
        EXPECT_EQ(sink.facets[0].vertices[0].position[0], expected) << c.text;
    }
    MemoryInput in(header("application/sla;IN", 1) + plainRecord(2));
    RecordingSink sink;
    STLFileInfo info;
    info.target = &sink;
    ASSERT_TRUE(readBinarySTL(info, in));
    // Without useHeaderUnit the factor is still reported, but the positions stay as stored.
    EXPECT_EQ(info.unitScale, 25.4);
    EXPECT_EQ(sink.facets[0].vertices[0].position[0], 2.0f);
}

TEST(BinarySTLTest, NormalsFromTheFileOrFromThePositions) {
    // A file normal of length 2 and positions whose normal is (0, 0, -1).
    std::string one = record({0, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    STLFileInfo info;
    RecordingSink computed;
    info.target = &computed;
    MemoryInput in(header("", 1) + one);
    ASSERT_TRUE(readBinarySTL(info, in));
    EXPECT_EQ(computed.facets[0].vertices[2].normal[2], -1.0f);

    RecordingSink fromFile;
    info.target = &fromFile;
    // The stored normal (0, 2, 0) is used now, brought to unit length. This setting stays on for
    // the swapped read further down.
    info.recomputeNormals = false;
    MemoryInput again(header("", 1) + one);
    ASSERT_TRUE(readBinarySTL(info, again));
    EXPECT_EQ(fromFile.facets[0].vertices[1].normal[1], 1.0f);

    // Byte-swapped records: the normal is swapped with the positions.
    std::string swapped = one;
    // Reverses each of the twelve floats and stops at byte 48, leaving the two attribute bytes
    // alone.
    for (size_t i = 0; i < 48; i += 4) {
        std::swap(swapped[i], swapped[i + 3]);
        std::swap(swapped[i + 1], swapped[i + 2]);
    }
    RecordingSink reversed;
    info.target = &reversed;
    info.swapBytes = true;
    MemoryInput big(header("", 1) + swapped);
    ASSERT_TRUE(readBinarySTL(info, big));
    EXPECT_EQ(reversed.facets[0].vertices[0].normal[1], 1.0f);
    EXPECT_EQ(reversed.facets[0].vertices[2].position[0], 1.0f);
}

// The ends counter separates the outcomes for the target: a read that fails must never call end,
// so the target can tell a partial mesh from a whole one.
TEST(BinarySTLTest, DamagedFilesFailWithoutEnd) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::string body;
        bool ok;
    };
    // The limit of 1e30 applies to x and y only. A z of 2e30 passes, but z must still be finite.
    const Case cases[] = {
        {"trailing incomplete record",
         plainRecord(0) + plainRecord(1) + plainRecord(2) + std::string(10, 'x'), false},
        {"not a number in z", record({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, nan}), false},
        {"infinite x", record({0, 0, 1, inf, 0, 0, 1, 0, 0, 0, 1, 0}), false},
        {"x beyond 1e30", record({0, 0, 1, 2e30f, 0, 0, 1, 0, 0, 0, 1, 0}), false},
        {"y beyond -1e30", record({0, 0, 1, 0, -2e30f, 0, 1, 0, 0, 0, 1, 0}), false},
        {"z beyond 1e30 is not tested", record({0, 0, 1, 0, 0, 2e30f, 1, 0, 0, 0, 1, 0}), true},
        {"shorter than a header", "", false},
    };
    for (const Case& c : cases) {
        // An empty body stands for a file of 60 bytes, too short to hold even the header.
        std::string bytes = c.body.empty() ? std::string(60, ' ') : header("", 1) + c.body;
        MemoryInput in(bytes);
        RecordingSink sink;
        STLFileInfo info;
        info.target = &sink;
        EXPECT_EQ(readBinarySTL(info, in), c.ok) << c.what;
        EXPECT_EQ(sink.ends, c.ok ? 1 : 0) << c.what;
    }
    // A factor that takes a coordinate beyond float range.
    MemoryInput in(header("", 1) + record({0, 0, 1, 0, 0, 3e38f, 1, 0, 0, 0, 1, 0}));
    RecordingSink sink;
    STLFileInfo info;
    info.target = &sink;
    info.scale = 10;
    EXPECT_FALSE(readBinarySTL(info, in));

    // The target's false stops the read.
    MemoryInput fine(header("", 1) + plainRecord(0));
    RecordingSink refusing;
    refusing.failAtBatch = 1;
    info.target = &refusing;
    // Back to 1, so that the target's refusal is the only reason left for the read to fail.
    info.scale = 1;
    EXPECT_FALSE(readBinarySTL(info, fine));
    EXPECT_EQ(refusing.ends, 0);
}

TEST(BinarySTLTest, RepairMakesTheCountAgreeWithTheLength) {
    qortest::TempFolder folder;
    // 84 + 3 whole records + 10 bytes.
    std::filesystem::path cut = folder / "cut.stl";
    qortest::writeFile(
        cut, header("application/sla", 4) + plainRecord(0) + plainRecord(1) + plainRecord(2) + "0123456789");
    STLFileInfo info;
    RecordingSink failed;
    info.target = &failed;
    EXPECT_FALSE(readBinarySTL(info, qortest::wide(cut)));
    EXPECT_EQ(failed.ends, 0);
    // Without the recount flag the call only reports the mismatch; the size check below shows that
    // the file keeps its 244 bytes.
    EXPECT_FALSE(repairBinarySTL(qortest::wide(cut), 0));
    EXPECT_FALSE(isCompleteBinarySTL(qortest::wide(cut)));
    EXPECT_EQ(std::filesystem::file_size(cut), 244u);
    EXPECT_TRUE(repairBinarySTL(qortest::wide(cut), kRepairRecount));
    EXPECT_TRUE(isCompleteBinarySTL(qortest::wide(cut)));
    std::string repaired = readAll(cut);
    // The recount drops the 10 loose bytes, 244 - 10 = 234, and changes the count from 4 to 3.
    EXPECT_EQ(repaired.size(), 234u);
    EXPECT_EQ(countOf(repaired), 3u);
    RecordingSink whole;
    info.target = &whole;
    EXPECT_TRUE(readBinarySTL(info, qortest::wide(cut)));
    EXPECT_EQ(whole.facets.size(), 3u);

    // Header says 5, the file holds 7 whole records.
    std::filesystem::path longer = folder / "longer.stl";
    // Here the length is right and only the count is wrong, so the recount keeps all seven records
    // and raises 5 to 7.
    std::string bytes = header("application/sla", 5);
    for (int i = 0; i < 7; ++i) {
        bytes += plainRecord(float(i));
    }
    qortest::writeFile(longer, bytes);
    EXPECT_TRUE(hasSTLHeader(qortest::wide(longer)));
    EXPECT_FALSE(repairBinarySTL(qortest::wide(longer), 0));
    EXPECT_TRUE(repairBinarySTL(qortest::wide(longer), kRepairRecount));
    EXPECT_EQ(countOf(readAll(longer)), 7u);
    EXPECT_TRUE(repairBinarySTL(qortest::wide(longer), 0));  // now they agree

    // One byte less than a header, which even the recount can't turn into a usable file.
    qortest::writeFile(folder / "short.stl", std::string(83, ' '));
    EXPECT_FALSE(hasSTLHeader(qortest::wide(folder / "short.stl")));
    EXPECT_FALSE(repairBinarySTL(qortest::wide(folder / "short.stl"), kRepairRecount));
    EXPECT_FALSE(isCompleteBinarySTL(qortest::wide(folder / "short.stl")));
    EXPECT_FALSE(hasSTLHeader(qortest::wide(folder / "missing.stl")));
    EXPECT_FALSE(isCompleteBinarySTL(qortest::wide(folder / "missing.stl")));
    EXPECT_FALSE(repairBinarySTL(qortest::wide(folder / "missing.stl"), kRepairRecount));
    // A missing file is an exception for the reader, while the checks and the repair above answer
    // false.
    EXPECT_THROW(readBinarySTL(info, qortest::wide(folder / "missing.stl")), IOException);
}

TEST(BinarySTLTest, AMeshReadFromAPipeAnswersTrueWhenEveryFacetWasRead) {
    std::string bytes = header("application/sla", 7);
    for (int i = 0; i < 7; ++i) {
        bytes += plainRecord(float(i));
    }
    // The pipe's end is reached through its own handle and through a named
    // open of the same pipe.
    for (bool named : {false, true}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Runs beside the reader, which would otherwise have to wait for data nobody sends.
        // Closing the write end afterwards is what lets the reader see the end of the pipe.
        std::thread writer([&] {
            // A write to a pipe may take only part of the data, so the loop goes on from what was
            // accepted.
            for (size_t done = 0; done < bytes.size();) {
                ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0) {
                    break;
                }
                done += size_t(n);
            }
            ::close(fds[1]);
        });
        RecordingSink sink;
        STLFileInfo info;
        info.target = &sink;
        if (named) {
            FileInputStream in(fromUTF8("/proc/self/fd/" + std::to_string(fds[0])), 0);
            // EXPECT and not ASSERT: an early return would destroy the thread before its join, and
            // that terminates the program.
            EXPECT_TRUE(readBinarySTL(info, in)) << "named";
        } else {
            HandleInputStream in;
            // The stream gets a duplicate, so fds[0] stays a descriptor of the test's own and can
            // be closed below.
            in.setHandle(Handle::make(platform::registerDescriptor(::dup(fds[0]))));
            EXPECT_TRUE(readBinarySTL(info, in)) << "handle";
        }
        // Joined before the read end is closed; a write to a pipe without a reader would raise
        // SIGPIPE.
        writer.join();
        ::close(fds[0]);
        EXPECT_EQ(sink.facets.size(), 7u);
        EXPECT_EQ(info.boundingBox.maximum, Vector3D(7, 1, 0));
    }
}
