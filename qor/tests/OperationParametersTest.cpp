/*
 * Checks how a parameter set and an operation exchange their values: loading, exporting,
 * initializing a new operation and attaching an imported tool. An operation holds its settings
 * twice, as fields of the host record and as a stored parameter stream, and the tests make the two
 * disagree to show which one a value comes from. The last test needs no host and pins down when
 * two tools count as equivalent, the rule that the tool lookup for imported sets depends on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qor/Options.h"
#include "qor/Product.h"
#include "qor/mastercam/Tool.h"
#include "qor/operation/OperationParameters.h"
#include "qor/parameters/ParameterComparison.h"
#include "qor/parameters/Strategy.h"
#include "qor/tests/OperationCacheFixture.h"
#include "standins/mastercam/ChainControl.h"
#include "standins/mastercam/DialogControl.h"
#include "standins/mastercam/GeometryControl.h"
#include "standins/mastercam/GlobalsControl.h"

using ID = ParameterID;

namespace {

// Speed and feeds are not set here, so the values that the load test expects for them can come
// only from the operation's record.
ToolSpecification twelveMillimetreTool() {
    ToolSpecification tool;
    tool.type = TOOL_FLAT_END_MILL;
    tool.description = u"flat 12";
    tool.number = 3;
    tool.diameter = 12;
    tool.unit = UNIT_MILLIMETERS;
    return tool;
}

class OperationParametersTest : public OperationCacheTest {
protected:
    // A contour operation whose record carries a 12 mm tool with its own speed and feeds.
    uint32_t addToolOperation() {
        const uint32_t slot = Tool::createTool(twelveMillimetreTool());
        Parameters stored(Strategy::CONTOUR, UNIT_MILLIMETERS);
        Parameters::stampVersion(stored);
        // The stream is stored before the record's fields are set. It therefore knows nothing of
        // the tool, speeds or name that follow, and a load that ignored the record would give
        // other values.
        const uint32_t id = addStored(stored);
        mastercam::Operation operation(id);
        operation.setToolSlot(static_cast<int32_t>(slot));
        operation.setSpindleSpeed(9000);
        operation.setFeedRate(1234);
        operation.setPlungeRate(300);
        operation.setRetractRate(2000);
        operation.setOptionFlag2(0);
        operation.setName("Walls");
        return id;
    }
    // The options are global to the process. Without this reset, the beta mode and arc filter set
    // by the filter test would still apply to the tests that run after it.
    void TearDown() override {
        Options::options().setBetaMode(false);
        Options::options().setArcFilter(Options::ARC_FILTER_NONE);
        OperationCacheTest::TearDown();
    }
};

}  // namespace

// The stored stream alone would give the default 8 mm tool, feed 0 and spindle 0.
TEST_F(OperationParametersTest, LoadTakesTheToolSpeedFeedsAndTextsOfTheOperation) {
    const uint32_t id = addToolOperation();
    Parameters loaded;
    std::vector<std::u16string> warnings;
    ASSERT_TRUE(Parameters::loadFromOperation(id, loaded, warnings));

    // Whole numbers and flags are turned into doubles so that one loop can compare them all and
    // name the field that failed.
    struct Case {
        const char* field;
        double actual;
        double expected;
    };
    const Case cases[] = {
        {"diameter", loaded.tool.diameter, 12},
        {"number", static_cast<double>(loaded.tool.number), 3},
        {"spindle", loaded.tool.spindleSpeed, 9000},
        {"feed", loaded.tool.cuttingFeedrate, 1234},
        {"plunge", loaded.tool.plungeFeedrate, 300},
        {"retract", loaded.tool.retractionFeedrate, 2000},
        {"slot", static_cast<double>(loaded.toolSlot),
         static_cast<double>(mastercam::Operation(id).getToolSlot())},
        {"second option", loaded.secondOption ? 1.0 : 0.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.field;
    }
    EXPECT_EQ(loaded.tool.description, u"flat 12");
    EXPECT_EQ(loaded.title, u"Walls");
}

TEST_F(OperationParametersTest, ExportWritesTheFieldsAndLoadReadsThemBack) {
    const uint32_t id = addToolOperation();
    // Starting from a loaded set keeps the tool and slot of the operation, so the export differs
    // from the record only in the fields changed below.
    Parameters set;
    std::vector<std::u16string> warnings;
    ASSERT_TRUE(Parameters::loadFromOperation(id, set, warnings));
    set.title = u"Renamed";
    set.comment = u"note";
    set.programNumber = 7;
    set.sequenceStart = 100;
    set.sequenceIncrement = 5;
    set.batch = true;
    set.secondOption = true;
    set.nciFileName = u"/parts/a.nci";
    set.tool.cuttingFeedrate = 777;
    set.set(ID::GEOMETRY_SOURCE_URL, std::u16string(u"/parts/model.stl"));
    set.set(ID::FORCE_TOOL_CHANGE, true);
    set.set(ID::TOOLPATH_COMPENSATION, true);
    set.set(ID{10013}, 1);

    // Without storing the stream: every field is written, the stream stays.
    EXPECT_FALSE(Parameters::exportToOperation(mastercam::Operation(), set, true));
    // The last argument decides whether the stream is stored too. With false only the record's
    // fields change, which the second load makes visible: the title is the new one, but the forced
    // tool change is still off.
    ASSERT_TRUE(Parameters::exportToOperation(mastercam::Operation(id), set, false));
    mastercam::Operation operation(id);
    EXPECT_EQ(operation.getName(), "Renamed");
    EXPECT_EQ(operation.getComment(), "note");
    EXPECT_EQ(operation.getProgramNumber(), 7);
    EXPECT_EQ(operation.getSequenceStart(), 100);
    EXPECT_EQ(operation.getSequenceIncrement(), 5);
    EXPECT_TRUE(operation.getOptionFlag());
    EXPECT_EQ(operation.getOptionFlag2(), 1);
    EXPECT_EQ(operation.getNciFileName(), "/parts/a.nci");
    EXPECT_EQ(operation.getParameterText(), "/parts/model.stl");
    EXPECT_EQ(operation.getLinkFlag(), 1);
    EXPECT_TRUE(operation.getLinkingOption());
    EXPECT_TRUE(operation.getToolpathOption());
    EXPECT_DOUBLE_EQ(operation.getFeedRate(), 777);
    EXPECT_DOUBLE_EQ(operation.getToolDiameter(), 12);

    Parameters reread;
    ASSERT_TRUE(Parameters::loadFromOperation(id, reread, warnings));
    EXPECT_EQ(reread.title, u"Renamed");
    EXPECT_EQ(reread.sequenceStart, 100u);
    EXPECT_TRUE(reread.secondOption);
    EXPECT_FALSE(reread.get<bool>(ID::FORCE_TOOL_CHANGE));  // the stream was not stored

    // Now the stream is stored as well, so values that a load takes from it, such as the forced
    // tool change and the geometry path, come back as set.
    ASSERT_TRUE(Parameters::exportToOperation(mastercam::Operation(id), set, true));
    ASSERT_TRUE(Parameters::loadFromOperation(id, reread, warnings));
    EXPECT_TRUE(reread.get<bool>(ID::FORCE_TOOL_CHANGE));
    EXPECT_EQ(reread.get<std::u16string>(ID::GEOMETRY_SOURCE_URL), u"/parts/model.stl");
}

TEST_F(OperationParametersTest, RestMaterialSourceFollowsTheSourceKind) {
    const uint32_t id = addStored(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
    // The kind of the source operation matters as well as the flags: a stock model keeps its id
    // where an ordinary operation does not, as the second and third rows show.
    const uint32_t model = addOperation(mastercam::OP_TYPE_STOCK_MODEL);
    const uint32_t plain = addStored(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    struct Case {
        int source;
        bool previous;
        bool group;
        uint32_t from;
        int32_t expectedSource;
        int expectedKind;
    };
    // With source 1 and no flags the named operation is used, kind 0. "Previous" drops an ordinary
    // operation's id and gives kind 1, or kind 3 together with "group", but a stock model's id
    // stays with kind 0. With source 0 the flags and the id are ignored, and both results are 0.
    const Case cases[] = {
        {1, false, false, plain, static_cast<int32_t>(plain), 0},
        {1, true, false, model, static_cast<int32_t>(model), 0},
        {1, true, false, plain, 0, 1},
        {1, true, true, plain, 0, 3},
        {0, true, true, model, 0, 0},
    };
    for (const Case& c : cases) {
        Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
        set.set(ID{10013}, 0);
        set.set(ID::REST_MATERIAL_SOURCE, c.source);
        set.set(ID::REST_MATERIAL_OPERATION_PREVIOUS, c.previous);
        set.set(ID::REST_MATERIAL_OPERATION_GROUP, c.group);
        set.set(ID::REST_MATERIAL_OPERATION_ID, c.from);
        // Every row is exported to the same operation, so a row also has to overwrite what the one
        // before it left. The last row has to bring kind 3 back to 0.
        ASSERT_TRUE(Parameters::exportToOperation(mastercam::Operation(id), set, false));
        const mastercam::operation* record = mastercam::Operation(id).getRecord();
        EXPECT_EQ(record->rest_source, c.expectedSource) << c.source << c.previous << c.group << c.from;
        EXPECT_EQ(record->rest_kind, c.expectedKind) << c.source << c.previous << c.group << c.from;
    }
}

TEST_F(OperationParametersTest, FilterSettingsAreOnOnlyWithBetaModeAndTheHostFilter) {
    const uint32_t id = addStored(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
    Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    set.set(ID{10013}, 0);
    set.set(ID::TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 1);
    set.set(ID::TOOLPATH_ARC_FILTERING_DISABLE_XZ, true);
    Options::options().setArcFilter(Options::ARC_FILTER_MASTERCAM);
    // The host filter stays chosen in both passes, so beta mode alone switches the filter on here.
    // The other fields are expected to be the same each time: the settings are written even while
    // the filter is off.
    for (bool beta : {false, true}) {
        Options::options().setBetaMode(beta);
        ASSERT_TRUE(Parameters::exportToOperation(mastercam::Operation(id), set, false));
        const mastercam::FilterSettings filter = mastercam::Operation(id).getFilterSettings();
        EXPECT_EQ(filter.on, beta);
        EXPECT_EQ(filter.count, 512);
        EXPECT_TRUE(filter.option1);
        EXPECT_FALSE(filter.option2);
        EXPECT_DOUBLE_EQ(filter.value1, set.get<double>(ID::TOOLPATH_GLOBAL_FILTERING_TOLERANCE));
    }
}

TEST_F(OperationParametersTest, HomePositionIsTheFirstPointOfTheHomeChains) {
    using namespace mastercam::control;
    const uint32_t first = addStored(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
    const uint32_t broken = addStored(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS));
    // Builds a home chain, marked 'H', that consists of a single point entity.
    const auto pointChain = [](mastercam::DB_LIST_ENT* entity) {
        ChainSpec chain = makeChain({{entity, false}}, false, u"", 'H');
        chain.point = true;
        return chain;
    };
    addChain(static_cast<int32_t>(first), pointChain(addPoint({1, 2, 3})));
    // This second home chain must not win: the position expected below is that of the chain added
    // first.
    addChain(static_cast<int32_t>(first), pointChain(addPoint({4, 5, 6})));
    // A chain flagged as a point chain that also holds a line. It gives no home position at all,
    // not even that of its leading point, so the result is a default start point.
    ChainSpec mixed =
        makeChain({{addPoint({7, 8, 9}), false}, {addLine({0, 0, 0}, {1, 0, 0}), false}}, false, u"", 'H');
    mixed.point = true;
    addChain(static_cast<int32_t>(broken), mixed);
    MasterCam::beginSession();

    EXPECT_EQ(getHomePosition(first), (mastercam::StartPoint{1, 2, 3, true}));
    EXPECT_EQ(getHomePosition(broken), mastercam::StartPoint{});

    Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
    set.set(ID{10013}, 0);
    ASSERT_TRUE(Parameters::exportToOperation(mastercam::Operation(first), set, false));
    // The set says nothing about a home position; the export takes it from the operation's chains
    // and writes it as the start point.
    EXPECT_EQ(mastercam::Operation(first).getStartPoint(), (mastercam::StartPoint{1, 2, 3, true}));
}

TEST_F(OperationParametersTest, NewOperationGetsStampTitleAndLibraryTool) {
    const uint32_t slot = Tool::createTool(twelveMillimetreTool());
    const uint32_t id = addOperation(mastercam::OP_TYPE_CHOOK);
    // Set on the operation beforehand, because initializing is expected to carry this path over
    // into the new set.
    mastercam::Operation(id).setNciFileName("/parts/new.nci");

    const Parameters set = Parameters::initializeOperation(id, Strategy::CONTOUR);
    EXPECT_EQ(set.get<int>(ID::STRATEGY), Strategy::CONTOUR);
    EXPECT_EQ(set.get<int>(ID{10011}), static_cast<int>(id));
    EXPECT_EQ(static_cast<uint32_t>(set.get<int>(ID::BUILD)), Product::getVersionBuild());
    // A reverse search limited to position 0 can match only at the very start, so this tests for a
    // prefix. The next check asks for at least one character after the strategy name and the
    // space.
    EXPECT_EQ(set.title.rfind(getStrategyDisplayName(Strategy::CONTOUR) + u" ", 0), 0u);
    EXPECT_GT(set.title.size(), getStrategyDisplayName(Strategy::CONTOUR).size() + 1);
    EXPECT_EQ(set.nciFileName, u"/parts/new.nci");
    EXPECT_TRUE(mastercam::Operation(id).isSelected());
    // No tool was named in the call, yet the set ends up with the slot of the tool created above.
    EXPECT_EQ(set.toolSlot, slot);
    EXPECT_DOUBLE_EQ(set.tool.diameter, 12);
}

// An imported set's tool number is looked up in the part's tools: an
// equivalent tool is taken without a question; a different one is taken on Yes
// (its values overwritten when operations use it) or passed over on No for the
// first equivalent tool; without either the set's tool is added.
TEST_F(OperationParametersTest, ImportedToolFindsOrOverwritesASlotOfThePart) {
    // The slot a case should end in: the one whose tool has the set's number, the separately added
    // equivalent one, or one created by the call.
    enum Slot { NUMBERED, ELSEWHERE, NEW };
    struct Case {
        const char* name;
        double setDiameter;
        uint32_t setNumber;
        int answer;  // 0: no question expected; 6 Yes, 7 No
        bool usedByOperation;
        bool equivalentElsewhere;
        Slot expected;
    };
    // In the first row number and shape agree, so nothing is asked. The diameter 10 rows meet
    // number 3 with a different tool and get the question. In the last row the shape agrees but
    // number 4 is not in the part, so a tool is added without asking.
    const Case cases[] = {
        {"equivalent", 12, 3, 0, false, false, NUMBERED},
        {"yes, used", 10, 3, 6, true, false, NUMBERED},
        {"yes, unused", 10, 3, 6, false, false, NUMBERED},
        {"no, equivalent elsewhere", 10, 3, 7, false, true, ELSEWHERE},
        {"no, none equivalent", 10, 3, 7, false, false, NEW},
        {"number not in the part", 12, 4, 0, false, false, NEW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a host of its own, so tools made for one row cannot be found by the next.
        // The document unit has to be chosen again for each of them.
        mastercam::control::HostScope fresh;
        mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::METRIC);
        const uint32_t numbered = Tool::createTool(twelveMillimetreTool());
        // The set carries the tool as the part gives it back, changed where the case says.
        ToolSpecification wanted = Tool::getToolFromSlot(numbered);
        // The changed diameter makes the tool differ from the part's. The feed of 777 does not
        // count for equivalence; it serves as a mark that shows later whether the slot was
        // overwritten.
        if (c.setDiameter != 12) {
            wanted.diameter = c.setDiameter;
            wanted.description = u"flat 10";
            wanted.cuttingFeedrate = 777;
        }
        uint32_t elsewhere = 0;
        if (c.equivalentElsewhere) {
            // The tool is read back after it is added, so that the set carries exactly what the
            // part returns for that slot.
            elsewhere = Tool::createTool(wanted);
            wanted = Tool::getToolFromSlot(elsewhere);
        }
        wanted.number = c.setNumber;
        if (c.usedByOperation) {
            mastercam::Operation user(addStored(Parameters(Strategy::CONTOUR, UNIT_MILLIMETERS)));
            user.setToolSlot(static_cast<int32_t>(numbered));
            // The use has to reach the host's record, not just the table's copy, before the tool
            // is attached.
            ASSERT_TRUE(MasterCam::flush(user));
        }
        const uint32_t id = addOperation(mastercam::OP_TYPE_CHOOK);
        mastercam::Operation(id).setNciFileName("/parts/imported.nci");
        const size_t shownBefore = mastercam::control::shownMessages().size();
        if (c.answer != 0) {
            mastercam::control::queueModal("MessageBoxYesNo", [&c] { return c.answer; });
        }
        // Counted after all the preparation, so that any growth comes from attaching the tool
        // alone.
        const size_t slotsBefore = Tool::getToolSlots().size();

        Parameters set(Strategy::CONTOUR, UNIT_MILLIMETERS);
        set.tool = wanted;
        attachToolToOperation(id, set);

        // The number of a new slot cannot be known beforehand, so that case is compared with
        // itself here. What decides it are the checks that the slot is not 0 and that the slot
        // count has grown by one.
        const uint32_t expected = c.expected == NUMBERED    ? numbered
                                  : c.expected == ELSEWHERE ? elsewhere
                                                            : set.toolSlot;
        EXPECT_EQ(set.toolSlot, expected);
        EXPECT_NE(set.toolSlot, 0u);
        EXPECT_EQ(Tool::getToolSlots().size(), slotsBefore + (c.expected == NEW ? 1 : 0));
        EXPECT_EQ(mastercam::Operation(id).getToolSlot(), static_cast<int32_t>(set.toolSlot));
        EXPECT_EQ(mastercam::control::shownMessages().size(), shownBefore + (c.answer != 0 ? 1 : 0));
        const ToolSpecification attached = Tool::getToolFromSlot(set.toolSlot);
        // On Yes the numbered slot is kept. Used by an operation it takes the set's diameter 10
        // and feed 777; unused it keeps diameter 12, even though the set wanted 10.
        if (c.answer == 6) {
            // The slot takes the set's values, shape included, only when operations use it.
            EXPECT_DOUBLE_EQ(attached.diameter, c.usedByOperation ? 10 : 12);
            EXPECT_EQ(attached.cuttingFeedrate == 777, c.usedByOperation);
        } else {
            EXPECT_DOUBLE_EQ(attached.diameter, c.setDiameter);
        }
        EXPECT_EQ(set.nciFileName, u"/parts/imported.nci");
        EXPECT_TRUE(mastercam::Operation(id).isSelected());
        // Cleans up after each case while its host still exists, since the scope object ends with
        // the loop body. GoogleTest calls this again after the test, so it has to bear being run
        // repeatedly.
        TearDown();
    }
}

TEST(ToolEquivalenceTest, FeedsSpeedAndHolderDoNotCountButTheShapeDoes) {
    ToolSpecification part;
    part.number = 5;
    part.diameter = 6;
    part.cornerRadius = 0.5;
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(ToolSpecification&);
        bool equivalent;
    };
    // The tolerance for lengths lies at 1e-8: a diameter of 6 plus 5e-9 is still the same tool, 6
    // plus 2e-8 is not. Number, flutes, material, unit and description have to agree as well.
    const Case cases[] = {
        {"same", [](ToolSpecification&) {}, true},
        {"feed and speed",
         [](ToolSpecification& t) {
             t.cuttingFeedrate = 900;
             t.spindleSpeed = 12000;
         },
         true},
        {"holder",
         [](ToolSpecification& t) {
             t.holderSections.push_back({10, 30});
         },
         true},
        {"diameter within 1e-8", [](ToolSpecification& t) { t.diameter += 5e-9; }, true},
        {"diameter beyond 1e-8", [](ToolSpecification& t) { t.diameter += 2e-8; }, false},
        {"number", [](ToolSpecification& t) { t.number = 6; }, false},
        {"flutes", [](ToolSpecification& t) { t.numberOfFlutes = 4; }, false},
        {"material", [](ToolSpecification& t) { t.material = 3; }, false},
        {"unit", [](ToolSpecification& t) { t.unit = UNIT_INCHES; }, false},
        {"description", [](ToolSpecification& t) { t.description = u"other"; }, false},
        {"flute length", [](ToolSpecification& t) { t.fluteLength += 1; }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps the changes from adding up.
        ToolSpecification set = part;
        c.change(set);
        EXPECT_EQ(isEquivalentTool(part, set), c.equivalent) << c.name;
    }
}
