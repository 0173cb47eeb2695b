// The modal steps a person answers: tracked pop-up menus, message boxes and
// the common dialogs, each answered by a script or a provider.

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/ui/core/Hooks.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/SystemMetrics.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/gdi/DeviceContext.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Png.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using namespace platform::ui;
using uitest::Recorder;
using uitest::UiTest;

// The interaction journal and the logs of message boxes and file dialogs outlive a single test.
// They are emptied on both sides of each test, so the sizes compared in the tests count that
// test's entries alone.
class ModalStepsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        owner_ = topLevel();
        clearInteractionJournal();
        clearMessageBoxLog();
        clearFileDialogLog();
    }
    // The thread's journals are left empty for the tests after.
    void TearDown() override {
        clearInteractionJournal();
        clearMessageBoxLog();
        clearFileDialogLog();
        UiTest::TearDown();
    }
    // (menu, WM_MENUSELECT item, flags) and WM_INITMENUPOPUP menus as the owner heard them.
    std::vector<std::pair<WParam, LParam>> heard(uint32_t message) {
        std::vector<std::pair<WParam, LParam>> out;
        for (const uitest::Logged& l : Recorder::instance().only({message})) {
            out.emplace_back(l.wParam, l.lParam);
        }
        return out;
    }
    WindowHandle owner_ = nullptr;
};

// "&File" with "&Open" (checked), "Save" (grayed), a separator and "&Export"
// opening "As &XML" and "As &STL".
struct SampleMenu {
    // By position the items are 0 "&Open", 1 "Save", 2 the separator and 3 "&Export". Tests
    // address them by position or by the ids 10, 11, 20 and 21.
    MenuHandle menu = createPopupMenu();
    MenuHandle exports = createPopupMenu();
    SampleMenu() {
        appendMenu(menu, MF_STRING | MF_CHECKED, 10, u"&Open\tCtrl+O");
        appendMenu(menu, MF_STRING | MF_GRAYED, 11, u"Save");
        appendMenu(menu, MF_SEPARATOR, 0, nullptr);
        appendMenu(exports, MF_STRING, 20, u"As &XML");
        appendMenu(exports, MF_STRING, 21, u"As &STL");
        appendMenu(menu, MF_POPUP, reinterpret_cast<uintptr_t>(exports), u"&Export");
    }
    // The sub-menu was attached with MF_POPUP, so destroying the outer menu destroys it too. It
    // must not be destroyed a second time here.
    ~SampleMenu() { destroyMenu(menu); }
};

// The scripted choice names the captions on the way, joined by a slash. The owner must hear the
// same messages as if a person had gone through the menu.
TEST_F(ModalStepsTest, ATrackedMenuReturnsTheScriptedChoiceAndTellsTheOwnerOnTheWay) {
    SampleMenu sample;
    InteractionScript script;
    script.then({u"", nullptr, std::nullopt, u"&Export/As &STL", {}});
    EXPECT_EQ(trackPopupMenu(sample.menu, TPM_RETURNCMD, 100, 200, owner_), 21);
    const auto inits = heard(WM_INITMENUPOPUP);
    // The tracked menu announces itself first and the sub-menu when it opens.
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0].first, reinterpret_cast<WParam>(sample.menu));
    EXPECT_EQ(inits[1].first, reinterpret_cast<WParam>(sample.exports));
    EXPECT_EQ(loWord(static_cast<uintptr_t>(inits[1].second)), 3u);  // the position it opens from
    const auto selects = heard(WM_MENUSELECT);
    // Three notices are expected: "&Export" highlighted, "As &STL" highlighted, and the menu
    // closed. An item that opens a sub-menu is named by its position with MF_POPUP set, an
    // ordinary item by its id.
    ASSERT_EQ(selects.size(), 3u);
    EXPECT_EQ(loWord(selects[0].first), 3u);  // the sub-menu's item, by position
    EXPECT_NE(hiWord(selects[0].first) & MF_POPUP, 0u);
    EXPECT_EQ(loWord(selects[1].first), 21u);
    // lParam is the menu that holds the highlighted item, so it changes from the outer menu to the
    // sub-menu on the way.
    EXPECT_EQ(selects[1].second, reinterpret_cast<LParam>(sample.exports));
    EXPECT_EQ(hiWord(selects[2].first), 0xFFFFu);  // closed

    // The menu as it was shown.
    const std::vector<MenuItemView> shown = lastTrackedMenu();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].checked);
    EXPECT_FALSE(shown[0].grayed);
    EXPECT_TRUE(shown[1].grayed);
    EXPECT_TRUE(shown[2].separator);
    ASSERT_EQ(shown[3].children.size(), 2u);
    EXPECT_EQ(shown[3].children[1].text, u"As &STL");
    // Items are stacked downwards from the point the menu was tracked at, here y = 200, each
    // ordinary one kMenuItemHeight high.
    EXPECT_EQ(shown[0].rect.top, 200);
    EXPECT_EQ(shown[1].rect.top, 200 + kMenuItemHeight);
}

// While tracked, the menu is drawn over its owner where it shows: its face,
// its captions (grey when grayed); outside of tracking there is nothing to draw.
TEST_F(ModalStepsTest, ATrackedMenuIsDrawnOverItsOwner) {
    const std::string path = (std::filesystem::path(QOR_BINARY_DIR) / "tracked-menu.png").string();
    // The function returns the reason of a failure as text, and an empty text for success.
    EXPECT_EQ(saveTrackedMenuAsPng(path), "no popup menu is tracked");
    SampleMenu sample;
    showWindow(owner_, SW_SHOW);
    // The starting text is not empty, so the assertion below also fails if the scripted action
    // never runs.
    std::string written = "not drawn";
    InteractionScript script;
    // The picture can be taken just while the menu is open, so it is saved from an action that
    // runs inside trackPopupMenu.
    script.act([&](const Interaction&) { written = saveTrackedMenuAsPng(path); }, u"");
    trackPopupMenu(sample.menu, TPM_RETURNCMD, 200, 150, owner_);
    ASSERT_EQ(written, "");
    PixelImage image;
    ASSERT_EQ(readPng(path, image), "");
    const std::vector<MenuItemView> shown = lastTrackedMenu();
    Rect window;
    getWindowRect(owner_, window);
    // The picture holds the owner (at 10, 20) and the menu, which reaches below it.
    EXPECT_EQ(image.width, std::max(window.right, shown[0].rect.right + 1) - window.left);
    EXPECT_EQ(image.height, shown[3].rect.bottom + 1 - window.top);
    EXPECT_GT(shown[3].rect.bottom, window.bottom);
    // Collects the different pixel values inside a rectangle. The rectangles are in screen
    // coordinates, so the owner's corner is subtracted to get a place in the picture.
    const auto inks = [&](const Rect& r) {
        std::set<uint32_t> colours;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                colours.insert(image.at(x - window.left, y - window.top));
            }
        }
        return colours;
    };
    // Compares just the lowest byte of each pixel, one colour channel, which is enough to tell a
    // black caption from a grey one.
    const auto darkest = [&](const Rect& r) {
        uint32_t least = 0xFF;
        for (const uint32_t colour : inks(r)) {
            least = std::min(least, colour & 0xFF);
        }
        return least;
    };
    EXPECT_GT(inks(shown[0].rect).size(), 2u) << "a caption and a check mark on the face";
    // The enabled caption must contain a pixel darker than 0x40, while nothing in the grayed row
    // may be darker than 0x60. The gap leaves room for smoothed letter edges.
    EXPECT_LT(darkest(shown[0].rect), 0x40u);
    EXPECT_GE(darkest(shown[1].rect), 0x60u) << "the grayed caption is grey";
}

TEST_F(ModalStepsTest, ChoicesThatCannotBeMadeChooseNothing) {
    SampleMenu sample;
    // scripted tells whether the journal should say that a step answered the menu. A step that
    // asks for an impossible item counts as an answer, and a step meant for another interaction
    // does not.
    struct Case {
        ScriptStep step;
        bool scripted;
    };
    const Case cases[] = {
        {{u"", nullptr, 11, u"", {}}, true},  // grayed
        {{u"", nullptr, 99, u"", {}}, true},  // not in the menu
        {{u"", nullptr, std::nullopt, u"Nothing", {}}, true},
        {{u"somebody else", nullptr, 10, u"", {}}, false},  // a step for another interaction stays
    };
    for (const Case& c : cases) {
        // Emptied in each round, so the single entry expected below belongs to this round's menu.
        clearInteractionJournal();
        InteractionScript script;
        script.then(c.step);
        // All four cases return 0, so the result alone does not tell a refused choice from an
        // unanswered menu. The journal does.
        EXPECT_EQ(trackPopupMenu(sample.menu, TPM_RETURNCMD, 0, 0, owner_), 0);
        ASSERT_EQ(interactionJournal().size(), 1u);
        EXPECT_EQ(interactionJournal()[0].kind, "menu");
        EXPECT_EQ(interactionJournal()[0].scripted, c.scripted);
    }
    // Without TPM_RETURNCMD the choice arrives as a posted command.
    InteractionScript script;
    script.answer(10);
    // Without TPM_RETURNCMD the result says whether the call succeeded, so it is 1 and not the id
    // 10.
    EXPECT_EQ(trackPopupMenu(sample.menu, 0, 0, 0, owner_), 1);
    // This drops what was logged during tracking. The command is not lost, since it is still in
    // the queue until pumpPending delivers it.
    Recorder::instance().clear();
    pumpPending();
    const auto commands = heard(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(loWord(commands[0].first), 10u);
}

TEST_F(ModalStepsTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    const MenuHandle menu = createPopupMenu();
    // For an owner-drawn item the last argument is a value of the caller's and is not read as
    // text. The owner gets the 0x55 back as itemData when it is asked for the size.
    appendMenu(menu, MF_OWNERDRAW | MF_DEFAULT, 5, reinterpret_cast<const char16_t*>(uintptr_t{0x55}));
    Recorder::instance().handler = [](WindowHandle, uint32_t message, WParam,
                                      LParam lParam) -> std::optional<LResult> {
        if (message == WM_MEASUREITEM) {
            auto* measure = reinterpret_cast<MeasureItem*>(lParam);
            EXPECT_EQ(measure->itemData, 0x55u);
            // The size given here decides both the rectangle passed to WM_DRAWITEM and the item's
            // place on the screen.
            measure->itemWidth = 120;
            measure->itemHeight = 30;
            return 1;
        }
        if (message == WM_DRAWITEM) {
            const auto* draw = reinterpret_cast<const DrawItem*>(lParam);
            EXPECT_EQ(draw->itemId, 5u);
            EXPECT_EQ(draw->itemState & ODS_DEFAULT, ODS_DEFAULT);
            // The rectangle starts at 0, 0 and not at the menu's screen position, because the item
            // is drawn into a context of its own.
            EXPECT_EQ(draw->rect, (Rect{0, 0, 120, 30}));
            // The item is drawn into a memory context as large as the item.
            Surface surface;
            EXPECT_TRUE(getSurface(draw->hdc, surface));
            EXPECT_EQ(surface.width, 120);
            EXPECT_EQ(surface.height, 30);
            return 1;
        }
        return std::nullopt;
    };
    InteractionScript script;
    script.answer(0);
    trackPopupMenu(menu, TPM_RETURNCMD, 10, 10, owner_);
    // One WM_MEASUREITEM and one WM_DRAWITEM for the single item.
    EXPECT_EQ(Recorder::instance().only({WM_MEASUREITEM, WM_DRAWITEM}).size(), 2u);
    Rect place;
    ASSERT_TRUE(getMenuItemRect(owner_, menu, 0, place));
    // The menu was tracked at 10, 10 and the item measured 120 by 30, which gives the right edge
    // 130 and the lower edge 40.
    EXPECT_EQ(place, (Rect{10, 10, 130, 40}));
    destroyMenu(menu);
    EXPECT_FALSE(isMenu(menu));
}

TEST_F(ModalStepsTest, MenuItemsKeepTheirStatesAndData) {
    SampleMenu sample;
    // The separator counts as an item, and the entries of the sub-menu do not.
    EXPECT_EQ(getMenuItemCount(sample.menu), 4);
    EXPECT_EQ(getSubMenu(sample.menu, 3), sample.exports);
    // An item that opens a sub-menu has no id of its own, which is reported as 0xFFFFFFFF.
    EXPECT_EQ(getMenuItemId(sample.menu, 3), 0xFFFFFFFFu);
    EXPECT_EQ(getMenuState(sample.menu, 20, MF_BYCOMMAND), 0u);  // found inside the sub-menu
    // For an item with a sub-menu the byte above the flags holds the number of entries in it, here
    // 2.
    EXPECT_EQ(getMenuState(sample.menu, 3, MF_BYPOSITION) >> 8, 2u);
    // Setting a check mark or enabling an item returns the state it had before, not the new one.
    EXPECT_EQ(checkMenuItem(sample.menu, 10, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(enableMenuItem(sample.menu, 11, MF_ENABLED), MF_GRAYED);
    // The last argument says whether the item is given by position. False makes 11 an id, which is
    // the item at position 1.
    EXPECT_TRUE(setMenuDefaultItem(sample.menu, 11, false));
    MenuItemInfo info;
    // The mask names the fields that are written. The caption is not among them, so it is still
    // complete when it is read back below.
    info.mask = MIIM_STATE | MIIM_DATA;
    info.itemData = 77;
    ASSERT_TRUE(setMenuItemInfo(sample.menu, 0, true, info));
    char16_t text[16];
    MenuItemInfo read;
    read.mask = MIIM_STATE | MIIM_DATA | MIIM_STRING;
    // The caller supplies the buffer for the caption. It has 12 characters including the tab, so
    // 16 leaves room for the terminating zero.
    read.text = text;
    read.textMax = 16;
    // The data was set by position 0 and is read by id 10. Both must reach the same item.
    ASSERT_TRUE(getMenuItemInfo(sample.menu, 10, false, read));
    EXPECT_EQ(read.itemData, 77u);
    EXPECT_EQ(std::u16string(text), u"&Open\tCtrl+O");
    EXPECT_EQ(getMenuText(sample.menu, 1, MF_BYPOSITION), u"Save");
    EXPECT_TRUE(describeMenu(sample.menu)[1].isDefault);
    EXPECT_TRUE(deleteMenu(sample.menu, 3, MF_BYPOSITION));
    EXPECT_FALSE(isMenu(sample.exports));  // deleting takes the sub-menu with it
    // A menu cannot be made its own sub-menu, which would leave it without an end to walk to.
    EXPECT_FALSE(appendMenu(sample.menu, MF_POPUP, reinterpret_cast<uintptr_t>(sample.menu), u"self"));

    // Asking twice gives the same handle, so the system menu is not created anew on each call.
    const MenuHandle system = getSystemMenu(owner_, false);
    EXPECT_EQ(getSystemMenu(owner_, false), system);
    EXPECT_EQ(getMenuItemId(system, getMenuItemCount(system) - 1), SC_CLOSE);
}

// A WH_CBT hook relabels the buttons of the box it sees activated.
std::vector<WindowHandle> gActivated;
// Kept outside the test because relabel is a plain function and needs the handle to pass the call
// on.
HookHandle gHook = nullptr;
// On HCBT_ACTIVATE, wParam is the window being activated. It is remembered so that a test can
// check later that it has been destroyed.
LResult relabel(int code, WParam wParam, LParam lParam) {
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<WindowHandle>(wParam);
        gActivated.push_back(box);
        // The hook sees activations of other windows too. Those without a Yes button are left as
        // they are.
        if (WindowHandle yes = getDlgItem(box, IDYES)) {
            setWindowText(yes, u"&Ja");
        }
    }
    // Other hooks get their turn, and their answer decides whether the activation goes ahead.
    return callNextHook(gHook, code, wParam, lParam);
}

// The keys are played into the menu in order. The result is the chosen id, or 0 when the menu
// closes without a choice.
TEST_F(ModalStepsTest, KeysMoveThroughATrackedMenuAndChoose) {
    SampleMenu sample;
    struct Case {
        std::vector<uint32_t> keys;
        int32_t chosen;
    };
    // In the third case Down goes to "&Open", "Save" and "&Export", passing over the separator.
    // Enter opens the sub-menu with its first item highlighted, and the second Enter chooses 20.
    // In the fourth, Up goes straight to "&Export", Right opens it, and Down moves from 20 to 21.
    // A letter acts at once: E opens "&Export" and S chooses "As &STL" without Enter.
    const Case cases[] = {
        {{VK_DOWN, VK_RETURN}, 10},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, 0},                       // a grayed item is not executed
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, 20},  // past the separator; Enter opens
        {{VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, 21},              // from nothing Up goes to the last
        {{VK_UP, VK_DOWN, VK_RETURN}, 10},                        // wrapping round
        {{VK_END, VK_RIGHT, VK_LEFT, VK_HOME, VK_RETURN}, 10},    // Left closes the sub-menu
        {{'E', 'S'}, 21},                                         // mnemonics
        {{'E', VK_ESCAPE, 'O'}, 10},                              // Escape closes one menu
        {{VK_ESCAPE, 'O'}, 0},                                    // ... and then the tracked one
        {{VK_DOWN}, 0},                                           // keys run out: nothing
    };
    for (const Case& c : cases) {
        InteractionScript script;
        script.pressMenuKeys(c.keys);
        EXPECT_EQ(trackPopupMenu(sample.menu, TPM_RETURNCMD, 0, 0, owner_), c.chosen) << c.keys.size();
    }
    // The owner hears each highlighted item and the sub-menu opened on the way.
    Recorder::instance().clear();
    InteractionScript script;
    // Up highlights "&Export" at position 3, Right opens it on "As &XML", and Enter chooses 20.
    // This gives three WM_MENUSELECT messages, counting the one for closing, and one
    // WM_INITMENUPOPUP for each of the two menus.
    script.pressMenuKeys({VK_UP, VK_RIGHT, VK_RETURN});
    EXPECT_EQ(trackPopupMenu(sample.menu, TPM_RETURNCMD, 0, 0, owner_), 20);
    const auto selects = heard(WM_MENUSELECT);
    ASSERT_EQ(selects.size(), 3u);
    EXPECT_EQ(loWord(selects[0].first), 3u);
    EXPECT_EQ(loWord(selects[1].first), 20u);
    EXPECT_EQ(selects[1].second, reinterpret_cast<LParam>(sample.exports));
    EXPECT_EQ(hiWord(selects[2].first), 0xFFFFu);
    ASSERT_EQ(heard(WM_INITMENUPOPUP).size(), 2u);
    EXPECT_EQ(lastTrackedMenu()[3].children.size(), 2u);
}

// When a letter matches no mnemonic, the owner is asked with WM_MENUCHAR, and its answer tells the
// menu what to do next.
TEST_F(ModalStepsTest, ALetterNoItemHasIsAnsweredByTheOwner) {
    const MenuHandle menu = createPopupMenu();
    appendMenu(menu, MF_STRING, 30, u"Fish &&Chips");  // "&&" is an ampersand, not a mnemonic
    appendMenu(menu, MF_STRING, 31, u"&Peas");
    appendMenu(menu, MF_STRING, 32, u"&Pie");
    // The handler reads this by reference, so each case sets its own answer before the menu is
    // tracked.
    LResult answer = 0;
    std::vector<std::pair<WParam, LParam>> asked;
    Recorder::instance().handler = [&](WindowHandle, uint32_t message, WParam wParam,
                                       LParam lParam) -> std::optional<LResult> {
        if (message != WM_MENUCHAR) {
            return std::nullopt;
        }
        asked.emplace_back(wParam, lParam);
        return answer;
    };
    // how and position make up the owner's answer, and asked is the number of times it should be
    // consulted. Cases whose letter matches an item expect 0 there.
    struct Case {
        std::vector<uint32_t> keys;
        uint16_t how;
        uint16_t position;
        int32_t chosen;
        size_t asked;
    };
    // MNC_CLOSE ends the menu, so the keys after it have no effect. MNC_EXECUTE chooses position
    // 1, id 31, without Enter. MNC_SELECT highlights position 1, so Down moves on to 32.
    // MNC_IGNORE leaves nothing highlighted, so Down goes to the first item, 30. The letter P
    // highlights "&Peas", then "&Pie", then "&Peas" again, and Enter is needed to choose.
    const Case cases[] = {
        {{'C', VK_DOWN, VK_RETURN}, MNC_CLOSE, 0, 0, 1},
        {{'C'}, MNC_EXECUTE, 1, 31, 1},
        {{'C'}, MNC_EXECUTE, 7, 0, 1},  // a position outside the menu does nothing
        {{'C', VK_DOWN, VK_RETURN}, MNC_SELECT, 1, 32, 1},
        {{'C', VK_DOWN, VK_RETURN}, MNC_IGNORE, 0, 30, 1},
        {{'P', VK_RETURN}, MNC_CLOSE, 0, 31, 0},  // two items with "p": the highlight goes to them in turn
        {{'P', 'P', VK_RETURN}, MNC_CLOSE, 0, 32, 0},
        {{'P', 'P', 'P', VK_RETURN}, MNC_CLOSE, 0, 31, 0},
    };
    for (const Case& c : cases) {
        asked.clear();
        // The position goes in the low word of the answer and the MNC code in the high word.
        answer = static_cast<LResult>(makeLParam(c.position, c.how));
        InteractionScript script;
        script.pressMenuKeys(c.keys);
        EXPECT_EQ(trackPopupMenu(menu, TPM_RETURNCMD, 0, 0, owner_), c.chosen)
            << c.keys.size() << " " << c.how;
        ASSERT_EQ(asked.size(), c.asked);
        if (c.asked != 0) {
            // The low word is the character, in lower case although the key was given as 'C'. The
            // high word says that a pop-up menu asks.
            EXPECT_EQ(asked[0].first, makeWParam(u'c', static_cast<uint16_t>(MF_POPUP)));
            EXPECT_EQ(asked[0].second, reinterpret_cast<LParam>(menu));
        }
    }
    // The handler refers to local variables, so it is taken away before they go out of scope.
    Recorder::instance().handler = nullptr;
    destroyMenu(menu);
}

// With a menu bar the choice arrives as a posted WM_COMMAND, and the return value just tells
// whether something was chosen.
TEST_F(ModalStepsTest, AMenuBarIsTrackedAlongItsItems) {
    const MenuHandle bar = createMenu();
    const MenuHandle file = createPopupMenu();
    const MenuHandle edit = createPopupMenu();
    appendMenu(file, MF_STRING, 100, u"&New");
    appendMenu(file, MF_STRING, 101, u"&Quit");
    appendMenu(edit, MF_STRING, 200, u"&Copy");
    appendMenu(edit, MF_STRING | MF_GRAYED, 201, u"&Paste");
    appendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(file), u"&File");
    appendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(edit), u"&Edit");
    EXPECT_FALSE(trackMenuBar(owner_));  // no bar yet
    ASSERT_TRUE(setMenu(owner_, bar));
    struct Case {
        std::vector<uint32_t> keys;
        uint32_t chosen;
    };
    // A drop-down opens with its first item highlighted. In the fourth case E opens "&Edit", Left
    // changes to "&File" on "&New", Up wraps round to "&Quit", and Enter chooses 101. In the
    // fifth, Escape closes the drop-down but stays on "&File" in the bar, so Right and Down open
    // "&Edit" and Enter chooses 200.
    const Case cases[] = {
        {{VK_DOWN, VK_RETURN}, 100},                            // the bar starts on its first item
        {{VK_RIGHT, VK_DOWN, VK_RETURN}, 200},                  // Right along the bar, Down opens
        {{VK_DOWN, VK_RIGHT, VK_RETURN}, 200},                  // Right from a drop-down opens the next
        {{'E', VK_LEFT, VK_UP, VK_RETURN}, 101},                // ... and Left the one before
        {{'F', VK_ESCAPE, VK_RIGHT, VK_DOWN, VK_RETURN}, 200},  // Escape goes back to the bar
        {{'E', 'P'}, 0},                                        // grayed
        {{VK_ESCAPE, VK_DOWN, VK_RETURN}, 0},                   // Escape on the bar ends
    };
    for (const Case& c : cases) {
        // Commands of the round before are dropped, so the count below is this round's alone.
        Recorder::instance().clear();
        InteractionScript script;
        script.pressMenuKeys(c.keys);
        EXPECT_EQ(trackMenuBar(owner_), c.chosen != 0) << c.keys.size();
        // The command is still in the queue when trackMenuBar returns, so it has to be pumped
        // before the log is read.
        pumpPending();
        const auto commands = heard(WM_COMMAND);
        // In the cases that choose nothing, no command may arrive at all.
        ASSERT_EQ(commands.size(), c.chosen != 0 ? 1u : 0u);
        if (c.chosen != 0) {
            EXPECT_EQ(loWord(commands[0].first), c.chosen);
        }
    }
    // By the texts on the way; the owner hears the bar and the drop-down open.
    Recorder::instance().clear();
    InteractionScript script;
    // The same choice made by captions. The path starts with the caption in the bar.
    script.chooseMenu(u"&Edit/&Copy");
    EXPECT_TRUE(trackMenuBar(owner_));
    const auto initBar = heard(WM_INITMENU);
    // The bar announces itself once with WM_INITMENU, and the drop-down with WM_INITMENUPOPUP
    // carrying its position in the bar, here 1.
    ASSERT_EQ(initBar.size(), 1u);
    EXPECT_EQ(initBar[0].first, reinterpret_cast<WParam>(bar));
    const auto initDrop = heard(WM_INITMENUPOPUP);
    ASSERT_EQ(initDrop.size(), 1u);
    EXPECT_EQ(initDrop[0].first, reinterpret_cast<WParam>(edit));
    EXPECT_EQ(loWord(static_cast<uintptr_t>(initDrop[0].second)), 1u);
    EXPECT_EQ(lastTrackedMenu()[1].children.size(), 2u);
    // The bar is detached from the window before it is destroyed, so the window does not keep a
    // handle to a menu that is gone. Destroying the bar takes both drop-downs with it.
    setMenu(owner_, nullptr);
    destroyMenu(bar);
}

TEST_F(ModalStepsTest, AMessageBoxIsLoggedHookedAnsweredAndGivesTheFocusBack) {
    // The box is opened for this child and not for the top-level window. The log must name the
    // child, while it is the top-level window that is disabled and enabled again.
    WindowHandle field = child(owner_, 5, u"Edit", WS_VISIBLE | WS_TABSTOP);
    setFocus(field);
    gActivated.clear();
    // The hook is installed just for the time of the box, so it does not relabel boxes of other
    // tests.
    gHook = setWindowsHook(WH_CBT, relabel);
    InteractionScript script;
    // Two steps serve the same box. This one looks at it while it is open and gives no answer, and
    // the next one ends it with No. Both are tied to the box by its caption.
    script.act(
        [](const Interaction& step) {
            EXPECT_EQ(getWindowText(getDlgItem(step.window, kMessageBoxTextId)), u"Delete it?");
            EXPECT_FALSE(isWindowEnabled(getParent(step.window)));  // the owner waits
        },
        u"Question");
    script.answer(IDNO, u"Question");
    const int32_t answer =
        messageBox(field, u"Delete it?", u"Question", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    unhookWindowsHook(gHook);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(getFocus(), field);
    EXPECT_TRUE(isWindowEnabled(owner_));
    ASSERT_EQ(messageBoxLog().size(), 1u);
    const MessageBoxRecord record = messageBoxLog()[0];
    // The log keeps the window that was passed in, the field, not the top-level window above it.
    EXPECT_EQ(record.owner, field);
    EXPECT_EQ(record.caption, u"Question");
    EXPECT_EQ(record.text, u"Delete it?");
    EXPECT_EQ(record.flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(record.buttons, (std::vector<int32_t>{IDYES, IDNO}));
    // MB_DEFBUTTON2 makes the second button of Yes and No the default.
    EXPECT_EQ(record.defaultButton, IDNO);
    // The record shows the text set by the hook, so the hook has run before the button texts are
    // logged.
    EXPECT_EQ(record.buttonTexts, (std::vector<std::u16string>{u"&Ja", u"&No"}));
    // front() on an empty vector is undefined, so the test has to stop here if the hook saw
    // nothing.
    ASSERT_FALSE(gActivated.empty());
    EXPECT_FALSE(isWindow(gActivated.front()));  // the box is gone
}

TEST_F(ModalStepsTest, AnUnansweredBoxTakesItsDefaultAndIsJournalled) {
    struct Case {
        uint32_t flags;
        int32_t expected;
    };
    // No script is set, so the box must end by itself. Where there is a Cancel button the result
    // is IDCANCEL, even though MB_YESNOCANCEL and MB_RETRYCANCEL list other buttons first.
    for (const Case& c :
         {Case{MB_OK, IDOK}, Case{MB_YESNOCANCEL, IDCANCEL}, Case{MB_RETRYCANCEL, IDCANCEL}}) {
        clearInteractionJournal();
        EXPECT_EQ(messageBox(nullptr, u"text", u"Caption", c.flags), c.expected);
        ASSERT_EQ(unscriptedInteractions().size(), 1u);
        EXPECT_EQ(unscriptedInteractions()[0].kind, "message box");
        EXPECT_FALSE(messageBoxLog().back().scripted);
    }
    // A button of the box ends it with its id; the narrow form reads UTF-8.
    InteractionScript script;
    // Pressing the button inside the box is a different way to end it than giving the answer, and
    // must lead to the same id.
    script.click(IDRETRY);
    // The literal is split because a hex escape takes in every hex digit that follows. Written
    // together, the final "e" would become part of \x9F.
    EXPECT_EQ(messageBoxNarrow(owner_,
                               "Gr\xC3\xBC\xC3\x9F"
                               "e",
                               "Retry?", MB_RETRYCANCEL),
              IDRETRY);
    EXPECT_EQ(messageBoxLog().back().text, u"Grüße");
}

// A box asked for an icon shows it left of its text, in the colour of its
// kind; the icon goes with the box, and a box without one has no picture.
TEST_F(ModalStepsTest, ABoxShowsTheIconItsFlagsAskFor) {
    // Pairs the flags of a box with the colour expected inside its icon.
    struct Case {
        uint32_t flags;
        uint32_t colour;  // 0xRRGGBB inside the outline, beside the mark; 0: no icon
    };
    const Case cases[] = {
        {MB_ICONERROR, 0xD83A2E}, {MB_ICONWARNING, 0xF7C531}, {MB_ICONINFORMATION, 0x2F6FD0}, {MB_OK, 0}};
    // Taken before the first box and compared after the last, to show that no box leaves an icon
    // behind.
    const size_t icons = liveIconCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The checks on the picture are inside the scripted action. Without this flag the test
        // would pass if the action never ran.
        bool seen = false;
        InteractionScript script;
        script.act(
            [&](const Interaction& step) {
                seen = true;
                const WindowHandle picture = getDlgItem(step.window, kMessageBoxIconId);
                const auto icon = reinterpret_cast<IconHandle>(sendMessage(picture, STM_GETICON));
                // A box without an icon flag has no picture control, and the pixel checks below do
                // not apply to it.
                if (c.colour == 0) {
                    EXPECT_EQ(picture, nullptr);
                    return;
                }
                ASSERT_NE(icon, nullptr);
                int32_t width = 0;
                int32_t height = 0;
                std::vector<uint32_t> pixels;
                ASSERT_TRUE(getIconPixels(icon, width, height, pixels));
                EXPECT_EQ(width, 32);
                EXPECT_EQ(height, 32);
                // The top byte of a pixel is its alpha, where 0 is fully transparent and 0xFF
                // fully opaque.
                EXPECT_EQ(pixels[0] >> 24, 0u) << "the corner lets the box show through";
                // The pixels are stored row by row, 32 to a row, so row 26, column 10 is element
                // 26 * 32 + 10 = 842.
                const uint32_t inside = pixels[static_cast<size_t>(26 * 32 + 10)];
                EXPECT_EQ(inside >> 24, 0xFFu);
                EXPECT_EQ(inside & 0xFFFFFF, c.colour);
                Rect text;
                Rect place;
                getWindowRect(getDlgItem(step.window, kMessageBoxTextId), text);
                getWindowRect(picture, place);
                // Both rectangles are in screen coordinates, so their edges can be compared
                // directly.
                EXPECT_LT(place.right, text.left);
            },
            u"Caption");
        // The script only looks and gives no answer, so the box ends with its default result,
        // which does not matter here.
        messageBox(nullptr, u"text", u"Caption", c.flags);
        EXPECT_TRUE(seen);
    }
    EXPECT_EQ(liveIconCount(), icons);
}

// The provider takes the place of the person. It receives the request built from the caller's
// record, and its outcome is written back into that record.
TEST_F(ModalStepsTest, AFileDialogProviderGetsTheWholeRequestAndItsAnswerIsParsed) {
    FileDialogRequest asked;
    // The three entries serve file, colour and folder dialogs in this order. Null leaves that kind
    // without a provider.
    CommonDialogProviderScope provider(
        {[&](const FileDialogRequest& request) {
             asked = request;
             // The length is given because the text contains zeros, at which the plain constructor
             // would stop. The folder and two names take 5 + 1 + 5 + 1 + 5 = 17 characters.
             return FileDialogOutcome{true, std::u16string(u"/data\0a.xml\0b.xml", 17), 1, {}};
         },
         nullptr, nullptr});
    OpenFileName record;
    record.owner = owner_;
    // The filter is pairs of name and pattern, each ended by a zero, with another zero after the
    // last pair. That makes 19 characters, which must be counted again if the text changes.
    record.filter = std::u16string(u"XML\0*.xml\0All\0*.*\0\0", 19);
    record.filterIndex = 2;
    record.title = u"Import";
    record.initialFolder = u"/home";
    record.flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST;
    // The size of this buffer is the limit for the answer, and the provider sees it as bufferSize.
    record.file.assign(4096, u'\0');
    ASSERT_TRUE(getOpenFileName(record));
    EXPECT_EQ(asked.filter, std::u16string(u"XML\0*.xml\0All\0*.*\0\0", 19));
    EXPECT_EQ(asked.filterIndex, 2u);
    EXPECT_EQ(asked.title, u"Import");
    EXPECT_EQ(asked.bufferSize, 4096u);
    EXPECT_FALSE(asked.save);
    // The caller asked for filter 2 and the provider answered 1, so the record is updated with the
    // person's choice.
    EXPECT_EQ(record.filterIndex, 1u);
    // With several files selected, the buffer holds the folder followed by the bare names,
    // separated by zeros.
    const FileSelection chosen = splitFileSelection(record.file, record.fileOffset);
    EXPECT_EQ(chosen.folder, u"/data");
    EXPECT_EQ(chosen.names, (std::vector<std::u16string>{u"a.xml", u"b.xml"}));

    // One path: the folder and the name; an answer longer than the buffer fails.
    CommonDialogProviderScope inner(
        {[](const FileDialogRequest& request) {
             return FileDialogOutcome{true, u"/out/part.stl", request.filterIndex, {}};
         },
         nullptr, nullptr});
    OpenFileName save;
    save.file.assign(1024, u'\0');
    ASSERT_TRUE(getSaveFileName(save));
    const FileSelection single = splitFileSelection(save.file, save.fileOffset);
    EXPECT_EQ(single.folder, u"/out");
    EXPECT_EQ(single.names, std::vector<std::u16string>{u"part.stl"});
    // "/out/part.stl" has 13 characters and cannot fit into 5, so the call fails with an error and
    // not with a shortened path.
    save.file.assign(5, u'\0');
    EXPECT_FALSE(getSaveFileName(save));
    EXPECT_EQ(commonDialogError(), FNERR_BUFFERTOOSMALL);
    // The call that failed is logged too, so there are three entries.
    EXPECT_EQ(fileDialogLog().size(), 3u);
}

// A hook that turns the open dialog into a folder picker: the type list and
// its label go, the name label reads "Folder name", each folder or
// selection shown is remembered, and OK, taken over, ends the dialog with the
// folder shown when nothing is selected.
struct FolderPicker {
    // The hook and the subclass are plain function pointers without a context argument, so what
    // they share must be static. The values carry over from one dialog to the next unless a test
    // sets them again.
    static inline bool takeOver = true;
    static inline std::u16string picked;
    // The dialog's own procedure, saved when subclass is put in its place. Messages that subclass
    // does not take over are passed on to it.
    static inline WindowProcedure base = nullptr;
    static inline std::vector<uint32_t> heard;
    static inline std::u16string nameLabel;
    static inline bool typeListShown = true;

    // Asks the dialog for a text by a CDM message, with the buffer size in wParam and the buffer
    // in lParam. The buffer starts as zeros, so a request that writes nothing gives an empty
    // string.
    static std::u16string ask(WindowHandle dialog, uint32_t message) {
        std::vector<char16_t> buffer(4096, u'\0');
        sendMessage(dialog, message, buffer.size(), reinterpret_cast<LParam>(buffer.data()));
        return buffer.data();
    }
    static LResult subclass(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
        if (message == WM_COMMAND && loWord(wParam) == IDOK) {
            // The label and the type list are looked at before endDialog, while the controls still
            // exist.
            nameLabel = getWindowText(getDlgItem(window, kFileNameLabelId));
            typeListShown = isWindowVisible(getDlgItem(window, kFileTypeListId));
            // With nothing selected the folder on display becomes the result. Otherwise picked
            // keeps the path remembered at the last change of folder or selection.
            if (ask(window, CDM_GETSPEC).empty()) {
                picked = ask(window, CDM_GETFOLDERPATH);
            }
            // IDOK is handled here and not passed to base, so the dialog's own check for a
            // selected item is skipped and CDN_FILEOK is not sent.
            endDialog(window, IDOK);
            return 0;
        }
        return callWindowProcedure(base, window, message, wParam, lParam);
    }
    static uintptr_t hook(WindowHandle hookWindow, uint32_t message, WParam, LParam lParam) {
        // The hook is called for a child window inside the dialog. The controls and the CDM
        // messages belong to its parent.
        const WindowHandle dialog = getParent(hookWindow);
        if (message == WM_INITDIALOG && takeOver) {
            // setWindowLongPtr returns the procedure it replaces. It has to be kept, since
            // subclass calls it for the remaining messages.
            base = reinterpret_cast<WindowProcedure>(
                setWindowLongPtr(dialog, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&subclass)));
            sendMessage(dialog, CDM_HIDECONTROL, kFileTypeListId, 0);
            sendMessage(dialog, CDM_HIDECONTROL, kFileTypeLabelId, 0);
            sendMessage(dialog, CDM_SETCONTROLTEXT, kFileNameLabelId,
                        reinterpret_cast<LParam>(u"Folder name"));
        }
        if (message == WM_NOTIFY) {
            const uint32_t code = reinterpret_cast<const OFNotify*>(lParam)->header.code;
            heard.push_back(code);
            // The path is asked for at each change, so picked follows the browsing and holds the
            // latest folder or selection when OK comes.
            if (code == CDN_FOLDERCHANGE || code == CDN_SELCHANGE) {
                picked = ask(dialog, CDM_GETFILEPATH);
            }
        }
        return 0;
    }
};

TEST_F(ModalStepsTest, AHookedOpenDialogIsBrowsedAndAskedAsItGoes) {
    // accepted says whether the person presses OK at the end of the browsing, and confirmed
    // whether getOpenFileName reports a choice. They differ when OK is pressed without a selection
    // and the hook has not taken over.
    struct Case {
        bool takeOver;
        std::vector<FileDialogBrowse> browse;
        bool accepted;
        bool confirmed;
        std::u16string path;
    };
    // In the third case "parts" is selected first, but going on to "/" with nothing selected
    // replaces it, so the result is "/".
    const Case cases[] = {
        {true, {{u"/data", u""}}, true, true, u"/data"},  // nothing selected: the folder shown
        {true, {{u"/data", u"parts"}}, true, true, u"/data/parts"},
        {true, {{u"/data", u"parts"}, {u"/", u""}}, true, true, u"/"},
        {true, {{u"/data", u"parts"}}, false, false, u""},  // cancelled
        // Without the take-over OK needs a selected item.
        {false, {{u"/data", u""}}, true, false, u""},
        {false, {{u"/data", u"a.xml"}}, true, true, u"/data/a.xml"},
    };
    for (const Case& c : cases) {
        // The hook's state is static and still holds the case before, so the parts compared for
        // each case are set anew.
        FolderPicker::takeOver = c.takeOver;
        FolderPicker::picked.clear();
        FolderPicker::heard.clear();
        FileDialogOutcome outcome;
        outcome.accepted = c.accepted;
        outcome.browse = c.browse;
        CommonDialogProviderScope scope(
            {[&](const FileDialogRequest&) { return outcome; }, nullptr, nullptr});
        OpenFileName record;
        record.owner = owner_;
        record.initialFolder = u"/home";
        record.file.assign(4096, u'\0');
        // OFN_ENABLEHOOK is what makes the dialog use the hook function in the record.
        record.flags = OFN_ENABLEHOOK | OFN_EXPLORER | OFN_HIDEREADONLY;
        record.hook = &FolderPicker::hook;
        EXPECT_EQ(getOpenFileName(record), c.confirmed) << c.browse.size() << c.takeOver;
        // Built from the pointer, so the text ends at the first zero and not at the 4096
        // characters of the buffer. It is empty when nothing was confirmed.
        EXPECT_EQ(std::u16string(record.file.data()), c.path);
        // Indexing below needs an entry, and at least one more notification must follow
        // CDN_INITDONE.
        ASSERT_GE(FolderPicker::heard.size(), 2u);
        EXPECT_EQ(FolderPicker::heard[0], CDN_INITDONE);
        if (c.takeOver && c.accepted) {
            EXPECT_EQ(FolderPicker::picked, c.path);
            EXPECT_EQ(FolderPicker::nameLabel, u"Folder name");
            EXPECT_FALSE(FolderPicker::typeListShown);
        }
        const bool fileOk = std::find(FolderPicker::heard.begin(), FolderPicker::heard.end(), CDN_FILEOK) !=
                            FolderPicker::heard.end();
        // CDN_FILEOK comes from the dialog's own handling of OK, so it is expected only when the
        // hook has not taken over and the choice was confirmed.
        EXPECT_EQ(fileOk, !c.takeOver && c.confirmed);
    }
    // The path as the provider's answer is browsed to and selected.
    FolderPicker::takeOver = false;
    FileDialogOutcome outcome;
    outcome.accepted = true;
    // No browsing steps are given this time, just a finished path. The dialog has to go to /data
    // and select b.xml by itself.
    outcome.result = u"/data/b.xml";
    CommonDialogProviderScope scope({[&](const FileDialogRequest&) { return outcome; }, nullptr, nullptr});
    OpenFileName record;
    record.file.assign(260, u'\0');
    record.flags = OFN_ENABLEHOOK | OFN_EXPLORER;
    record.hook = &FolderPicker::hook;
    EXPECT_TRUE(getOpenFileName(record));
    EXPECT_EQ(std::u16string(record.file.data()), u"/data/b.xml");
    // The offset is where the file name starts: "/data/" has 6 characters.
    EXPECT_EQ(record.fileOffset, 6u);
}

// Without a provider both dialogs behave as if the person had cancelled. With one, its outcome
// reaches the caller.
TEST_F(ModalStepsTest, ColourAndFolderDialogsWithoutAProviderAreCancelled) {
    std::array<uint32_t, 16> custom{};
    custom.fill(0xFFFFFF);
    ChooseColorRecord colour{owner_, 0x123456, &custom, CC_RGBINIT | CC_FULLOPEN, u"Colour"};
    EXPECT_FALSE(chooseColor(colour));
    // A cancelled dialog leaves the caller's colour alone. The provider below relies on this when
    // it reads 0x123456 from the same record.
    EXPECT_EQ(colour.color, 0x123456u);
    BrowseInfo browse;
    browse.owner = owner_;
    browse.title = u"Folder";
    EXPECT_TRUE(browseForFolder(browse).empty());
    // Both cancelled dialogs are journalled as interactions that no script answered.
    EXPECT_EQ(unscriptedInteractions().size(), 2u);

    CommonDialogProviderScope provider(
        {nullptr,
         [](const ChooseColorRecord& record, const std::array<uint32_t, 16>& start) {
             ColorDialogOutcome outcome{true, 0x00FF00, start};
             // Puts the colour the dialog was opened with into the first custom slot, so the check
             // below shows both that the record reached the provider and that the slots came back.
             outcome.customColors[0] = record.color;
             return outcome;
         },
         [](const BrowseInfo& info) {
             // Builds the answer from the initial folder, so the result proves that the caller's
             // setting was passed on.
             return FolderDialogOutcome{true, info.initialFolder + u"/sub"};
         }});
    ASSERT_TRUE(chooseColor(colour));
    EXPECT_EQ(colour.color, 0x00FF00u);
    EXPECT_EQ(custom[0], 0x123456u);  // the custom colours stay in the caller's array
    browse.initialFolder = u"/data";
    EXPECT_EQ(browseForFolder(browse), u"/data/sub");
}

}  // namespace
