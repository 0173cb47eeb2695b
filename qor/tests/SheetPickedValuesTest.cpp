// Values picked from the graphics for fields whose page the sheet's target
// table once left out of the refresh or whose stored value the refresh
// overwrote: the field shows the picked value and the set keeps it.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/core/Windows.h"
#include "qor/tests/PageHarness.h"

namespace {

using ID = ParameterID;

class SheetPickedValuesTest : public StrategyPageTest {};

}  // namespace

TEST_F(SheetPickedValuesTest, APickedValueStaysStoredAndShowsInItsField) {
    struct Row {
        const char* what;
        Strategy::Type strategy;
        PageClass page;
        int32_t field;
        int32_t target;
        ID parameter;
        double picked;
        std::u16string shown;
        ID follower;  // 0 for none
        double followerValue;
    };
    const Row rows[] = {
        // The geometry page shows the containment offset that target 14 stores.
        {"containment offset", Strategy::CONTOUR, PageClass::GEOMETRY, 1038, 14,
         ID::LINKING_CONTAINMENT_OFFSET, 1.5, u"1.5", ID{0}, 0},
        // The lead radius is the length half of a pair whose percent the page
        // takes as the master: the percent follows the picked length.
        {"lead radius", Strategy::PARALLEL, PageClass::PARALLEL_SURFACE, 1571, 10,
         ID::LINKING_VERTICAL_LEAD_RADIUS, 3, u"3", ID::LINKING_VERTICAL_LEAD_RADIUS_PERCENT, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Parameters set(row.strategy, UNIT_MILLIMETERS);
        set.tool.diameter = 10;
        PageHarness h(set, PageHarness::EDIT, row.page);
        const auto shownText = [&] {
            return platform::ui::getWindowText(
                platform::ui::getDlgItem(h.sheet().getPage(row.page)->m_hWnd, row.field));
        };
        h.sheet().setPickedValue(row.target, row.picked);
        EXPECT_EQ(h.real(row.parameter), row.picked);
        EXPECT_EQ(shownText(), row.shown);
        if (row.follower != ID{0}) {
            EXPECT_DOUBLE_EQ(h.real(row.follower), row.followerValue);
        }
        // A refresh shows the same.
        h.sheet().updateAllPages();
        EXPECT_EQ(h.real(row.parameter), row.picked);
        EXPECT_EQ(shownText(), row.shown);
    }
}
