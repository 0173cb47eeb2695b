/*
 * Checks what registering the application leaves in the user's registry, and how the host's copy
 * of the hook library is compared with the one in the installation folder. The fixture builds both
 * folders inside a temporary folder and points the registry and the host at them before it creates
 * the application context. Registration writes its values and then calls the function that opens
 * the menu. Both operations need a live context and throw without one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/system/Registry.h"
#include "qor/ApplicationContext.h"
#include "qor/ApplicationRegistration.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "standins/mastercam/HostControl.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Reads a value of the current user. A value that does not exist comes back as a marker text, so a
// test can tell it from one that is present but empty.
std::u16string readText(const std::u16string& key, const std::u16string& name) {
    return RegistryKey::open(RegistryKey::kCurrentUser, key, RegistryKey::kRead, RegistryKey::kDefaultView)
        .getText(name)
        .valueOr(u"<absent>");
}

class ApplicationRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(installation);
        fs::create_directories(hooks);
        // The installation folder is written before the context is created at the end of this
        // method, because the context takes the folder from the registry.
        RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kWrite,
                          RegistryKey::kDefaultView)
            .setText(u"installation folder", fromUTF8(installation.string()));
        MasterCam::setChookPrefix(fromUTF8(hooks.string()));
        ApplicationContext::destroy();
        ApplicationContext::create();
    }
    void TearDown() override { ApplicationContext::destroy(); }

    qortest::TempFolder folder;
    mastercam::control::HostScope host;
    // The paths below are built from one another while the fixture is constructed, so their order
    // matters: the temporary folder first, then the two folders, then the library in each.
    fs::path installation = folder.path() / "installation";
    fs::path hooks = folder.path() / "host" / "Chooks";
    fs::path image = installation / "qorhook.so";
    fs::path installed = hooks / "qorhook.so";
};

}  // namespace

TEST_F(ApplicationRegistrationTest, WritesTheIdentityAndLastRunThenOpensTheMenu) {
    bool menuOpened = false;
    // The function passed in stands for opening the menu. It checks the registry from inside the
    // call, which proves the order and not just the final state.
    EXPECT_TRUE(registerApplication([&] {
        // The values are written before the menu opens.
        EXPECT_EQ(readText(Product::getRegistryKey(), u"application"), u"Lumaro for Mastercam");
        menuOpened = true;
    }));
    EXPECT_TRUE(menuOpened);
    EXPECT_EQ(readText(u"Software\\VARNO Integration", u""), u"VARNO Integration");
    EXPECT_EQ(readText(u"Software\\VARNO Integration", u"url"), Product::getCompanyWebAddress());
    const std::u16string key = Product::getRegistryKey();
    EXPECT_EQ(readText(key, u"application"), u"Lumaro for Mastercam");
    EXPECT_EQ(readText(key, u"version"), u"24.0.0.32854");
    // The name of this value ends in a space. The next check shows that nothing is stored under
    // the name without it, so a reader has to use the exact name.
    EXPECT_EQ(readText(key, u"description "), u"Add-on for CNC Software Mastercam");
    EXPECT_EQ(readText(key, u"description"), u"<absent>");
    EXPECT_EQ(readText(key, u"url"), Product::getWebSite());
    EXPECT_NE(readText(key, u"last run"), u"<absent>");
    EXPECT_NE(readText(key, u"last run"), u"");
    EXPECT_TRUE(fs::is_directory(folder.path() / "cache" / "qor" / "tmp" / "Lumaro"));
}

TEST_F(ApplicationRegistrationTest, NeedsTheApplicationContext) {
    ApplicationContext::destroy();
    bool menuOpened = false;
    // The exception comes before the menu function is called, so a failed registration opens
    // nothing.
    EXPECT_THROW(registerApplication([&] { menuOpened = true; }), NullPointerException);
    EXPECT_FALSE(menuOpened);
    EXPECT_THROW(compareInstalledHook(), NullPointerException);
}

TEST_F(ApplicationRegistrationTest, ComparesTheHostsCopyWithTheInstallationImage) {
    using Clock = fs::file_time_type::clock;
    // One fixed time serves all the cases, so the difference between the two files is exactly the
    // number of seconds in the table.
    const auto time = Clock::now() - std::chrono::hours(1);
    struct Case {
        const char* what;
        const char* image;      // null: missing
        const char* installed;  // null: missing
        int secondsLater;       // the installed copy's time after the image's
        InstalledHook expected;
    };
    // The two files count as the same when both time and size agree. A missing image is reported
    // first, whether or not the host has a copy. The texts are 6 and 7 bytes long, which gives the
    // case with a different size.
    const Case cases[] = {
        {"both missing", nullptr, nullptr, 0, InstalledHook::IMAGE_MISSING},
        {"image missing", nullptr, "module", 0, InstalledHook::IMAGE_MISSING},
        {"host's copy missing", "module", nullptr, 0, InstalledHook::DIFFERENT},
        {"same size, other time", "module", "module", 60, InstalledHook::DIFFERENT},
        {"same time, other size", "module", "module2", 0, InstalledHook::DIFFERENT},
        {"same time and size", "module", "module", 0, InstalledHook::SAME},
    };
    for (const Case& c : cases) {
        // Each case starts without either file. Removing one that does not exist returns false and
        // does not throw.
        fs::remove(image);
        fs::remove(installed);
        if (c.image != nullptr) {
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before the time is set. A later write would change the time again.
            std::ofstream(image) << c.image;
            fs::last_write_time(image, time);
        }
        if (c.installed != nullptr) {
            std::ofstream(installed) << c.installed;
            fs::last_write_time(installed, time + std::chrono::seconds(c.secondsLater));
        }
        EXPECT_EQ(compareInstalledHook(), c.expected) << c.what;
    }
    // A host that loads the add-in straight from its installation folder.
    MasterCam::setChookPrefix(fromUTF8(installation.string()));
    // Both paths now name one file, which trivially matches itself. The image left by the last
    // case is needed here, since without it the answer would be IMAGE_MISSING.
    EXPECT_EQ(compareInstalledHook(), InstalledHook::SAME);
}
