/*
 * Follows holders between library files, HolderSpecification values, the host's holder editor and
 * the tool slots. Libraries are written through the host's own classes and read back through
 * HolderLibrary, so both sides have to agree on the file. Dialogs are answered by callbacks, which
 * must be queued before the call that opens the dialog.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "standins/mastercam/ToolLibrary.h"
#include "standins/mastercam/ToolSystem.h"
#include "qor/mastercam/HolderLibrary.h"
#include "qor/mastercam/Tool.h"
#include "qor/tests/HostOperationFixture.h"
#include "qor/tools/HolderSpecification.h"
#include "testsupport/TestEnvironment.h"

using namespace mastercam::Cnc::Tool;

namespace {

using qortest::readFile;

class HolderLibraryTest : public HostOperationTest {
protected:
    // A library file with holders named "H1" ... of one segment each.
    void writeLibrary(int holders) {
        ToolLibrarySystem library;
        ASSERT_TRUE(library.OpenLibrary(path, false, true));
        for (int i = 1; i <= holders; ++i) {
            TlHolder holder;
            // The name gets a single digit character, so the count must not exceed 9.
            holder.SetName(u"H" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
            // The numbers depend on i to tell the holders apart: H2 gets the segment 22, 12, 30
            // that the loading test expects.
            holder.AddSegment(20 + i, 10 + i, 30);
            holder.SetUpperConnectionType(i);
            holder.SetLowerConnectionSize(u"ER 32");
            ASSERT_TRUE(library.Add(holder));
        }
        ASSERT_TRUE(library.CloseLibrary());
    }
    std::vector<HolderSpecification> load() {
        std::vector<HolderSpecification> holders;
        // A copy, because browseAndLoad takes the path by reference and can replace it. Its count
        // is dropped here, so a failed load shows as an empty vector.
        std::u16string chosen = path;
        HolderLibrary::browseAndLoad(holders, chosen, false);
        return holders;
    }

    // Must stay declared before the path, whose initializer uses it.
    qortest::TempFolder folder;
    std::u16string path = (folder / "holders.tools").u16string();
};

TEST_F(HolderLibraryTest, LoadsEveryHolderOfALibrary) {
    writeLibrary(3);
    std::vector<HolderSpecification> holders(1);  // loading appends
    std::u16string chosen = u"elsewhere.tools";
    // The browser's choice has to replace the path passed in, which is why that one starts as a
    // different name.
    mastercam::control::queueLibraryBrowser([&](std::u16string& picked) { picked = path; });
    // The result is the size of the vector after loading, 1 + 3, not the number of holders read.
    // The holder already there shifts the others, so H2 is at index 2.
    EXPECT_EQ(4u, HolderLibrary::browseAndLoad(holders, chosen, true));
    EXPECT_EQ(path, chosen);
    EXPECT_EQ(u"H2", holders[2].getName());
    EXPECT_EQ(path, holders[2].getLibrary());
    EXPECT_EQ(2, holders[2].getUpperConnectionType());
    EXPECT_EQ(u"ER 32", holders[2].getLowerConnectionSize());
    EXPECT_EQ((std::vector<HolderSpecification::Segment>{{22, 12, 30}}), holders[2].getSections());
}

TEST_F(HolderLibraryTest, SavesOnlyModifiedHoldersAddingOrUpdatingThem) {
    writeLibrary(2);
    const std::string before = readFile(path);
    std::vector<HolderSpecification> holders = load();
    // Forgets the host calls made while writing and loading, so that the count below covers the
    // save alone.
    mastercam::control::clearCalls();
    EXPECT_TRUE(HolderLibrary::browseAndSave(holders, path, false));
    EXPECT_EQ(before, readFile(path));                  // nothing modified: nothing written
    EXPECT_EQ(2u, mastercam::control::calls().size());  // opened and closed

    holders[0].clearSections();
    holders[0].addSection(40, 30, 50);
    // The save picks holders by this flag; without it the new section would not reach the file.
    holders[0].setModified(true);
    HolderSpecification added;
    added.setName(u"new");
    added.addSection(1, 2, 3);
    added.setModified(true);
    holders.push_back(added);
    added.setName(u"newer");  // a second new holder without an identifier is a holder of its own
    holders.push_back(added);
    EXPECT_TRUE(HolderLibrary::browseAndSave(holders, path, false));
    // Saving writes back into the caller's vector: the new holder receives its identifier there,
    // so that a later save can find it again.
    EXPECT_NE(HolderSpecification::Identifier{}, holders[2].getId());  // the host holder's identifier

    std::vector<HolderSpecification> reloaded = load();
    // Two old holders and two added ones. The changed holder keeps its place and identifier, and
    // the new ones follow in the order they were pushed.
    ASSERT_EQ(4u, reloaded.size());
    EXPECT_EQ(u"newer", reloaded[3].getName());
    EXPECT_EQ(holders[0].getId(), reloaded[0].getId());
    EXPECT_EQ((std::vector<HolderSpecification::Segment>{{40, 30, 50}}), reloaded[0].getSections());
    EXPECT_EQ(holders[2].getId(), reloaded[2].getId());
    EXPECT_EQ(u"new", reloaded[2].getName());
}

TEST_F(HolderLibraryTest, ADamagedLibraryIsReportedAndLeftAlone) {
    writeLibrary(1);
    std::string text = readFile(path);
    text.resize(text.size() / 2);
    // The temporary stream is closed at the end of this statement, so the shortened file is
    // complete before the library is opened. Binary mode keeps the bytes as they were read.
    std::ofstream(std::filesystem::path(path), std::ios::binary) << text;

    std::vector<HolderSpecification> holders(2);
    std::u16string chosen = path;
    // A failed load returns 0 even though the vector keeps its two holders, so the result is no
    // substitute for its size.
    EXPECT_EQ(0u, HolderLibrary::browseAndLoad(holders, chosen, false));
    EXPECT_EQ(2u, holders.size());
    EXPECT_EQ(path, chosen);
    std::vector<std::string> messages = mastercam::control::shownMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find("holders.tools: not a tool library"));

    // Gives the save something to write; the refusal then comes from the damaged file, which must
    // keep its bytes.
    holders[0].setModified(true);
    EXPECT_FALSE(HolderLibrary::browseAndSave(holders, path, false));
    EXPECT_EQ(text, readFile(path));
    EXPECT_EQ(0u, HolderLibrary::browseAndLoad(holders, chosen, false));
    EXPECT_EQ(0u, load().size());
}

TEST_F(HolderLibraryTest, TheHostsHolderEditorMakesAndChangesHolders) {
    writeLibrary(1);
    HolderSpecification made;
    // With no callback queued, the editor counts as cancelled. Each callback serves one opening,
    // which is why the second editHolder further down is cancelled as well.
    EXPECT_FALSE(HolderLibrary::newHolder(made));  // cancelled
    mastercam::control::queueHolderEditor([](TlHolder& holder) {
        holder.SetName(u"made");
        holder.AddSegment(5, 5, 5);
        return true;
    });
    ASSERT_TRUE(HolderLibrary::newHolder(made));
    EXPECT_TRUE(made.isModified());
    EXPECT_EQ(u"made", made.getName());

    // The editor starts from the value, which replaces the library's sections.
    HolderSpecification stored = load().front();
    stored.clearSections();
    stored.addSection(7, 7, 7);
    mastercam::control::queueHolderEditor([](TlHolder& holder) {
        // The library holds a different segment for this holder, so finding one segment here and
        // 7, 7, 7 afterwards shows that the edited value was used and not merged with it.
        EXPECT_EQ(1u, holder.GetSegments().size());
        holder.SetDescription(u"edited");
        return true;
    });
    ASSERT_TRUE(HolderLibrary::editHolder(stored));
    EXPECT_TRUE(stored.isModified());
    EXPECT_EQ(u"edited", stored.getDescription());
    EXPECT_EQ((std::vector<HolderSpecification::Segment>{{7, 7, 7}}), stored.getSections());
    EXPECT_FALSE(HolderLibrary::editHolder(stored));  // cancelled

    // A library holder reaches the tools with its number.
    EXPECT_FALSE(HolderLibrary::assignToTool(stored, 3));
    // The same assignment failed just before, as no tool had the number 3. The number picks the
    // tool to assign to, while getHolder below asks by slot, which is 1.
    auto tool = MakeToolForCode(10);
    tool->SetToolNumber(3);
    GetToolSystem().StoreAssembly(*CreateITlAssemblyFactory().CreateAssembly(tool));
    EXPECT_TRUE(HolderLibrary::assignToTool(stored, 3));
    HolderSpecification assigned;
    EXPECT_TRUE(Tool::getHolder(1, assigned));
    EXPECT_EQ(stored.getId(), assigned.getId());

    // Makes the file the host's current library, which is where currentLibraryPath gets its
    // answer.
    mastercam::ToolLibrary(path.c_str(), nullptr, nullptr);
    EXPECT_EQ(path, HolderLibrary::currentLibraryPath());
}

TEST_F(HolderLibraryTest, ToolSlotHolders) {
    auto tool = MakeToolForCode(10);
    GetToolSystem().StoreAssembly(*CreateITlAssemblyFactory().CreateAssembly(tool));
    HolderSpecification holder;
    holder.setName(u"kept");
    EXPECT_FALSE(Tool::getHolder(1, holder));  // no main holder: the value stays
    EXPECT_EQ(u"kept", holder.getName());
    // A holder can be replaced but not introduced: the assembly must already have a main holder,
    // which is added below before the second attempt.
    EXPECT_FALSE(Tool::replaceHolder(1, holder));
    EXPECT_FALSE(Tool::getHolder(9, holder));

    std::shared_ptr<TlAssembly> assembly;
    GetToolSystem().GetAssemblyBySlot(1, assembly);
    auto main = std::make_shared<TlHolder>();
    main->AddSegment(1, 1, 1);
    assembly->SetMainHolder(main);
    // Hands the changed assembly back to the tool system before the slot is read again.
    GetToolSystem().UpdateAssembly(*assembly, 0);
    holder.addSection(30, 20, 10);
    holder.setMetric(true);
    EXPECT_TRUE(Tool::replaceHolder(1, holder));
    HolderSpecification read;
    ASSERT_TRUE(Tool::getHolder(1, read));
    EXPECT_EQ(u"kept", read.getName());
    EXPECT_TRUE(read.isMetric());
    EXPECT_EQ(holder.getSections(), read.getSections());
    // The segment 30, 20, 10 becomes two sections: 20 at height 0 and 30 at height 10, the third
    // number being the distance between them.
    EXPECT_EQ((std::vector<ToolGeometry::Section>{{0, 20}, {10, 30}}), Tool::getHolderSections(1));
}

}  // namespace
