/*
 * Checks what Regenerate reports before a run: unusable input files, a faulty installation and a
 * native failure. Each test builds a Regenerate from a snapshot of the host's operation, sets the
 * few values the check reads, calls the check directly, and compares the message history by kind
 * together with hasFailed. Errors fail the run, while warnings and hints leave it going. Table
 * rows share the temporary folder, the registry value and the options, so each row must set up
 * again whatever an earlier one may have changed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/FileUrl.h"
#include "base/system/Registry.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

namespace {

class InputChecksTest : public HostOperationTest {
protected:
    // The expected messages are compared word for word, so the built-in texts are chosen before
    // anything else is set up.
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }
    // Hints are switched on again because the installation test changes them in the shared
    // options, which do not belong to the fixture.
    void TearDown() override {
        Options::options().setShowHints(true);
        HostOperationTest::TearDown();
    }
    // Creates a file of exactly the given size. The temporary stream closes at the end of its
    // statement, so all bytes are written before the path is returned.
    std::u16string file(const std::string& name, size_t size) {
        const auto path = home / name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return toWide(path.string());
    }
    // Stores only the rest material source and the external file policy. A test has to add the
    // model URL or the external path itself before calling a check that reads them.
    std::unique_ptr<Regenerate> regeneration(int32_t restSource, int32_t stlPolicy) {
        auto run = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        run->parameters.set(ParameterID::REST_MATERIAL_SOURCE, restSource);
        run->parameters.set(ParameterID::GEOMETRY_STL_POLICY, stlPolicy);
        return run;
    }
    // Filters the history by kind and keeps its order, so a comparison also fails on an extra
    // message of that kind.
    static std::vector<std::u16string> texts(const Regenerate& run, int32_t kind) {
        std::vector<std::u16string> found;
        for (const QueuedMessage& message : run.getMessageHistory()) {
            if (message.kind == kind) {
                found.push_back(message.text);
            }
        }
        return found;
    }

    qortest::TempFolder home;
};

}  // namespace

TEST_F(InputChecksTest, StockModelAndExternalStereolithography) {
    const std::u16string part = toWide((home / "part.mcx").string());
    // Makes the temporary folder the part file's folder. The relative model "header.stl" is then
    // found there, although the working directory is elsewhere.
    mastercam::control::setGeometryFileName(part);
    // A binary stereolithography file opens with 80 header bytes and a 4-byte triangle count, 84
    // in all; 83 is the largest size that must be refused.
    const std::u16string shortFile = file("short.stl", 83);
    const std::u16string header = file("header.stl", 84);  // passes whatever it holds
    const std::u16string missing = toWide((home / "missing.stl").string());
    struct Case {
        const char* what;
        std::u16string model;     // for rest source 2
        std::u16string external;  // for the external policy; empty: policy 0
        std::vector<std::u16string> errors;
    };
    // The rows about the external file use a good model, so their one error can come only from the
    // external file. A missing external file is named by its plain path, a short one by its file
    // URL.
    const Case cases[] = {
        {"an empty model path",
         u"",
         u"",
         {u"The stock model '" + pathToFileUrl(u"", false) + u"' does not exist."}},
        {"a model relative to the part file", u"header.stl", u"", {}},
        {"a model shorter than a header",
         shortFile,
         u"",
         {u"The stock model '" + pathToFileUrl(shortFile, false) + u"' is not valid."}},
        {"a missing external file is named by its path",
         header,
         missing,
         {u"The external stereolithography file '" + missing + u"' does not exist."}},
        {"a short external file",
         header,
         shortFile,
         {u"The external stereolithography file '" + pathToFileUrl(shortFile, false) + u"' is not valid."}},
        {"both good", header, header, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Source 2 makes the check look at the model. The external file is looked at only under
        // policy 2, which a row asks for by giving a path.
        auto run = regeneration(2, c.external.empty() ? 0 : 2);
        run->parameters.set(ParameterID::REST_MATERIAL_MODEL_URL, c.model);
        run->paths.partPath = c.external;
        run->checkInputFiles();
        EXPECT_EQ(texts(*run, MESSAGE_ERROR), c.errors);
        EXPECT_EQ(run->hasFailed(), !c.errors.empty());
    }

    // Without a model source and an external policy nothing is looked at.
    auto quiet = regeneration(1, 1);
    quiet->paths.partPath = missing;
    quiet->checkInputFiles();
    EXPECT_FALSE(quiet->hasFailed());

    Regenerate noParameters{OperationSnapshot(operation())};
    EXPECT_THROW(noParameters.checkInputFiles(), std::out_of_range);
}

TEST_F(InputChecksTest, InstallationFolderWarningAndReinstallHint) {
    const std::u16string hint = u"Reinstall by running the repair utility found in the installation folder '";
    struct Case {
        const char* what;
        bool setFolder;
        bool folderExists;
        bool showHints;
    };
    // Without the value the library's own folder stands for the installation.
    const Case cases[] = {
        {"no folder value", false, true, true},
        {"a folder that does not exist", true, false, true},
        {"no hints", true, false, false},
        {"an existing folder", true, true, true},
    };
    // The registry value outlives a row, so each row either writes or deletes it and none depends
    // on the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name gives the temporary folder itself, which exists; "gone" is never created.
        const std::u16string folder = toWide((home / (c.folderExists ? "" : "gone")).string());
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(),
                                            RegistryKey::kWrite, RegistryKey::kDefaultView);
        if (c.setFolder) {
            key.setText(u"installation folder", folder);
        } else {
            key.deleteValue(u"installation folder");
        }
        Options::options().setShowHints(c.showHints);

        auto run = regeneration(0, 0);
        run->checkInstallation();
        // The warning depends on whether the folder exists, not on whether the value was set: the
        // first row has no value and still expects silence.
        const bool warned = !c.folderExists;
        EXPECT_EQ(
            texts(*run, MESSAGE_WARNING),
            warned ? std::vector<std::u16string>{u"The C-hook is not properly installed (please reinstall)."}
                   : std::vector<std::u16string>{});
        // The hint needs both the warning and the option. It names the folder from the registry,
        // even though that folder does not exist.
        EXPECT_EQ(texts(*run, MESSAGE_HINT),
                  warned && c.showHints
                      ? std::vector<std::u16string>{hint + (c.setFolder ? folder : u"") + u"'."}
                      : std::vector<std::u16string>{});
        // A faulty installation folder only warns; the run may go on.
        EXPECT_FALSE(run->hasFailed());
    }
}

// An installation's image against the host's copy of the library: the same
// file says nothing, another copy warns with the hint, a missing image fails.
TEST_F(InputChecksTest, HostsCopyOfTheLibraryAgainstTheInstallationImage) {
    namespace fs = std::filesystem;
    const fs::path installation = home / "installation";
    const fs::path hooks = home / "host" / "chooks";
    fs::create_directories(installation);
    fs::create_directories(hooks);
    const std::u16string folder = toWide(installation.string());
    RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kWrite,
                      RegistryKey::kDefaultView)
        .setText(u"installation folder", folder);
    // The context is replaced after the registry value is written, so the one the runs see was
    // created with this folder already registered.
    ApplicationContext::destroy();
    ApplicationContext::create();
    // Both copies get this same write time, so "an older image" can differ from "image" only by
    // its content and length, not by its date.
    const auto time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Case {
        const char* what;
        const char* image;      // null: missing
        const char* installed;  // null: missing
        bool loadedFromInstallation;
        std::vector<std::u16string> errors;
        std::vector<std::u16string> warnings;
    };
    const std::u16string notValid = u"The installation image at '" + folder + u"' is not valid.";
    const std::vector<std::u16string> updated = {u"The installation image has been updated."};
    const Case cases[] = {
        {"the same copy", "image", "image", false, {}, {}},
        {"loaded from the installation", "image", nullptr, true, {}, {}},
        {"another copy", "image", "an older image", false, {}, updated},
        {"no copy in the host", "image", nullptr, false, {}, updated},
        {"no image", nullptr, "image", false, {notValid}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go first, because a null in a row means missing and an earlier row may have
        // left one. Removing a file that is not there is no error.
        fs::remove(installation / "qorhook.so");
        fs::remove(hooks / "qorhook.so");
        if (c.image != nullptr) {
            std::ofstream(installation / "qorhook.so") << c.image;
            // The time is set once the stream has closed; a later write would replace it with the
            // current time.
            fs::last_write_time(installation / "qorhook.so", time);
        }
        if (c.installed != nullptr) {
            std::ofstream(hooks / "qorhook.so") << c.installed;
            fs::last_write_time(hooks / "qorhook.so", time);
        }
        // The prefix tells the binding where the library was loaded from. When that is the
        // installation itself, the missing host copy in the second row brings no warning.
        MasterCam::setChookPrefix(toWide((c.loadedFromInstallation ? installation : hooks).string()));
        auto run = regeneration(0, 0);
        run->checkInstallation();
        EXPECT_EQ(texts(*run, MESSAGE_ERROR), c.errors);
        EXPECT_EQ(texts(*run, MESSAGE_WARNING), c.warnings);
        // Each update warning comes with one hint, while the missing image is an error without
        // any.
        EXPECT_EQ(texts(*run, MESSAGE_HINT).size(), c.warnings.size());
        EXPECT_EQ(run->hasFailed(), !c.errors.empty());
    }
    // Drops the context that was created for this test's temporary folders.
    ApplicationContext::destroy();
}

// One call has to leave every trace: the flag, the failed state, the abort request and the given
// text as the only error.
TEST_F(InputChecksTest, NativeFailureFailsAndAborts) {
    auto run = regeneration(0, 0);
    run->failWithNativeException(u"Access violation.");
    EXPECT_TRUE(run->flags.nativeFailure.load());
    EXPECT_TRUE(run->hasFailed());
    EXPECT_TRUE(run->isAborting());
    EXPECT_EQ(texts(*run, MESSAGE_ERROR), std::vector<std::u16string>{u"Access violation."});
}
