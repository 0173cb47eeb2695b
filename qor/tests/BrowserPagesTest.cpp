// The pages a machinist opens from the add-in as the browser window shows
// them: the setup sheet, the toolpath statistics page and the first-run page,
// each drawn into the gallery, with what a reader looks for where it belongs.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/system/FileUrl.h"
#include "platform/ui/controls/BrowserControl.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Png.h"
#include "qor/VersionCheck.h"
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
        dialog.url = pathToFileUrl(fromUTF8(page.string()), false);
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
    EXPECT_EQ(strategy.text.substr(strategy.text.find_first_not_of(u" \n")), u"parallel");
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
