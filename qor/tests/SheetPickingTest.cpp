// Picking from the host's graphics into the parameters sheet: what each pick
// target stores and which pages it refreshes, values measured in a turned
// tool view, cancelled picks, and the sheet stepping aside while the host
// takes the picks.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "mfcutil/widgets/EntityEditWidget.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/background/GenerationDisplay.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/manager/Panels.h"
#include "qor/ui/sheet/PickTargets.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/SessionControl.h"

namespace control = mastercam::control;
using Field = mfcutil::widgets::EntityEditWidget;

namespace {

// A page that notes when the sheet refreshes it.
class RecordingPage final : public ParametersPropertyPage {
public:
    RecordingPage(PageClass pageClass, std::set<PageClass>& refreshed)
        : ParametersPropertyPage(pageClass), refreshed_(refreshed) {}
    void updateControls() override { refreshed_.insert(getPageClass()); }

private:
    std::set<PageClass>& refreshed_;
};

class SheetPickingTest : public SheetPageTest {
protected:
    void TearDown() override {
        for (size_t i = 0; recording_ && i < previous_.size(); ++i) {
            registerPageFactory(static_cast<PageClass>(i), previous_[i]);
        }
        SheetPageTest::TearDown();
    }

    // Every page of the sheets made from now on records its refreshes.
    void recordRefreshes() {
        recording_ = true;
        for (size_t i = 0; i < PAGE_CLASS_COUNT; ++i) {
            const auto pageClass = static_cast<PageClass>(i);
            previous_[i] = registerPageFactory(pageClass, [this, pageClass](ParametersPropertySheet&) {
                return std::make_shared<RecordingPage>(pageClass, refreshed);
            });
        }
    }

    // An edit sheet of the strategy, without a window.
    std::unique_ptr<ParametersPropertySheet> makeSheet(Strategy::Type strategy) {
        const Parameters set(strategy, UNIT_MILLIMETERS);
        const uint32_t id = addStored(set);
        return std::make_unique<ParametersPropertySheet>(ApplicationContext::getInstance()->getDocument(),
                                                         mastercam::Operation(id), set,
                                                         ParametersPropertySheet::MODE_EDIT, false);
    }

    std::set<PageClass> refreshed;

private:
    bool recording_ = false;
    std::array<PageFactory, PAGE_CLASS_COUNT> previous_;
};

}  // namespace

// Each target of the table stores the value picked as its row says: reals as
// they are, integers truncated toward zero, some nothing at all, and the
// operation page's targets a coordinate of a view's origin.
TEST_F(SheetPickingTest, EveryTargetStoresThePickedValueAsItsRowSays) {
    const std::unique_ptr<ParametersPropertySheet> sheet = makeSheet(Strategy::POCKET);
    Parameters& set = sheet->getWorkingSet();
    for (const double picked : {3.7, -3.7}) {
        for (const PickTarget& row : getPickTargets()) {
            SCOPED_TRACE(testing::Message() << "target " << row.target << " picked " << picked);
            const Parameters before = set;
            sheet->setPickedValue(row.target, picked);
            const std::array<const Vector3D*, 3> origins = {
                &set.toolView.origin, &set.constructionView.origin, &set.workView.origin};
            const auto coordinate = [&](const Vector3D& point) {
                return row.axis == 0 ? point.x : row.axis == 1 ? point.y : point.z;
            };
            switch (row.store) {
                case PickStore::REAL:
                    EXPECT_EQ(set.get<double>(row.parameter), picked);
                    break;
                case PickStore::INTEGER:
                    EXPECT_EQ(set.getInteger(row.parameter), picked > 0 ? 3 : -3);
                    break;
                case PickStore::NOTHING:
                    EXPECT_EQ(set.getEntries(), before.getEntries());
                    break;
                case PickStore::TOOL_VIEW_ORIGIN:
                case PickStore::CONSTRUCTION_VIEW_ORIGIN:
                case PickStore::WORK_VIEW_ORIGIN: {
                    const size_t view =
                        static_cast<size_t>(row.store) - static_cast<size_t>(PickStore::TOOL_VIEW_ORIGIN);
                    EXPECT_EQ(coordinate(*origins[view]), picked);
                    EXPECT_EQ(set.getEntries(), before.getEntries());
                    break;
                }
            }
        }
    }
    // No row, no field target, and values an integer cannot hold: nothing changes.
    const Parameters before = set;
    for (const int32_t target : {-1, 12, 49, 121, 308}) {
        EXPECT_EQ(findPickTarget(target), nullptr) << target;
        sheet->setPickedValue(target, 1);
    }
    sheet->setPickedValue(238, 1e12);
    sheet->setPickedValue(238, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(set.getEntries(), before.getEntries());
}

// Spot checks of the table against the numbers it was written from.
TEST_F(SheetPickingTest, TheTableHoldsTheTargetsOfThePages) {
    struct Case {
        int32_t target;
        PickStore store;
        int32_t parameter;
        PickPages pages;
    };
    const Case cases[] = {
        {0, PickStore::REAL, 20098, PickPages::TOOL_AND_HOLDER},
        {4, PickStore::REAL, 20101, PickPages::TOOL_AND_HOLDER},
        {35, PickStore::REAL, 20143, PickPages::LINKING},
        {36, PickStore::REAL, 20105, PickPages::STRATEGY},
        {37, PickStore::REAL, 20104, PickPages::STRATEGY},
        {57, PickStore::REAL, 20075, PickPages::FACING},
        {122, PickStore::NOTHING, 0, PickPages::CONTOUR_CLEARING},
        {129, PickStore::INTEGER, 10036, PickPages::CONTOUR_CLEARING},
        {192, PickStore::REAL, 20107, PickPages::CONTOUR_CLEARING},
        {227, PickStore::INTEGER, 10038, PickPages::PENCIL},
        {238, PickStore::INTEGER, 10029, PickPages::PENCIL},
        {288, PickStore::REAL, 20106, PickPages::REST_MATERIAL},
        {290, PickStore::REAL, 20093, PickPages::FILLET},
        {298, PickStore::REAL, 20076, PickPages::TOOLPATH},
    };
    for (const Case& c : cases) {
        const PickTarget* row = findPickTarget(c.target);
        ASSERT_NE(row, nullptr) << c.target;
        EXPECT_EQ(row->store, c.store) << c.target;
        if (c.store != PickStore::NOTHING) {
            EXPECT_EQ(static_cast<int32_t>(row->parameter), c.parameter) << c.target;
        }
        EXPECT_EQ(row->pages, c.pages) << c.target;
    }
}

TEST_F(SheetPickingTest, APickedValueRefreshesThePagesThatShowIt) {
    recordRefreshes();
    struct Case {
        Strategy::Type strategy;
        int32_t target;
        std::set<PageClass> pages;
    };
    const Case cases[] = {
        // The holder's fields: the holder page and the tool page, which shows the holder too.
        {Strategy::PARALLEL, 0, {PageClass::TOOL, PageClass::HOLDER}},
        {Strategy::PARALLEL, 5, {PageClass::PARALLEL_SURFACE}},
        {Strategy::DRILLING, 36, {PageClass::DRILLING, PageClass::DRILLING_CYCLE}},
        {Strategy::PARALLEL_ROUGHING, 250, {PageClass::PARALLEL_ROUGHING}},
        // Stores nothing, refreshes all the same.
        {Strategy::POCKET, 122, {PageClass::CONTOUR_CLEARING}},
        {Strategy::SCALLOP, 286, {PageClass::FINISHING_REST_MATERIAL}},
        {Strategy::PARALLEL, 289, {PageClass::FILLET}},
        {Strategy::PARALLEL, 305, {PageClass::OPERATION}},
        // The page of another strategy is not in this sheet.
        {Strategy::PARALLEL, 73, {}},
        {Strategy::PARALLEL, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::unique_ptr<ParametersPropertySheet> sheet = makeSheet(c.strategy);
        refreshed.clear();
        sheet->setPickedValue(c.target, 1);
        EXPECT_EQ(refreshed, c.pages);
    }
}

// The coordinates of a picked point are taken in the tool view: with the
// view turned 90 degrees about Z, its X is the world Y distance from the
// view's origin.
TEST_F(SheetPickingTest, PointsAreMeasuredInTheToolView) {
    open(Strategy::PARALLEL, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"fillet");
    control::setMainFrame(true);
    working().toolView.origin = Vector3D(10, 20, 1);
    working().toolView.matrix = Matrix3x3::fromAxes({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    struct Case {
        uint32_t command;
        std::vector<std::optional<std::array<double, 3>>> picks;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {Field::PICK_X, {{{13, 27, 5}}}, 7},
        {Field::PICK_Y, {{{13, 27, 5}}}, -3},
        {Field::PICK_Z, {{{13, 27, 5}}}, 4},
        {Field::PICK_DISTANCE, {{{0, 0, 0}}, {{3, 4, 12}}}, 13},
        // Cancelled, at the first point or the second: nothing is stored.
        {Field::PICK_X, {std::nullopt}, std::nullopt},
        {Field::PICK_DISTANCE, {{{0, 0, 0}}, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " with " << c.picks.size() << " picks");
        working().set(ParameterID::FILLET_DIAMETER, 99.0);
        for (const auto& pick : c.picks) {
            control::queuePick(pick);
        }
        sheet->selectFromGraphics(c.command, 289);
        EXPECT_EQ(working().get<double>(ParameterID::FILLET_DIAMETER), c.stored.value_or(99.0));
        // The sheet is back, the host's window disabled again, on every path.
        EXPECT_TRUE(platform::ui::isWindowVisible(sheet->m_hWnd));
        EXPECT_FALSE(MasterCam::isMainWindowEnabled());
    }
}

TEST_F(SheetPickingTest, ArcsEntitiesAndBoxesGiveTheirMeasures) {
    open(Strategy::PARALLEL, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"fillet");
    mastercam::DB_LIST_ENT* arc = control::addArc({0, 0, 0}, 2.5, 0, 1.5);
    mastercam::DB_LIST_ENT* line = control::addLine({0, 0, 0}, {3, 4, 0});
    mastercam::ent surface{};
    surface.id = mastercam::SURF_ID;
    const double corners[6] = {-1, 2, -4, 5, 6, 3};
    std::memcpy(surface.data + mastercam::SURF_BOX_OFFSET, corners, sizeof corners);
    mastercam::DB_LIST_ENT* box = control::addEntity(surface);
    // The tool view upside down (the bottom view): its minimum Z is the world's maximum, negated.
    working().toolView.matrix = Matrix3x3::fromAxes({1, 0, 0}, {0, -1, 0}, {0, 0, -1});
    struct Case {
        uint32_t command;
        std::vector<mastercam::DB_LIST_ENT*> selection;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {Field::PICK_ARC_RADIUS, {arc}, 2.5},
        {Field::PICK_ARC_DIAMETER, {arc}, 5},
        {Field::PICK_ARC_RADIUS, {line}, std::nullopt},  // no arc offered
        {Field::PICK_LENGTH, {line}, 5},
        {Field::PICK_MINIMUM_X, {box}, -1},
        {Field::PICK_MAXIMUM_Y, {box}, -2},
        {Field::PICK_MINIMUM_Z, {box}, -3},
        {Field::PICK_MAXIMUM_Z, {box}, 4},
        {Field::PICK_MAXIMUM_Z, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        working().set(ParameterID::FILLET_CORNER_RADIUS, 99.0);
        control::queueSelection(c.selection);
        sheet->selectFromGraphics(c.command, 290);
        EXPECT_EQ(working().get<double>(ParameterID::FILLET_CORNER_RADIUS), c.stored.value_or(99.0));
    }
}

TEST_F(SheetPickingTest, ViewOriginsArePickedPointsAndTheBackplotPlaysUntilEscape) {
    open(Strategy::PARALLEL, UNIT_MILLIMETERS, ParametersPropertySheet::MODE_EDIT, u"operation");
    control::queuePick(std::array<double, 3>{1, 2, 3});
    sheet->selectFromGraphics(1007, -1);
    EXPECT_EQ(working().workView.origin, Vector3D(1, 2, 3));
    control::queuePick(std::array<double, 3>{4, 5, 6});
    sheet->selectFromGraphics(16659, -1);
    EXPECT_EQ(working().toolView.origin, Vector3D(4, 5, 6));
    control::queuePick(std::nullopt);
    sheet->selectFromGraphics(16660, -1);
    EXPECT_EQ(working().constructionView.origin, Vector3D());

    // While the host waits for the user the sheet is hidden and the host's
    // window takes input; the panel is the open backplot panel until then.
    control::setMainFrame(true);
    bool hidden = false;
    platform::ui::WindowHandle panel = nullptr;
    bool panelShownBehind = false;
    bool hostEnabled = false;
    bool registered = false;
    control::queueWaitAction([&] {
        hidden = !platform::ui::isWindowVisible(sheet->m_hWnd);
        hostEnabled = MasterCam::isMainWindowEnabled();
        registered = Global::backplotDialog.load() != nullptr;
        platform::ui::enumWindows([&](platform::ui::WindowHandle window) {
            if (platform::ui::getDlgItem(window, 1500) == nullptr) {
                return true;
            }
            panel = window;
            panelShownBehind = platform::ui::isWindowVisible(window) &&
                               platform::ui::getWindow(window, platform::ui::GW_HWNDNEXT) == nullptr;
            return false;
        });
    });
    sheet->selectFromGraphics(16994, -1);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(hostEnabled);
    EXPECT_TRUE(registered);
    EXPECT_EQ(Global::backplotDialog.load(), nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panelShownBehind);
    EXPECT_FALSE(platform::ui::isWindow(panel));
    EXPECT_TRUE(platform::ui::isWindowVisible(sheet->m_hWnd));
    EXPECT_FALSE(MasterCam::isMainWindowEnabled());
}

// The modal sheet of a new operation steps aside for a pick and goes on.
TEST_F(SheetPickingTest, TheModalSheetComesBackAfterAPick) {
    const std::unique_ptr<ParametersPropertySheet> modal = makeSheet(Strategy::PARALLEL);
    modal->prepare();
    control::queuePick(std::array<double, 3>{0, 0, 2.5});
    platform::ui::InteractionScript script;
    script.act(
        [&](const platform::ui::Interaction& shown) {
            modal->selectFromGraphics(Field::PICK_Z, 36);
            EXPECT_TRUE(platform::ui::isWindowVisible(shown.window));
            platform::ui::UiDriver(shown.window).click(platform::ui::IDCANCEL);
        },
        ParametersPropertySheet::INTERACTION_NAME);
    EXPECT_EQ(modal->DoModal(), ParametersPropertySheet::RESULT_CANCEL);
    EXPECT_EQ(modal->getWorkingSet().get<double>(ParameterID::DEPTH_LIMIT_MINIMUM), 2.5);
}
