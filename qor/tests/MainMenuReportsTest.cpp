#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/DateTime.h"
#include "base/MessageQueue.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Process.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/WindowGeometry.h"
#include "platform/ui/core/Windows.h"
#include "qor/OperationDisplayText.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/parameters/ParameterID.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"
#include "qor/ui/manager/MemoDialog.h"
#include "qor/ui/manager/MessageDialog.h"
#include "qor/ui/reports/MainMenuReports.h"
#include "qor/ui/reports/SystemFacts.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/Records.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;

namespace {

constexpr int32_t STORED_AT = 1700000000;

class MainMenuReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        // The test's host numbers its operations from 1: no messages another
        // test left for those numbers stay.
        OperationCache::reset();
        platform::ui::clearInteractionJournal();
        control::setTime(STORED_AT);
    }
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
        OperationCache::refresh();
    }

    // A C-hook operation of the owner storing a set of the given version, or
    // damaged bytes in place of a set.
    uint32_t addOperation(const std::string& owner, bool readable, int32_t build = 32854) {
        mastercam::operation record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        mastercam::Operation(&record).setHookFileName(owner);
        Parameters set(Strategy::PARALLEL, UNIT_MILLIMETERS);
        set.set<int>(ParameterID::MAJOR, 24);
        set.set<int>(ParameterID::MINOR, 1);
        set.set<int>(ParameterID::MICRO, 2);
        set.set<int>(ParameterID::BUILD, build);
        std::vector<uint8_t> block = writeParameterStream(set);
        if (!readable) {
            block.assign(64, 0xEE);
        }
        mastercam::setMetaInformation(&record, block.data(), block.size());
        const auto id = static_cast<uint32_t>(control::addOperation(record));
        MasterCam::beginSession();
        return id;
    }
    void refresh() {
        MasterCam::beginSession();
        OperationCache::refresh();
        MasterCam::reloadOperations();
    }

    control::HostScope host;
};

// What the memo and the log showed while they were open.
struct ShownDialog {
    std::u16string title;
    std::u16string text;
    bool okVisible = true;
};

// A script step that reads the dialog's title and its text control, then closes it.
platform::ui::ScriptStep readAndClose(const char16_t* templateName, int32_t textId, ShownDialog& shown) {
    return {templateName,
            [textId, &shown](const platform::ui::Interaction& interaction) {
                shown.title = platform::ui::getWindowText(interaction.window);
                shown.text =
                    platform::ui::getWindowText(platform::ui::getDlgItem(interaction.window, textId));
                shown.okVisible = platform::ui::isWindowVisible(
                    platform::ui::getDlgItem(interaction.window, platform::ui::IDOK));
                platform::ui::sendMessage(interaction.window, platform::ui::WM_CLOSE);
            },
            std::nullopt,
            {},
            {}};
}

std::u16string storedText() {
    const DateTime local = DateTime::fromSecondsSince1970(STORED_AT).toLocal();
    return local.toLongDateText() + u" " + local.toTimeText();
}

}  // namespace

// Three operations of the add-in, the second unreadable, one of the earlier
// add-in's and one of another library: the memo lists the add-in's and the
// earlier one's, and the log every operation that kept messages.
TEST_F(MainMenuReportsTest, ModificationInfoAndLogOfTheOperations) {
    const uint32_t first = addOperation("qor.dll", true);
    const uint32_t second = addOperation("QOR.DLL", false);
    const uint32_t third = addOperation("qor.dll", true, 40000);
    const uint32_t earlier = addOperation("tarvix.dll", true);
    const uint32_t other = addOperation("other.dll", true);
    refresh();
    OperationCache::setMessages(first,
                                {QueuedMessage{u"Finished.", 0, 0}, QueuedMessage{u"Too deep.", 0, 2}});
    OperationCache::setMessages(other, {QueuedMessage{u"Failed.", 0, 1}});

    ShownDialog memo;
    ShownDialog log;
    platform::ui::InteractionScript script;
    script.then(readAndClose(panels::MemoDialog::TEMPLATE_NAME, panels::MemoDialog::TEXT, memo))
        .then(readAndClose(panels::MessageDialog::TEMPLATE_NAME, panels::MessageDialog::LOG, log));
    showModificationInfo();
    showOperationLog();
    EXPECT_EQ(script.remaining(), 0u);

    // The memo is read-only.
    EXPECT_EQ(memo.title, u"Modification Info");
    EXPECT_FALSE(memo.okVisible);
    const std::u16string stored = storedText();
    auto listed = [&](uint32_t id, const std::u16string& version) {
        return getOperationDisplayNameById(id) + u"\r\n  Last modified: " + stored + u"\r\n  Modified by: " +
               version + u"\r\n";
    };
    EXPECT_EQ(memo.text,
              u"Modifications for Lumaro operations.\r\n\r\n" + listed(first, u"24.1.2.32854") + u"\r\n" +
                  getOperationDisplayNameById(second) + u"\r\n  Failed to read operation.\r\n\r\n" +
                  listed(third, u"24.1.2.40000") + u"\r\n" + listed(earlier, u"24.1.2.32854") +
                  u"  This operation was stored by Tarvix.\r\n"
                  u"  You need to convert the operation to use it with Lumaro for Mastercam.\r\n\r\n");

    // Each operation's name as a heading, its messages with their kinds'
    // prefixes, an empty line after them.
    EXPECT_EQ(log.title, u"Log");
    EXPECT_EQ(log.text, getOperationDisplayNameById(first) +
                            u"\nInformation: Finished.\nWarning: Too deep.\n\n" +
                            getOperationDisplayNameById(other) + u"\nError: Failed.\n\n");
}

TEST_F(MainMenuReportsTest, WithoutOperationsTheDialogsOpenAllTheSame) {
    refresh();
    ShownDialog memo;
    ShownDialog log;
    {
        platform::ui::InteractionScript script;
        script.then(readAndClose(panels::MemoDialog::TEMPLATE_NAME, panels::MemoDialog::TEXT, memo))
            .then(readAndClose(panels::MessageDialog::TEMPLATE_NAME, panels::MessageDialog::LOG, log));
        showModificationInfo();
        showOperationLog();
    }
    EXPECT_EQ(memo.text, u"Modifications for Lumaro operations.\r\n\r\n");
    EXPECT_EQ(log.text, u"");
    // Unanswered, both open and close all the same; the interface layer journals them.
    platform::ui::clearInteractionJournal();
    showModificationInfo();
    showOperationLog();
    EXPECT_EQ(platform::ui::unscriptedInteractions().size(), 2u);
}

namespace {

// This machine, with a system name that has a character outside the basic
// plane and a lone surrogate, and the slow measurements left out.
class UnmappableMachine : public report::SystemFacts {
public:
    std::u16string systemName() const override {
        return std::u16string{u'L', 0xD83D, 0xDE00, u' ', 0xD800, u'!'};
    }
    uint32_t frequency() const override { return 0; }
    uint64_t measureBandwidth(report::Bandwidth, uint64_t, uint32_t) const override { return 0; }
    std::optional<report::OpenGLInformation> probeOpenGL(const platform::ui::Rect*) const override {
        return std::nullopt;
    }
};

}  // namespace

// The report replaces the file of an earlier one and is handed to the desktop;
// its text is in the process's code page (UTF-8: every character has its form
// but a lone surrogate, which becomes '_'). A folder that cannot be made is told and nothing is opened.
TEST_F(MainMenuReportsTest, SystemReportIsWrittenWholeAndOpened) {
    qortest::TempFolder temp;
    UnmappableMachine machine;
    report::setSystemFacts(&machine);
    ShellOpenRecording shell;
    const std::filesystem::path folder = temp / "cache/qor/tmp/Lumaro";
    showSystemReport();
    ASSERT_EQ(shell.opens().size(), 1u) << control::shownMessages().back();
    // The machine's facts are the user's own: no one else may read the file.
    EXPECT_EQ(
        std::filesystem::status(folder / "system-report.txt").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    { std::ofstream(folder / "system-report.txt") << std::string(200000, 'x'); }
    showSystemReport();
    ASSERT_EQ(shell.opens().size(), 2u);
    const std::filesystem::path report = toUTF8(shell.opens()[0].target);
    EXPECT_EQ(report, folder / "system-report.txt");
    const std::string text = qortest::readFile(report);
    EXPECT_EQ(text.rfind("Lumaro for Mastercam System Report\r\n", 0), 0u);
    EXPECT_NE(text.find("Mastercam version: "), std::string::npos);
    EXPECT_NE(text.find("Operating system: L\xF0\x9F\x98\x80 _!\r\n"), std::string::npos)
        << text.substr(0, 800);
    EXPECT_EQ(text.find(std::string(101, 'x')), std::string::npos);

    std::filesystem::remove_all(folder);
    { std::ofstream(folder) << "a file where the folder belongs"; }
    const size_t shown = control::shownMessages().size();
    showSystemReport();
    report::setSystemFacts(nullptr);
    EXPECT_EQ(shell.opens().size(), 2u);
    ASSERT_EQ(control::shownMessages().size(), shown + 1);
    EXPECT_EQ(control::shownMessages().back(), "Lumaro for Mastercam: Failed to create temporary folder.");
}
