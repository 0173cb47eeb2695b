// The holder list: loading a host library under the default holder, the
// marks of unsaved holders, the current holder, new libraries and holders,
// the holder of a tool and the list's menu.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/ui/tools/HolderListCtrl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/ToolLibrary.h"
#include "standins/mastercam/ToolSystem.h"
#include "standins/mastercam/ToolSystemControl.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;
namespace tl = mastercam::Cnc::Tool;

namespace {

// The list's control identifier: it goes into the simulated WM_COMMAND and comes back as the
// wParam of LIBRARY_OPENED.
constexpr int32_t kHolderListId = 1376;
constexpr char16_t kHolderPageClass[] = u"QorHolderListParent";

// The holder page as far as the list sees it: it keeps what the list tells it.
class HolderPage : public ui::CWnd {
public:
    std::vector<uint32_t> notified;  // WM_NOTIFY codes
    std::vector<ui::WParam> libraryOpened;

protected:
    // LIBRARY_OPENED is answered here and goes no further, while WM_NOTIFY is recorded and then
    // still passed to the base class, as are the other messages.
    ui::LResult WindowProc(uint32_t message, ui::WParam wParam, ui::LParam lParam) override {
        if (message == HolderListCtrl::LIBRARY_OPENED) {
            libraryOpened.push_back(wParam);
            return 0;
        }
        if (message == ui::WM_NOTIFY) {
            // Copies the code out at once, because the header belongs to the sender and need not
            // outlive the message.
            notified.push_back(reinterpret_cast<const ui::NotifyHeader*>(lParam)->code);
        }
        return ui::CWnd::WindowProc(message, wParam, lParam);
    }
};

// The order of the members matters: the host is built first and destroyed last, the path needs the
// folder, and the list is destroyed before the page that is its parent.
class HolderListCtrlTest : public ::testing::Test {
protected:
    mastercam::control::HostScope host;
    qortest::TempFolder folder;
    std::u16string path = (folder / "holders.tooldb").u16string();
    HolderPage page;
    HolderListCtrl list;

    void SetUp() override {
        getNativeLocale(u"Built-in");
        MasterCam::beginSession();
        // A window class stays registered after a test has ended, so a later test in the same
        // process must not register it again.
        if (!ui::isClassRegistered(kHolderPageClass)) {
            ui::registerClass(kHolderPageClass, ui::defWindowProcedure);
        }
        // The page has to exist before the list, which is created as its child. Both are
        // assertions because the tests send messages to these windows.
        ASSERT_TRUE(page.CreateEx(0, kHolderPageClass, u"page", ui::WS_OVERLAPPEDWINDOW, {0, 0, 300, 300},
                                  nullptr, 0));
        ASSERT_TRUE(list.CreateEx(0, u"ListBox", u"", ui::WS_CHILD | ui::WS_VISIBLE | ui::LBS_NOTIFY,
                                  {0, 0, 200, 200}, &page, kHolderListId));
    }
    void TearDown() override {
        // Destroying the page takes its child list along, while the session is still there. The
        // operation table is a shared instance that outlives the test and is reloaded for the next
        // one.
        page.DestroyWindow();
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // A library file of holders with the names.
    void writeLibrary(const std::vector<std::u16string>& names) {
        tl::ToolLibrarySystem library;
        ASSERT_TRUE(library.OpenLibrary(path, false, true));
        for (const std::u16string& name : names) {
            tl::TlHolder holder;
            holder.SetName(name);
            holder.AddSegment(30, 20, 40);
            ASSERT_TRUE(library.Add(holder));
        }
        ASSERT_TRUE(library.CloseLibrary());
    }
    std::vector<std::u16string> items() const {
        std::vector<std::u16string> texts;
        const auto count = list.SendMessage(ui::LB_GETCOUNT);
        for (ui::LResult i = 0; i < count; ++i) {
            // LB_GETTEXTLEN leaves out the terminating null; LB_GETTEXT writes it where the string
            // already keeps its own.
            std::u16string text(static_cast<size_t>(list.SendMessage(ui::LB_GETTEXTLEN, i)), u'\0');
            list.SendMessage(ui::LB_GETTEXT, i, reinterpret_cast<ui::LParam>(text.data()));
            texts.push_back(text);
        }
        return texts;
    }
    ui::LResult selected() const { return list.SendMessage(ui::LB_GETCURSEL); }
    // The list's menu, answered with the command.
    void chooseFromMenu(uint32_t command) {
        // The script must be in place before the message is sent, as the menu is shown and
        // answered inside SendMessage. That no answer remains proves the menu did ask.
        ui::InteractionScript script;
        script.answer(command);
        list.SendMessage(ui::WM_CONTEXTMENU, reinterpret_cast<ui::WParam>(list.m_hWnd),
                         ui::makeLParam(10, 10));
        EXPECT_EQ(script.remaining(), 0u);
    }
};

TEST_F(HolderListCtrlTest, ALoadedLibraryListsItsHoldersByNameUnderTheDefaultHolder) {
    writeLibrary({u"b", u"B", u"a"});
    list.libraryPath = path;
    list.loadLibrary(false);
    // The names are ordered by character code, so the capital "B" comes before "a". The default
    // holder keeps row 0 whatever the names are.
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"Default holder", u"B", u"a", u"b"}));
    EXPECT_EQ(list.getLibraryName(), u"holders.tooldb");
    EXPECT_EQ(list.current, 0);
    EXPECT_EQ(selected(), 0);

    HolderSpecification holder;
    // The result tells the kind of holder, not its row: -1 for the default holder, 1 for another
    // listed one, as for row 2 below, and 0 when the list is empty, as a later test shows.
    EXPECT_EQ(list.getCurrentHolder(holder), -1);
    EXPECT_EQ(holder, HolderListCtrl::defaultHolder());
    EXPECT_EQ(holder.getSections(), (std::vector<HolderSpecification::Segment>{{50, 50, 25}}));
    EXPECT_TRUE(holder.isMetric());

    // The user's selection: the page hears of it twice.
    list.SendMessage(ui::LB_SETCURSEL, 2);
    page.SendMessage(ui::WM_COMMAND, ui::makeWParam(kHolderListId, ui::LBN_SELCHANGE),
                     reinterpret_cast<ui::LParam>(list.m_hWnd));
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(page.notified, std::vector<uint32_t>{HolderListCtrl::SELECTION_CHANGED});
    EXPECT_EQ(list.getCurrentHolder(holder), 1);
    EXPECT_EQ(holder.getName(), u"a");

    // A library that does not open leaves the default holder alone.
    list.libraryPath = (folder / "missing.tooldb").u16string();
    list.loadLibrary(false);
    // The holders of the earlier library are gone too, so a failed load does not leave the old
    // rows under the new path.
    EXPECT_EQ(items(), std::vector<std::u16string>{u"Default holder"});
}

TEST_F(HolderListCtrlTest, EditedHoldersAreMarkedUntilTheLibraryIsSaved) {
    writeLibrary({u"H1", u"H2"});
    list.libraryPath = path;
    list.loadLibrary(false);
    // Rows count the default holder, so row 2 is H2. The same numbering applies to list.holders
    // further down.
    list.setCurrent(2);
    list.reselect();
    // Queued before the menu is opened, since the editor runs while the command is being handled.
    mastercam::control::queueHolderEditor([](tl::TlHolder& holder) {
        holder.SetDescription(u"edited");
        return true;
    });
    chooseFromMenu(HolderListCtrl::ID_EDIT_HOLDER);
    // The star belongs to the row's text and marks a change not yet saved; saving removes it but
    // keeps the edit.
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"Default holder", u"H1", u"H2*"}));
    EXPECT_EQ(list.current, 2);

    list.saveLibrary(false);
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"Default holder", u"H1", u"H2"}));
    EXPECT_EQ(list.holders[2].getDescription(), u"edited");
    EXPECT_EQ(list.current, 2) << "the edited holder stays current";
}

TEST_F(HolderListCtrlTest, NewLibrariesAndNewHolders) {
    // With no library and no tool holder the list is empty.
    HolderSpecification holder;
    EXPECT_EQ(list.getCurrentHolder(holder), 0);
    mastercam::control::queueHolderEditor([](tl::TlHolder& made) {
        made.SetName(u"made");
        return true;
    });
    list.newHolder();
    // A new holder can be made without a library, and then no default row is put above it.
    EXPECT_EQ(items(), std::vector<std::u16string>{u"made*"});

    // Gives the host a current library, whose folder newLibrary uses for its own Default.tooldb.
    // Opening the new library drops the unsaved "made" holder from the list.
    mastercam::ToolLibrary(path.c_str(), nullptr, nullptr);
    list.newLibrary();
    EXPECT_EQ(items(), std::vector<std::u16string>{u"Default holder"});
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(list.libraryPath, (folder / "Default.tooldb").u16string()) << "beside the host's library";

    mastercam::control::queueHolderEditor([](tl::TlHolder& made) {
        made.SetName(u"second");
        return true;
    });
    chooseFromMenu(HolderListCtrl::ID_NEW_HOLDER);
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"Default holder", u"second*"}));
    // The new holder becomes the current one at once, in row 1 below the default.
    EXPECT_EQ(list.current, 1);
}

TEST_F(HolderListCtrlTest, AToolsHolderComesWithItsLibraryAndTheMenuOpensOthers) {
    writeLibrary({u"H1"});
    mastercam::ToolLibrary(path.c_str(), nullptr, nullptr);
    auto tool = tl::MakeToolForCode(10);
    tl::GetToolSystem().StoreAssembly(*tl::CreateITlAssemblyFactory().CreateAssembly(tool));
    std::shared_ptr<tl::TlAssembly> assembly;
    ASSERT_TRUE(tl::GetToolSystem().GetAssemblyBySlot(1, assembly));
    auto main = std::make_shared<tl::TlHolder>();
    main->SetName(u"of the tool");
    main->AddSegment(1, 1, 1);
    assembly->SetMainHolder(main);  // no library name: the host's library is shown
    // The changed assembly must be handed back before the list asks for the tool's holder.
    tl::GetToolSystem().UpdateAssembly(*assembly, 0);

    list.showToolHolder(1);
    EXPECT_EQ(list.libraryPath, path);
    // The tool's holder is put directly under the default one and is not sorted in: by character
    // code "H1" would come first.
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"Default holder", u"of the tool", u"H1"}));
    HolderSpecification holder;
    EXPECT_EQ(list.getCurrentHolder(holder), 1);
    EXPECT_EQ(holder.getName(), u"of the tool");

    // writeLibrary writes to this member, so changing it makes a second file and leaves the first
    // as it is.
    path = (folder / "other.tooldb").u16string();
    writeLibrary({u"O1", u"O2"});
    // The lambda keeps its own copy of the path, so it does not depend on the member later on.
    mastercam::control::queueLibraryBrowser([p = path](std::u16string& picked) { picked = p; });
    chooseFromMenu(HolderListCtrl::ID_OPEN_LIBRARY);
    // Opening another library also removes the row of the tool's holder.
    EXPECT_EQ(items(), (std::vector<std::u16string>{u"Default holder", u"O1", u"O2"}));
    EXPECT_EQ(list.getLibraryName(), u"other.tooldb");
    // One message in all: opening from the menu tells the page, whereas showToolHolder above
    // loaded its library without doing so.
    EXPECT_EQ(page.libraryOpened, std::vector<ui::WParam>{kHolderListId});
}

}  // namespace
