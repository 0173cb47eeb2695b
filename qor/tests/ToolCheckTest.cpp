/*
 * Checks the messages that Regenerate::checkTool leaves in the history, and the rule by which
 * isSphericalTool decides. One tool record is stored in the database, and each case reads it back
 * into a fresh parameter set, changes something and runs the check. The expected list is the
 * case's early findings, then the warnings of the parameter set's own validate, then the case's
 * late findings, so the order of messages is tested along with their text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "qor/Options.h"
#include "qor/mastercam/Tool.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/regeneration/preparation/ToolCheck.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/ToolControl.h"

namespace {

using CheckMessage = std::pair<int32_t, std::u16string>;
using Messages = std::vector<CheckMessage>;

// The options are shared by the whole process and some cases change them, so TearDown puts beta
// mode and hints back for the tests that follow.
class ToolCheckTest : public HostOperationTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        HostOperationTest::SetUp();
    }
    void TearDown() override {
        Options::options().setBetaMode(false);
        Options::options().setShowHints(true);
        HostOperationTest::TearDown();
    }
};

// Gives a case's change function access to what it may alter. The members are references into the
// loop's locals, and tool is the one inside set, so a change made here is what checkTool sees.
struct Fixture {
    Regenerate& regeneration;
    Parameters& set;
    ToolSpecification& tool;
};

// Reduces the history to kind and text, keeping its order, so that it can be compared with a plain
// list.
Messages messagesOf(const Regenerate& regeneration) {
    Messages out;
    for (const QueuedMessage& m : regeneration.getMessageHistory()) {
        out.emplace_back(m.kind, m.text);
    }
    return out;
}

}  // namespace

TEST_F(ToolCheckTest, Cases) {
    // One row of the table. The change is applied to a set-up that is sound by itself, so the
    // messages listed come from that change.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> change;
        Messages before;  // the findings ahead of the parameter set's own warnings
        Messages after;
    };
    // Builds a change function for a given corner radius. The inner lambda captures the radius by
    // value because it runs long after this call has returned. The type is set in both the tool
    // and the snapshot, which hold it separately.
    const auto tapered = [](double cornerRadius) {
        return [cornerRadius](Fixture& s) {
            s.tool.type = TOOL_TAPERED_MILL;
            s.regeneration.snapshot.toolType = TOOL_TAPERED_MILL;
            s.tool.taperAngle = 10;
            s.tool.cornerRadius = cornerRadius;
        };
    };
    // A case that alters the tool's type, size, unit or corner radius also expects the mismatch
    // warning, since the tool then differs from its database record. The counter-clockwise case
    // expects none, so the spindle direction takes no part in that comparison.
    const std::vector<Case> cases = {
        {"a sound tool", [](Fixture&) {}, {}, {}},
        {"no tool",
         [](Fixture& s) { s.regeneration.snapshot.toolSlot = 0; },
         {{MESSAGE_ERROR, u"Operation has no tool."}},
         {}},
        {"a face mill outside beta mode",
         [](Fixture& s) { s.regeneration.snapshot.toolType = 9; },
         {{MESSAGE_ERROR, u"Invalid tool type (face mill)."}},
         {}},
        {"a face mill in beta mode",
         [](Fixture& s) {
             // Only the snapshot's type changes while set.tool stays a flat end mill. No mismatch
             // warning is expected, so the database comparison does not look at the snapshot's
             // type.
             s.regeneration.snapshot.toolType = 9;
             Options::options().setBetaMode(true);
         },
         {},
         {}},
        {"a counter bore in beta mode",
         [](Fixture& s) {
             // Beta mode admits the face mill above but not the counter bore.
             s.regeneration.snapshot.toolType = 19;
             Options::options().setBetaMode(true);
         },
         {{MESSAGE_ERROR, u"Invalid tool type (counter bore)."}},
         {}},
        {"a slot mill with undercut in a pencil operation",
         [](Fixture& s) {
             s.regeneration.snapshot.toolType = 10;
             s.set.set(Parameters::STRATEGY, 4);
             s.set.set(Parameters::ALLOW_UNDERCUT, true);
         },
         {{MESSAGE_ERROR, u"Unsupported tool type (slot mill) when using undercut."}},
         {}},
        {"a slot mill with undercut in a contour operation",
         [](Fixture& s) {
             // The strategy stays at the loop's CONTOUR, and the same tool with undercut now
             // passes. The refusal above therefore needs the pencil strategy as well.
             s.regeneration.snapshot.toolType = 10;
             s.set.set(Parameters::ALLOW_UNDERCUT, true);
         },
         {},
         {}},
        {"a removed tool",
         [](Fixture& s) { s.regeneration.snapshot.toolSlot = 70; },
         {{MESSAGE_WARNING, u"Using tool that has been removed from the tool database."}},
         {}},
        {"a tool changed since",
         [](Fixture& s) { s.tool.diameter += 1e-6; },
         {{MESSAGE_WARNING, u"Using tool which doesn't match tool in tool database."}},
         {}},
        {"a spherical tool pocketing",
         [](Fixture& s) {
             // A corner radius of 5 is half the 10 mm diameter, which suits the ball type. The
             // hint is a late finding and follows the set's own warnings, while the mismatch comes
             // before them.
             s.set.set(Parameters::STRATEGY, 1);
             s.set.set(Parameters::LEGACY_BOOL_49, false);
             s.tool.type = TOOL_BALL_END_MILL;
             s.tool.cornerRadius = 5;
         },
         {{MESSAGE_WARNING, u"Using tool which doesn't match tool in tool database."}},
         {{MESSAGE_HINT,
           u"Set stepover manually when using a spherical tool or select different tool to avoid "
           u"small stepovers."}}},
        {"a spherical tool clearing without hints",
         [](Fixture& s) {
             // Switching hints off drops only the hint; the mismatch warning stays.
             s.set.set(Parameters::STRATEGY, 2);
             s.tool.type = TOOL_BALL_END_MILL;
             s.tool.cornerRadius = 5;
             Options::options().setShowHints(false);
         },
         {{MESSAGE_WARNING, u"Using tool which doesn't match tool in tool database."}},
         {}},
        {"an inch tool in a millimetre document",
         [](Fixture& s) { s.tool.unit = UNIT_INCHES; },
         {{MESSAGE_WARNING, u"Using tool which doesn't match tool in tool database."}},
         {{MESSAGE_WARNING, u"Mismatch between length unit of tool (\") and global unit (mm)."}}},
        {"a corner radius above the radius",
         [](Fixture& s) { s.tool.cornerRadius = 5.1; },
         {{MESSAGE_WARNING, u"Using tool which doesn't match tool in tool database."}},
         {{MESSAGE_WARNING, u"Corner radius of tool is clamped to upper limit."}}},
        // A 10 degree taper allows up to 5 sqrt((1 + sin 10)/(1 - sin 10)), about 5.96.
        {"a tapered mill takes a larger corner radius",
         tapered(5.95),
         {{MESSAGE_WARNING, u"Using tool which doesn't match tool in tool database."}},
         {}},
        {"a tapered mill beyond its limit",
         tapered(5.97),
         {{MESSAGE_WARNING, u"Using tool which doesn't match tool in tool database."}},
         {{MESSAGE_WARNING, u"Corner radius of tool is clamped to upper limit."}}},
        {"linking heights at the surface",
         [](Fixture& s) {
             // With the absolute flags off, both heights are measured against the surface. A
             // clearance of 1e-9 lies above zero and is still reported, so the check has a
             // tolerance. The clearance finding comes before the retract one.
             s.set.set(Parameters::LINKING_CLEARANCE_HEIGHT_ABSOLUTE, false);
             s.set.set(Parameters::LINKING_CLEARANCE_HEIGHT, 1e-9);
             s.set.set(Parameters::LINKING_RETRACT_HEIGHT_ABSOLUTE, false);
             s.set.set(Parameters::LINKING_RETRACT_HEIGHT, -2.0);
         },
         {},
         {{MESSAGE_WARNING, u"The clearance height is below or at the highest point on the surface."},
          {MESSAGE_WARNING, u"The retract height is below or at the highest point on the surface."}}},
        {"a counter-clockwise spindle",
         [](Fixture& s) { s.tool.clockwise = false; },
         {},
         {{MESSAGE_DEBUG, u"DEVELOPMENT: spindle rotation forced to clockwise rotation"}}},
    };
    // The database's tool: a 10 mm flat end mill in slot 1.
    constexpr int32_t slot = 1;
    mastercam::tp_tool record;
    // Clears the record first, so that the fields not assigned below have a known value. The cast
    // to void* tells the compiler that overwriting the raw bytes is intended.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.slot = slot;
    record.tool_no = 1;
    record.type = static_cast<int16_t>(MasterCam::toHostToolType(TOOL_FLAT_END_MILL));
    // The corner radius cases depend on this diameter: half of it is 5, so 5.1 is already above
    // the limit of a tool without taper.
    record.dia = 10;
    record.metric = 1;
    ASSERT_TRUE(mastercam::control::setTool(record));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have changed the options, and they outlive the Regenerate of that
        // case.
        Options::options().setBetaMode(false);
        Options::options().setShowHints(true);
        Regenerate regeneration{OperationSnapshot(operation())};
        Parameters& set = regeneration.parameters;
        // Replaces the whole parameter set, so it has to come before the flags and the tool are
        // set, or it would overwrite them.
        set = Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS);
        set.set(Parameters::LINKING_CLEARANCE_HEIGHT_ABSOLUTE, true);
        set.set(Parameters::LINKING_RETRACT_HEIGHT_ABSOLUTE, true);
        regeneration.snapshot.toolSlot = slot;
        regeneration.snapshot.toolType = TOOL_FLAT_END_MILL;
        // Reading the tool back from the slot makes it equal to its database record. Without that
        // the sound tool would already give a mismatch warning.
        set.tool = Tool::getToolFromSlot(slot);
        Fixture setup{regeneration, set, set.tool};
        c.change(setup);
        // Called after the change, so that warnings caused by the change itself are included. They
        // are computed rather than listed, which leaves the table with the findings of checkTool
        // alone.
        const std::vector<std::u16string> own = set.validate(UNIT_MILLIMETERS);
        Messages expected = c.before;
        for (const std::u16string& warning : own) {
            expected.emplace_back(MESSAGE_WARNING, warning);
        }
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        regeneration.checkTool();
        // Compares complete lists, so an extra, missing or reordered message fails the case.
        EXPECT_EQ(messagesOf(regeneration), expected);
    }
}

// A ball end mill counts as spherical even with a corner radius of 0. A bull nose does once its
// corner reaches half the diameter: 5.0000000001 of 10 passes and 4.99 does not. A flat end mill
// does not, even with a radius of 5.
TEST(SphericalToolTest, BallsAndHalfDiameterCorners) {
    struct Case {
        int32_t type;
        double diameter;
        double cornerRadius;
        bool spherical;
    };
    for (const Case& c :
         {Case{TOOL_BALL_END_MILL, 10, 0, true}, Case{TOOL_BULL_NOSE_END_MILL, 10, 5.0000000001, true},
          Case{TOOL_BULL_NOSE_END_MILL, 10, 4.99, false}, Case{TOOL_FLAT_END_MILL, 10, 5, false}}) {
        ToolSpecification tool;
        tool.type = c.type;
        tool.diameter = c.diameter;
        tool.cornerRadius = c.cornerRadius;
        EXPECT_EQ(isSphericalTool(tool), c.spherical) << c.type << " " << c.cornerRadius;
    }
}
