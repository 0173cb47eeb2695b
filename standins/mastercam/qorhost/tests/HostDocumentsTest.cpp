// Parameters documents through the host program: written by "qorhost export",
// edited, and made into operations with --op STRATEGY=FILE; the operation keeps
// the part's tool, and values out of the kernel's ranges fail the operation
// with their name, without a crash and without a toolpath. The operations
// the tests make on the part without its own also show the hints the host
// program gives about what came out.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/system/FileUrl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class HostDocumentsTest : public ::testing::Test {
protected:
    qortest::ProgramRun host(const std::vector<std::string>& arguments) {
        return qortest::runProgram(QORHOST_PROGRAM, arguments, home.path());
    }
    // The sample part with its meshes, in the test's folder.
    fs::path copySample() {
        const fs::path part = home / "mould.part";
        if (!fs::exists(part)) {
            fs::copy_file(SAMPLE_PART, part);
            fs::copy_file(std::string(SAMPLE_PART) + ".meshes.stl", home / "mould.part.meshes.stl");
        }
        return part;
    }
    // The sample part without its operations, so that a run computes only
    // the one operation made by --op. (The part's geometry still names the
    // removed operations: a second operation made on it meets their leftovers.)
    fs::path bareSample() {
        std::string text = qortest::readFile(SAMPLE_PART);
        const size_t operations = text.find("\"operations\": {");
        const size_t list = text.find("\"list\": [", operations);
        const size_t end = text.find("\n      ]", list);
        if (operations == std::string::npos || list == std::string::npos || end == std::string::npos) {
            ADD_FAILURE() << "the sample part's operations were not found";
            return {};
        }
        text.replace(list, end + 8 - list, "\"list\": []");
        const fs::path part = home / "bare.part";
        qortest::writeFile(part, text);
        // The part names its meshes' file, the sample's.
        fs::copy_file(std::string(SAMPLE_PART) + ".meshes.stl", home / "mould.part.meshes.stl",
                      fs::copy_options::skip_existing);
        return part;
    }
    // The sample's finishing (its third operation) as a document.
    fs::path exportFinishing() {
        const fs::path document = home / "finishing.param.xml";
        const qortest::ProgramRun run = host({"export", copySample().string(), "3", document.string()});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.out, "operation 3 written to " + document.string() + "\n");
        return document;
    }
    // The summary line of operation `number`.
    static std::string summaryLine(const std::string& out, int number) {
        const size_t at = out.find("\n" + std::to_string(number) + " ");
        return at == std::string::npos ? std::string() : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    }

    qortest::TempFolder home;
};

// Replaces the first `was` in the file by `now`.
void edit(const fs::path& document, const std::string& was, const std::string& now) {
    std::string text = qortest::readFile(document);
    const size_t at = text.find(was);
    ASSERT_NE(at, std::string::npos) << was;
    text.replace(at, was.size(), now);
    qortest::writeFile(document, text);
}

}  // namespace

// A document written by export makes an operation with the same toolpath, on
// the part's own tool: its feeds and spindle, and no second tool of its number.
TEST_F(HostDocumentsTest, AnExportedDocumentMakesTheSameOperationOnThePartsTool) {
    const fs::path document = exportFinishing();
    const std::string text = qortest::readFile(document);
    EXPECT_NE(text.find("<number value=\"1\"/>"), std::string::npos) << text;

    const fs::path out = home / "out";
    const qortest::ProgramRun run =
        host({"run", copySample().string(), "--out", out.string(), "--op", "parallel=" + document.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string original = summaryLine(run.out, 3);
    const std::string imported = summaryLine(run.out, 8);
    ASSERT_FALSE(imported.empty()) << run.out;
    // Moves, cutting length and time as the original's: the time needs the feeds.
    EXPECT_EQ(imported.substr(44), original.substr(44)) << run.out;
    EXPECT_EQ(imported.find(" 0:00 "), std::string::npos) << imported;
    const std::string toolpath = qortest::readFile(out / "8-Parallel_finishing.tp.xml");
    EXPECT_NE(toolpath.find("spindle-rpm='12000'"), std::string::npos);
    // The saved part holds the sample's three tools, no more.
    const std::string saved = qortest::readFile(out / "mould.part");
    const std::string sample = qortest::readFile(SAMPLE_PART);
    auto tools = [](const std::string& part) {
        const size_t from = part.find("\"tools\": {");
        const size_t to = part.find("\"toolsystem\"", from);
        size_t count = 0;
        for (size_t at = part.find("\"record\"", from); at < to; at = part.find("\"record\"", at + 1)) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(tools(saved), tools(sample));
}

// A document whose tool differs from the part's tool of its number: qorhost
// answers the question to overwrite no, and the operation gets a new tool
// made of the document's, with its lengths and the feeds the host gives a new
// tool of its kind and size (150 m/min, a chip of a hundredth of the diameter
// per flute; the document's tool has one flute).
TEST_F(HostDocumentsTest, ADocumentOfAnotherToolGetsANewToolWithTheHostsFeeds) {
    const fs::path document = exportFinishing();
    const struct {
        const char* was;
        const char* now;
        const char* tool;      // in the NC XML
        const char* feeds[2];  // the spindle, the cutting feed
    } cases[] = {
        {"<tip diameter=\"6\" corner-radius=\"3\"",
         "<tip diameter=\"8\" corner-radius=\"4\"",
         "diameter='8' corner-radius='4' taper-angle='0' flute-length='20' shoulder-length='30' "
         "body-length='50'",
         {"spindle-rpm='5970'", "feed='477.6'"}},
        {"<body length=\"50\"/>",
         "<body length=\"60\"/>",
         "diameter='6' corner-radius='3' taper-angle='0' flute-length='20' shoulder-length='30' "
         "body-length='60'",
         {"spindle-rpm='7960'", "feed='477.6'"}},
    };
    const std::string text = qortest::readFile(document);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        std::string changed = text;
        const size_t at = changed.find(c.was);
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, std::string(c.was).size(), c.now);
        const fs::path given = home / ("tool" + std::to_string(++n) + ".param.xml");
        qortest::writeFile(given, changed);
        const fs::path out = home / ("out" + std::to_string(n));
        const qortest::ProgramRun run =
            host({"run", copySample().string(), "--out", out.string(), "--op", "parallel=" + given.string()});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::string imported = summaryLine(run.out, 8);
        EXPECT_TRUE(imported.ends_with("  ok")) << run.out;
        EXPECT_EQ(imported.find(" 0:00 "), std::string::npos) << imported;
        const std::string toolpath = qortest::readFile(out / "8-Parallel_finishing.tp.xml");
        EXPECT_NE(toolpath.find(c.tool), std::string::npos) << toolpath.substr(0, 1200);
        for (const char* feed : c.feeds) {
            EXPECT_NE(toolpath.find(feed), std::string::npos) << feed;
        }
        EXPECT_EQ(toolpath.find("feed='0'"), std::string::npos);
    }
}

// A document's tool of no kind (the built-in set's "unspecified") is made as
// a flat end mill; one whose number the part gives another tool gets the next
// free number, so that the part's tool keeps its own. Either way the
// operation is made and cut, with no tool number shared.
TEST_F(HostDocumentsTest, ADocumentsToolOfNoKindGetsANewToolOfItsOwnNumber) {
    const fs::path document = exportFinishing();
    const struct {
        const char* number;
        const char* tool;  // in the NC XML
    } cases[] = {
        {"1", "type='flat end mill' number='4' diameter='8'"},  // the sample's tools are 1 to 3
        {"9", "type='flat end mill' number='9' diameter='8'"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const fs::path given = home / ("kind" + std::to_string(++n) + ".param.xml");
        fs::copy_file(document, given);
        edit(given, "<tool type=\"spherical end mill\"", "<tool type=\"unspecified\"");
        edit(given, "<number value=\"1\"/>", std::string("<number value=\"") + c.number + "\"/>");
        edit(given, "<tip diameter=\"6\" corner-radius=\"3\"", "<tip diameter=\"8\" corner-radius=\"0\"");
        const fs::path out = home / ("out" + std::to_string(n));
        const qortest::ProgramRun run =
            host({"run", copySample().string(), "--out", out.string(), "--op", "parallel=" + given.string()});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(summaryLine(run.out, 8).ends_with("  ok")) << run.out;
        EXPECT_EQ(run.err.find("duplicate tool number"), std::string::npos) << run.err;
        const std::string toolpath = qortest::readFile(out / "8-Parallel_finishing.tp.xml");
        EXPECT_NE(toolpath.find(c.tool), std::string::npos) << toolpath.substr(0, 1200);
        // The sample's finishing keeps its own tool 1.
        EXPECT_NE(qortest::readFile(out / "3-Finishing.tp.xml").find("number='1' diameter='6'"),
                  std::string::npos);
    }
}

// A pocket's maximum stepover is kept as a percentage of the tool's diameter:
// the document's percentage sets the stepover, at most the tool's width; one
// that is no number is said. None of them gives the default toolpath silently.
TEST_F(HostDocumentsTest, APocketsMaximumStepoverIsTheDocumentsPercentage) {
    const fs::path part = bareSample();
    const fs::path made = home / "made";
    ASSERT_EQ(host({"run", part.string(), "--out", made.string(), "--op", "pocket"}).exitCode, 0);
    const fs::path document = home / "pocket.param.xml";
    ASSERT_EQ(host({"export", (made / part.filename()).string(), "1", document.string()}).exitCode, 0);
    const std::string text = qortest::readFile(document);
    const std::string was = "maximum-percent=\"45\"";
    ASSERT_NE(text.find(was), std::string::npos);
    const struct {
        const char* percent;
        const char* said;  // null: cut
    } cases[] = {
        {"0", "The stepover must be greater than 0"},
        {"30", nullptr},
        {"101", "The maximum roughing stepover 10.1 mm is out of range (from 0 mm to 10 mm)"},
        {"1000", "The maximum roughing stepover 100 mm is out of range"},
        {"1e308", "XQ_PARAMETER_ROUGHING_MAX_STEPOVER (14) is not a finite number (inf)"},
        {"NaN", "qorhost: [1] Pocket: \"NaN\" is no number for the stepover maximum percent: 45 used"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        std::string changed = text;
        changed.replace(changed.find(was), was.size(), std::string("maximum-percent=\"") + c.percent + "\"");
        const fs::path given = home / ("percent" + std::to_string(++n) + ".param.xml");
        qortest::writeFile(given, changed);
        const qortest::ProgramRun run =
            host({"run", part.string(), "--out", (home / ("out" + std::to_string(n))).string(), "--op",
                  "pocket=" + given.string()});
        const bool cut = c.said == nullptr || std::string(c.percent) == "NaN";
        EXPECT_EQ(run.exitCode, cut ? 0 : 1) << run.out << run.err;
        EXPECT_TRUE(summaryLine(run.out, 1).ends_with(cut ? "  ok" : "  failed")) << run.out;
        if (c.said != nullptr) {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        }
    }
}

// Values a document gives that its reader cannot take are replaced, and each
// is said on a line of its own under the operation's number, quoting the
// document; the operation is made and cut with the values used.
TEST_F(HostDocumentsTest, EachValueTheImportReplacesIsSaid) {
    const fs::path document = exportFinishing();
    std::string text = qortest::readFile(document);
    const struct {
        const char* was;
        const char* now;
        const char* said;
    } cases[] = {
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"nan\"/>",
         "\"nan\" is no number for the stock to leave: 0.01 used"},
        {"<tolerance value=\"0.01\"/>", "<tolerance value=\"\"/>",
         "\"\" is no number for the tolerance: 0.01 used"},
        {"<safe-distance value=\"2\"/>", "<safe-distance value=\"0,5\"/>",
         "\"0,5\" is no number for the safe distance: 2 used"},
        {"<collision-max-tilt-angle value=\"60\"/>", "<collision-max-tilt-angle value=\"inf\"/>",
         "\"inf\" is no number for the collision max tilt angle: 60 used"},
        {"<stepover enabled=\"yes\" value=\"0.8\"", "<stepover enabled=\"yes\" value=\"one\"",
         "\"one\" is no number for the stepover: 1 used"},
        {"<tip diameter=\"6\"", "<tip diameter=\"1e999\"",
         "\"1e999\" is no number for the tool tip diameter: 8 used"},
    };
    for (const auto& c : cases) {
        const size_t at = text.find(c.was);
        ASSERT_NE(at, std::string::npos) << c.was;
        text.replace(at, std::string(c.was).size(), c.now);
    }
    qortest::writeFile(document, text);
    const qortest::ProgramRun run = host({"run", bareSample().string(), "--out", (home / "out").string(),
                                          "--op", "parallel=" + document.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(summaryLine(run.out, 1).ends_with("  ok")) << run.out;
    for (const auto& c : cases) {
        EXPECT_NE(("\n" + run.err).find(std::string("\nqorhost: [1] Parallel finishing: ") + c.said + "\n"),
                  std::string::npos)
            << c.said << "\n"
            << run.err;
    }
}

// A program whose tool has no feed rate or no spindle speed is no program a
// machine runs: it fails by name and nothing of it is written.
TEST_F(HostDocumentsTest, AProgramAtFeedOrSpindleZeroFails) {
    const std::string bare = qortest::readFile(bareSample());
    const struct {
        const char* was;
        const char* now;
        const char* error;
    } cases[] = {
        {"\"feed\": 2000", "\"feed\": 0", "qorhost: [1] Pocket: the program has feed moves at feed 0"},
        {"\"spindleSpeed\": 12000", "\"spindleSpeed\": 0",
         "qorhost: [1] Pocket: the program cuts with the spindle at 0 rpm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        std::string part = bare;
        for (size_t at = part.find(c.was); at != std::string::npos; at = part.find(c.was, at)) {
            part.replace(at, std::string(c.was).size(), c.now);
        }
        qortest::writeFile(home / "stopped.part", part);
        const fs::path out = home / "out";
        fs::remove_all(out);
        const qortest::ProgramRun run =
            host({"run", (home / "stopped.part").string(), "--out", out.string(), "--op", "pocket"});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_TRUE(summaryLine(run.out, 1).ends_with("  failed")) << run.out;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out / "1-Pocket.nci"));
        EXPECT_FALSE(fs::exists(out / "1-Pocket.tp.xml"));
    }
}

// Every strategy whose document carries its section, made by --op, exported
// and imported again, cuts the same: the percentages of the tool's diameter
// the document keeps give the lengths the operation had, on the sample's
// 10 mm end mill and on a part whose tool of that number is a 16 mm one. The
// operations follow the sample's seven.
TEST_F(HostDocumentsTest, EveryStrategysExportImportedAgainMakesTheSameToolpath) {
    const std::vector<std::string> strategies = {
        "contour", "pocket", "horizontal_clearing", "scallop", "pencil",           "parallel",
        "radial",  "spiral", "adaptive_clearing",   "swarf",   "parallel_roughing"};
    std::string otherTool = qortest::readFile(copySample());
    const size_t diameter = otherTool.find("\"diameter\": 10,");
    ASSERT_NE(diameter, std::string::npos);
    otherTool.replace(diameter, 15, "\"diameter\": 16,");
    qortest::writeFile(home / "other.part", otherTool);
    for (const fs::path& part : {copySample(), home / "other.part"}) {
        SCOPED_TRACE(part.filename().string());
        const fs::path made = home / (part.stem().string() + "-made");
        std::vector<std::string> arguments = {"run", part.string(), "--out", made.string()};
        for (const std::string& strategy : strategies) {
            arguments.insert(arguments.end(), {"--op", strategy});
        }
        const qortest::ProgramRun first = host(arguments);
        ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
        arguments = {"run", part.string(), "--out", (home / (part.stem().string() + "-imported")).string()};
        for (size_t i = 0; i < strategies.size(); ++i) {
            const fs::path document = home / (part.stem().string() + "-" + strategies[i] + ".param.xml");
            const qortest::ProgramRun exported =
                host({"export", (made / part.filename()).string(), std::to_string(i + 8), document.string()});
            ASSERT_EQ(exported.exitCode, 0) << exported.out << exported.err;
            arguments.insert(arguments.end(), {"--op", strategies[i] + "=" + document.string()});
        }
        const qortest::ProgramRun second = host(arguments);
        ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
        for (size_t i = 0; i < strategies.size(); ++i) {
            SCOPED_TRACE(strategies[i]);
            const std::string original = summaryLine(first.out, static_cast<int>(i + 8));
            ASSERT_GT(original.size(), 44U) << first.out;
            // Moves, cutting length, time and result.
            EXPECT_EQ(summaryLine(second.out, static_cast<int>(i + 8)).substr(44), original.substr(44))
                << first.out << second.out;
        }
    }
}

TEST_F(HostDocumentsTest, ExportRefusesWhatItCannotWrite) {
    const fs::path part = copySample();
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* error;
    } cases[] = {
        {{"export", part.string(), "9", "x.param.xml"},
         2,
         "qorhost: the part has no operation 9 (it holds 7 operations of the add-in)"},
        {{"export", part.string(), "0", "x.param.xml"}, 2, "'0' is no operation number"},
        {{"export", part.string(), "3"},
         2,
         "export needs a part file, an operation number and a document file"},
        {{"export", (home / "none.part").string(), "3", "x.param.xml"}, 2, "cannot open the part file "},
        {{"export", part.string(), "3", (home / "no" / "such" / "x.param.xml").string()},
         1,
         "the parameters document could not be written to "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const qortest::ProgramRun run = host(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(home / "x.param.xml"));
    }
}

// Values of a document at the kernel's limits are computed; past them, at
// 1e308 or too fine for the kernel's budget the operation fails with the
// parameter's name and no toolpath is written; NaN and text read as the
// default, said. No run crashes or grows without bound. The sample is 120 mm at
// its largest (heights and lengths reach 4 x 120 + 500 mm beyond it, up to
// Z 1018), the ball's radius 3 mm.
TEST_F(HostDocumentsTest, OutOfRangeValuesOfADocumentFailTheOperationWithTheirName) {
    const fs::path document = exportFinishing();
    const std::string text = qortest::readFile(document);
    const fs::path part = bareSample();
    const struct {
        const char* was;
        const char* now;
        const char* error;  // null: computed
    } cases[] = {
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"120\"/>", nullptr},
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"-2.9\"/>", nullptr},
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"120.5\"/>",
         "The stock to leave 120.5 mm is out of range (more than -3 mm, at most 120 mm)"},
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"-3\"/>",
         "The stock to leave -3 mm is out of range"},
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"1e308\"/>",
         "The stock to leave 1e+308 mm is out of range"},
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"NaN\"/>", nullptr},
        {"<stock-to-leave value=\"0\"/>", "<stock-to-leave value=\"text\"/>", nullptr},
        {"<tolerance value=\"0.01\"/>", "<tolerance value=\"0.0001\"/>", nullptr},
        {"<tolerance value=\"0.01\"/>", "<tolerance value=\"NaN\"/>", nullptr},
        {"<tolerance value=\"0.01\"/>", "<tolerance value=\"0.00009\"/>",
         "The tolerance 9e-05 mm is out of range (from 0.0001 mm to 120 mm)"},
        {"<tolerance value=\"0.01\"/>", "<tolerance value=\"1e308\"/>",
         "The tolerance 1e+308 mm is out of range"},
        {"<stepover enabled=\"yes\" value=\"0.8\"", "<stepover enabled=\"yes\" value=\"0.0001\"",
         "points (at most 5e+06): raise the stepover"},
        {"<stepover enabled=\"yes\" value=\"0.8\"", "<stepover enabled=\"yes\" value=\"980\"", nullptr},
        {"<stepover enabled=\"yes\" value=\"0.8\"", "<stepover enabled=\"yes\" value=\"980.5\"",
         "The stepover 980.5 mm is out of range (from 0 mm to 980 mm)"},
        {"<stepover enabled=\"yes\" value=\"0.8\"", "<stepover enabled=\"yes\" value=\"1e308\"",
         "The stepover 1e+308 mm is out of range"},
        {"<stepover enabled=\"yes\" value=\"0.8\"", "<stepover enabled=\"yes\" value=\"NaN\"", nullptr},
        {"<clearance-height absolute=\"yes\" value=\"42\"/>",
         "<clearance-height absolute=\"yes\" value=\"1018\"/>", nullptr},
        {"<clearance-height absolute=\"yes\" value=\"42\"/>",
         "<clearance-height absolute=\"yes\" value=\"1019\"/>",
         "The clearance height 1019 mm is out of range (from -965 mm to 1018 mm)"},
        {"<clearance-height absolute=\"yes\" value=\"42\"/>",
         "<clearance-height absolute=\"yes\" value=\"1e308\"/>",
         "The clearance height 1e+308 mm is out of range"},
        {"<clearance-height absolute=\"yes\" value=\"42\"/>",
         "<clearance-height absolute=\"yes\" value=\"NaN\"/>", nullptr},
        {"<tip diameter=\"6\" corner-radius=\"3\"", "<tip diameter=\"501\" corner-radius=\"250.5\"",
         "The cutter radius 250.5 mm is out of range (from 0.0005 mm to 250 mm)"},
        {"<tip diameter=\"6\" corner-radius=\"3\"", "<tip diameter=\"1e-300\" corner-radius=\"0\"",
         "The cutter radius 5e-301 mm is out of range (from 0.0005 mm to 250 mm)"},
        {"<tip diameter=\"6\" corner-radius=\"3\"", "<tip diameter=\"1e308\" corner-radius=\"3\"",
         "The cutter radius 5e+307 mm is out of range"},
        {"<tip diameter=\"6\" corner-radius=\"3\"", "<tip diameter=\"NaN\" corner-radius=\"3\"", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        std::string changed = text;
        const size_t at = changed.find(c.was);
        ASSERT_NE(at, std::string::npos) << c.was;
        changed.replace(at, std::string(c.was).size(), c.now);
        const fs::path given = home / ("case" + std::to_string(++n) + ".param.xml");
        qortest::writeFile(given, changed);
        const fs::path out = home / ("out" + std::to_string(n));
        const qortest::ProgramRun run =
            host({"run", part.string(), "--out", out.string(), "--op", "parallel=" + given.string()});
        const bool refused = c.error != nullptr;
        EXPECT_EQ(run.exitCode, refused ? 1 : 0) << run.out << run.err;
        EXPECT_EQ(summaryLine(run.out, 1).ends_with(refused ? "failed" : "ok"), true) << run.out;
        if (refused) {
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        }
        EXPECT_EQ(fs::exists(out / "1-Parallel_finishing.tp.xml"), !refused);
        EXPECT_EQ(fs::exists(out / "1-Parallel_finishing.nci"), !refused);
        EXPECT_EQ(run.err.find("rest material"), std::string::npos) << run.err;
        // The sample's own jobs peak near 200 MB (under the address sanitizer
        // about three times that); a runaway job once took gigabytes.
#if defined(QOR_TEST_ADDRESS_SANITIZER)
        EXPECT_LT(run.peakKilobytes, 1536 * 1024);
#else
        EXPECT_LT(run.peakKilobytes, 512 * 1024);
#endif
    }
}

// Depth limits above the part leave nothing to cut: the summary says "empty"
// and a line says why, instead of passing it as "ok".
TEST_F(HostDocumentsTest, AnEmptyToolpathIsSaidAndSummarisedAsEmpty) {
    const fs::path document = exportFinishing();
    edit(document, "<depth-limit mode=\"no\" minimum=\"0\" maximum=\"0\"/>",
         "<depth-limit mode=\"relative to tool tip\" minimum=\"100\" maximum=\"110\"/>");
    const qortest::ProgramRun run = host({"run", bareSample().string(), "--out", (home / "out").string(),
                                          "--op", "parallel=" + document.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(summaryLine(run.out, 1).ends_with(" 0           0.0      0:00  empty")) << run.out;
    EXPECT_NE(run.err.find(
                  "qorhost: [1] Parallel finishing: the toolpath is empty: the kernel found nothing to cut"),
              std::string::npos)
        << run.err;
}

// A roughing without rest material starts at the part's top: below the
// sample's stock box (2 mm above the part) qorhost says so, in the part's unit
// (an inch part's kernel mesh is in millimetres). The add-in's own set tells
// whether the roughing has rest material: a rest-material model or a reference
// tool, which leave the host's record without a source operation, get no hint.
// (A finishing says nothing of it: see the table above.)
TEST_F(HostDocumentsTest, ARoughingWithoutRestMaterialBelowTheStocksTopIsHinted) {
    const std::string hint =
        "qorhost: [1] Parallel roughing: without rest material the kernel knows nothing of the stock: the "
        "roughing starts at the part's top (Z 38), not the stock's (Z 40)";
    const fs::path part = bareSample();
    std::string inches = qortest::readFile(part);
    const size_t unit = inches.find("\"unit\": \"millimetre\"");
    ASSERT_NE(unit, std::string::npos);
    inches.replace(unit, std::string("\"unit\": \"millimetre\"").size(), "\"unit\": \"inch\"");
    const fs::path inchPart = home / "bare-inch.part";
    qortest::writeFile(inchPart, inches);
    for (const fs::path& which : {part, inchPart}) {
        const fs::path out = home / ("out-" + which.stem().string());
        const qortest::ProgramRun run =
            host({"run", which.string(), "--out", out.string(), "--op", "parallel_roughing"});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.err.find(hint), std::string::npos) << which << "\n" << run.err;
    }

    // The roughing as a document, with a rest-material source of the add-in's own.
    const fs::path document = home / "roughing.param.xml";
    const fs::path made = home / "out-bare";
    ASSERT_EQ(host({"export", (made / "bare.part").string(), "1", document.string()}).exitCode, 0);
    const std::string none = "<rest-material source=\"none\">";
    const std::string sources[] = {"<rest-material source=\"tool\">",
                                   "<rest-material source=\"model\"><model url=\"" +
                                       toUTF8(pathToFileUrl(fromUTF8((made / "stock.stl").string()), true)) +
                                       "\"/>"};
    int n = 0;
    for (const std::string& source : sources) {
        const fs::path given = home / ("rest" + std::to_string(++n) + ".param.xml");
        fs::copy_file(document, given);
        edit(given, none, source);
        const qortest::ProgramRun run = host({"run", part.string(), "--out", (home / given.stem()).string(),
                                              "--op", "parallel_roughing=" + given.string()});
        ASSERT_EQ(run.exitCode, 0) << source << "\n" << run.out << run.err;
        EXPECT_TRUE(summaryLine(run.out, 1).ends_with("ok")) << run.out;
        EXPECT_EQ(run.err.find("without rest material"), std::string::npos) << source << "\n" << run.err;
    }
}
