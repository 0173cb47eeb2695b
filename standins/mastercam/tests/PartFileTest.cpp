/*
 * Checks that a host's state survives being written to a part file and read into another host.
 * Three tests save a seeded host inside one HostScope, let that scope end, and then load the file,
 * or damaged copies of it, in a new scope, so nothing can carry over in memory. The remaining test
 * loads a short file written by hand. Seeding needs a live HostScope because it works on the
 * current host's globals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/Dialogs.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/HostObjects.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Session.h"
#include "standins/mastercam/SessionControl.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam;

namespace {

// Returns copies that can be compared across hosts. eptr is cleared in the copy only, because a
// pointer from one host would make equal records differ in another; entityTimes covers what lies
// behind that pointer.
std::vector<operation> liveRecords() {
    std::vector<operation> records;
    for (operation* record : TpMainOpMgr.GetMainOpList().ops) {
        records.push_back(*record);
        records.back().eptr = nullptr;
    }
    return records;
}

// Follows each operation's eptr to its entity. A failed lookup gives -1, which keeps the list
// aligned with the operations and stays distinct from a stored time of 0.
std::vector<int32_t> entityTimes() {
    std::vector<int32_t> times;
    for (operation* record : TpMainOpMgr.GetMainOpList().ops) {
        ent entity;
        times.push_back(get_ent_from_eptr(record->eptr, &entity) == 0 ? entity.time_stamp : -1);
    }
    return times;
}

// Compares whole records byte by byte, so even bytes without a named meaning must survive. Records
// therefore have to be zeroed before they are filled.
bool sameRecords(const std::vector<operation>& a, const std::vector<operation>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(operation)) != 0) {
            return false;
        }
    }
    return true;
}

// Fills the current host with values that differ from one another, so a swapped or dropped one
// shows up: program numbers 100 to 102 and diameters 6 to 8.
void seedHost() {
    control::setTime(1700000000);
    for (int i = 0; i < 3; ++i) {
        operation record;
        std::memset(&record, 0, sizeof record);
        record.opcode = OP_TYPE_CHOOK;
        record.program_number = 100 + i;
        record.tool.dia = 6.0 + i;
        // Nine UTF-16 units make 18 bytes, without a terminator; the memset above supplies it. The
        // umlaut takes the text beyond ASCII.
        std::memcpy(record.comment, u"Schrupp\u00e4n", 18);
        std::memset(record.addin_7180, 0xA5, 3000);
        control::addOperation(record);
        // The clock reads 1700000000, 1700000001 and 1700000002 as the operations are added, and
        // 1700000003 after the loop.
        control::setTime(1700000000 + i + 1);
    }
    control::setOperationTime(2, 0);
    // Copies 17 units, 34 bytes, without the terminator, so the later read as a string relies on a
    // zero already following them.
    std::memcpy(globals().chook_prefix, u"/opt/host/chooks/", 34);
    globals().program_number = 42;
    globals().misc_integers[3] = -7;
    globals().misc_reals[10] = 2.5;
    globals().display_toolpath = 0;
    control::setDocumentUnit(control::DocumentUnit::ENGLISH);
    control::setVersion(25, 1, 3);
    // Only the identifier is set here; the round trip expects the loaded current operation to
    // carry operation 3's eptr as well.
    cur_op()->op_idn = 3;
    tp_tool tool;
    std::memset(&tool, 0, sizeof tool);
    tool.slot = 7;
    tool.crad = 0.5;
    control::setTool(tool);
}

}  // namespace

TEST(PartFileTest, ASecondHostLoadsEqualOperationsGlobalsAndTools) {
    qortest::TempFolder folder;
    std::string path = (folder / "part.json").string();
    std::vector<operation> saved;
    std::vector<int32_t> times;
    {
        control::HostScope first;
        seedHost();
        saved = liveRecords();
        times = entityTimes();
        control::savePartFile(path);
    }
    control::HostScope second;
    // The new host starts empty, so the operations found below can only come from the file.
    EXPECT_EQ(control::operationCount(), 0u);
    control::loadPartFile(path);

    EXPECT_TRUE(sameRecords(liveRecords(), saved));
    EXPECT_EQ(entityTimes(), times);
    // Equal lists alone would also pass if both held only -1; this pins the second entry to the
    // zero time that was seeded.
    EXPECT_EQ(times[1], 0);
    EXPECT_EQ(std::u16string(globals().chook_prefix), u"/opt/host/chooks/");
    EXPECT_EQ(globals().program_number, 42);
    EXPECT_EQ(globals().misc_integers[3], -7);
    EXPECT_EQ(globals().misc_reals[10], 2.5);
    EXPECT_EQ(globals().display_toolpath, 0);
    EXPECT_TRUE(IsEnglish());
    EXPECT_EQ(current_version().major, 25);
    EXPECT_EQ(current_version().release, 3);
    ASSERT_NE(cur_op(), nullptr);
    EXPECT_EQ(cur_op()->op_idn, 3);
    EXPECT_EQ(cur_op()->eptr, control::findOperation(3)->eptr);

    // The loaded host goes on handing out identifiers and stamping writes.
    operation record;
    std::memset(&record, 0, sizeof record);
    EXPECT_TRUE(operation_manager(&record, OPMGR_CREATE, nullptr));
    // The loaded operations use 1 to 3, so the next identifier is 4.
    EXPECT_EQ(record.op_idn, 4);
    void* list = nullptr;
    // Must stop the test on failure, since the next line dereferences the list. A list obtained
    // with LIST_GET is handed back with LIST_RELEASE.
    ASSERT_EQ(list_manager(LIST_TOOLS, u"", LIST_GET, &list), 1);
    EXPECT_EQ(static_cast<tool_list*>(list)->tool.crad, 0.5);
    list_manager(LIST_TOOLS, u"", LIST_RELEASE, &list);
}

TEST(PartFileTest, BadFilesAreRefusedWithAReasonAndLeaveTheStateAlone) {
    qortest::TempFolder folder;
    std::string good = (folder / "good.json").string();
    {
        control::HostScope source;
        seedHost();
        control::savePartFile(good);
    }
    std::ifstream in(good);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Changes the first occurrence only. Text that is not found fails the test, as the case would
    // otherwise load an undamaged file. EXPECT is used because ASSERT cannot return from a lambda
    // that yields a string.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            changed.replace(at, from.size(), to);
        }
        return changed;
    };
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"format\": ", "not a part file"},
        {"other format", replaced("qor host part", "something else"), "not a part file"},
        {"other version", replaced("\"version\": 1", "\"version\": 9"), "unknown part file version"},
        {"record not base64", replaced("\"record\": \"", "\"record\": \"*"), "is not base64"},
        {"unknown entity", replaced("\"entity\": 1", "\"entity\": 77"), "names no operation entity"},
        {"unit", replaced("\"unit\": \"inch\"", "\"unit\": \"foot\""), "\"unit\""},
        {"text for a number", replaced("\"program number\": 42", "\"program number\": \"x\""),
         "program number"},
        {"number beyond a double", replaced("\"program number\": 42", "\"program number\": 1e999"),
         "out of range"},
    };
    // The target holds one operation and is metric, while the source has three and uses inches, so
    // a partly applied load would show in either check.
    control::HostScope target;
    operation keep;
    std::memset(&keep, 0, sizeof keep);
    control::addOperation(keep);
    for (const Case& c : cases) {
        std::string path = (folder / "bad.json").string();
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the load.
        std::ofstream(path, std::ios::trunc) << c.content;
        try {
            control::loadPartFile(path);
            // Records the failure without leaving the loop, so the state checks and the other
            // cases still run.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const PartFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(control::operationCount(), 1u) << c.name;
        EXPECT_TRUE(IsMetric()) << c.name;
    }
    EXPECT_THROW(control::loadPartFile((folder / "missing.json").string()), PartFileError);
    EXPECT_THROW(control::savePartFile((folder / "no" / "such" / "folder.json").string()), PartFileError);
}

TEST(PartFileTest, AHandWrittenFileNeedsOnlyTheSectionsItChanges) {
    qortest::TempFolder folder;
    std::string path = (folder / "minimal.json").string();
    std::ofstream(path) << R"({"format": "qor host part", "version": 1,
        "sections": {"globals": {"unit": "inch", "chook prefix": "/srv/chooks/"}}})";
    control::HostScope host;
    control::loadPartFile(path);
    EXPECT_TRUE(IsEnglish());
    EXPECT_EQ(std::u16string(globals().chook_prefix), u"/srv/chooks/");
    // Values the file does not mention keep those of a fresh host: program number 1, no operations
    // and a current operation with identifier 0.
    EXPECT_EQ(globals().program_number, 1);
    EXPECT_EQ(control::operationCount(), 0u);
    ASSERT_NE(cur_op(), nullptr);
    EXPECT_EQ(cur_op()->op_idn, 0);
}

// A part file holds the document only: the running host's main window and its
// properties, its registered objects and the answers queued for its dialogs
// stay, and the loaded file becomes the host's geometry file.
TEST(PartFileTest, ALoadReplacesOnlyWhatAPartFileHolds) {
    qortest::TempFolder folder;
    const std::string path = (folder / "other.json").string();
    {
        control::HostScope source;
        seedHost();
        control::savePartFile(path);
    }
    control::HostScope host;
    // Set before the load so that the change to the loaded path is visible.
    control::setGeometryFileName(u"/parts/first.part");
    CMainFrame* window = get_MainFrame();
    ASSERT_NE(window, nullptr);
    window->SetProp(u"kept", 42);
    int object = 0;
    const uint64_t key = RegisterHostObject("test object", &object);
    control::queueModal("test.dialog", [] { return 1; });

    control::loadPartFile(path);
    // Proves that the load took effect; otherwise the checks for kept state would pass trivially.
    EXPECT_EQ(control::operationCount(), 3u);
    EXPECT_EQ(get_MainFrame(), window);
    EXPECT_EQ(window->GetProp(u"kept"), 42u);
    EXPECT_EQ(FindHostObject(key, "test object"), &object);
    EXPECT_EQ(std::u16string(geo_filename()), (folder / "other.json").u16string());
    // Uses up the answer queued before the load.
    EXPECT_EQ(DoModalDialog("test.dialog", nullptr), 1);
}
