// The drilling cycle page: the cycle list with the post's names, the values
// the post's labels offer for the chosen cycle, the title that follows a
// cycle's name but not a title typed by the user, and the custom parameters.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Windows.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/drilling/DrillingCyclePropertyPage.h"
#include "standins/mastercam/MachineControl.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;
namespace control = mastercam::control;

namespace {

using ID = ParameterID;

// The position in this list is also the number stored for the cycle: entry 3 is Tap, and choosing
// entry 19 stores 19.
const std::vector<std::u16string> BUILT_IN_NAMES = {
    u"Drill/Counterbore", u"Peck Drill",      u"Chip Break",      u"Tap",
    u"Bore #1",           u"Bore #2",         u"Misc. #1",        u"Misc. #2",
    u"Custom cycle 9",    u"Custom cycle 10", u"Custom cycle 11", u"Custom cycle 12",
    u"Custom cycle 13",   u"Custom cycle 14", u"Custom cycle 15", u"Custom cycle 16",
    u"Custom cycle 17",   u"Custom cycle 18", u"Custom cycle 19", u"Custom cycle 20",
};

// The value fields with their labels and spins.
struct Value {
    int32_t field, spin, label;
};
constexpr Value FIRST_PECK{1720, 1721, 1719};
constexpr Value SUBSEQUENT_PECK{1552, 1553, 1550};
constexpr Value PECK_CLEARANCE{1717, 1718, 1716};
constexpr Value DWELL{1714, 1715, 1713};

class DrillingCyclePropertyPageTest : public StrategyPageTest {
protected:
    // The post processor is set through a free function and not through the sheet, so it would
    // carry over into the next test. Resetting it here also covers tests that an ASSERT ended
    // early.
    void TearDown() override {
        control::setPostProcessor(u"");
        StrategyPageTest::TearDown();
    }
};

// The sheet of a drilling operation shown on its cycle tab, driven there.
class CycleSheet {
public:
    explicit CycleSheet(const Parameters& set, int32_t mode = PageHarness::EDIT)
        : harness(set, mode, PageClass::DRILLING_CYCLE) {
        // Stays null when the harness shows a page of another class. The driver is then not
        // attached, so each test asserts the page before it uses the sheet.
        page = dynamic_cast<DrillingCyclePropertyPage*>(&harness.page());
        if (page != nullptr) {
            driver.attach(page->m_hWnd);
        }
        driver.pump();
    }
    std::u16string text(int32_t id) const { return ui::getWindowText(driver.control(id)); }
    bool enabled(int32_t id) const { return driver.enabled(id); }
    Parameters& set() { return harness.set(); }

    // Declared before the driver, so it is built first and destroyed last: the windows the driver
    // is attached to outlive it.
    PageHarness harness;
    DrillingCyclePropertyPage* page = nullptr;
    ui::UiDriver driver;
};

// Custom parameters start switched off; a test that needs them switches them on, in the set or by
// a click.
Parameters drillingSet(int32_t cycle) {
    Parameters set(Strategy::DRILLING, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set(ID::DRILLING_CYCLE, cycle);
    set.set(ID::CUSTOM_PARAMETERS_ENABLED, false);
    return set;
}

std::u16string postWithLabels() {
    return (std::filesystem::path(QOR_TEST_DATA) / "posts" / "labels.pst").u16string();
}

}  // namespace

TEST_F(DrillingCyclePropertyPageTest, WithoutPostLabelsTheListHoldsTheBuiltInCyclesInOrder) {
    CycleSheet s(drillingSet(0));
    ASSERT_NE(s.page, nullptr);
    EXPECT_EQ(s.page->cycleTexts(), BUILT_IN_NAMES);
    struct Case {
        int32_t index;
        int32_t stored;
    };
    // Entry 19 comes first because the sheet opens with cycle 0: choosing 0 at once would pass
    // even if nothing were stored.
    for (const Case c : {Case{19, 19}, Case{0, 0}, Case{4, 4}}) {
        ASSERT_TRUE(s.driver.select(DrillingCyclePropertyPage::CYCLE_LIST, c.index));
        EXPECT_EQ(s.set().get<int>(ID::DRILLING_CYCLE), c.stored);
    }
    // Every value stays offered, with its template's label.
    for (const Value v : {FIRST_PECK, SUBSEQUENT_PECK, PECK_CLEARANCE, DWELL}) {
        EXPECT_TRUE(s.enabled(v.field)) << v.field;
        EXPECT_TRUE(s.enabled(v.spin)) << v.spin;
    }
    EXPECT_EQ(s.text(FIRST_PECK.label), u"First peck");
}

TEST_F(DrillingCyclePropertyPageTest, AStoredCycleTheListLacksGivesWayToTheEntryShown) {
    // The list ends at 19, so 25 has no entry. Opening the sheet is enough to store 0, the cycle
    // of the entry shown, without a choice by the user.
    CycleSheet s(drillingSet(25));
    ASSERT_NE(s.page, nullptr);
    EXPECT_EQ(s.set().get<int>(ID::DRILLING_CYCLE), 0);
    EXPECT_EQ(ui::getWindowText(s.driver.control(DrillingCyclePropertyPage::CYCLE_LIST)),
              u"Drill/Counterbore");
}

TEST_F(DrillingCyclePropertyPageTest, ThePostNamesCyclesAndChoosesTheValuesTheyUse) {
    control::setPostProcessor(postWithLabels());
    CycleSheet s(drillingSet(0));
    ASSERT_NE(s.page, nullptr);
    // The fixture also has records for cycles 1 and 19, but only entry 3 changes its name; the
    // others keep the built-in ones.
    std::vector<std::u16string> names = BUILT_IN_NAMES;
    names[3] = u"Rigid tap";
    EXPECT_EQ(s.page->cycleTexts(), names);

    // The peck drill: its first peck named by the post, the subsequent peck
    // by the page, the dwell not used.
    ASSERT_TRUE(s.driver.select(DrillingCyclePropertyPage::CYCLE_LIST, 1));
    EXPECT_EQ(s.set().get<int>(ID::DRILLING_CYCLE), 1);
    EXPECT_EQ(s.text(FIRST_PECK.label), u"Peck");
    // The fixture gives this value the text "Next peck", which the page does not show.
    EXPECT_EQ(s.text(SUBSEQUENT_PECK.label), u"Subsequent Peck");
    EXPECT_EQ(s.text(DWELL.label), u"");
    EXPECT_FALSE(s.enabled(DWELL.field));
    EXPECT_FALSE(s.enabled(DWELL.spin));
    EXPECT_TRUE(s.enabled(FIRST_PECK.field));
    // A value the element does not name is one the post ignores.
    EXPECT_EQ(s.text(PECK_CLEARANCE.label), u"");
    EXPECT_FALSE(s.enabled(PECK_CLEARANCE.field));
    EXPECT_FALSE(s.enabled(PECK_CLEARANCE.spin));
    // Choosing a cycle also writes its name, as the list shows it, into the title.
    EXPECT_EQ(s.set().title, u"Peck Drill");

    // Another cycle of the post offers the dwell again.
    ASSERT_TRUE(s.driver.select(DrillingCyclePropertyPage::CYCLE_LIST, 3));
    EXPECT_TRUE(s.enabled(DWELL.field));
    EXPECT_EQ(s.text(DWELL.label), u"Dwell");
    EXPECT_EQ(s.set().title, u"Rigid tap");
}

// A post whose labels are in Windows-1252 (umlauts, sharp s) shows them as written.
TEST_F(DrillingCyclePropertyPageTest, LabelsInThePostsCodePageShowAsWritten) {
    // Read as raw bytes, and written the same way below, so no conversion touches the labels
    // before the page reads them.
    std::ifstream in(std::filesystem::path(QOR_TEST_DATA) / "posts" / "labels.pst", std::ios::binary);
    std::string post((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "<text>Rigid tap</text>";
    // Without this check a changed fixture would make replace throw on the position npos.
    ASSERT_NE(post.find(from), std::string::npos);
    // The literal is split after \xDC because a hexadecimal escape takes every hex digit that
    // follows, and the b and e of "berma" are such digits. The two bytes are Ü and ß in
    // Windows-1252.
    post.replace(post.find(from), from.size(),
                 "<text>Gewindebohren \xDC"
                 "berma\xDF</text>");
    qortest::TempFolder folder;
    const std::filesystem::path latin = folder / "latin.pst";
    std::ofstream(latin, std::ios::binary) << post;
    control::setPostProcessor(latin.u16string());
    CycleSheet s(drillingSet(0));
    ASSERT_NE(s.page, nullptr);
    EXPECT_EQ(s.page->cycleTexts().at(3), u"Gewindebohren \u00DCberma\u00DF");
}

// A refresh renames an operation still titled with a cycle's name, but keeps
// a title the user typed; choosing a cycle names it in either case.
TEST_F(DrillingCyclePropertyPageTest, TheTitleFollowsTheCycleUnlessTheUserTypedOne) {
    control::setPostProcessor(postWithLabels());
    struct Case {
        const char16_t* title;
        const char16_t* afterRefresh;
    };
    // A null afterRefresh means the title stays. "Tap" counts as a cycle's name although the post
    // calls that cycle "Rigid tap", so a title given under the built-in name is replaced too.
    for (const Case c :
         {Case{u"", u"Rigid tap"}, Case{u"Tap", u"Rigid tap"}, Case{u"Holes of the lid", nullptr}}) {
        SCOPED_TRACE(toNarrow(c.title));
        Parameters set = drillingSet(3);
        set.title = c.title;
        // Nothing is chosen or typed before the first check, so opening the sheet is itself the
        // refresh that renames.
        CycleSheet s(set);
        ASSERT_NE(s.page, nullptr);
        EXPECT_EQ(s.set().title, c.afterRefresh != nullptr ? c.afterRefresh : c.title);
        ASSERT_TRUE(s.driver.select(DrillingCyclePropertyPage::CYCLE_LIST, 1));
        EXPECT_EQ(s.set().title, u"Peck Drill");
    }
}

TEST_F(DrillingCyclePropertyPageTest, CustomParametersAreOfferedWhileSwitchedOn) {
    CycleSheet s(drillingSet(0));
    ASSERT_NE(s.page, nullptr);
    // The fields of the ten custom parameters; the spin of each has the next number, as with 1711
    // and 1712.
    const int32_t fields[] = {1711, 1708, 1705, 1702, 1699, 1542, 1539, 1536, 1533, 1530};
    for (const int32_t field : fields) {
        EXPECT_FALSE(s.enabled(field)) << field;
        EXPECT_FALSE(s.enabled(field + 1)) << field + 1;
    }
    // The check box that switches the custom parameters on.
    ASSERT_TRUE(s.driver.click(1226));
    EXPECT_TRUE(s.set().get<bool>(ID::CUSTOM_PARAMETERS_ENABLED));
    for (const int32_t field : fields) {
        EXPECT_TRUE(s.enabled(field)) << field;
        EXPECT_TRUE(s.enabled(field + 1)) << field + 1;
    }
    // The value is read from the set only after the field has been left. Field 1530, last in the
    // list above, belongs to the tenth parameter.
    ASSERT_TRUE(s.driver.type(1530, u"4.5") && s.driver.leave(1530));
    EXPECT_EQ(s.set().get<double>(ID::CUSTOM_PARAMETER_10), 4.5);
}

TEST_F(DrillingCyclePropertyPageTest, AReadOnlySheetOffersNoSpinAndNoChoice) {
    control::setPostProcessor(postWithLabels());
    Parameters set = drillingSet(1);
    // Switched on so that the custom spins 1712 and 1531 can be off only because the sheet is
    // read-only. Cycle 1 does the same for the two peck spins, as the post uses both values.
    set.set(ID::CUSTOM_PARAMETERS_ENABLED, true);
    CycleSheet s(set, PageHarness::VIEW);
    ASSERT_NE(s.page, nullptr);
    EXPECT_FALSE(s.enabled(DrillingCyclePropertyPage::CYCLE_LIST));
    EXPECT_FALSE(s.enabled(1226));
    for (const int32_t spin : {FIRST_PECK.spin, SUBSEQUENT_PECK.spin, 1712, 1531}) {
        EXPECT_FALSE(s.enabled(spin)) << spin;
    }
    // Viewing withdraws the spins but leaves a used field enabled. The dwell field is off for
    // another reason: the post hides that value for cycle 1.
    EXPECT_TRUE(s.enabled(FIRST_PECK.field));
    EXPECT_FALSE(s.enabled(DWELL.field));
    // A sheet opened for viewing leaves the title alone, where an editable one may rename the
    // operation on opening.
    EXPECT_EQ(s.set().title, set.title);
}

TEST_F(DrillingCyclePropertyPageTest, TooltipsAndTheGalleryPicture) {
    control::setPostProcessor(postWithLabels());
    CycleSheet s(drillingSet(1));
    ASSERT_NE(s.page, nullptr);
    EXPECT_EQ(s.driver.hover(DrillingCyclePropertyPage::CYCLE_LIST), u"Drilling cycle.");
    // A missing tooltip and an empty one count as the same here.
    EXPECT_EQ(s.driver.hover(FIRST_PECK.field).value_or(u""), u"");
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    // A second driver on the sheet's window, because the one in CycleSheet is attached to the page
    // alone and the picture is to show the whole sheet.
    ui::UiDriver sheet(s.harness.sheet().m_hWnd);
    sheet.pump();
    EXPECT_EQ(sheet.savePicture((folder / "qor.sheet.drilling-cycle-edit.png").string()), "");
}
