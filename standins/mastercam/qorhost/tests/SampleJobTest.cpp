// The main job on the bundled sample part, end to end in both host modes: the
// built qorhost loads the built add-in module, regenerates the seven operations
// and writes their files and pages. The toolpaths are checked against the
// sample's own shape and its STL, never against the kernel's numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "TestPaths.h"
#include "geometry/Vector3D.h"
#include "samples/MouldShape.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

struct Move {
    std::string kind;  // rapid, linear, arc-cw ...
    Vector3D to;
    double toolRadius = 0;
};

// The numbers of a text, read in the C locale whatever the process's is.
std::vector<double> numbersOf(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::vector<double> numbers;
    double value = 0;
    while (in >> value) {
        numbers.push_back(value);
    }
    return numbers;
}

// The value of the attribute `name` (" name='...'") in a line; empty when absent.
std::string attribute(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "='";
    const size_t start = line.find(key);
    if (start == std::string::npos) {
        return std::string();
    }
    const size_t from = start + key.size();
    const size_t end = line.find('\'', from);
    return end == std::string::npos ? std::string() : line.substr(from, end - from);
}

// The moves of an NC XML file in order, with the radius of the tool of their
// section. Positions are modal: a move without "to" stays where it was.
std::vector<Move> readMoves(const fs::path& path) {
    std::vector<Move> moves;
    std::ifstream in(path);
    std::string line;
    Vector3D position;
    double radius = 0;
    while (std::getline(in, line)) {
        if (line.size() < 2 || line[0] != '<') {
            continue;
        }
        const std::string kind = line.substr(1, line.find_first_of(" />", 1) - 1);
        if (kind == "tool") {
            const std::vector<double> diameter = numbersOf(attribute(line, "diameter"));
            if (diameter.size() == 1) {
                radius = diameter[0] / 2;
            }
            continue;
        }
        if (kind != "rapid" && kind != "linear" && kind != "arc-cw" && kind != "arc-ccw" &&
            kind != "circular") {
            continue;
        }
        const std::vector<double> to = numbersOf(attribute(line, "to"));
        if (to.size() == 3) {
            position = Vector3D(to[0], to[1], to[2]);
        }
        moves.push_back({kind, position, radius});
    }
    return moves;
}

struct Triangle {
    Vector3D a, b, c;
};

std::vector<Triangle> readStl(const fs::path& path) {
    const std::string bytes = qortest::readFile(path);
    std::vector<Triangle> triangles;
    if (bytes.size() < 84) {
        return triangles;
    }
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    for (uint32_t i = 0; i < count && 84 + 50 * (i + 1) <= bytes.size(); ++i) {
        float v[9];
        std::memcpy(v, bytes.data() + 84 + 50 * i + 12, sizeof v);
        triangles.push_back(
            {Vector3D(v[0], v[1], v[2]), Vector3D(v[3], v[4], v[5]), Vector3D(v[6], v[7], v[8])});
    }
    return triangles;
}

// Distance from p to the triangle (Ericson's closest-point construction).
double distance(const Vector3D& p, const Triangle& t) {
    const Vector3D ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    const double d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return (p - t.a).getLength();
    const Vector3D bp = p - t.b;
    const double d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return (p - t.b).getLength();
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return (p - (t.a + ab * (d1 / (d1 - d3)))).getLength();
    const Vector3D cp = p - t.c;
    const double d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return (p - t.c).getLength();
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return (p - (t.a + ac * (d2 / (d2 - d6)))).getLength();
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return (p - (t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).getLength();
    const double denominator = 1 / (va + vb + vc);
    return (p - (t.a + ab * (vb * denominator) + ac * (vc * denominator))).getLength();
}

double distance(const Vector3D& p, const std::vector<Triangle>& mesh) {
    double nearest = HUGE_VAL;
    for (const Triangle& t : mesh) {
        // Only triangles whose box comes near enough can be nearer.
        const double low = std::min({t.a.z, t.b.z, t.c.z});
        const double left = std::min({t.a.x, t.b.x, t.c.x}), right = std::max({t.a.x, t.b.x, t.c.x});
        const double front = std::min({t.a.y, t.b.y, t.c.y}), back = std::max({t.a.y, t.b.y, t.c.y});
        if (p.x < left - nearest || p.x > right + nearest || p.y < front - nearest || p.y > back + nearest ||
            p.z < low - nearest) {
            continue;
        }
        nearest = std::min(nearest, distance(p, t));
    }
    return nearest;
}

const char* const kOperations[] = {"1-Roughing", "2-Z-level", "3-Finishing", "4-Pocket",
                                   "5-Drilling", "6-Pencil",  "7-Spiral"};
// The operations that cut with the ball on the part's surfaces, and whether
// their feed moves keep to it (pencil links from corner to corner lift off it).
const struct {
    const char* operation;
    bool onSurface;
} kBallFinishing[] = {{"3-Finishing", true}, {"6-Pencil", false}, {"7-Spiral", true}};

// The text of the element with the id in a page ("id=\"name\">text<").
std::string elementText(const std::string& page, const std::string& id) {
    const std::string key = "id=\"" + id + "\">";
    const size_t start = page.find(key);
    if (start == std::string::npos) {
        return "(no element '" + id + "')";
    }
    const size_t from = start + key.size();
    return page.substr(from, page.find('<', from) - from);
}

// The text of the cell beside the row's heading ("<th>heading</th>\n<td ...>text<").
std::string rowText(const std::string& page, const std::string& heading) {
    const size_t row = page.find("<th>" + heading + "</th>");
    const size_t cell = row == std::string::npos ? row : page.find("<td", row);
    if (cell == std::string::npos) {
        return "(no row '" + heading + "')";
    }
    const size_t from = page.find('>', cell) + 1;
    return page.substr(from, page.find('<', from) - from);
}

// The number as the pages write it: no trailing zeros.
std::string pageNumber(double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

class SampleJobTest : public ::testing::Test {
protected:
    qortest::ProgramRun runSample(const std::vector<std::string>& options, const fs::path& out) {
        std::vector<std::string> arguments = {"run", SAMPLE_PART, "--out", out.string()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return qortest::runProgram(QORHOST_PROGRAM, arguments, home.path());
    }

    // Every oracle of the sample job on the files of one run.
    void checkSampleJob(const std::vector<std::string>& options) {
        const bool interfaceThread =
            std::find(options.begin(), options.end(), "--single-threaded") != options.end();
        // Logs the add-in's folder holds from before are never taken for this run's.
        const fs::path intermediate = home / "cache" / "qor" / "tmp" / "Lumaro" / "qor";
        fs::create_directories(intermediate);
        for (fs::path folder = intermediate; folder != home / "cache"; folder = folder.parent_path()) {
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        }
        for (size_t id = 1; id <= std::size(kOperations); ++id) {
            qortest::writeFile(intermediate / ("qor" + std::to_string(id) + ".log"), "an earlier run\n");
        }

        const fs::path out = home / "out";
        const qortest::ProgramRun run = runSample(options, out);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        for (const char* operation : kOperations) {
            SCOPED_TRACE(operation);
            for (const char* ending : {".nci", ".tp.xml", ".html", "-statistics.html"}) {
                EXPECT_GT(fs::file_size(out / (std::string(operation) + ending)), 0u) << ending;
                EXPECT_NE(run.out.find(std::string(operation) + ending), std::string::npos) << run.out;
            }
            // On the interface thread the regeneration keeps its log. (Not the
            // kernel's "Generating toolpath": a quick job can be done by the
            // first poll of its state.)
            const fs::path log = out / (std::string(operation) + ".log");
            if (interfaceThread) {
                EXPECT_NE(qortest::readFile(log).find("Generation completed"), std::string::npos);
            }
            if (fs::exists(log)) {
                EXPECT_NE(qortest::readFile(log), "an earlier run\n");
            }
        }
        for (const char* stl :
             {"1-Roughing.part.stl", "2-Z-level.part.stl", "3-Finishing.part.stl", "6-Pencil.part.stl",
              "7-Spiral.part.stl", "stock.stl", "mould.part", "mould.part.meshes.stl"}) {
            EXPECT_TRUE(fs::exists(out / stl)) << stl;
        }
        // The stock after machining is thinned, not a column per cell (90 MB).
        EXPECT_LE(fs::file_size(out / "stock.stl"), 10'000'000u);
        for (const char* row :
             {"1 Roughing", "2 Z-level", "3 Finishing", "4 Pocket", "5 Drilling", "6 Pencil", "7 Spiral"}) {
            EXPECT_NE(run.out.find(row), std::string::npos) << row;
        }

        // The pages name the operation and its tool as the toolpath has it.
        for (int number = 1; number <= static_cast<int>(std::size(kOperations)); ++number) {
            const std::string operation = kOperations[number - 1];
            SCOPED_TRACE(operation);
            const std::string sheet = qortest::readFile(out / (operation + ".html"));
            const std::string statistics = qortest::readFile(out / (operation + "-statistics.html"));
            const std::vector<Move> moves = readMoves(out / (operation + ".tp.xml"));
            ASSERT_FALSE(moves.empty());
            EXPECT_EQ(elementText(sheet, "operation-id"), std::to_string(number));
            EXPECT_EQ(elementText(sheet, "tool-diameter"), pageNumber(2 * moves.front().toolRadius) + " mm");
            EXPECT_EQ(elementText(statistics, "description"),
                      std::to_string(number) + " - " + operation.substr(operation.find('-') + 1));
            // Both count the toolpath's moves.
            EXPECT_EQ(sheet.find("id=\"no-moves\""), std::string::npos);
            EXPECT_GT(numbersOf(elementText(sheet, "linear-moves")).at(0), 0);
            EXPECT_GT(numbersOf(rowText(statistics, "Linear moves")).at(0), 0);
            EXPECT_GT(numbersOf(rowText(statistics, "Total")).at(0), 0);
            // The part's tool has its lengths, and the picture drawn from them holds more than the
            // background.
            const std::string toolpath = qortest::readFile(out / (operation + ".tp.xml"));
            EXPECT_NE(toolpath.find("flute-length='20' shoulder-length='30' body-length='50'"),
                      std::string::npos);
            const std::string picture = "tool" + std::to_string(number) + ".bmp";
            EXPECT_NE(sheet.find("src=\"" + picture + "\""), std::string::npos);
            const std::string bitmap = qortest::readFile(out / picture);
            ASSERT_GT(bitmap.size(), 57u);
            EXPECT_NE(bitmap.find_first_not_of(bitmap.substr(54, 3), 54), std::string::npos) << picture;
        }

        // Every move stays inside the stock grown by its tool's radius.
        for (const char* operation : kOperations) {
            SCOPED_TRACE(operation);
            const std::vector<Move> moves = readMoves(out / (std::string(operation) + ".tp.xml"));
            ASSERT_FALSE(moves.empty());
            for (const Move& m : moves) {
                const double r = m.toolRadius + 1e-6;
                ASSERT_GT(m.toolRadius, 0);
                ASSERT_TRUE(m.to.x >= -r && m.to.x <= mould::kStockSize[0] + r && m.to.y >= -r &&
                            m.to.y <= mould::kStockSize[1] + r && m.to.z >= -r &&
                            m.to.z <= mould::kStockSize[2] + r)
                    << m.kind << " to " << m.to.x << " " << m.to.y << " " << m.to.z;
            }
        }

        // The ball's centre on the finishing operations' cutting moves never
        // comes nearer the part than its radius, and lies on that offset
        // surface within the tolerance where the operation keeps to the part.
        const std::vector<Triangle> part = readStl(SAMPLE_PART + std::string(".meshes.stl"));
        ASSERT_FALSE(part.empty());
        for (const auto& [operation, keepsToSurface] : kBallFinishing) {
            SCOPED_TRACE(operation);
            const std::vector<Move> moves = readMoves(out / (std::string(operation) + ".tp.xml"));
            size_t checked = 0;
            size_t onSurface = 0;
            // About 200 moves spread over the toolpath.
            const size_t step = std::max<size_t>(moves.size() / 200, 1);
            for (size_t i = 0; i < moves.size(); i += step) {
                const Move& m = moves[i];
                if (m.kind == "rapid") {
                    continue;
                }
                const double d = distance(m.to + Vector3D(0, 0, m.toolRadius), part);
                EXPECT_GE(d, m.toolRadius - 0.02) << "gouge at " << m.to.x << " " << m.to.y << " " << m.to.z;
                ++checked;
                onSurface += d <= m.toolRadius + 0.02 ? 1 : 0;
            }
            ASSERT_GT(checked, 50u);
            // Leads and links above the part are the only feed moves off it.
            if (keepsToSurface) {
                EXPECT_GT(onSurface, checked * 9 / 10) << onSurface << " of " << checked;
            }
        }

        // Drilling reaches each hole's centre at its depth and goes no deeper.
        const std::vector<Move> drilling = readMoves(out / "5-Drilling.tp.xml");
        for (const auto& [x, y] : mould::kHoles) {
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
            double deepest = HUGE_VAL;
            for (const Move& m : drilling) {
                if (std::hypot(m.to.x - x, m.to.y - y) < 1e-3) {
                    deepest = std::min(deepest, m.to.z);
                }
            }
            EXPECT_NEAR(deepest, mould::kTop - mould::kHoleDepth, 1e-3);
        }
        for (const Move& m : drilling) {
            EXPECT_GE(m.to.z, mould::kTop - mould::kHoleDepth - 1e-3);
        }
    }

    qortest::TempFolder home;
};

}  // namespace

TEST_F(SampleJobTest, OnTheHostsWorkers) { checkSampleJob({}); }

TEST_F(SampleJobTest, OnTheInterfaceThread) { checkSampleJob({"--single-threaded"}); }
