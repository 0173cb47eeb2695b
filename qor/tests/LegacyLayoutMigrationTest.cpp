// Images here are synthetic: built from the layouts' stated offsets by the
// small builder below, never from the migration's own rows, so they prove the
// steps do what the layouts say, not that they read records of old builds.

#include "qor/legacy/LegacyLayoutMigration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/Diagnostics.h"

namespace {

using Image = std::vector<uint8_t>;

class RecordingAssertions : public AssertionHandler {
public:
    RecordingAssertions() : previous_(setAssertionHandler(this)) { resetLegacyMigrationReports(); }
    ~RecordingAssertions() override { setAssertionHandler(previous_); }
    int report(const char16_t* text, const SourceLocation& location) override {
        reports.push_back(text);
        EXPECT_EQ(std::u16string(location.file), u"Parameters");
        return 0;
    }
    std::vector<std::u16string> reports;

private:
    AssertionHandler* previous_;
};

// A synthetic image: every byte non-zero and different from its neighbours
// (so moved, dropped and inserted bytes all show), or zero.
Image patterned(size_t size) {
    Image image(size);
    for (size_t i = 0; i < size; ++i) {
        image[i] = static_cast<uint8_t>(1 + (37 * i + 11) % 251);
    }
    return image;
}

void putInt32(Image& image, size_t at, int32_t value) { std::memcpy(image.data() + at, &value, 4); }
int32_t int32At(const Image& image, size_t at) {
    int32_t value;
    std::memcpy(&value, image.data() + at, 4);
    return value;
}
double doubleAt(const Image& image, size_t at) {
    double value;
    std::memcpy(&value, image.data() + at, 8);
    return value;
}
float floatAt(const Image& image, size_t at) {
    float value;
    std::memcpy(&value, image.data() + at, 4);
    return value;
}
void putDouble(Image& image, size_t at, double value) { std::memcpy(image.data() + at, &value, 8); }
void putFloat(Image& image, size_t at, float value) { std::memcpy(image.data() + at, &value, 4); }

// Where each layout of the early chain keeps its strategy and where its
// strategy section starts, by the layouts' own description.
struct EarlyLayout {
    int stepIn;  // the step that leaves it
    size_t size;
    size_t strategyAt;
    bool strategyIsByte;
    size_t sectionStart;
};
constexpr EarlyLayout kEarly[] = {
    {1, 342, 75, false, 212}, {2, 344, 75, false, 212},  {3, 353, 72, false, 213},  {4, 353, 72, false, 213},
    {5, 413, 72, false, 222}, {6, 425, 76, false, 226},  {7, 437, 88, false, 238},  {8, 445, 88, false, 246},
    {9, 445, 88, false, 246}, {10, 573, 88, false, 246}, {11, 621, 88, false, 252}, {12, 629, 88, false, 260},
    {13, 650, 88, true, 281}, {14, 779, 88, true, 410},  {15, 787, 88, true, 418},  {16, 787, 88, true, 418},
    {17, 787, 88, true, 418}, {18, 787, 88, true, 418},
};

Image imageOf(const EarlyLayout& layout, int32_t strategy, bool zero = false) {
    Image image = zero ? Image(layout.size, 0) : patterned(layout.size);
    if (layout.strategyIsByte) {
        image[layout.strategyAt] = static_cast<uint8_t>(strategy);
    } else {
        putInt32(image, layout.strategyAt, strategy);
    }
    return image;
}

// The strategies each early step knows.
bool knows(int step, int strategy) { return strategy >= 0 && strategy <= (step >= 15 ? 8 : 5); }

TEST(LegacyLayoutMigration, TablesStayInsideTheirImagesAndNeverWriteAByteTwice) {
    for (int number = 1; number <= kLegacyStepCount; ++number) {
        const LegacyMigrationStep& step = getLegacyMigrationStep(number);
        if (step.oldSize == 0) {
            continue;  // not built
        }
        SCOPED_TRACE("step " + std::to_string(number));
        bool hasTail = false;
        for (const LegacyMigrationRow& row : step.rows) {
            SCOPED_TRACE("row at " + std::to_string(row.first));
            ASSERT_LE(row.first, row.last);
            EXPECT_LE(row.writeEnd(), step.newSize);
            EXPECT_LE(row.readEnd(), step.oldSize);
            const uint32_t width = row.writeEnd() - row.first;
            switch (row.op) {
                case LegacyRowOp::Copy:
                case LegacyRowOp::TrailingTag:
                    EXPECT_EQ(row.sourceLast - row.source + 1u, width);
                    break;
                case LegacyRowOp::Double:
                case LegacyRowOp::DoubleByStrategy:
                case LegacyRowOp::DoubleFromFloat:
                    EXPECT_EQ(width, 8u);
                    break;
                case LegacyRowOp::Float:
                case LegacyRowOp::FloatFromDouble:
                case LegacyRowOp::Int32:
                case LegacyRowOp::Int32WhenByte:
                case LegacyRowOp::CodePage:
                case LegacyRowOp::Int32ByStrategy:
                    EXPECT_EQ(width, 4u);
                    break;
                case LegacyRowOp::Byte:
                    EXPECT_EQ(width, 1u);
                    break;
                case LegacyRowOp::Bits:
                    EXPECT_LE(width, 4u);
                    break;
            }
            if (row.op == LegacyRowOp::Double || row.op == LegacyRowOp::Float) {
                // An inch default is the millimetre one, or it divided by 25.
                EXPECT_TRUE(row.inch == row.metric ||
                            std::fabs(row.inch - row.metric / 25.0) <= 1e-15 * row.metric)
                    << row.metric;
            }
            if (row.strategies != kAllStrategies) {
                EXPECT_EQ(row.strategies & ~step.known, 0u) << "rows for a strategy the step does not know";
            }
            if (row.strategies == kAllStrategies && row.first == step.newSize - 8 &&
                row.last == step.newSize - 1 &&
                (row.op == LegacyRowOp::Copy || row.op == LegacyRowOp::TrailingTag) &&
                row.source == step.oldSize - 8) {
                hasTail = true;
            }
        }
        EXPECT_TRUE(hasTail) << "no row carries the trailing tag";
        // Strategy 32 stands for one the step does not know.
        for (int strategy = 0; strategy <= 32; ++strategy) {
            const uint32_t strategyBit = strategy < 32 ? 1u << strategy : 0;
            std::vector<int> writes(step.newSize, 0);
            for (const LegacyMigrationRow& row : step.rows) {
                // A field written for every strategy first may be overwritten by a block.
                if (row.op != LegacyRowOp::Int32ByStrategy && row.appliesTo(strategyBit)) {
                    for (uint32_t i = row.first; i < std::min<uint32_t>(row.writeEnd(), step.newSize); ++i) {
                        ++writes[i];
                    }
                }
            }
            const auto twice = std::find_if(writes.begin(), writes.end(), [](int n) { return n > 1; });
            EXPECT_EQ(twice, writes.end()) << "strategy " << strategy << " byte " << (twice - writes.begin());
        }
    }
}

TEST(LegacyLayoutMigration, FindsTheLayoutOfABuild) {
    struct Case {
        uint32_t build;
        int layout;
        size_t size;
    };
    for (const Case& c :
         {Case{23, -1, 0}, Case{24, 0, 342}, Case{30, 0, 342}, Case{31, 1, 344}, Case{36, 3, 353},
          Case{104, 14, 787}, Case{136, 16, 787}, Case{137, 17, 787}, Case{5999, 17, 787},
          Case{6000, 18, 723}, Case{30964, 19, 935}, Case{31134, 26, 967}, Case{31656, 31, 995},
          Case{31657, 32, 1090}, Case{40000, 32, 1090}}) {
        SCOPED_TRACE(c.build);
        EXPECT_EQ(findLegacyLayout(c.build), c.layout);
        if (c.layout >= 0) {
            EXPECT_EQ(getLegacyLayouts()[c.layout].size, c.size);
        }
    }
}

// Byte values the steps' descriptions state for particular images.
TEST(LegacyLayoutMigration, StepsWriteTheStatedValues) {
    RecordingAssertions assertions;
    // Step 4, pocket: int32 1 at 222 when old byte 294 is set, else 0.
    for (uint8_t flag : {uint8_t{0}, uint8_t{9}}) {
        Image old = imageOf(kEarly[3], 1);
        old[294] = flag;
        const Image out = migrateLegacyLayout(4, old, true);
        ASSERT_EQ(out.size(), 413u);
        EXPECT_EQ(int32At(out, 222), flag ? 1 : 0);
    }
    // Step 4 in an inch document: exactly 0.4 (not 10 / 25.4) at 198 and 214.
    for (int strategy = 0; strategy <= 5; ++strategy) {
        const Image out = migrateLegacyLayout(4, imageOf(kEarly[3], strategy), false);
        EXPECT_EQ(doubleAt(out, 198), 0.4);
        EXPECT_EQ(doubleAt(out, 214), 0.4);
        EXPECT_EQ(doubleAt(migrateLegacyLayout(4, imageOf(kEarly[3], strategy), true), 214), 10.0);
    }
    // Step 4 writes 50 / 2 at 214 for strategies 8 and 9, which it does not know.
    for (bool metric : {true, false}) {
        EXPECT_EQ(doubleAt(migrateLegacyLayout(4, imageOf(kEarly[3], 8), metric), 214), metric ? 50.0 : 2.0);
        EXPECT_EQ(doubleAt(migrateLegacyLayout(4, imageOf(kEarly[3], 9), metric), 198), metric ? 10.0 : 0.4);
    }
    assertions.reports.clear();
    // Step 10, pencil: old byte 246 all ones with bits 0 and 1 cleared, and
    // not set again by the zero bytes 319 and 324.
    {
        Image old = imageOf(kEarly[9], 4);
        old[246] = 255;
        old[319] = 0;
        old[324] = 0;
        EXPECT_EQ(migrateLegacyLayout(10, old, true)[252], 252);
        old[246] = 0;
        old[324] = 1;
        EXPECT_EQ(migrateLegacyLayout(10, old, true)[252], 2);
    }
    // Step 14 repairs a zero trailing tag of builds 95 to 103 only.
    {
        Image old = imageOf(kEarly[13], 0);
        std::fill(old.end() - 8, old.end(), 0);
        old[15] = 99;
        Image out = migrateLegacyLayout(14, old, true);
        EXPECT_EQ(Image(out.begin() + 779, out.end()), (Image{'V', 'A', 'R', 'N', 'O', 0, 0, 0}));
        old[15] = 104;
        out = migrateLegacyLayout(14, old, true);
        EXPECT_EQ(Image(out.begin() + 779, out.end()), Image(8, 0));
        old[775] = 3;  // a tag that is not all zero is kept, whatever byte 15 says
        old[15] = 99;
        out = migrateLegacyLayout(14, old, true);
        EXPECT_EQ(Image(out.begin() + 779, out.end()), Image(old.end() - 8, old.end()));
    }
    // Step 15 fills a new adaptive clearing section with defaults by unit.
    {
        const Image metric = migrateLegacyLayout(15, imageOf(kEarly[14], 8), true);
        EXPECT_EQ(doubleAt(metric, 442), 0.1);
        EXPECT_EQ(doubleAt(metric, 450), 2.5);
        const Image inch = migrateLegacyLayout(15, imageOf(kEarly[14], 8), false);
        EXPECT_EQ(doubleAt(inch, 442), 0.004);
        EXPECT_EQ(doubleAt(inch, 450), 0.1);
    }
    // Step 12 narrows the double at 252 to the nearest float, and keeps the
    // strategy as the low byte of the old int32.
    {
        Image old = imageOf(kEarly[11], 3);
        putDouble(old, 252, 0.1);
        const Image out = migrateLegacyLayout(12, old, true);
        EXPECT_EQ(floatAt(out, 249), 0.1f);
        EXPECT_EQ(out[88], 3);
        EXPECT_EQ(floatAt(out, 253), -1.0f);
    }
    // Step 17 moves the version word up one byte.
    {
        Image old = imageOf(kEarly[16], 0);
        const Image out = migrateLegacyLayout(17, old, true);
        EXPECT_EQ(out[8], 0);
        EXPECT_EQ(Image(out.begin() + 9, out.begin() + 12), Image(old.begin() + 8, old.begin() + 11));
    }
    EXPECT_TRUE(assertions.reports.empty());
}

TEST(LegacyLayoutMigration, StepsRefuseAnImageOfTheWrongSize) {
    EXPECT_TRUE(migrateLegacyLayout(1, Image(341, 1), true).empty());
    EXPECT_TRUE(migrateLegacyLayout(0, Image(342, 1), true).empty());
    Image image(343, 1);
    EXPECT_FALSE(migrateLegacyImage(image, 24, true));
    EXPECT_EQ(image.size(), 343u);
    Image early(342, 1);
    EXPECT_FALSE(migrateLegacyImage(early, 23, true));
}

// Over every early step and strategy 0 to 23: the new size, the trailing tag
// carried, the strategy at its new place, and for a strategy the step does
// not know a zero section and one report per step in the process.
TEST(LegacyLayoutMigration, EveryEarlyStepKeepsHeadAndTailForEveryStrategy) {
    RecordingAssertions assertions;
    for (int number = 1; number <= 17; ++number) {
        const EarlyLayout& in = kEarly[number - 1];
        const EarlyLayout& out = kEarly[number];
        const size_t before = assertions.reports.size();
        for (int strategy = 0; strategy <= 23; ++strategy) {
            SCOPED_TRACE("step " + std::to_string(number) + " strategy " + std::to_string(strategy));
            const Image old = imageOf(in, strategy);
            const Image image = migrateLegacyLayout(number, old, true);
            ASSERT_EQ(image.size(), out.size);
            EXPECT_EQ(Image(image.end() - 8, image.end()), Image(old.end() - 8, old.end()));
            const int32_t moved = out.strategyIsByte ? image[out.strategyAt] : int32At(image, out.strategyAt);
            EXPECT_EQ(moved, strategy);
            if (!knows(number, strategy)) {
                EXPECT_TRUE(std::all_of(image.begin() + out.sectionStart, image.end() - 8,
                                        [](uint8_t b) { return b == 0; }));
            }
        }
        // One report for the step, then no more: the second round is silent.
        EXPECT_EQ(assertions.reports.size(), before + 1);
        for (int strategy = 9; strategy <= 23; ++strategy) {
            migrateLegacyLayout(number, imageOf(in, strategy), true);
        }
        EXPECT_EQ(assertions.reports.size(), before + 1);
    }
    EXPECT_EQ(assertions.reports.size(), 17u);
    for (const std::u16string& text : assertions.reports) {
        EXPECT_EQ(text, u"Unhandled strategy.");
    }
}

TEST(LegacyLayoutMigration, AnUnknownStrategyIsReportedOnceInTheProcess) {
    RecordingAssertions assertions;
    const Image old = imageOf(kEarly[13], 7);
    for (int round = 0; round < 2; ++round) {
        const Image out = migrateLegacyLayout(14, old, true);
        EXPECT_EQ(Image(out.begin(), out.begin() + 97), Image(old.begin(), old.begin() + 97));
        EXPECT_TRUE(std::all_of(out.begin() + 418, out.end() - 8, [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(Image(out.end() - 8, out.end()), Image(old.end() - 8, old.end()));
    }
    EXPECT_EQ(assertions.reports.size(), 1u);
}

}  // namespace

namespace {

// An image of the layout a build wrote, patterned, with the strategy in its field.
Image imageOfBuild(uint32_t build, int32_t strategy, bool zero = false) {
    const LegacyLayout& layout = getLegacyLayouts()[findLegacyLayout(build)];
    Image image = zero ? Image(layout.size, 0) : patterned(layout.size);
    if (layout.strategyField.width == 1) {
        image[layout.strategyField.offset] = static_cast<uint8_t>(strategy);
    } else {
        putInt32(image, layout.strategyField.offset, strategy);
    }
    return image;
}

TEST(LegacyLayoutMigration, AHorizontalClearingImageOfBuild24ReachesTheCurrentLayout) {
    RecordingAssertions assertions;
    const Image old = imageOfBuild(24, 2);
    Image image = old;
    ASSERT_TRUE(migrateLegacyImage(image, 24, true));
    ASSERT_EQ(image.size(), 1090u);
    EXPECT_EQ(image[40], 2);
    EXPECT_EQ(Image(image.begin() + 1082, image.end()), Image(old.end() - 8, old.end()));
    EXPECT_EQ(Image(image.begin(), image.begin() + 8), Image(old.begin(), old.begin() + 8));
    // Traced by hand through the tables: the section's first byte (212) ends at 646.
    EXPECT_EQ(image[646], old[212]);
    EXPECT_TRUE(assertions.reports.empty());
}

// Over every entry layout and strategy 0 to 23: the size after every step and
// the record tag and head carried to the current layout.
TEST(LegacyLayoutMigration, EveryEntryLayoutReachesTheCurrentSize) {
    RecordingAssertions assertions;
    const auto layouts = getLegacyLayouts();
    for (int entry = 0; entry < kLegacyLayoutCount; ++entry) {
        for (int strategy = 0; strategy <= 23; ++strategy) {
            SCOPED_TRACE("layout " + std::to_string(entry) + " strategy " + std::to_string(strategy));
            Image image = imageOfBuild(layouts[entry].firstBuild, strategy);
            const Image head(image.begin(), image.begin() + 16);
            const Image tail(image.end() - 8, image.end());
            for (int number = entry + 1; number <= kLegacyStepCount; ++number) {
                image = migrateLegacyLayout(number, image, strategy % 2 == 0);
                ASSERT_EQ(image.size(), layouts[number].size);
            }
            EXPECT_EQ(image.size(), 1090u);
            EXPECT_EQ(image[40], strategy);
            EXPECT_EQ(Image(image.end() - 8, image.end()), tail);
            // The header is carried, but for builds up to 136, whose version word
            // at 8-11 moves up a byte at step 17.
            EXPECT_EQ(Image(image.begin(), image.begin() + 8), Image(head.begin(), head.begin() + 8));
            EXPECT_EQ(Image(image.begin() + 12, image.begin() + 16), Image(head.begin() + 12, head.end()));
            if (layouts[entry].firstBuild >= 137) {
                EXPECT_EQ(Image(image.begin() + 8, image.begin() + 12),
                          Image(head.begin() + 8, head.begin() + 12));
            } else {
                EXPECT_EQ(image[8], 0);
                EXPECT_EQ(Image(image.begin() + 9, image.begin() + 12),
                          Image(head.begin() + 8, head.begin() + 11));
            }
        }
    }
}

// A zero trailing tag becomes the record tag for builds 95 to 103 only.
TEST(LegacyLayoutMigration, AZeroTrailingTagIsRepairedForBuilds95To103) {
    RecordingAssertions assertions;
    for (uint32_t build : {90u, 95u, 100u, 103u, 104u}) {
        Image image = imageOfBuild(build, 0);
        image[15] = static_cast<uint8_t>(build);
        std::fill(image.end() - 8, image.end(), 0);
        ASSERT_TRUE(migrateLegacyImage(image, build, true));
        const bool repaired = build >= 95 && build <= 103;
        EXPECT_EQ(Image(image.begin() + 1082, image.end()),
                  repaired ? (Image{'V', 'A', 'R', 'N', 'O', 0, 0, 0}) : Image(8, 0))
            << build;
    }
}

TEST(LegacyLayoutMigration, LateStepsWriteTheStatedValues) {
    RecordingAssertions assertions;
    // Step 19 widens the float at 350 exactly: the double nearest the float 0.1.
    {
        Image old = imageOfBuild(6000, 0);
        putFloat(old, 350, 0.1f);
        const Image out = migrateLegacyLayout(19, old, true);
        EXPECT_EQ(doubleAt(out, 53), static_cast<double>(0.1f));
        EXPECT_NE(doubleAt(out, 53), 0.1);
        EXPECT_EQ(out[40], 0);
        EXPECT_EQ(int32At(out, 574), 2);
        EXPECT_EQ(int32At(out, 506), 1);
    }
    // Step 19 writes 574 and 506 for every strategy, known or not.
    struct Preset {
        int strategy;
        int32_t at574;
        int32_t at506;
    };
    for (const Preset& p : {Preset{3, 1, 1}, Preset{12, 2, 1}, Preset{22, 1, 3}, Preset{200, 1, 1}}) {
        const Image out = migrateLegacyLayout(19, imageOfBuild(6000, p.strategy), true);
        EXPECT_EQ(int32At(out, 574), p.at574) << p.strategy;
        EXPECT_EQ(int32At(out, 506), p.at506) << p.strategy;
    }
    // Steps 22 to 26 set 261 and 269 whatever the image held; build 31134 on keeps its own.
    for (uint32_t build : {30982u, 31026u, 31133u, 31134u, 31500u}) {
        Image image = imageOfBuild(build, 0);
        ASSERT_TRUE(migrateLegacyImage(image, build, false));
        const bool reset = build < 31134;
        EXPECT_EQ(doubleAt(image, 261) == 60.0, reset) << build;
        EXPECT_EQ(doubleAt(image, 269) == 0.8, reset) << build;
    }
    // Step 32 in an inch document.
    {
        const Image out = migrateLegacyLayout(32, imageOfBuild(31521, 0), false);
        EXPECT_EQ(doubleAt(out, 277), 0.04);
        EXPECT_EQ(doubleAt(out, 285), 3.0);
    }
}

// Radial is not known from step 21 to 30: each of steps 22 to 30 reports once,
// and the section arrives zero but for the length step 32 inserts at 779.
TEST(LegacyLayoutMigration, ARadialImageOfBuild30982LosesItsSection) {
    RecordingAssertions assertions;
    for (int round = 0; round < 2; ++round) {
        Image image = imageOfBuild(30982, 6);
        ASSERT_TRUE(migrateLegacyImage(image, 30982, true));
        EXPECT_EQ(image[40], 6);
        EXPECT_EQ(doubleAt(image, 779), 1.0);
        std::fill(image.begin() + 779, image.begin() + 787, 0);
        EXPECT_TRUE(std::all_of(image.begin() + 642, image.end() - 8, [](uint8_t b) { return b == 0; }));
    }
    EXPECT_EQ(assertions.reports.size(), 9u);
}

// The linking direction of layout 723 (int32 at 326) survives the chain both
// as the linking field (1090:530) and as the contour block's direction
// (1090:951), traced by hand through the tables.
TEST(LegacyLayoutMigration, TheLinkingDirectionOfBuild10000Survives) {
    Image image = imageOfBuild(10000, 0, true);
    putInt32(image, 326, 2);
    ASSERT_TRUE(migrateLegacyImage(image, 10000, true));
    EXPECT_EQ(int32At(image, 530), 2);
    EXPECT_EQ(int32At(image, 951), 2);
}

}  // namespace
