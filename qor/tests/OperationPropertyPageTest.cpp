// The "Operation" page: its texts and numbers, what a read-only sheet lets
// through, the tool view shown relative to the working coordinate system, the
// standard view menus and the host's plane dialog, the NCI file dialog with its
// recent list, and the page's part in the defaults.

#include "qor/ui/pages/common/OperationPropertyPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/system/Registry.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "qor/document/DefaultParameters.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/ViewHost.h"
#include "qor/tests/SheetPageFixture.h"
#include "qor/ui/sheet/PageSet.h"
#include "standins/mastercam/DialogRunner.h"
#include "standins/mastercam/SessionControl.h"

namespace ui = platform::ui;
namespace control = mastercam::control;
using Page = OperationPropertyPage;

namespace {

// Fills the matrix in the order of its element array. The list should hold exactly nine values:
// the copy does not check the length, and a shorter list leaves the remaining elements as
// constructed.
Matrix3x3 pageMatrix(std::initializer_list<double> elements) {
    Matrix3x3 matrix;
    std::copy(elements.begin(), elements.end(), matrix.m);
    return matrix;
}

// Matrices compare element by element.
bool sameMatrix(const Matrix3x3& a, const Matrix3x3& b) { return std::equal(a.m, a.m + 9, b.m); }

// This matrix differs from its own transpose, so a conversion that goes the wrong way between
// world and WCS coordinates gives a wrong result instead of passing unnoticed.
const Matrix3x3 FRONT = pageMatrix({1, 0, 0, 0, 0, 1, 0, -1, 0});

// Named planes by number; view lookups are recorded and answered with `answer`.
class PageViewHost : public ViewHost {
public:
    // Installs itself as the view host for as long as it lives and puts the earlier one back at
    // the end. Nested instances must therefore end in reverse order.
    PageViewHost() { previous_ = MasterCam::setViewHost(this); }
    ~PageViewHost() override { MasterCam::setViewHost(previous_); }
    Vector3D getViewOrigin(uint32_t number) const override {
        // A number that is not in the map gives a default origin, and the matrix lookup below does
        // the same, so tests enter only the planes they need.
        auto plane = planes.find(number);
        return plane == planes.end() ? Vector3D() : plane->second.first;
    }
    Matrix3x3 getViewMatrix(uint32_t number) const override {
        auto plane = planes.find(number);
        return plane == planes.end() ? Matrix3x3() : plane->second.second;
    }
    uint32_t findViewNumber(const Matrix3x3& matrix, bool create) override {
        // The create flag is kept with the matrix, so a test can also check whether the page asked
        // for a missing view to be made.
        lookups.emplace_back(matrix, create);
        return answer;
    }
    std::map<uint32_t, std::pair<Vector3D, Matrix3x3>> planes;
    std::vector<std::pair<Matrix3x3, bool>> lookups;
    // The number returned for every lookup, whatever the matrix. Tests change it to recognize a
    // plane number that came from the host.
    uint32_t answer = 1;

private:
    // Only remembered for the destructor, not owned.
    ViewHost* previous_;
};

// Makes a view whose plane number and matrix belong together. The named plane number is left at
// its default; tests that need one set it themselves.
Parameters::View systemView(uint32_t view, const Vector3D& origin = Vector3D()) {
    Parameters::View v;
    v.origin = origin;
    v.planeNumber = view;
    v.matrix = MasterCam::getSystemViewMatrix(static_cast<int32_t>(view));
    return v;
}

class OperationPropertyPageTest : public SheetPageTest {
protected:
    void openOperation(const Parameters& set, int32_t mode = ParametersPropertySheet::MODE_EDIT) {
        open(set, UNIT_MILLIMETERS, mode, u"operation");
    }
    // The views stay at their defaults, which the page shows as "top #1".
    Parameters baseSet() {
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        set.title = u"Roughing";
        set.comment = u"first pass";
        set.programNumber = 12;
        set.sequenceStart = 100;
        set.sequenceIncrement = 2;
        set.nciFileName = u"/nc/part.nci";
        return set;
    }
    // Returns the texts in the order of the ids, so that a group of fields can be compared at once
    // and a failure prints all of them.
    std::vector<std::u16string> shown(std::initializer_list<int32_t> ids) {
        std::vector<std::u16string> texts;
        for (const int32_t id : ids) {
            texts.push_back(driver.text(id));
        }
        return texts;
    }
    // The template keeps the program numbers and the NCI path hidden: they
    // get their text and lose the focus as if typed.
    void leaveHidden(int32_t id, std::u16string_view text) {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(driver.setText(id, text)) << id;
        // The message a real control would send its parent: the id and the notification in the
        // first parameter, the window handle in the second. It is needed because a hidden control
        // cannot take the focus and lose it.
        ui::sendMessage(page().m_hWnd, ui::WM_COMMAND,
                        ui::makeWParam(static_cast<uint16_t>(id), ui::EN_KILLFOCUS),
                        reinterpret_cast<ui::LParam>(driver.control(id)));
    }
    // Valid only while a sheet is open. A test that opens another sheet has to fetch the page
    // again instead of keeping the reference.
    OperationPropertyPage& page() { return *static_cast<Page*>(sheet->getPage(PageClass::OPERATION)); }

    // As a member it is installed before SetUp and removed after TearDown, so every sheet of a
    // test sees this view host.
    PageViewHost views;
};

}  // namespace

TEST_F(OperationPropertyPageTest, ShowsTheSetAndReadOnlySheetsOnlyShowIt) {
    for (const int32_t mode : {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
        SCOPED_TRACE(mode);
        openOperation(baseSet(), mode);
        const bool readOnly = mode != ParametersPropertySheet::MODE_EDIT;
        EXPECT_EQ(shown({Page::TITLE, Page::COMMENT, Page::PROGRAM_NUMBER, Page::SEQUENCE_START,
                         Page::SEQUENCE_INCREMENT, Page::NCI_PATH, Page::WCS_PLANE}),
                  (std::vector<std::u16string>{u"Roughing", u"first pass", u"12", u"100", u"2",
                                               u"/nc/part.nci", u"top #1"}));
        // Edit fields turn read-only, which still lets their text be seen and copied, while the
        // spin buttons and pick buttons checked next are disabled.
        for (const int32_t id :
             {Page::TITLE, Page::COMMENT, Page::PROGRAM_NUMBER, Page::NCI_PATH, Page::TOOL_X, Page::WCS_Z}) {
            EXPECT_EQ(driver.readOnly(id), readOnly) << id;
        }
        for (const int32_t id :
             {Page::PROGRAM_NUMBER_SPIN, Page::SEQUENCE_START_SPIN, Page::NCI_BROWSE, Page::SELECT_PLANES,
              Page::SELECT_WCS_ORIGIN, Page::SELECT_TOOL_ORIGIN, Page::TOOL_X_SPIN, Page::WCS_X_SPIN}) {
            EXPECT_EQ(driver.enabled(id), !readOnly) << id;
        }
        // These two hold in both modes: the path field is hidden although it has its text, and the
        // batch box cannot be used even in a sheet that allows editing.
        EXPECT_FALSE(driver.visible(Page::NCI_PATH));
        EXPECT_FALSE(driver.enabled(Page::BATCH));
    }
}

TEST_F(OperationPropertyPageTest, LeavingAFieldStoresItsEntry) {
    openOperation(baseSet());
    const std::u16string longComment(300, u'c');
    enter(Page::TITLE, u" Finishing ");
    enter(Page::COMMENT, longComment);
    // Number fields accept an expression: 2*3 is stored as 6. The title above keeps its outer
    // spaces.
    leaveHidden(Page::SEQUENCE_START, u"2*3");
    leaveHidden(Page::NCI_PATH, u"out/part2.nci");
    EXPECT_EQ(working().title, u" Finishing ");
    EXPECT_EQ(working().comment, longComment) << "kept whole; only the host's record cuts it";
    EXPECT_EQ(working().sequenceStart, 6u);
    EXPECT_EQ(working().nciFileName, u"out/part2.nci");

    // A negative program number is refused: the set keeps 12.
    leaveHidden(Page::PROGRAM_NUMBER, u"-4");
    EXPECT_EQ(working().programNumber, 12u);
}

// The tool view's fields show its origin in WCS coordinates; a WCS edit moves
// the numbers, not the tool view's world position.
TEST_F(OperationPropertyPageTest, TheToolViewIsShownRelativeToTheWcs) {
    Parameters set = baseSet();
    // The tool view lies at (10, 0, 5) and the WCS at (10, 0, 0), so the fields show the
    // difference, (0, 0, 5). Once the WCS moves to X 20, the tool's X is shown as 10 - 20 = -10
    // while its stored origin stays the same.
    set.workView = systemView(1, Vector3D(10, 0, 0));
    set.toolView = systemView(1, Vector3D(10, 0, 5));
    openOperation(set);
    EXPECT_EQ(shown({Page::TOOL_X, Page::TOOL_Y, Page::TOOL_Z}),
              (std::vector<std::u16string>{u"0", u"0", u"5"}));
    enter(Page::WCS_X, u"20");
    EXPECT_EQ(working().workView.origin, Vector3D(20, 0, 0));
    EXPECT_EQ(shown({Page::TOOL_X, Page::TOOL_Y, Page::TOOL_Z}),
              (std::vector<std::u16string>{u"-10", u"0", u"5"}));
    EXPECT_EQ(working().toolView.origin, Vector3D(10, 0, 5));

    // A front WCS: the typed Z goes back through the transposed matrix, the
    // untouched coordinates to the last digit.
    set.workView = systemView(2, Vector3D(1, 2, 3));
    set.workView.matrix = FRONT;
    // One third has no finite decimal form, and under the front matrix it ends up in the Y field,
    // which is not edited. If the page read that field's rounded text back, the exact comparison
    // at the end would fail.
    set.toolView = systemView(1, Vector3D(0.1, 0.7, 1.0 / 3));
    openOperation(set);
    // Taken before the edit and in full precision; only Z is replaced by the typed 5 when the
    // expected origin is worked out.
    const Vector3D before = Page::toWorkCoordinates(working(), working().toolView.origin);
    enter(Page::TOOL_Z, u"5");
    // The way back to world coordinates: turn by the transposed matrix, then add the WCS origin.
    // The transpose serves as the inverse because the matrix is a pure rotation.
    const Vector3D expected =
        Vector3D(1, 2, 3) + FRONT.transposed().transform(Vector3D(before.x, before.y, 5));
    EXPECT_EQ(working().toolView.origin, expected);
}

TEST_F(OperationPropertyPageTest, NamedPlanesMakeTheOriginsReadOnly) {
    views.planes[4] = {Vector3D(7, 8, 9), Matrix3x3()};
    struct Case {
        const char* what;
        // 0 means that the view has no named plane.
        uint32_t wcs, tool, construction;  // named plane numbers
        std::vector<std::u16string> wcsFields, toolFields;
        bool wcsEditable, toolEditable;
    };
    // The stored WCS origin is (1, 2, 3) and the tool's is (1, 2, 4), which gives (0, 0, 1)
    // relative to it. Plane 4 at (7, 8, 9) as the tool view gives (6, 6, 6), still measured from
    // the stored origin, although the WCS fields then show zeros.
    const Case cases[] = {
        {"none named", 0, 0, 0, {u"1", u"2", u"3"}, {u"0", u"0", u"1"}, true, true},
        // The tool view stays relative to the stored WCS origin.
        {"WCS named", 4, 0, 0, {u"7", u"8", u"9"}, {u"0", u"0", u"1"}, false, true},
        {"tool named", 0, 4, 0, {u"0", u"0", u"0"}, {u"6", u"6", u"6"}, false, false},
        {"construction named", 0, 0, 4, {u"0", u"0", u"0"}, {u"0", u"0", u"1"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parameters set = baseSet();
        set.workView = systemView(1, Vector3D(1, 2, 3));
        set.workView.viewNumber = c.wcs;
        set.toolView = systemView(1, Vector3D(1, 2, 4));
        set.toolView.viewNumber = c.tool;
        set.constructionView.viewNumber = c.construction;
        openOperation(set);
        EXPECT_EQ(shown({Page::WCS_X, Page::WCS_Y, Page::WCS_Z}), c.wcsFields);
        EXPECT_EQ(shown({Page::TOOL_X, Page::TOOL_Y, Page::TOOL_Z}), c.toolFields);
        // Any one of the three named planes locks the WCS origin. The tool origin is locked only
        // when the tool view itself is named.
        EXPECT_EQ(!driver.readOnly(Page::WCS_X), c.wcsEditable);
        EXPECT_EQ(driver.enabled(Page::WCS_X_SPIN), c.wcsEditable);
        EXPECT_EQ(driver.enabled(Page::SELECT_WCS_ORIGIN), c.wcsEditable);
        EXPECT_EQ(!driver.readOnly(Page::TOOL_X), c.toolEditable);
        EXPECT_EQ(driver.enabled(Page::SELECT_TOOL_ORIGIN), c.toolEditable);
    }
}

TEST_F(OperationPropertyPageTest, StandardViewMenusAreRelativeToTheWcs) {
    Parameters set = baseSet();
    set.workView = systemView(1, Vector3D(5, 0, 0));
    openOperation(set);
    {
        // The script is limited to this block, so its menu choice serves this one right-click and
        // not the next.
        ui::InteractionScript script;
        script.chooseMenu(u"&Front");
        ASSERT_TRUE(driver.rightClick(Page::WCS_PLANE));
    }
    EXPECT_EQ(working().workView.planeNumber, 2u);
    // The menu changes the direction of the WCS and leaves its origin alone.
    EXPECT_EQ(working().workView.origin, Vector3D(5, 0, 0));
    EXPECT_TRUE(sameMatrix(working().workView.matrix, MasterCam::getSystemViewMatrix(2)));
    EXPECT_EQ(driver.text(Page::WCS_PLANE), u"front #2");

    // "&Top" for the tool plane asks the host for top x front.
    views.lookups.clear();
    // A number that none of the views has so far, so finding it in the tool view proves that the
    // host's answer was used.
    views.answer = 9;
    {
        ui::InteractionScript script;
        script.chooseMenu(u"&Top");
        ASSERT_TRUE(driver.rightClick(Page::TOOL_PLANE));
    }
    ASSERT_FALSE(views.lookups.empty());
    EXPECT_TRUE(sameMatrix(views.lookups.front().first,
                           MasterCam::getSystemViewMatrix(1) * MasterCam::getSystemViewMatrix(2)));
    EXPECT_TRUE(views.lookups.front().second);
    EXPECT_EQ(working().toolView.planeNumber, 9u);

    // The WCS's own view again changes nothing.
    working().workView.matrix = FRONT;
    {
        // The plane number is already 2, so choosing Front again must leave the matrix that was
        // put in by hand as it is.
        ui::InteractionScript script;
        script.chooseMenu(u"&Front");
        ASSERT_TRUE(driver.rightClick(Page::WCS_PLANE));
    }
    EXPECT_TRUE(sameMatrix(working().workView.matrix, FRONT));
}

// The host's dialog answers the selection itself when it is cancelled; the
// views then stay as they were, also a tool view not counted as set.
TEST_F(OperationPropertyPageTest, ThePlaneDialogChangesTheViewsOnlyWhenConfirmed) {
    Parameters set = baseSet();
    set.workOffset = 3;
    openOperation(set);
    // A result of 0 stands for Cancel and 1, below, for a confirmed dialog. The work offset of 3
    // shows whether the page took anything over.
    control::queueDialog("ToolPlaneDlg", [](mastercam::operation&) { return 0; });
    ASSERT_TRUE(driver.click(Page::SELECT_PLANES));
    EXPECT_EQ(working().workOffset, 3);

    // The dialog works on a record lent to it by the page. Changes made there reach the set only
    // after the dialog has returned 1.
    control::queueDialog("ToolPlaneDlg", [](mastercam::operation& lent) {
        mastercam::Operation(&lent).setWcsBySystemView(5);
        return 1;
    });
    ASSERT_TRUE(driver.click(Page::SELECT_PLANES));
    EXPECT_EQ(working().workView.planeNumber, 5u);
    EXPECT_TRUE(sameMatrix(working().workView.matrix, MasterCam::getSystemViewMatrix(5)));
    EXPECT_EQ(working().workOffset, -1) << "the tool view is not set";
    EXPECT_EQ(driver.text(Page::WCS_PLANE), u"right side #5");
}

TEST_F(OperationPropertyPageTest, TheNciDialogKeepsTheRecentPaths) {
    openOperation(baseSet());
    // Declared ahead of the provider, whose callback counts in it by reference, so it outlives the
    // callback.
    int chosen = 0;
    ui::CommonDialogProviderScope provider({.file =
                                                [&](const ui::FileDialogRequest&) {
                                                    ++chosen;
                                                    // Each call returns another path, numbered from 1,
                                                    // so the recent list shows which choices it kept and
                                                    // in what order.
                                                    return ui::FileDialogOutcome{
                                                        .accepted = true,
                                                        .result = u"/nc/chosen" +
                                                                  fromUTF8(std::to_string(chosen)) + u".nci",
                                                        .filterIndex = 2,
                                                        .browse = {}};
                                                },
                                            .color = {},
                                            .folder = {}});
    const RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui\\parameters dialog",
                          RegistryKey::kRead, RegistryKey::kDefaultView);
    // Eleven rounds are more than the list keeps. The last choice is in the field but not yet in
    // the list, and of the earlier paths the newest nine remain, from chosen10 at the front down
    // to chosen2; chosen1 has dropped out.
    for (int i = 0; i < 11; ++i) {
        page().onBrowseNciFile();
    }
    EXPECT_EQ(driver.text(Page::NCI_PATH), u"/nc/chosen11.nci");
    const std::vector<std::u16string> recent = key.getTextList(u"recent nci files");
    ASSERT_EQ(recent.size(), 9u);
    EXPECT_EQ(recent.front(), u"/nc/chosen10.nci");
    EXPECT_EQ(recent.back(), u"/nc/chosen2.nci");
    EXPECT_EQ(ui::fileDialogLog().back().title, u"Select NCI file");
    EXPECT_EQ(working().nciFileName, u"/nc/part.nci") << "taken when the field is left";
}

TEST_F(OperationPropertyPageTest, PageAsDefaultLeavesOutTheTitleAndNciPath) {
    openOperation(baseSet());
    typeOver(Page::COMMENT, u"stored comment");
    ui::InteractionScript script;
    // The slash separates the submenu from the entry in it.
    script.chooseMenu(u"&Defaults/&Page as default");
    // Sent to the page window itself and not to one of its fields, since the defaults menu belongs
    // to the page.
    ui::sendMessage(page().m_hWnd, ui::WM_RBUTTONDOWN, 0, ui::makeLParam(400, 400));
    const Parameters stored = loadDefaultParameters(Strategy::PARALLEL, 1);
    EXPECT_EQ(stored.comment, u"stored comment");
    EXPECT_EQ(stored.sequenceStart, 100u);
    // Both values were on the page when the defaults were stored, so finding something else in the
    // loaded set shows that they were left out.
    EXPECT_NE(stored.title, u"Roughing");
    EXPECT_NE(stored.nciFileName, u"/nc/part.nci");
}

// Picked points are world points; the tool view's fields show them relative
// to the WCS, also a single coordinate picked for one of its fields.
TEST_F(OperationPropertyPageTest, PickedOriginsAreShownRelativeToTheWcs) {
    openOperation(baseSet());
    // Each point has to be queued before the click that picks it. With the WCS then at X 10, the
    // tool point (12, 3, 4) is shown as (2, 3, 4).
    control::queuePick(std::array<double, 3>{10, 0, 0});
    ASSERT_TRUE(driver.click(Page::SELECT_WCS_ORIGIN));
    control::queuePick(std::array<double, 3>{12, 3, 4});
    ASSERT_TRUE(driver.click(Page::SELECT_TOOL_ORIGIN));
    EXPECT_EQ(working().workView.origin, Vector3D(10, 0, 0));
    EXPECT_EQ(working().toolView.origin, Vector3D(12, 3, 4));
    EXPECT_EQ(shown({Page::WCS_X, Page::TOOL_X, Page::TOOL_Y, Page::TOOL_Z}),
              (std::vector<std::u16string>{u"10", u"2", u"3", u"4"}));
    // A single picked coordinate, here for the tool's Z field. Only Z of the stored origin
    // changes, and because the WCS lies at Z 0 the field shows the same 9.
    sheet->setPickedValue(301, 9);
    EXPECT_EQ(working().toolView.origin, Vector3D(12, 3, 9));
    EXPECT_EQ(driver.text(Page::TOOL_Z), u"9");
}

TEST_F(OperationPropertyPageTest, ThePagePaintsInBothModes) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "sheet-pictures";
    // An existing folder is no error, so the test can run again in the same build tree.
    std::filesystem::create_directories(folder);
    for (const int32_t mode : {ParametersPropertySheet::MODE_EDIT, ParametersPropertySheet::MODE_VIEW}) {
        openOperation(baseSet(), mode);
        // One name for each mode, so that the second picture does not replace the first.
        const std::string name =
            mode == ParametersPropertySheet::MODE_EDIT ? "operation.png" : "operation-view.png";
        // An empty text means that the picture was saved; otherwise the comparison prints the text
        // that came back.
        EXPECT_EQ(driver.savePicture((folder / name).string()), "");
        EXPECT_EQ(ui::UiDriver(page().m_hWnd).unreachableControls(), std::vector<std::u16string>{});
        EXPECT_EQ(driver.hover(Page::TOOL_PLANE),
                  u"The tool plane relative to the WCS. Right-click for fast selection.");
    }
}
