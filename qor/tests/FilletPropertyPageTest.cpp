// The "Fillets" page: what it shows and enables in each sheet mode, the reset
// values of its fields by unit, an entry committed by the right button before
// the defaults menu acts, picked values, and the page in every sheet that has it.

#include "qor/ui/pages/common/FilletPropertyPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "TestPaths.h"
#include "base/TextConversion.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "qor/document/DefaultParameters.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/sheet/PageSet.h"

namespace ui = platform::ui;
using Page = FilletPropertyPage;

namespace {

// Opens the sheet on its fillet page with values that differ from the page's reset values: 6 and
// 1.5 here against 10 and 5 in millimetres. A test can therefore tell a stored value from a
// default by its number.
class FilletPropertyPageTest : public SheetPageTest {
protected:
    void openFillets(bool apply, int32_t mode, Unit unit = UNIT_MILLIMETERS) {
        Parameters set(Strategy::PARALLEL, unit);
        set.set(ParameterID::FILLET_APPLY, apply);
        set.set(ParameterID::FILLET_DIAMETER, 6.0);
        set.set(ParameterID::FILLET_CORNER_RADIUS, 1.5);
        open(set, unit, mode, u"fillet");
    }
    // Reads the sheet's working set, which shows what the page has stored, while driver.text shows
    // what a field displays.
    double stored(ParameterID id) { return working().get<double>(id); }
};

}  // namespace

TEST_F(FilletPropertyPageTest, TheBoxEnablesTheFieldsAndReadOnlySheetsOnlyShowThem) {
    struct Case {
        bool apply;
        int32_t mode;
        bool fields;
        bool spins;
    };
    // The fields follow the box in both modes; the spins need the box and the edit mode together.
    const Case cases[] = {
        {false, ParametersPropertySheet::MODE_EDIT, false, false},
        {true, ParametersPropertySheet::MODE_EDIT, true, true},
        // Enabled but read-only, so their text can be selected and copied.
        {true, ParametersPropertySheet::MODE_VIEW, true, false},
        {false, ParametersPropertySheet::MODE_VIEW, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "apply " << c.apply << ", mode " << c.mode);
        openFillets(c.apply, c.mode);
        const bool readOnly = c.mode != ParametersPropertySheet::MODE_EDIT;
        EXPECT_EQ(driver.checked(Page::APPLY), c.apply);
        EXPECT_EQ(driver.enabled(Page::APPLY), !readOnly);
        // Read-only follows the mode alone, so it is expected of the fields even where the box has
        // them disabled.
        for (const int32_t field : {Page::DIAMETER, Page::CORNER_RADIUS}) {
            EXPECT_EQ(driver.enabled(field), c.fields) << field;
            EXPECT_EQ(driver.readOnly(field), readOnly) << field;
        }
        for (const int32_t spin : {Page::DIAMETER_SPIN, Page::CORNER_RADIUS_SPIN}) {
            EXPECT_EQ(driver.enabled(spin), c.spins) << spin;
        }
        // A disabled field still shows its value: the texts are the same in all four cases.
        EXPECT_EQ(driver.text(Page::DIAMETER), u"6");
        EXPECT_EQ(driver.text(Page::CORNER_RADIUS), u"1.5");
    }

    openFillets(false, ParametersPropertySheet::MODE_EDIT);
    // Starting from the cleared box, one click has to store the flag and enable all four controls
    // without the sheet being opened again.
    ASSERT_TRUE(driver.click(Page::APPLY));
    EXPECT_TRUE(working().get<bool>(ParameterID::FILLET_APPLY));
    for (const int32_t id :
         {Page::DIAMETER, Page::CORNER_RADIUS, Page::DIAMETER_SPIN, Page::CORNER_RADIUS_SPIN}) {
        EXPECT_TRUE(driver.enabled(id)) << id;
    }
    // An entry may be an expression: 2*4 is stored as 8.
    enter(Page::DIAMETER, u"2*4");
    EXPECT_EQ(stored(ParameterID::FILLET_DIAMETER), 8);
    // A negative radius is refused: the parameter keeps its value.
    ui::InteractionScript script;
    // The OK is scripted before the field is left, because leaving it is what has the entry
    // checked and refused.
    script.answer(ui::IDOK);
    driver.type(Page::CORNER_RADIUS, u"-1");
    driver.leave(Page::CORNER_RADIUS);
    EXPECT_EQ(stored(ParameterID::FILLET_CORNER_RADIUS), 1.5);
}

TEST_F(FilletPropertyPageTest, ResetToDefaultOffersTheValuesOfTheSheetsUnit) {
    struct Case {
        Unit unit;
        const char16_t* diameter;
        const char16_t* cornerRadius;
    };
    // Each unit has round defaults of its own, not converted ones: 10 mm would be about 0.394 in,
    // yet the inch sheet offers 0.4.
    const Case cases[] = {{UNIT_MILLIMETERS, u"10", u"5"}, {UNIT_INCHES, u"0.4", u"0.2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        openFillets(true, ParametersPropertySheet::MODE_EDIT, c.unit);
        for (const auto& [field, shown] :
             {std::pair{Page::DIAMETER, c.diameter}, std::pair{Page::CORNER_RADIUS, c.cornerRadius}}) {
            ui::InteractionScript script;
            script.chooseMenu(u"&Reset to default");
            ASSERT_TRUE(driver.rightClick(field));
            EXPECT_EQ(driver.text(field), shown);
        }
    }
}

// The value typed last counts before the menu acts: "&Page as default" keeps
// the 3 just typed, not the value the field had.
TEST_F(FilletPropertyPageTest, AnEntryIsStoredBeforeTheDefaultsMenuActs) {
    for (const int32_t field : {Page::DIAMETER, Page::CORNER_RADIUS}) {
        SCOPED_TRACE(field);
        // Opening again brings back 6 and 1.5, so a 3 found in the working set below comes from
        // this pass's typing.
        openFillets(true, ParametersPropertySheet::MODE_EDIT);
        typeOver(field, u"3");
        ParametersPropertyPage* page = sheet->getPage(PageClass::FILLET);
        ui::InteractionScript script;
        script.chooseMenu(u"&Defaults/&Page as default");
        // Sent to the page's own window and not to the field, which the test has not left, so the
        // page itself has to commit the entry before its menu acts.
        ui::sendMessage(page->m_hWnd, ui::WM_RBUTTONDOWN, 0, ui::makeLParam(400, 400));
        const ParameterID id =
            field == Page::DIAMETER ? ParameterID::FILLET_DIAMETER : ParameterID::FILLET_CORNER_RADIUS;
        // The working set shows that the entry was committed, the saved defaults that the menu
        // acted after that and not on the old 6 or 1.5.
        EXPECT_EQ(stored(id), 3);
        EXPECT_EQ(loadDefaultParameters(Strategy::PARALLEL, 1).get<double>(id), 3);
    }
}

TEST_F(FilletPropertyPageTest, APickedDiameterIsStoredAndShown) {
    openFillets(true, ParametersPropertySheet::MODE_EDIT);
    // A picked value arrives under the id of the target and has to reach both the parameter and
    // the text of the field beside it.
    sheet->setPickedValue(Page::DIAMETER_TARGET, 12.5);
    EXPECT_EQ(stored(ParameterID::FILLET_DIAMETER), 12.5);
    EXPECT_EQ(driver.text(Page::DIAMETER), u"12.5");
    sheet->setPickedValue(Page::CORNER_RADIUS_TARGET, 0.75);
    EXPECT_EQ(driver.text(Page::CORNER_RADIUS), u"0.75");
    EXPECT_EQ(
        driver.hover(Page::CORNER_RADIUS_SPIN),
        std::optional<std::u16string>(
            u"The corner radius is the corner radius of the virtual tool used to calculate the filleting."));
}

// Every strategy whose sheet has the page opens it on its built-in set, in
// both units and in edit and view mode.
TEST_F(FilletPropertyPageTest, EveryStrategyWithFilletsOpensThePage) {
    int opened = 0;
    // Tries the numbers 0 to 23; one without a key name, or whose edit sheet lacks the page, is
    // passed over.
    for (int32_t number = 0; number < 24; ++number) {
        const auto strategy = static_cast<Strategy::Type>(number);
        const std::vector<PageClass> pages = choosePages(strategy, ParametersPropertySheet::MODE_EDIT);
        if (std::string(getStrategyKeyName(strategy)).empty() ||
            std::find(pages.begin(), pages.end(), PageClass::FILLET) == pages.end()) {
            continue;
        }
        for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            for (const int32_t mode :
                 {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
                SCOPED_TRACE(testing::Message() << number << " " << unit << " " << mode);
                open(strategy, unit, mode, u"fillet");
                ASSERT_EQ(sheet->getActivePageKey(), u"fillet");
                EXPECT_TRUE(driver.visible(Page::DIAMETER));
                // The expected text is taken from a fresh built-in set of the same strategy and
                // unit, so a changed default needs no change here.
                EXPECT_EQ(driver.text(Page::DIAMETER),
                          toText(Parameters(strategy, unit).get<double>(ParameterID::FILLET_DIAMETER)));
                ++opened;
            }
        }
    }
    // If the page vanished from all sheets, the loop would check nothing and pass; this count
    // makes that a failure.
    EXPECT_GT(opened, 0);
}

TEST_F(FilletPropertyPageTest, ThePagePaintsInBothModes) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "sheet-pictures";
    std::filesystem::create_directories(folder);
    for (const int32_t mode : {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
        openFillets(true, mode);
        const std::string name =
            mode == ParametersPropertySheet::MODE_EDIT ? "fillet.png" : "fillet-view.png";
        EXPECT_EQ(driver.savePicture((folder / name).string()), "");
        // Comparing with an empty list, and not just testing for emptiness, lets a failure print
        // what was found.
        EXPECT_EQ(platform::ui::UiDriver(sheet->getPage(PageClass::FILLET)->m_hWnd).unreachableControls(),
                  std::vector<std::u16string>{});
    }
}
