// The test driver working a dialog, a modal run, a tree and a list as a
// person would.

#include <string>
#include <vector>

#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

// Works windows by control id through UiDriver and checks the outcome both through the driver and
// through the plain window calls. Each test sets up its own target: a modeless dialog made from a
// template, a CDialog whose modal run is answered by a script, or an owner holding a tree and a
// list. Tests leave their windows open, because the fixture's TearDown destroys what the thread
// still has and drops the recorder's handler.
class UiDriverTest : public UiTest {};

TEST_F(UiDriverTest, FieldsButtonsAndTheDumpOfADialog) {
    DialogTemplate sample;
    ASSERT_TRUE(findDialogTemplate(ResourceName(u"qor.dialog.sample"), sample));
    const WindowHandle dialog = createDialogIndirect(sample, nullptr);
    ASSERT_NE(dialog, nullptr);
    showWindow(dialog, SW_SHOW);
    UiDriver ui(dialog);
    EXPECT_TRUE(ui.type(1001, u"Roughing"));
    // Leaving 1001 passes the focus on to 1002, which the getFocus check below relies on.
    EXPECT_TRUE(ui.leave(1001));
    EXPECT_EQ(ui.text(1001), u"Roughing");
    EXPECT_EQ(getFocus(), ui.control(1002));
    EXPECT_TRUE(ui.click(1004));
    EXPECT_TRUE(ui.checked(1004));
    EXPECT_FALSE(ui.checked(1003));
    // The result tells whether the call succeeded, not the state reached: it is true for switching
    // on and for switching off.
    EXPECT_TRUE(ui.check(1005, true));
    EXPECT_TRUE(ui.check(1005, false));
    EXPECT_FALSE(ui.click(1006));  // hidden
    EXPECT_FALSE(ui.visible(1006));
    EXPECT_EQ(ui.control(4242), nullptr);
    const std::u16string dump = ui.dump();
    // A dump line holds the id, the class, the quoted text with its & kept, and then state words
    // such as checked or hidden.
    EXPECT_NE(dump.find(u"1001 Edit \"Roughing\""), std::u16string::npos);
    EXPECT_NE(dump.find(u"1004 Button \"&Slow\" checked"), std::u16string::npos);
    EXPECT_NE(dump.find(u"1006 Edit \"Hidden\" hidden"), std::u16string::npos);
}

TEST_F(UiDriverTest, AModalDialogIsWorkedByItsScript) {
    CDialog dialog(u"qor.dialog.sample");
    std::u16string typed;
    InteractionScript script;
    // The step must be in place before DoModal, which returns only once the dialog has ended.
    script.act(
        [&](const Interaction& step) {
            UiDriver ui(step.window);
            ui.type(1002, u"42");
            typed = ui.text(1002);
            // This ends the modal run with IDOK, so the text is read before it.
            ui.click(IDOK);
        },
        u"qor.dialog.sample");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(typed, u"42");
    EXPECT_TRUE(unscriptedInteractions().empty());
}

TEST_F(UiDriverTest, TreesAndListsAreClickedKeyedAndEdited) {
    const WindowHandle owner = topLevel(u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const WindowHandle tree =
        createWindow(0, WC_TREEVIEW, u"", WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, 0, 0, 120, 100, owner, 7);
    const WindowHandle list =
        createWindow(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 130, 0, 150, 100, owner, 9);
    const TreeItemHandle first = insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"first");
    const TreeItemHandle second = insertTreeItem(tree, TVI_ROOT, TVI_LAST, u"second");
    insertListColumn(list, 0, u"Name", 100);
    for (const char16_t* text : {u"a", u"b", u"c"}) {
        // Index 99 is past the end, so each row is appended: a is row 0, b row 1, c row 2.
        insertListItem(list, 99, text);
    }
    // The tree notifies its parent, the owner, whose recording procedure asks this handler first.
    // Answering 1 accepts the new label; nullopt leaves a message to the default procedure.
    Recorder::instance().handler = [](WindowHandle, uint32_t message, WParam,
                                      LParam lParam) -> std::optional<LResult> {
        if (message == WM_NOTIFY && reinterpret_cast<const NotifyHeader*>(lParam)->code == TVN_ENDLABELEDIT) {
            return 1;  // keep every edit
        }
        return std::nullopt;
    };
    UiDriver ui(owner);
    EXPECT_TRUE(ui.treeClick(7, second));
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), second);
    EXPECT_TRUE(ui.treeKey(7, VK_UP));
    EXPECT_EQ(getNextTreeItem(tree, nullptr, TVGN_CARET), first);
    EXPECT_TRUE(ui.editLabel(7, first, u"renamed"));
    EXPECT_EQ(getTreeItemText(tree, first), u"renamed");
    // The false gives the edit up, so the old text stays although the handler would accept a new
    // one.
    EXPECT_TRUE(ui.editLabel(7, second, u"dropped", false));
    EXPECT_EQ(getTreeItemText(tree, second), u"second");

    EXPECT_TRUE(ui.listSelect(9, 0));
    // With the control key, row 2 joins row 0, which makes two selected rows.
    EXPECT_TRUE(ui.listSelect(9, 2, MK_CONTROL));
    EXPECT_EQ(sendMessage(list, LVM_GETSELECTEDCOUNT), 2);
    EXPECT_TRUE(ui.listKey(9, VK_UP));
    // The search from -1 starts at the first row. Finding row 1 shows that the key moved from row
    // 2 to 1 and also dropped row 0, which would have been found first.
    EXPECT_EQ(sendMessage(list, LVM_GETNEXTITEM, static_cast<WParam>(-1), LVNI_SELECTED), 1);
    EXPECT_FALSE(ui.listSelect(9, 7));
}

}  // namespace
