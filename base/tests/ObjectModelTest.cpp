/*
 * Checks the base object types: counted references, exceptions, native handles, counted pointers
 * and optional values. Ownership is made visible from outside, by counters that destructors raise
 * or by native handle values kept after a close. The exception tests follow one object from
 * construction through throwException or QOR_THROW to the catch, since the class name is filled in
 * on that way and not by the constructor. The handle tests set copies, which share one state,
 * against duplicates, which have their own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/CountedPointer.h"
#include "base/Exception.h"
#include "base/Handle.h"
#include "base/Reference.h"
#include "base/Validified.h"
#include "testsupport/TestEnvironment.h"

namespace qortest_names::inner {
// Declared outside the unnamed namespace so that its demangled name is exactly the two namespaces
// and the class, with no compiler text for an unnamed one.
class Failure : public Exception {};
}  // namespace qortest_names::inner

namespace {

// The counter lives outside the object, so the tests can still read it after the last Reference
// has deleted the object.
struct Tracked : ReferenceCountable {
    explicit Tracked(int* deletions) : deletions(deletions) {}
    ~Tracked() override { ++*deletions; }
    int* deletions;
};

TEST(Reference, CountsOwnersAndDeletesWithTheLast) {
    int deletions = 0;
    auto* object = new Tracked(&deletions);
    {
        Reference<Tracked> first(object);
        EXPECT_EQ(object->getReferenceCount(), 1u);
        {
            Reference<Tracked> second = first;
            EXPECT_EQ(object->getReferenceCount(), 2u);
        }
        EXPECT_EQ(deletions, 0);
        // An assignment that released the old object before taking the new one would bring the
        // count from 1 to 0 here and delete the object still in use.
        auto& alias = first;
        first = alias;  // self-assignment keeps the count
        EXPECT_EQ(object->getReferenceCount(), 1u);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(Reference, EmptyDereferenceThrowsNullPointerException) {
    Reference<Tracked> empty;
    try {
        (void)empty->deletions;
        FAIL() << "no exception";
    } catch (const MemoryException& e) {
        // Caught as MemoryException here and as Exception below, so the thrown class must stay
        // derived from both for these handlers to match.
        EXPECT_STREQ(e.getClassName(), "NullPointerException");
        EXPECT_TRUE(e.getMessage().empty());
        EXPECT_EQ(e.getSystemError(), 0u);
    }
    try {
        (void)*empty;
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.getClassName(), "NullPointerException");
        EXPECT_TRUE(e.getMessage().empty());
        EXPECT_EQ(e.getSystemError(), 0u);
        EXPECT_EQ(e.getCause(), nullptr);
    }
}

TEST(Exception, ClassNamesAreDemangledWithNamespacesAndInterned) {
    const char* first = nullptr;
    for (int round = 0; round < 2; ++round) {
        try {
            throwException(qortest_names::inner::Failure());
        } catch (const Exception& e) {
            EXPECT_STREQ(e.getClassName(), "qortest_names::inner::Failure");
            if (round == 0) {
                // The address is kept, not the text. The exception of round 0 is gone by round 1,
                // so the name must not be stored inside the exception object.
                first = e.getClassName();
            } else {
                EXPECT_EQ(e.getClassName(), first);  // one text per class, kept for the process
            }
        }
    }
    EXPECT_STREQ(internTypeName(typeid(RuntimeException)), "RuntimeException");
}

TEST(Exception, ClassNameIsRecordedOnlyByTheThrow) {
    // Constructing the exception sets the system error to 5 but leaves the class name null; code
    // that reads the name before a throw must expect that.
    IOException unthrown(5u);
    EXPECT_EQ(unthrown.getClassName(), nullptr);
    EXPECT_TRUE(unthrown.getMessage().empty());
    EXPECT_EQ(unthrown.getSystemError(), 5u);

    try {
        InterruptedIOException e;
        e.setMessage(u"stopped");
        e.setSystemError(1223);
        throwException(e);
    } catch (const IOException& caught) {
        // Copying slices the object to IOException. The name still says InterruptedIOException
        // because it was recorded at the throw and is copied as data, like the message and the
        // error.
        IOException byValue = caught;  // the copy a catch by value makes
        EXPECT_STREQ(byValue.getClassName(), "InterruptedIOException");
        EXPECT_EQ(byValue.getMessage(), u"stopped");
        EXPECT_EQ(byValue.getSystemError(), 1223u);
    }
}

TEST(Exception, ThrowMacroRecordsClassAndLocation) {
    // The 2 is the distance from this line to the QOR_THROW line. Adding or removing a line
    // between them makes the line check below fail.
    const uint32_t line = __LINE__ + 2;
    try {
        QOR_THROW(RuntimeException(u"broken"));
    } catch (const Exception& e) {
        EXPECT_STREQ(e.getClassName(), "RuntimeException");
        EXPECT_EQ(e.getMessage(), u"broken");
        EXPECT_EQ(e.getLocation().line, line);
        ASSERT_NE(e.getLocation().file, nullptr);
        EXPECT_NE(std::u16string(e.getLocation().file).find(u"ObjectModelTest.cpp"), std::u16string::npos);
    }
}

TEST(Exception, CopyLeavesTheCauseWithTheOriginal) {
    int deleted = 0;
    // Counts its own deletions, so a cause owned by two exceptions would show up as 2 instead of
    // 1.
    struct CountingCause : Exception {
        explicit CountingCause(int* counter) : counter(counter) {}
        ~CountingCause() override { ++*counter; }
        int* counter;
    };
    {
        Exception original(u"outer");
        original.setCause(std::make_unique<CountingCause>(&deleted));
        // The copy gets the message but a null cause: the cause has one owner, and it remains the
        // original. When both exceptions go out of scope the counter therefore reads 1.
        Exception copy(original);
        EXPECT_EQ(copy.getCause(), nullptr);
        EXPECT_NE(original.getCause(), nullptr);
        EXPECT_EQ(copy.getMessage(), u"outer");
    }
    EXPECT_EQ(deleted, 1);
}

TEST(Exception, TraceIsCopiedDeeply) {
    Exception original;
    auto trace = std::make_unique<Exception::Trace>();
    trace->count = 2;
    trace->entries = std::make_unique<Exception::TraceEntry[]>(2);
    // The value goes into the last of the two entries, so a copy that took just the first one
    // would be noticed.
    trace->entries[1].words[0] = 42;
    original.setTrace(std::move(trace));
    Exception copy(original);
    ASSERT_NE(copy.getTrace(), nullptr);
    EXPECT_EQ(copy.getTrace()->count, 2u);
    EXPECT_NE(copy.getTrace()->entries.get(), original.getTrace()->entries.get());
    EXPECT_EQ(copy.getTrace()->entries[1].words[0], 42u);

    Exception empty;
    // Here count is 0 and entries is null. The copy must still produce a trace record rather than
    // treat it as no trace.
    empty.setTrace(std::make_unique<Exception::Trace>());  // a record without entries
    Exception emptyCopy(empty);
    ASSERT_NE(emptyCopy.getTrace(), nullptr);
    EXPECT_EQ(emptyCopy.getTrace()->count, 0u);
}

TEST(Exception, RuntimeExceptionTakesMessageAndCause) {
    Exception source(u"inner failure");
    source.setCause(std::make_unique<IOException>(u"disk", 112u));
    // Unlike a copy, wrapping takes the cause over: the disk error 112 is now reached through the
    // wrapper, and the source is left without a cause.
    RuntimeException wrapped(source);
    EXPECT_EQ(wrapped.getMessage(), u"inner failure");
    ASSERT_NE(wrapped.getCause(), nullptr);
    EXPECT_EQ(wrapped.getCause()->getSystemError(), 112u);
    EXPECT_EQ(source.getCause(), nullptr);
}

TEST(Exception, ParseExceptionFromALine) {
    // The single number becomes the line; column and error code start at 0 and the texts empty.
    ParseException e(7);
    EXPECT_EQ(e.line, 7);
    EXPECT_EQ(e.column, 0);
    EXPECT_EQ(e.errorCode, 0);
    EXPECT_TRUE(e.sourceText.empty() && e.reason.empty() && e.url.empty());
}

TEST(Handle, CloseThroughOneCopyClosesForAll) {
    // A Handle made from null counts as closed, and closing it answers 0, which is success and not
    // an error.
    Handle empty = Handle::make(nullptr);
    EXPECT_FALSE(empty.isOpen());
    EXPECT_EQ(empty.close(), 0u);

    Handle first = Handle::make(platform::registerDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
    Handle second = first;
    // The native value is fetched before the close, because afterwards get() answers null through
    // both copies and there would be nothing left to test as stale.
    auto native = first.get();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(first.close(), 0u);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(second.close(), 0u);
    EXPECT_EQ(platform::closeHandle(native), 6u);  // stale handles answer 6
}

TEST(Handle, PseudoHandlesAreNeverClosed) {
    Handle self = Handle::make(platform::kCurrentProcess);
    // Closing answers success, yet the pseudo handle can be wrapped again afterwards and still has
    // the same value.
    EXPECT_EQ(self.close(), 0u);
    Handle again = Handle::make(platform::kCurrentProcess);
    EXPECT_EQ(again.get(), platform::kCurrentProcess);
}

TEST(Handle, DuplicateOwnsASecondHandleToTheSameObject) {
    qortest::TempFolder folder;
    int fd = ::open((folder / "f").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    Handle original = Handle::make(platform::registerDescriptor(fd));
    // A non-zero figure tells a duplicate with fresh state, which reads 0, from one that shares or
    // copies the state of the original.
    original.getImpl()->bytesRead = 10;
    // Preset to 99 so that the 0 checked below must have been written by duplicate().
    uint32_t error = 99;
    Handle copy = original.duplicate(true, error);
    EXPECT_EQ(error, 0u);
    ASSERT_TRUE(copy.isOpen());
    EXPECT_NE(copy.get(), original.get());
    EXPECT_NE(copy.getImpl(), original.getImpl());
    EXPECT_EQ(copy.getImpl()->bytesRead, 0u);
    EXPECT_TRUE(platform::isInheritableHandle(copy.get()));
    EXPECT_FALSE(platform::isInheritableHandle(original.get()));
    EXPECT_EQ(original.close(), 0u);
    EXPECT_EQ(copy.getType(), 1u);  // the object lives on behind the copy
    EXPECT_EQ(::write(platform::lookupObject(copy.get())->descriptor(), "x", 1), 1);

    Handle plain = copy.duplicate(false, error);
    EXPECT_EQ(error, 0u);
    EXPECT_FALSE(platform::isInheritableHandle(plain.get()));

    error = 99;
    // Duplicating an empty Handle gives another empty one with error 0, so callers can't take a
    // closed result alone as a failure.
    EXPECT_FALSE(Handle().duplicate(false, error).isOpen());
    EXPECT_EQ(error, 0u);
    // The original is closed by now, so its get() is null and the value comes from copy. Built
    // from the raw value, stale has its own state: closing copy does not clear it, and it goes on
    // holding a dead native handle.
    Handle stale = Handle::make(original.get() ? original.get() : copy.get());
    EXPECT_EQ(copy.close(), 0u);
    Handle none = stale.duplicate(false, error);  // the native handle no longer names anything
    EXPECT_FALSE(none.isOpen());
    EXPECT_EQ(error, 6u);
    // Closing reports 6 as well, where a Handle closed through its own copies would answer 0.
    EXPECT_EQ(stale.close(), 6u);
}

TEST(Handle, TypeOfDeviceFileAndPipe) {
    qortest::TempFolder folder;
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[1]);
    // Expected answers of getType(): 0 for the null device, 1 for a regular file, 2 for a pipe
    // end, and 3 below for a Handle that holds nothing.
    struct Case {
        const char* what;
        int fd;
        uint32_t type;
    } cases[] = {
        {"/dev/null", ::open("/dev/null", O_RDONLY | O_CLOEXEC), 0},
        {"file", ::open((folder / "f").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600), 1},
        {"pipe", pipeEnds[0], 2},
    };
    for (const auto& c : cases) {
        ASSERT_GE(c.fd, 0) << c.what;
        Handle h = Handle::make(platform::registerDescriptor(c.fd));
        EXPECT_EQ(h.getType(), c.type) << c.what;
    }
    EXPECT_EQ(Handle().getType(), 3u);
}

TEST(CountedPointer, EmptyPointersNeverFreeTheStaticCell) {
    // Empty pointers share one static count. If a copy, an assignment or a destructor released
    // once too often, the loop would wear that count down to zero and free static memory.
    for (int i = 0; i < 10000; ++i) {
        CountedPointer<int> a;
        CountedPointer<int> b = a;
        a = CountedPointer<int>();
    }
    CountedPointer<int> probe;
    // The probe accounts for one, so at least one more count is held on the shared cell.
    EXPECT_GE(probe.useCount(), 2u);
    CountedPointer<int> owned(new int(4));
    CountedPointer<int> copy = owned;
    EXPECT_EQ(owned.useCount(), 2u);
    EXPECT_EQ(*copy, 4);
}

TEST(Validified, ValidAndInvalid) {
    Validified<int> missing;
    EXPECT_FALSE(missing.isValid());
    // valueOr gives its argument for a missing value and ignores it for a present one, as the 3
    // below shows.
    EXPECT_EQ(missing.valueOr(9), 9);
    Validified<int> present(3);
    EXPECT_TRUE(present.isValid());
    EXPECT_EQ(present.valueOr(9), 3);
}

}  // namespace
