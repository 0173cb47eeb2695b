/*
 * Pins down the path functions as tables of input and expected text. They work on the text alone,
 * with both separators and with drive, network and rooted forms side by side. Many cases run
 * twice, once in UTF-16 and once narrowed, so the two overloads can't drift apart. A leading
 * double backslash marks a network path while a leading double slash does not, and this difference
 * runs through normalizing, joining and making paths relative.
 */
#include <gtest/gtest.h>

#include "base/NativePath.h"
#include "base/system/Path.h"
#include "testsupport/WideText.h"

namespace {

struct TextCase {
    std::u16string input;
    std::u16string expected;
};


TEST(PathTest, NormalizePath) {
    const TextCase cases[] = {
        {u"", u""},
        {u"/", u"/"},
        {u"\\", u"/"},
        {u"//", u"/"},
        {u"\\\\", u"\\\\"},
        {u"c:", u"C:"},
        {u"C:\\", u"C:"},
        {u"x:/y/", u"X:/y"},
        {u"c:/a//b/", u"C:/a/b"},
        {u"//server/share/", u"/server/share"},
        {u"\\\\server\\share\\", u"\\\\server/share"},
        {u"a/./b", u"a/./b"},
        {u"/a/", u"/a"},
        {u"//a", u"/a"},
        {u"a/../b", u"a/../b"},
        {u"..\\Part\\stock.stl", u"../Part/stock.stl"},
        {u"Mixed/CASE\\kept", u"Mixed/CASE/kept"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizePath(c.input), c.expected) << qortest::utf8(c.input);
        // Copying code unit by code unit is a valid conversion because the table holds ASCII only;
        // a case with other letters would need a real one.
        std::string narrow(c.input.begin(), c.input.end());
        EXPECT_EQ(normalizePath(narrow), std::string(c.expected.begin(), c.expected.end())) << narrow;
    }
}

TEST(PathTest, AbsoluteAndNetworkTexts) {
    // A drive needs a separator after it to be absolute, so C: alone is not, and 1: is no drive at
    // all because a drive is a letter.
    const std::pair<std::u16string, bool> absolute[] = {
        {u"C:", false},  {u"C:/", true}, {u"c:\\x", true}, {u"\\\\anything", true},
        {u"//a", true},  {u"/", true},   {u"/a", true},    {u"\\a", true},  // as it is on disk
        {u"a/b", false}, {u"", false},   {u"1:/x", false},
    };
    for (const auto& [path, expected] : absolute) {
        EXPECT_EQ(isAbsolutePath(path), expected) << qortest::utf8(path);
        EXPECT_EQ(isAbsolutePath(std::string(path.begin(), path.end())), expected) << qortest::utf8(path);
    }
    // Needs two backslashes and then something that is not a backslash. Forward slashes are not
    // taken for a network path.
    EXPECT_TRUE(isUNCPath(u"\\\\srv"));
    EXPECT_FALSE(isUNCPath(u"\\\\"));
    EXPECT_FALSE(isUNCPath(u"\\\\\\x"));
    EXPECT_FALSE(isUNCPath(u"//srv"));
}

TEST(PathTest, DriveAtAPosition) {
    // The sign @ comes just before A in ASCII and so tests the lower bound of the letters.
    // Positions 3 and 9 lie at and beyond the end of their texts and must answer false instead of
    // reading there.
    const std::tuple<std::u16string, size_t, bool> cases[] = {
        {u"C:", 0, true},  {u"z:x", 0, true}, {u"/c:x", 1, true}, {u"1:", 0, false},
        {u"@:", 0, false}, {u"C", 0, false},  {u"/c:", 3, false}, {u"c:", 9, false},
    };
    for (const auto& [text, pos, expected] : cases) {
        EXPECT_EQ(hasDrive(text, pos), expected) << qortest::utf8(text) << " at " << pos;
        EXPECT_EQ(hasDrive(std::string(text.begin(), text.end()), pos), expected)
            << qortest::utf8(text) << " at " << pos;
    }
}

TEST(PathTest, SplitAndJoinRoundTrip) {
    struct Case {
        std::u16string path;
        std::vector<std::u16string> components;
    };
    // The first component carries the kind of path: a slash for the root, a drive, or a server
    // with its two backslashes. Elsewhere a colon is an ordinary character, as in 10:30.txt.
    const Case cases[] = {
        {u"", {}},
        {u"/", {u"/"}},
        {u"/a/b", {u"/", u"a", u"b"}},
        {u"a/../b", {u"a", u"..", u"b"}},
        {u"C:", {u"C:"}},
        {u"C:/x/y", {u"C:", u"x", u"y"}},
        {u"\\\\server/share/a", {u"\\\\server", u"share", u"a"}},
        {u"a/10:30.txt", {u"a", u"10:30.txt"}},
        {u"P:x", {u"P:x"}},  // a drive-relative text comes back as it was
        {u"P:x/y", {u"P:x", u"y"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitPath(c.path), c.components) << qortest::utf8(c.path);
        // Joining must add no second slash after the root component, or /a/b would come back as
        // //a/b.
        EXPECT_EQ(joinPath(splitPath(c.path)), c.path) << qortest::utf8(c.path);
    }
}

TEST(PathTest, CombinePath) {
    struct Case {
        std::u16string first, second, expected;
    };
    // An absolute second path wins and is returned untouched, backslashes included. An empty side
    // likewise returns the other as it is, so x\y keeps its backslash. Only a real join
    // normalizes: /home/ and a\b give /home/a/b. Parent steps are kept, not resolved.
    const Case cases[] = {
        {u"C:\\a", u"D:\\b", u"D:\\b"},
        {u"C:\\a", u"\\b", u"\\b"},  // a leading '\' is absolute, as on disk
        {u"C:", u"a", u"C:/a"},
        {u"", u"x/y", u"x/y"},
        {u"x\\y", u"", u"x\\y"},
        {u"C:\\x", u"..", u"C:/x/.."},
        {u"/", u"a", u"/a"},
        {u"/home/", u"a\\b", u"/home/a/b"},
        {u"/home", u"/etc", u"/etc"},
        {u"/home", u"//etc", u"//etc"},
        {u"tmp", u"a.txt", u"tmp/a.txt"},
        {u"/home", u"\\etc", u"\\etc"},
        {u"/home", u"e:x", u"/home/e:x"},  // a later component keeps its case
        {u"/home", u"e:", u"/home/e:"},
        {u"a", u"p:x\\y", u"a/p:x/y"},
        {u"P:x", u"y", u"P:x/y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(combinePath(c.first, c.second), c.expected) << qortest::utf8(c.first) << " + " << qortest::utf8(c.second);
        EXPECT_EQ(combinePath(std::string(c.first.begin(), c.first.end()),
                              std::string(c.second.begin(), c.second.end())),
                  std::string(c.expected.begin(), c.expected.end()));
    }
    using V = Validified<std::u16string>;
    // A missing operand is left out and the present one returned; the result is invalid only when
    // both are missing.
    EXPECT_EQ(combinePath(V(u"/a"), V(u"b")), V(u"/a/b"));
    EXPECT_EQ(combinePath(V(u"/a"), V()), V(u"/a"));
    EXPECT_EQ(combinePath(V(), V(u"b")), V(u"b"));
    EXPECT_FALSE(combinePath(V(), V()).isValid());
}

TEST(PathTest, MakeRelativePath) {
    struct Case {
        std::u16string target, base;
        bool onlyBelow;
        std::u16string expected;
    };
    // The common leading components are dropped, each remaining base folder becomes one "..", and
    // the rest of the target follows. For C:\Jobs\Part\stock.stl against C:\Jobs\Setups, C: and
    // Jobs match, Setups gives one step up, and the result is ../Part/stock.stl. With nothing in
    // common at the root the normalized target is returned. Drive letters match in either case,
    // server names do not.
    const Case cases[] = {
        {u"C:\\Jobs\\Part\\stock.stl", u"C:\\Jobs\\Setups", false, u"../Part/stock.stl"},
        {u"C:\\Jobs\\Part\\stock.stl", u"D:\\Jobs", false, u"C:/Jobs/Part/stock.stl"},
        {u"C:\\a", u"c:\\a", false, u""},
        {u"\\\\srv\\share\\a\\b", u"\\\\srv\\share\\c", false, u"../a/b"},
        {u"\\\\srv\\x", u"C:\\y", false, u"\\\\srv/x"},
        {u"\\\\SRV\\share\\a", u"\\\\srv\\share", false, u"\\\\SRV/share/a"},
        {u"C:\\A\\B", u"c:\\a", false, u"../A/B"},  // folder names compare exactly
        {u"/home/Jobs/x", u"/home/jobs", false, u"../Jobs/x"},
        {u"/home/jobs/x", u"/home/jobs", false, u"x"},
        {u"\\home\\a", u"/home", false, u"a"},
        {u"/home/a/b", u"/home/c", false, u"../a/b"},
        {u"/home/a/b", u"/home/c", true, u"/home/a/b"},
        {u"/home/a/b", u"/home", true, u"a/b"},
        {u"/a", u"C:/a", false, u"/a"},
        {u"", u"/x", false, u""},
        {u"/x", u"", false, u"/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(makeRelativePath(c.target, c.base, c.onlyBelow), c.expected)
            << qortest::utf8(c.target) << " against " << qortest::utf8(c.base);
    }
}

TEST(PathTest, FolderAndFileNameParts) {
    struct Case {
        std::u16string path, folder, filename;
    };
    const Case cases[] = {
        {u"a.txt", u".", u"a.txt"},
        {u"\\a", u"/", u"a"},
        {u"C:\\a", u"C:\\", u"a"},
        {u"C:\\a\\b", u"C:\\a", u"b"},
        {u"C:", u"C:", u""},
        {u"C:x", u"C:", u"x"},
        {u"a\\", u"a", u""},
        {u"/", u"/", u""},
        {u"/a", u"/", u"a"},
        {u"/a/b.c", u"/a", u"b.c"},
        {u"a/10:30.txt", u"a", u"10:30.txt"},
        {u"10:30.txt", u".", u"10:30.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getFolder(c.path), c.folder) << qortest::utf8(c.path);
        EXPECT_EQ(getFilename(c.path), c.filename) << qortest::utf8(c.path);
        std::string narrow(c.path.begin(), c.path.end());
        EXPECT_EQ(getFolder(narrow), std::string(c.folder.begin(), c.folder.end())) << narrow;
        EXPECT_EQ(getFilename(narrow), std::string(c.filename.begin(), c.filename.end())) << narrow;
    }
    // Both kinds of separator count: the backslash at index 3 comes after the slash at index 1.
    EXPECT_EQ(findLastSeparator(u"a/b\\c"), 3u);
    EXPECT_EQ(findLastSeparator(std::string("abc")), std::string::npos);
}

TEST(PathTest, Extensions) {
    // The search for the last dot does not stop at a separator, so a dot in a folder name counts
    // when the file name has none. getBaseName below takes the folder off first and is not
    // affected.
    EXPECT_EQ(getExtension(u"C:\\a.b\\c"), u".b\\c");
    EXPECT_EQ(getExtension(u"/x/file.stl"), u".stl");
    EXPECT_EQ(getExtension(u"noext"), u"");
    EXPECT_EQ(removeExtension(u"/x/file.tar.gz"), u"/x/file.tar");
    EXPECT_EQ(removeExtension(std::string("noext")), "noext");
    // The new extension is passed without its dot. An empty one removes the old dot too, so no
    // name ending in a dot is left.
    EXPECT_EQ(replaceExtension(u"/x/part.nci", u"xml"), u"/x/part.xml");
    EXPECT_EQ(replaceExtension(u"/x/part.nci", u""), u"/x/part");
    EXPECT_EQ(replaceExtension(std::string("part"), std::string("stl")), "part.stl");
    EXPECT_EQ(getBaseName(u"/jobs/a.b/stock.stl"), u"stock");
    EXPECT_EQ(getBaseName(std::string("C:x.y")), "x");
    EXPECT_TRUE(endsWithIgnoreCase(u"PART.STL", u".stl"));
    // The text is shorter than the ending, which must answer false before anything is compared.
    EXPECT_FALSE(endsWithIgnoreCase(u"stl", u".stl"));
    EXPECT_TRUE(endsWithIgnoreCase(std::string("a.Xml"), std::string(".XML")));
    EXPECT_FALSE(endsWithIgnoreCase(u"\u00c9", u"\u00e9"));  // ASCII letters only
}

TEST(PathTest, CollapseSeparators) {
    // A leading pair is collapsed too, and a closing separator stays as one slash; normalizePath
    // would drop it.
    EXPECT_EQ(collapseSeparators(u"//a\\\\b//"), u"/a/b/");
    EXPECT_EQ(collapseSeparators(u"a\\.\\b"), u"a/./b");
    EXPECT_EQ(collapseSeparators(u"a/../b"), u"a/../b");
    EXPECT_EQ(collapseSeparators(u""), u"");
}

TEST(PathTest, ValidPathsAndNames) {
    EXPECT_TRUE(isValidPath(u""));
    EXPECT_TRUE(isValidPath(u"C:\\a\\b.txt"));
    EXPECT_TRUE(isValidPath(u"/home/a b/c"));
    // A colon is accepted as part of a leading drive, as in C: above, but not inside a component.
    EXPECT_FALSE(isValidPath(u"/a:b"));
    EXPECT_FALSE(isValidPath(u"a?"));
    EXPECT_FALSE(isValidPath(u"\\\\se|rver\\x"));
    EXPECT_FALSE(isValidPath(u"a\"b"));

    // Device names are refused in either case and with an extension. The number belongs to the
    // name: lpt9 and Com1 are devices, while lpt without a digit and COM10 with two are ordinary
    // names. Names made of dots alone, control characters and separators are refused as well.
    const std::pair<std::u16string, bool> names[] = {
        {u"lpt9.log", false}, {u"lpt.log", true}, {u"...", false},    {u"con.txt", false}, {u"Com1", false},
        {u"console", true},   {u"COM10", true},   {u"clock$", false}, {u"", false},        {u"a/b", false},
        {u"a\tb", false},     {u"nul", false},    {u"a.b", true},     {u".profile", true},
    };
    for (const auto& [name, expected] : names) {
        EXPECT_EQ(isValidFileName(name.c_str()), expected) << qortest::utf8(name);
    }
    // The longest accepted name has 260 characters.
    EXPECT_TRUE(isValidFileName(std::u16string(260, u'x').c_str()));
    EXPECT_FALSE(isValidFileName(std::u16string(261, u'x').c_str()));
    EXPECT_FALSE(isValidFileName(nullptr));

    EXPECT_EQ(removeInvalidFileNameChars(u"a\"*/:<>\\|?b"), u"a?b");
}

}  // namespace
