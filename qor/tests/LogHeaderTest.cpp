/*
 * Writes the header of a regeneration's log into a temporary folder, then checks the lines read
 * back and the messages queued meanwhile. The header helper builds the run from the fixture's
 * operation, closes the log, keeps the message history in a shared member and returns the file's
 * lines. One test checks line order, the width of hexadecimal fields and the opening message; the
 * other counts debug messages for several construction views. The shared messages are those of the
 * latest header call, so a test reads them after it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "base/system/ProcessorInformation.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/HostOperationFixture.h"
#include "testsupport/TestEnvironment.h"

namespace {

class LogHeaderTest : public HostOperationTest {
protected:
    void SetUp() override {
        // Called for its effect, as the result is dropped. The tests compare texts word for word,
        // so the locale is chosen before a header is written.
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }
    std::vector<std::string> header(const Parameters& set) {
        Regenerate regeneration{OperationSnapshot(operation())};
        regeneration.parameters = set;
        regeneration.paths.intermediateFolder = toWide(home.path().string());
        const std::string path = (home / "qor.log").string();
        EXPECT_TRUE(regeneration.log.open(toWide(path), false));
        regeneration.writeLogHeader();
        regeneration.logModules();
        regeneration.log.close();
        messages = regeneration.getMessageHistory();
        std::vector<std::string> lines;
        std::istringstream in(qortest::readFile(path));
        for (std::string line; std::getline(in, line);) {
            // std::getline cuts at the line feed and leaves the carriage return of a "\r\n"
            // ending, which would otherwise count as a digit in hexDigits.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        return lines;
    }

    qortest::TempFolder home;
    std::vector<QueuedMessage> messages;
};

// The position of the first line that holds the text, or -1.
int find(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The hexadecimal digits after "0x" up to the end of the line or a blank.
std::string hexDigits(const std::string& line, const std::string& after) {
    const size_t start = line.find(after + "0x");
    if (start == std::string::npos) {
        return {};
    }
    // Skips the label and the two characters of "0x". For "size:0x00012000 x" and the label
    // "size:", start is 0, first is 7 and last is 15, which gives the eight digits "00012000".
    // Without a blank the rest of the line is taken.
    const size_t first = start + after.size() + 2;
    const size_t last = line.find(' ', first);
    return line.substr(first, last == std::string::npos ? std::string::npos : last - first);
}

}  // namespace

TEST_F(LogHeaderTest, LinesComeInOrderWithTheirTexts) {
    const std::vector<std::string> lines = header(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
    const char* const order[] = {
        " VARNO - ",
        " Mastercam is running from path: /",
        " C-hook is running from url: /",
        " (local time)",
        " Domain name: ",
        " Machine name: ",
        " Administrator: ",
        " Code-page: ",
        " Mastercam version ",
        " Strategy: ",
        " Geometry file: '",
        " NCI file: '",
        " Physical memory: total:",
        " Virtual memory: total:",
        " Number of processors: ",
        " Active processors: 0x",
        " System affinity: 0x",
        " Process affinity: 0x",
        " Mastercam folder: '",
        " Intermediate folder: '",
        " Stereolithography file: '",
        " Toolpath cache file: '",
        " Intermediate folder: fixed: ",
        " Intermediate folder: free bytes: ",
        " Intermediate folder: total bytes: ",
        " Tool view rotation: [[1, 0, 0], [0, 1, 0], [0, 0, 1]]",
        " Tool view origin: [0, 0, 0]",
        " Construction view rotation: [[",
        " Module: ",
    };
    int previous = -1;
    for (const char* pattern : order) {
        const int at = find(lines, pattern);
        // Strictly greater, so two patterns cannot be met by one line. A missing pattern gives -1
        // and fails here, while the maximum below keeps the bar where it was for the patterns that
        // follow.
        EXPECT_GT(at, previous) << pattern;
        previous = std::max(previous, at);
    }
    const auto line = [&](const char* text) {
        return lines[static_cast<size_t>(std::max(0, find(lines, text)))];
    };
    // Eight digits are a 32-bit value padded with zeros, sixteen a 64-bit one.
    EXPECT_EQ(hexDigits(line(" Active processors: "), "processors: ").size(), 8u);
    EXPECT_EQ(hexDigits(line(" System affinity: "), "affinity: ").size(), 16u);
    EXPECT_EQ(hexDigits(line(" Process affinity: "), "affinity: ").size(), 16u);
    EXPECT_GE(hexDigits(line(" Module: "), "address:").size(), 8u);
    EXPECT_GE(hexDigits(line(" Module: "), "size:").size(), 8u);
    // Eight active processors read 0x00000008: the count, in hexadecimal. (A process tied to some of the
    // processors counts those, so the line is not compared with the machine's number of processors.)
    const std::string active = lines[static_cast<size_t>(find(lines, " Active processors"))];
    EXPECT_EQ(std::stoul(active.substr(active.find("0x") + 2), nullptr, 16), getNumberOfActiveProcessors());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].kind, MESSAGE_INFORMATION);
    EXPECT_EQ(messages[0].text, u"Initializing " + getStrategyDescription(Strategy::CONTOUR));
}

TEST_F(LogHeaderTest, ConstructionPlaneOutsideTheTopViewAtTheOriginIsNoted) {
    struct Case {
        Vector3D origin;
        uint32_t plane;
        // One line for an origin away from zero and one for a plane number other than 1, added up:
        // origin (1, 0, 0) with plane 5 gives 2.
        size_t debugLines;
    };
    const Case cases[] = {
        {Vector3D(0, 0, 0), 1, 0}, {Vector3D(0, 0, 1e-10), 1, 0},  // counts as zero
        {Vector3D(1, 2, 3), 1, 1}, {Vector3D(0, 0, 0), 2, 1},     {Vector3D(1, 0, 0), 5, 2},
    };
    for (const Case& c : cases) {
        Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
        set.constructionView.origin = c.origin;
        set.constructionView.planeNumber = c.plane;
        header(set);
        size_t debug = 0;
        for (const QueuedMessage& message : messages) {
            debug += message.kind == MESSAGE_DEBUG ? 1 : 0;
        }
        EXPECT_EQ(debug, c.debugLines) << c.plane;
    }
}
