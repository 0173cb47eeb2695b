/*
 * Checks the toolpath stream interface, the default answers of its base class and the plain
 * forwarding filter. One table describes each operation once, as a call, the log line it should
 * leave and the base answer, and several tests loop over it with a different stream behind the
 * call. The remaining tests cover exchanging the next stream and deriving from the filter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "geometry/Vector3D.h"
#include "nc/NCMoveFlags.h"
#include "nc/ToolpathStreamFilter.h"
#include "nc/tests/RecordingStreams.h"

namespace {

const Vector3D P(1, 2, 3);
// Minus zero and a very small value show in the log as "-0" and "1e-10", so a lost sign or a
// rounded coordinate changes the line. The three vectors differ, so swapped arguments show too.
const Vector3D Q(0.1, -0.0, 1e-10);
const Vector3D N(0, 0, -1);

// The call takes the interface by reference, so one slot can drive a minimal stream, a filter or a
// recorder alike.
struct Slot {
    const char* name;
    std::function<bool(ToolpathStream&)> call;
    std::string line;
    // The base class's answer; none for the operations every stream defines.
    enum { PURE, TRUE, FALSE } base;
};

// Rows follow the declaration order of the recording stream, counted from 0, which puts reserved8
// at index 8 and reserved15 at index 15. A new operation needs a row here and a new count in the
// base answers test.
std::vector<Slot> allSlots() {
    return {
        {"begin", [](ToolpathStream& s) { return s.begin(); }, "begin", Slot::PURE},
        {"progress", [](ToolpathStream& s) { return s.progress(7, 5); }, "progress 7 5", Slot::TRUE},
        {"toolChange", [](ToolpathStream& s) { return s.toolChange(); }, "toolChange", Slot::PURE},
        {"beginPass", [](ToolpathStream& s) { return s.beginPass(); }, "beginPass", Slot::PURE},
        {"dwell", [](ToolpathStream& s) { return s.dwell(1.5); }, "dwell 1.5", Slot::PURE},
        {"move", [](ToolpathStream& s) { return s.move(P, MovementType::CUTTING); }, "move (1,2,3) 2",
         Slot::PURE},
        {"arc", [](ToolpathStream& s) { return s.arc(P, Q, N, MovementType::LEAD_IN); },
         "arc (1,2,3) (0.1,-0,1e-10) (0,0,-1) 1", Slot::PURE},
        {"move5D", [](ToolpathStream& s) { return s.move5D(Q, N, MovementType::RAPID); },
         "move5D (0.1,-0,1e-10) (0,0,-1) 0", Slot::FALSE},
        {"reserved8", [](ToolpathStream& s) { return s.reserved8(3, 4); }, "reserved8 3 4", Slot::FALSE},
        {"beginGroup", [](ToolpathStream& s) { return s.beginGroup("g"); }, "beginGroup \"g\"", Slot::TRUE},
        {"endGroup", [](ToolpathStream& s) { return s.endGroup(); }, "endGroup", Slot::TRUE},
        {"setIntegerParameter", [](ToolpathStream& s) { return s.setIntegerParameter("i", 9); },
         "setIntegerParameter \"i\" 9", Slot::TRUE},
        {"setFloatParameter", [](ToolpathStream& s) { return s.setFloatParameter("movement:cutting", 1200); },
         "setFloatParameter \"movement:cutting\" 1200", Slot::TRUE},
        {"setStringParameter", [](ToolpathStream& s) { return s.setStringParameter("comment", "a b"); },
         "setStringParameter \"comment\" \"a b\"", Slot::TRUE},
        {"setWideStringParameter",
         [](ToolpathStream& s) { return s.setWideStringParameter("comment", u"é"); },
         "setWideStringParameter \"comment\" \"é\"", Slot::TRUE},
        {"reserved15", [](ToolpathStream& s) { return s.reserved15(12); }, "reserved15 12", Slot::TRUE},
        {"end", [](ToolpathStream& s) { return s.end(); }, "end", Slot::PURE},
    };
}

// Defines only what every stream must define, and refuses each of those, so an
// answer of true on any slot can only come from the base class.
class MinimalStream final : public ToolpathStream {
public:
    bool begin() override { return false; }
    bool toolChange() override { return false; }
    bool beginPass() override { return false; }
    bool dwell(double) override { return false; }
    bool move(const Vector3D&, int) override { return false; }
    bool arc(const Vector3D&, const Vector3D&, const Vector3D&, int) override { return false; }
    bool end() override { return false; }
};

TEST(ToolpathStreamTest, BaseAnswersOfTheOperationsWithADefault) {
    std::vector<Slot> slots = allSlots();
    // Guards the table itself: a forgotten row would otherwise leave its operation silently
    // untested in each loop.
    ASSERT_EQ(17u, slots.size());
    MinimalStream stream;
    for (const Slot& slot : slots) {
        // Pure operations are skipped because their answer here would come from MinimalStream and
        // say nothing about the base class.
        if (slot.base != Slot::PURE) {
            EXPECT_EQ(slot.base == Slot::TRUE, slot.call(stream)) << slot.name;
        }
    }
    // The default does not judge its arguments: a total of zero and a done count far beyond the
    // total are both accepted.
    EXPECT_TRUE(stream.progress(0, 0));
    EXPECT_TRUE(stream.progress(UINT64_MAX, 1));
}

TEST(ToolpathStreamFilterTest, WithoutANextStreamEveryOperationThrowsNullPointerException) {
    ToolpathStreamFilter filter;
    for (const Slot& slot : allSlots()) {
        try {
            slot.call(filter);
            // Records the failure without leaving the test, so the remaining operations are still
            // tried. An exception of another type is not caught here and ends the loop.
            ADD_FAILURE() << slot.name << " did not throw";
        } catch (const NullPointerException& e) {
            EXPECT_TRUE(e.getMessage().empty()) << slot.name;
            EXPECT_STREQ("NullPointerException", e.getClassName()) << slot.name;
        }
    }
}

TEST(ToolpathStreamFilterTest, ForwardsEveryOperationWithItsArgumentsAndAnswer) {
    RecordingToolpathStream next;
    ToolpathStreamFilter filter(&next);
    for (const Slot& slot : allSlots()) {
        // The refusal number counts along the log, so emptying the log makes the next call number
        // 1 again. Without this the second slot's first call would be number 3 and would not be
        // refused.
        next.clear();
        next.refuseCall(1);
        EXPECT_FALSE(slot.call(filter)) << slot.name;
        // The same call is now accepted. Getting false and then true proves that the filter hands
        // back the next stream's answer and not a constant.
        EXPECT_TRUE(slot.call(filter)) << slot.name;
        // Asserted, not just expected, because the lines below index both entries.
        ASSERT_EQ(2u, next.calls.size()) << slot.name;
        EXPECT_EQ(slot.line, next.calls[0]);
        EXPECT_EQ(slot.line, next.calls[1]);
    }
}

TEST(ToolpathStreamFilterTest, AReplacedNextStreamReceivesTheFollowingCalls) {
    RecordingToolpathStream first, second;
    ToolpathStreamFilter filter;
    filter.setNext(&first);
    filter.begin();
    // The switch applies from the next call on; nothing already sent to the first stream is
    // repeated to the second.
    filter.setNext(&second);
    filter.end();
    EXPECT_EQ("begin", first.text());
    EXPECT_EQ("end", second.text());
}

// A filter that also names the stream interface itself shares one stream part
// with its base, and passes calls on through the base's forwarding operations.
TEST(ToolpathStreamFilterTest, DerivedFilterSharesOneStreamPart) {
    // Naming the interface virtually lets it merge with the base's own stream part. With two
    // separate parts, the conversion to ToolpathStream& below would be ambiguous and would not
    // compile.
    struct Doubling final : ToolpathStreamFilter, virtual ToolpathStream {
        using ToolpathStreamFilter::ToolpathStreamFilter;
        // The qualified name calls the base's forwarding version directly; an unqualified call
        // would recurse into this override.
        bool dwell(double seconds) override { return ToolpathStreamFilter::dwell(2 * seconds); }
    };
    RecordingToolpathStream next;
    Doubling filter(&next);
    // Calling through the interface makes virtual dispatch choose the override for dwell, so 1.5
    // arrives as 3, and the inherited forwarding for move.
    ToolpathStream& stream = filter;
    EXPECT_TRUE(stream.dwell(1.5));
    EXPECT_TRUE(stream.move(P, 0));
    EXPECT_EQ("dwell 3\nmove (1,2,3) 0", next.text());
}

}  // namespace
