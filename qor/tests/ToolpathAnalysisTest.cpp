// The browser window (its address, theater mode, a browser that fills the
// client whatever its size, nothing kept) and the analyze-toolpath command
// that shows each selected operation's statistics report in it.

#include "qor/entry/ToolpathAnalysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/TextConversion.h"
#include "base/system/FileUrl.h"
#include "platform/ui/controls/BrowserControl.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/tests/ReportTestSupport.h"
#include "qor/ui/reports/BrowserDialog.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/Operations.h"

using namespace reporttest;
namespace ui = platform::ui;
namespace control = mastercam::control;

namespace {

// What the browser window showed while it was open.
struct BrowserSeen {
    // Title, address and theater mode are copied out here because the window no longer exists when
    // the tests compare them.
    std::u16string title;
    std::u16string url;
    bool theaterMode = false;
    bool fillsClient = false;
    // Window rectangle as the dialog opened. look() takes it before a script step moves the
    // window, so two openings can be compared.
    ui::Rect window;
};

// Compares sizes only, not positions. The check on a width above zero keeps two empty rectangles
// from counting as a browser that fills its window.
bool browserFillsClient(ui::WindowHandle dialog) {
    ui::Rect client;
    ui::Rect browser;
    ui::getClientRect(dialog, client);
    ui::getClientRect(ui::getDlgItem(dialog, panels::BrowserDialog::BROWSER), browser);
    return client.width() == browser.width() && client.height() == browser.height() && client.width() > 0;
}

// Has to run from a script step, while the modal window is open. It gathers copies, which the
// tests compare after the dialog has closed.
BrowserSeen look(ui::WindowHandle dialog) {
    BrowserSeen seen;
    const ui::WindowHandle browser = ui::getDlgItem(dialog, panels::BrowserDialog::BROWSER);
    seen.title = ui::getWindowText(dialog);
    seen.url = ui::browserLocation(browser);
    seen.theaterMode = ui::browserTheaterMode(browser);
    seen.fillsClient = browserFillsClient(dialog);
    ui::getWindowRect(dialog, seen.window);
    return seen;
}

}  // namespace

TEST(BrowserDialogTest, ShowsTheAddressFillingTheWindowAndKeepsNothing) {
    std::vector<BrowserSeen> seen;
    for (int run = 0; run < 2; ++run) {
        // A new dialog object for each run, so a place or size that came back in the second run
        // could only have been kept outside the object.
        panels::BrowserDialog dialog;
        dialog.title = u"Toolpath Analysis";
        dialog.url = u"file:///tmp/operation1.html";
        ui::InteractionScript script;
        // The step is queued before DoModal, which does not return until the window is closed. The
        // template name ties the step to this dialog.
        script.act(
            [&](const ui::Interaction& shown) {
                // Taken before the resizing below, so the first entry holds the opening rectangle
                // and not the moved one.
                seen.push_back(look(shown.window));
                // Only the first run moves and maximises the window. The second opens untouched,
                // so a remembered place would show as a difference in left or width.
                if (run == 0) {
                    // Resized and maximised, the page still fills the window.
                    ui::setWindowPos(shown.window, nullptr, 30, 40, 300, 200, ui::SWP_NOZORDER);
                    EXPECT_TRUE(browserFillsClient(shown.window));
                    ui::showWindow(shown.window, ui::SW_MAXIMIZE);
                    EXPECT_TRUE(browserFillsClient(shown.window));
                }
                // Closes the window; without it the modal loop would go on waiting. DoModal then
                // returns this same IDCANCEL.
                ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDCANCEL, 0);
            },
            panels::BrowserDialog::TEMPLATE_NAME);
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    }
    // An assertion rather than an expectation, since the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, u"Toolpath Analysis");
    EXPECT_EQ(seen[0].url, u"file:///tmp/operation1.html");
    EXPECT_TRUE(seen[0].theaterMode);
    EXPECT_TRUE(seen[0].fillsClient);
    // Reopened at the template's place and size.
    EXPECT_EQ(seen[1].window.left, seen[0].window.left);
    EXPECT_EQ(seen[1].window.width(), seen[0].window.width());
}

namespace {

class ToolpathAnalysisTest : public ReportTest {
protected:
    // Marks an operation as selected in the host by reading its record, setting the flag and
    // writing the whole record back. An assertion that fails here leaves only this helper, and the
    // test goes on.
    static void select(uint32_t id) {
        auto record = std::make_unique<mastercam::operation>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
        // The number is the key of the read, so it is set after the zeroing and before the call.
        record->op_idn = static_cast<int32_t>(id);
        bool ok = false;
        ASSERT_TRUE(mastercam::operation_manager(record.get(), mastercam::OPMGR_READ, &ok) && ok);
        mastercam::Operation(record.get()).setSelected(true);
        ASSERT_TRUE(mastercam::operation_manager(record.get(), mastercam::OPMGR_WRITE, &ok) && ok);
        // The add-in works from its own session and operation list, so both are renewed after the
        // host's record has changed.
        MasterCam::beginSession();
        OperationCache::refresh();
    }
};

}  // namespace

// Each selected operation's report opens in the browser window, in turn; the
// unselected one is left out.
TEST_F(ToolpathAnalysisTest, EachSelectedOperationsReportOpensInTheBrowser) {
    const uint32_t first = addOperation(linesOnly);
    // The unselected operation lies between the two selected ones, so a command that took a plain
    // range or all operations would open a third report.
    addOperation(withArcs);
    const uint32_t third = addOperation(withArcs);
    select(first);
    select(third);
    std::vector<BrowserSeen> seen;
    ui::InteractionScript script;
    // One step for each window expected. Each step closes its window, which lets the command go on
    // to the next operation.
    for (int i = 0; i < 2; ++i) {
        script.act(
            [&](const ui::Interaction& shown) {
                seen.push_back(look(shown.window));
                ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDCANCEL, 0);
            },
            panels::BrowserDialog::TEMPLATE_NAME);
    }
    analyzeToolpath();
    ASSERT_EQ(seen.size(), 2u);
    const std::u16string temporary = ApplicationContext::getInstance()->getTemporaryFolder();
    for (size_t i = 0; i < seen.size(); ++i) {
        // The windows are expected in the order the operations were added.
        const uint32_t id = i == 0 ? first : third;
        // The page is named after the operation's index, not its id: index 3 gives
        // operation3.html, with the description "3 - Finishing".
        const std::u16string page =
            temporary + u"/operation" + toText(mastercam::Operation(id).getIndex()) + u".html";
        EXPECT_EQ(seen[i].title, u"Toolpath Analysis");
        EXPECT_EQ(seen[i].url, pathToFileUrl(page, true));
        // Read from the disk after the command has returned, so the page has to outlast its
        // window.
        EXPECT_EQ(htmlText(fs::path(toUTF8(page)), "//*[@id='description']"),
                  toUTF8(toText(mastercam::Operation(id).getIndex())) + " - Finishing");
    }
    EXPECT_TRUE(control::shownMessages().empty());
}

TEST_F(ToolpathAnalysisTest, NothingSelectedIsSaid) {
    // The operation exists but is not selected, so the message is about the selection and not
    // about an empty part.
    addOperation(linesOnly);
    analyzeToolpath();
    EXPECT_EQ(control::shownMessages(),
              std::vector<std::string>{"Analyze Toolpath: No operations have been selected."});
}
