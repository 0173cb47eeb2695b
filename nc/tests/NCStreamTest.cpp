/*
 * Drives every operation of the NC stream interface through one shared table and checks what each
 * kind of stream does with it. The table pairs a call with the line a recording stream should log,
 * so the same entries run against a consumer that overrides nothing, a filter with no next stream,
 * and a filter in front of a recorder. Separate tests cover what the log text can't show: object
 * identity, replacing the next stream, the recorder's own refusal script and the packing of move
 * flags.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "geometry/Vector3D.h"
#include "nc/FilterNCStream.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCStreamDefaultImpl.h"
#include "nc/tests/RecordingStreams.h"

namespace {

const Vector3D P(1, 2, 3);
// The negative zero and the tiny z must come out as -0 and 1e-10 in the expected lines, so a lost
// sign or a rounded value shows up as a text difference.
const Vector3D Q(0.1, -0.0, 1e-10);
const Vector3D N(0, 0, -1);
const Vector3D D(-4.5, 6, 7.25);

// Fields left alone here still appear in the expected setContext line, such as compensation=0, so
// that line also depends on the defaults of NCContext.
NCContext makeContext() {
    NCContext context;
    context.unit = 0;
    context.origin = Vector3D(5, 6, 7);
    context.workOffset = 54;
    return context;
}

// The type=0 and unit=1 in the expected setTool line come from the defaults of NCTool, not from
// this function.
NCTool makeTool() {
    NCTool tool;
    tool.number = 12;
    tool.diameter = 6.35;
    return tool;
}

struct Slot {
    const char* name;
    // Takes the interface by reference so that one entry can run against any stream
    // implementation.
    std::function<bool(NCStream&)> call;
    // The line a recording stream logs for the call: the arguments as given.
    std::string line;
};

// Every operation in slot order, each with arguments distinct enough to show a
// swapped or altered argument.
std::vector<Slot> allSlots() {
    // Static because the lambdas below capture nothing and run after this function has returned;
    // automatic locals could not be used there.
    static const NCContext context = makeContext();
    static const NCTool tool = makeTool();
    // The moves need not be sensible geometry, since the streams under test only answer, forward
    // or log them. Some values are picked for their range: 4000000000 is above 2147483647, so
    // passing it through a signed 32-bit integer would change the logged number.
    return {
        {"reserved0", [](NCStream& s) { return s.reserved0(17); }, "reserved0 17"},
        {"reserved1", [](NCStream& s) { return s.reserved1(18); }, "reserved1 18"},
        {"wideComment", [](NCStream& s) { return s.wideComment(u"Grüße"); }, "wideComment \"Grüße\""},
        {"comment", [](NCStream& s) { return s.comment("roughing"); }, "comment \"roughing\""},
        {"reserved4", [](NCStream& s) { return s.reserved4(7); }, "reserved4 7"},
        {"reserved5", [](NCStream& s) { return s.reserved5(19); }, "reserved5 19"},
        {"reserved6", [](NCStream& s) { return s.reserved6(20); }, "reserved6 20"},
        {"reserved7", [](NCStream& s) { return s.reserved7(-2.5); }, "reserved7 -2.5"},
        {"setRadiusCompensationActive", [](NCStream& s) { return s.setRadiusCompensationActive(true); },
         "setRadiusCompensationActive true"},
        {"setRadiusCompensationSide", [](NCStream& s) { return s.setRadiusCompensationSide(2); },
         "setRadiusCompensationSide 2"},
        {"beginDocument", [](NCStream& s) { return s.beginDocument(); }, "beginDocument"},
        {"setFloatParameter", [](NCStream& s) { return s.setFloatParameter("feed", 0.1); },
         "setFloatParameter \"feed\" 0.1"},
        {"setIntegerParameter", [](NCStream& s) { return s.setIntegerParameter("count", -3); },
         "setIntegerParameter \"count\" -3"},
        {"setWideStringParameter", [](NCStream& s) { return s.setWideStringParameter("name", u"x"); },
         "setWideStringParameter \"name\" \"x\""},
        {"setStringParameter", [](NCStream& s) { return s.setStringParameter("side", "left"); },
         "setStringParameter \"side\" \"left\""},
        {"reserved15", [](NCStream& s) { return s.reserved15(21, 22); }, "reserved15 21 22"},
        {"setContext", [](NCStream& s) { return s.setContext(context); },
         "setContext unit=0 compensation=0 origin=(5,6,7) workOffset=54"},
        {"setTool", [](NCStream& s) { return s.setTool(tool); },
         "setTool number=12 type=0 diameter=6.35 unit=1"},
        {"toolChange", [](NCStream& s) { return s.toolChange(); }, "toolChange"},
        {"beginSection", [](NCStream& s) { return s.beginSection(); }, "beginSection"},
        {"beginGroup", [](NCStream& s) { return s.beginGroup("pass 1"); }, "beginGroup \"pass 1\""},
        {"endGroup", [](NCStream& s) { return s.endGroup(); }, "endGroup"},
        {"endSection", [](NCStream& s) { return s.endSection(); }, "endSection"},
        {"dwell", [](NCStream& s) { return s.dwell(2.5, NCDwellFlags::REVOLUTIONS); }, "dwell 2.5 0x8000"},
        {"rapid", [](NCStream& s) { return s.rapid(P, 0); }, "rapid (1,2,3) 0x0"},
        {"rapid5D", [](NCStream& s) { return s.rapid5D(P, D, 1); }, "rapid5D (1,2,3) (-4.5,6,7.25) 0x1"},
        {"linear", [](NCStream& s) { return s.linear(Q, 100, 0x4020001); },
         "linear (0.1,-0,1e-10) 100 0x4020001"},
        {"linear5D", [](NCStream& s) { return s.linear5D(P, D, 250, 2); },
         "linear5D (1,2,3) (-4.5,6,7.25) 250 0x2"},
        {"arcCW", [](NCStream& s) { return s.arcCW(P, Q, N, 50, 128); },
         "arcCW (1,2,3) (0.1,-0,1e-10) (0,0,-1) 50 0x80"},
        {"arcCCW", [](NCStream& s) { return s.arcCCW(Q, P, N, 60, 256); },
         "arcCCW (0.1,-0,1e-10) (1,2,3) (0,0,-1) 60 0x100"},
        {"circular", [](NCStream& s) { return s.circular(P, Q, N, -7.5, 70, 8); },
         "circular (1,2,3) (0.1,-0,1e-10) (0,0,-1) -7.5 70 0x8"},
        {"circleCW", [](NCStream& s) { return s.circleCW(P, P, N, 80, 0); },
         "circleCW (1,2,3) (1,2,3) (0,0,-1) 80 0x0"},
        {"circleCCW", [](NCStream& s) { return s.circleCCW(Q, P, D, 90, 0x8000000); },
         "circleCCW (0.1,-0,1e-10) (1,2,3) (-4.5,6,7.25) 90 0x8000000"},
        {"reserved33", [](NCStream& s) { return s.reserved33(P, Q, N, D, 3); },
         "reserved33 (1,2,3) (0.1,-0,1e-10) (0,0,-1) (-4.5,6,7.25) 0x3"},
        {"reserved34", [](NCStream& s) { return s.reserved34(D, N, Q, P, 4); },
         "reserved34 (-4.5,6,7.25) (0,0,-1) (0.1,-0,1e-10) (1,2,3) 0x4"},
        {"reserved35", [](NCStream& s) { return s.reserved35(P, Q, N, D, 9.5, 5); },
         "reserved35 (1,2,3) (0.1,-0,1e-10) (0,0,-1) (-4.5,6,7.25) 9.5 0x5"},
        {"reserved36", [](NCStream& s) { return s.reserved36(); }, "reserved36"},
        {"lineNumber", [](NCStream& s) { return s.lineNumber(4000000000u); }, "lineNumber 4000000000"},
        {"endDocument", [](NCStream& s) { return s.endDocument(); }, "endDocument"},
    };
}

// Matches on the table's name text, so renaming either entry in allSlots must be repeated here.
bool alwaysTrueSlot(const std::string& name) { return name == "reserved34" || name == "reserved35"; }

// Compiles as a concrete class only while NCStreamDefaultImpl implements every pure virtual
// operation it inherits.
class PlainConsumer final : public NCStreamDefaultImpl {};

TEST(NCStreamDefaultImplTest, AConsumerOverridingNothingAcceptsEveryOperation) {
    std::vector<Slot> slots = allSlots();
    // Guards against an entry lost from the table. It counts entries, not interface operations, so
    // a new operation goes unnoticed until it is added to allSlots and this number is raised.
    ASSERT_EQ(39u, slots.size());
    PlainConsumer consumer;
    // Relies on status being true in a newly built consumer.
    for (const Slot& slot : slots)
        EXPECT_TRUE(slot.call(consumer)) << slot.name;

    // Every slot answers the status flag except two that always accept.
    consumer.status = false;
    for (const Slot& slot : slots)
        EXPECT_EQ(alwaysTrueSlot(slot.name), slot.call(consumer)) << slot.name;
}

TEST(FilterNCStreamTest, WithoutANextStreamEveryOperationThrowsNullPointerException) {
    FilterNCStream filter;
    for (const Slot& slot : allSlots()) {
        // Uses try and catch instead of EXPECT_THROW because the exception's contents are checked
        // too: an empty message, the class name and a recorded line number. ADD_FAILURE doesn't
        // end the test, so the remaining slots still run.
        try {
            slot.call(filter);
            ADD_FAILURE() << slot.name << " did not throw";
        } catch (const NullPointerException& e) {
            EXPECT_TRUE(e.getMessage().empty()) << slot.name;
            EXPECT_STREQ("NullPointerException", e.getClassName()) << slot.name;
            EXPECT_NE(0u, e.getLocation().line) << slot.name;
        }
    }
}

TEST(FilterNCStreamTest, ForwardsEveryOperationWithItsArgumentsAndAnswer) {
    std::vector<Slot> slots = allSlots();
    RecordingNCStream next;
    FilterNCStream filter(&next);
    for (size_t i = 0; i < slots.size(); ++i) {
        // Each call is refused once by the next stream; the filter hands that on.
        next.clear();
        // Set after clear, so the second of the three calls below is the refused one. Accept,
        // refuse, accept catches a filter that invents its own answer as well as one that stops
        // forwarding after a refusal. The refused call is logged too, hence three lines.
        next.refuseCall(2);
        EXPECT_TRUE(slots[i].call(filter)) << slots[i].name;
        EXPECT_FALSE(slots[i].call(filter)) << slots[i].name;
        EXPECT_TRUE(slots[i].call(filter)) << slots[i].name;
        ASSERT_EQ(3u, next.calls.size()) << slots[i].name;
        for (const std::string& line : next.calls)
            EXPECT_EQ(slots[i].line, line);
    }
    // The clear calls of later rounds empty the log but leave contexts and tools in place, so all
    // three objects from the setContext and setTool rounds are still here, including the refused
    // ones.
    ASSERT_EQ(3u, next.contexts.size());
    EXPECT_EQ(Vector3D(5, 6, 7), next.contexts[0].origin);
    ASSERT_EQ(3u, next.tools.size());
    EXPECT_EQ(6.35, next.tools[0].diameter);
}

// The next stream sees the caller's own point objects, not copies.
TEST(FilterNCStreamTest, PassesPointsByTheSameReferences) {
    // Keeps addresses because a recorder would log the same text for a copy as for the original.
    struct AddressCheck final : NCStreamDefaultImpl {
        const Vector3D* center = nullptr;
        const Vector3D* to = nullptr;
        bool arcCW(const Vector3D& c, const Vector3D& t, const Vector3D&, double, uint32_t) override {
            center = &c;
            to = &t;
            return true;
        }
    } next;
    FilterNCStream filter(&next);
    Vector3D c(1, 1, 1), t(2, 2, 2);
    filter.arcCW(c, t, N, 1, 0);
    EXPECT_EQ(&c, next.center);
    EXPECT_EQ(&t, next.to);
}

TEST(FilterNCStreamTest, AReplacedNextStreamReceivesTheFollowingCalls) {
    RecordingNCStream first, second;
    FilterNCStream filter(&first);
    filter.beginDocument();
    // Nothing sent earlier is repeated to the new stream: second logs endDocument alone. Setting
    // null later brings back the throwing state of a filter built without a next stream.
    filter.setNext(&second);
    filter.endDocument();
    EXPECT_EQ("beginDocument", first.text());
    EXPECT_EQ("endDocument", second.text());
    filter.setNext(nullptr);
    EXPECT_THROW(filter.endDocument(), NullPointerException);
}

TEST(RecordingNCStreamTest, RefusesOnlyTheScriptedCall) {
    RecordingNCStream stream;
    // Counts from one and applies once: the third call fails, the fourth succeeds, and the refused
    // move still appears in the log.
    stream.refuseCall(3);
    EXPECT_TRUE(stream.beginDocument());
    EXPECT_TRUE(stream.beginSection());
    EXPECT_FALSE(stream.linear(P, 10, 0));
    EXPECT_TRUE(stream.endSection());
    EXPECT_EQ("beginDocument\nbeginSection\nlinear (1,2,3) 10 0x0\nendSection", stream.text());
    // Null text is logged as a bare word without quotes, which keeps it distinct from a comment
    // that reads "null".
    EXPECT_TRUE(stream.comment(nullptr));
    EXPECT_EQ("comment null", stream.last());
}

TEST(NCMoveFlagsTest, MovementTypesNamesAndFields) {
    EXPECT_STREQ("movement:rapid", getMovementTypeName(MovementType::RAPID));
    EXPECT_STREQ("movement:helix_ramp", getMovementTypeName(MovementType::HELIX_RAMP));
    EXPECT_STREQ("movement:finish_cutting", getMovementTypeName(MovementType::FINISH_CUTTING));
    // Type 15 has no name, yet the loop below expects it to count as a cutting movement, so a null
    // name doesn't mean a type is unused.
    EXPECT_EQ(nullptr, getMovementTypeName(15));
    EXPECT_EQ(nullptr, getMovementTypeName(-1));
    for (int type = 0; type <= 15; ++type)
        EXPECT_EQ(type == 2 || type == 3 || type == 15, isCuttingMovement(type)) << type;

    // The first cutting move of a new pass.
    uint32_t flags = NCMoveFlags::NEW_PASS | (MovementType::CUTTING << 16) | NCMoveFlags::START;
    // The movement type sits from bit 16 up: CUTTING is 2, giving 0x20000, with START as 0x1 and
    // NEW_PASS as 0x4000000.
    EXPECT_EQ(0x4020001u, flags);
    EXPECT_EQ(MovementType::CUTTING, NCMoveFlags::getMovementType(flags));
    EXPECT_EQ(0, NCMoveFlags::getCompensation(flags));
    EXPECT_EQ(1, NCMoveFlags::getCompensation(NCMoveFlags::COMPENSATION_LEFT));
    EXPECT_EQ(2, NCMoveFlags::getCompensation(NCMoveFlags::COMPENSATION_RIGHT));
    // With the whole mask set neither side is selected, so the result is 0, the same as for no
    // compensation.
    EXPECT_EQ(0, NCMoveFlags::getCompensation(NCMoveFlags::COMPENSATION_MASK));
}

}  // namespace
