// The gallery: every dialog template of the product opened as it stands and
// drawn into build/gallery/NAME.png for people to look at, with each shown,
// enabled control reachable by a click at its centre and each template
// keeping the rules; and the product's dialogs as they show filled in (the
// about box, the memo, the message log, the generation page).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/Memory.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "geometry/NCTool.h"
#include "mfcutil/widgets/WindowUtilities.h"
#include "nc/NCToolpath.h"
#include "platform/ui/controls/TreeView.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Resources.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/DrawnCheck.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/TemplateCheck.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/opengl/OpenGLWidget.h"
#include "qor/parameters/Parameters.h"
#include "qor/parameters/Strategy.h"
#include "qor/regeneration/output/LiveToolpath.h"
#include "qor/tests/OperationCacheFixture.h"
#include "qor/ui/manager/AboutDialog.h"
#include "qor/ui/manager/BackplotDialog.h"
#include "qor/ui/manager/MemoDialog.h"
#include "qor/ui/manager/MessageDialog.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/manager/VerifyDialog.h"
#include "qor/ui/preferences/LocalizationDialog.h"
#include "qor/ui/preferences/OptionsTreeDialog.h"
#include "qor/ui/reports/BrowserDialog.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "qor/ui/sheet/SheetProgress.h"
#include "qor/ui/tools/ToolLibraryDialog.h"
#include "testsupport/TestEnvironment.h"

namespace ui = platform::ui;

namespace {

// Makes a plain ASCII string for file names and traces. Each UTF-16 unit from 0x80 up becomes an
// underscore, so a character stored as a surrogate pair gives two.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '_');
    }
    return out;
}

// The product's own templates: those of the add-in's sources, not of tests.
std::vector<ui::DialogTemplate> productTemplates() {
    std::vector<ui::DialogTemplate> out;
    for (const ui::DialogTemplate& dialog : ui::allDialogTemplates()) {
        // rfind with position 0 matches at the very start or not at all, so this asks for the
        // prefix "qor/". A source such as "qor/tests/Sample" passes that half and is dropped by
        // the second.
        if (dialog.source.rfind("qor/", 0) == 0 && dialog.source.find("/tests/") == std::string::npos) {
            out.push_back(dialog);
        }
    }
    return out;
}

// Each template is checked as data, opened as a window, brought into the state its page would give
// it, and then checked for unreachable controls, cut-off texts and blank pictures before it is
// drawn. The checks return lists of faults, so comparing with an empty list prints the faults when
// one fails.
TEST(DialogGalleryTest, EveryTemplateOfTheProductOpensDrawsAndLetsEachControlBeClicked) {
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    const std::vector<ui::DialogTemplate> templates = productTemplates();
    // With an empty or badly filtered list the loop would pass without checking much, so a minimum
    // number is asked for first.
    ASSERT_GT(templates.size(), 10u);
    for (const ui::DialogTemplate& dialog : templates) {
        // A template can be known by a number instead of a name; its picture then takes the number
        // as its file name.
        const std::string name = dialog.name.empty() ? std::to_string(dialog.id) : narrow(dialog.name);
        SCOPED_TRACE(name + " from " + dialog.source);
        EXPECT_EQ(ui::checkDialogTemplate(dialog), std::vector<std::string>{});
        // A page stands in a frame of its own, as a sheet or a tree dialog holds it.
        const bool page = (dialog.style & ui::WS_CHILD) != 0;
        ui::WindowHandle frame = nullptr;
        if (page) {
            // An empty template serves as the frame, so it brings no controls of its own into the
            // checks.
            frame = ui::createDialogIndirect(ui::DialogTemplate{}, nullptr);
            ASSERT_NE(frame, nullptr);
        }
        const ui::WindowHandle window = ui::createDialogIndirect(dialog, frame);
        ASSERT_NE(window, nullptr);
        if (page) {
            // The frame's client area holds the whole page, its caption bar as well.
            ui::Rect size;
            // The frame is first given the outer size of the page, just to learn how much of it
            // the borders and caption take away.
            ui::getWindowRect(window, size);
            ui::setWindowPos(frame, nullptr, 0, 0, size.width(), size.height(),
                             ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
            ui::Rect inside;
            ui::getClientRect(frame, inside);
            // The missing part is the page size less the client size, and adding it to the page
            // size gives twice the page size less the client size. For a page 300 wide and a
            // client area of 292 the frame becomes 308 wide, which leaves 300 inside.
            ui::setWindowPos(frame, nullptr, 0, 0, 2 * size.width() - inside.width(),
                             2 * size.height() - inside.height(), ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
        }
        // An edit's "..." button goes into its margin, as the pages holding one attach it.
        for (size_t i = 1; i < dialog.controls.size(); ++i) {
            // The pair is a control and the one right after it in the template, so counting starts
            // at 1 and a template with fewer than two controls is passed over. Attaching comes
            // before the window is shown, so the checks below see the button in its final place.
            if (ui::isEmbeddedButton(dialog.controls[i - 1], dialog.controls[i])) {
                mfcutil::widgets::attachEmbeddedButton(ui::getDlgItem(window, dialog.controls[i - 1].id),
                                                       ui::getDlgItem(window, dialog.controls[i].id));
            }
        }
        // A page becomes visible only once its frame is, so the frame is shown as well. For a
        // dialog without a frame both calls go to the same window.
        ui::showWindow(frame != nullptr ? frame : window, ui::SW_SHOW);
        ui::showWindow(window, ui::SW_SHOW);
        // The driver works from the outermost window, so for a page its clicks pass through the
        // frame.
        ui::UiDriver driver(frame != nullptr ? frame : window);
        driver.pump();
        EXPECT_EQ(driver.unreachableControls(), std::vector<std::u16string>{});
        EXPECT_EQ(ui::overflowingTexts(window), std::vector<std::string>{});
        // A picture the template names shows it; the others are the page's to set (the sheets' gallery).
        std::vector<std::string> blank = ui::blankPictures(window, {});
        // Just this one kind of fault is taken out, recognised by the end of its text; other
        // faults reported by blankPictures still fail the test.
        std::erase_if(blank, [](const std::string& fault) { return fault.ends_with(" holds no picture"); });
        EXPECT_EQ(blank, std::vector<std::string>{});
        // savePicture answers with an empty string when the picture was written, so a failure
        // shows its reason here.
        EXPECT_EQ(driver.savePicture((folder / (name + ".png")).string()), "");
        // The page is a child of the frame and goes with it, so one call is enough in both cases.
        ui::destroyWindow(frame != nullptr ? frame : window);
    }
}

// The product's dialogs filled in as a person sees them, each drawn into the
// gallery while it is open.
class FilledDialogGalleryTest : public OperationCacheTest {
protected:
    // As a member it is made before SetUp and removed after TearDown, so the folder is there for
    // as long as the context and the sheets are.
    qortest::TempFolder settings;
    const std::filesystem::path folder = std::filesystem::path(QOR_BINARY_DIR) / "gallery";

    // The locale and the registry path are in place before the context is created, and the sheets
    // are installed after it. TearDown goes the other way round.
    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        ApplicationContext::create();
        installParametersSheets();
        std::filesystem::create_directories(folder);
    }
    // A test may leave its parameters sheet open, as the one with the generation page does, so the
    // sheets are closed while the context still exists.
    void TearDown() override {
        closeAllParametersSheets();
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }
    // Every shown control takes a click at its centre, and the picture is written.
    void draw(ui::WindowHandle window, const std::string& name,
              const std::vector<std::u16string>& previewClasses = {}) const {
        // Unlike the check of bare templates, no fault about pictures is left out here, since a
        // filled dialog should have its pictures set. The preview classes are passed on to
        // blankPictures; the tool library is the one caller that names any.
        SCOPED_TRACE(name);
        ui::UiDriver driver(window);
        driver.pump();
        EXPECT_EQ(driver.unreachableControls(), std::vector<std::u16string>{});
        EXPECT_EQ(ui::overflowingTexts(window), std::vector<std::string>{});
        EXPECT_EQ(ui::blankPictures(window, previewClasses), std::vector<std::string>{});
        EXPECT_EQ(driver.savePicture((folder / (name + ".png")).string()), "");
    }
    // Runs a modal dialog, draws it while it is open, then closes it.
    void drawModal(const std::function<intptr_t()>& run, std::u16string_view interaction,
                   const std::string& name) const {
        // A modal dialog does not return from run() until it is closed, so the drawing has to be
        // laid down as a script step beforehand. The step carries out the checks and the drawing
        // while the dialog is open.
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& shown) {
                draw(shown.window, name);
                // Closes the dialog from inside the step; without it run() would keep waiting.
                ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDCANCEL);
            },
            std::u16string(interaction));
        run();
    }
};

// Covers three ways of showing a window: the modal boxes go through drawModal, the message dialog
// is created without a loop of its own, and the generation page is a sheet opened for a stored
// operation.
TEST_F(FilledDialogGalleryTest, TheAboutBoxMemoMessagesAndGenerationPageAsTheyShow) {
    panels::AboutDialog about;
    drawModal([&] { return about.DoModal(); }, panels::AboutDialog::TEMPLATE_NAME, "filled.about");

    panels::MemoDialog memo;
    memo.title = u"Modification Info";
    // The text has a line break of its own and a second sentence too long for a short line, so the
    // picture shows both kinds of breaking.
    memo.text =
        u"Created 12 March by the operator of the second shift.\r\nStepover lowered to 0.4 mm after the "
        u"first part showed marks on the steep walls; the finishing pass now runs climb only.";
    memo.readOnly = true;
    drawModal([&] { return memo.DoModal(); }, panels::MemoDialog::TEMPLATE_NAME, "filled.memo");

    panels::MessageDialog messages;
    // A modeless dialog returns at once, so it can be filled and drawn directly, but it also has
    // to be destroyed by hand below.
    ASSERT_TRUE(messages.createModeless());
    // One message of each of the four kinds, so the picture shows how the list tells them apart.
    messages.addInformationMessage(u"Regenerating operation 1 - Parallel finishing strategy.");
    messages.addHintMessage(u"The stock was read from the previous operation.");
    messages.addWarningMessage(u"The tool is shorter than the deepest cut.");
    messages.addErrorMessage(u"The boundary is not closed.");
    messages.showOnTop();
    draw(messages.m_hWnd, "filled.messages");
    messages.DestroyWindow();

    // The sheet is opened by identifier, so an operation with that identifier has to be stored
    // first. The set passed along is built in the same way as the stored one.
    const uint32_t id = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
    const Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
    ASSERT_TRUE(openParametersSheetForId(id, &set, ParametersPropertySheet::MODE_GENERATION, {}));
    // Opening the sheet does not hand it back, so it is looked up by the operation's identifier.
    // The check for null has to stop the test, as the pointer is used on the next line.
    ParametersPropertySheet* generation = findParametersSheet(id);
    ASSERT_NE(generation, nullptr);
    SheetProgress& progress = generation->getProgress();
    // The values are fixed rather than measured, so the page shows the same state on each run
    // without a regeneration behind it.
    progress.setTaskProgress(u"Generating toolpath.", 0.42);
    progress.setElapsedTime(u"Elapsed time: 0:00:12");
    progress.setProcessingTime(u"Processing time: 0:00:31");
    progress.setProcessorStatus(8, 8, 2, 0.3);
    MemoryStatusRecord memory;
    // With 1000 in total and 350 available, 650 are in use, which is 65 percent.
    memory.totalPhysical = 1000;
    memory.availablePhysical = 350;
    progress.setMemoryStatus(memory);
    progress.addInformationMessage(u"Regenerating operation 1.");
    progress.addWarningMessage(u"The tool is shorter than the deepest cut.");
    progress.addErrorMessage(u"The stock could not be read.");
    // The sheet stays open after this; TearDown closes it.
    draw(generation->m_hWnd, "filled.generation");
}

// Message boxes as they ask and tell: a warning and an error, each with its
// icon, its text broken into lines and its buttons.
TEST_F(FilledDialogGalleryTest, MessageBoxesAsTheyAsk) {
    struct Box {
        const char16_t* text;
        uint32_t flags;
        const char* name;
    };
    // The first box offers OK and Cancel, the second OK alone, and drawModal sends both the same
    // cancel command to end them.
    const Box boxes[] = {
        {u"The tool is shorter than the deepest cut of the operation.\r\nGenerate the toolpath all the same?",
         ui::MB_OKCANCEL | ui::MB_ICONWARNING, "filled.message-box"},
        {u"The toolpath could not be generated: the boundary of chain 2 is not closed.\r\nClose the chain "
         u"or choose another one.",
         ui::MB_OK | ui::MB_ICONERROR, "filled.error-box"},
    };
    for (const Box& box : boxes) {
        drawModal([&] { return ui::messageBox(nullptr, box.text, u"Parallel finishing", box.flags); }, u"",
                  box.name);
    }
}

// The tool library with tools of several kinds, one of them current with its
// drawing and its parameters listed.
TEST_F(FilledDialogGalleryTest, TheToolLibraryWithItsTools) {
    // Builds a tool whose measures follow from its diameter, so small and large ones keep the same
    // proportions. A diameter of 12 gives a flute length of 24, a shoulder length of 36, a body
    // length of 72 and the holder sections {48, 24} and {48, 36}.
    const auto tool = [](uint32_t number, int32_t type, double diameter, double corner,
                         std::u16string description) {
        ToolSpecification made;
        made.type = type;
        made.number = number;
        made.diameter = diameter;
        made.cornerRadius = corner;
        made.fluteLength = diameter * 2;
        made.shoulderLength = diameter * 3;
        made.bodyLength = diameter * 6;
        made.shaftDiameter = diameter;
        made.numberOfFlutes = 4;
        made.description = std::move(description);
        made.holderSections = {{diameter * 4, diameter * 2}, {diameter * 4, diameter * 3}};
        return made;
    };
    ToolLibraryDialog dialog;
    // The corner radius fits the kind: 0 for the flat end mill, half the diameter for the ball end
    // mills (6 with 3, 2 with 1), and something between for the bull nose, 10 with 1.
    dialog.library.tools = {tool(1, TOOL_FLAT_END_MILL, 12, 0, u"Roughing end mill"),
                            tool(2, TOOL_BULL_NOSE_END_MILL, 10, 1, u"Bull nose for the walls"),
                            tool(3, TOOL_BALL_END_MILL, 6, 3, u"Ball finishing"),
                            tool(4, TOOL_BALL_END_MILL, 2, 1, u"Rest finishing"),
                            tool(5, TOOL_DRILL, 8.5, 0, u"Tap drill M10")};
    // The tools are put into the library before the window is created, and the current one is
    // chosen once the window exists.
    ASSERT_TRUE(dialog.createModeless());
    dialog.setCurrentIndex(1);
    ui::showWindow(dialog.m_hWnd, ui::SW_SHOW);
    // The tool drawing sits in an OpenGL widget, so its window class is named for the picture
    // check.
    draw(dialog.m_hWnd, "filled.tool-library", {OpenGLWidget::WINDOW_CLASS});
    dialog.DestroyWindow();
}

// Every page of the preferences with its fields filled in, the beta page too.
TEST_F(FilledDialogGalleryTest, ThePreferencesFilledIn) {
    Options::Values values;
    values.betaMode = true;
    values.editor = u"/usr/bin/gedit";
    values.sendEmailOnCompletion = true;
    values.senderOfEmail = u"cam-station-3@example.com";
    values.recipientOfEmail = u"operator@example.com";
    values.smtpServer = u"mail.example.com";
    values.kernelFolderOne = u"/opt/kernels/current";
    values.kernelFolderTwo = u"/opt/kernels/previous";
    values.stylesheetFolder = u"stylesheets";
    values.checkUpdates = 2;
    // The options are shared by the whole program, so they are set before the dialog opens and put
    // back to their defaults at the end. Otherwise the beta mode and the mail settings would reach
    // later tests in the same run.
    Options::options().set(values);
    OptionsTreeDialog dialog;
    ui::InteractionScript script;
    script.act(
        [&](const ui::Interaction& shown) {
            // This step runs inside DoModal. It goes through the tree's top-level items, clicks
            // each to bring up its page and draws the dialog with that page in it.
            ui::UiDriver driver(shown.window);
            const ui::WindowHandle tree = driver.control(OptionsTreeDialog::TREE);
            uint32_t index = 0;
            for (ui::TreeItemHandle item = ui::getNextTreeItem(tree, nullptr, ui::TVGN_ROOT); item != nullptr;
                 item = ui::getNextTreeItem(tree, item, ui::TVGN_NEXT), ++index) {
                EXPECT_TRUE(driver.treeClick(OptionsTreeDialog::TREE, item));
                // The index starts at 0 and the pictures at 1, so the first page becomes
                // filled.preferences-1.
                draw(shown.window, "filled.preferences-" + std::to_string(index + 1));
            }
            // After the walk the index equals the number of items visited, so a page missing from
            // the tree shows here even though the pages that were drawn are fine.
            EXPECT_EQ(index, OptionsTreeDialog::PAGE_COUNT);
            driver.click(ui::IDCANCEL);
        },
        OptionsTreeDialog::TEMPLATE_NAME);
    dialog.DoModal();
    Options::options().set(Options::Values());
}

// The backplot panel over a toolpath of two motions, stepped onto the
// second, the browser window, the translation editor and the verify panel.
TEST_F(FilledDialogGalleryTest, TheBackplotBrowserAndVerifyWindowsAsTheyShow) {
    // Declared before the panel that is given a pointer to it, so it outlives the panel.
    Global::LiveToolpath live;
    // The toolpath is filled inside apply, which hands it to the function, and not from outside.
    live.apply([](NCToolpath& toolpath) {
        NCToolpath::Section& section = toolpath.sections.emplace_back();
        section.placement.setIdentity();
        section.tool.diameter = 6;
        section.spindleSpeed = 12000;
        // Three positions make two motions: along X from 0 to 20, then along Y to 15 while going
        // down from 5 to 2.5. The moves collect in the fragment, which joins the toolpath
        // afterwards, and the distance index is built last so that it covers them.
        NCToolpath::Fragment fragment;
        toolpath.appendMove(Vector3D(0, 0, 5), 400, fragment, 2);
        toolpath.appendMove(Vector3D(20, 0, 5), 400, fragment, 2);
        toolpath.appendMove(Vector3D(20, 15, 2.5), 400, fragment, 2);
        toolpath.addFragment(fragment);
        toolpath.buildDistanceIndex();
    });
    panels::BackplotDialog backplot;
    ASSERT_TRUE(backplot.create(nullptr));
    backplot.setToolpath(&live);
    // The same command the panel's button sends, so the step goes through the panel's own
    // handling. It needs the toolpath to be set already.
    ui::sendMessage(backplot.m_hWnd, ui::WM_COMMAND, panels::BackplotDialog::NEXT_MOTION, 0);
    backplot.ShowWindow(ui::SW_SHOW);
    draw(backplot.m_hWnd, "filled.backplot");
    backplot.destroy();

    panels::BrowserDialog browser;
    // The title and the address are set before DoModal, since the dialog is open from then until
    // the script step closes it.
    browser.title = u"Toolpath Analysis";
    browser.url = u"file:///home/operator/.cache/qor/tmp/Lumaro/qor/operation1.html";
    drawModal([&] { return browser.DoModal(); }, panels::BrowserDialog::TEMPLATE_NAME, "filled.browser");

    panels::LocalizationDialog translation;
    drawModal([&] { return translation.DoModal(); }, panels::LocalizationDialog::TEMPLATE_NAME,
              "filled.localization");

    // The panel is modeless like the backplot, so the test creates, shows and destroys it itself.
    // It is drawn with a title but without being given a toolpath.
    panels::VerifyDialog verify;
    ASSERT_TRUE(verify.create(nullptr));
    verify.setTitle(u"Verify 1 - Parallel");
    verify.ShowWindow(ui::SW_SHOW);
    draw(verify.m_hWnd, "filled.verify");
    verify.destroy();
}

}  // namespace
