// The strategy pages on their sheets, drawn for people to look at in edit
// and view mode; every shown, enabled control takes a click at its centre.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/Options.h"
#include "qor/tests/PageHarness.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

// Adds nothing to the base fixture; it gives the gallery a suite name of its own, which a gtest
// filter can pick or leave out.
class StrategyPagesGalleryTest : public StrategyPageTest {};

}  // namespace

TEST_F(StrategyPagesGalleryTest, TheSheetShowsEachPageInEditAndViewMode) {
    struct Row {
        Strategy::Type strategy;
        const char* name;
        // Applied to the set before the sheet is built. The arrays behind these lists live as long
        // as `rows` does, so a Row copied out of the test would be left with a dangling list.
        std::initializer_list<std::pair<ID, bool>> switches;  // what shows most of the page enabled
    };
    const Row rows[] = {
        {Strategy::POCKET,
         "contour-clearing",
         {{ID::ENABLE_FINISHING, true}, {ID::CONTOUR_SHALLOW_ENABLED, true}, {ID::SHALLOW_TRIM, true}}},
        {Strategy::HORIZONTAL_CLEARING, "horizontal-clearing", {{ID::VERTICAL_STOCK_TO_LEAVE_ENABLED, true}}},
        {Strategy::ADAPTIVE_CLEARING,
         "adaptive-clearing",
         {{ID::STEP_UP_ENABLED, true},
          {ID::ENABLE_VOLUME_CONTROL, true},
          {ID::SCALLOP_SHALLOW_ENABLED, true}}},
        {Strategy::FACING, "facing", {}},
        {Strategy::MORPH, "morph", {}},
        {Strategy::SWARF, "swarf", {{ID::RADIAL_PASSES, true}}},
    };
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    // Set once ahead of the first sheet, so that the twelve sheets, six strategies in two modes,
    // are built under the same setting.
    Options::options().setBetaMode(true);
    for (const Row& row : rows) {
        Parameters set(row.strategy, UNIT_MILLIMETERS);
        set.tool.diameter = 10;
        for (const auto& [id, on] : row.switches) {
            set.set(id, on);
        }
        for (const auto& [mode, name] :
             {std::pair{PageHarness::EDIT, "edit"}, std::pair{PageHarness::VIEW, "view"}}) {
            SCOPED_TRACE(testing::Message() << row.name << " " << name);
            PageHarness h(set, mode);
            h.sheet().selectPage(u"strategy");
            ui::UiDriver driver(h.sheet().m_hWnd);
            driver.pump();
            // The tab control lies under its page, as in every sheet; only its tabs take clicks.
            std::vector<std::u16string> unreachable = driver.unreachableControls();
            // An entry may start with the class name or have it after other text, hence two tests;
            // the blanks in the second keep a longer class name that ends the same way from
            // matching.
            std::erase_if(unreachable, [](const std::u16string& what) {
                return what.find(u"SysTabControl32 under") == 0 ||
                       what.find(u" SysTabControl32 under ") != std::u16string::npos;
            });
            EXPECT_EQ(unreachable, std::vector<std::u16string>{});
            const std::string file =
                (folder / (std::string("qor.sheet.") + row.name + "-" + name + ".png")).string();
            // An empty string is the expected answer, so a failure prints what came back instead.
            // EXPECT lets the remaining pages still be drawn.
            EXPECT_EQ(driver.savePicture(file), "");
            EXPECT_EQ(reported(), std::vector<std::u16string>{});
        }
    }
}
