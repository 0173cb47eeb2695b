/*
 * Checks the conversion between file paths and file URLs in both directions, mostly on texts that
 * need no real file. Going out, backslashes become slashes, relative paths are put behind the
 * current folder, and escaping is a choice of the caller. Coming back, the escapes are decoded,
 * and a malformed one makes the whole result invalid. The last test joins both directions and
 * checks that a path survives the round trip.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/CodePage.h"
#include "base/system/FileUrl.h"
#include "testsupport/WideText.h"

namespace {

TEST(FileUrlTest, PathToFileUrl) {
    struct Case {
        std::u16string path;
        bool escape;
        std::u16string url;
    };
    const Case cases[] = {
        {u"/home/a b", true, u"file:///home/a%20b"},
        {u"/home/a b", false, u"file:///home/a b"},
        {u"C:\\a b&c.txt", true, u"file:///C:/a%20b%26c.txt"},
        {u"C:\\a b&c.txt", false, u"file:///C:/a b&c.txt"},
        {u"\\\\server\\share\\a", true, u"file://///server/share/a"},
        {u"/", true, u"file:///"},
        {u"/c:x", true, u"file:////c:x"},
        {u"\\C:\\x", false, u"file:////C:/x"},
        {u"/a\"%;<=>?@[]^`{|}~", true, u"file:///a%22%25%3b%3c%3d%3e%3f%40%5b%5d%5e%60%7b%7c%7d%7e"},
        {u"/!$'()*+,-.:_09AZaz", true, u"file:///!$'()*+,-.:_09AZaz"},
        // A '#' would start a fragment: the reader would cut the path there.
        {u"/a#1/b", true, u"file:///a%231/b"},
        {u"/\u00e9", true, u"file:///%c3%a9"},
        {u"/\u20ac\U0001F600", true, u"file:///%e2%82%ac%f0%9f%98%80"},
        {u"/\u00e9", false, u"file:///\u00e9"},
        {u"/a\tb", true, u"file:///a%09b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathToFileUrl(c.path, c.escape), c.url) << qortest::utf8(c.path);
    }
    // The narrow overload has no escape flag and leaves blanks alone.
    EXPECT_EQ(pathToFileUrl(std::string("C:\\a b")), "file:///C:/a b");
    EXPECT_EQ(pathToFileUrl(std::string("/x y")), "file:///x y");
}

TEST(FileUrlTest, ARelativePathNamesAFileInTheCurrentFolder) {
    std::string current = std::filesystem::current_path().string();
    // The folder's own URL is the expected prefix, so the test does not depend on where it runs.
    std::u16string folder = pathToFileUrl(fromUTF8(current), false);
    EXPECT_EQ(pathToFileUrl(u"rel\\x", false), folder + u"/rel/x");
    EXPECT_EQ(pathToFileUrl(std::string("rel/x")), toUTF8(folder) + "/rel/x");
    EXPECT_EQ(*fileUrlToPath(pathToFileUrl(u"rel/a b", true)), fromUTF8(current) + u"/rel/a b");
    EXPECT_EQ(pathToFileUrl(u"C:x", false), u"file:///C:x");  // a drive text stays a text
}

TEST(FileUrlTest, FileUrlToPath) {
    struct Case {
        std::u16string url;
        bool valid;
        std::u16string path;
    };
    // Hex digits may be of either case. A bad digit, an escape cut short and an encoded NUL are
    // refused. Repeated slashes shrink to one, but a server path gets its two leading backslashes
    // back.
    const Case cases[] = {
        {u"file:///home/x", true, u"/home/x"},
        {u"file:///C:/x", true, u"C:/x"},
        {u"FILE:///C:/x", true, u"C:/x"},
        {u"file:///C:/My%20Jobs/part.stl", true, u"C:/My Jobs/part.stl"},
        {u"file:///C:/a%3b b", true, u"C:/a; b"},
        {u"file:///C:/a%3B b", true, u"C:/a; b"},
        {u"file:///C:/a%zz", false, u""},
        {u"file:///C:/a%2", false, u""},
        {u"file:///a%00b", false, u""},
        {u"file://host/x", true, u"file:/host/x"},
        {u"file://///server/share/a", true, u"\\\\server/share/a"},
        {u"file:///", true, u"/"},
        {u"file:////a//b", true, u"/a/b"},
        {u"file:///home/a%20b", true, u"/home/a b"},
        {u"file:///%c3%a9", true, u"/\u00e9"},
        {u"file:///%C3%A9t%e9", true, u"/\u00e9t\u00e9"},  // UTF-8 run, then a Latin-1 one
        {u"file:///%e9%41", true, u"/\u00e9A"},            // a run that is not UTF-8 reads as Latin-1
        {u"file:///%f0%9f%98%80", true, u"/\U0001F600"},
    };
    for (const auto& c : cases) {
        Validified<std::u16string> path = fileUrlToPath(c.url);
        EXPECT_EQ(path.isValid(), c.valid) << qortest::utf8(c.url);
        // The path is looked at only when it is valid, since an invalid result has no value to
        // compare.
        if (c.valid) {
            EXPECT_EQ(*path, c.path) << qortest::utf8(c.url);
        }
    }
}

TEST(FileUrlTest, RoundTripAndLocalPaths) {
    for (const std::u16string path :
         {u"/home/a b/\u00e9\u20ac%x.stl", u"C:/Jobs/x#1.nci", u"/", u"/c:x", u"/C:/x", u"/c:"}) {
        // Escaping is needed here: a bare '%' would be read as the start of an escape.
        EXPECT_EQ(*fileUrlToPath(pathToFileUrl(path, true)), path) << qortest::utf8(path);
    }
    // These paths hold nothing that needs escaping. What matters is that the slash before the
    // drive-like text is neither lost nor added.
    for (const std::u16string path : {u"/c:x", u"/C:/x", u"/c:"}) {
        EXPECT_EQ(*fileUrlToPath(pathToFileUrl(path, false)), path) << qortest::utf8(path);
    }
    // The scheme is matched without regard to case, at the start of the text, and something must
    // follow the colon.
    EXPECT_TRUE(isFileUrl(u"File:x"));
    EXPECT_FALSE(isFileUrl(u"file:"));
    EXPECT_FALSE(isFileUrl(u"/file:x"));
    // With no slashes after the scheme the text comes back unchanged, while an ordinary path just
    // gets its backslashes turned.
    EXPECT_EQ(toLocalPath(u"file:C:/x"), Validified<std::u16string>(u"file:C:/x"));
    EXPECT_EQ(toLocalPath(u"C:\\x"), Validified<std::u16string>(u"C:/x"));
    EXPECT_EQ(toLocalPath(u"file:///tmp/a%20b"), Validified<std::u16string>(u"/tmp/a b"));
    // The failure to decode is passed on; the URL is not taken for a plain path instead.
    EXPECT_FALSE(toLocalPath(u"file:///%g0").isValid());
}

}  // namespace
