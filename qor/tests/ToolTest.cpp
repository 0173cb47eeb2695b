/*
 * Checks how Tool turns the host's tools into ToolSpecification values and writes such values
 * back. Most tests build a host tool, store it in a slot as part of an assembly, read or write it
 * through Tool by slot number and then look at the host's own object. The later tests read the
 * host's classic records instead, which may lack the newer fields, and take a saved part file
 * through a load. The host's state carries over from step to step within a test, so the order of
 * storing, writing and reading matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

#include "base/Base64.h"
#include "qor/mastercam/Tool.h"
#include "qor/tests/HostOperationFixture.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/ToolControl.h"
#include "standins/mastercam/ToolSystem.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam::Cnc::Tool;

namespace {

// Holds the steps the tests share around the host's tool system. The operation and its opId used
// for holders come from HostOperationTest.
class ToolTest : public HostOperationTest {
protected:
    // Stores an assembly holding `tool`; `more` fills in the assembly first.
    static uint32_t store(const std::shared_ptr<TlToolMill>& tool,
                          const std::function<void(TlAssembly&)>& more = {}) {
        auto assembly = CreateITlAssemblyFactory().CreateAssembly(tool);
        if (more) {
            more(*assembly);
        }
        // The host chooses the slot; the tests pass the returned number on to Tool as the tool's
        // identifier.
        return static_cast<uint32_t>(GetToolSystem().StoreAssembly(*assembly));
    }
    // The code follows the host's own numbering, not the TOOL_ values of a specification: 19 gives
    // a bull nose end mill.
    static std::shared_ptr<TlToolMill> mill(int16_t code, double diameter) {
        std::shared_ptr<TlToolMill> tool = MakeToolForCode(code);
        tool->SetOverallDiameter(diameter);
        return tool;
    }
    // An empty slot records a failure and returns null without stopping the test, so a caller that
    // goes on to use the tool depends on the slot being filled.
    static std::shared_ptr<TlToolMill> hostTool(uint32_t slot) {
        std::shared_ptr<TlAssembly> assembly;
        EXPECT_TRUE(GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly));
        return assembly ? assembly->GetMainToolMill() : nullptr;
    }
    // A classic record of the extended layout: a 10 mm flat end mill in no slot.
    static mastercam::tp_tool classic() {
        mastercam::tp_tool record;
        // Fields that a case does not set read as zero and the texts as empty. The zeros also end
        // texts that are copied in without a terminator.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.type = 10;
        record.dia = 10;
        record.crad = 1;
        record.tool_no = 4;
        record.metric = 1;
        // This marks the later fields as present. With 0 here they are ignored and the
        // specification keeps its defaults for them.
        record.layout = mastercam::CLASSIC_LAYOUT_EXTENDED;
        return record;
    }
    // The host's classic record of the slot; a zeroed one when it has none.
    static mastercam::tp_tool classicOf(int32_t slot) {
        mastercam::tp_tool found;
        std::memset(static_cast<void*>(&found), 0, sizeof found);
        void* list = nullptr;
        // The list obtained here has to be given back with LIST_RELEASE, so the matching record is
        // copied out before that. The walk does not stop at a match: if a slot had two records,
        // the last would be returned.
        mastercam::list_manager(mastercam::LIST_TOOLS, u"", mastercam::LIST_GET, &list);
        for (auto* node = static_cast<mastercam::tool_list*>(list); node != nullptr; node = node->next) {
            if (node->tool.slot == slot) {
                found = node->tool;
            }
        }
        mastercam::list_manager(mastercam::LIST_TOOLS, u"", mastercam::LIST_RELEASE, &list);
        return found;
    }
};

TEST_F(ToolTest, ReadsHostToolKindsIntoSpecifications) {
    // Host code 19 is a bull nose end mill; a code outside 1 to 20 has no type.
    auto bull = mill(19, 12);
    bull->SetCornerRadius(1.5);
    EXPECT_EQ(TOOL_BULL_NOSE_END_MILL, Tool::getTool(store(bull)).type);
    EXPECT_DOUBLE_EQ(1.5, Tool::getTool(store(bull)).cornerRadius);
    EXPECT_EQ(TOOL_UNSPECIFIED, Tool::getTool(store(mill(25, 5))).type);

    // A chamfered corner gives the tip and 45 degrees.
    auto chamfer = std::dynamic_pointer_cast<TlToolEndmill>(mill(12, 10));
    chamfer->SetCornerType(1);
    chamfer->SetChamferLength(2);
    ToolSpecification chamferSpec = Tool::getTool(store(chamfer));
    EXPECT_EQ(TOOL_CHAMFER_MILL, chamferSpec.type);
    // The chamfer takes its length off both sides: 10 - 2 × 2 = 6.
    EXPECT_DOUBLE_EQ(6, chamferSpec.tipDiameter);
    EXPECT_DOUBLE_EQ(45, chamferSpec.taperAngle);

    // Drill pecks are per cent of the diameter; the dwell is taken as it is.
    auto drill = std::dynamic_pointer_cast<TlToolDrill>(mill(3, 8));
    auto params = drill->GetHolemakingOpParams();
    params->SetCannedCycleType(2);
    params->SetPeck1(50);
    params->SetPeck2(25);
    params->SetDwell(1.5);
    drill->SetOpParams(params);
    ToolSpecification drillSpec = Tool::getTool(store(drill));
    EXPECT_EQ(TOOL_DRILL, drillSpec.type);
    EXPECT_EQ(2, drillSpec.cycleType);
    // For the 8 mm drill, 50 per cent gives a peck of 4 and 25 per cent gives 2.
    EXPECT_DOUBLE_EQ(4, drillSpec.peck1);
    EXPECT_DOUBLE_EQ(2, drillSpec.peck2);
    EXPECT_DOUBLE_EQ(1.5, drillSpec.dwell);

    // A ball's corner radius is half its diameter whatever the host says.
    auto ball = mill(11, 6);
    ball->SetCornerRadius(1);
    EXPECT_DOUBLE_EQ(3, Tool::getTool(store(ball)).cornerRadius);

    // Taper angles are clamped to 0..180, and 0 for a kind without one.
    const auto taper = [&](int16_t code, double angle) {
        auto tool = std::dynamic_pointer_cast<TlToolEndmill>(mill(code, 6));
        tool->SetTaperAngle(angle);
        return Tool::getTool(store(tool)).taperAngle;
    };
    EXPECT_DOUBLE_EQ(180, taper(17, 200));
    EXPECT_DOUBLE_EQ(0, taper(17, -5));
    EXPECT_DOUBLE_EQ(10, taper(17, 10));
    EXPECT_DOUBLE_EQ(0, taper(11, 10));
}

TEST_F(ToolTest, ReadsSizesTextsHolderShaftAndOperationValues) {
    auto tool = mill(10, 10);
    // The outer spaces are dropped on reading, while the one between the words stays.
    tool->SetDescription(u"  flat ten  ");
    tool->SetToolNumber(7);
    tool->SetDiameterOffsetNum(27);
    tool->SetLengthOffsetNum(47);
    tool->SetCuttingDepth(20);
    tool->SetShoulderLength(30);
    tool->SetShoulderDiameter(9);
    tool->SetArborDiameter(10);
    // The two lengths differ on purpose: the body length is read from the true physical length of
    // 62, the shaft is measured with the overall length of 60.
    tool->SetOverallLength(60);
    tool->SetTruePhysicalLength(62);
    tool->SetFluteCount(3);
    tool->SetToolMaterialCode(2);
    tool->SetSpindleDir(1);
    tool->SetPreXCoolant(16);
    tool->SetIsMetric(false);
    auto params = tool->GetOpParams();
    params->SetFeedRate(100);
    params->SetPlungeRate(50);
    params->SetRetractRate(200);
    params->SetSpindleSpeed(12000);
    // Three channels are set, and the fourth one checked below has to read as 0.
    params->GetCoolant().GetCoolantSettings() = {1, 2, 3};
    tool->SetOpParams(params);
    auto holder = std::make_shared<TlHolder>();
    // A segment becomes two sections: a step of zero length to the second argument as diameter,
    // then the third argument as length, ending at the first as diameter. This one gives {0, 30}
    // and {20, 40}.
    holder->AddSegment(40, 30, 20);  // a1, b1, c1
    holder->AddSegment(60, 50, 10);  // a2, b2, c2
    uint32_t slot = store(tool, [&](TlAssembly& assembly) {
        assembly.SetMainHolder(holder);
        assembly.SetStickout(45);
        assembly.SetName(u"assembly one");
    });

    ToolSpecification spec = Tool::getTool(slot);
    EXPECT_EQ(TOOL_FLAT_END_MILL, spec.type);
    EXPECT_EQ(u"flat ten", spec.description);
    EXPECT_EQ(7u, spec.number);
    EXPECT_EQ(27, spec.diameterOffset);
    EXPECT_EQ(47, spec.lengthOffset);
    EXPECT_DOUBLE_EQ(20, spec.fluteLength);
    EXPECT_DOUBLE_EQ(30, spec.shoulderLength);
    EXPECT_DOUBLE_EQ(62, spec.bodyLength);
    // The stickout comes from the assembly and not from a length of the tool.
    EXPECT_DOUBLE_EQ(45, spec.getStickout());
    EXPECT_EQ("assembly one", spec.hostName);
    EXPECT_EQ(3u, spec.numberOfFlutes);
    EXPECT_EQ(3u, spec.material);  // host code 2 is carbide
    EXPECT_FALSE(spec.clockwise);
    EXPECT_EQ(UNIT_INCHES, spec.unit);
    EXPECT_DOUBLE_EQ(0, spec.cornerRadius);
    EXPECT_DOUBLE_EQ(100, spec.cuttingFeedrate);
    EXPECT_DOUBLE_EQ(50, spec.plungeFeedrate);
    EXPECT_DOUBLE_EQ(200, spec.retractionFeedrate);
    EXPECT_DOUBLE_EQ(12000, spec.spindleSpeed);
    EXPECT_EQ(16, spec.hostCoolant.mode);
    EXPECT_EQ(3, spec.hostCoolant.channels[2]);
    EXPECT_EQ(0, spec.hostCoolant.channels[3]);
    // Holder segments from the last: (0, b2), (c2, a2), (0, b1), (c1, a1).
    std::vector<ToolGeometry::Section> holderSections{{0, 50}, {10, 60}, {0, 30}, {20, 40}};
    EXPECT_EQ(holderSections, spec.holderSections);
    EXPECT_EQ(holderSections, Tool::getHolderSections(slot));
    // The shaft runs from the shoulder to the overall length at the arbor diameter.
    std::vector<ToolGeometry::Section> shaftSections{{0, 10}, {30, 10}};
    EXPECT_EQ(shaftSections, spec.shaftSections);
}

TEST_F(ToolTest, EmptySlotsReadAsDefaultSpecifications) {
    // Slot 0 counts as empty, just like slot 9, where nothing was stored. The reads below give
    // defaults instead of failing.
    EXPECT_FALSE(Tool::exists(0));
    EXPECT_FALSE(Tool::exists(9));
    EXPECT_EQ(ToolSpecification().type, Tool::getToolFromSlot(9).type);
    EXPECT_EQ(ToolSpecification().type, Tool(9u).tool.type);
    EXPECT_TRUE(Tool::getHolderSections(9).empty());
    // setTool changes a tool that is there and does not make one; filling an empty slot is the
    // work of createTool and createToolAt.
    Tool::setTool(9, ToolSpecification());  // writes nothing
    EXPECT_FALSE(Tool::exists(9));
}

TEST_F(ToolTest, SetToolWritesOperationValuesAndTheStickoutFlag) {
    auto tool = mill(10, 10);
    tool->SetTruePhysicalLength(50);
    uint32_t slot = store(tool);
    ToolSpecification spec = Tool::getTool(slot);
    // The host keeps a whole spindle speed, and the fraction is cut off, not rounded: 1234.9
    // becomes 1234.
    spec.spindleSpeed = 1234.9;
    spec.cuttingFeedrate = 300;
    spec.number = 12;
    // The flag tells whether the stickout differs from the true physical length of 50. A
    // difference of 1e-10 is within the tolerance and must not set it.
    spec.stickout = 50 + 1e-10;
    spec.hostName = "renamed";
    Tool::setTool(slot, spec);
    std::shared_ptr<TlToolMill> written = hostTool(slot);
    EXPECT_EQ(1234, written->GetOpParams()->GetSpindleSpeed());
    EXPECT_DOUBLE_EQ(300, written->GetOpParams()->GetFeedRate());
    EXPECT_EQ(12, written->GetToolNumber());
    EXPECT_FALSE(written->GetIsAdjustedForStickout());
    EXPECT_EQ("renamed", Tool::getTool(slot).hostName);

    // A real difference sets the flag, and the stickout becomes the host tool's overall length.
    spec.stickout = 40;
    Tool::setTool(slot, spec);
    EXPECT_TRUE(hostTool(slot)->GetIsAdjustedForStickout());
    EXPECT_DOUBLE_EQ(40, hostTool(slot)->GetOverallLength());
}

TEST_F(ToolTest, SetToolWritesKindAndCuttingSizeInTheHostsUnit) {
    auto tool = mill(19, 12);  // a metric bull nose end mill
    tool->SetCornerRadius(1);
    tool->SetIsMetric(true);
    const uint32_t slot = store(tool);

    // Read back and written unchanged: the host keeps its own values.
    Tool::setTool(slot, Tool::getTool(slot));
    EXPECT_EQ(19, hostTool(slot)->GetMCToolType());
    EXPECT_DOUBLE_EQ(12, hostTool(slot)->GetOverallDiameter());
    EXPECT_DOUBLE_EQ(1, hostTool(slot)->GetCornerRadius());

    // This specification was read from a metric tool, so its unit matches the host's and 16 and 2
    // are written without conversion.
    ToolSpecification spec = Tool::getTool(slot);
    spec.diameter = 16;
    spec.cornerRadius = 2;
    Tool::setTool(slot, spec);
    EXPECT_DOUBLE_EQ(16, hostTool(slot)->GetOverallDiameter());
    EXPECT_DOUBLE_EQ(2, hostTool(slot)->GetCornerRadius());
    EXPECT_DOUBLE_EQ(16, Tool::getTool(slot).diameter);

    // An inch record is converted; the host tool stays metric.
    spec.unit = UNIT_INCHES;
    spec.diameter = 0.5;
    spec.cornerRadius = 0.25;
    spec.type = TOOL_BALL_END_MILL;
    Tool::setTool(slot, spec);
    // 0.5 inches × 25.4 = 12.7 mm.
    EXPECT_DOUBLE_EQ(12.7, hostTool(slot)->GetOverallDiameter());
    EXPECT_TRUE(hostTool(slot)->GetIsMetric());
    EXPECT_EQ(TOOL_BALL_END_MILL, Tool::getTool(slot).type);
    // A ball's corner is read as half its diameter, 12.7 / 2 = 6.35, which agrees with the 0.25
    // inches set above.
    EXPECT_DOUBLE_EQ(6.35, Tool::getTool(slot).cornerRadius);
}

TEST_F(ToolTest, CreatedToolsCarryTheSpecificationInFreeAndTakenSlots) {
    ToolSpecification spec;
    spec.type = TOOL_BULL_NOSE_END_MILL;
    spec.description = u"bull";
    spec.number = 4;
    spec.diameter = 12;
    spec.cornerRadius = 2;
    spec.numberOfFlutes = 3;
    spec.bodyLength = 70;
    spec.shoulderLength = 35;
    spec.shaftDiameter = 11;
    // A created tool takes over the unit of the specification, so the 12 stays 12 and the host
    // tool is not metric. This differs from setTool, which converts into the unit of the existing
    // tool.
    spec.unit = UNIT_INCHES;
    // The same checks serve the free, the chosen and the taken slot. ASSERT_TRUE leaves only this
    // lambda, so the test goes on with the next slot after a missing tool.
    const auto expectWritten = [&](uint32_t slot) {
        std::shared_ptr<TlToolMill> made = hostTool(slot);
        ASSERT_TRUE(made);
        EXPECT_EQ(19, made->GetMCToolType());
        EXPECT_EQ(u"bull", made->GetDescription());
        EXPECT_EQ(4, made->GetToolNumber());
        EXPECT_DOUBLE_EQ(12, made->GetOverallDiameter());
        // Without shaft sections the arbor diameter comes from shaftDiameter.
        EXPECT_DOUBLE_EQ(11, made->GetArborDiameter());
        EXPECT_DOUBLE_EQ(2, made->GetCornerRadius());
        EXPECT_EQ(3, made->GetFluteCount());
        EXPECT_DOUBLE_EQ(70, made->GetTruePhysicalLength());
        EXPECT_FALSE(made->GetIsMetric());
    };
    // A free slot: the tool arrives with its own kind and sizes, not as the host's default flat end mill.
    uint32_t first = Tool::createTool(spec);
    EXPECT_EQ(1u, first);
    expectWritten(first);
    // Slot 6 is free, so the tool goes exactly where it was asked for.
    EXPECT_EQ(6u, Tool::createToolAt(spec, 6));
    expectWritten(6);
    // A taken slot: a new tool made from that slot's tool, the old one kept.
    spec.description = u"bull";
    // The slot asked for is not always the slot used, so callers have to go on with the returned
    // number.
    uint32_t made = Tool::createToolAt(spec, first);
    EXPECT_NE(first, made);
    expectWritten(made);
    EXPECT_TRUE(Tool::exists(first));

    // The host refuses to make a tool: nothing is stored.
    mastercam::control::injectFault("CreateTool");
    // createTool returns a number even when the host refuses; whether a tool was stored has to be
    // asked with exists.
    uint32_t refused = Tool::createTool(spec);
    EXPECT_FALSE(Tool::exists(refused));
}

TEST_F(ToolTest, SetHolderMakesAHolderRecordOnlyForAChangedHolder) {
    auto holder = std::make_shared<TlHolder>();
    holder->SetName(u"collet");
    holder->AddSegment(30, 30, 40);
    uint32_t slot = store(mill(10, 10), [&](TlAssembly& assembly) { assembly.SetMainHolder(holder); });

    // The operation's tool gets a holder record of the slot's holder.
    mastercam::Operation op = operation();
    // Giving the operation a tool also makes the holder record, and its identifier is kept in the
    // operation.
    op.setTool(static_cast<int32_t>(slot), Tool::getTool(slot));
    int32_t first = op.getHolderIDN();
    EXPECT_GT(first, 0);
    mastercam::tp_holder recorded;
    ASSERT_TRUE(mastercam::HolderGetHolder(first, recorded));
    EXPECT_EQ(u"collet", recorded.name);
    EXPECT_EQ(1, recorded.count);
    // The operation has to be stored before the next steps, because SetHolder looks it up by opId
    // and compares its holder with that of the slot.
    ASSERT_TRUE(MasterCam::flush(op));

    // The operation already refers to the same holder: no new record.
    mastercam::control::clearCalls();
    Tool again;
    again.SetHolder(slot, opId);
    EXPECT_EQ(first, again.getHolderIdentifier());
    for (const std::string& call : mastercam::control::calls()) {
        EXPECT_EQ(std::string::npos, call.find("HolderCopyHolder"));
    }

    // A changed holder gets a record of its own.
    std::shared_ptr<TlAssembly> assembly;
    GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly);
    assembly->GetMainHolder()->AddSegment(50, 50, 20);
    // The added segment has to be written back to the host before SetHolder looks at the slot
    // again.
    GetToolSystem().UpdateAssembly(*assembly, 0);
    Tool changed;
    changed.SetHolder(slot, opId);
    EXPECT_NE(first, changed.getHolderIdentifier());

    // No tool in the slot: the operation's identifier stays.
    Tool none;
    none.SetHolder(40, opId);
    // The identifier is that of the first record and not the one made for the changed holder:
    // SetHolder left the operation itself as it was.
    EXPECT_EQ(first, none.getHolderIdentifier());
}

}  // namespace

TEST_F(ToolTest, ReadsTheClassicRecord) {
    // A case changes a fresh classic record in fill and examines the specification read from it in
    // check, so cases do not affect one another.
    struct Case {
        const char* what;
        std::function<void(mastercam::tp_tool&)> fill;
        std::function<void(const ToolSpecification&)> check;
    };
    const Case cases[] = {
        {"sizes, limits and texts",
         [](mastercam::tp_tool& r) {
             r.type = 19;  // bull nose
             // The classic value and the specification's bits are not the same: 1 means roughing
             // only and becomes bit value 2, while 2 in the next case means finishing only and
             // becomes 1.
             r.capability = 1;
             r.spindle_dir = 1;
             r.min_dia = 2;
             // The radial limit comes back as 40, unchanged, but the axial one is taken as per
             // cent of the diameter: 50 of a 10 mm tool gives 5.
             r.radial_step[0] = 30;
             r.radial_step[1] = 40;
             r.axial_step[0] = 50;
             r.axial_step[1] = 20;
             r.flute_len = 15;
             r.shoulder_len = 25;
             r.body_len = 70;
             r.shaft_dia = 9;
             r.rpm = 8000;
             r.feed = 600;
             r.material = 2;
             // The counts are bytes, two for each character and none for a terminator: the eleven
             // characters of the name take 22.
             std::memcpy(r.name, u"  bull ten ", 22);
             std::memcpy(r.product_id, u" P-10 ", 12);
             // This text is kept as hostText but gives no holder sections, even though it has the
             // form of a definition. Sections are parsed from chuck_text.
             std::memcpy(r.holder_text, u"$holder{5 20}", 26);
         },
         [](const ToolSpecification& t) {
             EXPECT_EQ(t.type, TOOL_BULL_NOSE_END_MILL);
             EXPECT_EQ(t.capabilities, 2u);  // roughing only
             EXPECT_FALSE(t.clockwise);
             EXPECT_EQ(t.minimumDiameter, 2);
             EXPECT_EQ(t.maximumRadialStep, 40);
             EXPECT_EQ(t.maximumAxialStep, 5);  // 50 per cent of 10
             EXPECT_EQ(t.fluteLength, 15);
             EXPECT_EQ(t.shoulderLength, 25);
             EXPECT_EQ(t.bodyLength, 70);
             EXPECT_EQ(t.shaftDiameter, 9);
             EXPECT_EQ(t.cornerRadius, 1);
             EXPECT_EQ(t.spindleSpeed, 8000);
             EXPECT_EQ(t.cuttingFeedrate, 600);
             EXPECT_EQ(t.material, 3u);
             EXPECT_EQ(t.number, 4u);
             EXPECT_EQ(t.unit, UNIT_MILLIMETERS);
             EXPECT_EQ(t.description, u"bull ten");
             EXPECT_EQ(t.productId, u"P-10");
             EXPECT_EQ(t.hostText, "$holder{5 20}");
             EXPECT_TRUE(t.holderSections.empty());
         }},
        {"capability of a kind without one, taper clamped to 90, ball corner",
         [](mastercam::tp_tool& r) {
             // The corner radius of 1 in the record is ignored for a ball: half of 10 gives 5. The
             // angle of 120 is dropped altogether, not clamped.
             r.type = 11;  // ball
             r.capability = 2;
             r.taper_angle = 120;
         },
         [](const ToolSpecification& t) {
             EXPECT_EQ(t.capabilities, 1u);  // finishing only
             EXPECT_EQ(t.cornerRadius, 5);
             EXPECT_EQ(t.taperAngle, 0);  // a ball has no taper
         }},
        {"taper clamped to 90 on a tapered mill",
         [](mastercam::tp_tool& r) {
             // A classic record stops at 90, where a tool read from an assembly may go up to 180.
             r.type = 17;
             r.taper_angle = 120;
         },
         [](const ToolSpecification& t) { EXPECT_EQ(t.taperAngle, 90); }},
        {"holder from the chuck text",
         [](mastercam::tp_tool& r) {
             // The definition is found in the middle of other text and wins over the plain holder
             // sizes. It lists length and diameter in pairs, and "<" repeats the diameter before
             // it, so "10 <" gives {10, 30}.
             std::strcpy(r.chuck_text, "chuck $holder{5 30 10 <} spare");
             r.holder_len = 50;
             r.holder_dia = 40;
         },
         [](const ToolSpecification& t) {
             EXPECT_EQ(t.holderSections, (std::vector<ToolGeometry::Section>{{5, 30}, {10, 30}}));
         }},
        {"a plain holder without a definition",
         [](mastercam::tp_tool& r) {
             // Text without a definition makes the holder a plain cylinder: a start at diameter 40
             // and a length of 50 at the same diameter.
             std::strcpy(r.chuck_text, "BT40");
             r.holder_len = 50;
             r.holder_dia = 40;
         },
         [](const ToolSpecification& t) {
             EXPECT_EQ(t.holderSections, (std::vector<ToolGeometry::Section>{{0, 40}, {50, 40}}));
         }},
        {"an unclosed definition gives no holder",
         [](mastercam::tp_tool& r) {
             // Once a definition has been opened, an error in it does not lead back to the plain
             // sizes, although they are set here.
             std::strcpy(r.chuck_text, "$holder{5 30");
             r.holder_len = 50;
             r.holder_dia = 40;
         },
         [](const ToolSpecification& t) { EXPECT_TRUE(t.holderSections.empty()); }},
        {"a profile from level geometry",
         [](mastercam::tp_tool& r) {
             // The line lies on level 7, which profile_ref names. Its largest radius of 1 is
             // scaled to half the diameter, 5, so the height of 2 becomes 10. The profile starts
             // at the foot of the line although the line was drawn from the top.
             mastercam::control::addLine({0, 2, 0}, {1, 0, 0}, 7);
             r.profile_kind = 2;
             r.profile_ref = 7;
         },
         [](const ToolSpecification& t) {
             EXPECT_TRUE(t.custom);
             EXPECT_EQ(t.profileId, 7);
             EXPECT_EQ(t.customProfile, (ProfileElementList{{5, 0}, {0, 10}}));
         }},
        {"written before the later fields: their defaults",
         [](mastercam::tp_tool& r) {
             // The later fields are filled in below to prove that they are ignored when layout is
             // 0, even if they hold plausible values.
             r.layout = 0;
             r.capability = 1;
             r.spindle_dir = 1;
             r.axial_step[0] = 50;
             r.flute_len = 15;
             r.holder_len = 50;
             r.holder_dia = 40;
         },
         [](const ToolSpecification& t) {
             const ToolSpecification defaults;
             EXPECT_EQ(t.capabilities, defaults.capabilities);
             EXPECT_TRUE(t.clockwise);
             EXPECT_EQ(t.maximumAxialStep, defaults.maximumAxialStep);
             EXPECT_EQ(t.fluteLength, 0);
             EXPECT_TRUE(t.holderSections.empty());
             EXPECT_EQ(t.number, 4u);  // the fields it always had
             EXPECT_EQ(t.diameter, 10);
         }},
    };
    for (const Case& c : cases) {
        // Names the case in the failures reported from within its check function.
        SCOPED_TRACE(c.what);
        mastercam::tp_tool record = classic();
        c.fill(record);
        c.check(Tool::getTool(record));
    }

    // A record whose slot holds an assembly takes that assembly's holder.
    auto holder = std::make_shared<TlHolder>();
    holder->AddSegment(40, 30, 20);
    const uint32_t slot = store(mill(10, 10), [&](TlAssembly& assembly) { assembly.SetMainHolder(holder); });
    mastercam::tp_tool record = classic();
    record.slot = static_cast<int32_t>(slot);
    // The text defines a different holder, so the expected sections show that the assembly in the
    // record's slot comes first.
    std::strcpy(record.chuck_text, "$holder{1 2}");
    const Tool fromRecord(record);
    // The slot is used to find the holder but is not taken over into the Tool.
    EXPECT_EQ(fromRecord.slot, 0u);
    EXPECT_EQ(fromRecord.tool.holderSections, (std::vector<ToolGeometry::Section>{{0, 30}, {20, 40}}));
}

// A part file saved before the classic record had its later fields: its tool
// table's records load and take those fields from the assemblies of their slots.
TEST_F(ToolTest, ClassicRecordsOfAnEarlierPartFileStillLoad) {
    // These values differ from those that a shortened record would give, so finding them after the
    // load proves that they came from the assembly.
    auto tool = mill(10, 10);
    tool->SetCuttingDepth(22);
    tool->SetTruePhysicalLength(75);
    tool->SetSpindleDir(1);
    const uint32_t slot = store(tool);
    // This record has no later fields, and its slot is apart from the one stored above. It checks
    // that such a record loads without an assembly prepared by the test.
    mastercam::tp_tool classicOnly = classic();
    classicOnly.slot = 40;
    classicOnly.layout = 0;
    ASSERT_TRUE(mastercam::control::setTool(classicOnly));

    qortest::TempFolder folder;
    const std::string path = (folder / "part.json").string();
    mastercam::control::savePartFile(path);
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    std::string file = text.str();
    // The earlier layout ended at byte 858: the same bytes up to there, nothing after.
    const mastercam::tp_tool saved = classicOf(static_cast<int32_t>(slot));
    // The record must have its later fields at this point, or cutting them off below would prove
    // nothing.
    ASSERT_EQ(saved.layout, mastercam::CLASSIC_LAYOUT_EXTENDED);
    // The file holds a record as Base64 of its bytes without the zeros at the end. The same form
    // is built here so that the saved text can be found in the file and replaced. The size check
    // stops the loop at the start of a record that is entirely zero.
    auto trimmed = [](const mastercam::tp_tool& r, size_t size) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
        while (size > 0 && bytes[size - 1] == 0) {
            --size;
        }
        return encodeBase64(bytes, size);
    };
    const std::string current = trimmed(saved, sizeof saved);
    const size_t at = file.find(current);
    // The test has to stop here if the text is not found, since replace throws for a position past
    // the end.
    ASSERT_NE(at, std::string::npos);
    // The layout field is the first of the later ones, so encoding the bytes before its offset
    // gives the record as it was saved earlier.
    file.replace(at, current.size(), trimmed(saved, offsetof(mastercam::tp_tool, layout)));
    // The temporary stream is closed at the end of this statement, so the load below finds the
    // complete file.
    std::ofstream(path, std::ios::trunc) << file;

    // The scope is opened before the load and lasts to the end of the test, so the checks below
    // look at the loaded part.
    mastercam::control::HostScope later;
    mastercam::control::loadPartFile(path);
    const mastercam::tp_tool loaded = classicOf(static_cast<int32_t>(slot));
    // Loading brings the short record up to the extended layout, so its later fields count when it
    // is read.
    EXPECT_EQ(loaded.layout, mastercam::CLASSIC_LAYOUT_EXTENDED);
    ToolSpecification spec = Tool::getTool(loaded);
    // The flute length of 22, the body length of 75 and the spindle direction are no longer in the
    // file's classic record; they come from the assembly in the same slot.
    EXPECT_EQ(spec.fluteLength, 22);
    EXPECT_EQ(spec.bodyLength, 75);
    EXPECT_FALSE(spec.clockwise);
    EXPECT_EQ(spec.diameter, 10);

    const mastercam::tp_tool other = classicOf(40);
    // The record of slot 40 is brought up to the extended layout too, and keeps its tool number of
    // 4.
    EXPECT_EQ(other.layout, mastercam::CLASSIC_LAYOUT_EXTENDED);
    EXPECT_EQ(Tool::getTool(other).number, 4u);
    // Slot 40 was filled from a classic record, yet it can also be read by slot number after the
    // load.
    EXPECT_EQ(Tool::getTool(40).diameter, 10);
}
