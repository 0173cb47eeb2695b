#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "standins/mastercam/ToolSystem.h"
#include "qor/mastercam/Tool.h"
#include "qor/tests/HostOperationFixture.h"

using namespace mastercam::Cnc::Tool;

namespace {

class ToolTest : public HostOperationTest {
protected:
    // Stores an assembly holding `tool`; `more` fills in the assembly first.
    static uint32_t store(const std::shared_ptr<TlToolMill>& tool,
                          const std::function<void(TlAssembly&)>& more = {}) {
        auto assembly = CreateITlAssemblyFactory().CreateAssembly(tool);
        if (more) {
            more(*assembly);
        }
        return static_cast<uint32_t>(GetToolSystem().StoreAssembly(*assembly));
    }
    static std::shared_ptr<TlToolMill> mill(int16_t code, double diameter) {
        std::shared_ptr<TlToolMill> tool = MakeToolForCode(code);
        tool->SetOverallDiameter(diameter);
        return tool;
    }
    static std::shared_ptr<TlToolMill> hostTool(uint32_t slot) {
        std::shared_ptr<TlAssembly> assembly;
        EXPECT_TRUE(GetToolSystem().GetAssemblyBySlot(static_cast<int32_t>(slot), assembly));
        return assembly ? assembly->GetMainToolMill() : nullptr;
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
    tool->SetDescription(u"  flat ten  ");
    tool->SetToolNumber(7);
    tool->SetDiameterOffsetNum(27);
    tool->SetLengthOffsetNum(47);
    tool->SetCuttingDepth(20);
    tool->SetShoulderLength(30);
    tool->SetShoulderDiameter(9);
    tool->SetArborDiameter(10);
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
    params->GetCoolant().GetCoolantSettings() = {1, 2, 3};
    tool->SetOpParams(params);
    auto holder = std::make_shared<TlHolder>();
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
    EXPECT_FALSE(Tool::exists(0));
    EXPECT_FALSE(Tool::exists(9));
    EXPECT_EQ(ToolSpecification().type, Tool::getToolFromSlot(9).type);
    EXPECT_EQ(ToolSpecification().type, Tool(9u).tool.type);
    EXPECT_TRUE(Tool::getHolderSections(9).empty());
    Tool::setTool(9, ToolSpecification());  // writes nothing
    EXPECT_FALSE(Tool::exists(9));
}

TEST_F(ToolTest, SetToolWritesOperationValuesAndTheStickoutFlag) {
    auto tool = mill(10, 10);
    tool->SetTruePhysicalLength(50);
    uint32_t slot = store(tool);
    ToolSpecification spec = Tool::getTool(slot);
    spec.spindleSpeed = 1234.9;
    spec.cuttingFeedrate = 300;
    spec.number = 12;
    spec.stickout = 50 + 1e-10;
    spec.hostName = "renamed";
    Tool::setTool(slot, spec);
    std::shared_ptr<TlToolMill> written = hostTool(slot);
    EXPECT_EQ(1234, written->GetOpParams()->GetSpindleSpeed());
    EXPECT_DOUBLE_EQ(300, written->GetOpParams()->GetFeedRate());
    EXPECT_EQ(12, written->GetToolNumber());
    EXPECT_FALSE(written->GetIsAdjustedForStickout());
    EXPECT_EQ("renamed", Tool::getTool(slot).hostName);

    spec.stickout = 40;
    Tool::setTool(slot, spec);
    EXPECT_TRUE(hostTool(slot)->GetIsAdjustedForStickout());
    EXPECT_DOUBLE_EQ(40, hostTool(slot)->GetOverallLength());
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
    spec.unit = UNIT_INCHES;
    const auto expectWritten = [&](uint32_t slot) {
        std::shared_ptr<TlToolMill> made = hostTool(slot);
        ASSERT_TRUE(made);
        EXPECT_EQ(19, made->GetMCToolType());
        EXPECT_EQ(u"bull", made->GetDescription());
        EXPECT_EQ(4, made->GetToolNumber());
        EXPECT_DOUBLE_EQ(12, made->GetOverallDiameter());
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
    EXPECT_EQ(6u, Tool::createToolAt(spec, 6));
    expectWritten(6);
    // A taken slot: a new tool made from that slot's tool, the old one kept.
    spec.description = u"bull";
    uint32_t made = Tool::createToolAt(spec, first);
    EXPECT_NE(first, made);
    expectWritten(made);
    EXPECT_TRUE(Tool::exists(first));

    // The host refuses to make a tool: nothing is stored.
    mastercam::control::injectFault("CreateTool");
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
    op.setTool(static_cast<int32_t>(slot), Tool::getTool(slot));
    int32_t first = op.getHolderIDN();
    EXPECT_GT(first, 0);
    mastercam::tp_holder recorded;
    ASSERT_TRUE(mastercam::HolderGetHolder(first, recorded));
    EXPECT_EQ(u"collet", recorded.name);
    EXPECT_EQ(1, recorded.count);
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
    GetToolSystem().UpdateAssembly(*assembly, 0);
    Tool changed;
    changed.SetHolder(slot, opId);
    EXPECT_NE(first, changed.getHolderIdentifier());

    // No tool in the slot: the operation's identifier stays.
    Tool none;
    none.SetHolder(40, opId);
    EXPECT_EQ(first, none.getHolderIdentifier());
}

}  // namespace
