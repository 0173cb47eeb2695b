/*
 * Checks the registry on a POSIX system, where the hives are text files below a temporary folder,
 * one for the user and one for the machine. Tests go through RegistryKey and getSetting, and drop
 * to the platform::registry calls when they need raw bytes, a raw error code or a switch such as a
 * read-only machine hive. Opening a key creates it where that is allowed, so the order of exists
 * and open checks matters. Later tests edit, cut or damage the hive files directly, or write from
 * two processes, and compare both the answers and the file contents.
 */
#include "base/system/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "platform/os/RegistryStore.h"
#include "platform/os/SystemError.h"
#include "testsupport/TestEnvironment.h"

namespace reg = platform::registry;

namespace {

const std::u16string kKey = u"Software\\VARNO Integration\\Test";

// Gives the bytes of UTF-16 text, low byte first: "ab" becomes 61 00 62 00. No NUL is added, so a
// caller that wants one stored puts it into the text and passes the length explicitly, as in
// std::u16string(u"abc\0", 4).
std::vector<uint8_t> units(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}

using qortest::readFile;

class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Both switches belong to the process, not to a key or a test. They are put back here
        // because TearDown also runs after a failed ASSERT, so a test that stops early does not
        // leave a read-only machine hive to the next one.
        reg::setMachineHiveWritable(true);
        setRegistryWindowsVersion(0);
    }

    // Stores raw bytes of a type under the test key of the user's hive.
    void setRaw(const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
        // The value is set below RegistryKey, whose own setters write well-formed data. This way a
        // test can store a text without its NUL or with an odd number of bytes. A failed ASSERT
        // leaves just this helper; the calling test goes on.
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kWrite, 0);
        ASSERT_FALSE(key.isNull());
        ASSERT_EQ(0u, reg::setValue(key.getHandle(), name, type, data.data(), data.size()));
    }
    std::pair<uint32_t, std::vector<uint8_t>> getRaw(const std::u16string& name) {
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kRead, 0);
        uint32_t type = 0;
        std::vector<uint8_t> data;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that has a result. If the query fails, the caller gets whatever type and
        // data hold by then.
        EXPECT_EQ(0u, reg::queryValue(key.getHandle(), name, type, data));
        return {type, data};
    }

    // Holds home/user.registry and machine/machine.registry. As a member of the fixture it is made
    // anew for each test, so no stored key carries over.
    qortest::TempFolder folder_;
};

TEST_F(RegistryTest, TextReadsByStoredForm) {
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        bool valid;
        std::u16string text;
    };
    // Five bytes, 61 00 62 00 63: the last one has no high byte and is expected to read as the
    // unit 0063, the letter c, without looking past the data.
    std::vector<uint8_t> oddSize = units(u"ab");
    oddSize.push_back('c');
    const Case cases[] = {
        {"three characters with the NUL (8 bytes)", platform::kRegSz, units(std::u16string(u"abc\0", 4)),
         true, u"abc"},
        {"three characters without the NUL (6 bytes) keep all three", platform::kRegSz, units(u"abc"), true,
         u"abc"},
        {"no data at all", platform::kRegSz, {}, true, u""},
        {"only the NUL", platform::kRegSz, units(std::u16string(u"\0", 1)), true, u""},
        {"expandable text comes back unexpanded", platform::kRegExpandSz,
         units(std::u16string(u"%PATH%\0", 7)), true, u"%PATH%"},
        {"an embedded NUL is kept", platform::kRegSz, units(std::u16string(u"a\0b\0", 4)), true,
         std::u16string(u"a\0b", 3)},
        {"an odd byte count reads the last byte as a whole unit", platform::kRegSz, oddSize, true, u"abc"},
        {"a number value", platform::kRegDword, {1, 0, 0, 0}, false, u""},
        {"a text list", platform::kRegMultiSz, units(std::u16string(u"a\0\0", 3)), false, u""},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The names run va, vb, vc and so on, so the cases do not overwrite one another. The
        // first, va, is used again below with a null key: the value does exist there, and the
        // invalid answer comes from the key.
        std::u16string name = u"v" + std::u16string(1, char16_t(u'a' + index++));
        setRaw(name, c.type, c.data);
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kRead, 0);
        Validified<std::u16string> text = key.getText(name);
        EXPECT_EQ(c.valid, text.isValid()) << c.what;
        if (c.valid) {
            // One NUL is taken off the end if there is one, and no more. The four units a, NUL, b,
            // NUL give a text of three, and the six bytes of "abc" without a NUL lose nothing.
            EXPECT_EQ(c.text, *text) << c.what;
        }
    }
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kRead, 0);
    EXPECT_FALSE(key.getText(u"missing").isValid());
    EXPECT_FALSE(RegistryKey().getText(u"va").isValid());
}

TEST_F(RegistryTest, TextWritesStoreTheTerminatingNul) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    const std::u16string texts[] = {u"", u"x", u"Gr\u00fc\u00dfe \U0001F600", std::u16string(5000, u'q')};
    for (const auto& text : texts) {
        ASSERT_EQ(0u, key.setText(u"text", text));
        auto [type, data] = getRaw(u"text");
        EXPECT_EQ(platform::kRegSz, type);
        // The size counts UTF-16 units and one NUL, two bytes each. The third text has 8 units,
        // since the character beyond U+FFFF takes two, and so is stored in (8 + 1) * 2 = 18 bytes.
        EXPECT_EQ((text.size() + 1) * 2, data.size());
        EXPECT_EQ(text, *key.getText(u"text"));
    }
    // Narrow names and texts are taken as UTF-8: the bytes C3 A4 become the single unit U+00E4 and
    // turn back into the same two bytes when read. The lookup under NARROW shows that value names
    // ignore case.
    ASSERT_EQ(0u, key.setText(std::string("narrow"), std::string("\xc3\xa4 ok")));
    EXPECT_EQ(u"\u00e4 ok", *key.getText(u"NARROW"));
    EXPECT_EQ("\xc3\xa4 ok", *key.getText(std::string("narrow")));
    EXPECT_EQ(platform::kErrorInvalidHandle, RegistryKey().setText(u"a", u"b"));
}

TEST_F(RegistryTest, NumbersAndBooleans) {
    struct Case {
        uint32_t type;
        std::vector<uint8_t> data;
        bool valid;
        uint32_t number;
    };
    // A number has to be stored as a dword; four bytes marked as binary are refused although the
    // size fits, and so are a qword and the text "1". The bytes stand low first, so 2a 00 00 00 is
    // 42.
    const Case cases[] = {
        {platform::kRegDword, {0x2a, 0, 0, 0}, true, 42},
        {platform::kRegDword, {0xff, 0xff, 0xff, 0xff}, true, 0xFFFFFFFF},
        {platform::kRegDword, {2, 0, 0, 0}, true, 2},
        {platform::kRegDword, {0, 0, 0, 0}, true, 0},
        {platform::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}, false, 0},
        {platform::kRegBinary, {1, 0, 0, 0}, false, 0},
        {platform::kRegSz, units(std::u16string(u"1\0", 2)), false, 0},
    };
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    for (const Case& c : cases) {
        // The same name is used for each case, so a set has to replace the type along with the
        // data. A leftover type from the case before would turn a refused case into a valid one or
        // the reverse.
        setRaw(u"n", c.type, c.data);
        Validified<uint32_t> number = key.getInteger(u"n");
        Validified<bool> flag = key.getBoolean(u"n");
        EXPECT_EQ(c.valid, number.isValid()) << c.type;
        EXPECT_EQ(c.valid, flag.isValid()) << c.type;
        if (c.valid) {
            EXPECT_EQ(c.number, *number);
            // Any number other than 0 is true, so 2 and FFFFFFFF count as true and not just 1.
            EXPECT_EQ(c.number != 0, *flag);
        }
    }
    ASSERT_EQ(0u, key.setInteger(u"counter", 7));
    auto [type, data] = getRaw(u"counter");
    EXPECT_EQ(platform::kRegDword, type);
    EXPECT_EQ(4u, data.size());
    EXPECT_EQ(7u, *key.getInteger(std::string("COUNTER")));
    EXPECT_TRUE(key.isIntegerValue(u"counter"));
    EXPECT_FALSE(key.isTextValue(u"counter"));
}

TEST_F(RegistryTest, TextListsReadAndWrite) {
    struct Case {
        const char* what;
        uint32_t type;
        std::vector<uint8_t> data;
        std::vector<std::u16string> list;
    };
    // In the stored form each text ends with a NUL and an empty text closes the list. Reading
    // therefore stops at the first empty text: a, NUL, NUL, b gives {a} alone. Data that runs out
    // early ends the list too, and the text begun by then is kept, as with ab, NUL, cd.
    const Case cases[] = {
        {"two texts and the closing NUL",
         platform::kRegMultiSz,
         units(std::u16string(u"a\0b\0\0", 5)),
         {u"a", u"b"}},
        {"an empty text ends the list",
         platform::kRegMultiSz,
         units(std::u16string(u"a\0\0b\0\0", 6)),
         {u"a"}},
        {"a plain text", platform::kRegSz, units(std::u16string(u"a\0", 2)), {}},
        {"no data at all", platform::kRegMultiSz, {}, {}},
        {"a last text without its NUL is kept",
         platform::kRegMultiSz,
         units(std::u16string(u"ab\0cd", 5)),
         {u"ab", u"cd"}},
        {"an odd byte count stays inside the data", platform::kRegMultiSz, {'a', 0, 0, 0, 'b'}, {u"a", u"b"}},
    };
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    for (const Case& c : cases) {
        setRaw(u"list", c.type, c.data);
        EXPECT_EQ(c.list, key.getTextList(u"list")) << c.what;
    }
    EXPECT_TRUE(key.getTextList(u"missing").empty());

    struct Write {
        std::vector<std::u16string> list;
        size_t bytes;
    };
    // Sizes are (units of the texts + one NUL per text + one closing NUL) * 2. An empty list still
    // stores its closing NUL, 2 bytes; {x} stores x and two NULs, 6 bytes; the last list takes 4 +
    // 4 + 6 + 1 = 15 units, 30 bytes.
    const Write writes[] = {{{}, 2}, {{u"x"}, 6}, {{u"one", u"two", u"three"}, (4 + 4 + 6 + 1) * 2}};
    for (const Write& w : writes) {
        key.setTextList(u"recent", w.list);
        auto [type, data] = getRaw(u"recent");
        EXPECT_EQ(platform::kRegMultiSz, type);
        EXPECT_EQ(w.bytes, data.size());
        EXPECT_EQ(w.list, key.getTextList(u"recent"));
        EXPECT_TRUE(key.isTextListValue(u"recent"));
    }
}

TEST_F(RegistryTest, BinaryValuesAndValueTests) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    const uint8_t bytes[] = {0, 1, 2, 0xff};
    ASSERT_EQ(0u, key.setBinary(std::string("blob"), bytes, sizeof bytes));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), key.getBinary("blob"));
    uint8_t small[3];
    uint8_t large[8] = {};
    // The form with a buffer returns the number of bytes read. Four bytes do not fit into three,
    // which gives 0 and not a cut value; a larger buffer gives 4, the size of the value and not of
    // the buffer.
    EXPECT_EQ(0u, key.getBinary("blob", small, sizeof small));
    EXPECT_EQ(4u, key.getBinary("blob", large, sizeof large));
    EXPECT_TRUE(key.isBinaryValue("blob"));
    EXPECT_FALSE(key.hasDefaultValue());
    ASSERT_EQ(0u, key.setText(u"", u"default"));
    EXPECT_TRUE(key.hasDefaultValue());
    EXPECT_TRUE(key.hasValue(u"BLOB"));
    EXPECT_EQ(0u, key.deleteValue(std::string("Blob")));
    EXPECT_FALSE(key.hasValue(u"blob"));
    // The value was deleted just above under the spelling Blob, so a second delete finds nothing
    // and says so with an error code.
    EXPECT_EQ(platform::kErrorFileNotFound, key.deleteValue(u"blob"));
    // The word default is an ordinary value name. The default value set above is the one without a
    // name, so a lookup under this word finds no data.
    EXPECT_TRUE(key.getBinary("default").empty());
}

TEST_F(RegistryTest, NamesKeepTheirCaseAndEnumerate) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    std::u16string longName(5000, u'n');
    for (const std::u16string& name :
         std::vector<std::u16string>{u"Zeta", u"alpha", u"\u00c4rger", longName}) {
        ASSERT_EQ(0u, key.setText(name, u"x"));
    }
    // Setting a value again under another case keeps the first spelling and place.
    ASSERT_EQ(0u, key.setText(u"ZETA", u"y"));
    // Values are listed in the order they were first set, not sorted, and a name of 5000 units
    // comes back whole. The next lines show that the new data went into the existing value, and
    // that case is ignored beyond ASCII as well.
    EXPECT_EQ((std::vector<std::u16string>{u"Zeta", u"alpha", u"\u00c4rger", longName}), key.getValueNames());
    EXPECT_EQ(u"y", *key.getText(u"zeta"));
    EXPECT_EQ(u"x", *key.getText(u"\u00e4RGER"));

    for (const char16_t* sub : {u"beta", u"Alpha", u"gamma\\deep"}) {
        // Opening for writing creates what is missing, including the keys on the way: gamma is
        // made only because gamma\deep needs it.
        RegistryKey child = key.openSubKey(sub, RegistryKey::kWrite, 0);
        EXPECT_FALSE(child.isNull());
    }
    // Unlike values, subkeys come back sorted: beta was created first but Alpha leads. The key
    // deep is absent because the list covers one level.
    EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}), key.getSubKeyNames());
    EXPECT_TRUE(RegistryKey::exists(RegistryKey::kCurrentUser, kKey + u"\\GAMMA\\Deep", 0));
    EXPECT_FALSE(RegistryKey::exists(RegistryKey::kCurrentUser, kKey + u"\\none", 0));
    // Asked a second time on purpose: exists must not create the key it looks for, as an open
    // would, and a key left behind by the first call would show here.
    EXPECT_FALSE(RegistryKey::exists(RegistryKey::kCurrentUser, kKey + u"\\none", 0));
}

TEST_F(RegistryTest, BadValueNamesAreRefused) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    // The length is passed explicitly so that the NUL becomes part of the name; a plain literal
    // would end at it and store a valid name, a.
    EXPECT_EQ(platform::kErrorInvalidParameter, key.setText(std::u16string(u"a\0b", 3), u"x"));
    EXPECT_EQ(platform::kErrorInvalidParameter,
              key.setText(std::u16string(platform::kMaximumValueNameLength + 1, u'v'), u"x"));
    // The limit is inclusive: a name of exactly the maximum length is accepted, one unit more is
    // refused above. For key names 256 characters are already too many, and open answers with a
    // null key.
    EXPECT_EQ(0u, key.setText(std::u16string(platform::kMaximumValueNameLength, u'v'), u"x"));
    EXPECT_TRUE(RegistryKey::open(RegistryKey::kCurrentUser, kKey + u"\\" + std::u16string(256, u'k'),
                                  RegistryKey::kWrite, 0)
                    .isNull());
}

TEST_F(RegistryTest, AccessRightsAreCheckedPerKey) {
    RegistryKey reader = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kRead, 0);
    RegistryKey writer = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kWrite, 0);
    EXPECT_EQ(platform::kErrorAccessDenied, reader.setText(u"a", u"b"));
    EXPECT_EQ(0u, writer.setText(u"a", u"b"));
    // Write access does not include read access. The value was stored by the line above, so the
    // invalid answer is due to the rights of this key object and not to a missing value.
    EXPECT_FALSE(writer.getText(u"a").isValid());
    EXPECT_EQ(u"b", *reader.getText(u"a"));
    // A read-only key cannot create keys below it; a predefined root can.
    EXPECT_TRUE(reader.openSubKey(u"child", RegistryKey::kRead, 0).isNull());
    // This call creates the child, which is why the same open through the read-only key fails
    // before it and succeeds after it. The order of the three checks is the test.
    EXPECT_FALSE(writer.openSubKey(u"child", RegistryKey::kRead, 0).isNull());
    EXPECT_FALSE(reader.openSubKey(u"child", RegistryKey::kRead, 0).isNull());
}

TEST_F(RegistryTest, ClosingARootDoesNotCloseIt) {
    RegistryKey root(platform::kHkeyCurrentUser);
    // Closing a predefined root reports success but has no effect, so a later RegistryKey on the
    // same root still works.
    EXPECT_EQ(0u, root.close());
    RegistryKey again(platform::kHkeyCurrentUser);
    EXPECT_FALSE(again.openSubKey(kKey, RegistryKey::kWrite, 0).isNull());
    EXPECT_EQ(platform::kHkeyLocalMachine, RegistryKey::getRootHandle(0));
    // A root number without a root gives a null handle and no exception.
    EXPECT_EQ(nullptr, RegistryKey::getRootHandle(3));

    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kRead, 0);
    // The handle is copied before the close, because afterwards the key object is null. Closing
    // the copy again has to fail, which shows that an ordinary key, unlike a root, was really
    // released.
    platform::RegistryHandle handle = key.getHandle();
    EXPECT_EQ(0u, key.close());
    EXPECT_TRUE(key.isNull());
    EXPECT_EQ(platform::kErrorInvalidHandle, reg::closeKey(handle));
}

TEST_F(RegistryTest, MissingKeysAreCreatedWhereAllowed) {
    // This has to come before the open below, which creates the key even though it asks for
    // reading alone.
    EXPECT_FALSE(RegistryKey::exists(RegistryKey::kCurrentUser, u"Software\\New", 0));
    EXPECT_FALSE(
        RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\New", RegistryKey::kRead, 0).isNull());
    EXPECT_TRUE(RegistryKey::exists(RegistryKey::kCurrentUser, u"Software\\New", 0));

    // The machine hive must be writable while Present is stored. Once it is read-only, opening a
    // missing key gives a null key and leaves nothing behind, an existing key can be read, and
    // asking for write access fails.
    reg::setMachineHiveWritable(true);
    RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Present", RegistryKey::kWrite, 2)
        .setText(u"v", u"machine");
    reg::setMachineHiveWritable(false);
    EXPECT_TRUE(
        RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Absent", RegistryKey::kRead, 2).isNull());
    EXPECT_FALSE(RegistryKey::exists(RegistryKey::kLocalMachine, u"Software\\Absent", 2));
    RegistryKey present =
        RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Present", RegistryKey::kRead, 2);
    EXPECT_EQ(u"machine", *present.getText(u"v"));
    EXPECT_TRUE(
        RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Present", RegistryKey::kWrite, 2).isNull());
}

TEST_F(RegistryTest, ViewsOfTheMachineHive) {
    RegistryKey::open(RegistryKey::kLocalMachine, u"SOFTWARE\\X", RegistryKey::kWrite, 2)
        .setText(u"Folder", u"/opt/x");
    // Written through view 2 and read through view 0: on the default system both show the same
    // machine keys. Path and value name are spelled in another case here.
    EXPECT_EQ(u"/opt/x", *RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\x", RegistryKey::kRead, 0)
                              .getText(u"folder"));

    // View 1 is the 32-bit view. What is written to Software\Y through it lands under
    // Software\WOW6432Node\Y, so the other views find it by that longer path and not by the short
    // one.
    RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Y", RegistryKey::kWrite, 1)
        .setText(u"v", u"32");
    for (RegistryKey::View view : {0, 2}) {
        EXPECT_FALSE(RegistryKey::exists(RegistryKey::kLocalMachine, u"Software\\Y", view)) << view;
    }
    EXPECT_EQ(u"32", *RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\WOW6432Node\\Y",
                                        RegistryKey::kRead, 0)
                          .getText(u"v"));
    EXPECT_EQ(
        u"32",
        *RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Y", RegistryKey::kRead, 1).getText(u"v"));
    // The redirection works in the other direction as well: the value stored in X through view 2
    // is not found through view 1.
    EXPECT_FALSE(RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\X", RegistryKey::kRead, 1)
                     .getText(u"folder")
                     .isValid());

    // The user's hive is the same in every view.
    RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\Z", RegistryKey::kWrite, 1)
        .setText(u"v", u"user");
    // The view plays no part for the user's hive, so even 7, which is none of the views used
    // elsewhere here, reads the value.
    for (RegistryKey::View view : {0, 2, 7}) {
        EXPECT_EQ(u"user",
                  *RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\Z", RegistryKey::kRead, view)
                       .getText(u"v"));
    }
}

TEST_F(RegistryTest, OldSystemsHaveNo32BitView) {
    // With the version set to 3 a 32-bit open gives a null key, while view 2 still works. Its key
    // is found through the default view after the version is put back, so it was stored at the
    // ordinary place.
    setRegistryWindowsVersion(3);
    EXPECT_TRUE(
        RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Old", RegistryKey::kWrite, 1).isNull());
    RegistryKey::open(RegistryKey::kLocalMachine, u"Software\\Old", RegistryKey::kWrite, 2)
        .setText(u"v", u"64");
    setRegistryWindowsVersion(0);
    EXPECT_TRUE(RegistryKey::exists(RegistryKey::kLocalMachine, u"Software\\Old", 0));
}

TEST_F(RegistryTest, SettingsFallFromUserToMachineToDefault) {
    const std::u16string path = u"Software\\VARNO Integration\\Lumaro for Mastercam";
    const Validified<std::u16string> fallback(u"fallback");
    // With nothing stored in either hive the given default comes back as it is, and an invalid
    // default stays invalid.
    EXPECT_EQ(u"fallback", *getSetting(path, u"installation folder", fallback, 2));
    EXPECT_FALSE(getSetting(path, u"installation folder", Validified<std::u16string>(), 2).isValid());

    RegistryKey::open(RegistryKey::kLocalMachine, path, RegistryKey::kWrite, 2)
        .setText(u"installation folder", u"/m");
    EXPECT_EQ(u"/m", *getSetting(path, u"installation folder", fallback, 2));
    // A 32-bit view read does not see the 64-bit value.
    EXPECT_EQ(u"fallback", *getSetting(path, u"installation folder", fallback, 1));

    RegistryKey user = RegistryKey::open(RegistryKey::kCurrentUser, path, RegistryKey::kReadWrite, 0);
    // A user value of the wrong type does not hide the machine's value: the number is passed over
    // and the text /m is found. A user text does hide it, even an empty one, because an empty text
    // is a valid value.
    user.setInteger(u"installation folder", 1);
    EXPECT_EQ(u"/m", *getSetting(path, u"installation folder", fallback, 2));
    user.setText(u"installation folder", u"");
    Validified<std::u16string> empty = getSetting(path, u"installation folder", fallback, 2);
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(u"", *empty);

    EXPECT_EQ("/m", *getSetting(std::string("Software\\VARNO Integration\\Lumaro for Mastercam"),
                                std::string("missing"), Validified<std::string>("/m"), 2));
    // A stored 0 is a valid false and wins over the default true. A name stored nowhere gives the
    // default.
    user.setInteger(u"flag", 0);
    EXPECT_FALSE(*getSetting(path, u"flag", Validified<bool>(true), 2));
    EXPECT_TRUE(*getSetting(path, u"other flag", Validified<bool>(true), 2));
}

// A setting read the long way: each root's key opened for reading, read and
// closed in turn.
template <class T, class Read>
Validified<T> settingThroughKeys(const std::u16string& path, const std::u16string& name,
                                 const Validified<T>& defaultValue, RegistryKey::View view, Read read) {
    // The user's key is looked up first and in the default view; the requested view goes to the
    // machine's key alone.
    for (auto [root, rootView] : {std::pair{RegistryKey::kCurrentUser, RegistryKey::kDefaultView},
                                  std::pair{RegistryKey::kLocalMachine, view}}) {
        // The open may create the key, which is part of what is compared later: getSetting has to
        // leave the same keys behind. Where the open fails, the null key is still read, gives an
        // invalid value, and the loop moves on.
        RegistryKey key = RegistryKey::open(root, path, RegistryKey::kRead, rootView);
        Validified<T> value = read(key, name);
        if (value.isValid()) {
            return value;
        }
    }
    return defaultValue;
}

// Both hive files with the key times left out (a key made by a read is stamped
// with the time it was made).
std::string hivesWithoutTimes(const qortest::TempFolder& folder) {
    std::string text;
    for (const char* file : {"home/user.registry", "machine/machine.registry"}) {
        std::string hive = readFile(folder / file);
        for (size_t at = hive.find("] "); at != std::string::npos; at = hive.find("] ", at + 1)) {
            const size_t end = hive.find('\n', at);
            // Cuts from behind the bracket up to the line end: "[Software\\Old] 5" becomes
            // "[Software\\Old]", and the line break stays. The search goes on from at + 1, so the
            // same bracket is not found twice.
            hive.erase(at + 1, end - at - 1);
        }
        // The mark between the hives keeps a key that moved from one file to the other from giving
        // the same joined text.
        text += hive + "|";
    }
    return text;
}

TEST_F(RegistryTest, SettingsReadAsOpenedKeysWould) {
    const std::u16string path = u"Software\\VARNO Integration\\Lumaro for Mastercam";
    auto put = [](RegistryKey::Root root, const std::u16string& at, RegistryKey::View view,
                  const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
        // Data is stored raw, so a case can hold a text without its NUL. The view is the one used
        // for writing; a case may read through another.
        RegistryKey key = RegistryKey::open(root, at, RegistryKey::kWrite, view);
        ASSERT_EQ(0u, reg::setValue(key.getHandle(), name, type, data.data(), data.size()));
    };
    const std::vector<uint8_t> text = units(std::u16string(u"/opt/x\0", 7));
    const std::vector<uint8_t> two = {2, 0, 0, 0};
    const RegistryKey::Root user = RegistryKey::kCurrentUser;
    const RegistryKey::Root machine = RegistryKey::kLocalMachine;
    struct Case {
        const char* what;
        // Runs while the machine hive is writable and the version is 0. The fields machineWritable
        // and generation are applied afterwards and so affect the read alone.
        std::function<void()> setUp;
        std::u16string path;
        std::u16string name;
        RegistryKey::View view;
        bool machineWritable;
        int32_t generation;
    };
    // Each case is read as a text and as a flag, so a value that is right for one reading is the
    // wrong type for the other: the dword 2 is no text but is a true flag, and the long number is
    // neither.
    const Case cases[] = {
        {"nothing stored: both keys are made", [] {}, path, u"v", 2, true, 0},
        {"nothing stored, machine hive read-only", [] {}, path, u"v", 2, false, 0},
        {"user text", [&] { put(user, path, 0, u"V", platform::kRegSz, text); }, path, u"v", 2, true, 0},
        {"user expandable text over machine text",
         [&] {
             put(user, path, 0, u"v", platform::kRegExpandSz, units(u"%HOME%"));
             put(machine, path, 2, u"v", platform::kRegSz, text);
         },
         path, u"v", 2, true, 0},
        {"user number falls to machine text",
         [&] {
             put(user, path, 0, u"v", platform::kRegDword, two);
             put(machine, path, 2, u"v", platform::kRegSz, text);
         },
         path, u"v", 2, true, 0},
        {"user text without its NUL, empty text, binary",
         [&] {
             // Three values are stored, but the read asks for v: a text without its NUL must count
             // as valid while others stand beside it.
             put(user, path, 0, u"v", platform::kRegSz, units(u"ab"));
             put(user, path, 0, u"e", platform::kRegSz, {});
             put(user, path, 0, u"b", platform::kRegBinary, {1, 2});
         },
         path, u"v", 2, true, 0},
        {"machine number 2 and a long number",
         [&] {
             put(machine, path, 2, u"v", platform::kRegDword, two);
             put(machine, path, 2, u"q", platform::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0});
         },
         path, u"q", 2, true, 0},
        {"machine number read as a flag", [&] { put(machine, path, 2, u"v", platform::kRegDword, two); },
         path, u"v", 2, true, 0},
        {"32-bit view sees WOW6432Node", [&] { put(machine, path, 1, u"v", platform::kRegSz, text); }, path,
         u"v", 1, true, 0},
        {"64-bit view does not", [&] { put(machine, path, 1, u"v", platform::kRegSz, text); }, path, u"v", 2,
         true, 0},
        {"no 32-bit view on an old system", [&] { put(machine, path, 1, u"v", platform::kRegSz, text); },
         path, u"v", 1, true, 3},
        {"machine key missing and read-only", [&] { put(user, path, 0, u"other", platform::kRegSz, text); },
         path, u"v", 2, false, 0},
        {"machine key present and read-only", [&] { put(machine, path, 2, u"v", platform::kRegSz, text); },
         path, u"v", 2, false, 0},
        {"names differ in case, empty path elements",
         [&] { put(machine, path, 2, u"Installation Folder", platform::kRegSz, text); },
         u"\\SOFTWARE\\\\varno integration\\Lumaro for Mastercam\\", u"installation folder", 2, true, 0},
        {"default value", [&] { put(user, path, 0, u"", platform::kRegSz, text); }, path, u"", 2, true, 0},
        {"a name too long for a key", [] {}, u"Software\\" + std::u16string(256, u'k'), u"v", 2, true, 0},
        {"a damaged user hive",
         [&] {
             // The wanted value stands before the line that cannot be parsed, so it is still
             // found.
             std::ofstream(folder_ / "home" / "user.registry", std::ios::binary)
                 << "[Software\\\\A]\n\"v\"=\"yes\"\n\"bad\"=what\n";
         },
         u"Software\\A", u"v", 2, true, 0},
        {"a damaged user hive without the key",
         [&] {
             // Here the damaged hive lacks the key, and the lookup has to get past it to the
             // machine's value.
             std::ofstream(folder_ / "home" / "user.registry", std::ios::binary)
                 << "[Software\\\\A]\n\"b\"=x\n";
             put(machine, u"Software\\B", 2, u"v", platform::kRegSz, text);
         },
         u"Software\\B", u"v", 2, true, 0},
    };
    auto readText = [](const RegistryKey& key, const std::u16string& name) { return key.getText(name); };
    auto readFlag = [](const RegistryKey& key, const std::u16string& name) { return key.getBoolean(name); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same stored state before each form.
        auto fresh = [&] {
            // The order matters. Both switches are reset first, since the case before may have
            // left the machine hive read-only or the 32-bit view missing, and then the setup could
            // not store its values. The files are removed, the setup runs, and the switches of
            // this case come last.
            reg::setMachineHiveWritable(true);
            setRegistryWindowsVersion(0);
            std::filesystem::remove(folder_ / "home" / "user.registry");
            std::filesystem::remove(folder_ / "machine" / "machine.registry");
            c.setUp();
            reg::setMachineHiveWritable(c.machineWritable);
            setRegistryWindowsVersion(c.generation);
        };
        // Two defaults, one valid and one invalid, so that falling through to the default is
        // checked in both forms.
        for (const Validified<std::u16string>& fallback :
             {Validified<std::u16string>(u"fallback"), Validified<std::u16string>()}) {
            fresh();
            const Validified<std::u16string> expected =
                settingThroughKeys(c.path, c.name, fallback, c.view, readText);
            // Taken before the next fresh call, which deletes the files.
            const std::string expectedHives = hivesWithoutTimes(folder_);
            fresh();
            const Validified<std::u16string> actual = getSetting(c.path, c.name, fallback, c.view);
            EXPECT_EQ(expected.isValid(), actual.isValid());
            // Validity is compared on its own because valueOr would make an invalid result equal
            // to a stored text "invalid".
            EXPECT_EQ(expected.valueOr(u"invalid"), actual.valueOr(u"invalid"));
            // The results may agree while the side effects differ, so the files are compared too:
            // getSetting has to create the same missing keys as the two opens do.
            EXPECT_EQ(expectedHives, hivesWithoutTimes(folder_));
        }
        for (const Validified<bool>& fallback : {Validified<bool>(true), Validified<bool>()}) {
            fresh();
            const Validified<bool> expected = settingThroughKeys(c.path, c.name, fallback, c.view, readFlag);
            fresh();
            const Validified<bool> actual = getSetting(c.path, c.name, fallback, c.view);
            EXPECT_EQ(expected.isValid(), actual.isValid());
            EXPECT_EQ(expected.valueOr(false), actual.valueOr(false));
        }
    }
}

TEST_F(RegistryTest, ASettingChangedInTheFileIsReadFromTheFile) {
    const std::filesystem::path file = folder_ / "home" / "user.registry";
    RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kWrite, 0).setText(u"v", u"first");
    // This read makes sure the content is known to the process before the file changes behind its
    // back; otherwise a stale answer could not show up below.
    ASSERT_EQ(u"first", *getSetting(kKey, u"v", Validified<std::u16string>(), 2));
    // Another program rewrites the file in place: a text of the same length a
    // second later, then a longer one, then the value removed.
    std::string hive = readFile(file);
    const auto written = std::filesystem::last_write_time(file);
    hive.replace(hive.find("first"), 5, "other");
    // Opening with ios::in as well keeps the file from being emptied and overwrites it from the
    // start. That is enough here and in the next step, because the new content is not shorter than
    // the old.
    std::ofstream(file, std::ios::binary | std::ios::in) << hive;
    // The size is the same as before, so the time is what tells the change. It is moved a full
    // second to differ even where the file system keeps coarse times, and it is set after the
    // write, which would otherwise replace it.
    std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
    EXPECT_EQ(u"other", *getSetting(kKey, u"v", Validified<std::u16string>(), 2));
    hive.replace(hive.find("other"), 5, "longer");
    std::ofstream(file, std::ios::binary | std::ios::in) << hive;
    // No time is set for this one: the text is one character longer, so the file size differs.
    EXPECT_EQ(u"longer", *getSetting(kKey, u"v", Validified<std::u16string>(), 2));
    // Removes the whole line, 13 characters with its line break. The file becomes shorter, so the
    // next write truncates it; overwriting in place would leave the old tail behind.
    hive.erase(hive.find("\"v\"="), std::string("\"v\"=\"longer\"\n").size());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << hive;
    EXPECT_FALSE(getSetting(kKey, u"v", Validified<std::u16string>(), 2).isValid());
}

TEST_F(RegistryTest, DeletingKeysAndTrees) {
    RegistryKey::open(RegistryKey::kCurrentUser, kKey + u"\\a\\b", RegistryKey::kWrite, 0)
        .setText(u"v", u"1");
    RegistryKey::open(RegistryKey::kCurrentUser, kKey + u"\\a", RegistryKey::kWrite, 0).setText(u"v", u"1");
    // A key with subkeys is not deleted by deleteKey. Once B below it is gone, deleteTree takes
    // the test key with whatever is still under it and leaves the parent in place.
    EXPECT_EQ(platform::kErrorAccessDenied,
              RegistryKey::deleteKey(RegistryKey::kCurrentUser, kKey + u"\\a", 0));
    EXPECT_EQ(0u, RegistryKey::deleteKey(RegistryKey::kCurrentUser,
                                         std::string("Software\\VARNO Integration\\Test\\A\\B"), 0));
    EXPECT_EQ(0u, RegistryKey::deleteTree(RegistryKey::kCurrentUser, kKey, 0));
    EXPECT_FALSE(RegistryKey::exists(RegistryKey::kCurrentUser, kKey, 0));
    EXPECT_TRUE(RegistryKey::exists(RegistryKey::kCurrentUser, u"Software\\VARNO Integration", 0));

    // A key deleted while open answers "key deleted".
    RegistryKey open = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    EXPECT_EQ(0u, RegistryKey::deleteTree(RegistryKey::kCurrentUser, kKey, 0));
    EXPECT_EQ(platform::kErrorKeyDeleted, open.setText(u"v", u"x"));
    EXPECT_FALSE(open.getText(u"v").isValid());
}

TEST_F(RegistryTest, LastWriteTimeFollowsChanges) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    DateTime before = DateTime::now();
    key.setText(u"v", u"x");
    // The time is taken just before the write, and the bound is lowered by 1000000 units so that a
    // stored time slightly coarser than now() still passes. A null key gives the time 0.
    EXPECT_GE(key.getLastWriteTime().getValue(), before.getValue() - 1000000);
    EXPECT_EQ(0, RegistryKey().getLastWriteTime().getValue());
}

TEST_F(RegistryTest, HiveIsAReadableFileAndOpeningDoesNotRewriteIt) {
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    key.setText(u"Name", u"Wert \"quoted\"\n");
    key.setInteger(u"count", 42);
    key.setTextList(u"recent", {u"a", u"b"});
    // The quoted form stands for a text with its NUL, so this one has to be written differently.
    std::vector<uint8_t> odd = units(u"ab");  // text without its NUL
    reg::setValue(key.getHandle(), u"raw", platform::kRegSz, odd.data(), odd.size());
    key.close();

    std::filesystem::path file = folder_ / "home" / "user.registry";
    std::string text = readFile(file);
    // The expected strings are escaped twice, once for C++ and once for the hive: four backslashes
    // here are two in the file and one in the key path.
    EXPECT_NE(std::string::npos, text.find("[Software\\\\VARNO Integration\\\\Test]")) << text;
    EXPECT_NE(std::string::npos, text.find("\"Name\"=\"Wert \\\"quoted\\\"\\n\"")) << text;
    // The number 42 is written as eight hexadecimal digits, 0000002a.
    EXPECT_NE(std::string::npos, text.find("\"count\"=dword:0000002a")) << text;
    EXPECT_NE(std::string::npos, text.find("\"recent\"=multi:\"a\",\"b\"")) << text;
    // The raw bytes are kept with their type number, which preserves the missing NUL: a and b are
    // 61,00,62,00 with no 00,00 behind them.
    EXPECT_NE(std::string::npos, text.find("\"raw\"=hex(1):61,00,62,00")) << text;

    struct stat before {};
    ASSERT_EQ(0, ::stat(file.c_str(), &before));
    // The key exists by now, so opening it for writing and reading settings have nothing to
    // change. A rewrite goes through a fresh file and would show as a new inode, and the time is
    // compared as well.
    for (int i = 0; i < 3; ++i) {
        RegistryKey again = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
        EXPECT_EQ(u"ab", *again.getText(u"raw"));
        getSetting(kKey, u"Name", Validified<std::u16string>(), 2);
    }
    struct stat after {};
    ASSERT_EQ(0, ::stat(file.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

// The hive is written through a fresh file of its own: a link planted at a
// name beside it (the machine's hive is written by the administrator) leads
// nothing anywhere, and a planted lock link makes the write fail instead.
TEST_F(RegistryTest, LinksPlantedBesideTheHiveAreNeverWrittenThrough) {
    const std::filesystem::path home = folder_ / "home";
    const std::filesystem::path victim = folder_ / "victim";
    std::ofstream(victim) << "keep";
    RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0).setText(u"v", u"1");
    // The name carries the process id because the writing below happens in this same process; a
    // writer that used this predictable name would follow the link into victim.
    std::filesystem::create_symlink(victim, home / ("user.registry.tmp" + std::to_string(::getpid())));
    RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0).setText(u"v", u"2");
    EXPECT_EQ(readFile(victim), "keep");
    // The write must also have succeeded, with the new value in the real hive; leaving victim
    // alone by not writing at all would not be enough.
    EXPECT_NE(readFile(home / "user.registry").find("\"v\"=\"2\""), std::string::npos);

    const std::filesystem::path elsewhere = folder_ / "elsewhere.lock";
    // Earlier writes may have left a lock file, and create_symlink throws if the name is taken.
    // The removal accepts a missing file.
    std::filesystem::remove(home / "user.registry.lock");
    std::filesystem::create_symlink(elsewhere, home / "user.registry.lock");
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    EXPECT_NE(key.setText(u"v", u"3"), 0u);
    // The link points to a file that does not exist, so its appearance would show that the lock
    // had been created through the link.
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
    EXPECT_EQ(readFile(victim), "keep");
}

TEST_F(RegistryTest, ADamagedHiveIsReadButNeverOverwritten) {
    std::filesystem::path file = folder_ / "home" / "user.registry";
    // The last line has a value in no known form. What stands before it can be read, but a write
    // would have to replace the whole file and would lose the part that was not understood, so it
    // is refused with a bad database error.
    const std::string damaged = "[Software\\\\A]\n\"good\"=\"yes\"\n\"bad\"=what\n";
    std::ofstream(file, std::ios::binary) << damaged;
    RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\A", RegistryKey::kReadWrite, 0);
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(u"yes", *key.getText(u"good"));
    EXPECT_EQ(platform::kErrorBadDatabase, key.setText(u"new", u"x"));
    EXPECT_EQ(damaged, readFile(file));
}

// A path of `levels` names of `length` characters each.
std::u16string deepPath(size_t levels, size_t length) {
    // For example, deepPath(3, 2) gives ak\bk\ck. A name depends on its level alone, so a path of
    // fewer levels is the beginning of a longer one with the same length. The length must be at
    // least 1, since the first character is overwritten.
    std::u16string path;
    for (size_t i = 0; i < levels; ++i) {
        std::u16string name(length, u'k');
        name[0] = char16_t(u'a' + i % 26);
        path += (i == 0 ? u"" : u"\\") + name;
    }
    return path;
}

// Creates a key in the user's hive without RegistryKey, whose open answers a refusal with a null
// key and hides the error code. The handle is closed again on success, so what remains is the key
// in the hive.
uint32_t createUserKey(const std::u16string& path) {
    platform::RegistryHandle key = nullptr;
    uint32_t error = reg::createKey(platform::kHkeyCurrentUser, path, platform::kKeyAllAccess, key);
    if (error == 0) {
        reg::closeKey(key);
    }
    return error;
}

TEST_F(RegistryTest, KeyNestingIsBoundedAndADeepKeyCostsOneLine) {
    struct Case {
        size_t levels, length;
        uint32_t expected;
    };
    // The first case is the largest path allowed, with full depth and names of 255 characters. The
    // other two go one over in depth and in name length, each with the other measure kept small,
    // so that just one limit can refuse them.
    const Case cases[] = {
        {platform::kMaximumKeyDepth, 255, 0},
        {platform::kMaximumKeyDepth + 1, 1, 87},
        {2, 256, 87},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(createUserKey(deepPath(c.levels, c.length)), c.expected) << c.levels << " x " << c.length;
    }
    // The deepest key and all the keys on its way cost about one copy of its path.
    std::filesystem::path file = folder_ / "home" / "user.registry";
    // A name and its separator take about 256 characters, so one copy of the path is about depth *
    // 256, and the bound leaves room for two. A line with the full path for each key on the way
    // would grow with the square of the depth.
    EXPECT_LT(std::filesystem::file_size(file), 2 * platform::kMaximumKeyDepth * 256 + 1000);
    // Reading the hive back (a copy is a new file) gives the same keys and times.
    RegistryKey middle =
        RegistryKey::open(RegistryKey::kCurrentUser, deepPath(300, 255), RegistryKey::kRead, 0);
    // Kept from before the file is replaced, to be compared with the time read back from the copy.
    int64_t time = middle.getLastWriteTime().getValue();
    std::string text = readFile(file);
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_TRUE(RegistryKey::exists(RegistryKey::kCurrentUser, deepPath(platform::kMaximumKeyDepth, 255), 0));
    RegistryKey reread =
        RegistryKey::open(RegistryKey::kCurrentUser, deepPath(300, 255), RegistryKey::kRead, 0);
    EXPECT_EQ(reread.getLastWriteTime().getValue(), time);
    // A write after the reload succeeds, so the deep hive was taken as whole and not as damaged.
    EXPECT_EQ(createUserKey(u"Software\\After"), 0u);
}

TEST_F(RegistryTest, AHiveNestedBeyondTheBoundIsReadAsDamaged) {
    // A key line 200,000 levels deep (a separator is written as two backslashes).
    std::string deep = "[a";
    // Starts at 1 because the first level is already in the text.
    for (int i = 1; i < 200000; ++i) {
        deep += "\\\\a";
    }
    std::filesystem::path file = folder_ / "home" / "user.registry";
    // The good key stands before the deep one, so it is still readable although the hive as a
    // whole counts as damaged.
    const std::string text = "[Software\\\\A] 1\n\"good\"=\"yes\"\n" + deep + "] 1\n\"v\"=\"deep\"\n";
    std::ofstream(file, std::ios::binary) << text;
    RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\A", RegistryKey::kReadWrite, 0);
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(u"yes", *key.getText(u"good"));
    // Nothing of the deep line is kept, not even its first level.
    EXPECT_FALSE(RegistryKey::exists(RegistryKey::kCurrentUser, u"a", 0));
    EXPECT_EQ(platform::kErrorBadDatabase, key.setText(u"new", u"x"));
    EXPECT_EQ(text, readFile(file));
}

TEST_F(RegistryTest, AHiveCutAtALineEndIsDamagedAndNeverOverwritten) {
    {
        RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
        key.setText(u"first", u"1");
        RegistryKey other =
            RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\Zeta", RegistryKey::kReadWrite, 0);
        other.setText(u"last", u"2");
    }
    std::filesystem::path file = folder_ / "home" / "user.registry";
    const std::string whole = readFile(file);
    // Goes through the line ends but leaves out the last one, where the part would be the whole
    // file. Each part consists of complete lines, so nothing in a single line shows the cut. The
    // shortest part is the first line alone and has to be refused too, so that line must already
    // tell it from the older form without an end line.
    for (size_t cut = whole.find('\n'); cut + 1 < whole.size(); cut = whole.find('\n', cut + 1)) {
        const std::string part = whole.substr(0, cut + 1);
        std::filesystem::remove(file);
        std::ofstream(file, std::ios::binary) << part;
        RegistryKey key =
            RegistryKey::open(RegistryKey::kCurrentUser, u"Software", RegistryKey::kReadWrite, 0);
        // Cut before the key, it cannot be opened: creating it is refused too.
        uint32_t answer = key.isNull() ? createUserKey(u"Software\\New") : key.setText(u"new", u"x");
        EXPECT_EQ(platform::kErrorBadDatabase, answer) << "cut after " << cut + 1;
        // The refused write must leave the part byte for byte as it was.
        EXPECT_EQ(part, readFile(file));
    }
}

TEST_F(RegistryTest, AHiveWithoutTheEndLineFromBeforeIsReadAndWritten) {
    // Hives written before the end line existed have no marks: they are read as
    // they stand, and the next write adds the marks.
    std::filesystem::path file = folder_ / "home" / "user.registry";
    std::ofstream(file, std::ios::binary) << "; qor registry hive\n\n[Software\\\\Old] 5\n\"v\"=\"x\"\n";
    RegistryKey key =
        RegistryKey::open(RegistryKey::kCurrentUser, u"Software\\Old", RegistryKey::kReadWrite, 0);
    EXPECT_EQ(u"x", *key.getText(u"v"));
    EXPECT_EQ(0u, key.setText(u"w", u"y"));
    std::string text = readFile(file);
    // The end line has 14 characters with its line break, so a last occurrence at size - 14 means
    // that it closes the file. If it were missing, rfind would give npos and the check would fail.
    EXPECT_EQ(text.rfind("; end of hive\n"), text.size() - 14) << text;
}

// Runs `body` in a child process and answers whether it exited with 0.
template <class Body>
pid_t spawn(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves by _exit and so runs neither the remaining tests nor the exit handlers
        // and static destructors copied from the parent. The parent gets the process id back at
        // once, so a second child can run beside the first.
        _exit(body() ? 0 : 1);
    }
    return pid;
}

bool succeeded(pid_t pid) {
    int status = 0;
    // Blocks until the child has ended. A child stopped by a signal counts as failed, since it did
    // not exit by itself.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(RegistryTest, ProcessesShareTheHivesAndLoseNoWrite) {
    // The parent has the hive loaded before the children change it.
    RegistryKey key = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kReadWrite, 0);
    key.setText(u"parent", u"p");

    // Static, so the inner lambda can use it without capturing it.
    static constexpr int kWrites = 40;
    auto writer = [&](char16_t prefix) {
        // The prefix is captured by value, because this lambda is returned and outlives the
        // parameter of the outer one.
        return [prefix] {
            // Opened inside the child, after the fork, so each writer works with a key of its own.
            RegistryKey own = RegistryKey::open(RegistryKey::kCurrentUser, kKey, RegistryKey::kWrite, 0);
            for (int i = 0; i < kWrites; ++i) {
                std::u16string name = std::u16string(1, prefix) + toWideASCII(std::to_string(i));
                // The name is stored as its own text, so the parent can later tell a lost value
                // from a mixed-up one.
                if (own.setText(name, name) != 0) {
                    return false;
                }
            }
            RegistryKey machine = RegistryKey::open(RegistryKey::kLocalMachine, kKey, RegistryKey::kWrite, 2);
            return machine.setText(std::u16string(1, prefix), u"machine") == 0;
        };
    };
    // Both children are started before either is waited for, so that their writes overlap. A write
    // based on an outdated copy of the hive would drop values of the other child.
    pid_t first = spawn(writer(u'a'));
    pid_t second = spawn(writer(u'b'));
    ASSERT_TRUE(succeeded(first));
    ASSERT_TRUE(succeeded(second));

    // The parent's key was opened before the children ran and must still see their values: 40 from
    // each and its own one, 81 in all.
    EXPECT_EQ(size_t(2 * kWrites + 1), key.getValueNames().size());
    for (char16_t prefix : {u'a', u'b'}) {
        for (int i = 0; i < kWrites; ++i) {
            std::u16string name = std::u16string(1, prefix) + toWideASCII(std::to_string(i));
            EXPECT_EQ(name, key.getText(name).valueOr(u"missing"));
        }
        EXPECT_EQ(u"machine", *getSetting(kKey, std::u16string(1, prefix), Validified<std::u16string>(), 2));
    }
    EXPECT_EQ(u"p", *key.getText(u"parent"));
}

}  // namespace

namespace {

// The classes root stands on a fresh machine too, and can stand for another key.
TEST_F(RegistryTest, ClassesRootOnAFreshHiveAndOverridden) {
    platform::RegistryHandle key = nullptr;
    // openKey does not create a missing key, unlike RegistryKey::open, so the key has to be made
    // with createKey first.
    EXPECT_EQ(reg::openKey(platform::kHkeyClassesRoot, u".qor", platform::kKeyRead, key), 2u);
    ASSERT_EQ(reg::createKey(platform::kHkeyClassesRoot, u".qor", platform::kKeyWrite, key), 0u);
    reg::closeKey(key);
    ASSERT_EQ(reg::openKey(platform::kHkeyLocalMachine, u"Software\\Classes\\.qor", platform::kKeyRead, key),
              0u);
    reg::closeKey(key);
    std::vector<std::u16string> names;
    ASSERT_EQ(reg::openKey(platform::kHkeyLocalMachine, u"Software", platform::kKeyRead, key), 0u);
    EXPECT_EQ(reg::listSubKeys(key, names), 0u);
    // Creating .qor through the classes root made Software\Classes in the machine's hive and
    // nothing else under Software.
    EXPECT_EQ(names, std::vector<std::u16string>{u"Classes"});
    reg::closeKey(key);

    platform::RegistryHandle user = nullptr;
    ASSERT_EQ(reg::createKey(platform::kHkeyCurrentUser, u"Software\\Classes", platform::kKeyAllAccess, user),
              0u);
    ASSERT_EQ(reg::overridePredefinedKey(platform::kHkeyClassesRoot, user), 0u);
    reg::closeKey(user);  // the root keeps standing for it
    ASSERT_EQ(reg::createKey(platform::kHkeyClassesRoot, u".mine", platform::kKeyWrite, key), 0u);
    reg::closeKey(key);
    // The key .qor still exists in the machine's hive but is out of sight while the classes root
    // stands for the user's key.
    EXPECT_EQ(reg::openKey(platform::kHkeyClassesRoot, u".qor", platform::kKeyRead, key), 2u);
    // A null replacement ends the override. After it .mine is no longer found through the root,
    // though it is still in the user's hive, where it was really created.
    EXPECT_EQ(reg::overridePredefinedKey(platform::kHkeyClassesRoot, nullptr), 0u);
    EXPECT_EQ(reg::openKey(platform::kHkeyClassesRoot, u".mine", platform::kKeyRead, key), 2u);
    ASSERT_EQ(reg::openKey(platform::kHkeyCurrentUser, u"Software\\Classes\\.mine", platform::kKeyRead, key),
              0u);
    reg::closeKey(key);

    // The replacement has to be a registry key; a process handle is refused.
    EXPECT_EQ(reg::overridePredefinedKey(platform::kHkeyClassesRoot, platform::kCurrentProcess), 6u);
    // The first argument has to be a predefined root. The handle here was an ordinary key and is
    // closed by now.
    EXPECT_EQ(reg::overridePredefinedKey(user, nullptr), 6u);
}

}  // namespace
