/*
 * Checks how a tool record is turned into words and back, without a host or a page. The attribute
 * words for coolant and material are read by parsers and written by name functions, while the
 * display texts come from the current locale and therefore need the fixture's set-up. The
 * remaining tests cover the defaults of a new record and its clean-up by normalize, the formatting
 * of lengths, and the numbered properties, which draw on those texts and lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "qor/tools/ToolPropertyTexts.h"
#include "qor/tools/ToolSpecification.h"
#include "qor/tools/ToolTypeText.h"
#include "qor/tools/ToolWords.h"

namespace {

using Text = Validified<std::u16string>;
using Code = Validified<uint32_t>;

// Display texts come from the current locale, which start-up makes.
class ToolRecordTest : public ::testing::Test {
protected:
    // Called for its effect of making the locale; the result is not needed.
    void SetUp() override { getNativeLocale(u"Built-in"); }
};

TEST_F(ToolRecordTest, CoolantAndMaterialWords) {
    struct Case {
        Text attribute;
        Code coolant;
        Code material;
    };
    // Both parsers get the same text. An absent attribute yields the fallback as a valid code, but
    // a word that is present and unknown yields an invalid one, even when it is empty. Case
    // matters, and a hyphen may stand for the single space in "ti coated", while two spaces do not
    // match.
    const Case cases[] = {
        {Text(), Code(0), Code(0)},  // absent: the fallback
        {Text(u""), Code(), Code()},
        {Text(u"flood"), Code(1), Code()},
        {Text(u"tool"), Code(3), Code()},
        {Text(u"Flood"), Code(), Code()},
        {Text(u"hss"), Code(), Code(1)},
        {Text(u"ti coated"), Code(), Code(2)},
        {Text(u"ti-coated"), Code(), Code(2)},
        {Text(u"ceramics"), Code(), Code(4)},
        {Text(u"unspecified"), Code(), Code(0)},
        {Text(u"ti  coated"), Code(), Code()},
    };
    for (const Case& c : cases) {
        const std::string label = c.attribute.isValid() ? toUTF8(*c.attribute) : "(absent)";
        EXPECT_EQ(c.coolant, parseCoolant(c.attribute, 0)) << label;
        EXPECT_EQ(c.material, parseMaterial(c.attribute, 0)) << label;
    }
    EXPECT_EQ(Code(2), parseCoolant(Text(), 2));
    EXPECT_EQ(u"ti coated", materialName(2));
    EXPECT_EQ(u"mist", coolantName(2));
    // Values without a word are written as words the reader takes back.
    EXPECT_EQ(u"disabled", coolantName(7));
    EXPECT_EQ(u"unspecified", materialName(9));
}

TEST_F(ToolRecordTest, DisplayTexts) {
    EXPECT_EQ(u"spherical end mill", toolTypeText(6));
    EXPECT_EQ(u"counter sink", toolTypeText(20));
    EXPECT_EQ(u"flood", coolantText(1));
    EXPECT_EQ(u"carbide", materialText(3));
    EXPECT_EQ(u"drilling tool", toolKindText(2));
    EXPECT_EQ(u"multi-head", toolKindText(3));
    // The values lie just outside the known ranges, such as type 21 after 20, and share one
    // fallback word.
    for (const std::u16string& text : {toolTypeText(21), toolTypeText(-1), coolantText(4), materialText(5),
                                       toolKindText(0), toolKindText(4)}) {
        EXPECT_EQ(u"unspecified", text);
    }
}

TEST_F(ToolRecordTest, DefaultToolAndNormalize) {
    ToolSpecification tool;
    EXPECT_EQ(7, tool.type);
    EXPECT_EQ(1, tool.unit);
    EXPECT_TRUE(tool.clockwise);
    EXPECT_EQ(1u, tool.numberOfFlutes);
    EXPECT_EQ(3u, tool.capabilities);
    EXPECT_EQ(100, tool.maximumAxialStep);
    EXPECT_EQ(100, tool.maximumRadialStep);
    EXPECT_EQ(0u, tool.number);
    EXPECT_FALSE(tool.custom);

    tool.cuttingFeedrate = 300;
    tool.plungeFeedrate = -5;
    // NaN compares false with everything, so a plain test for less than zero would let it through.
    tool.retractionFeedrate = std::nan("");
    tool.normalize();
    EXPECT_EQ(300, tool.cuttingFeedrate);
    EXPECT_EQ(0, tool.plungeFeedrate);
    EXPECT_EQ(0, tool.retractionFeedrate);
}

TEST_F(ToolRecordTest, LengthText) {
    struct Case {
        double length;
        int32_t unit;
        const char16_t* text;
    };
    // Inches become fractions when they fit in 64ths: 3.984375 is 3 and 63/64. Negative values and
    // 0.1 stay decimal, and so does 1000000.015625, though its rest is exactly 1/64. Decimals have
    // six significant digits, but a whole 1000000 is written out. An unknown unit gives an empty
    // text.
    const Case cases[] = {
        {1.375, 0, u"1 3/8\""},
        {0.375, 0, u"3/8\""},
        {2.0, 0, u"2\""},
        {0, 0, u"0\""},
        {0.1, 0, u"0.1\""},
        {-0.5, 0, u"-0.5\""},
        {1000000.015625, 0, u"1e+06\""},
        {1000000, 0, u"1000000\""},
        {0.015625, 0, u"1/64\""},
        {3.984375, 0, u"3 63/64\""},
        {0.5, 0, u"1/2\""},
        {12.5, 1, u"12.5mm"},
        {1234567, 1, u"1.23457e+06mm"},
        {12.5, 2, u""},
        {12.5, -1, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, lengthText(c.length, c.unit)) << c.length << " unit " << c.unit;
    }
}

TEST_F(ToolRecordTest, PropertyTexts) {
    ToolSpecification tool;
    tool.type = 5;  // a flat end mill has a taper angle but no corner radius
    tool.cornerRadius = 2;
    tool.taperAngle = 10;
    tool.diameter = 12.5;
    tool.shaftDiameter = 5;
    // While there are shaft sections, property 17 takes its 8 from them and ignores the shaft
    // diameter of 5, which shows once they are cleared.
    tool.shaftSections = {{10, 6}, {10, 8}, {5, 8}};
    // Above 2147483647, so a conversion through a signed 32-bit number would print a negative
    // value.
    tool.number = 4000000000u;
    tool.spindleSpeed = 12000;
    tool.maximumRadialStep = 40;
    // One of the two capability bits is set, so property 29 reads no and 30 reads yes.
    tool.capabilities = 2;
    EXPECT_EQ(u"", propertyText(tool, 13));
    EXPECT_EQ(u"10deg", propertyText(tool, 14));
    EXPECT_EQ(u"8mm", propertyText(tool, 17));
    EXPECT_EQ(u"12.5mm", propertyText(tool, 11));
    EXPECT_EQ(u"4000000000", propertyText(tool, 8));
    EXPECT_EQ(u"12000", propertyText(tool, 20));
    EXPECT_EQ(u"40", propertyText(tool, 26));
    EXPECT_EQ(u"flat end mill", propertyText(tool, 1));
    EXPECT_EQ(u"millimeters", propertyText(tool, 2));
    EXPECT_EQ(u"no", propertyText(tool, 29));
    EXPECT_EQ(u"yes", propertyText(tool, 30));
    EXPECT_EQ(u"yes", propertyText(tool, 21));

    tool.shaftSections.clear();
    EXPECT_EQ(u"5mm", propertyText(tool, 17));
    tool.type = 7;  // a bull nose end mill has no taper angle
    tool.unit = 0;
    tool.cornerRadius = 0.125;
    EXPECT_EQ(u"1/8\"", propertyText(tool, 13));
    EXPECT_EQ(u"", propertyText(tool, 14));
    EXPECT_EQ(u"inches", propertyText(tool, 2));
    // An unknown unit gets a word here, unlike in lengthText, which returns an empty text.
    tool.unit = 5;
    EXPECT_EQ(u"unspecified", propertyText(tool, 2));

    tool.type = 1;  // the library lists every tool as a milling tool
    EXPECT_EQ(u"milling tool", propertyText(tool, 0));
    // Index 28 is a gap between used numbers, and 31 comes just after the last one tested, 30. The
    // fallback name is capitalized and the fallback text is not.
    for (uint32_t index : {28u, 31u, 1000u}) {
        EXPECT_EQ(u"Unspecified", propertyName(index));
        EXPECT_EQ(u"unspecified", propertyText(tool, index));
    }
    EXPECT_EQ(u"Maximum radial step (%)", propertyName(26));
    EXPECT_EQ(u"Category", propertyName(0));
    EXPECT_EQ(u"Roughing", propertyName(30));
}

}  // namespace
