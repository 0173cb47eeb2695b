// The tool library dialog: its lists, layout, tooltips and drawing, the
// question before unsaved changes are lost, the file commands and the
// command menu, run as a modeless window with scripted answers.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/NamedProperties.h"
#include "base/locale/LocaleTable.h"
#include "base/system/FileUrl.h"
#include "base/system/Registry.h"
#include "base/xml/DOM.h"
#include "mfcutil/widgets/MessageBoxes.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/ToolTip.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Menu.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/SettingsStartup.h"
#include "qor/tools/ToolPropertyTexts.h"
#include "qor/ui/tools/ToolDialog.h"
#include "qor/ui/tools/ToolLibraryDialog.h"
#include "qor/ui/tools/ToolLibraryHooks.h"
#include "qor/ui/tools/ToolOpenGLWidget.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/ToolSystem.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using mfcutil::widgets::QuestionAnswer;

namespace {

// Starts with a backslash because dialogKey() appends it directly to the product's registry key.
constexpr char16_t kToolLibraryDialogKey[] = u"\\ui\\tool library dialog";

// Records what the dialog asks of its drawing.
class RecordingPreview final : public ToolPreview {
public:
    struct Shown {
        std::optional<ToolSpecification> tool;  // none: no tool
        bool solid = false;
    };
    // The dialog makes its previews itself through the maker, so a test has no hold on them; they
    // report to this shared list instead. It must point at a live vector whenever a preview draws,
    // as both show methods use it unchecked. SetUp sets it and TearDown clears it.
    static std::vector<Shown>* shown;

    // Makes a real child window, since the tests hover over it, measure it and address mouse
    // messages to it.
    bool create(ui::CWnd& parent, const ui::Rect& rect, int32_t id) override {
        return window_.CreateEx(0, u"Static", u"", ui::WS_CHILD | ui::WS_VISIBLE, rect, &parent, id);
    }
    ui::WindowHandle window() const override { return window_.m_hWnd; }
    void showTool(const ToolSpecification& tool, bool solid) override { shown->push_back({tool, solid}); }
    void showNoTool() override { shown->push_back({std::nullopt, false}); }

private:
    ui::CWnd window_;
};
std::vector<RecordingPreview::Shown>* RecordingPreview::shown = nullptr;

// Tests rely on the fixed values: the host text export is compared with corner radius 1 and flute
// length 20, and type 7 appears there as a bull nose end mill. The one holder section lets a test
// see whether the holder was removed for the drawing.
ToolSpecification libraryMill(uint32_t number, double diameter, std::u16string description = u"") {
    ToolSpecification tool;
    tool.type = 7;
    tool.number = number;
    tool.diameter = diameter;
    tool.cornerRadius = 1;
    tool.fluteLength = 20;
    tool.bodyLength = 40;
    tool.description = std::move(description);
    tool.holderSections = {{10, 30}};
    return tool;
}

// Keeps the library's order, so a comparison with this list checks the order of the tools as well
// as which ones are there.
std::vector<uint32_t> toolNumbersOf(const ToolLibrary& library) {
    std::vector<uint32_t> numbers;
    for (const ToolSpecification& tool : library.tools) {
        numbers.push_back(tool.number);
    }
    return numbers;
}

class ToolLibraryDialogTest : public ::testing::Test {
protected:
    // Must be declared before `files`, whose initializer uses it. Members are destroyed in reverse
    // order, so the folder outlives the dialog.
    qortest::TempFolder settings;
    fs::path files = settings / "files";
    std::vector<RecordingPreview::Shown> shown;
    // The tool dialog's answers, in order; an empty one cancels.
    std::deque<std::optional<ToolSpecification>> editorAnswers;
    // The tools as the dialog handed them to the editor, before an answer replaced them.
    std::vector<ToolSpecification> edited;
    std::unique_ptr<ToolLibraryDialog> dialog;
    // What SetUp replaced. TearDown puts both back, and the test of the default editor and drawing
    // installs them early.
    ToolPreview::Maker previousMaker_;
    ToolEditor previousEditor_;

    // The order matters: the registry path, the installation folder and the options are in place
    // before the application context is created, and the preview maker and tool editor are
    // replaced before a test opens a dialog.
    void SetUp() override {
        getNativeLocale(u"Built-in");
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        fs::create_directories(files);
        const fs::path installation = settings / "installation";
        fs::create_directories(installation / "stylesheets");
        // The export test overwrites and deletes the stylesheet, so it works on a copy in the
        // temporary folder.
        fs::copy_file(fs::path(QOR_STYLESHEET_FOLDER) / "tool-library2mastercam.xsl",
                      installation / "stylesheets" / "tool-library2mastercam.xsl");
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                            RegistryKey::kWrite, RegistryKey::kDefaultView);
        // The export looks for its stylesheet under this folder, in the subfolder named by the
        // `stylesheetFolder` option below.
        key.setText(u"installation folder", fromUTF8(installation.string()));
        Options::Values values;
        values.stylesheetFolder = u"stylesheets";
        Options::options().set(values);
        // A context left from before is dropped first, so the new one starts after the settings
        // above were written.
        ApplicationContext::destroy();
        ApplicationContext::create();
        // The library is shared by the whole process, so tools from an earlier test would
        // otherwise show up in this one.
        currentToolLibrary() = ToolLibrary();
        RecordingPreview::shown = &shown;
        previousMaker_ = ToolPreview::setMaker([] { return std::make_unique<RecordingPreview>(); });
        // The lambda holds `this`, so it must not stay installed after the test; TearDown restores
        // the previous editor.
        previousEditor_ = setToolEditor([this](ui::CWnd*, const ToolSpecification& tool) {
            edited.push_back(tool);
            std::optional<ToolSpecification> answer;
            // With no answer queued the optional stays empty, which the dialog takes as a cancel.
            if (!editorAnswers.empty()) {
                answer = editorAnswers.front();
                editorAnswers.pop_front();
            }
            return answer;
        });
        // These logs are also shared by the process. Tests count their entries, so each test
        // starts from empty ones.
        ui::clearMessageBoxLog();
        ui::clearFileDialogLog();
        ui::clearInteractionJournal();
    }
    void TearDown() override {
        // A test may already have destroyed the window, in which case the handle is null and just
        // the object is left to free.
        if (dialog != nullptr && dialog->m_hWnd != nullptr) {
            dialog->DestroyWindow();
        }
        dialog.reset();
        ToolPreview::setMaker(std::move(previousMaker_));
        setToolEditor(std::move(previousEditor_));
        // Cleared after the dialog is gone, since its preview writes through this pointer.
        RecordingPreview::shown = nullptr;
        ApplicationContext::destroy();
        Options::options().set(Options::Values());
        currentToolLibrary() = ToolLibrary();
    }

    // The dialog over the shared library, as its callers run it.
    ToolLibraryDialog& open(bool selectMode = false) {
        // Replaces the dialog of an earlier call, so a test that opens several destroys the window
        // of the old one first. References returned earlier are invalid afterwards.
        dialog = std::make_unique<ToolLibraryDialog>();
        dialog->selectMode = selectMode;
        // The dialog works on its own copy. Edits reach the shared library when the dialog writes
        // them back, which the closing tests check. The mode and the library are set before the
        // window is created, because it is built from them.
        dialog->library = currentToolLibrary();
        EXPECT_TRUE(dialog->createModeless());
        return *dialog;
    }
    static ToolLibrary libraryOf(std::vector<ToolSpecification> tools, std::u16string path = u"") {
        ToolLibrary library;
        library.tools = std::move(tools);
        library.path = std::move(path);
        return library;
    }
    // A library file of the tools; its URL.
    std::u16string writeLibrary(const std::string& name, std::vector<ToolSpecification> tools) {
        // Saves in the library's own XML format and returns the path as a file URL, the form that
        // `library.path` and the recent list hold.
        const std::u16string path = fromUTF8((files / name).string());
        EXPECT_TRUE(DOM::saveDocument(libraryOf(std::move(tools)).createDocument(), path));
        return pathToFileUrl(path, true);
    }
    // Well-formed, but of a version the library does not read.
    static std::string refusedLibrary() {
        // The namespace is the right one, so it is the version that makes the library refuse the
        // document.
        return "<tool-library xmlns='" + toUTF8(toolLibraryNamespace()) + "' version='2.0'/>";
    }
    static std::u16string dialogKey() { return Product::getRegistryKey() + kToolLibraryDialogKey; }
    // Reads the registry rather than the dialog, so the tests see what was really stored, newest
    // first.
    static std::vector<std::u16string> recent() {
        return RegistryKey::open(RegistryKey::kCurrentUser, dialogKey(), RegistryKey::kRead,
                                 RegistryKey::kDefaultView)
            .getTextList(u"recent tool libraries");
    }
    // Replaces the whole stored list. The command menu reads it on opening, so this also works
    // while a dialog is open.
    static void setRecent(const std::vector<std::u16string>& urls) {
        RegistryKey::open(RegistryKey::kCurrentUser, dialogKey(), RegistryKey::kWrite,
                          RegistryKey::kDefaultView)
            .setTextList(u"recent tool libraries", urls);
    }
    // The fallback text tells a value that was not written from one that was written empty.
    static std::u16string productText(const std::u16string& key, const std::u16string& name) {
        return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey() + key,
                                 RegistryKey::kRead, RegistryKey::kDefaultView)
            .getText(name)
            .valueOr(u"<none>");
    }
    std::u16string title() const { return ui::getWindowText(dialog->m_hWnd); }
    std::vector<std::u16string> boxTexts() const {
        std::vector<std::u16string> texts;
        for (const ui::MessageBoxRecord& box : ui::messageBoxLog()) {
            // Joins caption and text, so one comparison covers both.
            texts.push_back(box.caption + u": " + box.text);
        }
        return texts;
    }
    // The command menu opened for the row; `inspect` sees it while it is tracked.
    void runCommandMenu(int32_t row, uint32_t command,
                        const std::function<void(const std::vector<ui::MenuItemView>&)>& inspect = {}) {
        // The script has to exist before the menu opens, because tracking the menu blocks until an
        // answer arrives. The scripted answer becomes the chosen command, and 0 chooses nothing.
        ui::InteractionScript script;
        script.then({.expect = {},
                     .act =
                         [inspect](const ui::Interaction&) {
                             if (inspect) {
                                 inspect(ui::describeMenu(ToolLibraryDialog::currentPopupMenu()));
                             }
                         },
                     .answer = static_cast<intptr_t>(command),
                     .choice = {},
                     .keys = {}});
        dialog->showCommandMenu({10, 10}, row);
        // An answer left over would mean that the menu did not open.
        EXPECT_EQ(script.remaining(), 0u);
    }
};

TEST_F(ToolLibraryDialogTest, ListsShowTheToolsAndTheCurrentToolsParameters) {
    currentToolLibrary() =
        libraryOf({libraryMill(1, 10, u"first"), libraryMill(5, 6, u"second"), libraryMill(3, 8)});
    ToolLibraryDialog& d = open();
    ASSERT_EQ(d.toolList.GetItemCount(), 3);
    // The property shown by each column, from left to right. Column 5 shows property 3, the
    // description, which is also checked against a literal text below.
    const uint32_t properties[] = {8, 1, 11, 13, 14, 3, 4, 5};
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t column = 0; column < 8; ++column) {
            EXPECT_EQ(d.toolList.getCellText(row, column),
                      propertyText(d.library.tools[static_cast<size_t>(row)], properties[column]))
                << row << "," << column;
        }
    }
    EXPECT_EQ(d.toolList.getCellText(0, 5), u"first");
    ASSERT_EQ(d.parameterList.GetItemCount(), ToolLibraryDialog::PARAMETER_ROWS);
    // The parameter list has one row per property, and the row number is the property number. Row
    // 11 therefore holds property 11 in the checks that follow.
    EXPECT_EQ(d.parameterList.getCellText(0, 0), propertyName(0));
    EXPECT_EQ(d.parameterList.getCellText(27, 0), propertyName(27));
    EXPECT_EQ(d.currentIndex, -1);
    EXPECT_EQ(d.parameterList.getCellText(11, 1), u"") << "no current tool, no values";

    // Selecting the row in the control is enough: its change notification makes the tool current
    // and refills the parameter values.
    d.toolList.SetItemState(1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    EXPECT_EQ(d.currentIndex, 1);
    EXPECT_EQ(d.parameterList.getCellText(11, 1), propertyText(d.library.tools[1], 11));

    // A cell's text is cut to the list's buffer.
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    ui::NotifyListDisplayInfo info;
    info.header = {d.toolList.m_hWnd, ToolLibraryDialog::TOOL_LIST, ui::LVN_GETDISPINFOW};
    info.item.mask = ui::LVIF_TEXT;
    info.item.item = 0;
    info.item.subItem = 5;
    info.item.text = buffer;
    // The size counts the terminating zero, so "first" leaves room for three letters: "fir". The
    // buffer starts filled with x, so the zero has to come from the dialog.
    info.item.textMax = 4;
    d.SendMessage(ui::WM_NOTIFY, ToolLibraryDialog::TOOL_LIST, reinterpret_cast<ui::LParam>(&info));
    EXPECT_EQ(std::u16string(buffer), u"fir");
    // A stale row gets nothing.
    buffer[0] = 0;
    // The library has rows 0 to 2, so 3 is one past the end, as in a paint request that arrives
    // after a removal.
    info.item.item = 3;
    d.SendMessage(ui::WM_NOTIFY, ToolLibraryDialog::TOOL_LIST, reinterpret_cast<ui::LParam>(&info));
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(ToolLibraryDialogTest, ButtonsFollowTheModeAndTheLayoutFollowsTheSize) {
    for (const bool selectMode : {false, true}) {
        ToolLibraryDialog& d = open(selectMode);
        // Accepting a tool makes sense in select mode alone; otherwise the button is hidden and
        // also disabled, so the keyboard cannot reach it either.
        EXPECT_EQ((d.okButton.GetStyle() & ui::WS_VISIBLE) != 0, selectMode);
        EXPECT_EQ(d.okButton.IsWindowEnabled(), selectMode);
        EXPECT_EQ(d.cancelButton.GetWindowText(), selectMode ? u"Cancel" : u"Close");
        if (selectMode) {
            EXPECT_EQ(d.okButton.GetWindowText(), u"Accept");
        }
        EXPECT_EQ(title(), u"Tool library");
        // Ends this window before the next open() replaces the dialog object.
        d.DestroyWindow();
    }

    ToolLibraryDialog& d = open(true);
    // Converts a window's screen rectangle to the dialog's client coordinates, the system in which
    // WM_SIZE gives its width and height.
    const auto rectOf = [&](ui::WindowHandle window) {
        ui::Rect rect;
        ui::getWindowRect(window, rect);
        ui::Point corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
        ui::mapWindowPoints(nullptr, d.m_hWnd, corners, 2);
        return ui::Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    };
    const ui::Rect parametersBefore = rectOf(d.parameterList.m_hWnd);
    const ui::Rect toolsBefore = rectOf(d.toolList.m_hWnd);
    const ui::Rect drawingBefore = rectOf(d.getPreview()->window());
    const ui::Rect cancelBefore = rectOf(d.cancelButton.m_hWnd);
    // Sends the message without resizing the window, so the layout is worked out from exactly 900
    // by 700.
    d.SendMessage(ui::WM_SIZE, 0, ui::makeLParam(900, 700));

    const ui::Rect cancel = rectOf(d.cancelButton.m_hWnd);
    const ui::Rect ok = rectOf(d.okButton.m_hWnd);
    // 900 - 5 and 700 - 5: the button keeps a margin of 5 to the right and bottom edges.
    EXPECT_EQ(cancel.right, 895);
    EXPECT_EQ(cancel.bottom, 695);
    EXPECT_EQ(cancel.right - cancel.left, cancelBefore.right - cancelBefore.left);
    // OK sits left of Cancel with the same gap of 5.
    EXPECT_EQ(ok.right, cancel.left - 5);
    EXPECT_EQ(ok.bottom, 695);
    const ui::Rect tools = rectOf(d.toolList.m_hWnd);
    EXPECT_EQ(tools.left, toolsBefore.left);
    EXPECT_EQ(tools.top, toolsBefore.top);
    // The tool list takes up the extra space. It runs to the right edge without a margin and ends
    // 5 above the buttons.
    EXPECT_EQ(tools.right, 900);
    EXPECT_EQ(tools.bottom, ok.top - 5);
    const ui::Rect parameters = rectOf(d.parameterList.m_hWnd);
    // The parameter list grows in height and keeps its width.
    EXPECT_EQ(parameters.left, parametersBefore.left);
    EXPECT_EQ(parameters.right, parametersBefore.right);
    EXPECT_EQ(parameters.bottom, tools.bottom);
    const ui::Rect drawing = rectOf(d.getPreview()->window());
    // The drawing keeps its size whatever the dialog's size.
    EXPECT_EQ(drawing.right - drawing.left, drawingBefore.right - drawingBefore.left);
    EXPECT_EQ(drawing.bottom - drawing.top, drawingBefore.bottom - drawingBefore.top);

    ui::MinMaxInfo limits{};
    d.SendMessage(ui::WM_GETMINMAXINFO, 0, reinterpret_cast<ui::LParam>(&limits));
    EXPECT_EQ(limits.minTrackSize.x, 448);
    EXPECT_EQ(limits.minTrackSize.y, 384);
    // Sized below its smallest size, the window stops there.
    ui::setWindowPos(d.m_hWnd, nullptr, 0, 0, 200, 100, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::Rect window;
    ui::getWindowRect(d.m_hWnd, window);
    // The request was 200 by 100; the limits reported by WM_GETMINMAXINFO raise it to 448 by 384.
    EXPECT_EQ(window.width(), 448);
    EXPECT_EQ(window.height(), 384);
}

TEST_F(ToolLibraryDialogTest, TooltipsNameThePanesUnlessTurnedOff) {
    ToolLibraryDialog& d = open();
    EXPECT_EQ(ui::hover(d.toolList.m_hWnd), u"The tools of the library.");
    EXPECT_EQ(ui::hover(d.parameterList.m_hWnd), u"The parameters of the current tool.");
    EXPECT_EQ(ui::hover(ui::getDlgItem(d.m_hWnd, ToolLibraryDialog::PREVIEW)),
              u"Visualization of the current tool.");
    // Setting the options replaces all of them, so the current values are read, changed and
    // written back. The dialog stays open, which shows that the preference is looked up when a
    // tooltip is due.
    Options::Values values = Options::options().get();
    values.showToolTips = false;
    Options::options().set(values);
    EXPECT_NE(ui::hover(d.toolList.m_hWnd), u"The tools of the library.");
}

TEST_F(ToolLibraryDialogTest, TheDrawingShowsTheSelectedToolAsStoredAndItsMenuStoresTheLook) {
    currentToolLibrary() = libraryOf({libraryMill(1, 10), libraryMill(2, 6)});
    {
        // Stored before the dialog opens, since it takes its starting look from these values.
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, dialogKey(), RegistryKey::kWrite,
                                            RegistryKey::kDefaultView);
        key.setInteger(u"solid tool", 1);
        key.setInteger(u"show holder", 0);
    }
    ToolLibraryDialog& d = open();
    ASSERT_NE(d.getPreview(), nullptr);
    EXPECT_TRUE(d.solidTool);
    EXPECT_FALSE(d.showHolder);
    // Drops what was drawn on opening, so the last entry belongs to the selection below.
    shown.clear();
    d.setCurrentIndex(1);
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(shown.back().tool.has_value());
    EXPECT_EQ(shown.back().tool->number, 2u);
    // The library's tool has a holder section, so an empty list shows that the holder was taken
    // out for the drawing.
    EXPECT_TRUE(shown.back().tool->holderSections.empty()) << "the holder is hidden";
    EXPECT_TRUE(shown.back().solid);

    // Right-button release on the drawing: the menu's states, then "&Outline".
    const auto release = [&](uint32_t command,
                             const std::function<void(const std::vector<ui::MenuItemView>&)>& see) {
        // The script answers the menu as in runCommandMenu, but here the menu opens from a
        // right-button release addressed to the preview window, passed through PreTranslateMessage
        // like a queued mouse message.
        ui::InteractionScript script;
        script.then({.expect = {},
                     .act =
                         [see](const ui::Interaction&) {
                             see(ui::describeMenu(ToolLibraryDialog::currentPopupMenu()));
                         },
                     .answer = static_cast<intptr_t>(command),
                     .choice = {},
                     .keys = {}});
        ui::Message message{d.getPreview()->window(), ui::WM_RBUTTONUP, 0, 0, 0, {}};
        d.PreTranslateMessage(message);
    };
    release(ToolLibraryDialog::ID_VIEW_OUTLINE, [](const std::vector<ui::MenuItemView>& items) {
        // The items are outline, solid and show holder. The look in use is checked and grayed, so
        // just the other one can be chosen.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_FALSE(items[0].grayed);
        EXPECT_TRUE(items[1].grayed && items[1].checked) << "already solid";
        EXPECT_FALSE(items[2].checked);
    });
    EXPECT_FALSE(d.solidTool);
    EXPECT_FALSE(shown.back().solid);
    // The command toggles: the holder was hidden, so it is drawn from now on.
    release(ToolLibraryDialog::ID_VIEW_SHOW_HOLDER, [](const std::vector<ui::MenuItemView>&) {});
    EXPECT_FALSE(shown.back().tool->holderSections.empty());
    const RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, dialogKey(), RegistryKey::kRead,
                                              RegistryKey::kDefaultView);
    // The fallback 9 is neither of the two valid states, so a value that was not stored fails the
    // check.
    EXPECT_EQ(key.getInteger(u"solid tool").valueOr(9), 0u);
    EXPECT_EQ(key.getInteger(u"show holder").valueOr(9), 1u);

    // Without the preference the dialog has no drawing, and the lists still follow the selection.
    d.DestroyWindow();
    Options::Values values = Options::options().get();
    // Turned off before the next open(), because the drawing is made along with the window.
    values.renderToolInDialog = false;
    Options::options().set(values);
    ToolLibraryDialog& plain = open();
    EXPECT_EQ(plain.getPreview(), nullptr);
    plain.toolList.SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    EXPECT_EQ(plain.parameterList.getCellText(8, 1), propertyText(plain.library.tools[0], 8));
}

TEST_F(ToolLibraryDialogTest, ClosingWritesBackOnlyWhatTheUserKeeps) {
    // The file holds tool 1 alone, while the shared library that names it holds 2 and 1. The final
    // check can therefore tell whether the file was rewritten.
    const std::u16string url = writeLibrary("kept.tl.xml", {libraryMill(1, 10)});
    const ToolLibrary shared = libraryOf({libraryMill(2, 5), libraryMill(1, 8)}, url);
    struct Case {
        const char* what;
        bool ok;
        bool modified;
        // Empty means that no question is expected, and none is scripted.
        std::optional<int32_t> answer;  // to the save question
        bool closes;
        std::vector<uint32_t> sharedAfter;
        bool selected;
    };
    // Take "accept, yes": the dialog holds 2, 1 and adds 7; the shared library receives them
    // sorted as 1, 2, 7. With "accept, no" the shared library keeps 2, 1, yet the chosen tool is
    // still handed over. Cancel leaves the dialog open with nothing selected.
    const Case cases[] = {
        {"close unchanged", false, false, std::nullopt, true, {2, 1}, false},
        {"accept unchanged", true, false, std::nullopt, true, {1, 2}, true},
        {"accept, yes", true, true, ui::IDYES, true, {1, 2, 7}, true},
        {"accept, no", true, true, ui::IDNO, true, {2, 1}, true},
        {"close, no", false, true, ui::IDNO, true, {2, 1}, false},
        {"accept, cancel", true, true, ui::IDCANCEL, false, {2, 1}, false},
    };
    for (const Case& c : cases) {
        // An earlier case may have changed the shared library, so each case starts from the same
        // one.
        currentToolLibrary() = shared;
        ToolLibraryDialog& d = open(true);
        d.setCurrentIndex(1);
        if (c.modified) {
            d.library.tools.push_back(libraryMill(7, 3));
            // The tool was pushed straight into the vector, which the dialog does not notice, so
            // the flag is set by hand.
            d.modified = true;
        }
        ui::InteractionScript script;
        if (c.answer) {
            script.answer(*c.answer, u"Tool library");
        }
        if (c.ok) {
            d.OnOK();
        } else {
            d.OnCancel();
        }
        EXPECT_EQ(script.remaining(), 0u) << c.what;
        // The result is negative while the dialog is open.
        EXPECT_EQ(d.getResult() >= 0, c.closes) << c.what;
        EXPECT_EQ(toolNumbersOf(currentToolLibrary()), c.sharedAfter) << c.what;
        EXPECT_EQ(d.hasSelectedTool, c.selected) << c.what;
        if (c.selected) {
            // The dialog's own list stays unsorted, so index 1 still names the tool that was
            // current.
            EXPECT_EQ(d.selectedTool.number, d.library.tools[1].number) << c.what;
        }
        d.DestroyWindow();
    }
    ToolLibrary saved;
    ASSERT_TRUE(saved.load(url));
    // The file has the dialog's order 2, 1, 7, whereas the shared copy was sorted.
    EXPECT_EQ(toolNumbersOf(saved), (std::vector<uint32_t>{2, 1, 7})) << "Yes saved the library to its file";
}

TEST_F(ToolLibraryDialogTest, TheSaveQuestionKeepsTheDialogOpenWhenNothingWasSaved) {
    // No file yet: Yes goes to the save dialog, whose cancel keeps the dialog open.
    currentToolLibrary() = libraryOf({libraryMill(1, 10)});
    // The library has no path, so there is no file that Yes could write to.
    ToolLibraryDialog& d = open();
    d.modified = true;
    {
        ui::InteractionScript script;
        script.answer(ui::IDYES, u"Tool library");
        d.OnCancel();
    }
    // Nothing was saved, so closing was called off and the result stays negative.
    EXPECT_LT(d.getResult(), 0);
    ASSERT_EQ(ui::fileDialogLog().size(), 1u);
    EXPECT_EQ(ui::fileDialogLog()[0].filter.find(u"*.txt"), std::u16string::npos) << "no host format";

    // A file that cannot be written: the error box, and the dialog stays.
    d.library.path = pathToFileUrl(fromUTF8((files / "missing" / "x.tl.xml").string()), true);
    {
        ui::InteractionScript script;
        script.answer(ui::IDYES, u"Tool library");
        // A failed save is reported as Cancel. A caller that closes or opens another library on
        // other answers therefore stops, and the changes are kept.
        EXPECT_EQ(d.askSaveChanges(), QuestionAnswer::Cancel);
    }
    EXPECT_TRUE(d.modified);
    const std::vector<std::u16string> boxes = boxTexts();
    // The log was not cleared between the two parts, so it also holds the first question.
    ASSERT_EQ(boxes.size(), 3u) << "two questions and the error";
    // A search limited to position 0 tests for a prefix; the file name follows in the message.
    EXPECT_EQ(boxes[2].rfind(u"Tool library: Failed to export tool library to '", 0), 0u);
}

TEST_F(ToolLibraryDialogTest, SaveAsChoosesTheFormatByTheFilter) {
    // The tab in the description would add a column to the tab-separated host text. The export is
    // expected to turn it into a blank.
    currentToolLibrary() = libraryOf({libraryMill(1, 10, u"tab\there")}, u"file:///nowhere/old.tl.xml");
    ToolLibraryDialog& d = open();
    d.modified = true;
    const std::u16string target = fromUTF8((files / "new lib.tl.xml").string());
    // This and `chosen` are captured by reference, so changing them changes the answer of the next
    // save dialog.
    uint32_t filterIndex = 1;
    std::u16string chosen = target;
    ui::CommonDialogProviderScope provider(
        {.file =
             [&](const ui::FileDialogRequest& request) {
                 // The first dialog alone is checked: its suggested name is the library's URL
                 // turned into a local path. Later saves start from other states.
                 if (ui::fileDialogLog().size() == 1) {
                     EXPECT_EQ(request.initialName, u"/nowhere/old.tl.xml");
                 }
                 return ui::FileDialogOutcome{
                     .accepted = true, .result = chosen, .filterIndex = filterIndex, .browse = {}};
             },
         .color = {},
         .folder = {}});

    // "All (*.*)": nothing but the folder is written.
    EXPECT_FALSE(d.saveLibraryAs(true));
    // The first filter names no format, so the call returns false without a file. The chosen
    // folder is still remembered, but no library URL is.
    EXPECT_FALSE(fs::exists(files / "new lib.tl.xml"));
    EXPECT_EQ(productText(u"", u"tool library folder"), fromUTF8(files.string()));
    EXPECT_EQ(productText(u"", u"tool library url"), u"<none>");

    // The host's text: exported, the library's state untouched.
    filterIndex = 2;
    chosen = fromUTF8((files / "host.txt").string());
    EXPECT_TRUE(d.saveLibraryAs(true));
    const std::string text = qortest::readFile(files / "host.txt");
    // The columns include tool number 1, diameter 10, corner radius 1 and flute length 20 from
    // libraryMill.
    EXPECT_NE(text.find("\n1\tbull nose end mill\tmillimeters\t10\t1\t0\t20\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\ttab here\t"), std::string::npos) << text;
    // An export is not a save: the path and the unsaved mark stay, and the file does not join the
    // recent list.
    EXPECT_EQ(d.library.path, u"file:///nowhere/old.tl.xml");
    EXPECT_TRUE(d.modified);
    EXPECT_TRUE(recent().empty());

    // The library's own format: saved, and it becomes the library's file.
    filterIndex = 3;
    chosen = target;
    EXPECT_TRUE(d.saveLibraryAs(true));
    const std::u16string url = pathToFileUrl(target, true);
    EXPECT_EQ(d.library.path, url);
    // The file name contains a blank, so the conversion to a URL and back must restore it.
    EXPECT_EQ(toLocalPath(url).valueOr(u""), target) << "a blank in the path survives";
    EXPECT_FALSE(d.modified);
    EXPECT_EQ(title(), u"Tool library " + url);
    EXPECT_EQ(recent(), std::vector<std::u16string>{url});
    EXPECT_EQ(productText(u"", u"tool library url"), url);
    ToolLibrary saved;
    // Reads the file again, so the check does not rest on the dialog's own state.
    ASSERT_TRUE(saved.load(url));
    EXPECT_EQ(toolNumbersOf(saved), std::vector<uint32_t>{1});

    // A write that fails reports it, and the library stays where it was.
    d.modified = true;
    // The flag was set directly, so the title has to be refreshed by hand.
    d.updateTitle();
    // The folder does not exist, so the file cannot be created.
    chosen = fromUTF8((files / "missing" / "x.tl.xml").string());
    EXPECT_FALSE(d.saveLibraryAs(true));
    EXPECT_EQ(d.library.path, url);
    EXPECT_TRUE(d.modified);
    EXPECT_EQ(title(), u"Tool library " + url + u" (modified)");
    EXPECT_EQ(recent(), std::vector<std::u16string>{url});
    // The failed write is the one box of the whole test; the first filter's refusal showed none.
    EXPECT_EQ(boxTexts().size(), 1u);
}

TEST_F(ToolLibraryDialogTest, ExportNeedsAStylesheetThatLoadsAndLeavesTheTargetOtherwise) {
    currentToolLibrary() = libraryOf({libraryMill(1, 10)});
    ToolLibraryDialog& d = open();
    // The copy that SetUp placed in the temporary installation folder.
    const fs::path stylesheet = settings / "installation" / "stylesheets" / "tool-library2mastercam.xsl";
    const fs::path target = files / "out.txt";
    // The target exists beforehand, so a failed export that had already emptied it would be
    // noticed.
    qortest::writeFile(target, "old");

    // Cut off in the middle of a tag, so the XML parser rejects it.
    qortest::writeFile(stylesheet, "<xsl:stylesheet");
    EXPECT_FALSE(d.exportToMastercam(fromUTF8(target.string())));
    ASSERT_EQ(ui::messageBoxLog().size(), 1u);
    EXPECT_EQ(ui::messageBoxLog()[0].caption, u"Export tool library");
    // The code after the prefix depends on the parser, so it is not compared.
    EXPECT_EQ(ui::messageBoxLog()[0].text.rfind(u"Failed to load stylesheet.\n\nError code: 0x", 0), 0u);
    EXPECT_EQ(qortest::readFile(target), "old");

    fs::remove(stylesheet);
    EXPECT_FALSE(d.exportToMastercam(fromUTF8(target.string())));
    // The count is still the one box from the malformed stylesheet.
    EXPECT_EQ(ui::messageBoxLog().size(), 1u) << "a missing stylesheet shows nothing";
    EXPECT_EQ(qortest::readFile(target), "old");
}

TEST_F(ToolLibraryDialogTest, OpeningLibrariesKeepsTheRecentList) {
    std::vector<std::u16string> urls;
    // Ten libraries, one more than the recent list keeps. The first number differs per file, so
    // the loaded library can be recognised.
    for (int i = 0; i < 10; ++i) {
        urls.push_back(writeLibrary("lib" + std::to_string(i) + ".tl.xml",
                                    {libraryMill(static_cast<uint32_t>(i + 1), 10), libraryMill(20, 4)}));
    }
    ToolLibraryDialog& d = open();
    for (const std::u16string& url : urls) {
        d.openRecentLibrary(url);
    }
    d.openRecentLibrary(urls[3]);
    // After ten openings the list runs from 9 down to 1 and library 0 has dropped out. Opening 3
    // again moves it to the front instead of listing it twice.
    const std::vector<std::u16string> expected = {urls[3], urls[9], urls[8], urls[7], urls[6],
                                                  urls[5], urls[4], urls[2], urls[1]};
    EXPECT_EQ(recent(), expected);
    EXPECT_EQ(productText(u"", u"tool library url"), urls[3]);
    EXPECT_EQ(d.library.path, urls[3]);
    EXPECT_EQ(toolNumbersOf(d.library), (std::vector<uint32_t>{4, 20})) << "as stored, not sorted";
    // Opening a file makes its first tool current, whereas a freshly opened dialog starts with
    // none.
    EXPECT_EQ(d.currentIndex, 0);
    EXPECT_EQ(title(), u"Tool library " + urls[3]);

    // A file that is not a tool library: one box, nothing changes.
    const std::u16string other = pathToFileUrl(fromUTF8((files / "other.xml").string()), true);
    // The file is well-formed but refused by the library, so the failure comes after parsing.
    qortest::writeFile(files / "other.xml", refusedLibrary());
    d.openRecentLibrary(other);
    EXPECT_EQ(d.library.path, urls[3]);
    EXPECT_EQ(recent(), expected);
    EXPECT_EQ(ui::messageBoxLog().size(), 1u);

    // Unsaved changes answered with No still reach the shared library.
    d.modified = true;
    // The dialog now holds 4, 20, 9. The shared library receives them sorted as 4, 9, 20, before
    // the new file replaces them in the dialog.
    d.library.tools.push_back(libraryMill(9, 2));
    ui::InteractionScript script;
    script.answer(ui::IDNO, u"Tool library");
    d.openRecentLibrary(urls[0]);
    EXPECT_EQ(toolNumbersOf(currentToolLibrary()), (std::vector<uint32_t>{4, 9, 20}));
    EXPECT_FALSE(d.modified);
}

TEST_F(ToolLibraryDialogTest, OpeningSeveralFilesJoinsTheirTools) {
    writeLibrary("a.tl.xml", {libraryMill(1, 10), libraryMill(2, 4)});
    qortest::writeFile(files / "broken.tl.xml", "<tool-library");
    qortest::writeFile(files / "other.tl.xml", refusedLibrary());
    writeLibrary("c.tl.xml", {libraryMill(3, 6)});
    // The cases put the bad file between two good ones, so they show what happens both to tools
    // already read and to files still to come.
    struct Case {
        const char* what;
        std::vector<std::u16string> names;
        std::vector<uint32_t> tools;  // of the library after
        std::u16string box;           // start of the one box shown
        bool single;
    };
    // The two failures differ. A malformed file is skipped and the others are joined, giving 1, 2,
    // 3; a well-formed file that is no library leaves the result empty. Each shows one box.
    const Case cases[] = {
        {"a malformed middle file",
         {u"a.tl.xml", u"broken.tl.xml", u"c.tl.xml"},
         {1, 2, 3},
         u"Failed to import document.\n\nError code: 0x",
         false},
        {"a middle file that is no library",
         {u"a.tl.xml", u"other.tl.xml", u"c.tl.xml"},
         {},
         u"Failed to import document from 'file://",
         false},
        {"one file", {u"c.tl.xml"}, {3}, u"", true},
    };
    for (const Case& c : cases) {
        ui::clearMessageBoxLog();
        // Clears the list left by the previous case, since joined files must not add to it.
        setRecent({});
        ToolLibraryDialog& d = open();
        std::u16string result = fromUTF8(files.string());
        for (const std::u16string& name : c.names) {
            // With several files the dialog's result is the folder followed by the bare names,
            // separated by zero characters.
            result += u'\0' + name;
        }
        if (c.names.size() == 1) {
            // With one file the result is its full path, without a zero character.
            result = fromUTF8(files.string()) + u"/" + c.names[0];
        }
        ui::CommonDialogProviderScope provider(
            {.file =
                 [&](const ui::FileDialogRequest&) {
                     return ui::FileDialogOutcome{
                         .accepted = true, .result = result, .filterIndex = 1, .browse = {}};
                 },
             .color = {},
             .folder = {}});
        d.openLibrary();
        EXPECT_EQ(toolNumbersOf(d.library), c.tools) << c.what;
        const std::vector<ui::MessageBoxRecord> boxes = ui::messageBoxLog();
        // Fatal, because the next check reads the first box.
        ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u) << c.what;
        if (!c.box.empty()) {
            EXPECT_EQ(boxes[0].text.rfind(c.box, 0), 0u) << c.what << ": " << toUTF8(boxes[0].text);
        }
        std::u16string folder = productText(u"\\ui", u"tool library folder");
        if (folder.ends_with(u'/')) {
            folder.pop_back();
        }
        EXPECT_EQ(folder, fromUTF8(files.string())) << c.what;
        const std::u16string url = pathToFileUrl(fromUTF8((files / "c.tl.xml").string()), true);
        // A library joined from several files belongs to none of them, so it has no path and the
        // recent list stays empty.
        EXPECT_EQ(d.library.path, c.single ? url : u"") << c.what;
        EXPECT_EQ(recent(), c.single ? std::vector<std::u16string>{url} : std::vector<std::u16string>{})
            << c.what;
        EXPECT_EQ(d.currentIndex, c.tools.empty() ? -1 : 0) << c.what;
        d.DestroyWindow();
    }
}

TEST_F(ToolLibraryDialogTest, TheCommandMenuGraysWhatDoesNotApplyAndListsOtherRecentLibraries) {
    const std::u16string open1 = u"file:///a/open.tl.xml";
    setRecent({u"file:///a/first.tl.xml", open1, u"file:///a/third.tl.xml"});
    currentToolLibrary() = libraryOf({libraryMill(1, 10)}, open1);
    ToolLibraryDialog& d = open();
    d.setCurrentIndex(0);
    // Row -1 stands for a click outside the rows. The three commands for a tool are grayed even
    // though tool 0 is current.
    runCommandMenu(-1, 0, [](const std::vector<ui::MenuItemView>& items) {
        ASSERT_EQ(items.size(), 14u);
        EXPECT_EQ(items[0].text, u"&New...");
        EXPECT_TRUE(items[2].grayed && items[3].grayed && items[4].grayed) << "opened for no row";
        EXPECT_TRUE(items[2].isDefault);
        EXPECT_FALSE(items[7].grayed) << "&Save of a file library";
        ASSERT_EQ(items[13].children.size(), 2u);
        EXPECT_EQ(items[13].children[0].text, u"&1 file:///a/first.tl.xml");
        // The open library is left out of the submenu. The label counts the shown entries, but the
        // id follows the position in the stored list: the third entry is labelled 2 and has offset
        // 2, not 1.
        EXPECT_EQ(items[13].children[0].id, ToolLibraryDialog::ID_LIBRARY_RECENT_FIRST);
        EXPECT_EQ(items[13].children[1].text, u"&2 file:///a/third.tl.xml");
        EXPECT_EQ(items[13].children[1].id, ToolLibraryDialog::ID_LIBRARY_RECENT_FIRST + 2);
    });
    // The dialog stays open and the next menu shows the new list, so the menu is filled from the
    // registry each time.
    setRecent({open1});
    d.library.path.clear();
    runCommandMenu(0, 0, [](const std::vector<ui::MenuItemView>& items) {
        EXPECT_FALSE(items[2].grayed);
        EXPECT_TRUE(items[7].grayed) << "&Save without a file";
        ASSERT_EQ(items[13].children.size(), 1u);
        EXPECT_EQ(items[13].children[0].text, u"&1 file:///a/open.tl.xml") << "the open one is listed now";
    });
    // The one recent library is now the open one, so the list would be empty and a grayed
    // placeholder takes its place.
    d.library.path = open1;
    runCommandMenu(0, 0, [](const std::vector<ui::MenuItemView>& items) {
        ASSERT_EQ(items[13].children.size(), 1u);
        EXPECT_EQ(items[13].children[0].text, u"None");
        EXPECT_TRUE(items[13].children[0].grayed);
    });
}

TEST_F(ToolLibraryDialogTest, NewEditDuplicateAndRemoveChangeTheLibrary) {
    currentToolLibrary() = libraryOf({libraryMill(1, 10), libraryMill(2, 8), libraryMill(4, 6)});
    ToolLibraryDialog& d = open();
    // Chooses which set of default sizes a new tool gets; the values are checked below.
    d.unit = 0;

    // New: the first free number and the unit's defaults; a cancel adds nothing.
    editorAnswers = {std::nullopt};
    runCommandMenu(-1, ToolLibraryDialog::ID_TOOL_NEW);
    ASSERT_EQ(edited.size(), 1u);
    // 1, 2 and 4 are taken, so 3 is the first gap. The diameter offset takes the same number.
    EXPECT_EQ(edited[0].number, 3u);
    EXPECT_EQ(edited[0].diameterOffset, 3);
    EXPECT_EQ(edited[0].diameter, 0.5);
    EXPECT_DOUBLE_EQ(edited[0].cornerRadius, 0.05);
    EXPECT_EQ(edited[0].fluteLength, 0.75);
    EXPECT_EQ(edited[0].bodyLength, 1.0);
    EXPECT_EQ(d.library.tools.size(), 3u);
    EXPECT_FALSE(d.modified);
    // The proposed tool is returned unchanged, which counts as accepting it.
    editorAnswers = {edited[0]};
    runCommandMenu(-1, ToolLibraryDialog::ID_TOOL_NEW);
    // The new tool goes to the end; the list is not sorted by number.
    EXPECT_EQ(toolNumbersOf(d.library), (std::vector<uint32_t>{1, 2, 4, 3}));
    EXPECT_EQ(d.currentIndex, 3);
    EXPECT_TRUE(d.modified);
    EXPECT_EQ(title(), u"Tool library (modified)");

    // Enter edits the current tool in place.
    ToolSpecification changed = d.library.tools[3];
    changed.description = u"changed";
    editorAnswers = {changed};
    // The key is addressed to the Cancel button, where Enter would normally press the button and
    // close the dialog. PreTranslateMessage takes it first and edits the current tool.
    ui::Message enter{d.cancelButton.m_hWnd, ui::WM_KEYDOWN, ui::VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(d.PreTranslateMessage(enter));
    EXPECT_EQ(d.library.tools[3].description, u"changed");
    EXPECT_LT(d.getResult(), 0) << "Enter does not close";

    // Duplicate: the same number right after it, and the copy is current.
    d.setCurrentIndex(1);
    runCommandMenu(1, ToolLibraryDialog::ID_TOOL_DUPLICATE);
    // The copy of row 1 is inserted as row 2, ahead of tool 4, and keeps number 2.
    EXPECT_EQ(toolNumbersOf(d.library), (std::vector<uint32_t>{1, 2, 2, 4, 3}));
    EXPECT_EQ(d.currentIndex, 2);
    EXPECT_EQ(d.toolList.GetItemCount(), 5);

    // Remove: a middle row makes its successor current, the last row the new last.
    ui::NotifyListKeyDown del;
    del.header = {d.toolList.m_hWnd, ToolLibraryDialog::TOOL_LIST, ui::LVN_KEYDOWN};
    del.key = ui::VK_DELETE;
    // Sends the notification that the list sends for the Delete key. Row 2, the copy, goes and
    // tool 4 moves up into its place, so the current index stays 2.
    d.SendMessage(ui::WM_NOTIFY, ToolLibraryDialog::TOOL_LIST, reinterpret_cast<ui::LParam>(&del));
    EXPECT_EQ(toolNumbersOf(d.library), (std::vector<uint32_t>{1, 2, 4, 3}));
    EXPECT_EQ(d.currentIndex, 2);
    d.setCurrentIndex(3);
    d.removeCurrentTool();
    // Row 3 was the last one, so the index drops to the new last row.
    EXPECT_EQ(d.currentIndex, 2);
    EXPECT_EQ(d.toolList.GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        d.removeCurrentTool();
    }
    // Three removals empty the list and no tool is current. A further removal must do nothing.
    EXPECT_EQ(d.currentIndex, -1);
    EXPECT_EQ(d.toolList.GetItemCount(), 0);
    d.removeCurrentTool();  // nothing to remove
}

TEST_F(ToolLibraryDialogTest, SortClearAndUpdateLeaveTheUnsavedMarkAlone) {
    currentToolLibrary() =
        libraryOf({libraryMill(3, 10), libraryMill(1, 8), libraryMill(2, 6)}, u"file:///a/x.tl.xml");
    ToolLibraryDialog& d = open();
    ui::NotifyListView click;
    click.header = {d.toolList.m_hWnd, ToolLibraryDialog::TOOL_LIST, ui::LVN_COLUMNCLICK};
    // Diameters 6, 8 and 10 belong to tools 2, 1 and 3, which gives the order below.
    click.subItem = 2;  // diameter
    d.SendMessage(ui::WM_NOTIFY, ToolLibraryDialog::TOOL_LIST, reinterpret_cast<ui::LParam>(&click));
    EXPECT_EQ(toolNumbersOf(d.library), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(d.toolList.getCellText(0, 0), propertyText(d.library.tools[0], 8));
    EXPECT_FALSE(d.modified);

    // Passes the tools to the shared library, which is sorted by number, while the dialog keeps
    // its diameter order, as the list after the import shows.
    runCommandMenu(-1, ToolLibraryDialog::ID_LIBRARY_UPDATE);
    EXPECT_EQ(toolNumbersOf(currentToolLibrary()), (std::vector<uint32_t>{1, 2, 3}))
        << "sorted by the preference";

    // The host's tools join at the end, in the host's order.
    {
        // This fixture starts no host of its own, so the host exists for this block alone and the
        // import has to run inside it.
        mastercam::control::HostScope host;
        // Stored as 12 and then 11, so a result sorted by number would differ from the host's
        // order.
        for (const int32_t number : {12, 11}) {
            auto tool = mastercam::Cnc::Tool::MakeToolForCode(10);
            tool->SetToolNumber(number);
            mastercam::Cnc::Tool::GetToolSystem().StoreAssembly(
                *mastercam::Cnc::Tool::CreateITlAssemblyFactory().CreateAssembly(tool));
        }
        runCommandMenu(-1, ToolLibraryDialog::ID_LIBRARY_IMPORT_DATABASE);
    }
    EXPECT_EQ(toolNumbersOf(d.library), (std::vector<uint32_t>{2, 1, 3, 12, 11}));
    EXPECT_EQ(d.toolList.GetItemCount(), 5);
    EXPECT_FALSE(d.modified);

    // Set by hand to show that clearing drops the mark together with the tools and the path.
    d.modified = true;
    runCommandMenu(-1, ToolLibraryDialog::ID_LIBRARY_CLEAR);
    EXPECT_TRUE(d.library.tools.empty());
    EXPECT_TRUE(d.library.path.empty());
    EXPECT_FALSE(d.modified);
    EXPECT_EQ(d.toolList.GetItemCount(), 0);
    EXPECT_EQ(title(), u"Tool library");
}

TEST_F(ToolLibraryDialogTest, ByDefaultTheToolDialogEditsAndTheToolViewDraws) {
    // Undoes the replacements made by SetUp. The saved values are copied, not moved, because
    // TearDown still needs them.
    ToolPreview::setMaker(previousMaker_);
    setToolEditor(previousEditor_);
    {
        ui::InteractionScript script;
        // The answers are used in order: the first dialog is accepted and returns the tool, the
        // second is cancelled and returns nothing.
        script.answer(ui::IDOK, ToolDialog::TEMPLATE_NAME);
        script.answer(ui::IDCANCEL, ToolDialog::TEMPLATE_NAME);
        const std::optional<ToolSpecification> accepted = editToolInDialog(nullptr, libraryMill(4, 10));
        ASSERT_TRUE(accepted.has_value());
        EXPECT_EQ(accepted->number, 4u);
        EXPECT_FALSE(editToolInDialog(nullptr, libraryMill(4, 10)).has_value());
        EXPECT_EQ(script.remaining(), 0u);
    }
    currentToolLibrary() = libraryOf({libraryMill(1, 10)});
    ToolLibraryDialog& d = open();
    ASSERT_NE(d.getPreview(), nullptr);
    // Looks up the window object that belongs to the handle; the cast succeeds if the drawing is
    // the OpenGL widget.
    EXPECT_NE(dynamic_cast<ToolOpenGLWidget*>(ui::CWnd::FromHandlePermanent(d.getPreview()->window())),
              nullptr);
    // Has the real widget show a tool; the test passes if this completes.
    d.setCurrentIndex(0);
}

}  // namespace
