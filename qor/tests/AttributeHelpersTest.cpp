/*
 * Checks the conversions between values and the words that stand for them in XML attributes: tool
 * types, units, yes or no, and numbers. Writing gives one fixed word for a value. Reading is
 * strict and marks unknown text as invalid, while the helpers that take a default return it
 * instead. The last test puts the yes and no words into a document and compares the XML.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/xml/DOM.h"
#include "qor/tools/AttributeHelpers.h"

namespace {

using Text = Validified<std::u16string>;

TEST(AttributeHelpersTest, ToolTypeWords) {
    // The position in the table is the tool type's code, so flat end mill is 5 and counter sink is
    // 20.
    const char* const words[] = {"unspecified",   "drill",         "center drill",       "spot drill",
                                 "block drill",   "flat end mill", "spherical end mill", "bull nose end mill",
                                 "chamfer mill",  "face mill",     "slot mill",          "radius mill",
                                 "dovetail mill", "tapered mill",  "lollipop mill",      "tap right hand",
                                 "tap left hand", "reamer",        "boring bar",         "counter bore",
                                 "counter sink"};
    for (int type = 0; type <= 20; ++type) {
        EXPECT_EQ(words[type], toolTypeName(type));
        EXPECT_EQ(Validified<int>(type), parseToolType(words[type]));
    }
    // Codes outside the table have an empty name, which the reader below refuses.
    for (int type : {-1, 21, 33}) {
        EXPECT_EQ("", toolTypeName(type));
    }
    // These other spellings are accepted when reading but are not written: code 5 is still written
    // as flat end mill.
    EXPECT_EQ(Validified<int>(5), parseToolType("flat mill"));
    EXPECT_EQ(Validified<int>(6), parseToolType("spherical mill"));
    EXPECT_EQ(Validified<int>(7), parseToolType("bullnose mill"));
    EXPECT_EQ(Validified<int>(7), parseToolType("bullnose end mill"));
    // Case and trailing spaces matter. Type 5 has a word, so its number is refused as text, and so
    // are signs, decimals and a leading zero.
    for (const char* bad : {"", "Drill", "drill ", "ball end mill", "custom", "5", "-1", "33.0", "099999"}) {
        EXPECT_FALSE(parseToolType(bad).isValid()) << bad;
    }
    // A kind without a word is written as its code and read back.
    for (int type : {21, 33, 40}) {
        EXPECT_EQ(std::to_string(type), toolTypeWordOrCode(type));
        EXPECT_EQ(Validified<int>(type), parseToolType(toolTypeWordOrCode(type)));
    }
    EXPECT_EQ("flat end mill", toolTypeWordOrCode(5));
}

TEST(AttributeHelpersTest, UnitsYesNoAndNumbers) {
    EXPECT_EQ(u"inches", unitName(0));
    EXPECT_EQ(u"millimeters", unitName(1));
    EXPECT_EQ(Validified<int>(0), parseUnit(Text(u"inches")));
    EXPECT_EQ(Validified<int>(1), parseUnit(Text(u"millimeters")));
    // A default Text holds no value, as for an attribute that is not there. It fails here in the
    // same way as an unknown word.
    for (const Text& bad : {Text(), Text(u""), Text(u"Inches"), Text(u"mm"), Text(u"inches ")}) {
        EXPECT_FALSE(parseUnit(bad).isValid());
    }

    EXPECT_EQ(Validified<bool>(true), parseBoolean(Text(u"yes"), false));
    EXPECT_EQ(Validified<bool>(false), parseBoolean(Text(u"no"), true));
    // The default applies only when there is no text. Text that is present but wrong gives an
    // invalid result, as the loop below shows, and is not replaced by the default.
    EXPECT_EQ(Validified<bool>(true), parseBoolean(Text(), true));
    for (const char16_t* bad : {u"", u"Yes", u"true", u" no", u"1"}) {
        EXPECT_FALSE(parseBoolean(Text(bad), false).isValid());
    }

    // A space before the number is accepted, one after it is not.
    EXPECT_EQ(2.5, parseDoubleOr(Text(u" 2.5"), 7));
    // Not-a-number, infinity and a value too large for a double are refused too, so a number that
    // was read is finite.
    for (const Text& bad : {Text(), Text(u""), Text(u"2.5 "), Text(u"nan"), Text(u"inf"), Text(u"1e999")}) {
        EXPECT_EQ(7, parseDoubleOr(bad, 7));
        EXPECT_FALSE(parseAttributeDouble(bad).isValid());
    }
    EXPECT_EQ(Validified<double>(-0.0625), parseAttributeDouble(Text(u"-0.0625")));

    // This is the largest 32-bit unsigned value; one more, in the list below, gives the default
    // instead of wrapping round to 0.
    EXPECT_EQ(4294967295u, parseUnsignedOr(Text(u"4294967295"), 3));
    for (const Text& bad : {Text(), Text(u""), Text(u"-1"), Text(u"1e3"), Text(u"4294967296")}) {
        EXPECT_EQ(3u, parseUnsignedOr(bad, 3));
    }
}

TEST(AttributeHelpersTest, BooleanAttributesAreYesOrNo) {
    DOM::Node document;
    ASSERT_TRUE(DOM::createDocument(document));
    DOM::Node root = DOM::createElement(document, u"root", u"");
    DOM::appendRootElement(document, root);
    setBooleanAttribute(root, u"a", true);
    setBooleanAttribute(root, u"b", false);
    EXPECT_EQ(u"<root a=\"yes\" b=\"no\"/>", DOM::getXML(root));
}

}  // namespace
