/*
 * Checks the operations on whole sections: joining neighbours with rapid links, ordering them by
 * tool, moving them together with their fragments, and estimating machining time. The helpers
 * build a path in order, a section first and then its fragments, because a fragment is filed under
 * the last section. Points are given in the section's own frame, which its placement carries into
 * the common one. After a change the tests look at the data that has to stay in step with the
 * fragment list, such as firstMove, ordinals, the distance index, travel and the cursor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Exception.h"
#include "geometry/Math.h"
#include "nc/NCMoveFlags.h"
#include "nc/NCToolpath.h"

namespace {

using Fragment = NCToolpath::Fragment;

// Appends a section of the tool number and group, placed by a translation.
NCToolpath::Section& addSection(NCToolpath& toolpath, uint32_t tool, int32_t group,
                                const Vector3D& origin = Vector3D()) {
    // The tests use the returned reference only before another section is added, as growing the
    // container may move its elements.
    NCToolpath::Section& section = toolpath.sections.emplace_back();
    section.tool.number = tool;
    // The group is held both in the context and in the section itself, so the helper sets the two
    // alike.
    section.context.sectionGroup = group;
    section.group = group;
    section.placement = Matrix4x4::translation(origin);
    // Counts the moves stored so far, which is right only if the section is added before its own
    // fragments.
    section.firstMove = toolpath.moveCount;
    return section;
}

// Closes a fragment of the points into the last section.
void addFragment(NCToolpath& toolpath, std::initializer_list<Vector3D> points, float feed = 100,
                 const Vector3D* axis = nullptr) {
    Fragment f;
    for (const Vector3D& p : points) {
        if (axis != nullptr)
            f.addMove5D(p, *axis, feed);
        else
            f.addMove(p, feed);
    }
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(toolpath.addFragment(f));
}

std::vector<Vector3D> pointsOf(const Fragment& f) {
    std::vector<Vector3D> points;
    for (const NCToolpath::Move& m : f.moves)
        points.push_back(m.point().toVector3D());
    return points;
}

TEST(NCToolpathSectionsTest, LinkGoesUpAcrossAndDownInTheFirstSectionsFrame) {
    NCToolpath t;
    addSection(t, 1, 0);
    addFragment(t, {Vector3D(0, 0, 0), Vector3D(10, 0, 0)});
    // The second section is placed 100 along x and 2 up: its start lies higher.
    addSection(t, 1, 0, Vector3D(100, 0, 2));
    addFragment(t, {Vector3D(0, 0, 0), Vector3D(5, 0, 0)});
    t.buildDistanceIndex();
    const double lengthBefore = t.length;

    EXPECT_EQ(1u, t.insertLinkMoves());
    ASSERT_EQ(3u, t.fragments.size());
    const Fragment& link = *std::next(t.fragments.begin());
    EXPECT_EQ(MovementType::RAPID, link.movementType);
    EXPECT_EQ(Fragment::LINK, link.flags);
    // The link belongs to the section it leaves, so its points are in that section's frame. Its
    // three moves push the next section's start from 2 to 5.
    EXPECT_EQ(0u, link.section);
    EXPECT_FALSE(link.hasDirections());
    const std::vector<Vector3D> expected = {Vector3D(10, 0, 0), Vector3D(10, 0, 2), Vector3D(100, 0, 2)};
    EXPECT_EQ(expected, pointsOf(link));
    for (const NCToolpath::Move& m : link.moves) {
        EXPECT_EQ(-1.0f, m.feed);
        EXPECT_EQ(0, m.flags);
    }
    // 2 up from (10,0,0), then 90 across to x 100.
    EXPECT_DOUBLE_EQ(92, link.length);
    EXPECT_EQ(7u, t.moveCount);
    EXPECT_DOUBLE_EQ(lengthBefore + 92, t.length);
    EXPECT_EQ(0u, t.sections[0].firstMove);
    EXPECT_EQ(5u, t.sections[1].firstMove);
    // The index that was built now counts the link.
    ASSERT_EQ(4u, t.index.size());
    EXPECT_EQ(5u, t.index[2].firstMove);
    EXPECT_EQ(1, link.ordinal);
    EXPECT_DOUBLE_EQ(t.length, t.index.back().startDistance);
    // Travel was not built before the call, and adding links does not build it.
    EXPECT_TRUE(t.travel.empty());
    // A second call finds the sections linked.
    EXPECT_EQ(0u, t.insertLinkMoves());
    EXPECT_EQ(3u, t.fragments.size());
}

TEST(NCToolpathSectionsTest, LinkFromAHigherEndCrossesAtItsHeightWithAxes) {
    NCToolpath t;
    const Vector3D axis(0, 0, 1);
    addSection(t, 4, 2, Vector3D(0, 0, 7));
    addFragment(t, {Vector3D(0, 0, 0), Vector3D(1, 0, 0)}, 100, &axis);
    addSection(t, 4, 2);
    addFragment(t, {Vector3D(5, 5, 0), Vector3D(6, 5, 0)}, 100, &axis);
    t.buildTravelIndex();

    EXPECT_EQ(1u, t.insertLinkMoves());
    const Fragment& link = *std::next(t.fragments.begin());
    // In the first section's frame the second start (5, 5, 0) lies at z -7.
    const std::vector<Vector3D> expected = {Vector3D(1, 0, 0), Vector3D(5, 5, 0), Vector3D(5, 5, -7)};
    // The first section's end is at z 0 in its own frame, already above the target at -7, so the
    // link crosses first and comes down last.
    EXPECT_EQ(expected, pointsOf(link));
    // The neighbouring fragments carry axes, so the link gets one for each of its points.
    ASSERT_EQ(3u, link.directions.size());
    EXPECT_EQ(Vector3F(0, 0, 1), link.directions[2]);
    // Travel existed before the call, so it is renewed to cover the link: 4 + 3 = 7 entries.
    EXPECT_EQ(t.moveCount, t.travel.size());
}

TEST(NCToolpathSectionsTest, LinksOnlyBetweenSectionsOfOneToolGroupAndAxis) {
    struct Case {
        const char* name;
        uint32_t secondTool;
        int32_t secondGroup;
        bool substitution;
        Vector3D secondAxis;
        bool sameSection;
        double secondStartX;  // the first ends at x 1
        size_t links;
    };
    // Each row after the first changes one thing that decides about a link. The two tilted rows
    // bracket the axis tolerance: 0.1 rad, about 5.7 degrees, is refused, while 0.01 rad, about
    // 0.57 degrees, still passes.
    const Case cases[] = {
        {"same tool and group", 1, 0, false, Vector3D(0, 0, 1), false, 2, 1},
        {"another tool", 2, 0, false, Vector3D(0, 0, 1), false, 2, 0},
        {"another group", 1, 1, false, Vector3D(0, 0, 1), false, 2, 0},
        {"axis substitution", 1, 0, true, Vector3D(0, 0, 1), false, 2, 0},
        {"tilted axis", 1, 0, false, Vector3D(0, std::sin(0.1), std::cos(0.1)), false, 2, 0},
        {"nearly the same axis", 1, 0, false, Vector3D(0, std::sin(0.01), std::cos(0.01)), false, 2, 1},
        {"one section", 1, 0, false, Vector3D(0, 0, 1), true, 2, 0},
        {"second starts at the first end", 1, 0, false, Vector3D(0, 0, 1), false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NCToolpath t;
        const Vector3D up(0, 0, 1);
        addSection(t, 1, 0);
        addFragment(t, {Vector3D(0, 0, 0), Vector3D(1, 0, 0)}, 100, &up);
        // Without a second section both fragments fall into the first one, and a gap inside a
        // section gets no link.
        if (!c.sameSection) {
            NCToolpath::Section& s = addSection(t, c.secondTool, c.secondGroup);
            s.context.axisSubstitution = c.substitution;
        }
        addFragment(t, {Vector3D(c.secondStartX, 0, 0), Vector3D(3, 0, 0)}, 100, &c.secondAxis);
        const uint32_t moves = t.moveCount;
        EXPECT_EQ(c.links, t.insertLinkMoves());
        // A link is a fragment of its own, so the list grows by the number of links.
        EXPECT_EQ(2 + c.links, t.fragments.size());
        if (c.links == 0) {
            EXPECT_EQ(moves, t.moveCount);
        }
    }
}

TEST(NCToolpathSectionsTest, SectionOrderKeepsTheToolAcrossGroups) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, uint32_t>> sections;  // group, tool
        std::vector<uint32_t> order;
    };
    // The next section is one with the current tool, from the same group if possible; failing
    // that, the group goes on with its next section. In the third row tool 1 leads from 0 to 3,
    // though 1 comes earlier in that group; no tool 1 is left, so group 1 goes on with 1, and its
    // tool 2 leads to 2.
    const Case cases[] = {
        {"one group is left alone", {{0, 1}, {0, 2}, {0, 1}}, {}},
        {"no sections", {}, {}},
        {"same tool in another group", {{0, 1}, {1, 2}, {0, 2}, {1, 1}}, {0, 3, 1, 2}},
        {"groups interleaved", {{5, 1}, {7, 1}, {5, 2}, {7, 2}}, {0, 1, 3, 2}},
        {"own group first for the same tool", {{0, 1}, {1, 1}, {0, 1}}, {0, 2, 1}},
        {"next of the group without the tool", {{0, 1}, {0, 2}, {1, 3}, {0, 3}}, {0, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NCToolpath t;
        for (auto [group, tool] : c.sections)
            addSection(t, tool, group);
        // An empty order means that the sections stay as they are, which orderSectionsByTool
        // reports as false.
        EXPECT_EQ(c.order, t.sectionOrderByTool());
        EXPECT_EQ(!c.order.empty(), t.orderSectionsByTool());
    }
}

// Three sections of tools 10, 20, 30 with fragments A1 A2 | B1 | C1.
NCToolpath threeSections() {
    NCToolpath t;
    addSection(t, 10, 0);
    addFragment(t, {Vector3D(0, 0, 0), Vector3D(1, 0, 0)});
    addFragment(t, {Vector3D(1, 0, 0), Vector3D(1, 1, 0), Vector3D(1, 2, 0)});
    // A1 and A2 have 2 and 3 moves, so this section starts at move 5 and the next at 7.
    addSection(t, 20, 1);
    addFragment(t, {Vector3D(0, 0, 5), Vector3D(0, 0, 6)});
    addSection(t, 30, 0);
    addFragment(t, {Vector3D(7, 0, 0), Vector3D(8, 0, 0)});
    return t;
}

TEST(NCToolpathSectionsTest, ReorderMovesSectionsWithTheirFragments) {
    NCToolpath t = threeSections();
    const Fragment* a1 = &t.fragments.front();
    // Sorting fills the references and moveTo sets the cursor, so that their clearing by the
    // reorder can be seen below.
    t.sortFragments(Vector3D());
    t.moveTo(3);
    // Entry i names the old section that becomes section i, so C comes first, then A, then B.
    t.reorderSections({2, 0, 1});

    std::vector<uint32_t> tools;
    for (const NCToolpath::Section& s : t.sections)
        tools.push_back(s.tool.number);
    EXPECT_EQ((std::vector<uint32_t>{30, 10, 20}), tools);
    std::vector<uint32_t> owners;
    std::vector<float> firstX;
    for (const Fragment& f : t.fragments) {
        owners.push_back(f.section);
        firstX.push_back(f.moves.front().x);
    }
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 1, 2}), owners);
    EXPECT_EQ((std::vector<float>{7, 0, 1, 0}), firstX);
    // The fragment keeps its address, so a pointer to it still holds after the reorder.
    EXPECT_EQ(a1, &*std::next(t.fragments.begin()));
    EXPECT_EQ(0u, t.sections[0].firstMove);
    // C1 brings 2 moves and A1 with A2 another 5, which gives the starts 0, 2 and 7.
    EXPECT_EQ(2u, t.sections[1].firstMove);
    EXPECT_EQ(7u, t.sections[2].firstMove);
    // Index and travel follow the new order; the old references and cursor are gone.
    ASSERT_EQ(5u, t.index.size());
    EXPECT_EQ(1, a1->ordinal);
    EXPECT_EQ(t.moveCount, t.travel.size());
    EXPECT_TRUE(t.references.empty());
    EXPECT_FALSE(t.referencesSorted);
    EXPECT_TRUE(t.current.isEmpty());
    EXPECT_EQ(7.0, t.startPosition().point.x);
}

TEST(NCToolpathSectionsTest, ReorderRefusesAnOrderThatIsNoPermutation) {
    // In turn a repeated entry, a missing one, a number out of range and one entry too many.
    const std::vector<std::vector<uint32_t>> orders = {{0, 0, 1}, {0, 1}, {0, 1, 3}, {0, 1, 2, 3}};
    for (const auto& order : orders) {
        NCToolpath t = threeSections();
        EXPECT_THROW(t.reorderSections(order), RuntimeException);
        // The order is refused before anything moves: B is still second, and the last fragment
        // still belongs to section 2.
        EXPECT_EQ(20u, t.sections[1].tool.number);
        EXPECT_EQ(4u, t.fragments.size());
        EXPECT_EQ(2u, t.fragments.back().section);
    }
}

TEST(NCToolpathSectionsTest, MachiningTimeByFeedRuleAndFactors) {
    struct Case {
        const char* name;
        float feed;           // of a 10 mm move along z at x = 10
        int32_t feedUnit;     // 1 per revolution
        uint32_t machine;     // 1 turning
        int32_t spindleMode;  // 1 constant surface speed
        double feedFactor;
        double rapidRate;
        double spindleLimit;
        double seconds;
    };
    // Spindle speed is surface speed over circumference, with the diameter twice the x of 10: 2000
    // pi / (20 pi) = 100 rpm.
    const double surfaceSpeed = 2000 * Math::getPi();  // 100 rpm on a diameter of 20
    // At 100 rpm a feed of 0.1 per revolution makes 10 mm a minute, so the 10 mm take 60 s, and a
    // limit of 50 rpm doubles that. A spindle limit of 0 means no limit. A feed factor or rapid
    // rate of 0 yields time 0 instead of a division by zero. On a mill the surface speed is
    // ignored: 1000 rpm give 100 mm a minute and 6 s.
    const Case cases[] = {
        {"feed per minute", 100, 0, 0, 0, 1, 1000, 0, 6},
        {"feed factor 2", 100, 0, 0, 0, 2, 1000, 0, 3},
        {"feed factor 0", 100, 0, 0, 0, 0, 1000, 0, 0},
        {"rapid", -1, 0, 0, 0, 1, 1000, 0, 0.6},
        {"rapid rate 0", -1, 0, 0, 0, 1, 0, 0, 0},
        {"per revolution at 1000 rpm", 0.1f, 1, 0, 0, 1, 1000, 0, 6},
        {"per revolution limited to 500 rpm", 0.1f, 1, 0, 0, 1, 1000, 500, 12},
        {"constant surface speed", 0.1f, 1, 1, 1, 1, 1000, 0, 60},
        {"constant surface speed limited to 50 rpm", 0.1f, 1, 1, 1, 1, 1000, 50, 120},
        {"constant surface speed, limit not reached", 0.1f, 1, 1, 1, 1, 1000, 500, 60},
        {"constant surface speed on a mill", 0.1f, 1, 0, 1, 1, 1000, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NCToolpath t;
        NCToolpath::Section& s = addSection(t, 1, 0);
        s.context.feedUnit = c.feedUnit;
        s.context.machineType = c.machine;
        s.tool.spindleMode = c.spindleMode;
        s.tool.surfaceSpeed = surfaceSpeed;
        s.spindleSpeed = 1000;
        // The move runs along z, so x and with it the turning diameter stay constant.
        addFragment(t, {Vector3D(10, 0, 0), Vector3D(10, 0, -10)}, c.feed);
        // Feeds are stored in single precision.
        EXPECT_NEAR(c.seconds, t.estimateMachiningTime(c.feedFactor, c.rapidRate, c.spindleLimit, 0), 1e-5);
        // With one section and no time for tool changes, the section's own time equals the total.
        EXPECT_NEAR(c.seconds, t.sections[0].machiningTime, 1e-5);
    }
}

TEST(NCToolpathSectionsTest, MachiningTimeAddsToolChangesAndDwells) {
    NCToolpath t;
    addSection(t, 1, 0);
    addFragment(t, {Vector3D(0, 0, 0), Vector3D(100, 0, 0)});  // 1 min
    addSection(t, 1, 0);
    addFragment(t, {Vector3D(0, 0, 0), Vector3D(50, 0, 0)});  // 0.5 min, same tool
    addSection(t, 2, 0);
    addFragment(t, {Vector3D(0, 0, 0), Vector3D(0, 0, 200)}, -1);  // rapid, 0.1 min
    t.dwellTime = 4;
    // One change of tool number: 60 + 30 + 6 + 7 + 4.
    EXPECT_NEAR(107, t.estimateMachiningTime(1, 2000, 0, 7), 1e-9);
    // Section times hold the motion alone, 60 + 30 + 6 = 96; the other 11 s, for the tool change
    // and the dwell, appear in the total only.
    EXPECT_NEAR(60, t.sections[0].machiningTime, 1e-9);
    EXPECT_NEAR(30, t.sections[1].machiningTime, 1e-9);
    EXPECT_NEAR(6, t.sections[2].machiningTime, 1e-9);
}

}  // namespace
