// The report pages in a real browser: headless Chromium loads the setup sheet
// and the statistics page from their files inside a check page of its own,
// whose script reports what the browser made of each page: whether every
// picture arrived whole and holds more than white, whether the style sheet
// arrived, and the texts a machinist looks for.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qor/tests/ReportTestSupport.h"
#include "qor/ui/reports/OperationReports.h"

extern char** environ;

using namespace reporttest;

namespace {

// The browser's program, found on the search path; empty when there is none.
std::string findChromium() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(folder) / name;
            if (access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
        }
    }
    return {};
}

// Runs the program with its standard output into a file and its errors
// dropped; its exit code, or -1 when it had to be killed after the limit.
int run(const std::vector<std::string>& arguments, const fs::path& output, std::chrono::seconds limit) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The check page: both report pages in frames; when both have loaded, the
// script writes one line per picture, style sheet and looked-for text into
// the element "result".
const char* const kCheckPage = R"(<!DOCTYPE html>
<html><body>
<iframe id="sheet" src="1-parallel.html" width="1000" height="1400"></iframe>
<iframe id="stats" src="1-parallel-statistics.html" width="1000" height="1000"></iframe>
<pre id="result">pending</pre>
<script>
var pending = 2, lines = [];
function inked(img) {
  var canvas = document.createElement('canvas');
  canvas.width = img.naturalWidth; canvas.height = img.naturalHeight;
  var context = canvas.getContext('2d');
  context.drawImage(img, 0, 0);
  var data = context.getImageData(0, 0, canvas.width, canvas.height).data, n = 0;
  for (var i = 0; i < data.length; i += 4)
    if (data[i] < 240 || data[i + 1] < 240 || data[i + 2] < 240) n++;
  return n;
}
function check(frame) {
  var doc = frame.contentDocument;
  if (!doc) { lines.push(frame.id + ' unreachable'); return; }
  for (const img of doc.images) {
    var line = frame.id + ' image ' + img.getAttribute('src') + ' ' +
      (img.complete && img.naturalWidth > 0 ? 'loaded' : 'failed');
    try { line += ' ' + inked(img); } catch (e) { line += ' unreadable'; }
    lines.push(line);
  }
  for (const link of doc.querySelectorAll('link[rel=stylesheet]')) {
    var loaded = false;
    try { loaded = link.sheet != null && link.sheet.cssRules.length > 0; } catch (e) {}
    lines.push(frame.id + ' style ' + link.getAttribute('href') + ' ' + (loaded ? 'loaded' : 'failed'));
  }
  for (const id of ['operation-id', 'tool-diameter', 'description']) {
    var element = doc.getElementById(id);
    if (element) lines.push(frame.id + ' text ' + id + ' ' + element.textContent.trim());
  }
}
for (const frame of document.querySelectorAll('iframe'))
  frame.onload = function () {
    check(this);
    if (--pending == 0) document.getElementById('result').textContent = lines.join('\n');
  };
</script>
</body></html>
)";

// The lines the check page wrote, as they appear in the browser's DOM.
std::vector<std::string> resultLines(const std::string& dom) {
    const std::string open = "<pre id=\"result\">";
    const size_t begin = dom.find(open);
    const size_t end = dom.find("</pre>", begin);
    std::vector<std::string> lines;
    if (begin == std::string::npos || end == std::string::npos) {
        return lines;
    }
    std::stringstream text(dom.substr(begin + open.size(), end - begin - open.size()));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ReportBrowserTest : public ReportTest {};

}  // namespace

TEST_F(ReportBrowserTest, PagesLoadWholeInChromium) {
    const std::string chromium = findChromium();
    if (chromium.empty()) {
        if (qortest::isCI()) {
            FAIL() << "chromium is missing (scripts/install-deps installs it)";
        }
        GTEST_SKIP() << "chromium is not installed: the report pages were not checked in a browser "
                        "(scripts/install-deps installs it)";
    }
    const fs::path out = folder / "out";
    std::u16string error;
    ASSERT_TRUE(writeOperationReports(addOperation(withArcs), fromUTF8(out.string()), u"1-parallel", error))
        << toUTF8(error);
    std::ofstream(out / "check.html") << kCheckPage;

    const fs::path dom = folder / "dom.html";
    const std::vector<std::string> arguments = {chromium,
                                                "--headless",
                                                "--no-sandbox",
                                                "--disable-gpu",
                                                "--disable-dev-shm-usage",
                                                "--no-first-run",
                                                "--disable-background-networking",
                                                "--disable-component-update",
                                                "--disable-sync",
                                                "--disable-extensions",
                                                "--allow-file-access-from-files",
                                                "--user-data-dir=" + (folder / "profile").string(),
                                                "--virtual-time-budget=10000",
                                                "--dump-dom",
                                                "file://" + (out / "check.html").string()};
    ASSERT_EQ(run(arguments, dom, std::chrono::seconds(90)), 0) << "chromium did not finish";

    const std::vector<std::string> lines = resultLines(qortest::readFile(dom));
    std::map<std::string, std::string> found;  // "frame kind name" -> the rest
    for (const std::string& line : lines) {
        std::stringstream words(line);
        std::string frame, kind, name, rest;
        words >> frame >> kind >> name;
        std::getline(words >> std::ws, rest);
        found[frame + " " + kind + " " + name] = rest;
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    }
    ASSERT_FALSE(lines.empty()) << qortest::readFile(dom);

    // Pictures: complete, and not blank (the logo's and the tool's inked pixels).
    for (const char* picture : {"sheet image varno-integration-logo.png", "sheet image tool1.bmp"}) {
        SCOPED_TRACE(picture);
        ASSERT_TRUE(found.count(picture)) << "not in the page";
        std::stringstream result(found[picture]);
        std::string state;
        long inked = 0;
        result >> state >> inked;
        EXPECT_EQ(state, "loaded");
        EXPECT_GT(inked, 500);
    }
    EXPECT_EQ(found["stats style ncstats.css"], "loaded");
    EXPECT_EQ(found["sheet text operation-id"], "1");
    EXPECT_EQ(found["sheet text tool-diameter"], "10 mm");
    EXPECT_EQ(found["stats text description"], "1 - Finishing");
}
