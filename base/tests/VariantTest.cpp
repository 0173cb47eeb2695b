/*
 * Pins down how a Variant picks its type number from the constructor argument and how it converts
 * to wide text, UTF-8 text, a 32-bit number and a double. One table runs these conversions for
 * each listed kind and repeats the wide text on a copy. The other tests cover what the table
 * cannot: stray bits above a narrow value, text that is borrowed instead of copied, and messages
 * looked up in the current locale at the time of conversion.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/Variant.h"
#include "base/locale/Locale.h"
#include "base/locale/Message.h"
#include "base/tests/LocaleFixture.h"

namespace {

struct Conversion {
    Variant value;
    int32_t type;
    // Floating-point values are written with six significant digits, so 123456789.0 becomes
    // 1.23457e+08.
    std::u16string wide;
    std::string narrow;
    // Integers are cut to their low 32 bits: 4294967297 is 2^32 + 1 and gives 1, and -1 gives
    // 4294967295. Floating-point values lose their fraction first, so -2.7 becomes -2 and then
    // 4294967294; 1e10 does not fit and gives 0x80000000. Pointers, booleans and text give 0, even
    // true and "12".
    uint32_t uint32;
    double real;
};

TEST(Variant, ConversionTable) {
    // Typed null pointers select the text constructors, which a bare nullptr would not do clearly.
    const char* nullNarrow = nullptr;
    const char16_t* nullWide = nullptr;
    // Types 22 and -1 keep their number but convert like an unspecified value. Types 10 and 11 are
    // made through withType because long has 64 bits here, as -1L landing in type 12 shows. The
    // last narrow text is split in two since a hex escape would otherwise swallow the letters "be"
    // as further digits.
    const std::vector<Conversion> cases = {
        {Variant(), 0, u"<UNSPECIFIED>", "<UNSPECIFIED>", 0, 0.0},
        {Variant::withType(22, 5), 22, u"<UNSPECIFIED>", "<UNSPECIFIED>", 0, 0.0},
        {Variant::withType(-1, 5), -1, u"<UNSPECIFIED>", "<UNSPECIFIED>", 0, 0.0},
        {Variant(reinterpret_cast<void*>(0x1234abcd)), 1, u"0x000000001234abcd", "0x000000001234abcd", 0,
         0.0},
        {Variant(static_cast<const void*>(nullptr)), 2, u"0x0000000000000000", "0x0000000000000000", 0, 0.0},
        {Variant(true), 3, u"true", "true", 0, 0.0},
        {Variant(false), 3, u"false", "false", 0, 0.0},
        {Variant(int8_t{-1}), 4, u"-1", "-1", 4294967295u, -1.0},
        {Variant(uint8_t{200}), 5, u"200", "200", 200, 200.0},
        {Variant(int16_t{-2}), 6, u"-2", "-2", 4294967294u, -2.0},
        {Variant(uint16_t{65535}), 7, u"65535", "65535", 65535, 65535.0},
        {Variant(-5), 8, u"-5", "-5", 4294967291u, -5.0},
        {Variant(4000000000u), 9, u"4000000000", "4000000000", 4000000000u, 4000000000.0},
        {Variant::withType(10, 0xFFFFFFFFu), 10, u"-1", "-1", 4294967295u, -1.0},
        {Variant::withType(11, 0xFFFFFFFFu), 11, u"4294967295", "4294967295", 4294967295u, 4294967295.0},
        {Variant(int64_t{4294967297}), 12, u"4294967297", "4294967297", 1, 4294967297.0},
        {Variant(-1L), 12, u"-1", "-1", 4294967295u, -1.0},
        {Variant(std::numeric_limits<int64_t>::min()), 12, u"-9223372036854775808", "-9223372036854775808", 0,
         -9223372036854775808.0},
        {Variant(std::numeric_limits<uint64_t>::max()), 13, u"18446744073709551615", "18446744073709551615",
         4294967295u, 18446744073709551616.0},
        {Variant(std::size_t{7}), 13, u"7", "7", 7, 7.0},
        {Variant(1.5f), 14, u"1.5", "1.5", 1, 1.5},
        {Variant(123456789.0), 15, u"1.23457e+08", "1.23457e+08", 123456789, 123456789.0},
        {Variant(-2.7), 15, u"-2.7", "-2.7", 4294967294u, -2.7},
        {Variant(1e-5), 15, u"1e-05", "1e-05", 0, 1e-5},
        {Variant(1e10), 15, u"1e+10", "1e+10", 0x80000000u, 1e10},
        {Variant(2.5L), 16, u"2.5", "2.5", 2, 2.5},
        {Variant(nullNarrow), 17, u"<NULL>", "<NULL>", 0, 0.0},
        {Variant("caf\xc3\xa9"), 17, u"caf\u00e9", "caf\xc3\xa9", 0, 0.0},
        {Variant(nullWide), 18, u"<NULL>", "<NULL>", 0, 0.0},
        {Variant(u"5 \u20ac"), 18, u"5 \u20ac", "5 \xe2\x82\xac", 0, 0.0},
        {Variant(std::string("12")), 19, u"12", "12", 0, 0.0},
        {Variant(std::string_view("view")), 19, u"view", "view", 0, 0.0},
        {Variant(std::u16string_view(u"view")), 20, u"view", "view", 0, 0.0},
        {Variant(std::u16string(u"\u00fcber")), 20, u"\u00fcber",
         "\xc3\xbc"
         "ber",
         0, 0.0},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.narrow);
        EXPECT_EQ(c.value.getType(), c.type);
        EXPECT_EQ(c.value.toWideText(), c.wide);
        EXPECT_EQ(c.value.toNarrowText(), c.narrow);
        EXPECT_EQ(c.value.toUInt32(), c.uint32);
        EXPECT_EQ(c.value.toDouble(), c.real);
        // Copies convert alike.
        Variant copy = c.value;
        EXPECT_EQ(copy.toWideText(), c.wide);
    }
}

TEST(Variant, ReadsOnlyTheWidthOfItsKind) {
    // Bytes above the value are not part of it.
    const Variant uint32 = Variant::withType(Variant::UINT32, 0xFFFFFFFFEE6B2800u);
    EXPECT_EQ(uint32.toDouble(), 4000000000.0);
    EXPECT_EQ(uint32.toWideText(), u"4000000000");
    const Variant int8 = Variant::withType(Variant::INT8, 0xFFFFFFFFFFFFFF02u);
    EXPECT_EQ(int8.toUInt32(), 2u);
    // The low byte is zero, so the value is false although the stored word is not.
    const Variant boolean = Variant::withType(Variant::BOOL, 0xFF00u);
    EXPECT_EQ(boolean.toNarrowText(), "false");
}

TEST(Variant, BorrowedTextIsSharedByCopies) {
    char16_t text[] = u"first";
    // The Variant keeps the pointer, so the buffer has to outlive it and its copies.
    Variant original(static_cast<const char16_t*>(text));
    Variant copy;
    // Goes through assignment to an existing Variant, whereas the table copies by construction.
    copy = original;
    text[0] = u'F';
    EXPECT_EQ(original.toWideText(), u"First");
    EXPECT_EQ(copy.toWideText(), u"First");
}

using VariantMessage = LocaleStateTest;

TEST_F(VariantMessage, MessageTextComesFromTheCurrentLocale) {
    Locale* native = getNativeLocale(u"Built-in");
    // The locale is set before the first conversion, as the text depends on it.
    setCurrentLocale(native);
    Message save{"Save"};
    WideMessage wide{u"Save"};
    const Variant value(save);
    EXPECT_EQ(value.getType(), Variant::MESSAGE);
    EXPECT_EQ(Variant(wide).toWideText(), u"Save");
    EXPECT_EQ(value.toWideText(), u"Save");
    EXPECT_EQ(value.toUInt32(), 0u);
    EXPECT_EQ(value.toDouble(), 0.0);

    Locale* german = findOrCreateLocale(u"Deutsch");
    german->setMessage(save.getId(), u"Speichern \u00e4ndern");
    setCurrentLocale(german);
    // The Variant itself was not touched since it gave "Save"; only the current locale changed, so
    // the text is looked up by message id on each conversion.
    EXPECT_EQ(value.toWideText(), u"Speichern \u00e4ndern");
    EXPECT_EQ(value.toNarrowText(), "Speichern \xc3\xa4ndern");
}

}  // namespace
