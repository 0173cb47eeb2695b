// The browser control showing real pages: text, tables, style sheets and
// pictures where a reader expects them; scrolling by wheel, keys and scroll
// bar; links followed inside or handed to the desktop; an error page for
// what cannot be read; and pages built to hurt, cut to what is laid out.

#include "platform/ui/controls/BrowserControl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Desktop.h"
#include "platform/os/Utf8.h"
#include "platform/ui/controls/HtmlPage.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "platform/ui/gdi/Png.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "testsupport/PngBytes.h"
#include "testsupport/TestEnvironment.h"

#include "TestPaths.h"

namespace fs = std::filesystem;
using namespace platform::ui;

namespace {

void writeFile(const fs::path& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a page that refers to it is loaded.
    std::ofstream(path, std::ios::binary) << text;
}

// An uncompressed 24-bit BMP of one colour (0xRRGGBB).
std::string solidBmp(int32_t width, int32_t height, uint32_t colour) {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 +
    // 3) / 4 * 4 = 16, while a width of 24 needs 72 and stays at 72.
    const int32_t stride = (width * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together.
    // Filling with zeros also sets the fields not written below, among them the compression field,
    // where 0 means uncompressed.
    std::string bytes(54 + static_cast<size_t>(stride) * height, '\0');
    // Writes the low n bytes of value, lowest first, as BMP stores numbers. A colour put with n =
    // 3 therefore lands as blue, green, red: 0x0000FF becomes FF 00 00.
    const auto put = [&](size_t at, uint32_t value, int n) {
        for (int i = 0; i < n; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    // A positive height means that the rows run from the bottom up, which makes no difference in a
    // picture of one colour.
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            put(54 + static_cast<size_t>(y) * stride + x * 3, colour, 3);
        }
    }
    return bytes;
}

// Puts a 600 x 400 browser control at the top left of a frame's client area and gives the tests
// helpers to address pages, read their laid-out blocks, click in them and look at their pixels.
// The points and sizes written out in the tests, such as x = 592 for the scroll bar, depend on
// this geometry.
class BrowserControlTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        frame = createWindow(0, uitest::kTestClass, u"page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                             nullptr, 0);
        browser = createWindow(0, WC_BROWSER, u"", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame, 1297);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // control without checking it again.
        ASSERT_NE(browser, nullptr);
    }
    void TearDown() override {
        // A launcher set by a test may capture the test's locals by reference, and those are gone
        // once its body has returned. It is taken out before the base class tears down the rest.
        platform::setLauncher(nullptr);
        UiTest::TearDown();
    }

    std::u16string url(const std::string& name) const {
        // Escaped: all ASCII, whatever the temporary folder is called.
        const std::string address = qortest::fileURL(folder / name);
        // Widens byte by byte, which is right for ASCII and would garble any multi-byte UTF-8
        // character.
        return std::u16string(address.begin(), address.end());
    }
    // The control's picture as it is drawn now; with a name it goes into the gallery.
    PixelImage picture(const std::string& name = "") const {
        if (!name.empty()) {
            fs::create_directories(fs::path(QOR_BINARY_DIR) / "gallery");
        }
        // Without a name the picture goes to the test's own folder and is overwritten by the next
        // call; with one it stays in the build folder after the test.
        const std::string file =
            name.empty()
                ? (folder / "picture.png").string()
                : (fs::path(QOR_BINARY_DIR) / "gallery" / ("browser.hostile-" + name + ".png")).string();
        // The window is saved and read back through a PNG file. PNG loses nothing, so the tests
        // can compare exact colours. Both calls report an error as text, and an empty text means
        // success.
        EXPECT_EQ(saveWindowAsPng(browser, file), "");
        PixelImage image;
        EXPECT_EQ(readPng(file, image), "");
        return image;
    }
    // Gives the index-th block matching the selector, counting from 0. With too few matches it
    // records a failure and returns an empty block, so the caller goes on without reading past the
    // end; a fatal ASSERT is not possible in a function that returns a value.
    BrowserTextBlock block(const std::string& selector, size_t index = 0) const {
        const std::vector<BrowserTextBlock> found = browserTextBlocks(browser, selector);
        EXPECT_GT(found.size(), index) << selector;
        return found.size() > index ? found[index] : BrowserTextBlock{};
    }
    // Sends move, press and release at one point in the control's client coordinates, with x in
    // the low and y in the high 16 bits: (592, 300) becomes 300 << 16 | 592. The button flag is
    // set for the press alone, as it is no longer down at the release.
    void click(Point at) const {
        const LParam where = static_cast<LParam>((at.y << 16) | (at.x & 0xFFFF));
        sendMessage(browser, WM_MOUSEMOVE, 0, where);
        sendMessage(browser, WM_LBUTTONDOWN, MK_LBUTTON, where);
        sendMessage(browser, WM_LBUTTONUP, 0, where);
    }
    static Point centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    qortest::TempFolder folder;
    WindowHandle frame = nullptr;
    WindowHandle browser = nullptr;
};

// Counts the pixels of exactly this colour in the rectangle, right and bottom edges excluded, and
// ignores alpha. The rectangle is clipped to the image first, so a box scrolled partly or wholly
// out of view is no out-of-range read but counts less, down to 0.
int32_t countColour(const PixelImage& image, const Rect& r, uint32_t colour) {
    int32_t n = 0;
    for (int32_t y = std::max(0, r.top); y < std::min(image.height, r.bottom); ++y) {
        for (int32_t x = std::max(0, r.left); x < std::min(image.width, r.right); ++x) {
            n += (image.at(x, y) & 0xFFFFFF) == colour ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

TEST(HtmlPageTest, AddressesResolveAgainstTheirPage) {
    struct Case {
        const char* base;
        const char* relative;
        const char* expected;
    };
    // The relative part replaces what follows the last slash of the base path, and the base's
    // query goes with it. A leading "//" keeps just the scheme, a host without a path gets a
    // slash, and a new fragment replaces an old one. Steps above the root are dropped: from /tmp/a
    // the first two of four ".." reach the root, the other two change nothing, and /x.html
    // remains.
    const Case cases[] = {
        {"file:///tmp/a/page.html", "tool1.bmp", "file:///tmp/a/tool1.bmp"},
        {"file:///tmp/a/page.html", "../b/c.css", "file:///tmp/b/c.css"},
        {"file:///tmp/a/page.html", "./x/./y.png", "file:///tmp/a/x/y.png"},
        {"file:///tmp/a/page.html", "/etc/z.png", "file:///etc/z.png"},
        {"file:///tmp/a/page.html", "#end", "file:///tmp/a/page.html#end"},
        {"file:///tmp/a/page.html#top", "#end", "file:///tmp/a/page.html#end"},
        {"http://example.org/app/first.php?v=1", "logo.png", "http://example.org/app/logo.png"},
        {"http://example.org/app/first.php", "//cdn.example.org/s.css", "http://cdn.example.org/s.css"},
        {"http://example.org", "a/b.png", "http://example.org/a/b.png"},
        {"file:///tmp/a/page.html", "https://example.org/help", "https://example.org/help"},
        {"file:///tmp/a/page.html", "../../../../x.html", "file:///x.html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detail::resolveUrl(c.base, c.relative), c.expected) << c.base << " + " << c.relative;
    }
}

// Markup past the limits is cut where it passes them; markup within them is kept whole.
TEST(HtmlPageTest, MarkupIsCutWhereItPassesTheLimits) {
    // Limits small enough for short strings to pass them. The object is shared by the whole test,
    // so each string below has to break the one limit it is meant for and stay within the others.
    detail::PageLimits limits;
    limits.maximumBytes = 1000;
    limits.maximumDepth = 10;
    limits.maximumElements = 50;

    // Unclosed p and td, the void br and img, and tags inside a script's string must not add up as
    // nesting. A count that took the script's text for markup would see three more open divs.
    std::string fine =
        "<html><body><p>one<p>two<br><img src=a.png><table><tr><td>x<td>y</table>"
        "<script>if (a < b) { '<div><div><div>' }</script></body></html>";
    const std::string kept = fine;
    // boundMarkup edits the string in place and returns what it has to say about a cut, so an
    // empty result has to go with an unchanged string.
    EXPECT_EQ(detail::boundMarkup(fine, limits), "");
    EXPECT_EQ(fine, kept);

    std::string deep;
    for (int i = 0; i < 20; ++i) {
        deep += "<div>";
    }
    EXPECT_NE(detail::boundMarkup(deep, limits).find("nest deeper than 10"), std::string::npos);
    // The cut falls right before the eleventh tag, leaving ten "<div>" of five characters each, 50
    // in all.
    EXPECT_EQ(deep.size(), 10 * 5u);

    // Siblings keep the nesting flat, and 60 times 14 characters make 840, below the 1000 bytes
    // allowed. This leaves the element limit as the one that is passed.
    std::string many;
    for (int i = 0; i < 60; ++i) {
        many += "<span>x</span>";
    }
    EXPECT_NE(detail::boundMarkup(many, limits).find("more than 50 elements"), std::string::npos);

    // Flex and grid boxes become blocks; the children of a flex row a line of
    // inline blocks, the gap between them, those of a grid or column stacked
    // the gap apart.
    std::string styled =
        "<style>header, .h { display : flex; align-items: center } .a{display:inline-grid} "
        ".b{display:flexible} /* { */ @media screen { .c { display: flex; gap: 1em 2% } } "
        ".d { display: grid; row-gap: 4px } .e { display: flex; flex-direction: column }</style>"
        "<div class=x style='display:flex;gap:1em'>display: flex</div>";
    EXPECT_EQ(detail::boundMarkup(styled, limits), "");
    // In "gap: 1em 2%" the first value is the row gap and becomes margin-bottom, the second the
    // column gap and becomes margin-right. Tables get a rule of their own, since inline-block
    // would take away their table layout. The brace inside the comment must not upset the matching
    // of blocks, "flexible" is not "flex", and a style attribute is rewritten without child rules,
    // having no selector to hang them on. The same words in the page's text stay as they are.
    EXPECT_EQ(styled,
              "<style>header, .h { display : block; align-items: center }\n"
              "header > *, .h > * { display: inline-block; vertical-align: middle; }\n"
              "header > table, .h > table { display: inline-table; }\n"
              " .a{display:inline-block} .b{display:flexible}   @media screen { .c { display: block; gap: "
              "1em 2% }\n"
              ".c > * { display: inline-block; vertical-align: top; margin-right: 2%; margin-bottom: 1em; }\n"
              ".c > table { display: inline-table; }\n"
              " } .d { display: block; row-gap: 4px }\n.d > * { margin-bottom: 4px; }\n"
              " .e { display: block; flex-direction: column }</style>"
              "<div class=x style='display:block;gap:1em'>display: flex</div>");

    // Spans count each cell they cover: a column span past 1000 is 1000, as
    // browsers take it, and a cell spanning rows widens the rows below.
    struct Cells {
        std::string table;
        std::string kept;
        int64_t cells;
    };
    // A table counts as its rows times its widest row. In the third one, the cell spanning three
    // rows joins c and d in the second row, which makes that row 3 wide, and 4 rows give 12. A
    // nested table is added to its parent's count: 1 + 5. The twenty-digit span does not fit in 64
    // bits and must still end as 1000 rather than wrap round.
    const Cells tables[] = {
        {"<table><tr><td>a<td>b<tr><td>c</table>", "<table><tr><td>a<td>b<tr><td>c</table>", 4},
        {"<table><tr><td COLSPAN = '99999999999999999999'>a</table>",
         "<table><tr><td COLSPAN = '1000'>a</table>", 1000},
        {"<table><tr><td rowspan=3>a<td>b<tr><td>c<td>d<tr><td>e<tr><td>f</table>",
         "<table><tr><td rowspan=3>a<td>b<tr><td>c<td>d<tr><td>e<tr><td>f</table>", 4 * 3},
        {"<table><tr><td>a<table><tr><td colspan=5>b</table></table>",
         "<table><tr><td>a<table><tr><td colspan=5>b</table></table>", 1 + 5},
    };
    for (const Cells& t : tables) {
        std::string html = t.table;
        detail::PageUsage usage;
        EXPECT_EQ(detail::boundMarkup(html, limits, &usage), "") << t.table;
        EXPECT_EQ(html, t.kept);
        EXPECT_EQ(usage.tableCells, t.cells) << t.table;
    }
    // Each row's span of 65534 is first brought down to 1000. Two rows make 2000 cells; the third
    // would make 3000, past 2500, so the table ends before it and the count stays at 2000.
    limits.maximumTableCells = 2500;
    std::string spanning = "<table>";
    for (int i = 0; i < 10; ++i) {
        spanning += "<tr><td colspan=65534>" + std::to_string(i) + "</td></tr>";
    }
    detail::PageUsage usage;
    EXPECT_NE(detail::boundMarkup(spanning, limits, &usage).find("tables hold more than 2500 cells"),
              std::string::npos);
    EXPECT_EQ(usage.tableCells, 2000);
    // Searches for the third row with its span already rewritten to 1000, the form it would have
    // if it had been kept.
    EXPECT_EQ(spanning.find("<tr><td colspan=1000>2</td></tr>"), std::string::npos);
    // Puts the default back, as the object is used again below.
    limits.maximumTableCells = detail::PageLimits().maximumTableCells;

    std::string longPage = "<p>" + std::string(5000, 'x') + "</p><p>" + std::string(5000, 'y');
    EXPECT_NE(detail::boundMarkup(longPage, limits).find("only its first"), std::string::npos);
    // The bound is an upper one, so the cut may fall somewhat before the limit.
    EXPECT_LE(longPage.size(), 1000u);
}

TEST_F(BrowserControlTest, ShowsTextTablesStylesAndPicturesWhereTheyBelong) {
    PixelImage red;
    red.width = 40;
    red.height = 30;
    // Pixels are 0xAARRGGBB, so this is opaque red.
    red.pixels.assign(40 * 30, 0xFFFF0000);
    ASSERT_EQ(writePng((folder / "red.png").string(), red), "");
    writeFile(folder / "blue.bmp", solidBmp(24, 16, 0x0000FF));
    writeFile(folder / "page.css",
              "h1 { color: #1c3468; font-family: sans-serif; } th { background: #eef1f6; }");
    writeFile(
        folder / "page.html",
        "<!DOCTYPE html><html><head><link rel=stylesheet href=page.css><title>Sheet</title></head><body>"
        "<h1>Operation 7</h1><p>Parallel finishing</p>"
        "<table><tr><th>Tool</th><td id=tool>Ball mill 10</td></tr>"
        "<tr><th>Feed</th><td id=feed>1200</td></tr></table>"
        "<img id=red src=red.png><img id=blue src=blue.bmp width=48 height=32></body></html>");
    // The page, its style sheet and its pictures are expected to be loaded and laid out when the
    // call returns; the checks follow without waiting or pumping messages.
    ASSERT_TRUE(browserNavigate(browser, url("page.html")));
    EXPECT_FALSE(browserShowsErrorPage(browser));
    EXPECT_EQ(browserPageNotice(browser), u"");

    const BrowserTextBlock heading = block("h1");
    EXPECT_EQ(heading.text, u"Operation 7");
    const BrowserTextBlock tool = block("#tool");
    const BrowserTextBlock toolLabel = block("th");
    const BrowserTextBlock feed = block("#feed");
    EXPECT_EQ(tool.text, u"Ball mill 10");
    // A row's label and value side by side, the next row below.
    EXPECT_NEAR(tool.box.top, toolLabel.box.top, 2);
    EXPECT_GT(tool.box.left, toolLabel.box.right);
    // Cells of one column start at exactly the same x, whatever the width of their text.
    EXPECT_EQ(feed.box.left, tool.box.left);
    EXPECT_GT(feed.box.top, tool.box.bottom - 2);
    EXPECT_GT(heading.box.height(), block("p").box.height());  // 2em against 1em

    const PixelImage image = picture();
    // The heading in the style sheet's colour, the pictures at their places
    // (the BMP brought to the size the page asks for).
    EXPECT_GT(countColour(image, heading.box, 0x1c3468), 10);
    // A picture has no text, so its place is taken from the element's box and not from the text's.
    const Rect redBox = block("#red").element;
    EXPECT_EQ(redBox.width(), 40);
    EXPECT_EQ(countColour(image, redBox, 0xFF0000), 40 * 30);
    const Rect blueBox = block("#blue").element;
    EXPECT_EQ(blueBox.width(), 48);
    // The file's 24 x 16 pixels are drawn at 48 x 32. Scaling one solid colour brings in no other,
    // so all 1536 pixels must be pure blue.
    EXPECT_EQ(countColour(image, blueBox, 0x0000FF), 48 * 32);
}

TEST_F(BrowserControlTest, ScrollsByWheelKeysAndScrollBar) {
    // Margins are set to 0 on the body and the paragraphs, so that 100 lines of 40 pixels make
    // exactly 4000; a default margin would shift the numbers below.
    std::string html = "<html><body style='margin:0'>";
    for (int i = 0; i < 100; ++i) {
        html += "<p id=p" + std::to_string(i) + " style='margin:0;height:40px'>Line " + std::to_string(i) +
                "</p>";
    }
    writeFile(folder / "long.html", html + "</body></html>");
    ASSERT_TRUE(browserNavigate(browser, url("long.html")));
    EXPECT_EQ(browserPageHeight(browser), 4000);
    const int32_t view = 400;
    const int32_t bottom = 4000 - view;

    // The wheel's turn is a signed number in the high 16 bits. Going through uint16_t keeps the
    // sign of -120 from spreading into the bits above. One notch moves 60 pixels, three of the
    // arrow key's steps of 20.
    sendMessage(browser, WM_MOUSEWHEEL, static_cast<WParam>(static_cast<uint16_t>(-120)) << 16, 0);
    EXPECT_EQ(browserScrollTop(browser), 60);
    EXPECT_EQ(block("#p0").box.top, -60);  // what is shown moves with it
    sendMessage(browser, WM_MOUSEWHEEL, WParam{120} << 16, 0);
    EXPECT_EQ(browserScrollTop(browser), 0);
    sendMessage(browser, WM_MOUSEWHEEL, WParam{120} << 16, 0);
    EXPECT_EQ(browserScrollTop(browser), 0);  // not above the top

    struct Step {
        uint8_t key;
        int32_t top;
    };
    // The steps run in order, each from where the last one ended: 0, 20, 400, 380, 3600, 3600,
    // 3220, 0, 380. A page is the view less 20 pixels, so one line of the old view stays visible,
    // and a step past the end stays at 3600.
    for (const Step& step : {Step{VK_DOWN, 20}, Step{VK_NEXT, 20 + view - 20}, Step{VK_UP, view - 20},
                             Step{VK_END, bottom}, Step{VK_DOWN, bottom}, Step{VK_PRIOR, bottom - view + 20},
                             Step{VK_HOME, 0}, Step{VK_SPACE, view - 20}}) {
        sendMessage(browser, WM_KEYDOWN, step.key, 0);
        EXPECT_EQ(browserScrollTop(browser), step.top) << int(step.key);
    }
    // A dialog asks its controls for this; without the flag it would use the arrow keys to move
    // the focus, and they would not reach the page.
    EXPECT_EQ(sendMessage(browser, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);

    // The scroll bar at the right: a press below the thumb pages down, the
    // lower arrow steps a line, the thumb dragged to the end reaches the bottom.
    sendMessage(browser, WM_KEYDOWN, VK_HOME, 0);
    // x = 592 is the middle of the 16-pixel bar, which covers 584 to 600. At the top of the page
    // the thumb is far above y = 300, so this press pages down by 380.
    click(Point{592, 300});
    EXPECT_EQ(browserScrollTop(browser), view - 20);
    // y = 395 lies in the lower arrow at the very end of the bar; one step of 20 takes the
    // position from 380 to 400, the height of the view.
    click(Point{592, 395});
    EXPECT_EQ(browserScrollTop(browser), view);
    sendMessage(browser, WM_KEYDOWN, VK_HOME, 0);
    // Needs the page at its top, where the thumb begins just below the upper arrow and y = 20
    // takes hold of it. Dragging to the control's last row goes beyond the thumb's travel and must
    // stop at the end.
    sendMessage(browser, WM_LBUTTONDOWN, MK_LBUTTON, (20 << 16) | 592);
    sendMessage(browser, WM_MOUSEMOVE, MK_LBUTTON, (399 << 16) | 592);
    sendMessage(browser, WM_LBUTTONUP, 0, (399 << 16) | 592);
    EXPECT_EQ(browserScrollTop(browser), bottom);
    // The page lies beside the bar, not under it.
    EXPECT_LE(block("#p0").element.right, 600 - 16);
}

// A scroll request carries 16 bits of position: the thumb of a taller page
// still reaches its end and the parts between.
TEST_F(BrowserControlTest, TheThumbReachesAllOfAPageTallerThanAScrollPositionCarries) {
    // 100 parts of 800 pixels make 80000. The last position, 79600, does not fit in 16 bits: cut
    // to them it would be 79600 - 65536 = 14064, and the thumb would land far from the end.
    std::string html = "<html><body style='margin:0'>";
    for (int i = 0; i < 100; ++i) {
        html += "<p style='margin:0;height:800px'>Part " + std::to_string(i) + "</p>";
    }
    writeFile(folder / "tall.html", html + "</body></html>");
    ASSERT_TRUE(browserNavigate(browser, url("tall.html")));
    ASSERT_EQ(browserPageHeight(browser), 80000);
    const int32_t bottom = 80000 - 400;
    // Presses at one height on the bar, moves with the button held and releases at the other
    // height. The page must be at its top when the drag starts at y = 20, or the press would miss
    // the thumb.
    const auto drag = [&](int32_t from, int32_t to) {
        sendMessage(browser, WM_LBUTTONDOWN, MK_LBUTTON, (from << 16) | 592);
        sendMessage(browser, WM_MOUSEMOVE, MK_LBUTTON, (to << 16) | 592);
        sendMessage(browser, WM_LBUTTONUP, 0, (to << 16) | 592);
    };
    // The thumb, at its least length, stands below the upper arrow at the top.
    drag(20, 399);
    EXPECT_EQ(browserScrollTop(browser), bottom);
    sendMessage(browser, WM_KEYDOWN, VK_HOME, 0);
    drag(20, 20 + 180);  // half the thumb's travel between the arrows
    // With 180 as half, the thumb travels 360 pixels, and one of them stands for about 221 pixels
    // of page. The tolerance of 400 is thus less than two pixels of thumb.
    EXPECT_NEAR(browserScrollTop(browser), bottom / 2, 400);
}

TEST_F(BrowserControlTest, LinksToLocalPagesAreFollowedInsideOthersGoToTheDesktop) {
    std::vector<std::vector<std::string>> launched;
    // Stands in for the desktop: it records the command line and reports success, so the test
    // starts no program.
    platform::setLauncher([&](const std::vector<std::string>& arguments, const std::string&) {
        launched.push_back(arguments);
        return true;
    });
    writeFile(folder / "first.html",
              "<html><body><p><a id=local href='second.html'>Next page</a></p>"
              "<p><a id=web href='https://example.org/help?a=1&amp;b=2'>Help</a></p>"
              "<p><a id=down href='#end'>Down</a></p>"
              "<div style='height:2000px'></div><h2 id=end>End</h2></body></html>");
    writeFile(folder / "second.html", "<html><body><h1>Second page</h1></body></html>");
    ASSERT_TRUE(browserNavigate(browser, url("first.html")));

    // The outside link is clicked first because it must leave the page in place, and the later
    // clicks need the same page.
    click(centre(block("#web").box));
    ASSERT_EQ(launched.size(), 1u);
    // The "&amp;" in the markup has to arrive as a plain "&", and the address as one argument of
    // its own.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.org/help?a=1&b=2"}));
    EXPECT_EQ(browserLocation(browser), url("first.html"));

    // A jump would put the heading at the top of the view, but too little page follows it, so the
    // position stops at the end and the heading is found lower in the view.
    click(centre(block("#down").box));
    // As far down as the page goes, the place in view.
    EXPECT_EQ(browserScrollTop(browser), browserPageHeight(browser) - 400);
    EXPECT_GE(block("#end").box.top, 0);
    EXPECT_LT(block("#end").box.bottom, 400);
    // Block positions move with the scrolling. Back at the top, the local link is inside the view
    // again and can be clicked.
    sendMessage(browser, WM_KEYDOWN, VK_HOME, 0);

    click(centre(block("#local").box));
    EXPECT_EQ(browserLocation(browser), url("second.html"));
    EXPECT_EQ(block("h1").text, u"Second page");
    // Still the one launch from before: the local link did not go to the desktop as well.
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(BrowserControlTest, WhatCannotBeReadShowsAnErrorPage) {
    struct Case {
        std::u16string address;
        std::string reason;
    };
    // One address for each way to fail: no such file, a folder in place of a file, a web page with
    // no fetcher set, a scheme that is not read, and a file address with a host in it.
    const Case cases[] = {
        {url("missing.html"), std::strerror(ENOENT)},
        {url(""), "it is not a file"},
        {u"https://example.org/first.php", "web pages are not read here"},
        {u"ftp://example.org/x.html", "\"ftp:\" are not read"},
        {u"file://elsewhere/x.html", "names no local file"},
    };
    for (const Case& c : cases) {
        // Navigation counts as done even when the address cannot be read, since the error page is
        // shown in its place.
        ASSERT_TRUE(browserNavigate(browser, c.address));
        EXPECT_TRUE(browserShowsErrorPage(browser));
        EXPECT_EQ(block("h2").text, u"This page cannot be shown");
        // The error page's second paragraph carries the reason.
        const std::u16string reason = block("p", 1).text;
        EXPECT_NE(reason.find(platform::utf16FromUtf8(c.reason)), std::u16string::npos)
            << std::string(reason.begin(), reason.end());
        // The location stays the address asked for and does not become one of the error page.
        EXPECT_EQ(browserLocation(browser), c.address);
    }
    // With a fetcher the web page is read through it, its pictures as well;
    // what it names of the machine's files is neither read nor followed.
    PixelImage red;
    red.width = red.height = 10;
    red.pixels.assign(100, 0xFFFF0000);
    // The picture and the page below really exist in the folder. If the web page cannot show or
    // open them, it is because they were refused and not because they were missing.
    ASSERT_EQ(writePng((folder / "red.png").string(), red), "");
    writeFile(folder / "local.html", "<h1>Local</h1>");
    const std::u16string folderUrl = url("");
    // File names are appended to this directly below, so it has to end in a slash.
    const std::string local(folderUrl.begin(), folderUrl.end());
    std::vector<std::u16string> fetched;
    // Answers any address: those with ".png" get bytes that are no picture, others the page. The
    // logo is thus asked for and fails to decode, which must not turn the page into an error page.
    browserSetFetcher(browser, [&](std::u16string_view address, const BrowserFetchLimits&, std::string& body,
                                   std::string&) {
        fetched.emplace_back(address);
        body = address.find(u".png") != std::u16string_view::npos
                   ? std::string("not a picture")
                   : "<h1>News</h1><img src=logo.png><img id=local src='" + local +
                         "red.png'><p><a id=file href='" + local + "local.html'>Local page</a></p>";
        return true;
    });
    ASSERT_TRUE(browserNavigate(browser, u"https://example.org/app/first.php?v=1"));
    EXPECT_FALSE(browserShowsErrorPage(browser));
    EXPECT_EQ(block("h1").text, u"News");
    // The exact list shows two things: the logo's address was resolved against /app/ without the
    // query, and the picture from the local folder was not passed to the fetcher either.
    EXPECT_EQ(fetched, (std::vector<std::u16string>{u"https://example.org/app/first.php?v=1",
                                                    u"https://example.org/app/logo.png"}));
    // The img gives no width of its own, so without its picture it takes up none.
    EXPECT_EQ(block("#local").element.width(), 0);
    click(centre(block("#file").box));
    EXPECT_EQ(browserLocation(browser), u"https://example.org/app/first.php?v=1");
}

// Pages built to hurt end as a picture, cut where they pass the limits.
TEST_F(BrowserControlTest, HostilePagesEndAsAPictureWithinTheLimits) {
    std::string truncatedPng;
    {
        PixelImage small;
        small.width = small.height = 8;
        small.pixels.assign(64, 0xFF00FF00);
        ASSERT_EQ(writePng((folder / "whole.png").string(), small), "");
        std::ifstream in(folder / "whole.png", std::ios::binary);
        truncatedPng.assign(std::istreambuf_iterator<char>(in), {});
        truncatedPng.resize(truncatedPng.size() / 2);
    }
    writeFile(folder / "truncated.png", truncatedPng);
    // A header that claims 100000 x 100000 pixels.
    std::string huge = truncatedPng.substr(0, 33);
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = static_cast<char>(0x86);
    huge[19] = static_cast<char>(0xA0);
    huge.replace(20, 4, huge.substr(16, 4));
    writeFile(folder / "huge.png", huge);
    std::string badBmp = solidBmp(4, 4, 0);
    // The width is stored lowest byte first, so its bytes FF 00 00 7F read as 0x7F0000FF,
    // 2130706687. Three bytes for each pixel of such a row is more than 32 bits can count.
    badBmp[18] = static_cast<char>(0xFF);
    badBmp[21] = 0x7F;  // wider than the file holds
    writeFile(folder / "bad.bmp", badBmp);
    // 0x89 is the first byte of the PNG signature, so the mismatch shows from the second byte on.
    writeFile(folder / "garbage.png", std::string(1000, '\x89'));

    struct Case {
        const char* name;
        // A function and not a string, so that the large pages are built one at a time, when their
        // turn comes.
        std::function<std::string()> page;
        const char* notice;  // what the notice says, or "" for none
        const char* picture;
    };
    const Case cases[] = {
        {"deep nesting",
         [] {
             // 200000 tags of five characters are about 1 MB, within the length limit, so the
             // nesting is what ends this page.
             std::string s;
             for (int i = 0; i < 200000; ++i) {
                 s += "<div>";
             }
             return s + "deep";
         },
         "nest deeper than", "nesting"},
        {"huge table",
         [] {
             // About 3.6 MB of rows, just within the 4.0 MB. With three elements in each row, the
             // 20000 elements are used up after some 6700 rows.
             std::string s = "<table>";
             for (int i = 0; i < 100000; ++i) {
                 s += "<tr><td>" + std::to_string(i) + "</td><td>cell</td></tr>";
             }
             return s + "</table>";
         },
         "more than 20000 elements", "table"},
        {"bad pictures",
         [] {
             // Half a file, a huge size in the header, a broken width, noise, a missing file and a
             // host that is not local. None of them is worth a notice; the page just goes on
             // without the picture.
             return std::string(
                 "<p>before</p><img src=truncated.png><img src=huge.png><img src=bad.bmp>"
                 "<img src=garbage.png><img src=missing.png><img src='file://elsewhere/x.png'>"
                 "<p>after</p>");
         },
         "", "pictures"},
        {"50 MB",
         [] {
             // Paragraphs of 1008 bytes: the first 4 MB hold about 4160 of them, far below the
             // element limit, so the notice speaks of the length alone.
             std::string s = "<html><body>";
             const std::string paragraph = "<p>" + std::string(1000, 'w') + "</p>\n";
             while (s.size() < (size_t{50} << 20)) {
                 s += paragraph;
             }
             return s;
         },
         "This page is longer than 4.0 MB: only its first 4.0 MB are shown.", "50MB"},
        {"tags among much text",
         [] {
             // 15000 elements and about 3.1 MB, close to both limits but past neither, so the
             // whole text is laid out and no notice appears.
             std::string s;
             for (int i = 0; i < 15000; ++i) {
                 s += "<i>" + std::string(200, 's') + "</i> ";
             }
             return s;
         },
         "", "text"},
        {"importing itself", [] { return std::string("<style>@import url(self.html);</style><p>x</p>"); }, "",
         "imports"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is saved under the same name, because the last one has to import the very file
        // it stands in.
        writeFile(folder / "self.html", c.page());
        ASSERT_TRUE(browserNavigate(browser, url("self.html")));
        EXPECT_FALSE(browserShowsErrorPage(browser));
        const std::u16string notice = browserPageNotice(browser);
        if (*c.notice == '\0') {
            EXPECT_EQ(notice, u"");
        } else {
            EXPECT_NE(notice.find(std::u16string(c.notice, c.notice + std::strlen(c.notice))),
                      std::u16string::npos)
                << std::string(notice.begin(), notice.end());
        }
        EXPECT_GT(browserPageHeight(browser), 0);
        // Goes to the end first, so that the picture shows the last part of what was kept, next to
        // where a cut would be.
        sendMessage(browser, WM_KEYDOWN, VK_END, 0);
        const PixelImage image = picture(c.picture);
        EXPECT_EQ(image.width, 600);
    }
}

// Pages that would take the host's memory: large pictures under many
// addresses, one picture at many sizes, rows of cells spanning 65534
// columns. Each ends within the page's budget, what passes it left out
// with the notice, and draws to its end.
TEST(HtmlPageTest, HostilePagesStayWithinTheirBudget) {
    // 2048 x 2048 pixels of 4 bytes are 16 MB, so 8 such pictures fill the 128 MB exactly and the
    // other 16 are left out.
    const std::string big =
        testsupport::pngBytes(2048, 2048, std::vector<uint32_t>(size_t{2048} * 2048, 0xFF2050A0));
    const std::string small = testsupport::pngBytes(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    ASSERT_FALSE(big.empty());
    std::string pictures;
    for (int i = 0; i < 24; ++i) {
        // The differing queries make 24 addresses out of one set of bytes, so that each counts as
        // a picture of its own.
        pictures += "<img src='big.png?" + std::to_string(i) + "'>";
    }
    std::string sizes;
    // One address at sides from 160 to 3840. The budget counts the picture's own pixels once, 2 x
    // 2 = 4, and not the sizes it is drawn at.
    for (int i = 1; i <= 24; ++i) {
        const std::string side = std::to_string(160 * i);
        sizes += "<img src=small.png width=" + side + " height=" + side + ">";
    }
    std::string table = "<table>";
    for (int i = 0; i < 1000; ++i) {
        // Each span counts as 1000, so 250 of the 1000 rows reach the limit of 250000 and the row
        // after them is where the page ends.
        table += "<tr><td colspan=65534>" + std::to_string(i) + "</td></tr>";
    }
    detail::PageLimits limits;
    // The budget's limits as they are; time enough to decode what fits on any machine.
    limits.deadline = std::chrono::hours(1);
    struct Case {
        const char* name;
        // A reference, so the strings built above must outlive the cases; it saves copying them.
        const std::string& html;
        const char* notice;
        int64_t pixels;
        int64_t cells;
    };
    const Case cases[] = {
        {"many pictures", pictures, "Pictures past 128 MB of pixels are left out.", 8 * 2048 * 2048, 0},
        {"many sizes", sizes, "", 4, 0},
        {"spanning cells", table,
         "This page is shown only up to where its tables hold more than 250000 cells.", 0, 250000},
    };
    std::vector<uint8_t> bits(size_t{1000} * 800 * 4);
    // 1000 x 800 pixels of 32 bits, hence 4000 bytes a row. The surface does not own the memory,
    // so the vector has to stay alive and unresized while pages are drawn.
    const Surface surface{bits.data(), 1000, 800, 4000, 32, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fetcher gives the same bytes for any address with "big.png" in it, whatever its
        // query. The page is then loaded, laid out and drawn in this order, since the drawing
        // positions come from the height that the layout gives.
        detail::HtmlPage page(
            [&](const std::string& url, std::chrono::milliseconds, std::string& body, std::string&) {
                body = url.find("big.png") != std::string::npos ? big : small;
                return true;
            },
            limits);
        page.load(c.html, "file:///hostile/page.html");
        page.layout(1000, 800);
        // Draws the top, the middle and the last 800 rows. The last position is not negative as
        // long as the page is taller than the view, which is checked at the end of the loop.
        for (const int32_t top : {0, page.height() / 2, page.height() - 800}) {
            page.draw(surface, Point{0, 0}, top, Rect{0, 0, 1000, 800});
        }
        EXPECT_EQ(page.notice(), c.notice);
        const detail::PageUsage usage = page.usage();
        EXPECT_LE(usage.picturePixels, limits.maximumPagePixels);
        EXPECT_LE(usage.tableCells, limits.maximumTableCells);
        // Beyond staying within the limits, the usage must be exact: a page cut too early would
        // pass the checks above and fail here.
        EXPECT_EQ(usage.picturePixels, c.pixels);
        EXPECT_EQ(usage.tableCells, c.cells);
        EXPECT_GT(page.height(), 800);
    }
}

// A page and all it refers to arrive within one deadline: a sheet that does
// not answer takes what is left of it, what comes after is not asked for,
// and the page shows without them, saying so. A page longer than the limit
// is cut like a local one.
TEST_F(BrowserControlTest, WhatDoesNotArriveByThePagesDeadlineIsLeftOut) {
    std::string page = "<html><head>";
    for (int i = 0; i < 32; ++i) {
        // The sheets stand before the logo, so whatever they use of the time is gone when its turn
        // would come.
        page += "<link rel=stylesheet href='s" + std::to_string(i) + ".css'>";
    }
    page += "</head><body><h1>News</h1><img id=logo src=logo.png></body></html>";
    std::vector<std::string> asked;
    browserSetFetcher(browser, [&](std::u16string_view address, const BrowserFetchLimits& limits,
                                   std::string& body, std::string& reason) {
        const std::string url = platform::utf8FromUtf16(address);
        asked.push_back(url.substr(url.rfind('/') + 1));
        if (url.find(".css") != std::string::npos) {
            // A server that never answers, given up at the time allowed.
            std::this_thread::sleep_for(limits.within);
            reason = "the server did not answer";
            return false;
        }
        // As many x as the limit has bytes, plus the 16 characters of markup before them, so this
        // page is just over the limit.
        body = url.find("long") != std::string::npos
                   ? "<h1>Long</h1><p>" + std::string(limits.maximumBytes, 'x')
                   : page;
        return true;
    });
    ASSERT_TRUE(browserSetPageDeadline(browser, std::chrono::milliseconds(300)));
    ASSERT_TRUE(browserNavigate(browser, u"https://example.org/news.html"));
    EXPECT_FALSE(browserShowsErrorPage(browser));
    EXPECT_EQ(block("h1").text, u"News");
    EXPECT_EQ(browserPageNotice(browser), u"What did not arrive within 0.3 s is left out.");
    // The page, at most its first sheet, nothing after.
    ASSERT_GE(asked.size(), 1u);
    // Two is the usual count. On a slow machine the time may be over before the first sheet is
    // asked for, and then the page stands alone.
    EXPECT_LE(asked.size(), 2u);
    EXPECT_EQ(asked[0], "news.html");
    EXPECT_EQ(block("#logo").element.width(), 0);

    asked.clear();
    // The time starts afresh with each navigation; otherwise this page would find the deadline
    // already used up by the one before.
    ASSERT_TRUE(browserNavigate(browser, u"https://example.org/long.html"));
    EXPECT_FALSE(browserShowsErrorPage(browser));
    EXPECT_EQ(block("h1").text, u"Long");
    // The notice belongs to the page now shown, so nothing of the earlier one about late arrivals
    // may remain in it.
    EXPECT_EQ(browserPageNotice(browser),
              u"This page is longer than 4.0 MB: only its first 4.0 MB are shown.");
}
