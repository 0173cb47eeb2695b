// The rest-material pages: the sources each strategy offers, what each source
// lets the user enter, the operations offered and a stored operation kept
// while it is still in the part, and the adjustment that shows 0 while the
// material is used as computed.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/OperationDisplayText.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/RestMaterialPropertyPage.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class RestMaterialPropertyPageTest : public StrategyPageTest {};

Parameters finishingSet(int32_t source, uint32_t operation = 0, int32_t mode = 0) {
    Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    set.tool.diameter = 10;
    set.set(ID::REST_MATERIAL_SOURCE, source);
    set.set(ID::REST_MATERIAL_OPERATION_ID, static_cast<int>(operation));
    set.set(ID::REST_MATERIAL_ADJUSTMENT_MODE, mode);
    set.set(ID::REST_MATERIAL_ADJUSTMENT, 0.25);
    return set;
}

// The controls whose state depends on the source.
const std::vector<int32_t> DEPENDENT = {RestMaterialPageBase::OPERATION,
                                        1021,
                                        RestMaterialPageBase::MODEL,
                                        1056,
                                        1199,
                                        1201,
                                        1204,
                                        1205,
                                        1240,
                                        1241,
                                        1242,
                                        1244,
                                        1245};

}  // namespace

TEST_F(RestMaterialPropertyPageTest, EachStrategyOffersItsSources) {
    struct Case {
        Strategy::Type strategy;
        PageClass page;
        size_t sources;
    };
    const Case cases[] = {
        {Strategy::POCKET, PageClass::REST_MATERIAL, 4},
        {Strategy::CONTOUR, PageClass::FINISHING_REST_MATERIAL, 4},
        {Strategy::DRILLING, PageClass::FINISHING_REST_MATERIAL, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        PageHarness h(c.strategy, UNIT_MILLIMETERS, PageHarness::EDIT, c.page);
        const std::vector<std::u16string> items = h.items(RestMaterialPageBase::SOURCE);
        ASSERT_EQ(items.size(), c.sources);
        EXPECT_EQ(items[0], u"Disabled");
        EXPECT_EQ(items[2], u"Rest material STL file");
    }
}

// What each source lets the user enter, with an earlier operation in the part.
TEST_F(RestMaterialPropertyPageTest, EachSourceEnablesItsOwnInputs) {
    const uint32_t roughing = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    struct Case {
        int32_t source;
        std::set<int32_t> enabled;
        int32_t bitmap;
    };
    const Case cases[] = {
        {0, {}, 160},
        {1, {RestMaterialPageBase::OPERATION, 1021, 1240, 1241, 1242, 1244, 1245}, 162},
        {2, {RestMaterialPageBase::MODEL, 1056, 1240, 1241, 1242, 1244, 1245}, 163},
        {3, {1199, 1201, 1204, 1205, 1240, 1241, 1242, 1244, 1245}, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PageHarness h(finishingSet(c.source, roughing, 1), PageHarness::EDIT,
                      PageClass::FINISHING_REST_MATERIAL);
        for (const int32_t control : DEPENDENT) {
            EXPECT_EQ(h.enabled(control), c.enabled.contains(control)) << control;
        }
        EXPECT_EQ(dynamic_cast<const RestMaterialPageBase&>(h.page()).sourceBitmap(), c.bitmap);
        EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), c.source);
    }
}

TEST_F(RestMaterialPropertyPageTest, ChoosingASourceStoresItAndOffersItsInputs) {
    const uint32_t roughing = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    PageHarness h(finishingSet(0), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    ASSERT_TRUE(h.choose(RestMaterialPageBase::SOURCE, 1));
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), 1);
    // The operation shown is the one stored.
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), static_cast<int>(roughing));
    EXPECT_TRUE(h.enabled(RestMaterialPageBase::OPERATION));
    ASSERT_TRUE(h.choose(RestMaterialPageBase::SOURCE, 3));
    EXPECT_TRUE(h.enabled(1199));
    EXPECT_FALSE(h.enabled(RestMaterialPageBase::OPERATION));
}

// A stored operation still in the part stays the source when the page is
// opened; one that has left it is let go.
TEST_F(RestMaterialPropertyPageTest, AStoredOperationIsKeptWhileItIsInThePart) {
    const uint32_t roughing = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    {
        PageHarness h(finishingSet(1, roughing), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
        EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), 1);
        EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), static_cast<int>(roughing));
        EXPECT_EQ(h.selection(RestMaterialPageBase::OPERATION), 0);
    }
    PageHarness h(finishingSet(1, roughing + 1000), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), 0);
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), static_cast<int>(roughing));
}

TEST_F(RestMaterialPropertyPageTest, WithoutOtherOperationsNoneIsOffered) {
    PageHarness h(finishingSet(1, 77), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    EXPECT_EQ(h.items(RestMaterialPageBase::OPERATION),
              std::vector<std::u16string>{u"No qualifying operations available"});
    EXPECT_FALSE(h.enabled(RestMaterialPageBase::OPERATION));
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), 0);
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), 0);
}

TEST_F(RestMaterialPropertyPageTest, UsedAsComputedTheAdjustmentShowsNothing) {
    PageHarness h(finishingSet(2, 0, 0), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    EXPECT_EQ(h.text(1244), u"0");
    EXPECT_FALSE(h.enabled(1244));
    EXPECT_EQ(h.real(ID::REST_MATERIAL_ADJUSTMENT), 0.25);
    ASSERT_TRUE(h.click(1241));
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_ADJUSTMENT_MODE), 1);
    // Offered at once, the stored offset shown from the next refresh on.
    EXPECT_TRUE(h.enabled(1244));
    EXPECT_EQ(h.text(1244), u"0");
    h.page().updateControls();
    EXPECT_EQ(h.text(1244), u"0.25");
}

TEST_F(RestMaterialPropertyPageTest, AReadOnlySheetTakesNoSource) {
    PageHarness h(finishingSet(3), PageHarness::VIEW, PageClass::FINISHING_REST_MATERIAL);
    EXPECT_FALSE(h.enabled(RestMaterialPageBase::SOURCE));
    EXPECT_TRUE(h.readOnly(1199));
    EXPECT_FALSE(h.enabled(1201));
    EXPECT_FALSE(h.enabled(1240));
}

TEST_F(RestMaterialPropertyPageTest, TheSheetShowsThePageForTheGallery) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    PageHarness h(finishingSet(3, 0, 1), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    ui::UiDriver driver(h.sheet().m_hWnd);
    driver.pump();
    EXPECT_EQ(driver.savePicture((folder / "qor.sheet.finishing-rest-material-edit.png").string()), "");
}

// The tree shows the part's other operations, not the page's own: each with
// its strategy, comment and stock to leave, the axial stock after a slash
// where it differs.
TEST_F(RestMaterialPropertyPageTest, TheTreeShowsTheOtherOperationsWithTheirStock) {
    Parameters roughing(Strategy::POCKET, UNIT_MILLIMETERS);
    roughing.set(ID::STOCK_TO_LEAVE, 0.5);
    roughing.set(ID::STOCK_TO_LEAVE_VERTICAL, 0.2);
    roughing.set(ID::STOCK_TO_LEAVE_VERTICAL_ENABLED, true);
    Parameters scallop(Strategy::SCALLOP, UNIT_MILLIMETERS);
    scallop.set(ID::STOCK_TO_LEAVE, 0.1);
    scallop.set(ID::STOCK_TO_LEAVE_VERTICAL_ENABLED, false);
    const uint32_t first = addStored(roughing);
    const uint32_t second = addStored(scallop);
    PageHarness h(finishingSet(0), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    const std::vector<std::u16string> lines = dynamic_cast<const RestMaterialPageBase&>(h.page()).treeLines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], getOperationDisplayNameById(first));
    EXPECT_EQ(lines[1], u"  Strategy: " + getStrategyDisplayName(Strategy::POCKET));
    EXPECT_EQ(lines[2].substr(0, 11), u"  Comment: ");
    EXPECT_EQ(lines[3], u"  Stock to leave: 0.5/0.2");
    EXPECT_EQ(lines[4], getOperationDisplayNameById(second));
    EXPECT_EQ(lines[7], u"  Stock to leave: 0.1");
}
