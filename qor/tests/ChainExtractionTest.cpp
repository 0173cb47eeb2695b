/*
 * Tests how the chains selected for an operation become the boundaries, curves, points and levels
 * that a regeneration works with. The fixture adds lines, arcs and points to the host document,
 * groups them into chains with a role letter, and runs the extraction on a fresh regeneration. The
 * tests then look at the resulting collections and at the queued messages, since most problems are
 * reported there and not thrown. The last test feeds contours directly to the cleaning step,
 * without a document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "base/Exception.h"
#include "base/locale/LocaleTable.h"
#include "geometry/Boundary2D.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ChainExtraction.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/GlobalsControl.h"

namespace control = mastercam::control;
using control::ChainSpec;

namespace {

class ChainExtractionTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }

    // A closed square of side `size` at height z from lines.
    ChainSpec square(double size, double z, char role = 'M') {
        const std::vector<control::Xyz> corners = {{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}};
        std::vector<control::ChainMember> members;
        for (size_t i = 0; i < corners.size(); ++i) {
            // The modulo joins the last corner to the first: for i = 3 the line runs from corner 3
            // to corner 0 and closes the square.
            members.push_back({control::addLine(corners[i], corners[(i + 1) % corners.size()])});
        }
        return control::makeChain(members, true, u"square", role);
    }
    // A single rising line from (0, y, 0) to (1, y, 1). The y value serves as a label by which a
    // test recognises the curve in the result.
    ChainSpec curve(char role, double y) {
        return control::makeChain({{control::addLine({0, y, 0}, {1, y, 1})}}, false, u"curve", role);
    }
    ChainSpec points(char role, const std::vector<control::Xyz>& at) {
        std::vector<control::ChainMember> members;
        for (const control::Xyz& p : at) {
            members.push_back({control::addPoint(p)});
        }
        ChainSpec chain = control::makeChain(members, false, u"points", role);
        // Set by hand after the chain is made, to mark it as a chain of points and not of curves.
        chain.point = true;
        return chain;
    }

    // Each call begins a new session and a new regeneration over the chains present at that
    // moment, so a test can extract the same chains repeatedly with another unit or strategy. The
    // strategy has to be set first, because the extraction throws without one.
    std::unique_ptr<Regenerate> extract(int strategy = Strategy::CONTOUR, double tolerance = 0.01) {
        MasterCam::beginSession();
        auto regeneration = std::make_unique<Regenerate>(OperationSnapshot(operation()));
        regeneration->parameters.set(Parameters::STRATEGY, strategy);
        regeneration->extractChains(tolerance);
        return regeneration;
    }
    // Keeps the order of the queue and leaves out other kinds of message, so tests can compare the
    // complete list of warnings.
    static std::vector<std::u16string> warnings(const Regenerate& regeneration) {
        std::vector<std::u16string> texts;
        for (const QueuedMessage& message : regeneration.getMessageHistory()) {
            if (message.kind == MESSAGE_WARNING) {
                texts.push_back(message.text);
            }
        }
        return texts;
    }
};

}  // namespace

TEST_F(ChainExtractionTest, ChainsAreSortedByRoleAndScaledToMillimetresButNotTheirDepths) {
    // One chain for each destination: closed M, S and O chains become machining, stock and contact
    // boundaries, M points become entry points, Z points become levels and R curves become drive
    // curves. The open chain is added last, as the seventh, which is the #7 in the expected
    // warning.
    control::addChain(opId, square(2, 3));
    control::addChain(opId, square(1, 0, 'S'));
    control::addChain(opId, square(1, 0, 'O'));
    control::addChain(opId, points('M', {{1, 2, 3}}));
    control::addChain(opId, points('Z', {{0, 0, 4}, {0, 0, 5}}));
    control::addChain(opId, curve('R', 0));
    control::addChain(opId, control::makeChain({{control::addLine({0, 0, 0}, {1, 0, 0})}}, false, u"open"));

    struct Case {
        control::DocumentUnit unit;
        double factor;
    };
    // The chains stay as they are and only the document unit changes. In inches the corner at x =
    // 2 arrives at 50.8, and the levels 4 and 5 become 101.6 and 127, while the boundary depth
    // stays 3.
    for (const Case& c :
         {Case{control::DocumentUnit::METRIC, 1.0}, Case{control::DocumentUnit::ENGLISH, 25.4}}) {
        control::setDocumentUnit(c.unit);
        const auto regeneration = extract();
        const ChainCollections& got = regeneration->preparation.collections;
        // An ASSERT, because front() on an empty collection is undefined.
        ASSERT_EQ(got.machiningBoundaries.size(), 1u);
        const Boundary2D& contour = got.machiningBoundaries.front();
        EXPECT_EQ(contour.depth, 3.0);  // heights stay in the document unit
        ASSERT_EQ(contour.entities.size(), 4u);
        EXPECT_EQ(contour.entities[1].start, Vector2D(2 * c.factor, 0));
        EXPECT_TRUE(contour.isClosed(0));
        EXPECT_EQ(got.stockBoundaries.size(), 1u);
        EXPECT_EQ(got.contactBoundaries.size(), 1u);
        EXPECT_EQ(got.entryPoints, (std::vector<Vector3D>{Vector3D(1, 2, 3) * c.factor}));
        EXPECT_EQ(got.fixedZLevels, (std::vector<double>{4 * c.factor, 5 * c.factor}));
        ASSERT_EQ(got.driveCurves.size(), 1u);
        EXPECT_EQ(got.driveCurves[0].back(), Vector3D(1, 0, 1) * c.factor);
        // The curve consists of one line, so its list of ends holds a single point.
        EXPECT_EQ(got.driveCurveEnds[0], (std::vector<Vector3D>{Vector3D(1, 0, 1) * c.factor}));
        EXPECT_EQ(warnings(*regeneration),
                  (std::vector<std::u16string>{u"Ignoring non-closed boundary open (#7)."}));
    }
}

// B chains are bottom curves and A chains top curves. They pair up in the order they were added,
// and what is left over on one side gives a single warning, worded differently for one curve and
// for several. With 3 bottom and 1 top there is one pair and 2 are unmatched.
TEST_F(ChainExtractionTest, GuideCurvesArePairedAndTheUnmatchedOnesWarned) {
    struct Case {
        int bottom;
        int top;
        std::u16string warning;
        size_t pairs;
    };
    const std::vector<Case> cases = {
        {3, 1, u"There are 2 unmatched bottom guide curves. Select missing top guide-curves.", 1},
        {2, 1, u"There is an unmatched bottom guide-curve. Select a top guide-curve.", 1},
        {1, 1, u"", 1},
        {0, 1, u"There is an unmatched top guide-curve. Select a bottom guide-curve.", 0},
        {1, 4, u"There are 3 unmatched top guide curves. Select missing bottom guide-curves.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bottom) + " bottom, " + std::to_string(c.top) + " top");
        // Restarts the host state between cases, so that the chains of one case do not count in
        // the next. The calls name the base class to leave out the locale step of this fixture.
        HostOperationTest::TearDown();
        HostOperationTest::SetUp();
        for (int i = 0; i < c.bottom; ++i) {
            control::addChain(opId, curve('B', i));
        }
        // Top curves start at y = 10 and bottom curves at 0, so the two cannot be confused in the
        // checks below.
        for (int i = 0; i < c.top; ++i) {
            control::addChain(opId, curve('A', 10 + i));
        }
        const auto regeneration = extract();
        const std::vector<std::u16string> expected =
            c.warning.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.warning};
        EXPECT_EQ(warnings(*regeneration), expected);
        const auto& pairs = regeneration->preparation.collections.guideCurvePairs;
        // Pairs are stored flat, bottom then top, so n pairs take 2n entries.
        ASSERT_EQ(pairs.size(), 2 * c.pairs);
        // The case without a bottom curve has no pairs to index.
        if (c.pairs != 0) {
            EXPECT_EQ(pairs[0].front().y, 0);   // the first bottom curve
            EXPECT_EQ(pairs[1].front().y, 10);  // with the first top curve
        }
    }
}

TEST_F(ChainExtractionTest, ArcsStayArcsOnlyForTwoDimensionalStrategies) {
    // A closed half disc: an arc over the top and its diameter.
    mastercam::DB_LIST_ENT* arc = control::addArc({0, 0, 0}, 5, 0, M_PI);
    control::addChain(opId, control::makeChain({{arc}, {control::addLine({-5, 0, 0}, {5, 0, 0})}}, true));

    // The pocket strategy keeps the arc as one entity with its centre and direction; the contour
    // strategy further down gets the same chain as straight chords.
    const auto pocket = extract(Strategy::POCKET_2D);
    ASSERT_EQ(pocket->preparation.collections.machiningBoundaries.size(), 1u);
    const Boundary2D& kept = pocket->preparation.collections.machiningBoundaries[0];
    ASSERT_GE(kept.entities.size(), 2u);
    EXPECT_TRUE(kept.entities[0].isArc());
    EXPECT_FALSE(kept.entities[0].clockwise);
    EXPECT_EQ(kept.entities[0].center, Vector2D(0, 0));
    EXPECT_FALSE(kept.entities[1].isArc());
    EXPECT_TRUE(kept.isClosed(0));

    const auto contour = extract(Strategy::CONTOUR, 0.01);
    const Boundary2D& chords = contour->preparation.collections.machiningBoundaries.at(0);
    EXPECT_FALSE(chords.hasArcs());
    // With radius 5 and tolerance 0.01 a chord may span about 0.1265 radians, so the half circle
    // needs at least 25 chords, plus the diameter.
    EXPECT_GT(chords.entities.size(), 20u);
    for (const Boundary2D::Entity& line : chords.entities) {
        EXPECT_GT(line.getLength(), 0);  // no line of no length between members
        // The middle of a chord is its deepest point below the arc, so it must lie more than 4.99
        // from the centre, less a rounding margin. The diameter passes through the centre and
        // would fail; it is let through because it starts at y = 0, as does the first chord.
        const double middle = ((line.start + line.end) * 0.5).length();
        EXPECT_TRUE(std::fabs(line.start.y) < 1e-12 || middle > 5 - 0.01 - 1e-9);
    }
    EXPECT_TRUE(chords.isClosed(0));
}

TEST_F(ChainExtractionTest, NoOperationOrNoStrategyEndsTheExtraction) {
    MasterCam::beginSession();
    Regenerate none{OperationSnapshot(mastercam::Operation())};
    // The strategy is set here so that the missing operation is the only possible cause of the
    // exception. The second part turns this round: a valid operation without a strategy gives a
    // different exception type.
    none.parameters.set(Parameters::STRATEGY, 0);
    EXPECT_THROW(none.extractChains(0.01), RuntimeException);

    Regenerate noStrategy{OperationSnapshot(operation())};
    EXPECT_THROW(noStrategy.extractChains(0.01), std::out_of_range);
}

// Chains that cannot be read (an entity of theirs gone) fail the run with
// their reason.
TEST_F(ChainExtractionTest, UnreadableChainsFailTheRunWithTheirReason) {
    control::addChain(opId, square(2, 3));
    MasterCam::beginSession();
    auto regeneration = std::make_unique<Regenerate>(OperationSnapshot(operation()));
    regeneration->parameters.set(Parameters::STRATEGY, Strategy::CONTOUR);
    // Set only now, after the chain and the regeneration exist, so that the fault hits the reading
    // of the chains and not the preparation of the test.
    control::injectFault("get_ent_from_eptr", 1);
    regeneration->extractChains(0.01);
    // Unlike a missing operation, a failed read does not throw: the regeneration is marked as
    // failed and one error is queued.
    EXPECT_TRUE(regeneration->hasFailed());
    std::vector<std::u16string> errors;
    for (const QueuedMessage& message : regeneration->getMessageHistory()) {
        if (message.kind == MESSAGE_ERROR) {
            errors.push_back(message.text);
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    // Only the start is compared, because the reason follows it.
    EXPECT_TRUE(errors[0].starts_with(u"Failed to read the chains of the operation")) << toUTF8(errors[0]);
    EXPECT_TRUE(regeneration->preparation.collections.machiningBoundaries.empty());
}

// Runs the contours through cleaning with a tolerance of 0.01 and compares the start and end of
// each remaining entity.
TEST(CleanBoundariesTest, Cases) {
    using E = Boundary2D::Entity;
    auto line = [](double x0, double y0, double x1, double y1) {
        return Boundary2D::getLine(Vector2D(x0, y0), Vector2D(x1, y1));
    };
    auto arc = [](double x0, double y0, double x1, double y1) {
        return Boundary2D::getArc(Vector2D(x0, y0), Vector2D(x1, y1), Vector2D(0, 0), false);
    };
    // The default depth of 2 is deliberately not 0, so the check below proves that cleaning sets
    // the depth to 0.
    auto contour = [](std::vector<E> entities, double depth = 2) {
        Boundary2D b(depth);
        b.entities = std::move(entities);
        return b;
    };
    struct Case {
        const char* name;
        Boundary2D in;
        std::vector<std::pair<Vector2D, Vector2D>> out;
    };
    // The first line of the second case is 0.001 long, below the tolerance, so it merges into one
    // line from (0, 0) to (5, 5). In the closure case the last end lies 5e-10 from the start and
    // is moved onto it. Arcs that meet stay separate even though they share a centre.
    const std::vector<Case> cases = {
        {"a spike folds back into the first line",
         contour({line(0, 0, 10, 0), line(10, 0, 4, 0.000001)}),
         {{Vector2D(0, 0), Vector2D(4, 0.000001)}}},
        {"a short line merges with the next",
         contour({line(0, 0, 0.001, 0), line(0.001, 0, 5, 5)}),
         {{Vector2D(0, 0), Vector2D(5, 5)}}},
        {"arcs are never merged and a zero-length arc is dropped",
         contour({arc(1, 0, 0, 1), arc(0, 1, 0, 1), arc(0, 1, -1, 0)}),
         {{Vector2D(1, 0), Vector2D(0, 1)}, {Vector2D(0, 1), Vector2D(-1, 0)}}},
        {"a closure within 1e-9 becomes exact",
         contour({line(0, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 5e-10)}),
         {{Vector2D(0, 0), Vector2D(10, 0)},
          {Vector2D(10, 0), Vector2D(10, 10)},
          {Vector2D(10, 10), Vector2D(0, 0)}}},
        {"an empty contour stays", contour({}), {}},
        {"a contour of one zero-length line is emptied", contour({line(3, 3, 3, 3)}), {}},
    };
    std::vector<Boundary2D> input;
    for (const Case& c : cases) {
        input.push_back(c.in);
    }
    const std::vector<Boundary2D> cleaned = cleanBoundaries(input, 0.01);
    // Emptied contours remain in the result, so output i still belongs to case i.
    ASSERT_EQ(cleaned.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cleaned[i].depth, 0);
        ASSERT_EQ(cleaned[i].entities.size(), cases[i].out.size());
        for (size_t k = 0; k < cases[i].out.size(); ++k) {
            EXPECT_EQ(cleaned[i].entities[k].start, cases[i].out[k].first);
            EXPECT_EQ(cleaned[i].entities[k].end, cases[i].out[k].second);
        }
    }
}
