// The rest-material page lists the part's other operations whatever their
// strategy, also those that keep no stock to leave.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qor/OperationDisplayText.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/rest/RestMaterialPropertyPage.h"

namespace {

class RestMaterialOtherOperationsTest : public StrategyPageTest {};

}  // namespace

TEST_F(RestMaterialOtherOperationsTest, AnOperationWithoutStockToLeaveIsListedWithTheOthers) {
    const Strategy::Type others[] = {Strategy::FACING, Strategy::DRILLING, Strategy::CONTOUR_2D,
                                     Strategy::POCKET};
    std::vector<uint32_t> stored;
    for (const Strategy::Type strategy : others) {
        stored.push_back(addStored(Parameters(strategy, UNIT_MILLIMETERS)));
    }
    PageHarness h(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS), PageHarness::EDIT,
                  PageClass::FINISHING_REST_MATERIAL);
    EXPECT_EQ(reported(), std::vector<std::u16string>{});
    const std::vector<std::u16string> lines = dynamic_cast<const RestMaterialPageBase&>(h.page()).treeLines();
    for (const uint32_t id : stored) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), getOperationDisplayNameById(id, UNIT_MILLIMETERS)),
                  lines.end())
            << id;
    }
    // The pocket operation, listed after the others, still shows its stock.
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"  Stock to leave: 0.5"), lines.end());
}
