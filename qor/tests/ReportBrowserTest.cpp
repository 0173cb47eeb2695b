// The report pages in a real browser: headless Chromium loads the setup sheet
// and the statistics page from their files inside a check page of its own,
// whose script reports what the browser made of each page: whether every
// picture arrived whole and holds more than white, whether the style sheet
// arrived, and the texts a machinist looks for.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qor/tests/ChromiumSupport.h"
#include "qor/tests/ReportTestSupport.h"
#include "qor/ui/reports/OperationReports.h"
#include "testsupport/TestEnvironment.h"

using namespace reporttest;
using chromiumtest::findChromium;

namespace {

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
    std::vector<std::string> arguments = chromiumtest::headlessArguments(chromium, folder / "profile");
    for (const std::string& more : {std::string("--virtual-time-budget=10000"), std::string("--dump-dom"),
                                    qortest::fileURL(out / "check.html")}) {
        arguments.push_back(more);
    }
    ASSERT_EQ(chromiumtest::run(arguments, dom, std::chrono::seconds(90)), 0) << "chromium did not finish";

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
