// The rest-material pages: the sources each strategy offers, what each source
// lets the user enter, the operations offered and a stored operation kept
// while it is still in the part, and the adjustment that shows 0 while the
// material is used as computed.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/system/Registry.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "qor/OperationDisplayText.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/tests/PageHarness.h"
#include "qor/ui/pages/rest/RestMaterialPropertyPage.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/ToolSystem.h"

namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class RestMaterialPropertyPageTest : public StrategyPageTest {};

// Builds the set a page is opened with. Operation 0 names none, and mode 0 means the material is
// used as computed. The adjustment of 0.25 is stored in every mode, so a test can tell a value the
// page merely hides from one it has overwritten.
Parameters finishingSet(int32_t source, uint32_t operation = 0, int32_t mode = 0,
                        Strategy::Type strategy = Strategy::CONTOUR) {
    Parameters set(strategy, UNIT_MILLIMETERS);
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

// A menu as lines: "-" for a separator, "(grayed)" behind a grayed item.
std::vector<std::u16string> menuLines(const std::vector<ui::MenuItemView>& menu) {
    std::vector<std::u16string> lines;
    for (const ui::MenuItemView& item : menu) {
        // The gray mark becomes part of the text, so one comparison of lines covers the order, the
        // wording and the state of the items.
        lines.push_back(item.separator ? u"-" : item.text + (item.grayed ? u" (grayed)" : u""));
    }
    return lines;
}

// A right click on the tree: on the root item at the index, on its first
// child line when `child`, or below the items with an index past the last.
// The script answers the menu item of the path (none when empty); the menu
// shown, empty when none was.
std::vector<ui::MenuItemView> rightClickTree(PageHarness& h, size_t root, bool child,
                                             const std::u16string& path = {}) {
    const ui::WindowHandle tree = ui::UiDriver(h.sheet().m_hWnd).control(RestMaterialPageBase::TREE);
    ui::TreeItemHandle item = ui::getNextTreeItem(tree, nullptr, ui::TVGN_ROOT);
    // Running off the end is intended: with an index past the last root item, `item` becomes null
    // and the click goes to the empty area below.
    for (size_t i = 0; i < root && item != nullptr; ++i) {
        item = ui::getNextTreeItem(tree, item, ui::TVGN_NEXT);
    }
    ui::Point at{20, 0};
    ui::Rect r;
    if (item != nullptr) {
        if (child) {
            // A child line has a rectangle only while its parent is expanded, so the parent is
            // opened before the rectangle is asked for.
            ui::sendMessage(tree, ui::TVM_EXPAND, ui::TVE_EXPAND, reinterpret_cast<ui::LParam>(item));
            item = ui::getNextTreeItem(tree, item, ui::TVGN_CHILD);
        }
        EXPECT_TRUE(ui::getTreeItemRect(tree, item, true, r));
        at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    } else {
        EXPECT_TRUE(ui::getClientRect(tree, r));
        // Four pixels above the lower edge. This misses the items only while they do not fill the
        // height of the tree.
        at.y = r.bottom - 4;
    }
    ui::clientToScreen(tree, at);
    // The answer has to be queued before the click, because the menu waits for it while the click
    // is being handled.
    ui::InteractionScript script;
    if (path.empty()) {
        script.answer(0);
    } else {
        script.chooseMenu(path);
    }
    ui::mouseButton(ui::MouseButton::Right, true, at);
    ui::mouseButton(ui::MouseButton::Right, false, at);
    ui::UiDriver(h.sheet().m_hWnd).pump();
    // A used-up script proves that this click opened a menu. Without the test, a click that opened
    // none would return the menu of an earlier click.
    return script.remaining() == 0 ? ui::lastTrackedMenu() : std::vector<ui::MenuItemView>{};
}

// The index of the operation's root item in the tree.
size_t rootOf(PageHarness& h, uint32_t operation) {
    const std::vector<std::u16string> lines = dynamic_cast<const RestMaterialPageBase&>(h.page()).treeLines();
    size_t root = 0;
    for (const std::u16string& line : lines) {
        if (line == getOperationDisplayNameById(operation, UNIT_MILLIMETERS)) {
            return root;
        }
        root += line.starts_with(u"  ") ? 0 : 1;
    }
    ADD_FAILURE() << "operation " << operation << " is not in the tree";
    // The number of lines lies past every root index, so after the reported failure a click with
    // this result lands below the items.
    return lines.size();
}

// The subkey is appended to the product's key as it is, so it must begin with a backslash.
RegistryKey modelKey(const char16_t* subkey) {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + subkey,
                             RegistryKey::kReadWrite, RegistryKey::kDefaultView);
}
std::vector<std::u16string> recentModels() {
    return modelKey(u"\\ui\\parameters dialog").getTextList(u"recent rest material models");
}
// The list is kept in the registry and outlasts a page, so a test that depends on it sets it
// before opening one.
void setRecentModels(const std::vector<std::u16string>& list) {
    modelKey(u"\\ui\\parameters dialog").setTextList(u"recent rest material models", list);
}
std::u16string stockFolder() {
    // A value that is not there reads as an empty text.
    return modelKey(u"\\ui").getText(std::u16string(u"stock folder")).valueOr(u"");
}

// The model file's page: the source is the stock model, the field shows `shown`.
Parameters modelSet(const std::u16string& shown) {
    Parameters set = finishingSet(2);
    set.set(ID::REST_MATERIAL_MODEL_URL, shown);
    return set;
}

}  // namespace

TEST_F(RestMaterialPropertyPageTest, EachStrategyOffersItsSources) {
    struct Case {
        Strategy::Type strategy;
        PageClass page;
        size_t sources;
    };
    // An entry's index is also the value stored as the source, so the places of "Disabled" and the
    // STL file must not shift between strategies. The drilling page offers one entry fewer.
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
    // Without an operation in the part, a page opened with source 1 would fall back to source 0
    // and the second case would fail.
    const uint32_t roughing = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    struct Case {
        int32_t source;
        std::set<int32_t> enabled;
        int32_t bitmap;
    };
    // Controls 1240 to 1245 in these rows belong to each source but 0, the others to one source
    // alone. The bitmap is not the source plus a fixed number: source 0 has 160, while sources 1
    // to 3 have 162 to 164.
    const Case cases[] = {
        {0, {}, 160},
        {1, {RestMaterialPageBase::OPERATION, 1021, 1240, 1241, 1242, 1244, 1245}, 162},
        {2, {RestMaterialPageBase::MODEL, 1056, 1240, 1241, 1242, 1244, 1245}, 163},
        {3, {1199, 1201, 1204, 1205, 1240, 1241, 1242, 1244, 1245}, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Mode 1 is needed here: in mode 0 the adjustment field 1244 is disabled whatever the
        // source.
        PageHarness h(finishingSet(c.source, roughing, 1), PageHarness::EDIT,
                      PageClass::FINISHING_REST_MATERIAL);
        // Goes through all dependent controls, not only the expected ones, so a control left
        // enabled for the wrong source fails too.
        for (const int32_t control : DEPENDENT) {
            EXPECT_EQ(h.enabled(control), c.enabled.contains(control)) << control;
        }
        EXPECT_EQ(dynamic_cast<const RestMaterialPageBase&>(h.page()).sourceBitmap(), c.bitmap);
        EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), c.source);
    }
}

TEST_F(RestMaterialPropertyPageTest, ChoosingASourceStoresItAndOffersItsInputs) {
    const uint32_t roughing = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    // The set names no operation, so the id found after the choice must have been filled in by the
    // page.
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
        // The block closes this page before the next one is opened on the same part.
        PageHarness h(finishingSet(1, roughing), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
        EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), 1);
        EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), static_cast<int>(roughing));
        EXPECT_EQ(h.selection(RestMaterialPageBase::OPERATION), 0);
    }
    // An id that is not in the part. The two parameters do not reset alike: the source falls back
    // to 0, while the id moves to the one operation on offer instead of becoming 0.
    PageHarness h(finishingSet(1, roughing + 1000), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_SOURCE), 0);
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), static_cast<int>(roughing));
}

TEST_F(RestMaterialPropertyPageTest, WithoutOtherOperationsNoneIsOffered) {
    // The id 77 belongs to no operation here. With nothing to move to, the id is cleared to 0
    // together with the source, and the list holds a single line of explanation that cannot be
    // chosen.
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
    // The 0 in the field is display only. The stored offset must survive it, or switching the mode
    // back would have nothing to show.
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
    // Source 3 in an editable sheet enables 1199, 1201 and 1240, so what is blocked here comes
    // from the view mode and not from the source.
    PageHarness h(finishingSet(3), PageHarness::VIEW, PageClass::FINISHING_REST_MATERIAL);
    EXPECT_FALSE(h.enabled(RestMaterialPageBase::SOURCE));
    // The text field is made read-only where the other controls are disabled, hence the different
    // query.
    EXPECT_TRUE(h.readOnly(1199));
    EXPECT_FALSE(h.enabled(1201));
    EXPECT_FALSE(h.enabled(1240));
}

TEST_F(RestMaterialPropertyPageTest, TheSheetShowsThePageForTheGallery) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    PageHarness h(finishingSet(3, 0, 1), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    ui::UiDriver driver(h.sheet().m_hWnd);
    // Handles the waiting messages first, so that the picture shows the finished page.
    driver.pump();
    // The result is an error text, empty on success. The picture is only written, not compared
    // with anything.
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
    // The vertical stock is switched off here, so the last line must show 0.1 alone, without a
    // slash.
    scallop.set(ID::STOCK_TO_LEAVE, 0.1);
    scallop.set(ID::STOCK_TO_LEAVE_VERTICAL_ENABLED, false);
    const uint32_t first = addStored(roughing);
    const uint32_t second = addStored(scallop);
    PageHarness h(finishingSet(0), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    const std::vector<std::u16string> lines = dynamic_cast<const RestMaterialPageBase&>(h.page()).treeLines();
    // Two operations with four lines each: name, strategy, comment and stock. An entry for the
    // page's own operation would make it twelve. The test has to stop on a mismatch, since the
    // lines below are read by index up to 7.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], getOperationDisplayNameById(first, UNIT_MILLIMETERS));
    EXPECT_TRUE(lines[0].ends_with(u"mm]"));  // the tools read in the metric sheet's unit
    EXPECT_EQ(lines[1], u"  Strategy: " + getStrategyDisplayName(Strategy::POCKET));
    // Eleven characters are the label with its indent and trailing space; the comment behind it is
    // left open.
    EXPECT_EQ(lines[2].substr(0, 11), u"  Comment: ");
    EXPECT_EQ(lines[3], u"  Stock to leave: 0.5/0.2");
    EXPECT_EQ(lines[4], getOperationDisplayNameById(second, UNIT_MILLIMETERS));
    EXPECT_EQ(lines[7], u"  Stock to leave: 0.1");
}

// What the tree's menu offers follows the source, the page and the mode.
TEST_F(RestMaterialPropertyPageTest, TheTreeMenuOffersWhatTheSourceAllows) {
    const uint32_t roughing = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    struct Case {
        Strategy::Type strategy;
        PageClass page;
        int32_t source;
        int32_t mode;
        std::vector<std::u16string> lines;
    };
    const std::vector<std::u16string> always = {u"&Expand all", u"&Collapse all", u"-", u"&View..."};
    // Puts the items that depend on the source in front of the four constant ones. The head is
    // taken by value, so `always` stays as it is for the next case.
    const auto with = [&always](std::vector<std::u16string> head) {
        head.insert(head.end(), always.begin(), always.end());
        return head;
    };
    // A view-only sheet grays the item that would change the set but keeps it in its place. Source
    // 3 offers the fill-in on the finishing page only; the pocket page with the same source shows
    // just the constant items.
    const Case cases[] = {
        {Strategy::CONTOUR, PageClass::FINISHING_REST_MATERIAL, 1, PageHarness::EDIT,
         with({u"&Select", u"-"})},
        {Strategy::CONTOUR, PageClass::FINISHING_REST_MATERIAL, 1, PageHarness::VIEW,
         with({u"&Select (grayed)", u"-"})},
        {Strategy::CONTOUR, PageClass::FINISHING_REST_MATERIAL, 3, PageHarness::EDIT,
         with({u"&Fill-in tool parameters", u"-"})},
        {Strategy::CONTOUR, PageClass::FINISHING_REST_MATERIAL, 3, PageHarness::VIEW,
         with({u"&Fill-in tool parameters (grayed)", u"-"})},
        {Strategy::CONTOUR, PageClass::FINISHING_REST_MATERIAL, 2, PageHarness::EDIT, always},
        {Strategy::POCKET, PageClass::REST_MATERIAL, 3, PageHarness::EDIT, always},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " mode " << c.mode << " strategy " << c.strategy);
        // The set names a real operation because source 1 would otherwise be reset to 0 on
        // opening, and "Select" would be missing from the menu.
        PageHarness h(finishingSet(c.source, roughing, 0, c.strategy), c.mode, c.page);
        EXPECT_EQ(menuLines(rightClickTree(h, 0, false)), c.lines);
    }
}

// "Select" on a child line chooses its operation; a click beside the items
// opens no menu.
TEST_F(RestMaterialPropertyPageTest, SelectInTheTreeChoosesTheLinesOperation) {
    const uint32_t first = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    const uint32_t second = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    PageHarness h(finishingSet(1, first), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    // There are only two root items, so index 5 means the area below them.
    EXPECT_TRUE(rightClickTree(h, 5, false).empty());
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), static_cast<int>(first));
    // The click is on a line below the second operation, not on its name, so the page has to find
    // the operation from the parent item.
    EXPECT_FALSE(rightClickTree(h, 1, true, u"&Select").empty());
    EXPECT_EQ(h.integer(ID::REST_MATERIAL_OPERATION_ID), static_cast<int>(second));
    EXPECT_EQ(h.selection(RestMaterialPageBase::OPERATION), 1);
}

// The roughing tool is taken over in the document's unit and shown at once.
TEST_F(RestMaterialPropertyPageTest, FillInTakesTheOperationsToolInTheDocumentsUnit) {
    struct Case {
        Unit toolUnit;
        double diameter;
        double radius;
        std::u16string shown;
    };
    // The host's record holds 0.5 and 0.125 in both cases; only its unit differs. The inch tool
    // becomes 12.7 and 3.175 in the metric document, while the metric one is taken over unchanged.
    const Case cases[] = {
        {UNIT_INCHES, 0.5 * 25.4, 0.125 * 25.4, u"12.7"},
        {UNIT_MILLIMETERS, 0.5, 0.125, u"0.5"},
    };
    int32_t slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.toolUnit));
        // A bull-nose mill of the host's, in the case's unit.
        mastercam::tp_tool record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        // Each case takes a slot of its own, 1 and then 2, so the second tool does not replace the
        // one used by the first case's operation, which is still in the part.
        record.slot = ++slot;
        record.tool_no = record.slot;
        record.type = 19;
        record.dia = 0.5;
        record.crad = 0.125;
        record.metric = c.toolUnit == UNIT_MILLIMETERS ? 1 : 0;
        ASSERT_TRUE(mastercam::control::setTool(record));
        const uint32_t roughing = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
        mastercam::Operation operation(roughing);
        operation.setToolSlot(record.slot);
        // The changed tool slot must reach the host before the cache is refreshed, and both must
        // happen before the page is opened, so that the page finds the operation with this tool.
        ASSERT_TRUE(MasterCam::flush(operation));
        OperationCache::refresh();
        PageHarness h(finishingSet(3), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
        // In the second case the first case's operation is still listed, so the root item is
        // looked up by the operation instead of assumed to be the first.
        EXPECT_FALSE(rightClickTree(h, rootOf(h, roughing), false, u"&Fill-in tool parameters").empty());
        EXPECT_DOUBLE_EQ(h.real(ID::REST_MATERIAL_TOOL_CUTTER_DIAMETER), c.diameter);
        EXPECT_DOUBLE_EQ(h.real(ID::REST_MATERIAL_TOOL_CORNER_RADIUS), c.radius);
        EXPECT_EQ(h.text(1199), c.shown);
    }
}

// A confirmed file: the previous text heads the recent list, the file's
// folder is where the dialog starts next; a cancel changes nothing.
TEST_F(RestMaterialPropertyPageTest, TheOpenFileDialogKeepsThePreviousModel) {
    setRecentModels({u"a.stl", u"old.stl"});
    modelKey(u"\\ui").setText(std::u16string(u"stock folder"), u"/start");
    // The provider captures this flag by reference, so changing it later turns the same dialog
    // answer into a cancel.
    bool accept = true;
    ui::CommonDialogProviderScope provider(
        {.file =
             [&](const ui::FileDialogRequest&) {
                 return ui::FileDialogOutcome{
                     .accepted = accept, .result = u"/models/new.stl", .filterIndex = 2, .browse = {}};
             },
         .color = {},
         .folder = {}});
    PageHarness h(modelSet(u"old.stl"), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    ASSERT_TRUE(h.click(RestMaterialPageBase::BROWSE_MODEL));
    EXPECT_EQ(ui::fileDialogLog().back().title, u"Select rest material stock model");
    EXPECT_EQ(ui::fileDialogLog().back().initialFolder, u"/start");
    EXPECT_EQ(ui::fileDialogLog().back().defaultExtension, u"stl");
    EXPECT_EQ(h.text(RestMaterialPageBase::MODEL), u"/models/new.stl");
    // The replaced text old.stl moves from second place to the head and is not entered twice. The
    // new file is not in the list, because it is the one shown.
    EXPECT_EQ(recentModels(), (std::vector<std::u16string>{u"old.stl", u"a.stl"}));
    EXPECT_EQ(stockFolder(), u"/models");
    EXPECT_EQ(h.set().get<std::u16string>(ID::REST_MATERIAL_MODEL_URL), u"old.stl") << "stored when left";
    // The provider still returns a path with the cancel. Taking it as confirmed would put the
    // shown /models/new.stl at the head of the recent list, so the unchanged list proves that the
    // cancel was respected.
    accept = false;
    ASSERT_TRUE(h.click(RestMaterialPageBase::BROWSE_MODEL));
    EXPECT_EQ(h.text(RestMaterialPageBase::MODEL), u"/models/new.stl");
    EXPECT_EQ(recentModels(), (std::vector<std::u16string>{u"old.stl", u"a.stl"}));
    EXPECT_EQ(ui::getFocus(), ui::UiDriver(h.sheet().m_hWnd).control(RestMaterialPageBase::MODEL));
}

// The model menu lists the recent models but the one shown; choosing one
// shows it and puts the shown one first.
TEST_F(RestMaterialPropertyPageTest, TheModelMenuOffersTheOtherRecentModels) {
    struct Case {
        std::vector<std::u16string> recent;
        int32_t mode;
        std::vector<std::u16string> lines;
    };
    // "Empty" appears only when the list itself is empty; a list holding nothing but the shown
    // model ends at the separator. The numbers count the models offered, not their places in the
    // list: c.stl is third in the list but gets 2, because old.stl is skipped.
    const Case cases[] = {
        {{}, PageHarness::EDIT, {u"&Select...", u"-", u"Empty (grayed)"}},
        {{u"old.stl"}, PageHarness::EDIT, {u"&Select...", u"-"}},
        {{u"b.stl", u"old.stl", u"c.stl"},
         PageHarness::EDIT,
         {u"&Select...", u"-", u"&1 b.stl", u"&2 c.stl"}},
        {{u"b.stl"}, PageHarness::VIEW, {u"&Select... (grayed)", u"-", u"&1 b.stl (grayed)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.size());
        setRecentModels(c.recent);
        PageHarness h(modelSet(u"old.stl"), c.mode, PageClass::FINISHING_REST_MATERIAL);
        ui::InteractionScript script;
        script.answer(0);
        ui::sendMessage(ui::UiDriver(h.sheet().m_hWnd).control(RestMaterialPageBase::MODEL),
                        ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::makeLParam(2, 2));
        // Shows that the menu was opened for this case; otherwise the lines compared next could be
        // those of the case before.
        EXPECT_EQ(script.remaining(), 0u);
        EXPECT_EQ(menuLines(ui::lastTrackedMenu()), c.lines);
    }
    setRecentModels({u"b.stl", u"old.stl", u"c.stl"});
    PageHarness h(modelSet(u"old.stl"), PageHarness::EDIT, PageClass::FINISHING_REST_MATERIAL);
    ui::InteractionScript script;
    script.chooseMenu(u"&2 c.stl");
    ui::sendMessage(ui::UiDriver(h.sheet().m_hWnd).control(RestMaterialPageBase::MODEL), ui::WM_RBUTTONDOWN,
                    ui::MK_RBUTTON, ui::makeLParam(2, 2));
    EXPECT_EQ(h.text(RestMaterialPageBase::MODEL), u"c.stl");
    // From b, old, c the replaced old.stl moves to the front and the others keep their order. The
    // chosen c.stl stays in the list although it is now shown; it is the menu that leaves out the
    // shown model.
    EXPECT_EQ(recentModels(), (std::vector<std::u16string>{u"old.stl", u"b.stl", u"c.stl"}));
}
