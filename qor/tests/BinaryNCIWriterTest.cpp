/*
 * Drives BinaryNCIWriter against a simulated Mastercam host and checks what the host holds
 * afterwards: the operation's records, the log of host calls and some fields of the operation
 * itself. A session runs beginDocument, beginSection, moves, endSection, endDocument. The first
 * move or cycle also writes a start block, so the context and the added parameters are given
 * before it. The writer carries state from one move to the next, such as compensation, an open
 * cut, the last position and stored cycle values, which is why independent cases get a new writer
 * on the same operation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "geometry/NCContext.h"
#include "geometry/NCTool.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCParameterNames.h"
#include "nc/NCStreamDefaultImpl.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Nci.h"
#include "standins/mastercam/NciControl.h"
#include "standins/mastercam/OperationControl.h"
#include "testsupport/TestEnvironment.h"

using mastercam::BinaryNCIWriter;
using mastercam::nci_bin;
using mastercam::nci_cycle;
namespace control = mastercam::control;
namespace name = NCParameterName;

namespace {

constexpr uint32_t START = NCMoveFlags::START;
constexpr uint32_t END = NCMoveFlags::END;
constexpr uint32_t LEFT = NCMoveFlags::COMPENSATION_LEFT;

// Holds one writer for the fixture's operation, plus helpers that read back from the host. A test
// may replace the writer while opId stays, so records() and the call log still refer to the same
// operation.
class BinaryNCIWriterTest : public HostOperationTest {
protected:
    void SetUp() override {
        // The tool diameter set here is the one ADocumentWithoutMovesReplacesTheNCI expects to
        // find in the host's tool record.
        startWith([](mastercam::operation& record) {
            record.program_number = 7;
            record.tool.dia = 6.0;
        });
        // Comes after startWith because the writer is tied to the operation number when it is
        // constructed.
        writer = std::make_unique<BinaryNCIWriter>(opId);
    }

    // beginDocument and an open section; the call log starts after them.
    void open() {
        // A failing ASSERT_TRUE returns from this helper alone, and it needs a void function to do
        // so; the calling test then runs on.
        ASSERT_TRUE(writer->beginDocument());
        ASSERT_TRUE(writer->beginSection());
        // The exact call lists in the tests begin with the first move, so whatever the log holds
        // up to here has to go.
        control::clearCalls();
    }

    // Closes the section and the document, so the next writer starts anew.
    void close() {
        ASSERT_TRUE(writer->endSection());
        ASSERT_TRUE(writer->endDocument());
    }

    // Reduces the log to two host functions, so the exact comparisons do not depend on other host
    // calls made in between.
    std::vector<std::string> nciCalls() const {
        std::vector<std::string> lines;
        for (const std::string& call : control::calls()) {
            // With start position 0, rfind can match at the very front alone, which makes it a
            // starts-with test that does not search the rest of the string.
            if (call.rfind("nci_manager", 0) == 0 || call.rfind("bnci_write_to_disk", 0) == 0) {
                lines.push_back(call);
            }
        }
        return lines;
    }
    // Fetches the host's records anew on each call and returns a copy, so a vector taken earlier
    // does not show later writes.
    std::vector<nci_bin> records() const { return control::nciRecords(opId); }
    // The records of one code, in order.
    std::vector<nci_bin> recordsOf(int16_t code) const {
        std::vector<nci_bin> found;
        for (const nci_bin& record : records()) {
            if (record.code == code) {
                found.push_back(record);
            }
        }
        return found;
    }
    // Gives the bare sequence of record kinds, enough to catch a missing, extra or misplaced
    // record without comparing contents.
    std::vector<int16_t> codes() const {
        std::vector<int16_t> list;
        for (const nci_bin& record : records()) {
            list.push_back(record.code);
        }
        return list;
    }
    // Builds a log entry as the host writes it. A negative action is left out: for operation 1,
    // ("nci_manager", 3, -2) gives "nci_manager 1 3 -2", while ("bnci_write_to_disk", -1, 1) gives
    // "bnci_write_to_disk 1 1".
    std::string line(const char* call, int action, int code) const {
        return std::string(call) + " " + std::to_string(opId) +
               (action >= 0 ? " " + std::to_string(action) : "") + " " + std::to_string(code);
    }

    std::unique_ptr<BinaryNCIWriter> writer;
};

// Taking a reference to an array of exactly three doubles makes a plain pointer or an array of
// another length a compile error.
Vector3D point(const double (&p)[3]) { return Vector3D(p[0], p[1], p[2]); }

}  // namespace

// The first move brings the whole start block with it. Both cases go to the same target, so they
// differ only in whether a move record of its own follows that block.
TEST_F(BinaryNCIWriterTest, StartBlockBeforeTheFirstMove) {
    struct Case {
        const char* what;
        bool rapid;
    };
    for (const Case& c : {Case{"first move a rapid", true}, Case{"first move linear", false}}) {
        SCOPED_TRACE(c.what);
        // The start block belongs to a writer's first move, so the second case needs a writer that
        // has not moved yet.
        writer = std::make_unique<BinaryNCIWriter>(opId);
        NCContext context;
        // A quarter turn about Z, chosen so that transformed and untransformed points differ:
        // target (1, 2, 3) becomes 1*(0, 1, 0) + 2*(-1, 0, 0) + 3*(0, 0, 1) = (-2, 1, 3), the
        // value expected for the first point and the start mark below.
        context.plane = Matrix3x3::fromAxes(Vector3D(0, 1, 0), Vector3D(-1, 0, 0), Vector3D(0, 0, 1));
        writer->setContext(context);
        // Waits in the writer until the start block is written. The host then gets it under code
        // 10000 with the remainder as its number: 10005 - 10000 = 5.
        writer->addParameter(10005, u"Schlichten");
        open();
        const Vector3D target(1, 2, 3);
        ASSERT_TRUE(c.rapid ? writer->rapid(target, 0) : writer->linear(target, 500, 0));
        // The lists are compared whole, so an extra, missing or swapped host call fails the test.
        // The parameter's entry is appended after these because the start block ends with the
        // added parameters.
        std::vector<std::string> expected = {
            line("nci_manager", 3, -2), line("nci_manager", 1, -4),          line("nci_manager", 1, -6),
            line("nci_manager", 5, 0),  line("bnci_write_to_disk", -1, -11),
        };
        expected.push_back(line("nci_manager", 1, 10000));
        // The start block's rapid is the way to the first point: a first
        // rapid writes no second record, a first feed move no positioning one.
        if (!c.rapid) {
            expected.push_back(line("bnci_write_to_disk", -1, 1));
        }
        EXPECT_EQ(nciCalls(), expected);

        // The host's first and start points lie in the context's plane; the
        // start block's rapid is an NC point like the move itself, so the
        // toolpath read back starts where its first move goes.
        std::vector<nci_bin> written = records();
        EXPECT_EQ(point(recordsOf(mastercam::NCI_FIRST_POINT)[0].point.point), Vector3D(-2, 1, 3));
        EXPECT_EQ(point(recordsOf(mastercam::NCI_START_MARK)[0].point.point), Vector3D(-2, 1, 3));
        for (const nci_bin& rapid : recordsOf(mastercam::NCI_RAPID)) {
            EXPECT_EQ(point(rapid.move.end), target);
        }
        if (!c.rapid) {
            EXPECT_EQ(point(written.back().move.end), target);
        }
        EXPECT_EQ(recordsOf(mastercam::NCI_PARAMETER)[0].parameter.number, 5);
        EXPECT_STREQ(recordsOf(mastercam::NCI_PARAMETER)[0].parameter.text, "Schlichten");
        EXPECT_EQ(recordsOf(mastercam::NCI_MOVEMENT_TYPE).size(), 1u);
        // The operation counts as in process while the document is open;
        // SectionsAndTheClosingBlock sees 0 once endDocument has run.
        EXPECT_EQ(mastercam::OperationInProcess(opId, false), 1);
        close();

        // Collects the end points of the rapids and linear moves the reader sends, dropping feed
        // and flags. Other stream calls fall through to NCStreamDefaultImpl, and add answers true
        // so that no move is reported as failed.
        struct Positions final : NCStreamDefaultImpl {
            bool rapid(const Vector3D& to, uint32_t) override { return add(to); }
            bool linear(const Vector3D& to, double, uint32_t) override { return add(to); }
            bool add(const Vector3D& to) {
                seen.push_back(to);
                return true;
            }
            std::vector<Vector3D> seen;
        } positions;
        ASSERT_TRUE(mastercam::BinaryNCIReader(opId).import(positions));
        // One rapid there, then the feed move: no move to where the tool already is.
        EXPECT_EQ(positions.seen, std::vector<Vector3D>(c.rapid ? 1 : 2, target));
    }
    // beginDocument set the operation's start point in the host.
    const mastercam::operation* live = control::findOperation(opId);
    EXPECT_EQ(live->start_point[0], 99.0);
    EXPECT_EQ(live->start_point_set, 1);
}

// Compensation depends on the previous move as well as on the flags, so the four moves form one
// sequence and cannot be reordered or split between writers.
TEST_F(BinaryNCIWriterTest, CompensationCodesAndMovementTypes) {
    writer->setIntegerParameter(name::MOVEMENT_TYPE, 9);  // kept for the start block
    EXPECT_TRUE(nciCalls().empty());
    open();
    ASSERT_TRUE(writer->linear(Vector3D(1, 0, 0), 100, LEFT | START));
    ASSERT_TRUE(writer->linear(Vector3D(2, 0, 0), 100, LEFT));
    // LEFT is missing here although the move before had it. That change gives code 140 for this
    // one move; the next move without LEFT has code 0.
    ASSERT_TRUE(writer->linear(Vector3D(3, 0, 0), 100, END));
    ASSERT_TRUE(writer->setIntegerParameter(name::MOVEMENT_TYPE, 1));  // written at once
    ASSERT_TRUE(writer->linear(Vector3D(4, 0, 0), 100, 0));

    std::vector<nci_bin> moves = recordsOf(mastercam::NCI_LINEAR);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].move.compensation, 41);
    EXPECT_EQ(moves[1].move.compensation, 41);
    EXPECT_EQ(moves[2].move.compensation, 140);
    EXPECT_EQ(moves[3].move.compensation, 0);
    // The marks add up: START gives 1 and END gives 2, so a move with both flags has 3, as the arc
    // tests expect.
    EXPECT_EQ(moves[0].move.marks, 1);
    EXPECT_EQ(moves[2].move.marks, 2);
    std::vector<nci_bin> types = recordsOf(mastercam::NCI_MOVEMENT_TYPE);
    ASSERT_EQ(types.size(), 2u);
    // The records hold host codes and not the values passed in: the 9 kept for the start block
    // arrives as 2, the 1 set between moves as 4.
    EXPECT_EQ(types[0].movement_type.code, 2);
    EXPECT_EQ(types[1].movement_type.code, 4);

    // The two arrays are paired by index, so they must stay equally long; values[8] = 12, for
    // example, belongs to codes[8] = 2. The last entries show that 17 and the negative value -1
    // both give 0.
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, -1};
    const int codes[] = {0, 4, 1, 1, 5, 7, 7, 2, 2, 0, 0, 1, 1, 0, 0};
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(BinaryNCIWriter::hostMovementCode(values[i]), codes[i]) << values[i];
    }
}

// The stored direction is taken about the positive axis: 3 is counter-clockwise and 2 clockwise. A
// normal along a negative axis therefore swaps the two, so counter-clockwise about -Z gives 2, and
// clockwise about -Z or -Y gives 3.
TEST_F(BinaryNCIWriterTest, ArcsInThePrincipalPlanes) {
    struct Case {
        const char* what;
        bool clockwise;
        Vector3D normal;
        int16_t code;
        int16_t plane;
        Vector3D end;  // in plane coordinates
    };
    // Centre at the origin, start (0, 0, 0) + radius along the first plane axis.
    const Case cases[] = {
        {"counter-clockwise about +Z", false, Vector3D(0, 0, 1), 3, 0, Vector3D(0, 5, 0)},
        {"counter-clockwise about -Z is clockwise about +Z", false, Vector3D(0, 0, -1), 2, 0,
         Vector3D(0, 5, 0)},
        {"clockwise about -Z", true, Vector3D(0, 0, -1), 3, 0, Vector3D(0, 5, 0)},
        {"about +X: YZ stores (y, z, x)", false, Vector3D(1, 0, 0), 3, 1, Vector3D(0, 5, 0)},
        {"about -Y: XZ stores (x, z, -y)", true, Vector3D(0, -1, 0), 3, 2, Vector3D(0, 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writer = std::make_unique<BinaryNCIWriter>(opId);
        open();
        // For the YZ and XZ planes, end and centre are both shifted by 1 along the normal. The
        // third stored coordinate is then not zero, which lets the checks below see its place and
        // its sign.
        Vector3D end = c.plane == 0   ? Vector3D(0, 5, 0)
                       : c.plane == 1 ? Vector3D(1, 0, 5)
                                      : Vector3D(0, 1, 5);
        Vector3D center = c.plane == 0   ? Vector3D(0, 0, 0)
                          : c.plane == 1 ? Vector3D(1, 0, 0)
                                         : Vector3D(0, 1, 0);
        ASSERT_TRUE(writer->rapid(Vector3D(5, 0, 0), 0));
        ASSERT_TRUE(c.clockwise ? writer->arcCW(center, end, c.normal, 250, START | END)
                                : writer->arcCCW(center, end, c.normal, 250, START | END));
        // The section is still open at this point, so no closing record follows and the last
        // record is the arc itself.
        const nci_bin arc = records().back();
        EXPECT_EQ(arc.code, c.code);
        EXPECT_EQ(arc.arc.plane, c.plane);
        EXPECT_EQ(arc.arc.feed, 250);
        // START | END on a single arc gives 1 + 2 = 3.
        EXPECT_EQ(arc.arc.marks, 3);
        Vector3D stored = point(arc.arc.end);
        if (c.plane == 1) {
            // The end (1, 0, 5) is stored as (0, 5, 1).
            EXPECT_EQ(stored, Vector3D(end.y, end.z, end.x));
        } else if (c.plane == 2) {
            // The end (0, 1, 5) is stored as (0, 5, -1): the third coordinate is negated here,
            // unlike in the YZ plane.
            EXPECT_EQ(stored, Vector3D(end.x, end.z, -end.y));
        } else {
            EXPECT_EQ(stored, end);
        }
    }
    // Full circles are refused with false, even about +Z and with a section open, so a caller has
    // to send them in another form.
    EXPECT_FALSE(writer->circleCCW(Vector3D(), Vector3D(5, 0, 0), Vector3D(0, 0, 1), 100, 0));
}

// Such an arc has no arc record to go into, so the writer splits it into linear moves. The chords
// must keep to the circle, meet the tolerance and carry the arc's marks as if they were one move.
TEST_F(BinaryNCIWriterTest, ArcsOffThePrincipalPlanesBecomeChords) {
    // A quarter circle of radius 10 in the plane x + y = 0 about the origin.
    const Vector3D normal = Vector3D(1, 1, 0).normalized();
    // Start and end are both at right angles to the normal and to each other, at distance 10 from
    // the origin, which makes the shorter way between them a quarter turn.
    const Vector3D start(0, 0, 10);
    const Vector3D end = Vector3D(1, -1, 0).normalized() * 10;
    struct Case {
        const char* what;
        double tolerance;
        // At radius 10 and tolerance 0.01 one chord may span 2 * acos(1 - 0.01 / 10) = 0.0894 rad.
        // The quarter turn of 1.5708 rad takes 17.56 of these, rounded up to 18.
        size_t chords;
    };
    // Zero and NaN both fall back to 0.01, hence the same 18 chords. NaN has a case of its own
    // because ordered comparisons with it are false, so a check such as "tolerance <= 0" does not
    // catch it.
    for (const Case& c :
         {Case{"tolerance 0.01", 0.01, 18}, Case{"no tolerance: 0.01 mm", 0.0, 18},
          Case{"NaN: 0.01 mm", std::nan(""), 18}, Case{"tolerance above the radius", 20, 1}}) {
        SCOPED_TRACE(c.what);
        writer = std::make_unique<BinaryNCIWriter>(opId);
        writer->setChordTolerance(c.tolerance);
        open();
        ASSERT_TRUE(writer->rapid(start, 0));
        // The sign of this triple product tells which direction covers the quarter turn. Here
        // start x end is about (70.7, 70.7, 0) and its product with the normal is 100, so arcCCW
        // is called; the other direction would sweep three quarters and change the chord counts.
        bool counterClockwiseReachesEnd = normal.dot(start.cross(end)) > 0;
        ASSERT_TRUE(counterClockwiseReachesEnd ? writer->arcCCW(Vector3D(), end, normal, 100, START | END)
                                               : writer->arcCW(Vector3D(), end, normal, 100, START | END));
        std::vector<nci_bin> chords = recordsOf(mastercam::NCI_LINEAR);
        ASSERT_EQ(chords.size(), c.chords);
        // START goes to the first chord and END to the last. When the arc becomes a single chord,
        // that chord takes both and has 3.
        EXPECT_EQ(chords.front().move.marks, c.chords == 1 ? 3 : 1);
        EXPECT_EQ(chords.back().move.marks, c.chords == 1 ? 3 : 2);
        EXPECT_EQ(point(chords.back().move.end), end);
        for (const nci_bin& chord : chords) {
            // Distance 10 from the centre together with a zero component along the normal puts
            // each chord's end on the circle; one check alone would accept points on a sphere or
            // anywhere in the plane.
            EXPECT_NEAR(point(chord.move.end).getLength(), 10, 1e-9);
            EXPECT_NEAR(point(chord.move.end).dot(normal), 0, 1e-9);
        }
        if (c.chords > 2) {
            // A chord in the middle carries no mark, otherwise the cut would open or close partway
            // along the arc. Two chords or fewer have no middle to look at.
            EXPECT_EQ(chords[1].move.marks, 0);
        }
        close();
    }

    // An arc ending where it starts has no sweep: one linear move.
    writer = std::make_unique<BinaryNCIWriter>(opId);
    open();
    ASSERT_TRUE(writer->rapid(start, 0));
    ASSERT_TRUE(writer->arcCCW(Vector3D(), start, normal, 100, 0));
    EXPECT_EQ(recordsOf(mastercam::NCI_LINEAR).size(), 1u);
}

// The cycle values are stored first and the enabling parameter comes last. The next linear move is
// then written as a drilling cycle: its target is the bottom of the hole and its feed the cycle's
// feed.
TEST_F(BinaryNCIWriterTest, DrillingCycle) {
    open();
    writer->setFloatParameter(name::FIRST_HOLE_Z, 20);
    writer->setFloatParameter(name::DWELL, 0.5);
    writer->setFloatParameter(name::FIRST_PECK, 2);
    writer->setFloatParameter(name::SUBSEQUENT_PECK, 1.5);
    writer->setFloatParameter(name::PECK_CLEARANCE, 0.25);
    writer->setFloatParameter(name::RETRACT_AMOUNT, 0.75);
    writer->setFloatParameter(name::SHIFT, 0.1);
    writer->setIntegerParameter(name::DRILLING_CYCLE, 1);
    writer->setIntegerParameter(name::ENABLE_DRILLING_CYCLE, 1);
    ASSERT_TRUE(writer->linear(Vector3D(4, 5, -10), 80, 0));
    ASSERT_TRUE(writer->linear(Vector3D(9, 9, 9), 80, 0));  // the cycle took one move

    // Only the last three codes are compared, because the start block stands in front of them. The
    // enabled cycle is written together with its end record, and the second linear move is an
    // ordinary one again.
    std::vector<int16_t> written = codes();
    std::vector<int16_t> tail(written.end() - 3, written.end());
    EXPECT_EQ(tail,
              (std::vector<int16_t>{mastercam::NCI_CYCLE, mastercam::NCI_CYCLE_END, mastercam::NCI_LINEAR}));
    EXPECT_EQ(recordsOf(mastercam::NCI_LINEAR).size(), 1u);
    // The start block positions above the first hole.
    EXPECT_EQ(point(recordsOf(mastercam::NCI_FIRST_POINT)[0].point.point), Vector3D(4, 5, 20));

    const nci_bin cycle = recordsOf(mastercam::NCI_CYCLE)[0];
    EXPECT_EQ(cycle.cycle.type, 1);
    EXPECT_EQ(point(cycle.cycle.hole), Vector3D(4, 5, -10));
    EXPECT_EQ(point(cycle.cycle.start), Vector3D(4, 5, 20));
    EXPECT_EQ(cycle.cycle.dwell, 0.5);
    EXPECT_EQ(cycle.cycle.feed, 80);
    EXPECT_EQ(cycle.cycle.first_peck, 2);
    EXPECT_EQ(cycle.cycle.subsequent_peck, 1.5);
    EXPECT_EQ(cycle.cycle.peck_clearance, 0.25);
    EXPECT_EQ(cycle.cycle.retract_amount, 0.75);
    EXPECT_EQ(cycle.cycle.shift, 0.1);
    // The reader's clearance s - (h1 - h2) and top s - (h1 - h3) give back the
    // start height the cycle begins from.
    const double s = cycle.cycle.start[2];
    EXPECT_EQ(s - (cycle.cycle.heights[0] - cycle.cycle.heights[1]), 20);
    EXPECT_EQ(s - (cycle.cycle.heights[0] - cycle.cycle.heights[2]), 20);
    EXPECT_EQ(cycle.cycle.heights[0], 20);
}

// writeCycle and writeCycleEnd put out one record each, without ENABLE_DRILLING_CYCLE and without
// a linear move to turn into a cycle. The caller thus decides when the closing record is written.
TEST_F(BinaryNCIWriterTest, SeparateCycleWriters) {
    // Outside a section nothing is written.
    EXPECT_FALSE(writer->writeCycle(Vector3D(1, 1, 0), 50));
    EXPECT_FALSE(writer->writeCycleEnd(0));
    open();
    writer->setFloatParameter(name::FIRST_HOLE_Z, 15);
    writer->setFloatParameter(name::DWELL, 0.5);
    writer->setFloatParameter(name::FIRST_PECK, 3);
    writer->setIntegerParameter(name::DRILLING_CYCLE, 2);
    ASSERT_TRUE(writer->writeCycle(Vector3D(4, 5, -10), 80));  // the stored values
    // Ends at Z 30, away from the first-hole height of 15, so the start of the next cycle shows
    // which of its coordinates come from this rapid.
    ASSERT_TRUE(writer->rapid(Vector3D(7, 7, 30), 0));
    // The values given here replace the stored ones for that call; dwell and first peck differ
    // from the stored 0.5 and 3 to make this visible. The height is not among them and still comes
    // from FIRST_HOLE_Z.
    BinaryNCIWriter::CycleValues values;
    values.dwell = 1;
    values.shift = 0.2;
    values.firstPeck = 4;
    values.subsequentPeck = 2;
    values.peckClearance = 0.3;
    values.retractAmount = 0.6;
    ASSERT_TRUE(writer->writeCycle(Vector3D(8, 8, -5), 60, values));

    // The start block positions above the first hole; no record 80 follows
    // either cycle and no linear move is written.
    EXPECT_EQ(point(recordsOf(mastercam::NCI_FIRST_POINT)[0].point.point), Vector3D(4, 5, 15));
    EXPECT_TRUE(recordsOf(mastercam::NCI_CYCLE_END).empty());
    EXPECT_TRUE(recordsOf(mastercam::NCI_LINEAR).empty());
    const std::vector<nci_bin> cycles = recordsOf(mastercam::NCI_CYCLE);
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_EQ(cycles[0].cycle.type, 2);
    EXPECT_EQ(cycles[0].cycle.dwell, 0.5);
    EXPECT_EQ(cycles[0].cycle.first_peck, 3);
    EXPECT_EQ(cycles[0].cycle.feed, 80);
    // No move came before the first cycle, so its start takes X and Y from the hole and Z from
    // FIRST_HOLE_Z.
    EXPECT_EQ(point(cycles[0].cycle.start), Vector3D(4, 5, 15));
    // The second starts where the rapid ended, at the first-hole height.
    const nci_cycle& second = cycles[1].cycle;
    EXPECT_EQ(point(second.hole), Vector3D(8, 8, -5));
    EXPECT_EQ(point(second.start), Vector3D(7, 7, 15));
    EXPECT_EQ(second.feed, 60);
    EXPECT_EQ(second.dwell, 1);
    EXPECT_EQ(second.shift, 0.2);
    EXPECT_EQ(second.first_peck, 4);
    EXPECT_EQ(second.subsequent_peck, 2);
    EXPECT_EQ(second.peck_clearance, 0.3);
    EXPECT_EQ(second.retract_amount, 0.6);

    // The closing record takes the marks as a feed move: a start mark opens a
    // cut (a five-axis move inside it is marked 22), an end mark closes it (42).
    ASSERT_TRUE(writer->writeCycleEnd(START));
    // A five-axis move without flags serves as a probe: its mark tells whether the writer regards
    // a cut as open.
    ASSERT_TRUE(writer->linear5D(Vector3D(8, 8, 20), Vector3D(0, 0, 1), 100, 0));
    ASSERT_TRUE(writer->writeCycleEnd(END));
    ASSERT_TRUE(writer->linear5D(Vector3D(8, 8, 25), Vector3D(0, 0, 1), 100, 0));
    EXPECT_EQ(recordsOf(mastercam::NCI_CYCLE_END).size(), 2u);
    const std::vector<nci_bin> fiveAxis = recordsOf(mastercam::NCI_FIVE_AXIS);
    ASSERT_EQ(fiveAxis.size(), 2u);
    EXPECT_EQ(fiveAxis[0].five_axis.mark, 22);
    EXPECT_EQ(fiveAxis[1].five_axis.mark, 42);
    // A refused write answers false.
    control::injectFault("bnci_write_to_disk", 1);
    EXPECT_FALSE(writer->writeCycle(Vector3D(9, 9, -5), 60, values));
}

// The names come in chain order and, within a chain, in member order. An operation without chains
// gives an empty list.
TEST_F(BinaryNCIWriterTest, NamesTheKindsOfTheChainEntities) {
    EXPECT_TRUE(BinaryNCIWriter::nameChainEntities(static_cast<uint32_t>(opId)).empty());
    mastercam::DB_LIST_ENT* spline =
        control::addSpline(0, 2, {{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}}, 0);
    // A curve of degree 1 with two control points needs 2 + 1 + 1 = 4 knots.
    mastercam::DB_LIST_ENT* nurbs = control::addNurbs(1, {{3, 0, 0}, {3, 4, 0}}, {0, 0, 1, 1});
    control::addChain(opId, control::makeChain({{control::addLine({0, 0, 0}, {0, 1, 0})},
                                                {control::addArc({0, 0, 0}, 1, 0, M_PI / 2)},
                                                {spline},
                                                {nurbs}},
                                               false, u"Curves"));
    control::addChain(opId, control::makeChain({{control::addPoint({1, 2, 3})}}, true, u"Home", 'H'));
    EXPECT_EQ(BinaryNCIWriter::nameChainEntities(static_cast<uint32_t>(opId)),
              (std::vector<std::string>{"line", "arc", "spline (parametric)", "spline (nurbs)", "point"}));
}

// Parameters go out in the order they were added, and the first one that is refused ends the start
// block. So 10001 reaches the host, while 10002 is not tried although its number is valid.
TEST_F(BinaryNCIWriterTest, ParameterBelow10000StopsTheStartBlock) {
    writer->addParameter(10001, u"first");
    writer->addParameter(9999, u"refused");
    writer->addParameter(10002, u"never");
    open();
    // addParameter merely stores the values; the bad number shows up here, as the first move
    // answering false.
    EXPECT_FALSE(writer->rapid(Vector3D(1, 1, 1), 0));
    std::vector<nci_bin> parameters = recordsOf(mastercam::NCI_PARAMETER);
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_STREQ(parameters[0].parameter.text, "first");
    // The start block writes its rapid before the parameters, so that record is already with the
    // host when 9999 is refused.
    EXPECT_TRUE(recordsOf(mastercam::NCI_RAPID).size() == 1u);  // the start block's, no move
}

TEST_F(BinaryNCIWriterTest, RefusedWriteLeavesTheStateUnchanged) {
    open();
    ASSERT_TRUE(writer->linear(Vector3D(1, 0, 0), 100, LEFT | START));
    // The k-th host write from now is refused: the move answers false and a
    // retry writes what the first try would have written.
    control::injectFault("bnci_write_to_disk", 1);
    EXPECT_FALSE(writer->linear(Vector3D(2, 0, 0), 100, END));
    // The retry must still find LEFT as the last written compensation. Had the refused try already
    // updated the state, this move would get 0 and not the 140 checked below.
    ASSERT_TRUE(writer->linear(Vector3D(2, 0, 0), 100, END));
    ASSERT_TRUE(writer->endSection());
    ASSERT_TRUE(writer->endDocument());
    std::vector<nci_bin> moves = recordsOf(mastercam::NCI_LINEAR);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].move.compensation, 140);
    EXPECT_EQ(point(recordsOf(mastercam::NCI_LAST_POINT)[0].point.point), Vector3D(2, 0, 0));

    // A refused start block writes no move.
    writer = std::make_unique<BinaryNCIWriter>(opId);
    open();
    // Refuses the start block's call with action 5, which comes after the records -4 and -6. Those
    // two remain with the host, and neither the rapid nor anything after it is written.
    control::injectFault("nci_manager 5", 1);
    EXPECT_FALSE(writer->rapid(Vector3D(3, 3, 3), 0));
    EXPECT_EQ(codes(), (std::vector<int16_t>{mastercam::NCI_TOOL, mastercam::NCI_TOOL_CHANGE, -4, -6}));
}

// Moves need an open section, sections do not nest, and a document cannot end while a section is
// open. Calls out of order answer false and leave the writer usable, as the later calls show.
TEST_F(BinaryNCIWriterTest, SectionsAndTheClosingBlock) {
    ASSERT_TRUE(writer->beginDocument());
    EXPECT_FALSE(writer->rapid(Vector3D(1, 1, 1), 0));  // no section open
    EXPECT_FALSE(writer->dwell(1, 0));
    EXPECT_FALSE(writer->endSection());
    ASSERT_TRUE(writer->beginSection());
    EXPECT_FALSE(writer->beginSection());
    ASSERT_TRUE(writer->rapid(Vector3D(1, 1, 1), 0));
    control::clearCalls();
    EXPECT_FALSE(writer->endDocument());  // a section is still open: nothing written
    EXPECT_TRUE(nciCalls().empty());
    ASSERT_TRUE(writer->endSection());
    ASSERT_TRUE(writer->endDocument());
    // The log was cleared before endSection, so this list covers what endSection and endDocument
    // write together, in this order.
    EXPECT_EQ(nciCalls(), (std::vector<std::string>{line("nci_manager", 1, -7), line("nci_manager", 1, -5),
                                                    line("nci_manager", 4, -3)}));
    EXPECT_EQ(mastercam::OperationInProcess(opId, false), 0);
    EXPECT_GT(control::findOperation(opId)->nci_end, control::findOperation(opId)->nci_start);
}

// A document without moves still replaces the operation's NCI: the host
// starts it anew with the operation's tool, and it is closed empty.
TEST_F(BinaryNCIWriterTest, ADocumentWithoutMovesReplacesTheNCI) {
    // Leaves a complete NCI with a rapid in it, so that the loop below can show that its records
    // are gone afterwards.
    open();
    ASSERT_TRUE(writer->rapid(Vector3D(1, 1, 1), 0));
    close();
    ASSERT_FALSE(recordsOf(mastercam::NCI_RAPID).empty());

    for (bool withSection : {false, true}) {
        SCOPED_TRACE(withSection ? "an empty section" : "no section");
        writer = std::make_unique<BinaryNCIWriter>(opId);
        ASSERT_TRUE(writer->beginDocument());
        if (withSection) {
            ASSERT_TRUE(writer->beginSection());
            ASSERT_TRUE(writer->endSection());
        }
        ASSERT_TRUE(writer->endDocument());
        // Without a move there is no start block: the tool records are followed directly by the
        // closing codes, whether or not a section was opened.
        EXPECT_EQ(codes(),
                  (std::vector<int16_t>{mastercam::NCI_TOOL, mastercam::NCI_TOOL_CHANGE, -7, -5, -3}));
        EXPECT_EQ(recordsOf(mastercam::NCI_TOOL)[0].tool.diameter, 6.0);
        EXPECT_EQ(mastercam::OperationInProcess(opId, false), 0);
    }
}

// The mark depends on the flags, on whether a cut is open and on the marking setting. With marking
// off, a feed move outside a cut has 22 like one inside; a rapid has 42 even then.
TEST_F(BinaryNCIWriterTest, FiveAxisMarks) {
    struct Case {
        const char* what;
        bool rapid;
        bool marking;
        uint32_t flags;
        int16_t mark;
    };
    const Case cases[] = {
        {"end of a cut", false, true, END, 32},
        {"start of a cut", false, true, START, 12},
        {"outside a cut, marking", false, true, 0, 42},
        {"outside a cut, no marking", false, false, 0, 22},
        {"rapid", true, false, 0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writer = std::make_unique<BinaryNCIWriter>(opId);
        writer->setFiveAxisMarking(c.marking);
        open();
        const Vector3D tip(1, 2, 3);
        // Longer than 1 on purpose: the record's axis is normalized to (0, 0, 1), while
        // tip_plus_axis adds the vector as given, (1, 2, 3) + (0, 0, 2) = (1, 2, 5).
        const Vector3D axis(0, 0, 2);
        ASSERT_TRUE(c.rapid ? writer->rapid5D(tip, axis, 0) : writer->linear5D(tip, axis, 300, c.flags));
        const nci_bin move = records().back();
        EXPECT_EQ(move.code, mastercam::NCI_FIVE_AXIS);
        EXPECT_EQ(move.five_axis.mark, c.mark);
        // A rapid has no feed of its own; its record holds -2 in that place.
        EXPECT_EQ(move.five_axis.feed, c.rapid ? -2.0 : 300.0);
        EXPECT_EQ(point(move.five_axis.tip_plus_axis), Vector3D(1, 2, 5));
        EXPECT_EQ(point(move.five_axis.axis), Vector3D(0, 0, 1));
    }
    // Inside a cut opened by an earlier move the mark is 22.
    writer = std::make_unique<BinaryNCIWriter>(opId);
    open();
    ASSERT_TRUE(writer->linear5D(Vector3D(1, 0, 0), Vector3D(0, 0, 1), 100, START));
    ASSERT_TRUE(writer->linear5D(Vector3D(2, 0, 0), Vector3D(0, 0, 1), 100, 0));
    EXPECT_EQ(records().back().five_axis.mark, 22);
}

// One record of each kind the writer emits, as the host keeps them.
TEST_F(BinaryNCIWriterTest, GoldenBytesOfAShortSession) {
    // The parameter and the movement type are set before the document begins and are kept until
    // the first move writes the start block.
    writer->addParameter(10003, u"Kommentar");
    writer->setIntegerParameter(name::MOVEMENT_TYPE, 2);
    ASSERT_TRUE(writer->beginDocument());
    ASSERT_TRUE(writer->beginSection());
    ASSERT_TRUE(writer->toolChange());
    ASSERT_TRUE(writer->linear(Vector3D(1, 2, 3), 400, START | LEFT));
    // Runs at radius 2 about (1, 0, 3), from (1, 2, 3) where the linear move ended to (3, 0, 3),
    // at constant Z.
    ASSERT_TRUE(writer->arcCCW(Vector3D(1, 0, 3), Vector3D(3, 0, 3), Vector3D(0, 0, 1), 400, 0));
    ASSERT_TRUE(writer->setIntegerParameter(name::MOVEMENT_TYPE, 5));
    ASSERT_TRUE(writer->dwell(1.5, 0));
    ASSERT_TRUE(writer->linear5D(Vector3D(4, 0, 3), Vector3D(0, 1, 1), 300, END));
    ASSERT_TRUE(writer->rapid(Vector3D(4, 0, 50), 0));
    writer->setFloatParameter(name::FIRST_PECK, 2);
    writer->setIntegerParameter(name::DRILLING_CYCLE, 3);
    writer->setIntegerParameter(name::ENABLE_DRILLING_CYCLE, 1);
    // Goes to the host as a drilling cycle and not as a linear move, since the cycle was enabled
    // just before.
    ASSERT_TRUE(writer->linear(Vector3D(4, 0, -5), 90, 0));
    ASSERT_TRUE(writer->endSection());
    ASSERT_TRUE(writer->endDocument());

    std::string text;
    for (const nci_bin& record : records()) {
        // Dumps the record as it lies in memory, so a change to the layout of nci_bin alters the
        // text just as a change in the writer does. Reading through unsigned char keeps bytes from
        // 0x80 up from being sign-extended when printed.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        size_t size = sizeof record;
        // Trailing zero bytes are cut off to keep the lines short; zeros between other bytes stay,
        // so offsets can still be counted from the start of the line.
        while (size > 0 && bytes[size - 1] == 0) {
            --size;
        }
        text += std::to_string(record.code) + ":";
        for (size_t i = 0; i < size; ++i) {
            // Room for an optional space, two hex digits and the terminator. The space comes
            // before bytes 0, 8, 16 and so on, which groups the dump by eight.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%s%02x", i % 8 == 0 ? " " : "", bytes[i]);
            text += hex;
        }
        text += "\n";
    }
    EXPECT_EQ(text, qortest::goldenText(QOR_TEST_DATA "/nci-session.txt", text));
}
