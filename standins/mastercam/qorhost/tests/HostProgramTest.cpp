// The host program end to end: the built qorhost loading the built add-in
// module, on the bundled sample part and on damaged or incomplete parts.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/system/FileUrl.h"
#include "geometry/Vector3D.h"
#include "qor/document/ParametersDocument.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/Parameters.h"
#include "samples/MouldShape.h"
#include "standins/mastercam/HostControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// The number a text starts with, read in the C locale; 0 when it starts with none.
double leadingNumber(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

class HostProgramTest : public ::testing::Test {
protected:
    qortest::ProgramRun host(const std::vector<std::string>& arguments) {
        return qortest::runProgram(QORHOST_PROGRAM, arguments, home.path());
    }
    // The sample part copied into the test's folder, with its meshes.
    fs::path copySample() {
        const fs::path part = home / "mould.part";
        fs::copy_file(SAMPLE_PART, part);
        fs::copy_file(std::string(SAMPLE_PART) + ".meshes.stl", home / "mould.part.meshes.stl");
        return part;
    }

    qortest::TempFolder home;
};

}  // namespace

TEST_F(HostProgramTest, BadArgumentsAndUnreadablePartsExitWithTwoAndWriteNothing) {
    const qortest::ProgramRun help = host({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("toolpaths come from this project's own toolpath kernel library"),
              std::string::npos)
        << help.out;

    const struct {
        const char* option;
        const char* value;
        const char* error;
    } refusals[] = {
        {"--fast", nullptr, "unknown option '--fast'"},
        {"--op", "facing", "unknown strategy 'facing' (the strategies: adaptive_clearing, "},
        {"--op", "drilling=holes.param.xml", "a parameters document of the drilling strategy does not name"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.error);
        std::vector<std::string> arguments = {"run", SAMPLE_PART, "--out", (home / "out").string(),
                                              refusal.option};
        if (refusal.value != nullptr) {
            arguments.push_back(refusal.value);
        }
        const qortest::ProgramRun unknown = host(arguments);
        EXPECT_EQ(unknown.exitCode, 2);
        EXPECT_NE(unknown.err.find(refusal.error), std::string::npos) << unknown.err;
        EXPECT_NE(unknown.err.find("usage: qorhost run PART"), std::string::npos) << unknown.err;
        EXPECT_FALSE(fs::exists(home / "out"));
    }

    struct Case {
        const char* name;
        std::string text;  // the part file's content; empty: no file at all
    } cases[] = {
        {"missing", ""},
        {"not json", "{\"format\": \"qor host part\", \"sections\": {"},
        {"another format", "{\"format\": \"text\", \"version\": 1, \"sections\": {}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path part = home / (std::string(c.name) + ".part");
        if (!c.text.empty()) {
            std::ofstream(part) << c.text;
        }
        const fs::path out = home / (std::string(c.name) + "-out");
        const qortest::ProgramRun run = host({"run", part.string(), "--out", out.string()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("cannot read the part file"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // A sample whose binary records were cut short.
    const fs::path part = copySample();
    std::string text = qortest::readFile(part);
    const size_t record = text.find("\"record\": \"");
    ASSERT_NE(record, std::string::npos);
    text.insert(record + 11, "!");
    std::ofstream(part, std::ios::trunc) << text;
    const qortest::ProgramRun damaged = host({"run", part.string(), "--out", (home / "out").string()});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_FALSE(fs::exists(home / "out"));
}

// Another process holds the intermediate folder: the run takes a subfolder
// named by its process number, which nothing takes again, and removes it when it ends.
TEST_F(HostProgramTest, APerProcessIntermediateFolderGoesWithItsProcess) {
    const fs::path part = copySample();
    const fs::path intermediate = home / "cache" / "qor" / "tmp" / "Lumaro" / "qor";
    fs::create_directories(intermediate);
    for (fs::path folder = intermediate; folder != home / "cache"; folder = folder.parent_path()) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    const int lock = ::open((intermediate / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const qortest::ProgramRun run =
        host({"run", part.string(), "--out", (home / "out").string(), "--single-threaded"});
    ::close(lock);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const fs::directory_entry& entry : fs::directory_iterator(intermediate)) {
        EXPECT_FALSE(entry.is_directory()) << entry.path();
    }
}

TEST_F(HostProgramTest, MissingExternalStlFailsTheOperationsThatReadIt) {
    const fs::path part = home / "external.part";
    const fs::path stl = home / "gone.stl";
    ASSERT_EQ(
        qortest::runProgram(MAKE_SAMPLE_PROGRAM, {part.string(), "--external-stl", stl.string()}, home.path())
            .exitCode,
        0);
    const qortest::ProgramRun run = host({"run", part.string(), "--out", (home / "out").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("The external stereolithography file '" + stl.string() + "' does not exist."),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("1 Roughing"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("failed"), std::string::npos) << run.out;
}

// A full output folder: the job ends with exit status 1 and the messages of
// what it could not write, and every output there is whole.
TEST_F(HostProgramTest, OutputsThatCannotBeWrittenFailTheJobAndNothingCutShortStays) {
    const fs::path part = copySample();
    const fs::path out = home / "out";
    // Files of at most 48 KiB: the larger outputs cannot be written.
    const qortest::ProgramRun run =
        qortest::runProgram("/bin/sh",
                            {"-c", "trap '' XFSZ; ulimit -f 96; exec \"$0\" \"$@\"", QORHOST_PROGRAM, "run",
                             part.string(), "--out", out.string(), "--single-threaded"},
                            home.path());
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("cannot write "), std::string::npos) << run.err;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        const std::string text = qortest::readFile(entry.path());
        if (name.ends_with(".tp.xml")) {
            EXPECT_NE(text.rfind("</"), std::string::npos) << name;
            EXPECT_EQ(text.find_last_not_of(" \r\n"), text.rfind('>')) << name;
        } else if (name.ends_with(".stl") && text.size() >= 84) {
            uint32_t count = 0;
            std::memcpy(&count, text.data() + 80, 4);
            EXPECT_EQ(text.size(), 84 + 50 * static_cast<size_t>(count)) << name;
        }
    }
}

// The add-in looks for the kernel in its own folder (and the preferences'
// kernel folders), nowhere else: a host folder without the library fails
// every operation with the cause.
TEST_F(HostProgramTest, WithoutTheKernelLibraryEveryOperationFailsWithItsCause) {
    const fs::path folder = home / "host";
    fs::create_directories(folder);
    const fs::path built = fs::path(QORHOST_PROGRAM).parent_path();
    fs::copy_file(QORHOST_PROGRAM, folder / "qorhost");
    fs::copy_file(built / "qorhook.so", folder / "qorhook.so");
    // The add-in finds the platform's libraries beside itself, as installed.
    for (const char* library : {"libqoros.so", "libqorui.so", "libqorgl.so", "libmchost.so"}) {
        fs::create_symlink(fs::canonical(built / library), folder / library);
    }
    const fs::path part = copySample();
    const qortest::ProgramRun run = qortest::runProgram(
        (folder / "qorhost").string(), {"run", part.string(), "--out", (home / "out").string()}, home.path());
    EXPECT_EQ(run.exitCode, 1);
    const std::string cause =
        "The toolpath kernel library could not be loaded: " + (folder / "libXQKernel.so").string() + ": ";
    EXPECT_NE(run.err.find(cause), std::string::npos) << run.err;
    // The library's path once, not again in the loader's reason.
    EXPECT_EQ(run.err.find(cause + (folder / "libXQKernel.so").string()), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("  ok\n"), std::string::npos) << run.out;
    EXPECT_EQ((run.out + run.err).find("Empty toolpath"), std::string::npos) << run.out << run.err;
}

// Installed in folders whose names no URL holds as they stand ('%41' reads
// back as 'A', '#' starts a fragment, blanks, quotes and accents): the job
// makes every operation's pages and shows the first-run page it ships.
TEST_F(HostProgramTest, AnInstallationInAFolderOfAnyNameMakesEveryReport) {
    const fs::path folder = home / "Programs a%41b" / "q#1 o'r \xc3\xa9t\xc3\xa9";
    fs::create_directories(folder);
    const fs::path built = fs::path(QORHOST_PROGRAM).parent_path();
    fs::copy_file(QORHOST_PROGRAM, folder / "qorhost");
    fs::copy_file(built / "qorhook.so", folder / "qorhook.so");
    for (const char* library : {"libqoros.so", "libqorui.so", "libqorgl.so", "libmchost.so", "libXQKernel.so",
                                "libXQSimulation.so"}) {
        fs::create_symlink(fs::canonical(built / library), folder / library);
    }
    for (const char* shipped : {"stylesheets", "data"}) {
        fs::copy(built / shipped, folder / shipped, fs::copy_options::recursive);
    }
    const fs::path part = copySample();
    const fs::path out = home / "out";
    const qortest::ProgramRun run = qortest::runProgram(
        (folder / "qorhost").string(),
        {"run", part.string(), "--out", out.string(), "--op", "parallel", "--single-threaded"}, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("no setup sheet or statistics page"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("no report"), std::string::npos) << run.out;
    size_t sheets = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("-statistics.html")) {
            ++sheets;
            const std::string sheet = name.substr(0, name.size() - 16) + ".html";
            EXPECT_TRUE(fs::exists(out / sheet)) << sheet;
            EXPECT_NE(qortest::readFile(entry.path()).find("</html>"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(sheets, 8u) << run.out;
    // The page shown names the shipped file, whatever its folder's name.
    const std::string asked = "qorhost: the add-in shows ";
    const size_t at = run.out.find(asked);
    ASSERT_NE(at, std::string::npos) << run.out;
    const size_t start = at + asked.size();
    const std::string url = run.out.substr(start, run.out.find(" in its browser window", start) - start);
    EXPECT_EQ(url.find('#'), std::string::npos) << url;
    const Validified<std::u16string> page = fileUrlToPath(fromUTF8(url));
    ASSERT_TRUE(page.isValid()) << url;
    EXPECT_EQ(fs::path(toUTF8(*page)), folder / "data" / "first_time_en.html") << url;
}

TEST_F(HostProgramTest, CreatedOperationMachinesThePartAndItsNextRunComesFromTheCache) {
    const fs::path part = copySample();
    const fs::path out = home / "out";
    // The desktop's opener, first on the path: it notes each call.
    const fs::path bin = home / "bin";
    fs::create_directories(bin);
    qortest::writeFile(bin / "xdg-open", "#!/bin/sh\necho \"$@\" >> '" + (home / "opened").string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all, fs::perm_options::replace);
    const char* path = std::getenv("PATH");
    const qortest::ProgramRun run = qortest::runProgram(
        QORHOST_PROGRAM,
        {"run", part.string(), "--out", out.string(), "--op", "parallel", "--single-threaded"}, home.path(),
        {"PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin")});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[+] parallel: operation 8 created"), std::string::npos) << run.out;
    // The strategy column names each operation's strategy as the add-in has
    // it, not the comment of its record ("QOR" for a created one, "Z-level"
    // for the sample's contour).
    const struct {
        const char* operation;
        const char* strategy;
    } rows[] = {{"1 Roughing", "parallel roughing"},
                {"2 Z-level", "contour"},
                {"3 Finishing", "parallel finishing"},
                {"4 Pocket", "2D pocket"},
                {"5 Drilling", "drilling"},
                {"6 Pencil", "pencil"},
                {"7 Spiral", "spiral"},
                {"8 Parallel finishing", "parallel finishing"}};
    for (const auto& row : rows) {
        const size_t start = run.out.find(std::string("\n") + row.operation);
        ASSERT_NE(start, std::string::npos) << row.operation << "\n" << run.out;
        const std::string line = run.out.substr(start + 1, run.out.find('\n', start + 1) - start - 1);
        EXPECT_EQ(line.substr(24, line.find("  ", 24) - 24), row.strategy) << line;
    }
    // A fresh home: the add-in's first command showed its first-run page in
    // its browser window, which a batch job prints (and closes).
    EXPECT_FALSE(fs::exists(home / "opened")) << qortest::readFile(home / "opened");
    EXPECT_NE(run.out.find("qorhost: the add-in shows file://"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("first_time_en.html in its browser window\n"), std::string::npos) << run.out;
    // The page it names is shipped there.
    const std::string asked = "qorhost: the add-in shows ";
    if (const size_t at = run.out.find(asked); at != std::string::npos) {
        const size_t start = at + asked.size();
        const std::string url = run.out.substr(start, run.out.find(" in its browser window", start) - start);
        const Validified<std::u16string> page = fileUrlToPath(fromUTF8(url));
        ASSERT_TRUE(page.isValid()) << url;
        EXPECT_TRUE(fs::is_regular_file(toUTF8(*page))) << url;
    }

    // Its files carry its position and strategy, not the time the add-in
    // named it with, so a rerun writes the same names.
    const std::string stem = "8-Parallel_finishing";
    ASSERT_TRUE(fs::exists(out / (stem + ".tp.xml")));
    // The sheet's "OK and generate" regenerated it once; the job's run found
    // the operation unchanged and replayed the cached toolpath.
    const std::string log = qortest::readFile(out / (stem + ".log"));
    EXPECT_NE(log.find("Generating toolpath from cache."), std::string::npos) << log;
    const std::string toolpath = qortest::readFile(out / (stem + ".tp.xml"));
    EXPECT_NE(toolpath.find("<linear"), std::string::npos);
    for (const char* ending : {".nci", ".html", "-statistics.html", ".part.stl"}) {
        EXPECT_TRUE(fs::exists(out / (stem + ending))) << ending;
    }
}

// A created operation is given its geometry on its geometry page as a user
// would: a 2D pocket a closed chain of the part, drilling the part's points
// typed as drill points, morph the boss's top edge (two curves outside the
// part's boundaries) as its guide curves, swarf the pocket's walls.
TEST_F(HostProgramTest, CreatedOperationsTakeTheirGeometryOnTheGeometryPage) {
    const fs::path part = copySample();
    const qortest::ProgramRun run = host({"run", part.string(), "--out", (home / "out").string(), "--op",
                                          "pocket_2d", "--op", "drilling", "--op", "morph"});
    EXPECT_EQ(run.err.find("gave the operation no geometry"), std::string::npos) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* const operation : {"\n8 2D pocket", "\n9 Drilling", "\n10 Morph"}) {
        SCOPED_TRACE(operation + 1);
        const size_t row = run.out.find(operation);
        ASSERT_NE(row, std::string::npos) << run.out;
        const std::string line = run.out.substr(row + 1, run.out.find('\n', row + 1) - row - 1);
        EXPECT_TRUE(line.ends_with("  ok")) << line;
        // The columns from the right: result, time, cutting length, moves.
        std::vector<std::string> words;
        std::istringstream columns(line);
        for (std::string word; columns >> word;) {
            words.push_back(word);
        }
        ASSERT_GE(words.size(), 4u) << line;
        EXPECT_GT(std::stol(words[words.size() - 4]), 0) << line;
        EXPECT_GT(leadingNumber(words[words.size() - 3]), 0) << line;
    }
    // Morph's passes blend from one half of the boss's top edge to the other
    // over its top face: from the edge to the middle and never outside it.
    const std::string morph = qortest::readFile(home / "out" / "10-Morph.tp.xml");
    double nearest = HUGE_VAL;
    double farthest = 0;
    const std::string key = "<linear to='";
    for (size_t at = morph.find(key); at != std::string::npos; at = morph.find(key, at + 1)) {
        std::istringstream position(morph.substr(at + key.size(), morph.find('\'', at + key.size())));
        position.imbue(std::locale::classic());
        double x = 0, y = 0, z = 0;
        ASSERT_TRUE(position >> x >> y >> z) << morph.substr(at, 60);
        if (std::abs(z - mould::kBossTop) < 1e-6) {
            const double fromCentre = std::hypot(x - mould::kBoss[0], y - mould::kBoss[1]);
            nearest = std::min(nearest, fromCentre);
            farthest = std::max(farthest, fromCentre);
        }
    }
    EXPECT_LT(nearest, 1.0);
    EXPECT_NEAR(farthest, mould::kBoss[2], 0.01);
}

namespace {

// How far a point lies from a triangle.
double distanceToTriangle(const Vector3D& p, const std::array<Vector3D, 3>& t) {
    auto segment = [&](const Vector3D& a, const Vector3D& b) {
        const Vector3D d = b - a;
        const double l2 = d.getSquaredLength();
        const double along = l2 > 0 ? std::clamp((p - a).dot(d) / l2, 0.0, 1.0) : 0.0;
        return (p - (a + d * along)).getLength();
    };
    const Vector3D n = (t[1] - t[0]).cross(t[2] - t[0]);
    if (n.isNonZero()) {
        const Vector3D unit = n.normalized();
        const double height = (p - t[0]).dot(unit);
        const Vector3D q = p - unit * height;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            inside = inside && (t[(k + 1) % 3] - t[k]).cross(q - t[k]).dot(unit) >= 0;
        }
        if (inside) {
            return std::abs(height);
        }
    }
    return std::min({segment(t[0], t[1]), segment(t[1], t[2]), segment(t[2], t[0])});
}

}  // namespace

// Swarf is given the part's walls (on the sample the pocket's four walls) as
// its drive surfaces, and the add-in cuts them from the pocket's side with the
// default settings; the host program reads its five-axis NCI like any other.
TEST_F(HostProgramTest, SwarfTakesThePartsWallsAsItsDriveSurfaces) {
    const fs::path part = copySample();
    const fs::path out = home / "out";
    const qortest::ProgramRun run = host({"run", part.string(), "--out", out.string(), "--op", "swarf"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.err.find("gave the operation no geometry"), std::string::npos) << run.err;
    const size_t row = run.out.find("\n8 Swarf");
    ASSERT_NE(row, std::string::npos) << run.out;
    const std::string line = run.out.substr(row + 1, run.out.find('\n', row + 1) - row - 1);
    EXPECT_TRUE(line.ends_with("  ok")) << line;
    std::istringstream words(line.substr(24));
    std::string strategy;
    long moves = 0;
    ASSERT_TRUE(words >> strategy >> moves) << line;
    EXPECT_GT(moves, 0) << line;
    const std::string toolpath = qortest::readFile(out / "8-Swarf.tp.xml");
    EXPECT_NE(toolpath.find("<linear5d "), std::string::npos);
    // The drive surfaces the kernel saw: the pocket's walls, from its floor to the top face.
    const std::string stl = qortest::readFile(out / "8-Swarf.part.stl");
    ASSERT_GT(stl.size(), 84u + 50u);
    std::vector<std::array<Vector3D, 3>> walls;
    for (size_t at = 84; at + 50 <= stl.size(); at += 50) {
        float corners[9];
        std::memcpy(corners, stl.data() + at + 12, sizeof corners);
        std::array<Vector3D, 3>& wall = walls.emplace_back();
        for (int k = 0; k < 3; ++k) {
            const float x = corners[3 * k], y = corners[3 * k + 1], z = corners[3 * k + 2];
            EXPECT_TRUE(x >= mould::kPocket[0] && x <= mould::kPocket[2] && y >= mould::kPocket[1] &&
                        y <= mould::kPocket[3] && z >= mould::kPocketFloor && z <= mould::kTop)
                << x << " " << y << " " << z;
            wall[k] = Vector3D(x, y, z);
        }
    }
    // Every feed move stands in the pocket, over its floor (within the walls'
    // bottom edges, a grid step in from the top ones), and the tool's flank,
    // from the tip to the top face, keeps off every wall (the tool shrunk by
    // the tolerance touches none): never on a wall's material side, nor
    // running on into the next wall.
    const size_t toolAt = toolpath.find("<tool ");
    ASSERT_NE(toolAt, std::string::npos);
    const double radius = leadingNumber(toolpath.substr(toolpath.find("diameter='", toolAt) + 10)) / 2;
    const double tolerance = 0.025;  // the swarf operation's default in millimetres
    auto field = [&](size_t from, const std::string& name, Vector3D& value) {
        const size_t at = toolpath.find(name + "='", from);
        if (at == std::string::npos || at > toolpath.find('>', from)) {
            return;
        }
        std::istringstream text(toolpath.substr(at + name.size() + 2, 64));
        text.imbue(std::locale::classic());
        text >> value.x >> value.y >> value.z;
    };
    Vector3D tip, axis(0, 0, 1), previous;
    size_t cuts = 0;
    double nearest = HUGE_VAL;
    for (size_t at = toolpath.find("<section>"); at != std::string::npos; at = toolpath.find('<', at + 1)) {
        const bool feed = toolpath.compare(at, 10, "<linear5d ") == 0;
        if (!feed && toolpath.compare(at, 6, "<rapid") != 0) {
            continue;
        }
        previous = tip;
        field(at, "to", tip);
        field(at, "direction", axis);
        if (!feed) {
            continue;
        }
        ++cuts;
        const double in = mould::kGridStep - 1e-6;
        EXPECT_TRUE(tip.x >= mould::kPocket[0] + in && tip.x <= mould::kPocket[2] - in &&
                    tip.y >= mould::kPocket[1] + in && tip.y <= mould::kPocket[3] - in &&
                    tip.z >= mould::kPocketFloor - 1e-6)
            << tip.x << " " << tip.y << " " << tip.z;
        for (double t = 0; t <= 1; t += 0.125) {
            const Vector3D on = previous + (tip - previous) * t;
            for (double up = 0; on.z + up * axis.z <= mould::kTop; up += 0.25) {
                const Vector3D flank = on + axis * up;
                for (const auto& wall : walls) {
                    nearest = std::min(nearest, distanceToTriangle(flank, wall));
                }
            }
        }
    }
    EXPECT_GT(cuts, 0u);
    EXPECT_GE(nearest, radius - tolerance);
    EXPECT_LE(nearest, radius + tolerance);
    // The add-in's statistics count the toolpath's moves.
    const std::string statistics = qortest::readFile(out / "8-Swarf-statistics.html");
    const size_t heading = statistics.find("<th>Linear moves</th>");
    ASSERT_NE(heading, std::string::npos) << statistics;
    const size_t cell = statistics.find('>', statistics.find("<td", heading)) + 1;
    EXPECT_GT(std::stol(statistics.substr(cell, statistics.find('<', cell) - cell)), 0);
}

namespace {

// The sample's finishing operation (its third) as the add-in loads it from
// its record and writes it as a parameters document, in the part's unit.
void exportSampleFinishing(const fs::path& document) {
    mastercam::control::HostScope host;
    mastercam::control::loadPartFile(SAMPLE_PART);
    MasterCam::beginSession();
    Parameters set;
    std::vector<std::u16string> warnings;
    ASSERT_TRUE(Parameters::loadFromOperation(3, set, warnings));
    ASSERT_TRUE(exportParametersToFile(set, fromUTF8(document.string()), UNIT_MILLIMETERS));
}

// The spacing of a parallel toolpath's passes: the most common gap between
// the y values of its passes (the passes run along x), each the end of many
// feed moves; a lead's moves end at y values of their own.
double passSpacing(const fs::path& toolpath) {
    const std::string text = qortest::readFile(toolpath);
    std::map<double, int> ends;  // y (to 1 um) -> feed moves ending there
    for (size_t at = text.find("<linear to='"); at != std::string::npos;
         at = text.find("<linear to='", at + 1)) {
        std::istringstream point(text.substr(at + 12, 64));
        point.imbue(std::locale::classic());
        double x = 0;
        double y = 0;
        if (point >> x >> y) {
            ++ends[std::round(y * 1000) / 1000];
        }
    }
    std::vector<double> passes;
    for (const auto& [y, count] : ends) {
        if (count >= 10) {
            passes.push_back(y);
        }
    }
    std::map<double, int> gaps;
    for (size_t i = 1; i < passes.size(); ++i) {
        ++gaps[std::round((passes[i] - passes[i - 1]) * 1000) / 1000];
    }
    const auto most = std::max_element(gaps.begin(), gaps.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == gaps.end() ? 0 : most->first;
}

}  // namespace

// The sample's finishing parameters exported, their stepover changed in the
// document, and an operation made of it with --op: the add-in imports it into
// the new operation's sheet, which regenerates it with that stepover.
TEST_F(HostProgramTest, AnImportedParametersDocumentMakesTheOperation) {
    const fs::path document = home / "finishing.param.xml";
    exportSampleFinishing(document);
    std::string text = qortest::readFile(document);
    const std::string was = "<stepover enabled=\"yes\" value=\"0.8\"";
    const size_t stepover = text.find(was);
    ASSERT_NE(stepover, std::string::npos) << text;
    text.replace(stepover, was.size(), "<stepover enabled=\"yes\" value=\"2\"");
    qortest::writeFile(document, text);

    const fs::path part = copySample();
    const fs::path out = home / "out";
    const qortest::ProgramRun run =
        host({"run", part.string(), "--out", out.string(), "--op", "parallel=" + document.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[+] parallel: operation 8 imported from " + document.string()), std::string::npos)
        << run.out;
    EXPECT_EQ(run.err.find("gave the operation no geometry"), std::string::npos) << run.err;
    EXPECT_NEAR(passSpacing(out / "3-Finishing.tp.xml"), 0.8, 1e-9);
    EXPECT_NEAR(passSpacing(out / "8-Parallel_finishing.tp.xml"), 2, 1e-9);
    // The operation keeps the document's set: the part saved back holds it.
    mastercam::control::HostScope host;
    mastercam::control::loadPartFile((out / "mould.part").string());
    MasterCam::beginSession();
    Parameters set;
    std::vector<std::u16string> warnings;
    ASSERT_TRUE(Parameters::loadFromOperation(8, set, warnings));
    EXPECT_EQ(set.get<double>(ParameterID::STEPOVER), 2);
    EXPECT_EQ(set.get<Strategy::Type>(ParameterID::STRATEGY), Strategy::PARALLEL);
}

// A document that cannot be imported stops the run with exit status 2 and
// writes nothing: caught before the part is read when it cannot be read, is
// damaged or is another strategy's, and by the add-in's import when the host
// cannot tell (here: its namespace in other letters).
TEST_F(HostProgramTest, ADocumentThatCannotBeImportedWritesNothing) {
    const fs::path document = home / "finishing.param.xml";
    exportSampleFinishing(document);
    const std::string text = qortest::readFile(document);
    const std::string space = "/xml/2003/qor-parameters/1.0";
    std::string otherSpace = text;
    for (size_t at = otherSpace.find(space); at != std::string::npos; at = otherSpace.find(space, at + 1)) {
        otherSpace.replace(at, space.size(), "/XML/2003/qor-parameters/1.0");
    }
    const struct {
        const char* name;
        std::string text;
        const char* strategy;
        std::string error;
    } cases[] = {
        {"damaged", text.substr(0, text.size() / 2), "parallel", "is damaged: line "},
        {"another strategy", text, "scallop",
         "holds no parameters of the scallop strategy (it is a document of the parallel strategy)"},
        {"another namespace", otherSpace, "parallel",
         "the add-in did not import the parameters document\n"
         "Import parameters from document: The selected document is not a parameter document.\n"},
    };
    const fs::path part = copySample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path given = home / (std::string(c.name) + ".param.xml");
        qortest::writeFile(given, c.text);
        const fs::path out = home / "new" / "out";
        const qortest::ProgramRun run = host({"run", part.string(), "--out", out.string(), "--op",
                                              std::string(c.strategy) + "=" + given.string()});
        EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(home / "new"));
    }
}
