/*
 * Checks what reaches the kernel when a parameter set is written, down to the order, number and
 * value of the calls. One group of tests sends sets through XQKernelInterface to a recording
 * kernel library, then compares the recorded text with golden files or searches it for single
 * lines. Another calls the writer, the translation tables and the name table directly. A derived
 * fixture adds the trace log, which is read back from a temporary folder. The application context,
 * the options and the trace log outlive a single test, so the fixtures set them up before each one
 * and reset them afterwards.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "base/CodePage.h"
#include "base/system/TempFiles.h"
#include "geometry/BoundingBox3D.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/kernel/KernelParameterNames.h"
#include "qor/kernel/KernelParameterWriter.h"
#include "qor/kernel/KernelTranslation.h"
#include "qor/kernel/TraceLog.h"
#include "qor/kernel/XQKernelInterface.h"
#include "qor/parameters/Parameters.h"
#include "standins/mastercam/Globals.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/xqkernel/XQKernel.h"
#include "testsupport/TestEnvironment.h"

namespace {

using enum ParameterID;

using qortest::readFile;

std::filesystem::path goldenFolder() { return std::filesystem::path(QOR_TEST_DATA) / "kernelparameters"; }

// Compares with a golden file; QOR_UPDATE_GOLDEN=1 rewrites the file instead.
void expectGolden(const std::string& actual, const std::filesystem::path& path) {
    // Only a value that begins with 1 switches to rewriting. Nothing is compared in that mode, so
    // such a run cannot show a wrong write.
    if (const char* update = std::getenv("QOR_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps line ends as they are, so the comparison stays byte for byte.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, readFile(path)) << path;
}

// A set whose every real holds a value of its own, so that a write from the
// wrong source or with the wrong unit shows; flags and modes stay the defaults.
Parameters distinctSet(Strategy::Type strategy) {
    Parameters set(strategy, UNIT_MILLIMETERS);
    // The ids are gathered first, because changing the set while walking through it could disturb
    // the iteration.
    std::vector<ParameterID> reals;
    for (const auto& [id, parameter] : set) {
        if (parameter.kind == Parameter::REAL) {
            reals.push_back(id);
        }
    }
    for (ParameterID id : reals) {
        // Different ids give values at least 0.25 apart: id 20137 gets 1 + 137 * 0.25 = 35.25.
        // Multiples of 0.25 are exact in binary, so the values carry no rounding of their own.
        set.set<double>(id, 1.0 + (static_cast<int32_t>(id) - 20000) * 0.25);
    }
    set.tool.type = TOOL_BULL_NOSE_END_MILL;
    set.tool.diameter = 10;
    set.tool.cornerRadius = 1;
    set.tool.cuttingFeedrate = 1000;
    set.tool.plungeFeedrate = 300;
    set.tool.retractionFeedrate = 2000;
    set.tool.shaftDiameter = 8;
    set.tool.shaftSections = {{0, 8}, {10, 10}, {5, 12}};  // the third has no partner
    set.tool.holderSections = {{0, 30}, {20, 40}};
    return set;
}

// The calls the parameter writing makes, read from the recording kernel
// library, loaded from its own kernel folder.
class KernelParameterTest : public ::testing::Test {
protected:
    // The options are shared by the process and both of these settings change what is written, so
    // they get known values here and again in TearDown. The folders must be set before a test
    // builds its interface.
    void SetUp() override {
        ApplicationContext::create().setKernelFolders({fromUTF8(QOR_RECORDING_KERNEL_FOLDER)});
        Options::options().setBetaMode(false);
        Options::options().setArcFilter(Options::ARC_FILTER_NONE);
    }
    void TearDown() override {
        Options::options().setBetaMode(false);
        Options::options().setArcFilter(Options::ARC_FILTER_NONE);
        ApplicationContext::destroy();
    }

    // The recorded calls of one SetParameters (after creating the operation and
    // the optional `prepare`), with the kernel strategy chosen.
    static std::string record(const Parameters& set, int32_t unitIndex, int32_t* kernelStrategy = nullptr,
                              const std::function<void(XQKernelInterface&)>& prepare = {}) {
        // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and
        // this function has to return a string.
        XQKernelInterface kernel;
        EXPECT_TRUE(kernel.isLoaded());
        EXPECT_TRUE(kernel.CreateOperation(set, 1));
        if (prepare) {
            prepare(kernel);
        }
        // RTLD_NOLOAD gives a handle only if the library is already loaded. The log is therefore
        // read from the instance the interface uses, and a null handle means that the interface
        // loaded something else.
        void* library = ::dlopen(QOR_RECORDING_KERNEL_FOLDER "/libXQKernel.so", RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr);
        auto clear = reinterpret_cast<void (*)()>(::dlsym(library, "recordingClear"));
        auto log = reinterpret_cast<const char* (*)()>(::dlsym(library, "recordingLog"));
        // Cleared only now, so that the calls of CreateOperation and `prepare` stay out of the
        // text.
        clear();
        // The 0.5 is the geometry ratio. It shows in the 2D tolerance, where 0.01 mm is written as
        // 0.005.
        EXPECT_TRUE(kernel.SetParameters(set, 0.5, BoundingBox3D(Vector3D(-50, -50, 0), Vector3D(50, 50, 30)),
                                         unitIndex));
        // The text is copied into a string before the handle is closed, since the returned pointer
        // belongs to the library.
        std::string calls = log();
        ::dlclose(library);
        if (kernelStrategy != nullptr) {
            *kernelStrategy = kernel.getKernelStrategy();
        }
        return calls;
    }
};

struct GoldenCase {
    // Also the stem of the two golden files, as in pocket.mm.txt and pocket.in.txt, so it has to
    // be unique among the cases.
    const char* name;
    Strategy::Type strategy;
    // The number the interface must report after writing. One strategy can lead to several:
    // CONTOUR gives 4, but 26 with SPIRAL set.
    int32_t kernelStrategy;
    // May be empty, in which case the distinct set is recorded without changes.
    std::function<void(Parameters&)> adjust;
};

TEST_F(KernelParameterTest, EveryKernelStrategyWritesItsGoldenSequenceInMillimetresAndInches) {
    // Builds an adjuster for the cases that change a single parameter; id and value are captured
    // by copy, as the adjuster runs later.
    auto set = [](ParameterID id, auto value) { return [id, value](Parameters& p) { p.set(id, value); }; };
    const std::vector<GoldenCase> cases = {
        {"pocket", Strategy::POCKET, 3,
         [](Parameters& p) {
             p.set(LINKING_CONTAINMENT_MODE, 1);
             p.set(ENABLE_FINISHING, true);
             p.set(REST_MATERIAL_SOURCE, 3);
             p.set(REST_MATERIAL_ADJUSTMENT_MODE, 2);
         }},
        {"contour", Strategy::CONTOUR, 4, set(MACHINE_FLAT_AREAS, true)},
        {"contour-spiral", Strategy::CONTOUR, 26, set(SPIRAL, true)},
        {"adaptive", Strategy::ADAPTIVE_CLEARING, 6,
         [](Parameters& p) {
             p.set(LINKING_CONTAINMENT_MODE, 2);
             p.set(HOLDER_COLLISION_HOLDER_MODE, 5);
             p.set(DEPTH_LIMIT_MODE, 1);
             p.set<double>(DEPTH_LIMIT_MINIMUM, 45.0);
             p.set(LINKING_RETRACT_HEIGHT_ABSOLUTE, true);
         }},
        {"horizontal", Strategy::HORIZONTAL_CLEARING, 7, {}},
        {"pencil", Strategy::PENCIL, 20, set(STEEP_AREAS_SLOPE_CUTTING_MODE, 1)},
        {"pencil-corner", Strategy::PENCIL, 29,
         [](Parameters& p) {
             // With these settings PENCIL is sent as kernel strategy 29 instead of 20.
             p.set(STEEP_AREAS_SLOPE_CUTTING_MODE, 2);
             p.set(STEPOVER_CORNER_CUTTING_MODE, 1);
             p.set(STEPOVER_NUMBER_OF_STEPOVERS, 3);
         }},
        {"hybrid", Strategy::HYBRID, 22, {}},
        {"hybrid-steep", Strategy::HYBRID, 22,
         [](Parameters& p) {
             p.set(PENCIL_ENABLED, true);
             p.set(MACHINE_STEEP_WITH_PENCIL, true);
             p.set(STEEP_MODE, 3);
             p.set(SHALLOW_STRATEGY, 2);
             p.set(SHALLOW_STRATEGY_OPTION, 0);
         }},
        {"parallel", Strategy::PARALLEL, 24, set(STEEP_AREAS_ENABLED, true)},
        {"radial", Strategy::RADIAL, 30, set(USE_OUTER_RADIUS, false)},
        {"spiral", Strategy::SPIRAL, 31,
         [](Parameters& p) {
             p.set(TOOLPATH_ARC_FILTERING_CREATE_XZ, true);
             p.set(TOOLPATH_ARC_FILTERING_CREATE_YZ, true);
             p.set(TOOLPATH_ARC_FILTERING_ARC_FITTING_MODE, 2);
             p.tool.type = TOOL_BORING_BAR;
             p.set(DIRECTION, 9);
             p.set(USE_OUTER_RADIUS, true);
         }},
        {"project", Strategy::PROJECT, 32, {}},
        {"scallop", Strategy::SCALLOP, 34, {}},
        {"parallel-roughing", Strategy::PARALLEL_ROUGHING, 37, {}},
        {"morph", Strategy::MORPH, 40, {}},
        {"swarf", Strategy::SWARF, 14, {}},
        {"swarf-stepdown", Strategy::SWARF, 14,
         [](Parameters& p) {
             p.set(SWARF_CUTTING_MODE, 2);
             p.set(TOOLPATH_TYPE, 1);
             p.set(TOOL_AXIS, 1);
             p.set(RADIAL_PASSES, true);
         }},
        {"facing", Strategy::FACING, 18, set(FACING_CUTTING_MODE, 3)},
        {"drilling", Strategy::DRILLING, 35,
         [](Parameters& p) {
             p.set(HOLE_DIAMETER_FROM_TOOL, true);
             p.tool.type = TOOL_DRILL;
             p.tool.taperAngle = 118;
         }},
        {"drilling-variant", Strategy::DRILLING, 39, set(FIVE_AXIS, true)},
        {"tilt", static_cast<Strategy::Type>(19), 27, {}},
        // The 2D strategies write the common parameters only, their tolerance
        // from the built-in value.
        {"adaptive-2d", Strategy::ADAPTIVE_CLEARING_2D, 5, {}},
        {"contour-2d", Strategy::CONTOUR_2D, 1, {}},
        {"pocket-2d", Strategy::POCKET_2D, 2, {}},
    };
    for (const GoldenCase& golden : cases) {
        SCOPED_TRACE(golden.name);
        // Strategy 19 borrows the parameters of PARALLEL; the next line then puts the number 19
        // back as the strategy.
        Parameters parameters = distinctSet(golden.strategy == 19 ? Strategy::PARALLEL : golden.strategy);
        parameters.set(STRATEGY, golden.strategy);
        if (golden.adjust) {
            golden.adjust(parameters);
        }
        // Starts at a number that no case expects, so a strategy that was never stored fails the
        // check below.
        int32_t kernelStrategy = -1;
        std::string millimetres = record(parameters, UNIT_MILLIMETERS, &kernelStrategy);
        EXPECT_EQ(kernelStrategy, golden.kernelStrategy);
        expectGolden(millimetres, goldenFolder() / (std::string(golden.name) + ".mm.txt"));
        // The set holds the same numbers as before and only the unit index differs. Lengths now
        // count as inches and are written times 25.4, while an angle such as the ramp taper stays
        // as it is.
        expectGolden(record(parameters, UNIT_INCHES),
                     goldenFolder() / (std::string(golden.name) + ".in.txt"));
    }
}

// Everything the writer hands to the kernel, for tests that call it directly.
struct DirectCalls {
    // The writer's functions get no pointer to a test object, so what they receive is collected in
    // static members.
    static inline std::vector<std::string> lines;
    static inline std::vector<XQHolderSection> holder;
    static inline int holderCalls = 0;
    static void setInt(int, int number, int value) {
        lines.push_back("int " + std::to_string(number) + " " + std::to_string(value));
    }
    static void setDouble(int, int number, double value) {
        lines.push_back("real " + std::to_string(number) + " " + std::to_string(value));
    }
    static void setToolHolder(int, const XQHolderSection* sections, int count) {
        ++holderCalls;
        // The records are copied, so a test can look at them after setHolder has returned. Each
        // call replaces the records of the one before, and a count of 0 leaves the vector empty.
        holder.assign(sections, sections + count);
    }
    // Empties the collected calls as well, so it is to be called once at the start of a test and
    // not between the writes to be counted.
    static KernelParameterWriter::Calls calls() {
        lines.clear();
        holder.clear();
        holderCalls = 0;
        KernelParameterWriter::Calls calls;
        calls.setParameterInt = setInt;
        calls.setParameterDouble = setDouble;
        calls.setToolHolder = setToolHolder;
        return calls;
    }
};

// Two neighbouring sections make one record: the second gives the height, and the halved diameters
// give the radii. Shaft sections {0, 6} and {12, 8} become height 12 from radius 3 to radius 4.
// Kind 1 marks a shaft piece, 2 a holder piece and 0 the plain shaft.
TEST(KernelParameterWriterTest, HolderRecordsPairTheSectionsAndSkipAnEmptyPlainShaft) {
    KernelParameterWriter writer(DirectCalls::calls(), 3, 24);
    const std::vector<ToolGeometry::Section> shaft = {{0, 6}, {12, 8}, {4, 9}};  // the last is unpaired
    const std::vector<ToolGeometry::Section> holder = {{0, 20}, {30, 40}, {0, 40}, {10, 50}};
    writer.setHolder(holder, shaft, 0.0, 3, 3);  // shoulder = flute: no plain shaft
    // One record from the shaft and two from the four holder sections; the unpaired {4, 9} adds
    // none.
    ASSERT_EQ(DirectCalls::holder.size(), 3u);
    const XQHolderSection& piece = DirectCalls::holder[0];
    EXPECT_EQ(piece.height, 12);
    EXPECT_EQ(piece.endRadius, 4);
    EXPECT_EQ(piece.startRadius, 3);
    EXPECT_EQ(piece.kind, 1);
    EXPECT_EQ(DirectCalls::holder[1].kind, 2);
    EXPECT_EQ(DirectCalls::holder[2].height, 10);
    EXPECT_EQ(DirectCalls::holder[2].endRadius, 25);
    EXPECT_EQ(DirectCalls::holder[2].startRadius, 20);

    // The only shaft section has no partner and drops out. What remains is the plain shaft, built
    // from the last three arguments: height 7.5, radius 2 at the start and 2.5 at the end.
    writer.setHolder({}, {{5, 6}}, 7.5, 2, 2.5);
    ASSERT_EQ(DirectCalls::holder.size(), 1u);
    EXPECT_EQ(DirectCalls::holder[0].height, 7.5);
    EXPECT_EQ(DirectCalls::holder[0].endRadius, 2.5);
    EXPECT_EQ(DirectCalls::holder[0].startRadius, 2);
    EXPECT_EQ(DirectCalls::holder[0].kind, 0);

    // A negative length gives no plain shaft either, so the call carries 0 records. It is still
    // made, which brings the count to 3.
    writer.setHolder({}, {}, -1.0, 2, 2);  // nothing at all still reaches the kernel
    EXPECT_EQ(DirectCalls::holderCalls, 3);
    EXPECT_TRUE(DirectCalls::holder.empty());
}

TEST(KernelParameterWriterTest, TranslationTablesAnswerTheirDefaultsOutsideTheirRange) {
    struct Row {
        int32_t (*table)(int32_t);
        std::vector<int32_t> outputs;  // for the inputs -1, 0, 1, 2, ...
    };
    // The first and last entry of each row are inputs outside the table and show its default. For
    // GetXQRampType, -1 and 6 both give 16, while 0 gives 1 and 5 gives 2.
    const std::vector<Row> rows = {
        {GetXQRampType, {16, 1, 4, 8, 16, 64, 2, 16}},
        {GetXQMillingType, {0, 1, 0, 2, 0, 0, 0}},
        {GetHolderCheckType, {0, 0, 2, 3, 1, 4, 5, 6, 0}},
        {GetXQSwarfCuttingMode, {0, 0, 1, 3, 5, 4, 6, 2, 7, 0}},
        {GetXQMorphCuttingMode, {0, 0, 3, 1, 2, 0}},
        {GetXQRetractType, {0, 2, 1, 0, 0}},
        {GetXQSlopeCuttingMode, {2, 2, 1, 1, 0, 0, 2}},
        {mapCodeOneTwo, {0, 0, 1, 6, 0}},
        {clampCodeOneToSix, {0, 0, 1, 2, 3, 4, 5, 6, 0}},
    };
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t i = 0; i < rows[row].outputs.size(); ++i) {
            // Index 0 stands for the input -1, hence the subtraction.
            EXPECT_EQ(rows[row].table(static_cast<int32_t>(i) - 1), rows[row].outputs[i]) << row << " " << i;
        }
    }
    // The climb flag matters for the codes 0 and 3 only: 0 gives 0 or 1, and 3 gives 4 or 5. Codes
    // outside 0 to 3 give 0 either way.
    for (bool climb : {false, true}) {
        EXPECT_EQ(GetXQFacingType(0, climb), climb ? 0 : 1);
        EXPECT_EQ(GetXQFacingType(1, climb), 2);
        EXPECT_EQ(GetXQFacingType(2, climb), 3);
        EXPECT_EQ(GetXQFacingType(3, climb), climb ? 4 : 5);
        EXPECT_EQ(GetXQFacingType(4, climb), 0);
        EXPECT_EQ(GetXQFacingType(-1, climb), 0);
    }
}

TEST(KernelParameterWriterTest, NameTableKeepsTheKernelsTextsAndGaps) {
    // The trailing blanks belong to the table's text and have to be kept.
    EXPECT_STREQ(getKernelParameterName(5), "XQ_PARAMETER_TOLERANCE ");
    EXPECT_STREQ(getKernelParameterName(9), "XQ_PARAMETER_START_DEPTH    ");
    EXPECT_STREQ(getKernelParameterName(72),
                 "XQ_PARAMETER_LATHE_TOOL_DIAMETER | XQ_PARAMETER_LATHE_TOOL_WIDTH");
    EXPECT_STREQ(getKernelParameterName(147), "XQ_PARAMETER_TRIM_SHALLOW_PASSES");
    int named = 0;
    // Runs past both ends of the table, so the lookup has to answer null there and not read beyond
    // it. 145 is what the numbers 0 to 147 give without the gaps 101, 143 and 144.
    for (int32_t number = -1; number < 300; ++number) {
        named += getKernelParameterName(number) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(named, 145);
    for (int32_t number : {101, 143, 144, 148, -1}) {
        EXPECT_EQ(getKernelParameterName(number), nullptr) << number;
    }
}

// The kernel trace, written to a C-hook folder of the test's own.
class KernelParameterTraceTest : public KernelParameterTest {
protected:
    void SetUp() override {
        // The base fixture comes first. The trace is reset last, once the folder and the operation
        // number that make up its path are in place.
        KernelParameterTest::SetUp();
        std::u16string wide = fromUTF8(folder.path().string() + "/");
        // Clearing the whole array first leaves a terminating zero behind the name, because the
        // copy below moves the characters without one.
        std::memset(mastercam::globals().chook_prefix, 0, sizeof mastercam::globals().chook_prefix);
        std::memcpy(mastercam::globals().chook_prefix, wide.data(), wide.size() * sizeof(char16_t));
        mastercam::cur_op()->op_idn = 7;
        resetTraceLog();
    }
    void TearDown() override {
        // The trace is reset while the application context still exists; the base method then
        // destroys it.
        resetTraceLog();
        KernelParameterTest::TearDown();
    }
    std::string trace() const {
        // The 7 is the operation number set in SetUp, so the two must change together.
        return readFile(std::filesystem::path(toUTF8(getTempFolder())) / "LMRX" / "lmrx-7.log");
    }

    // Members are built before SetUp runs and destroyed after TearDown, so the folder and the host
    // are there for both.
    qortest::TempFolder folder;
    mastercam::control::HostScope host;
};

TEST_F(KernelParameterTraceTest, ParallelFinishingTracesEveryWriteAgainstTheGoldenFile) {
    Parameters parameters = distinctSet(Strategy::PARALLEL);
    // The reset runs after the operation has been created, so the golden file covers the parameter
    // writing and not the creation.
    record(parameters, UNIT_MILLIMETERS, nullptr, [](XQKernelInterface&) { resetTraceLog(); });
    expectGolden(trace(), goldenFolder() / "parallel-trace.log");
    // Zero means that each nested level the writing opened in the trace was closed again.
    EXPECT_EQ(getTraceDepth(), 0);
}

// Six calls leave three lines. Ramp code 9 and milling code -2 are outside their tables and fall
// back to the default silently, and the holder check writes nothing even for the valid code 2.
TEST_F(KernelParameterTraceTest, TranslationsTraceOnlyTheCodesTheyKnow) {
    GetXQRampType(3);
    GetXQRampType(9);
    GetXQMillingType(3);
    GetXQMillingType(-2);
    GetXQFacingType(3, true);
    GetHolderCheckType(2);
    EXPECT_EQ(trace(),
              "XQ_RampType::XQ_RAMP_TYPE_PLUNGE\n"
              "QorLinking.DOWN_MILLING not supported\n"
              "XQ_MillingDirection = XQ_FACE_CONSTANT_ENGAGEMENT\n");
}

TEST_F(KernelParameterTest, BetaModeWithAnArcFilterOnlyTurnsArcFittingOff) {
    Options::options().setBetaMode(true);
    Options::options().setArcFilter(Options::ARC_FILTER_INTEGRATED);
    Parameters parameters = distinctSet(Strategy::PARALLEL);
    // Switched off on purpose: the value 1 found for parameter 248 below can then come only from
    // beta mode.
    parameters.set(TRIM_AGAINST_CHECK, false);
    const std::string calls = record(parameters, UNIT_MILLIMETERS);
    // Takes the text before the first write of parameter 0, which has to be exactly these four
    // calls. If that write never came, find would give npos and the whole log would be compared.
    EXPECT_EQ(calls.substr(0, calls.find("int 0 0 ")),
              "int 0 246 2\nint 0 219 1\nint 0 128 0\nint 0 136 25\n");
    // Beta mode also lets the check surfaces trim the passes.
    EXPECT_NE(calls.find("int 0 248 1\n"), std::string::npos);

    // Beta mode stays on, so this golden file shows its effect without an arc filter.
    Options::options().setArcFilter(Options::ARC_FILTER_NONE);
    expectGolden(record(parameters, UNIT_MILLIMETERS), goldenFolder() / "parallel-beta.mm.txt");
}

// A parameter the set lacks is written with the built-in value of the set's
// unit; the set stays as it was.
TEST_F(KernelParameterTest, AMissingParameterIsWrittenWithItsBuiltInValue) {
    struct Case {
        const char* name;
        Strategy::Type strategy;
        ParameterID missing;
        int32_t unitIndex;
        const char* write;
    };
    // Lengths reach the kernel in millimetres: the inch safe distance is 0.08 * 25.4 = 2.032, and
    // the inch 2D tolerance is 0.0004 * 0.5 * 25.4 = 0.00508. The newline in each text ends the
    // number, so 2 cannot match the start of 2.032.
    const Case cases[] = {
        {"safe distance, mm", Strategy::PARALLEL, LINKING_SAFE_DISTANCE, UNIT_MILLIMETERS, "real 0 70 2\n"},
        {"safe distance, in", Strategy::PARALLEL, LINKING_SAFE_DISTANCE, UNIT_INCHES, "real 0 70 2.032\n"},
        // The 2D strategies have none of their own: that of the first strategy,
        // 0.01 mm or 0.0004 in, here times the geometry ratio 0.5.
        {"2D tolerance, mm", Strategy::POCKET_2D, TOLERANCE, UNIT_MILLIMETERS, "real 0 130 0.005\n"},
        {"2D tolerance, in", Strategy::POCKET_2D, TOLERANCE, UNIT_INCHES, "real 0 130 0.00508\n"},
        // The strategy's own value comes first.
        {"pocket tolerance, in", Strategy::POCKET, TOLERANCE, UNIT_INCHES, "real 0 5 0.1016\n"},
        {"pocket flag", Strategy::POCKET, MACHINE_FLAT_AREAS, UNIT_MILLIMETERS, "int 0 29 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parameters parameters(c.strategy, static_cast<Unit>(c.unitIndex));
        parameters.erase(c.missing);
        // Kept for the comparison at the end, which would show a built-in value being stored in
        // the set during the writing.
        const Parameters before = parameters;
        std::string calls;
        ASSERT_NO_THROW(calls = record(parameters, c.unitIndex));
        EXPECT_NE(calls.find(c.write), std::string::npos) << calls;
        EXPECT_EQ(parameters.getEntries(), before.getEntries());
    }
}

// Even a set holding nothing but its strategy reaches the kernel whole: every
// parameter any strategy's writes read has a built-in value.
TEST_F(KernelParameterTraceTest, ASetOfOnlyTheStrategyIsWrittenFromBuiltInValues) {
    // Goes through each strategy number below NONE in both units, since built-in values depend on
    // both.
    for (int32_t strategy = 0; strategy < Strategy::NONE; ++strategy) {
        for (int32_t unitIndex : {UNIT_INCHES, UNIT_MILLIMETERS}) {
            SCOPED_TRACE(std::to_string(strategy) + " " + std::to_string(unitIndex));
            Parameters parameters;
            parameters.set(STRATEGY, strategy);
            resetTraceLog();
            XQKernelInterface kernel;
            ASSERT_TRUE(kernel.CreateOperation(parameters, 1));
            EXPECT_NO_THROW(kernel.SetParameters(parameters, 0, BoundingBox3D(), unitIndex));
            const std::string log = trace();
            // This line proves that the fallback was really used; the check after it looks for a
            // parameter that had nothing to fall back on.
            EXPECT_NE(log.find("Parameter 20137 is not in the set: its built-in value is written\n"),
                      std::string::npos);
            EXPECT_EQ(log.find("has no built-in value"), std::string::npos) << log;
        }
    }
}

// The ramp taper angle is an angle: the inch document sends it unscaled.
TEST_F(KernelParameterTest, RampTaperAngleIsWrittenAsStored) {
    Parameters parameters(Strategy::ADAPTIVE_CLEARING, UNIT_INCHES);
    // If it were treated as a length, 21.25 would be written as 21.25 * 25.4 = 539.75.
    parameters.set<double>(LINKING_RAMP_TAPER_ANGLE, 21.25);
    const std::string calls = record(parameters, UNIT_INCHES);
    EXPECT_NE(calls.find("real 0 236 21.25\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("real 0 52 2.032\n"), std::string::npos) << calls;  // a length beside it
}

// A value that is not a finite number never reaches the kernel: the writing
// answers false and the verification names the parameter without asking it.
TEST_F(KernelParameterTest, ANonFiniteValueIsKeptFromTheKernelAndNamed) {
    Parameters parameters = distinctSet(Strategy::PARALLEL);
    parameters.set<double>(STOCK_TO_LEAVE, std::numeric_limits<double>::quiet_NaN());
    // The steps of record() are repeated here because that helper expects SetParameters to
    // succeed, and this test needs it to fail.
    XQKernelInterface kernel;
    ASSERT_TRUE(kernel.CreateOperation(parameters, 1));
    void* library = ::dlopen(QOR_RECORDING_KERNEL_FOLDER "/libXQKernel.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    reinterpret_cast<void (*)()>(::dlsym(library, "recordingClear"))();
    EXPECT_FALSE(kernel.SetParameters(parameters, 0, BoundingBox3D(), UNIT_MILLIMETERS));
    const std::string calls = reinterpret_cast<const char* (*)()>(::dlsym(library, "recordingLog"))();
    ::dlclose(library);
    // The blank after the 7 keeps numbers such as 70 or 72 from matching.
    EXPECT_EQ(calls.find("real 0 7 "), std::string::npos) << calls;
    // One bad value makes the whole call answer false but does not stop the other parameters from
    // being written.
    EXPECT_NE(calls.find("real 0 172 "), std::string::npos) << calls;  // the others are written
    std::string message;
    // Has to follow SetParameters on the same interface, which remembers the rejected value. The
    // message takes the parameter's name and adds its number and the value.
    EXPECT_FALSE(kernel.VerifyParameters(message));
    EXPECT_EQ(message,
              "The kernel parameter XQ_PARAMETER_RADIAL_STOCK_TO_LEAVE (7) is not a finite number (nan)");
}

}  // namespace
