// The add-in's toolbars in the host's toolbar file.

#include <gtest/gtest.h>

#include "repair/InstallationFolder.h"
#include "repair/ToolbarFile.h"
#include "repair/tests/RepairTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace repairtest;

// Results are compared byte for byte, so the CRLF line ends and the blank line after TOOLBAR END
// are part of the expected block.
const std::string kCompact =
    "TOOLBAR START EDIT \"VARNO Lumaro (Compact)\"\r\n"
    "FUNCTION varno_integration.qorhook m_main\r\n"
    "FUNCTION varno_integration.qorhook m_verify\r\n"
    "FUNCTION varno_integration.qorhook m_backplot\r\n"
    "TOOLBAR END\r\n\r\n";

// The order of the names counts, as the block is compared as one string.
std::string fullBlock() {
    std::string block = "TOOLBAR START EDIT \"VARNO Lumaro\"\r\n";
    for (const char* name :
         {"m_main", "m_create_pocket_2d", "m_create_adaptive_clearing_2d", "m_create_pocket",
          "m_create_adaptive_clearing", "m_create_horizontal_clearing", "m_create_contour", "m_create_pencil",
          "m_create_scallop", "m_create_radial", "m_create_spiral", "m_create_parallel",
          "m_create_parallel_roughing", "m_create_morph", "m_verify", "m_backplot"}) {
        block += std::string("FUNCTION varno_integration.qorhook ") + name + "\r\n";
    }
    return block + "TOOLBAR END\r\n\r\n";
}

// When both toolbars are missing, the full one comes before the compact one. When one is present
// it stays where it is, and the other goes directly before the marker.
TEST(ToolbarFileTest, InsertsTheMissingToolbarsBeforeTheFirstMarker) {
    const std::string full = fullBlock();
    // Two markers, so that an insertion at the last one, or at both, fails the comparison.
    const std::string marker = "TB_STATES START\r\nX\r\nTB_STATES START\r\n";
    struct Case {
        const char* name;
        std::string content;
        // Empty when addToolbars has nothing to change: both toolbars are there, or no marker
        // matches in exact case.
        std::optional<std::string> edited;
    };
    const Case cases[] = {
        {"neither", "A\r\n" + marker, "A\r\n" + full + kCompact + marker},
        {"full only", full + "B\r\n" + marker, full + "B\r\n" + kCompact + marker},
        {"compact only", kCompact + marker, kCompact + full + marker},
        {"both", full + kCompact + marker, std::nullopt},
        {"marker in other case", "tb_states start\r\nTB_STATES Start\r\n", std::nullopt},
        {"no marker", "A\r\nB\r\n", std::nullopt},
        // The full header needs its closing quote mark.
        {"longer name", "TOOLBAR START EDIT \"VARNO Lumaro X\"\r\n" + kCompact + marker,
         "TOOLBAR START EDIT \"VARNO Lumaro X\"\r\n" + kCompact + full + marker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> edited = addToolbars(c.content);
        EXPECT_EQ(edited, c.edited);
        // An edited text must need no second edit, otherwise each pass would add the toolbars
        // again.
        if (edited) {
            EXPECT_EQ(addToolbars(*edited), std::nullopt);
        }
    }
}

class ToolbarFileUpdateTest : public ::testing::Test {
protected:
    void update() { updateToolbarFile(wide(host / "Chooks"), InstallationFolder(wide(host))); }

    // The paths below are built from one another in declaration order, so temp must come first,
    // then host.
    qortest::TempFolder temp;
    fs::path host = temp / "host";
    fs::path toolbar = host / "config/mastercam.mtb";
    fs::path backup = host / "config/mastercam.mtb.bak";
};

TEST_F(ToolbarFileUpdateTest, BacksUpTheFileAtEveryPassAndEditsItOnce) {
    fs::create_directories(host / "Chooks");
    writeFile(toolbar, "A\r\nTB_STATES START\r\n");
    update();
    const std::string edited = *addToolbars("A\r\nTB_STATES START\r\n");
    EXPECT_EQ(qortest::readFile(toolbar), edited);
    EXPECT_EQ(qortest::readFile(backup), "A\r\nTB_STATES START\r\n");
    // The second pass finds nothing to add but still renews the backup, which now holds the edited
    // text instead of the original.
    update();
    EXPECT_EQ(qortest::readFile(toolbar), edited);
    EXPECT_EQ(qortest::readFile(backup), edited);
    // Just the toolbar file and its backup: snapshot counts no folders, so the empty Chooks
    // doesn't appear.
    EXPECT_EQ(snapshot(host).size(), 2u);
}

TEST_F(ToolbarFileUpdateTest, LeavesFilesOfOneMebibyteOrMoreAlone) {
    fs::create_directories(host / "Chooks");
    // The limit applies to the size before the edit: one byte below it the file is edited, even
    // though the result grows past the limit, and at the limit it keeps its size. The backup is
    // written in both cases.
    for (size_t size : {kToolbarFileLimit - 1, kToolbarFileLimit}) {
        std::string content = "TB_STATES START\r\n";
        // Pads with x after the marker, so the marker stays at the start and the size is exact.
        content.resize(size, 'x');
        writeFile(toolbar, content);
        update();
        EXPECT_EQ(qortest::readFile(toolbar).size(),
                  size == kToolbarFileLimit ? size : size + fullBlock().size() + kCompact.size());
        EXPECT_EQ(qortest::readFile(backup), content);
    }
}

TEST_F(ToolbarFileUpdateTest, NeverWritesThroughALinkOutOfTheInstallation) {
    const fs::path outside = temp / "outside";
    writeFile(outside / "mastercam.mtb", "TB_STATES START\r\n");
    fs::create_directories(host / "Chooks");
    struct Case {
        const char* name;
        fs::path link;
        fs::path target;
    };
    const Case cases[] = {
        {"toolbar file", toolbar, outside / "mastercam.mtb"},
        {"config folder", host / "config", outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous round's link. remove_all deletes a symlink itself, not the files in
        // its target.
        fs::remove_all(host / "config");
        fs::create_directories(host / "config");
        // In the second case this removes the empty config folder just made, so that the link can
        // take its name. In the first there is nothing to remove, which is no error.
        fs::remove(c.link);
        fs::create_symlink(c.target, c.link);
        update();
        // Comparing the whole folder also catches a backup written beside the linked file, not
        // just a changed toolbar file.
        EXPECT_EQ(snapshot(outside),
                  (std::map<std::string, std::string>{{"mastercam.mtb", "TB_STATES START\r\n"}}));
        EXPECT_FALSE(fs::exists(backup));
    }
}

}  // namespace
