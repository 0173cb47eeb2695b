/*
 * Checks when a ProgressInputStream reports to its listener and with which numbers. The tests lay
 * the stream over a memory source, read, skip or close through it, and compare the (done, total)
 * pairs that a recording listener has collected. The listener is declared before the stream and so
 * outlives it, which matters because the stream's destructor reports once more.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/ProgressInputStream.h"
#include "base/tests/StreamTestSupport.h"

using streamtest::MemorySource;

namespace {

struct RecordingListener : ProgressListener {
    bool progress(uint64_t done, uint64_t total, const std::u16string&) override {
        reports.emplace_back(done, total);
        return answer;
    }
    // False asks the stream to stop, which it does by throwing InterruptedIOException.
    bool answer = true;
    std::vector<std::pair<uint64_t, uint64_t>> reports;
};

using Reports = std::vector<std::pair<uint64_t, uint64_t>>;

TEST(ProgressInputStream, ReportsAtTheFirstReadThenAtMostOncePerIntervalAndAtTheEnds) {
    MemorySource source(std::string(10, 'p'), 4);
    RecordingListener listener;
    {
        ProgressInputStream stream(&source);
        stream.setListener(&listener);
        char buffer[10];
        EXPECT_EQ(stream.read(buffer, 10), 4u);
        EXPECT_EQ(listener.reports, (Reports{{4, 10}}));
        // These calls bring the count to 8 and then 10 without a report; close makes up for it
        // with {10, 10}.
        stream.read(buffer, 10);
        stream.read(buffer, 10);
        EXPECT_EQ(listener.reports.size(), 1u);  // within the interval
        stream.close();
        EXPECT_EQ(listener.reports.back(), std::make_pair(uint64_t(10), uint64_t(10)));
        EXPECT_EQ(listener.reports.size(), 2u);
    }
    EXPECT_EQ(listener.reports.size(), 3u);  // the destructor's report
}

TEST(ProgressInputStream, ReportsWhenTheSourceEnds) {
    MemorySource source("abc", SIZE_MAX, true);
    RecordingListener listener;
    ProgressInputStream stream(&source);
    stream.setListener(&listener);
    char buffer[8];
    stream.read(buffer, sizeof buffer);
    EXPECT_THROW(stream.read(buffer, sizeof buffer), EndOfStreamException);
    // The second {3, 3} comes from reaching the end, regardless of the interval since the first.
    EXPECT_EQ(listener.reports, (Reports{{3, 3}, {3, 3}}));
}

TEST(ProgressInputStream, AListenerThatAsksToStopInterruptsTheRead) {
    MemorySource source(std::string(10, 'p'));
    RecordingListener listener;
    listener.answer = false;
    ProgressInputStream stream(&source);
    stream.setListener(&listener);
    char buffer[10];
    EXPECT_THROW(stream.read(buffer, 10), InterruptedIOException);
    EXPECT_EQ(listener.reports, (Reports{{10, 10}}));
    // The destructor runs next with the answer still false; an exception leaving it would end the
    // program.
    EXPECT_THROW(stream.close(), InterruptedIOException);
}

TEST(ProgressInputStream, AGrowingSourceNeverShowsMoreDoneThanTotal) {
    MemorySource source(std::string(10, 'p'));
    RecordingListener listener;
    ProgressInputStream stream(&source);
    stream.setListener(&listener);
    // The source held 10 bytes when the stream was built, so a total fixed then would give {20,
    // 10}.
    source.content += std::string(10, 'q');
    char buffer[32];
    EXPECT_EQ(stream.read(buffer, sizeof buffer), 20u);
    EXPECT_EQ(listener.reports, (Reports{{20, 20}}));
}

TEST(ProgressInputStream, SkippedBytesCountAsReadAndNoListenerIsFine) {
    MemorySource source(std::string(3000, 's'));
    RecordingListener listener;
    {
        ProgressInputStream stream(&source);
        // Counting goes on without a listener, hence 2500 in the first report.
        stream.skip(2500);  // no listener yet
        stream.setListener(&listener);
        stream.close();
    }
    EXPECT_EQ(listener.reports, (Reports{{2500, 3000}, {2500, 3000}}));
    EXPECT_THROW(ProgressInputStream(nullptr), NullPointerException);
}

}  // namespace
