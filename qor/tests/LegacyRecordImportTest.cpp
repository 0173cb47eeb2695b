// Records here are synthetic: typed values put at the layouts' stated offsets
// by the small writer below, never through the decoder's own code, so a wrong
// offset in the decoder cannot agree with itself.

#include "qor/legacy/LegacyRecordImport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordDecoding.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/parameters/ParameterID.h"
#include "qor/tests/DataAreaLayouts.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/LegacyRecordWriter.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/PlanesControl.h"
#include "standins/mastercam/ToolControl.h"

namespace {

using Bytes = std::vector<uint8_t>;

using qortest::RecordWriter;

// A data area over plain bytes, one byte block per arrangement as large as
// that arrangement holds, logging each read as "size@arrangement" ("!" when
// refused).
class RecordingArea final : public LegacyDataArea {
public:
    // `record` placed with `arrangement`; arrangements 1 to 3 share their first 470 bytes.
    RecordingArea(int arrangement, const Bytes& record, size_t cut = SIZE_MAX) {
        // Only arrangements 0 and 3 can hold the 1,090-byte first read; 1 and 2 end at 895 and 991
        // bytes, which is what makes a search through them log refusals. Changing one of these
        // sizes changes the expected logs in the read plan tests.
        const size_t capacity[4] = {3895, 895, 991, 1247};
        for (int a = 0; a < 4; ++a) {
            // Blocks start as zeros, so bytes the record does not cover read as zero instead of
            // failing. `cut` can shrink a block but not grow it: a cut of 1000 leaves 895 for
            // arrangement 1 and 1000 for arrangement 3.
            blocks_[a].assign(std::min(capacity[a], cut), 0);
        }
        // The smallest of the requested count, the record and the block decides how much is
        // copied, so a record longer than its block is truncated, not written past the end.
        const auto place = [&](int a, size_t count) {
            std::copy_n(record.begin(), std::min({count, record.size(), blocks_[a].size()}),
                        blocks_[a].begin());
        };
        place(arrangement, SIZE_MAX);
        // A record in an older arrangement shows its first 470 bytes, header included, through all
        // three older ones, so a reader can find the header through one and then fetch the rest
        // through another. Arrangement 0 shares nothing: its record leaves the others zero, and an
        // older record leaves arrangement 0 zero.
        for (int a = 1; a < 4 && arrangement != 0; ++a) {
            place(a, 470);
        }
    }
    // A number outside 0 to 3 is treated as arrangement 0 and logged as such. A refused read
    // copies nothing, so the caller's buffer keeps what it held.
    bool read(void* buffer, size_t size, int arrangement) const override {
        const int a = arrangement >= 0 && arrangement <= 3 ? arrangement : 0;
        const bool fits = size <= blocks_[a].size();
        // The log is written before the result is known to the caller, refusals included, and each
        // entry ends in a space, so expected logs can be built by joining strings.
        log += std::to_string(size) + "@" + std::to_string(a) + (fits ? " " : "! ");
        if (fits) {
            std::memcpy(buffer, blocks_[a].data(), size);
        }
        return fits;
    }
    // Mutable because `read` is const in the interface yet has to record each call.
    mutable std::string log;

private:
    Bytes blocks_[4];
};

// Checks both sides of the major version switch. With major 1 and bytes 0x7A, 100 the build is
// just 100; with major 2 and bytes 0x7B, 0x50 it is 0x7B * 256 + 0x50 = 31488 + 80 = 31568.
TEST(LegacyHeaderTest, BuildTakesByteEightFromMajorVersionTwo) {
    struct Case {
        uint8_t major, high, low;
        uint32_t build;
    };
    for (const Case& c : {Case{1, 0x7A, 100, 100}, Case{0, 0xFF, 255, 255}, Case{2, 0x7B, 0x50, 31568},
                          Case{3, 0xFF, 0xFF, 65535}}) {
        RecordWriter writer(16);
        // Byte 9 is the lowest byte of `value24` and the word at 10 supplies the upper two: 0x01
        // below 0x0302 gives 0x030201. Three different bytes make a swapped order show.
        writer.version(c.major, c.high, c.low).put<uint8_t>(9, 1).put<uint16_t>(10, 0x0302);
        uint8_t header[16];
        std::memcpy(header, writer.bytes().data(), sizeof header);
        const LegacyHeader values = decodeLegacyHeader(header);
        EXPECT_EQ(values.build, c.build) << int(c.major);
        EXPECT_EQ(values.major, c.major);
        EXPECT_EQ(values.value24, 0x030201u);
    }
}

// The reads an import makes for records of each build: the first 1,090 bytes
// (through arrangement 0, else the first older one that holds them), then the
// build's own layout through the arrangement the build stored it with.
TEST(LegacyReadPlanTest, BuildsChooseSizeAndArrangement) {
    // `reads` lists just what follows the first 1,090-byte search, and `imported` is the expected
    // result. An empty `reads` stands for two outcomes: a build refused outright, or one whose
    // whole layout the first read already covered.
    struct Case {
        const char* name;
        RecordWriter record;
        int placedIn;
        const char* reads;
        bool imported;
    };
    // The read at arrangement 0 has no "!" because it fits, but it returns zeros without a tag, so
    // the search goes on. Arrangements 1 and 2 are too small, and 3 is the first older one to hold
    // 1,090 bytes.
    const std::string searchToThree = "1090@0 1090@1! 1090@2! 1090@3 ";
    // The builds sit in pairs at the points where the plan changes. Between 5999 and 6000, for
    // example, the size drops from 787 to 723 while the arrangement stays 2, and between 30981 and
    // 30982 a refused 943-byte read through arrangement 1 becomes a 951-byte read through
    // arrangement 0.
    const Case cases[] = {
        {"byte 8 ignored below major 2", RecordWriter(779).version(1, 0x7A, 100), 3, "779@3 ", true},
        {"byte 8 counts from major 2", RecordWriter(995).version(2, 0x7B, 0x50), 0, "995@0 ", true},
        {"build 23", RecordWriter(342).build(23), 3, "", false},
        {"build 24", RecordWriter(342).build(24), 3, "342@3 ", true},
        {"build 136", RecordWriter(787).build(136), 3, "787@3 ", true},
        {"build 5999", RecordWriter(787).build(5999), 2, "787@2 ", true},
        {"build 6000", RecordWriter(723).build(6000), 2, "723@2 ", true},
        {"build 30964 does not fit", RecordWriter(935).build(30964), 0, "935@1! ", false},
        {"build 30981 does not fit", RecordWriter(943).build(30981), 0, "943@1! ", false},
        {"build 30982", RecordWriter(951).build(30982), 0, "951@0 ", true},
        {"build 31656", RecordWriter(995).build(31656), 0, "995@0 ", true},
        {"build 31657", RecordWriter(1090).build(31657), 0, "", true},
        {"build 32853", RecordWriter(1090).build(32853), 0, "", true},
        {"build 40000", RecordWriter(1090).build(40000), 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordingArea area(c.placedIn, c.record.bytes());
        LegacyImage image{};
        EXPECT_EQ(readLegacyImage(area, true, image), c.imported);
        // Comparing the whole log pins the order and number of reads as well as their sizes, so an
        // extra harmless read fails here too. Arrangement 2 records use the long search as well,
        // because their first bytes are found through arrangement 3.
        EXPECT_EQ(area.log, (c.placedIn == 0 ? std::string("1090@0 ") : searchToThree) + c.reads);
        if (c.imported) {
            // The version bytes travel with the record (builds before 137 stored
            // their version word a byte lower; it moves up on the way).
            EXPECT_EQ(std::memcmp(image.data() + 12, c.record.bytes().data() + 12, 4), 0);
        }
    }
}

// Every data area too small for the record's reads fails without reading
// past it; the whole one imports.
TEST(LegacyReadPlanTest, CutShortAreasFail) {
    // Build 100 takes 779 bytes, yet the area must hold 1,090, since the first read asks for that
    // many whatever the build. Cuts from 779 to 1089 therefore leave the record itself intact and
    // still fail.
    const Bytes record = RecordWriter(779).version(1, 0, 100).bytes();
    // 1247 is the full size of arrangement 3, so larger cuts would not change the block the record
    // is read from.
    for (size_t cut = 0; cut <= 1247; ++cut) {
        const RecordingArea area(3, record, cut);
        LegacyImage image{};
        ASSERT_EQ(readLegacyImage(area, true, image), cut >= 1090) << cut;
    }
}

// A fallback read that does not begin with the tag is no record.
TEST(LegacyReadPlanTest, UntaggedBytesAreNoRecord) {
    Bytes record = RecordWriter(1090).build(31700).bytes();
    // One wrong byte inside the tag is enough. The rest of the record stays valid, so the refusal
    // can come from nothing but the tag check.
    record[4] = 'X';
    // Arrangement 0 covers a bad tag found at once; arrangement 3 covers the fallback, where the
    // shared first 470 bytes carry the same bad tag and the search has to end without a match.
    for (int arrangement : {0, 3}) {
        LegacyImage image{};
        EXPECT_FALSE(readLegacyImage(RecordingArea(arrangement, record), true, image)) << arrangement;
    }
}

class LegacyImportTest : public HostOperationTest {
protected:
    // An operation whose data area holds `record` placed with `arrangement`.
    uint32_t addOperationWith(const Bytes& record, int arrangement, int16_t opcode = mastercam::OP_TYPE_CHOOK,
                              const Coolant& coolant = Coolant()) {
        // The operation is filled in completely before it is handed to the host: zeroed first,
        // because later steps set just some of its fields, then given its opcode, coolant and data
        // area.
        mastercam::operation raw;
        std::memset(static_cast<void*>(&raw), 0, sizeof raw);
        raw.opcode = opcode;
        // The temporary wrapper writes through the pointer into `raw`, so the coolant is part of
        // the operation when it is added below.
        mastercam::Operation(&raw).setCoolant(coolant);
        qortest::placeDataArea(raw, arrangement, record);
        const int32_t id = mastercam::control::addOperation(raw);
        MasterCam::beginSession();
        return static_cast<uint32_t>(id);
    }
};

TEST_F(LegacyImportTest, OldRecordsOpenThroughTheirArrangement) {
    struct Case {
        RecordWriter record;
        int arrangement;
        uint32_t build;
    };
    // The cases open records through arrangements 3, 2 and 0 and use both forms of the build
    // number: one byte for build 100, two bytes for the others. The last also carries a strategy
    // other than 0.
    for (const Case& c :
         {Case{RecordWriter(779).version(1, 0x7A, 100), 3, 100}, Case{RecordWriter(787).build(5999), 2, 5999},
          Case{RecordWriter(995).version(2, 0x7B, 0x50), 0, 31568},
          Case{RecordWriter(1090).build(32000).put<uint8_t>(40, 5), 0, 32000}}) {
        SCOPED_TRACE(c.build);
        const uint32_t id = addOperationWith(c.record.bytes(), c.arrangement);
        Parameters set;
        std::vector<std::u16string> warnings;
        ASSERT_TRUE(Parameters::loadFromOperation(id, set, warnings));
        EXPECT_EQ(set.get<int>(ParameterID::BUILD), static_cast<int>(c.build));
    }
    // A record the import refuses opens no parameters.
    Parameters set;
    // Separate variables, so nothing left from the records opened above can hide a refusal.
    std::vector<std::u16string> warnings;
    EXPECT_FALSE(Parameters::loadFromOperation(addOperationWith(RecordWriter(342).build(23).bytes(), 3), set,
                                               warnings));
}

// The record keeps the operation's coolant with its tool; the opened set keeps
// it too, so saving the operation writes it back unchanged.
TEST_F(LegacyImportTest, OpenedSetKeepsTheOperationsCoolant) {
    Coolant coolant;  // per channel
    // Two channels get different values, so a shifted or swapped channel fails the comparison as
    // surely as a lost one.
    coolant.channels[2] = 1;
    coolant.channels[5] = 2;
    const uint32_t id =
        addOperationWith(RecordWriter(1090).build(32000).bytes(), 0, mastercam::OP_TYPE_CHOOK, coolant);
    Parameters set;
    std::vector<std::u16string> warnings;
    ASSERT_TRUE(Parameters::loadFromOperation(id, set, warnings));
    // The coolant is expected in two places, on the set and on its tool, and both have to match
    // the operation.
    EXPECT_EQ(set.coolant, coolant);
    EXPECT_EQ(set.tool.hostCoolant, coolant);
}

// A record whose bytes end early (the rest of the area zero) is read without
// reading past it: without its whole header it is refused, otherwise the lost
// fields read as zero.
TEST_F(LegacyImportTest, RecordsLosingTheirTailEndCleanly) {
    RecordWriter full(779);
    full.version(1, 0, 100).put<uint8_t>(88, 3);
    // Nonzero doubles from the end of the 16-byte header up to byte 768 give the cuts below real
    // data to lose, with some falling in the middle of a value.
    for (size_t offset = 16; offset + 8 <= 771; offset += 8) {
        full.put(offset, 1.25);
    }
    // `length` counts the bytes that survive, from none to the whole record of 779. Here the area
    // keeps its full size and only the contents turn to zero, unlike the test that shrinks the
    // area itself, so the reads succeed and the outcome rests on the header.
    for (size_t length = 0; length <= full.bytes().size(); ++length) {
        Bytes cut = full.bytes();
        std::fill(cut.begin() + static_cast<std::ptrdiff_t>(length), cut.end(), 0);
        LegacyParameterRecord record;
        // `cut` is passed as the record, not as the constructor's size limit, which keeps its
        // default. A length of 15 loses the last header byte and is refused; 16 keeps the header
        // and imports, though every later field is zero.
        ASSERT_EQ(importLegacyRecord(record, RecordingArea(3, cut), operation(), true), length >= 16)
            << length;
    }
}

TEST_F(LegacyImportTest, StrategyByteAndOperationMustBeFit) {
    // Strategies 0 to 23 are accepted; 24 is the first refused and 255 the largest a byte can
    // hold. Only the first element names its pair type, and the other braces take the type deduced
    // from it.
    for (const auto& [strategy, imported] : {std::pair{0, true}, {23, true}, {24, false}, {255, false}}) {
        const uint32_t id =
            addOperationWith(RecordWriter(1090).build(31657).put<uint8_t>(40, uint8_t(strategy)).bytes(), 0);
        LegacyParameterRecord record;
        EXPECT_EQ(importFromOperation(record, id), imported) << strategy;
    }
    const Bytes good = RecordWriter(1090).build(31657).bytes();
    // Holds the same good record but opcode 1, so its refusal below comes from the kind of
    // operation and not from its data.
    const uint32_t milling = addOperationWith(good, 0, 1);
    LegacyParameterRecord record;
    EXPECT_FALSE(importFromOperation(record, 0));
    // An id past the one just added, so there is no operation behind it.
    EXPECT_FALSE(importFromOperation(record, milling + 100));
    EXPECT_FALSE(importFromOperation(record, milling)) << "not the add-in's operation";
    // The control case: the same bytes under the add-in's opcode import, which shows the refusals
    // above were not caused by the record.
    EXPECT_TRUE(importFromOperation(record, addOperationWith(good, 0)));
}

// Decoding the current layout, the operation's fields with it.
class LegacyDecodingTest : public HostOperationTest {
protected:
    LegacyDecodingTest() {
        // The operation starts as zeros, so a test sees just the fields it sets and the rest
        // decode as empty or zero.
        std::memset(static_cast<void*>(&raw), 0, sizeof raw);
        raw.opcode = mastercam::OP_TYPE_CHOOK;
    }
    // A host tool in slot 1 for the operation.
    void useTool(double diameter, bool metric) {
        mastercam::tp_tool tool;
        std::memset(static_cast<void*>(&tool), 0, sizeof tool);
        tool.slot = 1;
        tool.tool_no = 1;
        tool.type = 10;
        tool.dia = diameter;
        tool.metric = metric ? 1 : 0;
        // A failed assertion leaves this helper but not the calling test, which would go on
        // without a tool slot set; the recorded failure is still reported.
        ASSERT_TRUE(mastercam::control::setTool(tool));
        handle().setToolSlot(1);
    }
    // Each handle points at the same `raw`, so what one sets is seen by the next `decode`.
    mastercam::Operation handle() { return mastercam::Operation(&raw); }
    // Gives the image straight to the decoder, bypassing the read plan. That is why tests can pair
    // any build number with the 1,090-byte current layout: here the build decides just which
    // corrections apply. `metric` is separate from the unit of the host tool.
    LegacyParameterRecord decode(const RecordWriter& writer, bool metric = true) {
        // A new record for each call, so fields the decoder leaves alone show their defaults and
        // not values from an earlier decode.
        LegacyParameterRecord record;
        decodeLegacyRecord(record, writer.image(), handle(), metric);
        return record;
    }

    mastercam::operation raw;
};

// Each stored field lands in its own record field. Build 32000 needs no
// correction; the arc radii it takes from the operation are checked apart.
TEST_F(LegacyDecodingTest, StoredFieldsLandInTheirFields) {
    enum Kind { I32, U32, F32, F64, BYTE };
    struct Field {
        size_t offset;
        Kind kind;
        // Readers return double so that one comparison serves all kinds; the offsets and halves
        // used here are exact in both float and double. The two flag readers give back their
        // offset when set, to fit the same check.
        std::function<double(const LegacyParameterRecord&)> read;
    };
    using R = const LegacyParameterRecord&;
    // The words at 41, 165, 221 and 474 are missing here because they hold flag bits, which have
    // their own test. A stored policy of 101 also stays clear of the correction applied to policy
    // 1.
    const Field fields[] = {
        {16, I32, [](R r) { return r.header.spare; }},
        {20, U32, [](R r) { return r.header.legacyInt10011; }},
        {32, U32, [](R r) { return r.header.legacyInt10013; }},
        {36, U32, [](R r) { return r.header.codePage; }},
        {53, F64, [](R r) { return r.stockToLeaveVertical; }},
        {101, I32, [](R r) { return r.geometry.stlPolicy; }},
        {109, F64, [](R r) { return r.geometry.toleranceRatio; }},
        {133, F64, [](R r) { return r.filtering.filletDiameter; }},
        {141, F64, [](R r) { return r.filtering.filletCornerRadius; }},
        {149, F64, [](R r) { return r.filtering.filletTaperAngle; }},
        {157, F64, [](R r) { return r.filtering.filletFluteLength; }},
        {189, F64, [](R r) { return r.filtering.arcMinimumChordLength; }},
        {197, F64, [](R r) { return r.filtering.arcTolerance; }},
        {205, I32, [](R r) { return r.filtering.rapidFilteringPolicy; }},
        {213, F64, [](R r) { return r.filtering.rapidHighFeedRate; }},
        {229, F64, [](R r) { return r.holder.holderClearance; }},
        {237, I32, [](R r) { return r.holder.holderMode; }},
        {241, BYTE, [](R r) { return r.holder.legacyBool69 ? 241 : 0; }},
        {242, BYTE, [](R r) { return r.holder.legacyBool70 ? 242 : 0; }},
        {245, F64, [](R r) { return r.holder.shaftClearance; }},
        {253, F64, [](R r) { return r.holder.initTiltAngle; }},
        {261, F64, [](R r) { return r.holder.maxTiltAngle; }},
        {269, F64, [](R r) { return r.holder.fanDistance; }},
        {277, F64, [](R r) { return r.holder.maxPathSegmentLength; }},
        {285, F64, [](R r) { return r.holder.maxAxisChange; }},
        {478, F32, [](R r) { return r.linking.verticalLeadRadius; }},
        {482, F32, [](R r) { return r.linking.verticalLeadOutRadius; }},
        {486, F32, [](R r) { return r.linking.horizontalLeadRadius; }},
        {490, F32, [](R r) { return r.linking.horizontalLeadOutRadius; }},
        {494, F32, [](R r) { return r.linking.horizontalLeadSweep; }},
        {498, F32, [](R r) { return r.linking.horizontalLeadOutSweep; }},
        {502, F32, [](R r) { return r.linking.linearLeadDistance; }},
        {506, F32, [](R r) { return r.linking.linearLeadOutDistance; }},
        {510, F32, [](R r) { return r.linking.clearanceHeight; }},
        {514, F32, [](R r) { return r.linking.retractHeight; }},
        {522, F32, [](R r) { return r.linking.safeDistance; }},
        {526, I32, [](R r) { return r.linking.retractionPolicy; }},
        {530, U32, [](R r) { return r.linking.legacyInt10023; }},
        {534, I32, [](R r) { return r.linking.containmentMode; }},
        {538, F32, [](R r) { return r.linking.containmentOffset; }},
        {542, F32, [](R r) { return r.linking.keepToolDown; }},
        {546, F32, [](R r) { return r.linking.minimumProfileDiameter; }},
        {550, F32, [](R r) { return r.linking.keepContactDistance; }},
        {554, F32, [](R r) { return r.linking.liftHeight; }},
        {558, F32, [](R r) { return r.linking.backFeedrate; }},
        {562, I32, [](R r) { return r.linking.ramping.style; }},
        {566, F64, [](R r) { return r.linking.ramping.angle; }},
        {574, F64, [](R r) { return r.linking.ramping.zClearance; }},
        {582, F64, [](R r) { return r.linking.ramping.minimumProfileDiameter; }},
        {590, F64, [](R r) { return r.linking.ramping.maximumHelixDiameter; }},
        {598, F64, [](R r) { return r.linking.ramping.maximumRampStepdown; }},
        {606, F64, [](R r) { return r.linking.ramping.legacyDouble20158; }},
        {614, F64, [](R r) { return r.linking.ramping.maximumZigZagWidth; }},
        {622, F64, [](R r) { return r.linking.ramping.maximumZigZagLength; }},
        {630, U32, [](R r) { return r.linking.contactRampPolicy; }},
        {634, F64, [](R r) { return r.linking.contactRampAngle; }},
    };
    // Each field holds its own offset (plus a half for reals), so a field read
    // from a neighbour's bytes shows.
    RecordWriter writer(1090);
    // The creation time needs more than 32 bits, so reading only its lower half would give 5 and
    // fail.
    writer.build(32000).put<uint8_t>(40, 7).put<int64_t>(24, (int64_t{1} << 40) + 5);
    for (const Field& f : fields) {
        const auto n = static_cast<uint32_t>(f.offset);
        // `put` takes the width of what it writes from its argument's type, so the casts matter: a
        // float written as a double would run over the next field. Offset 478 stores 478.5 in four
        // bytes, offset 53 stores 53.5 in eight.
        switch (f.kind) {
            case I32:
                writer.put(f.offset, static_cast<int32_t>(n));
                break;
            case U32:
                writer.put(f.offset, n);
                break;
            case F32:
                writer.put(f.offset, static_cast<float>(n + 0.5));
                break;
            case F64:
                writer.put(f.offset, n + 0.5);
                break;
            case BYTE:
                writer.put(f.offset, uint8_t{1});
                break;
        }
    }
    const LegacyParameterRecord record = decode(writer);
    for (const Field& f : fields) {
        const bool real = f.kind == F32 || f.kind == F64;
        EXPECT_EQ(f.read(record), static_cast<double>(f.offset) + (real ? 0.5 : 0)) << "offset " << f.offset;
    }
    EXPECT_EQ(record.header.creationTime, (int64_t{1} << 40) + 5);
    EXPECT_EQ(record.header.build, 32000u);
    EXPECT_EQ(record.header.major, 2);
    EXPECT_EQ(record.strategy, 7);
}

TEST_F(LegacyDecodingTest, FlagBitsLandInTheirFields) {
    struct Bit {
        size_t offset;
        uint32_t mask;
        std::function<bool(const LegacyParameterRecord&)> read;
    };
    using R = const LegacyParameterRecord&;
    // Each entry pairs one bit with the one field it controls. The compensation reader is negated
    // so that, like the others, it gives true when its bit is set.
    const Bit bits[] = {
        {41, 0x1, [](R r) { return r.stockToLeaveVerticalEnabled; }},
        {41, 0x2, [](R r) { return r.geometry.boundariesSilhouette; }},
        {41, 0x4, [](R r) { return r.geometry.boundariesFollowContainment; }},
        {41, 0x8, [](R r) { return r.filtering.filletApply; }},
        {165, 0x8, [](R r) { return !r.geometry.toolpathCompensation; }},  // set means no compensation
        {165, 0x10, [](R r) { return r.globalFilteringEnabled; }},
        {165, 0x40, [](R r) { return r.filtering.arcCreateHelical; }},
        {221, 0x1, [](R r) { return r.holder.applyTiltToAllPasses; }},
        {221, 0x2, [](R r) { return r.holder.tilt4Axis; }},
        {221, 0x4, [](R r) { return r.holder.ignoreTrimmedPaths; }},
        {474, 0x1, [](R r) { return r.linking.keepContactEnabled; }},
        {474, 0x2, [](R r) { return r.linking.minimumProfileDiameterEnabled; }},
        {474, 0x100, [](R r) { return r.linking.clearanceHeightAbsolute; }},
        {474, 0x200, [](R r) { return r.linking.retractHeightAbsolute; }},
        {474, 0x400, [](R r) { return r.linking.spare; }},
        {474, 0x800, [](R r) { return r.linking.allowRapidRetract; }},
        {474, 0x1000, [](R r) { return r.linking.leadOutEnabled; }},
        {474, 0x2000, [](R r) { return r.linking.perpendicularLeadIn; }},
        {474, 0x4000, [](R r) { return r.linking.perpendicularLeadOut; }},
        {474, 0x8000, [](R r) { return r.linking.transitionOnSurface; }},
        {474, 0x10000, [](R r) { return r.linking.allow3DLeads; }},
    };
    for (const Bit& b : bits) {
        SCOPED_TRACE(testing::Message() << b.offset << " bit " << b.mask);
        // The cleared case guards against a field that is true regardless of its bit; for the
        // negated entry it also shows that a zero word means compensation is on.
        EXPECT_FALSE(b.read(decode(RecordWriter(1090).build(32000))));
        EXPECT_TRUE(b.read(decode(RecordWriter(1090).build(32000).put(b.offset, b.mask))));
    }
}

TEST_F(LegacyDecodingTest, CorrectionsByBuild) {
    // Policy 1 is read as the default policy.
    for (const auto& [stored, read] : {std::pair{1, 0}, {2, 2}, {0, 0}}) {
        EXPECT_EQ(decode(RecordWriter(1090).build(32000).put<int32_t>(101, stored)).geometry.stlPolicy, read);
    }
    // Builds up to 16147 stored no holder mode, and before 16796 no lift height.
    for (const auto& [build, mode, lift] :
         {std::tuple{16147u, 1, 0.0}, {16148u, 7, 0.0}, {16795u, 7, 0.0}, {16796u, 7, 4.5}}) {
        // Both fields are always stored, as 7 and 4.5, so a different result means the decoder
        // overrode them. Build 16147 gives mode 1 and lift 0, 16148 keeps the mode, and 16796 is
        // the first to keep both.
        const LegacyParameterRecord r =
            decode(RecordWriter(1090).build(build).put<int32_t>(237, 7).put<float>(554, 4.5f));
        EXPECT_EQ(r.holder.holderMode, mode) << build;
        EXPECT_EQ(r.linking.liftHeight, lift) << build;
    }
}

// Builds before 30963 stored other values where leads and ramps are now: the
// defaults of the time replace them, in the unit of the operation's tool.
TEST_F(LegacyDecodingTest, EarlyBuildsTakeLeadAndRampDefaultsInTheToolsUnit) {
    RecordWriter writer(1090);
    // The sevens mark stored values: where 7 comes back the record was used, where something else
    // does a default replaced it. This loop fills the ten floats from 478 to 514, the next one the
    // eight ramp doubles from 566 to 622.
    for (size_t offset = 478; offset < 518; offset += 4) {
        writer.put(offset, 7.0f);
    }
    writer.put<int32_t>(562, 2);
    for (size_t offset = 566; offset < 630; offset += 8) {
        writer.put(offset, 7.0);
    }
    struct Case {
        uint32_t build;
        int strategy;
        bool metricTool;
        double lead, sweep, angle, zClearance, helix, zigZagWidth, zigZagLength, stepdown, value20158;
        int style;
    };
    // The metric defaults are 25 times the inch ones, not 25.4: 2 against 0.08, 10 against 0.4.
    // Sweep and angle are angles and do not scale. The style differs by strategy, 1 for strategy 0
    // and 3 for strategy 22, and build 30963 is the first to keep the stored values.
    for (const Case& c : {Case{30962, 0, false, 0.08, 90, 3, 0.12, 0.4, 0.2, 0.8, 0.08, 0.2, 1},
                          Case{30962, 22, true, 2, 90, 3, 3, 10, 5, 20, 2, 5, 3},
                          Case{30963, 0, false, 7, 7, 7, 7, 7, 7, 7, 7, 7, 2}}) {
        SCOPED_TRACE(testing::Message() << c.build << " strategy " << c.strategy);
        useTool(10, c.metricTool);
        // The writer is reused, so just the build and strategy bytes change between cases and the
        // sevens stay. `decode` is left at metric here even for the inch tool, which shows that
        // the defaults follow the tool's own unit.
        const LegacyParameterRecord r = decode(writer.build(c.build).put<uint8_t>(40, uint8_t(c.strategy)));
        const LegacyLinkingSettings& l = r.linking;
        for (double lead : {l.verticalLeadRadius, l.verticalLeadOutRadius, l.horizontalLeadRadius,
                            l.horizontalLeadOutRadius, l.linearLeadDistance, l.linearLeadOutDistance}) {
            // This comparison allows a few units in the last place, so a default reached by
            // scaling passes, but 0.08 that had been rounded to a float would not.
            EXPECT_DOUBLE_EQ(lead, c.lead);
        }
        EXPECT_EQ(l.horizontalLeadSweep, c.sweep);
        EXPECT_EQ(l.horizontalLeadOutSweep, c.sweep);
        EXPECT_EQ(l.ramping.style, c.style);
        EXPECT_EQ(l.ramping.angle, c.angle);
        EXPECT_DOUBLE_EQ(l.ramping.zClearance, c.zClearance);
        // The early default is zero in both units, so it needs no column in the table.
        EXPECT_EQ(l.ramping.minimumProfileDiameter, c.build < 30963 ? 0 : 7);
        EXPECT_DOUBLE_EQ(l.ramping.maximumHelixDiameter, c.helix);
        EXPECT_DOUBLE_EQ(l.ramping.maximumZigZagWidth, c.zigZagWidth);
        EXPECT_DOUBLE_EQ(l.ramping.maximumZigZagLength, c.zigZagLength);
        EXPECT_DOUBLE_EQ(l.ramping.maximumRampStepdown, c.stepdown);
        EXPECT_DOUBLE_EQ(l.ramping.legacyDouble20158, c.value20158);
    }
}

// Percentages follow the operation's cutter; without a diameter they keep
// their defaults instead of becoming infinite.
TEST_F(LegacyDecodingTest, PercentagesFollowTheCutter) {
    RecordWriter writer(1090);
    // With a cutter of 10, a radius of 2 gives 2 / 10 * 100 = 20 percent and a helix diameter of
    // 15 gives 150, so values above 100 are kept and not clamped. The lead-out radius at 482 is
    // left unwritten and has to give 0.
    writer.build(32000).put(478, 2.0f).put(490, 5.0f).put(502, 1.0f).put(582, 4.0).put(590, 15.0).put(622,
                                                                                                      30.0);
    useTool(10, true);
    LegacyParameterRecord r = decode(writer);
    EXPECT_DOUBLE_EQ(r.linking.verticalLeadRadiusPercent, 20);
    EXPECT_DOUBLE_EQ(r.linking.horizontalLeadOutRadiusPercent, 50);
    EXPECT_DOUBLE_EQ(r.linking.linearLeadDistancePercent, 10);
    EXPECT_DOUBLE_EQ(r.linking.verticalLeadOutRadiusPercent, 0);
    EXPECT_DOUBLE_EQ(r.linking.ramping.minimumProfileDiameterPercent, 40);
    EXPECT_DOUBLE_EQ(r.linking.ramping.maximumHelixDiameterPercent, 150);
    EXPECT_DOUBLE_EQ(r.linking.ramping.maximumZigZagLengthPercent, 300);
    EXPECT_EQ(r.tool.tool.diameter, 10);
    EXPECT_EQ(r.tool.slot, 1u);

    // The stored lengths stay the same and only the diameter becomes zero, so the default
    // percentages expected below come from the missing cutter.
    useTool(0, true);
    r = decode(writer);
    const LegacyParameterRecord defaults;
    EXPECT_EQ(r.linking.verticalLeadRadiusPercent, defaults.linking.verticalLeadRadiusPercent);
    EXPECT_EQ(r.linking.ramping.maximumHelixDiameterPercent,
              defaults.linking.ramping.maximumHelixDiameterPercent);
}

// Early builds left global filtering to the operation; from build 112 on the
// operation's arc radii and planes replace the stored ones.
TEST_F(LegacyDecodingTest, FilterSettingsFromTheOperationByBuild) {
    // These values differ from the stored 1.5 and 9.5 written below, so each result tells which
    // source it came from.
    mastercam::FilterSettings settings;
    settings.on = true;
    settings.value1 = 0.03;
    settings.value2 = 0.2;
    settings.value3 = 500;
    settings.option2 = true;
    handle().setFilterSettings(settings);
    struct Case {
        uint32_t build;
        bool enabled;
        double minimumRadius;
        bool createXZ;
    };
    // The builds straddle each switch. The operation's "on" applies up to 88 and again from 112 to
    // 13324; elsewhere the expected false agrees with the stored word 0x7, which leaves bit 0x10
    // clear.
    for (const Case& c : {Case{88, true, 1.5, true}, Case{89, false, 1.5, true}, Case{100, false, 1.5, true},
                          Case{111, false, 1.5, true}, Case{112, true, 0.2, false},
                          Case{13324, true, 0.2, false}, Case{13325, false, 0.2, false}}) {
        SCOPED_TRACE(c.build);
        const LegacyParameterRecord r =
            decode(RecordWriter(1090).build(c.build).put<uint32_t>(165, 0x7).put(173, 1.5).put(181, 9.5));
        EXPECT_EQ(r.globalFilteringEnabled, c.enabled);
        // The tolerance is the operation's for each build in the table, even where filtering comes
        // out disabled.
        EXPECT_EQ(r.globalFilteringTolerance, 0.03);
        EXPECT_EQ(r.filtering.arcMinimumRadius, c.minimumRadius);
        EXPECT_EQ(r.filtering.arcMaximumRadius, c.build >= 112 ? 500 : 9.5);
        EXPECT_TRUE(r.filtering.arcCreateXY);
        EXPECT_EQ(r.filtering.arcCreateXZ, c.createXZ);
        EXPECT_TRUE(r.filtering.arcCreateYZ);
    }
}

// A named plane gives its own origin and matrix; without one the plane is the
// operation's origin with the system view's matrix.
TEST_F(LegacyDecodingTest, PlanesByNamedPlaneOrSystemView) {
    // This matrix differs from its transpose, so rows and columns exchanged on the way would fail
    // the comparison.
    const std::array<double, 9> rotated = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    mastercam::control::addPlane(5, rotated, {1, 2, 3}, 9, u"rotated");
    // The work plane is chosen by number and finds the plane added above, while the tool plane is
    // chosen by system view and gets its origin separately, so one decode covers both ways.
    handle().setWcsByNumber(5);
    handle().setToolPlaneBySystemView(2);
    handle().setToolPlaneOrigin(Vector3D(7, 8, 9));

    const LegacyParameterRecord r = decode(RecordWriter(1090).build(32000));
    EXPECT_EQ(r.workView.viewNumber, 5u);
    EXPECT_EQ(r.workView.origin, Vector3D(1, 2, 3));
    // The matrices are copied into vectors because comparing the bare arrays would compare
    // addresses, not elements.
    EXPECT_EQ(std::vector<double>(r.workView.matrix.m, r.workView.matrix.m + 9),
              std::vector<double>(rotated.begin(), rotated.end()));
    // View number 0 says that no named plane was found; the system view's number is then carried
    // in `planeNumber`.
    EXPECT_EQ(r.toolView.viewNumber, 0u);
    EXPECT_EQ(r.toolView.planeNumber, 2u);
    EXPECT_EQ(r.toolView.origin, Vector3D(7, 8, 9));
    const Matrix3x3 front = MasterCam::getSystemViewMatrix(2);
    EXPECT_EQ(std::vector<double>(r.toolView.matrix.m, r.toolView.matrix.m + 9),
              std::vector<double>(front.m, front.m + 9));
}

TEST_F(LegacyDecodingTest, OperationFieldsReplaceStoredOnes) {
    // The record below holds nothing but its header, so each value expected from here on can come
    // only from the operation or its tool.
    mastercam::Operation op = handle();
    op.setParameterText("C:\\parts\\model.stl");
    op.setName("roughing");
    op.setComment("first pass");
    op.setNciFileName("part.nci");
    op.setProgramNumber(12);
    op.setSequenceStart(100);
    op.setSequenceIncrement(5);
    op.setOptionFlag(true);
    op.setLinkingOption(true);
    Coolant coolant;
    coolant.channels[3] = 1;
    op.setCoolant(coolant);
    op.setSpindleSpeed(12000);
    op.setFeedRate(800);
    op.setPlungeRate(300);
    op.setRetractRate(2000);
    // The host tool is zeroed apart from its slot, number, type, diameter and unit, so the speed
    // and feeds expected on the decoded tool have to come from the operation, and the diameter
    // from the tool.
    useTool(6, true);

    const LegacyParameterRecord r = decode(RecordWriter(1090).build(32000));
    EXPECT_EQ(r.geometry.sourceUrl, u"C:\\parts\\model.stl");
    EXPECT_EQ(r.operationName, u"roughing");
    EXPECT_EQ(r.comment, u"first pass");
    EXPECT_EQ(r.nciFileName, u"part.nci");
    EXPECT_EQ(r.programNumber, 12);
    EXPECT_EQ(r.sequenceStart, 100);
    EXPECT_EQ(r.sequenceIncrement, 5);
    EXPECT_TRUE(r.optionFlag);
    EXPECT_TRUE(r.linking.legacyBool78);
    EXPECT_EQ(r.tool.tool.hostCoolant, coolant);
    EXPECT_EQ(r.tool.tool.spindleSpeed, 12000);
    EXPECT_EQ(r.tool.tool.cuttingFeedrate, 800);
    EXPECT_EQ(r.tool.tool.plungeFeedrate, 300);
    EXPECT_EQ(r.tool.tool.retractionFeedrate, 2000);
    EXPECT_EQ(r.tool.tool.diameter, 6);
}

}  // namespace
