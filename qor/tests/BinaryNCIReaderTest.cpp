/*
 * Checks how the records of an operation's NCI turn into stream calls. Tests fill the operation
 * either through BinaryNCIWriter or with hand-built records sent to nci_manager, then run
 * BinaryNCIReader over it. The reader drives a RecordingNCStream, whose calls are compared as
 * lines of text, or an NCAnalyze, whose distances, times and extents are compared as numbers.
 * Records must go in before the import, and a test that changes the document's unit does so before
 * it stores them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "nc/NCAnalyze.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCParameterNames.h"
#include "nc/tests/RecordingStreams.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/Records.h"

using mastercam::BinaryNCIReader;
using mastercam::nci_bin;
namespace control = mastercam::control;

namespace {

// Zeroes the whole record first, so a field that a test doesn't set reads as 0 instead of stack
// garbage. The cast to void* keeps compilers from warning about memset on a class type.
nci_bin makeRecord(int16_t code, uint8_t section = 0) {
    nci_bin record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.code = code;
    record.section = section;
    return record;
}

// The sign of the speed carries the direction: -1200 reads back as 1200 with clockwise false,
// which ToolRecords checks.
nci_bin tool1001() {
    nci_bin record = makeRecord(mastercam::NCI_TOOL_CHANGE);
    record.tool_change.spindle_speed = -1200;
    return record;
}

// A negative feed stands for the feed of the move before. Section 1 makes it a turning move, whose
// coordinates the reader swaps.
nci_bin linear(double x, double y, double z, double feed, uint8_t section = 0) {
    nci_bin record = makeRecord(mastercam::NCI_LINEAR, section);
    record.move.end[0] = x;
    record.move.end[1] = y;
    record.move.end[2] = z;
    record.move.feed = feed;
    return record;
}

// One hole at (0,0,-10), fed at 50 from a start height of 5. first_peck stays 0, so a test that
// wants pecks sets it on the result.
nci_bin cycle81(int16_t type) {
    nci_bin record = makeRecord(mastercam::NCI_CYCLE);
    record.cycle.type = type;
    record.cycle.hole[2] = -10;
    record.cycle.feed = 50;
    record.cycle.start[2] = 5;
    record.cycle.heights[0] = 5;
    record.cycle.heights[1] = 2;  // clearance 2
    record.cycle.heights[2] = 0;  // top 0
    return record;
}

// Lines of `calls` that begin with `prefix`.
std::vector<std::string> linesOf(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // rfind with position 0 can match only at the start of the line, so the rest isn't
        // searched. An empty prefix matches every line.
        if (call.rfind(prefix, 0) == 0) {
            found.push_back(call);
        }
    }
    return found;
}

// Tests call store and then import; `stream` and `stopped` hold the outcome of the latest import
// only.
class BinaryNCIReaderTest : public HostOperationTest {
protected:
    // Puts the records into the operation's NCI as one closed section.
    void store(const std::vector<nci_bin>& records) {
        nci_bin start = makeRecord(mastercam::NCI_CLEAR);
        bool ok = false;
        // NCI_START has to come before the appends. RecordCases stores again and again into the
        // same operation and expects only the newest records back, so starting must also drop the
        // old ones.
        mastercam::nci_manager(opId, mastercam::NCI_START, &start, nullptr, &ok);
        ASSERT_TRUE(ok);
        for (nci_bin record : records) {
            mastercam::nci_manager(opId, mastercam::NCI_APPEND, &record, nullptr, &ok);
            ASSERT_TRUE(ok);
        }
        // The closing record takes its section from the first record, or 0 for an empty list. With
        // mixed records, such as a milling tool change followed by a turning move, the section is
        // therefore closed as the first one's kind.
        nci_bin close = makeRecord(mastercam::NCI_CLOSE, records.empty() ? 0 : records[0].section);
        mastercam::nci_manager(opId, mastercam::NCI_CLOSE_SECTION, &close, nullptr, &ok);
        ASSERT_TRUE(ok);
    }

    bool import(bool stopAtUnknownCycle = true) {
        // A new reader for each import keeps state from an earlier one out. The option must be set
        // before import runs, and stoppedAtUnknownCycle has an answer only after it.
        BinaryNCIReader reader(opId);
        reader.setStopAtUnknownCycle(stopAtUnknownCycle);
        stream.clear();
        bool ok = reader.import(stream);
        stopped = reader.stoppedAtUnknownCycle();
        return ok;
    }

    RecordingNCStream stream;
    bool stopped = false;
};

}  // namespace

TEST_F(BinaryNCIReaderTest, WhatTheWriterWroteReadsBack) {
    using namespace NCMoveFlags;
    mastercam::BinaryNCIWriter writer(opId);
    // The parameter is added before beginDocument and has to come back as the one
    // setStringParameter call.
    writer.addParameter(10005, u"finish");
    ASSERT_TRUE(writer.beginDocument());
    ASSERT_TRUE(writer.beginSection());
    ASSERT_TRUE(writer.toolChange());
    ASSERT_TRUE(writer.linear(Vector3D(3, 2, 3), 400, START | COMPENSATION_LEFT));
    ASSERT_TRUE(writer.linear(Vector3D(3, 0, 3), 300, COMPENSATION_RIGHT));
    // Centre, end point, plane normal, feed and flags. The arc starts at the last end point
    // (3,0,3), 3 away from the centre (3,0,0), as is its end (3,3,0).
    ASSERT_TRUE(writer.arcCCW(Vector3D(3, 0, 0), Vector3D(3, 3, 0), Vector3D(1, 0, 0), 200, 0));
    // Counterclockwise about (0,-1,0) is the same turn as clockwise about (0,1,0), and the second
    // form is what reads back.
    ASSERT_TRUE(writer.arcCCW(Vector3D(0, 3, 0), Vector3D(-3, 3, 0), Vector3D(0, -1, 0), 200, 0));
    // The centre's z of 7 lies along the arc's axis, so it doesn't survive: it comes back as 0,
    // the z of the end point.
    ASSERT_TRUE(writer.arcCW(Vector3D(0, 0, 7), Vector3D(3, 0, 0), Vector3D(0, 0, 1), 200, END));
    // The tool axis has length 2 here and reads back with length 1, as (0,0,1).
    ASSERT_TRUE(writer.linear5D(Vector3D(4, 0, 3), Vector3D(0, 0, 2), 150, 0));
    ASSERT_TRUE(writer.rapid(Vector3D(4, 0, 50), 0));
    // With the cycle enabled, the feed to z -5 is written with flags 0 but reads back with 0x3, as
    // the hole feeds of hand-built cycles do.
    writer.setIntegerParameter(NCParameterName::DRILLING_CYCLE, 5);
    writer.setIntegerParameter(NCParameterName::ENABLE_DRILLING_CYCLE, 1);
    ASSERT_TRUE(writer.linear(Vector3D(4, 0, -5), 90, 0));
    ASSERT_TRUE(writer.endSection());
    ASSERT_TRUE(writer.endDocument());

    ASSERT_TRUE(import());
    const std::vector<std::string>& calls = stream.calls;
    EXPECT_EQ(calls.front(), "beginDocument");
    EXPECT_EQ(calls.back(), "endDocument");
    EXPECT_EQ(linesOf(calls, "setStringParameter"),
              std::vector<std::string>{"setStringParameter \"10005\" \"finish\""});
    // End points, feeds, compensation bits, arc directions and planes; arc
    // centres come back with the axial coordinate of their end point.
    const std::vector<std::string> moves = {
        "linear (3,2,3) 400 0x81",
        "linear (3,0,3) 300 0x100",
        "arcCCW (3,0,0) (3,3,0) (1,0,0) 200 0x0",
        "arcCW (0,3,0) (-3,3,0) (0,1,0) 200 0x0",
        "arcCW (0,0,0) (3,0,0) (0,0,1) 200 0x2",
        "linear5D (4,0,3) (0,0,1) 150 0x0",
        "rapid (4,0,50) 0x0",
    };
    // Each search goes on from the last match, which checks the order while letting other calls
    // lie between. After a miss `at` stays at the end, so the later moves fail too and only the
    // first message tells.
    auto at = calls.begin();
    for (const std::string& move : moves) {
        at = std::find(at, calls.end(), move);
        EXPECT_NE(at, calls.end()) << move << "\n" << stream.text();
    }
    // The drilling cycle starts, clears and tops at the height it was written
    // from and goes down to the hole.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "linear (4,0,-5) 90 0x3"), calls.end()) << stream.text();
    EXPECT_EQ(linesOf(calls, "beginSection").size(), 1u);
    EXPECT_EQ(stream.tools.size(), 1u);
}

// Drilling as the add-in writes it (rapid above each hole, feed down, rapid up)
// measures from the NCI read back as the toolpath was written.
TEST_F(BinaryNCIReaderTest, DrillingReadBackMeasuresAsWritten) {
    mastercam::BinaryNCIWriter writer(opId);
    ASSERT_TRUE(writer.beginDocument());
    ASSERT_TRUE(writer.beginSection());
    ASSERT_TRUE(writer.toolChange());
    for (double x : {8.0, 112.0}) {
        ASSERT_TRUE(writer.rapid(Vector3D(x, 8, 42), 0));
        ASSERT_TRUE(writer.rapid(Vector3D(x, 8, 41), 0));
        ASSERT_TRUE(writer.linear(Vector3D(x, 8, 15), 500, 0));
        ASSERT_TRUE(writer.rapid(Vector3D(x, 8, 42), 0));
    }
    ASSERT_TRUE(writer.endSection());
    ASSERT_TRUE(writer.endDocument());

    NCAnalyze analyse;
    ASSERT_TRUE(BinaryNCIReader(opId).import(analyse));
    const NCStatistics& s = analyse.document;
    // Each rapid once: the first one starts from nowhere and measures nothing.
    EXPECT_EQ(s.rapidMoves, 6);
    // Down 42 to 41 is 1, up 15 to 42 is 27, across from x 8 to 112 is 104, then 1 and 27 again:
    // 160 in all.
    EXPECT_DOUBLE_EQ(s.rapidDistance, 1 + 27 + 104 + 1 + 27);
    // The 6 rapids count as linear moves as well, next to the 2 feeds.
    EXPECT_EQ(s.linearMoves, 8);
    // The feeds carry no chain mark: leads, with their length and time.
    EXPECT_EQ(s.leadMoves + s.cuttingMoves, 2);
    EXPECT_DOUBLE_EQ(s.leadDistance + s.cuttingDistance, 2 * 26);
    // Each feed runs from 41 to 15, so 52 in all at 500 gives 0.104.
    EXPECT_DOUBLE_EQ(s.feedTime, 2 * 26 / 500.0);
    // The extents reach the holes' bottoms.
    EXPECT_EQ(s.getBoundingBox().minimum, Vector3D(8, 8, 15));
    EXPECT_EQ(s.getBoundingBox().maximum, Vector3D(112, 8, 42));
}

// The NCI holds the document's unit: an inch part's toolpath and tool read
// back as inches, and measure in millimetres as 25.4 times their numbers.
TEST_F(BinaryNCIReaderTest, NCIReadsInTheDocumentsUnit) {
    for (bool inches : {false, true}) {
        SCOPED_TRACE(inches ? "inches" : "millimetres");
        // The unit is changed before the session begins and the records are stored after both, so
        // storing and reading run under the unit being tested.
        mastercam::control::setDocumentUnit(inches ? mastercam::control::DocumentUnit::ENGLISH
                                                   : mastercam::control::DocumentUnit::METRIC);
        MasterCam::beginSession();
        nci_bin tool = makeRecord(mastercam::NCI_TOOL);
        tool.tool.host_type = static_cast<int16_t>(MasterCam::toHostToolType(TOOL_FLAT_END_MILL));
        // The same 0.25 is expected back in both units: the reader passes numbers on as they stand
        // and names their unit beside them.
        tool.tool.diameter = 0.25;
        nci_bin rapid = makeRecord(mastercam::NCI_RAPID);
        rapid.move.end[2] = 1;
        store({tool, tool1001(), rapid, linear(0, 0, 0, 20), linear(2, 0, 0, 20)});

        ASSERT_TRUE(import()) << stream.text();
        ASSERT_FALSE(stream.contexts.empty());
        ASSERT_FALSE(stream.tools.empty());
        const int32_t unit = inches ? UNIT_INCHES : UNIT_MILLIMETERS;
        EXPECT_EQ(stream.contexts.back().unit, unit);
        EXPECT_EQ(stream.tools.back().unit, unit);
        EXPECT_EQ(stream.tools.back().diameter, 0.25);

        NCAnalyze analyse;
        ASSERT_TRUE(BinaryNCIReader(opId).import(analyse));
        const double scale = inches ? 25.4 : 1.0;
        EXPECT_DOUBLE_EQ(analyse.document.rapidDistance, 0);
        // The feeds go from (0,0,1) down to the origin, 1, and on to x 2, another 2. That makes 3,
        // or 76.2 for inches.
        EXPECT_DOUBLE_EQ(analyse.document.leadDistance, 3 * scale);
        EXPECT_DOUBLE_EQ(analyse.document.maximumFeedrate, 20 * scale);
        // Distance and feed are both scaled by 25.4, so the time is 0.15 in either unit.
        EXPECT_DOUBLE_EQ(analyse.document.feedTime, 3.0 / 20);
        EXPECT_EQ(analyse.document.getBoundingBox().maximum, Vector3D(2, 0, 1) * scale);
    }
}

TEST_F(BinaryNCIReaderTest, RecordCases) {
    // One row for each list of records. `result` is what import returns, and an empty `absent`
    // means that nothing is forbidden.
    struct Case {
        const char* what;
        std::vector<nci_bin> records;
        bool stopAtUnknownCycle;
        bool result;
        std::vector<std::string> expected;  // in order, among the calls
        const char* absent;                 // a line prefix that must not appear
    };
    nci_bin lastFeed = linear(2, 0, 0, -1);
    // Host x 10 and z -5 in section 1 should read back as (-5,10,0). The last row puts the same
    // move after a tool change of section 0, where the import must fail.
    nci_bin turning = linear(10, 0, -5, 100, 1);
    nci_bin turningTool = tool1001();
    turningTool.section = 1;
    nci_bin repeat = makeRecord(mastercam::NCI_CYCLE_REPEAT);
    // Cycle type 9 is the unknown one. When the reader stops at it, the import still returns true
    // and closes section and document without reaching (7,7,7). Otherwise the hole is drilled and
    // NCI_CYCLE_END must come before the next move; the row with the open cycle lacks that record
    // and fails.
    const Case cases[] = {
        {"a negative feed is the last feed",
         {tool1001(), linear(1, 0, 0, 200), lastFeed},
         true,
         true,
         {"linear (1,0,0) 200 0x0", "linear (2,0,0) 200 0x0"},
         ""},
        {"turning maps (x, y, z) to (z, x, 0)",
         {turningTool, turning},
         true,
         true,
         {"linear (-5,10,0) 100 0x0"},
         ""},
        {"record 100 without a record 81", {tool1001(), repeat}, true, false, {"endDocument"}, "linear"},
        {"an unknown cycle ends the import",
         {tool1001(), cycle81(9), linear(7, 7, 7, 10)},
         true,
         true,
         {"endSection", "endDocument"},
         "linear (7,7,7)"},
        {"an unknown cycle read as counter boring",
         {tool1001(), cycle81(9), makeRecord(mastercam::NCI_CYCLE_END), linear(7, 7, 7, 10)},
         false,
         true,
         {"linear (0,0,-10) 50 0x3", "linear (7,7,7) 10 0x0"},
         ""},
        {"a move inside an open cycle",
         {tool1001(), cycle81(5), linear(7, 7, 7, 10)},
         true,
         false,
         {},
         "linear (7,7,7)"},
        {"a record of another section kind", {tool1001(), turning}, true, false, {}, "linear (-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.records);
        EXPECT_EQ(import(c.stopAtUnknownCycle), c.result) << stream.text();
        // The document is ended even when the import fails, so a stream always gets its closing
        // call.
        EXPECT_EQ(stream.last(), "endDocument");
        auto at = stream.calls.begin();
        for (const std::string& line : c.expected) {
            at = std::find(at, stream.calls.end(), line);
            EXPECT_NE(at, stream.calls.end()) << line << "\n" << stream.text();
        }
        // Needed because linesOf finds every line for an empty prefix.
        if (*c.absent != 0) {
            EXPECT_TRUE(linesOf(stream.calls, c.absent).empty()) << stream.text();
        }
        // The expectation is read from the row's text: only rows with "unknown" in `what` may
        // stop. Rewording a row can therefore change what is checked here.
        EXPECT_EQ(stopped, c.stopAtUnknownCycle && std::string(c.what).find("unknown") != std::string::npos);
    }

    // No such operation.
    BinaryNCIReader reader(opId + 100);
    // The import helper is tied to opId, so this reader is run by hand and the calls of the last
    // row are cleared first.
    stream.clear();
    EXPECT_FALSE(reader.import(stream));
    EXPECT_EQ(stream.text(), "beginDocument\nendDocument");
}

// The pecks of a drill cycle re-approach by the small distance of the
// cycle's unit: the NCI's unit record, or the document's unit without one.
TEST_F(BinaryNCIReaderTest, PeckCyclesReapproachInTheirUnit) {
    struct Case {
        bool inchDocument;
        int unitRecord;  // -1: none
        double clearance;
    } cases[] = {
        {false, -1, 0.125},
        {true, -1, 0.005},
        {true, 1, 0.125},
        {false, 0, 0.005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inchDocument) + " " + std::to_string(c.unitRecord));
        control::setDocumentUnit(c.inchDocument ? control::DocumentUnit::ENGLISH
                                                : control::DocumentUnit::METRIC);
        MasterCam::beginSession();
        nci_bin deep = cycle81(1);
        deep.cycle.first_peck = 3;
        std::vector<nci_bin> records = {tool1001()};
        if (c.unitRecord >= 0) {
            nci_bin unit = makeRecord(mastercam::NCI_CYCLE_UNIT);
            unit.flag = static_cast<int16_t>(c.unitRecord);
            // The unit record goes in ahead of the cycle it applies to.
            records.push_back(unit);
        }
        records.push_back(deep);
        records.push_back(makeRecord(mastercam::NCI_CYCLE_END));
        store(records);
        ASSERT_TRUE(import()) << stream.text();
        std::vector<double> again;
        for (const std::string& line : linesOf(stream.calls, "rapid ")) {
            Vector3D point;
            // The flags end the line, so this keeps the re-approaches and leaves out the other
            // rapids, such as the retracts.
            if (line.ends_with(formatFlags(NCMoveFlags::PECK_REAPPROACH)) &&
                readPoint(line, "rapid ", point)) {
                again.push_back(point.z);
            }
        }
        // Pecks of 3 from top 0 reach -3, -6 and -9 before the hole's bottom at -10, hence three
        // re-approaches. With a clearance of 0.125 they stop at -2.875, -5.875 and -8.875.
        ASSERT_EQ(again.size(), 3u) << stream.text();
        for (size_t i = 0; i < again.size(); ++i) {
            EXPECT_NEAR(again[i], -3.0 * double(i + 1) + c.clearance, 1e-12);
        }
    }
    // The unit is set through a free function and not held by this test's objects, so it is put
    // back to metric for whatever runs next.
    control::setDocumentUnit(control::DocumentUnit::METRIC);
}

// A turning NCI drills along the turning axis (its host Z, read as X), with
// no peck, and stays in the XY plane; cycle type 5 bores with a spindle stop.
TEST_F(BinaryNCIReaderTest, TurningAndStopBoringCycles) {
    nci_bin turningTool = tool1001();
    turningTool.section = 1;
    nci_bin deep = cycle81(1);
    deep.section = 1;
    // A peck of 3 would split the hole of 10 in milling; here a single linear move has to remain.
    deep.cycle.first_peck = 3;
    nci_bin end = makeRecord(mastercam::NCI_CYCLE_END, 1);
    store({turningTool, deep, end});
    ASSERT_TRUE(import()) << stream.text();
    std::vector<Vector3D> moves;
    for (const std::string& line : stream.calls) {
        Vector3D point;
        if (readPoint(line, "rapid ", point) || readPoint(line, "linear ", point)) {
            moves.push_back(point);
        }
    }
    ASSERT_FALSE(moves.empty());
    for (const Vector3D& point : moves) {
        EXPECT_EQ(point.z, 0) << stream.text();
    }
    EXPECT_EQ(linesOf(stream.calls, "linear ").size(), 1u) << stream.text();
    EXPECT_NE(std::find(stream.calls.begin(), stream.calls.end(), "linear (-10,0,0) 50 0x3"),
              stream.calls.end())
        << stream.text();
    // The last two calls end the section and the document, so the third from the end is the last
    // move: back to the start height 5, now along X.
    EXPECT_EQ(stream.calls[stream.calls.size() - 3], "rapid (5,0,0) 0x0") << stream.text();

    store({tool1001(), cycle81(5), makeRecord(mastercam::NCI_CYCLE_END)});
    ASSERT_TRUE(import()) << stream.text();
    // The two reserved4 calls must fall between the feed to the bottom and the rapid back to the
    // start height.
    const std::vector<std::string> stop = {"linear (0,0,-10) 50 0x3", "reserved4 7", "reserved4 6",
                                           "rapid (0,0,5) 0x0"};
    auto at = stream.calls.begin();
    for (const std::string& line : stop) {
        at = std::find(at, stream.calls.end(), line);
        EXPECT_NE(at, stream.calls.end()) << line << "\n" << stream.text();
    }
}

TEST_F(BinaryNCIReaderTest, NoRecordsAnswersFalseAfterEndDocument) {
    // Nothing was stored, so the operation exists but has no records. The outcome is the same as
    // for an operation that doesn't exist.
    EXPECT_FALSE(import());
    EXPECT_EQ(stream.text(), "beginDocument\nendDocument");
}

TEST_F(BinaryNCIReaderTest, ToolRecords) {
    nci_bin comment = makeRecord(mastercam::NCI_TOOL_COMMENT);
    std::strcpy(comment.tool_text, "roughing mill");
    nci_bin chuck = makeRecord(mastercam::NCI_TOOL_CHUCK);
    // The text around the braces is no part of the holder. "0 40" gives section {0,40}, and "35<"
    // gives {35,40}, repeating the 40 before it.
    std::strcpy(chuck.tool_text, "  BT40 $holder{0 40 35<} long ");
    nci_bin tool = makeRecord(mastercam::NCI_TOOL);
    tool.tool.number = 12;
    tool.tool.host_type = static_cast<int16_t>(MasterCam::toHostToolType(TOOL_BULL_NOSE_END_MILL));
    tool.tool.diameter = 10;
    tool.tool.corner_radius = 8;  // more than half the diameter
    tool.tool.taper = -3;
    tool.tool.coolant = 32;
    tool.tool.diameter_offset = 3;
    nci_bin value = makeRecord(mastercam::NCI_TOOL_VALUE);
    value.flag = 1;
    nci_bin dimensions = makeRecord(mastercam::NCI_TOOL_DIMENSIONS);
    // The first value is read as the flute length. The third is so small that the shaft diameter
    // becomes 0 instead of a sliver.
    const double sizes[6] = {20, 25, 1e-12, 60, 50, 30};
    std::memcpy(dimensions.reals, sizes, sizeof sizes);
    // The tool's records all come before the tool change, and together they must give a single
    // tool.
    store({comment, chuck, tool, value, dimensions, tool1001(), linear(1, 1, 1, 10)});

    ASSERT_TRUE(import()) << stream.text();
    ASSERT_EQ(stream.tools.size(), 1u);
    const NCTool& read = stream.tools[0];
    EXPECT_EQ(read.description, u"roughing mill");
    EXPECT_EQ(read.number, 12u);
    EXPECT_EQ(read.type, TOOL_BULL_NOSE_END_MILL);
    // The radius of 8 is cut to half the diameter of 10.
    EXPECT_EQ(read.cornerRadius, 5);
    // The negative taper of -3 reads as 0.
    EXPECT_EQ(read.taperAngle, 0);
    // Coolant is translated, not copied: the record's 32 comes back as 2.
    EXPECT_EQ(read.coolant, 2u);
    EXPECT_EQ(read.diameterOffset, 3);
    EXPECT_EQ(read.capabilities, 2u);
    EXPECT_EQ(read.fluteLength, 20);
    EXPECT_EQ(read.shaftDiameter, 0);  // below 1e-9
    EXPECT_FALSE(read.clockwise);      // the tool change's negative speed
    EXPECT_EQ(read.spindleSpeed, 1200);
    // The chuck's holder definition wins over the dimensions' cylinder.
    EXPECT_EQ(read.holderSections, (std::vector<ToolGeometry::Section>{{0, 40}, {35, 40}}));
}
