#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/NciControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/PartFileError.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam;

namespace {

int32_t addHookOperation() {
    operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.opcode = OP_TYPE_CHOOK;
    return control::addOperation(record);
}

nci_bin makeRecord(int32_t id, int16_t code, double x) {
    nci_bin record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.code = code;
    record.op_idn = id;
    record.move.end[0] = x;
    return record;
}

bool call(int32_t id, int16_t action, nci_bin record) {
    bool ok = false;
    nci_manager(id, action, &record, nullptr, &ok);
    return ok;
}

bool writeMove(int32_t id, double x) {
    nci_bin record = makeRecord(id, NCI_LINEAR, x);
    bool ok = false;
    bnci_write_to_disk(pNciBinFileClass(), &record, &ok);
    return ok;
}

std::vector<int16_t> codes(int32_t id) {
    std::vector<int16_t> list;
    for (const nci_bin& record : control::nciRecords(id)) {
        list.push_back(record.code);
    }
    return list;
}

}  // namespace

TEST(NciSectionsTest, StartWriteCloseAndReadBack) {
    control::HostScope host;
    int32_t first = addHookOperation();
    int32_t second = addHookOperation();

    EXPECT_EQ(OperationInProcess(first, false), 0);
    EXPECT_TRUE(call(first, NCI_START, makeRecord(first, NCI_CLEAR, 0)));
    EXPECT_EQ(OperationInProcess(first, false), 1);
    EXPECT_TRUE(call(first, NCI_APPEND, makeRecord(first, NCI_FIRST_POINT, 1)));
    EXPECT_TRUE(call(first, NCI_APPEND_MOVE, makeRecord(first, NCI_RAPID, 2)));
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(writeMove(first, 3 + i));
    }
    // Starting a section that is being written keeps what it holds.
    EXPECT_TRUE(call(first, NCI_START, makeRecord(first, NCI_CLEAR, 0)));
    EXPECT_TRUE(call(first, NCI_CLOSE_SECTION, makeRecord(first, NCI_CLOSE, 0)));
    EXPECT_EQ(OperationInProcess(first, false), 0);

    // Records come back whole, stamped, with their positions; the host keeps
    // them without their zero tails.
    CBnciReadWrite reader;
    reader.SetBnciFilePtr(pNciBinFileClass());
    ASSERT_EQ(reader.ReadSection(first, true, 0), 103);
    EXPECT_LT(control::nciStoredBytes(first), 103u * 64u);
    ASSERT_NE(reader[2], nullptr);
    const nci_bin move = *reader[2];
    EXPECT_EQ(move.code, NCI_LINEAR);
    EXPECT_EQ(move.op_idn, first);
    EXPECT_EQ(move.move.end[0], 3.0);
    std::vector<uint8_t> tail(sizeof move.data - 64, 0);
    EXPECT_EQ(std::memcmp(move.data + 64, tail.data(), tail.size()), 0);
    // The reader lends one record at a time.
    const int64_t firstPosition = reader[0]->position;
    EXPECT_EQ(firstPosition, 28);
    EXPECT_GT(reader[1]->position, firstPosition);
    EXPECT_EQ(reader[102]->code, NCI_CLOSE);
    EXPECT_EQ(reader[103], nullptr);
    // Closing places the section in the file: NCI start at its header, end
    // after its last record.
    EXPECT_EQ(control::findOperation(first)->nci_start, 0);
    EXPECT_EQ(control::findOperation(first)->nci_end,
              28 + static_cast<int32_t>(control::nciStoredBytes(first)));

    // A write into a closed section starts a new NCI for the operation; the
    // next section lies after the first one.
    EXPECT_TRUE(writeMove(second, 7));
    EXPECT_TRUE(call(second, NCI_CLOSE_SECTION, makeRecord(second, NCI_CLOSE, 0)));
    EXPECT_EQ(control::findOperation(second)->nci_start, control::findOperation(first)->nci_end);
    EXPECT_TRUE(writeMove(first, 9));
    EXPECT_EQ(codes(first), std::vector<int16_t>{NCI_LINEAR});
    EXPECT_EQ(OperationInProcess(first, false), 1);
}

TEST(NciSectionsTest, RefusedCalls) {
    control::HostScope host;
    int32_t id = addHookOperation();
    SysFile other;
    nci_bin record = makeRecord(id, NCI_LINEAR, 1);
    bool ok = true;
    bnci_write_to_disk(&other, &record, &ok);
    EXPECT_FALSE(ok);                                                         // not the NCI file
    EXPECT_FALSE(writeMove(id + 1, 1));                                       // no such operation
    EXPECT_FALSE(call(id, NCI_CLOSE_SECTION, makeRecord(id, NCI_CLOSE, 0)));  // nothing in process
    EXPECT_FALSE(call(id, NCI_START, makeRecord(id, NCI_RAPID, 0)));          // starts only with its record
    EXPECT_FALSE(call(id, 9, makeRecord(id, NCI_RAPID, 0)));
    EXPECT_TRUE(call(id, NCI_REGENERATE, makeRecord(id, NCI_RAPID, 0)));
    EXPECT_TRUE(call(id, 17, makeRecord(id, NCI_RAPID, 0)));

    control::injectFault("bnci_write_to_disk", 2);
    EXPECT_TRUE(writeMove(id, 1));
    EXPECT_FALSE(writeMove(id, 2));
    EXPECT_TRUE(writeMove(id, 3));
    EXPECT_EQ(codes(id).size(), 2u);
    bool inLog = false;
    for (const std::string& line : control::calls()) {
        inLog = inLog || line == "bnci_write_to_disk " + std::to_string(id) + " 1";
    }
    EXPECT_TRUE(inLog);
}

TEST(NciSectionsTest, SavedWithThePartFile) {
    qortest::TempFolder folder;
    std::string path = (folder / "part.json").string();
    std::vector<nci_bin> saved;
    int32_t id = 0;
    {
        control::HostScope first;
        id = addHookOperation();
        for (int i = 0; i < 5; ++i) {
            writeMove(id, i + 0.5);
        }
        saved = control::nciRecords(id);
        control::savePartFile(path);
    }
    control::HostScope second;
    control::loadPartFile(path);
    std::vector<nci_bin> loaded = control::nciRecords(id);
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(std::memcmp(&loaded[i], &saved[i], sizeof(nci_bin)), 0) << i;
    }
    EXPECT_EQ(OperationInProcess(id, false), 1);

    // Records that do not fit together are refused.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = text.find("\"records\"");
    ASSERT_NE(at, std::string::npos);
    at = text.find('"', text.find(':', at));
    text.insert(at + 1, "AAAA");
    std::string bad = (folder / "bad.json").string();
    std::ofstream(bad) << text;
    control::HostScope third;
    EXPECT_THROW(control::loadPartFile(bad), PartFileError);
    EXPECT_FALSE(control::hasNciSection(id));
}

// A C-hook operation that starts its NCI gets the tool block of its record
// first; the operation manager's plain clear and a section already being
// written get none.
TEST(NciSectionsTest, AHookOperationsNCIStartsWithItsToolBlock) {
    control::HostScope host;
    operation record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.opcode = OP_TYPE_CHOOK;
    record.program_number = 4;
    record.start_point[2] = 99;
    tp_tool& tool = record.tool;
    tool.tool_no = 12;
    tool.type = 3;
    tool.dia = 8;
    tool.crad = 4;
    tool.dia_off = 32;
    tool.rpm = -6000;
    tool.feed = 1200;
    tool.coolant = 16;
    const std::u16string name = u"Kugelfräser 8";
    std::copy(name.begin(), name.end(), tool.name);
    std::strcpy(tool.chuck_text, "HSK 63");
    tool.layout = CLASSIC_LAYOUT_EXTENDED;
    tool.flute_len = 20;
    tool.holder_dia = 40;
    tool.holder_len = 30;
    const int32_t id = control::addOperation(record);

    nci_bin start = makeRecord(id, NCI_CLEAR, 0);
    start.clear.kind = OP_TYPE_CHOOK;
    EXPECT_TRUE(call(id, NCI_START, start));
    const std::vector<int16_t> block = {NCI_TOOL_COMMENT, NCI_TOOL_CHUCK, NCI_TOOL, NCI_TOOL_DIMENSIONS,
                                        NCI_TOOL_CHANGE};
    EXPECT_EQ(codes(id), block);
    const std::vector<nci_bin> records = control::nciRecords(id);
    EXPECT_STREQ(records[0].tool_text, "Kugelfr\xc3\xa4ser 8");
    EXPECT_STREQ(records[1].tool_text, "HSK 63");
    const nci_tool& written = records[2].tool;
    EXPECT_EQ(written.number, 12);
    EXPECT_EQ(written.host_type, 3);
    EXPECT_EQ(written.diameter, 8.0);
    EXPECT_EQ(written.corner_radius, 4.0);
    EXPECT_EQ(written.diameter_offset, 32);
    EXPECT_EQ(written.spindle_speed, -6000);
    EXPECT_EQ(written.coolant, 16);
    EXPECT_EQ(std::vector<double>(records[3].tool_dimensions.values, records[3].tool_dimensions.values + 6),
              (std::vector<double>{20, 0, 0, 0, 40, 30}));
    const nci_tool_change& change = records[4].tool_change;
    EXPECT_EQ(change.program, 4);
    EXPECT_EQ(change.tool_number, 12);
    EXPECT_EQ(change.spindle_speed, -6000);
    EXPECT_EQ(change.feed, 1200.0);
    EXPECT_EQ(change.start_point[2], 99.0);

    // Being written, the section stays as it is.
    EXPECT_TRUE(writeMove(id, 1));
    EXPECT_TRUE(call(id, NCI_START, start));
    EXPECT_EQ(codes(id).size(), block.size() + 1);
    EXPECT_TRUE(call(id, NCI_CLOSE_SECTION, makeRecord(id, NCI_CLOSE, 0)));

    // The operation manager's clear empties the section and writes nothing.
    EXPECT_TRUE(call(id, NCI_START, makeRecord(id, NCI_CLEAR, 0)));
    EXPECT_TRUE(codes(id).empty());
}

// A record is kept stamped with its operation and position 0, up to its last
// non-zero byte wherever that lies: in the stamped head, just past it, on a
// word's edge or at the record's very end.
TEST(NciSectionsTest, EachRecordIsKeptUpToItsLastNonZeroByte) {
    control::HostScope host;
    const int32_t id = addHookOperation();
    ASSERT_TRUE(call(id, NCI_START, makeRecord(id, NCI_CLEAR, 0)));
    const size_t start = control::nciStoredBytes(id);
    const size_t before = control::nciRecords(id).size();
    struct Case {
        size_t at;  // the last non-zero byte, 0 for none past the code
        int64_t position;
    } cases[] = {{0, 0}, {0, 12345}, {16, 0}, {17, 0}, {23, 0}, {24, 0}, {1001, 7}, {sizeof(nci_bin) - 1, 0}};
    size_t expected = 0;
    std::vector<nci_bin> stamped;
    for (const Case& c : cases) {
        nci_bin record = makeRecord(id + 1, NCI_LINEAR, 0);
        record.position = c.position;
        if (c.at != 0) {
            reinterpret_cast<uint8_t*>(&record)[c.at] = 0x5A;
        }
        ASSERT_TRUE(call(id, NCI_APPEND, record));
        record.op_idn = id;
        record.position = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
        size_t size = sizeof record;
        while (size > 0 && bytes[size - 1] == 0) {
            --size;
        }
        expected += sizeof(uint16_t) + size;
        stamped.push_back(record);
    }
    EXPECT_EQ(control::nciStoredBytes(id) - start, expected);
    const std::vector<nci_bin> records = control::nciRecords(id);
    ASSERT_EQ(records.size(), before + stamped.size());
    for (size_t k = 0; k < stamped.size(); ++k) {
        nci_bin back = records[before + k];
        back.position = 0;  // where the reader found it
        EXPECT_EQ(std::memcmp(&back, &stamped[k], sizeof back), 0) << "case " << k;
    }
}
