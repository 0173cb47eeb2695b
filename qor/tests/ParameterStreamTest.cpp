/*
 * Pins the binary form of a parameter container: a four-byte header, then six sections tagged 2 to
 * 7, each with a 16-bit tag, a 16-bit count and its entries, low byte first.
 * writeParameterStream() sorts values into sections by kind and size, and readParameterStream()
 * merges entries into a container, using the identifier to restore their kind. Tests spell out the
 * expected bytes or read a written stream back and compare. The reader answers false for a cut,
 * damaged or partly unknown stream, which does not mean that nothing was stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "qor/parameters/BuiltInDefaults.h"
#include "qor/parameters/ParameterContainer.h"
#include "qor/parameters/ParameterStream.h"
#include "qor/parameters/Parameters.h"

namespace {

using ID = ParameterID;
using Bytes = std::vector<uint8_t>;

// The bytes of a single-entry set's section of `tag` (tag, count, entries).
Bytes sectionOf(const Bytes& stream, uint16_t tag) {
    // Sections hold fixed-size entries except texts, so walk them.
    size_t position = 4;
    // A section takes at least four bytes, its tag and its count.
    while (position + 4 <= stream.size()) {
        const uint16_t current = stream[position] | stream[position + 1] << 8;
        const uint16_t count = stream[position + 2] | stream[position + 3] << 8;
        size_t end = position + 4;
        for (uint16_t i = 0; i < count; ++i) {
            // Value bytes indexed by tag: one for 2 and 3, then 2, 4 and 8 for 4, 5 and 6. Texts,
            // tag 7, carry their own length and bypass the table, so the stream must be well
            // formed and hold no higher tag.
            const size_t sizes[] = {0, 0, 1, 1, 2, 4, 8};
            if (current == 7) {
                end += 4 + (stream[end + 2] | stream[end + 3] << 8);
            } else {
                end += 2 + sizes[current];
            }
        }
        if (current == tag) {
            return Bytes(stream.begin() + position, stream.begin() + end);
        }
        position = end;
    }
    return {};
}

// Empty sections are still written: 4 header bytes and six times 4 make 28.
TEST(ParameterStreamTest, EmptyContainerIsTheHeaderAndSixEmptySections) {
    const Bytes expected = {1, 0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0,
                            0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(writeParameterStream(ParameterContainer()), expected);
}

// The 53 bytes are the header's 4 and sections of 7, 10, 4, 4, 14 and 10. The real 20.0 shares the
// one-byte section with the integer 0, while 0.01 needs the eight-byte one. The bytes 0x4a 0x4e
// read as 0x4e4a, which is 20042.
TEST(ParameterStreamTest, EverySectionByteForByte) {
    ParameterContainer set;
    set.set(ID{2}, true);
    set.set(ID{10000}, 0);
    set.set(ID{20042}, 20.0);
    set.set(ID{20075}, 0.01);
    set.set(ID{30000}, std::u16string(u"ab"));
    const Bytes expected = {1,    0,    1,    0, 2,    0,    1,    0,    2,    0,    1,    3,    0,    2,
                            0,    0x10, 0x27, 0, 0x4a, 0x4e, 0x14, 4,    0,    0,    0,    5,    0,    0,
                            0,    6,    0,    1, 0,    0x6b, 0x4e, 0x7b, 0x14, 0xae, 0x47, 0xe1, 0x7a, 0x84,
                            0x3f, 7,    0,    1, 0,    0x30, 0x75, 2,    0,    0x61, 0x62};
    const Bytes stream = writeParameterStream(set);
    EXPECT_EQ(stream.size(), 53u);
    EXPECT_EQ(stream, expected);
}

TEST(ParameterStreamTest, EachValueGoesIntoTheNarrowestSection) {
    struct Case {
        Parameter value;
        uint16_t tag;
    };
    const Case cases[] = {
        {Parameter(20.0), 3},
        {Parameter(20.5), 6},
        {Parameter(300.0), 4},
        {Parameter(100000.0), 5},
        {Parameter(1e10), 6},
        {Parameter(-2147483648.0), 5},
        {Parameter(-20.0), 3},
        {Parameter(int32_t{-129}), 4},
        {Parameter(int32_t{127}), 3},
        {Parameter(int32_t{-128}), 3},
        {Parameter(int32_t{32768}), 5},
        {Parameter(int32_t{-32768}), 4},
        {Parameter(std::numeric_limits<double>::infinity()), 6},
        {Parameter(std::numeric_limits<double>::quiet_NaN()), 6},
    };
    for (const Case& c : cases) {
        // The identifier takes the value back to its own kind.
        const ID id = c.value.kind == Parameter::REAL ? ID{20075} : ID{10019};
        ParameterContainer set;
        set.replace(id, c.value);
        const Bytes stream = writeParameterStream(set);
        SCOPED_TRACE(testing::PrintToString(c.value));
        // The section exists even when empty, so a value filed elsewhere would leave a size of 4
        // here. The added terms are the identifier and the value's width.
        EXPECT_EQ(sectionOf(stream, c.tag).size(), 4u + 2u +
                                                       (c.tag == 3   ? 1
                                                        : c.tag == 4 ? 2
                                                        : c.tag == 5 ? 4
                                                                     : 8));

        ParameterContainer read;
        ASSERT_TRUE(readParameterStream(stream, read));
        const Parameter& back = read.getEntries().at(id);
        EXPECT_EQ(back.kind, c.value.kind);
        // NaN never equals itself, so it needs isnan().
        if (std::isnan(c.value.realValue)) {
            EXPECT_TRUE(std::isnan(back.realValue));
        } else {
            EXPECT_EQ(back.realValue, c.value.realValue);
            EXPECT_EQ(back.integerValue, c.value.integerValue);
        }
    }
}

TEST(ParameterStreamTest, EveryBuiltInSetReadsBackEqual) {
    for (int32_t strategy = -1; strategy <= 24; ++strategy) {
        for (Unit unit : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            Parameters set(static_cast<Strategy::Type>(strategy), unit);
            // Mixes UTF-8 characters of one to four bytes; the last is a surrogate pair in the
            // UTF-16 text.
            set.set(ID{30000}, std::u16string(u"Tasche \u00fcber \u6d4b\u8bd5 \U0001F600"));
            const Bytes stream = writeParameterStream(set);
            ParameterContainer read;
            ASSERT_TRUE(readParameterStream(stream, read)) << strategy;
            EXPECT_EQ(read.getEntries(), set.getEntries()) << strategy << " " << unit;

            // As stored in the operation record: zero padding after the stream.
            Bytes padded = stream;
            // resize() adds zeros as long as the stream is shorter than 3000 bytes; a longer one
            // would be cut and fail to read.
            padded.resize(3000);
            ParameterContainer fromRecord;
            EXPECT_TRUE(readParameterStream(padded, fromRecord));
            EXPECT_EQ(fromRecord.getEntries(), set.getEntries());
        }
    }
}

TEST(ParameterStreamTest, ReadingReplacesEntriesAndKeepsTheOthers) {
    ParameterContainer stored;
    stored.set(ID{2}, true);
    stored.set(ID{20075}, 0.5);
    ParameterContainer target;
    target.set(ID{2}, false);
    target.set(ID{20075}, std::u16string(u"text"));
    target.set(ID{3}, true);
    // 2 and 20075 take the stored value along with its kind, while 3, absent from the stream,
    // stays.
    ASSERT_TRUE(readParameterStream(writeParameterStream(stored), target));
    EXPECT_EQ(target.getEntries().at(ID{2}), Parameter(true));
    EXPECT_EQ(target.getEntries().at(ID{20075}), Parameter(0.5));
    EXPECT_EQ(target.getEntries().at(ID{3}), Parameter(true));
}

TEST(ParameterStreamTest, IntegerSectionsStoreByTheIdentifiersKind) {
    // 8-bit section: 20075 = 7 (real), 10019 = 7 (integer), 5 = 7 and 30001 = 7 (boolean false).
    const Bytes stream = {1, 0,    1,    0, 2, 0, 0, 0, 3, 0, 4, 0, 0x23, 0x27, 7, 0x6b, 0x4e, 7, 5, 0,
                          7, 0x31, 0x75, 7, 4, 0, 0, 0, 5, 0, 0, 0, 6,    0,    0, 0,    7,    0, 0, 0};
    ParameterContainer read;
    ASSERT_TRUE(readParameterStream(stream, read));
    EXPECT_EQ(read.getEntries().at(ID{20075}), Parameter(7.0));
    EXPECT_EQ(read.getEntries().at(ID{10019}), Parameter(int32_t{7}));
    // A number under a boolean or text identifier still creates an entry, but a default one: the 7
    // is lost.
    EXPECT_EQ(read.getEntries().at(ID{5}), Parameter());
    EXPECT_EQ(read.getEntries().at(ID{30001}), Parameter());
}

TEST(ParameterStreamTest, UnknownIdentifierIsSkippedAndAnswersFalse) {
    ParameterContainer stored;
    stored.set(ID{3}, true);
    stored.set(ID{20075}, 0.25);
    stored.replace(ID{200}, Parameter(true));
    ParameterContainer read;
    EXPECT_FALSE(readParameterStream(writeParameterStream(stored), read));
    // The reader goes on after the unknown entry, so 20075 from a later section is stored although
    // the answer is false.
    EXPECT_EQ(read.size(), 2u);
    EXPECT_FALSE(read.contains(ID{200}));
    EXPECT_EQ(read.get<double>(ID{20075}), 0.25);
}

TEST(ParameterStreamTest, CutOrDamagedStreamAnswersFalse) {
    Parameters set(Strategy::POCKET, UNIT_MILLIMETERS);
    set.set(ID{30000}, std::u16string(u"comment"));
    const Bytes stream = writeParameterStream(set);
    // Every cut, including inside the text section and before tag 7.
    for (size_t length = 0; length < stream.size(); ++length) {
        // The stream is complete only once its text section has ended, so each shorter prefix has
        // to fail.
        ParameterContainer read;
        EXPECT_FALSE(readParameterStream(Bytes(stream.begin(), stream.begin() + length), read)) << length;
    }
    // Zeros are unknown tags until the input ends.
    ParameterContainer read;
    EXPECT_FALSE(readParameterStream(Bytes(100, 0), read));
    EXPECT_TRUE(read.empty());

    // Counts and lengths larger than what follows.
    const Bytes hugeCount = {1, 0, 1, 0, 2, 0, 0xff, 0xff, 1, 0, 1};
    EXPECT_FALSE(readParameterStream(hugeCount, read));
    // One text for 30000 claims 0xffff, or 65535 bytes, but two follow; the fragment must not be
    // stored.
    const Bytes hugeText = {1, 0, 1, 0, 7, 0, 1, 0, 0x30, 0x75, 0xff, 0xff, 'a', 'b'};
    EXPECT_FALSE(readParameterStream(hugeText, read));
    EXPECT_FALSE(read.contains(ID{30000}));
}

TEST(ParameterStreamTest, LongTextIsCutAtACharacterBoundary) {
    ParameterContainer set;
    set.set(ID{30002}, std::u16string(1000, u'\u00e9'));        // two bytes each in UTF-8
    set.set(ID{30003}, u"a" + std::u16string(400, u'\u6d4b'));  // three bytes each
    ParameterContainer read;
    ASSERT_TRUE(readParameterStream(writeParameterStream(set), read));
    // Both texts end at exactly 1024 bytes: 512 times 2, and 1 plus 341 times 3. One more
    // character would make 1026 or 1027. The cut does not make the read answer false.
    EXPECT_EQ(read.get<std::u16string>(ID{30002}), std::u16string(512, u'\u00e9'));
    EXPECT_EQ(read.get<std::u16string>(ID{30003}), u"a" + std::u16string(341, u'\u6d4b'));
}

// The writer encodes with the code page held in the set, and the reader finds it in the integer
// sections, which come before the texts. In 1252 the character is the single byte 0xe9, where
// UTF-8 takes two.
TEST(ParameterStreamTest, TextsFollowTheSetsCodePage) {
    ParameterContainer set;
    set.set(ID::CODE_PAGE, 1252);
    set.set(ID{30000}, std::u16string(u"\u00e9"));
    const Bytes stream = writeParameterStream(set);
    const Bytes texts = sectionOf(stream, 7);
    ASSERT_EQ(texts.size(), 4u + 2u + 2u + 1u);
    EXPECT_EQ(texts.back(), 0xe9);
    ParameterContainer read;
    ASSERT_TRUE(readParameterStream(stream, read));
    EXPECT_EQ(read.get<std::u16string>(ID{30000}), u"\u00e9");
    // The code page held as a real is stored as that integer: the texts follow it too.
    set.replace(ID::CODE_PAGE, Parameter(1252.0));
    EXPECT_EQ(writeParameterStream(set), stream);
}

// An unknown code page used to write every text with 0 bytes, and a stream
// naming one read back as true with empty texts.
TEST(ParameterStreamTest, AnUnknownCodePageWritesUTF8AndIsARefusedRead) {
    for (int32_t codePage : {42, 1, 65000, 99999, -1}) {
        SCOPED_TRACE(codePage);
        ParameterContainer set;
        set.set(ID::CODE_PAGE, codePage);
        set.set(ID{30000}, std::u16string(u"plain"));
        set.set(ID{30001}, std::u16string(u"\u00e9\u6d4b"));
        ParameterContainer read;
        std::u16string error;
        ASSERT_TRUE(readParameterStream(writeParameterStream(set), read, error));
        EXPECT_TRUE(error.empty());
        // The writer stores 65001, the number of UTF-8, in place of the unknown code page; with
        // the old number left in, the reader would refuse the stream.
        EXPECT_EQ(read.get<int>(ID::CODE_PAGE), 65001);
        EXPECT_EQ(read.get<std::u16string>(ID{30000}), u"plain");
        EXPECT_EQ(read.get<std::u16string>(ID{30001}), u"\u00e9\u6d4b");
        // The same held as a real, which the stream would store as the integer.
        set.replace(ID::CODE_PAGE, Parameter(static_cast<double>(codePage)));
        ParameterContainer readFromReal;
        ASSERT_TRUE(readParameterStream(writeParameterStream(set), readFromReal, error));
        EXPECT_EQ(readFromReal.get<int>(ID::CODE_PAGE), 65001);
        EXPECT_EQ(readFromReal.get<std::u16string>(ID{30001}), u"\u00e9\u6d4b");

        // A stream written elsewhere that names the code page.
        // The 32-bit integer section carries the code page.
        Bytes stream = {1,    0,    1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0,    0,    5, 0, 1,  0,
                        0x1e, 0x27, 0, 0, 0, 0, 6, 0, 0, 0, 7, 0, 1, 0, 0x30, 0x75, 1, 0, 'a'};
        // Offset 22 is the header's 4, three empty sections of 4, a tag and count of 4 and the
        // identifier's 2. Copying the int from memory gives the stream's byte order on a
        // little-endian machine.
        std::memcpy(stream.data() + 22, &codePage, sizeof codePage);
        ParameterContainer refused;
        EXPECT_FALSE(readParameterStream(stream, refused, error));
        // The error gives the number as unsigned: -1 appears as 4294967295.
        EXPECT_NE(error.find(toWideASCII(std::to_string(static_cast<uint32_t>(codePage)))),
                  std::u16string::npos)
            << toUTF8(error);
        EXPECT_FALSE(refused.contains(ID{30000}));
    }
}

}  // namespace
