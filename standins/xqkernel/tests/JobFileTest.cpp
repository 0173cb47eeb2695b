// Job files: what saveJob writes reads back to the same job, and xqk-run
// replays it to the same passes as the direct run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <picojson.h>

#include "KernelTestSupport.h"
#include "TestPaths.h"
#include "standins/xqkernel/JobFile.h"
#include "testsupport/TestEnvironment.h"

namespace xqk::test {
namespace {

// Checks job files from both ends: a job set up through the C functions is saved, read back in
// this process and replayed by a separate program, whose passes are compared with those of the
// direct run. makeFullJob supplies the input and runTool the replay; readFile hands over the saved
// job and the program's output byte for byte. The direct passes are copied before their operation
// is deleted, so the comparison can come later. Further tests cover saves that must fail without
// harm to existing files, and the error texts for bad jobs.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool through the shell, with its arguments quoted and its error output thrown away, and
// returns its exit status. A tool ended by a signal gives -1, which matches none of the codes the
// tests expect (0, 1 and 2).
int runTool(std::initializer_list<std::string> arguments) {
    std::string line = XQK_RUN_PROGRAM;
    for (const std::string& argument : arguments) {
        line += " " + qortest::shellWord(argument);
    }
    int rc = std::system((line + " 2>/dev/null").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A drilling job with an input of every kind.
int makeFullJob(const std::filesystem::path& stl) {
    int op = makeDrilling(3);
    setParameterInt(op, 212, 1);
    setParameterDouble(op, 203, -12.25);
    setParameterDouble(op, 170, 0.1 + 0.2);  // a real that needs all its digits
    // JSON has no number for NaN, so this one tests that the file can carry it in some other form.
    setParameterDouble(op, 500, std::nan(""));
    setParameterPoint3D(op, 3, 0, 0, 1);
    setParameterPoint3D(op, 0, 1, 2, 3);
    setParameterPoint3D(op, 6, 4, 5, 6);
    double levels[] = {-1.5, -3};
    setParameterZLevels(op, levels, 2);
    XQHolderSection holder[2] = {{20, 5, 5, 0, 0}, {30, 15, 10, 2, 0}};
    setToolHolder(op, holder, 2);
    // From (10, 0) a quarter arc about (0, 0) leads to (0, 10), then a line to (-5, 10); both arc
    // ends lie 10 from the centre, as an arc needs to be accepted.
    XQSegment s[3] = {{1, 0, 10, 0, 0, 0, 0, 0}, {2, 0, 0, 10, 0, 0, 0, 0}, {1, 0, -5, 10, 0, 0, 0, 0}};
    XQContour c{s, 3, -1, 0, 0};
    addInputContour(op, 1, &c, 0.01);
    std::u16string path = widen(stl);
    loadSTL(op, 5, path.data(), static_cast<int>(path.size()));
    return op;
}

TEST(JobFile, SavedJobReadsBackAndReplaysToTheSamePasses) {
    qortest::TempFolder dir;
    writeTriangleSTL(dir / "check.stl");
    int op = makeFullJob(dir / "check.stl");
    std::u16string job = widen(dir / "job17.json");
    ASSERT_EQ(saveJob(op, job.data(), static_cast<int>(job.size())), XQ_KERNEL_STATUS_OK);
    ASSERT_EQ(run(op), XQ_KERNEL_STATUS_OK);
    std::vector<PassCopy> direct = readPasses(op);
    // Three holes give three passes each; the second pass of the first hole goes to the depth set
    // in parameter 203.
    ASSERT_EQ(direct.size(), 9u);
    EXPECT_EQ(direct[1].segments[0].z, -12.25);
    deleteOperation(op);

    // Read back, the job writes the same text.
    std::string saved = readFile(dir / "job17.json");
    JobInputs loaded = loadJobFile(dir / "job17.json");
    // Equal text shows that reading loses nothing the file holds, but a value left out of both
    // texts would go unseen; the point count and the NaN are therefore checked in the loaded job
    // itself.
    EXPECT_EQ(writeJobText(loaded), saved);
    EXPECT_EQ(loaded.parameters.points(1).size(), 3u);
    EXPECT_TRUE(std::isnan(*loaded.parameters.real(500)));

    ASSERT_EQ(runTool({(dir / "job17.json").string(), (dir / "out.json").string()}), 0);
    picojson::value out;
    ASSERT_EQ(picojson::parse(out, readFile(dir / "out.json")), "");
    const auto& passes = out.get("passes").get<picojson::array>();
    ASSERT_EQ(passes.size(), direct.size());
    for (size_t i = 0; i < passes.size(); ++i) {
        EXPECT_EQ(passes[i].get("kind").get<double>(), direct[i].kind);
        const auto& segments = passes[i].get("segments").get<picojson::array>();
        ASSERT_EQ(segments.size(), direct[i].segments.size());
        for (size_t j = 0; j < segments.size(); ++j) {
            const auto& v = segments[j].get<picojson::array>();
            const XQSegment& d = direct[i].segments[j];
            // No tolerance: the numbers must be written with enough digits to read back as the
            // same doubles.
            double expected[7] = {double(d.type), d.x, d.y, d.z, d.xd, d.yd, d.zd};
            for (int k = 0; k < 7; ++k)
                EXPECT_EQ(v[k].get<double>(), expected[k]) << i << " " << j << " " << k;
        }
    }
}

// A job is saved whole or not at all, and a failed save says so.
TEST(JobFile, SaveAnswersWhetherTheFileWasWritten) {
    qortest::TempFolder temp;
    const std::filesystem::path dir = temp / "jobs";
    std::filesystem::create_directory(dir);
    int op = makeDrilling(1);
    auto save = [&](const std::filesystem::path& path) {
        std::u16string text = widen(path);
        return saveJob(op, text.data(), static_cast<int>(text.size()));
    };
    std::filesystem::create_directory(dir / "folder.json");
    std::ofstream(dir / "folder.json" / "inside.txt") << "kept";
    std::ofstream(dir / "old.json.part") << "someone's file";
    EXPECT_EQ(save(dir / "folder.json"), XQ_KERNEL_STATUS_ERROR);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.json"));
    EXPECT_EQ(readFile(dir / "folder.json" / "inside.txt"), "kept");
    // A missing parent folder is an error and is not created; the count of entries below would
    // show it.
    EXPECT_EQ(save(dir / "missing" / "job.json"), XQ_KERNEL_STATUS_ERROR);

    // A good save replaces the old file and touches nothing beside it.
    std::ofstream(dir / "old.json") << "old";
    EXPECT_EQ(save(dir / "old.json"), XQ_KERNEL_STATUS_OK);
    EXPECT_NE(readFile(dir / "old.json").find("\"kernelJob\""), std::string::npos);
    EXPECT_EQ(readFile(dir / "old.json.part"), "someone's file");
    size_t entries = 0;
    // The listing does not descend, so inside.txt is not counted; a leftover temporary file would
    // make it 4.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        entries += entry.exists();
    }
    EXPECT_EQ(entries, 3u);  // the folder, old.json and old.json.part
    deleteOperation(op);
}

TEST(JobFile, FailedRunAndBadJobsAreReported) {
    qortest::TempFolder dir;
    int op = makeDrilling(0);
    std::u16string job = widen(dir / "empty.json");
    ASSERT_EQ(saveJob(op, job.data(), static_cast<int>(job.size())), XQ_KERNEL_STATUS_OK);
    deleteOperation(op);
    // A job that cannot run still saves. Its replay exits with 1 but writes the output file with
    // status and errors, while 2 below stands for a job file that is missing or an argument too
    // few.
    EXPECT_EQ(runTool({(dir / "empty.json").string(), (dir / "out.json").string()}), 1);
    picojson::value out;
    ASSERT_EQ(picojson::parse(out, readFile(dir / "out.json")), "");
    EXPECT_EQ(out.get("status").get<double>(), XQ_PROCESSING_STATUS_STOPPED);
    EXPECT_EQ(out.get("errors").serialize(), "[\"No drill positions were given\"]");

    EXPECT_EQ(runTool({(dir / "missing.json").string(), (dir / "out.json").string()}), 2);
    EXPECT_EQ(runTool({"only-one-argument"}), 2);

    // Each message is only the start of the expected error, as the text may go on with the
    // parser's own detail. It opens with the place of the fault, such as contours[0].segments[0]
    // for a segment of two numbers.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[1", "job: not JSON"},
        {"{\"kernelJob\": 1, \"strategy\": 35, \"zLevels\": [1e999]}",
         "job: not JSON: a number is out of range"},
        {"{\"strategy\": 35}", "job: \"kernelJob\" is missing"},
        {"{\"kernelJob\": 2, \"strategy\": 35}", "kernelJob: unknown format"},
        {"{\"kernelJob\": 1, \"strategy\": 3.5}", "strategy: an integer was expected"},
        {"{\"kernelJob\": 1, \"strategy\": 35, \"parameters\": [{\"number\": 1, \"kind\": \"text\", "
         "\"value\": 1}]}",
         "parameters[0].kind: \"int\", \"double\" or \"point\" was expected"},
        {"{\"kernelJob\": 1, \"strategy\": 35, \"points\": [{\"number\": 4, \"values\": []}]}",
         "points[0].number: not a position parameter"},
        {"{\"kernelJob\": 1, \"strategy\": 35, \"contours\": [{\"type\": 1, \"tolerance\": 0, \"segments\": "
         "[[1, 2]]}]}",
         "contours[0].segments[0]: seven numbers were expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readJobText(c.text, dir.path());
            ADD_FAILURE() << "no error";
        } catch (const JobFileError& e) {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace xqk::test
