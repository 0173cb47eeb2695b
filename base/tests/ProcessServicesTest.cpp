/*
 * Exercises the semaphore, the spin word, the process heap and the COM error report. The semaphore
 * and heap cases are sequences in which a check depends on the state left by the calls before it,
 * so lines can't be moved freely. The COM report is driven by a message box function that the test
 * installs and removes again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "base/system/ComServices.h"
#include "base/system/ProcessHeap.h"
#include "base/system/Semaphore.h"
#include "platform/os/ComApartment.h"
#include "platform/os/Desktop.h"

namespace {

TEST(SemaphoreTest, CountsAndWaits) {
    Semaphore semaphore;
    // Nothing has been created yet: waiting fails, releasing answers 0, and no call blocks.
    EXPECT_FALSE(semaphore.tryWait());
    EXPECT_FALSE(semaphore.wait(1000));
    EXPECT_EQ(0, semaphore.release());
    semaphore.wait();  // without a semaphore it returns at once

    ASSERT_TRUE(semaphore.create());
    EXPECT_FALSE(semaphore.create());
    EXPECT_TRUE(semaphore.isCreated());
    EXPECT_FALSE(semaphore.tryWait());
    EXPECT_FALSE(semaphore.wait(1999));
    // release() answers the count from before the call. From 0 the first adds 2, the second
    // answers 2 and makes it 3, and the three waits below use these up, so the next tryWait fails.
    EXPECT_EQ(0, semaphore.release(2));
    EXPECT_EQ(2, semaphore.release());
    EXPECT_TRUE(semaphore.tryWait());
    EXPECT_TRUE(semaphore.wait(0));
    semaphore.wait();
    EXPECT_FALSE(semaphore.tryWait());
    EXPECT_EQ(0, semaphore.release(1000000));

    std::thread releaser([&] { semaphore.release(); });
    EXPECT_TRUE(semaphore.wait(10000000));
    releaser.join();
    EXPECT_EQ(0u, semaphore.close());
    EXPECT_FALSE(semaphore.isCreated());
    EXPECT_EQ(0u, semaphore.close());
}

TEST(SpinTest, TakesAFreeWordOnly) {
    uint32_t word = 0;
    // The answer is the old word: 0 means it was free and is now ours, all ones means somebody
    // holds it.
    EXPECT_EQ(0u, tryTake(word));
    EXPECT_EQ(0xFFFFFFFFu, word);
    EXPECT_EQ(0xFFFFFFFFu, tryTake(word));
    EXPECT_FALSE(trySpin(word, 10));
    word = 0;
    EXPECT_TRUE(trySpin(word, 1));
    EXPECT_FALSE(trySpin(word, 0));
    EXPECT_NE(0u, getCurrentThreadId());
}

TEST(ProcessHeapTest, BlocksGrowAndKeepContents) {
    EXPECT_NE(nullptr, getProcessHeap());
    EXPECT_EQ(getProcessHeap(), getProcessHeap());
    auto* block = static_cast<char*>(allocateMemory(10));
    ASSERT_NE(nullptr, block);
    EXPECT_GE(getMemorySize(block), 10u);
    std::memcpy(block, "0123456789", 10);
    block = static_cast<char*>(reallocateMemory(block, 100000));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, std::memcmp(block, "0123456789", 10));
    EXPECT_GE(getMemorySize(block), 100000u);
    EXPECT_EQ(nullptr, allocateMemory(SIZE_MAX / 2));
    EXPECT_EQ(nullptr, reallocateMemory(block, SIZE_MAX / 2));
    // A reallocation that fails returns null and leaves the old block valid, so the caller still
    // owns it and must free it.
    EXPECT_EQ(0, std::memcmp(block, "0123456789", 10));
    std::free(block);
}

TEST(ComServicesTest, ErrorTexts) {
    // 0x80070005 is the COM form of system error 5, and both lead to the same text.
    EXPECT_EQ(u"Access is denied.\r\n", getComErrorText(int32_t(0x80070005u)));
    EXPECT_EQ(u"Access is denied.\r\n", getComErrorText(5));
    EXPECT_EQ(u"", getComErrorText(int32_t(0x8004DEADu)));
}

TEST(ComServicesTest, FailureReportIgnoredOnlyByCancel) {
    const int32_t denied = int32_t(0x80070005u);
    EXPECT_EQ(reportComFailure(denied, u"Writer.cpp", 42, u"save()"), denied);  // no window system: no box

    std::u16string text;
    std::u16string caption;
    uint32_t style = 0;
    int answer = platform::kIdCancel;
    // The function captures locals by reference, so it must be removed before the test returns.
    platform::setMessageBoxFunction([&](std::u16string_view t, std::u16string_view c, uint32_t s) {
        text = t;
        caption = c;
        style = s;
        return answer;
    });
    // Cancel turns the failure into S_OK. With the OK answer below, the caller gets the original
    // code back.
    EXPECT_EQ(reportComFailure(denied, u"Writer.cpp", 42, u"save()"), platform::S_OK);
    EXPECT_EQ(text,
              u"Call:\tsave()\nCode:\t0x80070005\nFile:\tWriter.cpp:42\n\nAccess is denied.\r\n\n\n"
              u"Choose cancel to ignore failure.");
    EXPECT_EQ(caption, u"COM invocation failed");
    EXPECT_EQ(style, 0x1011u);
    answer = platform::kIdOk;
    EXPECT_EQ(reportComFailure(int32_t(0x8004DEADu), u"a.cpp", 7, u"f()"), int32_t(0x8004DEADu));
    // A code without a system text is shown as unknown instead of leaving the place empty.
    EXPECT_NE(text.find(u"\n\nUnknown error\n\n"), std::u16string::npos);
    platform::setMessageBoxFunction(nullptr);
}

}  // namespace
