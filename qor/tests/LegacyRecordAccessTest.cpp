/*
 * Reads values out of a legacy record through free functions that choose the block by the record's
 * strategy number. A record holds the blocks of its strategies side by side, so the tests fill
 * blocks once and then only switch `strategy`. Separate checks cover the defaults offered in
 * millimetres and inches. The last test runs the other way: settings are encoded to bytes, laid
 * into a synthetic record image, decoded with the fixture's operation and compared field by field.
 */
#include "qor/legacy/LegacyRecordAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "qor/legacy/LegacyParameterRecord.h"
#include "qor/legacy/LegacyRecordDecoding.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/LegacyRecordWriter.h"

namespace {

TEST(LegacyRecordAccessTest, RestMaterialOfTheRecordsStrategy) {
    LegacyParameterRecord record;
    record.strategy = 18;
    record.hybrid.restMaterial.operationUnion = true;
    record.hybrid.restMaterial.operationPrevious = false;
    record.hybrid.restMaterial.source = 3;
    EXPECT_TRUE(getRestMaterialUnion(record));
    EXPECT_FALSE(getRestMaterialPrevious(record));
    EXPECT_EQ(getRestMaterialSource(record), 3);

    // The pocket's and the adaptive clearing's own settings; none for others.
    record.strategy = 1;
    record.pocket.restMaterial.toolCutterDiameter = 12;
    EXPECT_EQ(getRestMaterialCutterDiameter(record), 12);
    record.strategy = 8;
    record.adaptiveClearing.restMaterial.modelUrl = u"stock";
    EXPECT_EQ(getRestMaterialModel(record), u"stock");
    // These strategies have no rest settings: the block lookup gives null, and the value getters
    // must absorb that and answer 0 or an empty text. The pocket and adaptive values set above
    // stay in the record, so reading a wrong block would show.
    for (int strategy : {9, 10, 11, 12, 15, 16, 22, -1}) {
        record.strategy = strategy;
        EXPECT_EQ(getRestMaterial(record), nullptr) << strategy;
        EXPECT_EQ(getRestMaterialSource(record), 0);
        EXPECT_EQ(getRestMaterialAdjustment(record), 0.0);
        EXPECT_EQ(getRestMaterialModel(record), u"");
    }
    // The shared stored layout only.
    for (int strategy : {0, 2, 3, 4, 5, 6, 7, 18, 21}) {
        record.strategy = strategy;
        EXPECT_NE(getFinishingRestMaterial(record), nullptr) << strategy;
        // Both lookups must give the same address, not equal copies.
        EXPECT_EQ(getFinishingRestMaterial(record), getRestMaterial(record));
    }
    // Strategies 1 and 8 do have rest settings, as read above, but not in the shared layout, so a
    // caller of this lookup has to expect null for them too.
    for (int strategy : {1, 8, 16}) {
        record.strategy = strategy;
        EXPECT_EQ(getFinishingRestMaterial(record), nullptr) << strategy;
    }
}

TEST(LegacyRecordAccessTest, RestOffsetBySignOfItsMode) {
    LegacyParameterRecord record;
    record.strategy = 1;
    record.pocket.restMaterial.adjustment = 0.3;
    // Mode 1 negates the stored adjustment and mode 2 keeps it, so 0.3 gives -0.3 and 0.3. Modes 0
    // and 3 give 0 although the adjustment is still stored.
    for (const auto& [mode, offset] : {std::pair{0u, 0.0}, {1u, -0.3}, {2u, 0.3}, {3u, 0.0}}) {
        record.pocket.restMaterial.adjustmentMode = mode;
        EXPECT_EQ(getRestMaterialOffset(record), offset) << mode;
    }
    record.strategy = 12;
    EXPECT_EQ(getRestMaterialOffset(record), 0.0);
}

TEST(LegacyRecordAccessTest, StrategyToleranceOfEachBlock) {
    LegacyParameterRecord record;
    record.scallop.tolerance = 0.03;
    record.adaptiveClearing2D.tolerance = 0.04;
    record.contour2D.tolerance = 0.05;
    record.pocket2D.tolerance = 0.06;
    record.drilling.tolerance = 0.07;
    // Each block holds a different tolerance, so a mix-up between two blocks changes the answer.
    // Strategies 13 and -1 fall back to 0.
    for (const auto& [strategy, tolerance] :
         {std::pair{3, 0.03}, {9, 0.04}, {10, 0.05}, {11, 0.06}, {21, 0.07}, {13, 0.0}, {-1, 0.0}}) {
        record.strategy = strategy;
        EXPECT_EQ(getStrategyTolerance(record), tolerance) << strategy;
    }
}

TEST(LegacyRecordAccessTest, DefaultsInEachUnit) {
    struct Case {
        double (*get)(int32_t);
        double millimetres, inches;
    };
    // The argument 1 asks for millimetres and 0 for inches. The inch values are the metric ones
    // divided by 25, not 25.4: 2 becomes 0.08 and 20 becomes 0.8. They are compared with a few
    // units of rounding allowed.
    for (const Case& c :
         {Case{defaultVerticalLeadRadius, 2, 0.08}, Case{defaultVerticalLeadOutRadius, 2, 0.08},
          Case{defaultHorizontalLeadRadius, 2, 0.08}, Case{defaultHorizontalLeadOutRadius, 2, 0.08},
          Case{defaultLinearLeadDistance, 2, 0.08}, Case{defaultLinearLeadOutDistance, 2, 0.08},
          Case{defaultMaximumRampStepdown, 2, 0.08}, Case{defaultMaximumHelixDiameter, 10, 0.4},
          Case{defaultMinimumRampDiameter, 0, 0}, Case{defaultRampValue20158, 5, 0.2},
          Case{defaultMaximumZigZagWidth, 5, 0.2}, Case{defaultRampClearance, 3, 0.12},
          Case{defaultMaximumZigZagLength, 20, 0.8}}) {
        EXPECT_EQ(c.get(1), c.millimetres);
        EXPECT_DOUBLE_EQ(c.get(0), c.inches);
    }
    EXPECT_EQ(defaultRampStyle(22), 3);
    EXPECT_EQ(defaultRampStyle(0), 1);
    EXPECT_EQ(defaultRampStyle(23), 1);
}

// Written rest-material settings read back whole through a record's block.
class LegacyRestEncodingTest : public HostOperationTest {};

TEST_F(LegacyRestEncodingTest, EncodedSettingsDecodeToThemselves) {
    LegacyRestMaterialSettings settings(true);
    settings.source = 2;
    settings.operationId = -7;
    settings.operationUnion = false;
    settings.operationPrevious = true;
    settings.operationGroup = true;
    settings.modelUrl = u"C:\\stock\\r\u00e9sidu.stl";
    settings.toolCutterDiameter = 12.5;
    settings.toolCornerRadius = 1.25;
    settings.spare = 0.75;
    settings.adjustment = 0.125;
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        settings.adjustmentMode = mode;
        std::array<uint8_t, kLegacyRestMaterialSize> block{};
        // The block starts out as 0xAA so that a byte the encoder skips is noticed: bytes 28 to 43
        // have to be cleared by the encoder itself.
        block.fill(0xAA);
        encodeRestMaterial(settings, block);
        EXPECT_TRUE(std::all_of(block.begin() + 28, block.begin() + 44, [](uint8_t b) { return b == 0; }));

        qortest::RecordWriter writer(1090);
        writer.build(32000).put<uint8_t>(40, 3);  // a scallop, its settings at 739
        for (size_t i = 0; i < block.size(); ++i) {
            writer.put(739 + i, block[i]);
        }
        LegacyParameterRecord record;
        decodeLegacyRecord(record, writer.image(), operation(), true);
        const LegacyRestMaterialSettings& read = record.scallop.restMaterial;
        EXPECT_EQ(read.source, settings.source);
        EXPECT_EQ(read.operationId, settings.operationId);
        EXPECT_EQ(read.operationUnion, settings.operationUnion);
        EXPECT_EQ(read.operationPrevious, settings.operationPrevious);
        EXPECT_EQ(read.operationGroup, settings.operationGroup);
        EXPECT_EQ(read.adjustmentMode, mode);
        EXPECT_EQ(read.modelUrl, settings.modelUrl);
        EXPECT_EQ(read.toolCutterDiameter, settings.toolCutterDiameter);
        EXPECT_EQ(read.toolCornerRadius, settings.toolCornerRadius);
        EXPECT_EQ(read.spare, settings.spare);
        EXPECT_EQ(read.adjustment, settings.adjustment);
    }
    // A longer text is cut to the field.
    settings.modelUrl = std::u16string(200, u'm');
    std::array<uint8_t, kLegacyRestMaterialSize> block{};
    encodeRestMaterial(settings, block);
    // Each kept character leaves one 'm' byte, so 128 of the 200 characters survive. Counting
    // starts at the text's offset 60 to keep the bytes of the fields before it out of the sum.
    EXPECT_EQ(std::count(block.begin() + 60, block.end(), uint8_t{'m'}), 128);
}

}  // namespace
