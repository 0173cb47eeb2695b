#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/locale/LocaleTable.h"
#include "standins/mastercam/GlobalsControl.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/SessionControl.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/MastercamDocument.h"
#include "qor/mastercam/OperationTable.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class MastercamDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { getNativeLocale(u"Built-in"); }
    void TearDown() override {
        MasterCam::invalidateSession();
        mastercam::OperationTable::getInstance().reload();
    }

    // Adds a named C-hook operation and starts a session; its identifier.
    static uint32_t addOperation(const char16_t* name) {
        auto record = std::make_unique<mastercam::operation>();
        // The name is copied without its terminator, so the zeroed record supplies it. The name
        // must be shorter than the field.
        std::memset(static_cast<void*>(record.get()), 0, sizeof(mastercam::operation));
        record->opcode = mastercam::OP_TYPE_CHOOK;
        std::memcpy(record->name, name, std::char_traits<char16_t>::length(name) * sizeof(char16_t));
        const int32_t id = mastercam::control::addOperation(*record);
        MasterCam::beginSession();
        return static_cast<uint32_t>(id);
    }

    // Declared before the document, so the host is created first and destroyed last.
    mastercam::control::HostScope host;
    MastercamDocument document;
};

}  // namespace

TEST_F(MastercamDocumentTest, AnswersFromTheHostsOperations) {
    addOperation(u"Pocket");
    const uint32_t id = addOperation(u"Scallop");
    // Indices count from 1, which leaves 0 for an unknown identifier: "Scallop" was added second
    // and gets 2.
    EXPECT_EQ(document.getOperationIndex(id), 2);
    EXPECT_EQ(document.getOperationIndex(id + 100), 0);
    EXPECT_EQ(document.getOperationText(id), u"2 - Scallop [0inx0in]");
    EXPECT_EQ(document.getOperationText(0), u"invalid operation");
    // The host's records are never lent out.
    EXPECT_EQ(document.getOperationRecord(id), nullptr);
    EXPECT_EQ(static_cast<const Document&>(document).getOperationRecord(id), nullptr);
}

TEST_F(MastercamDocumentTest, UnitOfTheSession) {
    mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::ENGLISH);
    // The unit is taken up when a session begins, so each change of the host is followed by a new
    // one.
    MasterCam::beginSession();
    EXPECT_EQ(document.getUnit(), UNIT_INCHES);
    mastercam::control::setDocumentUnit(mastercam::control::DocumentUnit::METRIC);
    MasterCam::beginSession();
    EXPECT_EQ(document.getUnit(), UNIT_MILLIMETERS);
}

TEST_F(MastercamDocumentTest, FileNameIsTheRealPathOfThePartFile) {
    qortest::TempFolder temp;
    const fs::path folder = temp.path();
    fs::create_directories(folder / "parts");
    std::ofstream(folder / "parts" / "bracket.part") << "part";
    fs::create_symlink(folder / "parts", folder / "link");
    // The expected path is resolved too, because the temporary folder may itself lie behind a
    // link.
    const std::u16string real = fs::canonical(folder / "parts" / "bracket.part").u16string();

    // This name has both a linked folder and a "." step to resolve.
    mastercam::control::setGeometryFileName((folder / "link" / "." / "bracket.part").u16string());
    EXPECT_EQ(document.getFileName(), real);
    // A part not saved yet, or one whose file has gone, keeps the host's name.
    mastercam::control::setGeometryFileName(u"");
    EXPECT_EQ(document.getFileName(), u"");
    mastercam::control::setGeometryFileName((folder / "gone.part").u16string());
    EXPECT_EQ(document.getFileName(), (folder / "gone.part").u16string());
}
