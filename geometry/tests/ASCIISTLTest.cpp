/*
 * Checks the text form of STL in both directions, the detection that tells it from the binary
 * form, and how the text writers answer a refused output. written() turns facets into text through
 * an in-memory output, and read() feeds text to readASCIISTL with a recording sink as target, so a
 * test can look at facets, box, call order and progress afterwards. Syntax errors are compared by
 * the line that parseErrorLine() takes from the exception. The detector and the calls that take a
 * path run on files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "geometry/ASCIISTLReader.h"
#include "geometry/ASCIISTLWriter.h"
#include "geometry/BinarySTLWriter.h"
#include "geometry/STLFile.h"
#include "geometry/VRMLWriter.h"
#include "geometry/tests/FacetTestSupport.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

using facettest::makeFacet;
using facettest::makeMesh;
using facettest::MemoryInput;
using facettest::MemoryOutput;
using facettest::RecordingSink;

namespace {

// Runs a whole begin, add, end sequence and returns the bytes. A refused step or an output that
// was not flushed is reported here, so callers compare only the text.
std::string written(const std::vector<Facet>& facets) {
    MemoryOutput out(false);
    ASCIISTLWriter writer(&out);
    EXPECT_TRUE(writer.begin());
    EXPECT_TRUE(writer.addFacets(facets.data(), facets.size()));
    EXPECT_TRUE(writer.end());
    EXPECT_GE(out.flushes, 1);
    return out.bytes;
}

// The exact bytes expected of the writer, with its indentation and CR LF line ends; the detector
// test uses them as a plain text file as well.
const char* const kOneFacet =
    "solid\r\n"
    "facet normal 0 0 1\r\n"
    "  outer loop\r\n"
    "    vertex 0 0 0\r\n"
    "    vertex 1 0 0\r\n"
    "    vertex 0 1 0\r\n"
    "  endloop\r\n"
    "endfacet\r\n"
    "endsolid\r\n";

// A facet in text form; the normal is (0, 0, 1) for counter-clockwise x, y triangles.
std::string facetText(const std::string& a, const std::string& b, const std::string& c) {
    // Without the solid lines, so that callers can string several facets together inside one
    // solid.
    return "facet normal 0 0 1\n outer loop\n  vertex " + a + "\n  vertex " + b + "\n  vertex " + c +
           "\n endloop\nendfacet\n";
}

// read() stores the address of sink in info, so a Read has to stay where it is: a copy's info
// would still point at the first one's sink.
struct Read {
    RecordingSink sink;
    ASCIISTLFileInfo info;
    bool result = false;
};

void read(Read& r, const std::string& text) {
    MemoryInput in(text, 7);
    // Only the target is set here; a test may fill in other fields of info, such as
    // recomputeNormals, before the call.
    r.info.target = &r.sink;
    // If the reader throws, result stays false, while sink and info keep what they had received
    // until then.
    r.result = readASCIISTL(r.info, in);
}

// The line number of the ParseException the text raises; -1 without one.
int parseErrorLine(const std::string& text) {
    Read r;
    try {
        read(r, text);
    } catch (const ParseException& e) {
        return e.line;
    }
    return -1;
}

}  // namespace

TEST(ASCIISTLTest, WriterGoldenText) {
    // The triangle runs counter-clockwise in x and y, so the writer's computed normal is (0, 0,
    // 1).
    EXPECT_EQ(written({makeFacet(0, 0, 0, 1, 0, 0, 0, 1, 0)}), kOneFacet);
    EXPECT_EQ(written({}), "solid\r\nendsolid\r\n");
    // Tiny values are 0, six significant digits, degenerate facets get (0, 0, 1).
    std::string text = written({makeFacet(1e-10f, 1234567, -0.5f, 1e-10f, 1234567, -0.5f, 0.1f, 2, 3)});
    EXPECT_NE(text.find("facet normal 0 0 1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    vertex 0 1.23457e+06 -0.5\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    vertex 0.1 2 3\r\n"), std::string::npos) << text;

    ASCIISTLWriter none;
    EXPECT_FALSE(none.begin());
}

TEST(ASCIISTLTest, TextIsTheSameUnderACommaLocale) {
    QOR_REQUIRE_LOCALE("de_DE.UTF-8");
    std::vector<Facet> mesh = {makeFacet(0.5f, 1.25f, -3.75f, 2.5f, 1.25f, -3.75f, 0.5f, 9.125f, -3.75f)};
    // Written before the locale changes, as the reference for the text written under it.
    std::string before = written(mesh);
    Read r;
    {
        // Writing and reading both happen inside this block. With a decimal comma,
        // locale-dependent formatting would give 0,5 for 0.5, and locale-dependent parsing would
        // stop at the point.
        qortest::ScopedCLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.ok());
        EXPECT_EQ(written(mesh), before);
        read(r, before);
    }
    EXPECT_NE(before.find("vertex 0.5 1.25 -3.75"), std::string::npos);
    ASSERT_TRUE(r.result);
    ASSERT_EQ(r.sink.facets.size(), 1u);
    EXPECT_TRUE(facettest::samePositions(r.sink.facets[0], mesh[0]));
}

TEST(ASCIISTLTest, SolidsReadAsOneMesh) {
    Read r;
    // Mixes LF, CR LF and a lone CR, tabs and blank lines between the keywords, a number with a
    // plus sign and exponent, and both spellings endsolid and end solid.
    read(r, "solid x\n" + facetText("10 1 0", "12 1 0", "10 3 0") + facetText("11 1 5", "12 1 5", "11 2 5") +
                "endsolid x\r\n\r\n  solid\t\tsecond\r" + facetText("+1.5e1 1 -2", "16 1 -2", "15 2 -2") +
                "end solid second\n");
    ASSERT_TRUE(r.result);
    EXPECT_EQ(r.sink.facets.size(), 3u);
    // Two solids still give a single end, since the target receives one mesh.
    EXPECT_EQ(r.sink.ends, 1);
    EXPECT_EQ(r.sink.calls.front(), "begin");
    // The box is handed over as the last call but one, after the facets are known.
    EXPECT_EQ(r.sink.calls[r.sink.calls.size() - 2], "box");
    // The box starts empty: this mesh does not reach the origin.
    EXPECT_EQ(r.info.boundingBox.minimum, Vector3D(10, 1, -2));
    EXPECT_EQ(r.info.boundingBox.maximum, Vector3D(16, 3, 5));
    // This facet opens the second solid; its x was written as +1.5e1.
    EXPECT_EQ(r.sink.facets[2].vertices[0].position[0], 15.0f);
    EXPECT_EQ(r.sink.progressReports.front(), 0.0);
    EXPECT_EQ(r.sink.progressReports.back(), 1.0);
}

// The box folds the vertices in file order; of equal values (0 and -0) the
// later one stays, as std::fmin and std::fmax kept them before.
TEST(ASCIISTLTest, BoxKeepsTheSignOfZeroAsFminAndFmaxDid) {
    // The C library's own functions: a compiler may put instructions of its
    // own in place of a direct call, and those choose between 0 and -0 otherwise.
    double (*const volatile libraryFmin)(double, double) = &::fmin;
    double (*const volatile libraryFmax)(double, double) = &::fmax;
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 random(25);
    const char* const values[] = {"0", "-0", "0.0", "-0.0", "1", "-1", "2.5", "-2.5"};
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    for (int round = 0; round < 200; ++round) {
        std::string text = "solid\n";
        double minimum[3] = {}, maximum[3] = {};
        // One to four facets in turn: round 5 gives 1 + 5 % 4 = 2.
        size_t facets = 1 + size_t(round) % 4;
        for (size_t f = 0; f < facets; ++f) {
            std::string vertices[3];
            for (size_t v = 0; v < 3; ++v) {
                for (int c = 0; c < 3; ++c) {
                    // Mostly zeros of either sign, so that the box often ends on one.
                    const char* value = values[pick(random) % (round % 2 == 0 ? 4 : std::size(values))];
                    vertices[v] += std::string(c == 0 ? "" : " ") + value;
                    double number = 0;
                    // Parsing "-0" keeps the sign, so the reference sees the same signed zeros as
                    // the text holds.
                    std::from_chars(value, value + std::strlen(value), number);
                    if (f == 0 && v == 0) {
                        // The first vertex seeds both corners. Folding it into the initial zeros
                        // would bring in a zero that is not in the text.
                        minimum[c] = maximum[c] = number;
                    } else {
                        // The order of the arguments matters: for 0 and -0 it can decide which one
                        // comes back, so the running value stays first.
                        minimum[c] = libraryFmin(minimum[c], number);
                        maximum[c] = libraryFmax(maximum[c], number);
                    }
                }
            }
            text += facetText(vertices[0], vertices[1], vertices[2]);
        }
        Read r;
        read(r, text + "endsolid\n");
        ASSERT_TRUE(r.result);
        const Vector3D& low = r.info.boundingBox.minimum;
        const Vector3D& high = r.info.boundingBox.maximum;
        const double box[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
        BoundingBox3D reference(Vector3D(minimum[0], minimum[1], minimum[2]),
                                Vector3D(maximum[0], maximum[1], maximum[2]));
        const double expected[6] = {reference.minimum.x, reference.minimum.y, reference.minimum.z,
                                    reference.maximum.x, reference.maximum.y, reference.maximum.z};
        // Compared byte by byte, because == takes 0 and -0 as equal and would miss a wrong sign.
        EXPECT_EQ(std::memcmp(box, expected, sizeof box), 0) << text;
    }
}

TEST(ASCIISTLTest, NormalsAndShortInput) {
    // File normal (0, 2, 0) against positions whose normal is (0, 0, 1).
    std::string text =
        "solid\nfacet normal 0 2 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1\n"
        "endloop\nendfacet\n";
    Read fromFile;
    read(fromFile, text);
    ASSERT_TRUE(fromFile.result);
    // The file's (0, 2, 0) is scaled to length 1.
    EXPECT_EQ(fromFile.sink.facets[0].vertices[0].normal[1], 1.0f);
    EXPECT_EQ(fromFile.sink.facets[0].vertices[2].position[2], 0.0f);  // a missing z reads as 0
    Read computed;
    computed.info.recomputeNormals = true;
    read(computed, text);
    // Now the file's normal is ignored: edges (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
    EXPECT_EQ(computed.sink.facets[0].vertices[0].normal[2], 1.0f);

    // A normal that is not finite is unusable: (0, 0, 1), or the computed one.
    for (const char* normal : {"nan nan nan", "0 inf 0", "1e999 0 0", "-inf 0 1", "0 0 -nan"}) {
        // The vertices run clockwise, so the computed normal is (0, 0, -1) and cannot be mistaken
        // for the fixed (0, 0, 1).
        std::string clockwise = std::string("solid\nfacet normal ") + normal +
                                "\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n";
        Read unusable;
        read(unusable, clockwise);
        ASSERT_TRUE(unusable.result) << normal;
        ASSERT_EQ(unusable.sink.facets.size(), 1u);
        EXPECT_EQ(unusable.sink.facets[0].vertices[1].normal[2], 1.0f) << normal;
        Read recomputed;
        recomputed.info.recomputeNormals = true;
        read(recomputed, clockwise);
        ASSERT_EQ(recomputed.sink.facets.size(), 1u);
        EXPECT_EQ(recomputed.sink.facets[0].vertices[1].normal[2], -1.0f) << normal;
    }

    // Input ending inside a facet drops that facet.
    Read cut;
    // The second facet stops after two vertices, without a line end. That is no error, and the
    // complete facet before it is kept.
    read(cut, "solid\n" + facetText("0 0 0", "1 0 0", "0 1 0") +
                  "facet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                  "vertex 1 0 0");
    ASSERT_TRUE(cut.result);
    EXPECT_EQ(cut.sink.facets.size(), 1u);

    Read onlySolid;
    // The box is filled beforehand to show that a read without facets resets it to the origin
    // instead of leaving the old values.
    onlySolid.info.boundingBox = BoundingBox3D(Vector3D(1, 1, 1));
    read(onlySolid, "solid");
    ASSERT_TRUE(onlySolid.result);
    EXPECT_TRUE(onlySolid.sink.facets.empty());
    EXPECT_EQ(onlySolid.info.boundingBox.minimum, Vector3D());
    EXPECT_EQ(onlySolid.info.boundingBox.maximum, Vector3D());
    EXPECT_EQ(onlySolid.sink.ends, 1);
}

TEST(ASCIISTLTest, SyntaxErrorsCarryTheLineWhereSeveralKeywordsMayStand) {
    const std::string head =
        "solid\n\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
    struct Case {
        std::string text;
        int line;  // 0: no line number, -1: no error
    };
    const Case cases[] = {
        {head + "end loop\nend facet\nendsolid\n", -1},
        {head + "\t endloop trailing\nendfacet\n", -1},
        {head + "Endloop\nendfacet\n", 8},
        {head + "endloop1\nendfacet\n", 8},
        {head + "endloop\n\nendfacets\n", 10},
        {head + "endloop\nendfacet\nfacets\n", 10},
        {"solid\nvertex 0 0 0\n", 2},
        {"solidx\n", 0},
        {"solid\nfacet normals 0 0 1\n", 0},
        {"solid\nfacet normal 0 0 1\nouter\n", 0},
        {"solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 x\n", 0},
        {"solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1,\n", 0},
        {"solid\nfacet normal 0 0 1e-400\n", 0},
        {"solid\nfacet normal 0 0 1\nouter loop\nvertex inf 0 0\n", 0},
        {"solid\nfacet normal 0 0 1\nouter loop\nvertex 0 1e999 0\n", 0},
        {"solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1e39\n", 0},
        {"solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1e-400\n", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseErrorLine(c.text), c.line) << c.text;
    }
}

TEST(ASCIISTLTest, ErrorsHandOnWhatWasReadAndEndTheTarget) {
    Read r;
    // The third facet has all its vertices and fails only at the misspelt "endlop", so it must
    // count neither as a facet nor in the box.
    std::string text = "solid\n" + facetText("0 0 0", "1 0 0", "0 1 0") +
                       facetText("5 0 0", "6 0 0", "5 1 0") +
                       "facet normal 0 0 1\nouter loop\nvertex 9 9 9\nvertex 9 9 9\nvertex 9 9 9\nendlop\n";
    EXPECT_THROW(read(r, text), ParseException);
    EXPECT_EQ(r.sink.facets.size(), 2u);
    EXPECT_EQ(r.sink.ends, 1);
    // The corner comes from the second facet; the vertices at 9 of the unfinished one are left
    // out.
    EXPECT_EQ(r.info.boundingBox.maximum, Vector3D(6, 1, 0));

    // A listener's interruption ends the read without ending the target.
    class Interrupted : public InputStream {
    public:
        void close() override {}
        bool isOpen() override { return true; }
        // The first read already throws, so the reader has no text at all when the interruption
        // arrives.
        size_t read(void*, size_t) override { throwException(InterruptedIOException()); }
    } interrupted;
    RecordingSink sink;
    ASCIISTLFileInfo info;
    info.target = &sink;
    // The interruption comes back as false, unlike a syntax error, which is thrown to the caller.
    EXPECT_FALSE(readASCIISTL(info, interrupted));
    EXPECT_EQ(sink.ends, 0);

    // Without a target the answer is false too, not an exception.
    info.target = nullptr;
    EXPECT_FALSE(readASCIISTL(info, interrupted));
}

TEST(ASCIISTLTest, FacetsReachTheTargetInBlocks) {
    std::vector<Facet> mesh = makeMesh(2000);
    Read r;
    read(r, written(mesh));
    ASSERT_TRUE(r.result);
    // Full blocks of 910 and the rest: 910 + 910 + 180 = 2000.
    EXPECT_EQ(r.sink.batches, (std::vector<size_t>{910, 910, 180}));
    // 0 at the start, one report per block, 1 at the end.
    ASSERT_EQ(r.sink.progressReports.size(), 5u);
    // After the first block 910 of 2000 facets are read, about 0.455 of the text.
    EXPECT_GT(r.sink.progressReports[1], 0.4);
    EXPECT_LT(r.sink.progressReports[1], r.sink.progressReports[2]);
    for (size_t i = 0; i < mesh.size(); ++i) {
        // Stops at the first difference, so a shift in the order does not report every later
        // facet.
        ASSERT_TRUE(facettest::samePositions(r.sink.facets[i], mesh[i])) << i;
    }
}

TEST(ASCIISTLTest, DetectorLooksForSolidInTheFirstLines) {
    qortest::TempFolder folder;
    std::string header = "solid binary";
    header.resize(80, ' ');
    // A count of 3 and 3 * 50 bytes of records. The explicit length 4 is needed because the
    // literal holds zero bytes, at which the string would otherwise end.
    header += std::string("\x03\0\0\0", 4) + std::string(150, '\x01');
    // A binary file whose header holds a line starting with "solid" and whose
    // count and records hold no control character: its size tells it apart.
    std::string binaryWithTextHeader = "solid part\n";
    binaryWithTextHeader.resize(80, ' ');
    // The count bytes 02 01 00 00 are 258, low byte first, which matches the size set next: 84 +
    // 50 * 258 = 12984 bytes.
    binaryWithTextHeader += std::string("\x02\x01\0\0", 4);
    binaryWithTextHeader.resize(84 + 50 * 258, 'A');
    struct Case {
        const char* name;
        std::string content;
        bool ascii;
    };
    // "solid" has to be a whole word at the start of a line, after blanks at most, and near the
    // start of the file: 20000 other characters before it are too many, and so is a first line of
    // 40000. Bytes above 127, in UTF-8 or Latin-1, do not make a file binary.
    const Case cases[] = {
        {"plain.stl", kOneFacet, true},
        {"tab.stl", "solid\tname\r\n", true},
        {"third-line.stl", "made by hand\r\n\r\n  \tsolid\r\n", true},
        {"cr-only.stl", "x\rsolid\r", true},
        {"binary.stl", header, false},
        {"word.stl", "solidx\nsolids", false},
        {"late.stl", std::string(20000, 'a') + "\nsolid\n", false},
        {"no-line-ends.stl", "solid " + std::string(40000, 'a'), false},
        {"utf8-name.stl", "solid W\xc3\xbcrfel\n", true},
        {"latin1-line.stl", "Erzeugt f\xfcr Fr\xe4se\nsolid\n", true},
        {"binary-text-header.stl", binaryWithTextHeader, false},
        {"empty.stl", "", false},
    };
    for (const Case& c : cases) {
        qortest::writeFile(folder / c.name, c.content);
        EXPECT_EQ(isASCIISTL(qortest::wide(folder / c.name)), c.ascii) << c.name;
    }
    // The detector answers false for a file it cannot open, whereas the reader below throws an
    // IOException.
    EXPECT_FALSE(isASCIISTL(qortest::wide(folder / "missing.stl")));

    ASCIISTLFileInfo info;
    RecordingSink sink;
    info.target = &sink;
    EXPECT_TRUE(readASCIISTL(info, qortest::wide(folder / "plain.stl")));
    EXPECT_EQ(sink.facets.size(), 1u);
    EXPECT_THROW(readASCIISTL(info, qortest::wide(folder / "missing.stl")), IOException);
}

TEST(ASCIISTLTest, EitherFormReadsThroughOneCall) {
    qortest::TempFolder folder;
    const std::vector<Facet> mesh = makeMesh(3);
    qortest::writeFile(folder / "text.stl", written(mesh));
    // The same mesh in binary form, so that both files must give equal facets through
    // readSTLFile().
    MemoryOutput binary(false);
    BinarySTLWriter writer(&binary);
    ASSERT_TRUE(writer.begin());
    ASSERT_TRUE(writer.addFacets(mesh.data(), mesh.size()));
    ASSERT_TRUE(writer.end());
    qortest::writeFile(folder / "binary.stl", binary.bytes);

    for (const char* name : {"text.stl", "binary.stl"}) {
        RecordingSink sink;
        EXPECT_TRUE(readSTLFile(sink, qortest::wide(folder / name))) << name;
        ASSERT_EQ(sink.facets.size(), mesh.size()) << name;
        for (size_t i = 0; i < mesh.size(); ++i)
            EXPECT_TRUE(facettest::samePositions(sink.facets[i], mesh[i])) << name << " " << i;
    }
    RecordingSink sink;
    EXPECT_THROW(readSTLFile(sink, qortest::wide(folder / "missing.stl")), IOException);
}

// A write or flush the output refuses is an answer, not an exception: false
// with the output's reason, and the run answers false to the end. Both text
// writers alike.
TEST(ASCIISTLTest, TextWritersAnswerAFailedOutputWithItsReason) {
    const std::vector<Facet> mesh = {makeFacet(0, 0, 0, 1, 0, 0, 0, 1, 0)};
    for (const bool vrml : {false, true}) {
        // The world writer leaves flushing the output to its caller.
        for (const bool atFlush : vrml ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
            SCOPED_TRACE(std::to_string(vrml) + " " + std::to_string(atFlush));
            MemoryOutput out(false);
            // Both writers are set on the same output, but only the chosen one is begun and used.
            ASCIISTLWriter stl(&out);
            VRMLWriter world(&out);
            FacetStream& writer = vrml ? static_cast<FacetStream&>(world) : stl;
            // The failure text is asked of the concrete writer, since the tests hold only a
            // FacetStream reference for the writing calls.
            auto failure = [&] { return vrml ? world.getFailureText() : stl.getFailureText(); };
            // The output still works here; it starts refusing only after begin() has succeeded.
            ASSERT_TRUE(writer.begin());
            if (atFlush) {
                out.failFlush = true;
                // The text writers buffer: the refusal comes out at the end at the latest.
                const bool added = writer.addFacets(mesh.data(), mesh.size());
                // Either call may be the one that answers false; if adding already failed, end()
                // is not called here.
                EXPECT_FALSE(added && writer.end());
            } else {
                // From here on the output takes no bytes, so the refusal comes from writing, not
                // from flushing.
                out.accept = 0;
                EXPECT_FALSE(writer.addFacets(mesh.data(), mesh.size()) && writer.end());
            }
            EXPECT_FALSE(failure().empty());
            // The failure lasts: both calls are repeated on the same writer and must still answer
            // false.
            EXPECT_FALSE(writer.addFacets(mesh.data(), mesh.size()));
            EXPECT_FALSE(writer.end());
        }
    }
}
