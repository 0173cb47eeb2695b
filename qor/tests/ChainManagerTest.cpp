#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "qor/mastercam/AssociationIterator.h"
#include "qor/mastercam/ChainManager.h"
#include "qor/mastercam/Entity.h"
#include "qor/mastercam/EntityIterator.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/OperationTable.h"
#include "standins/mastercam/Entities.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"

using mastercam::ChainManager;
using mastercam::DB_LIST_ENT;
using mastercam::Entity;
namespace control = mastercam::control;

namespace {

// Gives a point as short text with at most three decimals, so that rounding noise from arcs does
// not show: 1.5 becomes "1.500000" and then "1.5", and 2 becomes "2.000000", "2." and then "2".
std::string text(const Vector3D& p) {
    auto number = [](double v) {
        double rounded = std::round(v * 1000) / 1000;
        // A tiny negative value rounds to -0.0, which equals 0 and is replaced, since it would
        // otherwise print as "-0".
        std::string s = fmt::format("{:f}", rounded == 0 ? 0.0 : rounded);
        // The fixed format always has a decimal point, so the erasing stops there at the latest:
        // 10 gives "10." and not "1".
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
            s.pop_back();
        }
        return s;
    };
    return "(" + number(p.x) + "," + number(p.y) + "," + number(p.z) + ")";
}

// Writes every call as one line; answers false where a test asks.
class RecordingListener : public ChainManager::ChainManagerListener {
public:
    std::vector<std::string> events;
    // By default every event is accepted and the walk goes on. A test replaces this to refuse
    // chosen events by their text.
    std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };

    bool onChain(const ChainManager::Chain& c) override {
        // Flags are appended only when set, and an unnamed chain leaves two blanks in a row, as in
        // "chain  n3 e1".
        return record("chain " + toUTF8(c.name) + " n" + std::to_string(c.number) + " e" +
                      std::to_string(c.entityCount) + (c.point ? " point" : "") +
                      (c.closed ? " closed" : "") + (c.group ? " group" : ""));
    }
    bool onChainEnd() override { return record("end"); }
    bool onPoint(const Vector3D& p, Entity&) override { return record("point " + text(p)); }
    bool onLine(const Vector3D& a, const Vector3D& b, Entity&) override {
        return record("line " + text(a) + text(b));
    }
    bool onArc(const Vector3D& c, const Vector3D& a, const Vector3D& b, double sweep, Entity&) override {
        // The sweep is written in whole degrees with its sign, so a quarter turn run backwards
        // reads -90.
        return record("arc " + text(c) + text(a) + text(b) + " " +
                      std::to_string(std::lround(sweep * 180 / M_PI)));
    }
    bool onSpline(const Vector3D& a, const Vector3D& b, Entity&) override {
        return record("spline " + text(a) + text(b));
    }
    bool onNurbs(const Vector3D& a, const Vector3D& b, Entity&) override {
        return record("nurbs " + text(a) + text(b));
    }
    bool onOther(Entity& e) override { return record("other " + std::to_string(e.getKind())); }

private:
    // The event is stored before the answer is asked for, so a refused event is still the last one
    // in the list.
    bool record(const std::string& event) {
        events.push_back(event);
        return answer(event);
    }
};

class ChainManagerTest : public ::testing::Test {
public:
    void SetUp() override {
        mastercam::operation record;
        // Zeroing the whole record gives each field not set below a known value.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.opcode = mastercam::OP_TYPE_CHOOK;
        opId = control::addOperation(record);
        MasterCam::beginSession();
    }
    void TearDown() override {
        // The session and the operation table outlive a single test, so the session is dropped and
        // the table reloaded to keep this operation from showing up in the next one.
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    DB_LIST_ENT* line(double x0, double y0, double x1, double y1) {
        return control::addLine({x0, y0, 0}, {x1, y1, 0});
    }
    // Adds an entity of a kind the listener gets no event for, which makes the chain holding it a
    // mixed one.
    DB_LIST_ENT* solid() {
        auto record = std::make_unique<mastercam::ent>();
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::ent));
        record->id = mastercam::SOLID_ID;
        return control::addEntity(*record);
    }

    // Walks the fixture's operation and checks the answer of traverse. The events add up in the
    // listener, so each walk needs a new one.
    std::vector<std::string> traverse(RecordingListener& listener, bool expected = true) {
        EXPECT_EQ(ChainManager(static_cast<uint32_t>(opId)).traverse(&listener), expected);
        return listener.events;
    }

    control::HostScope host;
    int32_t opId = 0;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(ChainManagerTest, TraversalCases) {
    struct Case {
        const char* name;
        std::function<void(ChainManagerTest&)> seed;
        Events expected;
    };
    // Fixtures and the events each gives; chain numbers count from 1 per operation.
    const std::vector<Case> cases = {
        {"no chains", [](ChainManagerTest&) {}, {}},
        {"a point chain",
         [](ChainManagerTest& t) {
             // The chain is made closed, yet a point chain is expected to report "point" without
             // "closed".
             auto spec = control::makeChain({{control::addPoint({1, 2, 3})}}, true, u"Home", 'H');
             spec.point = true;
             control::addChain(t.opId, spec);
         },
         {"chain Home n1 e1 point", "point (1,2,3)", "end"}},
        {"reversed line and arc members",
         [](ChainManagerTest& t) {
             // A reversed member swaps its ends and an arc also changes the sign of its sweep: the
             // arc from (1, 0, 0) to (0, 1, 0) arrives as (0, 1, 0) to (1, 0, 0) with -90.
             DB_LIST_ENT* arc = control::addArc({0, 0, 0}, 1, 0, M_PI / 2);
             control::addChain(t.opId,
                               control::makeChain({{t.line(1, 0, 5, 0), true}, {arc, true}}, false, u"R"));
         },
         {"chain R n1 e2", "line (5,0,0)(1,0,0)", "arc (0,0,0)(0,1,0)(1,0,0) -90", "end"}},
        {"an unsupported member goes to the second pass",
         [](ChainManagerTest& t) {
             // With the solid among its members the chain reports an entity count of 0, though its
             // line is still passed on.
             control::addChain(t.opId,
                               control::makeChain({{t.line(0, 0, 1, 0)}, {t.solid()}}, true, u"Mixed"));
         },
         {"chain Mixed n1 e0 closed", "line (0,0,0)(1,0,0)", "end"}},
        {"three host chains under one number",
         [](ChainManagerTest& t) {
             // Several parts in one spec share the number 1. They arrive as nested chains, each
             // named "Chain" with its own end, between the opening of the group and a last end
             // that closes it.
             control::ChainSpec spec;
             spec.name = u"Islands";
             for (int i = 0; i < 3; ++i) {
                 spec.parts.push_back({{{t.line(i, 0, i, 1)}, {t.solid()}}, true});
             }
             control::addChain(t.opId, spec);
         },
         {"chain Islands n1 e0 group", "chain Chain n1 e0 closed", "line (0,0,0)(0,1,0)", "end",
          "chain Chain n1 e0 closed", "line (1,0,0)(1,1,0)", "end", "chain Chain n1 e0 closed",
          "line (2,0,0)(2,1,0)", "end", "end"}},
        {"two chains with one name both arrive",
         [](ChainManagerTest& t) {
             control::addChain(t.opId, control::makeChain({{t.line(0, 0, 1, 0)}}, false, u"Same"));
             // This is the second chain added and it keeps the number 2, but its solid sends it to
             // the later pass, so it arrives after chains 3 and 4.
             control::addChain(t.opId,
                               control::makeChain({{t.line(0, 0, 2, 0)}, {t.solid()}}, false, u"Same"));
             control::addChain(t.opId, control::makeChain({{t.line(0, 0, 3, 0)}}, false));
             control::addChain(t.opId, control::makeChain({{t.line(0, 0, 4, 0)}}, false));
         },
         {"chain Same n1 e1", "line (0,0,0)(1,0,0)", "end", "chain  n3 e1", "line (0,0,0)(3,0,0)", "end",
          "chain  n4 e1", "line (0,0,0)(4,0,0)", "end", "chain Same n2 e0", "line (0,0,0)(2,0,0)", "end"}},
        {"splines, NURBS and a header name of 80 characters",
         [](ChainManagerTest& t) {
             DB_LIST_ENT* spline =
                 control::addSpline(0, 2, {{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}}, 0);
             DB_LIST_ENT* nurbs = control::addNurbs(1, {{0, 0, 0}, {0, 4, 0}}, {0, 0, 1, 1});
             // All 80 characters of the name must reach the listener, whereas rename, tested
             // further down, keeps only 79.
             control::addChain(
                 t.opId, control::makeChain({{spline}, {nurbs, true}}, false, std::u16string(80, u'x')));
         },
         {"chain " + std::string(80, 'x') + " n1 e2", "spline (0,0,0)(3,0,0)", "nurbs (0,4,0)(0,0,0)",
          "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own host inside the fixture's, so chain numbers start at 1 again.
        // SetUp must follow it to put the operation into the new host, and TearDown must run
        // before that host goes at the end of the loop body.
        control::HostScope fresh;
        SetUp();
        c.seed(*this);
        RecordingListener listener;
        EXPECT_EQ(traverse(listener), c.expected);
        TearDown();
    }
}

TEST_F(ChainManagerTest, ListenerFalseStopsTheWalk) {
    control::addChain(opId, control::makeChain({{line(0, 0, 1, 0)}, {line(1, 0, 1, 1)}}, true, u"A"));
    control::addChain(opId, control::makeChain({{line(5, 5, 6, 6)}}, true, u"B"));
    RecordingListener listener;
    // Searching from position 0 makes this a test for a prefix. It refuses lines that start at x
    // 0, which is the first member of chain A; the second starts at x 1.
    listener.answer = [](const std::string& event) { return event.rfind("line (0", 0) != 0; };
    // The chain's end is never reported, nor any later chain.
    EXPECT_EQ(traverse(listener, false), (Events{"chain A n1 e2 closed", "line (0,0,0)(1,0,0)"}));

    RecordingListener second;
    // Refusing the end of chain A also stops the walk: its opening, two lines and its end make
    // four events, and chain B never begins.
    second.answer = [](const std::string& event) { return event != "end"; };
    EXPECT_EQ(traverse(second, false).size(), 4u);
    EXPECT_FALSE(ChainManager(static_cast<uint32_t>(opId)).traverse(nullptr));
}

TEST_F(ChainManagerTest, ReadFailuresEndTheTraversal) {
    control::addChain(opId, control::makeChain({{line(0, 0, 1, 0)}}, true, u"A"));
    // The fault is set after the chain has been added, so it strikes the traversal. Not even the
    // chain's opening is reported and the answer is false.
    control::injectFault("get_ent_from_eptr", 1);
    RecordingListener listener;
    EXPECT_EQ(traverse(listener, false), Events{});
}

TEST_F(ChainManagerTest, ArcCentreInWorldThroughItsView) {
    // Front view: view (x, y, z) is world (x, -z, y).
    DB_LIST_ENT* arc = control::addArc({1, 2, 3}, 1, 0, M_PI, 2);
    Entity entity(arc);
    ASSERT_TRUE(entity.isValid());
    EXPECT_EQ(text(entity.getViewCenter()), "(1,2,3)");
    // By the mapping above, view (1, 2, 3) gives x 1, y -3 and z 2. The arc starts one radius
    // further along x, at view (2, 2, 3), and after half a turn ends at view (0, 2, 3).
    EXPECT_EQ(text(entity.getCenter()), "(1,-3,2)");
    EXPECT_EQ(text(entity.getStartPoint()), "(2,-3,2)");
    EXPECT_EQ(text(entity.getEndPoint()), "(0,-3,2)");
    EXPECT_NEAR(entity.getLength(), M_PI, 1e-12);
    EXPECT_EQ(entity.getView(), 2);
    EXPECT_FALSE(Entity(static_cast<DB_LIST_ENT*>(nullptr)).isValid());
}

TEST_F(ChainManagerTest, RoleTypesNamesAndLookUps) {
    DB_LIST_ENT* member = line(0, 0, 1, 0);
    DB_LIST_ENT* header = control::addChain(opId, control::makeChain({{member}}, true, u"Outer", 'S'));
    ChainManager::Chain chain;
    // The header alone is enough: getType reads the role from the host's record on each call,
    // which is why the same chain object sees the letters written later.
    chain.header = header;
    EXPECT_EQ(chain.getType(), 2);
    EXPECT_EQ(ChainManager::getTreeType(header), 2);

    // Types 0 and 13 have no letter of their own here and fall back to 'M'.
    const std::pair<int, char> letters[] = {{1, 'M'}, {3, 'C'}, {8, 'R'}, {12, 'Z'}, {0, 'M'}, {13, 'M'}};
    for (auto [type, letter] : letters) {
        ChainManager::setType(header, type);
        EXPECT_EQ(control::findEntity(header)->tp.role, letter) << type;
    }
    // The tree reading: 'P' is a stock boundary, unknown letters machining ones.
    mastercam::ent record;
    // Each tuple holds the role letter, the type for the tree and the type from getType. The two
    // readings differ for 'P' and 'Q', where getType gives 0, and agree on 11 for 'I'.
    for (auto [letter, tree, plain] :
         {std::tuple{'P', 2, 0}, std::tuple{'Q', 1, 0}, std::tuple{'I', 11, 11}}) {
        ASSERT_EQ(mastercam::get_ent_from_eptr(header, &record), 0);
        record.tp.role = letter;
        ASSERT_EQ(mastercam::rewrite_ent_assoc(&record, false), 0);
        EXPECT_EQ(ChainManager::getTreeType(header), tree) << letter;
        EXPECT_EQ(chain.getType(), plain) << letter;
    }
    EXPECT_EQ(ChainManager::getTreeType(member), 0);  // not a chain header
    ChainManager::setType(member, 2);                 // left alone
    EXPECT_EQ(control::findEntity(member)->id, mastercam::L_ID);

    // A name that is too long is cut and still counts as a success: 100 characters go in and 79
    // are kept.
    EXPECT_TRUE(ChainManager::rename(header, std::u16string(100, u'n')));
    EXPECT_EQ(std::u16string(control::findEntity(header)->tp.name), std::u16string(79, u'n'));
    EXPECT_FALSE(ChainManager::rename(member, u"x"));
    // The header is a proper chain here, so it is the failed write to the host that makes rename
    // answer false.
    control::injectFault("rewrite_ent_assoc", 1);
    EXPECT_FALSE(ChainManager::rename(header, u"refused"));

    // The look-up goes from a member to the header of the chain that holds it. A line that belongs
    // to no chain gives null.
    EXPECT_EQ(ChainManager::findChainOf(static_cast<uint32_t>(opId), Entity(member)), header);
    EXPECT_EQ(ChainManager::findChainOf(static_cast<uint32_t>(opId), Entity(line(9, 9, 9, 8))), nullptr);

    ChainManager::selectChainEntities(static_cast<uint32_t>(opId), 4);
    EXPECT_EQ(control::findEntity(member)->sel, 4);
}

TEST_F(ChainManagerTest, IteratorsFilterByOperationFlagsAndKinds) {
    mastercam::operation other;
    std::memset(static_cast<void*>(&other), 0, sizeof other);
    int32_t otherId = control::addOperation(other);
    control::addChain(opId, control::makeChain({{line(0, 0, 1, 0)}}, true));
    control::addChain(otherId, control::makeChain({{line(0, 0, 2, 0)}}, true));
    // This line is live but also marked to be skipped, so a filter on ENT_LIVE alone must pass
    // over it.
    DB_LIST_ENT* skipped = line(3, 3, 4, 4);
    control::setEntityFlags(skipped, mastercam::ENT_LIVE | mastercam::ENT_SKIP);
    control::addPoint({0, 0, 0});

    auto countAssociations = [](int32_t id) {
        int count = 0;
        mastercam::AssociationIterator it(id, mastercam::ENT_LIVE);
        while (it.next() != nullptr) {
            ++count;
        }
        return count;
    };
    // One chain with one member makes two associations, its header and the member. An id of -1
    // takes in both operations and so finds four.
    EXPECT_EQ(countAssociations(opId), 2);
    EXPECT_EQ(countAssociations(-1), 4);

    int lines = 0;
    mastercam::EntityIterator it(mastercam::ENT_LIVE, mastercam::L_ID);
    while (const mastercam::ent* record = it.next()) {
        EXPECT_EQ(record->id, mastercam::L_ID);
        ++lines;
    }
    // Of the three lines the skipped one is left out, and the point fails the filter on the kind,
    // which leaves the two chain members.
    EXPECT_EQ(lines, 2);
}
