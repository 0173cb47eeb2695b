/*
 * Runs Regenerate::generateTilt on a straight cutting line of three points, once with a hemisphere
 * written as the part and once with a kernel folder that holds nothing. Both tests build the
 * Regenerate from the fixture's operation, hand over an output vector that already has segments,
 * and judge the run by that vector and the message history.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "qor/ApplicationContext.h"
#include "qor/kernel/KernelUtility.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/KernelTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using KernelUtility::ToolpathSegment;

class TiltGenerationTest : public HostApplicationTest {
protected:
    // Only the path of part.stl is set here. A test that needs the part has to write the file
    // before it calls generateTilt.
    std::unique_ptr<Regenerate> makeRegeneration() {
        auto regeneration = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        regeneration->parameters = qortest::ballFinishing(3, 0.01, 1);
        regeneration->paths.partPath = fromUTF8((home / "part.stl").string());
        regeneration->clock.kernelPollInterval = 10;
        return regeneration;
    }

    static std::vector<ToolpathSegment> cuttingLine() {
        std::vector<ToolpathSegment> segments;
        for (double x : {0.0, 10.0, 20.0}) {
            ToolpathSegment segment;
            segment.moveKind = 1;
            segment.x = x;
            segment.y = 5;
            segment.z = 2;
            segments.push_back(segment);
        }
        return segments;
    }

    static size_t count(const std::vector<QueuedMessage>& history, const std::u16string& text) {
        return static_cast<size_t>(std::count_if(history.begin(), history.end(),
                                                 [&](const QueuedMessage& m) { return m.text == text; }));
    }

    qortest::TempFolder home;
};

}  // namespace

TEST_F(TiltGenerationTest, TiltedToolpathReplacesTheOutput) {
    qortest::writeHemisphere(home / "part.stl", 10);
    std::unique_ptr<Regenerate> regeneration = makeRegeneration();
    std::vector<ToolpathSegment> output(1);
    ASSERT_TRUE(regeneration->generateTilt(cuttingLine(), output));

    ASSERT_FALSE(output.empty());
    for (const ToolpathSegment& segment : output) {
        EXPECT_EQ(segment.type, 4);  // five-axis feed line
        EXPECT_DOUBLE_EQ(segment.cz, 1.0);
        EXPECT_NEAR(segment.y, 5, 1e-9);
    }
    const std::vector<QueuedMessage> history = regeneration->getMessageHistory();
    // The match is on the whole text, elapsed time included, so the run has to finish quickly
    // enough to be reported as 0 seconds.
    EXPECT_EQ(count(history, u"Tilt generation done - 0 Seconds"), 1u);
    EXPECT_LE(count(history, u"Kernel ready"), 1u);
    EXPECT_FALSE(regeneration->hasFailed());
    EXPECT_EQ(regeneration->getStatus().lines[0], u"Generating tilt.");
}

TEST_F(TiltGenerationTest, NoKernelLibraryLeavesTheOutputAlone) {
    // The temporary folder is still empty, so no kernel library can be found in it. The two
    // segments below then show that a failed run neither clears nor refills the output.
    ApplicationContext::getInstance()->setKernelFolders({fromUTF8(home.path().string())});
    std::unique_ptr<Regenerate> regeneration = makeRegeneration();
    std::vector<ToolpathSegment> output(2);
    EXPECT_FALSE(regeneration->generateTilt(cuttingLine(), output));
    EXPECT_EQ(output.size(), 2u);
    EXPECT_TRUE(regeneration->getMessageHistory().empty());
}
