/*
 * Checks how Options moves its values to and from the registry. Tests store values either through
 * save or by writing the keys directly, then read them back with a new Options object or look at
 * the keys themselves. Most values sit in the "options" subkey, while three folders sit in the
 * product key above it. Covered are missing, out-of-range and wrongly typed values, the session
 * values that save leaves out, and two switches that are read without an Options object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/system/Registry.h"
#include "platform/os/RegistryStore.h"
#include "qor/Options.h"
#include "qor/Product.h"
#include "testsupport/TestEnvironment.h"

namespace {

using Values = Options::Values;

RegistryKey openProductKey() {
    return RegistryKey::open(RegistryKey::kCurrentUser, Product::getRegistryKey(), RegistryKey::kReadWrite,
                             RegistryKey::kDefaultView);
}

RegistryKey openOptionsKey() {
    // The product key is a temporary that is gone once this returns, so callers hold just the
    // subkey.
    return openProductKey().openSubKey(u"options", RegistryKey::kReadWrite, RegistryKey::kDefaultView);
}

// Goes below RegistryKey's typed setters so that a value's type and byte count can disagree with
// what load expects. A failed assertion leaves this helper only; the calling test runs on.
void setRaw(RegistryKey& key, const std::u16string& name, uint32_t type, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(0u, platform::registry::setValue(key.getHandle(), name, type, bytes.data(), bytes.size()));
}

// Low byte first, then a two-byte terminator: u"0" becomes 30 00 00 00.
std::vector<uint8_t> utf16Bytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

Values loaded() {
    // A new object each time, so the result comes from the registry and not from what an earlier
    // object still holds in memory.
    Options options;
    options.load();
    return options.get();
}

class OptionsTest : public ::testing::Test {
protected:
    qortest::TempFolder folder;
};

}  // namespace

// A first start finds no key: load takes the values for missing ones, which
// differ from the built-in ones in three places.
TEST_F(OptionsTest, AnEmptyRegistryGivesTheValuesForMissingOnes) {
    Values expected;
    expected.showGeometry = true;
    expected.allowMultiThreading = true;
    expected.stylesheetFolder = u"stylesheets";
    EXPECT_EQ(loaded(), expected);
    // Shows that the three assignments above really change something: a default-constructed Values
    // has both flags off and no stylesheet folder.
    EXPECT_FALSE(Values().showGeometry);
    EXPECT_FALSE(Values().allowMultiThreading);
    EXPECT_EQ(Values().stylesheetFolder, u"");
}

TEST_F(OptionsTest, EveryStoredFieldRoundTrips) {
    Values changed;
    changed.editor = u"/usr/bin/editor";
    changed.showFragments = false;
    changed.autoOpenMessages = true;
    changed.beepOnCompletion = false;
    changed.sendEmailOnCompletion = true;
    changed.emailMinimumCompletionTime = 17;
    changed.senderOfEmail = u"cam@example.org";
    changed.recipientOfEmail = u"shop@example.org";
    changed.smtpServer = u"mail.example.org:2525";
    changed.kernelFolderOne = u"/opt/k1";
    changed.kernelFolderTwo = u"/opt/k2";
    changed.kernelFolderThree = u"/opt/k3";
    changed.kernelFolderSelection = 3;
    // 1 survives the round trip with beta mode on. ARC_FILTER_INTEGRATED would not, since save
    // then stores it as 0.
    changed.arcFilter = 1;
    changed.showDuplicateKeyAccelerators = true;
    changed.showToolTips = false;
    changed.askBeforeRemoval = false;
    changed.showGenerationDialog = false;
    changed.automaticallySelectSurfaces = false;
    changed.denyScreenSaver = true;
    changed.enterAsTab = true;
    changed.flipSpinningDirection = true;
    changed.cycleOnAccelerator = false;
    changed.beepOnFailedAction = true;
    changed.tradeMemoryForCpu = false;
    changed.checkUpdates = 2;
    changed.connectToInternetServer = true;
    changed.renderToolInDialog = false;
    changed.keepModuleResident = false;
    changed.assumeUnmodifiedSolids = true;
    changed.showToolView = false;
    changed.showGeometry = false;
    changed.showBoundaries = true;
    changed.showToolpathMoves = false;
    changed.showToolpathEndPoints = true;
    changed.showToolpathToolChanges = true;
    changed.showToolpathWithOcclusion = false;
    changed.writeNCIParameters = false;
    changed.reuseStl = true;
    changed.allowFpuOptimizations = false;
    changed.betaMode = true;
    changed.allowMultiThreading = false;
    changed.warningsAsErrors = true;
    changed.showHints = false;
    // Style and colour differ between the formats, and so do the bytes within each colour, so a
    // mix-up of formats or bytes shows. The hint format also covers two styles combined.
    changed.errorFormat = {Options::MessageFormat::ITALIC, 0x010203};
    changed.warningFormat = {Options::MessageFormat::UNDERLINE, 0x040506};
    changed.informationFormat = {Options::MessageFormat::STRIKE_OUT, 0x070809};
    changed.hintFormat = {Options::MessageFormat::BOLD | Options::MessageFormat::ITALIC, 0x0A0B0C};
    changed.intermediatePolicy = 1;
    changed.cacheData = false;
    changed.intermediateFolder = u"/var/tmp/jobs";
    changed.stylesheetFolder = u"sheets";
    changed.localeFolder = u"/usr/share/qor/locales";
    changed.sortToolsByField = 6;
    // The session's own values are never stored.
    changed.previousDialogPage = u"tool";
    changed.useDebugKernel = true;
    changed.debugFormat = {Options::MessageFormat::BOLD, 0x112233};
    Options(changed).save();

    // Session values come back as the built-in ones. If save stored one of them, loaded() would
    // return the changed value and the comparison would fail.
    Values expected = changed;
    expected.previousDialogPage = Values().previousDialogPage;
    expected.useDebugKernel = false;
    expected.debugFormat = Values().debugFormat;
    EXPECT_EQ(loaded(), expected);

    // The three folders live in the product key, everything else below "options".
    EXPECT_EQ(openProductKey().getText(u"intermediate folder").valueOr(u""), u"/var/tmp/jobs");
    EXPECT_EQ(openProductKey().getText(u"locale folder").valueOr(u""), u"/usr/share/qor/locales");
    EXPECT_FALSE(openOptionsKey().hasValue(u"intermediate folder"));
    // The spelling is part of the stored name and has to match what save writes. Correcting it on
    // one side alone would make the value count as missing.
    EXPECT_TRUE(openOptionsKey().hasValue(u"allow fpu otimizations"));
    EXPECT_TRUE(openOptionsKey().hasValue(u"store nci parameters"));
    for (const char16_t* transient :
         {u"previous page", u"use debug kernel", u"debug style", u"debug color"}) {
        // Turns the first five characters into a narrow string for the message; every name in the
        // list is at least that long.
        EXPECT_FALSE(openOptionsKey().hasValue(transient)) << std::string(transient, transient + 5);
    }
}

// What load makes of stored values out of range, of another type or damaged.
TEST_F(OptionsTest, LoadRulesPerStoredValue) {
    struct Case {
        const char* what;
        const char16_t* name;
        uint32_t type;
        std::vector<uint8_t> bytes;
        std::function<bool(const Values&)> holds;
    };
    // Low byte first, as a DWORD is stored: 7 gives 07 00 00 00.
    auto dword = [](uint32_t value) {
        return std::vector<uint8_t>{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    };
    // Numbers out of range are not treated alike: check updates 7 is lowered to 3 and intermediate
    // policy 5 to 2, but kernel folder selection 4 falls back to 0. A value of the wrong type or
    // size counts as its default. The eight zero bytes for the tool tips would read as off if they
    // were accepted, so the flag being on shows that they were rejected.
    const Case cases[] = {
        {"check updates above 3 loads as 3", u"check updates", platform::kRegDword, dword(7),
         [](const Values& v) { return v.checkUpdates == 3; }},
        {"intermediate policy 1 stays", u"intermediate policy", platform::kRegDword, dword(1),
         [](const Values& v) { return v.intermediatePolicy == 1; }},
        {"intermediate policy above 2 loads as 2", u"intermediate policy", platform::kRegDword, dword(5),
         [](const Values& v) { return v.intermediatePolicy == 2; }},
        {"kernel folder selection 3 stays", u"kernel folder selection", platform::kRegDword, dword(3),
         [](const Values& v) { return v.kernelFolderSelection == 3; }},
        {"kernel folder selection 4 loads as 0", u"kernel folder selection", platform::kRegDword, dword(4),
         [](const Values& v) { return v.kernelFolderSelection == 0; }},
        {"a flag stored as 2 is on", u"beta mode", platform::kRegDword, dword(2),
         [](const Values& v) { return v.betaMode; }},
        {"arc filter is taken as stored", u"arc filter", platform::kRegDword, dword(9),
         [](const Values& v) { return v.arcFilter == 9; }},
        {"a text where a flag belongs gives the flag's default", u"keep module resident", platform::kRegSz,
         utf16Bytes(u"0"), [](const Values& v) { return v.keepModuleResident; }},
        {"a number of the wrong size gives the default", u"show tool tips", platform::kRegBinary,
         std::vector<uint8_t>(8, 0), [](const Values& v) { return v.showToolTips; }},
        {"a number where a text belongs gives the text's default", u"editor", platform::kRegDword, dword(1),
         [](const Values& v) { return v.editor == u"VARNOEdit.exe"; }},
        {"an expandable text keeps its references", u"smtp server", platform::kRegExpandSz,
         utf16Bytes(u"%MAILHOST%"), [](const Values& v) { return v.smtpServer == u"%MAILHOST%"; }},
        {"a colour is taken as stored", u"hint color", platform::kRegDword, dword(0x00FFFFFF),
         [](const Values& v) { return v.hintFormat.color == 0x00FFFFFFu && v.hintFormat.style == 0; }},
    };
    for (const Case& c : cases) {
        RegistryKey key = openOptionsKey();
        // Clears what the previous case stored, so that one value is present and the rest load as
        // missing.
        platform::registry::deleteTree(key.getHandle(), u"");
        setRaw(key, c.name, c.type, c.bytes);
        EXPECT_TRUE(c.holds(loaded())) << c.what;
    }
}

TEST_F(OptionsTest, SaveWritesFlagsAsOneAndTheArcFilterOnlyInBetaMode) {
    RegistryKey key = openOptionsKey();
    // Load takes any non-zero flag as on, and save writes it back as 1, so the 2 does not survive.
    key.setInteger(u"beta mode", 2);
    Options options;
    options.load();
    options.setArcFilter(Options::ARC_FILTER_INTEGRATED);
    options.save();
    EXPECT_EQ(key.getInteger(u"beta mode").valueOr(0), 1u);
    // The fallback 9 differs from both expected numbers, so a missing value cannot pass as a
    // stored one.
    EXPECT_EQ(key.getInteger(u"arc filter").valueOr(9), 0u);

    // Saves the same object again: the 2 now stored shows that the first save wrote 0 without
    // changing the setting in memory.
    options.setBetaMode(false);
    options.save();
    EXPECT_EQ(key.getInteger(u"arc filter").valueOr(9), 2u);
    EXPECT_EQ(options.getArcFilter(), Options::ARC_FILTER_INTEGRATED);
    EXPECT_EQ(loaded().arcFilter, 2u);
}

TEST_F(OptionsTest, SwitchesReadAtEachUseAreOnWhenMissing) {
    EXPECT_TRUE(Options::getUseNewRest());
    EXPECT_TRUE(Options::getUseSolidTriangulation());
    RegistryKey key = openOptionsKey();
    // No load follows; the next call already sees the 0, and the other switch is unaffected.
    key.setInteger(u"use new rest", 0);
    EXPECT_FALSE(Options::getUseNewRest());
    EXPECT_TRUE(Options::getUseSolidTriangulation());
    // A text is not accepted as a number, so this "0" counts as missing and the switch stays on.
    key.setText(u"use solid triangulation", u"0");
    EXPECT_TRUE(Options::getUseSolidTriangulation());
}
