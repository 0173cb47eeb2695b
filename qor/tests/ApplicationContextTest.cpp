/*
 * Checks how the application context picks its folders and how it starts the script engine. The
 * context is a single shared object, so tests first write the registry or the global options and
 * then make a fresh context that sees them. Installation, kernel and temporary folders are each
 * checked for which setting wins. Since options and the engine's start function outlive a test,
 * the fixture puts them back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Module.h"
#include "base/locale/LocaleTable.h"
#include "base/system/Path.h"
#include "base/system/Registry.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "standins/mastercam/HostControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
namespace control = mastercam::control;

namespace {

// Writes the installation folder under the user's or the machine's root. The machine's value goes
// to the 64-bit view of the registry, the user's to the default view.
void setInstallationFolder(RegistryKey::Root root, const std::u16string& folder) {
    RegistryKey key = RegistryKey::open(
        root, Product::getRegistryKey(), RegistryKey::kWrite,
        root == RegistryKey::kLocalMachine ? RegistryKey::k64BitView : RegistryKey::kDefaultView);
    key.setText(u"installation folder", folder);
}

class ApplicationContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        ApplicationContext::destroy();
    }
    void TearDown() override {
        ApplicationContext::destroy();
        // The start function set by a test may refer to that test's local variables, so it must be
        // replaced before another context is created.
        ApplicationContext::setScriptEngineStart({});
        Options::options().set(Options::Values());
    }
    // Drops the current context before making a new one, so the settings written just before the
    // call take effect. A reference from an earlier call must not be used afterwards.
    static const ApplicationContext& fresh() {
        ApplicationContext::destroy();
        return ApplicationContext::create();
    }

    qortest::TempFolder folder;
    control::HostScope host;
};

}  // namespace

TEST_F(ApplicationContextTest, InstallationFolderFromTheSettingElseTheLibrarysFolder) {
    // With neither registry value written, the folder that holds this module is used.
    EXPECT_EQ(fresh().installationFolder, getFolder(getModulePath(getThisModule())));
    setInstallationFolder(RegistryKey::kLocalMachine, u"/opt/machine");
    EXPECT_EQ(fresh().installationFolder, u"/opt/machine");
    // The user's value wins, used as it stands even for a folder that does not exist...
    setInstallationFolder(RegistryKey::kCurrentUser, u"/no/such/folder");
    EXPECT_EQ(fresh().installationFolder, u"/no/such/folder");
    // ...and even when empty.
    setInstallationFolder(RegistryKey::kCurrentUser, u"");
    // An empty value still counts as set, so it hides the machine's value as well as the module's
    // folder.
    EXPECT_EQ(fresh().installationFolder, u"");
}

TEST_F(ApplicationContextTest, KernelFoldersByBetaModeAndSelection) {
    setInstallationFolder(RegistryKey::kCurrentUser, u"/opt/qor");
    struct Case {
        bool beta;
        uint32_t selection;
        // The folder before the installation folder, or empty for none.
        std::u16string first;
    };
    // Outside beta mode the selection is ignored. In beta mode 0 adds no folder, 1 to 3 pick the
    // folder of that number, and 5, which has no folder of its own, picks the first.
    const Case cases[] = {
        {false, 0, u""},        {false, 1, u""},        {false, 3, u""},          {true, 0, u""},
        {true, 1, u"/opt/one"}, {true, 2, u"/opt/two"}, {true, 3, u"/opt/three"}, {true, 5, u"/opt/one"},
    };
    for (const Case& c : cases) {
        Options::Values values;
        values.betaMode = c.beta;
        values.kernelFolderSelection = c.selection;
        values.kernelFolderOne = u"/opt/one";
        values.kernelFolderTwo = u"/opt/two";
        values.kernelFolderThree = u"/opt/three";
        Options::options().set(values);
        const std::vector<std::u16string> folders = fresh().getKernelFolders();
        const std::string label = std::to_string(c.beta) + "/" + std::to_string(c.selection);
        // Stops the test before the indexing below could run past the end. Longer lists are
        // accepted, and just the leading entries are compared.
        ASSERT_GE(folders.size(), c.first.empty() ? 1u : 2u) << label;
        size_t next = 0;
        if (!c.first.empty()) {
            EXPECT_EQ(folders[next++], c.first) << label;
        }
        // The installation folder follows the chosen kernel folder, so a beta folder is searched
        // before it. With beta mode and selection 2 the list begins with /opt/two and then
        // /opt/qor.
        EXPECT_EQ(folders[next], u"/opt/qor") << label;
    }
}

// A library is never looked for relative to the current folder.
TEST_F(ApplicationContextTest, KernelFoldersLeaveOutFoldersThatAreNotAbsolute) {
    setInstallationFolder(RegistryKey::kCurrentUser, u"relative/qor");
    Options::Values values;
    values.betaMode = true;
    values.kernelFolderSelection = 1;
    // Selection 1 now points at an empty path, so both the chosen folder and the installation
    // folder have to be left out.
    values.kernelFolderOne = u"";
    Options::options().set(values);
    for (const std::u16string& folder : fresh().getKernelFolders()) {
        EXPECT_TRUE(isAbsolutePath(folder)) << toUTF8(folder);
        EXPECT_NE(folder, u"relative/qor");
    }
}

// The product folder is private to the user; one planted as a link is not
// used, so job files never go through it.
TEST_F(ApplicationContextTest, TemporaryFolderIsPrivateAndNeverALink) {
    const fs::path product = folder.path() / "cache" / "qor" / "tmp" / "Lumaro";
    // A relative intermediate folder is placed inside the product folder. An absolute one, as at
    // the end of this test, replaces the whole path.
    Options::options().setIntermediateFolder(u"qor");
    EXPECT_EQ(fresh().getTemporaryFolder(), fromUTF8((product / "qor").string()));
    struct stat status {};
    ASSERT_EQ(::stat(product.c_str(), &status), 0);
    // The mask keeps the permission bits; 0700 gives access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // One an earlier version left open to others is closed and used.
    ::chmod(product.c_str(), 0755);
    EXPECT_EQ(fresh().getTemporaryFolder(), fromUTF8((product / "qor").string()));
    ASSERT_EQ(::stat(product.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // std::filesystem::remove throws on a folder that is not empty. This step therefore also
    // relies on the job folder inside the product folder being named by the calls above but not
    // created.
    fs::remove(product);
    fs::create_directories(folder.path() / "elsewhere");
    fs::create_directory_symlink(folder.path() / "elsewhere", product);
    // An empty result tells the caller that there is no usable folder. The link is refused even
    // though its target is an ordinary folder.
    EXPECT_EQ(fresh().getTemporaryFolder(), u"");
    Options::options().setIntermediateFolder(u"/srv/jobs");
    // The link is still in place here, but an absolute folder does not go through the product
    // folder and so is returned as it stands.
    EXPECT_EQ(fresh().getTemporaryFolder(), u"/srv/jobs");
}

TEST_F(ApplicationContextTest, AScriptEngineThatFailsIsReportedOncePerProcess) {
    int starts = 0;
    ApplicationContext::setScriptEngineStart([&] {
        ++starts;
        return false;
    });
    fresh();
    fresh();
    // A failed engine does not stop the context from being created.
    EXPECT_NE(ApplicationContext::getInstance(), nullptr);
    // Two contexts were made but the engine was tried once, so the message below also appears
    // once.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(
        control::shownMessages(),
        std::vector<std::string>{
            "Lumaro for Mastercam: Failed to load required module. Please reinstall Lumaro for Mastercam."});
}
