#pragma once
// A parameters sheet of a stored operation, open without a modal loop so a
// test drives its pages as a person would: the built-in set of a strategy in
// the document's unit, in edit, view or generation mode, showing one section.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/NamedProperties.h"
#include "base/locale/Locale.h"
#include "base/locale/LocaleTable.h"
#include "platform/ui/controls/ControlConstants.h"
#include "platform/ui/core/Constants.h"
#include "platform/ui/core/Focus.h"
#include "platform/ui/core/InteractionScript.h"
#include "platform/ui/core/Messages.h"
#include "platform/ui/core/UiDriver.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "qor/ApplicationContext.h"
#include "qor/Product.h"
#include "qor/mastercam/Operation.h"
#include "qor/tests/OperationCacheFixture.h"
#include "qor/ui/manager/OperationRegistries.h"
#include "qor/ui/sheet/ParametersPropertyPage.h"
#include "qor/ui/sheet/ParametersPropertySheet.h"
#include "standins/mastercam/GlobalsControl.h"
#include "testsupport/TestEnvironment.h"

class SheetPageTest : public OperationCacheTest {
public:
    // A modeless sheet on `section` over `set` stored in a new operation of
    // the document unit `unit`; null (and the test failed) when it did not open.
    static std::unique_ptr<ParametersPropertySheet> openSheet(const Parameters& set, Unit unit, int32_t mode,
                                                              const std::u16string& section) {
        mastercam::control::setDocumentUnit(unit == UNIT_INCHES ? mastercam::control::DocumentUnit::ENGLISH
                                                                : mastercam::control::DocumentUnit::METRIC);
        const uint32_t id = addStored(set);
        auto opened = std::make_unique<ParametersPropertySheet>(
            ApplicationContext::getInstance()->getDocument(), mastercam::Operation(id), set, mode, true);
        opened->setDialogPageName(section);
        opened->prepare();
        if (!opened->Create()) {
            ADD_FAILURE() << "the sheet did not open";
            return nullptr;
        }
        return opened;
    }

protected:
    qortest::TempFolder settings;

    void SetUp() override {
        setCurrentLocale(getNativeLocale(u"Built-in"));
        setProperty(kRegistryPathProperty, Product::getRegistryKey());
        ApplicationContext::create();
        installParametersSheets();
        platform::ui::clearMessageBoxLog();
        platform::ui::clearInteractionJournal();
    }
    void TearDown() override {
        sheet.reset();
        closeAllParametersSheets();
        ApplicationContext::destroy();
        OperationCacheTest::TearDown();
    }

    // Opens the sheet on `section` over `set` stored in a new operation of the
    // document unit `unit`; the sheet and a driver of its window are kept.
    void open(const Parameters& set, Unit unit, int32_t mode, const std::u16string& section) {
        sheet.reset();
        sheet = openSheet(set, unit, mode, section);
        ASSERT_NE(sheet, nullptr);
        driver.attach(sheet->m_hWnd);
        driver.pump();
    }
    // The built-in set of the strategy and unit.
    void open(Strategy::Type strategy, Unit unit, int32_t mode, const std::u16string& section) {
        open(Parameters(strategy, unit), unit, mode, section);
    }

    Parameters& working() { return sheet->getWorkingSet(); }
    // Typed over the field's whole text, as after tabbing into it.
    void typeOver(int32_t id, std::u16string_view text) {
        platform::ui::setFocus(driver.control(id));
        platform::ui::sendMessage(driver.control(id), platform::ui::EM_SETSEL, 0, -1);
        ASSERT_TRUE(driver.type(id, text)) << id;
    }
    // Typed over and left.
    void enter(int32_t id, std::u16string_view text) {
        typeOver(id, text);
        ASSERT_TRUE(driver.leave(id)) << id;
    }

    std::unique_ptr<ParametersPropertySheet> sheet;
    platform::ui::UiDriver driver;
};
