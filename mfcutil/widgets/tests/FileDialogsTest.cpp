// The common-dialog records: what each asks of the dialog and how the
// answer is read back into the record.

#include "mfcutil/widgets/FileDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "platform/os/Environment.h"
#include "platform/ui/dialogs/CommonDialogs.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace ui = platform::ui;
using namespace mfcutil::widgets;

// Builds a provider that fills just the file-dialog slot; the other two slots stay null. The
// outcome is captured by value, so the same answer comes back on each run. The request is copied
// out through `asked`, which must outlive the provider because only the pointer is captured.
ui::CommonDialogProvider fileAnswer(ui::FileDialogOutcome outcome, ui::FileDialogRequest* asked = nullptr) {
    return {[outcome, asked](const ui::FileDialogRequest& request) {
                if (asked != nullptr) {
                    *asked = request;
                }
                return outcome;
            },
            nullptr, nullptr};
}

TEST(FileDialogsTest, OpenAsksWithItsFiltersAndReadsASeveralFileAnswer) {
    ui::FileDialogRequest asked;
    // The explicit length keeps the embedded nulls, which a plain literal conversion would stop
    // at: 5 for "/data", 5 for each name and 2 separators make 17. The first part is the folder,
    // the rest are bare file names.
    ui::CommonDialogProviderScope provider(
        fileAnswer({true, std::u16string(u"/data\0a.xml\0b.xml", 17), 1, {}}, &asked));
    OpenFileDialog dialog;
    dialog.options |= OpenFileDialog::MULTIPLE;
    dialog.title = u"Import";
    dialog.folder = u"/home";
    dialog.addFilter(u"XML", u"*.xml");
    dialog.addFilter(u"All", u"*.*");
    // The description takes precedence over the index: 5 is past the two filters, yet the request
    // must ask for "All". The request counts filters from 1, so the second one is sent as 2.
    dialog.selectedFilterDescription = u"All";
    dialog.selectedFilter = 5;
    ASSERT_TRUE(dialog.run());
    // Descriptions and patterns alternate, each closed by a null, with one more null ending the
    // list: 3+1+5+1+3+1+3+1+1 = 19 characters.
    EXPECT_EQ(asked.filter, std::u16string(u"XML\0*.xml\0All\0*.*\0\0", 19));
    EXPECT_EQ(asked.filterIndex, 2u);
    EXPECT_EQ(asked.bufferSize, 4096u);
    EXPECT_EQ(asked.initialFolder, u"/home");
    // Masking with the three flags leaves the check indifferent to whatever other flags the
    // request carries.
    EXPECT_EQ(asked.flags & (ui::OFN_ALLOWMULTISELECT | ui::OFN_HIDEREADONLY | ui::OFN_FILEMUSTEXIST),
              ui::OFN_ALLOWMULTISELECT | ui::OFN_HIDEREADONLY | ui::OFN_FILEMUSTEXIST);
    EXPECT_EQ(dialog.folder, u"/data");
    EXPECT_EQ(dialog.files, (std::vector<std::u16string>{u"a.xml", u"b.xml"}));
    // The answer's filter 1 is read back as 0, since the record counts from 0. This also replaces
    // the out-of-range 5 set before the run.
    EXPECT_EQ(dialog.selectedFilter, 0u);

    // One file: the path, and the folder as the answer's part before the name.
    ui::CommonDialogProviderScope single(fileAnswer({true, u"/data/part.stl", 1, {}}));
    // The provider installed last answers, although the earlier one is still in scope.
    OpenFileDialog one;
    ASSERT_TRUE(one.run());
    EXPECT_EQ(one.path, u"/data/part.stl");
    EXPECT_EQ(one.files, std::vector<std::u16string>{u"part.stl"});
    // Comparing the first five characters accepts the folder with or without a trailing separator.
    EXPECT_EQ(one.folder.substr(0, 5), u"/data");

    // A cancelled dialog must leave the record alone. The answer carries another path on purpose,
    // and `one` is reused so that its earlier path would show an overwrite.
    ui::CommonDialogProviderScope cancel(fileAnswer({false, u"/other/x.stl", 1, {}}));
    EXPECT_FALSE(one.run());
    EXPECT_EQ(one.path, u"/data/part.stl");
}

TEST(FileDialogsTest, FolderModePicksTheFolderShownOrTheItemSelected) {
    getNativeLocale(u"Built-in");
    struct Case {
        // Folder mode takes its result from the browse entries, each a folder shown and the item
        // selected in it. With "/data" and no item the path is "/data" and the folder its parent
        // "/"; with "parts" selected they become "/data/parts" and "/data".
        std::vector<ui::FileDialogBrowse> browse;
        std::u16string path;
        std::u16string folder;
    };
    const Case cases[] = {
        {{{u"/data", u""}}, u"/data", u"/"},
        {{{u"/data", u"parts"}}, u"/data/parts", u"/data"},
    };
    for (const Case& c : cases) {
        ui::FileDialogOutcome outcome;
        // Apart from acceptance only the browse entries are filled in, so the expected paths have
        // to be worked out from them.
        outcome.accepted = true;
        outcome.browse = c.browse;
        ui::CommonDialogProviderScope provider(fileAnswer(outcome));
        OpenFileDialog dialog;
        // Plain assignment replaces the default options here, where the other file dialog tests
        // add to them.
        dialog.options = OpenFileDialog::FOLDER_MODE;
        ASSERT_TRUE(dialog.run());
        EXPECT_EQ(dialog.path, c.path);
        EXPECT_EQ(dialog.folder, c.folder);
    }
}

TEST(FileDialogsTest, SaveStartsWithAPathThatFitsAndNamesItsFilter) {
    ui::FileDialogRequest asked;
    ui::CommonDialogProviderScope provider(fileAnswer({true, u"/out/part.wrl", 2, {}}, &asked));
    SaveFileDialog dialog;
    dialog.options |= SaveFileDialog::SHOW_PATH;
    // 2000 characters cannot fit the 1024-character buffer checked below, so the request goes out
    // with an empty name instead of a cut one.
    dialog.path = std::u16string(2000, u'x');
    dialog.addFilter(u"STL", u"*.stl");
    dialog.addFilter(u"VRML", u"*.wrl");
    ASSERT_TRUE(dialog.run());
    EXPECT_EQ(asked.initialName, u"");  // too long for the name box
    EXPECT_EQ(asked.bufferSize, 1024u);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(dialog.path, u"/out/part.wrl");
    // The answer's 2 counts from 1 and becomes index 1, the "VRML" filter.
    EXPECT_EQ(dialog.selectedFilter, 1u);
    EXPECT_EQ(dialog.getSelectedFilter(), u"VRML");
    // Index 2 is one past the last of the two filters; the lookup then gives an empty text.
    dialog.selectedFilter = 2;
    EXPECT_EQ(dialog.getSelectedFilter(), u"");

    // The same record runs again with a path that fits, showing that the empty name above came
    // from the length alone.
    dialog.path = u"/out/first.stl";
    ASSERT_TRUE(dialog.run());
    EXPECT_EQ(asked.initialName, u"/out/first.stl");
}

// The home folder, where the folder dialog starts, is the one this process's
// environment names, also when the library itself set it.
TEST(FileDialogsTest, FolderDialogStartsAtTheHomeTheProcessNames) {
    qortest::TempFolder temp;
    std::string previous;
    // The old value and whether there was one are kept, because the variable belongs to the whole
    // process and later tests would see the change.
    const bool hadHome = platform::getEnvironmentVariable("HOME", previous);
    ASSERT_TRUE(platform::setEnvironmentVariable("HOME", temp.path().string()));
    ui::BrowseInfo asked;
    // The folder dialog has the third slot. The callback captures by reference, so `temp` and
    // `asked` are declared before the provider.
    ui::CommonDialogProviderScope provider({nullptr, nullptr, [&](const ui::BrowseInfo& info) {
                                                asked = info;
                                                return ui::FolderDialogOutcome{true, temp.path().u16string()};
                                            }});
    FolderDialog folders;
    folders.startAtComputer = false;
    // The result is stored, not asserted at once: a failing ASSERT returns from the test and would
    // skip putting HOME back.
    const bool chosen = folders.run();
    platform::setEnvironmentVariable("HOME", hadHome ? previous : std::string());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(asked.root, temp.path().u16string());
}

TEST(FileDialogsTest, FolderChoiceFollowsALinkAndColoursKeepTheCustomOnes) {
    qortest::TempFolder temp;
    const std::filesystem::path target = temp / "target";
    std::filesystem::create_directories(target);
    // The dialog will answer with the link, while the record must end up holding the folder the
    // link points to.
    std::filesystem::create_directory_symlink(target, temp / "link");
    ui::BrowseInfo asked;
    ui::CommonDialogProviderScope provider(
        {nullptr, nullptr, [&](const ui::BrowseInfo& info) {
             asked = info;
             return ui::FolderDialogOutcome{true, (temp / "link").u16string()};
         }});
    FolderDialog folders;
    folders.options = 1;
    // An explicit root is passed on as it is, and the start folder travels separately from it.
    folders.rootFolder = temp.path().u16string();
    folders.folder = u"/start";
    ASSERT_TRUE(folders.run());
    EXPECT_EQ(asked.root, temp.path().u16string());
    EXPECT_EQ(asked.initialFolder, u"/start");
    EXPECT_EQ(folders.folder, target.u16string());

    std::array<uint32_t, 16> shown{};
    ui::CommonDialogProviderScope colours(
        {nullptr,
         [&](const ui::ChooseColorRecord& record, const std::array<uint32_t, 16>& custom) {
             shown = custom;
             // The answer flips the low byte, so 0x00FF00 comes back as 0x00FFFF, and returns the
             // custom colours with only the first one changed.
             ui::ColorDialogOutcome outcome{true, record.color ^ 0xFF, custom};
             outcome.customColors[0] = 0x123456;
             return outcome;
         },
         nullptr});
    ColorDialog colour;
    colour.colour = 0x00FF00;
    ASSERT_TRUE(colour.run());
    EXPECT_EQ(colour.colour, 0x00FFFFu);
    // `shown` starts as zeros, so white here can only come from the colours the dialog was offered
    // on its first run.
    EXPECT_EQ(shown[0], 0xFFFFFFu);
    ASSERT_TRUE(colour.run());
    EXPECT_EQ(shown[0], 0x123456u);  // the user's custom colour is offered again
}

}  // namespace
