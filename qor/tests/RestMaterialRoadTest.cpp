// The rest-material road end to end: a finishing that takes its rest material
// from a roughing keeps that choice through saving and reopening the part and
// an accepted sheet, and its regeneration then takes the roughing's material.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/locale/LocaleTable.h"
#include "base/system/Registry.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/UiDriver.h"
#include "qor/ApplicationContext.h"
#include "qor/Options.h"
#include "qor/entry/ParametersDialog.h"
#include "qor/mastercam/MasterCam.h"
#include "qor/mastercam/Operation.h"
#include "qor/mastercam/OperationCache.h"
#include "qor/mastercam/OperationTable.h"
#include "qor/regeneration/Regenerate.h"
#include "qor/tests/OperationCacheFixture.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/pages/rest/RestMaterialPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/HostControl.h"
#include "standins/mastercam/OperationControl.h"
#include "standins/mastercam/ToolSystem.h"
#include "testsupport/TestEnvironment.h"

namespace control = mastercam::control;
namespace ui = platform::ui;

namespace {

using ID = ParameterID;

class RestMaterialRoadTest : public OperationCacheTest {
protected:
    void SetUp() override {
        getNativeLocale(u"Built-in");
        ApplicationContext::create();
        previousPage_ = Options::options().getPreviousDialogPage();
    }
    // The accepted sheet remembers its page; later sheets open where they did before.
    void TearDown() override {
        Options::options().setPreviousDialogPage(previousPage_);
        RegistryKey::open(RegistryKey::kCurrentUser, getParametersDialogKey(), RegistryKey::kWrite,
                          RegistryKey::kDefaultView)
            .setText(std::u16string(u"previous page"), previousPage_);
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }

    // An add-in operation storing the set, cutting with the flat end mill of slot 1.
    static uint32_t addCutting(const Parameters& set) {
        const uint32_t id = addStored(set);
        mastercam::Operation operation(id);
        operation.setToolSlot(1);
        operation.setToolType(TOOL_FLAT_END_MILL);
        operation.setToolDiameter(10);
        EXPECT_TRUE(MasterCam::flush(operation));
        OperationCache::refresh();
        return id;
    }
    static Parameters loaded(uint32_t id) {
        Parameters set;
        std::vector<std::u16string> warnings;
        EXPECT_TRUE(Parameters::loadFromOperation(id, set, warnings));
        return set;
    }
    // The host's state replaced by the part file's, read afresh as after opening it.
    static void reopen(const std::string& path) {
        MasterCam::invalidateSession();
        control::loadPartFile(path);
        mastercam::OperationTable::getInstance().reload();
        MasterCam::beginSession();
        OperationCache::refresh();
    }

    std::u16string previousPage_;
};

}  // namespace

TEST_F(RestMaterialRoadTest, AFinishingKeepsItsRoughingThroughSaveReopenAndOkAndRegeneratesFromIt) {
    mastercam::tp_tool tool;
    std::memset(static_cast<void*>(&tool), 0, sizeof tool);
    tool.slot = 1;
    tool.tool_no = 1;
    tool.type = 10;  // a flat end mill
    tool.dia = 10;
    tool.metric = 1;
    ASSERT_TRUE(control::setTool(tool));
    const uint32_t roughing = addCutting(Parameters(Strategy::POCKET, UNIT_MILLIMETERS));
    Parameters finishingSet(Strategy::CONTOUR, UNIT_MILLIMETERS);
    finishingSet.set(ID::REST_MATERIAL_SOURCE, 1);
    finishingSet.set(ID::REST_MATERIAL_OPERATION_ID, static_cast<int32_t>(roughing));
    const uint32_t finishing = addCutting(finishingSet);

    qortest::TempFolder folder;
    const std::string part = (folder / "bracket.part").string();
    control::savePartFile(part);
    reopen(part);
    ASSERT_EQ(loaded(finishing).get<int32_t>(ID::REST_MATERIAL_OPERATION_ID), static_cast<int32_t>(roughing));

    // The sheet is opened on its rest-material page, which the user sees and accepts.
    Parameters set = loaded(finishing);
    bool shown = false;
    ui::InteractionScript script;
    script.act(
        [&](const ui::Interaction&) {
            ASSERT_TRUE(Global::operationDialogs.contains(finishing));
            ParametersPropertySheet& sheet = *Global::operationDialogs.at(finishing);
            for (const std::u16string& key : sheet.getSectionKeys()) {
                if (key.ends_with(u"rest material")) {
                    sheet.selectPage(key);
                }
            }
            ui::UiDriver(sheet.m_hWnd).pump();
            const auto* page =
                dynamic_cast<RestMaterialPageBase*>(sheet.getPage(PageClass::FINISHING_REST_MATERIAL));
            ASSERT_NE(page, nullptr);
            shown = page->m_hWnd != nullptr;
            EXPECT_EQ(page->getCandidateOperations(), std::vector<uint32_t>{roughing});
        },
        ParametersPropertySheet::INTERACTION_NAME);
    script.answer(ParametersPropertySheet::RESULT_OK, ParametersPropertySheet::INTERACTION_NAME);
    EXPECT_EQ(parametersDialog(mastercam::Operation(finishing), &set, false), 1u);
    EXPECT_EQ(script.remaining(), 0u);
    EXPECT_TRUE(shown);
    for (const Parameters& after : {set, loaded(finishing)}) {
        EXPECT_EQ(after.get<int32_t>(ID::REST_MATERIAL_SOURCE), 1);
        EXPECT_EQ(after.get<int32_t>(ID::REST_MATERIAL_OPERATION_ID), static_cast<int32_t>(roughing));
    }

    // The finishing's regeneration takes its rest material from the roughing.
    MasterCam::beginSession();
    Regenerate run{OperationSnapshot(mastercam::Operation(finishing))};
    run.parameters = loaded(finishing);  // as the run reads them from the operation
    const std::vector<OperationSnapshot> sources = run.getDependencies();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources.front().id, roughing);
    EXPECT_FALSE(run.hasFailed());
}
