// The "Toolpath" page: the arc boxes that show the negation of their
// parameters, the enable rules of the manual tolerance, the rapid filtering
// policy and the arc fitting mode in both sheet modes, values no control
// offers, the compensation picture, the post processor's values, picked
// values, reset values by unit, a locale change, and the page in every sheet.

#include "qor/ui/pages/common/ToolpathPropertyPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/TextConversion.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/gdi/Gdi.h"
#include "qor/document/DefaultParameters.h"
#include "qor/tests/DocumentTestSupport.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/sheet/PageSet.h"
#include "standins/mastercam/DialogControl.h"

namespace ui = platform::ui;
using Page = ToolpathPropertyPage;

namespace {

// Fixture for the page's tests. The sheet, the driver that works its controls and working(), the
// parameter set being edited, come from SheetPageTest; this class adds a way to open the page on
// prepared values and a way to read its picture.
class ToolpathPropertyPageTest : public SheetPageTest {
protected:
    // Applies the change to a fresh Parallel set before the sheet opens, so the page meets the
    // values while loading and not as edits. Calling it again within a test opens a new sheet on a
    // new set, which is how the tables and loops below keep their cases apart.
    void openToolpath(const std::function<void(Parameters&)>& change, int32_t mode,
                      Unit unit = UNIT_MILLIMETERS) {
        Parameters set(Strategy::PARALLEL, unit);
        change(set);
        open(set, unit, mode, u"toolpath");
    }

    // Whether the picture shows the red mark at the height (the tool's centre
    // or its tip) in its 96-pixel bitmap.
    bool markAt(int32_t y) {
        // The message hands back the picture's bitmap handle as an integer, hence the cast. The
        // bitmap still belongs to the control, so it is not deleted here.
        const auto bitmap = reinterpret_cast<ui::GdiObject>(ui::sendMessage(
            driver.control(Page::COMPENSATION_PICTURE), ui::STM_GETIMAGE, ui::IMAGE_BITMAP, 0));
        ui::BitmapInfoHeader header;
        header.width = 96;
        // The negative height asks for rows from the top down, so row y starts at y * 96. With a
        // positive height the rows would come bottom first, and height 57 would read row 38 of the
        // picture.
        header.height = -96;
        // At 32 bits a pixel fills one uint32_t and the rows need no padding, which is what lets a
        // plain vector of 96 * 96 take them.
        header.bitCount = 32;
        std::vector<uint32_t> pixels(96 * 96);
        // No bitmap, or fewer than 96 rows copied, counts as no mark. An EXPECT_FALSE on this
        // method alone would therefore pass without a picture, so a false check needs a true one
        // on the same picture beside it.
        if (bitmap == nullptr || ui::getDIBits(bitmap, 0, 96, pixels.data(), header) != 96) {
            return false;
        }
        // Looks at one pixel in column 48, the middle of the row; for height 57 that is index 57 *
        // 96 + 48 = 5520. The height must lie in 0 to 95.
        const uint32_t pixel = pixels[static_cast<size_t>(y) * 96 + 48];
        // Red sits in bits 16 to 23 and green in bits 8 to 15. Asking for low green as well as
        // high red keeps white, where both are 255, from passing as the mark. Thresholds instead
        // of an exact colour leave room for shading.
        return ((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) < 80;
    }
};

}  // namespace

// Each box shows whether arcs of its kind are kept, the parameter whether
// they are linearized; the document writes the box.
TEST_F(ToolpathPropertyPageTest, ArcBoxesShowAndStoreTheNegationOfTheirParameters) {
    const std::pair<int32_t, ParameterID> boxes[] = {
        {Page::CREATE_XY_ARCS, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XY},
        {Page::CREATE_XZ_ARCS, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_XZ},
        {Page::CREATE_YZ_ARCS, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_YZ},
        {Page::CREATE_HELICAL_ARCS, ParameterID::TOOLPATH_ARC_FILTERING_DISABLE_HELICAL},
    };
    // The four parameters start true, so the boxes must open cleared and the one click on each has
    // to turn its parameter to false.
    openToolpath(
        [&](Parameters& set) {
            for (const auto& [box, id] : boxes) {
                set.set(id, true);
            }
        },
        ParametersPropertySheet::MODE_EDIT);
    for (const auto& [box, id] : boxes) {
        EXPECT_FALSE(driver.checked(box)) << box;
        ASSERT_TRUE(driver.click(box));
        EXPECT_FALSE(working().get<bool>(id)) << box;
    }
    // By now the four clicks have left the four parameters false, and the document must say "yes"
    // four times: it carries the state of the boxes, not of the parameters.
    EXPECT_NE(qortest::writtenDocument(working(), UNIT_MILLIMETERS)
                  .find("<arc-filtering create-xy=\"yes\" create-xz=\"yes\" create-yz=\"yes\" "
                        "create-helical=\"yes\""),
              std::string::npos);
}

TEST_F(ToolpathPropertyPageTest, EnableRulesFollowTheStoredValuesInBothSheetModes) {
    using P = ParameterID;
    // One stored value and what it does to a numeric field and its spin buttons. The enabled flag
    // is the expectation for the field in both modes; for the spin it holds in edit mode alone.
    struct Case {
        const char* what;
        std::function<void(Parameters&)> change;
        int32_t field;
        int32_t spin;
        bool enabled;
    };
    // Values without a control of their own are included on purpose, since the two rules treat
    // them differently: policy 6 still enables the high feed rate, while arc fitting mode 3 leaves
    // the maximum error disabled just as 0 and 1 do.
    const Case cases[] = {
        {"manual tolerance off",
         [](Parameters& s) { s.set(P::TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE, false); },
         Page::LINEARIZATION_TOLERANCE, Page::LINEARIZATION_TOLERANCE_SPIN, false},
        {"manual tolerance on",
         [](Parameters& s) { s.set(P::TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE, true); },
         Page::LINEARIZATION_TOLERANCE, Page::LINEARIZATION_TOLERANCE_SPIN, true},
        {"policy 0", [](Parameters& s) { s.set<int>(P::TOOLPATH_RAPID_FILTERING_POLICY, 0); },
         Page::HIGH_FEED_RATE, Page::HIGH_FEED_RATE_SPIN, false},
        {"policy 5", [](Parameters& s) { s.set<int>(P::TOOLPATH_RAPID_FILTERING_POLICY, 5); },
         Page::HIGH_FEED_RATE, Page::HIGH_FEED_RATE_SPIN, true},
        {"policy 6, which the list does not offer",
         [](Parameters& s) { s.set<int>(P::TOOLPATH_RAPID_FILTERING_POLICY, 6); }, Page::HIGH_FEED_RATE,
         Page::HIGH_FEED_RATE_SPIN, true},
        {"arc fitting automatic",
         [](Parameters& s) { s.set<int>(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 1); },
         Page::MAXIMUM_ERROR, Page::MAXIMUM_ERROR_SPIN, false},
        {"arc fitting manual",
         [](Parameters& s) { s.set<int>(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 2); },
         Page::MAXIMUM_ERROR, Page::MAXIMUM_ERROR_SPIN, true},
        {"arc fitting disabled",
         [](Parameters& s) { s.set<int>(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 0); },
         Page::MAXIMUM_ERROR, Page::MAXIMUM_ERROR_SPIN, false},
        {"arc fitting 3, which no radio offers",
         [](Parameters& s) { s.set<int>(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 3); },
         Page::MAXIMUM_ERROR, Page::MAXIMUM_ERROR_SPIN, false},
    };
    for (const Case& c : cases) {
        for (const int32_t mode : {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
            SCOPED_TRACE(testing::Message() << c.what << ", mode " << mode);
            openToolpath(c.change, mode);
            // View mode does not disable a field whose rule is met; it makes it read-only. With
            // policy 5 in view mode the high feed rate is enabled and read-only, while its spin,
            // which could change the value, is disabled.
            const bool readOnly = mode != ParametersPropertySheet::MODE_EDIT;
            EXPECT_EQ(driver.enabled(c.field), c.enabled);
            EXPECT_EQ(driver.readOnly(c.field), readOnly);
            EXPECT_EQ(driver.enabled(c.spin), c.enabled && !readOnly);
            // These controls depend on the sheet mode and not on the values in the table, so the
            // same expectation holds for every case.
            for (const int32_t control :
                 {Page::CREATE_XY_ARCS, Page::MANUAL_ARC_TOLERANCE, Page::FILTERING_POLICY, Page::SETTINGS,
                  Page::ARC_FITTING_MANUAL, Page::TOOL_TIP}) {
                EXPECT_EQ(driver.enabled(control), !readOnly) << control;
            }
        }
    }
    // What no control offers shows as nothing chosen and stays stored.
    openToolpath(
        [](Parameters& s) {
            s.set<int>(P::TOOLPATH_RAPID_FILTERING_POLICY, 6);
            s.set<int>(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 3);
        },
        ParametersPropertySheet::MODE_EDIT);
    // -1 is the list's answer for no selection.
    EXPECT_EQ(driver.selection(Page::FILTERING_POLICY), -1);
    for (const int32_t radio :
         {Page::ARC_FITTING_AUTOMATIC, Page::ARC_FITTING_MANUAL, Page::ARC_FITTING_DISABLED}) {
        EXPECT_FALSE(driver.checked(radio)) << radio;
    }
    // Updating the pages must not turn the empty selection or the three cleared radios into a
    // stored value; 6 and 3 have to survive it.
    sheet->updateAllPages();
    EXPECT_EQ(working().getInteger(P::TOOLPATH_RAPID_FILTERING_POLICY), 6);
    EXPECT_EQ(working().getInteger(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE), 3);
}

TEST_F(ToolpathPropertyPageTest, ControlsStoreTheirValuesAndApplyTheirRules) {
    using P = ParameterID;
    // Starts with each rule in its disabling state, so that an enabled control further down can be
    // put down to the click before it.
    openToolpath(
        [](Parameters& s) {
            s.set(P::TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE, false);
            s.set<int>(P::TOOLPATH_RAPID_FILTERING_POLICY, 0);
            s.set<int>(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 0);
            s.set(P::TOOLPATH_COMPENSATION, false);
        },
        ParametersPropertySheet::MODE_EDIT);
    ASSERT_TRUE(driver.click(Page::MANUAL_ARC_TOLERANCE));
    EXPECT_TRUE(working().get<bool>(P::TOOLPATH_ARC_FILTERING_MANUAL_ARC_TOLERANCE));
    EXPECT_TRUE(driver.enabled(Page::LINEARIZATION_TOLERANCE));
    EXPECT_TRUE(driver.enabled(Page::LINEARIZATION_TOLERANCE_SPIN));

    EXPECT_EQ(driver.items(Page::FILTERING_POLICY).size(), 6u);
    // Chosen by its text, which ties the wording of the entry to the stored value 5, one of the
    // policies that enable the high feed rate.
    ASSERT_TRUE(driver.select(Page::FILTERING_POLICY, u"Map to high feed cutting"));
    EXPECT_EQ(working().getInteger(P::TOOLPATH_RAPID_FILTERING_POLICY), 5);
    EXPECT_TRUE(driver.enabled(Page::HIGH_FEED_RATE_SPIN));
    // Has to follow the selection above: under policy 0, with which the page opened, this field is
    // disabled.
    enter(Page::HIGH_FEED_RATE, u"2500");
    EXPECT_EQ(working().get<double>(P::TOOLPATH_RAPID_FILTERING_HIGH_FEED_RATE), 2500);

    ASSERT_TRUE(driver.click(Page::ARC_FITTING_MANUAL));
    EXPECT_EQ(working().getInteger(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE), 2);
    EXPECT_TRUE(driver.enabled(Page::MAXIMUM_ERROR));
    // Goes on from manual to automatic so that the rule is seen switching the field off again, not
    // just on.
    ASSERT_TRUE(driver.click(Page::ARC_FITTING_AUTOMATIC));
    EXPECT_EQ(working().getInteger(P::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE), 1);
    EXPECT_FALSE(driver.enabled(Page::MAXIMUM_ERROR));

    // The picture marks the point the toolpath follows: the ball's centre, then its tip.
    EXPECT_TRUE(markAt(57));
    EXPECT_FALSE(markAt(72));
    // The parameter is false for the centre and true for the tip. The mark must move from row 57
    // to row 72 and back within the open page, which shows that the picture is replaced on a click
    // and not just chosen on opening.
    ASSERT_TRUE(driver.click(Page::TOOL_TIP));
    EXPECT_TRUE(working().get<bool>(P::TOOLPATH_COMPENSATION));
    EXPECT_TRUE(markAt(72));
    EXPECT_FALSE(markAt(57));
    ASSERT_TRUE(driver.click(Page::TOOL_CENTER));
    EXPECT_FALSE(working().get<bool>(P::TOOLPATH_COMPENSATION));
    EXPECT_TRUE(markAt(57));
}

// The host's dialog edits the values handed to the post processor; what it
// leaves is kept whichever button closed it.
TEST_F(ToolpathPropertyPageTest, SettingsKeepWhatTheHostsDialogLeaves) {
    openToolpath([](Parameters&) {}, ParametersPropertySheet::MODE_EDIT);
    // The answer stands for the button that closed the dialog. It also scales the value, 1.25 and
    // then 2.5, so the second round cannot pass on what the first one left.
    for (const int answer : {1, 2}) {
        // Queued before the click because the click is what opens the dialog; the handler then
        // runs in its place and writes into the operation lent to it.
        mastercam::control::queueDialog("OnMiscvalPb", [answer](mastercam::operation& lent) {
            lent.misc_reals[2] = 1.25 * answer;
            return answer;
        });
        ASSERT_TRUE(driver.click(Page::SETTINGS));
        EXPECT_EQ(working().miscValues.reals[2], 1.25 * answer);
    }
}

TEST_F(ToolpathPropertyPageTest, PickedValuesResetValuesAndALocaleChange) {
    // Arc fitting mode 2 is the one that enables the maximum error, the field that receives the
    // picked value below.
    openToolpath([](Parameters& s) { s.set<int>(ParameterID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 2); },
                 ParametersPropertySheet::MODE_EDIT);
    // The picked value must reach both the stored tolerance and the text of its field. 0.125 is
    // exact in binary, so the comparison needs no margin.
    sheet->setPickedValue(298, 0.125);
    EXPECT_EQ(working().get<double>(ParameterID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE), 0.125);
    EXPECT_EQ(driver.text(Page::MAXIMUM_ERROR), u"0.125");

    ASSERT_TRUE(driver.select(Page::FILTERING_POLICY, 3));
    // Putting the texts in again must not lose the chosen entry, so the selection is read once
    // more afterwards.
    sheet->applyTexts();
    EXPECT_EQ(driver.selection(Page::FILTERING_POLICY), 3);
    EXPECT_EQ(driver.text(Page::SETTINGS), u"&Settings...");

    // The default belongs to the unit and is not converted from the other one: 4000 inches would
    // be 101600 millimetres, not 100000.
    for (const auto& [unit, reset] :
         {std::pair{UNIT_MILLIMETERS, u"100000"}, std::pair{UNIT_INCHES, u"4000"}}) {
        openToolpath([](Parameters&) {}, ParametersPropertySheet::MODE_EDIT, unit);
        // The script must exist before the right click, because the menu is answered while that
        // call is still running.
        ui::InteractionScript script;
        script.chooseMenu(u"&Reset to default");
        ASSERT_TRUE(driver.rightClick(Page::MAXIMUM_RADIUS));
        EXPECT_EQ(driver.text(Page::MAXIMUM_RADIUS), reset);
    }
}

TEST_F(ToolpathPropertyPageTest, EveryStrategyOpensThePage) {
    for (int32_t number = 0; number < 24; ++number) {
        const auto strategy = static_cast<Strategy::Type>(number);
        // Numbers without a key name are gaps in the enumeration and have no sheet to open.
        if (std::string(getStrategyKeyName(strategy)).empty()) {
            continue;
        }
        for (const Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            for (const int32_t mode :
                 {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
                SCOPED_TRACE(testing::Message() << number << " " << unit << " " << mode);
                open(strategy, unit, mode, u"toolpath");
                // An assertion, since the checks after it read controls that would belong to
                // another page if this one were not active.
                ASSERT_EQ(sheet->getActivePageKey(), u"toolpath");
                EXPECT_TRUE(driver.visible(Page::MINIMUM_RADIUS));
                // The expected text is taken from a fresh set of the same strategy and unit, so
                // the test holds no defaults of its own and follows them when they change.
                EXPECT_EQ(driver.text(Page::MAXIMUM_ERROR),
                          toText(Parameters(strategy, unit)
                                     .get<double>(ParameterID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE)));
            }
        }
    }
}

TEST_F(ToolpathPropertyPageTest, ThePagePaintsInBothModes) {
    // The pictures go to the build folder and are left there, so they can be looked at after the
    // run.
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "sheet-pictures";
    std::filesystem::create_directories(folder);
    for (const int32_t mode : {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
        openToolpath([](Parameters& s) { s.set<int>(ParameterID::TOOLPATH_RAPID_FILTERING_POLICY, 1); },
                     mode);
        const std::string name =
            mode == ParametersPropertySheet::MODE_EDIT ? "toolpath.png" : "toolpath-view.png";
        // savePicture answers with a text that is empty on success; comparing it, and not a flag,
        // puts the reason into the test's output.
        EXPECT_EQ(driver.savePicture((folder / name).string()), "");
        // A second driver on the page's own window limits the search to the controls of this page.
        EXPECT_EQ(platform::ui::UiDriver(sheet->getPage(PageClass::TOOLPATH)->m_hWnd).unreachableControls(),
                  std::vector<std::u16string>{});
    }
}
