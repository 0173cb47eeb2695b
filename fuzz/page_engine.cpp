// The page engine: markup, the style sheet it links and the picture it shows,
// all from the input (three parts apart by NUL bytes), parse, lay out, draw and
// answer the control's questions within the page's limits and budget.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/controls/HtmlPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::ui;
    const std::string input(fuzz::text(data, size));
    const size_t first = std::min(input.find('\0'), input.size());
    const size_t second = std::min(input.find('\0', std::min(first + 1, input.size())), input.size());
    const std::string markup = input.substr(0, first);
    const std::string sheet =
        first < input.size() ? input.substr(first + 1, second - first - 1) : std::string();
    const std::string picture = second < input.size() ? input.substr(second + 1) : std::string();

    // Limits small enough that every run is quick, the budget's among them.
    detail::PageLimits limits;
    limits.maximumElements = 2000;
    limits.maximumDepth = 64;
    limits.maximumPicturePixels = int64_t{512} * 512;
    limits.maximumPagePixels = int64_t{1024} * 1024;
    limits.maximumTableCells = 20000;
    // What a run shows does not hang on how fast the machine is.
    limits.deadline = std::chrono::hours(1);
    // Every address names one of the parts, a sheet by its ending.
    detail::HtmlPage page(
        [&](const std::string& url, std::chrono::milliseconds, std::string& body, std::string&) {
            body = url.size() >= 4 && url.compare(url.size() - 4, 4, ".css") == 0 ? sheet : picture;
            return true;
        },
        limits);
    page.load("<link rel=stylesheet href=sheet.css><img src=picture.png>" + markup, "file:///fuzz/page.html");
    page.layout(320, 240);
    const detail::PageUsage usage = page.usage();
    fuzz::check(usage.picturePixels >= 0 && usage.picturePixels <= limits.maximumPagePixels,
                "the pictures passed the page's budget");
    fuzz::check(usage.tableCells >= 0 && usage.tableCells <= limits.maximumTableCells,
                "the tables passed the page's budget");
    fuzz::check(page.height() >= 0 && page.width() >= 0, "the page has a negative size");

    std::vector<uint8_t> bits(size_t{320} * 240 * 4);
    const Surface surface{bits.data(), 320, 240, 320 * 4, 32, false};
    for (const int32_t top : {0, std::max(0, page.height() - 240)}) {
        page.draw(surface, Point{0, 0}, top, Rect{0, 0, 320, 240});
    }
    page.mouseMove(10, 10, 10, 10);
    page.buttonDown(10, 10, 10, 10);
    page.buttonUp(10, 10, 10, 10);
    page.mouseLeave();
    page.takeLink();
    page.anchorTop("x");
    page.textBlocks("p, td, h1 > b");
    page.words();
    return 0;
}
