/*
 * Checks how an operation's data block is spread over fixed pieces of the host's operation record,
 * and how a block is saved and loaded on top of that. The fixture owns one record and a handle to
 * it. Tests give each record byte a known value, call the handle or the block functions, then
 * compare the whole record or the buffer with a result worked out from the layout pieces. Layout 0
 * is the one written; layouts 1 to 3 are read to find older records. The last test reads back the
 * trace log that some layouts write.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/system/TempFiles.h"
#include "qor/kernel/TraceLog.h"
#include "qor/mastercam/AddinDataBlock.h"
#include "qor/mastercam/Operation.h"
#include "qor/tests/DataAreaLayouts.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/Records.h"
#include "testsupport/TestEnvironment.h"

using mastercam::Operation;
using mastercam::operation;

namespace {

using Piece = qortest::DataAreaPiece;

// A piece is an offset into the record and a length. The order of the pieces in the vector is the
// order of the data bytes, not the order of the offsets: in layout 0 the piece at 7180 comes
// before the one at 6224.
const std::vector<Piece>& kLayout0 = qortest::dataAreaPieces(0);
const std::vector<Piece>& kLayout1 = qortest::dataAreaPieces(1);
const std::vector<Piece>& kLayout2 = qortest::dataAreaPieces(2);
const std::vector<Piece>& kLayout3 = qortest::dataAreaPieces(3);

// Marks record or buffer bytes that a call must leave alone. It is not zero, so an untouched byte
// can be told from one the write cleared.
constexpr uint8_t kFill = 0xEE;

// Seven is odd, so 256 indexes in a row give 256 different bytes and a shifted copy shows up.
// Index 9 gives 64, and index 3000 gives 21001 modulo 256, which is 9.
uint8_t dataByte(size_t index) { return static_cast<uint8_t>(index * 7 + 1); }
uint8_t recordByte(size_t offset) { return static_cast<uint8_t>(offset * 13 + 5); }

std::vector<uint8_t> makeData(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = dataByte(i);
    }
    return data;
}

class AddinDataBlockTest : public ::testing::Test {
protected:
    // The handle is built from the address of the record, so the record has to exist first.
    // Members are initialised in the order they are declared, which is why the record stands
    // before the handle.
    AddinDataBlockTest() : record(std::make_unique<operation>()), handle(record.get()) { fill(kFill); }

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(record.get()); }
    void fill(uint8_t value) { std::memset(bytes(), value, sizeof(operation)); }
    // Every byte of the record set from its offset, so a read shows where each byte came from.
    void fillByOffset() {
        for (size_t offset = 0; offset < sizeof(operation); ++offset) {
            bytes()[offset] = recordByte(offset);
        }
    }
    // The record as `pieces` would hold `size` bytes of makeData over a record of kFill,
    // with the unused rest of the pieces zero (a layout-0 write).
    std::vector<uint8_t> expectedAfterWrite(size_t size) const {
        std::vector<uint8_t> expected(sizeof(operation), kFill);
        // The index runs on across the pieces instead of restarting at each one. With size 3001,
        // index 3000 falls on the first byte of the second piece and the rest of that piece
        // becomes 0.
        size_t index = 0;
        for (const Piece& piece : kLayout0) {
            for (size_t i = 0; i < piece.length; ++i, ++index) {
                expected[piece.offset + i] = index < size ? dataByte(index) : 0;
            }
        }
        return expected;
    }
    std::vector<uint8_t> recordBytes() { return std::vector<uint8_t>(bytes(), bytes() + sizeof(operation)); }

    mastercam::control::HostScope host;
    std::unique_ptr<operation> record;
    Operation handle;
};

// Joins the pieces in order and stops as soon as size bytes are collected, so the last piece used
// may be cut short. It expects a record filled by offset.
std::vector<uint8_t> expectedRead(const std::vector<Piece>& pieces, size_t size) {
    std::vector<uint8_t> expected;
    for (const Piece& piece : pieces) {
        for (size_t i = 0; i < piece.length && expected.size() < size; ++i) {
            expected.push_back(recordByte(piece.offset + i));
        }
    }
    return expected;
}

}  // namespace

TEST_F(AddinDataBlockTest, WritePlacesBytesInLayoutZeroOrder) {
    // The sizes cover a full block, exactly the first piece, one byte more than it, a short block
    // and an empty one.
    for (size_t size : {3895u, 3000u, 3001u, 10u, 0u}) {
        SCOPED_TRACE(size);
        fill(kFill);
        // At least one byte is allocated, because data() of an empty vector may be null and a null
        // source is a case of its own, tested below.
        const std::vector<uint8_t> data = makeData(std::max<size_t>(size, 1));
        EXPECT_TRUE(handle.writeMetaInformation(data.data(), size));
        EXPECT_EQ(recordBytes(), expectedAfterWrite(size));

        std::vector<uint8_t> back(std::max<size_t>(size, 1));
        EXPECT_TRUE(handle.readMetaInformation(back.data(), size, mastercam::META_LAYOUT_CURRENT));
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + size, data.begin()));
    }
    // 3,001 bytes: the last one opens the second piece.
    fill(kFill);
    const std::vector<uint8_t> data = makeData(3001);
    handle.writeMetaInformation(data.data(), data.size());
    EXPECT_EQ(bytes()[6224], dataByte(3000));
    EXPECT_EQ(bytes()[6225], 0);
    // The first piece starts at 7180, so 7189 holds data byte 9.
    EXPECT_EQ(bytes()[7189], dataByte(9));
}

TEST_F(AddinDataBlockTest, OversizedOrMissingWriteChangesNothing) {
    fillByOffset();
    const std::vector<uint8_t> before = recordBytes();
    // One byte more than the 3,895 that layout 0 holds.
    const std::vector<uint8_t> data = makeData(3896);
    EXPECT_FALSE(handle.writeMetaInformation(data.data(), 3896));
    EXPECT_FALSE(handle.writeMetaInformation(nullptr, 10));
    EXPECT_FALSE(Operation().writeMetaInformation(data.data(), 10));
    EXPECT_EQ(recordBytes(), before);

    // The block function reports the same excess by throwing instead of returning false. The
    // record must still be whole afterwards, including the legacy area that a successful save
    // clears.
    EXPECT_THROW(mastercam::saveMetaBlock(handle, data), Exception);
    EXPECT_EQ(recordBytes(), before);
}

TEST_F(AddinDataBlockTest, EveryLayoutReadsItsPiecesInOrder) {
    fillByOffset();
    struct Case {
        int layout;
        const std::vector<Piece>* pieces;
        size_t maximum;
    };
    // Layout numbers outside 0 to 3, here 7 and -1, read like layout 0.
    for (const Case& c : {Case{0, &kLayout0, 3895}, Case{1, &kLayout1, 895}, Case{2, &kLayout2, 991},
                          Case{3, &kLayout3, 1247}, Case{7, &kLayout0, 3895}, Case{-1, &kLayout0, 3895}}) {
        SCOPED_TRACE(c.layout);
        for (size_t size : {c.maximum, c.maximum - 1, size_t{1}, size_t{471}}) {
            std::vector<uint8_t> buffer(size);
            EXPECT_TRUE(handle.readMetaInformation(buffer.data(), size, c.layout));
            EXPECT_EQ(buffer, expectedRead(*c.pieces, size));
        }
        // Beyond the maximum, and size 0: the buffer is left as it was.
        std::vector<uint8_t> buffer(c.maximum + 1, kFill);
        EXPECT_FALSE(handle.readMetaInformation(buffer.data(), buffer.size(), c.layout));
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.maximum + 1, kFill));
        EXPECT_TRUE(handle.readMetaInformation(buffer.data(), 0, c.layout));
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.maximum + 1, kFill));
        EXPECT_FALSE(handle.readMetaInformation(nullptr, 1, c.layout));
        EXPECT_FALSE(Operation().readMetaInformation(buffer.data(), 1, c.layout));
    }
    // The loader's first probe: 1,090 bytes fit only layouts 0 and 3; layout 3 ends 41 bytes into 2816.
    std::vector<uint8_t> probe(1090);
    EXPECT_FALSE(handle.readMetaInformation(probe.data(), probe.size(), 1));
    EXPECT_FALSE(handle.readMetaInformation(probe.data(), probe.size(), 2));
    EXPECT_TRUE(handle.readMetaInformation(probe.data(), probe.size(), 3));
    // Index 1089 is the last byte of the probe. It lies 40 bytes into the piece at 2816, so 1,049
    // bytes come from the pieces before it.
    EXPECT_EQ(probe.back(), recordByte(2816 + 40));
}

TEST_F(AddinDataBlockTest, ClearLegacyAreaZeroesOnlyItsPiece) {
    fillByOffset();
    std::vector<uint8_t> expected = recordBytes();
    std::fill_n(expected.begin() + 3160, 96, 0);
    handle.clearLegacyArea();
    EXPECT_EQ(recordBytes(), expected);
    // Passes if the call returns: a handle without an operation has nothing to clear and must be
    // accepted.
    Operation().clearLegacyArea();
}

TEST_F(AddinDataBlockTest, LoaderFindsLegacyRecordsByTag) {
    // A legacy record placed with layout 0.
    fill(0);
    // Offset 7180 is the start of layout 0, so the tag becomes the first eight bytes of the block.
    std::memcpy(bytes() + 7180, mastercam::kLegacyTag, 8);
    mastercam::MetaBlock block = mastercam::loadMetaBlock(handle);
    EXPECT_EQ(block.content, mastercam::MetaContent::LEGACY_CURRENT);
    ASSERT_EQ(block.bytes.size(), 1090u);
    EXPECT_EQ(std::memcmp(block.bytes.data(), mastercam::kLegacyTag, 8), 0);

    // A legacy record of layout 3 begins in the piece at 6224.
    fill(0);
    std::memcpy(bytes() + 6224, mastercam::kLegacyTag, 8);
    // This is byte 1089 in layout 3. Finding it at the end of the block below shows that the whole
    // record was read with that layout and not just its start.
    bytes()[2816 + 40] = 0x77;
    block = mastercam::loadMetaBlock(handle);
    EXPECT_EQ(block.content, mastercam::MetaContent::LEGACY_LEGACY2);
    ASSERT_EQ(block.bytes.size(), 1090u);
    EXPECT_EQ(block.bytes.back(), 0x77);

    // The tag's three zero bytes belong to it.
    fill(0);
    // The same five letters followed by digits do not match the eight-byte tag, so the content is
    // taken as a plain stream.
    std::memcpy(bytes() + 7180, "VARNO123", 8);
    EXPECT_EQ(mastercam::loadMetaBlock(handle).content, mastercam::MetaContent::STREAM);

    EXPECT_EQ(mastercam::loadMetaBlock(Operation()).content, mastercam::MetaContent::NONE);
}

TEST_F(AddinDataBlockTest, SavedStreamOfEverySizeReloadsWhole) {
    for (size_t size = 0; size <= mastercam::kMetaMaximumCurrent; ++size) {
        // Old non-zero bytes are put back before each save. Without them, a save that forgot to
        // clear the unused rest would still pass.
        fillByOffset();
        std::vector<uint8_t> stream = makeData(size);
        mastercam::saveMetaBlock(handle, stream);
        // Saving also clears the 96 bytes of the legacy area, from 3160 up to but not including
        // 3256.
        ASSERT_TRUE(std::all_of(bytes() + 3160, bytes() + 3256, [](uint8_t b) { return b == 0; })) << size;

        const mastercam::MetaBlock block = mastercam::loadMetaBlock(handle);
        ASSERT_EQ(block.content, mastercam::MetaContent::STREAM) << size;
        // The stored length is not given back: a stream loads at the full maximum size with zeros
        // after its data. The expected stream is padded in the same way.
        stream.resize(mastercam::kMetaMaximumCurrent, 0);
        ASSERT_EQ(block.bytes, stream) << size;
    }
}

TEST_F(AddinDataBlockTest, ReadsOfTheTracedLayoutsWriteThreeLines) {
    qortest::TempFolder folder;
    const std::u16string prefix = toWide(folder.path().string() + "/");
    std::memcpy(mastercam::globals().chook_prefix, prefix.data(), prefix.size() * sizeof(char16_t));
    // The operation number becomes part of the log's name, lmrx-3.log below.
    mastercam::cur_op()->op_idn = 3;
    resetTraceLog();

    std::vector<uint8_t> buffer(1090);
    for (int layout = 0; layout <= 3; ++layout) {
        // The results are ignored on purpose. 1,090 bytes are too many for layouts 1 and 2, yet
        // these reads are logged before they fail, while the read of layout 3 leaves no entry.
        handle.readMetaInformation(buffer.data(), buffer.size(), layout);
    }
    std::ifstream in(std::filesystem::path(toUTF8(getTempFolder())) / "LMRX" / "lmrx-3.log",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "getMetaInformation\nsize         : 1090\nMAXIMUM_SIZE : 3895\n"
              "getMetaInformation\nsize         : 1090\nMAXIMUM_SIZE : 895\n"
              "getMetaInformationLegacy1\nsize         : 1090\nMAXIMUM_SIZE : 991\n");
    resetTraceLog();
}
