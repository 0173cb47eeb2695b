#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/Operations.h"
#include "standins/mastercam/ToolSystem.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam;
using namespace mastercam::Cnc::Tool;

namespace {

using qortest::readFile;

// Answers with the slot that StoreAssembly chose, which need not be the slot the tool asked for.
int32_t storeTool(const std::shared_ptr<TlToolMill>& tool) {
    auto assembly = CreateITlAssemblyFactory().CreateAssembly(tool);
    return GetToolSystem().StoreAssembly(*assembly);
}

TEST(ToolSystemTest, StoresUpdatesAndDeletesAssembliesWithTheirClassicRecords) {
    control::HostScope host;
    IToolSystem& system = GetToolSystem();
    auto tool = MakeToolForCode(11);
    tool->SetToolNumber(5);
    tool->SetOverallDiameter(6);
    EXPECT_EQ(1, storeTool(tool));
    tool->SetSlot(1);  // a taken slot: stored in the next free one
    EXPECT_EQ(2, storeTool(tool));

    void* list = nullptr;
    // The answer is the number of records, and the head of the list comes back through the
    // pointer. It is an ASSERT because the node is dereferenced next.
    ASSERT_EQ(2, list_manager(LIST_TOOLS, u"", LIST_GET, &list));
    auto* node = static_cast<tool_list*>(list);
    EXPECT_EQ(1, node->tool.slot);
    EXPECT_EQ(5, node->tool.tool_no);
    EXPECT_EQ(11, node->tool.type);
    EXPECT_DOUBLE_EQ(6, node->tool.dia);
    // node points into this list, so it is read before the list is handed back.
    list_manager(LIST_TOOLS, u"", LIST_RELEASE, &list);

    // Look-ups hand out copies: changing one changes nothing until it is updated.
    std::shared_ptr<TlAssembly> copy;
    ASSERT_TRUE(system.GetAssemblyBySlot(2, copy));
    copy->SetToolNumber(9);
    std::shared_ptr<TlAssembly> stored;
    system.GetAssemblyBySlot(2, stored);
    EXPECT_EQ(5, stored->GetToolNumber());
    // The copy still carries slot 2, and that slot decides which stored assembly is replaced.
    EXPECT_TRUE(system.UpdateAssembly(*copy, 0));
    system.GetAssemblyBySlot(2, stored);
    EXPECT_EQ(9, stored->GetToolNumber());

    EXPECT_EQ(0, system.DeleteTool(2, 0, 0, 0));
    // 0 means deleted, so the same call on the slot that is now empty answers 1.
    EXPECT_EQ(1, system.DeleteTool(2, 0, 0, 0));
    // An update needs an assembly in the slot: it does not store the copy anew.
    EXPECT_FALSE(system.UpdateAssembly(*copy, 0));
    EXPECT_FALSE(system.GetAssemblyBySlot(2, stored));
}

TEST(ToolSystemTest, ProfileSplitsInterpolateTheDiameter) {
    // A segment is length, start diameter, end diameter. The cut at 15 lies 5 into the second
    // segment, which widens from 4 to 8 over 10, so the diameter there is 4 + 4 * 5 / 10 = 6.
    TlProfile profile({{10, 4, 4}, {10, 4, 8}});
    auto [below, above] = profile.SplitAtYValue(15);
    ASSERT_EQ(2u, below.GetProfileSegments().size());
    EXPECT_DOUBLE_EQ(5, below.GetProfileSegments()[1].length);
    EXPECT_DOUBLE_EQ(6, below.GetProfileSegments()[1].endDiameter);
    ASSERT_EQ(1u, above.GetProfileSegments().size());
    EXPECT_DOUBLE_EQ(6, above.GetProfileSegments()[0].startDiameter);
    // The profile is 20 long, so a cut at 30 leaves nothing above it.
    EXPECT_TRUE(profile.SplitAtYValue(30).second.IsEmpty());
}

TEST(ToolSystemTest, ToolsAndHolderRecordsSurviveThePartFile) {
    qortest::TempFolder folder;
    std::string first = (folder / "first.part").string();
    std::string second = (folder / "second.part").string();
    {
        control::HostScope host;
        auto drill = std::dynamic_pointer_cast<TlToolDrill>(MakeToolForCode(3));
        auto params = drill->GetHolemakingOpParams();
        params->SetPeck1(40);
        params->GetCoolant().GetCoolantSettings() = {1, -2};
        // Handing the parameters back makes the changes count whether or not the getter gave out a
        // copy.
        drill->SetOpParams(params);
        drill->SetDescription(u"drill \u00f8 8");
        storeTool(drill);
        auto mill = std::dynamic_pointer_cast<TlToolEndmill>(MakeToolForCode(19));
        mill->SetProfile(TlProfile({{5, 1, 2}}));
        mill->SetCornerType(1);
        auto assembly = CreateITlAssemblyFactory().CreateAssembly(mill);
        auto holder = std::make_shared<TlHolder>();
        holder->AddSegment(1, 2, 3);
        holder->SetUpperConnectionSize(u"HSK 63");
        assembly->SetMainHolder(holder);
        assembly->SetStickout(33);
        GetToolSystem().StoreAssembly(*assembly);
        // The holder is also recorded on its own in the old form, apart from the assembly that
        // carries it. HolderGetHolder looks for that record after loading.
        HolderCopyHolder(TpHolderConverter::ToOld(*holder));
        control::savePartFile(first);
    }
    control::HostScope host;
    control::loadPartFile(first);
    std::shared_ptr<TlAssembly> drill;
    ASSERT_TRUE(GetToolSystem().GetAssemblyBySlot(1, drill));
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<TlToolDrill>(drill->GetMainToolMill()));
    tp_holder recorded;
    EXPECT_TRUE(HolderGetHolder(1, recorded));
    control::savePartFile(second);
    // Comparing whole files covers the peck, coolant, profile and stickout values without a check
    // for each: a saved value that loading dropped or altered makes the second file differ.
    EXPECT_EQ(readFile(first), readFile(second));
}

TEST(ToolSystemTest, DamagedToolRecordsInAPartFileAreRefused) {
    qortest::TempFolder folder;
    std::string path = (folder / "part.part").string();
    {
        control::HostScope host;
        storeTool(MakeToolForCode(10));
        control::savePartFile(path);
    }
    std::string text = readFile(path);
    // The search includes both quotes, 8 characters in all, and the replacement is as long. The
    // text stays well-formed JSON and just the key is unknown.
    size_t found = text.find("\"flutes\"");
    ASSERT_NE(std::string::npos, found);
    text.replace(found, 8, "\"flutez\"");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary) << text;
    control::HostScope host;
    try {
        control::loadPartFile(path);
        FAIL() << "a tool without its flute count loaded";
    } catch (const PartFileError& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("flutes"));
    }
    std::shared_ptr<TlAssembly> none;
    // The refused record must not leave a tool behind in its slot.
    EXPECT_FALSE(GetToolSystem().GetAssemblyBySlot(1, none));
}

}  // namespace
