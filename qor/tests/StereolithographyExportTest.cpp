// The sheet's export of its operation's geometry as binary STL, ASCII STL or
// VRML, with its progress dialog: the formats by filter or ending, the
// tolerance check, an abort, a failure, and the dialog's own rules.

#include "qor/ui/sheet/StereolithographyExport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "base/CodePage.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "platform/os/Wait.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/core/Wait.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/tests/OperationCacheFixture.h"
#include "qor/ui/sheet/GenerateStereolithography.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/SessionControl.h"
#include "standins/mastercam/SurfaceControl.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace stl = stereolithography;

namespace {

// Nine coordinates followed by three corner indices: a flat right triangle with legs of length 1
// at height z. triangle(2) has the corners (0, 0, 2), (1, 0, 2) and (0, 1, 2).
control::MeshSpec triangle(float z) { return {{0, 0, z, 1, 0, z, 0, 1, z}, {0, 1, 2}}; }

// Holds the open sheet and what the progress dialog showed last. A test calls open, queues an
// answer for the dialog, exports, and only then reads `subtask` and `position`, which
// closeWhenDone fills while the export is still running.
class StereolithographyExportTest : public OperationCacheTest {
protected:
    qortest::TempFolder folder;

    void SetUp() override {
        // The tests compare literal texts such as "&Close", so the locale is fixed before anything
        // that shows text is created.
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        ApplicationContext::create();
        Options::options().setBeepOnCompletion(false);
        // Both logs outlive a single test. Without clearing them, entries of an earlier test would
        // count in checks such as the one for exactly one message box.
        ui::clearMessageBoxLog();
        ui::clearInteractionJournal();
    }
    void TearDown() override {
        // A gate may refer to variables of the test that set it, so none is left behind for the
        // next test.
        control::setTriangulationGate({});
        // The sheet was built on the context's document and therefore has to go before the context
        // does.
        sheet.reset();
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }

    // An operation of three surfaces in a modeless sheet; `ratio` is its STL ratio.
    void open(double ratio = 0.5) {
        const uint32_t id = addStored(Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS));
        // The surfaces lie at heights 0, 1 and 2 and are attached as drive surfaces, each with one
        // triangle, which gives the three facets expected in the exported file.
        for (int i = 0; i < 3; ++i) {
            control::addToolpathGeometry(static_cast<int32_t>(id), control::addSurface(triangle(float(i))),
                                         false);
        }
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        // The ratio goes into the set handed to the sheet; the stored operation above keeps its
        // own parameters.
        set.set(ParameterID::GEOMETRY_TOLERANCE_RATIO, ratio);
        // Calling open again replaces the sheet: the new one is built first, and the assignment
        // then destroys the old one.
        sheet = std::make_unique<ParametersPropertySheet>(ApplicationContext::getInstance()->getDocument(),
                                                          mastercam::Operation(id), set,
                                                          ParametersPropertySheet::MODE_EDIT, true);
        sheet->prepare();
        ASSERT_TRUE(sheet->Create());
    }

    // Answers the progress dialog as a person who waits for the end and
    // closes it; what the dialog showed last is kept.
    void closeWhenDone(ui::InteractionScript& script) {
        // The action runs inside the export call, while the dialog is open, so it has to be queued
        // before the export starts. It stores its findings in the fixture because the dialog is
        // gone when the export returns.
        script.act(
            [this](const ui::Interaction& shown) {
                const ui::WindowHandle button =
                    ui::getDlgItem(shown.window, GenerateStereolithography::BUTTON);
                // The caption serves as the sign that the run is over. The wait has no time limit
                // and wakes for each event; pumping then lets the dialog handle its messages on
                // this thread, without which the caption could not change.
                while (ui::getWindowText(button) != u"&Close") {
                    ui::waitForEventsOrInput({}, platform::kInfinite);
                    ui::pumpPending();
                }
                // Text and bar are read before the click, since the click closes the dialog and
                // its controls with it.
                subtask = ui::getWindowText(ui::getDlgItem(shown.window, GenerateStereolithography::SUBTASK));
                position = static_cast<int32_t>(ui::sendMessage(
                    ui::getDlgItem(shown.window, GenerateStereolithography::PROGRESS), ui::PBM_GETPOS));
                ui::sendMessage(button, ui::BM_CLICK);
            },
            GenerateStereolithography::TEMPLATE_NAME);
    }

    std::unique_ptr<ParametersPropertySheet> sheet;
    std::u16string subtask;
    // Starts at a value that no test expects, so the 0 of a failed run has to come from the dialog
    // itself.
    int32_t position = -1;
};

}  // namespace

TEST_F(StereolithographyExportTest, TheFormatComesFromTheFilterElseFromTheEnding) {
    struct Case {
        const char16_t* path;
        std::u16string type;
        std::u16string format;
    };
    // A type that is not empty decides alone: "text/plain" gives no format even for "part.stl".
    // With an empty type the ending counts, whatever its case, and ".ascii.stl" must win over the
    // ".stl" it also ends with.
    const Case cases[] = {
        {u"part.stl", stl::BINARY_FORMAT, stl::BINARY_FORMAT},
        {u"part.wrl", stl::ASCII_FORMAT, stl::ASCII_FORMAT},  // the filter's type holds
        {u"part.STL", u"", stl::BINARY_FORMAT},
        {u"part.ascii.stl", u"", stl::ASCII_FORMAT},
        {u"part.Wrl", u"", stl::VRML_FORMAT},
        {u"part.vrml", u"", stl::VRML_FORMAT},
        {u"part.txt", u"", u""},
        {u"part", u"", u""},
        {u"part.stl", u"text/plain", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stl::chooseFormat(c.path, c.type), c.format) << toUTF8(c.path);
    }
    // The catch-all filter gives an empty type, which is what lets chooseFormat go on to the
    // ending.
    EXPECT_EQ(stl::filterType(u"All (*.*)"), u"");
    EXPECT_EQ(stl::filterType(u"Virtual Reality Modeling Language (VRML) (*.vrml;*.wrl)"), stl::VRML_FORMAT);
}

TEST_F(StereolithographyExportTest, EachFormatIsWrittenWholeAndTheDialogEndsDone) {
    struct Case {
        const char* file;
        std::u16string type;
        std::string start;  // how the file begins
    };
    const Case cases[] = {
        {"part.stl", stl::BINARY_FORMAT, ""},
        {"any.ascii.stl", u"", "solid"},
        {"world.wrl", u"", "#VRML V2.0"},
    };
    // One sheet serves all three exports, so this also shows that an export leaves the sheet ready
    // for the next one.
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = folder / c.file;
        ui::InteractionScript script;
        closeWhenDone(script);
        EXPECT_TRUE(sheet->exportStereolithography(fromUTF8(path.string()), c.type));
        ASSERT_TRUE(fs::exists(path));
        const std::string bytes = qortest::readFile(path);
        // An empty `start` marks the binary case, which is checked by count and size instead of by
        // its first characters.
        if (c.start.empty()) {
            // Three triangles behind the header, the unit in it.
            uint32_t count = 0;
            // Binary STL has an 80-byte header, then a 32-bit little-endian facet count, then 50
            // bytes for each facet. Three facets make 84 + 150 = 234 bytes. The copy takes the
            // count as it lies in memory, so it expects a little-endian machine.
            std::memcpy(&count, bytes.data() + 80, 4);
            EXPECT_EQ(count, 3u);
            EXPECT_EQ(bytes.size(), 84u + 3 * 50);
        } else {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            EXPECT_EQ(bytes.rfind(c.start, 0), 0u) << bytes.substr(0, 40);
        }
        EXPECT_EQ(position, 100);
        EXPECT_EQ(subtask, u"Initializing...");
        // Any window besides the scripted dialog, such as an error box, would be listed here.
        EXPECT_TRUE(ui::unscriptedInteractions().empty());
    }
}

TEST_F(StereolithographyExportTest, NoToleranceOrNoFormatShowsWhyAndWritesNothing) {
    // A ratio of 0 leaves no positive tolerance. No script is queued, because the refusal has to
    // come as a message box before any progress dialog opens.
    open(0.0);
    const fs::path path = folder / "part.stl";
    EXPECT_FALSE(sheet->exportStereolithography(fromUTF8(path.string()), stl::BINARY_FORMAT));
    ASSERT_EQ(ui::messageBoxLog().size(), 1u);
    EXPECT_EQ(ui::messageBoxLog()[0].caption, u"Export stereolithography");
    EXPECT_EQ(ui::messageBoxLog()[0].text, u"The tolerance must be greater than 0.");
    EXPECT_FALSE(fs::exists(path));

    // "All (*.*)" with a name that names no format.
    open();
    // Cleared so that the count of one below belongs to the second export alone.
    ui::clearMessageBoxLog();
    const fs::path text = folder / "part.txt";
    EXPECT_FALSE(sheet->exportStereolithography(fromUTF8(text.string()), u""));
    ASSERT_EQ(ui::messageBoxLog().size(), 1u);
    EXPECT_NE(ui::messageBoxLog()[0].text.find(u"part.txt"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(text));
}

TEST_F(StereolithographyExportTest, AnAbortedExportLeavesNoFileAndAFailedOneKeepsTheOldFile) {
    open();
    // The first triangulation waits until the user has pressed "Abort".
    std::mutex mutex;
    // The flag, not the notification, carries the news: if the button is pressed before the gate
    // is reached, the predicate is already true and the wait returns at once.
    std::condition_variable changed;
    bool aborted = false;
    control::setTriangulationGate([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return aborted; });
    });
    const fs::path path = folder / "aborted.stl";
    ui::InteractionScript script;
    script.act(
        [&](const ui::Interaction& shown) {
            // The click is sent, and so fully handled, before the flag is set. In the other order
            // the triangulation could go on and finish before the abort arrived.
            ui::sendMessage(ui::getDlgItem(shown.window, GenerateStereolithography::BUTTON), ui::BM_CLICK);
            std::lock_guard lock(mutex);
            aborted = true;
            changed.notify_all();
        },
        GenerateStereolithography::TEMPLATE_NAME);
    EXPECT_FALSE(sheet->exportStereolithography(fromUTF8(path.string()), stl::BINARY_FORMAT));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(control::promptLines(), std::vector<std::u16string>{u"Aborting triangulation..."});
    // The whole folder is searched, so a temporary file whose name is built from the target's name
    // would be found as well.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find("aborted"), std::string::npos) << entry.path();
    }
    // The gate refers to the mutex, condition and flag of this test, so it is removed while they
    // still exist; TearDown would come after their end.
    control::setTriangulationGate({});

    // A triangulation the host fails: the file that was there stays as it was.
    const fs::path kept = folder / "kept.stl";
    qortest::writeFile(kept, "the user's file");
    // Makes the named host function fail, so that the run ends through the dialog's failed state
    // and not through an abort.
    control::injectFault("generate_surf_triangles");
    ui::InteractionScript failing;
    closeWhenDone(failing);
    EXPECT_FALSE(sheet->exportStereolithography(fromUTF8(kept.string()), stl::BINARY_FORMAT));
    EXPECT_EQ(qortest::readFile(kept), "the user's file");
    EXPECT_EQ(subtask, u"Generation failed");
    EXPECT_EQ(position, 0);

    // A text file that cannot be written where asked says why.
    const fs::path taken = folder / "taken.ascii.stl";
    // A directory that already has the target's name cannot be opened as a file, whatever rights
    // the user running the test has.
    fs::create_directories(taken);
    ui::InteractionScript refused;
    closeWhenDone(refused);
    EXPECT_FALSE(sheet->exportStereolithography(fromUTF8(taken.string()), stl::ASCII_FORMAT));
    // Here the cause follows the colon, while the host's failure above ends with the bare
    // "Generation failed". Only the start and the key phrase are compared, since the rest may
    // vary.
    EXPECT_EQ(subtask.rfind(u"Generation failed: ", 0), 0u) << toUTF8(subtask);
    EXPECT_NE(subtask.find(u"Unable to open the file"), std::u16string::npos) << toUTF8(subtask);
    EXPECT_TRUE(fs::is_directory(taken));
}

TEST_F(StereolithographyExportTest, TheProgressDialogEndsByItsStateAndExplainsItsControls) {
    // The fraction becomes a whole percentage by cutting off, not by rounding: 0.375 gives 37.
    // Values outside 0 to 1 are held at the ends, so -0.2 gives 0 and 1.7 gives 100.
    for (const auto& [fraction, shown] :
         {std::pair{0.375, 37}, {-0.2, 0}, {1.7, 100}, {1.0, 100}, {0.0, 0}}) {
        EXPECT_EQ(GenerateStereolithography::toPosition(fraction), shown) << fraction;
    }
    // Escape while running aborts; after the end it closes.
    for (bool done : {false, true}) {
        GenerateStereolithography dialog;
        bool abortCalled = false;
        dialog.onAbort = [&] { abortCalled = true; };
        std::optional<std::u16string> tip;
        std::u16string button;
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& shown) {
                // The dialog is switched to its end state from inside the modal loop, before
                // tooltip, caption and Escape are tried, so all three meet the state under test.
                if (done) {
                    dialog.setDone();
                }
                ui::UiDriver driver(shown.window);
                tip = driver.hover(GenerateStereolithography::BUTTON);
                button = driver.text(GenerateStereolithography::BUTTON);
                // Escape comes last because it ends the dialog; tooltip and caption could not be
                // read afterwards.
                driver.key(ui::VK_ESCAPE);
            },
            GenerateStereolithography::TEMPLATE_NAME);
        // The result tells a caller how the dialog ended: IDOK after the end, IDCANCEL after an
        // abort. onAbort must run in the second case only.
        EXPECT_EQ(dialog.DoModal(), done ? ui::IDOK : ui::IDCANCEL);
        EXPECT_EQ(abortCalled, !done);
        EXPECT_EQ(button, done ? u"&Close" : u"Abort");
        EXPECT_EQ(tip, done ? u"Click to close dialog." : u"Abort stereolithography generation.");
    }
    // No tooltips when the preferences want none.
    Options::options().set(&Options::Values::showToolTips, false);
    GenerateStereolithography dialog;
    std::optional<std::u16string> tip;
    ui::InteractionScript script;
    // The step is written out because it needs both parts: the action only hovers and leaves the
    // dialog open, and the answer then ends it so that DoModal returns.
    ui::ScriptStep step;
    step.expect = GenerateStereolithography::TEMPLATE_NAME;
    step.act = [&](const ui::Interaction& shown) {
        tip = ui::UiDriver(shown.window).hover(GenerateStereolithography::PROGRESS);
    };
    step.answer = ui::IDCANCEL;
    script.then(step);
    dialog.DoModal();
    // The options are shared by the whole process, so the preference is put back for the tests
    // that follow.
    Options::options().set(&Options::Values::showToolTips, true);
    // No tooltip at all and an empty one both count as none.
    EXPECT_EQ(tip.value_or(u""), u"");
}
