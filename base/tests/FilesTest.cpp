/*
 * Exercises the file functions on a real file system: attributes, times, deleting, copying,
 * moving, listing, path resolution and scratch names. Each test starts with a temporary folder
 * from its fixture, prepares files with the standard library or system calls, calls the function
 * and mostly looks at the disk again by independent means. Errors are Windows codes, with 0 for
 * success, although the files and modes are those of a POSIX system. Many tests run a table of
 * cases on the same folder, so the order of the rows matters: a later row may need what an earlier
 * one left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/CodePage.h"
#include "base/system/Files.h"
#include "base/system/FolderListing.h"
#include "base/system/TempFiles.h"
#include "platform/os/FileOpen.h"
#include "platform/os/HandleTable.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WideText.h"

namespace fs = std::filesystem;

namespace {



// A file that cannot be opened gives an empty string, so a check for non-empty content also proves
// that the file exists.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True when `path` is folder/prefix, `digits` lower-case hexadecimal digits, then suffix.
bool isScratchName(const std::u16string& path, const std::u16string& folder, const std::string& prefix,
                   size_t digits, const std::string& suffix) {
    std::string text = toUTF8(path);
    std::string head = toUTF8(folder) + "/" + prefix;
    // The exact length is compared first. That keeps the subtraction of the suffix size from
    // wrapping and the iterators below in range. For folder /t, prefix job-, 4 digits and .tmp the
    // length must be 7 + 4 + 4 = 15.
    if (text.size() != head.size() + digits + suffix.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    return std::all_of(text.begin() + static_cast<ptrdiff_t>(head.size()),
                       text.end() - static_cast<ptrdiff_t>(suffix.size()),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Sets the mode that setReadOnly is also expected to produce, with no write bit for owner, group
// or others.
void makeReadOnly(const fs::path& path) { ::chmod(path.c_str(), 0444); }

// The order of a folder listing is not fixed, so names are sorted before they are compared. The
// order is by code unit, which puts capitals first: B.XML comes before a.xml.
std::vector<std::u16string> sorted(std::vector<std::u16string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The fixture works one level below the temporary folder, so a path such as root/../work stays
// inside it. The member root is built from temp and must be declared after it.
class FilesTest : public ::testing::Test {
protected:
    qortest::TempFolder temp;
    fs::path root = temp / "work";
    void SetUp() override { fs::create_directory(root); }
    // The name must be relative: joining a std::filesystem::path with an absolute one drops the
    // left side, and the test would leave its folder.
    std::u16string at(const std::string& name) const { return qortest::wide(root / name); }
};

TEST_F(FilesTest, ExistenceSizesAndReadOnly) {
    qortest::writeFile(root / "a.txt", "12345");
    fs::create_directory(root / "dir");
    fs::create_symlink(root / "a.txt", root / "link");

    struct Case {
        std::string name;
        bool exists, file, folder;
    };
    // The link is expected to answer like the file it points to, so these queries follow symbolic
    // links.
    const Case cases[] = {
        {"a.txt", true, true, false},
        {"dir", true, false, true},
        {"link", true, true, false},
        {"missing", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathExists(at(c.name)), c.exists) << c.name;
        EXPECT_EQ(isFile(at(c.name)), c.file) << c.name;
        EXPECT_EQ(isFolder(at(c.name)), c.folder) << c.name;
        // The std::string overloads must agree with the wide ones.
        EXPECT_EQ(isFile((root / c.name).string()), c.file) << c.name;
        EXPECT_EQ(isFolder((root / c.name).string()), c.folder) << c.name;
    }
    // Drive and network texts are never resolved.
    EXPECT_FALSE(pathExists(u"C:/"));
    EXPECT_FALSE(isFolder(u"\\\\server\\share"));
    EXPECT_TRUE(isFolder(u"/"));
    // Both separators are read.
    std::u16string backslashed = at("dir");
    std::replace(backslashed.begin(), backslashed.end(), u'/', u'\\');
    EXPECT_TRUE(isFolder(backslashed));

    EXPECT_EQ(getFileSize(at("a.txt")), std::make_pair(uint64_t{5}, 0u));
    EXPECT_EQ(getFileSize((root / "a.txt").string()), std::make_pair(uint64_t{5}, 0u));
    // The second value is the error: 2 when only the last name is missing, 3 when a folder on the
    // way to it is missing.
    EXPECT_EQ(getFileSize(at("missing")), std::make_pair(uint64_t{0}, 2u));
    EXPECT_EQ(getFileSize(at("nofolder/x")), std::make_pair(uint64_t{0}, 3u));

    EXPECT_FALSE(isReadOnly(at("a.txt")));
    setReadOnly(at("a.txt"), true);
    EXPECT_TRUE(isReadOnly(at("a.txt")));
    // The mask leaves the nine permission bits, and exactly 0444 is expected of them.
    EXPECT_EQ(fs::status(root / "a.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    setReadOnly(at("a.txt"), true);  // already read-only: nothing changes
    EXPECT_TRUE(isReadOnly(at("a.txt")));
    setReadOnly(at("a.txt"), false);
    EXPECT_FALSE(isReadOnly(at("a.txt")));
    EXPECT_FALSE(isReadOnly(at("missing")));
    // Setting the attribute on a missing path reports nothing and must not create the file.
    setReadOnly(at("missing"), true);
    EXPECT_FALSE(pathExists(at("missing")));

    EXPECT_FALSE(isHidden(at("a.txt")));
    // A Linux file has no hidden attribute, so the call is expected to have no visible effect.
    setHidden(at("a.txt"), true);
    EXPECT_FALSE(isHidden(at("a.txt")));
    EXPECT_FALSE(isSystem(at("a.txt")));
}

TEST_F(FilesTest, Times) {
    qortest::writeFile(root / "f", "x");
    // 2020-09-13 12:26:40 UTC.
    struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / "f").c_str(), times, 0), 0);
    // DateTime counts microseconds from 1601-01-01 UTC, and 11644473600 is the number of seconds
    // from there to 1970. The expected value is therefore 13244473600 seconds, or
    // 13244473600000000 microseconds.
    const int64_t expected = (1600000000LL + 11644473600LL) * 1000000;
    EXPECT_EQ(getModificationTime(at("f")), std::make_pair(DateTime(expected), 0u));
    EXPECT_EQ(getModificationTime((root / "f").string()), std::make_pair(DateTime(expected), 0u));
    auto [created, error] = getCreationTime(at("f"));
    EXPECT_EQ(error, 0u);
    // utimensat cannot set the creation time, so only bounds can be checked: later than the
    // modification time set above and at most one second after now.
    EXPECT_GT(created.getValue(), expected);
    EXPECT_LE(created.getValue(), DateTime::now().getValue() + 1000000);
    EXPECT_EQ(getCreationTime((root / "missing").string()), std::make_pair(DateTime(0), 2u));
    EXPECT_EQ(getModificationTime(at("nofolder/x")), std::make_pair(DateTime(0), 3u));

    DateTime before = DateTime::now();
    DateTime seen = getFileSystemTime(at("probe"));
    // Two seconds of slack on either side allow for file timestamps that are coarser than the
    // system clock or lag behind it.
    EXPECT_GE(seen.getValue(), before.getValue() - 2000000);
    EXPECT_LE(seen.getValue(), DateTime::now().getValue() + 2000000);
    // The file made to read the time must be gone again after the call.
    EXPECT_FALSE(fs::exists(root / "probe"));
    // An existing file is never taken over.
    EXPECT_EQ(getFileSystemTime(at("f")).getValue(), 0);
    // The value 0 reports the refusal; the unchanged content shows that the file was neither
    // emptied nor replaced.
    EXPECT_EQ(readFile(root / "f"), "x");
    EXPECT_EQ(getFileSystemTime(at("nofolder/x")).getValue(), 0);
}

TEST_F(FilesTest, DeleteAndRemove) {
    qortest::writeFile(root / "plain", "x");
    qortest::writeFile(root / "readonly", "x");
    makeReadOnly(root / "readonly");
    fs::create_directory(root / "empty");
    fs::create_directory(root / "full");
    qortest::writeFile(root / "full" / "f", "x");
    // This folder is empty and only lacks write permission, so its refusal below must come from
    // its own mode. A plain rmdir would look at the permissions of the parent folder instead.
    fs::create_directory(root / "rodir");
    ::chmod((root / "rodir").c_str(), 0555);
    fs::create_symlink(root / "readonly", root / "link");

    // Read-only is refused also when the process runs as root.
    EXPECT_TRUE(deleteFile(at("plain")));
    EXPECT_FALSE(fs::exists(root / "plain"));
    EXPECT_FALSE(deleteFile(at("readonly")));
    EXPECT_TRUE(fs::exists(root / "readonly"));
    // A folder is refused even when it is empty; removeFolder is the call for it.
    EXPECT_FALSE(deleteFile(at("empty")));
    EXPECT_FALSE(deleteFile(at("missing")));
    EXPECT_TRUE(deleteFile((root / "link").string()));  // the link goes, not its target
    EXPECT_TRUE(fs::exists(root / "readonly"));

    struct Case {
        std::string name;
        uint32_t code;
    };
    // The codes tell the reasons apart: 145 for a folder with content, 267 for a path that is not
    // a folder, 2 and 3 for a missing name or parent, and 5 for the read-only folder.
    const Case cases[] = {
        {"full", 145}, {"readonly", 267}, {"missing", 2}, {"nofolder/x", 3}, {"rodir", 5}, {"empty", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(removeFolder(at(c.name)), c.code) << c.name;
    }
    EXPECT_FALSE(fs::exists(root / "empty"));
    EXPECT_EQ(removeFolder(u"C:/x"), 3u);
}

TEST_F(FilesTest, CreateFolders) {
    qortest::writeFile(root / "file", "x");
    fs::create_directory(root / "existing");
    struct Case {
        std::u16string path;
        uint32_t code;
    };
    const Case cases[] = {
        {at("existing"), 0},  {at("a/b/c"), 0},
        {at("a\\b\\d\\"), 0}, {at("file/sub"), 183},
        {at("file"), 183},    {u"C:\\", 0},
        {u"C:x", 3},          {u"/", 0},
        {u"C:\\x\\y", 3},     {u"\\\\server\\share\\new", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(createFolders(c.path), c.code) << qortest::utf8(c.path);
    }
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "d"));
    // The two refused rows must not have turned the file into a folder.
    EXPECT_TRUE(fs::is_regular_file(root / "file"));
}

TEST_F(FilesTest, CopyFile) {
    qortest::writeFile(root / "source", "content");
    ::chmod((root / "source").c_str(), 0640);
    // The epoch of the file clock depends on the library, so this is just a fixed time other than
    // now. The check below therefore compares the two files with each other, not with a date.
    fs::last_write_time(root / "source", fs::file_time_type(std::chrono::seconds(1600000000)));
    qortest::writeFile(root / "existing", "old");
    qortest::writeFile(root / "readonly", "old");
    makeReadOnly(root / "readonly");
    fs::create_directory(root / "dir");

    struct Case {
        std::string source, target;
        bool overwrite;
        uint32_t code;
    };
    // Without overwrite an existing target gives 80, even when it is read-only; with overwrite the
    // read-only target gives 5. A folder on either side also gives 5. Copying a file onto itself
    // gives 32, and its content must survive. The target named existing is refused first and
    // replaced by the next row.
    const Case cases[] = {
        {"source", "copy", false, 0},    {"source", "existing", false, 80}, {"source", "existing", true, 0},
        {"source", "readonly", true, 5}, {"source", "readonly", false, 80}, {"missing", "x", true, 2},
        {"dir", "x", true, 5},           {"source", "nofolder/x", true, 3}, {"source", "dir", true, 5},
        {"source", "source", true, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copyFile(at(c.source), at(c.target), c.overwrite), c.code)
            << c.source << " -> " << c.target;
    }
    EXPECT_EQ(readFile(root / "copy"), "content");
    EXPECT_EQ(readFile(root / "existing"), "content");
    EXPECT_EQ(readFile(root / "readonly"), "old");
    EXPECT_EQ(readFile(root / "source"), "content");
    // The copy must carry the 0640 of its source, not a mode derived from the umask.
    EXPECT_EQ(fs::status(root / "copy").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::last_write_time(root / "copy"), fs::last_write_time(root / "source"));
    // Neither the missing source nor the folder given as source may leave a target behind.
    EXPECT_FALSE(fs::exists(root / "x"));

    // A file held without sharing is neither read nor replaced.
    platform::NativeHandle held = nullptr;
    // An ASSERT is used because the two copies below prove nothing unless the handle is really
    // open.
    ASSERT_EQ(platform::openFile((root / "existing").string(), platform::kFileRead | platform::kFileWrite, 0,
                                 platform::FileCreation::OpenExisting, 0, held),
              0u);
    // Code 32 is the sharing violation. The held file is tried once as source and once as target,
    // and both calls must come before closeHandle.
    EXPECT_EQ(copyFile(at("existing"), at("other"), false), 32u);
    EXPECT_EQ(copyFile(at("source"), at("existing"), true), 32u);
    platform::closeHandle(held);
    EXPECT_EQ(readFile(root / "existing"), "content");
    EXPECT_FALSE(fs::exists(root / "other"));
}

TEST_F(FilesTest, MoveFile) {
    for (const char* name : {"a", "b", "c", "d", "existing"}) {
        // Each of these files holds its own name, so the content shows later which file ended up
        // where.
        qortest::writeFile(root / name, name);
    }
    qortest::writeFile(root / "readonly", "ro");
    makeReadOnly(root / "readonly");
    fs::create_directory(root / "dir");
    fs::create_directory(root / "dir2");
    qortest::writeFile(root / "dir2" / "inside", "i");

    struct Case {
        std::string source, target;
        bool replace;
        uint32_t code;
    };
    // An existing target gives 183 here, where copyFile gives 80. File b is refused first and must
    // still be there for the next row, which replaces the target. File c is refused twice and has
    // to survive. A read-only file may be moved but not replaced, and a folder moves with its
    // content.
    const Case cases[] = {
        {"a", "a2", false, 0},       {"b", "existing", false, 183}, {"b", "existing", true, 0},
        {"c", "readonly", true, 5},  {"c", "dir", true, 5},         {"missing", "x", true, 2},
        {"dir2", "moved", false, 0}, {"d", "nofolder/x", false, 3}, {"readonly", "ro2", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(moveFile(at(c.source), at(c.target), c.replace), c.code) << c.source << " -> " << c.target;
    }
    EXPECT_EQ(readFile(root / "a2"), "a");
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(readFile(root / "existing"), "b");
    EXPECT_EQ(readFile(root / "c"), "c");
    EXPECT_EQ(readFile(root / "moved" / "inside"), "i");
    EXPECT_EQ(readFile(root / "ro2"), "ro");
}

TEST_F(FilesTest, DeleteFolderTreeKeepsReadOnlyFilesAndNeverLeavesTheTree) {
    fs::path tree = root / "tree";
    fs::create_directories(tree / "bin" / "obj");
    fs::create_directories(tree / "keep" / "deep");
    fs::create_directory(root / "outside");
    qortest::writeFile(tree / "Makefile", "all:");
    qortest::writeFile(tree / "bin" / "tool", "x");
    qortest::writeFile(tree / "bin" / "obj" / "a.o", "x");
    qortest::writeFile(tree / "keep" / "other", "x");
    qortest::writeFile(tree / "keep" / "deep" / "locked.txt", "x");
    makeReadOnly(tree / "keep" / "deep" / "locked.txt");
    qortest::writeFile(root / "outside" / "precious", "x");
    // Both links lead out of the tree. The deletion has to remove the links themselves and leave
    // what they point to.
    fs::create_directory_symlink(root / "outside", tree / "link-to-outside");
    fs::create_symlink(root / "outside" / "precious", tree / "file-link");

    deleteFolderTree(qortest::wide(tree));

    EXPECT_FALSE(fs::exists(tree / "Makefile"));
    EXPECT_FALSE(fs::exists(tree / "bin"));
    EXPECT_FALSE(fs::exists(tree / "keep" / "other"));
    // is_symlink looks at the link itself, whereas exists would follow it and report a dangling
    // link as gone.
    EXPECT_FALSE(fs::is_symlink(tree / "link-to-outside"));
    EXPECT_FALSE(fs::is_symlink(tree / "file-link"));
    // The read-only file also keeps the folders above it, keep and deep, while its unprotected
    // neighbour keep/other is deleted.
    EXPECT_TRUE(fs::exists(tree / "keep" / "deep" / "locked.txt"));
    EXPECT_TRUE(fs::exists(root / "outside" / "precious"));

    // A tree without read-only files goes entirely; a link to a folder is left
    // alone, also when it is given with trailing separators.
    fs::create_directory_symlink(root / "outside", root / "link");
    // With a trailing slash the system resolves the link to its target, so code that tested the
    // text as given would see an ordinary folder and empty it. The separators have to be dropped
    // before the test for a link.
    for (const char* name : {"link", "link/", "link\\", "link//"}) {
        deleteFolderTree(at(name));
        EXPECT_TRUE(fs::exists(root / "outside" / "precious")) << name;
        EXPECT_TRUE(fs::is_symlink(root / "link")) << name;
    }
    deleteFolderTree(at("outside"));
    EXPECT_FALSE(fs::exists(root / "outside"));
    deleteFolderTree(at("missing"));
}

TEST_F(FilesTest, Listings) {
    // The names cover an upper-case extension, no extension, and .xml in the middle of a name,
    // where *.xml must not match.
    for (const char* name : {"a.xml", "B.XML", "c.txt", "noext", "ab.xml.bak"}) {
        qortest::writeFile(root / name, "x");
    }
    fs::create_directory(root / "sub.xml");
    fs::create_directory_symlink(root / "sub.xml", root / "dirlink");

    using Names = std::vector<std::u16string>;
    EXPECT_EQ(sorted(listFiles(at("*.xml"))), (Names{u"B.XML", u"a.xml"}));
    EXPECT_EQ(sorted(listFolders(at("*.xml"))), (Names{u"sub.xml"}));
    EXPECT_EQ(sorted(listEntries(at("*.XML"))), (Names{u"B.XML", u"a.xml", u"sub.xml"}));
    // The entries . and .. are listed among the folders, as on Windows, so a caller that descends
    // into the result must skip them. A link to a folder counts as a folder.
    EXPECT_EQ(sorted(listFolders(at("*"))), (Names{u".", u"..", u"dirlink", u"sub.xml"}));
    EXPECT_EQ(sorted(listFiles(at("*"))), (Names{u"B.XML", u"a.xml", u"ab.xml.bak", u"c.txt", u"noext"}));
    // The pattern *.* also takes names without a dot: five files, sub.xml, dirlink, . and .. make
    // nine.
    EXPECT_EQ(listEntries(at("*.*")).size(), 9u);
    // The question mark takes one character, so ab.xml.bak is left out, and here the dot must
    // really be there, so noext is too.
    EXPECT_EQ(sorted(listFiles(at("?.*"))), (Names{u"B.XML", u"a.xml", u"c.txt"}));
    EXPECT_EQ(sorted(listFiles(at("NOEXT"))), (Names{u"noext"}));
    EXPECT_TRUE(listFiles(at("missing/*")).empty());
    // A path that ends in a separator has an empty pattern, which matches nothing.
    EXPECT_TRUE(listFiles(qortest::wide(root) + u"/").empty());

    // In abcbc the star must go on past the first bc to reach the end of the text. The question
    // mark needs a character, so a?c does not match ac. Case is ignored for ASCII letters but not
    // for the pair U+00C4 and U+00E4.
    const std::tuple<std::u16string, std::u16string, bool> wildcards[] = {
        {u"abc", u"a*c", true},   {u"abc", u"a?c", true},        {u"ac", u"a?c", false},
        {u"abcbc", u"*bc", true}, {u"abc", u"*b", false},        {u"", u"*", true},
        {u"x", u"*.*", true},     {u"a.b.c", u"*.c", true},      {u"ABC", u"abc", true},
        {u"abd", u"abc", false},  {u"\u00c4", u"\u00e4", false},
    };
    for (const auto& [name, pattern, expected] : wildcards) {
        EXPECT_EQ(matchesWildcard(name, pattern), expected) << qortest::utf8(name) << " ~ " << qortest::utf8(pattern);
    }
}

TEST_F(FilesTest, IdentityAndFullPaths) {
    qortest::writeFile(root / "f", "x");
    qortest::writeFile(root / "copy", "x");
    fs::create_symlink(root / "f", root / "link");
    EXPECT_TRUE(isSameFile(at("f"), at("link")));
    EXPECT_TRUE(isSameFile(at("f"), qortest::wide(root) + u"/../work/./f"));
    // Equal content is not enough: two separate files differ even when their bytes agree.
    EXPECT_FALSE(isSameFile(at("f"), at("copy")));
    EXPECT_FALSE(isSameFile(at("f"), at("missing")));
    EXPECT_TRUE(isSameFile(qortest::wide(root), at(".")));
    // The real path resolves links and dots; a path naming nothing stays as given.
    const std::u16string real = qortest::wide(fs::canonical(root / "f"));
    EXPECT_EQ(getRealPath(at("link")), real);
    // The folder sub does not exist, so the system cannot walk this path, although removing the
    // dots in the text alone would lead to f.
    EXPECT_EQ(getRealPath(at("./sub/../f")), at("./sub/../f"));
    EXPECT_EQ(getRealPath(qortest::wide(root) + u"/../work/./f"), real);
    EXPECT_EQ(getRealPath(at("missing")), at("missing"));
    EXPECT_EQ(getRealPath(u""), u"");

    std::u16string current = getCurrentFolder();
    EXPECT_EQ(current, qortest::wide(fs::current_path()));
    struct Case {
        std::u16string path, full;
    };
    // getFullPath works on the text, and the paths need not exist. Going up from the root stays at
    // the root, backslashes become slashes, and a drive letter is kept. A relative path is put
    // behind the current folder; the condition avoids a double slash when the tests run in the
    // root folder.
    const Case cases[] = {
        {u"/a/./b/../c", u"/a/c"},
        {u"/..", u"/"},
        {u"/a/b/", u"/a/b"},
        {u"\\x\\y", u"/x/y"},
        {u"C:\\a\\..\\b", u"C:/b"},
        {u"x/../y", current == u"/" ? u"/y" : current + u"/y"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getFullPath(c.path), c.full) << qortest::utf8(c.path);
    }
    EXPECT_EQ(getFullPath(std::string("/a/../b")), "/b");
    EXPECT_EQ(getLongPath(u"/no/such/path"), u"/no/such/path");
    EXPECT_EQ(getLongPath(std::string("rel")), "rel");
    EXPECT_EQ(getWindowsFolder(), u"/");
}

TEST_F(FilesTest, TemporaryAndUniqueNames) {
    std::u16string folder = qortest::wide(root);
    std::u16string name = makeTemporaryName(folder, u"job");
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(isScratchName(name, folder, "job-", 4, ".tmp")) << qortest::utf8(name);
    std::u16string bare = makeTemporaryName(folder, u"");
    // The dash comes with the prefix: an empty prefix gives only the four digits and .tmp.
    EXPECT_TRUE(isScratchName(bare, folder, "", 4, ".tmp")) << qortest::utf8(bare);
    std::u16string unique = makeUniqueName(folder);
    EXPECT_TRUE(isScratchName(unique, folder, "", 16, "")) << qortest::utf8(unique);
    // The names are free and nothing is made: the caller creates the file.
    EXPECT_TRUE(fs::is_empty(root));
    // getFileSystemTime refuses an existing file, so a time other than 0 also shows that the
    // unique name was free and its folder writable.
    EXPECT_NE(getFileSystemTime(makeUniqueName(folder)).getValue(), 0);
    EXPECT_TRUE(fs::is_empty(root));

    // A name that is in use is passed over.
    qortest::writeFile(fs::path(toUTF8(unique)), "x");
    EXPECT_NE(makeUniqueName(folder), unique);

    // An empty name is the error result when the folder does not exist.
    EXPECT_TRUE(makeTemporaryName(at("missing"), u"job").empty());
    EXPECT_TRUE(makeUniqueName(at("missing")).empty());
}

// These tests need XDG_CACHE_HOME to name the cache folder inside temp; without the variable
// getTempFolder goes to HOME, as the last test shows. The member expected is built from temp and
// must be declared after it.
class TempFolderTest : public ::testing::Test {
protected:
    qortest::TempFolder temp;
    fs::path expected = temp / "cache" / "qor" / "tmp";
};

TEST_F(TempFolderTest, IsPrivate) {
    std::u16string folder = getTempFolder();
    EXPECT_EQ(folder, qortest::wide(expected) + u"/");
    struct stat info {};
    // lstat does not follow links, so a link to a folder would fail the check for S_ISDIR.
    ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(getTempFolder(), folder);  // an existing private folder is taken as it is
}

TEST_F(TempFolderTest, RefusesAFolderOthersCanReach) {
    fs::create_directories(expected);
    ::chmod(expected.c_str(), 0750);
    EXPECT_EQ(getTempFolder(), u"");
    ::chmod(expected.c_str(), 0701);
    // The single execute bit for others is enough for a refusal.
    EXPECT_EQ(getTempFolder(), u"");
    ::chmod(expected.c_str(), 0700);
    // The same folder is accepted with 0700, so the mode alone caused the refusals above.
    EXPECT_NE(getTempFolder(), u"");
}

TEST_F(TempFolderTest, RefusesALinkOrAFile) {
    fs::create_directories(temp / "cache" / "qor");
    fs::create_directory(temp / "elsewhere");
    ::chmod((temp / "elsewhere").c_str(), 0700);
    // The target is a folder with mode 0700, so being a link is the only reason left to refuse it.
    fs::create_directory_symlink(temp / "elsewhere", expected);
    EXPECT_EQ(getTempFolder(), u"");
    // This removes the link and not its target, which frees the name for the plain file.
    fs::remove(expected);
    qortest::writeFile(expected, "x");
    EXPECT_EQ(getTempFolder(), u"");
}

TEST_F(TempFolderTest, RefusesAnotherUsersFolder) {
    // Only root may give a folder away, so the test is skipped for other users.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    fs::create_directories(expected);
    ::chmod(expected.c_str(), 0700);
    // The mode stays 0700, so the refusal has to come from the owner.
    ASSERT_EQ(::chown(expected.c_str(), 12345, 12345), 0);
    EXPECT_EQ(getTempFolder(), u"");
}

TEST_F(TempFolderTest, FallsBackToTheHomeCache) {
    std::string home = (temp / "home").string();
    const char* oldHome = std::getenv("HOME");
    // The value is copied because a later setenv may invalidate the pointer from getenv. After
    // that, oldHome is used only to tell an unset variable from an empty one.
    std::string savedHome = oldHome ? oldHome : "";
    std::string savedCache = std::getenv("XDG_CACHE_HOME");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    // The environment belongs to the whole process, so both variables are put back right after
    // this call and before the result is checked. A HOME that was unset is unset again, not left
    // empty.
    std::u16string folder = getTempFolder();
    ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    if (oldHome) {
        ::setenv("HOME", savedHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    EXPECT_EQ(folder, fromUTF8(home) + u"/.cache/qor/tmp/");
}

}  // namespace
