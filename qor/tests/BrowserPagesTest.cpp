// The pages a machinist opens from the add-in as the browser window shows
// them: the setup sheet, the toolpath statistics page and the first-run page,
// each drawn into the gallery, with what a reader looks for where it belongs.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/system/FileUrl.h"
#include "base/system/Registry.h"
#include "base/tests/LoopbackServer.h"
#include "platform/ui/controls/BrowserControl.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Png.h"
#include "qor/Product.h"
#include "qor/VersionCheck.h"
#include "qor/parameters/Strategy.h"
#include "qor/tests/ChromiumSupport.h"
#include "qor/tests/ReportTestSupport.h"
#include "qor/ui/reports/BrowserDialog.h"
#include "qor/ui/reports/OperationReports.h"

using namespace reporttest;
namespace ui = platform::ui;

namespace {

// What the browser window showed: the blocks asked for and its picture.
struct Shown {
    std::u16string title;
    bool errorPage = true;
    std::vector<std::vector<ui::BrowserTextBlock>> blocks;
    ui::PixelImage picture;
};

class BrowserPagesTest : public ReportTest {
protected:
    const fs::path gallery = fs::path(QOR_BINARY_DIR) / "gallery";

    // Runs `open` (which shows the browser window), sizes the window as a
    // person would, and records the blocks and the picture named `name`.
    Shown show(const std::function<void()>& open, const std::vector<std::string>& selectors,
               const std::string& name) {
        Shown shown;
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& seen) {
                ui::setWindowPos(seen.window, nullptr, 0, 0, 1000, 1400, ui::SWP_NOZORDER);
                const ui::WindowHandle browser = ui::getDlgItem(seen.window, panels::BrowserDialog::BROWSER);
                shown.title = ui::getWindowText(seen.window);
                shown.errorPage = ui::browserShowsErrorPage(browser);
                for (const std::string& selector : selectors) {
                    shown.blocks.push_back(ui::browserTextBlocks(browser, selector));
                }
                ui::UiDriver driver(seen.window);
                driver.pump();
                fs::create_directories(gallery);
                const std::string file = (gallery / (name + ".png")).string();
                EXPECT_EQ(driver.savePicture(file), "");
                EXPECT_EQ(ui::readPng(file, shown.picture), "");
                // The blocks in the picture's coordinates: the browser's client
                // area within the window's.
                ui::Point corner{0, 0};
                ui::mapWindowPoints(browser, nullptr, &corner, 1);
                ui::Rect frame;
                ui::getWindowRect(seen.window, frame);
                for (auto& list : shown.blocks) {
                    for (ui::BrowserTextBlock& b : list) {
                        for (ui::Rect* r : {&b.box, &b.element}) {
                            *r = ui::Rect{r->left + corner.x - frame.left, r->top + corner.y - frame.top,
                                          r->right + corner.x - frame.left, r->bottom + corner.y - frame.top};
                        }
                    }
                }
                ui::sendMessage(seen.window, ui::WM_COMMAND, ui::IDCANCEL, 0);
            },
            panels::BrowserDialog::TEMPLATE_NAME);
        open();
        EXPECT_EQ(script.remaining(), 0u) << "the browser window did not open";
        return shown;
    }
    static void browse(const std::u16string& title, const fs::path& page) {
        panels::BrowserDialog dialog;
        dialog.title = title;
        dialog.url = pathToFileUrl(fromUTF8(page.string()), true);
        dialog.DoModal();
    }
};

// The block with the text, or an empty one.
ui::BrowserTextBlock withText(const std::vector<ui::BrowserTextBlock>& blocks, std::u16string_view text) {
    for (const ui::BrowserTextBlock& b : blocks) {
        if (b.text == text) {
            return b;
        }
    }
    ADD_FAILURE() << "no block reads " << toUTF8(std::u16string(text));
    return {};
}

// Pixels of the picture inside the rectangle that are not white.
int32_t inked(const ui::PixelImage& image, const ui::Rect& r) {
    int32_t n = 0;
    for (int32_t y = std::max(0, r.top); y < std::min(image.height, r.bottom); ++y) {
        for (int32_t x = std::max(0, r.left); x < std::min(image.width, r.right); ++x) {
            const uint32_t p = image.at(x, y);
            n += ((p >> 16) & 0xFF) < 240 || ((p >> 8) & 0xFF) < 240 || (p & 0xFF) < 240 ? 1 : 0;
        }
    }
    return n;
}

// The pixel of a 24-bit bottom-up BMP file's bytes (0xRRGGBB).
uint32_t bmpPixel(const std::string& bytes, int32_t x, int32_t y) {
    const auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const auto width = static_cast<int32_t>(u32(18));
    const auto height = static_cast<int32_t>(u32(22));
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t at = u32(10) + stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
    return uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint8_t(bytes[at]);
}

}  // namespace

TEST_F(BrowserPagesTest, TheSetupSheetShowsItsOperationToolPictureAndRows) {
    const fs::path out = folder / "out";
    std::u16string error;
    ASSERT_TRUE(writeOperationReports(addOperation(withArcs), fromUTF8(out.string()), u"1-parallel", error))
        << toUTF8(error);
    const Shown shown =
        show([&] { browse(u"Setup sheet", out / "1-parallel.html"); },
             {"h1", "#operation-id", "th", "#strategy", "#tool-image", "#tool-number", ".logo"},
             "browser.setup-sheet");
    ASSERT_FALSE(shown.errorPage);
    EXPECT_EQ(shown.title, u"Setup sheet");
    EXPECT_EQ(withText(shown.blocks[0], u"Setup sheet").text, u"Setup sheet");
    EXPECT_EQ(shown.blocks[1].at(0).text, u"1");
    // The operation's strategy in the row the page gives it.
    const ui::BrowserTextBlock strategy = shown.blocks[3].at(0);
    EXPECT_EQ(strategy.text.substr(strategy.text.find_first_not_of(u" \n")),
              getStrategyDisplayName(Strategy::PARALLEL));
    EXPECT_NEAR(strategy.box.top, withText(shown.blocks[2], u"Strategy").box.top, 2);
    EXPECT_GT(inked(shown.picture, strategy.box), 20);

    // A row's label and its value on one line, the value to the right.
    const ui::BrowserTextBlock label = withText(shown.blocks[2], u"Number");
    const ui::BrowserTextBlock number = shown.blocks[5].at(0);
    EXPECT_EQ(number.text, u"4");
    EXPECT_NEAR(number.box.top, label.box.top, 2);
    EXPECT_GT(number.box.left, label.box.right);
    EXPECT_GT(inked(shown.picture, label.box), 10);
    EXPECT_GT(inked(shown.picture, number.box), 3);

    // The tool picture at the size the page's style gives it (192 x 192),
    // holding the drawn tool: its colours average those of the picture file.
    const ui::Rect tool = shown.blocks[4].at(0).element;
    ASSERT_EQ(tool.width(), 192);
    ASSERT_EQ(tool.height(), 192);
    ASSERT_LE(tool.bottom, shown.picture.height);
    std::ifstream in(out / "tool1.bmp", std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bmp.size(), 256u * 256 * 3);
    double shownSum[3] = {0, 0, 0};
    double fileSum[3] = {0, 0, 0};
    for (int32_t y = 0; y < 192; ++y) {
        for (int32_t x = 0; x < 192; ++x) {
            const uint32_t p = shown.picture.at(tool.left + x, tool.top + y);
            const uint32_t f = bmpPixel(bmp, x * 4 / 3, y * 4 / 3);
            for (int c = 0; c < 3; ++c) {
                shownSum[c] += (p >> (8 * c)) & 0xFF;
                fileSum[c] += (f >> (8 * c)) & 0xFF;
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(shownSum[c] / (192 * 192), fileSum[c] / (192 * 192), 3.0) << "channel " << c;
    }
    EXPECT_GT(inked(shown.picture, tool), 500);
    EXPECT_GT(inked(shown.picture, shown.blocks[6].at(0).element), 500);  // the logo
}

TEST_F(BrowserPagesTest, TheStatisticsPageShowsItsDescriptionAndTables) {
    const fs::path out = folder / "out";
    std::u16string error;
    ASSERT_TRUE(writeOperationReports(addOperation(withArcs), fromUTF8(out.string()), u"1-parallel", error))
        << toUTF8(error);
    const Shown shown = show([&] { browse(u"Toolpath Analysis", out / "1-parallel-statistics.html"); },
                             {"#description", "h1", "#counts th", "#counts td"}, "browser.statistics");
    ASSERT_FALSE(shown.errorPage);
    const ui::BrowserTextBlock description = shown.blocks[0].at(0);
    EXPECT_EQ(description.text, u"1 - Finishing");
    EXPECT_GT(inked(shown.picture, description.box), 30);
    // The style sheet beside the page: the heading in its blue.
    const ui::Rect heading = shown.blocks[1].at(0).box;
    int32_t blue = 0;
    for (int32_t y = heading.top; y < heading.bottom; ++y) {
        for (int32_t x = heading.left; x < heading.right; ++x) {
            blue += (shown.picture.at(x, y) & 0xFFFFFF) == 0x1c3468;
        }
    }
    EXPECT_GT(blue, 20);
    // Each row of the counts: its label, then its value on the same line.
    ASSERT_FALSE(shown.blocks[2].empty());
    ASSERT_GE(shown.blocks[3].size(), shown.blocks[2].size());
    const ui::BrowserTextBlock label = shown.blocks[2].at(0);
    const ui::BrowserTextBlock value = shown.blocks[3].at(0);
    EXPECT_NEAR(value.box.top, label.box.top, 2);
    EXPECT_GT(value.box.left, label.box.right);
}

TEST_F(BrowserPagesTest, TheFirstRunPageShowsInTheBrowserWindow) {
    fs::create_directories(installation / "data");
    fs::copy_file(fs::path(QOR_BINARY_DIR) / "data" / "first_time_en.html",
                  installation / "data" / "first_time_en.html");
    resetVersionCheck();
    bool went = true;
    const Shown shown = show([&] { went = checkFirstRun(); }, {"h1", "p"}, "browser.first-run");
    EXPECT_FALSE(went);
    ASSERT_FALSE(shown.errorPage);
    EXPECT_EQ(shown.title, u"Lumaro for Mastercam 24.0.0.32854");
    const ui::BrowserTextBlock heading = shown.blocks[0].at(0);
    EXPECT_EQ(heading.text, u"Welcome to Lumaro for Mastercam");
    EXPECT_GT(inked(shown.picture, heading.box), 100);
    ASSERT_EQ(shown.blocks[1].size(), 2u);
    EXPECT_GT(shown.blocks[1][0].box.top, heading.box.bottom);
    resetVersionCheck();
}

// When the update server answers, the first-run page is the server's, read
// through the add-in's own client (the version question's), pictures and all.
TEST_F(BrowserPagesTest, TheServersFirstRunPageIsReadThroughTheAddinsClient) {
    std::mutex lock;
    std::vector<std::string> asked;
    qortest::LoopbackServer server([&](int fd) {
        const std::string request = qortest::LoopbackServer::readUntil(fd, "\r\n\r\n");
        const std::string line = request.substr(0, request.find("\r\n"));
        {
            std::lock_guard guard(lock);
            asked.push_back(line.substr(0, line.find_first_of("? ", 4)));
        }
        std::string type = "text/html";
        std::string body = "<html><body><h1>News of 24.1</h1><img id=logo src='logo.png'></body></html>";
        if (line.find("getversion.php") != std::string::npos) {
            type = "text/xml";
            body =
                "<?xml version=\"1.0\"?><answer xmlns=\"http://www.varno.example/xml/version\">"
                "<version product=\"qor\" version=\"24.1\"/><details><release major=\"24\" minor=\"1\" "
                "micro=\"0\" build=\"33000\"/></details><date day=\"3\" month=\"4\" year=\"2024\"/></answer>";
        } else if (line.find("logo.png") != std::string::npos) {
            type = "image/png";
            body = qortest::readFile(installation / "stylesheets" / "varno-integration-logo.png");
        }
        qortest::LoopbackServer::sendText(fd, "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                                                  "\r\nContent-Length: " + std::to_string(body.size()) +
                                                  "\r\nConnection: close\r\n\r\n" + body);
    });
    RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kReadWrite,
                      RegistryKey::kDefaultView)
        .setText(u"UpdateServer", fromUTF8("http://127.0.0.1:" + std::to_string(server.port())));
    resetVersionCheck();
    ASSERT_TRUE(getLatestVersion(false).valid);
    bool went = true;
    const Shown shown = show([&] { went = checkFirstRun(); }, {"h1", "#logo"}, "browser.first-run-server");
    EXPECT_FALSE(went);
    ASSERT_FALSE(shown.errorPage);
    EXPECT_EQ(shown.blocks[0].at(0).text, u"News of 24.1");
    EXPECT_GT(inked(shown.picture, shown.blocks[1].at(0).element), 500);
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(asked, (std::vector<std::string>{"GET /application/qor/getversion.php",
                                                   "GET /application/qor/firsttime.php",
                                                   "GET /application/qor/logo.png"}));
    }
    resetVersionCheck();
}

namespace {

// A page the way the reports are made (headings, paragraphs, a table with a
// caption and label cells, a list) in the units they use. Left out: boxes the
// engine does not lay out (flex), and the rule under the main heading: the
// engine adds, instead of collapsing, the margins after a box with a bottom
// border or padding, which puts what follows such a heading lower by the
// smaller margin.
const char* const kReportLikePage = R"(<!DOCTYPE html>
<html><head><style>
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #111; margin: 1.5em; }
h1 { font-size: 15pt; color: #1c3468; margin: 0 0 0.5em; }
h2 { font-size: 11pt; margin: 1.2em 0 0.4em; }
table { border-collapse: collapse; }
caption { text-align: left; font-weight: bold; padding-bottom: 0.2em; }
th, td { border: 1px solid #c8ced8; padding: 2px 8px; text-align: left; }
th { background: #eef1f6; font-weight: normal; }
td.number { text-align: right; }
</style></head><body>
<h1>Toolpath statistics</h1>
<p>1 - Finishing with a ball end mill of diameter 10 mm, climb milling, the stepover lowered to 0.4 mm after
the first part showed marks on the steep walls of the pocket.</p>
<h2>Counts</h2>
<table><caption>Moves</caption>
<tr><th>Entities</th><td class="number">7</td></tr>
<tr><th>Rapid moves</th><td class="number">2</td></tr>
<tr><th>Cutting moves</th><td class="number">3</td></tr>
<tr><th>Circular moves</th><td class="number">1</td></tr>
</table>
<h2>Notes</h2>
<ul><li>Lengths in mm.</li><li>Feed rates in mm/min.</li></ul>
<p><b>Total</b> machining time 0:00:05.</p>
</body></html>
)";

// Written before the page's end: once laid out, the left and top of the
// first text of each element the selector finds, one line each.
const char* const kMeasureScript = R"(<script>
window.onload = function () {
  var lines = [];
  for (const element of document.querySelectorAll('h1, h2, p, caption, th, td, li')) {
    var walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT), node, rect = null;
    while ((node = walker.nextNode()) && rect == null) {
      var start = node.data.search(/\S/);
      if (start < 0) continue;
      var range = document.createRange();
      range.setStart(node, start);
      range.setEnd(node, start + 1);
      rect = range.getClientRects()[0];
    }
    lines.push(rect ? Math.round(rect.left) + ' ' + Math.round(rect.top) : 'none');
  }
  var result = document.createElement('pre');
  result.id = 'measured';
  result.textContent = lines.join('\n');
  document.body.appendChild(result);
};
</script>)";

// Chromium's positions, from the DOM it dumped.
std::vector<ui::Point> measuredPositions(const std::string& dom) {
    const std::string open = "<pre id=\"measured\">";
    const size_t begin = dom.find(open);
    const size_t end = dom.find("</pre>", begin);
    std::vector<ui::Point> out;
    if (begin == std::string::npos || end == std::string::npos) {
        return out;
    }
    std::stringstream lines(dom.substr(begin + open.size(), end - begin - open.size()));
    for (std::string line; std::getline(lines, line);) {
        std::stringstream words(line);
        ui::Point p{-1, -1};
        words >> p.x >> p.y;
        out.push_back(p);
    }
    return out;
}

}  // namespace

// The same pages in headless Chromium and in the browser control: each text
// block starts at the same place (within a few pixels), not only somewhere.
TEST_F(BrowserPagesTest, TextBlocksLieWhereChromiumLaysThemOut) {
    const std::string chromium = chromiumtest::findChromium();
    if (chromium.empty()) {
        if (qortest::isCI()) {
            FAIL() << "chromium is missing (scripts/install-deps installs it)";
        }
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    const std::string firstRun = qortest::readFile(fs::path(QOR_BINARY_DIR) / "data" / "first_time_en.html");
    struct Page {
        const char* name;
        std::string html;
    };
    const Page pages[] = {{"first-run", firstRun}, {"report", kReportLikePage}};
    constexpr int32_t kWidth = 1000;
    constexpr int32_t kTolerance = 3;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        const fs::path file = folder / (std::string(page.name) + ".html");
        std::ofstream(file) << page.html;
        std::string measured = page.html;
        measured.insert(measured.rfind("</body>"), kMeasureScript);
        const fs::path measure = folder / (std::string(page.name) + "-measure.html");
        std::ofstream(measure) << measured;

        std::vector<std::string> arguments = chromiumtest::headlessArguments(chromium, folder / "profile");
        for (const std::string& more :
             {std::string("--hide-scrollbars"), "--window-size=" + std::to_string(kWidth) + ",800",
              std::string("--dump-dom"), qortest::fileURL(measure)}) {
            arguments.push_back(more);
        }
        const fs::path dom = folder / "dom.html";
        ASSERT_EQ(chromiumtest::run(arguments, dom, std::chrono::seconds(90)), 0)
            << "chromium did not finish";
        const std::vector<ui::Point> expected = measuredPositions(qortest::readFile(dom));

        // Tall enough that no scroll bar narrows the page.
        const ui::WindowHandle browser =
            ui::createWindow(0, ui::WC_BROWSER, u"", ui::WS_VISIBLE, 0, 0, kWidth, 4000, nullptr, 0);
        ASSERT_NE(browser, nullptr);
        ui::browserNavigate(browser, pathToFileUrl(fromUTF8(file.string()), true));
        const std::vector<ui::BrowserTextBlock> blocks =
            ui::browserTextBlocks(browser, "h1, h2, p, caption, th, td, li");
        fs::create_directories(gallery);
        EXPECT_EQ(ui::saveWindowAsPng(
                      browser, (gallery / ("browser.layout-" + std::string(page.name) + ".png")).string()),
                  "");
        ui::destroyWindow(browser);
        ASSERT_EQ(blocks.size(), expected.size()) << qortest::readFile(dom);
        ASSERT_GT(blocks.size(), 2u);
        int32_t worst = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            SCOPED_TRACE(toUTF8(blocks[i].text));
            EXPECT_NEAR(blocks[i].box.left, expected[i].x, kTolerance);
            EXPECT_NEAR(blocks[i].box.top, expected[i].y, kTolerance);
            worst = std::max({worst, std::abs(blocks[i].box.left - expected[i].x),
                              std::abs(blocks[i].box.top - expected[i].y)});
        }
        RecordProperty(std::string(page.name) + "_worst_offset", worst);
    }
}
