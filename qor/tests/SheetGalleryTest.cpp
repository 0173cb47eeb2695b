// Every page of every strategy's sheet drawn for people to look at, on the
// strategy's built-in defaults in millimetres: gallery/sheet-<strategy>-
// <tab>.png in edit mode and, for a few strategies, -view.png in view mode.
// Every shown, enabled control of an editable page takes a click at its
// centre.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleFile.h"
#include "base/locale/LocaleTable.h"
#include "geometry/NCTool.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DrawnCheck.h"
#include "qor/mastercam/Tool.h"
#include "qor/opengl/OpenGLWidget.h"
#include "qor/tests/PageHarness.h"
#include "qor/tests/SheetTour.h"
#include "qor/ui/pages/common/ToolParametersPropertyPage.h"
#include "qor/ui/sheet/PageSet.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/MachineControl.h"
#include "standins/mastercam/ToolSystem.h"

namespace ui = platform::ui;
namespace tl = mastercam::Cnc::Tool;

namespace {

class SheetGalleryTest : public StrategyPageTest {};

}  // namespace

TEST_F(SheetGalleryTest, EveryPageOfEveryStrategysSheetIsDrawn) {
    struct Pass {
        int32_t mode;
        const char* suffix;
        std::vector<Strategy::Type> strategies;
    };
    const Pass passes[] = {
        {PageHarness::EDIT, "", sheettour::namedStrategies()},
        {PageHarness::VIEW, "-view", {Strategy::CONTOUR, Strategy::DRILLING, Strategy::SWARF}},
    };
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    for (const Pass& pass : passes) {
        for (const Strategy::Type strategy : pass.strategies) {
            PageHarness h(Parameters(strategy, UNIT_MILLIMETERS), pass.mode, u"tool");
            ui::UiDriver driver(h.sheet().m_hWnd);
            for (const sheettour::TourPage& page : sheettour::sheetPages(h.sheet())) {
                const std::string name = "sheet-" + sheettour::strategySlug(strategy) + "-" +
                                         sheettour::sectionSlug(page.section) + pass.suffix;
                SCOPED_TRACE(name);
                ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
                if (pass.mode == PageHarness::EDIT) {
                    // The tab control lies under its page, as in every sheet; only its tabs take clicks.
                    std::vector<std::u16string> unreachable = driver.unreachableControls();
                    std::erase_if(unreachable, [](const std::u16string& what) {
                        return what.find(u"SysTabControl32 under") == 0 ||
                               what.find(u" SysTabControl32 under ") != std::u16string::npos;
                    });
                    EXPECT_EQ(unreachable, std::vector<std::u16string>{});
                }
                EXPECT_EQ(ui::overflowingTexts(h.sheet().m_hWnd), std::vector<std::string>{});
                EXPECT_EQ(ui::blankPictures(h.sheet().m_hWnd, {}), std::vector<std::string>{});
                EXPECT_EQ(driver.savePicture((folder / (name + ".png")).string()), "");
            }
            EXPECT_EQ(reported(), std::vector<std::u16string>{});
        }
    }
}

// Every page of every strategy's sheet under a locale of long texts (the
// test data's, every word two fifths longer): gallery/long-texts-sheet-
// <strategy>-<tab>.png, and gallery/long-texts-overflow.txt listing each text
// that does not fit its control, for people to look at; the pages take the
// texts without a fault.
TEST_F(SheetGalleryTest, EveryPageOfEveryStrategysSheetUnderLongTexts) {
    // Controls whose long texts fit: the sheet's check box, every list's
    // items (their open lists widen), and the labels the templates give room.
    struct Fitting {
        const char* section;  // the tab's slug; empty for every tab
        const char* control;
    };
    const Fitting FITTING[] = {
        {"", "Button 17028 "},         {"", "ComboBox "},
        {"toolpath", "Static 1146 "},  {"toolpath", "Static 1147 "},
        {"operation", "Static 1130 "}, {"geometry", "Static 1150 "},
        {"geometry", "Static 1151 "},  {"geometry", "Static 1284 "},
    };
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    // The locale leaves with the test: later ones find the built-in locale
    // current and no other "de" locale to choose.
    struct Restore {
        ~Restore() {
            destroyLocales();
            setCurrentLocale(getNativeLocale(u"Built-in"));
        }
    } restore;
    Locale* longTexts =
        loadLocale((std::filesystem::path(QOR_TEST_DATA) / "locales" / "long-texts.xml").u16string());
    ASSERT_NE(longTexts, nullptr);
    setCurrentLocale(longTexts);
    std::ofstream overflow(folder / "long-texts-overflow.txt", std::ios::trunc);
    size_t pages = 0;
    for (const Strategy::Type strategy : sheettour::namedStrategies()) {
        PageHarness h(Parameters(strategy, UNIT_MILLIMETERS), PageHarness::EDIT, u"tool");
        ui::UiDriver driver(h.sheet().m_hWnd);
        for (const sheettour::TourPage& page : sheettour::sheetPages(h.sheet())) {
            const std::string name =
                "sheet-" + sheettour::strategySlug(strategy) + "-" + sheettour::sectionSlug(page.section);
            SCOPED_TRACE(name);
            ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
            for (const std::string& text : ui::overflowingTexts(h.sheet().m_hWnd)) {
                overflow << name << ": " << text << "\n";
                // What the sheet and the templates leave room for fits.
                for (const Fitting& fitting : FITTING) {
                    const bool here = std::string(fitting.section).empty() ||
                                      sheettour::sectionSlug(page.section) == fitting.section;
                    EXPECT_FALSE(here && text.starts_with(fitting.control)) << text;
                }
            }
            EXPECT_EQ(driver.savePicture((folder / ("long-texts-" + name + ".png")).string()), "");
            ++pages;
        }
        EXPECT_EQ(reported(), std::vector<std::u16string>{});
    }
    EXPECT_GT(pages, 0u);
}

// Sheets as a user mostly sees them: tools of the host's machine group in
// the tool page's list, one of them in the operation's slot, so Accept is
// enabled on every page and the tool and holder pages show its preview; in
// millimetres and in inches. gallery/sheet-<strategy>-<unit>-<tab>.png.
TEST_F(SheetGalleryTest, SheetsWithAToolInTheirSlotInBothUnits) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    mastercam::control::setMachineGroup(mastercam::control::makeMachineGroup(1, 1));
    mastercam::control::setActiveMachineGroup(1);
    uint32_t number = 0;
    const auto hostTool = [&number](int32_t type, Unit unit, double size) {
        ToolSpecification tool;
        tool.type = type;
        tool.unit = unit;
        tool.number = ++number;
        tool.diameter = size;
        tool.cornerRadius = type == TOOL_BULL_NOSE_END_MILL ? size / 10 : 0;
        tool.fluteLength = size * 2;
        tool.shoulderLength = size * 3;
        tool.bodyLength = size * 5;
        tool.shaftDiameter = size;
        const uint32_t slot = Tool::createTool(tool);
        EXPECT_NE(slot, 0u);
        // What the host's own tool editor gives besides: the flute length and a holder.
        std::shared_ptr<tl::TlAssembly> assembly;
        if (tl::GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly)) {
            assembly->GetMainToolMill()->SetCuttingDepth(tool.fluteLength);
            auto holder = std::make_shared<tl::TlHolder>();
            holder->SetName(u"Collet chuck");
            holder->AddSegment(size * 4, size * 4, size * 2);
            holder->AddSegment(size * 2, size * 4, size * 3);
            assembly->SetMainHolder(holder);
            tl::GetToolSystem().UpdateAssembly(*assembly, 0);
        }
        return slot;
    };
    for (const Strategy::Type strategy : {Strategy::CONTOUR, Strategy::PARALLEL, Strategy::DRILLING}) {
        for (const Unit unit : {UNIT_MILLIMETERS, UNIT_INCHES}) {
            const double size = unit == UNIT_MILLIMETERS ? 10 : 0.375;
            hostTool(TOOL_FLAT_END_MILL, unit, size * 2);
            const uint32_t slot =
                hostTool(strategy == Strategy::DRILLING ? TOOL_DRILL : TOOL_BULL_NOSE_END_MILL, unit, size);
            ASSERT_NE(slot, 0u);
            Parameters set(strategy, unit);
            set.tool = Tool::getToolFromSlot(slot);
            set.toolSlot = slot;
            PageHarness h(set, PageHarness::EDIT, u"tool");
            ui::UiDriver driver(h.sheet().m_hWnd);
            EXPECT_TRUE(ui::isWindowEnabled(ui::getDlgItem(h.sheet().m_hWnd, ui::IDOK)));
            for (const sheettour::TourPage& page : sheettour::sheetPages(h.sheet())) {
                const std::string name = "sheet-" + sheettour::strategySlug(strategy) +
                                         (unit == UNIT_MILLIMETERS ? "-mm-" : "-inch-") +
                                         sheettour::sectionSlug(page.section);
                SCOPED_TRACE(name);
                ASSERT_TRUE(sheettour::showPage(h.sheet(), driver, page.tab));
                EXPECT_EQ(ui::overflowingTexts(h.sheet().m_hWnd), std::vector<std::string>{});
                EXPECT_EQ(ui::blankPictures(h.sheet().m_hWnd, {OpenGLWidget::WINDOW_CLASS}),
                          std::vector<std::string>{});
                EXPECT_EQ(driver.savePicture((folder / (name + ".png")).string()), "");
            }
            EXPECT_EQ(reported(), std::vector<std::u16string>{});
        }
    }
}

// The menus a user opens on a sheet, drawn over it while they are open (a
// page's defaults menu and the tool list's command menu), and the tip of a
// field the mouse rests on. gallery/menu-<what>.png, gallery/tooltip-<what>.png.
TEST_F(SheetGalleryTest, TheMenusOfASheetAsTheyOpen) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    mastercam::control::setMachineGroup(mastercam::control::makeMachineGroup(1, 1));
    mastercam::control::setActiveMachineGroup(1);
    ToolSpecification tool;
    tool.type = TOOL_BALL_END_MILL;
    tool.number = 1;
    tool.diameter = 6;
    tool.cornerRadius = 3;
    tool.fluteLength = 12;
    tool.shoulderLength = 18;
    tool.bodyLength = 40;
    tool.shaftDiameter = 6;
    const uint32_t slot = Tool::createTool(tool);
    ASSERT_NE(slot, 0u);
    Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    set.tool = Tool::getToolFromSlot(slot);
    set.toolSlot = slot;
    PageHarness h(set, PageHarness::EDIT, u"strategy");
    ui::Rect sheet;
    ui::getWindowRect(h.sheet().m_hWnd, sheet);
    // The tolerance field of the strategy page.
    EXPECT_EQ(ui::saveHoverAsPng(ui::getDlgItem(h.sheet().getPage(PageClass::PARALLEL)->m_hWnd, 1044),
                                 (folder / "tooltip-strategy-tolerance.png").string()),
              "");
    // The menu `open` tracks, drawn while it is open.
    const auto drawMenu = [&](const std::string& name, const std::function<void()>& open) {
        std::string written = "not drawn";
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction&) { written = ui::saveTrackedMenuAsPng((folder / name).string()); },
            u"");
        open();
        EXPECT_EQ(written, "") << name;
    };
    ui::setCursorPosition({sheet.left + 220, sheet.top + 260});
    drawMenu("menu-page-defaults.png", [&] { h.sheet().getPage(PageClass::PARALLEL)->showDefaultsMenu(); });
    h.sheet().selectPage(u"tool");
    // A right click on the list, as a user opens it.
    ui::UiDriver driver(h.sheet().m_hWnd);
    drawMenu("menu-tool-list.png",
             [&] { EXPECT_TRUE(driver.rightClick(ToolParametersPropertyPage::TOOL_LIST)); });
    EXPECT_EQ(reported(), std::vector<std::u16string>{});
}
