/*
 * Checks the texts that failures turn into and the way a caught exception reaches the installed
 * reporter. The first test puts a recording function in the reporter slot and has
 * reportCurrentException sort out what was thrown, while the next two format exception objects
 * directly. The fault tests fill in records by hand, without raising a fault, and compare the
 * wording at an entry with that during a regeneration. The last test calls the handlers for pure
 * calls and failed allocations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/locale/LocaleTable.h"
#include "qor/entry/FailureReporting.h"
#include "qor/regeneration/MemoryFailure.h"

namespace {

// What one report carried. The exception is reduced to a flag, so no pointer to it is kept beyond
// the catch block that owns it.
struct Report {
    bool withException = false;
    std::string message;
    std::string kind;
    uint32_t line = 0;
};
// Shared by the reporter function and the tests; it is cleared when a RecordingReporter is made
// and again before each case.
std::vector<Report> reports;

void recordReport(const Exception* exception, const std::u16string& message, const std::u16string& kind,
                  const CatchLocation& location) {
    reports.push_back({exception != nullptr, toUTF8(message), toUTF8(kind), location.line});
}

// Puts the recording reporter in the slot and the previous one back after.
class RecordingReporter {
public:
    // The swap itself yields the reporter to restore later. Clearing here means that a second
    // recorder inside the first would drop the reports collected so far.
    RecordingReporter() : previous_(setErrorReporter(&recordReport)) { reports.clear(); }
    ~RecordingReporter() { setErrorReporter(previous_); }

private:
    ErrorReporter previous_;
};

}  // namespace

TEST(FailureReportingTest, EachThrownKindReachesItsReporter) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        Report expected;
    };
    // Only the library's own exception is passed on as an object. The others arrive as a message
    // and a kind, and a thrown int has neither, so it gets a fixed message and an empty kind.
    const Case cases[] = {
        {"library exception", [] { throw RuntimeException(u"lost"); }, {true, "lost", "RuntimeException", 7}},
        {"std exception", [] { throw std::runtime_error("bad"); }, {false, "bad", "std::runtime_error", 7}},
        {"wide string", [] { throw std::u16string(u"text"); }, {false, "text", "Literal", 7}},
        {"anything else", [] { throw 3; }, {false, "An unknown error occurred!", "", 7}},
    };
    RecordingReporter recording;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        try {
            c.fail();
        } catch (...) {
            // Receives only the place of the catch, so it has to be called while the exception is
            // still being handled.
            reportCurrentException({u"unit", 7});
        }
        // Ends the test here if the count is wrong, as the lines below index the first report.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].withException, c.expected.withException);
        EXPECT_EQ(reports[0].message, c.expected.message);
        EXPECT_EQ(reports[0].kind, c.expected.kind);
        EXPECT_EQ(reports[0].line, c.expected.line);
    }
    // An empty slot swallows reports.
    setErrorReporter(nullptr);
    // Has no expectation of its own: it is enough that the call returns. The recorder's destructor
    // then puts the earlier reporter back in place of the empty slot.
    dispatchErrorReport(nullptr, u"m", u"k", {u"unit", 1});
}

TEST(FailureReportingTest, ReportText) {
    Exception located(u"Broken.");
    // The report takes the type from the recorded name, not from the object, so this plain
    // Exception shows up as RuntimeException.
    located.recordClassName(typeid(RuntimeException));
    located.setLocation({u"qor/A.cpp", 12, u""});
    Exception unlocated(u"Broken.");
    struct Case {
        const Exception* exception;
        std::u16string kind;
        CatchLocation location;
        std::string text;
    };
    const Case cases[] = {
        {&located,
         u"ignored",
         {u"entry", 40},
         "Broken.\r\nType: RuntimeException\r\nThrown at: qor/A.cpp:12\r\nCaught at: entry:40"},
        {&unlocated,
         u"",
         {u"entry", 41},
         "Broken.\r\nType: <NULL>\r\nThrown at: <NULL>:0\r\nCaught at: entry:41"},
        {nullptr, u"Literal", {u"entry", 42}, "Broken.\r\nLiteral\r\nCaught at: entry:42"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUTF8(formatErrorReport(c.exception, u"Broken.", c.kind, c.location)), c.text);
    }
}

TEST(FailureReportingTest, UnexpectedExceptionText) {
    getNativeLocale(u"Built-in");
    Exception bare;
    Exception named;
    named.recordClassName(typeid(NullPointerException));
    // Copied after the name was recorded, so this one has both a name and a place, while named
    // keeps only the name.
    Exception located = named;
    located.setLocation({u"qor/B.cpp", 9, u""});
    EXPECT_EQ(toUTF8(formatUnexpectedException(bare)), "Unexpected C++ exception occured.");
    EXPECT_EQ(toUTF8(formatUnexpectedException(named)),
              "Unexpected C++ exception NullPointerException occured.");
    EXPECT_EQ(toUTF8(formatUnexpectedException(located)),
              "Unexpected C++ exception NullPointerException (qor/B.cpp:9) occured.");
}

namespace {

// A fault record at 0x401000 with the given information words.
NativeFaultRecord fault(uint32_t code, uint32_t count = 0, uint64_t first = 0, uint64_t second = 0) {
    NativeFaultRecord record;
    record.code = code;
    record.address = 0x401000;
    // Set independently of the two words, so a record can hold words that its count does not
    // cover.
    record.informationCount = count;
    record.information[0] = first;
    record.information[1] = second;
    return record;
}

NativeFaultRecord delayLoad(uint32_t code, std::u16string module, std::u16string procedure) {
    NativeFaultRecord record = fault(code);
    record.module = std::move(module);
    record.procedure = std::move(procedure);
    return record;
}

NativeFaultRecord thrown(uint32_t count, std::u16string type, uint64_t object) {
    // The type and the object are filled in whatever the count is, which lets a case show that the
    // count decides whether they are printed.
    NativeFaultRecord record = fault(0xE06D7363, count);
    record.thrownType = std::move(type);
    record.thrownObject = object;
    return record;
}

}  // namespace

TEST(FailureReportingTest, FaultTextsByCode) {
    const uint64_t at = 0x401000;  // where fault() puts every record
    // The same record is described twice, once as at an entry and once as during a regeneration.
    // The second text may be a marker, resolved in the loop below.
    struct Case {
        NativeFaultRecord record;
        std::string entry;
        std::string regeneration;
    };
    const std::string addr = "0x0000000000401000";
    const std::string ten = "0x0000000000000010";
    // For an access violation the first word picks the wording, 0 for read, 1 for write and
    // neither for 8, and the second is the invalid address. A thrown object is named only with
    // three words, not with two. At an entry just its low 32 bits are printed, so 0x1234567890
    // shows as 0x34567890; a regeneration prints all 16 digits.
    const Case cases[] = {
        {fault(0xC0000005, 2, 0, 0x10),
         "Access violation at address " + addr + " due to read access of invalid address " + ten + ".",
         "Access violation at address " + addr + " due to read access of invalid address " + ten + "."},
        {fault(0xC0000005, 2, 1, 0x10),
         "Access violation at address " + addr + " due to write access of invalid address " + ten + ".", ""},
        {fault(0xC0000005, 2, 8, 0x10),
         "Access violation at address " + addr + " due to access of invalid address " + ten + ".", ""},
        {fault(0x80000003), "Breakpoint encountered.", "breakpoint encountered"},
        {fault(0xC0000025), "Non-continueable execution at address " + addr + ".", ""},
        {fault(0xC0000096), "Execution of priveledged instruction at address " + addr + ".", ""},
        {fault(0xC0000094), "Integer division by zero at address " + addr + ".", ""},
        {delayLoad(0xC06D007E, u"js32.dll", u""),
         "Module js32.dll not found exception during delayed load occurred at address " + addr + ".", ""},
        {delayLoad(0xC06D007F, u"js32.dll", u"run"),
         "Function js32.dll:run not found exception during delayed load occurred at address " + addr + ".",
         ""},
        {thrown(2, u"Oops", 0), "Unhandled C++ exception at address " + addr + ".",
         "Unhandled C++ exception at address " + addr + "."},
        {thrown(3, u"Oops", 0x1234567890),
         "Unhandled C++ exception (0x34567890 Oops) at address " + addr + ".",
         "Unhandled C++ exception (0x0000001234567890 Oops) at address " + addr + "."},
        {fault(0xC0000017), "Exception 0xc0000017 occurred at address " + addr + ".", "-"},
        {fault(0x12345678), "Exception 0x12345678 occurred at address " + addr + ".",
         "Exception 0x12345678 occurred at address " + addr + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(toUTF8(describeNativeFault(c.record)), c.entry);
        // "" means the same text as at an entry, "-" none at all.
        const std::string regeneration = c.regeneration == "-"    ? ""
                                         : c.regeneration.empty() ? c.entry
                                                                  : c.regeneration;
        EXPECT_EQ(toUTF8(describeRegenerationFault(c.record)), regeneration);
    }
    // Built from the read violation in the first case, whose second information word, 0x10,
    // becomes the data address.
    const NativeException exception = makeNativeException(cases[0].record);
    EXPECT_EQ(exception.address, at);
    EXPECT_EQ(exception.dataAddress, 0x10u);
}

TEST(FailureReportingTest, PureCallAndOutOfMemory) {
    EXPECT_THROW(purecallHandler(), NotImplementedException);
    // Outside a regeneration the handler only lets the allocation fail.
    EXPECT_EQ(outOfMemoryHandler(100), 0);
    // Throwing is what ends the attempt: operator new calls its handler again and tries once more
    // whenever the handler returns.
    EXPECT_THROW(outOfMemoryNewHandler(), std::bad_alloc);
}
