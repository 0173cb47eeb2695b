// The depth-limit block that the milling pages share, driven on a page that
// holds nothing else: what each mode and sheet mode shows and enables, the
// check box, depths entered on the wrong side of the other bound, the spins'
// range and the block's tooltips.

#include "qor/ui/pages/engine/MillingPropertyPage.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "base/CodePage.h"
#include "qor/Options.h"
#include "qor/tests/SheetPageFixture.h"
#include "standins/mastercam/SessionControl.h"

namespace {

using Page = MillingPropertyPage;

// A leaf as the strategy pages are: the base first, then its own refresh.
class DepthOnlyPage final : public MillingPropertyPage {
public:
    DepthOnlyPage() : MillingPropertyPage(std::u16string_view(u"qor.test.milling-page")) {}
    PageClass getPageClass() const override { return PageClass::PARALLEL; }
    bool OnInitDialog() override {
        const bool initialised = MillingPropertyPage::OnInitDialog();
        updateControls();
        return initialised;
    }
};

class MillingPropertyPageTest : public SheetPageTest {
protected:
    void SetUp() override {
        SheetPageTest::SetUp();
        previous_ = registerPageFactory(
            PageClass::PARALLEL, [](ParametersPropertySheet&) { return std::make_shared<DepthOnlyPage>(); });
    }
    void TearDown() override {
        SheetPageTest::TearDown();
        registerPageFactory(PageClass::PARALLEL, previous_);
    }

    // A parallel sheet on the strategy page over the depths given.
    void openDepths(int32_t mode, int32_t sheetMode, double minimum = 0, double maximum = -5) {
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        set.set<int>(ParameterID::DEPTH_LIMIT_MODE, mode);
        set.set(ParameterID::DEPTH_LIMIT_MINIMUM, minimum);
        set.set(ParameterID::DEPTH_LIMIT_MAXIMUM, maximum);
        open(set, UNIT_MILLIMETERS, sheetMode, u"strategy");
    }
    int32_t storedMode() { return working().getInteger(ParameterID::DEPTH_LIMIT_MODE); }
    double stored(ParameterID id) { return working().get<double>(id); }

private:
    PageFactory previous_;
};

}  // namespace

TEST_F(MillingPropertyPageTest, TheModeDecidesWhatIsCheckedAndEnabledAndReadOnlySheetsChangeNothing) {
    struct Case {
        int32_t mode;
        int32_t sheetMode;
        bool checked;
        bool fields;
        bool spins;
    };
    const Case cases[] = {
        {0, ParametersPropertySheet::MODE_EDIT, false, false, false},
        {1, ParametersPropertySheet::MODE_EDIT, true, true, true},
        {2, ParametersPropertySheet::MODE_EDIT, true, true, true},
        // Read-only: the fields stay enabled (their text can be copied) but
        // cannot be typed into; spins and the box are disabled.
        {1, ParametersPropertySheet::MODE_VIEW, true, true, false},
        {0, ParametersPropertySheet::MODE_VIEW, false, false, false},
        {2, ParametersPropertySheet::MODE_GENERATION, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", sheet mode " << c.sheetMode);
        openDepths(c.mode, c.sheetMode);
        if (c.sheetMode == ParametersPropertySheet::MODE_GENERATION) {
            sheet->selectPage(u"strategy");
            driver.pump();
        }
        const bool readOnly = c.sheetMode != ParametersPropertySheet::MODE_EDIT;
        EXPECT_EQ(driver.checked(Page::CONFINE_DEPTH), c.checked);
        EXPECT_EQ(driver.enabled(Page::CONFINE_DEPTH), !readOnly);
        for (const int32_t field : {Page::MINIMUM_DEPTH, Page::MAXIMUM_DEPTH}) {
            EXPECT_EQ(driver.enabled(field), c.fields) << field;
            EXPECT_EQ(driver.readOnly(field), readOnly) << field;
        }
        for (const int32_t spin : {Page::MINIMUM_DEPTH_SPIN, Page::MAXIMUM_DEPTH_SPIN}) {
            EXPECT_EQ(driver.enabled(spin), c.spins) << spin;
        }
        EXPECT_EQ(driver.text(Page::MINIMUM_DEPTH), u"0");
        EXPECT_EQ(driver.text(Page::MAXIMUM_DEPTH), u"-5");
        // Refreshes store nothing: a mode 2 stays 2.
        sheet->updateAllPages();
        sheet->updateStrategyPages();
        EXPECT_EQ(storedMode(), c.mode);
    }
    // A read-only field still hears that it was left; with the bounds the
    // wrong way round nothing is brought to a level all the same.
    openDepths(1, ParametersPropertySheet::MODE_VIEW, -5, 0);
    driver.leave(Page::MINIMUM_DEPTH);
    EXPECT_EQ(stored(ParameterID::DEPTH_LIMIT_MAXIMUM), 0);
    EXPECT_EQ(driver.text(Page::MAXIMUM_DEPTH), u"0");
}

TEST_F(MillingPropertyPageTest, TheBoxStoresOneOrZeroAndEnablesTheBlock) {
    openDepths(0, ParametersPropertySheet::MODE_EDIT);
    ASSERT_TRUE(driver.click(Page::CONFINE_DEPTH));
    EXPECT_EQ(storedMode(), 1);
    for (const int32_t id :
         {Page::MINIMUM_DEPTH, Page::MAXIMUM_DEPTH, Page::MINIMUM_DEPTH_SPIN, Page::MAXIMUM_DEPTH_SPIN}) {
        EXPECT_TRUE(driver.enabled(id)) << id;
    }
    ASSERT_TRUE(driver.click(Page::CONFINE_DEPTH));
    EXPECT_EQ(storedMode(), 0);
    EXPECT_FALSE(driver.enabled(Page::MINIMUM_DEPTH));
    EXPECT_FALSE(driver.enabled(Page::MAXIMUM_DEPTH_SPIN));

    // From mode 2, twice: checked, cleared, checked again leaves 1.
    openDepths(2, ParametersPropertySheet::MODE_EDIT);
    ASSERT_TRUE(driver.click(Page::CONFINE_DEPTH));
    ASSERT_TRUE(driver.click(Page::CONFINE_DEPTH));
    EXPECT_EQ(storedMode(), 1);
}

// The other bound follows an entry past it, and is stored at once: what the
// field shows is what the operation keeps even when that field is never visited.
TEST_F(MillingPropertyPageTest, ADepthPastTheOtherBoundBringsThatBoundToItsLevel) {
    struct Case {
        int32_t field;
        const char16_t* entry;
        double minimum;
        double maximum;
        const char16_t* minimumShown;
        const char16_t* maximumShown;
    };
    const Case cases[] = {
        {Page::MINIMUM_DEPTH, u"-10", -10, -10, u"-10", u"-10"},
        {Page::MAXIMUM_DEPTH, u"3", 3, 3, u"3", u"3"},
        // Equal or on the right side: the other field keeps its value.
        {Page::MAXIMUM_DEPTH, u"0", 0, 0, u"0", u"0"},
        {Page::MINIMUM_DEPTH, u"-5", -5, -5, u"-5", u"-5"},
        {Page::MINIMUM_DEPTH, u"-2", -2, -5, u"-2", u"-5"},
        {Page::MAXIMUM_DEPTH, u"-1.5*2", 0, -3, u"0", u"-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << toUTF8(c.entry));
        openDepths(1, ParametersPropertySheet::MODE_EDIT);
        enter(c.field, c.entry);
        EXPECT_EQ(stored(ParameterID::DEPTH_LIMIT_MINIMUM), c.minimum);
        EXPECT_EQ(stored(ParameterID::DEPTH_LIMIT_MAXIMUM), c.maximum);
        EXPECT_EQ(driver.text(Page::MINIMUM_DEPTH), c.minimumShown);
        EXPECT_EQ(driver.text(Page::MAXIMUM_DEPTH), c.maximumShown);
    }
}

TEST_F(MillingPropertyPageTest, SpinsStepBelowZeroDownToTheirBound) {
    openDepths(1, ParametersPropertySheet::MODE_EDIT, 0, -999999);
    ASSERT_TRUE(driver.spinDown(Page::MINIMUM_DEPTH_SPIN));
    EXPECT_EQ(driver.text(Page::MINIMUM_DEPTH), u"-1");
    ASSERT_TRUE(driver.spinDown(Page::MAXIMUM_DEPTH_SPIN));
    ASSERT_TRUE(driver.spinDown(Page::MAXIMUM_DEPTH_SPIN));
    EXPECT_EQ(driver.text(Page::MAXIMUM_DEPTH), u"-1000000");
    driver.leave(Page::MAXIMUM_DEPTH);
    EXPECT_EQ(stored(ParameterID::DEPTH_LIMIT_MAXIMUM), -Page::DEPTH_LIMIT);
}

TEST_F(MillingPropertyPageTest, TheBlockAnswersItsTooltipsWhileTheyAreWanted) {
    openDepths(1, ParametersPropertySheet::MODE_EDIT);
    const std::pair<int32_t, const char16_t*> tips[] = {
        {Page::MINIMUM_DEPTH, u"The maximum cutting Z-level in the tool view."},
        {Page::MINIMUM_DEPTH_SPIN, u"The maximum cutting Z-level in the tool view."},
        {Page::MAXIMUM_DEPTH, u"The minimum cutting Z-level in the tool view."},
        {Page::MAXIMUM_DEPTH_SPIN, u"The minimum cutting Z-level in the tool view."},
        {Page::CONFINE_DEPTH, u"Activate to specify depth limits for the toolpath."},
    };
    for (const auto& [id, text] : tips) {
        EXPECT_EQ(driver.hover(id), std::optional<std::u16string>(text)) << id;
    }
    EXPECT_EQ(driver.text(Page::CONFINE_DEPTH), u"Confine depth");
    Options::options().set(&Options::Values::showToolTips, false);
    EXPECT_EQ(driver.hover(Page::MINIMUM_DEPTH).value_or(u""), u"");
    Options::options().set(&Options::Values::showToolTips, true);
}

// A lone letter in a depth field takes that coordinate of a point picked in
// the host's graphics, in the tool view, into the field's parameter.
TEST_F(MillingPropertyPageTest, ALetterPicksTheDepthFromTheGraphics) {
    openDepths(1, ParametersPropertySheet::MODE_EDIT);
    working().toolView.origin = Vector3D(0, 0, 2);
    mastercam::control::queuePick(std::array<double, 3>{4, 5, -2});
    enter(Page::MINIMUM_DEPTH, u"z");
    EXPECT_EQ(stored(ParameterID::DEPTH_LIMIT_MINIMUM), -4);
    EXPECT_EQ(driver.text(Page::MINIMUM_DEPTH), u"-4");
    mastercam::control::queuePick(std::nullopt);
    enter(Page::MAXIMUM_DEPTH, u"x");
    EXPECT_EQ(stored(ParameterID::DEPTH_LIMIT_MAXIMUM), -5);
}
