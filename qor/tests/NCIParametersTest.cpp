/*
 * Checks which numbered text parameters a regeneration stores in an operation's NCI, in which
 * order and with which values. Each table case fills a Parameters object and passes it to the
 * fixture's store, which writes a minimal NCI and reads it back, so the expectations apply to what
 * the reader returns and not to the writer's state. The resulting id and text pairs are then
 * compared as a list of ids and as single values.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "nc/tests/RecordingStreams.h"
#include "qor/mastercam/BinaryNCIReader.h"
#include "qor/mastercam/BinaryNCIWriter.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tests/ScriptedKernel.h"

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// The helpers share no state of their own: store fills the caller's pairs, and ids and valueOf
// read them. The operation and its opId come from the base fixture.
class NCIParametersTest : public HostApplicationTest {
protected:
    // The pairs the regeneration hands over, as the operation's NCI holds
    // them after one rapid; false when storing answered false.
    bool store(const Parameters& parameters, Pairs& pairs) {
        // The parameters are stored before beginDocument, so the writer has to keep them until the
        // document is written. The checks inside are EXPECT and not ASSERT because a fatal
        // assertion can't be used in a function that returns a value.
        ScriptedRun run{OperationSnapshot(operation())};
        run.parameters = parameters;
        mastercam::BinaryNCIWriter writer(opId);
        const bool stored = run.storeNCIParameters(&writer);
        EXPECT_TRUE(writer.beginDocument());
        EXPECT_TRUE(writer.beginSection());
        EXPECT_TRUE(writer.rapid(Vector3D(0, 0, 10), 0));
        EXPECT_TRUE(writer.endSection());
        EXPECT_TRUE(writer.endDocument());
        mastercam::BinaryNCIReader reader(opId);
        RecordingNCStream read;
        EXPECT_TRUE(reader.import(read));
        // Cleared so that a second call with the same vector doesn't report pairs left by the
        // first.
        pairs.clear();
        const std::string prefix = "setStringParameter \"";
        for (const std::string& call : read.calls) {
            if (call.starts_with(prefix)) {
                // For the call setStringParameter "30800" "QOR" the id starts at 20, right after
                // the prefix. The space before the second quote is at 26, so the text starts at
                // 28, and its length is 32 - 28 - 1 = 3, which drops the closing quote. The fixed
                // width of 5 relies on five-digit ids.
                const size_t number = prefix.size();
                const size_t text = call.find(" \"", number) + 2;
                pairs.emplace_back(std::stoi(call.substr(number, 5)),
                                   call.substr(text, call.size() - text - 1));
            }
        }
        return stored;
    }
    // Keeps the order and any duplicates, so comparing the list also catches a swapped or repeated
    // id.
    std::vector<int> ids(const Pairs& pairs) {
        std::vector<int> list;
        for (const auto& [id, text] : pairs) {
            list.push_back(id);
        }
        return list;
    }
    // Returns the first match. The marker for a missing id differs from an empty text, so a
    // parameter stored empty isn't taken for one left out.
    std::string valueOf(const Pairs& pairs, int id) {
        for (const auto& [number, text] : pairs) {
            if (number == id) {
                return text;
            }
        }
        return "<none>";
    }
};

}  // namespace

TEST_F(NCIParametersTest, IdentifiersByStrategyInTheirFixedOrder) {
    struct Case {
        Strategy::Type strategy;
        int32_t swarfMode;
        std::vector<int> ids;
        std::string name;
        std::string number;
    };
    const std::vector<int> head = {30800, 30801, 30820, 30824, 30821, 30822, 30823};
    // Puts the ids that depend on the strategy between the common head and the closing 30830 and
    // 30832. For contour that gives 7 + 1 + 2 = 10 ids. The head is copied, so the cases don't
    // affect each other.
    auto with = [&](std::vector<int> middle) {
        std::vector<int> all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), {30830, 30832});
        return all;
    };
    const std::vector<Case> cases = {
        {Strategy::CONTOUR, 0, with({30840}), "contour", "1"},
        {Strategy::POCKET, 0, with({30840, 30841}), "pocket", "2"},
        {Strategy::PARALLEL, 0, with({30841}), "parallel", "6"},
        {Strategy::ADAPTIVE_CLEARING, 0, with({}), "adaptive", "9"},
        // Its set holds no stock to leave: the two labels are left out.
        {Strategy::ADAPTIVE_CLEARING_2D,
         0,
         {30800, 30801, 30820, 30824, 30821, 30840, 30841, 30830, 30832},
         "adaptive2d",
         "10"},
        {Strategy::SWARF, 0, with({}), "swarf", "13"},
        {Strategy::SWARF, 6, with({}), "swarf", "13"},
        {Strategy::SWARF, 2, with({30840}), "swarf", "13"},
        {Strategy::FACING, 0, with({}), "facing", "14"},
        {Strategy::MORPH, 0, with({}), "morph", "17"},
        {Strategy::DRILLING, 0, {30800, 30801, 30821, 30822, 30823, 30830, 30832}, "<none>", "<none>"},
        {Strategy::PARALLEL_ROUGHING,
         0,
         {30800, 30801, 30821, 30822, 30823, 30830, 30832},
         "<none>",
         "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.strategy) + " mode " + std::to_string(c.swarfMode));
        Parameters parameters(c.strategy, UNIT_MILLIMETERS);
        // Set for each strategy, though just the swarf cases expect a difference from it. Stepdown
        // and load get different values, so that mixing up 30840 and 30841 would show.
        parameters.set(ParameterID::SWARF_CUTTING_MODE, c.swarfMode);
        parameters.set<double>(ParameterID::MAXIMUM_STEPDOWN, 1.5);
        parameters.set<double>(ParameterID::MAXIMUM_LOAD, 0.25);
        parameters.set<double>(ParameterID::TOLERANCE, 0.01);
        Pairs pairs;
        // A failure here ends the whole test, not just this case, so later rows then go unchecked.
        ASSERT_TRUE(store(parameters, pairs));
        EXPECT_EQ(ids(pairs), c.ids);
        EXPECT_EQ(valueOf(pairs, 30800), "QOR");
        EXPECT_EQ(valueOf(pairs, 30820), c.name);
        EXPECT_EQ(valueOf(pairs, 30824), c.number);
        if (c.strategy == Strategy::SWARF) {
            // Modes 0 and 6 store no stepdown, while mode 2 stores the 1.5 set above.
            EXPECT_EQ(valueOf(pairs, 30840), c.swarfMode == 0 || c.swarfMode == 6 ? "<none>" : "1.5");
        }
        if (c.strategy == Strategy::ADAPTIVE_CLEARING_2D) {
            EXPECT_EQ(valueOf(pairs, 30840), "1.5");
            EXPECT_EQ(valueOf(pairs, 30841), "0.25");
        }
    }
}

TEST_F(NCIParametersTest, NumbersAsCompactTextsAndTheAxialStockByItsSwitch) {
    // With the switch off, the axial text repeats the horizontal stock and the vertical value of
    // 0.125 is ignored. With it on, 0.125 is stored. A whole number carries no decimal point, and
    // 1e-12 comes out as a plain 0 without an exponent.
    struct Case {
        double stock;
        bool explicitAxial;
        std::string stockText;
        std::string axialText;
    };
    const Case cases[] = {
        {0.5, false, "0.5", "0.5"},
        {2, false, "2", "2"},
        {1e-12, false, "0", "0"},
        {0.5, true, "0.5", "0.125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stockText + (c.explicitAxial ? " with its own axial stock" : ""));
        Parameters parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
        parameters.set<double>(ParameterID::HORIZONTAL_STOCK_TO_LEAVE, c.stock);
        parameters.set<double>(ParameterID::VERTICAL_STOCK_TO_LEAVE, 0.125);
        parameters.set(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED, c.explicitAxial);
        Pairs pairs;
        ASSERT_TRUE(store(parameters, pairs));
        EXPECT_EQ(valueOf(pairs, 30822), c.stockText);
        EXPECT_EQ(valueOf(pairs, 30823), c.axialText);
    }
}

TEST_F(NCIParametersTest, MissingSwitchCountsAsOffAndOnlyAMissingWriterOrStrategyFails) {
    // Built by hand because store always passes a writer.
    ScriptedRun run{OperationSnapshot(operation())};
    run.parameters = Parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
    EXPECT_FALSE(run.storeNCIParameters(nullptr));

    Parameters parameters(Strategy::PARALLEL, UNIT_MILLIMETERS);
    parameters.set<double>(ParameterID::HORIZONTAL_STOCK_TO_LEAVE, 0.5);
    parameters.set<double>(ParameterID::VERTICAL_STOCK_TO_LEAVE, 0.125);
    // Erasing makes the switch absent, which is a different case from the false set in the test
    // before. The result is the same: 30823 takes the horizontal 0.5 and not the vertical 0.125.
    parameters.erase(ParameterID::VERTICAL_STOCK_TO_LEAVE_ENABLED);
    Pairs pairs;
    EXPECT_TRUE(store(parameters, pairs));
    EXPECT_EQ(valueOf(pairs, 30823), "0.5");

    // Without a strategy nothing past the build can be told: what was handed over stays.
    parameters.erase(ParameterID::STRATEGY);
    // The answer is false, yet the document is still written and read back, so the two pairs
    // stored before the strategy was needed can be seen.
    EXPECT_FALSE(store(parameters, pairs));
    EXPECT_EQ(ids(pairs), (std::vector<int>{30800, 30801}));
}
