// The translation editor over the process's locale table: the rows in byte
// order, the note, escape and display rules of the list and the native field,
// taking a translation over, the keys, the find, the jumps from other windows,
// and the questions on closing with modified locales.

#include "qor/ui/preferences/LocalizationDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleFile.h"
#include "base/locale/LocaleListener.h"
#include "base/locale/LocaleTable.h"
#include "base/locale/LocaleText.h"
#include "base/locale/Message.h"
#include "base/system/Process.h"
#include "base/system/Registry.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/Input.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/Timers.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/SettingsStartup.h"
#include "qor/ui/preferences/RenameLocaleDialog.h"
#include "testsupport/TestEnvironment.h"

#include "TestPaths.h"

namespace ui = platform::ui;
using panels::LocalizationDialog;

namespace {

// The four texts differ in what the note column looks at: a space at the start, a space at the
// end, spaces without a conversion, and two conversions in one text.
const Message LEADING = " Loaded %u items.";
const Message TRAILING = "Read %u lines ";
const Message PLAIN = " Plain text without conversions ";
const Message COUNTED = "Found %u of %u.";

// Shows the editor without a parent and with "Deutsch" selected, so that a test can call its
// methods or send it commands directly. The locale is shared with the process while the dialog is
// new for each test, so whatever a test writes into the locale outside the four texts is still
// there for the next one.
class LocalizationDialogTest : public ::testing::Test {
protected:
    // Declared before the dialog, so the folder is destroyed after it.
    qortest::TempFolder home;
    Locale* german = nullptr;
    LocalizationDialog dialog;

    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        // A text gets its place in the message table when its id is first asked for, so this has
        // to come before the dialog builds its rows.
        for (const Message* message : {&LEADING, &TRAILING, &PLAIN, &COUNTED}) {
            message->getId();
        }
        // The locale outlives the test: each test starts with these untranslated.
        german = findOrCreateLocale(u"Deutsch");
        for (const Message* message : {&LEADING, &TRAILING, &PLAIN, &COUNTED}) {
            german->setMessage(message->getId(), u"");
        }
        ASSERT_TRUE(dialog.Create(LocalizationDialog::TEMPLATE_NAME, nullptr));
        dialog.selectLocale(u"Deutsch");
    }
    // The window may be missing here: a failed ASSERT in SetUp skips the test body, but TearDown
    // still runs.
    void TearDown() override {
        if (dialog.m_hWnd != nullptr) {
            dialog.DestroyWindow();
        }
    }
    // Looks a row up by message id, because its position depends on which other texts are
    // registered. The result is -1 when no row has the id, so a caller that uses it as an index
    // relies on the text being listed.
    int32_t rowOf(uint32_t id) const {
        const auto& rows = dialog.rows();
        const auto found =
            std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.id == id; });
        return found == rows.end() ? -1 : static_cast<int32_t>(found - rows.begin());
    }
    std::u16string field(int32_t id) const { return ui::getWindowText(ui::getDlgItem(dialog.m_hWnd, id)); }
    // Sends one key through the message queue, as if typed in the given control. Ctrl is not a
    // message of its own but a bit in the keyboard state: 0x80 means held down. The state must
    // stay set until advance has handled the posted key, and is cleared afterwards so that the
    // next key comes without Ctrl.
    void press(int32_t control, uintptr_t key, bool ctrl = false) {
        uint8_t state[256] = {};
        state[ui::VK_CONTROL] = ctrl ? 0x80 : 0;
        ui::setKeyboardState(state);
        ui::postMessage(ui::getDlgItem(dialog.m_hWnd, control), ui::WM_KEYDOWN, key, 0);
        ui::advance(0);
        state[ui::VK_CONTROL] = 0;
        ui::setKeyboardState(state);
    }
    // Fills the field and takes the text over into the selected row, so a row has to be selected
    // first. No key is involved and the selection stays where it is.
    void typeTranslation(const std::u16string& text) {
        ui::setWindowText(ui::getDlgItem(dialog.m_hWnd, LocalizationDialog::TRANSLATION), text);
        dialog.commitTranslation();
    }
};

}  // namespace

// Rows follow the bytes of the native texts; the empty text of message 0 is row 1.
TEST_F(LocalizationDialogTest, RowsAreInByteOrderWithMessageZeroFirst) {
    const auto& rows = dialog.rows();
    // Message 0 and the four texts above make at least five rows. A failure ends the test here,
    // before rows[0] is read.
    ASSERT_GT(rows.size(), 4u);
    EXPECT_EQ(rows[0].id, 0u);
    // Calls count rows from 0, the index column counts them from 1.
    EXPECT_EQ(dialog.cellText(0, LocalizationDialog::COLUMN_INDEX), u"1");
    for (size_t i = 1; i < rows.size(); ++i) {
        // Equal neighbours are allowed, hence LE and not LT.
        EXPECT_LE(rows[i - 1].nativeText, rows[i].nativeText) << i;
    }
    // A space (0x20) sorts before every letter.
    EXPECT_LT(rowOf(PLAIN.getId()), rowOf(COUNTED.getId()));
}

// The note column checks printf-style texts only; deprecated rows always say so.
TEST_F(LocalizationDialogTest, TheNoteColumnFollowsItsRules) {
    // The bytes C3 A9 are the UTF-8 form of one character, U+00E9. The space at the end would call
    // for a trimming note if the text were not deprecated.
    const uint32_t deprecated = registerFileMessage("caf\xC3\xA9 ");
    struct Case {
        const char* name;
        uint32_t id;
        std::u16string translation;
        std::u16string note;
    };
    // The index in a note counts characters of the translation from 0. In "%s von %u." the wrong
    // letter s stands at 1. In "%u von" the second conversion is missing, which shows at the end
    // of its six characters, at 6. PLAIN loses both of its spaces without a note, as it has no
    // conversion. The cases share one locale, so a later case replaces what an earlier one set for
    // the same message.
    const Case cases[] = {
        {"leading space dropped", LEADING.getId(), u"%u Elemente geladen.", u"Beginning is trimmed"},
        {"leading space kept", LEADING.getId(), u" %u Elemente geladen", u""},
        {"trailing space dropped", TRAILING.getId(), u"%u Zeilen gelesen", u"End is trimmed"},
        {"conversion swapped", COUNTED.getId(), u"%s von %u.", u"Error at index 1"},
        {"last conversion dropped", COUNTED.getId(), u"%u von", u"Error at index 6"},
        {"numbered text never noted", PLAIN.getId(), u"Klartext", u""},
        {"untranslated", TRAILING.getId(), u"", u""},
        {"deprecated", deprecated, u"Kaffee", u"Deprecated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.translation.empty()) {
            german->setMessage(c.id, c.translation);
        } else {
            // An earlier case left TRAILING with its end trimmed, so the empty note expected here
            // shows that this call did away with that translation.
            german->fillMessage(c.id);
        }
        // The text was set in the locale directly and not through the dialog, so the locale is
        // selected again before its rows are read.
        dialog.selectLocale(u"Deutsch");
        EXPECT_EQ(dialog.cellText(rowOf(c.id), LocalizationDialog::COLUMN_NOTE), c.note);
    }
    // A character above 127: octal in the native column, itself in the translation column.
    german->setMessage(deprecated, u"caf\u00e9\t");
    dialog.selectLocale(u"Deutsch");
    // Octal 351 is 3 * 64 + 5 * 8 + 1 = 233, or E9 in hex: the column shows the code of the
    // character, not its two UTF-8 bytes.
    EXPECT_EQ(dialog.cellText(rowOf(deprecated), LocalizationDialog::COLUMN_NATIVE), u"caf\\351 ");
    // The tab comes out as two characters, a backslash and a t, while the accented letter stays
    // readable.
    EXPECT_EQ(dialog.cellText(rowOf(deprecated), LocalizationDialog::COLUMN_TRANSLATION), u"caf\u00e9\\t");
}

// Mode 0 gives the text back unchanged. Mode 1 names the space and the line ends as well as the
// tab and DEL. Mode 2 names the tab and DEL but leaves spaces and line ends alone, so the text
// keeps its line breaks.
TEST(LocalizationDisplayTest, DisplayModesNameControlCodes) {
    const std::u16string text = u"a\tb c\r\nd\x7f";
    EXPECT_EQ(LocalizationDialog::displayText(text, 0), text);
    EXPECT_EQ(LocalizationDialog::displayText(text, 1), u"a<HT>b<SP>c<CR><LF>d<DEL>");
    EXPECT_EQ(LocalizationDialog::displayText(text, 2), u"a<HT>b c\r\nd<DEL>");
}

// A translation typed and taken over goes into the locale and marks it.
TEST_F(LocalizationDialogTest, ATakenOverTranslationChangesTheLocaleAndMarksIt) {
    // The typed text goes to the selected row, so this decides which message is changed.
    dialog.selectRow(rowOf(PLAIN.getId()));
    typeTranslation(u"Klartext\r\nzweite Zeile");
    // The edit field holds CR LF at a line end, the locale a single LF.
    EXPECT_EQ(german->getMessageText(PLAIN.getId()), u"Klartext\nzweite Zeile");
    EXPECT_TRUE(dialog.isModified(u"Deutsch"));
    EXPECT_EQ(ui::getWindowText(dialog.m_hWnd), u"Translation (modified)");
}

// Delete on an empty translation does nothing; on a filled one it makes the
// message untranslated again, so windows show the native text. Enter on the
// last row stays; Ctrl+Space takes the native text.
TEST_F(LocalizationDialogTest, KeysOfTheListAndTheFields) {
    // Rows are ordered by native text, so this number stays right while the translation changes
    // below.
    const int32_t row = rowOf(PLAIN.getId());
    dialog.selectRow(row);
    press(LocalizationDialog::LIST, ui::VK_DELETE);
    // Delete found nothing to remove, and a key without effect must not lead to a question on
    // closing.
    EXPECT_FALSE(dialog.isModified(u"Deutsch"));

    press(LocalizationDialog::TRANSLATION, ui::VK_SPACE, true);
    EXPECT_EQ(field(LocalizationDialog::TRANSLATION), u" Plain text without conversions ");
    // Ctrl+Space has filled just the field so far. Taking it over makes the native text a real
    // translation, with the same wording.
    dialog.commitTranslation();
    EXPECT_EQ(german->getMessageText(PLAIN.getId()), u" Plain text without conversions ");
    typeTranslation(u"Klartext");
    press(LocalizationDialog::LIST, ui::VK_DELETE);
    // An untranslated message gives its native text, the same string as after Ctrl+Space. This
    // check alone cannot tell the two apart, so the state is looked at next.
    EXPECT_EQ(german->getMessageText(PLAIN.getId()), u" Plain text without conversions ");
    // The state may hold other bits, so it is masked down to the one in question.
    EXPECT_EQ(Locale::getMessageState(german, PLAIN.getId()) & LOCALE_MESSAGE_UNTRANSLATED,
              LOCALE_MESSAGE_UNTRANSLATED);
    EXPECT_EQ(dialog.rows()[static_cast<size_t>(row)].translation, u"");
    EXPECT_EQ(field(LocalizationDialog::TRANSLATION), u"");
    EXPECT_TRUE(dialog.isModified(u"Deutsch"));

    press(LocalizationDialog::TRANSLATION, ui::VK_RETURN);
    // PLAIN begins with a space and COUNTED with a letter, so there is a row below to move to.
    EXPECT_EQ(dialog.selectedRow(), row + 1);
    press(LocalizationDialog::NATIVE, ui::VK_UP, true);
    EXPECT_EQ(dialog.selectedRow(), row);
    // The last row depends on which texts are registered in the process, so it is worked out from
    // the row count.
    const auto last = static_cast<int32_t>(dialog.rows().size()) - 1;
    dialog.selectRow(last);
    press(LocalizationDialog::TRANSLATION, ui::VK_RETURN);
    EXPECT_EQ(dialog.selectedRow(), last);
}

// Enter and Ctrl+Down take the typed text over and go to the next row with
// the focus still in the field it was in, the translation field enabled.
TEST_F(LocalizationDialogTest, MovingToTheNextRowKeepsTheFocusInItsField) {
    // COUNTED and TRAILING both sort after PLAIN, so rows up to row + 2 exist for the two moves
    // down.
    const int32_t row = rowOf(PLAIN.getId());
    dialog.selectRow(row);
    const ui::WindowHandle translation = ui::getDlgItem(dialog.m_hWnd, LocalizationDialog::TRANSLATION);
    const ui::WindowHandle native = ui::getDlgItem(dialog.m_hWnd, LocalizationDialog::NATIVE);
    // press posts to a control whether or not it has the focus, so the focus is set by hand to
    // have something to compare with.
    ui::setFocus(translation);
    // Nothing calls commitTranslation in this test: the key itself has to take the text over
    // before the row changes.
    ui::setWindowText(translation, u"Klartext");
    press(LocalizationDialog::TRANSLATION, ui::VK_RETURN);
    EXPECT_EQ(german->getMessageText(PLAIN.getId()), u"Klartext");
    EXPECT_EQ(dialog.selectedRow(), row + 1);
    EXPECT_EQ(ui::getFocus(), translation);
    // A disabled field takes no typing even with the focus on it, so both are checked.
    EXPECT_TRUE(ui::isWindowEnabled(translation));
    ui::setWindowText(translation, u"noch einer");
    press(LocalizationDialog::TRANSLATION, ui::VK_DOWN, true);
    // Which message stands in this row depends on the registered texts, so the translation is read
    // from the row and not by message id.
    EXPECT_EQ(dialog.rows()[static_cast<size_t>(row + 1)].translation, u"noch einer");
    EXPECT_EQ(dialog.selectedRow(), row + 2);
    EXPECT_EQ(ui::getFocus(), translation);
    // The same rule for the other field: a move started in the native field must not pull the
    // focus to the translation.
    ui::setFocus(native);
    press(LocalizationDialog::NATIVE, ui::VK_UP, true);
    EXPECT_EQ(dialog.selectedRow(), row + 1);
    EXPECT_EQ(ui::getFocus(), native);
    EXPECT_TRUE(ui::isWindowEnabled(translation));
}

// An empty find goes to the next untranslated row and round to the top; a
// text finds native texts and translations in turn; match case is kept.
TEST_F(LocalizationDialogTest, FindGoesOnFromTheSelectedRowAndWraps) {
    // Fills every row but message 0 and TRAILING, which leaves the find two places to stop at.
    // SetUp empties just the four named texts, so the other rows keep their "x" in the locale, and
    // a test that runs later must not count on them being untranslated.
    for (const auto& row : dialog.rows()) {
        if (row.id != 0 && row.id != TRAILING.getId()) {
            german->setMessage(row.id, u"x");
        }
    }
    dialog.selectLocale(u"Deutsch");
    dialog.selectRow(rowOf(TRAILING.getId()));
    // The find field is still empty. No row after TRAILING is untranslated, so the search passes
    // the end and stops at the top, and the second call comes down to TRAILING again.
    dialog.findNextCommand();
    EXPECT_EQ(dialog.selectedRow(), 0);
    dialog.findNextCommand();
    EXPECT_EQ(dialog.selectedRow(), rowOf(TRAILING.getId()));

    german->setMessage(COUNTED.getId(), u"Gefunden: %u von %u.");
    dialog.selectLocale(u"Deutsch");
    dialog.selectRow(0);
    // Changing the find text searches at once, with no find command. Capitals match "Gefunden"
    // because match case is still off.
    ui::setWindowText(ui::getDlgItem(dialog.m_hWnd, LocalizationDialog::FIND), u"GEFUNDEN");
    EXPECT_EQ(dialog.selectedRow(), rowOf(COUNTED.getId()));
    ui::sendMessage(ui::getDlgItem(dialog.m_hWnd, LocalizationDialog::MATCH_CASE), ui::BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.matchCase());
    // The dialog is still open here, so the setting must have been written by the click and not on
    // closing.
    const RegistryKey key = RegistryKey::open(
        RegistryKey::kCurrentUser, Product::getRegistryKey() + u"\\ui\\internationalization dialog",
        RegistryKey::kRead, RegistryKey::kDefaultView);
    // A missing value counts as 0 and fails the check just like a stored 0.
    EXPECT_EQ(key.getInteger(u"match case").valueOr(0), 1u);
    // This dialog has no window: the constructor alone must read the setting back.
    LocalizationDialog second;
    EXPECT_TRUE(second.matchCase());
}

// Other windows' texts and tooltips lead the editor to their messages.
TEST_F(LocalizationDialogTest, MessagesRequestedOrPointedAtAreSelected) {
    // The notice goes out to the process's locale listeners, not to the dialog by name, which is
    // how other windows reach an open editor.
    notifyMessageRequested(COUNTED.getId());
    EXPECT_EQ(dialog.selectedRow(), rowOf(COUNTED.getId()));
    german->setMessage(LEADING.getId(), u"Found");
    dialog.selectLocale(u"Deutsch");
    // The translation matches before the native text "Found %u of %u." could.
    notifyTextSelected(u"Found");
    EXPECT_EQ(dialog.selectedRow(), rowOf(LEADING.getId()));
    // TRAILING has no translation, so the native text decides here, and it is passed with the
    // space at its end.
    notifyTextSelected(u"Read %u lines ");
    EXPECT_EQ(dialog.selectedRow(), rowOf(TRAILING.getId()));
}

namespace {

// Has no dialog of its own, since the test runs one modally and the questions come from its close
// command.
class LocalizationCloseTest : public ::testing::Test {
protected:
    qortest::TempFolder home;

    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        // Registers one text, so that there is a row 1 besides the empty message 0.
        PLAIN.getId();
    }
};

}  // namespace

// Close asks per modified locale: Yes saves it, Cancel keeps the editor open.
// Esc with No ends without saving. A save that fails keeps the mark.
TEST_F(LocalizationCloseTest, CloseAsksPerLocaleAndAFailedSaveKeepsTheMark) {
    // The two locales take different roads when saved: Alpha has a path and is written straight
    // away, Beta has none and needs the file dialog first.
    Locale* first = findOrCreateLocale(u"Alpha");
    Locale* second = findOrCreateLocale(u"Beta");
    const std::filesystem::path alphaFile = home.path() / "alpha.xml";
    first->setSource(alphaFile.u16string());
    second->setSource(u"");
    // The folder "missing" is not created, so writing this file must fail.
    const std::filesystem::path blocked = home.path() / "missing" / "beta.xml";

    LocalizationDialog dialog;
    ui::InteractionScript script;
    // Runs while DoModal has the editor open. The answers queued further down are used up in order
    // by the boxes that the commands in here bring up, so a command added or moved changes which
    // box gets which answer.
    script.act(
        [&](const ui::Interaction& shown) {
            for (const char16_t* name : {u"Alpha", u"Beta"}) {
                dialog.selectLocale(name);
                // Row 0 is the empty text of message 0, so row 1 is the first with a real text.
                dialog.selectRow(1);
                ui::setWindowText(ui::getDlgItem(shown.window, LocalizationDialog::TRANSLATION), u"neu");
                dialog.commitTranslation();
            }
            // First close: Alpha is saved on Yes, then Cancel at Beta stops the closing.
            ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDOK, 0);
            // Cancel at the second question does not take back the first: Alpha stays saved and
            // unmarked.
            EXPECT_FALSE(dialog.isModified(u"Alpha"));
            EXPECT_TRUE(std::filesystem::exists(alphaFile));
            EXPECT_TRUE(dialog.isModified(u"Beta"));
            EXPECT_TRUE(ui::isWindow(shown.window));
            // Save as into a folder that is not there: the mark stays, and so
            // does the editor with the user's work.
            ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDOK, 0);
            EXPECT_TRUE(dialog.isModified(u"Beta"));
            // The path chosen in the file dialog must not stick to the locale when the file could
            // not be written.
            EXPECT_EQ(second->getSource(), u"");
            // -1 stands for a modal dialog that has no result yet, so the failed save has not
            // ended the editor.
            EXPECT_EQ(dialog.GetModalResult(), -1);
            EXPECT_EQ(ui::getWindowText(shown.window), u"Translation (modified)");
            // Esc asks one question, about leaving with modified locales. No lets the dialog end
            // with Beta unsaved.
            ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDCANCEL, 0);
        },
        LocalizationDialog::TEMPLATE_NAME);
    script.answer(ui::IDYES).answer(ui::IDCANCEL);  // first close: Alpha yes, Beta cancel
    script.answer(ui::IDYES);                       // second close: Beta yes, then Save as
    script.answer(ui::IDOK);                        // the save error
    script.answer(ui::IDNO);                        // Esc: no
    ui::CommonDialogProvider provider;
    provider.file = [&](const ui::FileDialogRequest&) {
        ui::FileDialogOutcome outcome;
        outcome.accepted = true;
        outcome.result = blocked.u16string();
        return outcome;
    };
    // The scope puts the provider in place of the real file dialog. It is declared after the
    // provider and so ends before it.
    const ui::CommonDialogProviderScope scope(provider);
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    // An answer left over would mean that an expected box did not come up.
    EXPECT_EQ(script.remaining(), 0u);
}

namespace {

// A text of this test: like a page's, it registers when first used, after
// start-up has read the locale that translates it.
const Message OPENED_LATER = "Shown by a page opened after start-up";

// Plays a program start: a locale file is laid in an installation folder, the registry is pointed
// at it, and the settings are initialized. "Deutsch" therefore comes from the file, before the
// page's text is first used.
class LocalizationStartUpTest : public ::testing::Test {
protected:
    qortest::TempFolder home;
    // Built from home, so it has to be declared after it.
    std::filesystem::path installation = home.path() / "installation";

    void SetUp() override {
        // Start-up may have run and locales may exist from earlier tests in the process. Both are
        // cleared, so that "Deutsch" can come from nowhere but the file below.
        resetSettingsStartup();
        destroyLocales();
        std::filesystem::create_directories(installation / "locales");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // start-up reads it.
        std::ofstream(installation / "locales" / "de.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<locale xmlns=\"http://www.varno.example/xml/2008/locale\">\n"
               "  <description>Deutsch</description><country>de</country>\n"
               "  <message name=\"Drill/Counterbore\">Bohren/Senken</message>\n"
               "  <message name=\"Shown by a page opened after start-up\">Von einer Seite</message>\n"
               "  <message name=\"Gone from the program\">Weg</message>\n"
               "</locale>\n";
        // Start-up finds the locales through this value, so it is written before
        // initializeSettings.
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kWrite,
                          RegistryKey::kDefaultView)
            .setText(u"installation folder", installation.u16string());
        initializeSettings();
    }
    void TearDown() override {
        resetSettingsStartup();
        destroyLocales();
        // Comes last, so that the next test starts with the built-in locale as the current one.
        setCurrentLocale(getNativeLocale(u"Built-in"));
    }
    // Gives an empty string when the file cannot be opened, so a save that wrote nothing fails the
    // searches below.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

}  // namespace

// A locale read at start-up, a page's text used afterwards, a translation
// typed: Save, Save as and Close write every translation of the program's
// texts, with "Keep deprecated" on or off; only a text the program does not
// have is left out when it is off.
TEST_F(LocalizationStartUpTest, EveryWayOfSavingKeepsTheProgramsTranslations) {
    Locale* german = findLocale(u"Deutsch");
    ASSERT_NE(german, nullptr);
    // The page's text, and one of a page never opened, are the program's.
    EXPECT_EQ(getMessageFlags(OPENED_LATER.getId()), 0);
    EXPECT_EQ(getMessageFlags(findMessageId(std::string_view("Drill/Counterbore"))), 0);
    // No code here registers this text, so it keeps the flag it got from the locale file. That
    // flag is what makes a text deprecated.
    EXPECT_EQ(getMessageFlags(findMessageId(std::string_view("Gone from the program"))), MESSAGE_FROM_FILE);

    enum Road { SAVE, SAVE_AS, CLOSE };
    // Three roads times two settings give six rounds over the same locale, so each round starts
    // with the translations the one before it left.
    for (const Road road : {SAVE, SAVE_AS, CLOSE}) {
        for (const bool keep : {true, false}) {
            SCOPED_TRACE(testing::Message() << "road " << road << ", keep deprecated " << keep);
            // Each round writes its own file, so no check can pass on an older one: SAVE with keep
            // gives "de-0-keep.xml", CLOSE without it "de-2.xml".
            const std::filesystem::path target =
                home.path() / ("de-" + std::to_string(road) + (keep ? "-keep" : "") + ".xml");
            // For Save as the locale has no path, so the target can come from nowhere but the file
            // dialog. The other roads must use the path set here.
            german->setSource(road == SAVE_AS ? u"" : target.u16string());
            ui::CommonDialogProvider provider;
            provider.file = [&](const ui::FileDialogRequest&) {
                ui::FileDialogOutcome outcome;
                outcome.accepted = true;
                outcome.result = target.u16string();
                // Filter 1 saves the locale as XML, filter 2 exports it as HTML.
                outcome.filterIndex = 1;
                return outcome;
            };
            const ui::CommonDialogProviderScope scope(provider);
            LocalizationDialog dialog;
            ui::InteractionScript script;
            script.act(
                [&](const ui::Interaction& shown) {
                    dialog.selectLocale(u"Deutsch");
                    // The new dialog of each round starts with the option on, even after a round
                    // that turned it off, so the command is sent just for the rounds without it.
                    if (!keep) {
                        ui::sendMessage(shown.window, ui::WM_COMMAND, LocalizationDialog::KEEP_DEPRECATED, 0);
                    }
                    EXPECT_EQ(dialog.keepDeprecated(), keep);
                    const auto& rows = dialog.rows();
                    for (size_t row = 0; row < rows.size(); ++row) {
                        if (rows[row].id == OPENED_LATER.getId()) {
                            // An empty note shows that the text is not taken for deprecated,
                            // though it was registered after the locale was read.
                            EXPECT_EQ(
                                dialog.cellText(static_cast<int32_t>(row), LocalizationDialog::COLUMN_NOTE),
                                u"");
                            dialog.selectRow(static_cast<int32_t>(row));
                        }
                    }
                    // From the second round on the locale already has this text. The CLOSE rounds
                    // still expect a question, so taking over the same text has to mark the locale
                    // as well.
                    ui::setWindowText(ui::getDlgItem(shown.window, LocalizationDialog::TRANSLATION),
                                      u"Von einer offenen Seite");
                    dialog.commitTranslation();
                    if (road != CLOSE) {
                        ui::sendMessage(shown.window, ui::WM_COMMAND,
                                        road == SAVE ? LocalizationDialog::SAVE : LocalizationDialog::SAVE_AS,
                                        0);
                        EXPECT_FALSE(dialog.isModified(u"Deutsch"));
                    }
                    // After Save or Save as nothing is modified, so this closes without a
                    // question. On the CLOSE road it brings up the one that is answered with Yes.
                    ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDOK, 0);
                },
                LocalizationDialog::TEMPLATE_NAME);
            if (road == CLOSE) {
                script.answer(ui::IDYES);
            }
            EXPECT_EQ(dialog.DoModal(), ui::IDOK);
            EXPECT_EQ(script.remaining(), 0u);
            const std::string saved = read(target);
            EXPECT_NE(saved.find("name=\"Drill/Counterbore\">Bohren/Senken<"), std::string::npos) << saved;
            EXPECT_NE(saved.find(">Von einer offenen Seite<"), std::string::npos) << saved;
            // One check for both settings: with keep the deprecated translation must be in the
            // file, without it the translation must be gone.
            EXPECT_EQ(saved.find(">Weg<") != std::string::npos, keep) << saved;
        }
    }
}

// Another XML document is refused with the open's message and adds no locale.
TEST_F(LocalizationDialogTest, OpeningAnotherXMLDocumentIsRefused) {
    {
        // Well-formed XML with a description, but its root is not a locale. The refusal has to
        // come from the kind of document, not from a parse error.
        std::FILE* other = std::fopen((home.path() / "settings.xml").c_str(), "w");
        std::fputs("<?xml version=\"1.0\"?>\n<settings><description>x</description></settings>\n", other);
        std::fclose(other);
    }
    const size_t before = getLocaleNames().size();
    const Locale* edited = dialog.editedLocale();
    ui::CommonDialogProvider provider;
    provider.file = [&](const ui::FileDialogRequest&) {
        ui::FileDialogOutcome outcome;
        outcome.accepted = true;
        outcome.result = (home.path() / "settings.xml").u16string();
        return outcome;
    };
    const ui::CommonDialogProviderScope scope(provider);
    // Empties the journal, so that the last check of this test sees just the boxes of this
    // command.
    ui::clearInteractionJournal();
    ui::InteractionScript script;
    script.answer(ui::IDOK);
    ui::sendMessage(dialog.m_hWnd, ui::WM_COMMAND, LocalizationDialog::OPEN, 0);
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_EQ(getLocaleNames().size(), before);
    // The description in the file would have been the locale's name.
    EXPECT_EQ(findLocale(u"x"), nullptr);
    EXPECT_EQ(dialog.editedLocale(), edited);
    EXPECT_TRUE(ui::unscriptedInteractions().empty());
}

// The window is no smaller than 448 x 384.
TEST_F(LocalizationDialogTest, SizingStopsAtTheSmallestSize) {
    // Asks for far less than the minimum in both directions; the window must stop at its smallest
    // size instead.
    ui::setWindowPos(dialog.m_hWnd, nullptr, 0, 0, 100, 100, ui::SWP_NOMOVE | ui::SWP_NOZORDER);
    ui::Rect window;
    ui::getWindowRect(dialog.m_hWnd, window);
    EXPECT_EQ(window.width(), LocalizationDialog::MINIMUM_WIDTH);
    EXPECT_EQ(window.height(), LocalizationDialog::MINIMUM_HEIGHT);
}

// Save as with the HTML filter exports the locale through the stylesheet: the
// page holds its description and texts; the locale keeps its path and mark. A
// page that cannot be written leaves the old file as it was.
TEST_F(LocalizationDialogTest, SaveAsHTMLExportsThePageWholeOrNotAtAll) {
    Options::Values values;
    values.stylesheetFolder = fromUTF8(QOR_STYLESHEET_FOLDER);
    Options::options().set(values);
    // The context is made anew after the options are set, so that it works with the stylesheet
    // folder given above.
    ApplicationContext::destroy();
    ApplicationContext::create();
    // The characters &, < and > have a meaning in HTML, so the page must hold them escaped.
    german->setMessage(PLAIN.getId(), u"Klartext & <mehr>");
    german->setSource(u"");
    dialog.selectLocale(u"Deutsch");
    const std::filesystem::path page = home.path() / "deutsch.html";
    const std::filesystem::path folderPage = home.path() / "taken";
    // A folder already stands at the path of the second target, so no page can be written there.
    std::filesystem::create_directories(folderPage);
    for (const std::filesystem::path& target : {page, folderPage}) {
        ui::CommonDialogProvider provider;
        provider.file = [&](const ui::FileDialogRequest&) {
            ui::FileDialogOutcome outcome;
            outcome.accepted = true;
            outcome.result = target.u16string();
            outcome.filterIndex = 2;
            return outcome;
        };
        const ui::CommonDialogProviderScope scope(provider);
        ui::InteractionScript script;
        if (target == folderPage) {
            script.answer(ui::IDOK);  // the export's error
        }
        // The result is true for both targets: a failed export is told in its box, not by the
        // return value.
        EXPECT_TRUE(dialog.saveLocaleAs(german));
        EXPECT_EQ(script.remaining(), 0u);
    }
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<h1>Deutsch</h1>"), std::string::npos) << html.substr(0, 400);
    EXPECT_NE(html.find("Klartext &amp; &lt;mehr&gt;"), std::string::npos);
    // The native text is on the page next to its translation.
    EXPECT_NE(html.find(" Plain text without conversions "), std::string::npos);
    // An export is not a save: the locale does not take the page as its file.
    EXPECT_EQ(german->getSource(), u"");
    EXPECT_TRUE(std::filesystem::is_directory(folderPage));
    // Puts the default options back for the tests that follow, after the context that used the
    // changed ones is gone.
    ApplicationContext::destroy();
    Options::options().set(Options::Values());
}

// "Character map" starts the desktop's character map found on PATH, and is
// greyed where there is none.
TEST_F(LocalizationDialogTest, CharacterMapStartsTheDesktopsOneWhereThereIsOne) {
    const char* saved = std::getenv("PATH");
    // Copied into a string, because setenv may overwrite or free what getenv returned.
    const std::string oldPath = saved != nullptr ? saved : "";
    const std::filesystem::path bin = home.path() / "bin";
    std::filesystem::create_directories(bin);
    ::setenv("PATH", bin.c_str(), 1);
    EXPECT_EQ(findCharacterMap(), u"");
    {
        std::ofstream program(bin / "kcharselect");
        program << "#!/bin/sh\n";
    }
    // A file made by a stream is not executable, so it is given the right to run before the search
    // is repeated.
    std::filesystem::permissions(bin / "kcharselect", std::filesystem::perms::owner_all);
    EXPECT_EQ(findCharacterMap(), (bin / "kcharselect").u16string());
    // Has to exist before the command is sent, so that the start of the program is recorded.
    ShellOpenRecording recording;
    ui::sendMessage(dialog.m_hWnd, ui::WM_COMMAND, LocalizationDialog::CHARACTER_MAP, 0);
    ::setenv("PATH", oldPath.c_str(), 1);
    // PATH is put back before this line, since a failed ASSERT leaves the test at once.
    ASSERT_EQ(recording.opens().size(), 1u);
    EXPECT_EQ(recording.opens()[0].commandLine, std::vector<std::string>{(bin / "kcharselect").string()});
}

TEST(LocalizationOpenTest, NoOwnerOpensNothing) { EXPECT_FALSE(panels::showLocalizationDialog(nullptr)); }

// New locales take the next free "unnamed" name; a duplicate has its own texts.
TEST_F(LocalizationDialogTest, CreatedAndDuplicatedLocalesTakeFreeNames) {
    const size_t before = getLocaleNames().size();
    german->setMessage(PLAIN.getId(), u"Klartext");
    // The copy becomes the edited locale and takes a free name like an empty one, not a name made
    // from "Deutsch".
    ui::sendMessage(dialog.m_hWnd, ui::WM_COMMAND, LocalizationDialog::DUPLICATE, 0);
    const std::u16string first = Locale::getDescription(dialog.editedLocale());
    ui::sendMessage(dialog.m_hWnd, ui::WM_COMMAND, LocalizationDialog::CREATE_EMPTY, 0);
    const std::u16string second = Locale::getDescription(dialog.editedLocale());
    // A second editor has to skip the names taken in the first, as both work on the one table of
    // locales in the process.
    LocalizationDialog again;
    ASSERT_TRUE(again.Create(LocalizationDialog::TEMPLATE_NAME, nullptr));
    ui::sendMessage(again.m_hWnd, ui::WM_COMMAND, LocalizationDialog::CREATE_EMPTY, 0);
    // All three names are compared as one string, so a failure shows them together. The numbers
    // hold while no earlier test in the process has left an "unnamed" locale behind.
    EXPECT_EQ(first + u" " + second + u" " + Locale::getDescription(again.editedLocale()),
              u"unnamed1 unnamed2 unnamed3");
    EXPECT_EQ(getLocaleNames().size(), before + 3);
    // The copy is in no file yet, so it counts as modified from the start.
    EXPECT_TRUE(dialog.isModified(u"unnamed1"));

    Locale* copy = findLocale(u"unnamed1");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMessageText(PLAIN.getId()), u"Klartext");
    // Changing the copy must not reach the locale it was made from.
    copy->setMessage(PLAIN.getId(), u"anders");
    EXPECT_EQ(german->getMessageText(PLAIN.getId()), u"Klartext");
    // TearDown closes the fixture's dialog but not this one.
    again.DestroyWindow();
}

// Three files with the middle one broken: the other two are read, one box
// tells where the broken one fails, and the last one read is shown.
TEST_F(LocalizationDialogTest, OpeningReadsEveryGoodFileAndReportsTheBrokenOne) {
    Locale* french = findOrCreateLocale(u"Francais");
    french->setMessage(PLAIN.getId(), u"Texte");
    Locale* dutch = findOrCreateLocale(u"Nederlands");
    dutch->setMessage(PLAIN.getId(), u"Tekst");
    ASSERT_TRUE(saveLocale(french, (home.path() / "fr.xml").u16string(), 3));
    ASSERT_TRUE(saveLocale(dutch, (home.path() / "nl.xml").u16string(), 3));
    {
        std::FILE* broken = std::fopen((home.path() / "bad.xml").c_str(), "w");
        std::fputs("<?xml version=\"1.0\"?>\n<locale>\n<unclosed>\n", broken);
        std::fclose(broken);
    }
    // Changed after the file was written, so finding "Tekst" again later proves that the file was
    // read over the locale already in the table.
    dutch->setMessage(PLAIN.getId(), u"veranderd");
    ui::CommonDialogProvider provider;
    provider.file = [&](const ui::FileDialogRequest&) {
        ui::FileDialogOutcome outcome;
        outcome.accepted = true;
        // A choice of several files comes as the folder followed by the names, each ended by a
        // zero, and one more zero at the end of the list. The zeros are added as characters,
        // because a literal converted to a string would stop at the first one.
        outcome.result = home.path().u16string() + u'\0' + u"fr.xml" + u'\0' + u"bad.xml" + u'\0' + u"nl.xml";
        outcome.result.push_back(u'\0');
        return outcome;
    };
    const ui::CommonDialogProviderScope scope(provider);
    ui::clearInteractionJournal();
    ui::InteractionScript script;
    script.answer(ui::IDOK);
    ui::sendMessage(dialog.m_hWnd, ui::WM_COMMAND, LocalizationDialog::OPEN, 0);
    EXPECT_EQ(Locale::getDescription(dialog.editedLocale()), u"Nederlands");
    EXPECT_EQ(dutch->getMessageText(PLAIN.getId()), u"Tekst");
    // What has just been read agrees with its file, so the locale carries no mark.
    EXPECT_FALSE(dialog.isModified(u"Nederlands"));
    // One box, for the broken file only.
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_TRUE(ui::unscriptedInteractions().empty());
}

// A name that is taken changes nothing; the same name with another country
// marks the locale modified.
TEST_F(LocalizationDialogTest, RenamingRefusesATakenName) {
    findOrCreateLocale(u"Taken");
    struct Case {
        std::u16string name;
        std::u16string country;
        std::u16string shownName;
        bool modified;
        size_t boxes;
    };
    // The cases build on each other: the refused name leaves "Deutsch" in place for the second,
    // and the third renames it for good, so that one has to stay last. In the second the locale
    // keeps its own name, which does not count as taken.
    const Case cases[] = {{u"Taken", u"de", u"Deutsch", false, 1},
                          {u"Deutsch", u"at", u"Deutsch", true, 0},
                          {u"German", u"de", u"German", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(toUTF8(c.name));
        ui::clearInteractionJournal();
        ui::InteractionScript script;
        script.act(
            [&](const ui::Interaction& shown) {
                ui::setWindowText(ui::getDlgItem(shown.window, panels::RenameLocaleDialog::NAME), c.name);
                ui::setWindowText(ui::getDlgItem(shown.window, panels::RenameLocaleDialog::COUNTRY),
                                  c.country);
                ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDOK, 0);
            },
            panels::RenameLocaleDialog::TEMPLATE_NAME);
        // One OK is queued in every case, but just the refusal has a box to use it. So 1 - 1 = 0
        // answers remain for the taken name and 1 - 0 = 1 for the others.
        script.answer(ui::IDOK);
        ui::sendMessage(dialog.m_hWnd, ui::WM_COMMAND, LocalizationDialog::RENAME, 0);
        EXPECT_EQ(Locale::getDescription(dialog.editedLocale()), c.shownName);
        EXPECT_EQ(dialog.isModified(c.shownName), c.modified);
        EXPECT_EQ(script.remaining(), 1u - c.boxes);
    }
    EXPECT_EQ(findLocale(u"Deutsch"), nullptr);
    // The third case set the country back to "de" after the second had made it "at".
    EXPECT_EQ(Locale::getCountry(findLocale(u"German")), u"de");
}

// Two lines typed into the information come back with one line feed.
TEST(RenameLocaleDialogTest, InformationComesBackWithoutCarriageReturns) {
    // This test has no fixture, so it sets the current locale itself before the dialog is shown.
    setCurrentLocale(getNativeLocale(u"Built-in"));
    panels::RenameLocaleDialog dialog;
    // Set before DoModal, which must carry it into the name field; the script checks that it
    // arrived.
    dialog.name = u"Deutsch";
    ui::InteractionScript script;
    script.act(
        [&](const ui::Interaction& shown) {
            ui::setWindowText(ui::getDlgItem(shown.window, panels::RenameLocaleDialog::INFORMATION),
                              u"first\r\nsecond");
            EXPECT_EQ(ui::getWindowText(ui::getDlgItem(shown.window, panels::RenameLocaleDialog::NAME)),
                      u"Deutsch");
            ui::sendMessage(shown.window, ui::WM_COMMAND, ui::IDOK, 0);
        },
        panels::RenameLocaleDialog::TEMPLATE_NAME);
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    // The text is read after the dialog has closed, so it must have been copied out of the field
    // on OK.
    EXPECT_EQ(dialog.information, u"first\nsecond");
}
